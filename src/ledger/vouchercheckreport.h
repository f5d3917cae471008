#pragma once

// "傳票檢查" (Name "shfinf", AC12): the company's stored vouchers of a
// period (voucher dates "cda" to "cdb", blank ends open) checked
// for local debits and credits that differ ("借貸不平檢查", per voucher
// number and date) and for lines without account, parent account or name
// ("科目異常檢查", counted per voucher). The findings are this login's
// `report2` rows of key "傳票檢查"; "調閱傳票" opens the current voucher in
// voucher entry under AC04.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The check run by "check": "balance" or "lines". Rows: P01 voucher
/// number, P02 date, P03 and P04 the local debit and credit sums as whole
/// numbers (balance), P09 the number of faulty lines (lines).
ReportDefinition voucherCheckDefinition();

} // namespace quelt

class VoucherCheckReport : public ReportWindow {
public:
    explicit VoucherCheckReport(QWidget *owner = nullptr);

    QPushButton *balanceButton() const { return m_balanceButton; }
    QPushButton *linesButton() const { return m_linesButton; }
    QPushButton *openVoucherButton() const { return m_openVoucherButton; }

    quelt::ReportInput input() const override;
    /// "調閱傳票": the current row's voucher in voucher entry; nothing
    /// with an empty list.
    void openVoucher();

private:
    void runCheck(const QString &check);

    QString m_check;
    QPushButton *m_balanceButton;
    QPushButton *m_linesButton;
    QPushButton *m_openVoucherButton;
};
