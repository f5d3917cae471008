/*
 * Builds and drives the editor window shared by the trade kinds of documents: each kind gets a
 * factory under its own Name, and one class lays out the header grid, the lines, remarks and
 * payments pages and the footer amounts, with which widgets show taken from the kind. After a
 * document is shown, header fields receive text handlers that reprice every line through a
 * snapshot (read, change through pointers, write back only when the rule accepts) and then
 * recompute totals. Line entry goes through enterProduct and typeLineValue, which share m_rules,
 * m_customerLevel and m_safetyStock. m_askColourSize decides whether an entered product opens the
 * colour/size chooser: pickProducts sets "Y", while copying and transferring in set "N".
 */
#include "documents/tradedocumentwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/documenttotals.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "master/listrules.h"
#include "master/datefield.h"
#include "master/warehousebox.h"
#include "master/partyfield.h"
#include "master/partypicker.h"
#include "master/pickedrows.h"
#include "lookups/documentsearchdialog.h"
#include "platform/sys/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"

namespace {

// One class, four Names: the opening protocol finds each kind's window by
// its own Name, so the four kinds can be open side by side.
const bool registeredTradeKinds = [] {
    // Runs once, when static objects are set up, and registers one factory per trade kind; kinds
    // flagged newProducts are skipped.
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Trade)) {
        if (kind->newProducts)
            continue; // the new-goods receipt registers its own class
        const QString name = kind->formName;
        // The Name is captured by value, so each factory opens a window under its own Name.
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<TradeDocumentWindow>(owner, name);
        });
    }
    // The value itself carries nothing; the constructor names it so this initializer is kept and
    // run.
    return true;
}();

using quelt::editor::today;

} // namespace

// The kind row comes from the Name together with the global main_stock_type, which transferIn sets
// to its own kind just before picking.
TradeDocumentWindow::TradeDocumentWindow(QWidget *owner, const QString &formName)
    : TradeDocumentWindow(owner, formName, quelt::kindForWindow(formName, main_stock_type))
{}

// The kind-dependent rules are read once here and used by every later line entry and repricing.
TradeDocumentWindow::TradeDocumentWindow(QWidget *owner, const QString &formName, const quelt::DocKind &row)
    : DocumentEditorWindow(owner, formName, row)
{
    Q_UNUSED(registeredTradeKinds);
    // The Name's caption, also when another kind of the family was handed over.
    const quelt::DocKind *own = quelt::findDocKindByName(formName);
    // When the Name matches no kind, the caption of the row that was handed over is used instead.
    setWindowTitle(own ? own->caption : row.caption);
    m_rules = quelt::LineRules::forKind(kind());
    m_priceRule = quelt::PriceRule::forKind(kind());
    m_totalsSettings = quelt::TotalsSettings::forKind(kind());
}

// Order matters: openLists reads the warehouse box created in buildHeader and the line grid
// columns set in buildPages, so it has to come last.
void TradeDocumentWindow::buildEditor()
{
    buildHeader(headerArea());
    buildPages();
    buildFooter(footerArea());
    // Each new payment record gets its defaults from newPaymentDefaults as soon as it is created.
    payments().onNewRecord = [this](qdb::Dataset &ds) { newPaymentDefaults(ds); };
    openLists();
}

// ---------------------------------------------------------------- layout

void TradeDocumentWindow::buildHeader(QWidget *area)
{
    // A six-column grid: date and number on row 0, party on row 1, addresses on rows 2–3,
    // warehouse and tax on row 4, currency and salesperson on row 5, discount on row 6, and the
    // optional project code on row 7.
    auto *grid = new QGridLayout(area);
    auto label = [area](const char *text) { return new QLabel(QString::fromUtf8(text), area); };
    auto edit = [this, area](const char *field, const char *name) { return headerEdit(area, field, name); };
    // Always built, but shown only for kinds with walkIn, and enabled only while the document is
    // new (see documentShown).
    m_walkInButton = new QPushButton(QStringLiteral("門市客"), area);
    QObject::connect(m_walkInButton, &QPushButton::clicked, [this] { chooseWalkIn(); });
    m_nameEdit = edit("stock_name", "nameEdit");
    m_addressEdit = edit("stock_add", "addressEdit");
    m_deliveryAddressEdit = edit("stock_add1", "deliveryAddressEdit");
    m_warehouseBox = new WarehouseBox(area);
    m_warehouseBox->setObjectName(QStringLiteral("warehouseBox"));
    m_warehouseBox->setDataField(&header(), QStringLiteral("stock_store"));
    m_rateEdit = edit("stock_cash1", "rateEdit");
    m_discountEdit = edit("stock_dis", "discountEdit");

    grid->addWidget(label("日期"), 0, 0);
    grid->addWidget(dateField(), 0, 1, 1, 2);
    grid->addWidget(label("單號"), 0, 3);
    grid->addWidget(numberEdit(), 0, 4);
    grid->addWidget(documentSearchButton(), 0, 5);
    // Caption precedence: the kind's own party caption, otherwise 廠商 when partyType is "S",
    // otherwise 客戶.
    const QString partyCaption = !kind().partyCaption.isEmpty()           ? kind().partyCaption
                                 : kind().partyType == QLatin1String("S") ? QStringLiteral("廠商")
                                                                          : QStringLiteral("客戶");
    grid->addWidget(new QLabel(partyCaption, area), 1, 0);
    grid->addWidget(partyField(), 1, 1, 1, 2);
    grid->addWidget(m_walkInButton, 1, 3);
    grid->addWidget(m_nameEdit, 1, 4, 1, 2);
    grid->addWidget(new QLabel(kind().addressCaption, area), 2, 0);
    grid->addWidget(m_addressEdit, 2, 1, 1, 5);
    grid->addWidget(label("送貨地址"), 3, 0);
    grid->addWidget(m_deliveryAddressEdit, 3, 1, 1, 5);
    grid->addWidget(label("倉庫"), 4, 0);
    grid->addWidget(m_warehouseBox, 4, 1);
    grid->addWidget(label("稅別"), 4, 2);
    grid->addWidget(taxKindBox(), 4, 3);
    grid->addWidget(label("稅率"), 4, 4);
    grid->addWidget(taxRateEdit(), 4, 5);
    grid->addWidget(label("幣別"), 5, 0);
    grid->addWidget(currencyBox(), 5, 1);
    grid->addWidget(label("匯率"), 5, 2);
    grid->addWidget(m_rateEdit, 5, 3);
    grid->addWidget(new QLabel(kind().salespersonCaption, area), 5, 4);
    grid->addWidget(salespersonBox(), 5, 5);
    QLabel *discountLabel = label("折數");
    grid->addWidget(discountLabel, 6, 0);
    grid->addWidget(m_discountEdit, 6, 1);
    // What a kind's editor shows is the kind table's to say.
    m_walkInButton->setVisible(kind().walkIn);
    // The label and the edit are hidden together, so a kind without a header discount shows
    // neither.
    discountLabel->setVisible(kind().headerDiscount);
    m_discountEdit->setVisible(kind().headerDiscount);
    // The project field exists only for kinds that ask for it, so code reading stock_project
    // cannot count on a widget.
    if (kind().projectCode) {
        auto *project = edit("stock_project", "projectEdit");
        grid->addWidget(label("專案代號"), 7, 2);
        grid->addWidget(project, 7, 3, 1, 2);
    }
    buildHeaderTools(area, grid);
}

// Three tabs in fixed order: product lines, remarks, then payments.
void TradeDocumentWindow::buildPages()
{
    auto *linesPage = new QWidget;
    auto *linesLayout = new QVBoxLayout(linesPage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pickProductsButton());
    buttons->addWidget(removeLineButton());
    linesLayout->addLayout(buttons);
    auto *gridRow = new QHBoxLayout;
    linesLayout->addLayout(gridRow, 1);
    gridRow->addWidget(linePanel(), 1);
    // The grid is made editable before its columns are set; individual columns can still be
    // read-only (see lineColumns).
    lineGrid()->setReadOnly(false);
    lineGrid()->setColumns(lineColumns());
    // The kind's extra line tools are added after the pick and remove buttons and before the
    // stretch, so they sit next to them on the left.
    buildLineTools(linesPage, buttons, gridRow);
    buttons->addStretch(1);
    pages()->addTab(linesPage, QStringLiteral("產品明細"));

    auto *remarksPage = new QWidget;
    auto *remarks = new QGridLayout(remarksPage);
    int row = 0;
    // Each remark field uses its field name as the widget's object name; stock_acctmon is labelled
    // 帳款月份 and the other three 備註.
    for (const char *field : {"stock_memo1", "stock_memo2", "stock_memo3", "stock_acctmon"}) {
        qui::DBEdit *e = headerEdit(remarksPage, field, field);
        remarks->addWidget(new QLabel(QLatin1String(field) == QLatin1String("stock_acctmon")
                                          ? QStringLiteral("帳款月份")
                                          : QStringLiteral("備註"),
                                      remarksPage),
                           row, 0);
        remarks->addWidget(e, row++, 1);
    }
    buildRemarkTools(remarksPage, remarks, row);
    // The stretch goes into the first empty row, which keeps the fields at the top of the page.
    remarks->setRowStretch(remarks->rowCount(), 1);
    pages()->addTab(remarksPage, QStringLiteral("備註"));

    pages()->addTab(buildPaymentsPage(), QStringLiteral("結帳明細"));
}

std::vector<qui::GridColumn> TradeDocumentWindow::lineColumns() const
{
    // The line number is never edited by hand.
    qui::GridColumn sn(QStringLiteral("stock_sn"), QStringLiteral("序"), 40);
    sn.readOnly = true;
    qui::GridColumn item(QStringLiteral("item_no"), QStringLiteral("產品編號"), 110);
    item.button = true;
    // Takes the column by value and returns a read-only copy, so column literals can be marked
    // inline.
    auto readOnly = [](qui::GridColumn c) {
        c.readOnly = true;
        return c;
    };
    qui::GridColumn batch(QStringLiteral("item_part"), QStringLiteral("批號"), 70);
    // The batch number can be typed only on sale returns and purchases; every other kind shows it
    // read-only.
    batch.readOnly = !(kind().word == quelt::kind::saleReturn || kind().word == quelt::kind::purchase);
    qui::GridColumn cost(QStringLiteral("item_cost"), QStringLiteral("成本"), 70);
    // The cost column exists for every kind but is shown only to users with the cost right.
    cost.visible = rights().cost;
    return {sn,
            item,
            {QStringLiteral("item_name"), QStringLiteral("品名"), 160},
            {QStringLiteral("item_H"), QStringLiteral("長"), 50},
            {QStringLiteral("item_K"), QStringLiteral("寬"), 50},
            readOnly({QStringLiteral("item_q2"), QStringLiteral("材積"), 50}),
            {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
            {QStringLiteral("item_sp"), QStringLiteral("顏色"), 40},
            {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40},
            readOnly({QStringLiteral("item_ps"), QStringLiteral("單位"), 40}),
            readOnly({QStringLiteral("item_p0"), QStringLiteral("定價"), 70}),
            {QStringLiteral("item_dis"), QStringLiteral("折數%"), 50},
            {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
            {QStringLiteral("item_ms"), QStringLiteral("折讓"), 60},
            {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
            batch,
            {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 80},
            {QStringLiteral("stock_area"), QStringLiteral("儲位"), 60},
            {QStringLiteral("item_memo"), QStringLiteral("備註"), 100},
            readOnly({QStringLiteral("srec_type"), QStringLiteral("來源"), 50}),
            readOnly({QStringLiteral("srec_no"), QStringLiteral("來源單號"), 90}),
            cost};
}

// All footer amounts are bound to header fields; the allowance and the opening balance edit are
// left at addAmountEdit's default state.
void TradeDocumentWindow::buildFooter(QWidget *area)
{
    auto *row = new QHBoxLayout(area);
    auto amount = [this, area, row](const char *caption, const char *field, const char *name) {
        return quelt::editor::addAmountEdit(area, row, header(), caption, field, name);
    };
    m_allowanceEdit = amount("折讓", "stock_ms", "allowanceEdit");
    m_netEdit = amount("未稅", "stock_sum", "netEdit");
    m_taxEdit = amount("稅額", "stock_text", "taxEdit");
    m_optionEdit = amount("加減項", "stock_option", "optionEdit");
    // The extra item can be typed directly; the typed value goes through the stock_option field.
    m_optionEdit->setReadOnly(false);
    m_totalEdit = amount("總計", "stock_total", "totalEdit");
    // Typing here runs typeTotal, which rescales the lines toward the new total.
    m_totalEdit->setReadOnly(false); // a typed total reprices the lines
    // What is still owed: by the customer on a receivable, to the supplier on a payable.
    m_openAmountEdit = amount(kind().side == QLatin1String("ap") ? "未付" : "未收", "stock_ar", "openAmountEdit");
}

// Warehouse records are read 1-based, from 1 through recordCount.
void TradeDocumentWindow::openLists()
{
    // The line's warehouse is one of the box's.
    qdb::Dataset &warehouses = m_warehouseBox->warehouses();
    QStringList stores;
    for (int i = 1; i <= warehouses.recordCount(); ++i)
        stores << warehouses.valueAt(i, QStringLiteral("store_no")).toString();
    // columnOf gives a negative index when the grid has no stock_store column, and then no pick
    // list is set.
    if (const int store = quelt::editor::columnOf(lineGrid(), "stock_store"); store >= 0)
        lineGrid()->column(store).pickList = stores;
}

// ---------------------------------------------------------------- showing

void TradeDocumentWindow::documentShown()
{
    // The field handlers are installed each time a document is shown, before anything below reads
    // the fields.
    prepareHeaderFields();
    prepareLineFields();
    const bool isNew = session().isNew();
    if (session().hasDocument()) {
        // A new document starts with no customer level; an existing one reads its stored level,
        // which enterProduct passes on for pricing.
        m_customerLevel = isNew ? QString() : header().fieldByName(QStringLiteral("stock_cuslevel")).asString();
        // Kept as the old-rate baseline that typeRate hands to changeRate.
        m_oldRate = session().rate();
    }
    m_walkInButton->setEnabled(isNew);
    documentToolsShown();
    updateActions();
}

// Once saved, the number edit becomes editable again.
void TradeDocumentWindow::documentSaved()
{
    numberEdit()->setReadOnly(false);
}

// Asks for confirmation only when finc_no holds a value; a document with an empty finc_no is
// removed without asking.
bool TradeDocumentWindow::confirmRemoval()
{
    if (header().fieldByName(QStringLiteral("finc_no")).asString().isEmpty())
        return true;
    return qui::confirm(QStringLiteral("已經拋轉傳票確定刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Warning);
}

// Recomputes every toolbar state from the dataset states, the mode, the approval flag and the
// user's rights; the reprice and line handlers call it after changing things.
void TradeDocumentWindow::updateActions()
{
    RecordToolbar &bar = *toolbar();
    const bool inserting = header().isActive() && header().state() == qdb::DatasetState::Insert;
    const bool headerBusy = session().headerEditing();
    const bool editing = headerBusy || session().linesEditing() || session().moneyEditing();
    const bool exists = header().isActive() && !header().isEmpty() && mode() != Mode::Add;
    const bool approved = session().isApproved();
    bar.addButton()->setEnabled(!inserting && mode() != Mode::Add && rights().add);
    // Deleting needs an existing document that is not being edited in its header and has not been
    // approved.
    bar.deleteButton()->setEnabled(!headerBusy && exists && rights().remove && !approved);
    // In Add mode, save, cancel and line removal stay enabled whatever the rights or editing
    // state.
    if (mode() == Mode::Add) {
        bar.saveButton()->setEnabled(true);
        bar.cancelButton()->setEnabled(true);
        removeLineButton()->setEnabled(true);
    } else {
        bar.saveButton()->setEnabled(editing && rights().save && !approved);
        bar.cancelButton()->setEnabled(editing);
        removeLineButton()->setEnabled(rights().save);
    }
    bar.printButton()->setEnabled(rights().print && !headerBusy && !session().linesEditing());
    // Approve and withdraw are mutually exclusive: the approval flag enables exactly one of them,
    // and neither while anything is being edited.
    bar.approveButton()->setEnabled(!editing && exists && !approved && rights().approve);
    bar.withdrawButton()->setEnabled(!editing && exists && approved && rights().approve);
    bar.previousButton()->setEnabled(mode() != Mode::Add);
    bar.nextButton()->setEnabled(mode() != Mode::Add);
    // The date can be typed only while the header is in edit state.
    dateEdit()->setReadOnly(!header().isEditing());
    updateToolActions();
}

// ---------------------------------------------------------------- fields

void TradeDocumentWindow::prepareHeaderFields()
{
    if (!header().isActive())
        return;
    // Returning false from a handler refuses the typed text; party codes are trimmed before
    // lookup.
    header().fieldByName(QStringLiteral("stock_ip")).onSetText = [this](qdb::Field &, const QString &text) {
        return typePartyCode(text.trimmed());
    };
    header().fieldByName(QStringLiteral("stock_date")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeDate(text);
    };
    header().fieldByName(QStringLiteral("stock_no")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeNumber(text);
    };
    header().fieldByName(QStringLiteral("stock_rate")).setDisplayFormat(QStringLiteral("0.00"));
    prepareTotalsFields();
    // The document discount is checked against every line. The lines are written back, and the
    // field set, only when the discount is accepted.
    header().fieldByName(QStringLiteral("stock_dis")).onSetText = [this](qdb::Field &f, const QString &text) {
        quelt::editor::LineSnapshot snapshot = quelt::editor::LineSnapshot::read(lines());
        std::vector<quelt::LineValues *> pointers = snapshot.pointers();
        quelt::Notice notice;
        const std::optional<double> discount = quelt::typeDocumentDiscount(pointers, m_rules, text, &notice);
        if (!discount) {
            showNotice(notice);
            return false;
        }
        // The lines are written before the field value so that recomputeTotals sees both.
        snapshot.write(lines());
        const bool ok = f.setValue(*discount);
        recomputeTotals();
        return ok;
    };
    header().fieldByName(QStringLiteral("stock_cash1")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeRate(f, text);
    };
    header().fieldByName(QStringLiteral("stock_total")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeTotal(text);
    };
}

// Shared path for header changes that reprice all lines: the rule works on pointers into a
// snapshot, and a refused notice returns before the write, so the dataset stays as it was.
bool TradeDocumentWindow::reprice(const std::function<quelt::Notice(std::vector<quelt::LineValues *> &)> &rule)
{
    // A pending line edit is posted first so the snapshot includes it; if posting fails, nothing
    // is repriced.
    if (lines().isEditing() && !lines().post())
        return false;
    quelt::editor::LineSnapshot snapshot = quelt::editor::LineSnapshot::read(lines());
    std::vector<quelt::LineValues *> pointers = snapshot.pointers();
    const quelt::Notice notice = rule(pointers);
    if (notice.refused()) {
        showNotice(notice);
        return false;
    }
    snapshot.write(lines());
    return true;
}

// Lines are converted from the remembered old rate to the typed rate; an invalid typed rate ends
// here without touching anything.
bool TradeDocumentWindow::typeRate(qdb::Field &field, const QString &text)
{
    const std::optional<double> rate = takeTypedRate(text);
    if (!rate)
        return false;
    // A working copy that changeRate may update; m_oldRate takes it only after the repricing
    // succeeds.
    float remembered = float(m_oldRate);
    if (!reprice([&](std::vector<quelt::LineValues *> &lines) {
            return quelt::changeRate(lines, repricingRules(), remembered, *rate);
        }))
        return false;
    m_oldRate = remembered;
    const bool ok = field.setValue(*rate);
    recomputeTotals();
    return ok;
}

// The current total is read before repricing and passed as the starting point. The handler itself
// never stores the typed text in the field; after rescaling the lines it returns true once the
// totals have been recomputed.
bool TradeDocumentWindow::typeTotal(const QString &text)
{
    const double shown = header().fieldByName(QStringLiteral("stock_total")).asDouble();
    if (!reprice([&](std::vector<quelt::LineValues *> &lines) {
            return quelt::rescaleToTotal(lines, repricingRules(), shown, text);
        }))
        return false;
    recomputeTotals();
    return true;
}

// Quantity, price and amount display masks come from the global settings; the price mask is also
// used for the list price and cost.
void TradeDocumentWindow::prepareLineFields()
{
    if (!lines().isActive())
        return;
    routeLineEntry();
    lines().fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
    lines().fieldByName(QStringLiteral("item_p")).setDisplayFormat(main_price_mask);
    lines().fieldByName(QStringLiteral("item_p0")).setDisplayFormat(main_price_mask);
    lines().fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
    lines().fieldByName(QStringLiteral("item_s")).setDisplayFormat(main_amt_mask);
}

void TradeDocumentWindow::showNotice(const quelt::Notice &notice)
{
    quelt::editor::showNotice(notice);
}

// The barcode is split using the global item and spec masks. A spec part found in the code fills
// colour and size directly, so the chooser opens only when there was no spec and m_askColourSize
// is not "N".
bool TradeDocumentWindow::enterProduct(const QString &typed)
{
    const quelt::BarcodeParts parts = quelt::splitBarcode(typed, main_item_barcode, main_spec_barcode);
    quelt::ProductRow product;
    quelt::BinInfo bin;
    std::optional<quelt::LineValues> entered =
        enterProductOnLine(parts.item_no, m_rules, m_priceRule, m_customerLevel, &product, &bin);
    if (!entered)
        return false;
    quelt::LineValues &line = *entered;
    line.stock_area = bin.area;
    // Kept so the next quantity typed on this line can be checked against the safety stock.
    m_safetyStock = bin.safety;
    if (parts.hasSpec) {
        line.item_sp = parts.item_sp;
        line.item_sp1 = parts.item_sp1;
    }
    if (!quelt::writeLine(lines(), line))
        return false;
    if (!parts.hasSpec && m_askColourSize != QLatin1String("N"))
        chooseLineColourSize(product);
    return true;
}

// Dispatches by column name. Every name not listed (item_H, item_K) goes to the width/length rule,
// with the flag set to true only for item_K.
bool TradeDocumentWindow::typeLineValue(const char *column, const QString &text)
{
    const QString name = QLatin1String(column);
    quelt::LineValues line = quelt::readLine(lines());
    std::optional<double> cost;
    // The cost is looked up only when the below-cost check is on and the line has a product;
    // otherwise the typed rules receive no cost.
    if (m_rules.belowCostCheck && !line.item_no.isEmpty())
        cost = quelt::productCost(mainDb(), main_comp, line.item_no);
    quelt::Notice notice;
    if (name == QLatin1String("item_q")) {
        notice = quelt::typeQuantity(line, m_rules, text);
        // The stock warning is only shown and never refuses the quantity; an empty quantity counts
        // as 0 in it.
        if (!notice.refused() && m_rules.stockCheck) {
            const double onHand = quelt::stockOnHand(mainDb(), main_comp, line.item_no,
                                                     header().fieldByName(QStringLiteral("stock_store")).asString());
            showNotice(quelt::stockWarning(m_rules, line.item_q.value_or(0), line.stock_num, onHand, m_safetyStock,
                                           mode() == Mode::Delete));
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
    // The notice is shown even when the value is accepted, so warnings reach the user too.
    showNotice(notice);
    if (notice.refused())
        return false;
    return quelt::writeLine(lines(), line);
}

bool TradeDocumentWindow::recomputeTotals()
{
    return session().recomputeTotals();
}

void TradeDocumentWindow::newDocumentStarted()
{
    m_customerLevel.clear();
}

// Does nothing if the header cannot be put into edit state. Otherwise it writes the party, keeps
// its level for pricing, takes its note as the tax kind when the note is non-empty, and copies its
// remarks.
void TradeDocumentWindow::applyParty(const PickedParty &party)
{
    if (!header().isEditing() && !header().edit())
        return;
    quelt::editor::writeParty(header(), party, true);
    m_customerLevel = party.level;
    if (!party.note.isEmpty())
        taxKindBox()->setCurrentText(party.note);
    carryRemarks(party.number);
    recomputeTotals();
}

void TradeDocumentWindow::searchParty()
{
    partyField()->browse();
}

// An unknown code gives no party, and the typed text is refused.
bool TradeDocumentWindow::typePartyCode(const QString &code)
{
    const std::optional<PickedParty> party = partyField()->find(code);
    if (!party)
        return false;
    applyParty(*party);
    return true;
}

// Fills the fixed walk-in party: code "000", the current user as salesperson, and customer level
// "1", both stored and kept for pricing.
void TradeDocumentWindow::chooseWalkIn()
{
    if (!header().isEditing() && !header().edit())
        return;
    auto set = [this](const char *name, const QVariant &value) {
        header().fieldByName(QLatin1String(name)).setValue(value);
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
    quelt::editor::carryRemarks(header(), kind(), party);
}

// ---------------------------------------------------------------- lines

bool TradeDocumentWindow::addLine(const QString &itemNo)
{
    return quelt::editor::addProductLine(lines(), itemNo);
}

// "Y" lets each product picked here open the colour/size chooser in enterProduct.
void TradeDocumentWindow::pickProducts()
{
    if (!lines().isActive())
        return;
    m_askColourSize = QStringLiteral("Y");
    addPickedLines();
}

// Refused when serial-number rows exist for this product on this document. Otherwise the line is
// not deleted: its quantity is set to 0 through the same quantity rule, written, posted, and then
// the totals are recomputed.
void TradeDocumentWindow::removeLine()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    const QString item = lines().fieldByName(QStringLiteral("item_no")).asString();
    const QVariant serials = mainDb().scalar(
        QStringLiteral("select count(*) from stock_itemsn where stock_no = ? and stock_type = ? and comp = ? "
                       "and item_no = ?"),
        {session().number(), kind().word, main_comp, item});
    if (serials.toInt() > 0) {
        quelt::dataError(QStringLiteral("序號資料不為空無法刪除!"));
        return;
    }
    if (lines().isEditing())
        lines().post();
    quelt::LineValues line = quelt::readLine(lines());
    quelt::typeQuantity(line, m_rules, QStringLiteral("0"));
    quelt::writeLine(lines(), line);
    lines().post();
    recomputeTotals();
    updateActions();
}
