/*
 * The window of one side's settlements, built on a SettlementSession that holds the header list
 * and the five row lists its fields and grids are bound to. Buttons, keys and pickers hand their
 * work to the session, and a Result that comes back goes through tell(), which shows a refusal's
 * message. Every change of any of the six datasets calls updateActions(), which sets the toolbar
 * and tools from the session's state. The constructor opens the list on the settlement handed over
 * in main_stock_no and clears it, then opens a new settlement when the side has none and the user
 * may add.
 */
#include "receivables/settlementwindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "common/globals.h"
#include "common/numbering.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "receivables/advancemoneypicker.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/chequeprintdialog.h"
#include "receivables/settlementchequebankdialog.h"
#include "receivables/settlementsearchdialog.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// One class for both sides; each Name makes the window of its side.
static const quelt::WindowRegistrar receivableSettlementRegistrar("acctlist2", [](QWidget *owner) -> QWidget * {
    return new SettlementWindow(QStringLiteral("應收"), owner);
});
// Each name given to a registrar is the objectName the constructor gives the window of that side:
// "acctlist2_1" for payable, "acctlist2" for receivable.
static const quelt::WindowRegistrar payableSettlementRegistrar("acctlist2_1", [](QWidget *owner) -> QWidget * {
    return new SettlementWindow(QStringLiteral("應付"), owner);
});

namespace {

// The mask shared by the two account-month edits on the documents page.
const QString MonthMask = QStringLiteral("!9999/99;1;_");

// A blank edit gives an empty QString; otherwise the masked text, trimmed, is passed on as the
// month bound of the load.
QString monthText(const qui::MaskEdit *edit)
{
    return edit->isBlank() ? QString() : edit->maskedText().trimmed();
}

} // namespace

SettlementWindow::SettlementWindow(const QString &side, QWidget *owner)
    : RecordWindow(owner), m_session(Connections::instance()->main, side), m_currencies(&Connections::instance()->main),
      m_users(&Connections::instance()->main)
{
    // The side fixes the object name, the title and the party labels. m_session is built first, so
    // payable() can be asked here.
    const bool payable = m_session.payable();
    setObjectName(payable ? QStringLiteral("acctlist2_1") : QStringLiteral("acctlist2"));
    setWindowTitle(payable ? QStringLiteral("應付結帳") : QStringLiteral("應收結帳"));
    m_currencies.setName(QStringLiteral("cashQuery"));
    m_users.setName(QStringLiteral("saleQuery"));

    m_title = new QLabel(payable ? QStringLiteral("應付沖帳管理") : QStringLiteral("應收沖帳管理"), client());
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = qui::mingFont(19);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: red"));
    m_title->setAutoFillBackground(true);
    qui::setBackground(m_title, main_title_color);

    auto *headerArea = new QWidget(client());
    headerArea->setObjectName(QStringLiteral("headerArea"));
    headerArea->setAutoFillBackground(true);
    qui::setBackground(headerArea, main_panel_color);
    auto *totalsArea = new QWidget(client());
    totalsArea->setObjectName(QStringLiteral("totalsArea"));
    totalsArea->setAutoFillBackground(true);
    qui::setBackground(totalsArea, main_panel_color);
    buildHeader(headerArea);
    buildTotals(totalsArea);
    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    // The rows and field set by showDateCalendar are taken once through std::exchange, so a second
    // date pick without a new request writes nothing. A closed or empty list, or a row that cannot
    // be put into editing, is left alone; otherwise the chosen text is written into the remembered
    // field.
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
        qdb::Dataset *rows = std::exchange(m_calendarRows, nullptr);
        if (!rows || !rows->isActive() || rows->isEmpty() || (!rows->isEditing() && !rows->edit()))
            return;
        rows->fieldByName(m_calendarField).setValue(text);
        updateActions();
    };
    buildPages();

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(headerArea);
    layout->addWidget(totalsArea);
    layout->addWidget(m_pages, 1);

    // Every kind of change in any dataset re-runs updateActions, so buttons follow edits typed
    // straight into the grids as well as the session's own calls.
    for (qdb::Dataset *ds : {&header(), &documents(), &m_session.cheques(), &m_session.remittances(),
                             &m_session.overPaid(), &m_session.takenUp()})
        ds->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange, qdb::Field *) { updateActions(); });
    // A field's value change is skipped here. Every other kind of header change sets the amount
    // display formats again, and setAmountMasks touches only datasets that are active at that
    // moment.
    header().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            setAmountMasks();
    });
    watchForLeave(&header());

    // The currency and user lists feeding the two lookup boxes are limited to main_comp and
    // sorted. Opening them goes through openOrReport, and the constructor goes on whatever that
    // reports.
    m_currencies.setSql(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"));
    m_currencies.setParams({main_comp});
    qui::openOrReport(m_currencies);
    m_currencyBox->setListSource(&m_currencies, QStringLiteral("cuery_no"), QStringLiteral("cuery_no"));
    m_users.setSql(QStringLiteral("select user_name from account where comp = ? order by user_name"));
    m_users.setParams({main_comp});
    qui::openOrReport(m_users);
    m_collectorBox->setListSource(&m_users, QStringLiteral("user_name"), QStringLiteral("user_name"));

    // The settlement handed over is shown, and the hand-over is used up.
    const QString handedOver = main_stock_no;
    main_stock_no.clear();
    // With an empty handed-over number, openList shows the last settlement of the list.
    m_session.openList(handedOver);
    if (!m_session.lastError().isEmpty())
        qui::showDataError(m_session.lastError());
    // With none of the side yet the window opens on a new one, for a user
    // who may add.
    if (header().isActive() && header().isEmpty() && rights().add)
        tell(m_session.addNew());
    // The masks and buttons are set last, after any new settlement addNew opened, so they cover
    // the rows that are shown at the end.
    setAmountMasks();
    updateActions();
}

// Binds a line edit to a header field. Read-only edits get a grey background, setting them apart
// from editable ones; they are used for the number, the save and lock stamps, and the totals.
qui::DBEdit *SettlementWindow::boundEdit(QWidget *parent, const char *name, const char *field, bool readOnly)
{
    auto *edit = new qui::DBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDataField(&header(), QLatin1String(field));
    if (readOnly) {
        edit->setReadOnly(true);
        qui::setBackground(edit, 0xC0C0C0);
    }
    return edit;
}

void SettlementWindow::buildHeader(QWidget *area)
{
    const bool payable = m_session.payable();
    m_dateField = new DateField(area);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_dateField->setDataField(&header(), QStringLiteral("acct_date"));
    m_dateField->calendarButton()->setText(QStringLiteral("日期"));
    // A date entered goes to setDate, which renumbers a new settlement; updateActions enables this
    // field only while the settlement is new.
    m_dateField->onDateEntered = [this](const QString &date, DateField::Entry) { tell(m_session.setDate(date)); };
    // The number is read-only: the session sets it from the date and by the save.
    m_numberEdit = boundEdit(area, "numberEdit", "acct_no", true);
    m_findButton = new QPushButton(QStringLiteral("瀏覽"), area);
    m_findButton->setObjectName(QStringLiteral("findButton"));
    connect(m_findButton, &QPushButton::clicked, this, [this] { findSettlement(); });

    m_partyField = new PartyField(m_session.partyType(), area);
    m_partyField->setObjectName(QStringLiteral("partyField"));
    m_partyField->setDataField(&header(), QStringLiteral("acct_ip"));
    // Only the picked party's number goes to setParty, which fills the names, contact and
    // collector itself. An unknown code comes back as a refusal shown by tell.
    m_partyField->onPartyChosen = [this](const PickedParty &party) { tell(m_session.setParty(party.number)); };

    m_sideBox = new qui::DBComboBox(area);
    m_sideBox->setObjectName(QStringLiteral("sideBox"));
    m_sideBox->addItems({QStringLiteral("應收"), QStringLiteral("應付")});
    m_sideBox->setDataField(&header(), QStringLiteral("acct_type"));
    // The side is fixed when the window is built, so the box only shows it.
    m_sideBox->setEnabled(false);
    m_currencyBox = new qui::DBLookupComboBox(area);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    m_currencyBox->setDataField(&header(), QStringLiteral("acct_cuery"));
    // QComboBox::activated fires only on a user's choice, so showing a stored settlement's
    // currency does not call setCurrency.
    connect(m_currencyBox, &QComboBox::activated, this,
            [this] { tell(m_session.setCurrency(m_currencyBox->currentKey())); });
    m_rateEdit = boundEdit(area, "rateEdit", "acct_cuery1", false);
    m_cashEdit = boundEdit(area, "cashEdit", "acct_cash", false);
    m_otherEdit = boundEdit(area, "otherEdit", "acct_other", false);
    m_collectorBox = new qui::DBLookupComboBox(area);
    m_collectorBox->setObjectName(QStringLiteral("collectorBox"));
    m_collectorBox->setDataField(&header(), QStringLiteral("acct_sale"));

    auto *grid = new QGridLayout(area);
    auto label = [area](const QString &text) { return new QLabel(text, area); };
    int column = 0;
    // put places a widget at the shared column and advances it by the span, so each row resets
    // column to 0. In row 1, for example, the label takes column 0, the party field columns 1–2,
    // the next label column 3 and the contact edit column 4.
    auto put = [&](int row, QWidget *w, int span = 1) {
        grid->addWidget(w, row, column, 1, span);
        column += span;
    };
    put(0, label(QStringLiteral("日期")));
    put(0, m_dateField);
    put(0, label(QStringLiteral("單號")));
    put(0, m_numberEdit);
    put(0, m_findButton);
    put(0, label(QStringLiteral("登錄人")));
    put(0, boundEdit(area, "savedByEdit", "acct_save", true));
    put(0, boundEdit(area, "savedOnEdit", "acct_savetime", true));
    put(0, label(QStringLiteral("覆核人")));
    put(0, boundEdit(area, "lockedByEdit", "acct_lock", true));
    put(0, boundEdit(area, "lockedOnEdit", "acct_locktime", true));
    column = 0;
    put(1, label(payable ? QStringLiteral("廠商編號") : QStringLiteral("客戶編號")));
    put(1, m_partyField, 2);
    put(1, label(QStringLiteral("聯絡人")));
    put(1, boundEdit(area, "contactEdit", "acct_att", false));
    put(1, label(payable ? QStringLiteral("廠商名稱") : QStringLiteral("客戶名稱")));
    put(1, boundEdit(area, "nameEdit", "acct_name", false), 3);
    column = 0;
    put(2, label(QStringLiteral("類別")));
    put(2, m_sideBox);
    put(2, label(QStringLiteral("幣別")));
    put(2, m_currencyBox);
    put(2, m_rateEdit);
    put(2, label(QStringLiteral("現金")));
    put(2, m_cashEdit);
    put(2, label(QStringLiteral("支票")));
    put(2, boundEdit(area, "chequesEdit", "acct_checknum", true));
    put(2, label(QStringLiteral("匯款")));
    put(2, boundEdit(area, "remittancesEdit", "acct_bank", true));
    column = 0;
    put(3, label(QStringLiteral("收款人")));
    put(3, m_collectorBox);
    put(3, label(QStringLiteral("折抵")));
    put(3, m_otherEdit);
    put(3, label(payable ? QStringLiteral("溢付") : QStringLiteral("溢收")));
    put(3, boundEdit(area, "overPaidEdit", "acct_over", true));
    put(3, label(payable ? QStringLiteral("取用溢付") : QStringLiteral("取用溢收")));
    put(3, boundEdit(area, "takenUpEdit", "acct_tover", true));
}

void SettlementWindow::buildTotals(QWidget *area)
{
    // A bold, coloured read-only edit for each of the three headline figures in the totals bar.
    auto figure = [this, area](const char *name, const char *field) {
        qui::DBEdit *edit = boundEdit(area, name, field, true);
        QFont font = qui::mingFont(16);
        font.setBold(true);
        edit->setFont(font);
        edit->setStyleSheet(QStringLiteral("color: yellow; background: blue"));
        return edit;
    };
    // The open total and its label are visible only for a new settlement (updateActions).
    m_openTotalLabel = new QLabel(QStringLiteral("未結帳款"), area);
    m_openTotalEdit = figure("openTotalEdit", "acct_ar");
    m_moneyEdit = figure("moneyEdit", "acct_money");
    m_allocatedEdit = figure("allocatedEdit", "acct_re");
    m_allocateButton = new QPushButton(QStringLiteral("結帳"), area);
    m_allocateButton->setObjectName(QStringLiteral("allocateButton"));
    connect(m_allocateButton, &QPushButton::clicked, this, [this] { allocate(); });
    auto *row = new QHBoxLayout(area);
    row->addWidget(m_openTotalLabel);
    row->addWidget(m_openTotalEdit);
    row->addWidget(new QLabel(QStringLiteral("本次結帳金額"), area));
    row->addWidget(m_moneyEdit);
    row->addWidget(m_allocateButton);
    row->addWidget(new QLabel(QStringLiteral("本次沖帳金額"), area));
    row->addWidget(m_allocatedEdit);
}

void SettlementWindow::buildPages()
{
    const bool payable = m_session.payable();
    // Each grid gets its columns before its dataset.
    auto makeGrid = [](QWidget *parent, const char *name, qdb::Dataset *ds,
                       const std::vector<qui::GridColumn> &columns) {
        auto *list = new StripedGrid(parent);
        list->setObjectName(QLatin1String(name));
        list->grid()->setColumns(columns);
        list->grid()->setDataset(ds);
        return list;
    };

    auto *documentsPage = new QWidget(m_pages);
    documentsPage->setObjectName(QStringLiteral("documentsPage"));
    m_loadDates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, documentsPage);
    m_fromMonth = new qui::MaskEdit(MonthMask, documentsPage);
    m_fromMonth->setObjectName(QStringLiteral("fromMonthEdit"));
    m_toMonth = new qui::MaskEdit(MonthMask, documentsPage);
    m_toMonth->setObjectName(QStringLiteral("toMonthEdit"));
    m_loadButton = new QPushButton(QStringLiteral("載入未結款"), documentsPage);
    m_loadButton->setObjectName(QStringLiteral("loadButton"));
    m_removeLineButton = new QPushButton(QStringLiteral("刪除明細"), documentsPage);
    m_removeLineButton->setObjectName(QStringLiteral("removeLineButton"));
    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadDocuments(); });
    connect(m_removeLineButton, &QPushButton::clicked, this, [this] { removeLine(); });
    m_documentGrid = makeGrid(documentsPage, "documentGrid", &documents(),
                              {{QStringLiteral("stock_type"), QStringLiteral("單別"), 78},
                               {QStringLiteral("stock_date"), QStringLiteral("日期"), 90},
                               {QStringLiteral("stock_ip"), QStringLiteral("客戶編號"), 106},
                               {QStringLiteral("stock_no"), QStringLiteral("單號"), 96},
                               {QStringLiteral("stock_cash"), QStringLiteral("幣別"), 40},
                               {QStringLiteral("stock_cash1"), QStringLiteral("匯率"), 60},
                               {QStringLiteral("stock_acct"), QStringLiteral("應收帳款"), 80},
                               {QStringLiteral("stock_ar"), QStringLiteral("未結金額"), 77},
                               {QStringLiteral("stock_re"), QStringLiteral("已結金額"), 78}});
    auto *filters = new QHBoxLayout;
    m_loadDates->addTo(filters, QStringLiteral("期間從"), documentsPage);
    filters->addWidget(new QLabel(QStringLiteral("帳款月份"), documentsPage));
    filters->addWidget(m_fromMonth);
    filters->addWidget(new QLabel(QStringLiteral("到"), documentsPage));
    filters->addWidget(m_toMonth);
    filters->addWidget(m_loadButton);
    filters->addWidget(m_removeLineButton);
    filters->addStretch(1);
    auto *documentsLayout = new QVBoxLayout(documentsPage);
    documentsLayout->addLayout(filters);
    documentsLayout->addWidget(m_documentGrid, 1);
    m_pages->addTab(documentsPage, QStringLiteral("沖帳明細"));

    // Cheques and remittances: rows entered in the grids and by the buttons;
    // Enter in an amount recomputes the totals.
    auto *moneyPage = new QWidget(m_pages);
    moneyPage->setObjectName(QStringLiteral("moneyPage"));
    // Each connection is made in the owner's context, so it ends when the window goes. The action
    // is a lambda calling the window's own slot.
    auto button = [](QWidget *parent, const char *name, const QString &caption, auto &&action, QWidget *owner) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, owner, action);
        return b;
    };
    m_addChequeButton = button(
        moneyPage, "addChequeButton", QStringLiteral("新增支票"), [this] { addCheque(); }, this);
    m_removeChequeButton = button(
        moneyPage, "removeChequeButton", QStringLiteral("刪除支票"), [this] { removeCheque(); }, this);
    m_draweeBankButton = button(
        moneyPage, "draweeBankButton", QStringLiteral("票面銀行"), [this] { setDraweeBanks(); }, this);
    // The drawee-bank button is shown only on the payable side.
    m_draweeBankButton->setVisible(payable);
    m_printChequeButton = button(
        moneyPage, "printChequeButton", QStringLiteral("列印支票"), [this] { printCheque(); }, this);
    m_addRemittanceButton = button(
        moneyPage, "addRemittanceButton", QStringLiteral("新增匯款"), [this] { addRemittance(); }, this);
    m_removeRemittanceButton = button(
        moneyPage, "removeRemittanceButton", QStringLiteral("刪除匯款"), [this] { removeRemittance(); }, this);
    m_bankButton = button(
        moneyPage, "bankButton", QStringLiteral("往來銀行"), [this] { pickBank(); }, this);
    // Both date columns show an edit button; the loop below makes that button open the month
    // calendar on the column's field.
    qui::GridColumn chequeDate(QStringLiteral("acct_checkdate"), QStringLiteral("到期日期"), 84);
    chequeDate.button = true;
    qui::GridColumn remittanceDate(QStringLiteral("acct_bankdate"), QStringLiteral("匯款日期"), 84);
    remittanceDate.button = true;
    m_chequeGrid = makeGrid(moneyPage, "chequeGrid", &m_session.cheques(),
                            {chequeDate,
                             {QStringLiteral("acct_checkno"), QStringLiteral("票號"), 96},
                             {QStringLiteral("acct_checknum"), QStringLiteral("金額"), 88},
                             {QStringLiteral("acct_checkmeno"), QStringLiteral("備註"), 200}});
    m_remittanceGrid = makeGrid(moneyPage, "remittanceGrid", &m_session.remittances(),
                                {remittanceDate,
                                 {QStringLiteral("acct_bankno"), QStringLiteral("銀行"), 96},
                                 {QStringLiteral("acct_banknum"), QStringLiteral("金額"), 88},
                                 {QStringLiteral("acct_acctno"), QStringLiteral("會計科目"), 100},
                                 {QStringLiteral("acct_bankmeno"), QStringLiteral("備註"), 200}});
    // The field name is captured by value as a QString, so each grid's handler keeps its own
    // column name.
    for (const auto &[list, date] :
         {std::pair{m_chequeGrid, "acct_checkdate"}, std::pair{m_remittanceGrid, "acct_bankdate"}}) {
        qui::DBGrid *g = list->grid();
        const QString field = QLatin1String(date);
        g->onEditButtonClick = [this, g, field](int) { showDateCalendar(g, field); };
    }
    auto *chequeTools = new QHBoxLayout;
    for (QWidget *w : {m_addChequeButton, m_removeChequeButton, m_draweeBankButton, m_printChequeButton})
        chequeTools->addWidget(w);
    chequeTools->addStretch(1);
    auto *remittanceTools = new QHBoxLayout;
    for (QWidget *w : {m_addRemittanceButton, m_removeRemittanceButton, m_bankButton})
        remittanceTools->addWidget(w);
    remittanceTools->addStretch(1);
    auto *moneyLayout = new QGridLayout(moneyPage);
    moneyLayout->addLayout(chequeTools, 0, 0);
    moneyLayout->addLayout(remittanceTools, 0, 1);
    moneyLayout->addWidget(m_chequeGrid, 1, 0);
    moneyLayout->addWidget(m_remittanceGrid, 1, 1);
    m_pages->addTab(moneyPage, payable ? QStringLiteral("付款明細") : QStringLiteral("收款明細"));

    // New over-payments typed in; advance money taken up only through the
    // picker, its amount lowered by hand.
    auto *overPage = new QWidget(m_pages);
    overPage->setObjectName(QStringLiteral("overPage"));
    m_addOverPaymentButton = button(
        overPage, "addOverPaymentButton", QStringLiteral("新增"), [this] { addOverPayment(); }, this);
    m_removeOverPaymentButton = button(
        overPage, "removeOverPaymentButton", QStringLiteral("刪除"), [this] { removeOverPayment(); }, this);
    m_takeUpButton = button(
        overPage, "takeUpButton", QStringLiteral("取用溢收款金額"), [this] { takeUpAdvanceMoney(); }, this);
    m_removeTakenUpButton = button(
        overPage, "removeTakenUpButton", QStringLiteral("刪除"), [this] { removeTakenUp(); }, this);
    // The date column is read-only and shared by both advance-money grids. The reference column is
    // read-only only in the taken-up grid, while the new over-payment grid lets rec_no be typed.
    qui::GridColumn overDate(QStringLiteral("acct_date"), QStringLiteral("日期"), 84);
    overDate.readOnly = true;
    qui::GridColumn takenReference(QStringLiteral("rec_no"), QStringLiteral("單號"), 96);
    takenReference.readOnly = true;
    m_overPaidGrid = makeGrid(overPage, "overPaidGrid", &m_session.overPaid(),
                              {overDate,
                               {QStringLiteral("rec_no"), QStringLiteral("單號"), 96},
                               {QStringLiteral("acct_over"), QStringLiteral("金額"), 88},
                               {QStringLiteral("acct_memo"), QStringLiteral("備註"), 200}});
    m_takenUpGrid = makeGrid(overPage, "takenUpGrid", &m_session.takenUp(),
                             {overDate,
                              takenReference,
                              {QStringLiteral("acct_tover"), QStringLiteral("金額"), 88},
                              {QStringLiteral("acct_memo"), QStringLiteral("備註"), 200}});
    // Taken-up rows come only from the picker.
    m_takenUpGrid->grid()->setAutoAppend(false);
    auto *overTools = new QHBoxLayout;
    overTools->addWidget(new QLabel(payable ? QStringLiteral("累入溢付") : QStringLiteral("累入溢收"), overPage));
    overTools->addWidget(m_addOverPaymentButton);
    overTools->addWidget(m_removeOverPaymentButton);
    overTools->addStretch(1);
    auto *takenTools = new QHBoxLayout;
    takenTools->addWidget(new QLabel(payable ? QStringLiteral("取用溢付") : QStringLiteral("取用溢收"), overPage));
    takenTools->addWidget(m_takeUpButton);
    takenTools->addWidget(m_removeTakenUpButton);
    takenTools->addStretch(1);
    auto *overLayout = new QGridLayout(overPage);
    overLayout->addLayout(overTools, 0, 0);
    overLayout->addLayout(takenTools, 0, 1);
    overLayout->addWidget(m_overPaidGrid, 1, 0);
    overLayout->addWidget(m_takenUpGrid, 1, 1);
    m_pages->addTab(overPage, payable ? QStringLiteral("溢付管理") : QStringLiteral("溢收管理"));

    // The amount column of each editable grid; Enter in that column recomputes the totals that
    // grid feeds.
    const std::pair<StripedGrid *, const char *> amountColumns[] = {{m_chequeGrid, "acct_checknum"},
                                                                    {m_remittanceGrid, "acct_banknum"},
                                                                    {m_overPaidGrid, "acct_over"},
                                                                    {m_takenUpGrid, "acct_tover"}};
    for (const auto &[list, amount] : amountColumns)
        addMoneyKeys(list->grid(), QLatin1String(amount));
}

// Enter moves to the next column, recomputing the totals first in the
// amount column; Down first drops the row's change not yet posted.
void SettlementWindow::addMoneyKeys(qui::DBGrid *grid, const QString &amountField)
{
    // The grid is made editable. onKeyPress returns true when it has handled the key itself and
    // false to let the grid go on.
    grid->setReadOnly(false);
    grid->onKeyPress = [this, grid, amountField](QKeyEvent *event) {
        qdb::Dataset *ds = grid->dataset();
        if (!ds || !ds->isActive())
            return false;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Totals are recomputed only when the selected column is this grid's amount. Cheques
            // and remittances go to totalChequesAndRemittances, and the two advance lists to
            // totalAdvanceMoney; both delete rows of amount 0 and update the settlement amount.
            if (qdb::Field *f = grid->columnField(grid->selectedColumn()); f && f->name() == amountField) {
                if (ds == &m_session.cheques() || ds == &m_session.remittances())
                    m_session.totalChequesAndRemittances();
                else
                    m_session.totalAdvanceMoney();
            }
            // Enter in any column moves to the next column and is consumed, so the grid's own
            // Enter handling does not run.
            grid->moveToNextColumn();
            updateActions();
            return true;
        }
        // After the cancel, false still lets the grid move down itself.
        if (event->key() == Qt::Key_Down && ds->isEditing())
            ds->cancel();
        return false;
    };
}

// Only active datasets are touched. Each amount field of the header, the documents and the four
// money lists gets main_amt_mask as its display format.
void SettlementWindow::setAmountMasks()
{
    if (header().isActive())
        for (const char *name : {"acct_money", "acct_cash", "acct_bank", "acct_checknum", "acct_other", "acct_ar",
                                 "acct_re", "acct_over", "acct_tover"})
            header().fieldByName(QLatin1String(name)).setDisplayFormat(main_amt_mask);
    if (documents().isActive())
        for (const char *name : {"stock_re", "stock_acct", "stock_ar"})
            documents().fieldByName(QLatin1String(name)).setDisplayFormat(main_amt_mask);
    const std::pair<qdb::Dataset *, const char *> amounts[] = {{&m_session.cheques(), "acct_checknum"},
                                                               {&m_session.remittances(), "acct_banknum"},
                                                               {&m_session.overPaid(), "acct_over"},
                                                               {&m_session.takenUp(), "acct_tover"}};
    for (const auto &[ds, name] : amounts)
        if (ds->isActive())
            ds->fieldByName(QLatin1String(name)).setDisplayFormat(main_amt_mask);
}

// A failure with an empty message stays silent. updateActions runs in every case, so each session
// call ends with fresh button states.
void SettlementWindow::tell(const quelt::Result &result)
{
    if (!result && !result.message().isEmpty())
        qui::showDataError(result.message());
    updateActions();
}

// ---------------------------------------------------------------- settlements

bool SettlementWindow::showNumber(const QString &number)
{
    // Any error from reading the list is shown, whether or not the number was found.
    const bool found = m_session.showNumber(number);
    if (!m_session.lastError().isEmpty())
        qui::showDataError(m_session.lastError());
    updateActions();
    return found;
}

void SettlementWindow::findSettlement()
{
    // A cancelled search changes nothing.
    if (const std::optional<QString> number = SettlementSearchDialog::pick(this, m_session.side()))
        showNumber(*number);
}

void SettlementWindow::reload()
{
    // The number is read before dropUnsavedWork, and if that returns false the settlement is not
    // read again.
    const QString shown = m_session.number();
    if (!dropUnsavedWork())
        return;
    showNumber(shown);
}

void SettlementWindow::addRecord()
{
    tell(m_session.addNew());
}

void SettlementWindow::previousRecord()
{
    // The window's arrows move one row in the list; updateActions disables them at either end.
    m_session.browse(false);
    updateActions();
}

void SettlementWindow::nextRecord()
{
    m_session.browse(true);
    updateActions();
}

void SettlementWindow::cancelEdits()
{
    m_session.cancel();
    updateActions();
}

void SettlementWindow::save()
{
    const quelt::SettlementSession::Saved saved = m_session.save();
    // The clash notice comes only after a successful save that had to take another number, because
    // a number stored meanwhile gave the next free one. It appears before tell updates the
    // buttons.
    if (saved.result && saved.renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    tell(saved.result);
}

void SettlementWindow::deleteRecord()
{
    // Nothing happens without a settlement, or for a new or approved one; updateActions already
    // disables the delete button in those cases.
    if (!m_session.hasSettlement() || m_session.isNew() || m_session.isApproved())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    // A settlement turned into a voucher asks again; the voucher stays.
    if (!header().fieldByName(QStringLiteral("finc_no")).asString().isEmpty()
        && !qui::confirm(QStringLiteral("已經拋轉傳票確定刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Warning))
        return;
    // The session holds the settlement and checks it against what was shown, then shows a
    // neighbour when the delete succeeds.
    tell(m_session.remove());
}

void SettlementWindow::approve()
{
    tell(m_session.approve());
}

void SettlementWindow::withdrawApproval()
{
    tell(m_session.withdrawApproval());
}

// ---------------------------------------------------------------- documents

void SettlementWindow::loadDocuments()
{
    // Both date edits commit first, so dateFrom and dateTo read what is typed in them.
    m_loadDates->from()->commit();
    m_loadDates->to()->commit();
    // The range is built as the two dates, then the two account months; a blank month edit gives
    // an empty string.
    tell(
        m_session.load({m_loadDates->dateFrom(), m_loadDates->dateTo(), monthText(m_fromMonth), monthText(m_toMonth)}));
}

void SettlementWindow::removeLine()
{
    m_session.removeLine();
    updateActions();
}

void SettlementWindow::allocate()
{
    tell(m_session.allocate());
}

// ---------------------------------------------------------------- cheques, remittances, advance money

void SettlementWindow::addCheque()
{
    m_session.addCheque();
    updateActions();
}

void SettlementWindow::removeCheque()
{
    m_session.removeCheque();
    updateActions();
}

void SettlementWindow::addRemittance()
{
    m_session.addRemittance();
    updateActions();
}

void SettlementWindow::removeRemittance()
{
    m_session.removeRemittance();
    updateActions();
}

void SettlementWindow::pickBank()
{
    // A cancelled bank pick leaves the remittances alone but still refreshes the buttons.
    if (const std::optional<BankAccount> bank = BankAccountPicker::pick(this))
        m_session.takeBank(bank->number, bank->ledgerAccount, bank->name);
    updateActions();
}

void SettlementWindow::setDraweeBanks()
{
    // The drawee-bank dialog gets the settlement's number and side; it opens for any settlement
    // shown, including a new one.
    if (m_session.hasSettlement())
        SettlementChequeBankDialog::run(this, m_session.number(), m_session.side());
}

void SettlementWindow::printCheque()
{
    // Without cheques currentCheque gives none and no print dialog opens.
    if (const auto cheque = m_session.currentCheque())
        ChequePrintDialog::run(this, cheque->payee, cheque->amount, cheque->date);
}

void SettlementWindow::addOverPayment()
{
    m_session.addOverPayment();
    updateActions();
}

void SettlementWindow::removeOverPayment()
{
    m_session.removeOverPayment();
    updateActions();
}

void SettlementWindow::removeTakenUp()
{
    m_session.removeTakenUp();
    updateActions();
}

void SettlementWindow::takeUpAdvanceMoney()
{
    if (!m_session.hasSettlement())
        return;
    // The picker is limited to the header's party, party type and currency; whatever list it
    // returns goes to takeUp, which adds one row per reference.
    m_session.takeUp(AdvanceMoneyPicker::pick(this, header().fieldByName(QStringLiteral("acct_ip")).asString(),
                                              m_session.partyType(),
                                              header().fieldByName(QStringLiteral("acct_cuery")).asString()));
    updateActions();
}

void SettlementWindow::showDateCalendar(qui::DBGrid *grid, const QString &field)
{
    qdb::Dataset *rows = grid->dataset();
    // No calendar opens over an empty or closed list. Otherwise the rows and field are kept for
    // onDateChosen, and the current value is parsed as yyyy/MM/dd to set the calendar's starting
    // date.
    if (!rows || !rows->isActive() || rows->isEmpty())
        return;
    m_calendarRows = rows;
    m_calendarField = field;
    m_calendar->showBeside(grid, QDate::fromString(rows->fieldByName(field).asString(), QStringLiteral("yyyy/MM/dd")));
}

// ---------------------------------------------------------------- state

bool SettlementWindow::hasUnsavedChanges() const
{
    // Unsaved work is whatever the session reports as pending in any of its datasets.
    return m_session.hasPendingWork();
}

void SettlementWindow::updateActions()
{
    RecordToolbar *t = toolbar();
    const quelt::Rights &r = rights();
    const bool any = m_session.hasSettlement();
    const bool isNew = m_session.isNew();
    const bool approved = m_session.isApproved();
    const bool pending = m_session.hasPendingWork();
    // "Browsing" means a settlement is shown and nothing is pending; navigation, approval and
    // withdrawal need it. recNo counts from 1, so on row 1 of 3 previous is off and next is on.
    // The print and search buttons stay off in this window.
    const bool browsing = any && !pending;
    const qdb::Dataset &list = m_session.header();
    t->printButton()->setEnabled(false);
    t->searchButton()->setEnabled(false);
    t->previousButton()->setEnabled(browsing && list.recNo() > 1);
    t->nextButton()->setEnabled(browsing && list.recNo() < list.recordCount());
    t->addButton()->setEnabled(!isNew && r.add);
    t->deleteButton()->setEnabled(any && !isNew && r.remove && !approved);
    // Save is offered through offersSave, from whether the settlement is new and from pending work
    // on one not approved.
    t->saveButton()->setEnabled(offersSave(isNew, pending && !approved));
    t->cancelButton()->setEnabled(pending);
    t->approveButton()->setEnabled(browsing && !approved && r.approve);
    t->withdrawButton()->setEnabled(browsing && approved && r.approve);
    // Load, remove-line and allocate stay enabled only while the settlement is new and acct_re is
    // still null.
    const bool tools = m_session.allocationOpen();
    for (QWidget *w : {static_cast<QWidget *>(m_loadButton), static_cast<QWidget *>(m_removeLineButton),
                       static_cast<QWidget *>(m_allocateButton)})
        w->setEnabled(tools);
    // Date and party can change only on a new settlement, and the find button works only when none
    // is being entered.
    m_dateField->setEnabled(isNew);
    m_partyField->setEnabled(isNew);
    m_findButton->setEnabled(!isNew);
    m_openTotalLabel->setVisible(isNew);
    m_openTotalEdit->setVisible(isNew);
}
