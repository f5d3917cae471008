#pragma once

// Depreciation runs without a window: a slip (`for_brlist`) charges one,
// three or twelve periods to every asset in use of the company, one line per
// asset (`for_brlist_item`). Slips follow one another month after month; a
// slip is numbered "B" + Taiwanese year + month + two digits per company,
// claimed under the numbering lock; its save, the write-back of the register
// and a delete of the latest slip each run in one transaction. A reviewed
// slip is posted as one balanced transfer voucher: the depreciation account
// (`for_acct1`) debited, accumulated depreciation (`for_acct2`) credited.

#include <QString>
#include <QStringList>

#include <vector>

#include "common/numbering.h"
#include "common/result.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt::assets {

/// The style words with their periods: "月攤提" 1, "季攤提" 3, "年攤提" 12.
const QStringList &styleWords();
/// The periods of a style word; 0 for any other text.
int stylePeriods(const QString &style);

/// A month "yyyy/mm" moved by `months` (two-digit months); empty when the
/// text is no month.
QString addMonths(const QString &month, int months);
/// "B" + Taiwanese year + two-digit month of a first month "yyyy/mm".
QString slipStem(const QString &firstMonth);
/// The slips of a company: numbers with two digits after the stem, widening past 99.
NumberSource slipNumbers(const QString &comp);

/// The first month of a new slip: the month after the last month of the
/// slip with the greatest first month, or the month of `today` ("yyyy/mm/dd")
/// for a company without slips.
Expected<QString> firstMonthOfNewSlip(qdb::Connection &connection, const QString &comp, const QString &today);

/// A slip as a run makes it.
struct Slip {
    QString comp;
    QString number;     // brlist_no; proposed, the save claims it
    QString date;       // brlist_data2, also the voucher date
    QString firstMonth; // brlist_data
    QString lastMonth;  // brlist_data1
    QString style;      // for_style
    int periods = 0;    // for_count1
};
/// A slip starting in `firstMonth` of `style`: its last month and periods.
Slip newSlip(const QString &comp, const QString &date, const QString &firstMonth, const QString &style);

/// One asset's line of a run.
struct RunLine {
    QString asset;      // for_no
    double periods = 0; // for_count1: the slip's periods, at most the periods left
    double amount = 0;  // for_br: per-period amount x the slip's periods, at most the undepreciated amount
};
/// The lines a run gives: every asset in use with periods left whose
/// acquisition date lies before day 31 of the first month, in number order.
/// Refused with "請先選擇攤提方式!" without a style and "沒有財產資料!" when no
/// asset qualifies.
Expected<std::vector<RunLine>> runLines(qdb::Connection &connection, const Slip &slip);

/// Saves a new slip with its lines in one transaction: the number claimed
/// (the next free one when taken meanwhile), the lines written with the
/// assets' figures as they stood, the header, then the assets' figures
/// rebuilt from all their lines. Refused in order: "折舊日期不可以為空!",
/// "請先選擇攤提方式!", "尚未攤提!", and, tested inside the transaction, when a
/// saved slip covers any of its months (naming that slip); nothing is
/// written then. Done with the number.
Expected<QString> saveSlip(qdb::Connection &connection, const Slip &slip, const std::vector<RunLine> &lines,
                           const QString &user, const QString &today);

/// Rebuilds from their stored rows, held, and their lines the figures of
/// the assets on slip `number`, in one transaction (a saved slip whose
/// lines were corrected).
Result writeBack(qdb::Connection &connection, const QString &comp, const QString &number);

/// The lines of a saved slip corrected in the grid (amount, periods)
/// written, and their assets rebuilt, in one transaction that holds the
/// slip (quelt::holdAsShown under the company's depreciation lock) and
/// decides on `lines` as read (and on the slip's row among `slips`, the
/// current one, when given): a slip whose voucher still exists is refused
/// with "已拋轉傳票<voucher>，請先刪除傳票!", one reviewed meanwhile with
/// "已審核不可以存檔!", one deleted with "資料已被其他使用者刪除，請重新查詢！",
/// lines stored otherwise than read with "資料已被其他使用者修改，請重新查詢！";
/// nothing is written then.
Result saveCorrectedLines(qdb::Connection &connection, const QString &comp, const QString &number, qdb::Dataset &lines,
                          const qdb::Dataset *slips = nullptr);

/// True for the refusal of a slip whose voucher still exists.
bool refusedForVoucher(const Result &refusal);

/// The delete guards of slip `number`, in their order (see deleteSlip).
Result checkSlipDeletable(qdb::Connection &connection, const QString &comp, const QString &number);

/// Deletes slip `number` with its lines and restores its assets, in one
/// transaction that decides again on what it holds. Refused with "不是最後一筆不可刪除!" when a later slip exists
/// and, while the voucher posted for it still exists, with a message that
/// asks to delete the voucher first.
Result deleteSlip(qdb::Connection &connection, const QString &comp, const QString &number);

/// Posts slip `number` as one transfer voucher dated the slip date and
/// writes its number into the slip, in one transaction. Refused when the
/// slip is not reviewed or posted already, when the company has no "NT$"
/// currency, when an asset of the slip lacks either account in the chart
/// (naming the assets), or when the totals do not agree. Done with the
/// voucher number.
Expected<QString> postVoucher(qdb::Connection &connection, const QString &comp, const QString &number,
                              const QString &user, const QString &today);

/// Stamps slip `number` as reviewed by `by` on `on` (both empty: withdrawn),
/// in one transaction that holds the slip as saveCorrectedLines() does and
/// decides on it as the window showed it (its row, the current one of
/// `slips`, and its `lines`): one changed, reviewed or withdrawn meanwhile
/// is refused with "資料已被其他使用者修改，請重新查詢！", one deleted with
/// "資料已被其他使用者刪除，請重新查詢！", and a withdrawal while the slip's
/// voucher still exists with "已拋轉傳票<voucher>，請先刪除傳票!"; nothing is
/// written then.
Result writeSlipApproval(qdb::Connection &connection, const QString &comp, const QString &number, const QString &by,
                         const QString &on, const qdb::Dataset &slips, const qdb::Dataset &lines);
/// Empties the voucher number of slip `number` when that voucher was
/// deleted in the ledger; true when it did.
Expected<bool> forgetDeletedVoucher(qdb::Connection &connection, const QString &comp, const QString &number);

/// The company's slips by last month, and the lines of one slip by asset.
Result openSlips(qdb::Dataset &slips, const QString &comp);
Result openSlipLines(qdb::Dataset &lines, const QString &comp, const QString &number);
/// The company's row, the letterhead of the printed slip.
Result openCompanyRow(qdb::Dataset &company, const QString &comp);

} // namespace quelt::assets
