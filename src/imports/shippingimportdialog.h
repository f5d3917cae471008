#pragma once

// The shipping-number import ("EXCEL 匯入", Name "excel_exp"): a carrier's or
// web shop's sheet names documents by their order number and gives each a
// shipping number ("貨運單號") and method ("出貨方式"). "匯入" loads the sheet
// into this login's scratch rows (key "EXCEL", shared with the order import)
// and writes them at once onto the documents of the calling editor's kind
// (see sheetimport.h). The editor reloads its document afterwards.

#include "imports/spreadsheetimportdialog.h"

class ShippingImportDialog : public SpreadsheetImportDialog {
public:
    explicit ShippingImportDialog(QWidget *owner = nullptr);

    /// Opens the dialog modally for a kind.
    static void run(QWidget *owner, const QString &kind);

    QPushButton *importButton() const { return m_importButton; }

    /// Loads the sheet and writes the shipping numbers.
    void importSheet();

private:
    QPushButton *m_importButton = nullptr;
};
