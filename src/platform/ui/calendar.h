#pragma once

// The month calendar a window keeps hidden and shows at a position (beside a
// date field's "日曆" button); a click on a day hands the date back and hides
// it again.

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
    /// Chooses a day as a click would: hides the calendar, runs onDateChosen.
    void choose(const QDate &date);

    /// The day clicked, as "yyyy/MM/dd" text and as a date.
    std::function<void(const QDate &date, const QString &text)> onDateChosen;
};

} // namespace qui
