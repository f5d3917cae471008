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
// numbering lock; the totals are the list's (tax at the fixed 5 %).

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
    QString supplierNumber;  // cus_no
    QString supplierName;    // cus_name
    QString currency;        // item_cash
    double price = 0;        // item_p
};
std::optional<ProposedQuote> proposeMainQuote(qdb::Connection &connection, const QString &comp,
                                              const QString &itemNo, const QString &unit,
                                              QString *error = nullptr);

/// "廠商無此單位報價!" (caption "資料錯誤").
QString noQuoteMessage();

/// What a conversion did.
struct ConversionOutcome {
    bool ok = true;
    QString error;                 ///< why the conversion stopped (user's words)
    QStringList numbers;           ///< the purchase orders written, in order
    QStringList groupsWithoutRate; ///< "supplier currency" of groups left unconverted
};

/// Converts the owner's stored list (pending edits already written):
/// deletes the rows whose 轉單數量 is 0, then writes one purchase order per
/// supplier and currency from the rows with a positive 轉單數量. With
/// `stampOrders` the customer-order line each row came from (company,
/// "訂購", number, line) gets the purchase order's number in `srec_no2`.
/// A purchase date that is no date, or an owner that is not the logged-in
/// company, stops before any purchase order; a group whose currency has no
/// rate is left as it is and named in the outcome.
ConversionOutcome convertPurchaseList(qdb::Connection &connection, const PurchaseListOwner &owner,
                                      const QString &purchaseDate, bool stampOrders);

} // namespace quelt
