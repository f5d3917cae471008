#pragma once

// "帳款統計-客戶別" (Name "acctlist3", F04) and "帳款統計-業務別" (Name
// "acctlist31", F05): the open documents of a period summed per party (or
// per salesperson) and currency, beside the open balance brought forward
// from before the period. Layouts rep/acct3.frf and rep/acct3-1.frf.

#include "receivables/accountreport.h"

namespace quelt {

/// The report per party: the shared filters, a blank from-date reading
/// "1900/01/01"; an empty currency sums every currency apart. Only
/// documents still open (stock_ar not 0) count, before and inside the
/// period alike; a party and currency is listed only with an open document
/// in the period. This login's `report1` rows of key "帳統": one per party
/// and currency with open documents before the period, P01 party, P02 the
/// open balance as plain text, P03 currency; the grid's "前期餘額" (P02)
/// shows it as written. On 應付 the titles read "廠商編號", "應付帳款",
/// "已付帳款", "未付帳款". The layout reads the party of the current row
/// ("frDBDataSet2").
ReportDefinition partyStatisticsDefinition();

/// The same per salesperson (`stock_sale`), key "帳統1"; a currency is
/// required. The layout reads the company's users ("frDBDataSet2").
ReportDefinition salespersonStatisticsDefinition();

} // namespace quelt
