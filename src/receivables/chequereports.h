#pragma once

// The cheque reports on the report frame, over the register `che`; each
// window is in the file of its class:
//
//   ChequeListWindow        "clist1F"  CR01  票據資料明細表: one kind by due date, status and bank; rep/elist1.frf
//   UncashedChequesWindow   "clist2F"  CR02  未兌現明細表: received cheques out for collection ("託收") or
//                                            issued ones collected by the payee ("票被領取"); rep/elist2-1.frf
//                                            (received), rep/elist2-2.frf (issued)
//   PayeeReceiptWindow      "clist5F"  CR05  應付票據簽收聯: issued cheques collected by the payee, with the
//                                            company's note (`check_meno`); rep/elist5.frf
//
// Report variables: "T1" the title of the run, "cda".."cdf" the filters as
// the panel shows them (each report names its own), "cb_meno" the note.
// The layouts read the cheques ("frDBDataSet1") and the currency row of
// the current cheque ("frDBDataSet2").

#include "receivables/accountreport.h"

namespace quelt {

/// The cheque list: "kind" (票據類別, a kind required: "請選擇票據類別！"),
/// due dates "cda".."cdb", the status "cde" (the kind's operations), the
/// bank "cdc".."cdd" (the collecting bank `ch_cbid` of received cheques,
/// the drawee bank `ch_nbid` of issued ones), ordered by bank, status and
/// management number. The party column reads "開票人" or "收票人".
ReportDefinition chequeListDefinition();
/// The uncashed cheques: "kind", receipt dates "cda".."cdb" (`ch_dat1`),
/// due dates "cdc".."cdd", the bank "cde".."cdf"; by currency, status,
/// bank and management number. Issued cheques hide the collecting bank.
ReportDefinition uncashedChequesDefinition();
/// The payee receipts: due dates "cda".."cdb", suppliers "cdc".."cdd"; by
/// supplier, drawee bank, due date and management number.
ReportDefinition payeeReceiptDefinition();

/// The statuses the cheque list offers for `kind`: its operations.
QStringList chequeListStatuses(const QString &kind);
/// The bank filter's label for a kind: "託收銀行" received, "票面銀行" issued.
QString chequeBankLabel(bool receivable);

} // namespace quelt
