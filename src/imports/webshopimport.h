#pragma once

// The order export of the web shop: a Big5 text file, one record a line,
// each field followed by "|". Records "A" (order header), "B" (customer)
// and "C" (order line) are written as order documents of one kind
// (`rec_type` "O") and as new customers; other lines are ignored.
//
// A run is one transaction. Each order is saved through a document session
// as a typed one under its own number, with the file's amounts as its
// totals and its lines numbered in the file's order. A field that is no
// number, a text longer than the column it goes to (quelt::columnWidth), an
// order without a customer, a line too short for its record or a file that
// cannot be read or decoded writes nothing and names the line (and the
// field, quoting at most its head), so that the corrected file imports
// cleanly. An order that already exists
// stops the run there and keeps what came before it. A line record of
// another order than the one being written (its header came in an earlier
// run) is stored by itself under the date, customer and currency of the
// header written last since the dialog was opened; line records before any
// header are ignored. Blank lines are skipped. Orders go to the logged-in
// company only.

#include <QByteArray>
#include <QString>

#include "platform/db/connection.h"

namespace quelt {

/// What the runs of one import dialog share: the header written last.
struct WebShopImportContext {
    bool headerWritten = false; // an "A" record has been written
    QString stockDate, stockIp, currency;
    double rate = 1;
    QString lastOrder; // `stock_no` of the header written last
};

struct WebShopImportRequest {
    QString comp;
    QString kind;     // `stock_type` of the orders written
    QString currency; // `stock_cash` of every order
    QString userName; // `stock_save` and `stock_sale`
    QString taxRate;  // `stock_rate` and a new customer's `cus_rate`
    QString today;    // `stock_savetime`, "yyyy/mm/dd"
};

struct WebShopImportResult {
    enum class Outcome { Done, OrderExists, Failed };
    Outcome outcome = Outcome::Done;
    QString message;                          // for OrderExists and Failed
    int line = 0;                             // the line that stopped the run (1-based)
    int orders = 0, customers = 0, lines = 0; // rows written and kept
};

/// Imports the bytes of an export file; `context` follows only what is kept.
WebShopImportResult importWebShopText(qdb::Connection &connection, const QByteArray &bytes,
                                      const WebShopImportRequest &request, WebShopImportContext &context);

/// Reads the file at `path` and imports it.
WebShopImportResult importWebShopFile(qdb::Connection &connection, const QString &path,
                                      const WebShopImportRequest &request, WebShopImportContext &context);

} // namespace quelt
