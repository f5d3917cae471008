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
/// given, of one product when `itemNo` is.
struct StockScope {
    QString comp;
    QString store;
    QString date;
    QString area;
    bool byColourSize = false;
    QString itemNo;
};

/// A count's book stock per product (and colour and size), every sum
/// included, zero and negative ones too; in product order.
Expected<std::vector<StockGroup>> bookStock(qdb::Connection &db, const StockScope &scope);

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

/// A record of four fields whose quantity is a number; otherwise none, and
/// `error` says what is wrong with it.
Expected<TerminalRecord> parseTerminalRecord(const QString &record);

/// Adds a record's quantity to the first count line of its product: on a
/// line without a bin for bin "0", on a line of the same bin otherwise (a
/// differing bin changes nothing). The counted quantity `item_q2` grows
/// (an empty or 0 one takes the quantity) and the difference `stock_num`
/// follows. False when the count has no line of the product.
bool addCountedQuantity(qdb::Dataset &lines, const TerminalRecord &record);

/// The outcome of loading a terminal file.
struct TerminalLoad {
    bool completed = false; ///< every record read
    QString error;          ///< why the load stopped (files, a bad record)
    QStringList missing;    ///< records of products without a line, as written to the error file
};

/// Reads the terminal file at `path` (Big5, decoded whole before it is
/// split into records) into the count's `lines`: records of other
/// warehouses than `storeCode` are skipped, a record whose product has no
/// line is written to `errorPath` (emptied first) and handed to
/// `onMissing`. A record that is not four fields or whose quantity is no
/// number stops the load, naming it; the lines changed before it stay
/// changed. Both files are closed on every way out.
TerminalLoad loadTerminalFile(qdb::Dataset &lines, const QString &path, const QString &errorPath,
                              const QString &storeCode,
                              const std::function<void(const TerminalRecord &)> &onMissing = {});

} // namespace quelt::stock
