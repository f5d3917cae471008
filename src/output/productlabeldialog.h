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

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "master/pickedrows.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/dbgrid.h"

class ProductLabelDialog : public QDialog {
public:
    explicit ProductLabelDialog(QWidget *owner = nullptr);
    ~ProductLabelDialog() override;

    /// The sheet formats in the order offered, and the layout each prints.
    static QStringList formats();
    static QString layoutOf(const QString &format);   // "rep/plabel_1.frf"; empty when unknown

    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *grid() const { return m_grid; }
    QLineEdit *blankCountEdit() const { return m_blankEdit; }
    QLineEdit *eachCountEdit() const { return m_eachEdit; }
    QComboBox *formatBox() const { return m_formatBox; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPushButton *pickButton() const { return m_pickButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *spreadsheetButton() const { return m_spreadsheetButton; }
    QPushButton *textButton() const { return m_textButton; }
    qrep::Report &report() { return m_report; }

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
    void deleteProduct();
    void printLabels();
    void exportSpreadsheet();
    void exportText();
    void openDesigner();

    static QString outputPath(const QString &fileName);

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool loadList();
    bool storeList();
    void reloadPickLists();

    qdb::Dataset m_list;
    qrep::Report m_report;
    qui::DBGrid *m_grid = nullptr;
    QLineEdit *m_blankEdit = nullptr;
    QLineEdit *m_eachEdit = nullptr;
    QComboBox *m_formatBox = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_pickButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_spreadsheetButton = nullptr;
    QPushButton *m_textButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
