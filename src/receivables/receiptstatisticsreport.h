#pragma once

// "收款統計" (Name "acctlist4", F07; the title "收/付款統計表"): the
// settlements of one side and currency in a period with how each was paid
// (documents settled, remittance, cash, cheques, new and taken-up advance
// money, other), printed with their payment details and settled documents
// on request. Layout rep/acct4.frf.

#include "receivables/accountreport.h"

namespace quelt {

/// The report: the shared filters (a blank from-date reading "1900/01/01",
/// a currency required), "detail" (列印收款明細) and "sdetail"
/// (列印沖帳明細), both for the layout. The settlements (`acct_m`, every
/// column) by date and number. On 應付 the titles read "付款日期",
/// "廠商編號", "預付金額", "取用預付"; the number keeps "收款單號". The
/// layout reads, for the current settlement, its cheques
/// ("frDBDataSet2"), remittances ("frDBDataSet3"), advance-money rows
/// ("frDBDataSet4") and the documents it settled ("frDBDataSet5").
ReportDefinition receiptStatisticsDefinition();

} // namespace quelt
