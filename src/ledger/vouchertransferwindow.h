#pragma once

// The voucher transfer ("拋轉檢查", Name "finc_tranf", program code AC08):
// one tab per family of records. On "庫存單據" the user chooses a kind and a
// date range, loads the documents ("載入"), may drop rows from the list
// ("刪除", nothing is deleted), transfers every listed document without
// voucher number ("拋轉", quelt::VoucherTransfer), clears a document's
// voucher number ("清除傳票編號", the voucher stays) and opens its voucher
// in voucher entry ("調閱傳票"). The other five tabs say they are not
// available yet.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ledger/tradedocumentvouchers.h"
#include "ledger/vouchertransfer.h"
#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "shell/recordwindow.h"

class StripedGrid;

class VoucherTransferWindow final : public RecordWindow {
public:
    explicit VoucherTransferWindow(QWidget *owner = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    DateRangeField *dates() const { return m_dates; }
    QComboBox *kindBox() const { return m_kindBox; }
    qdb::Dataset &documents() { return m_documents; }
    qui::DBGrid *grid() const;
    QPushButton *loadButton() const { return m_loadButton; }
    QPushButton *transferButton() const { return m_transferButton; }
    QPushButton *dropButton() const { return m_dropButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *openVoucherButton() const { return m_openVoucherButton; }

    /// Tests fail a document here (inside its transaction).
    std::function<quelt::Result(const QString &number)> afterWrite;

    void updateActions() override;

private:
    void buildControls();
    QWidget *buildDocumentTab();
    /// Hides the party and amount columns for stock counts.
    void showColumnsOfKind();
    void load();
    void transfer();
    void dropRow();
    void clearVoucherNumber();
    void openVoucher();
    QString shownVoucher() const;

    qdb::Dataset m_documents;
    quelt::TradeDocumentFamily m_family;
    quelt::VoucherTransfer m_transfer;
    bool m_loaded = false;
    QLabel *m_title = nullptr;
    DateRangeField *m_dates = nullptr;
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_kindBox = nullptr;
    StripedGrid *m_list = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_transferButton = nullptr;
    QPushButton *m_dropButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_openVoucherButton = nullptr;
};
