#pragma once

// "finc_repF", "傳票列印": vouchers chosen by date, number, kind and currency
// ranges listed (a copy "刪除" only takes rows out of), the footer kept as the
// company's `report` row of type "傳票", and the list printed through
// rep/fincno.fr3 when it exists, else rep/fincno.frf: a page of 210 x 139.7
// mm per voucher with its own "N of M". Voucher entry opens it with the
// shown number in both number boxes.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "shell/stripedgrid.h"

class VoucherPrintDialog : public QDialog {
public:
    /// A dialog listing the voucher `number` (every voucher when empty).
    VoucherPrintDialog(QWidget *owner, const QString &number);

    /// Shows the dialog modally.
    static void run(QWidget *owner, const QString &number);

    /// "查詢": the list of the filters.
    void search();
    /// "刪除": the current voucher out of the list, not out of the store.
    void removeCurrent();
    /// "儲存": the footer written as the company's row of type "傳票".
    void saveFooter();
    /// "列印": the preview of every listed voucher.
    void print();
    /// The layout file the print uses: fincno.fr3 when present, else fincno.frf.
    static QString layoutPath();

    DateRangeField *dates() const { return m_dates; }
    QLineEdit *numberFromEdit() const { return m_numberFrom; }
    QLineEdit *numberToEdit() const { return m_numberTo; }
    QPushButton *browseFromButton() const { return m_browseFrom; }
    QPushButton *browseToButton() const { return m_browseTo; }
    QComboBox *kindBox() const { return m_kindBox; }
    QComboBox *currencyBox() const { return m_currencyBox; }
    QPlainTextEdit *footerEdit() const { return m_footerEdit; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *saveFooterButton() const { return m_saveFooterButton; }
    QPushButton *printButton() const { return m_printButton; }
    qdb::Dataset &vouchers() { return m_vouchers; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    qrep::Report &report() { return m_report; }

private:
    void readFooter();
    QVariant reportValue(const QString &name) const;
    void updateButtons();

    qdb::Dataset m_vouchers;
    qdb::Dataset m_lines;
    qdb::Dataset m_company;
    qrep::Report m_report;
    QVariant m_footerRow;
    QString m_amountMask;
    QLabel *m_title;
    QPushButton *m_designFr3Button;
    DateRangeField *m_dates;
    QLineEdit *m_numberFrom;
    QLineEdit *m_numberTo;
    QPushButton *m_browseFrom;
    QPushButton *m_browseTo;
    QComboBox *m_kindBox;
    QComboBox *m_currencyBox;
    QPlainTextEdit *m_footerEdit;
    QPushButton *m_searchButton;
    QPushButton *m_removeButton;
    QPushButton *m_saveFooterButton;
    QPushButton *m_printButton;
    QPushButton *m_leaveButton;
    StripedGrid *m_list;
};
