#pragma once

// The cheque reports on the report frame, over the register `che`:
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

#include "receivables/accountreportwindow.h"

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

} // namespace quelt

/// A cheque report with a kind: choosing another kind words the bank's
/// label after it and runs the report at once.
class ChequeKindReportWindow : public ReportWindow {
public:
    ChequeKindReportWindow(quelt::ReportDefinition definition, const QString &bankVariable, QWidget *owner = nullptr);

    QString kind() const { return filterText(QStringLiteral("kind")); }
    /// What choosing `kind` does.
    void chooseKind(const QString &kind);

protected:
    /// The kind chosen, before the run.
    virtual void kindChosen() {}

private:
    QString m_bankVariable;
};

class ChequeListWindow final : public ChequeKindReportWindow {
public:
    explicit ChequeListWindow(QWidget *owner = nullptr);

protected:
    void kindChosen() override; // the status list of the kind, emptied
};

class UncashedChequesWindow final : public ChequeKindReportWindow {
public:
    explicit UncashedChequesWindow(QWidget *owner = nullptr);
};

class PayeeReceiptWindow final : public ReportWindow {
public:
    explicit PayeeReceiptWindow(QWidget *owner = nullptr);

    CompanyNoteField *noteField() const { return m_note; }
    QVariant reportValue(const QString &name) const override;

private:
    CompanyNoteField *m_note;
};
