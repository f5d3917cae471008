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

#include "common/dbread.h"
#include "common/numbering.h"
#include "common/references.h"
#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace qdb {
class Dataset;
}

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
    /// Where the account comes from, which decides what the write does when
    /// the chart no longer has it as the line is written.
    enum class Account {
        /// The chart's (a transfer rule's, a bank's or a setting's ledger
        /// account, an adjusting entry's, an asset's): refused, naming the
        /// account.
        Charted,
        /// Typed by the clerk and checked as typed (voucher entry, the
        /// opening entry): refused in the entry's words.
        Typed,
        /// As the writer's settings name it, which the chart need not hold
        /// (the year-end closing's result accounts): written as it is.
        AsSettingsName,
    };
    Account accountFrom = Account::Charted;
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
    /// finm_temp, the opening voucher's posted mark: none leaves it as
    /// stored (empty on a new voucher); only the opening entry sets it.
    std::optional<QString> temp;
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

/// The rows of one table a window showed, as it read them (its data
/// columns and their values, in the order read). A write decides again on
/// them inside its transaction: another clerk may have saved meanwhile.
struct ShownRows {
    QStringList columns; ///< none: nothing was read
    std::vector<QVariantList> rows;

    /// The rows `ds` holds; taken right after they are read, before any edit.
    static ShownRows of(const qdb::Dataset &ds);
    /// Inside the write's transaction: true when `table` holds exactly these
    /// rows where `where` (bound `values`) selects them, in `order`; read
    /// held. Nulls and empty texts count alike, numbers by their value.
    Expected<bool> stillStored(qdb::Connection &connection, const QString &table, const QString &where,
                               const QVariantList &values, const QString &order) const;
};

/// Shown rows and where they are stored: `table`, its rows selected by
/// `where` in `order`.
struct ShownTable {
    const ShownRows *rows;
    QString table;
    QString where;
    QString order;
};

/// Inside a write's transaction: done when each of `tables` still holds its
/// rows as shown (`key` bound to every `where`); refused with
/// kChangedMeanwhile when another clerk saved them otherwise meanwhile.
Result keptAsShown(qdb::Connection &connection, const QVariantList &key, std::initializer_list<ShownTable> tables);

/// A voucher's header and lines as a window read them.
struct ShownVoucherRows {
    ShownRows header;
    ShownRows lines;
};

/// What a window decided from when it showed a voucher, decided again by its
/// save or delete on the stored header, read and held inside the write's
/// transaction (another clerk may have deleted, approved, locked or saved it
/// since). The default expects nothing: a writer in code replaces whatever
/// is stored.
struct ShownVoucher {
    /// Shown as stored: one deleted meanwhile is refused
    /// ("資料已被其他使用者刪除，請重新查詢！"), never written again.
    bool stored = false;
    /// An approval (`finm_lock`) refuses it ("已審核不可以存檔!",
    /// "已審核不可以刪除!"): voucher entry.
    bool approvalStops = false;
    /// Not empty: `finm_temp` "lock" refuses it with this text.
    QString lockedRefusal;
    /// Not null: the header and lines as shown; a voucher stored otherwise
    /// now (another clerk saved it meanwhile) is refused
    /// ("資料已被其他使用者修改，請重新查詢！").
    const ShownVoucherRows *asShown = nullptr;

    /// Voucher entry's save (`asShown`, what it showed) or delete of the
    /// voucher it shows stored.
    static ShownVoucher inEntry(const ShownVoucherRows *asShown = nullptr) { return {true, true, {}, asShown}; }
};

/// True for a write refused because the record shown is no longer as stored
/// (another clerk changed, approved or deleted it, or put its schedule row
/// into a voucher, meanwhile): its window then shows what is stored now.
bool refusedAsChangedMeanwhile(const Result &refusal);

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
    /// save of the voucher waits for the first and then decides: refused
    /// when the first changed what it showed (`shown.asShown`), else it
    /// replaces it.
    Result replaceVoucher(Voucher &voucher, const ShownVoucher &shown = {});
    /// Deletes a voucher's lines and header in one transaction, the header
    /// held first and `shown` decided again on it.
    Result deleteVoucher(const QString &comp, const QString &number, const ShownVoucher &shown = {});
    /// Writes the review lock (`finm_lock`, `finm_locktime`) of a voucher
    /// shown without one; empty texts withdraw it from a voucher shown with
    /// one. Decided on the header held and the lines: a voucher gone, or no
    /// longer stored as `shown` (approved, withdrawn or saved by another
    /// clerk meanwhile), is refused (kGoneMeanwhile, kChangedMeanwhile).
    Result setApproval(const QString &comp, const QString &number, const QString &by, const QString &on,
                       const ShownVoucherRows &shown);

    /// Benchmarks only: the lines' accounts are not held, so that what the
    /// hold costs can be measured beside the same save.
    bool benchmarkFloorWithoutHolds = false;

private:
    Result writeLines(Voucher &voucher);
    /// The chart's rows of the lines' accounts, to be held till the
    /// transaction ends (an account's delete waits for it, then sees the
    /// lines).
    ReferenceHold accountsHold(const Voucher &voucher) const;
    /// Refused for the first line whose account the hold found missing
    /// (`missing`, as ReferenceHold gives it), unless the line books on an
    /// account as its settings name it.
    static Result refuseMissingAccounts(const Voucher &voucher, const std::vector<QStringList> &missing);
    Result writeHeader(const Voucher &voucher, bool stored);
    /// The stored header of `number` held till the transaction ends, and
    /// `shown` decided on it; `stored` tells whether there is one.
    Result holdShown(const QString &comp, const QString &number, const ShownVoucher &shown, bool deleting,
                     bool *stored);

    qdb::Connection &m_connection;
};

} // namespace quelt
