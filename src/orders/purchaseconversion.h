#pragma once

// Turning a user's list in `trantmp` into purchase orders ("採購"): the
// customer-order conversion ("order_po") and the suggested purchasing
// ("order_po2") fill the list and share the main-supplier proposal and the
// conversion here.
//
// A list belongs to the company, the user number and this computer's name
// (`login_host`), so two running copies of one login keep their own lists.
// The conversion writes one purchase order per supplier and currency, in a
// fixed order (supplier, currency, then the rows as listed), each one
// (header, lines, stamps on the customer order, list updates) saved through
// a document session in one transaction that takes its number under the
// numbering lock; the totals are the list's (tax at the fixed 5 %). A
// suggested row's product is one of the company's products, held as an
// editor's save holds it: one deleted since the list was made refuses its
// purchase order ("資料已被其他使用者刪除，請重新查詢！"), nothing of it
// written. A row taken from a customer order's line names its product as
// that order does, and the supplier is named as its quote gives it.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quelt {

/// The owner of a `trantmp` list: company, user number, computer name.
struct PurchaseListOwner {
    QString comp;
    QString userNo;
    QString host;
    /// The login state's owner (`main_comp`, `main_user_no`, `main_user_computer`).
    static PurchaseListOwner current();
    QVariantList values() const { return {comp, userNo, host}; }
};

/// The condition that selects one owner's rows (three bound values).
inline QString purchaseListCondition()
{
    return QStringLiteral("comp = ? and user_no = ? and login_host = ?");
}

/// The main-supplier quote proposed for a product in a unit: among the
/// quotes marked "Y", the one with the earliest `cus_date`, an undated one
/// winning over every dated one.
struct ProposedQuote {
    QString supplierNumber; // cus_no
    QString supplierName;   // cus_name
    QString currency;       // item_cash
    double price = 0;       // item_p
};
/// None when the product has no such quote; refused when the read fails.
Expected<std::optional<ProposedQuote>> proposeMainQuote(qdb::Connection &connection, const QString &comp,
                                                        const QString &itemNo, const QString &unit);

/// A typed supplier code of a list row: that supplier's quote of the
/// product in the unit, the first as the quote list shows them (oldest
/// `cus_date` first); none when the supplier has no such quote.
Expected<std::optional<ProposedQuote>> findSupplierQuote(qdb::Connection &connection, const QString &comp,
                                                         const QString &itemNo, const QString &unit,
                                                         const QString &supplier);

/// "廠商無此單位報價!" (caption "資料錯誤") naming the products ("number
/// name (unit)"), a long list cut after the first few with the count.
QString noQuoteMessage(const QStringList &products);

/// What a conversion did.
struct ConversionOutcome {
    bool ok = true;
    QString error;                 ///< why the conversion stopped (user's words)
    QStringList numbers;           ///< the purchase orders written, in order
    QStringList groupsWithoutRate; ///< "supplier currency" of groups left unconverted
    int rowsWithoutSupplier = 0;   ///< rows to order that name no supplier, left as they are
    /// Order lines another conversion stamped after this list was made
    /// ("order-line product → purchase order"); their rows are left as they are.
    QStringList convertedMeanwhile;
};

/// The closing message of a conversion: how many purchase orders were
/// written (and their numbers) and what was left, with why.
QString conversionSummary(const ConversionOutcome &outcome);

/// Converts the owner's stored list (pending edits already written):
/// deletes the rows whose 轉單數量 is 0, then writes one purchase order per
/// supplier and currency from the rows with a positive 轉單數量. With
/// `stampOrders` the customer-order line each row came from (company,
/// "訂購", number, line) gets the purchase order's number in `srec_no2`,
/// only while it has none, inside the purchase order's transaction: a line
/// another user converted since the list was made is left out of the
/// purchase order and named in the outcome, so no order line is bought twice.
/// A purchase date that is no date, or an owner that is not the logged-in
/// company, stops before any purchase order; a group whose currency has no
/// rate is left as it is and named in the outcome.
ConversionOutcome convertPurchaseList(qdb::Connection &connection, const PurchaseListOwner &owner,
                                      const QString &purchaseDate, bool stampOrders);

} // namespace quelt
