#pragma once

// The standard entries ("常用") and adjusting entries ("調整") of `finsam_m`
// and `finsam_d` without a window: the two kinds as data, the number check,
// the deletion of an entry and the instalment schedule of an adjusting entry
// (`finsam_p`).
//
// A schedule of N periods from a start date has N rows, one a month from the
// start month on, each on the start's day or on the month's last day when the
// month is shorter (2009/01/31, 2009/02/28, 2009/03/31, ...).

#include "common/result.h"
#include "ledger/voucherwriter.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quelt {

/// One kind of entry and the window that keeps it.
struct EntryKind {
    QString word;        ///< sam_type
    QString windowName;  ///< the registered Name
    QString programCode; ///< the rights' program code
    QString title;       ///< caption and title
    bool scheduled;      ///< an adjusting entry: currency, amount, periods and schedule
};

/// "常用" ("finc_samF", AC09) and "調整" ("finc_samF1", AC10).
const EntryKind &standardEntryKind();
const EntryKind &adjustingEntryKind();

/// True when the company has an entry `number` of `kind`; refused when the
/// read fails.
Expected<bool> entryNumberTaken(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number);

/// An entry's stored rows as a window read them: its header (`finsam_m`),
/// lines (`finsam_d`, by `sam_sn`) and schedule (`finsam_p`, by
/// `sam_date`; none read for a standard entry).
struct ShownEntry {
    ShownRows header;
    ShownRows lines;
    ShownRows schedule;
};

/// Inside the save's transaction of an entry shown stored: its header held
/// till the transaction ends and decided again, since another clerk may have
/// changed it after it was shown. Refused when it is gone
/// ("資料已被其他使用者刪除，請重新查詢！"), approved ("已審核不可以存檔!"),
/// when a schedule row the transfer put into a voucher meanwhile is no
/// longer among `keptDates` ("已拋轉傳票不刪除！"), or when header, lines or
/// schedule are no longer stored as `shown` ("資料已被其他使用者修改，請重新查詢！";
/// a second save of the entry waits for the first and then stops here).
Result holdShownEntry(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                      const ShownEntry &shown, const QStringList &keptDates);
/// Inside the save's transaction of a new entry: its number claimed under a
/// lock, refused with "分錄編號重複！" when another clerk stored it first.
Result claimEntryNumber(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number);

/// Deletes an entry's lines and header in one transaction, the header held
/// first: refused when another clerk deleted or approved it meanwhile, and
/// for an entry that has schedule rows ("已有分攤明細不可以刪除！").
Result deleteEntry(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number);
/// Stamps entry `number` as approved by `by` on `on` (both empty: withdrawn)
/// when it is stored as shown: with `shown` (a window's), header, lines and
/// schedule as read then; without, not approved (approved to withdraw).
/// Refused when it is gone or changed meanwhile.
Result writeEntryApproval(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                          const QString &by, const QString &on, const ShownEntry *shown = nullptr);

/// The dates of a schedule of `periods` rows (at least one) from `from`
/// ("yyyy/mm/dd"); refused with "日期格式錯誤" when `from` is no date.
Expected<QStringList> scheduleDates(const QString &from, int periods);

} // namespace quelt
