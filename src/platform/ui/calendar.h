#pragma once

// The month calendar a window keeps hidden and drops down from a date
// field's button (showBeside); a click on a day hands the date back and hides
// it again, a click outside closes it.

#include <QCalendarWidget>
#include <QDate>

#include <functional>

namespace qui {

class MonthCalendar : public QCalendarWidget {
public:
    explicit MonthCalendar(QWidget *parent = nullptr);

    /// Shows the calendar with its top-left corner at `pos` (in the parent's
    /// coordinates), on `date` (today when invalid), raised above its siblings.
    void showAt(const QPoint &pos, const QDate &date = QDate());
    /// Drops the calendar down from a button as a pop-up: under the button
    /// (over it when there is no room below), moved in so that it lies
    /// wholly on the button's screen; a click outside closes it.
    void showBeside(QWidget *button, const QDate &date = QDate());
    /// Chooses a day as a click would: hides the calendar, runs onDateChosen.
    void choose(const QDate &date);

    /// The day clicked, as "yyyy/MM/dd" text and as a date.
    std::function<void(const QDate &date, const QString &text)> onDateChosen;
};

} // namespace qui
