#pragma once

// "會計結轉作業" (Name "finc_closeF", AC06): the closing voucher of the year
// in the year box. "結轉" posts December again and puts the reversing and
// result lines on screen; "存檔" stores the voucher and posts the closing
// period in one transaction; "刪除" removes both. Changing the year opens
// that year's voucher (the leave question first while work is unsaved), so
// the sums, dates and period always belong to one year. Rules: yearendclosing.h.

#include <QComboBox>
#include <QPushButton>

#include "ledger/fixedvoucherwindow.h"

class YearEndClosingWindow final : public FixedVoucherWindow {
public:
    explicit YearEndClosingWindow(QWidget *owner = nullptr);

    QComboBox *yearBox() const { return m_yearBox; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    int year() const;

    /// "查詢" and a changed year: that year's closing voucher, or a new one.
    void openYear();
    /// "結轉": the closing lines of the year on screen, in place of those shown.
    void buildLines();

protected:
    QString voucherNumber() const override;
    quelt::Voucher newVoucher() const override;
    quelt::Result writeVoucher(quelt::Voucher &voucher, const quelt::ShownVoucher &shown) override;
    quelt::Result removeRecord() override;

private:
    QComboBox *m_yearBox;
    QPushButton *m_queryButton;
    QPushButton *m_closeButton;
    int m_shownYear = 0;
};
