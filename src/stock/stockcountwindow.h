#pragma once

// The stock count editor "storemg2" ("庫存盤點"): per product (and colour
// and size) the book quantity `item_q` summed up to the count date, the
// counted quantity `item_q2` and their difference `stock_num`, which is the
// movement the count stores; the header holds the differences at cost
// ("盤差金額"). Counted quantities can come from a barcode terminal's file.

#include "stock/stockbook.h"
#include "stock/stockdocumentwindow.h"

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QLineEdit;
namespace qui {
struct GridColumn;
}

class StockCountWindow : public StockDocumentWindow {
public:
    explicit StockCountWindow(QWidget *owner);

    QCheckBox *colourSizeBox() const { return m_colourSizeBox; }
    QLineEdit *binEdit() const { return m_binEdit; }
    QLineEdit *fileEdit() const { return m_fileEdit; }
    QPushButton *loadAllButton() const { return m_loadAllButton; }
    QPushButton *countedAsBookButton() const { return m_countedAsBookButton; }
    QPushButton *fileButton() const { return m_fileButton; }
    QPushButton *loadFileButton() const { return m_loadFileButton; }
    qui::DBEdit *totalEdit() const { return m_totalEdit; }
    /// The folder of "error.txt" and of the file dialog: the program folder.
    QString programFolder() const { return m_programFolder; }

    /// The file dialog of "瀏覽" (tests replace it): a path, or empty.
    static std::function<QString(QWidget *parent, const QString &folder)> chooseFileIn;

    void pickProducts() override;
    void removeLine() override;
    /// "載入全部產品": a line for every product with movements in the
    /// warehouse up to the count date, whatever its sum.
    void loadAllProducts();
    /// "實盤數等於帳面數".
    void countAsBooked();
    /// "瀏覽" of the terminal file: a file dialog into the file box.
    void chooseFile();
    /// "載入盤點機": the terminal file into the counted quantities.
    void loadTerminalFile();

protected:
    void buildEditor() override;
    void documentShown() override;
    bool enterProduct(const QString &typed) override;
    bool typeLineValue(const char *column, const QString &text) override;
    void updateLineActions(bool saveOpen) override;

private:
    std::vector<qui::GridColumn> lineColumns() const;
    bool byColourSize() const;
    quelt::stock::StockScope bookScope() const;
    /// Appends a line of the product with `book` as its book quantity;
    /// counted empty when `counted` is false.
    bool appendBookLine(const QString &itemNo, double book, bool counted, const QString &colour, const QString &size);
    void showColourSizeColumns();
    /// The books read since the count was shown, of the products still on
    /// it, and those of storedBooksMoved(), read again inside the save at
    /// the date and warehouse it is saved with (see recheckBooks).
    quelt::Result recheckBooksRead();
    /// For a stored count saved at another date or warehouse than it was
    /// stored with: the books its stored lines hold, of the products not
    /// read again since it was shown, to be read again where it is saved.
    quelt::Expected<std::vector<quelt::stock::BookRead>> storedBooksMoved();

    QCheckBox *m_colourSizeBox = nullptr;
    QLineEdit *m_binEdit = nullptr;
    QLineEdit *m_fileEdit = nullptr;
    QPushButton *m_loadAllButton = nullptr;
    QPushButton *m_countedAsBookButton = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_loadFileButton = nullptr;
    qui::DBEdit *m_totalEdit = nullptr;
    QString m_programFolder;
    /// By product, how its book was read and what it gave, since the count
    /// was shown: the save reads them again.
    std::map<QString, quelt::stock::BookRead> m_booksRead;
};
