#pragma once

// The rules of voucher entry that need no window: the account typed on a
// line, the preparation of an entered voucher for its write (lines that
// round to nothing dropped, amounts rounded, local amounts, totals and the
// balance), and the lines a standard entry gives for an amount.

#include "common/result.h"
#include "ledger/voucherwriter.h"
#include "platform/db/connection.h"

#include <optional>
#include <vector>

namespace quelt {

/// The caption of the line refusals of voucher entry.
inline const QString kLineErrorCaption = QStringLiteral("錯誤");

/// A typed account of a voucher line: four or seven characters, in the
/// company's chart, with no detail account under it; refused with its
/// message (caption "錯誤").
Result checkLineAccount(qdb::Connection &connection, const QString &comp, const QString &code);
/// True when the chart holds accounts under `account` besides itself.
bool hasDetailAccounts(qdb::Connection &connection, const QString &comp, const QString &account);
/// The Chinese name of an account; empty when the chart lacks it.
QString accountName(qdb::Connection &connection, const QString &comp, const QString &account);

/// Makes an entered voucher ready for VoucherWriter: lines without account
/// or whose debit and credit both round to the whole number 0 (halves to
/// the even number) go; the amounts are rounded by the pattern, the local
/// amounts computed and the totals set in double precision. Refused with
/// "請輸入分錄明細！" when no line is left and "分錄明細借／貸不平衡！請重新確認！"
/// when the totals differ through the pattern.
Result prepareEnteredVoucher(Voucher &voucher);

/// One line of a standard entry as voucher entry loads it.
struct StandardEntryLine {
    QString account;
    QString side; ///< "借" or "貸"
    double percent = 0;
    QString department;
};

/// The lines of the standard entry `number` of `kind`, in line order;
/// refused when they cannot be read.
Expected<std::vector<StandardEntryLine>> readStandardEntry(qdb::Connection &connection, const QString &comp,
                                                           const QString &kind, const QString &number);
/// amount × percent / 100 on the line's side ("貸" the credit, any other the debit).
VoucherLine standardEntryVoucherLine(const StandardEntryLine &line, double amount);

} // namespace quelt
