#pragma once

// The opening entry without a window: the company's opening balances kept
// as one voucher "0000000000" and posted into `finpos` as rows of kind
// "開帳", one per line. Posting takes the stored voucher only (the window
// refuses while edits are unsaved), refuses one that does not balance,
// replaces every earlier "開帳" row and sets the marker "lock" on the
// voucher in one transaction; the marker freezes the voucher until it is
// taken off.

#include "common/result.h"
#include "ledger/voucherwriter.h"

#include <vector>

namespace qdb {
class Connection;
}

namespace quelt {

/// finm_temp of a posted opening voucher.
inline const QString kOpeningLock = QStringLiteral("lock");
/// The refusal of a posted (locked) opening voucher.
inline const QString kOpeningLocked = QStringLiteral("開帳資料已鎖定！");

/// A new opening voucher dated `today`: the company's currency (NT$ when
/// it has none), rate 1, "%.0f", "轉帳傳票", entered by `user`.
Voucher newOpeningVoucher(const QString &comp, const QString &currency, const QString &user, const QString &today);

/// "載入會計科目": one empty line per account of the company from "1000000"
/// to "3999999", in code order.
Expected<std::vector<VoucherLine>> chartOpeningLines(qdb::Connection &db, const QString &comp);

/// "存檔": lines without account or amount dropped, the amounts whole
/// numbers by the pattern, totals and the balance checked, then the
/// voucher replaced in one transaction; refused as `shown` says (see
/// shownOpening()), and when a line's account is gone from the chart
/// ("無此會計科目，請重新輸入！"), its lines loaded or typed alike.
Result saveOpening(qdb::Connection &db, Voucher &voucher, const ShownVoucher &shown = {});

/// The opening window's save or delete: refused when the voucher shown
/// stored was deleted meanwhile, or when another clerk posted it meanwhile
/// ("開帳資料已鎖定！").
ShownVoucher shownOpening(bool stored);

/// "開帳": the stored opening voucher posted; refused when there is none,
/// when it is locked, or when its lines do not balance. Its header is held
/// first, so a save of the voucher waits or is refused as locked.
Result postOpening(qdb::Connection &db, const QString &comp);

/// The button "取消": the marker taken off; the "開帳" rows stay. Refused
/// when the voucher is gone or no longer locked.
Result unlockOpening(qdb::Connection &db, const QString &comp);

} // namespace quelt
