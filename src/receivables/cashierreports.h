#pragma once

// The cashier reports on the report frame, with the cashier's sky-blue
// title, "列印" offered before the first run and no floor date; each window
// is in the file of its class:
//
//   PettyCashListWindow   "clist3F"  CR03  零用金明細表: the petty cash (`cash`) of a period and the balance
//                                          carried into it ("tol"); rep/elist3.frf
//   BankMovementsWindow   "clist4F"  CR04  銀行往來明細表: bank movements (`cash_op`) by bank and date, each
//                                          bank's opening balance beside them; rep/elist4.frf
//   FundsForecastWindow   "clist6F"  CR06  銀行資金預估表: each bank's balance on a day and the cheques still
//                                          to move it; rep/elist6.frf
//
// Opening balances and forecast cheques are this login's rows of `ptemp`
// and `ptemp1` (company, user, computer; P00 the company, P01 the bank),
// written again before each print, so two logins printing at once, or the
// same login's other report in between, never spoil them.

#include "common/result.h"
#include "receivables/accountreport.h"

namespace qdb {
class Connection;
}

namespace quelt {

/// The petty cash: "cda".."cdb" on `cash_date`, by date and number; "tol"
/// the balance before the from-date as a whole number (0 when it is blank).
ReportDefinition pettyCashListDefinition();
/// The bank movements: "cda".."cdb" on `cop_dat`, banks "cdc".."cdd", by
/// bank, date and number; the layout reads the current bank's opening
/// balance ("frDBDataSet2", P02) and its currency row ("frDBDataSet3").
ReportDefinition bankMovementsDefinition();
/// The funds forecast: the day "cda" and banks "cdb".."cdc". Lists the
/// banks; the layout reads the current bank's cheques ("frDBDataSet2"),
/// its balance on the day ("frDBDataSet3", P02) and its currency row
/// ("frDBDataSet4").
ReportDefinition fundsForecastDefinition();

/// Replaces this login's `ptemp` rows with each bank's opening balance: the
/// company's movements before `from` summed per bank (P02 "0" for every
/// bank with movements when `from` is empty; no row for a bank without
/// earlier movements). One transaction.
Result writeOpeningBalances(qdb::Connection &db, const QString &from);
/// Replaces this login's `ptemp` rows with the cheques due on or before
/// `day` that will still move a bank: received ones out for collection
/// under their collecting bank, issued ones not yet cashed ("未處理",
/// "票被領取") under their drawee bank as negative amounts; and its `ptemp1`
/// rows with each bank's balance at the end of `day` (banks
/// `bankFrom`..`bankTo`). One transaction.
Result writeForecast(qdb::Connection &db, const QString &day, const QString &bankFrom, const QString &bankTo);

/// This login's scratch rows of `table` for the bank of the layout's
/// current row (`bankField`), printed as `name`.
ReportResult::PrintSource bankScratch(const QString &name, const QString &table, const QString &bankField);

} // namespace quelt
