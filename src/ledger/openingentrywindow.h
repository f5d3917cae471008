#pragma once

// "會計開帳作業" (Name "finc_setF", AC03): the company's opening voucher
// "0000000000". "載入會計科目" appends a line per balance-sheet account;
// "存檔" stores the voucher in one transaction; "開帳" posts the stored
// voucher as the "開帳" rows and locks it (refused while edits are unsaved
// or the voucher does not balance); the button "取消" takes the lock off;
// "列印" previews rep/fincno-1.frf. Rules: openingentry.h.

#include <QPushButton>

#include "ledger/fixedvoucherwindow.h"
#include "master/datefield.h"
#include "platform/report/report.h"

class OpeningEntryWindow final : public FixedVoucherWindow {
public:
    explicit OpeningEntryWindow(QWidget *owner = nullptr);

    DateField *dateField() const { return m_dateField; }
    QPushButton *postButton() const { return m_postButton; }
    QPushButton *loadChartButton() const { return m_loadChartButton; }
    QPushButton *unlockButton() const { return m_unlockButton; }
    qrep::Report &report() { return m_report; }

    /// "開帳".
    void postOpening();
    /// "載入會計科目".
    void loadChart();
    /// The button "取消": the lock taken off.
    void unlock();
    /// "列印": rep/fincno-1.frf over the header and its lines.
    void print() override;

protected:
    QString voucherNumber() const override;
    quelt::Voucher newVoucher() const override;
    quelt::Result writeVoucher(quelt::Voucher &voucher, const quelt::ShownVoucher &shown) override;
    QString lockedRefusal() const override;
    Offers offers() const override;
    void updateOwnActions() override;

private:
    DateField *m_dateField = nullptr;
    QPushButton *m_postButton = nullptr;
    QPushButton *m_loadChartButton = nullptr;
    QPushButton *m_unlockButton = nullptr;
    qdb::Dataset m_company;
    qrep::Report m_report;
};
