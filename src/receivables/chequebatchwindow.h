#pragma once

// "票據處理作業" (Name "che_depF", CH05): cheque processing batches. A batch
// takes one operation for one kind, bank and starting status (the lists
// follow quelt::cheque::statusMachine) and any number of cheques chosen in
// the cheque picker; its save posts it through quelt::cheque::postBatch in
// one transaction. A posted batch is never changed or deleted; its review
// can be set and withdrawn.

#include <QLabel>
#include <QPushButton>

#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "receivables/chequerules.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class ChequeBatchWindow final : public RecordWindow {
public:
    explicit ChequeBatchWindow(QWidget *owner = nullptr);

    qdb::Dataset &batches() { return m_batches; }
    qdb::Dataset &lines() { return m_lines; }
    qui::DBGrid *linesGrid() const { return m_lineList->grid(); }
    DateField *dateField() const { return m_date; }
    qui::DBComboBox *kindBox() const { return m_kindBox; }
    qui::DBComboBox *operationBox() const { return m_operationBox; }
    qui::DBComboBox *fromBox() const { return m_fromBox; }
    QPushButton *bankButton() const { return m_bankButton; }
    QPushButton *lookupButton() const { return m_lookupButton; }
    QPushButton *addChequesButton() const { return m_addCheques; }
    QPushButton *removeChequeButton() const { return m_removeCheque; }
    QLabel *headerFixedLabel() const { return m_headerFixed; }
    QWidget *header() const { return m_header; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override {}
    void cancelEdits() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;

    /// "瀏覽" of the bank.
    void pickBank();
    /// "新增票據": the picker on the header's filter, its rows added once each.
    void addCheques();
    /// "刪除票據": the current line out of the batch.
    void removeCheque();
    /// "瀏覽" of the batch number: the lookup, then that batch shown.
    void lookUpBatch();

private:
    void runQuery();
    void openLines();
    void showRow();
    void prepareFields();
    void fillLists();
    void renumber();
    bool fresh() const;
    quelt::cheque::BatchHeader entered() const;
    /// After a refusal because an amount changed: the lines and the total
    /// with the cheques' stored amounts.
    void showStoredAmounts(const std::vector<quelt::cheque::BatchLine> &lines);
    /// True unless a cashing batch takes a cheque before its due date and
    /// the clerk, warned, does not confirm.
    bool confirmPostDated(const quelt::cheque::BatchHeader &header, const std::vector<quelt::cheque::BatchLine> &lines);

    qdb::Dataset m_batches;
    qdb::Dataset m_lines;
    StripedGrid *m_list;
    StripedGrid *m_lineList;
    QWidget *m_header;
    DateField *m_date;
    qui::DBComboBox *m_kindBox, *m_operationBox, *m_fromBox;
    QPushButton *m_bankButton, *m_lookupButton, *m_addCheques, *m_removeCheque;
    QLabel *m_headerFixed;
    bool m_entering = false; // a new batch, until posted or cancelled
};
