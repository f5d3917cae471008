#pragma once

// The base of every document editor: a record window bound to a document
// session (documentsession.h). It owns what all editors do alike - the
// toolbar's new, delete, save, cancel, previous and next, approve and
// withdraw, reread, the leave question, the document search that bounds
// browsing, a typed number or date, the frame, the typed header fields, the
// line grid and the pickers every editor has - and leaves the editor the
// placing of its controls, its own fields and its line entry.
//
// Set-up runs in two phases, so that no constructor calls a virtual
// function: the constructor makes the session; `setUp()` (called by
// `create()` and by the window registry's factory) asks the editor for its
// controls through `buildEditor()` and opens the document handed over in
// `main_stock_no` (emptied), else the latest of the kind, else a new one.
// A subclass takes part through the named hooks below and never reaches
// into the base's members.
//
//   class SampleWindow : public DocumentEditorWindow {
//       void buildEditor() override;       // fills headerArea(), pages() and footerArea()
//       void documentShown() override;     // field rules and buttons of the document shown
//       bool enterProduct(const QString &typed) override;          // line entry
//       bool typeLineValue(const char *column, const QString &text) override;
//       void pickProducts() override;
//       void removeLine() override;
//   };
//   auto *w = DocumentEditorWindow::create<SampleWindow>(owner);

#include "common/dockind.h"
#include "common/linerules.h"
#include "common/pricing.h"
#include "common/documentfilter.h"
#include "documents/documenteditor.h"
#include "documents/documentsession.h"
#include "documents/sourcelinepicker.h"
#include "master/contactpicker.h"
#include "shell/recordwindow.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DateField;
class StripedGrid;
class PartyField;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
namespace qui {
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMaskEdit;
class MonthCalendar;
} // namespace qui

class DocumentEditorWindow : public RecordWindow {
public:
    using Mode = quelt::DocumentSession::Mode;

    /// Makes an editor of class `W` (the owner and its own arguments) and
    /// sets it up.
    template <class W, class... Args>
    static W *create(QWidget *owner, Args &&...args)
    {
        auto *w = new W(owner, std::forward<Args>(args)...);
        w->setUp();
        return w;
    }
    /// The second phase of the set-up (once; see the top).
    void setUp();

    quelt::DocumentSession &session() { return m_session; }
    const quelt::DocKind &kind() const { return m_session.kind(); }
    Mode mode() const { return m_session.mode(); }
    qdb::Dataset &header() { return m_session.header(); }
    qdb::Dataset &lines() { return m_session.lines(); }
    const qdb::Dataset &header() const { return m_session.header(); }
    const qdb::Dataset &lines() const { return m_session.lines(); }
    const quelt::DocumentSession &session() const { return m_session; }
    /// The selection "前筆" and "後筆" stay in; none: every document of the kind.
    const std::optional<DocumentFilter> &browseFilter() const { return m_session.browseFilter(); }

    // --- toolbar actions
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    bool hasUnsavedChanges() const override;
    /// "尚未存檔確定要離開嗎?" (caption "離開確認", warning icon, No the default).
    bool confirmLeave() override;

    /// "瀏覽" of the number: the document search; its filter becomes the
    /// browse filter and its choice is shown.
    void searchDocuments();
    /// Shows the document of the kind with this number; false when none.
    bool showNumber(const QString &number);

    /// "選取" beside the contact, of the invoice title and of the recipient:
    /// the party's contact of that use into the header, only after a choice.
    void chooseContact();
    void chooseInvoiceContact();
    void chooseDeliveryContact();
    /// "地圖": the web map of the delivery address (`stock_add1`).
    void showWebMap();
    /// Opens a web address (the web map); tests replace it.
    std::function<bool(const QString &url)> openAddress;
    /// "選取" of the carrier: the carrier's fields, only after a choice.
    void chooseCarrier();
    /// The address wizard into `stock_add` or `stock_add1`; nothing
    /// changes without an address.
    void composeAddress(const QString &field);

    // --- the controls every editor has, made by the base before
    // buildEditor() (with the client area as parent) for the editor to place
    QLabel *title() const { return m_title; }
    /// The panel over the pages (header fields) and the one under them
    /// (totals), in the company's panel colour.
    QWidget *headerArea() const { return m_headerArea; }
    QWidget *footerArea() const { return m_footerArea; }
    QTabWidget *pages() const { return m_pages; }
    /// The document date ("stock_date") with its calendar button "日期".
    DateField *dateField() const { return m_dateField; }
    qui::DBMaskEdit *dateEdit() const;
    QPushButton *dateButton() const;
    /// The number ("stock_no") and its "瀏覽", the document search.
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    QPushButton *documentSearchButton() const { return m_documentSearchButton; }
    /// The party code ("stock_ip") of the kind's party kind and its "瀏覽";
    /// these, the tax kind, currency, tax rate and the components of a line
    /// are made for kinds with a trade header only (nullptr otherwise).
    PartyField *partyField() const { return m_partyField; }
    qui::DBEdit *partyEdit() const;
    QPushButton *partySearchButton() const;
    /// The calendar the editor's other date buttons share.
    qui::MonthCalendar *calendar() const { return m_calendar; }
    /// "稅別" ("stock_invtype"): a kind chosen recomputes the totals.
    QComboBox *taxKindBox() const { return m_taxKindBox; }
    /// The currency ("stock_cash") of the company's currencies and the
    /// salesperson ("stock_sale") of its users.
    qui::DBLookupComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBLookupComboBox *salespersonBox() const { return m_salespersonBox; }
    qdb::Dataset &currencies() { return m_currencies; }
    const qdb::Dataset &users() const { return m_users; }
    /// "稅率" ("stock_rate").
    qui::DBEdit *taxRateEdit() const { return m_taxRateEdit; }
    /// The line grid on `lines()` (its columns are the editor's), "選擇產品"
    /// and its "…" column button (pickProducts()), "刪除產品" (removeLine())
    /// and "顏色尺寸", which shows or hides the colour and size columns.
    StripedGrid *linePanel() const { return m_linePanel; }
    qui::DBGrid *lineGrid() const;
    QPushButton *pickProductsButton() const { return m_pickProductsButton; }
    QPushButton *removeLineButton() const { return m_removeLineButton; }
    QPushButton *colourSizeButton() const { return m_colourSizeButton; }
    virtual void pickProducts() = 0;
    virtual void removeLine() = 0;
    void toggleColourSize();

    // --- the components of the current line (`stock_itembom`), written by
    // their own "存檔" apart from the document's save
    /// "展開組合" / "關閉組合": shows or hides the panel; shown, the list
    /// follows the current line.
    QPushButton *componentsButton() const { return m_componentsButton; }
    QWidget *componentPanel() const { return m_componentPanel; }
    /// The caption over the component list (none unless set) and the hint under it.
    void setComponentCaptions(const QString &caption, const QString &hint);
    QLabel *componentCaption() const { return m_componentCaption; }
    QLabel *componentHint() const { return m_componentHint; }
    qui::DBGrid *componentGrid() const;
    QPushButton *loadComponentsButton() const { return m_loadComponentsButton; }
    QPushButton *removeComponentButton() const { return m_removeComponentButton; }
    QPushButton *saveComponentsButton() const { return m_saveComponentsButton; }
    qdb::Dataset &components() { return m_components; }
    void toggleComponents();
    /// "載入組合": the product's bill of materials times the line's quantity.
    void loadComponents();
    /// The component column's picker: products other than the line's own.
    void pickComponents();
    /// "刪除": the current component goes; an emptied list starts a blank
    /// row, which the next save drops.
    void removeComponent();
    /// "存檔" of the components: numbered "01".. under the line's product.
    bool saveComponents();

protected:
    DocumentEditorWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind);

    /// The batch picker for `item` in `store`; the batch chosen goes onto
    /// the current line.
    void chooseLineBatch(const QString &item, const QString &store);

    // --- hooks
    /// The editor's controls, bound to the session's datasets.
    virtual void buildEditor() = 0;
    /// A document, stored or new, is shown with its rows: the editor sets
    /// its field rules, lists and buttons. The party, the date and its
    /// button are open on a new document only, the search on a stored one,
    /// and a new document starts on the first page, before this runs.
    virtual void documentShown() {}
    /// A new document was started (after documentShown()).
    virtual void newDocumentStarted() {}
    /// A further question before a delete; false keeps the document.
    virtual bool confirmRemoval() { return true; }
    /// A save went through and its document is shown again.
    virtual void documentSaved() {}

    /// Header text typed into the number and the date (field rules of the
    /// editors): a new document takes a typed number as it is; on a stored
    /// one the number asks for that document (else the latest), after the
    /// typing is over. A date goes through the session's date rule and a
    /// refusal is told.
    bool typeNumber(const QString &text);
    bool typeDate(const QString &text);
    /// A "日期" button named `name` that drops the shared calendar beside it;
    /// the day chosen goes into the header's `field` (its first seven
    /// characters, the month, when `month`).
    QPushButton *makeCalendarButton(QWidget *parent, const char *name, const char *field, bool month = false);
    /// Drops the shared calendar beside `beside` on the date `current`; the
    /// day chosen ("yyyy/MM/dd") goes to `take`. Without a taker a day goes
    /// to the document date (a new document's only).
    void showCalendar(QWidget *beside, const QString &current, std::function<void(const QString &date)> take);
    /// An edit of the header's `field` named `name`, made in `parent`.
    qui::DBEdit *headerEdit(QWidget *parent, const char *field, const char *name);
    /// Text typed on a line: the product number goes to enterProduct(), a
    /// value column to typeLineValue(); set on the lines each time they open.
    void routeLineEntry();
    virtual bool enterProduct(const QString &typed) = 0;
    virtual bool typeLineValue(const char *column, const QString &text) = 0;
    /// "選擇產品": a line left without a name goes, then one new line per
    /// product chosen in the product browser, taken `how` the editor says;
    /// the totals follow.
    void addPickedLines(const quelt::editor::ProductPicking &how = {});
    /// How a line of another document is taken over.
    struct SourceEntry {
        double quantity = 0;
        bool atEnd = true;          ///< appended, or inserted at the current line
        bool quantityFirst = false; ///< the quantity before width and length
        bool roundPrices = false;   ///< price and allowance through the price pattern
    };
    /// A line of another document as a new line: its product entered as
    /// typed (the product check and the price rule run), its name, price and
    /// allowance through both rates, width, length, quantity, colour and
    /// size, citing it as its source. False when the product is refused.
    bool enterSourceLine(const SourceLine &source, const SourceEntry &entry);
    /// The current line with the product of `itemNo` entered: priced by
    /// `rule` (the party's history of this kind first, at the document's
    /// rate, `level` the party's price level) through the line `rules`.
    /// None, told, for a number of no product; `product` receives its row
    /// and, when given, `bin` its bin in the header's warehouse, read with it.
    std::optional<quelt::LineValues> enterProductOnLine(const QString &itemNo, const quelt::LineRules &rules,
                                                        const quelt::PriceRule &rule, const QString &level,
                                                        quelt::ProductRow *product, quelt::BinInfo *bin = nullptr);
    /// Header rules of the trading kinds: a typed tax rate ("稅率", empty
    /// leaves it empty) or additions ("加扣款", through the amount pattern)
    /// recompute the totals; a chosen currency types its rate into
    /// `stock_cash1`, whose own rule (the editor's) reprices the lines.
    void prepareTotalsFields();
    /// The colour and size dialog for a product that has either; the
    /// choice goes into the current line.
    void chooseLineColourSize(const quelt::ProductRow &product);
    /// Enter in the line grid steps to the next column (`totals` after the
    /// quantity, price or discount); past the product a new line starts.
    void stepToNextColumnOnEnter(const std::function<void()> &totals);
    /// The same for any grid of rows (an assembly's component grid).
    static void stepColumnsOnEnter(
        qui::DBGrid *grid, qdb::Dataset &rows, const std::function<void()> &totals = [] {});
    /// The product of a typed number; none, told, for a number of no
    /// product or a failed read.
    std::optional<quelt::ProductRow> readTypedProduct(const QString &itemNo);
    /// The current line changed (the editor's line listener calls it): a
    /// component list with unsaved rows asks "零件明細尚未存檔喔!確定要離開嗎?"
    /// first, and No goes back to its line (false); then the list follows.
    bool followLineComponents();
    /// Leaving the line at `shownLine` while `parts` (its components) hold
    /// unsaved rows asks "零件明細尚未存檔喔!確定要離開嗎?": No goes back
    /// to that line (false), Yes drops their unsaved changes.
    bool mayLeaveLine(qdb::Dataset &parts, qdb::Bookmark shownLine);
    /// The current line's components, read again when the panel is shown.
    void showLineComponents();
    /// The component buttons. A manufacturing order's: "載入組合" always,
    /// removing and writing on a new order or with the save right. Other
    /// kinds': on a stored document whose header is not being edited,
    /// removing and writing with the save right.
    void updateComponentActions();
    /// "收款方式" (`stock_pay`) of the company's payment methods (code list "A").
    qui::DBLookupComboBox *makePaymentMethodBox(QWidget *parent);
    /// A caption in `grid` at (`row`, `column`) and beside it an edit of the
    /// header's `field` named `name`.
    qui::DBEdit *addHeaderField(QGridLayout *grid, int row, int column, const QString &caption, const char *field,
                                const char *name);
    /// A typed currency rate; a refused one is told and gives none.
    static std::optional<double> takeTypedRate(const QString &text);
    /// The session's open failed with an error: tell it.
    void reportOpenError();
    /// Refusals of the session, told in the "資料錯誤" box (nothing for an
    /// empty message).
    static void tell(const quelt::Result &result);

    /// Inside the editor's own walks over rows (as inside the session's):
    /// the dataset listeners leave the buttons alone.
    bool busy() const { return m_busy || m_session.busy(); }
    bool m_busy = false;

private:
    void makeCommonControls();
    void makeComponentPanel();
    void makeTradeHeaderControls();
    void openLineComponents();
    /// A new manufacturing order keeps its components in the session.
    bool keepsComponents() const;
    /// The component list numbered as its "存檔" numbers it (rows without a
    /// component dropped), as rows to keep; none when it could not be.
    std::optional<std::vector<quelt::DocumentSession::KeptComponent>> numberedComponents();
    /// A manufacturing order's save takes the shown list's unsaved edits
    /// along (written with the order, never apart from it); false when they
    /// could not be numbered.
    bool carryComponentEdits();
    /// The product on the current line as typed, empty without a line.
    QString currentLineProduct();
    /// The component list shows the current line's product as typed: read
    /// again when it shows another.
    void followTypedProduct();
    /// After following the typed product: true when the component list is
    /// open and names a product; "產品編號不可以為空!" when it names none.
    bool componentsOpenForProduct();
    void pickContact(ContactPicker::Mode mode);
    void showDocumentState();
    void openFirstDocument();

    quelt::DocumentSession m_session;
    QLabel *m_title = nullptr;
    QWidget *m_headerArea = nullptr;
    QWidget *m_footerArea = nullptr;
    QTabWidget *m_pages = nullptr;
    DateField *m_dateField = nullptr;
    qui::DBEdit *m_numberEdit = nullptr;
    QPushButton *m_documentSearchButton = nullptr;
    PartyField *m_partyField = nullptr;
    qui::MonthCalendar *m_calendar = nullptr;
    std::function<void(const QString &date)> m_calendarTake;
    QComboBox *m_taxKindBox = nullptr;
    qui::DBLookupComboBox *m_currencyBox = nullptr;
    qui::DBLookupComboBox *m_salespersonBox = nullptr;
    qdb::Dataset m_currencies;
    qdb::Dataset m_users;
    qdb::Dataset m_paymentMethods;
    qui::DBEdit *m_taxRateEdit = nullptr;
    StripedGrid *m_linePanel = nullptr;
    QPushButton *m_pickProductsButton = nullptr;
    QPushButton *m_removeLineButton = nullptr;
    QPushButton *m_colourSizeButton = nullptr;
    qdb::Dataset m_components;
    QPushButton *m_componentsButton = nullptr;
    QWidget *m_componentPanel = nullptr;
    QLabel *m_componentCaption = nullptr;
    QLabel *m_componentHint = nullptr;
    StripedGrid *m_componentGrid = nullptr; // the components: kinds with a trade header only
    QPushButton *m_loadComponentsButton = nullptr;
    QPushButton *m_removeComponentButton = nullptr;
    QPushButton *m_saveComponentsButton = nullptr;
    qdb::Bookmark m_componentLine = qdb::InvalidBookmark; // the line the list shows
    QString m_componentItem;
    bool m_returningToLine = false;

    bool m_setUp = false;
};
