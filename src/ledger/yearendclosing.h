#pragma once

// The year-end closing without a window. A year's closing voucher
// ("F" + yy + "9999999", dated yyyy/12/31, its lines on the closing period
// "yyyy/13/01") brings every income and expense account (codes from
// "4000000" up) to zero per department and carries each department's result
// through the current-result account 3229 into the accumulated result 3211.
// Building the lines posts December again and stores nothing else; the
// voucher and the period's "過帳" rows change only when it is saved or
// deleted, each in one transaction, so a failure keeps the earlier closing.

#include "common/result.h"
#include "ledger/voucherwriter.h"

#include <vector>

namespace qdb {
class Connection;
}

namespace quelt {

inline const QString kCurrentResultAccount = QStringLiteral("3229");
inline const QString kAccumulatedResultAccount = QStringLiteral("3211");

/// "yyyy/13", the closing period of `year`.
QString closingPeriod(int year);

/// A new closing voucher of `year` without lines: NT$, rate 1, "%.0f",
/// "轉帳傳票", entered by `user` on its own date.
Voucher newClosingVoucher(const QString &comp, int year, const QString &user);

/// "結轉": December of `year` posted again (a transaction of its own), then
/// one reversing line per income or expense account, name and department
/// posted in the year, and per department three result lines (3229 and
/// 3229 and 3211; zero lines for a result of 0). Amounts are whole numbers,
/// each department's result the sum of its reversals in double precision,
/// so the lines balance.
Expected<std::vector<VoucherLine>> buildClosingLines(qdb::Connection &db, const QString &comp, int year);

/// "存檔": lines without account or amount dropped ("請輸入分錄明細！" when
/// none is left), totals and the balance checked, then the voucher replaced
/// and the closing period posted in one transaction. The voucher's
/// `enteredOn` and `user` are the caller's (today, the user). `shown`:
/// what the window showed, decided again on the stored header (a closing
/// shown stored and deleted meanwhile is not written again); a closing
/// shown new replaces one saved meanwhile.
Result saveClosing(qdb::Connection &db, Voucher &voucher, const ShownVoucher &shown = {});

/// "刪除": the closing voucher of `year` and its period's rows, in one
/// transaction; refused as `shown` says.
Result deleteClosing(qdb::Connection &db, const QString &comp, int year, const ShownVoucher &shown = {});

} // namespace quelt
