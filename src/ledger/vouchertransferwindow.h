#pragma once

// The voucher transfer ("傳票轉入作業", Name "finc_tranf", program code AC08):
// one tab per family of records, each a TransferTab on the date range the
// tabs share: "庫存單據" (trade documents and stock counts), "帳款單據"
// (settlements), "維修帳款" (repair charges and payments) by the transfer
// rules; "銀行作業" (bank deposits, withdrawals and transfers), "票據作業"
// (cheque cashing and adjustments) and "訂金管理" (order deposits) as
// two-line vouchers on the accounts typed on their tab.

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "ledger/bankvouchers.h"
#include "ledger/chequevouchers.h"
#include "ledger/depositvouchers.h"
#include "ledger/repairvouchers.h"
#include "ledger/settlementvouchers.h"
#include "ledger/tradedocumentvouchers.h"
#include "ledger/transfertab.h"
#include "ledger/vouchertransfer.h"
#include "master/daterangefield.h"
#include "shell/recordwindow.h"

#include <memory>

class VoucherTransferWindow final : public RecordWindow {
public:
    explicit VoucherTransferWindow(QWidget *owner = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    DateRangeField *dates() const { return m_dates; }
    /// The tabs in their order: documents, settlements, repairs, bank
    /// operations, cheque movements, order deposits.
    enum Tab { Documents, Settlements, Repairs, BankOperations, ChequeMovements, OrderDeposits, TabCount };
    TransferTab *tab(Tab which) const { return m_pages[which]; }

    // The trade-document tab.
    QComboBox *kindBox() const { return tab(Documents)->kindBox(); }
    qdb::Dataset &documents() { return tab(Documents)->list(); }
    qui::DBGrid *grid() const { return tab(Documents)->grid(); }
    QPushButton *loadButton() const { return tab(Documents)->loadButton(); }
    QPushButton *transferButton() const { return tab(Documents)->transferButton(); }
    QPushButton *dropButton() const { return tab(Documents)->dropButton(); }
    QPushButton *clearButton() const { return tab(Documents)->clearButton(); }
    QPushButton *openVoucherButton() const { return tab(Documents)->openVoucherButton(); }

    // The accounts typed on the fixed-line tabs.
    QLineEdit *cashAccountEdit() const { return m_cashAccount; }
    QLineEdit *notesReceivableEdit() const { return m_notesReceivable; }
    QLineEdit *notesPayableEdit() const { return m_notesPayable; }
    QLineEdit *advancesReceivedEdit() const { return m_advancesReceived; }
    QLineEdit *advancesPaidEdit() const { return m_advancesPaid; }

    /// Tests fail a record here (inside its transaction).
    std::function<quelt::Result(const QString &number)> afterWrite;

    /// The tabs' buttons follow the rights: "拋轉" the add right,
    /// "清除傳票編號" the delete right.
    void updateActions() override;

private:
    void buildControls();
    /// Adds the tab with its transfers; `transferOf` picks one per choice.
    TransferTab *addTab(Tab which, const QString &caption, const QString &listName, const QStringList &choices,
                        std::function<quelt::VoucherTransfer &(const QString &)> transferOf);
    quelt::VoucherTransfer &transferOver(quelt::TransferFamily &family);
    /// Adds a tab over one family whose list always shows `columns`.
    TransferTab *addFamilyTab(Tab which, const QString &caption, const QString &listName, const QStringList &choices,
                              quelt::TransferFamily &family, const std::vector<qui::GridColumn> &columns);
    void buildDocumentTab();
    void buildSettlementTab();
    void buildRepairTab();
    void buildBankTab();
    void buildChequeTab();
    void buildDepositTab();

    quelt::TradeDocumentFamily m_documentFamily;
    quelt::SettlementFamily m_settlementFamily;
    quelt::RepairFamily m_repairCharges;
    quelt::RepairFamily m_repairPayments;
    quelt::BankOperationFamily m_bankFamily;
    quelt::ChequeMovementFamily m_chequeFamily;
    quelt::OrderDepositFamily m_depositFamily;
    std::vector<std::unique_ptr<quelt::VoucherTransfer>> m_transfers;
    QLabel *m_title = nullptr;
    DateRangeField *m_dates = nullptr;
    QTabWidget *m_tabs = nullptr;
    TransferTab *m_pages[TabCount] = {};
    QLineEdit *m_cashAccount = nullptr;
    QLineEdit *m_notesReceivable = nullptr;
    QLineEdit *m_notesPayable = nullptr;
    QLineEdit *m_advancesReceived = nullptr;
    QLineEdit *m_advancesPaid = nullptr;
};
