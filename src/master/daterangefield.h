#pragma once

// Two DateFields, from and to, sharing one calendar: the date filter of the
// searches and lists. Both ends are checked as every date box is, and a
// blank end leaves that end open. What a day chosen in the calendar does to
// the other end is the range's rule; typed dates are not compared. The
// window lays the two fields out itself, or in a row through addTo().
//
//   m_dates = new DateRangeField(DateRangeField::Rule::EndNotBeforeStart, client());
//   m_dates->setThisMonth();
//   filter.dateFrom = m_dates->dateFrom();   // empty: open

#include <QObject>

class QBoxLayout;

#include "master/datefield.h"

class DateRangeField : public QObject {
public:
    enum class Rule {
        Independent,       ///< the ends are never compared
        EndNotBeforeStart, ///< a chosen day never leaves the end before the start
        StartSetsEnd,      ///< a start chosen sets the end to the same day
    };

    /// The two fields and their calendar are children of `parent`, the edits
    /// named "dateFromEdit" and "dateToEdit", the buttons "dateFromButton"
    /// and "dateToButton".
    DateRangeField(Rule rule, QWidget *parent);

    DateField *from() const { return m_from; }
    DateField *to() const { return m_to; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    /// "yyyy/MM/dd"; empty for a blank (open) end.
    QString dateFrom() const { return m_from->date(); }
    QString dateTo() const { return m_to->date(); }
    void setRange(const QString &from, const QString &to);
    /// The first of this month up to today.
    void setThisMonth();
    /// Adds `caption`, the from-field, "到" and the to-field to `row`; the
    /// captions are made in `captionParent`.
    void addTo(QBoxLayout *row, const QString &caption, QWidget *captionParent) const;

private:
    void chosen(bool fromEnd);

    Rule m_rule;
    qui::MonthCalendar *m_calendar;
    DateField *m_from;
    DateField *m_to;
};
