#pragma once

// "溢收付明細表" (Name "acctlist5", F08): the advance-money ledger
// (`acct_over`) of one side and currency in a period, per party and
// reference, each deposit or over-payment before the rows that took it up.
// Layout rep/acct5.frf.

#include "receivables/accountreport.h"

namespace quelt {

/// The report: side, dates (a blank from-date reading "1900/01/01"), party
/// range and a required currency; no salesperson. Rows by side, party,
/// reference, the larger added amount first, then date. The party column
/// reads "對象編號" until a run names the side's ("客戶編號"/"廠商編號"),
/// the date column "收款日期"/"付款日期".
ReportDefinition overpaymentListDefinition();

} // namespace quelt
