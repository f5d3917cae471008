// The month calendar shown at a position hands back the day clicked.

#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/ui/calendar.h"

TEST(MonthCalendar, ShowsAtAPositionAndHandsBackTheDay)
{
    QWidget window;
    window.resize(600, 400);
    qui::MonthCalendar cal(&window);
    EXPECT_FALSE(cal.isVisibleTo(&window));
    QString chosen;
    cal.onDateChosen = [&](const QDate &, const QString &text) { chosen = text; };
    qsys::setFixedNow(QDateTime(QDate(2026, 2, 3), QTime(9, 0)));
    cal.showAt(QPoint(40, 50));
    qsys::clearFixedNow();
    EXPECT_TRUE(cal.isVisibleTo(&window));
    EXPECT_EQ(cal.pos(), QPoint(40, 50));
    EXPECT_EQ(cal.selectedDate(), QDate(2026, 2, 3)); // today when no date is given
    cal.choose(QDate(2026, 2, 14));
    EXPECT_EQ(chosen, QStringLiteral("2026/02/14"));
    EXPECT_FALSE(cal.isVisibleTo(&window));
}
