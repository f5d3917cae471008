#pragma once

// The trade-document family of the voucher transfer: sales, purchase
// receipts, their returns and stock counts (`stock_m`) turned into transfer
// vouchers ("轉帳傳票"), one per document, one line per transfer rule of the
// document's kind (`finset`, rule kinds D1..D5) that yields an amount.
//
// A rule's amount code picks the header amount: "0001" the total, "0002"
// the net, "0003" the tax, "0004" the charges, "0005" and "0006" the amount
// settled on the document, "10001"/"10002" a negative total (with its sign)
// and "10003"/"10004" a positive one. An amount without a value counts as 0.
// The local amount is the amount times the rate text "%.2f", kept with its
// decimals (15 significant digits); a local amount of 0 yields no line.
// Charges without a "0004" rule, and a settled amount without both "0005"
// and "0006", are named by the run; a rule on an account the chart does not
// hold skips the document.

#include "common/result.h"
#include "ledger/vouchertransfer.h"

#include <QString>

#include <optional>
#include <vector>

namespace quelt {

/// A kind word of the trade-document list, the rule kind it applies and
/// the party kind its lines carry (`find_obj1`).
struct TradeVoucherKind {
    QString word;      ///< stock_type and the choice "單據別"
    QString ruleKind;  ///< fmc01c
    QString partyKind; ///< "客戶" or "廠商"
};

/// The five kinds, in the order the choice offers them ("銷貨" first).
const std::vector<TradeVoucherKind> &tradeVoucherKinds();
/// The kind of a word; nothing for a word that is none of them.
std::optional<TradeVoucherKind> tradeVoucherKind(const QString &word);

class TradeDocumentFamily : public TransferFamilyBase {
public:
    TradeDocumentFamily(qdb::Connection &connection, const QString &comp) : TransferFamilyBase(connection, comp) {}

    QString table() const override { return QStringLiteral("stock_m"); }
    QString dateColumn() const override { return QStringLiteral("stock_date"); }
    QStringList keyColumns() const override { return {QStringLiteral("stock_type"), QStringLiteral("stock_no")}; }
    QString kindCondition(const QString &) const override { return QStringLiteral(" and stock_type = ?"); }
    QVariantList kindValues(const QString &choice) const override { return {choice}; }
    QString listOrder() const override { return QStringLiteral("stock_date, stock_no"); }
    Result prepare(const QString &choice, const QString &user) override;
    Expected<TransferVoucher> voucherFor(const qdb::Dataset &record) const override;
    QString recordName(const qdb::Dataset &record) const override;

private:
    /// The charges and the settled amount of `document` that a rule of its
    /// kind should take and none does, each named with the codes missing.
    QStringList unruledAmounts(const qdb::Dataset &document, double textRate) const;

    TradeVoucherKind m_kind;
};

} // namespace quelt
