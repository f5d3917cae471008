#pragma once

// The vocabulary of document kinds. Every business document lives in
// stock_m / stock_item and is told apart by its kind word (`stock_type`);
// this table gives each word its program code, record kind, party kind,
// receivable/payable side and the signs that turn a line's quantity and
// amount into stock movement (`stock_num`) and signed money (`stock_acct`).

#include <QString>

#include <vector>

namespace quelt {

/// Where a new line takes its price when the party has no usable history:
/// sale prices (list, level, promotion) or the product's cost.
enum class PriceBasis { None, Sale, Cost };

struct DocKind {
    QString word;       ///< `stock_type`, e.g. "銷貨"
    QString progCode;   ///< program code of its editor, e.g. "D01"
    QString recType;    ///< "S" moves stock, "O" the order family
    QString partyType;  ///< `custom`.`cus_type` of the party: "C", "S" or ""
    QString side;       ///< `acct_type`: "ar", "ap" or "" (no open amount)
    int qtySign = 0;    ///< `stock_num` per unit of `item_q`; 0: none or set per line
    int moneySign = 0;  ///< `stock_acct` per unit of amount; 0: none
    QString caption;    ///< window heading, e.g. "銷貨單"; empty where the family names none

    bool movesStock() const { return recType == QLatin1String("S"); }
    /// The money sign as `acct_style` holds it: "1", "-1", or "0" for the
    /// kinds without one (the order family stores "0").
    QString acctStyle() const;
    /// Sale prices for customer kinds, cost for supplier kinds.
    PriceBasis priceBasis() const;
    /// The four kinds of the sale and purchase editor.
    bool isTradeKind() const;
    /// "銷貨" and "銷貨退回": the kinds priced from list, level and promotion
    /// prices by the sale and purchase editor.
    bool isSaleKind() const;
};

namespace kind {
inline const QString sale = QStringLiteral("銷貨");
inline const QString saleReturn = QStringLiteral("銷貨退回");
inline const QString purchase = QStringLiteral("進貨");
inline const QString purchaseReturn = QStringLiteral("進貨退回");
inline const QString quotation = QStringLiteral("報價");
inline const QString customerOrder = QStringLiteral("訂購");
inline const QString purchaseOrder = QStringLiteral("採購");
inline const QString inquiry = QStringLiteral("詢價");
inline const QString consignOut = QStringLiteral("寄賣");
inline const QString consignOutReturn = QStringLiteral("歸還");
inline const QString consignIn = QStringLiteral("託售");
inline const QString consignInReturn = QStringLiteral("託售歸還");
} // namespace kind

/// Every kind, in the order of the vocabulary.
const std::vector<DocKind> &docKinds();
/// The kind of a `stock_type` word; nullptr for a word that is no kind.
const DocKind *findDocKind(const QString &word);
/// The kind an editor's program code opens ("D07", the new-goods receipt,
/// opens "進貨"; "P04", shared by two kinds, the production order "製令");
/// nullptr when the code opens no document kind.
const DocKind *findDocKindByProgram(const QString &progCode);

} // namespace quelt
