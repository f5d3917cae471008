#pragma once

// "帳款查詢" (Name "acctlist1", F01): the open documents of customers
// (應收) or suppliers (應付) in a period, printed as statements of account,
// a party after the other, with each party's open total, the lines when
// asked for and the company's note. Layouts rep/acct1.frf (全張) and
// rep/acct1-1.frf (半張).

#include "receivables/accountreport.h"

namespace quelt {

/// The report: the shared filters (dates "!9999/99/99;1;_" from the
/// month's first day, a blank from-date no bound; a currency required),
/// account months "mon1".."mon2" (the lower one's calendar sets both),
/// "detail" (列印明細) and "settled" (列印已結清帳款: documents open 0 too).
/// This login's `report1` rows of key "帳款": one per party, P01 its open
/// total up to the period's end (older documents included; not bounded
/// below by date or month) as plain text, P02 the party. The grid lists the
/// documents of the period by party and date, each with its party's total
/// in P01. The layout reads the lines ("frDBDataSet2") and the party row
/// of the current document ("frDBDataSet3").
ReportDefinition statementDefinition();

} // namespace quelt
