/*
 * Holds the activity window's data work that needs no widget. Each list read goes through
 * reopenList with the company bound first. The per-activity reads bind the activity number second,
 * and the window's writeList reads both back from the dataset's parameters. Numbering reuses the
 * bulletin number source with its table and column replaced. The prefix comes from the creation
 * date's Taiwanese year and month. prepareTasks must run on the tasks before they are written.
 */
#include "service/activities.h"

#include <QDate>

#include "common/likepattern.h"
#include "service/marketinglists.h"

namespace quelt::activity {
namespace {

// The only column names usedTaskValues will format into its statement.
const QString kTaskColumns[] = {QStringLiteral("list_att"), QStringLiteral("list_type"), QStringLiteral("list_state")};

QString field(const qdb::Dataset &rows, const char *name)
{
    return rows.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

NumberSource numberSource(const QString &comp)
{
    // Only the table and number column differ from the bulletin source.
    NumberSource s = NumberSource::bulletin(comp);
    s.table = QStringLiteral("active_m");
    s.numberColumn = QStringLiteral("act_no");
    return s;
}

QString numberPrefix(const QString &date)
{
    // Only the first ten characters are parsed, so a date followed by more text still counts.
    // Years up to 1911 give no prefix, because they have no positive Taiwanese year.
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid() || d.year() <= 1911)
        return {};
    // The month is padded to two digits: 2025/02 gives "114" followed by "02".
    return taiwanYear(d.year()) + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
}

Expected<QString> nextNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                             const QStringList &reserved)
{
    const QString prefix = numberPrefix(date);
    // A bad date is refused before the database is read.
    if (prefix.isEmpty())
        return Expected<QString>::refused(QStringLiteral("日期格式錯誤"));
    return quelt::nextNumber(connection, numberSource(comp), prefix, reserved);
}

Result openActivities(qdb::Dataset &activities, const QString &comp)
{
    return reopenList(activities, QStringLiteral("select * from active_m where comp = ? order by act_date, act_no"),
                      {comp});
}

Result search(qdb::Dataset &activities, const QString &comp, const QString &text)
{
    // The same pattern is bound three times, one for each searched column, with "!" as the escape
    // character.
    const QString pattern = literalContainsPattern(text);
    return reopenList(activities,
                      QStringLiteral("select * from active_m where comp = ? and (act_date like ? escape '!'"
                                     " or act_name like ? escape '!' or act_no like ? escape '!')"
                                     " order by act_tel, act_date desc, act_no"),
                      {comp, pattern, pattern, pattern});
}

Result openActivity(qdb::Dataset &activity, const QString &comp, const QString &number)
{
    return reopenList(activity, QStringLiteral("select * from active_m where comp = ? and act_no = ?"), {comp, number});
}

Result openFiles(qdb::Dataset &files, const QString &comp, const QString &number)
{
    return reopenList(files,
                      QStringLiteral("select * from rec_doc where comp = ? and act_no = ? and rec_type = ?"
                                     " order by sn, qrowid"),
                      {comp, number, kFileKind});
}

Result openTasks(qdb::Dataset &tasks, const QString &comp, const QString &number)
{
    return reopenList(tasks,
                      QStringLiteral("select * from active_list where comp = ? and act_no = ?"
                                     " order by list_tdate, sn, qrowid"),
                      {comp, number});
}

QStringList userNames(qdb::Connection &connection, const QString &comp)
{
    QStringList names;
    for (const QVariantList &r :
         connection.rows(QStringLiteral("select user_name from account where comp = ? order by user_no"), {comp}))
        names << r.value(0).toString();
    return names;
}

QStringList usedTaskValues(qdb::Connection &connection, const QString &comp, const QString &column)
{
    // A column outside the allowed three returns an empty list without running a query.
    if (std::find(std::begin(kTaskColumns), std::end(kTaskColumns), column) == std::end(kTaskColumns))
        return {};
    QStringList values;
    for (const QVariantList &r : connection.rows(QStringLiteral("select %1 from active_list where comp = ?"
                                                                " group by %1 order by %1")
                                                     .arg(column),
                                                 {comp}))
        values << r.value(0).toString();
    return values;
}

Result checkPeriod(const QString &from, const QString &to)
{
    // The texts are compared character by character. Equal dates pass, and an empty start date
    // passes whenever an end date is present.
    if (to.isEmpty() || to < from)
        return Result::refused(QStringLiteral("有效日期錯誤!"));
    return Result();
}

void prepareTasks(qdb::Dataset &tasks, const qdb::Dataset &activity)
{
    // A pending edit is posted first; if that post fails, the tasks are left untouched.
    if (!tasks.isActive() || (tasks.isEditing() && !tasks.post()))
        return;
    // Each removal restarts from the first row, so the loop ends only after a full pass from the
    // top finds no blank person.
    for (tasks.first(); !tasks.eof();) {
        if (field(tasks, "list_att").isEmpty()) {
            tasks.remove();
            tasks.first(); // start again from the first row
            continue;
        }
        tasks.next();
    }
    const bool haveActivity = activity.isActive() && !activity.isEmpty();
    int position = 0;
    // A row that cannot be put into edit is skipped and takes no number, so the numbers stay
    // consecutive.
    for (tasks.first(); !tasks.eof(); tasks.next()) {
        if (!tasks.edit())
            continue;
        tasks.fieldByName(QStringLiteral("sn")).setValue(++position);
        // Without a current activity row, the tasks keep their own values for these fields.
        if (haveActivity)
            for (const char *name : {"comp", "act_no", "act_ip", "act_name", "act_title"})
                tasks.fieldByName(QString::fromLatin1(name)).setAsString(field(activity, name));
        tasks.post();
    }
    tasks.first();
}

Result openOwnTasks(qdb::Dataset &tasks, const QString &comp, const QString &user)
{
    return reopenList(tasks,
                      QStringLiteral("select * from active_list where comp = ? and list_att = ?"
                                     " order by list_tdate, act_no, sn, qrowid"),
                      {comp, user});
}

Result searchTasks(qdb::Dataset &tasks, const QString &comp, const TaskFilter &filter)
{
    QString sql = QStringLiteral("select * from active_list where comp = ?");
    QVariantList values{comp};
    // A value is treated as empty when only spaces and slashes remain, but the value bound is the
    // original, untrimmed one.
    const auto add = [&](const QString &value, const char *condition) {
        if (value.trimmed().remove(QLatin1Char('/')).isEmpty())
            return;
        sql += QLatin1String(condition);
        values << value;
    };
    add(filter.customer, " and act_ip = ?");
    add(filter.from, " and list_tdate >= ?");
    add(filter.to, " and list_tdate <= ?");
    add(filter.person, " and list_att = ?");
    add(filter.kind, " and list_type = ?");
    return reopenList(tasks, sql + QStringLiteral(" order by list_tdate, act_no, sn, qrowid"), values);
}

} // namespace quelt::activity
