#pragma once

// "支票列印" (Name "checkrep"): fills a cheque on the bank's own form. The
// caller hands the payee, the amount and the date; six editable boxes show
// them (the amount also in capital numerals, the date split into Taiwanese
// year, month and day) and the layout printed reads them as the report
// variables check_name, check_num, check_num1, check_y, check_m, check_d.
// The layouts are the company's `report` rows of type "支票" (bank in
// `rep_memo`, file under rep/ in `rep_file`); rows added here are stamped
// with both. Printing and designing are off while the company has none.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "shell/stripedgrid.h"

class ChequePrintDialog final : public QDialog {
public:
    ChequePrintDialog(QWidget *owner, const QString &payee, const QString &amount, const QString &date);

    /// Shows the dialog modally for one cheque.
    static void run(QWidget *owner, const QString &payee, const QString &amount, const QString &date);

    /// "選取支票": shows the layout list.
    void showLayouts();
    /// "存檔" of the layout list.
    void saveLayouts();
    /// "刪除" of the layout list: the current row, at once.
    void removeLayout();
    /// "列印支票": the preview of the current layout with the boxes' texts.
    void print();
    /// "編輯格式": the designer on the current layout.
    void design();
    /// The file of the current layout row; empty without one.
    QString layoutPath() const;

    QLineEdit *payeeEdit() const { return m_payee; }
    QLineEdit *capitalsEdit() const { return m_capitals; }
    QLineEdit *amountEdit() const { return m_amount; }
    QLineEdit *yearEdit() const { return m_year; }
    QLineEdit *monthEdit() const { return m_month; }
    QLineEdit *dayEdit() const { return m_day; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    QPushButton *designButton() const { return m_designButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QWidget *layoutPanel() const { return m_layoutPanel; }
    qdb::Dataset &layouts() { return m_layouts; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    qrep::Report &report() { return m_report; }

private:
    void updateButtons();
    QVariant reportValue(const QString &name) const;

    qdb::Dataset m_layouts;
    qrep::Report m_report;
    QLabel *m_title;
    QLineEdit *m_payee, *m_capitals, *m_amount, *m_year, *m_month, *m_day;
    QPushButton *m_chooseButton, *m_designButton, *m_printButton, *m_leaveButton;
    QWidget *m_layoutPanel;
    StripedGrid *m_list;
    QPushButton *m_closeButton, *m_saveButton, *m_removeButton;
};
