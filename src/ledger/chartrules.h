#pragma once

// The chart of accounts without a window: the code rules of classes and
// accounts, the delete guards, the two trees (the account tree that the
// chart window and the account picker show, the class window's tree) and
// the copy of a chart from another company.
//
// Codes are digits: a class is one digit, a sub-class two (its first digit
// the class), a parent account four and a detail account seven, each
// beginning with the code above it.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelt {

/// What the entry windows take of an account of the chart.
struct ChartAccount {
    QString name; ///< acct_CN
    QString side; ///< acct_side, "借" or "貸"
};
/// Account `code` of the chart of `comp`; nothing when the chart lacks it.
Expected<std::optional<ChartAccount>> readChartAccount(qdb::Connection &connection, const QString &comp,
                                                       const QString &code);

/// A node of a tree as the windows show it.
struct ChartNode {
    QString text;
    QString code; ///< the class or account code; empty for the root
    std::vector<ChartNode> children;
};

/// The root text of both trees.
inline const QString kChartRoot = QStringLiteral("科目類別");

/// The account code rules, in their order: four or seven digits; not a
/// code the company has; a class row of its first two digits; for seven
/// digits, the four-digit account of its first four.
Result checkAccountCode(qdb::Connection &connection, const QString &comp, const QString &code);
/// A class code the company has already is refused.
Result checkClassCode(qdb::Connection &connection, const QString &comp, const QString &code);
/// An account with detail accounts under it, or named on a voucher line,
/// is not deleted.
Result checkAccountDeletable(qdb::Connection &connection, const QString &comp, const QString &code);
/// checkAccountDeletable() decided inside the delete's transaction
/// (decideUnreferenced()): the account's row held till it ends (the voucher
/// writers and a detail account's save hold it too, so either waits for the
/// other), then counted. An account deleted meanwhile is refused with
/// kGoneMeanwhile.
Result holdAccountDeletable(qdb::Connection &connection, const QString &comp, const QString &code);
/// Inside a save of accounts, after its rows are written: the four-digit
/// parents of the detail accounts `codes` held till the transaction ends
/// (holdReferenced()), as the parent's delete holds its row; a parent gone
/// refuses the save ("無此父科目！請先建立四碼父科目！").
Result holdParentAccounts(qdb::Connection &connection, const QString &comp, const QStringList &codes);

/// The account tree: the root, classes and sub-classes ("1 資產"), under
/// each sub-class its four-digit accounts ("1101 庫存現金") and under those
/// their detail accounts ("1101-001 台北總店"). Accounts whose sub-class has
/// no class row are left out. Refused when the rows cannot be read.
Result readAccountTree(qdb::Connection &connection, const QString &comp, ChartNode &tree);
/// The class window's tree: the root, the classes ("1. 資產") and under
/// each its sub-classes ("11. 流動資產").
Result readClassTree(qdb::Connection &connection, const QString &comp, ChartNode &tree);

/// The code a node text stands for: the text before its first blank, a
/// hyphen taken out ("1101-001 ..." -> "1101001"); empty for the root.
QString codeOfNodeText(const QString &text);

/// Every company but `comp`, by name.
QStringList otherCompanies(qdb::Connection &connection, const QString &comp);
/// Copies into `comp` the classes (or accounts) of `source` whose code
/// `comp` lacks, every column kept; rows it has stay as they are. One
/// transaction. The account copy first holds (holdReferenced()) the
/// four-digit accounts of `comp` that the source's detail accounts name as
/// parent, so that a delete of one waits for it and counts what it added.
Result copyClasses(qdb::Connection &connection, const QString &source, const QString &comp);
Result copyAccounts(qdb::Connection &connection, const QString &source, const QString &comp);

} // namespace quelt
