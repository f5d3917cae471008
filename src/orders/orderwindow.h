#pragma once

// The order document editor: one window class for quotations ("報價"),
// customer orders ("訂購"), purchase orders ("採購"), inquiries ("詢價") and
// proposals ("提案"), registered under the Names of the kind table
// (common/dockind.h) so that the kinds can be open side by side. The kind
// comes from `main_stock_type` when the window is made (the Name's own kind
// when that holds no order kind) and is kept; a number in `main_stock_no`
// is shown and emptied.
//
// A document is a `stock_m` header with its `stock_item` lines, both with
// `rec_type` "O", on customer and purchase orders with its deposits in
// `acct_over`, on proposals with the payments taken in `acct_stock`. Opening,
// browsing, a new document's defaults and number, approval, "存檔" and
// "刪除" (each in one transaction) are the document session's and the editor
// base's (documents/documenteditorwindow.h); this window adds the order's
// header panel - the party, its contacts and addresses, the carrier - its
// line entry priced by the order rule (orderlines.cpp), the deposits
// (ordersave.cpp) and the document tools - undelivered quantities, the copy
// from other documents, the web-shop import and the attached files
// (ordertools.cpp).

#include <QBoxLayout>
#include <QGroupBox>
#include <QMenu>

#include "documents/documenteditorwindow.h"
#include "master/pickedrows.h"
#include "platform/ui/dbcontrols.h"
#include "shell/stripedgrid.h"

class OrderWindow : public DocumentEditorWindow {
public:
    /// `formName` is a Name of the kind table ("order" .. "order_5"); made
    /// through `DocumentEditorWindow::create<OrderWindow>(owner, formName)`.
    OrderWindow(QWidget *owner, const QString &formName);

    // --- datasets (header and lines are the session's, see the base)
    qdb::Dataset &deposits() { return session().moneyRows(); }
    /// The proposal's payment rows (`acct_stock`), the session's money rows.
    qdb::Dataset &payments() { return session().moneyRows(); }
    /// The undelivered list: in memory only, never written.
    qdb::Dataset &undelivered() { return m_undelivered; }

    // --- controls tests and later tools reach
    QWidget *linesPage() const { return m_linesPage; }
    QWidget *remarksPage() const { return m_remarksPage; }
    QWidget *undeliveredPage() const { return m_undeliveredPage; } // nullptr for kinds without it
    QWidget *depositPage() const { return m_depositPage; }         // nullptr for kinds without it
    QPushButton *contactButton() const { return m_contactButton; }
    QPushButton *invoiceButton() const { return m_invoiceButton; }
    QPushButton *recipientButton() const { return m_recipientButton; }
    QPushButton *carrierButton() const { return m_carrierButton; }
    QPushButton *mapButton() const { return m_mapButton; }
    QPushButton *contactAddressWizardButton() const { return m_contactAddressWizardButton; }
    QPushButton *deliveryAddressWizardButton() const { return m_deliveryAddressWizardButton; }
    qui::DBEdit *deliveryAddressEdit() const { return m_deliveryAddressEdit; }
    qui::DBEdit *contactAddressEdit() const { return m_contactAddressEdit; }
    qui::DBEdit *projectEdit() const { return m_projectEdit; }
    qui::DBEdit *discountEdit() const { return m_discountEdit; }
    qui::DBEdit *descriptionEdit() const { return m_descriptionEdit; } // nullptr for kinds without it
    /// The header label of the column ("活動地址" .. ), or nullptr.
    QLabel *headerLabel(const QString &field) const;
    QPushButton *accountMonthButton() const { return m_accountMonthButton; }
    QPushButton *deliveryDateButton() const { return m_deliveryDateButton; }
    QGroupBox *recipientGroup() const { return m_recipientGroup; }
    QGroupBox *carrierGroup() const { return m_carrierGroup; }
    QWidget *invoiceFields() const { return m_invoiceFields; }
    qui::DBGrid *depositGrid() const { return m_depositGrid ? m_depositGrid->grid() : nullptr; }
    qui::DBGrid *undeliveredGrid() const { return m_undeliveredGrid ? m_undeliveredGrid->grid() : nullptr; }
    QPushButton *deliveryDetailButton() const { return m_deliveryDetailButton; }
    QPushButton *undeliveredQueryButton() const { return m_undeliveredQueryButton; } // nullptr without the tab
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *webShopImportButton() const { return m_webShopImportButton; }
    QPushButton *attachmentsButton() const { return m_attachmentsButton; }
    QMenu *printMenu() const { return m_printMenu; }
    QPushButton *lineDescriptionButton() const { return m_lineDescriptionButton; }
    QPushButton *stockLookupButton() const { return m_stockLookupButton; }
    QPushButton *lineHistoryButton() const { return m_lineHistoryButton; }
    QPushButton *pictureButton() const { return m_pictureButton; }
    QPushButton *addDepositButton() const { return m_addDepositButton; } // nullptr for kinds without deposits
    QPushButton *removeDepositButton() const { return m_removeDepositButton; }
    qui::DBEdit *totalEdit() const { return m_totalEdit; }
    qui::DBEdit *optionEdit() const { return m_optionEdit; }

    // --- toolbar actions (the others are the editor base's)
    /// "取消" as the base does it; the number then stays read-only until a
    /// save or a new document.
    void cancelEdits() override;
    void print() override;
    void updateActions() override;

    // --- header
    /// "瀏覽" of the party: the party search of the kind's party kind.
    void searchParty();
    /// The deposit grid's date button: the calendar for the deposit's date.
    void showDepositCalendar();

    // --- lines (orderlines.cpp)
    /// "選擇產品": the product browser, one new line per product chosen.
    void pickProducts() override;
    /// Appends a line and enters `itemNo` as if typed (price, quantity 1).
    bool addLine(const QString &itemNo);
    /// "刪除產品": the current line goes; the totals follow.
    void removeLine() override;
    /// Totals and tax of the header from every line.
    bool recomputeTotals();
    /// Whether entering a product asks for colour and size: yes after the
    /// product picker, no for lines copied from other documents.
    void setColourSizeChoice(bool ask);
    /// "庫存查詢" and "交易查詢": the stock and line-history lookups.
    void lookUpStock();
    void lookUpLineHistory();
    /// "產品圖片" and "多行描述" of the current line.
    void showProductPicture();
    void editLineDescriptions();

    // --- deposits (ordersave.cpp)
    /// "結帳": a new deposit row with the defaults of the kind's side.
    void addDeposit();
    /// "刪除" of the deposit tab (and its right-click).
    void removeDeposit();

    // --- document tools (ordertools.cpp)
    /// "查詢" of the tab "未交貨查詢": ordered less delivered per product,
    /// colour and size of the stored document.
    void queryUndelivered();
    /// "交貨明細查詢": the delivery lines of the list's current row.
    void showDeliveryDetails();
    /// "單據拷貝": lines of other documents through the copy picker.
    void copyFromDocuments();
    /// "Kalvori 匯入": the web-shop import; afterwards the last order it wrote.
    void importWebShopOrders();
    /// "相關文件": the attached files of the stored document.
    void showAttachments();

protected:
    /// An editor of another family built on the order's design (the
    /// manufacturing orders): `kind` is the row it shows.
    OrderWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind);

    // --- the editor base's hooks
    void buildEditor() override;
    bool typeLineValue(const char *column, const QString &text) override;
    /// Field rules and display formats, the currency list on the document's
    /// currency, the tax box, the undelivered list closed, button states.
    void documentShown() override;
    void documentSaved() override;

private:
    void buildHeader(QWidget *area);
    void buildPages();
    void buildTotals(QWidget *area);
    void buildPrintMenu();
    void applyKindSettings();
    void openLists();
    void prepareHeaderFields();
    /// The currency list's current row into a new header: the currency of
    /// the document shown last, at its present rate.
    void currencyDefaults(qdb::Dataset &header);
    // Lines (orderlines.cpp).
    void buildLineTools(QHBoxLayout *buttons);
    void buildDepositTools(QVBoxLayout *layout);
    void prepareLineEntry();
    void prepareLineFields();
    void prepareMoneyFields();
    void prepareTotalFields();
    void updateLineActions();
    void showNotice(const quelt::Notice &notice);
    bool enterProduct(const QString &typed) override;
    void enterInLines();
    bool rewriteLines(const std::function<void(std::vector<quelt::LineValues *> &)> &change);
    bool typeDocumentDiscount(qdb::Field &field, const QString &text);
    bool typeTotal(const QString &text);
    bool typeRate(qdb::Field &field, const QString &text);
    void loadColourSizeLists(const QString &itemNo);
    void currentLineChanged();
    QString currentProduct() const;
    // Deposits (ordersave.cpp).
    void depositDefaults(qdb::Dataset &deposits);
    void writeDepositDate(const QString &date);

    bool putHeaderInEdit();
    void setHeader(const char *field, const QVariant &value);
    QString headerText(const char *field) const;

    bool typePartyCode(const QString &code);
    /// The party's fields into the header; false when it cannot be edited.
    bool fillFromParty(const PickedParty &party);
    void carryRemarks(const QString &party);
    /// The party's contact of `mode` into the header.
    void openPrintDialog(const QString &formName);
    // Document tools (ordertools.cpp).
    void buildUndeliveredPage();
    void buildDocumentTools(QHBoxLayout *buttons);
    void closeUndelivered();

    QString m_customerLevel;
    float m_rememberedRate = 1;
    quelt::PriceRule m_priceRule;
    QString m_askColourSize; // "N": lines copied, no colour and size choice
    bool m_lineWalk = false; // the window walks the lines itself

    qdb::Dataset m_undelivered;

    QWidget *m_linesPage = nullptr;
    QWidget *m_remarksPage = nullptr;
    QWidget *m_undeliveredPage = nullptr;
    QWidget *m_depositPage = nullptr;
    qui::DBEdit *m_projectEdit = nullptr;
    qui::DBEdit *m_discountEdit = nullptr;
    qui::DBEdit *m_descriptionEdit = nullptr;
    QPushButton *m_contactButton = nullptr;
    QPushButton *m_invoiceButton = nullptr;
    QPushButton *m_recipientButton = nullptr;
    QPushButton *m_carrierButton = nullptr;
    QPushButton *m_mapButton = nullptr;
    QPushButton *m_contactAddressWizardButton = nullptr;
    QPushButton *m_deliveryAddressWizardButton = nullptr;
    QPushButton *m_accountMonthButton = nullptr;
    QPushButton *m_deliveryDateButton = nullptr;
    QPushButton *m_invoiceDateButton = nullptr;
    QGroupBox *m_recipientGroup = nullptr;
    QGroupBox *m_carrierGroup = nullptr;
    QWidget *m_invoiceFields = nullptr;
    qui::DBLookupComboBox *m_payMethodBox = nullptr;
    qui::DBEdit *m_deliveryAddressEdit = nullptr;
    qui::DBEdit *m_contactAddressEdit = nullptr;
    qui::DBEdit *m_recipientAddressEdit = nullptr;
    StripedGrid *m_depositGrid = nullptr;
    StripedGrid *m_undeliveredGrid = nullptr;
    QPushButton *m_deliveryDetailButton = nullptr;
    QPushButton *m_undeliveredQueryButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_webShopImportButton = nullptr;
    QPushButton *m_attachmentsButton = nullptr;
    QMenu *m_printMenu = nullptr;
    QPushButton *m_lineDescriptionButton = nullptr;
    QPushButton *m_stockLookupButton = nullptr;
    QPushButton *m_lineHistoryButton = nullptr;
    QPushButton *m_pictureButton = nullptr;
    QPushButton *m_addDepositButton = nullptr;
    QPushButton *m_removeDepositButton = nullptr;
    qui::DBEdit *m_totalEdit = nullptr;
    qui::DBEdit *m_optionEdit = nullptr;
};
