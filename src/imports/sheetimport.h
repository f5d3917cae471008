#pragma once

// The two spreadsheet imports of the sale and purchase editors, apart from
// their dialogs:
//
//   order import ("excel_stock")   a web shop's order sheet becomes this
//       login's scratch rows (loadOrderSheet), which may be corrected and
//       are then written as one document per order number (transferOrders);
//   shipping-number import ("excel_exp")  a carrier's sheet becomes scratch
//       rows (loadShippingSheet) whose shipping numbers and methods are
//       written onto documents of the caller's kind (applyShippingNumbers).
//
// Both keep their rows in `report1` under the key "EXCEL" for the login
// (company, user, computer), so loading in one replaces the other's rows.
// Cells become text by the office layer's one rule (qoffice::cellText):
// dates "yyyy/MM/dd", whole numbers without decimals ("12", not "12.0"),
// other numbers in their shortest form.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "common/result.h"

namespace qdb {
class Connection;
}
namespace qoffice {
struct Sheet;
}

namespace quelt {

/// The `report1` key of both imports' scratch rows.
inline const QString kSheetImportKey = QStringLiteral("EXCEL");
/// The check mark of a row whose product the company does not have.
inline const QString kUnknownProductMark = QStringLiteral("錯誤");

/// Whose scratch rows: company, user number and login computer.
struct ScratchOwner {
    QString comp, user, host;
    /// The login's (main_comp, main_user_no, main_user_computer).
    static ScratchOwner login();
    /// The three owner values and the key, never null, for
    /// "comp = ? and account = ? and login_host = ? and type = ?".
    QVariantList values() const;
};
/// The owner filter of scratch rows, matching ScratchOwner::values().
QString scratchCondition();

/// Reads the sheet "sheet1" (any case) of an .xlsx or .xls workbook; refused
/// with a message when the file cannot be read or has no "訂單編號" column.
Result readImportSheet(const QString &path, qoffice::Sheet *sheet);

/// The layout words of the order sheet: "網站" and "YAHOO" (exactly); any
/// other word reads only the order number.
enum class OrderSheetLayout { WebShop, Yahoo, NumberOnly };
OrderSheetLayout orderSheetLayout(const QString &word);

/// Replaces the owner's scratch rows with one row per sheet row that has an
/// order number, in sheet order, translated by the layout; rows whose
/// product is not a product of the company are marked "錯誤" in P15. The
/// "YAHOO" layout dates every row `today`. One transaction: a failure
/// keeps the old rows. `loaded` gets the count of rows written.
Result loadOrderSheet(qdb::Connection &conn, const ScratchOwner &owner, const qoffice::Sheet &sheet,
                      const QString &layoutWord, const QDate &today, int *loaded = nullptr);
/// As loadOrderSheet, reading the sheet "sheet1" (any case) of the workbook
/// at `path` row by row as it is written: memory follows one row, not the
/// sheet. Refused with the reader's message when the file cannot be read
/// (nothing is then stored) or when the first row has no "訂單編號".
Result loadOrderSheetFile(qdb::Connection &conn, const ScratchOwner &owner, const QString &path,
                          const QString &layoutWord, const QDate &today, int *loaded = nullptr);

/// What the transfer writes with every document.
struct OrderTransfer {
    QString kind;          // "銷貨", "銷貨退回", "進貨" or "進貨退回"
    QString party;         // cus_no of the customer or supplier
    QString currency;      // cuery_no
    QString store;         // store_no of headers and lines
    QString userName;      // stock_save
    QString amountPattern; // main_amt_fmt
    QDate today;
};

/// Writes one document per order number of the owner's scratch rows, in
/// sheet order, each (header and lines) in its own transaction; orders
/// whose number the kind already has are skipped. Each is saved through a
/// document session as a typed one under the order's number (a purchase
/// sets the product cost), keeping the sheet's totals and its rows of
/// quantity 0. Refused before anything is written when a row is marked
/// "錯誤", when no party is given, when the owner is not the logged-in
/// company, or when a quantity or subtotal is not a number or a freight is
/// neither empty nor a number; the first document's save refuses a missing
/// warehouse. `report` gets the numbers written and skipped, also when a
/// later order stops the run.
struct TransferReport {
    QStringList written; // documents saved, in sheet order
    QStringList skipped; // orders whose number the kind already has
};
Result transferOrders(qdb::Connection &conn, const ScratchOwner &owner, const OrderTransfer &transfer,
                      TransferReport *report = nullptr);

/// What a transfer did, in the user's words: the documents written and the
/// orders skipped, or that nothing was written.
QString transferSummary(const TransferReport &report);

/// Numbers named in a message: "A、B、C", a long list its first 20 and " 等".
QString listedNumbers(const QStringList &numbers);

/// Replaces the owner's scratch rows with the sheet's rows (order number,
/// recipient's name and address, shipping number and method), all of them,
/// in sheet order. One transaction.
Result loadShippingSheet(qdb::Connection &conn, const ScratchOwner &owner, const qoffice::Sheet &sheet,
                         int *loaded = nullptr);

/// Writes each scratch row's shipping number (P11) and method (P12) onto the
/// document of `kind` whose number is its P01, in row order (a later row of
/// the same number wins); rows without a number change nothing. One
/// transaction. `updated` gets the count of rows that found a document,
/// `missing` the numbers that found none.
Result applyShippingNumbers(qdb::Connection &conn, const ScratchOwner &owner, const QString &kind,
                            int *updated = nullptr, QStringList *missing = nullptr);

} // namespace quelt
