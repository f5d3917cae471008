#pragma once

// The voucher transfer without a window: business records of one family
// (trade documents, settlements, repair charges, ...) listed for a date
// range and turned into vouchers, one per record that has no voucher number
// yet, the number written back onto the record.
//
// Each record is one transaction through the voucher writer: its number is
// taken under the numbering lock and tested until free, header and lines are
// written, the rows the family adds beside the voucher (petty cash, cheques,
// bank movements of a settlement) are written and the number goes onto the
// record; a record that fails is rolled back whole, the run stops there and
// names it, and the records before it stay transferred. A record whose
// currency is not among the company's currencies is named and skipped before
// anything of it is written, and the run goes on; so is a record a rule of
// which names an account that is not in the chart, and a record another run
// put into a voucher after the list was loaded (named with that voucher),
// found as the record is claimed first thing in its transaction. A voucher is
// written as its rules make it: the run tells afterwards which of its
// vouchers do not balance or have no line, and which records carry an amount
// no rule took.
//
//   TradeDocumentFamily family(db, comp);          // tradedocumentvouchers.h
//   VoucherTransfer transfer(db, family, comp);
//   transfer.load(list, QStringLiteral("銷貨"), from, to);
//   const TransferOutcome done = transfer.run(list, QStringLiteral("銷貨"), user);

#include "common/result.h"
#include "ledger/transferrules.h"
#include "ledger/voucherwriter.h"
#include "platform/db/dataset.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quelt {

/// A record's voucher, without number, and what its transfer writes beside
/// it.
struct TransferVoucher {
    Voucher voucher;
    /// Amounts of the record that no rule of its kind takes ("費用 30 沒有
    /// 轉入設定 (0004)"): the run names them after the voucher is written.
    QStringList unruled;
    /// Runs in the record's transaction after the voucher is written, with
    /// its number; a refusal rolls the record back.
    std::function<Result(const QString &number)> alongside;
};

/// One family of records: where its records live, how a listed record is
/// named and how it becomes a voucher. Families read what a run needs once,
/// in prepare().
class TransferFamily {
public:
    virtual ~TransferFamily() = default;

    /// The source table (`stock_m`) and its date column (`stock_date`).
    virtual QString table() const = 0;
    virtual QString dateColumn() const = 0;
    /// The record's key columns besides `comp` (`stock_type`, `stock_no`).
    virtual QStringList keyColumns() const = 0;
    /// The load's condition for the kind chosen (" and stock_type = ?") and
    /// its bound values.
    virtual QString kindCondition(const QString &choice) const = 0;
    virtual QVariantList kindValues(const QString &choice) const = 0;
    /// The list's order.
    virtual QString listOrder() const = 0;
    /// Reads the rules and look-ups of a run over the kind chosen by `user`;
    /// a refusal stops the run before its first record.
    virtual Result prepare(const QString &choice, const QString &user) = 0;
    /// The voucher of the listed record the list stands on; refused when
    /// the record cannot become one (its currency is unknown): the run names
    /// it with the reason and goes on.
    virtual Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const = 0;
    /// How messages name a listed record ("銷貨 R1130501001").
    virtual QString recordName(const qdb::Dataset &record) const = 0;
    /// The record's columns its voucher is made from as listed (an
    /// instalment's amount), when another clerk may change them: a record
    /// stored otherwise when it is claimed is named and skipped
    /// ("資料已被其他使用者修改，請重新查詢！"). None by default.
    virtual QStringList listedColumns() const { return {}; }
    /// Runs in the transaction that empties the voucher number `number` of
    /// the record the list stands on: undoes what a second transfer would
    /// otherwise write twice.
    virtual Result clearAlongside(const qdb::Dataset &record, const QString &number);
};

/// "轉帳傳票", the kind of the rule-driven vouchers.
inline const QString kTransferVoucherKind = QStringLiteral("轉帳傳票");

/// A listed record's column as text, and as a number (0 without a value).
QString recordText(const qdb::Dataset &record, const char *column);
double recordNumber(const qdb::Dataset &record, const char *column);

/// Refuses a choice that is not among `choices` ("單據別錯誤: ...").
Result checkChoice(const QString &choice, const QStringList &choices);

/// The header of a rule-driven voucher dated `date` ("轉帳傳票"): the rate
/// as stored on the header, its rate text "%.2f" on the lines.
Voucher ruleVoucher(const QString &date, const QString &summary, const QString &currency, double rate,
                    const QString &pattern);

/// "幣別「XX」不存在，此筆未拋轉": a record skipped for its currency.
Result unknownCurrency(const QString &code);

/// The company's currencies as the transfer reads them (`cuery`).
class TransferCurrencies {
public:
    struct Terms {
        double rate = 0; ///< cuery_num
        QString pattern; ///< cuery_for
    };
    Result read(qdb::Connection &connection, const QString &comp);
    std::optional<Terms> find(const QString &code) const;

private:
    QHash<QString, Terms> m_terms;
};

/// The rate text of a record's rate: "%.2f" (32.456 -> "32.46").
QString transferRateText(double rate);
/// amount x rate text, kept to 15 significant digits (10.25 at "32.46" ->
/// 332.715).
double transferLocalAmount(double amount, const QString &rateText);
/// The same at the rate its text reads (`transferRateText(rate).toDouble()`),
/// for a record whose lines all take one rate.
double transferLocalAmount(double amount, double textRate);

/// A line on a rule's account, name and side ("D", "C"; any other fills
/// neither) with the amount and its local amount on that side.
VoucherLine ruleLine(const TransferRule &rule, double amount, double local);
/// A line of the fixed-line vouchers: on `account` and `debit` or credit
/// side, 0 on the other.
VoucherLine fixedLine(int sn, const QString &account, const QString &name, bool debit, double amount, double local);

/// The header's counts and totals from the lines above 0 on each side:
/// their local sums, or with `voucherCurrency` their amounts' sums.
void setTransferTotals(Voucher &voucher, bool voucherCurrency = false);

/// The name of account `code` in the chart of `comp`; refused with
/// `message` when the chart has no such account.
Expected<QString> transferAccountName(qdb::Connection &connection, const QString &comp, const QString &code,
                                      const QString &message);

/// What the families share: the company, its currencies and the rules of
/// the rule kind of a run.
class TransferFamilyBase : public TransferFamily {
public:
    TransferFamilyBase(qdb::Connection &connection, const QString &comp) : m_connection(connection), m_comp(comp) {}

protected:
    /// Reads the currencies and, for a rule kind, its rules.
    Result readTerms(const QString &ruleKind = QString());
    /// The terms of a record's currency; refused for one the company does
    /// not have (the record is skipped).
    Expected<TransferCurrencies::Terms> currencyTerms(const QString &code) const;
    /// ruleLine() on a rule whose account is in the company's chart;
    /// refused with "無此會計科目，請重新輸入！" naming the rule otherwise
    /// (the record is skipped, nothing of it written).
    Expected<VoucherLine> chartedRuleLine(const TransferRule &rule, double amount, double local) const;
    /// True when the rules of the run hold one of amount code `code`.
    bool hasRule(const QString &code) const;

    qdb::Connection &m_connection;
    QString m_comp;
    QString m_ruleKind;
    std::vector<TransferRule> m_rules;
    QSet<QString> m_accounts; ///< the chart's account codes, read with the rules
    TransferCurrencies m_currencies;
};

/// What a run did.
struct TransferOutcome {
    /// Refused when a record failed: the message names it; the vouchers
    /// listed below were written before it.
    Result result;
    QStringList written;      ///< voucher numbers, in list order
    QStringList unbalanced;   ///< written vouchers whose sides differ
    QStringList withoutLines; ///< written vouchers without any line
    QStringList skipped;      ///< records skipped, each named with the reason
    QStringList unruled;      ///< records with amounts no rule took, each named with them

    /// "拋轉完畢!" (or the refusal) followed by the vouchers to look at.
    QString message() const;
};

class VoucherTransfer {
public:
    VoucherTransfer(qdb::Connection &connection, TransferFamily &family, const QString &comp);

    /// Opens `list` on the records of the kind chosen dated from `from` up
    /// to `to` ("yyyy/mm/dd"; an empty one leaves that end open), whether
    /// transferred or not. The list is never written back.
    Result load(qdb::Dataset &list, const QString &choice, const QString &from, const QString &to);

    /// Turns every listed record without voucher number into a voucher,
    /// from the first row to the last; each written number goes onto the
    /// list row too. `user` is stamped as the voucher's writer.
    TransferOutcome run(qdb::Dataset &list, const QString &choice, const QString &user);

    /// Empties the voucher number of the record the list stands on, with
    /// what the family undoes, in one transaction; the voucher itself stays.
    Result clearVoucherNumber(const qdb::Dataset &list);

    /// Runs inside each record's transaction after its writes (tests fail a
    /// record here).
    std::function<Result(const QString &number)> afterWrite;

private:
    Result writeBack(const qdb::Dataset &record, const QString &number);
    /// Writes `number` onto the record when it has no voucher yet and holds
    /// the family's listed columns as listed; refused otherwise with `heldBy`
    /// set to the voucher holding it (empty when the record is gone or was
    /// changed).
    Result claim(const qdb::Dataset &record, const QString &number, QString &heldBy);
    /// "comp = ? and " the key columns "= ?" of `record`, their values appended.
    QString keyFilter(const qdb::Dataset &record, QVariantList &values) const;
    QString keyCondition(const qdb::Dataset &record, QVariantList &values) const;

    qdb::Connection &m_connection;
    TransferFamily &m_family;
    QString m_comp;
};

} // namespace quelt
