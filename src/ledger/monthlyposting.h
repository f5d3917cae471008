#pragma once

// Monthly posting: a month's voucher lines summed into `finpos`, one row of
// kind "過帳" per account, account name and department, with the counts of
// the lines above 0 and the account's class data from the chart. Lines
// without a department get the empty department in `fincd` first. The
// month's earlier "過帳" rows are replaced in one transaction, so a failure
// keeps them; rows of kind "開帳" and of other periods stay. The year-end
// closing posts December and the closing period "yyyy/13" through the same
// function.

#include <QString>
#include <QVariant>

#include "common/result.h"

namespace qdb {
class Connection;
}

namespace quelt {

/// The posting kinds of `finpos`.
inline const QString kPostedKind = QStringLiteral("過帳");
inline const QString kOpeningKind = QStringLiteral("開帳");

/// True when `month` reads "yyyy/mm" with digits (month "01" to "13").
bool isPostingMonth(const QString &month);

/// Posts `month` ("yyyy/mm") of `comp`. An empty, blank or malformed month
/// is refused with "請輸入過帳月份！" before anything changes; a database
/// error is refused with its message and the transaction rolled back.
Result postMonth(qdb::Connection &db, const QString &comp, const QString &month);

/// Holds till the transaction ends the posting of `month` of `comp`: a
/// second posting (or closing) of that period waits for the first and then
/// replaces its rows. Every posting takes it.
Result lockPostingPeriod(qdb::Connection &db, const QString &comp, const QString &month);

/// The number as the program writes sums: up to 15 significant digits,
/// "0" for zero, no "-0".
QString postedNumberText(double value);

/// A database value as scratch text, never null (empty for NULL).
QString scratchText(const QVariant &value);

} // namespace quelt
