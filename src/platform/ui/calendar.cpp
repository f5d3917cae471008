#include "platform/ui/calendar.h"

#include "platform/sys/clock.h"

namespace qui {

MonthCalendar::MonthCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setAutoFillBackground(true);
    resize(260, 190);
    hide();
    connect(this, &QCalendarWidget::clicked, this, [this](QDate d) { choose(d); });
    connect(this, &QCalendarWidget::activated, this, [this](QDate d) { choose(d); });
}

void MonthCalendar::showAt(const QPoint &pos, const QDate &date)
{
    setSelectedDate(date.isValid() ? date : qsys::today());
    move(pos);
    show();
    raise();
    setFocus();
}

void MonthCalendar::choose(const QDate &date)
{
    hide();
    if (onDateChosen)
        onDateChosen(date, qsys::dateText(date));
}

} // namespace qui
