#pragma once

// A date box ("yyyy/MM/dd", mask "!9999/99/00;1;_") with its "日曆" button,
// bound to a field of a dataset or holding a date of its own. A typed date
// is checked when the box is left (quelt::checkDate): a wrong one is told
// "日期格式錯誤" and the box takes today's date instead, as every date box of
// the system does. A day chosen in the calendar is taken the same way (into
// the field when bound), and onDateEntered runs after a date was taken:
// an editor renumbers there.
//
//   m_dateField = new DateField(area);
//   m_dateField->setDataField(&m_header, QStringLiteral("stock_date"));
//   m_dateField->onDateEntered = [this](const QString &, DateField::Entry) { assignNumber(); };

#include <QPushButton>
#include <QWidget>

#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"

#include <functional>
#include <optional>

class DateField : public QWidget {
public:
    enum class Entry { Typed, Chosen };

    /// `calendar` is one shared with other fields (a range); without it the
    /// field makes its own.
    explicit DateField(QWidget *parent = nullptr, qui::MonthCalendar *calendar = nullptr);

    /// Shows and writes `fieldName` of `dataset`; unbound the box keeps its own date.
    void setDataField(qdb::Dataset *dataset, const QString &fieldName);
    /// A blank box is taken as no date (the open end of a range) instead of
    /// a wrong one.
    void setBlankAllowed(bool allowed) { m_blankAllowed = allowed; }
    /// The message a wrong date is told with, where a window's own differs.
    void setWrongDateMessage(const QString &message) { m_wrongDateMessage = message; }

    /// The date shown, "yyyy/MM/dd"; empty while the box is blank.
    QString date() const;
    /// Shows a date without the check or onDateEntered (an unbound field's
    /// starting value, or the other end of a range).
    void setDate(const QString &date);

    qui::DBMaskEdit *edit() const { return m_edit; }
    QPushButton *calendarButton() const { return m_button; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    /// "日曆": the calendar on the date shown (today when there is none);
    /// the day clicked is taken as a chosen date.
    void showCalendar();
    /// Takes what was typed now (leaving the box and Enter do it too);
    /// false when the bound field refused it.
    bool commit();

    /// A date was taken, typed (after the check) or chosen in the calendar.
    std::function<void(const QString &date, Entry how)> onDateEntered;

private:
    std::optional<QString> checkTyped(const QString &typed) const;
    /// Points the calendar's choice at this field.
    void takeCalendarDays();

    qui::DBMaskEdit *m_edit;
    QPushButton *m_button;
    qui::MonthCalendar *m_calendar;
    bool m_blankAllowed = false;
    QString m_wrongDateMessage; // empty: the check's own message
    Entry m_entry = Entry::Typed;
};
