#pragma once

// The product-label dialog ("產品標籤列印", Name "Tplabel"): a list of products
// with the number of labels each, printed on one of seven label sheets with
// barcodes, or written to a spreadsheet or comma-terminated text for other
// label software. The list is this login's rows of `ptemp`; the printed
// labels are this login's rows of `ptemp1`, so two users printing at once
// never see each other's labels.
//
// A caller (a document editor) may put rows marked "O" into `ptemp` before
// opening the dialog; other rows of this login are dropped at creation, and
// the whole list goes when the dialog closes.

#include <QLineEdit>

#include "master/pickedrows.h"
#include "printing/labellistdialog.h"

class ProductLabelDialog : public LabelListDialog {
public:
    explicit ProductLabelDialog(QWidget *owner = nullptr);
    ~ProductLabelDialog() override;

    /// The sheet formats in the order offered, and the layout each prints.
    static QStringList formats();
    static QString layoutOf(const QString &format); // "rep/plabel_1.frf"; empty when unknown

    QLineEdit *blankCountEdit() const { return m_blankEdit; }
    QLineEdit *eachCountEdit() const { return m_eachEdit; }
    QPushButton *spreadsheetButton() const { return m_spreadsheetButton; }
    QPushButton *textButton() const { return m_textButton; }

    /// Appends one row per product with the count of "每種各".
    void addProducts(const QList<PickedProduct> &products);
    /// Fills this login's `ptemp1` with the labels; false after a message
    /// when a count is not a whole number.
    bool buildLabels();
    /// Builds the labels and hands them to the chosen format's layout.
    bool prepareReport();
    /// The eight export fields of every list row.
    QList<QStringList> exportRows() const;

    void pickProducts();
    void printLabels();
    void exportSpreadsheet();
    void exportText();
    void openDesigner() override;

private:
    bool loadList();
    void reloadPickLists();

    QLineEdit *m_blankEdit = nullptr;
    QLineEdit *m_eachEdit = nullptr;
    QPushButton *m_spreadsheetButton = nullptr;
    QPushButton *m_textButton = nullptr;
};
