#pragma once

// "發票列印" (Name "inv_rep"): the uniform invoice of one sale or purchase
// document. Opened on a document (kind and number handed over); a document
// without an invoice gets one prepared from its totals with the next unused
// number of its two-month period. "存檔" takes the number from the rolls
// and writes the invoice, the roll entry and the document's invoice fields
// in one transaction; "刪除" undoes all three; "列印" saves and previews the
// three-part form (rep/inv_gf.frf) or the cash-register form
// (rep/inv_stock.frf).

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <array>

#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"

class InvoiceDialog : public QDialog {
public:
    /// The invoice of a document of `kind` and `number`.
    InvoiceDialog(const QString &kind, const QString &number, QWidget *owner = nullptr);
    /// Made by Name: takes main_stock_type and main_stock_no.
    explicit InvoiceDialog(QWidget *owner = nullptr);

    /// Shows the dialog modally on a document.
    static void issueFor(QWidget *owner, const QString &kind, const QString &number);

    /// "存檔": false when refused or when the write failed.
    bool save();
    /// "刪除": removes the invoice and closes the dialog.
    void deleteInvoice();
    /// "發票設定": the rolls dialog, then a number when there is none yet.
    void editRolls();
    /// "三&聯式發票" and "電子&計算機發票": save, then preview.
    void printThreePart();
    void printCashRegister();
    /// The report variables: m1..m8, d1..d3, sfor1, qfor1, pfor1, inv_prtno.
    QVariant reportVariable(const QString &name) const;

    /// The year and period numbers are taken from (the moment's).
    QString rollYear() const { return m_year; }
    QString rollPeriod() const;
    bool isNewInvoice() const { return m_newInvoice; }
    bool hasDocument() const { return m_documentFound; }

    qdb::Dataset &invoice() { return m_invoice; }
    qdb::Dataset &lines() { return m_lines; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBEdit *dateEdit() const { return m_dateEdit; }
    qui::DBEdit *quantityEdit() const { return m_quantityEdit; }
    qui::DBEdit *taxNumberEdit() const { return m_taxNumberEdit; }
    qui::DBEdit *goodsEdit() const { return m_goodsEdit; }
    qui::DBComboBox *kindBox() const { return m_kindBox; }
    QLineEdit *machineEdit() const { return m_machineEdit; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *rollsButton() const { return m_rollsButton; }
    QPushButton *leaveButton() const { return m_leaveButton; }
    QMenu *printMenu() const { return m_printMenu; }

    /// Leaving asks first while the invoice is new or edited.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Enter moves to the next control.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void load();
    void prepareInvoice();
    void prepareFields();
    /// Year and month of the moment from a "yyyy/mm/dd" date.
    void takePeriodFrom(const QString &date);
    /// The next unused number of `kind` in the period of the moment.
    QString nextNumber(const QString &kind) const;
    void kindChanged();
    bool quantityTyped(qdb::Field &field, const QString &text);
    void setEditableNumber(bool editable);
    QString layoutPath(const QString &file) const;
    void preview(const QString &file);
    QString documentText(const char *field) const;
    double documentNumber(const char *field) const;

    QString m_kind, m_number; // the document
    QString m_year, m_month;  // Taiwanese year and month of the moment
    QString m_machineNumber;  // "inv_prtno" as read at opening
    bool m_newInvoice = false;
    bool m_documentFound = false;
    bool m_preparing = false;
    bool m_toldNoFreeNumber = false; // at opening: the rolls need not say it again
    std::array<QString, 8> m_digits;
    QString m_d1, m_d2, m_d3;

    qdb::Dataset m_invoice;
    qdb::Dataset m_document;
    qdb::Dataset m_lines;

    QLabel *m_title = nullptr;
    qui::DBEdit *m_dateEdit = nullptr;
    qui::DBComboBox *m_kindBox = nullptr;
    qui::DBEdit *m_numberEdit = nullptr;
    qui::DBEdit *m_titleEdit = nullptr;
    qui::DBEdit *m_addressEdit = nullptr;
    qui::DBEdit *m_phoneEdit = nullptr;
    qui::DBEdit *m_taxNumberEdit = nullptr;
    qui::DBEdit *m_goodsEdit = nullptr;
    qui::DBEdit *m_quantityEdit = nullptr;
    qui::DBEdit *m_priceEdit = nullptr;
    qui::DBEdit *m_netEdit = nullptr;
    qui::DBEdit *m_taxEdit = nullptr;
    qui::DBEdit *m_totalEdit = nullptr;
    qui::DBMemo *m_memoEdit = nullptr;
    QLineEdit *m_machineEdit = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_rollsButton = nullptr;
    QPushButton *m_leaveButton = nullptr;
    QMenu *m_printMenu = nullptr;
};
