#pragma once

// Filters the reports over trade documents share: the side of trade
// ("銷貨" sales with their returns, "進貨" purchases with theirs), the party
// range picked through PartyPicker::pick (customers on the sales side,
// suppliers on the purchase side), the company's currencies and its
// salespersons, and the conditions they add to a run's statement.

#include <QList>
#include <QString>
#include <QVariantList>

#include "reports/reportdefinition.h"

namespace quelt {

inline const QString kSalesKind = QStringLiteral("銷貨");
inline const QString kPurchaseKind = QStringLiteral("進貨");
inline const QString kCurrencyMissing = QStringLiteral("請指定幣別!");

/// "類別" ("kind"): "銷貨" or "進貨", "銷貨" first.
ReportFilter tradeKindFilter();
/// "對象編號" .. "到" ("cus1", "cus2"), each with "瀏覽": a pick from the
/// from-box fills both boxes, from the to-box the to-box only. Parties of
/// `partyType` ("C" or "S"); when empty, of the panel's "kind" side, and
/// customers on a panel without one.
QList<ReportFilter> partyRangeFilters(const QString &partyType = QString());
/// "幣別" ("cash1"): the company's currencies; `firstChosen`: starts at the
/// first, else blank.
ReportFilter currencyFilter(bool firstChosen);
/// "負責業務" .. "到" ("sale1", "sale2"): the company's users by name, blank.
QList<ReportFilter> salespersonFilters();

/// One product ("產品編號" under `variable`) with "瀏覽" through
/// ProductPicker::pick; leaving the picker keeps the box's text.
ReportFilter productFilter(const QString &variable);

/// The first character of the side's kinds: "銷" for "銷貨", "進" for
/// "進貨"; empty for another text (every kind).
QString sideOf(const QString &kind);
/// The party kind of a side: "S" for "進貨" (and purchase orders "採購",
/// subcontract orders "託工", material issues "出料"), "C" for "銷貨" (and
/// customer orders "訂購", processing and production orders "代工", "製令",
/// material receipts "進料"); for another text the one the last picker used.
QString partyTypeOf(const QString &kind);

} // namespace quelt
