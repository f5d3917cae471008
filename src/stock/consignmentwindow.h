#pragma once

// The consignment editor: goods placed with a customer ("寄賣", "bstock")
// or taken in from a supplier ("託售", "bstock_1"), on priced lines with
// totals and tax. Each Name shows the kind `main_stock_type` hands over
// among the two. A line moves stock only by the part not yet sold or
// bought (`item_q2`, kept by the sold-quantity rule of posting.h); the
// recount, the merge, saving and deleting are the session's, the component
// panel is the editor base's. The returns of consignment
// (consignmentreturnwindow.h) stand on it: the copy, the merge, the recount
// and the not-returned page are made for the consignment kinds only.

#include "stock/stockdocumentwindow.h"

#include <optional>
#include <vector>

class QMenu;
class QTableWidget;
struct PickedParty;
namespace qui {
struct GridColumn;
}

class ConsignmentWindow : public StockDocumentWindow {
public:
    ConsignmentWindow(QWidget *owner, const QString &formName);

    void print() override;
    void updateActions() override;

    /// Copies a party into the header (typed or picked): its fields, its
    /// price level and the remarks of its latest document of the kind.
    void applyParty(const PickedParty &party);
    bool recomputeTotals();

    void pickProducts() override;
    /// "刪除產品": the current line goes; the totals follow.
    void removeLine() override;
    /// "單據拷貝": one new line per ticked line of the copy picker, its price
    /// converted into this document's currency, citing its source.
    void copyLines();
    /// "數量加總": the session's merge, then the sold quantities again.
    void mergeLines();
    /// "統計銷貨" / "統計進貨": the session's recount.
    void recountSoldQuantities();
    /// "查詢" of the page "未還統計": what is still out (or in), read only.
    void showNotReturned();
    /// "出貨明細查詢" / "進貨明細查詢": the lines citing this document of the
    /// view's current product.
    void showNotReturnedDetail();
    /// "交易查詢": the party's lines of the current product.
    void showTransactions();
    void showProductPicture();
    void printDocument();  // "列印&單據"
    void printSizeSheet(); // "列印&尺寸單據"

    /// nullptr where the kind has none (the returns).
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *mergeButton() const { return m_mergeButton; }
    QPushButton *recountButton() const { return m_recountButton; }
    QPushButton *notReturnedButton() const { return m_notReturnedButton; }
    QPushButton *notReturnedDetailButton() const { return m_notReturnedDetailButton; }
    QTableWidget *notReturnedTable() const { return m_notReturnedTable; }
    qui::DBEdit *rateEdit() const { return m_rateEdit; }
    qui::DBEdit *additionsEdit() const { return m_additionsEdit; }
    QMenu *printMenu() const { return m_printMenu; }

protected:
    void buildEditor() override;
    void documentShown() override;
    void newDocumentStarted() override;
    void documentSaved() override;
    bool enterProduct(const QString &typed) override;
    bool typeLineValue(const char *column, const QString &text) override;
    void updateLineActions(bool saveOpen) override;
    /// Buttons the editor adds beside the header (the grid's free cell is
    /// row 1, column 4).
    virtual void addHeaderTools(QGridLayout *grid) { Q_UNUSED(grid); }
    /// Whether a product entered offers its colour and size dialog.
    void setAskColourSize(bool ask) { m_askColourSize = ask; }
    /// The document's rate, when it is a number above 0; otherwise
    /// "匯率必須大於0!" is told and none, so nothing is divided by it.
    std::optional<double> usableRate();

private:
    void buildHeader(QGridLayout *grid);
    void buildLinePage();
    void buildNotReturnedPage();
    void buildRemarksPage();
    void buildFooter();
    void prepareFields();
    std::vector<qui::GridColumn> lineColumns() const;
    bool typePartyCode(const QString &code);
    bool typeRate(qdb::Field &field, const QString &text);
    void clearNotReturned();
    QPushButton *makeButton(const QString &caption, const char *name, void (ConsignmentWindow::*action)());

    quelt::PriceRule m_priceRule;
    QString m_partyLevel;        // the party's price level
    double m_rate = 1;           // the rate the line prices are in
    bool m_askColourSize = true; // off while lines are copied or taken over
    qui::DBEdit *m_rateEdit = nullptr;
    qui::DBEdit *m_additionsEdit = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_mergeButton = nullptr;
    QPushButton *m_recountButton = nullptr;
    QPushButton *m_transactionsButton = nullptr;
    QPushButton *m_pictureButton = nullptr;
    QPushButton *m_notReturnedButton = nullptr;
    QPushButton *m_notReturnedDetailButton = nullptr;
    QTableWidget *m_notReturnedTable = nullptr;
    QMenu *m_printMenu = nullptr;
};
