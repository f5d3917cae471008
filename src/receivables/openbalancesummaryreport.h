#pragma once

// "未結帳款彙總表" (Name "acctlist6", F09): one row per party and currency
// with the open balance brought forward from before the period (on
// request), the period's document amounts, what was settled on them and
// the open amount that results; printed with each party's documents of the
// period on request. Layout rep/acct6.frf.

#include "receivables/accountreport.h"

namespace quelt {

/// The report: the shared filters (a blank from-date reading "1000/01/01",
/// the currency may stay empty: every currency apart), "prel"
/// (是否列印前期帳款: bring the earlier balance forward) and "detal"
/// (是否列印明細, for the layout). This login's `report1` rows of key
/// "彙總", which the grid shows: P01 party, P02 currency, F03 the open
/// amount of the earlier documents, F01 and F02 the period's document and
/// settled amounts, F04 = F01 + F03 - F02, P03 and P04 the earlier
/// documents' amounts and settled amounts as text, P05 "0". The sums are
/// taken per party and currency. F03, F04, P03 and P04 are rounded through
/// the amount pattern, F01 and F02 are not. Without "prel" only parties
/// with documents in the period are listed; a row whose F01 and F03 are
/// both 0 is dropped. The layout reads the period's documents
/// ("frDBDataSet2", by date and number, linked to a row by party and
/// currency) and the party row of the current row ("frDBDataSet3").
ReportDefinition openBalanceSummaryDefinition();

} // namespace quelt
