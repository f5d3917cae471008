#pragma once

// The book side of a consignment count sheet, without a window: what a
// customer still holds on consignment ("寄賣盤點") or what the company holds
// for a supplier ("託售盤點") at a date, split into the balance at the
// previous count, what was placed and returned since, and the balance now.
//
//   const quelt::stock::CountKind &kind = quelt::stock::countKind(QStringLiteral("寄賣盤點"));
//   auto previous = quelt::stock::previousCountDate(db, kind, comp, party);
//   auto lines = quelt::stock::loadAllCounts(db, kind, sheet);
//
// Every quantity reads as a positive quantity held by whoever holds the goods.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quelt::stock {

/// One of the two count kinds.
struct CountKind {
    QString word;             ///< `stock_type` of the sheet: "寄賣盤點" or "託售盤點"
    QString placedKind;       ///< the consignment kind counted: "寄賣" or "託售"
    QString returnedKind;     ///< its returns: "歸還" or "託售歸還"
    QString partyKind;        ///< `cus_type` of the party: "C" or "S"
    int sign = 1;             ///< turns a sum of 0 − stock_num into a quantity held
    bool priceAtCost = false; ///< a product never placed is priced at cost, not list price
};

/// The two kinds.
const std::vector<CountKind> &countKinds();
/// The kind of a sheet's `stock_type`; the first kind for a word that is none.
const CountKind &countKind(const QString &word);

/// The previous-count date of a party that was never counted.
inline QString neverCounted()
{
    return QStringLiteral("0001/01/01");
}

/// The date of the party's latest sheet of this kind (by date, then
/// number), or neverCounted().
Expected<QString> previousCountDate(qdb::Connection &db, const CountKind &kind, const QString &comp,
                                    const QString &party);

/// A count date is never earlier than the previous count: `date`, or
/// `previous` when that is later.
QString countDateFrom(const QString &date, const QString &previous);

/// What a sheet counts: one party's consignment in one warehouse between
/// the previous count (exclusive) and the count date (inclusive), without
/// the documents the stored sheet `number` was turned into (the lines that
/// cite it), when a number is given.
struct CountScope {
    QString comp;
    QString party;
    QString store;
    QString previousDate;
    QString date;
    QString number;
};

/// One product, colour and size on the sheet.
struct CountLine {
    QString itemNo;
    QString colour;      ///< `item_sp`
    QString size;        ///< `item_sp1`
    double previous = 0; ///< `item_q1`: the balance at the previous count
    double placed = 0;   ///< `item_q2`: placed in the period
    double returned = 0; ///< `item_q3`: returned in the period
    double balance = 0;  ///< `item_q4`: the balance at the count date
    double counted = 0;  ///< `item_q5`: what was found (proposed: the balance)
    bool hasBook = true; ///< false for a picked product: `item_q1` .. `item_q4` stay empty
    double difference() const { return balance - counted; } ///< `item_q6`
};

/// "客戶編號不可以為空!" or "倉庫不可以為空!" when the sheet lacks its party or
/// warehouse.
Result checkSheetHeader(const CountScope &scope);

/// Every product, colour and size the party holds at the count date, with
/// its period sums, balances of 0 left out; in product, colour and size
/// order, counted as the balance. Refused as checkSheetHeader, and with
/// "已有產品不可以再載入!" when the sheet already has lines.
Expected<std::vector<CountLine>> loadAllCounts(qdb::Connection &db, const CountKind &kind, const CountScope &scope,
                                               bool sheetHasLines);

/// For a sheet's save, inside its transaction: the products of `read`
/// (what loadAllCounts gave) held (stockbalance::hold) and their balances
/// and period sums read again over the sheet's `scope` as it is saved.
/// Refused naming every product whose book is no longer what was read
/// ("本期存貨在載入後已有異動，...").
Result recheckCounts(qdb::Connection &db, const CountKind &kind, const CountScope &scope,
                     const std::vector<CountLine> &read);

/// A product picked for the sheet: nothing when the sheet has the product
/// already (in any colour or size); else a line per colour and size the
/// party holds, counted as its balance with the book left empty, or one
/// line counted 0 when it holds none.
Expected<std::vector<CountLine>> pickedProductCounts(qdb::Connection &db, const CountKind &kind,
                                                     const CountScope &scope, const QString &itemNo,
                                                     const QStringList &itemNosOnSheet);

/// What a line takes from its product.
struct CountProduct {
    QString name;
    QString unit;
    double price = 0; ///< the party's latest consignment price in the company's money, else list price or cost
};

/// The product of a line; "產品編號錯誤!" when there is none.
Expected<CountProduct> countProduct(qdb::Connection &db, const CountKind &kind, const QString &comp,
                                    const QString &party, const QString &itemNo);

} // namespace quelt::stock
