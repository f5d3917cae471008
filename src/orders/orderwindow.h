#pragma once

// The order document editor: one window class for quotations ("報價"),
// customer orders ("訂購"), purchase orders ("採購") and inquiries ("詢價"),
// registered under the Names of the kind table (orderkinds.h) so that the
// kinds can be open side by side. The kind comes from `main_stock_type`
// when the window is made (the Name's own kind when that holds no order
// kind) and is kept; a number in `main_stock_no` is shown and emptied.
//
// A document is a `stock_m` header with its `stock_item` lines, both with
// `rec_type` "O", and on customer and purchase orders its deposits in
// `acct_over`. The window opens on the latest document of its kind (a new
// one when there is none), browses within the selection of its last
// document search, starts new documents with their defaults, fills the
// header from the party, its contacts and addresses and the carrier, and
// approves or withdraws approval, which is written at once.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "common/docdataset.h"
#include "orders/orderkinds.h"
#include "output/documentsearchdialog.h"
#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

#include <optional>

class OrderWindow : public RecordWindow {
public:
    /// `formName` is a Name of the kind table ("order" .. "order_4").
    OrderWindow(QWidget *owner, const QString &formName);

    enum class Mode { Add, Save };
    Mode mode() const { return m_mode; }
    const quelt::OrderKind &kind() const { return m_kind; }
    /// The selection "前筆" and "後筆" stay in; none: every document of the kind.
    const std::optional<DocumentFilter> &browseFilter() const { return m_browseFilter; }

    /// What a calendar day is written into.
    enum class CalendarTarget { DocumentDate, AccountMonth, DeliveryDate, InvoiceDate };

    // --- datasets
    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    qdb::Dataset &deposits() { return m_deposits; }
    qdb::Dataset &currencies() { return m_currencies; }

    // --- controls tests and later tools reach
    QLabel *title() const { return m_title; }
    QTabWidget *pages() const { return m_pages; }
    QWidget *linesPage() const { return m_linesPage; }
    QWidget *remarksPage() const { return m_remarksPage; }
    QWidget *undeliveredPage() const { return m_undeliveredPage; }   // nullptr for kinds without it
    QWidget *depositPage() const { return m_depositPage; }           // nullptr for kinds without it
    qui::DBMaskEdit *dateEdit() const { return m_dateEdit; }
    QPushButton *dateButton() const { return m_dateButton; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    QPushButton *documentSearchButton() const { return m_documentSearchButton; }
    qui::DBEdit *partyEdit() const { return m_partyEdit; }
    QPushButton *partySearchButton() const { return m_partySearchButton; }
    QPushButton *contactButton() const { return m_contactButton; }
    QPushButton *invoiceButton() const { return m_invoiceButton; }
    QPushButton *recipientButton() const { return m_recipientButton; }
    QPushButton *carrierButton() const { return m_carrierButton; }
    QPushButton *mapButton() const { return m_mapButton; }
    QPushButton *contactAddressWizardButton() const { return m_contactAddressWizardButton; }
    QPushButton *deliveryAddressWizardButton() const { return m_deliveryAddressWizardButton; }
    QPushButton *accountMonthButton() const { return m_accountMonthButton; }
    QPushButton *deliveryDateButton() const { return m_deliveryDateButton; }
    QGroupBox *recipientGroup() const { return m_recipientGroup; }
    QGroupBox *carrierGroup() const { return m_carrierGroup; }
    QWidget *invoiceFields() const { return m_invoiceFields; }
    QComboBox *taxKindBox() const { return m_taxKindBox; }
    qui::DBLookupComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBEdit *taxRateEdit() const { return m_taxRateEdit; }
    qui::DBGrid *lineGrid() const { return m_lineGrid->grid(); }
    qui::DBGrid *depositGrid() const { return m_depositGrid ? m_depositGrid->grid() : nullptr; }
    qui::DBGrid *undeliveredGrid() const { return m_undeliveredGrid ? m_undeliveredGrid->grid() : nullptr; }
    QPushButton *deliveryDetailButton() const { return m_deliveryDetailButton; }
    QPushButton *colourSizeButton() const { return m_colourSizeButton; }
    QPushButton *webShopImportButton() const { return m_webShopImportButton; }
    QPushButton *attachmentsButton() const { return m_attachmentsButton; }
    QMenu *printMenu() const { return m_printMenu; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    // --- toolbar actions
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void print() override;
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;
    /// "尚未存檔確定要離開嗎?" (caption "離開確認", warning icon, No the default).
    bool confirmLeave() override;

    // --- header
    /// "瀏覽" of the number: the document search; its filter becomes the browse filter.
    void searchDocuments();
    /// "瀏覽" of the party: the party search of the kind's party kind.
    void searchParty();
    /// "選取" beside 連絡人, 統一編號 and of the recipient group.
    void chooseContact();
    void chooseInvoiceData();
    void chooseRecipient();
    /// "選取" beside 貨運行: the carrier search.
    void chooseCarrier();
    /// The address wizard into `stock_add` (contact) or `stock_add1` (delivery).
    void composeAddress(const QString &field);
    /// "地圖": the web map of the delivery address.
    void showMap();
    /// A date button: the calendar for its target.
    void showCalendar(CalendarTarget target);
    /// "顏色尺寸": shows or hides the colour and size columns.
    void toggleColourSize();

    /// Shows the document of the kind with this number; false when none.
    bool showNumber(const QString &number);

private:
    void buildHeader(QWidget *area);
    void buildPages();
    void buildTotals(QWidget *area);
    void buildPrintMenu();
    void applyKindSettings();
    void openLists();
    void prepareHeaderFields();

    /// Reopens the header on the first document of the kind and company
    /// that `condition` (bound `values`) selects in `order`; false when none.
    bool openDocument(const QString &condition, const QVariantList &values, const QString &order);
    /// The lines and deposits of the header's document; button states.
    void showDocument();
    bool showLatest();
    QString shownNumber() const;
    bool headerEditing() const;
    bool linesEditing() const;
    bool depositsEditing() const;
    bool isApproved() const;
    bool putHeaderInEdit();
    void setHeader(const char *field, const QVariant &value);
    QString headerText(const char *field) const;

    void assignNumber();
    bool typeNumber(const QString &text);
    bool typePartyCode(const QString &code);
    bool typeDate(const QString &text);
    /// Fills the header from the party's `custom` row; false when none.
    bool fillFromParty(const QString &code);
    void carryRemarks(const QString &party);
    bool recomputeTotals();
    void writeApproval(const QString &user, const QString &date);
    void dateChosen(const QString &text);
    void openPrintDialog(const QString &formName);
    void importWebShopOrders();
    void showAttachments();

    quelt::OrderKind m_kind;
    QString m_formName;
    Mode m_mode = Mode::Save;
    QString m_currentNumber;
    std::optional<DocumentFilter> m_browseFilter;
    QString m_customerLevel;
    float m_rememberedRate = 1;
    int m_lineCounter = 0;
    CalendarTarget m_calendarTarget = CalendarTarget::DocumentDate;
    bool m_busy = false;
    QString m_lastCondition;
    QVariantList m_lastValues;
    QString m_lastOrder;

    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    qdb::Dataset m_deposits;
    qdb::Dataset m_currencies;
    qdb::Dataset m_users;
    qdb::Dataset m_payMethods;

    QLabel *m_title = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_linesPage = nullptr;
    QWidget *m_remarksPage = nullptr;
    QWidget *m_undeliveredPage = nullptr;
    QWidget *m_depositPage = nullptr;
    qui::DBEdit *m_projectEdit = nullptr;
    qui::DBMaskEdit *m_dateEdit = nullptr;
    QPushButton *m_dateButton = nullptr;
    qui::DBEdit *m_numberEdit = nullptr;
    QPushButton *m_documentSearchButton = nullptr;
    qui::DBEdit *m_partyEdit = nullptr;
    QPushButton *m_partySearchButton = nullptr;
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
    QComboBox *m_taxKindBox = nullptr;
    qui::DBLookupComboBox *m_currencyBox = nullptr;
    qui::DBLookupComboBox *m_salespersonBox = nullptr;
    qui::DBLookupComboBox *m_payMethodBox = nullptr;
    qui::DBEdit *m_taxRateEdit = nullptr;
    qui::DBEdit *m_deliveryAddressEdit = nullptr;
    qui::DBEdit *m_contactAddressEdit = nullptr;
    qui::DBEdit *m_recipientAddressEdit = nullptr;
    StripedGrid *m_lineGrid = nullptr;
    StripedGrid *m_depositGrid = nullptr;
    StripedGrid *m_undeliveredGrid = nullptr;
    QPushButton *m_deliveryDetailButton = nullptr;
    QPushButton *m_colourSizeButton = nullptr;
    QPushButton *m_webShopImportButton = nullptr;
    QPushButton *m_attachmentsButton = nullptr;
    QMenu *m_printMenu = nullptr;
    qui::MonthCalendar *m_calendar = nullptr;
};
