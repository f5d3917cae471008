#pragma once

// Marketing activities and their tasks without a widget: the reads of
// `active_m`, `active_list` and the activity's `rec_doc` rows, the number
// of a new activity, the period check and the readying of the tasks for
// their save. Dates are "yyyy/mm/dd" texts compared in byte order.

#include <QString>
#include <QStringList>

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/dataset.h"

namespace quelt::activity {

/// The kind word of an activity's attached files in `rec_doc`.
inline const QString kFileKind = QStringLiteral("活動");

/// Where activity numbers live: Taiwanese year + month + six digits per
/// company; only numbers of exactly that shape count ("9912" inside
/// "10012..." is no predecessor).
NumberSource numberSource(const QString &comp);
/// Taiwanese year + two-digit month of a creation date ("11402" for
/// 2025/02/15, "9502" for 2006/02/15); empty when it is no date.
QString numberPrefix(const QString &date);
/// The next number for a creation date; numbers in `reserved` (given to
/// activities not yet saved) count as taken.
Expected<QString> nextNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                             const QStringList &reserved = {});

/// The company's activities by creation date.
Result openActivities(qdb::Dataset &activities, const QString &comp);
/// The activities whose creation date, customer name or number holds
/// `text` as typed, by telephone and newest first.
Result search(qdb::Dataset &activities, const QString &comp, const QString &text);
/// One activity (none when it was deleted).
Result openActivity(qdb::Dataset &activity, const QString &comp, const QString &number);
/// The attached files of an activity, by their row number.
Result openFiles(qdb::Dataset &files, const QString &comp, const QString &number);
/// The tasks of an activity, by planned completion date.
Result openTasks(qdb::Dataset &tasks, const QString &comp, const QString &number);

/// The user names of the company, in stored order.
QStringList userNames(qdb::Connection &connection, const QString &comp);
/// The values of one task column the company has used, each once
/// ("list_att", "list_type", "list_state"; never a typed name).
QStringList usedTaskValues(qdb::Connection &connection, const QString &comp, const QString &column);

/// The period check of a save: refused with "有效日期錯誤!" when the end
/// date is empty or before the start date.
Result checkPeriod(const QString &from, const QString &to);

/// Readies the tasks of the activity `activity` shows for their save: rows
/// without a responsible person go, the others are numbered 1, 2, 3 ... in
/// list order and take the activity's company, number, customer and name.
void prepareTasks(qdb::Dataset &tasks, const qdb::Dataset &activity);

/// The filters of the task search; an empty one adds no condition (a date
/// bound cleared to its mask's blanks "    /  /  " included).
struct TaskFilter {
    QString customer, from, to, person, kind;
};
/// The user's own tasks by planned completion date.
Result openOwnTasks(qdb::Dataset &tasks, const QString &comp, const QString &user);
/// Every task of the company that passes the filter.
Result searchTasks(qdb::Dataset &tasks, const QString &comp, const TaskFilter &filter);

} // namespace quelt::activity
