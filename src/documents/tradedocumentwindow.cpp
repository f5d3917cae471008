#include "documents/tradedocumentwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/calsum.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "master/coloursizepicker.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "master/pickedrows.h"
#include "output/documentsearchdialog.h"
#include "platform/sys/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"

namespace {

// One class, four Names: the opening protocol finds each kind's window by
// its own Name, so the four kinds can be open side by side.
const quelt::WindowRegistrar registerSale(
    "stock", [](QWidget *owner) -> QWidget * { return new TradeDocumentWindow(owner, QStringLiteral("stock")); });
const quelt::WindowRegistrar registerSaleReturn(
    "stock_2", [](QWidget *owner) -> QWidget * { return new TradeDocumentWindow(owner, QStringLiteral("stock_2")); });
const quelt::WindowRegistrar registerPurchase(
    "stock_3", [](QWidget *owner) -> QWidget * { return new TradeDocumentWindow(owner, QStringLiteral("stock_3")); });
const quelt::WindowRegistrar registerPurchaseReturn(
    "stock_4", [](QWidget *owner) -> QWidget * { return new TradeDocumentWindow(owner, QStringLiteral("stock_4")); });

using quelt::editor::today;

} // namespace

QString TradeDocumentWindow::captionOf(const QString &formName)
{
    if (formName == QLatin1String("stock_2"))
        return QStringLiteral("銷退單");
    if (formName == QLatin1String("stock_3"))
        return QStringLiteral("進貨單");
    if (formName == QLatin1String("stock_4"))
        return QStringLiteral("進退單");
    return QStringLiteral("銷貨單");
}

QString TradeDocumentWindow::defaultKindOf(const QString &formName)
{
    if (formName == QLatin1String("stock_2"))
        return quelt::kind::saleReturn;
    if (formName == QLatin1String("stock_3"))
        return quelt::kind::purchase;
    if (formName == QLatin1String("stock_4"))
        return quelt::kind::purchaseReturn;
    return quelt::kind::sale;
}

TradeDocumentWindow::TradeDocumentWindow(QWidget *owner, const QString &formName, const QString &fixedKind)
    : RecordWindow(owner), m_formName(formName), m_header(&mainDb()), m_lines(&mainDb()),
      m_payments(&mainDb()), m_settlements(&mainDb()), m_warehouses(&mainDb()),
      m_currencies(&mainDb()), m_users(&mainDb())
{
    setObjectName(formName);
    setWindowTitle(captionOf(formName));

    m_kind = quelt::findDocKind(fixedKind.isEmpty() ? main_stock_type : fixedKind);
    if (!m_kind || !m_kind->isTradeKind())
        m_kind = quelt::findDocKind(defaultKindOf(formName));
    m_rules = quelt::LineRules::forKind(*m_kind);
    m_priceRule = quelt::PriceRule::forKind(*m_kind);
    m_calsum = quelt::CalsumParams::forKind(*m_kind);
    main_cus_type = m_kind->partyType;

    m_header.setName(QStringLiteral("stockQuery"));
    m_header.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("itemQuery"));
    m_lines.setCachedUpdates(true);
    m_payments.setName(QStringLiteral("acctQuery1"));
    m_payments.setCachedUpdates(true);
    m_settlements.setName(QStringLiteral("acctQuery"));

    auto *layout = new QVBoxLayout(client());
    m_title = quelt::editor::makeTitle(m_kind->caption, client());
    layout->addWidget(m_title);
    auto *headerArea = new QWidget(client());
    layout->addWidget(headerArea);
    buildHeader(headerArea);
    m_pages = new QTabWidget(client());
    layout->addWidget(m_pages, 1);
    buildPages();
    auto *footer = new QWidget(client());
    layout->addWidget(footer);
    buildFooter(footer);
    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) { calendarChosen(text); };
    openAddress = [](const QString &url) { return qsys::shellOpen(url); };

    toolbar()->searchButton()->setEnabled(false);
    toolbar()->searchEdit()->setEnabled(false);

    auto refresh = [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged && !m_busy)
            updateActions();
    };
    m_header.addListener(refresh);
    m_lines.addListener(refresh);
    m_payments.addListener(refresh);
    watchForLeave(&m_header);
    watchForLeave(&m_lines);
    watchForLeave(&m_payments);

    m_header.onNewRecord = [this](qdb::Dataset &ds) {
        auto set = [&ds](const char *name, const QVariant &value) {
            if (qdb::Field *f = ds.findField(QLatin1String(name)))
                f->setValue(value);
        };
        const QString date = today();
        set("stock_date", date);
        set("stock_acctmon", date.left(7));
        set("rec_type", QStringLiteral("S"));
        set("stock_type", m_kind->word);
        set("stock_invtype", quelt::taxkind::none);
        set("comp", main_comp);
        set("acct_no", QStringLiteral("未結"));
        set("acct_type", m_kind->side);
        set("acct_style", m_kind->acctStyle());
        set("stock_store", main_user_store);
        if (!m_currencies.isEmpty()) {
            set("stock_cash", m_currencies.valueAt(1, QStringLiteral("cuery_no")));
            set("stock_cash1", m_currencies.valueAt(1, QStringLiteral("cuery_num")));
        } else {
            set("stock_cash1", 1.0);
        }
        set("stock_rate", quelt::typedNumber(main_tax_rate));
        for (const char *name : {"stock_ip", "stock_name", "stock_sname", "stock_no", "stock_lock",
                                 "stock_save", "stock_memo1", "stock_memo2", "stock_memo3", "finc_no"})
            set(name, QStringLiteral(""));
    };
    m_lines.onNewRecord = [this](qdb::Dataset &ds) {
        quelt::newLineDefaults(ds, lineHeader(), ++m_lineCounter);
    };
    m_payments.onNewRecord = [this](qdb::Dataset &ds) { newPaymentDefaults(ds); };

    openLists();
    openDocument(QString(), {}, QStringLiteral("desc"));
    if (m_header.isEmpty())
        addRecord();
    if (!main_stock_no.isEmpty()) {
        showNumber(main_stock_no);
        main_stock_no.clear();
    }
    updateActions();
}

// ---------------------------------------------------------------- layout

void TradeDocumentWindow::buildHeader(QWidget *area)
{
    auto *grid = new QGridLayout(area);
    auto label = [area](const char *text) { return new QLabel(QString::fromUtf8(text), area); };
    auto edit = [this, area](const char *field, const char *name) {
        auto *e = new qui::DBEdit(area);
        e->setObjectName(QLatin1String(name));
        e->setDataField(&m_header, QLatin1String(field));
        return e;
    };
    m_dateEdit = new qui::DBMaskEdit(QStringLiteral("!9999/99/00;1;_"), area);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    m_dateEdit->setDataField(&m_header, QStringLiteral("stock_date"));
    m_dateButton = new QPushButton(QStringLiteral("日期"), area);
    QObject::connect(m_dateButton, &QPushButton::clicked, [this] { showDateCalendar(); });
    m_numberEdit = edit("stock_no", "numberEdit");
    m_documentSearchButton = new QPushButton(QStringLiteral("瀏覽"), area);
    QObject::connect(m_documentSearchButton, &QPushButton::clicked, [this] { searchDocuments(); });
    m_partyEdit = edit("stock_ip", "partyEdit");
    m_partySearchButton = new QPushButton(QStringLiteral("瀏覽"), area);
    QObject::connect(m_partySearchButton, &QPushButton::clicked, [this] { searchParty(); });
    m_walkInButton = new QPushButton(QStringLiteral("門市客"), area);
    QObject::connect(m_walkInButton, &QPushButton::clicked, [this] { chooseWalkIn(); });
    m_nameEdit = edit("stock_name", "nameEdit");
    m_addressEdit = edit("stock_add", "addressEdit");
    m_deliveryAddressEdit = edit("stock_add1", "deliveryAddressEdit");
    m_warehouseBox = new qui::DBLookupComboBox(area);
    m_warehouseBox->setObjectName(QStringLiteral("warehouseBox"));
    m_taxKindBox = new QComboBox(area);
    m_taxKindBox->setObjectName(QStringLiteral("taxKindBox"));
    m_taxKindBox->addItems({quelt::taxkind::none, quelt::taxkind::included, quelt::taxkind::added});
    QObject::connect(m_taxKindBox, &QComboBox::activated, [this](int) {
        if (!m_header.isActive() || m_header.isEmpty())
            return;
        const QString kind = m_taxKindBox->currentText();
        if (m_header.fieldByName(QStringLiteral("stock_invtype")).asString() == kind)
            return;
        if (!m_header.isEditing())
            m_header.edit();
        m_header.fieldByName(QStringLiteral("stock_invtype")).setValue(kind);
        recomputeTotals();
    });
    m_currencyBox = new qui::DBLookupComboBox(area);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    m_rateEdit = edit("stock_cash1", "rateEdit");
    m_salespersonBox = new qui::DBLookupComboBox(area);
    m_salespersonBox->setObjectName(QStringLiteral("salespersonBox"));
    m_taxRateEdit = edit("stock_rate", "taxRateEdit");
    m_discountEdit = edit("stock_dis", "discountEdit");

    grid->addWidget(label("日期"), 0, 0);
    grid->addWidget(m_dateEdit, 0, 1);
    grid->addWidget(m_dateButton, 0, 2);
    grid->addWidget(label("單號"), 0, 3);
    grid->addWidget(m_numberEdit, 0, 4);
    grid->addWidget(m_documentSearchButton, 0, 5);
    grid->addWidget(label(m_kind->partyType == QLatin1String("S") ? "廠商" : "客戶"), 1, 0);
    grid->addWidget(m_partyEdit, 1, 1);
    grid->addWidget(m_partySearchButton, 1, 2);
    grid->addWidget(m_walkInButton, 1, 3);
    grid->addWidget(m_nameEdit, 1, 4, 1, 2);
    grid->addWidget(label("地址"), 2, 0);
    grid->addWidget(m_addressEdit, 2, 1, 1, 5);
    grid->addWidget(label("送貨地址"), 3, 0);
    grid->addWidget(m_deliveryAddressEdit, 3, 1, 1, 5);
    grid->addWidget(label("倉庫"), 4, 0);
    grid->addWidget(m_warehouseBox, 4, 1);
    grid->addWidget(label("稅別"), 4, 2);
    grid->addWidget(m_taxKindBox, 4, 3);
    grid->addWidget(label("稅率"), 4, 4);
    grid->addWidget(m_taxRateEdit, 4, 5);
    grid->addWidget(label("幣別"), 5, 0);
    grid->addWidget(m_currencyBox, 5, 1);
    grid->addWidget(label("匯率"), 5, 2);
    grid->addWidget(m_rateEdit, 5, 3);
    grid->addWidget(label("業務"), 5, 4);
    grid->addWidget(m_salespersonBox, 5, 5);
    grid->addWidget(label("折數"), 6, 0);
    grid->addWidget(m_discountEdit, 6, 1);
    buildHeaderTools(area, grid);
}

void TradeDocumentWindow::buildPages()
{
    auto *linesPage = new QWidget;
    auto *linesLayout = new QVBoxLayout(linesPage);
    auto *buttons = new QHBoxLayout;
    m_pickProductsButton = new QPushButton(QStringLiteral("選擇產品"), linesPage);
    QObject::connect(m_pickProductsButton, &QPushButton::clicked, [this] { pickProducts(); });
    m_removeLineButton = new QPushButton(QStringLiteral("刪除產品"), linesPage);
    QObject::connect(m_removeLineButton, &QPushButton::clicked, [this] { removeLine(); });
    buttons->addWidget(m_pickProductsButton);
    buttons->addWidget(m_removeLineButton);
    linesLayout->addLayout(buttons);
    auto *gridRow = new QHBoxLayout;
    linesLayout->addLayout(gridRow, 1);
    m_lineGrid = new StripedGrid(linesPage);
    m_lineGrid->setObjectName(QStringLiteral("lineGrid"));
    gridRow->addWidget(m_lineGrid, 1);
    qui::DBGrid *grid = m_lineGrid->grid();
    grid->setReadOnly(false);
    qui::GridColumn sn(QStringLiteral("stock_sn"), QStringLiteral("序"), 40);
    sn.readOnly = true;
    qui::GridColumn item(QStringLiteral("item_no"), QStringLiteral("產品編號"), 110);
    item.button = true;
    auto readOnly = [](qui::GridColumn c) {
        c.readOnly = true;
        return c;
    };
    qui::GridColumn batch(QStringLiteral("item_part"), QStringLiteral("批號"), 70);
    batch.readOnly = !(m_kind->word == quelt::kind::saleReturn || m_kind->word == quelt::kind::purchase);
    qui::GridColumn cost(QStringLiteral("item_cost"), QStringLiteral("成本"), 70);
    cost.visible = rights().cost;
    grid->setColumns({sn, item, {QStringLiteral("item_name"), QStringLiteral("品名"), 160},
                      {QStringLiteral("item_H"), QStringLiteral("長"), 50}, {QStringLiteral("item_K"), QStringLiteral("寬"), 50},
                      readOnly({QStringLiteral("item_q2"), QStringLiteral("材積"), 50}),
                      {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
                      {QStringLiteral("item_sp"), QStringLiteral("顏色"), 40}, {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40},
                      readOnly({QStringLiteral("item_ps"), QStringLiteral("單位"), 40}),
                      readOnly({QStringLiteral("item_p0"), QStringLiteral("定價"), 70}),
                      {QStringLiteral("item_dis"), QStringLiteral("折數%"), 50}, {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
                      {QStringLiteral("item_ms"), QStringLiteral("折讓"), 60}, {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
                      batch, {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 80},
                      {QStringLiteral("stock_area"), QStringLiteral("儲位"), 60}, {QStringLiteral("item_memo"), QStringLiteral("備註"), 100},
                      readOnly({QStringLiteral("srec_type"), QStringLiteral("來源"), 50}),
                      readOnly({QStringLiteral("srec_no"), QStringLiteral("來源單號"), 90}), cost});
    grid->setDataset(&m_lines);
    grid->onEditButtonClick = [this](int) { pickProducts(); };
    buildLineTools(linesPage, buttons, gridRow);
    buttons->addStretch(1);
    m_pages->addTab(linesPage, QStringLiteral("產品明細"));

    auto *remarksPage = new QWidget;
    auto *remarks = new QGridLayout(remarksPage);
    int row = 0;
    for (const char *field : {"stock_memo1", "stock_memo2", "stock_memo3", "stock_acctmon"}) {
        auto *e = new qui::DBEdit(remarksPage);
        e->setObjectName(QLatin1String(field));
        e->setDataField(&m_header, QLatin1String(field));
        remarks->addWidget(new QLabel(QLatin1String(field) == QLatin1String("stock_acctmon") ? QStringLiteral("帳款月份") : QStringLiteral("備註"),
                                      remarksPage),
                           row, 0);
        remarks->addWidget(e, row++, 1);
    }
    buildRemarkTools(remarksPage, remarks, row);
    remarks->setRowStretch(remarks->rowCount(), 1);
    m_pages->addTab(remarksPage, QStringLiteral("備註"));

    m_pages->addTab(buildPaymentsPage(), QStringLiteral("結帳明細"));
}

void TradeDocumentWindow::buildFooter(QWidget *area)
{
    auto *row = new QHBoxLayout(area);
    auto amount = [this, area, row](const char *caption, const char *field, const char *name) {
        return quelt::editor::addAmountEdit(area, row, m_header, caption, field, name);
    };
    m_allowanceEdit = amount("折讓", "stock_ms", "allowanceEdit");
    m_netEdit = amount("未稅", "stock_sum", "netEdit");
    m_taxEdit = amount("稅額", "stock_text", "taxEdit");
    m_optionEdit = amount("加減項", "stock_option", "optionEdit");
    m_optionEdit->setReadOnly(false);
    m_totalEdit = amount("總計", "stock_total", "totalEdit");
    m_openAmountEdit = amount("未收", "stock_ar", "openAmountEdit");
}

void TradeDocumentWindow::openLists()
{
    auto openList = [](qdb::Dataset &ds, const QString &sql) {
        ds.setSql(sql);
        ds.setParams({main_comp});
        qui::openOrReport(ds);
    };
    openList(m_warehouses, QStringLiteral("select * from store where comp = ? order by store_no"));
    openList(m_currencies, QStringLiteral("select * from cuery where comp = ?"));
    openList(m_users, QStringLiteral("select * from account where comp = ?"));
    m_warehouseBox->setListSource(&m_warehouses, QStringLiteral("store_no"), QStringLiteral("store_no"));
    m_warehouseBox->setDataField(&m_header, QStringLiteral("stock_store"));
    m_currencyBox->setListSource(&m_currencies, QStringLiteral("cuery_no"), QStringLiteral("cuery_no"));
    m_currencyBox->setDataField(&m_header, QStringLiteral("stock_cash"));
    m_salespersonBox->setListSource(&m_users, QStringLiteral("user_name"), QStringLiteral("user_name"));
    m_salespersonBox->setDataField(&m_header, QStringLiteral("stock_sale"));
    QStringList stores;
    for (int i = 1; i <= m_warehouses.recordCount(); ++i)
        stores << m_warehouses.valueAt(i, QStringLiteral("store_no")).toString();
    if (const int store = quelt::editor::columnOf(lineGrid(), "stock_store"); store >= 0)
        lineGrid()->column(store).pickList = stores;
}

// ---------------------------------------------------------------- showing

bool TradeDocumentWindow::openDocument(const QString &condition, const QVariantList &values,
                                       const QString &order)
{
    quelt::editor::selectHeader(m_header, m_kind->word, condition, values, order);
    if (!qui::openOrReport(m_header))
        return false;
    prepareHeaderFields();
    showDocument();
    return !m_header.isEmpty();
}

bool TradeDocumentWindow::showNumber(const QString &number)
{
    return openDocument(QStringLiteral("and stock_no = ?"), {number}, QStringLiteral("asc"));
}

void TradeDocumentWindow::showDocument()
{
    const QString number = shownNumber();
    m_busy = true;
    m_settlements.close();
    m_settlements.setSql(QStringLiteral("select * from acct_stock where comp = ? and stock_no = ? "
                                        "and stock_type = ? and acct_type <> ?"));
    m_settlements.setParams({main_comp, number, m_kind->word, m_kind->word});
    qui::openOrReport(m_settlements);
    m_payments.close();
    m_payments.setSql(QStringLiteral("select * from acct_stock where comp = ? and stock_no = ? "
                                     "and stock_type = ? and acct_type = ? order by sn"));
    m_payments.setParams({main_comp, number, m_kind->word, m_kind->word});
    qui::openOrReport(m_payments);
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from stock_item where stock_no = ? and stock_type = ? "
                                  "and comp = ? order by stock_sn"));
    m_lines.setParams({number, m_kind->word, main_comp});
    qui::openOrReport(m_lines);
    m_lines.setFilter(QStringLiteral("item_q > 0"));
    m_lines.setFiltered(true);
    prepareLineFields();
    m_lineCounter = 0;
    if (m_lines.isActive()) {
        m_lines.setFiltered(false);
        for (m_lines.first(); !m_lines.eof(); m_lines.next())
            m_lineCounter = std::max(m_lineCounter, int(quelt::typedNumber(
                                                        m_lines.fieldByName(QStringLiteral("stock_sn")).asString())));
        m_lines.setFiltered(true);
        m_lines.first();
    }
    if (!m_header.isEmpty()) {
        m_customerLevel = m_header.fieldByName(QStringLiteral("stock_cuslevel")).asString();
        m_oldRate = m_header.fieldByName(QStringLiteral("stock_cash1")).asFloat();
        m_taxKindBox->setCurrentText(m_header.fieldByName(QStringLiteral("stock_invtype")).asString());
        if (m_header.state() != qdb::DatasetState::Insert)
            m_currentNumber = number;
    }
    m_busy = false;
    m_mode = Mode::Save;
    m_partyEdit->setReadOnly(true);
    m_walkInButton->setEnabled(false);
    m_partySearchButton->setEnabled(false);
    m_dateButton->setEnabled(false);
    m_documentSearchButton->setEnabled(true);
    documentShown();
    updateActions();
}

QString TradeDocumentWindow::shownNumber() const
{
    if (!m_header.isActive() || m_header.isEmpty())
        return QString();
    return m_header.fieldByName(QStringLiteral("stock_no")).asString();
}

bool TradeDocumentWindow::headerEditing() const
{
    return m_header.isActive() && m_header.isEditing();
}

bool TradeDocumentWindow::linesEditing() const
{
    return quelt::hasUnsaved(m_lines);
}

bool TradeDocumentWindow::paymentsEditing() const
{
    return quelt::hasUnsaved(m_payments);
}

bool TradeDocumentWindow::isApproved() const
{
    return m_header.isActive() && !m_header.isEmpty()
           && !m_header.fieldByName(QStringLiteral("stock_lock")).asString().isEmpty();
}

bool TradeDocumentWindow::hasUnsavedChanges() const
{
    return headerEditing() || (m_header.isActive() && m_header.hasPendingChanges()) || linesEditing();
}

bool TradeDocumentWindow::confirmLeave()
{
    return quelt::editor::confirmLeave(hasUnsavedChanges());
}

void TradeDocumentWindow::updateActions()
{
    RecordToolbar &bar = *toolbar();
    const bool inserting = m_header.isActive() && m_header.state() == qdb::DatasetState::Insert;
    const bool headerBusy = headerEditing() || (m_header.isActive() && m_header.hasPendingChanges());
    const bool editing = headerBusy || linesEditing() || paymentsEditing();
    const bool exists = m_header.isActive() && !m_header.isEmpty() && m_mode != Mode::Add;
    const bool approved = isApproved();
    bar.addButton()->setEnabled(!inserting && m_mode != Mode::Add && rights().add);
    bar.deleteButton()->setEnabled(!headerBusy && exists && rights().remove && !approved);
    if (m_mode == Mode::Add) {
        bar.saveButton()->setEnabled(true);
        bar.cancelButton()->setEnabled(true);
        m_removeLineButton->setEnabled(true);
    } else {
        bar.saveButton()->setEnabled(editing && rights().save && !approved);
        bar.cancelButton()->setEnabled(editing);
        m_removeLineButton->setEnabled(rights().save);
    }
    bar.printButton()->setEnabled(rights().print && !headerBusy && !linesEditing());
    bar.approveButton()->setEnabled(!editing && exists && !approved && rights().approve);
    bar.withdrawButton()->setEnabled(!editing && exists && approved && rights().approve);
    bar.previousButton()->setEnabled(m_mode != Mode::Add);
    bar.nextButton()->setEnabled(m_mode != Mode::Add);
    m_dateEdit->setReadOnly(!headerEditing());
    updateToolActions();
}

// ---------------------------------------------------------------- fields

void TradeDocumentWindow::prepareHeaderFields()
{
    if (!m_header.isActive())
        return;
    m_header.fieldByName(QStringLiteral("stock_ip")).onSetText = [this](qdb::Field &, const QString &text) {
        return typePartyCode(text.trimmed());
    };
    m_header.fieldByName(QStringLiteral("stock_date")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeDate(text);
    };
    m_header.fieldByName(QStringLiteral("stock_no")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeNumber(text);
    };
    m_header.fieldByName(QStringLiteral("stock_rate")).setDisplayFormat(QStringLiteral("0.00"));
    m_header.fieldByName(QStringLiteral("stock_rate")).onSetText = [this](qdb::Field &f, const QString &text) {
        const bool ok = f.setValue(quelt::typedNumber(text));
        recomputeTotals();
        return ok;
    };
    m_header.fieldByName(QStringLiteral("stock_option")).onSetText = [this](qdb::Field &f, const QString &text) {
        const bool ok = f.setValue(quelt::roundFmt(main_amt_fmt, quelt::typedNumber(text, nullptr, true)));
        recomputeTotals();
        return ok;
    };
    m_header.fieldByName(QStringLiteral("stock_dis")).onSetText = [this](qdb::Field &f, const QString &text) {
        quelt::editor::LineSnapshot lines = quelt::editor::LineSnapshot::read(m_lines);
        std::vector<quelt::LineValues *> pointers = lines.pointers();
        quelt::Notice notice;
        const std::optional<double> discount = quelt::typeDocumentDiscount(pointers, m_rules, text, &notice);
        if (!discount) {
            showNotice(notice);
            return false;
        }
        lines.write(m_lines);
        const bool ok = f.setValue(*discount);
        recomputeTotals();
        return ok;
    };
    m_header.fieldByName(QStringLiteral("stock_cash")).onChange = [this](qdb::Field &f) {
        if (m_busy)
            return;
        const std::optional<double> rate = quelt::currencyRate(mainDb(), main_comp, f.asString());
        if (rate)
            m_header.fieldByName(QStringLiteral("stock_cash1")).setText(QString::number(*rate, 'g', 15));
    };
    m_header.fieldByName(QStringLiteral("stock_cash1")).onSetText = [this](qdb::Field &f, const QString &text) {
        quelt::Notice notice;
        const std::optional<double> rate = quelt::typeRate(text, &notice);
        if (!rate) {
            showNotice(notice);
            return false;
        }
        quelt::editor::LineSnapshot lines = quelt::editor::LineSnapshot::read(m_lines);
        std::vector<quelt::LineValues *> pointers = lines.pointers();
        float old = float(m_oldRate);
        notice = quelt::changeRate(pointers, m_rules, old, *rate);
        if (notice.refused()) {
            showNotice(notice);
            return false;
        }
        m_oldRate = old;
        lines.write(m_lines);
        const bool ok = f.setValue(*rate);
        recomputeTotals();
        return ok;
    };
}

void TradeDocumentWindow::prepareLineFields()
{
    if (!m_lines.isActive())
        return;
    quelt::editor::routeLineTyping(
        m_lines, [this](const QString &typed) { return enterProduct(typed); },
        [this](const char *column, const QString &text) { return typeLineValue(column, text); });
    m_lines.fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
    m_lines.fieldByName(QStringLiteral("item_p")).setDisplayFormat(main_price_mask);
    m_lines.fieldByName(QStringLiteral("item_p0")).setDisplayFormat(main_price_mask);
    m_lines.fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
    m_lines.fieldByName(QStringLiteral("item_s")).setDisplayFormat(main_amt_mask);
}

void TradeDocumentWindow::showNotice(const quelt::Notice &notice)
{
    quelt::editor::showNotice(notice);
}

double TradeDocumentWindow::headerRate() const
{
    return quelt::editor::headerRate(m_header);
}

quelt::LineHeader TradeDocumentWindow::lineHeader() const
{
    return quelt::editor::lineHeaderOf(m_header, m_kind->word);
}

bool TradeDocumentWindow::enterProduct(const QString &typed)
{
    const quelt::BarcodeParts parts = quelt::splitBarcode(typed, main_item_barcode, main_spec_barcode);
    QString error;
    const std::optional<quelt::ProductLookup> found = quelt::readProduct(mainDb(), main_comp, parts.item_no, &error);
    if (!found) {
        qui::showDataError(error);
        return false;
    }
    if (!found->found) {
        showNotice(quelt::unknownProductNotice());
        return false;
    }
    const quelt::ProductRow &product = found->row;
    const QString party = m_header.fieldByName(QStringLiteral("stock_ip")).asString();
    const std::optional<quelt::HistoryPrice> history =
        quelt::readHistoryPrice(mainDb(), main_comp, m_kind->word, party, product.item_no);
    const quelt::PriceProposal proposal = quelt::proposePrice(product, history, m_priceRule, headerRate(), party,
                                                              m_customerLevel, main_price_fmt);
    quelt::LineValues line = quelt::readLine(m_lines);
    line.item_no = product.item_no;
    quelt::applyProduct(line, m_rules, m_priceRule, product, proposal);
    const quelt::BinInfo bin = quelt::readBin(mainDb(), main_comp, product.item_no,
                                              m_header.fieldByName(QStringLiteral("stock_store")).asString());
    line.stock_area = bin.area;
    m_safetyStock = bin.safety;
    if (parts.hasSpec) {
        line.item_sp = parts.item_sp;
        line.item_sp1 = parts.item_sp1;
    } else if ((product.colours > 0 || product.sizes > 0) && m_askColourSize != QLatin1String("N")) {
        const ColourSizePicker::Choice choice = ColourSizePicker::pick(this, product.item_no, product.item_name);
        if (choice.colour)
            line.item_sp = *choice.colour;
        if (choice.size)
            line.item_sp1 = *choice.size;
    }
    return quelt::writeLine(m_lines, line);
}

bool TradeDocumentWindow::typeLineValue(const char *column, const QString &text)
{
    const QString name = QLatin1String(column);
    quelt::LineValues line = quelt::readLine(m_lines);
    std::optional<double> cost;
    if (m_rules.belowCostCheck && !line.item_no.isEmpty())
        cost = quelt::productCost(mainDb(), main_comp, line.item_no);
    quelt::Notice notice;
    if (name == QLatin1String("item_q")) {
        notice = quelt::typeQuantity(line, m_rules, text);
        if (!notice.refused() && m_rules.stockCheck) {
            const double onHand = quelt::stockOnHand(mainDb(), main_comp, line.item_no,
                                                     m_header.fieldByName(QStringLiteral("stock_store")).asString());
            showNotice(quelt::stockWarning(m_rules, line.item_q.value_or(0), line.stock_num, onHand,
                                           m_safetyStock, m_mode == Mode::Delete));
        }
    } else if (name == QLatin1String("item_p")) {
        notice = quelt::typePrice(line, m_rules, text, cost);
    } else if (name == QLatin1String("item_dis")) {
        notice = quelt::typeDiscount(line, m_rules, text, cost);
    } else if (name == QLatin1String("item_ms")) {
        notice = quelt::typeAllowance(line, m_rules, text);
    } else if (name == QLatin1String("item_s")) {
        notice = quelt::typeAmount(line, m_rules, text, cost);
    } else {
        notice = quelt::typeWidthLength(line, m_rules, name == QLatin1String("item_K"), text,
                                        quelt::volumeDivisor(mainDb(), main_comp));
    }
    showNotice(notice);
    if (notice.refused())
        return false;
    return quelt::writeLine(m_lines, line);
}

bool TradeDocumentWindow::recomputeTotals()
{
    if (!m_header.isActive() || m_header.isEmpty() || !m_lines.isActive())
        return false;
    return quelt::calsum(m_lines, m_header, m_calsum).has_value();
}

// ---------------------------------------------------------------- header

void TradeDocumentWindow::assignNumber()
{
    quelt::editor::assignNumber(m_header, m_kind->word);
}

bool TradeDocumentWindow::typeDate(const QString &text)
{
    // Only a new document's date is typed; it decides the number.
    if (m_mode != Mode::Add)
        return false;
    QString date = text.trimmed();
    if (!quelt::isDocDate(date)) {
        qui::showMessage(QStringLiteral("日期格式錯誤"));
        date = today();
    }
    if (!m_header.isEditing() && !m_header.edit())
        return false;
    m_header.fieldByName(QStringLiteral("stock_date")).setValue(date);
    m_header.fieldByName(QStringLiteral("stock_acctmon")).setValue(date.left(7));
    assignNumber();
    return date == text.trimmed();
}

bool TradeDocumentWindow::typeNumber(const QString &text)
{
    // A new document takes the typed number as it is (the save tests it);
    // otherwise the text asks for that document, or the latest one.
    if (m_header.isActive() && m_header.state() == qdb::DatasetState::Insert)
        return m_header.fieldByName(QStringLiteral("stock_no")).setValue(text);
    const QString number = text.trimmed();
    QMetaObject::invokeMethod(
        this, [this, number] {
            if (!showNumber(number))
                openDocument(QString(), {}, QStringLiteral("desc"));
        },
        Qt::QueuedConnection);
    return false;
}

void TradeDocumentWindow::showDateCalendar()
{
    m_calendarTarget = QStringLiteral("dat1");
    m_calendar->showBeside(m_dateButton,
                           QDate::fromString(m_header.fieldByName(QStringLiteral("stock_date")).asString(),
                                         QStringLiteral("yyyy/MM/dd")));
}

void TradeDocumentWindow::addRecord()
{
    if (!m_header.isActive())
        return;
    m_pages->setCurrentIndex(0);
    m_busy = true;
    m_header.append();
    showDocument();   // empty lists for the new number
    m_busy = true;
    m_lineCounter = 0;
    m_oldRate = headerRate();
    m_customerLevel.clear();
    m_taxKindBox->setCurrentText(quelt::taxkind::none);
    assignNumber();
    m_mode = Mode::Add;
    m_busy = false;
    m_partySearchButton->setEnabled(true);
    m_dateButton->setEnabled(true);
    m_walkInButton->setEnabled(true);
    m_documentSearchButton->setEnabled(false);
    m_partyEdit->setReadOnly(false);
    m_numberEdit->setReadOnly(false);
    updateActions();
}

void TradeDocumentWindow::applyParty(const PickedParty &party)
{
    if (!m_header.isEditing() && !m_header.edit())
        return;
    auto set = [this](const char *name, const QVariant &value) {
        m_header.fieldByName(QLatin1String(name)).setValue(value);
    };
    set("stock_ip", party.number);
    set("stock_name", party.fullName);
    set("stock_sname", party.shortName);
    set("stock_tel1", party.phone1);
    set("stock_add", party.address);
    set("stock_att", party.contact);
    set("stock_tel2", party.phone2);
    set("stock_fax", party.fax);
    set("stock_add1", party.address2);
    set("stock_mobile", party.mobile);
    set("stock_invname", party.taxNumber);
    set("stock_title", party.title);
    set("stock_sale", party.salesman);
    set("stock_retel", party.phone1);
    set("stock_reatt", party.contact);
    set("stock_cuslevel", party.level);
    m_customerLevel = party.level;
    set("stock_rate", party.rate);
    if (!party.note.isEmpty()) {
        set("stock_invtype", party.note);
        m_taxKindBox->setCurrentText(party.note);
    }
    carryRemarks(party.number);
    recomputeTotals();
}

void TradeDocumentWindow::searchParty()
{
    const std::optional<PickedParty> party = PartyPicker::pick(this, m_kind->partyType);
    if (party)
        applyParty(*party);
}

std::optional<PickedParty> TradeDocumentWindow::findParty(const QString &code)
{
    qdb::Dataset party(&mainDb());
    party.setSql(QStringLiteral("select * from custom where cus_no = ? and comp = ? and cus_type = ?"));
    party.setParams({code, main_comp, m_kind->partyType});
    if (!qui::openOrReport(party))
        return std::nullopt;
    if (party.isEmpty()) {
        quelt::dataError(QStringLiteral("編號錯誤!"));
        return std::nullopt;
    }
    return PickedParty::fromCurrentRow(party);
}

bool TradeDocumentWindow::typePartyCode(const QString &code)
{
    const std::optional<PickedParty> party = findParty(code);
    if (!party)
        return false;
    applyParty(*party);
    return true;
}

void TradeDocumentWindow::chooseWalkIn()
{
    if (!m_header.isEditing() && !m_header.edit())
        return;
    auto set = [this](const char *name, const QVariant &value) {
        m_header.fieldByName(QLatin1String(name)).setValue(value);
    };
    set("stock_ip", QStringLiteral("000"));
    set("stock_name", QStringLiteral("一般門市客人"));
    set("stock_sname", QStringLiteral("門市客"));
    set("stock_sale", main_user_name);
    set("stock_cuslevel", QStringLiteral("1"));
    m_customerLevel = QStringLiteral("1");
    carryRemarks(QStringLiteral("000"));
}

void TradeDocumentWindow::carryRemarks(const QString &party)
{
    quelt::editor::carryRemarks(m_header, m_kind->word, party);
}

void TradeDocumentWindow::searchDocuments()
{
    // Its filter (none when nothing was searched) bounds "前筆" and "後筆".
    const DocumentSearch found = DocumentSearchDialog::run(this, m_kind->word);
    m_browseFilter = found.filter;
    if (found.picked && !found.number.isEmpty())
        showNumber(found.number);
}

// ---------------------------------------------------------------- lines

bool TradeDocumentWindow::addLine(const QString &itemNo)
{
    return quelt::editor::addProductLine(m_lines, itemNo);
}

void TradeDocumentWindow::pickProducts()
{
    if (!m_lines.isActive())
        return;
    m_askColourSize = QStringLiteral("Y");
    quelt::editor::addPickedProducts(this, m_lines);
    recomputeTotals();
    updateActions();
}

void TradeDocumentWindow::removeLine()
{
    if (!m_lines.isActive() || m_lines.isEmpty())
        return;
    const QString item = m_lines.fieldByName(QStringLiteral("item_no")).asString();
    const QVariant serials = mainDb().scalar(
        QStringLiteral("select count(*) from stock_itemsn where stock_no = ? and stock_type = ? and comp = ? "
                       "and item_no = ?"),
        {shownNumber(), m_kind->word, main_comp, item});
    if (serials.toInt() > 0) {
        quelt::dataError(QStringLiteral("序號資料不為空無法刪除!"));
        return;
    }
    if (m_lines.isEditing())
        m_lines.post();
    quelt::LineValues line = quelt::readLine(m_lines);
    quelt::typeQuantity(line, m_rules, QStringLiteral("0"));
    quelt::writeLine(m_lines, line);
    m_lines.post();
    recomputeTotals();
    updateActions();
}

// ---------------------------------------------------------------- toolbar

void TradeDocumentWindow::cancelEdits()
{
    m_busy = true;
    if (m_lines.isActive())
        m_lines.cancel();
    if (m_payments.isActive())
        m_payments.cancel();
    const bool wasNew = m_mode == Mode::Add;
    m_header.cancel();
    m_header.cancelBatch();
    m_busy = false;
    if (wasNew || m_header.isEmpty()) {
        if (!m_currentNumber.isEmpty() && showNumber(m_currentNumber))
            return;
        openDocument(QString(), {}, QStringLiteral("desc"));
        return;
    }
    showDocument();
}

void TradeDocumentWindow::reload()
{
    if (toolbar()->cancelButton()->isEnabled() && quelt::editor::wantsSaveFirst())
        return;
    const QString number = m_mode == Mode::Add ? m_currentNumber : shownNumber();
    if (number.isEmpty() || !showNumber(number))
        openDocument(QString(), {}, QStringLiteral("desc"));
}

void TradeDocumentWindow::browse(bool forward)
{
    const QString number = shownNumber();
    const quelt::editor::BrowseStep step = quelt::editor::browseStep(forward, number, m_browseFilter);
    if (!openDocument(step.condition, step.values, step.order))
        showNumber(number);
}

void TradeDocumentWindow::previousRecord()
{
    browse(false);
}

void TradeDocumentWindow::nextRecord()
{
    browse(true);
}

void TradeDocumentWindow::approve()
{
    if (m_header.isEmpty() || !m_header.edit())
        return;
    quelt::editor::writeApproval(m_header, main_user_name, today());
    updateActions();
}

void TradeDocumentWindow::withdrawApproval()
{
    if (m_header.isEmpty() || !m_header.edit())
        return;
    quelt::editor::writeApproval(m_header, QStringLiteral(""), QStringLiteral(""));
    updateActions();
}
