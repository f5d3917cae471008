#pragma once

// The sale and purchase editor: the editor of the trade rows of the kind
// table ("銷貨", "銷貨退回", "進貨", "進貨退回" under "stock" .. "stock_4"),
// so that the kinds can be open side by side. A Name opened with another
// trade kind in `main_stock_type` shows that kind. Its document - header,
// lines (only quantities above 0 shown), payments and settlement rows - is
// the session's (documentsession.h), which saves and deletes it with its
// stock and cost effects; this window adds line entry, pricing and the
// tools of the kind.

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QPushButton>

#include "common/documenttotals.h"
#include "documents/documenteditorwindow.h"
#include "documents/settlementopener.h"
#include "platform/ui/dbcontrols.h"
#include "shell/mainwindow.h"
#include "shell/stripedgrid.h"

class WarehouseBox;
struct PickedParty;

class TradeDocumentWindow : public DocumentEditorWindow {
public:
    /// `formName` is a Name of a trade kind of the kind table ("stock" ..
    /// "stock_5"); the kind is the one `main_stock_type` hands over when
    /// that Name takes handed-over kinds.
    TradeDocumentWindow(QWidget *owner, const QString &formName);

    // --- datasets (the session's)
    qdb::Dataset &payments() { return session().moneyRows(); }
    qdb::Dataset &settlements() { return session().settlements(); }
    const qdb::Dataset &payments() const { return session().moneyRows(); }
    const qdb::Dataset &settlements() const { return session().settlements(); }

    // --- controls tests and later tools reach
    QPushButton *walkInButton() const { return m_walkInButton; }
    WarehouseBox *warehouseBox() const { return m_warehouseBox; }
    qui::DBEdit *discountEdit() const { return m_discountEdit; }
    qui::DBGrid *paymentGrid() const { return m_paymentGrid->grid(); }
    qui::DBEdit *totalEdit() const { return m_totalEdit; }

    // --- toolbar actions (the others are the editor base's)
    void print() override;
    void updateActions() override;

    // --- header
    /// "瀏覽" of the party: the party search, then the party's fields.
    void searchParty();
    /// "門市客": the walk-in customer.
    void chooseWalkIn();
    /// Copies a party into the header (the search and a typed code).
    void applyParty(const PickedParty &party);
    /// Recomputes the totals and tax of the header from the shown lines.
    bool recomputeTotals();

    // --- lines
    /// "選擇產品": the product browser, one new line per product chosen.
    void pickProducts() override;
    /// Appends a line and enters `itemNo` as if typed (price, quantity 1).
    bool addLine(const QString &itemNo);
    /// "刪除產品": the current line's quantity becomes 0 (removed at the save).
    void removeLine() override;

    // --- taking over and merging lines (tradedocumenttransfer.cpp)
    /// "單據拷貝": the copy picker; one new line per ticked line, its price
    /// converted into the document's currency, citing its source.
    void copyLines();
    /// "單據轉入": the transfer-in picker; the remaining quantities.
    void transferIn();
    /// "數量加總": lines that agree in everything they carry become one,
    /// written through the save.
    void mergeLines();

    // --- payments on the document (tradedocumentpayments.cpp)
    /// "結帳": a payment row proposing the whole open amount in cash.
    void addPayment();
    /// "刪除" of the payments: gone with the next save.
    void removePayment();
    /// "調閱沖帳單": the settlement behind the chosen settlement row.
    void openSettlement();
    /// The opening request of that settlement window.
    quelt::WindowRequest settlementRequest() const;
    void showPaymentCalendar();

    // --- line tools (tradedocumenttools.cpp)
    void chooseBatch();          // "選取批號"
    void enterSerials();         // "輸入序號"
    void editLineDescriptions(); // "多行描述"
    void showProductPicture();   // "產品圖片"
    void showStock();            // "庫存查詢"
    void showTransactions();     // "交易查詢"
    /// Enter in the line grid: totals after quantity, price or discount,
    /// the next column, a new line after the product.
    virtual bool lineGridKey(QKeyEvent *event);

    // --- header tools

    // --- output and imports
    void printDocument();      // "列印&單據"
    void printSizeSheet();     // "&列印尺寸單據"
    void printLabels();        // "列印標籤"
    void issueInvoice();       // "開立發票"
    void importLines();        // "EXCEL匯入"
    void importFreightBills(); // "匯入貨運單"

    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *transferInButton() const { return m_transferInButton; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *mergeButton() const { return m_mergeButton; }
    QPushButton *stockButton() const { return m_stockButton; }
    QPushButton *transactionsButton() const { return m_transactionsButton; }
    QPushButton *descriptionButton() const { return m_descriptionButton; }
    QPushButton *pictureButton() const { return m_pictureButton; }
    QWidget *componentArea() const { return componentPanel(); }
    QPushButton *batchButton() const { return m_batchButton; }
    QPushButton *serialButton() const { return m_serialButton; }
    QPushButton *labelsButton() const { return m_labelsButton; }
    QPushButton *carrierButton() const { return m_carrierButton; }
    QPushButton *deliveryContactButton() const { return m_deliveryContactButton; }
    QPushButton *invoiceTitleButton() const { return m_invoiceTitleButton; }
    QPushButton *contactButton() const { return m_contactButton; }
    QPushButton *addressWizardButton() const { return m_addressWizardButton; }
    QPushButton *deliveryAddressWizardButton() const { return m_deliveryAddressWizardButton; }
    qui::DBComboBox *categoryBox() const { return m_categoryBox; }
    qui::DBLookupComboBox *paymentMethodBox() const { return m_paymentMethodBox; } // nullptr for kinds without it
    QGroupBox *receiverGroup() const { return m_receiverGroup; }
    QPushButton *mapButton() const { return m_mapButton; }
    QPushButton *accountMonthButton() const { return m_accountMonthButton; }
    QPushButton *invoiceDateButton() const { return m_invoiceDateButton; }
    QPushButton *invoiceButton() const { return m_invoiceButton; }
    QPushButton *freightImportButton() const { return m_freightImportButton; }
    QPushButton *addPaymentButton() const { return m_addPaymentButton; }
    QPushButton *removePaymentButton() const { return m_removePaymentButton; }
    QPushButton *openSettlementButton() const { return m_openSettlementButton; }
    QLabel *paymentsHeading() const { return m_paymentsHeading; }
    qui::DBGrid *settlementGrid() const { return m_settlementGrid->grid(); }

protected:
    /// An editor of a kind row of its own (a variant's or a test's); the
    /// row must outlive the window.
    TradeDocumentWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind);

    // --- the editor base's hooks
    void buildEditor() override;
    void documentShown() override;
    void newDocumentStarted() override;
    void documentSaved() override;
    /// "已經拋轉傳票確定刪除嗎?" for a document with a voucher.
    bool confirmRemoval() override;

    // --- hooks of the variants (the new-goods receipt)
    /// The field rules of the header and the lines of the document shown.
    virtual void prepareHeaderFields();
    virtual void prepareLineFields();
    /// A party code typed into the header.
    virtual bool typePartyCode(const QString &code);
    /// A product number typed or picked on the current line.
    bool enterProduct(const QString &typed) override;
    /// The product of the current line.
    QString currentLineItem() const;
    /// The columns of the line grid.
    virtual std::vector<qui::GridColumn> lineColumns() const;
    /// Buttons of a variant beside "結帳" and "刪除" of the payments page.
    virtual void addPaymentTools(QWidget *, QHBoxLayout *) {}
    /// The party's price level.
    void setCustomerLevel(const QString &level) { m_customerLevel = level; }
    /// The rules a typed currency rate or total reprices every line with
    /// (the line rules: prices through the price pattern).
    virtual const quelt::LineRules &repricingRules() const { return m_rules; }
    /// Text typed into a value column of the current line.
    bool typeLineValue(const char *column, const QString &text) override;
    void showNotice(const quelt::Notice &notice);

    quelt::LineRules m_rules;
    quelt::PriceRule m_priceRule;

private:
    /// A typed rate reprices every line by the remembered rate / the typed
    /// one; a typed total ("," ignored) by typed / shown total (nothing
    /// changes on a total of 0: told). Then the totals follow; the typed
    /// total itself is not stored.
    bool typeRate(qdb::Field &field, const QString &text);
    bool typeTotal(const QString &text);
    bool reprice(const std::function<quelt::Notice(std::vector<quelt::LineValues *> &)> &rule);
    void buildHeader(QWidget *area);
    void buildPages();
    void buildFooter(QWidget *area);
    void openLists();

    /// The remarks of the party's latest document of the kind.
    void carryRemarks(const QString &party);
    quelt::TotalsSettings m_totalsSettings;
    QString m_customerLevel; // the party's price level
    QString m_safetyStock;   // safety stock of the product last entered
    QString m_askColourSize; // "N": no colour and size choice
    double m_oldRate = 1;

    QPushButton *m_walkInButton = nullptr;
    qui::DBEdit *m_nameEdit = nullptr;
    qui::DBEdit *m_addressEdit = nullptr;
    qui::DBEdit *m_deliveryAddressEdit = nullptr;
    WarehouseBox *m_warehouseBox = nullptr;
    qui::DBEdit *m_rateEdit = nullptr;
    qui::DBEdit *m_discountEdit = nullptr;
    StripedGrid *m_paymentGrid = nullptr;
    qui::DBEdit *m_allowanceEdit = nullptr;
    qui::DBEdit *m_netEdit = nullptr;
    qui::DBEdit *m_taxEdit = nullptr;
    qui::DBEdit *m_optionEdit = nullptr;
    qui::DBEdit *m_totalEdit = nullptr;
    qui::DBEdit *m_openAmountEdit = nullptr;

    // Tools (tradedocumenttransfer.cpp, tradedocumentpayments.cpp,
    // tradedocumenttools.cpp).
    void buildHeaderTools(QWidget *area, QGridLayout *grid);
    void buildLineTools(QWidget *page, QHBoxLayout *buttons, QHBoxLayout *gridRow);
    void buildRemarkTools(QWidget *page, QGridLayout *grid, int row);
    QWidget *buildPaymentsPage();
    void newPaymentDefaults(qdb::Dataset &payments);
    void preparePaymentFields();
    void updateToolActions();
    void documentToolsShown();
    bool prepareLineInsert();
    bool takeSourceParty(const QList<SourceLine> &chosen);
    bool editHeader();
    void handOverDocument();

    bool m_lineInserted = false; // a line was added since the document was shown
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_transferInButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_mergeButton = nullptr;
    QPushButton *m_descriptionButton = nullptr;
    QPushButton *m_pictureButton = nullptr;
    QPushButton *m_stockButton = nullptr;
    QPushButton *m_transactionsButton = nullptr;
    QPushButton *m_batchButton = nullptr;
    QPushButton *m_serialButton = nullptr;
    QPushButton *m_labelsButton = nullptr;
    QPushButton *m_carrierButton = nullptr;
    QPushButton *m_freightImportButton = nullptr;
    QPushButton *m_deliveryContactButton = nullptr;
    QPushButton *m_invoiceTitleButton = nullptr;
    QPushButton *m_contactButton = nullptr;
    QPushButton *m_addressWizardButton = nullptr;
    QPushButton *m_deliveryAddressWizardButton = nullptr;
    qui::DBComboBox *m_categoryBox = nullptr;
    qui::DBLookupComboBox *m_paymentMethodBox = nullptr;
    QPushButton *m_mapButton = nullptr;
    QPushButton *m_accountMonthButton = nullptr;
    QPushButton *m_invoiceDateButton = nullptr;
    QPushButton *m_invoiceButton = nullptr;
    QGroupBox *m_receiverGroup = nullptr;
    QList<QWidget *> m_invoiceWidgets;
    StripedGrid *m_settlementGrid = nullptr;
    QPushButton *m_openSettlementButton = nullptr;
    QPushButton *m_addPaymentButton = nullptr;
    QPushButton *m_removePaymentButton = nullptr;
    QLabel *m_paymentsHeading = nullptr;
    qui::DBEdit *m_openAmountPageEdit = nullptr;
    QMenu *m_printMenu = nullptr;
    quelt::SettlementOpener m_settlementWindows; // "調閱沖帳單": closes with this window
};
