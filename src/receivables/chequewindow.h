#pragma once

// The cheque register: "應收票據管理" (Name "note1F", CH03) for cheques
// received and "應付票據管理" (Name "note2F", CH04) for cheques issued; the
// Name gives the kind and everything that differs follows from it
// (quelt::cheque::chequeKind). The first tab holds the cheque, the second
// "異動歷史" its history. The save and delete go through quelt::cheque (the
// cheque with its registration line in one transaction, the management
// number claimed at save); a cheque a batch has touched is neither edited
// nor deleted.

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "receivables/chequerules.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class ChequeWindow final : public RecordWindow {
public:
    ChequeWindow(QWidget *owner, const QString &kind);

    const quelt::cheque::ChequeKind &kind() const { return m_kind; }
    qdb::Dataset &cheques() { return m_cheques; }
    qdb::Dataset &history() { return m_history; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QTabWidget *tabs() const { return m_tabs; }
    qui::DBEdit *edit(const char *field) const;
    qui::DBComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBComboBox *formBox() const { return m_formBox; }
    qui::DBComboBox *statusBox() const { return m_statusBox; }
    DateField *receivedDate() const { return m_received; }
    DateField *dueDate() const { return m_due; }
    QLabel *partyLabel() const { return m_partyLabel; }
    /// Says that settlement cheques join the list with their voucher
    /// transfer, and how many wait for it.
    QLabel *transferNote() const { return m_transferNote; }
    QWidget *collectingBox() const { return m_collectingBox; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void print() override;
    void search(const QString &text) override;
    void reload() override;
    void updateActions() override;

    /// "瀏覽" beside the party.
    void pickParty();
    /// "瀏覽" beside the drawee bank.
    void pickBank();
    /// "查詢" of the history tab.
    void queryHistory();
    DateField *historyFrom() const { return m_historyFrom; }
    DateField *historyTo() const { return m_historyTo; }

private:
    void runQuery(const QString &keyword, bool byDate);
    void showTransferNote();
    void prepareFields();
    void showRow();
    void takeDraweeBank(const quelt::cheque::DraweeBank &bank);
    void renumber();
    bool stored() const;
    quelt::cheque::Cheque entered() const;

    quelt::cheque::ChequeKind m_kind;
    qdb::Dataset m_cheques;
    qdb::Dataset m_history;
    StripedGrid *m_list;
    StripedGrid *m_historyList;
    QTabWidget *m_tabs;
    QLabel *m_partyLabel;
    QLabel *m_transferNote;
    qui::DBComboBox *m_currencyBox, *m_formBox, *m_statusBox;
    DateField *m_received, *m_due, *m_expected;
    DateField *m_historyFrom, *m_historyTo;
    QPushButton *m_partyButton, *m_bankButton, *m_historyButton;
    QWidget *m_collectingBox;
    QHash<QString, qui::DBEdit *> m_edits;
    bool m_entering = false; // a new cheque, posted or not, until saved or cancelled
};
