/*
 * Keeps a calendar hidden until it is placed at a point or dropped down beside a button. A click
 * or activation on a day goes to choose(), which hides it and passes the date and its
 * qsys::dateText text to onDateChosen.
 */
#include "platform/ui/calendar.h"

#include <QGuiApplication>
#include <QScreen>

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

void MonthCalendar::showBeside(QWidget *button, const QDate &date)
{
    setSelectedDate(date.isValid() ? date : qsys::today());
    // setWindowFlags hides the widget, so the flag is set only the first time; the show() below
    // makes it visible again either way.
    if (!windowFlags().testFlag(Qt::Popup))
        setWindowFlags(Qt::Popup);
    show(); // its real size is known once shown
    const QSize size = frameGeometry().size().expandedTo(sizeHint());
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    QScreen *screen = button->screen() ? button->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(below, size);
    QPoint at = below;
    // Flips above the button when the calendar would pass the screen's bottom; e.g. room bottom
    // 1079, button bottom at y 1000, height 190: 1190 > 1080, so its top goes to the button's top
    // minus 190.
    if (at.y() + size.height() > room.bottom() + 1)
        at.setY(button->mapToGlobal(QPoint(0, 0)).y() - size.height());
    at.setX(qBound(room.left(), at.x(), room.right() + 1 - size.width()));
    at.setY(qBound(room.top(), at.y(), room.bottom() + 1 - size.height()));
    move(at);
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
