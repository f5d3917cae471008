/*
 * The editor for the consignment documents, and the base of ConsignmentReturnWindow, registered
 * once per kind of its family and built as a header, line, not-returned and remarks pages and a
 * footer. Text typed into the party code, the rate and the line cells reaches typePartyCode,
 * typeRate and typeLineValue, which run the shared rules on a LineValues copy and write it back to
 * the lines dataset only when nothing is refused. Several members carry state between calls:
 * m_rate is the rate the line prices are based on, m_partyLevel prices new products,
 * m_askColourSize decides whether a typed product asks colour and size, and m_busy keeps the
 * component panel still while the session rewrites lines. documentShown must run before editing,
 * because it installs the field hooks and resets the remembered rate and party level for the shown
 * document.
 */
#include "stock/consignmentwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/documenttotals.h"
#include "common/docdataset.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documentcopypicker.h"
#include "documents/documenteditor.h"
#include "documents/posting.h"
#include "master/partyfield.h"
#include "master/pickedrows.h"
#include "master/warehousebox.h"
#include "printing/documentprintdialog.h"
#include "lookups/linehistorydialog.h"
#include "printing/sizesheetdialog.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/placeholder.h"
#include "shell/recordtoolbar.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per kind: "bstock" and "bstock_1".
const bool registeredConsignmentKinds = [] {
    // Runs during static initialization: each kind of the Consignment family is entered under its
    // own form name, and every entry builds the same class, which picks its kind from that name.
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Consignment)) {
        const QString name = kind->formName;
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<ConsignmentWindow>(owner, name);
        });
    }
    return true;
}();

// True for the direction whose captions speak of purchases (進貨) rather than sales (銷貨); buttons
// and columns choose their wording by it.
bool consignedIn(const quelt::DocKind &kind)
{
    return kind.word == quelt::kind::consignIn;
}

} // namespace

// The price rule is fixed here from the kind resolved for the form name and is used for every
// product entered later.
ConsignmentWindow::ConsignmentWindow(QWidget *owner, const QString &formName)
    : StockDocumentWindow(owner, formName, quelt::kindForWindow(formName, main_stock_type)),
      m_priceRule(quelt::PriceRule::forKind(kind()))
{
    Q_UNUSED(registeredConsignmentKinds);
}

// Each toolbar button of the pages calls the given member through a pointer-to-member, so the
// buttons need no slot of their own; the object name lets them be found by name.
QPushButton *ConsignmentWindow::makeButton(const QString &caption, const char *name,
                                           void (ConsignmentWindow::*action)())
{
    auto *b = new QPushButton(caption, client());
    b->setObjectName(QLatin1String(name));
    QObject::connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return b;
}

// ---------------------------------------------------------------- layout

void ConsignmentWindow::buildEditor()
{
    // The subclass tools are added after the shared header so that, for example, the return window
    // can place its transfer-in button in a cell the header leaves free.
    QGridLayout *grid = makeStockHeader(QStringLiteral("日期"), QStringLiteral("單號"), QStringLiteral("倉庫"));
    buildHeader(grid);
    addHeaderTools(grid);
    buildLinePage();
    // Only consignment kinds get the not-returned page, so its table and buttons stay null on a
    // return and every use of them checks first.
    if (kind().isConsignmentKind())
        buildNotReturnedPage();
    buildRemarksPage();
    buildFooter();
}

void ConsignmentWindow::buildHeader(QGridLayout *grid)
{
    QWidget *area = headerArea();
    // Every header edit is bound to the named header field and placed in the header area.
    auto edit = [this, area](const char *field, const char *name) { return headerEdit(area, field, name); };
    grid->addWidget(label(kind().partyCaption), 2, 0);
    grid->addWidget(partyField(), 2, 1);
    grid->addWidget(label(QStringLiteral("名稱")), 2, 2);
    grid->addWidget(edit("stock_name", "nameEdit"), 2, 3, 1, 2);
    grid->addWidget(label(QStringLiteral("連絡人")), 2, 5);
    grid->addWidget(edit("stock_att", "contactEdit"), 2, 6, 1, 2);
    grid->addWidget(label(kind().addressCaption), 3, 0);
    grid->addWidget(edit("stock_add", "addressEdit"), 3, 1, 1, 4);
    // The "..." button composes the postal address into stock_add; the delivery address below has
    // its own button for stock_add1.
    QPushButton *addressWizard = new QPushButton(QStringLiteral("..."), area);
    addressWizard->setObjectName(QStringLiteral("addressWizardButton"));
    QObject::connect(addressWizard, &QPushButton::clicked, this,
                     [this] { composeAddress(QStringLiteral("stock_add")); });
    grid->addWidget(addressWizard, 3, 5);
    grid->addWidget(label(QStringLiteral("電話1")), 3, 6);
    grid->addWidget(edit("stock_tel1", "phoneEdit"), 3, 7);
    grid->addWidget(label(QStringLiteral("送貨地址")), 4, 0);
    grid->addWidget(edit("stock_add1", "deliveryAddressEdit"), 4, 1, 1, 4);
    QPushButton *deliveryWizard = new QPushButton(QStringLiteral("..."), area);
    deliveryWizard->setObjectName(QStringLiteral("deliveryAddressWizardButton"));
    QObject::connect(deliveryWizard, &QPushButton::clicked, this,
                     [this] { composeAddress(QStringLiteral("stock_add1")); });
    grid->addWidget(deliveryWizard, 4, 5);
    grid->addWidget(label(QStringLiteral("手機")), 4, 6);
    grid->addWidget(edit("stock_mobile", "mobileEdit"), 4, 7);
    grid->addWidget(label(QStringLiteral("稅別")), 1, 2);
    grid->addWidget(taxKindBox(), 1, 3);
    grid->addWidget(label(QStringLiteral("幣別")), 5, 0);
    grid->addWidget(currencyBox(), 5, 1);
    grid->addWidget(label(QStringLiteral("匯率")), 5, 2);
    // The rate edit is kept as a member, unlike the other header edits.
    m_rateEdit = edit("stock_cash1", "rateEdit");
    grid->addWidget(m_rateEdit, 5, 3);
    grid->addWidget(label(kind().salespersonCaption), 5, 4);
    grid->addWidget(salespersonBox(), 5, 5);
    grid->addWidget(label(QStringLiteral("稅率")), 5, 6);
    grid->addWidget(taxRateEdit(), 5, 7);
}

void ConsignmentWindow::buildLinePage()
{
    auto *page = new QWidget(pages());
    auto *layout = new QVBoxLayout(page);
    // Buttons that a kind does not have stay null and are skipped by the loop below, so the row
    // closes up without gaps.
    auto *buttons = new QHBoxLayout;
    // The returns neither copy nor keep sold quantities.
    if (kind().documentCopy)
        m_copyButton = makeButton(QStringLiteral("單據拷貝"), "copyButton", &ConsignmentWindow::copyLines);
    if (kind().isConsignmentKind()) {
        m_mergeButton = makeButton(QStringLiteral("數量加總"), "mergeButton", &ConsignmentWindow::mergeLines);
        m_recountButton = makeButton(consignedIn(kind()) ? QStringLiteral("統計進貨") : QStringLiteral("統計銷貨"),
                                     "recountButton", &ConsignmentWindow::recountSoldQuantities);
    }
    m_transactionsButton =
        makeButton(QStringLiteral("交易查詢"), "transactionsButton", &ConsignmentWindow::showTransactions);
    m_pictureButton = makeButton(QStringLiteral("產品圖片"), "pictureButton", &ConsignmentWindow::showProductPicture);
    for (QPushButton *b :
         {m_copyButton, pickProductsButton(), removeLineButton(), colourSizeButton(), m_mergeButton, m_recountButton,
          componentsButton(), stockLookupButton(), m_transactionsButton, m_pictureButton})
        if (b)
            buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(linePanel(), 1);
    gridRow->addWidget(componentPanel());
    layout->addLayout(gridRow, 1);
    pages()->addTab(page, QStringLiteral("明細"));

    lineGrid()->setReadOnly(false);
    lineGrid()->setColumns(lineColumns());
    // Enter moves to the next column and recomputes the totals, so the footer follows every typed
    // cell.
    stepToNextColumnOnEnter([this] { recomputeTotals(); });
    // The component list follows the current line.
    lines().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        // Components follow only a scroll or an open, and not while a merge or recount has set
        // busy or the controls are disabled, so a bulk rewrite of lines does not refresh the panel
        // at each row.
        if ((change == qdb::DatasetChange::Scrolled || change == qdb::DatasetChange::Opened) && !busy()
            && !lines().controlsDisabled())
            followLineComponents();
    });
}

void ConsignmentWindow::buildNotReturnedPage()
{
    auto *page = new QWidget(pages());
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    m_notReturnedButton = makeButton(QStringLiteral("查詢"), "notReturnedButton", &ConsignmentWindow::showNotReturned);
    m_notReturnedDetailButton =
        makeButton(consignedIn(kind()) ? QStringLiteral("進貨明細查詢") : QStringLiteral("出貨明細查詢"),
                   "notReturnedDetailButton", &ConsignmentWindow::showNotReturnedDetail);
    buttons->addWidget(m_notReturnedButton);
    buttons->addWidget(m_notReturnedDetailButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Four read-only columns with single-row selection, since the detail query reads only the
    // current row's product.
    m_notReturnedTable = new QTableWidget(0, 4, page);
    m_notReturnedTable->setObjectName(QStringLiteral("notReturnedTable"));
    m_notReturnedTable->setHorizontalHeaderLabels(
        {QStringLiteral("產品編號"), QStringLiteral("顏色"), QStringLiteral("尺寸"), QStringLiteral("未還數量")});
    m_notReturnedTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_notReturnedTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_notReturnedTable->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_notReturnedTable, 1);
    pages()->addTab(page, QStringLiteral("未還統計"));
}

void ConsignmentWindow::buildRemarksPage()
{
    auto *page = new QWidget(pages());
    auto *grid = new QGridLayout(page);
    // Three rows of remarks, bound to stock_memo1 to stock_memo3 and named memo1Edit to memo3Edit;
    // only the first row carries the caption.
    for (int i = 0; i < 3; ++i) {
        const QByteArray field = "stock_memo" + QByteArray::number(i + 1);
        const QByteArray name = "memo" + QByteArray::number(i + 1) + "Edit";
        grid->addWidget(new QLabel(i == 0 ? QStringLiteral("備註") : QString(), page), i, 0);
        grid->addWidget(headerEdit(page, field.constData(), name.constData()), i, 1, 1, 5);
    }
    addHeaderField(grid, 3, 0, QStringLiteral("統編"), "stock_invname", "taxNumberEdit");
    addHeaderField(grid, 3, 2, QStringLiteral("發票號碼"), "stock_ivno", "invoiceNumberEdit");
    addHeaderField(grid, 3, 4, QStringLiteral("發票抬頭"), "stock_title", "invoiceTitleEdit");
    addHeaderField(grid, 4, 0, QStringLiteral("發票日期"), "stock_invdate", "invoiceDateEdit");
    grid->addWidget(makeCalendarButton(page, "invoiceDateButton", "stock_invdate"), 4, 2);
    // The account month cannot be typed and is set only through its calendar button.
    addHeaderField(grid, 4, 3, QStringLiteral("帳款月份"), "stock_acctmon", "accountMonthEdit")->setReadOnly(true);
    grid->addWidget(makeCalendarButton(page, "accountMonthButton", "stock_acctmon", true), 4, 5);
    grid->addWidget(new QLabel(QStringLiteral("收款方式"), page), 5, 0);
    grid->addWidget(makePaymentMethodBox(page), 5, 1);
    addHeaderField(grid, 6, 0, QStringLiteral("貨運行"), "stock_express", "carrierEdit");
    QPushButton *carrier = new QPushButton(QStringLiteral("選取"), page);
    carrier->setObjectName(QStringLiteral("carrierButton"));
    QObject::connect(carrier, &QPushButton::clicked, this, [this] { chooseCarrier(); });
    grid->addWidget(carrier, 6, 2);
    addHeaderField(grid, 6, 3, QStringLiteral("電話"), "stock_extel", "carrierPhoneEdit");
    addHeaderField(grid, 7, 0, QStringLiteral("聯絡人"), "stock_exatt", "carrierContactEdit");
    addHeaderField(grid, 7, 2, QStringLiteral("件數"), "stock_exps", "packagesEdit");
    grid->setRowStretch(8, 1);
    pages()->addTab(page, QStringLiteral("備註"));
}

void ConsignmentWindow::buildFooter()
{
    auto *row = new QHBoxLayout(footerArea());
    auto amount = [this, row](const char *caption, const char *field, const char *name) {
        return quelt::editor::addAmountEdit(footerArea(), row, header(), caption, field, name);
    };
    amount("金額小計", "stock_sum", "sumEdit");
    amount("營業稅", "stock_text", "taxEdit");
    // Of the footer amounts only the additions may be typed; the subtotal, tax and total stay
    // read-only.
    m_additionsEdit = amount("加扣款", "stock_option", "additionsEdit");
    m_additionsEdit->setReadOnly(false);
    amount("總計", "stock_total", "totalEdit");
}

std::vector<qui::GridColumn> ConsignmentWindow::lineColumns() const
{
    // Both helpers take the column by value and return a changed copy, so the list below stays a
    // single expression.
    auto readOnly = [](qui::GridColumn c) {
        c.readOnly = true;
        return c;
    };
    auto picked = [](qui::GridColumn c) {
        c.button = true;
        return c;
    };
    const bool in = consignedIn(kind());
    // A return shows no sold quantity, and its source may be typed.
    const bool returned = kind().isConsignmentReturn();
    // A return is titled 歸還數量 whatever its direction; otherwise the direction chooses between 託售數量
    // and 寄賣數量.
    const QString quantityTitle = returned ? QStringLiteral("歸還數量")
                                  : in     ? QStringLiteral("託售數量")
                                           : QStringLiteral("寄賣數量");
    // The source type and number are editable only on a return and read-only on every other kind.
    auto source = [returned, readOnly](const qui::GridColumn &c) { return returned ? c : readOnly(c); };
    std::vector<qui::GridColumn> columns{
        readOnly({QStringLiteral("stock_sn"), QStringLiteral("序號"), 38}),
        picked({QStringLiteral("item_no"), QStringLiteral("產品編號"), 110}),
        picked({QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160}),
        {QStringLiteral("item_q"), quantityTitle, 60},
        readOnly({QStringLiteral("item_q2"), in ? QStringLiteral("進貨數量") : QStringLiteral("銷貨數量"), 60}),
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 80},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 80},
        readOnly({QStringLiteral("item_ps"), QStringLiteral("單位"), 40}),
        readOnly({QStringLiteral("item_p0"), QStringLiteral("訂價"), 70}),
        {QStringLiteral("item_dis"), QStringLiteral("折數"), 40},
        {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
        readOnly({QStringLiteral("item_s"), QStringLiteral("小計"), 80}),
        {QStringLiteral("stock_area"), QStringLiteral("儲位"), 60},
        readOnly({QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 60}),
        {QStringLiteral("item_memo"), QStringLiteral("備註"), 120},
        source({QStringLiteral("srec_type"), QStringLiteral("來源單別"), 60}),
        source({QStringLiteral("srec_no"), QStringLiteral("來源單號"), 100}),
    };
    // Index 4 is item_q2 only as long as the list above keeps that order; a column inserted before
    // it would make this erase drop the wrong one.
    if (returned)
        columns.erase(columns.begin() + 4); // item_q2
    return columns;
}

// ---------------------------------------------------------------- showing

void ConsignmentWindow::documentShown()
{
    // A new document has no party level until a party is chosen; a stored one takes it from
    // stock_cuslevel. The rate is remembered so that a later rate change can rescale the prices.
    StockDocumentWindow::documentShown();
    prepareFields();
    if (session().hasDocument()) {
        m_partyLevel = session().isNew() ? QString() : headerText("stock_cuslevel");
        m_rate = session().rate();
    }
    // Emptied for every shown document, so the table never keeps rows of another document.
    clearNotReturned();
}

void ConsignmentWindow::prepareFields()
{
    if (header().isActive()) {
        // A typed party code is trimmed and looked up; an unknown code returns false and leaves
        // the field's text unaccepted.
        header().fieldByName(QStringLiteral("stock_ip")).onSetText = [this](qdb::Field &, const QString &text) {
            return typePartyCode(text.trimmed());
        };
        prepareTotalsFields();
        header().fieldByName(QStringLiteral("stock_cash1")).onSetText = [this](qdb::Field &f, const QString &text) {
            return typeRate(f, text);
        };
        for (const char *amount : {"stock_sum", "stock_ms", "stock_option", "stock_total", "stock_text"})
            header().fieldByName(QLatin1String(amount)).setDisplayFormat(main_amt_mask);
    }
    // The line formats and the line entry routing are set only when the lines are open; the header
    // part above does not depend on them.
    if (!lines().isActive())
        return;
    routeLineEntry();
    for (const char *quantity : {"item_q", "item_q2", "stock_num"})
        lines().fieldByName(QLatin1String(quantity)).setDisplayFormat(main_qty_mask);
    for (const char *price : {"item_p", "item_p0"})
        lines().fieldByName(QLatin1String(price)).setDisplayFormat(main_price_mask);
    for (const char *amount : {"item_s", "item_ms"})
        lines().fieldByName(QLatin1String(amount)).setDisplayFormat(main_amt_mask);
}

void ConsignmentWindow::newDocumentStarted()
{
    // Cleared so that products on a new document are not priced at the previous party's level.
    m_partyLevel.clear();
}

void ConsignmentWindow::documentSaved()
{
    // The number can be edited again once a document has been saved.
    numberEdit()->setReadOnly(false);
}

void ConsignmentWindow::updateActions()
{
    StockDocumentWindow::updateActions();
    // Printing reads the stored document.
    toolbar()->printButton()->setEnabled(rights().print && !session().headerEditing() && !session().linesEditing());
    updateComponentActions();
}

void ConsignmentWindow::updateLineActions(bool saveOpen)
{
    // Copying is open on a new document, or on a stored one only with the save right.
    if (m_copyButton)
        m_copyButton->setEnabled(session().hasDocument() && (session().isNew() || rights().save));
    if (!kind().isConsignmentKind())
        return;
    // clean means a stored document with no pending header or line edit; merge and recount both
    // require it.
    const bool stored = session().hasDocument() && !session().isNew();
    const bool clean = stored && !session().headerEditing() && !session().linesEditing();
    // The merge writes at once: a stored, unapproved document of a user who
    // may approve, with nothing pending; the recount only with nothing pending.
    m_mergeButton->setEnabled(clean && !saveOpen && !session().isApproved() && rights().approve);
    m_recountButton->setEnabled(clean);
    // The not-returned query needs a stored number, so it stays off on a new document.
    m_notReturnedButton->setEnabled(stored);
}

// ---------------------------------------------------------------- header

bool ConsignmentWindow::typePartyCode(const QString &code)
{
    const std::optional<PickedParty> party = partyField()->find(code);
    if (!party)
        return false;
    applyParty(*party);
    return true;
}

void ConsignmentWindow::applyParty(const PickedParty &party)
{
    // When the header cannot be put into edit, nothing of the party is written and the level stays
    // as it was.
    if (!quelt::editor::putInEdit(header()))
        return;
    quelt::editor::writeParty(header(), party, false);
    // The level set here prices every product entered afterwards; the party's remarks are carried
    // by its number and the totals follow.
    m_partyLevel = party.level;
    quelt::editor::carryRemarks(header(), kind(), party.number);
    recomputeTotals();
}

// A rate is refused before anything is divided by it; the prices follow by
// the remembered rate / the new one.
bool ConsignmentWindow::typeRate(qdb::Field &field, const QString &text)
{
    // A refused rate returns before any line is touched.
    const std::optional<double> rate = takeTypedRate(text);
    if (!rate)
        return false;
    // A pending line edit is posted first so that the snapshot holds it; if the post fails the
    // rate is not taken.
    if (lines().isEditing() && !lines().post())
        return false;
    quelt::editor::LineSnapshot snapshot = quelt::editor::LineSnapshot::read(lines());
    std::vector<quelt::LineValues *> pointers = snapshot.pointers();
    // The remembered rate is passed by reference as a float and may be changed by changeRate; it
    // is stored back only after the lines are written.
    float remembered = float(m_rate);
    const quelt::Notice notice = quelt::changeRate(pointers, session().lineRules(), remembered, *rate);
    // On refusal the notice is shown and neither the lines, m_rate nor the field change.
    if (notice.refused()) {
        quelt::editor::showNotice(notice);
        return false;
    }
    snapshot.write(lines());
    m_rate = remembered;
    const bool ok = field.setValue(*rate);
    recomputeTotals();
    return ok;
}

bool ConsignmentWindow::recomputeTotals()
{
    // The totals are computed by the session; the window only asks for them.
    return session().recomputeTotals();
}

// ---------------------------------------------------------------- lines

std::optional<double> ConsignmentWindow::usableRate()
{
    const qdb::Field &rate = header().fieldByName(QStringLiteral("stock_cash1"));
    // The header field is checked through the same rule as a typed rate, so a stored value the
    // rule refuses gives no rate.
    if (!takeTypedRate(rate.asString()))
        return std::nullopt;
    return rate.asDouble();
}

// A product is priced by the rate: none above 0, no product.
bool ConsignmentWindow::enterProduct(const QString &typed)
{
    // Without a usable rate no product is entered at all.
    if (!usableRate())
        return false;
    quelt::ProductRow product;
    quelt::BinInfo bin;
    // The product is priced from the party level and the kind's price rule; the product row and
    // the bin are filled for use below.
    std::optional<quelt::LineValues> entered =
        enterProductOnLine(typed.trimmed(), session().lineRules(), m_priceRule, m_partyLevel, &product, &bin);
    if (!entered)
        return false;
    quelt::LineValues &line = *entered;
    // A new line starts with no sold quantity, and its amount is worked out before the bin's area
    // is written to stock_area.
    line.item_q2 = 0;
    quelt::amountRule(line, session().lineRules());
    line.stock_area = bin.area;
    if (!quelt::writeLine(lines(), line))
        return false;
    // Asked only while m_askColourSize is set: copying turns it off for its own lines, and picking
    // products turns it on again.
    if (m_askColourSize)
        chooseLineColourSize(product);
    return true;
}

bool ConsignmentWindow::typeLineValue(const char *column, const QString &text)
{
    const QString name = QLatin1String(column);
    const quelt::LineRules &rules = session().lineRules();
    quelt::LineValues line = quelt::readLine(lines());
    quelt::Notice notice;
    // Each numeric column goes to its own typing rule, which may adjust the other values of the
    // line and may refuse the text.
    if (name == QLatin1String("item_q"))
        notice = quelt::typeQuantity(line, rules, text);
    else if (name == QLatin1String("item_p"))
        notice = quelt::typePrice(line, rules, text);
    else if (name == QLatin1String("item_dis"))
        notice = quelt::typeDiscount(line, rules, text);
    else if (name == QLatin1String("item_ms"))
        notice = quelt::typeAllowance(line, rules, text);
    else if (name == QLatin1String("item_s"))
        notice = quelt::typeAmount(line, rules, text);
    else // width and length of a copied line: no volume here, item_q2 is the sold quantity
        return lines().fieldByName(name).setValue(quelt::typedNumber(text));
    // The notice is shown even when the value is accepted, and the line is written back only when
    // nothing was refused.
    quelt::editor::showNotice(notice);
    if (notice.refused())
        return false;
    return quelt::writeLine(lines(), line);
}

void ConsignmentWindow::pickProducts()
{
    if (!lines().isActive())
        return;
    // Using the product picker turns the colour and size question back on, including after a
    // transfer-in.
    m_askColourSize = true;
    addPickedLines();
}

void ConsignmentWindow::removeLine()
{
    // Totals and button states follow the removed line.
    dropCurrentLine();
    recomputeTotals();
    updateActions();
}

void ConsignmentWindow::copyLines()
{
    if (!session().hasDocument() || !lines().isActive())
        return;
    // A pending line is posted first; if posting fails, nothing is copied.
    if (lines().isEditing() && !lines().post())
        return;
    m_askColourSize = false;
    // Clearing the shared party code makes the picker list documents of every party.
    main_stock_ip.clear(); // no party left by another window narrows the list
    const QList<SourceLine> chosen = DocumentCopyPicker::pick(this, kind().word);
    // Each chosen line is entered with its full quantity; the first one that fails stops the rest,
    // and lines already entered stay.
    for (const SourceLine &line : chosen)
        if (!enterSourceLine(line, {.quantity = line.quantity}))
            break;
    // The question is restored after the copy, so products typed later ask colour and size again.
    m_askColourSize = true;
    recomputeTotals();
    updateActions();
}

void ConsignmentWindow::mergeLines()
{
    // m_busy is set for the length of the merge so the line listener does not follow components
    // while the session rewrites the lines.
    m_busy = true;
    const quelt::Result merged = session().mergeLines();
    m_busy = false;
    tell(merged);
    updateActions();
}

void ConsignmentWindow::recountSoldQuantities()
{
    m_busy = true;
    // The recount is bracketed by m_busy in the same way, then its result is reported and the
    // buttons refreshed.
    const quelt::Result counted = session().recountSoldQuantities();
    m_busy = false;
    tell(counted);
    updateActions();
}

// ---------------------------------------------------------------- not returned

void ConsignmentWindow::clearNotReturned()
{
    if (!m_notReturnedTable)
        return;
    // The detail button stays off until a query has filled the table.
    m_notReturnedTable->setRowCount(0);
    m_notReturnedDetailButton->setEnabled(false);
}

void ConsignmentWindow::showNotReturned()
{
    clearNotReturned();
    // The table is null on returns, and a new document has no number to query.
    if (!m_notReturnedTable || !session().hasDocument() || session().isNew())
        return;
    const auto rows =
        quelt::posting::notReturned(quelt::posting::Posted{mainDb(), main_comp, kind(), session().number()});
    if (!rows) {
        qui::showDataError(rows.message());
        return;
    }
    m_notReturnedTable->setRowCount(int(rows->size()));
    for (int i = 0; i < int(rows->size()); ++i) {
        const quelt::posting::NotReturned &row = (*rows)[std::size_t(i)];
        // Product, colour, size and the quantity still out, the last formatted with the shared
        // quantity format.
        const QStringList cells{row.itemNo, row.colour, row.size, quelt::fmtText(main_qty_fmt, row.quantity)};
        for (int c = 0; c < cells.size(); ++c)
            m_notReturnedTable->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // The first row is selected so that the detail works without a click; with no rows the detail
    // button is still enabled, but it then finds no current row and does nothing.
    if (!rows->empty())
        m_notReturnedTable->selectRow(0);
    m_notReturnedDetailButton->setEnabled(true);
}

void ConsignmentWindow::showNotReturnedDetail()
{
    if (!m_notReturnedTable)
        return;
    const int row = m_notReturnedTable->currentRow();
    // Without a current row or a product cell there is nothing to query.
    if (row < 0 || !m_notReturnedTable->item(row, 0))
        return;
    LineHistoryRequest request;
    request.kind = kind().word;
    request.itemNo = m_notReturnedTable->item(row, 0)->text();
    // Here the reference is this document's number; the transaction look-up passes the party code
    // instead.
    request.refNo = session().number();
    LineHistoryDialog::showHistory(this, request);
}

// ---------------------------------------------------------------- look-ups and output

void ConsignmentWindow::showTransactions()
{
    // Every line of the product with this party.
    LineHistoryRequest request;
    // The history is always asked with the sale kind, for the current line's product and the
    // header's party code.
    request.kind = quelt::kind::sale;
    request.itemNo = lineText("item_no");
    request.refNo = headerText("stock_ip");
    LineHistoryDialog::showHistory(this, request);
}

void ConsignmentWindow::showProductPicture()
{
    quelt::editor::showProductPicture(this, lineText("item_no"));
}

void ConsignmentWindow::print()
{
    // The menu is built on the first print and reused; it pops up just below the toolbar's print
    // button.
    if (!m_printMenu) {
        m_printMenu = new QMenu(this);
        m_printMenu->setObjectName(QStringLiteral("printMenu"));
        QObject::connect(m_printMenu->addAction(QStringLiteral("列印&單據")), &QAction::triggered, this,
                         [this] { printDocument(); });
        QObject::connect(m_printMenu->addAction(QStringLiteral("列印&尺寸單據")), &QAction::triggered, this,
                         [this] { printSizeSheet(); });
    }
    QWidget *button = toolbar()->printButton();
    m_printMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The print dialogs read the kind and number handed over when they are made.
void ConsignmentWindow::printDocument()
{
    // The document is handed over before each dialog is made, so a dialog made later cannot read a
    // stale kind or number.
    handOverDocument();
    quelt::showModalWindow(new DocumentPrintDialog(this));
}

void ConsignmentWindow::printSizeSheet()
{
    handOverDocument();
    // The size sheet dialog is shown modally in the same way as the document print dialog.
    quelt::showModalWindow(new SizeSheetDialog(this));
}
