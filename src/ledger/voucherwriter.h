#pragma once

// The voucher store: one header row in `fincm`, one row per entry line in
// `fincd`, keyed by company and voucher number. Every writer of vouchers
// (entry, transfers, closing, opening, adjusting entries, depreciation runs)
// writes through VoucherWriter, which keeps the rules the readers rely on:
// each line carries the header's number, date, month, currency, rate and
// pattern; `find_acct` is the first four characters of `find_acc`; the side
// a line does not fill, and the total and count of a side without lines,
// hold 0, never NULL, so that every sum over them counts; a new line takes
// one more than the highest line number; header and lines are written in one
// transaction.
//
// Voucher numbers are "F" + two-digit Gregorian year + month + day + a
// three-digit sequence per company and day ("F090115001"). The sequence is
// one more than the greatest of the day (gaps stay); the 1000th voucher of a
// day is refused rather than wrapped. "0000000000" (the opening voucher) and
// "F" + yy + "9999999" (the closing voucher of a year) never count.

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quelt {

/// The voucher kinds, in the order every list shows them.
inline const QStringList &voucherKinds()
{
    static const QStringList kinds{QStringLiteral("轉帳傳票"), QStringLiteral("現金收入"), QStringLiteral("現金支出")};
    return kinds;
}

/// The number of the opening voucher of a company.
inline const QString kOpeningVoucherNumber = QStringLiteral("0000000000");
/// The number of the closing voucher of `year`: "F" + yy + "9999999".
QString closingVoucherNumber(int year);

/// "F" + yy + mm + dd of a date "yyyy/mm/dd" (2009/01/15 -> "F090115");
/// empty when the text is no date.
QString voucherStem(const QString &date);

/// An amount in the voucher's currency rounded by its pattern ("%.2f").
double voucherAmount(const QString &pattern, double amount);
/// The local amount of `amount` at `rate`: a whole number, halves away from
/// zero, 64-bit safe (beyond 2,147,483,647 too).
double localAmount(double amount, double rate);

struct VoucherLine {
    int sn = 0;             ///< find_sn; 0: the next free number at the write
    QString account;        ///< find_acc: four or seven digits
    QString accountName;    ///< find_name
    QString summary;        ///< find_pre
    double debit = 0;       ///< find_dec
    double localDebit = 0;  ///< find_tdec
    double credit = 0;      ///< find_cre
    double localCredit = 0; ///< find_tcre
    QString department;     ///< find_dep
    QString partyKind;      ///< find_obj1: "客戶", "廠商" or empty
    QString party;          ///< find_obj
    QString origin;         ///< find_orgn
};

struct Voucher {
    QString comp;
    QString number; ///< finm_no; empty for a new voucher
    QString date;   ///< finm_dat "yyyy/mm/dd"
    /// The lines' find_dat when it is not the header's date: the closing
    /// voucher dated yyyy/12/31 books its lines on the period "yyyy/13/01".
    QString linesDate;
    /// The lines' find_num when it is not the header's rate: the transfer
    /// books its lines at the rate text "%.2f" while the header keeps the
    /// rate as stored.
    std::optional<double> linesRate;
    QString kind = voucherKinds().front();
    QString currency;                         ///< finm_cur
    double rate = 1;                          ///< finm_num
    QString pattern = QStringLiteral("%.0f"); ///< finm_for
    QString summary;                          ///< finm_pre
    QString enteredOn;                        ///< finm_dat2
    QString user;                             ///< finm_user
    double debitTotal = 0;                    ///< finm_deb
    int debitCount = 0;                       ///< finm_dcou
    double creditTotal = 0;                   ///< finm_cre
    int creditCount = 0;                      ///< finm_ccou
    QString memo1, memo2, memo3;
    QString temp;       ///< finm_temp
    QString savedBy;    ///< finm_save
    QString savedOn;    ///< finm_savetime
    QString approvedBy; ///< finm_lock
    QString approvedOn; ///< finm_locktime
    std::vector<VoucherLine> lines;

    /// Sets the totals as voucher entry stores them: the sums of the lines'
    /// debit and credit amounts rounded by the pattern, and the number of
    /// lines with an amount on each side.
    void computeTotals();
    /// True when the totals read the same through the pattern.
    bool balances() const;
};

/// The next number for a voucher of `comp` dated `date`, refused with the
/// reason (a bad date, a full day, a read failure).
Expected<QString> nextVoucherNumber(qdb::Connection &connection, const QString &comp, const QString &date);

/// What a window decided from when it showed a voucher, decided again by its
/// save or delete on the stored header, read and held inside the write's
/// transaction (another clerk may have deleted, approved or locked it since).
/// The default expects nothing: a writer in code replaces whatever is stored.
struct ShownVoucher {
    /// Shown as stored: one deleted meanwhile is refused
    /// ("資料已被其他使用者刪除，請重新查詢！"), never written again.
    bool stored = false;
    /// An approval (`finm_lock`) refuses it ("已審核不可以存檔!",
    /// "已審核不可以刪除!"): voucher entry.
    bool approvalStops = false;
    /// Not empty: `finm_temp` "lock" refuses it with this text.
    QString lockedRefusal;

    /// Voucher entry's save or delete of the voucher it shows stored.
    static ShownVoucher inEntry() { return {true, true, {}}; }
};

/// The refusals of a voucher (or an entry) another clerk deleted or changed
/// after it was shown.
inline const QString kGoneMeanwhile = QStringLiteral("資料已被其他使用者刪除，請重新查詢！");
inline const QString kChangedMeanwhile = QStringLiteral("資料已被其他使用者修改，請重新查詢！");

/// Sets a review mark of one stored row by `update` (its `where` names the
/// row and the mark as shown, so that it changes only that state), then
/// tells a row it did not find apart: `exists` counts the row. Refused with
/// kGoneMeanwhile or kChangedMeanwhile.
Result setShownMark(qdb::Connection &connection, const QString &update, const QVariantList &values,
                    const QString &exists, const QVariantList &key);

class VoucherWriter {
public:
    explicit VoucherWriter(qdb::Connection &connection) : m_connection(connection) {}

    /// Writes a new voucher with header and lines in one transaction under
    /// the numbering lock. An empty number is drawn from the date; a
    /// proposed number of the date that another writer stored meanwhile is
    /// replaced by the next free one (`renumbered`). voucher.number receives
    /// the number written; lines get their numbers.
    /// `alongside` runs in the same transaction after the rows are written,
    /// with the number (the transfer's write-back onto its record); its
    /// refusal rolls the voucher back.
    Result addVoucher(Voucher &voucher, bool *renumbered = nullptr,
                      const std::function<Result(const QString &number)> &alongside = {});
    /// Writes a voucher under a number it keeps (an existing voucher saved
    /// again, the opening or a closing voucher): its former lines are
    /// replaced and its header rewritten, in one transaction that first
    /// holds the stored header and decides `shown` again on it. A second
    /// save of the voucher waits for the first and then replaces it.
    Result replaceVoucher(Voucher &voucher, const ShownVoucher &shown = {});
    /// Deletes a voucher's lines and header in one transaction, the header
    /// held first and `shown` decided again on it.
    Result deleteVoucher(const QString &comp, const QString &number, const ShownVoucher &shown = {});
    /// Writes the review lock (`finm_lock`, `finm_locktime`) of a voucher
    /// shown without one; empty texts withdraw it from a voucher shown with
    /// one. Exactly that row changes: a voucher gone or no longer in the
    /// state shown is refused (kGoneMeanwhile, kChangedMeanwhile).
    Result setApproval(const QString &comp, const QString &number, const QString &by, const QString &on);

private:
    Result writeLines(Voucher &voucher);
    Result writeHeader(const Voucher &voucher, bool stored);
    /// The stored header of `number` held till the transaction ends, and
    /// `shown` decided on it; `stored` tells whether there is one.
    Result holdShown(const QString &comp, const QString &number, const ShownVoucher &shown, bool deleting,
                     bool *stored);

    qdb::Connection &m_connection;
};

} // namespace quelt
