/*
 * Pairs two DateFields that share one calendar. The only link between them runs through
 * onDateEntered: a day chosen in the calendar at either end calls chosen. chosen may then move the
 * end date according to the rule. Both ends accept a blank, so an open end reads as empty text.
 */
#include "master/daterangefield.h"

#include <QBoxLayout>
#include <QLabel>

#include "platform/sys/clock.h"

DateRangeField::DateRangeField(Rule rule, QWidget *parent) : QObject(parent), m_rule(rule)
{
    m_calendar = new qui::MonthCalendar(parent);
    m_from = new DateField(parent, m_calendar);
    m_to = new DateField(parent, m_calendar);
    m_from->edit()->setObjectName(QStringLiteral("dateFromEdit"));
    m_from->calendarButton()->setObjectName(QStringLiteral("dateFromButton"));
    m_to->edit()->setObjectName(QStringLiteral("dateToEdit"));
    m_to->calendarButton()->setObjectName(QStringLiteral("dateToButton"));
    for (DateField *end : {m_from, m_to}) {
        end->setBlankAllowed(true);
        // Typed dates are ignored here; only a chosen day can move the other end.
        end->onDateEntered = [this, end](const QString &, DateField::Entry how) {
            if (how == DateField::Entry::Chosen)
                chosen(end == m_from);
        };
    }
}

void DateRangeField::setRange(const QString &from, const QString &to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

void DateRangeField::setThisMonth()
{
    const QString today = qsys::dateText(qsys::today());
    // "yyyy/MM/dd".left(7) is the year and month, so the range runs from that month's "/01" up to
    // today.
    setRange(today.left(7) + QStringLiteral("/01"), today);
}

void DateRangeField::chosen(bool fromEnd)
{
    // Both ends are read after the new day has already been taken.
    const QString from = dateFrom();
    const QString to = dateTo();
    switch (m_rule) {
    case Rule::Independent:
        break;
    case Rule::EndNotBeforeStart:
        // Compared as text, as the dates are stored; a blank end counts as
        // before every date.
        if (fromEnd ? !(from < to) : !(to > from))
            m_to->setDate(from);
        break;
    case Rule::StartSetsEnd:
        // Only a chosen start moves the end; a chosen end is left as it is.
        if (fromEnd)
            m_to->setDate(from);
        break;
    }
}

void DateRangeField::addTo(QBoxLayout *row, const QString &caption, QWidget *captionParent) const
{
    // The labels are created unparented to the layout owner's widgets but given `captionParent`,
    // so they are owned by it.
    row->addWidget(new QLabel(caption, captionParent));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), captionParent));
    row->addWidget(m_to);
}
