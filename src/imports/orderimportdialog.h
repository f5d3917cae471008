#pragma once

// The spreadsheet order import ("EXCEL 匯入", Name "excel_stock"): a web
// shop's order sheet becomes documents of the calling editor's kind ("銷貨",
// "銷貨退回", "進貨" or "進貨退回") under the shop's order numbers, for one
// party, currency and warehouse. "匯入" loads the sheet into this login's
// scratch rows, which the grid shows for correction; "拋轉" writes one
// document per order number (see sheetimport.h). After it closes the
// editor shows the document of the grid's current row.

#include <QComboBox>
#include <QLabel>

#include <optional>

#include "imports/spreadsheetimportdialog.h"

class OrderImportDialog : public SpreadsheetImportDialog {
public:
    explicit OrderImportDialog(QWidget *owner = nullptr);

    /// Opens the dialog modally for a kind; the number of the document to
    /// show afterwards, or nothing.
    static std::optional<QString> run(QWidget *owner, const QString &kind);

    QComboBox *layoutBox() const { return m_layoutBox; }
    /// Says, for the "網站" layout, that its 單價 is the row's subtotal.
    QLabel *subtotalNote() const { return m_subtotalNote; }
    QLineEdit *partyEdit() const { return m_partyEdit; }
    QPushButton *browsePartyButton() const { return m_browsePartyButton; }
    QComboBox *currencyBox() const { return m_currencyBox; }
    QComboBox *storeBox() const { return m_storeBox; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *transferButton() const { return m_transferButton; }

    void chooseParty();
    void importSheet();
    void transfer();
    /// The grid's current order number when a document of the kind has it.
    std::optional<QString> numberToShow();

protected:
    void done(int result) override;

private:
    QComboBox *m_layoutBox = nullptr;
    QLabel *m_subtotalNote = nullptr;
    QLineEdit *m_partyEdit = nullptr;
    QPushButton *m_browsePartyButton = nullptr;
    QComboBox *m_currencyBox = nullptr;
    QComboBox *m_storeBox = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_transferButton = nullptr;
};
