/*
 * Lets a user open, browse, edit, save, delete, review and print repair orders, with the rules and
 * storage left to repair::RepairOrder. The constructor builds a header form, five tab pages of
 * lines and a row of read-only totals, then opens an order. bindOrder ties every control to the
 * order's datasets and refreshes pick lists, formats and buttons. Most actions call one order
 * method and hand its Result to show(), which reports a refusal and then rebinds in either case.
 * Listeners on the order's datasets keep the buttons and the charge and part pick lists in step
 * with the current row. Printing and the report designer read the saved order through a separate
 * RepairOrderPrint.
 */
#include "service/repairorderwindow.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/printoutput.h"
#include "lookups/repairordersearchdialog.h"
#include "lookups/serialentrydialog.h"
#include "lookups/serialhistorydialog.h"
#include "lookups/stocklookupdialog.h"
#include "master/addresswizard.h"
#include "master/datefield.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "master/productbrowser.h"
#include "master/productpicker.h"
#include "master/warehousebox.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "service/repaircatalogue.h"
#include "service/repairitempicker.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/systools.h"
#include "shell/titleclick.h"
#include "shell/windowregistry.h"

namespace repair = quelt::repair;

// Registers the window under "service", the same text the constructor gives it as object name.
QUELT_REGISTER_WINDOW(RepairOrderWindow, "service");

namespace {

// Finds a grid column by its field name with a linear scan and returns -1 when no column carries
// that field; the callers here use the index directly, so they depend on the names given in
// setColumns.
int columnIndex(const qui::DBGrid *grid, const QString &field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == field)
            return i;
    return -1;
}

// Gives the field of the selected grid column, or an empty string when nothing is selected or the
// index lies outside the column list.
QString currentField(const qui::DBGrid *grid)
{
    const int column = grid->selectedColumn();
    return column >= 0 && column < grid->gridColumnCount() ? grid->gridColumn(column).fieldName : QString();
}

// Counts both the main Return key and the keypad Enter key as Enter.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// The editable order and the print copy both work on the main connection, so printing reads what
// the last save committed there.
RepairOrderWindow::RepairOrderWindow(QWidget *owner)
    : RecordWindow(owner), m_order(Connections::instance()->main), m_printed(Connections::instance()->main)
{
    setObjectName(QStringLiteral("service"));
    setWindowTitle(QStringLiteral("維修單"));
    // The pick lists are read once, before any page is built, because the combo boxes and grid
    // columns below copy them while they are created; they are not read again while the window is
    // open.
    m_lists = repair::repairPickLists(Connections::instance()->main, main_comp);

    m_title = quelt::titleBand(QStringLiteral("維修單"), client());

    auto *headerArea = new QWidget(client());
    buildHeader(headerArea);
    qui::setBackground(headerArea, main_panel_color);

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(buildProductPage(), QStringLiteral("維修品內容"));
    m_pages->addTab(buildChargePage(), QStringLiteral("服務明細"));
    m_pages->addTab(buildPartPage(), QStringLiteral("零件明細"));
    m_pages->addTab(buildPaymentPage(), QStringLiteral("收款明細"));
    m_pages->addTab(buildLogPage(), QStringLiteral("維修記錄"));

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->hide();
    // Writes the chosen date's text into `ser_date` of whichever line dataset showLineCalendar
    // named last. It does nothing when no dataset was named or that dataset has no rows, and it
    // puts the row into edit first when needed.
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
        if (!m_calendarLines || m_calendarLines->isEmpty())
            return;
        if (!m_calendarLines->isEditing())
            m_calendarLines->edit();
        m_calendarLines->fieldByName(QStringLiteral("ser_date")).setValue(text);
    };

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(headerArea);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildTotals());

    // Warnings and refusals raised by the order's line rules appear as message boxes.
    m_order.onNotice = [this](const quelt::Notice &notice) { showNotice(notice); };
    quelt::runOnTitleClick(m_title, [this] { design(); });
    // Every dataset the order edits is watched on leaving. Any change other than a single field's
    // new value refreshes the toolbar and line buttons, so typing keystroke by keystroke does not
    // recompute them each time.
    for (qdb::Dataset *ds : m_order.editedDatasets()) {
        watchForLeave(ds);
        ds->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            if (change != qdb::DatasetChange::FieldChanged)
                updateActions();
        });
    }
    // The service-name pick list follows the current charge line: it is refreshed when the grid
    // scrolls, when the dataset opens, or when `item_cat` changes. The field name is compared
    // without regard to case.
    m_order.charges().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *field) {
        if (change == qdb::DatasetChange::Scrolled || change == qdb::DatasetChange::Opened
            || (field && field->name().compare(QLatin1String("item_cat"), Qt::CaseInsensitive) == 0))
            followChargeCategory();
    });
    // In the same way, the colour and size pick lists follow the product of the current part line.
    m_order.parts().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *field) {
        if (change == qdb::DatasetChange::Scrolled || change == qdb::DatasetChange::Opened
            || (field && field->name().compare(QLatin1String("item_no"), Qt::CaseInsensitive) == 0))
            followPartProduct();
    });

    // Opened with a number handed over: that order; else the latest, or a
    // new one for a company without orders when the user may add.
    const QString handedOver = main_stock_no;
    // The shared number is cleared once it has been read, so it opens an order only for this
    // window.
    main_stock_no.clear();
    // Only a user who may add orders gets a new order started when the company has none.
    m_order.setStartsNew(rights().add);
    quelt::Result opened = m_order.openLatest();
    // The handed-over number is tried only after openLatest succeeded. A refusal from either call
    // is reported by show, which then binds whatever the order holds.
    if (opened && !handedOver.isEmpty())
        opened = m_order.openNumber(handedOver);
    show(opened);
}

// ---------------------------------------------------------------- layout

QPushButton *RepairOrderWindow::button(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Makes an edit that is not yet bound and records its header field as a property. bindOrder binds
// it later. Every edit made here, totals included, sits in m_boundEdits, and save() commits all of
// them.
qui::DBEdit *RepairOrderWindow::edit(QWidget *parent, const char *field, const char *name)
{
    auto *e = new qui::DBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty("field", QString::fromLatin1(field));
    m_boundEdits.push_back(e);
    return e;
}

void RepairOrderWindow::buildHeader(QWidget *area)
{
    m_numberEdit = edit(area, "ser_no", "numberEdit");
    m_numberSearchButton = button(area, QStringLiteral("瀏覽"), "numberSearchButton");
    m_dateField = new DateField(area);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    // A date typed or chosen goes through setDate, which dates a new order and renumbers it. A
    // missing date is refused there, and show reports it before rebinding.
    m_dateField->onDateEntered = [this](const QString &date, DateField::Entry) { show(m_order.setDate(date)); };
    m_customerEdit = edit(area, "ser_ip", "customerEdit");
    m_customerButton = button(area, QStringLiteral("瀏覽"), "customerButton");
    m_walkInButton = button(area, QStringLiteral("門市客"), "walkInButton");
    m_mailButton = button(area, QStringLiteral("..."), "mailButton");
    m_addressButton = button(area, QStringLiteral("..."), "addressButton");
    m_taxKindBox = new qui::DBComboBox(area);
    m_taxKindBox->setObjectName(QStringLiteral("taxKindBox"));
    // The three tax kinds offered. The order's totals add tax only for "外加" and "內含", so "免稅" adds
    // none.
    m_taxKindBox->addItems({QStringLiteral("免稅"), QStringLiteral("外加"), QStringLiteral("內含")});
    m_taxKindBox->setDropDownList(true);
    m_taxRateEdit = edit(area, "ser_rate", "taxRateEdit");
    m_currencyBox = new qui::DBComboBox(area);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    m_currencyBox->addItems(m_lists.currencies);
    m_currencyBox->setDropDownList(true);
    m_rateEdit = edit(area, "ser_cash1", "rateEdit");
    m_storeBox = new WarehouseBox(area);
    m_storeBox->setObjectName(QStringLiteral("storeBox"));

    auto *grid = new QGridLayout(area);
    // Puts a caption label in the given column and its control in the next one, spanning `span`
    // columns.
    auto place = [grid, area](const char *caption, QWidget *w, int row, int column, int span = 1) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), area), row, column);
        grid->addWidget(w, row, column + 1, 1, span);
    };
    place("單號", m_numberEdit, 0, 0);
    grid->addWidget(m_numberSearchButton, 0, 2);
    place("日期", m_dateField, 0, 3);
    place("稅別", m_taxKindBox, 0, 5);
    place("稅率", m_taxRateEdit, 0, 7);
    place("客戶編號", m_customerEdit, 1, 0);
    grid->addWidget(m_customerButton, 1, 2);
    grid->addWidget(m_walkInButton, 1, 3);
    place("客戶名稱", edit(area, "ser_name", "nameEdit"), 1, 4, 2);
    place("聯絡人", edit(area, "ser_att", "contactEdit"), 1, 7);
    place("電話", edit(area, "ser_tel1", "phoneEdit"), 2, 0);
    place("手機", edit(area, "ser_mobile", "mobileEdit"), 2, 3);
    place("E-mail", edit(area, "ser_mail", "mailEdit"), 2, 5);
    grid->addWidget(m_mailButton, 2, 7);
    place("地址", edit(area, "ser_add", "addressEdit"), 3, 0, 4);
    grid->addWidget(m_addressButton, 3, 5);
    place("統編", edit(area, "ser_invname", "taxNumberEdit"), 3, 6);
    place("發票號碼", edit(area, "ser_ivno", "invoiceEdit"), 4, 0);
    place("幣別", m_currencyBox, 4, 3);
    place("匯率", m_rateEdit, 4, 5);
    place("倉庫", m_storeBox, 4, 7);

    // A number typed on a saved order moves to that order (none: no move).
    m_numberEdit->checkTyped = [this](const QString &typed) -> std::optional<QString> {
        if (m_order.isNew())
            return typed;
        const QString number = typed.trimmed();
        QTimer::singleShot(0, this, [this, number] { showNumber(number); });
        return std::nullopt;
    };
    connect(m_numberSearchButton, &QPushButton::clicked, this, [this] { searchOrders(); });
    connect(m_customerButton, &QPushButton::clicked, this, [this] { pickCustomer(); });
    connect(m_walkInButton, &QPushButton::clicked, this, [this] { m_order.takeWalkIn(); });
    connect(m_mailButton, &QPushButton::clicked, this, [this] { writeMail(); });
    connect(m_addressButton, &QPushButton::clicked, this, [this] { composeAddress(); });
}

QWidget *RepairOrderWindow::buildProductPage()
{
    auto *page = new QWidget(m_pages);
    m_productEdit = edit(page, "ser_itemno", "productEdit");
    m_productButton = button(page, QStringLiteral("瀏覽"), "productButton");
    m_serialHistoryButton = button(page, QStringLiteral("查詢"), "serialHistoryButton");
    m_userBox = new qui::DBComboBox(page);
    m_userBox->setObjectName(QStringLiteral("userBox"));
    m_userBox->addItems(m_lists.users);
    m_faultMemo = new qui::DBMemo(page);
    m_faultMemo->setObjectName(QStringLiteral("faultMemo"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("產品編號"), page), 0, 0);
    grid->addWidget(m_productEdit, 0, 1);
    grid->addWidget(m_productButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("產品名稱"), page), 0, 3);
    grid->addWidget(edit(page, "ser_itemname", "productNameEdit"), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("廠牌"), page), 1, 0);
    grid->addWidget(edit(page, "ser_itemlabel", "brandEdit"), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("序號"), page), 1, 3);
    grid->addWidget(edit(page, "ser_itemsn", "serialEdit"), 1, 4);
    grid->addWidget(m_serialHistoryButton, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("經辦人"), page), 2, 0);
    grid->addWidget(m_userBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("故障原因"), page), 3, 0);
    grid->addWidget(m_faultMemo, 3, 1, 1, 5);
    connect(m_productButton, &QPushButton::clicked, this, [this] { pickProduct(); });
    connect(m_serialHistoryButton, &QPushButton::clicked, this, [this] { showSerialHistory(); });
    return page;
}

QWidget *RepairOrderWindow::buildChargePage()
{
    auto *page = new QWidget(m_pages);
    m_addChargeButton = button(page, QStringLiteral("新增"), "addChargeButton");
    m_removeChargeButton = button(page, QStringLiteral("刪除"), "removeChargeButton");
    m_chargeGrid = new qui::DBGrid(page);
    m_chargeGrid->setObjectName(QStringLiteral("chargeGrid"));
    // The service-name column starts with an empty pick list; followChargeCategory fills it from
    // the category of the current line.
    m_chargeGrid->setColumns(
        {qui::GridColumn::picked(QStringLiteral("item_cat"), QStringLiteral("服務類別"), 140, m_lists.categories),
         qui::GridColumn::picked(QStringLiteral("item_name"), QStringLiteral("服務內容"), 240, {}),
         {QStringLiteral("item_p"), QStringLiteral("金額"), 90}});
    m_chargeGrid->onKeyPress = [this](QKeyEvent *event) { return enterInGrid(m_chargeGrid, event); };
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addChargeButton);
    buttons->addWidget(m_removeChargeButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_chargeGrid, 1);
    connect(m_addChargeButton, &QPushButton::clicked, this, [this] { pickCharges(); });
    connect(m_removeChargeButton, &QPushButton::clicked, this, [this] {
        if (!m_order.charges().isEmpty())
            m_order.charges().remove();
        updateActions();
    });
    return page;
}

QWidget *RepairOrderWindow::buildPartPage()
{
    auto *page = new QWidget(m_pages);
    m_addPartButton = button(page, QStringLiteral("新增"), "addPartButton");
    m_removePartButton = button(page, QStringLiteral("刪除"), "removePartButton");
    m_colourSizeButton = button(page, QStringLiteral("顏色尺寸"), "colourSizeButton");
    m_stockLookupButton = button(page, QStringLiteral("庫存查詢"), "stockLookupButton");
    m_serialEntryButton = button(page, QStringLiteral("輸入序號"), "serialEntryButton");
    m_partGrid = new qui::DBGrid(page);
    m_partGrid->setObjectName(QStringLiteral("partGrid"));
    std::vector<qui::GridColumn> columns{
        {QStringLiteral("stock_sn"), QStringLiteral("序號"), 40},
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
        qui::GridColumn::picked(QStringLiteral("item_sp"), QStringLiteral("顏色"), 60, {}),
        qui::GridColumn::picked(QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 60, {}),
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
        {QStringLiteral("item_p0"), QStringLiteral("訂價"), 70},
        {QStringLiteral("item_dis"), QStringLiteral("折數"), 50},
        {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
        {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
        {QStringLiteral("item_ms"), QStringLiteral("折讓"), 60},
        {QStringLiteral("stock_area"), QStringLiteral("儲位"), 60},
        {QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 60},
        {QStringLiteral("item_memo"), QStringLiteral("備註"), 120},
        {QStringLiteral("srec_type"), QStringLiteral("來源單別"), 60},
        {QStringLiteral("srec_no"), QStringLiteral("來源單號"), 100},
        {QStringLiteral("item_cost"), QStringLiteral("成本"), 70}};
    // Serial number, unit, list price and subtotal are read-only because the part rules derive
    // them. The product number and product name columns carry an edit button.
    for (qui::GridColumn &column : columns) {
        column.readOnly = QStringList{QStringLiteral("stock_sn"), QStringLiteral("item_ps"), QStringLiteral("item_p0"),
                                      QStringLiteral("item_s")}
                              .contains(column.fieldName);
        column.button = column.fieldName == QLatin1String("item_no") || column.fieldName == QLatin1String("item_name");
    }
    m_partGrid->setColumns(std::move(columns));
    // The edit button of either column opens the same multi-pick parts browser; the column index
    // is ignored.
    m_partGrid->onEditButtonClick = [this](int) { pickParts(); };
    m_partGrid->onKeyPress = [this](QKeyEvent *event) { return enterInGrid(m_partGrid, event); };
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b :
         {m_addPartButton, m_removePartButton, m_colourSizeButton, m_stockLookupButton, m_serialEntryButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_partGrid, 1);
    connect(m_addPartButton, &QPushButton::clicked, this, [this] { pickParts(); });
    connect(m_removePartButton, &QPushButton::clicked, this, [this] { removePart(); });
    connect(m_colourSizeButton, &QPushButton::clicked, this, [this] { toggleColourSize(); });
    connect(m_stockLookupButton, &QPushButton::clicked, this, [this] { lookUpStock(); });
    connect(m_serialEntryButton, &QPushButton::clicked, this, [this] { enterSerials(); });
    return page;
}

QWidget *RepairOrderWindow::buildPaymentPage()
{
    auto *page = new QWidget(m_pages);
    m_addPaymentButton = button(page, QStringLiteral("新增"), "addPaymentButton");
    m_removePaymentButton = button(page, QStringLiteral("刪除"), "removePaymentButton");
    m_settlementButton = button(page, QStringLiteral("調閱沖帳單"), "settlementButton");
    m_paymentGrid = new qui::DBGrid(page);
    m_paymentGrid->setObjectName(QStringLiteral("paymentGrid"));
    // The payment date column gets an edit button that opens the shared calendar, aimed at the
    // payments.
    qui::GridColumn date(QStringLiteral("ser_date"), QStringLiteral("收款日期"), 90);
    date.button = true;
    m_paymentGrid->setColumns(
        {date,
         {QStringLiteral("ser_num"), QStringLiteral("收款金額"), 90},
         qui::GridColumn::picked(QStringLiteral("ser_user"), QStringLiteral("收款人"), 80, m_lists.users),
         {QStringLiteral("ser_memo"), QStringLiteral("備註"), 200}});
    m_paymentGrid->onEditButtonClick = [this](int) { showLineCalendar(&m_order.payments(), m_paymentGrid); };
    m_paymentGrid->onKeyPress = [this](QKeyEvent *event) { return enterInGrid(m_paymentGrid, event); };
    m_settledGrid = new qui::DBGrid(page);
    m_settledGrid->setObjectName(QStringLiteral("settledGrid"));
    // Settled amounts come from settlements and are only shown here, never edited.
    m_settledGrid->setReadOnly(true);
    m_settledGrid->setColumns({{QStringLiteral("acct_date"), QStringLiteral("收款日期"), 90},
                               {QStringLiteral("acct_no"), QStringLiteral("收款單號"), 110},
                               {QStringLiteral("stock_re"), QStringLiteral("收款金額"), 90}});
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addPaymentButton);
    buttons->addWidget(m_removePaymentButton);
    buttons->addStretch(1);
    buttons->addWidget(new QLabel(QStringLiteral("已沖帳明細查詢"), page));
    buttons->addWidget(m_settlementButton);
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_paymentGrid, 3);
    grids->addWidget(m_settledGrid, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addLayout(grids, 1);
    connect(m_addPaymentButton, &QPushButton::clicked, this, [this] {
        m_order.addPayment();
        updateActions();
    });
    // Removing a payment changes the received and open amounts, so the totals are recomputed at
    // once rather than on the next Enter.
    connect(m_removePaymentButton, &QPushButton::clicked, this, [this] {
        if (!m_order.payments().isEmpty())
            m_order.payments().remove();
        m_order.recomputeTotals();
        updateActions();
    });
    connect(m_settlementButton, &QPushButton::clicked, this, [this] { openSettlement(); });
    return page;
}

QWidget *RepairOrderWindow::buildLogPage()
{
    auto *page = new QWidget(m_pages);
    m_addLogButton = button(page, QStringLiteral("新增"), "addLogButton");
    m_removeLogButton = button(page, QStringLiteral("刪除"), "removeLogButton");
    m_logGrid = new qui::DBGrid(page);
    m_logGrid->setObjectName(QStringLiteral("logGrid"));
    qui::GridColumn date(QStringLiteral("ser_date"), QStringLiteral("處理日期"), 90);
    date.button = true;
    m_logGrid->setColumns(
        {date,
         qui::GridColumn::picked(QStringLiteral("item_state"), QStringLiteral("處理狀況"), 120, m_lists.states),
         {QStringLiteral("item_memo"), QStringLiteral("備註"), 240},
         qui::GridColumn::picked(QStringLiteral("item_user"), QStringLiteral("處理人員"), 80, m_lists.users)});
    // In the log grid Enter moves to the next column. The log has no key handler because log lines
    // do not feed the totals.
    m_logGrid->setEnterMovesColumn(true);
    m_logGrid->onEditButtonClick = [this](int) { showLineCalendar(&m_order.log(), m_logGrid); };
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addLogButton);
    buttons->addWidget(m_removeLogButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_logGrid, 1);
    connect(m_addLogButton, &QPushButton::clicked, this, [this] {
        m_order.addLogEntry();
        updateActions();
    });
    connect(m_removeLogButton, &QPushButton::clicked, this, [this] {
        if (!m_order.log().isEmpty())
            m_order.log().remove();
        updateActions();
    });
    return page;
}

// Builds five read-only edits, bound later to the header's sum, tax, total, received and open
// fields. Each edit's object name is its field name.
QWidget *RepairOrderWindow::buildTotals()
{
    auto *area = new QWidget(client());
    auto *row = new QHBoxLayout(area);
    const std::pair<const char *, const char *> totals[] = {
        {"合計", "ser_sum"}, {"稅金", "ser_text"}, {"總計", "ser_total"}, {"已收款", "ser_re"}, {"未收款", "ser_ar"}};
    for (const auto &[caption, field] : totals) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), area));
        qui::DBEdit *e = edit(area, field, field);
        e->setReadOnly(true);
        row->addWidget(e);
    }
    qui::setBackground(area, main_panel_color);
    return area;
}

// ---------------------------------------------------------------- binding

void RepairOrderWindow::bindOrder()
{
    qdb::Dataset *header = &m_order.header();
    for (qui::DBEdit *e : m_boundEdits)
        e->setDataField(header, e->property("field").toString());
    m_dateField->setDataField(header, QStringLiteral("ser_date"));
    m_taxKindBox->setDataField(header, QStringLiteral("ser_invtype"));
    m_currencyBox->setDataField(header, QStringLiteral("ser_cash"));
    m_storeBox->setDataField(header, QStringLiteral("ser_store"));
    m_userBox->setDataField(header, QStringLiteral("ser_user"));
    m_faultMemo->setDataField(header, QStringLiteral("ser_memo"));
    m_chargeGrid->setDataset(&m_order.charges());
    m_partGrid->setDataset(&m_order.parts());
    m_paymentGrid->setDataset(&m_order.payments());
    m_settledGrid->setDataset(&m_order.settled());
    m_logGrid->setDataset(&m_order.log());
    // Amounts, quantities and prices as the company shows them.
    for (const char *field : {"ser_sum", "ser_text", "ser_total", "ser_re", "ser_ar"})
        header->fieldByName(QLatin1String(field)).setDisplayFormat(main_amt_mask);
    m_order.payments().fieldByName(QStringLiteral("ser_num")).setDisplayFormat(main_amt_mask);
    m_order.charges().fieldByName(QStringLiteral("item_p")).setDisplayFormat(main_amt_mask);
    qdb::Dataset &parts = m_order.parts();
    for (const char *field : {"item_ms", "item_s"})
        parts.fieldByName(QLatin1String(field)).setDisplayFormat(main_amt_mask);
    for (const char *field : {"stock_num", "item_q"})
        parts.fieldByName(QLatin1String(field)).setDisplayFormat(main_qty_mask);
    for (const char *field : {"item_p", "item_p0"})
        parts.fieldByName(QLatin1String(field)).setDisplayFormat(main_price_mask);
    // The tax rate is shown with two decimals, for example 0.05 as "0.05", whatever the company
    // masks are.
    header->fieldByName(QStringLiteral("ser_rate")).setDisplayFormat(QStringLiteral("0.00"));
    followChargeCategory();
    followPartProduct();
    updateActions();
}

// Reports a refusal first and then binds in every case, so after a refused save or delete the
// window shows whatever the order now holds, for example the stored version.
void RepairOrderWindow::show(const quelt::Result &result)
{
    if (!result)
        quelt::dataError(result.message());
    bindOrder();
}

// An empty notice shows nothing. A question notice shows a question icon; every other notice shows
// as critical.
void RepairOrderWindow::showNotice(const quelt::Notice &notice)
{
    if (!notice)
        return;
    qui::messageBox(notice.text, notice.caption,
                    notice.icon == quelt::Notice::Icon::Question ? QMessageBox::Question : QMessageBox::Critical);
}

// When there is no current charge line or its category is empty, the pick list is emptied. A
// failed catalogue read also leaves it empty; for example, a category with three catalogue items
// offers those three names.
void RepairOrderWindow::followChargeCategory()
{
    const int column = columnIndex(m_chargeGrid, QStringLiteral("item_name"));
    qdb::Dataset &charges = m_order.charges();
    const QString category = charges.isActive() && !charges.isEmpty()
                                 ? charges.fieldByName(QStringLiteral("item_cat")).asString()
                                 : QString();
    const quelt::Expected<QStringList> items =
        category.isEmpty() ? quelt::Expected<QStringList>(QStringList())
                           : repair::catalogueItems(Connections::instance()->main, main_comp, category);
    m_chargeGrid->column(column).pickList = items ? *items : QStringList();
}

// With no current part line the product is empty, and the colour and size lists are whatever the
// order gives for an empty product.
void RepairOrderWindow::followPartProduct()
{
    qdb::Dataset &parts = m_order.parts();
    const QString item =
        parts.isActive() && !parts.isEmpty() ? parts.fieldByName(QStringLiteral("item_no")).asString() : QString();
    m_partGrid->column(columnIndex(m_partGrid, QStringLiteral("item_sp"))).pickList = m_order.productColours(item);
    m_partGrid->column(columnIndex(m_partGrid, QStringLiteral("item_sp1"))).pickList = m_order.productSizes(item);
}

// ---------------------------------------------------------------- the toolbar

void RepairOrderWindow::showNumber(const QString &number)
{
    if (number.isEmpty() || !dropUnsavedWork())
        return;
    // An unknown number moves nowhere.
    if (const quelt::Result opened = m_order.openNumber(number); opened)
        bindOrder();
}

// The toolbar search text is trimmed and used as an order number.
void RepairOrderWindow::search(const QString &text)
{
    showNumber(text.trimmed());
}

void RepairOrderWindow::searchOrders()
{
    const RepairOrderSearch found = RepairOrderSearchDialog::run(this);
    if (found.picked)
        showNumber(found.number);
}

// The new order replaces the open one only after the pending work has been dropped.
void RepairOrderWindow::addRecord()
{
    if (!dropUnsavedWork())
        return;
    show(m_order.addNew());
}

// Commits what is typed, runs the header checks, asks for confirmation on a transferred order,
// then saves. A refusal is reported, and the window is rebound to what the order holds after it.
void RepairOrderWindow::save()
{
    // What is being typed counts.
    for (qui::DBEdit *e : m_boundEdits)
        e->commit();
    // The fault memo is committed separately because it is not one of m_boundEdits.
    m_faultMemo->commit();
    // The header checks run before the transfer question, so a missing product or customer is
    // refused without asking anything first.
    if (const quelt::Result header = m_order.checkHeader(); !header) {
        quelt::dataError(header.message());
        return;
    }
    if (m_order.isTransferred()
        && !qui::confirm(QStringLiteral("已經拋轉傳票確定修改存檔嗎?"), QStringLiteral("存檔確認"),
                         QMessageBox::Warning))
        return;
    const quelt::Expected<quelt::NumberClaim> saved = m_order.save();
    if (!saved) {
        quelt::dataError(saved.message());
        bindOrder();
        return;
    }
    // When the save had to take a number other than the one shown, the numbering notice is shown
    // as a question box before the window is rebound.
    if (saved->renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    bindOrder();
}

// Checks the delete guards (payments, settlements, part serials) first, then asks for
// confirmation. A transferred order needs a second confirmation.
void RepairOrderWindow::deleteRecord()
{
    if (const quelt::Result removable = m_order.checkRemovable(); !removable) {
        quelt::dataError(removable.message());
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    if (m_order.isTransferred()
        && !qui::confirm(QStringLiteral("已經拋轉傳票確定刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Warning))
        return;
    show(m_order.remove());
}

void RepairOrderWindow::cancelEdits()
{
    show(m_order.cancel());
}

void RepairOrderWindow::previousRecord()
{
    // Only the result of the move is shown. Whether the order actually moved is not used, so at
    // the end of the list the same order stays bound.
    const auto moved = m_order.browse(false);
    show(moved.result());
}

void RepairOrderWindow::nextRecord()
{
    const auto moved = m_order.browse(true);
    show(moved.result());
}

void RepairOrderWindow::approve()
{
    show(m_order.review(true));
}

void RepairOrderWindow::withdrawApproval()
{
    show(m_order.review(false));
}

// A new order, or one with no number, reloads as the latest stored order; a saved one reopens
// under its own number.
void RepairOrderWindow::reload()
{
    if (!dropUnsavedWork())
        return;
    const QString number = m_order.number();
    show(m_order.isNew() || number.isEmpty() ? m_order.openLatest() : m_order.openNumber(number));
}

// Loads the layout from rep/service1.frf under the application path, or under the current
// directory when that path is empty. It registers the print datasets under their own names and
// answers report variables with the number mask named by the lowercased variable. The datasets are
// registered even when the layout fails to load.
bool RepairOrderWindow::loadReport()
{
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    const bool loaded = m_report.loadLayout(QDir(folder).filePath(QStringLiteral("rep/service1.frf")));
    m_report.clearSources();
    for (qdb::Dataset *ds : {&m_printed.header, &m_printed.charges, &m_printed.company, &m_printed.parts})
        m_report.addDataset(ds->name(), ds);
    m_report.setVariableHandler([](const QString &name) { return quelt::numberMaskValue(name.toLower()); });
    return loaded;
}

// Reads the saved order by number and loads the layout. Either failure is reported and nothing is
// printed.
void RepairOrderWindow::print()
{
    // The order as saved: an edit not saved does not reach the paper.
    if (const quelt::Result read = m_printed.open(m_order.number()); !read) {
        quelt::dataError(read.message());
        return;
    }
    if (!loadReport()) {
        quelt::dataError(m_report.lastError());
        return;
    }
    m_report.showPreview(this);
    // The preview may change the set of open windows, so the main window's window bar is refreshed
    // when there is one.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

// Opens the designer even when the order is not saved: the read's result is ignored, and a missing
// layout starts empty.
void RepairOrderWindow::design()
{
    (void)m_printed.open(m_order.number());
    loadReport(); // a missing layout is started in the designer
    m_report.design(this);
}

// A new order counts as unsaved even when nothing has been typed on it.
bool RepairOrderWindow::hasUnsavedChanges() const
{
    return m_order.isNew() || m_order.hasChanges();
}

// Leaving asks only when there are changes, so a new order that is still untouched closes without
// a question.
bool RepairOrderWindow::confirmLeave()
{
    if (!m_order.hasChanges())
        return true;
    return qui::confirm(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning);
}

// Derives every button state from whether the order is new, has changes, is stored and is
// reviewed, and from the user's rights. Moving and reviewing need a stored order with nothing
// pending, and moving also needs an order on that side.
void RepairOrderWindow::updateActions()
{
    RecordToolbar *bar = toolbar();
    const bool isNew = m_order.isNew();
    const bool reviewed = m_order.isReviewed();
    const bool editing = isNew || m_order.hasChanges();
    const bool browsing = !editing;
    const bool stored = !isNew && !m_order.number().isEmpty();
    bar->previousButton()->setEnabled(browsing && stored && m_order.hasNeighbour(false));
    bar->nextButton()->setEnabled(browsing && stored && m_order.hasNeighbour(true));
    // Adding is off while a new order is open, because one new order is edited at a time.
    bar->addButton()->setEnabled(rights().add && !isNew);
    // Delete needs the right, a stored order and no reviewer. Saving is decided by offersSave,
    // given whether the order is new and whether there is unreviewed editing.
    bar->deleteButton()->setEnabled(rights().remove && stored && !reviewed);
    bar->saveButton()->setEnabled(offersSave(isNew, editing && !reviewed));
    bar->cancelButton()->setEnabled(editing);
    bar->printButton()->setEnabled(rights().print);
    bar->approveButton()->setEnabled(browsing && stored && rights().approve && !reviewed);
    bar->withdrawButton()->setEnabled(browsing && stored && rights().approve && reviewed);
    bar->reloadButton()->setEnabled(true);
    // The line remove buttons need the save right, except on a new order, which any user who could
    // start it may fill.
    const bool lineRights = isNew || rights().save;
    m_removeChargeButton->setEnabled(lineRights);
    m_removePaymentButton->setEnabled(lineRights);
    m_removeLogButton->setEnabled(lineRights);
    // Date and customer can be typed or picked only on a new order, matching the order's rule that
    // a saved order keeps its date and customer.
    m_numberSearchButton->setEnabled(!isNew);
    m_dateField->edit()->setReadOnly(!isNew);
    m_dateField->calendarButton()->setEnabled(isNew);
    m_customerButton->setEnabled(isNew);
    m_customerEdit->setReadOnly(!isNew);
    m_walkInButton->setEnabled(isNew);
    // The settlement button needs a settled row to open. The stock, serial and remove-part buttons
    // need a current part line.
    m_settlementButton->setEnabled(m_order.settled().isActive() && !m_order.settled().isEmpty());
    const bool hasPart = m_order.parts().isActive() && !m_order.parts().isEmpty();
    m_stockLookupButton->setEnabled(hasPart);
    m_serialEntryButton->setEnabled(hasPart);
    m_removePartButton->setEnabled(hasPart);
}

// ---------------------------------------------------------------- header tools

void RepairOrderWindow::pickCustomer()
{
    // Offers parties of kind "C". The chosen party's note is taken as its tax kind.
    const std::optional<PickedParty> party = PartyPicker::pick(this, QStringLiteral("C"));
    if (!party)
        return;
    repair::CustomerChoice c;
    c.number = party->number;
    c.fullName = party->fullName;
    c.shortName = party->shortName;
    c.phone = party->phone1;
    c.address = party->address;
    c.contact = party->contact;
    c.taxNumber = party->taxNumber;
    c.mail = party->mail;
    c.taxKind = party->note;
    c.rate = party->rate;
    m_order.takeCustomer(c);
}

void RepairOrderWindow::pickProduct()
{
    const std::optional<PickedProduct> product = ProductPicker::pick(this);
    if (product)
        m_order.takeProduct(product->number, product->name, product->brand);
}

// An empty or cancelled address leaves the header unchanged; otherwise the header is put into edit
// before `ser_add` is set.
void RepairOrderWindow::composeAddress()
{
    if (const std::optional<QString> address = AddressWizard::pick(this); address && !address->isEmpty()) {
        qdb::Dataset &header = m_order.header();
        if (!header.isEditing())
            header.edit();
        header.fieldByName(QStringLiteral("ser_add")).setValue(*address);
    }
}

void RepairOrderWindow::writeMail()
{
    // Hands a mailto link with the order's mail field to the system's document opener.
    quelt::sysToolHooks().openDocument(QStringLiteral("mailto:") + m_order.field("ser_mail"));
}

void RepairOrderWindow::showSerialHistory()
{
    // Shows the history of the product and serial number under repair, as the header holds them
    // now.
    SerialHistoryDialog::showHistory(this, m_order.field("ser_itemno"), m_order.field("ser_itemsn"));
}

// ---------------------------------------------------------------- lines

void RepairOrderWindow::pickCharges()
{
    // Adds one service line for each picked catalogue entry, in the order they were picked.
    for (const RepairItem &item : RepairItemPicker::pick(this))
        m_order.addCharge(item.category, item.item);
    updateActions();
}

void RepairOrderWindow::pickParts()
{
    // Each picked product becomes a part line, and its notice, for example a stock warning, is
    // shown in turn. The totals are recomputed once, after all lines have been added.
    for (const PickedProduct &product : ProductBrowser::pickMany(this))
        showNotice(m_order.addPart(product.number));
    m_order.recomputeTotals();
    updateActions();
}

void RepairOrderWindow::removePart()
{
    // A refusal, for example serials recorded for the line's product, is reported and the line
    // stays.
    if (const quelt::Result removed = m_order.removePart(); !removed)
        quelt::dataError(removed.message());
    updateActions();
}

// Whether the colour column is shown decides the toggle, and the size column follows it, so the
// two columns are shown or hidden together.
void RepairOrderWindow::toggleColourSize()
{
    const int colour = columnIndex(m_partGrid, QStringLiteral("item_sp"));
    const int size = columnIndex(m_partGrid, QStringLiteral("item_sp1"));
    const bool show = !m_partGrid->showsColumn(colour);
    for (int column : {colour, size}) {
        m_partGrid->column(column).visible = show;
        m_partGrid->setColumnHidden(column, !show);
    }
}

void RepairOrderWindow::lookUpStock()
{
    // Looks up the stock of the current part line's product.
    StockLookupDialog::showStock(this, m_order.parts().fieldByName(QStringLiteral("item_no")).asString());
}

// Builds the serial request from the current part line (product and quantity) and from the header
// (number, date, warehouse), under the repair kind.
void RepairOrderWindow::enterSerials()
{
    qdb::Dataset &parts = m_order.parts();
    SerialEntryRequest request;
    request.stockNo = m_order.number();
    request.stockType = repair::kRepairKind;
    request.itemNo = parts.fieldByName(QStringLiteral("item_no")).asString();
    request.quantity = parts.fieldByName(QStringLiteral("item_q")).asString();
    request.stockDate = m_order.field("ser_date");
    request.store = m_order.field("ser_store");
    SerialEntryDialog::editSerials(this, request);
    // The shared number is cleared afterwards, so a window opened later does not take it for a
    // handed-over order number.
    main_stock_no.clear();
}

void RepairOrderWindow::openSettlement()
{
    qdb::Dataset &settled = m_order.settled();
    if (settled.isEmpty())
        return;
    // Opens the settlement named on the current settled row under the repair kind; nothing is
    // opened when there are no settled rows.
    m_settlements.open(repair::kRepairKind, settled.fieldByName(QStringLiteral("acct_no")).asString());
}

// Remembers which line dataset the next chosen date goes to, then shows the calendar beside that
// grid.
void RepairOrderWindow::showLineCalendar(qdb::Dataset *lines, QWidget *beside)
{
    m_calendarLines = lines;
    m_calendar->showBeside(beside);
}

// Any key other than Enter returns false and is left to the grid. Enter moves to the next column
// and returns true, which consumes the key.
bool RepairOrderWindow::enterInGrid(qui::DBGrid *grid, QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    const QString field = currentField(grid);
    grid->moveToNextColumn();
    if (grid == m_partGrid) {
        // On the part grid only a quantity, price or discount changes the money, so only those
        // columns recompute the totals.
        if (field == QLatin1String("item_q") || field == QLatin1String("item_p") || field == QLatin1String("item_dis"))
            m_order.recomputeTotals();
        // Enter on the product number starts the next line there.
        if (field == QLatin1String("item_no")) {
            // Enter on a product number appends an empty part line and selects its product column;
            // the other grids recompute the totals on every Enter.
            m_order.parts().append();
            grid->setSelectedColumn(columnIndex(grid, QStringLiteral("item_no")));
        }
    } else {
        m_order.recomputeTotals();
    }
    return true;
}
