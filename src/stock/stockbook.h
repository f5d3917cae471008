#pragma once

// What the stock editors read and compute without a window: the stock of a
// warehouse up to a date by product (bin, colour and size), and the counted
// quantities a barcode terminal's file adds to a count's lines.
//
//   auto groups = quelt::stock::bookStock(db, {comp, store, date, area, byColourSize});
//   quelt::stock::TerminalLoad load = quelt::stock::loadTerminalFile(lines, path, errorPath, code, onMissing);

#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quelt::stock {

/// One group of summed stock lines.
struct StockGroup {
    QString itemNo;
    QString colour; ///< `item_sp`; empty when not grouped by it
    QString size;   ///< `item_sp1`
    QString area;   ///< `stock_area`; empty when not grouped by it
    double quantity = 0;
};

/// Which stock lines are summed: a warehouse's lines of the company dated
/// up to `date` (text order of "yyyy/mm/dd"), of one bin when `area` is
/// given, of one product when `itemNo` is, without the lines of the stored
/// document `ownKind` + `ownNumber` when a number is given (a stored count's
/// book leaves out the count itself).
struct StockScope {
    QString comp;
    QString store;
    QString date;
    QString area;
    bool byColourSize = false;
    QString itemNo;
    QString ownKind;
    QString ownNumber;
};

/// A count's book stock per product (and colour and size), every sum
/// included, zero and negative ones too; in product order.
Expected<std::vector<StockGroup>> bookStock(qdb::Connection &db, const StockScope &scope);

/// A product's book as a count read it: the scope (`itemNo` set) and the
/// groups bookStock() gave, none for a product without movements.
struct BookRead {
    StockScope scope;
    std::vector<StockGroup> groups;
};

/// For a count's save, inside its transaction: the books of `reads` held
/// (stockbalance::hold) and read again over their scopes, whose warehouse
/// and date are the count's as it is saved. Refused naming every product
/// whose book is no longer what was read ("帳面數在載入後已有異動，...").
Result recheckBooks(qdb::Connection &db, const std::vector<BookRead> &reads);

/// Whether the stored document `kind` + `number` of `comp` stands at `date`
/// and `store` (false for one no longer stored): a stored count saved elsewhere
/// reads its lines' books again there.
Expected<bool> storedAt(qdb::Connection &db, const QString &comp, const QString &kind, const QString &number,
                        const QString &date, const QString &store);

/// Products named in a message: "A001、A002", the first 20 and how many.
QString namedProducts(const QStringList &products);

/// What a transfer can take from its from-warehouse: the stock per product,
/// bin (and colour and size) whose sum is above 0.
Expected<std::vector<StockGroup>> transferableStock(qdb::Connection &db, const StockScope &scope);

// ---------------------------------------------------------------- the terminal file

/// One record of a barcode terminal: warehouse code, bin ("0": none),
/// product number and the quantity scanned.
struct TerminalRecord {
    QString storeCode;
    QString area;
    QString itemNo;
    double quantity = 0;
    QStringList fields; ///< the four fields as read
};

/// Splits a record at commas: a comma inside a stretch quoted with ' or "
/// does not separate (the quotes stay in the field), and commas in a row
/// count as one.
QStringList splitTerminalFields(const QString &record);

/// The largest quantity a count line takes under the quantity pattern: the
/// 15 significant digits a double carries must hold the pattern's decimals
/// (10^15 for a pattern that is not understood).
double countedQuantityLimit(const QString &quantityPattern);

/// Record `number` of a terminal file: four fields whose quantity is a
/// finite number below countedQuantityLimit(`quantityPattern`) (a text of
/// more than kLongestNumberText characters is none); otherwise refused,
/// naming the record by its number and its fields, each cut to the head a
/// message shows (valueHead).
Expected<TerminalRecord> parseTerminalRecord(const QString &record, int number, const QString &quantityPattern);

/// The outcome of loading a terminal file.
struct TerminalLoad {
    bool completed = false; ///< every record read
    QString error;          ///< why the load stopped (files, a bad record)
    QStringList missing;    ///< records of products without a line, as written to the error file
};

/// Reads the terminal file at `path` (Big5, a record a line) into the
/// count's `lines`. Each record of the warehouse `storeCode` adds its
/// quantity to the first count line of its product: on a line without a bin
/// for bin "0", on a line of the same bin otherwise (a differing bin changes
/// nothing). The counted quantity `item_q2` grows (an empty or 0 one takes
/// the quantity) and the difference `stock_num` follows. A record whose
/// product has no line is written to `errorPath` (emptied first) and handed
/// to `onMissing`. The file is read as a stream and checked whole before
/// anything changes: a record that is not four fields, whose quantity is no
/// finite number within the quantity pattern, or that takes a line's sum
/// beyond it, stops the load naming the record, and nothing is changed.
TerminalLoad loadTerminalFile(qdb::Dataset &lines, const QString &path, const QString &errorPath,
                              const QString &storeCode, const QString &quantityPattern,
                              const std::function<void(const TerminalRecord &)> &onMissing = {});

} // namespace quelt::stock
