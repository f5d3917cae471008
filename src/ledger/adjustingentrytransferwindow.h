#pragma once

// "調整分錄拋轉傳票" ("finc_stranF", AC11): the instalment rows of the
// adjusting entries in a date range ("查詢"), each row without voucher number
// turned into a voucher of its own ("拋轉傳票", quelt::AdjustingEntryFamily
// through quelt::VoucherTransfer: the voucher, its totals and the row's
// number in one transaction), a row's voucher opened in voucher entry
// ("調閱傳票") and a row's voucher number cleared ("清除傳票編號", the
// voucher stays).

#include <QPushButton>

#include "ledger/adjustingentrytransfer.h"
#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "shell/recordwindow.h"

class StripedGrid;

class AdjustingEntryTransferWindow final : public RecordWindow {
public:
    explicit AdjustingEntryTransferWindow(QWidget *owner = nullptr);

    DateRangeField *dates() const { return m_dates; }
    qdb::Dataset &rows() { return m_rows; }
    qui::DBGrid *grid() const;
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *transferButton() const { return m_transferButton; }
    QPushButton *openVoucherButton() const { return m_openVoucherButton; }
    QPushButton *clearButton() const { return m_clearButton; }

    /// Tests fail a row here (inside its transaction).
    std::function<quelt::Result(const QString &number)> afterWrite;

    /// "拋轉傳票" follows the add right, "清除傳票編號" the delete right.
    void updateActions() override;

private:
    void query();
    void transfer();
    void openVoucher();
    void clearVoucherNumber();

    qdb::Dataset m_rows;
    quelt::AdjustingEntryFamily m_family;
    quelt::VoucherTransfer m_transfer;
    bool m_queried = false;
    DateRangeField *m_dates = nullptr;
    StripedGrid *m_list = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_transferButton = nullptr;
    QPushButton *m_openVoucherButton = nullptr;
    QPushButton *m_clearButton = nullptr;
};
