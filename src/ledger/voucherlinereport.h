#pragma once

// What the ledgers, the journal and the cash book share: the grid columns of
// voucher lines (`fincd`), a local amount written as scratch text, bound
// conditions of the filters, and the window base that opens the current
// line's voucher in voucher entry ("fincF", AC04) through "調閱傳票".

#include <QPushButton>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The grid of voucher lines: date, number, account, name, summary, local
/// debit and credit, remark (all eight exported).
QList<ReportColumn> voucherLineColumns();

/// SQL of `fincd`'s local amount `column` as text: a whole number without
/// decimals, NULL (a side a transfer left empty) as "0".
QString localAmountText(const QString &column);

/// Appends " and <condition> ?" with `value` bound when `value` is not
/// empty ("find_acc >=").
void addCondition(QString &sql, QVariantList &values, const QString &condition, const QString &value);

/// The account picker for an account box: the picked code when it is an
/// account (longer than three characters), its first `digits` characters
/// when given; nothing for a class or when the picker was left.
CodePicker accountCodePicker(int digits = 0);

} // namespace quelt

/// A report of voucher lines whose "調閱傳票" opens the current line's
/// voucher in voucher entry: enabled only once a run has listed lines.
class VoucherLineReport : public ReportWindow {
public:
    /// `replaceOpenEditor`: an open voucher entry window is replaced after
    /// the question "視窗已開啟確定要切換嗎?"; otherwise it is only brought
    /// forward and keeps its voucher.
    VoucherLineReport(quelt::ReportDefinition definition, bool replaceOpenEditor, QWidget *owner = nullptr);

    QPushButton *openVoucherButton() const { return m_openVoucherButton; }
    /// "調閱傳票": the current line's voucher (`find_no`); nothing without lines.
    void openVoucher();
    void updateActions() override;

private:
    bool m_replaceOpenEditor;
    QPushButton *m_openVoucherButton;
};
