/*
 * Builds the editor window used for every document kind of the order family: a static initializer
 * registers one window factory per kind under that kind's Name, and each window looks its kind
 * back up from the Name it was opened with. buildEditor assembles the header grid, the pages
 * (lines, remarks, an optional undelivered page and an optional deposits page), the totals row and
 * the print menu, then applies the kind's flags. Those flags decide which labels, fields, buttons
 * and tabs are shown and which captions they carry. When a document is shown, the header fields
 * get their typed-text handlers and display formats, and the currency list is moved to that
 * document's currency. updateActions enables the toolbar from the session's editing state, the
 * approval state and the user's rights, and it runs again after edits that change that state.
 */
#include "orders/orderwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/documenttotals.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "master/carrierpicker.h"
#include "master/contactpicker.h"
#include "master/listrules.h"
#include "master/datefield.h"
#include "master/partyfield.h"
#include "master/partypicker.h"
#include "master/partyrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/placeholder.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per kind of the kind table: the opening protocol finds
// each kind's window by its own Name.
const bool registeredOrderKinds = [] {
    // Each kind's Name is copied into its own lambda, so every registered factory opens an
    // OrderWindow under the Name it was registered with.
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Order)) {
        const QString name = kind->formName;
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<OrderWindow>(owner, name);
        });
    }
    // The lambda runs once, while this file's statics are initialized. The bool only gives the
    // registration something to initialize.
    return true;
}();

// A Name that is not in the kind table falls back to the first order-family kind. A known Name is
// resolved through kindForWindow, together with the current main_stock_type.
const quelt::DocKind &kindFor(const QString &formName)
{
    // The kind handed over wins; a window opened without one shows its Name's.
    if (!quelt::findDocKindByName(formName))
        return *quelt::editorKinds(quelt::EditorFamily::Order).front();
    return quelt::kindForWindow(formName, main_stock_type);
}

} // namespace

// Resolves the kind from the Name and delegates to the three-argument constructor.
OrderWindow::OrderWindow(QWidget *owner, const QString &formName) : OrderWindow(owner, formName, kindFor(formName))
{
    // Refers to the registration flag only to mark it as used. The registration itself has already
    // run during static initialization.
    Q_UNUSED(registeredOrderKinds);
}

OrderWindow::OrderWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind)
    : DocumentEditorWindow(owner, formName, kind)
{
    setWindowTitle(kind.caption);
}

// The order of these calls matters. applyKindSettings and openLists touch widgets that buildHeader
// and buildPages create. prepareLineEntry comes last, after the pages exist.
void OrderWindow::buildEditor()
{
    buildHeader(headerArea());
    buildPages();
    buildTotals(footerArea());
    buildPrintMenu();

    // Lets the session fill a new header through currencyDefaults, which copies from the currency
    // record the list is currently positioned on.
    session().newHeaderDefaults = [this](qdb::Dataset &ds) { currencyDefaults(ds); };
    openLists();
    applyKindSettings();
    prepareLineEntry();
}

void OrderWindow::currencyDefaults(qdb::Dataset &ds)
{
    // With no open or no non-empty currency list, a new header keeps whatever currency and rate it
    // already had.
    if (!currencies().isActive() || currencies().isEmpty())
        return;
    // The currency code goes into stock_cash, and the currency's cuery_num goes into stock_cash1,
    // which the header shows in its rate edit.
    ds.fieldByName(QStringLiteral("stock_cash")).setValue(currencies().fieldByName(QStringLiteral("cuery_no")).value());
    ds.fieldByName(QStringLiteral("stock_cash1"))
        .setValue(currencies().fieldByName(QStringLiteral("cuery_num")).value());
}

// ---------------------------------------------------------------- layout

void OrderWindow::buildHeader(QWidget *area)
{
    auto *grid = new QGridLayout(area);
    auto label = [area](const char *text) { return new QLabel(QString::fromUtf8(text), area); };
    // Labels named after the column they caption, so a kind can rename or hide them.
    auto fieldLabel = [area](const QString &text, const char *field) {
        auto *l = new QLabel(text, area);
        l->setObjectName(QLatin1String(field) + QStringLiteral("Label"));
        return l;
    };
    auto edit = [this, area](const char *field, const char *name) { return headerEdit(area, field, name); };
    auto button = [this, area](const char *caption, const char *name, std::function<void()> action) {
        auto *b = new QPushButton(QString::fromUtf8(caption), area);
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, std::move(action));
        return b;
    };
    // Who saved or approved the document, and when, is shown but cannot be typed.
    auto readOnly = [](qui::DBEdit *e) {
        e->setReadOnly(true);
        return e;
    };

    m_projectEdit = edit("stock_project", "projectEdit");
    qui::DBEdit *name = edit("stock_name", "nameEdit");
    qui::DBEdit *contact = edit("stock_att", "contactEdit");
    m_contactButton = button("選取", "contactButton", [this] { chooseContact(); });
    qui::DBEdit *phone1 = edit("stock_tel1", "phone1Edit");
    qui::DBEdit *phone2 = edit("stock_tel2", "phone2Edit");
    qui::DBEdit *mobile = edit("stock_mobile", "mobileEdit");
    qui::DBEdit *fax = edit("stock_fax", "faxEdit");
    qui::DBEdit *rate = edit("stock_cash1", "rateEdit");
    m_deliveryAddressEdit = edit("stock_add1", "deliveryAddressEdit");
    m_mapButton = button("地圖", "mapButton", [this] { showWebMap(); });
    m_deliveryAddressWizardButton =
        button("...", "deliveryAddressWizardButton", [this] { composeAddress(QStringLiteral("stock_add1")); });
    m_contactAddressEdit = edit("stock_add", "contactAddressEdit");
    m_contactAddressWizardButton =
        button("...", "contactAddressWizardButton", [this] { composeAddress(QStringLiteral("stock_add")); });
    qui::DBEdit *savedBy = readOnly(edit("stock_save", "savedByEdit"));
    qui::DBEdit *savedOn = readOnly(edit("stock_savetime", "savedOnEdit"));
    qui::DBEdit *approvedBy = readOnly(edit("stock_lock", "approvedByEdit"));
    qui::DBEdit *approvedOn = readOnly(edit("stock_locktime", "approvedOnEdit"));
    auto *deliveryDate = new qui::DBMaskEdit(QStringLiteral("!9999/99/00;1;_"), area);
    deliveryDate->setObjectName(QStringLiteral("deliveryDateEdit"));
    deliveryDate->setDataField(&header(), QStringLiteral("stock_date1"));
    // The calendar button writes its chosen date into stock_date1, the same field the masked edit
    // above is bound to.
    m_deliveryDateButton = makeCalendarButton(area, "deliveryDateButton", "stock_date1");
    m_discountEdit = edit("stock_dis", "discountEdit");

    // The address fields put the header into editing at a click or a key.
    for (qui::DBEdit *address : {m_deliveryAddressEdit, m_contactAddressEdit}) {
        QObject::connect(address, &QLineEdit::textEdited, this, [this](const QString &) {
            putHeaderInEdit();
            updateActions();
        });
    }

    int row = 0;
    // The project label reads 專案代號 when the kind uses project codes and 專案名稱 otherwise.
    grid->addWidget(
        fieldLabel(kind().projectCode ? QStringLiteral("專案代號") : QStringLiteral("專案名稱"), "stock_project"), row,
        0);
    grid->addWidget(m_projectEdit, row, 1, 1, 5);
    ++row;
    grid->addWidget(label("日期"), row, 0);
    grid->addWidget(dateField(), row, 1, 1, 2);
    grid->addWidget(label("單號"), row, 3);
    grid->addWidget(numberEdit(), row, 4);
    grid->addWidget(documentSearchButton(), row, 5);
    grid->addWidget(label("登錄人"), row, 6);
    grid->addWidget(savedBy, row, 7);
    grid->addWidget(savedOn, row, 8);
    ++row;
    grid->addWidget(label("對象編號"), row, 0);
    grid->addWidget(partyField(), row, 1, 1, 2);
    grid->addWidget(label("名稱"), row, 3);
    grid->addWidget(name, row, 4, 1, 2);
    grid->addWidget(label("覆核人"), row, 6);
    grid->addWidget(approvedBy, row, 7);
    grid->addWidget(approvedOn, row, 8);
    ++row;
    grid->addWidget(label("連絡人"), row, 0);
    grid->addWidget(contact, row, 1);
    grid->addWidget(m_contactButton, row, 2);
    grid->addWidget(label("電話1"), row, 3);
    grid->addWidget(phone1, row, 4);
    grid->addWidget(label("電話2"), row, 5);
    grid->addWidget(phone2, row, 6);
    // The delivery-date caption comes from the kind, so different order kinds can label the same
    // stock_date1 field differently.
    grid->addWidget(fieldLabel(kind().deliveryDateLabel, "stock_date1"), row, 7);
    grid->addWidget(deliveryDate, row, 8);
    grid->addWidget(m_deliveryDateButton, row, 9);
    ++row;
    grid->addWidget(label("手機"), row, 0);
    grid->addWidget(mobile, row, 1);
    grid->addWidget(label("傳真"), row, 3);
    grid->addWidget(fax, row, 4);
    grid->addWidget(label("幣別"), row, 5);
    grid->addWidget(currencyBox(), row, 6);
    grid->addWidget(rate, row, 7);
    ++row;
    grid->addWidget(label("負責業務"), row, 0);
    grid->addWidget(salespersonBox(), row, 1);
    grid->addWidget(label("稅別"), row, 3);
    grid->addWidget(taxKindBox(), row, 4);
    grid->addWidget(fieldLabel(QStringLiteral("折扣"), "stock_dis"), row, 5);
    auto *discountRow = new QHBoxLayout;
    discountRow->addWidget(m_discountEdit);
    discountRow->addWidget(fieldLabel(QStringLiteral("%"), "stock_dis_percent"));
    // The percent sign is a separate label named after stock_dis_percent, so it can be hidden
    // together with the discount.
    grid->addLayout(discountRow, row, 6);
    grid->addWidget(label("稅率"), row, 7);
    grid->addWidget(taxRateEdit(), row, 8);
    ++row;
    grid->addWidget(fieldLabel(kind().deliveryAddressLabel, "stock_add1"), row, 0);
    grid->addWidget(m_deliveryAddressEdit, row, 1, 1, 6);
    grid->addWidget(m_mapButton, row, 7);
    grid->addWidget(m_deliveryAddressWizardButton, row, 8);
    ++row;
    grid->addWidget(fieldLabel(QStringLiteral("連絡地址"), "stock_add"), row, 0);
    grid->addWidget(m_contactAddressEdit, row, 1, 1, 6);
    grid->addWidget(m_contactAddressWizardButton, row, 8);

    // The extra description row binds a second edit to stock_memo1, the same field as the first
    // remark on the remarks page.
    if (kind().descriptionLine) {
        ++row;
        m_descriptionEdit = edit("stock_memo1", "descriptionEdit");
        grid->addWidget(fieldLabel(QStringLiteral("說明"), "stock_memo1"), row, 0);
        grid->addWidget(m_descriptionEdit, row, 1, 1, 9);
    }
    // Hides the field's control and, when one exists, its caption label. A field without a named
    // label just loses its control.
    auto hide = [area](const char *field, QWidget *control) {
        if (auto *l = area->findChild<QLabel *>(QLatin1String(field) + QStringLiteral("Label")))
            l->hide();
        control->hide();
    };
    if (!kind().projectName)
        hide("stock_project", m_projectEdit);
    if (!kind().contactAddress) {
        hide("stock_add", m_contactAddressEdit);
        m_contactAddressWizardButton->hide();
    }
    if (!kind().headerDiscount) {
        // When the kind has no header discount, this hides the discount edit and its label.
        hide("stock_dis", m_discountEdit);
        // This hides the percent-sign label, which is looked up by the stock_dis_percent name.
        hide("stock_dis_percent", m_discountEdit);
    }
}

// Searches every descendant of the window, not just the header area. It returns null when no label
// carries that field's name.
QLabel *OrderWindow::headerLabel(const QString &field) const
{
    return findChild<QLabel *>(field + QStringLiteral("Label"));
}

void OrderWindow::buildPages()
{
    auto readOnly = [](qui::GridColumn c) {
        c.readOnly = true;
        return c;
    };
    auto hidden = [](qui::GridColumn c) {
        c.visible = false;
        return c;
    };

    // Lines: shown as stored; entering them comes with the line rules.
    m_linesPage = new QWidget;
    m_linesPage->setObjectName(QStringLiteral("linesPage"));
    auto *linesLayout = new QVBoxLayout(m_linesPage);
    auto *buttons = new QHBoxLayout;
    m_attachmentsButton = new QPushButton(QStringLiteral("相關文件"), m_linesPage);
    m_attachmentsButton->setObjectName(QStringLiteral("attachmentsButton"));
    QObject::connect(m_attachmentsButton, &QPushButton::clicked, this, [this] { showAttachments(); });
    m_webShopImportButton = new QPushButton(QStringLiteral("Kalvori 匯入"), m_linesPage);
    m_webShopImportButton->setObjectName(QStringLiteral("webShopImportButton"));
    QObject::connect(m_webShopImportButton, &QPushButton::clicked, this, [this] { importWebShopOrders(); });
    buildLineTools(buttons);
    buildDocumentTools(buttons);
    buttons->addWidget(colourSizeButton());
    buttons->addWidget(m_attachmentsButton);
    buttons->addWidget(m_webShopImportButton);
    buttons->addStretch(1);
    linesLayout->addLayout(buttons);
    auto *linesRow = new QHBoxLayout;
    linesRow->addWidget(linePanel(), 1);
    linesRow->addWidget(componentPanel());
    linesLayout->addLayout(linesRow, 1);
    qui::DBGrid *grid = lineGrid();
    // The grid is set read-only here. Line entry is handled by the line rules that
    // prepareLineEntry sets up.
    grid->setReadOnly(true);
    // Length, width and the derived 才數 column are shown only for kinds with volume columns.
    auto volume = [this](qui::GridColumn c) {
        c.visible = kind().volumeColumns;
        return c;
    };
    qui::GridColumn delivery(QStringLiteral("item_add"), QStringLiteral("送貨地址"), 160);
    delivery.visible = kind().deliveryAddressColumn;
    qui::GridColumn purchaseOrder(QStringLiteral("srec_no2"), QStringLiteral("採購單"), 100);
    purchaseOrder.visible = kind().purchaseOrderColumn;
    // The position of each column in this list is its column index. Colour and size start hidden
    // here, and applyKindSettings toggles them on.
    grid->setColumns({readOnly({QStringLiteral("stock_sn"), QStringLiteral("序號"), 40}),
                      {QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                      {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
                      volume({QStringLiteral("item_H"), QStringLiteral("長"), 50}),
                      volume({QStringLiteral("item_K"), QStringLiteral("寬"), 50}),
                      volume(readOnly({QStringLiteral("item_q2"), QStringLiteral("才數"), 50})),
                      {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
                      hidden({QStringLiteral("item_sp"), QStringLiteral("顏色"), 40}),
                      hidden({QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40}),
                      readOnly({QStringLiteral("item_ps"), QStringLiteral("單位"), 40}),
                      readOnly({QStringLiteral("item_p0"), QStringLiteral("訂價"), 70}),
                      {QStringLiteral("item_dis"), QStringLiteral("折數"), 50},
                      {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
                      {QStringLiteral("item_ms"), QStringLiteral("折讓"), 60},
                      {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
                      hidden({QStringLiteral("stock_area"), QStringLiteral("儲位"), 60}),
                      hidden({QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 60}),
                      {QStringLiteral("item_memo"), QStringLiteral("備註"), 100},
                      {QStringLiteral("item_day"), QStringLiteral("送貨日"), 80},
                      delivery,
                      {QStringLiteral("srec_type"), QStringLiteral("來源單別"), 60},
                      {QStringLiteral("srec_no"), QStringLiteral("來源單號"), 100},
                      purchaseOrder});
    grid->setDataset(&lines());
    pages()->addTab(m_linesPage, QStringLiteral("產品明細"));

    // Remarks, invoice data, carrier and recipient.
    m_remarksPage = new QWidget;
    m_remarksPage->setObjectName(QStringLiteral("remarksPage"));
    auto *remarks = new QGridLayout(m_remarksPage);
    auto edit = [this](QWidget *parent, const char *field, const char *name) {
        return headerEdit(parent, field, name);
    };
    auto button = [this](QWidget *parent, const char *caption, const char *name, std::function<void()> action) {
        auto *b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, std::move(action));
        return b;
    };
    // The payment-method box is built separately and bound into the remarks grid like the other
    // fields.
    m_payMethodBox = makePaymentMethodBox(m_remarksPage);
    qui::DBEdit *accountMonth = edit(m_remarksPage, "stock_acctmon", "accountMonthEdit");
    accountMonth->setReadOnly(true);
    m_accountMonthButton = makeCalendarButton(m_remarksPage, "accountMonthButton", "stock_acctmon", true);
    int row = 0;
    remarks->addWidget(new QLabel(QStringLiteral("收款方式"), m_remarksPage), row, 0);
    remarks->addWidget(m_payMethodBox, row, 1);
    remarks->addWidget(new QLabel(QStringLiteral("帳款月份"), m_remarksPage), row, 2);
    remarks->addWidget(accountMonth, row, 3);
    remarks->addWidget(m_accountMonthButton, row, 4);
    ++row;
    // Three remark rows, each labelled 備註. Each row's edit takes its field name as its object
    // name.
    for (const char *field : {"stock_memo1", "stock_memo2", "stock_memo3"}) {
        remarks->addWidget(new QLabel(QStringLiteral("備註"), m_remarksPage), row, 0);
        remarks->addWidget(edit(m_remarksPage, field, field), row, 1, 1, 4);
        ++row;
    }
    // The tax number and invoice title sit in one container, so applyKindSettings can show or hide
    // them together.
    m_invoiceFields = new QWidget(m_remarksPage);
    m_invoiceFields->setObjectName(QStringLiteral("invoiceFields"));
    auto *invoice = new QHBoxLayout(m_invoiceFields);
    invoice->setContentsMargins(0, 0, 0, 0);
    invoice->addWidget(new QLabel(QStringLiteral("統一編號"), m_invoiceFields));
    invoice->addWidget(edit(m_invoiceFields, "stock_invname", "taxNumberEdit"));
    m_invoiceButton = button(m_invoiceFields, "選取", "invoiceButton", [this] { chooseInvoiceContact(); });
    invoice->addWidget(m_invoiceButton);
    invoice->addWidget(new QLabel(QStringLiteral("發票抬頭"), m_invoiceFields));
    invoice->addWidget(edit(m_invoiceFields, "stock_title", "invoiceTitleEdit"));
    // The invoice number, date and type are kept but not shown.
    m_invoiceDateButton = makeCalendarButton(m_invoiceFields, "invoiceDateButton", "stock_invdate");
    m_invoiceDateButton->hide();
    remarks->addWidget(m_invoiceFields, row++, 0, 1, 5);

    m_carrierGroup = new QGroupBox(QStringLiteral("貨運資料"), m_remarksPage);
    m_carrierGroup->setObjectName(QStringLiteral("carrierGroup"));
    auto *carrier = new QGridLayout(m_carrierGroup);
    addHeaderField(carrier, 0, 0, QStringLiteral("貨運行"), "stock_express", "carrierEdit");
    m_carrierButton = button(m_carrierGroup, "選取", "carrierButton", [this] { chooseCarrier(); });
    carrier->addWidget(m_carrierButton, 0, 2);
    addHeaderField(carrier, 1, 0, QStringLiteral("件數"), "stock_exps", "parcelsEdit");
    addHeaderField(carrier, 2, 0, QStringLiteral("聯絡人"), "stock_exatt", "carrierContactEdit");
    addHeaderField(carrier, 3, 0, QStringLiteral("電話"), "stock_extel", "carrierPhoneEdit");
    addHeaderField(carrier, 4, 0, QStringLiteral("貨運單號"), "stock_expno", "shippingNumberEdit");

    m_recipientGroup = new QGroupBox(QStringLiteral("收件人資料"), m_remarksPage);
    m_recipientGroup->setObjectName(QStringLiteral("recipientGroup"));
    auto *recipient = new QGridLayout(m_recipientGroup);
    recipient->addWidget(new QLabel(QStringLiteral("收件地址"), m_recipientGroup), 0, 0);
    // The recipient address is bound to stock_add1, the same field as the delivery address in the
    // header. Editing either one changes both.
    m_recipientAddressEdit = edit(m_recipientGroup, "stock_add1", "recipientAddressEdit");
    recipient->addWidget(m_recipientAddressEdit, 0, 1);
    m_recipientButton = button(m_recipientGroup, "選取", "recipientButton", [this] { chooseDeliveryContact(); });
    recipient->addWidget(m_recipientButton, 0, 2);
    recipient->addWidget(new QLabel(QStringLiteral("收件人"), m_recipientGroup), 1, 0);
    recipient->addWidget(edit(m_recipientGroup, "stock_reatt", "recipientEdit"), 1, 1);
    recipient->addWidget(new QLabel(QStringLiteral("電話"), m_recipientGroup), 2, 0);
    recipient->addWidget(edit(m_recipientGroup, "stock_retel", "recipientPhoneEdit"), 2, 1);
    remarks->addWidget(m_carrierGroup, row, 0, 1, 2);
    remarks->addWidget(m_recipientGroup, row, 2, 1, 3);
    // Stretching the row below the groups keeps the remarks packed at the top of the page.
    remarks->setRowStretch(row + 1, 1);
    pages()->addTab(m_remarksPage, QStringLiteral("備註"));

    if (kind().undeliveredTab)
        buildUndeliveredPage();

    // The deposits page exists only for kinds with deposits. Without it, depositGrid() finds
    // nothing and openLists skips the user list.
    if (kind().hasDeposits()) {
        m_depositPage = new QWidget;
        m_depositPage->setObjectName(QStringLiteral("depositPage"));
        auto *depositLayout = new QVBoxLayout(m_depositPage);
        buildDepositTools(depositLayout);
        m_depositGrid = new StripedGrid(m_depositPage);
        m_depositGrid->setObjectName(QStringLiteral("depositGrid"));
        qui::DBGrid *dgrid = m_depositGrid->grid();
        dgrid->setReadOnly(true);
        // The date, type and amount captions come from the kind. Column 1, acct_sale, gets its
        // pick list of user names in openLists.
        dgrid->setColumns(
            {{QStringLiteral("acct_date"), kind().depositDateTitle, 90},
             {QStringLiteral("acct_sale"), QStringLiteral("經辦人"), 90},
             qui::GridColumn::picked(QStringLiteral("acct_retype"), kind().depositTypeTitle, 90,
                                     {QStringLiteral("現金"), QStringLiteral("匯款"), QStringLiteral("支票"),
                                      QStringLiteral("刷卡"), QStringLiteral("其他")}),
             {QStringLiteral("acct_over"), kind().depositAmountTitle, 90},
             {QStringLiteral("acct_memo"), QStringLiteral("說明"), 200}});
        dgrid->setDataset(&deposits());
        depositLayout->addWidget(m_depositGrid, 1);
        pages()->addTab(m_depositPage, kind().depositTab);
    }
}

void OrderWindow::buildTotals(QWidget *area)
{
    auto *row = new QHBoxLayout(area);
    // Each amount is added to the totals row by addAmountEdit and bound to its header field.
    auto amount = [this, area, row](const char *caption, const char *field, const char *name) {
        return quelt::editor::addAmountEdit(area, row, header(), caption, field, name);
    };
    amount("金額小計", "stock_sum", "netEdit");
    amount("營業稅", "stock_text", "taxEdit");
    m_optionEdit = amount("加扣款", "stock_option", "optionEdit");
    m_optionEdit->setReadOnly(false);
    if (!kind().additions) {
        // Without additions, this hides the item just before the 加扣款 edit in the row, which should
        // be its caption, along with the edit itself.
        row->itemAt(row->indexOf(m_optionEdit) - 1)->widget()->hide();
        m_optionEdit->hide();
    }
    m_totalEdit = amount("總計", "stock_total", "totalEdit");
    m_totalEdit->setReadOnly(false); // a typed total rescales the prices
    m_pictureButton = new QPushButton(QStringLiteral("產品圖片"), area);
    m_pictureButton->setObjectName(QStringLiteral("pictureButton"));
    QObject::connect(m_pictureButton, &QPushButton::clicked, this, [this] { showProductPicture(); });
    row->addWidget(m_pictureButton);
}

// Each menu entry opens a print dialog by its Name through openPrintDialog. The & in each caption
// marks that entry's keyboard mnemonic.
void OrderWindow::buildPrintMenu()
{
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("printMenu"));
    const char *items[][2] = {{"列印&單據", "stockrep"}, {"列印&圖片單據", "picrep"}, {"列印&尺寸單據", "stocksrep"}};
    for (const auto &item : items) {
        const QString dialog = QLatin1String(item[1]);
        QAction *action = m_printMenu->addAction(QString::fromUtf8(item[0]));
        // The dialog Name is captured by value, so each action keeps its own Name after the loop
        // variable is gone.
        QObject::connect(action, &QAction::triggered, this, [this, dialog] { openPrintDialog(dialog); });
    }
}

void OrderWindow::applyKindSettings()
{
    m_recipientGroup->setVisible(kind().recipientAndInvoice);
    // The invoice fields show when the kind has either recipient-and-invoice data or invoice
    // fields alone. The recipient group needs the first flag.
    m_invoiceFields->setVisible(kind().recipientAndInvoice || kind().invoiceFields);
    m_invoiceButton->setVisible(kind().invoiceTitlePicker);
    m_contactButton->setVisible(kind().contactPicker);
    m_webShopImportButton->setVisible(kind().webShopImport);
    m_attachmentsButton->setVisible(kind().attachments);
    pages()->setTabVisible(pages()->indexOf(m_remarksPage), kind().remarksTab);
    // The colour and size columns start shown ("顏色尺寸" pressed once).
    toggleColourSize();
}

// The user list is read by 1-based index, from 1 to recordCount. With 3 users, rows 1, 2 and 3
// become the pick list of the handler column.
void OrderWindow::openLists()
{
    if (qui::DBGrid *dgrid = depositGrid()) {
        QStringList names;
        for (int i = 1; i <= users().recordCount(); ++i)
            names << users().valueAt(i, QStringLiteral("user_name")).toString();
        dgrid->column(1).pickList = names;
    }
}

// ---------------------------------------------------------------- showing

void OrderWindow::documentShown()
{
    // Field handlers and formats are set up again every time a document is shown.
    // prepareHeaderFields does nothing while the header is closed.
    prepareHeaderFields();
    if (session().hasDocument()) {
        // The customer level and the rate are kept from the document shown, so later price and
        // total work can use them.
        m_customerLevel = headerText("stock_cuslevel");
        m_rememberedRate = float(session().rate());
        // The currency list stands on the currency of the document shown.
        const QString currency = headerText("stock_cash");
        // Positions the currency list on this document's currency, so a new document created next
        // gets it from currencyDefaults.
        if (currencies().isActive() && !currency.isEmpty())
            currencies().locate(QStringLiteral("cuery_no"), {currency});
    }
    closeUndelivered();
    updateActions();
}

// After a save the number becomes editable again. cancelEdits sets it back to read-only.
void OrderWindow::documentSaved()
{
    numberEdit()->setReadOnly(false);
}

QString OrderWindow::headerText(const char *field) const
{
    return header().fieldByName(QLatin1String(field)).asString();
}

void OrderWindow::setHeader(const char *field, const QVariant &value)
{
    header().fieldByName(QLatin1String(field)).setValue(value);
}

// Returns false when the header cannot be put into editing. fillFromParty then stops without
// writing anything.
bool OrderWindow::putHeaderInEdit()
{
    return quelt::editor::putInEdit(header());
}

// Worked example: an approved document that is browsed, with the approve right, gets Withdraw
// enabled and Approve disabled, and Delete stays off because it is approved. For a new document,
// Save and Cancel are enabled without looking at rights or approval. Search is always off here.
void OrderWindow::updateActions()
{
    RecordToolbar &bar = *toolbar();
    const bool active = header().isActive();
    const bool inserting = active && header().state() == qdb::DatasetState::Insert;
    const bool headerBrowsed = active && !session().headerEditing();
    const bool linesBrowsed = !session().linesEditing();
    const bool editing = session().headerEditing() || session().linesEditing() || session().moneyEditing();
    const bool hasRow = session().hasDocument();
    const bool approved = session().isApproved();
    const bool isNew = session().isNew();
    bar.addButton()->setEnabled(active && !inserting && rights().add);
    bar.deleteButton()->setEnabled((headerBrowsed || kind().deleteWhileEditing) && hasRow && !inserting && !isNew
                                   && rights().remove && !approved);
    if (isNew) {
        bar.saveButton()->setEnabled(true);
        bar.cancelButton()->setEnabled(true);
    } else {
        bar.saveButton()->setEnabled(editing && rights().save && !approved);
        bar.cancelButton()->setEnabled(editing);
    }
    bar.printButton()->setEnabled(rights().print && headerBrowsed && linesBrowsed);
    const bool reviewable = headerBrowsed && linesBrowsed && hasRow && !isNew && rights().approve;
    bar.approveButton()->setEnabled(reviewable && !approved);
    bar.withdrawButton()->setEnabled(reviewable && approved);
    bar.previousButton()->setEnabled(active);
    bar.nextButton()->setEnabled(active);
    bar.searchButton()->setEnabled(false);
    // The date edit accepts typing only while the header dataset is being edited.
    dateEdit()->setReadOnly(!(active && header().isEditing()));
    updateLineActions();
}

// ---------------------------------------------------------------- fields

void OrderWindow::prepareHeaderFields()
{
    if (!header().isActive())
        return;
    // Text typed into these fields is routed through the window's own checks. Each handler returns
    // whether the text was taken.
    header().fieldByName(QStringLiteral("stock_no")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeNumber(text);
    };
    header().fieldByName(QStringLiteral("stock_ip")).onSetText = [this](qdb::Field &, const QString &text) {
        // Surrounding spaces are trimmed from a typed party code before the lookup.
        return typePartyCode(text.trimmed());
    };
    header().fieldByName(QStringLiteral("stock_date")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeDate(text);
    };
    // The totals are recomputed after any tax-rate entry, whether or not typeTaxRate accepted it.
    header().fieldByName(QStringLiteral("stock_rate")).onSetText = [this](qdb::Field &f, const QString &text) {
        const bool ok = quelt::editor::typeTaxRate(f, text);
        recomputeTotals();
        return ok;
    };
    header().fieldByName(QStringLiteral("stock_cash1")).setDisplayFormat(QStringLiteral(".00"));
    header().fieldByName(QStringLiteral("stock_rate")).setDisplayFormat(QStringLiteral("0.00"));
    for (const char *a : {"stock_sum", "stock_ms", "stock_option", "stock_total", "stock_text"})
        header().fieldByName(QLatin1String(a)).setDisplayFormat(main_amt_mask);
    prepareTotalFields();
}

bool OrderWindow::typePartyCode(const QString &code)
{
    // The global party type is set to the kind's before the party field searches for the code.
    main_cus_type = kind().partyType;
    // An unknown code is told by the lookup.
    const std::optional<PickedParty> party = partyField()->find(code);
    // False when no party matches the code or when fillFromParty fails.
    return party && fillFromParty(*party);
}

// Copies the party into the header, keeps its level, and takes the tax kind from the party's note
// when it has one. It then carries the party's remarks and recomputes the totals, in that order.
bool OrderWindow::fillFromParty(const PickedParty &party)
{
    if (!putHeaderInEdit())
        return false;
    quelt::editor::writeParty(header(), party, false);
    m_customerLevel = party.level;
    if (!party.note.isEmpty())
        taxKindBox()->setCurrentText(party.note);
    carryRemarks(party.number);
    recomputeTotals();
    return true;
}

void OrderWindow::carryRemarks(const QString &party)
{
    quelt::editor::carryRemarks(header(), kind(), party);
}

// ---------------------------------------------------------------- header actions

void OrderWindow::searchParty()
{
    // Browsing may change the header, so the toolbar is refreshed afterwards.
    partyField()->browse();
    updateActions();
}

// The kind's word and the number showing go into globals before the dialog is opened. If no window
// or placeholder comes back, nothing is shown.
void OrderWindow::openPrintDialog(const QString &formName)
{
    main_stock_type = kind().word;
    main_stock_no = numberEdit()->text();
    if (QWidget *dialog = quelt::createWindowOrPlaceholder(formName, this, true))
        quelt::showModalWindow(dialog);
}

// ---------------------------------------------------------------- toolbar

void OrderWindow::cancelEdits()
{
    // The base class cancels first, then the number field is locked again until the next save.
    DocumentEditorWindow::cancelEdits();
    numberEdit()->setReadOnly(true);
}

// A kind with a print dialog Name opens that dialog directly. Otherwise the menu pops up only if
// the kind allows it, and with neither, printing does nothing.
void OrderWindow::print()
{
    if (!kind().printDialog.isEmpty()) {
        openPrintDialog(kind().printDialog);
        return;
    }
    if (!kind().printMenu)
        return;
    // The menu opens at the print button's bottom-left corner: point (0, height) mapped to screen
    // coordinates.
    m_printMenu->popup(toolbar()->printButton()->mapToGlobal(QPoint(0, toolbar()->printButton()->height())));
}
