#pragma once

// Serial numbers of document lines. Every serial that enters or leaves a
// warehouse on a document line is one row of `stock_itemsn` with a movement
// of +1 or -1; a serial is in stock in a warehouse while the sum of its
// movements there is above 0. Nothing of it is stored as a state.

#include <QString>

#include <optional>

namespace qdb {
class Connection;
}

namespace quelt {

/// The kind a line's serials are kept under: the sending side of a
/// transfer ("轉貨調撥") is "轉貨出倉"; every other kind is its own.
QString serialStoredKind(const QString &kind);

/// The movement of one serial of a line of this (stored) kind: -1 for
/// "銷貨", "進貨退回", "維修" and "轉貨出倉"; for "庫存調整" -1 when the line
/// quantity is 0 or less and +1 above 0; +1 for every other kind.
int serialMovement(const QString &storedKind, double lineQuantity);

/// Kinds that take serials out of stock (and stock adjustments): their
/// entry offers the picker of the serials in stock.
bool serialKindOffersPicker(const QString &kind);

/// Kinds whose typed serial must be in stock in the line's warehouse.
bool serialKindChecksStock(const QString &kind);

/// Kinds whose serial takes the date it came into stock from its rows.
bool serialKindTakesInDate(const QString &kind);

/// The line quantity handed over as text, as a number; nothing when the
/// text is no number.
std::optional<double> serialLineQuantity(const QString &text);

/// The serial's balance in a warehouse (sum of its movements), or nothing
/// when it has no row there. `ok` is false when the database failed.
std::optional<double> serialBalance(qdb::Connection &db, const QString &comp, const QString &itemNo,
                                    const QString &serial, const QString &store, bool *ok = nullptr);

/// The date the serial came into the warehouse: the earliest `stock_date`
/// of its rows there; empty when it has none.
QString serialInDate(qdb::Connection &db, const QString &comp, const QString &itemNo, const QString &serial,
                     const QString &store);

} // namespace quelt
