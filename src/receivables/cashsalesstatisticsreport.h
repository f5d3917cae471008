#pragma once

// "銷貨現收統計" (Name "acctlist7", F10): the payments taken directly on
// documents, not through a settlement (`acct_stock` rows without a
// settlement number), per payment date, totalled by payment kind: cash,
// card, remittance and cheque. Layout rep/acct7.frf; without it the
// window prints its layout built in.

#include "platform/report/layout.h"
#include "receivables/accountreport.h"

namespace quelt {

/// The report: dates on the payment date (both starting today, a blank
/// from-date reading "1900/01/01"), a customer range on the document's
/// party, a salesperson range on who took the payment and a required
/// currency of the document; no side. Payments of any document kind of the
/// company, by payment date, document kind and number.
ReportDefinition cashSalesStatisticsDefinition();

/// The layout printed when rep/acct7.frf is missing: A4, the headings and
/// ranges once, a group per payment date ("date (currency)") with its
/// lines, each amount in the column of its kind ("現金", "刷卡", "匯款",
/// "支票"; another kind shows no amount and counts in no total), day
/// totals per kind and grand totals per kind.
qrep::Layout cashSalesStatisticsLayout();

} // namespace quelt
