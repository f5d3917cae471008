/*
 * Builds the diary's views of the `schedule` table through reopenList and checks an appointment
 * before it is saved. Each query is limited to one company, and every value, including each date,
 * is bound as a parameter. Range bounds are made by dayText in the same zero-padded form as the
 * stored dates, so comparing them as text orders them by date.
 */
#include "service/diary.h"

#include "common/likepattern.h"
#include "service/marketinglists.h"

namespace quelt::diary {
namespace {

// Zero-padded year, month and day keep a fixed width, so text order matches date order.
QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

Result openDay(qdb::Dataset &appointments, const QString &comp, const QString &date, const QString &user)
{
    QString sql = QStringLiteral("select * from schedule where comp = ? and sch_date = ?");
    QVariantList values{comp, date};
    // The user filter and its value are added in the same step, keeping placeholders and bound
    // values in step.
    if (!user.isEmpty()) {
        sql += QStringLiteral(" and sch_user = ?");
        values << user;
    }
    return reopenList(appointments, sql + QStringLiteral(" order by qrowid"), values);
}

Result openAhead(qdb::Dataset &appointments, const QString &comp, const QDate &today, int days)
{
    // Both bounds are bound as text, and addDays does the calendar arithmetic, so a range that
    // starts near a month's end ends in the next month.
    return reopenList(appointments,
                      QStringLiteral("select * from schedule where comp = ? and sch_date >= ? and sch_date <= ?"
                                     " order by sch_date, sch_time, qrowid"),
                      {comp, dayText(today), dayText(today.addDays(days))});
}

Result search(qdb::Dataset &appointments, const QString &comp, const QString &text)
{
    // One pattern is bound three times, once for each searched column.
    const QString pattern = literalContainsPattern(text);
    return reopenList(appointments,
                      QStringLiteral("select * from schedule where comp = ? and (sch_date like ? escape '!'"
                                     " or sch_title like ? escape '!' or sch_cus like ? escape '!')"
                                     " order by sch_date, sch_time, qrowid"),
                      {comp, pattern, pattern, pattern});
}

Result openReminders(qdb::Dataset &appointments, const QString &comp, const QString &user, const QDate &today)
{
    // Only rows whose `sch_hit` is exactly 'Y' count, and only from today's date text onward.
    return reopenList(appointments,
                      QStringLiteral("select * from schedule where comp = ? and sch_user = ? and sch_date >= ?"
                                     " and sch_hit = 'Y' order by sch_date, sch_time, qrowid"),
                      {comp, user, dayText(today)});
}

Result checkSave(const qdb::Dataset &appointments)
{
    // Only the current record is checked; an inactive or empty dataset passes, since there is
    // nothing to save.
    if (appointments.isActive() && !appointments.isEmpty()
        && appointments.fieldByName(QStringLiteral("sch_title")).asString().isEmpty())
        return Result::refused(QStringLiteral("標題不可以為空!"));
    return Result();
}

} // namespace quelt::diary
