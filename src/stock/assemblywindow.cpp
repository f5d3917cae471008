/*
 * Builds and runs the assembly and disassembly editor, with one tab for finished lines and one for
 * component lines. All component lines live in one dataset that is filtered to the rows whose
 * indus_no equals m_owner, the product of the finished line shown; m_ownerLine bookmarks that
 * line. Listeners on the finished lines re-filter the components when the current line moves or
 * its product is typed over. Every typed quantity also sets stock_num to the quantity times a
 * sign: kind().finishedSign() on finished lines and its negation on components. The remove buttons
 * set quantities to 0 and do not delete rows.
 */
#include "stock/assemblywindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numfmt.h"
#include "common/pricing.h"
#include "documents/documenteditor.h"
#include "documents/typednumbers.h"
#include "master/productbrowser.h"
#include "master/warehousebox.h"
#include "lookups/stocklookupdialog.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per kind: "bstoremg1" and "bstoremg2".
const bool registeredAssemblyKinds = [] {
    // Runs once while static objects are initialised and registers one factory per assembly kind
    // of the stock family; the file's header names "bstoremg1" and "bstoremg2".
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Stock)) {
        if (!kind->isAssembly())
            continue;
        const QString name = kind->formName;
        // The Name is captured by value so that each factory builds an AssemblyWindow for its own
        // kind after the loop has ended.
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<AssemblyWindow>(owner, name);
        });
    }
    return true;
}();

QString fieldText(const qdb::Dataset &rows, const char *field)
{
    // A closed or empty dataset gives an empty string, so "no line" compares like a line with no
    // product.
    if (!rows.isActive() || rows.isEmpty())
        return QString();
    return rows.fieldByName(QLatin1String(field)).asString();
}

} // namespace

AssemblyWindow::AssemblyWindow(QWidget *owner, const QString &formName)
    : StockDocumentWindow(owner, formName, quelt::kindForWindow(formName, main_stock_type))
{
    Q_UNUSED(registeredAssemblyKinds);
}

qui::DBGrid *AssemblyWindow::partGrid() const
{
    return m_partPanel->grid();
}

void AssemblyWindow::buildEditor()
{
    QGridLayout *grid =
        makeStockHeader(QStringLiteral("單據日期"), QStringLiteral("單據號碼"), QStringLiteral("成品倉庫"));
    m_partsWarehouseBox = new WarehouseBox(headerArea());
    m_partsWarehouseBox->setObjectName(QStringLiteral("partsWarehouseBox"));
    m_partsWarehouseBox->setDataField(&header(), QStringLiteral("stock_store1"));
    grid->addWidget(label(QStringLiteral("零件倉庫")), 1, 2);
    grid->addWidget(m_partsWarehouseBox, 1, 3);
    grid->addWidget(label(QStringLiteral("負責人員")), 2, 0);
    grid->addWidget(salespersonBox(), 2, 1);
    grid->addWidget(label(QStringLiteral("備註")), 2, 2);
    grid->addWidget(headerEdit(headerArea(), "stock_memo1", "memoEdit"), 2, 3, 1, 5);

    // Creates a button on the client area whose click calls the given member function on this
    // window.
    auto button = [this](const QString &caption, const char *name, void (AssemblyWindow::*action)()) {
        auto *b = new QPushButton(caption, client());
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return b;
    };
    // The finished grid and the component grid get the same column set, and Enter steps through
    // the columns of each.
    lineGrid()->setReadOnly(false);
    lineGrid()->setColumns(columns());
    stepColumnsOnEnter(lineGrid(), lines());
    pages()->addTab(
        makePage(linePanel(), {pickProductsButton(), removeLineButton(), colourSizeButton(), stockLookupButton()}),
        QStringLiteral("成品明細"));

    m_partPanel = new StripedGrid(client());
    m_partPanel->setObjectName(QStringLiteral("partGrid"));
    partGrid()->setDataset(&partLines());
    partGrid()->setReadOnly(false);
    partGrid()->setColumns(columns());
    // The edit button of any cell opens the component picker; the column index is ignored.
    partGrid()->onEditButtonClick = [this](int) { pickParts(); };
    stepColumnsOnEnter(partGrid(), partLines());
    m_pickPartsButton = button(QStringLiteral("選擇產品"), "pickPartsButton", &AssemblyWindow::pickParts);
    m_loadBillButton = button(QStringLiteral("載入組合"), "loadBillButton", &AssemblyWindow::loadBill);
    m_removePartButton = button(QStringLiteral("刪除產品"), "removePartButton", &AssemblyWindow::removePart);
    m_partColourSizeButton = new QPushButton(QStringLiteral("顏色尺寸"), client());
    m_partColourSizeButton->setObjectName(QStringLiteral("partColourSizeButton"));
    QObject::connect(m_partColourSizeButton, &QPushButton::clicked, this,
                     [this] { quelt::editor::toggleColourSizeColumns(partGrid()); });
    m_partStockButton = button(QStringLiteral("庫存查詢"), "partStockButton", &AssemblyWindow::showPartStock);
    pages()->addTab(makePage(m_partPanel, {m_pickPartsButton, m_loadBillButton, m_removePartButton,
                                           m_partColourSizeButton, m_partStockButton}),
                    QStringLiteral("零件明細"));

    // A new component belongs to the finished product shown; none without
    // one, and the refusal says why.
    partLines().beforeInsert = [this](qdb::Dataset &) {
        // This also guards appendPart: when no finished product is shown, its append fails and the
        // error message appears.
        if (!m_owner.isEmpty())
            return true;
        qui::showDataError(QStringLiteral("成品不可以為空!"));
        return false;
    };
    // The dataset's existing onNewRecord runs first, then indus_no is set to the shown product, so
    // a new component row passes the filter and stays visible.
    auto defaults = partLines().onNewRecord;
    partLines().onNewRecord = [this, defaults](qdb::Dataset &rows) {
        if (defaults)
            defaults(rows);
        rows.fieldByName(QStringLiteral("indus_no")).setValue(m_owner);
    };
    lines().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *field) {
        // Skipped while busy or while the controls are disabled, so bulk edits on the finished
        // lines do not re-filter the components after every row.
        if ((change == qdb::DatasetChange::Scrolled || change == qdb::DatasetChange::Opened) && !busy()
            && !lines().controlsDisabled())
            followFinishedLine();
        // A finished product typed on the line: its components are shown.
        if (change == qdb::DatasetChange::FieldChanged && field
            && field->name().compare(QLatin1String("item_no"), Qt::CaseInsensitive) == 0 && !busy()
            && !lines().controlsDisabled() && fieldText(lines(), "item_no") != m_owner)
            followTypedFinishedProduct();
    });
    // Each grid offers the colours and sizes of its current line's product.
    partLines().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        // Each move to another component reloads the colour and size choices for that component's
        // product.
        if (change == qdb::DatasetChange::Scrolled || change == qdb::DatasetChange::Opened)
            quelt::editor::loadColourSizeLists(partGrid(), fieldText(partLines(), "item_no"));
    });
}

// A tab: its buttons over its grid.
QWidget *AssemblyWindow::makePage(QWidget *grid, const std::vector<QPushButton *> &buttons)
{
    // The stretch keeps the buttons at the left, and the grid takes all the height left below
    // them.
    auto *page = new QWidget(pages());
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(grid, 1);
    return page;
}

// Finished and component lines show the same columns.
std::vector<qui::GridColumn> AssemblyWindow::columns() const
{
    // The sequence column is part of the set but hidden. stock_num is read-only because
    // typeQuantity derives it from item_q.
    qui::GridColumn number(QStringLiteral("stock_sn"), QStringLiteral("序號"), 38);
    number.visible = false;
    return {
        number,
        pickedColumn({QStringLiteral("item_no"), QStringLiteral("產品編號"), 110}),
        pickedColumn({QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180}),
        {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
        readOnlyColumn({QStringLiteral("item_ps"), QStringLiteral("單位"), 40}),
        readOnlyColumn({QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 60}),
        {QStringLiteral("item_cost"), QStringLiteral("成本"), 70},
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 80},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 80},
        {QStringLiteral("stock_area"), QStringLiteral("儲位"), 70},
        {QStringLiteral("item_memo"), QStringLiteral("備註"), 160},
    };
}

void AssemblyWindow::documentShown()
{
    StockDocumentWindow::documentShown();
    // The component warehouse can change only on a new document.
    m_partsWarehouseBox->setEnabled(session().isNew());
    // The field handlers below need open datasets, so nothing is hooked up while either one is
    // closed.
    if (!lines().isActive() || !partLines().isActive())
        return;
    routeLineEntry();
    // For example, with a sign of 1, typing 3 as a component quantity gives item_q 3 and stock_num
    // -3, while a finished line with quantity 3 gets stock_num 3.
    const int sign = kind().finishedSign();
    for (qdb::Dataset *rows : {&lines(), &partLines()}) {
        for (const char *quantity : {"item_q", "stock_num"})
            rows->fieldByName(QLatin1String(quantity)).setDisplayFormat(main_qty_mask);
        rows->fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
    }
    // A typed finished cost is stored as typed, while a typed component cost is rounded to
    // main_price_fmt first.
    lines().fieldByName(QStringLiteral("item_cost")).onSetText = [](qdb::Field &f, const QString &text) {
        return quelt::editor::acceptTypedNumber(text) && f.setValue(quelt::typedNumber(text));
    };
    qdb::Dataset &parts = partLines();
    parts.fieldByName(QStringLiteral("item_no")).onSetText = [this](qdb::Field &, const QString &text) {
        return enterPart(text.trimmed());
    };
    parts.fieldByName(QStringLiteral("item_q")).onSetText = [this, sign](qdb::Field &, const QString &text) {
        return typeQuantity(partLines(), text, -sign);
    };
    parts.fieldByName(QStringLiteral("item_cost")).onSetText = [](qdb::Field &f, const QString &text) {
        return quelt::editor::acceptTypedNumber(text)
               && f.setValue(quelt::roundFmt(main_price_fmt, quelt::typedNumber(text)));
    };
    // A component line posted with a blank product number is removed at once, except while busy.
    parts.afterPost = [this](qdb::Dataset &rows) {
        if (!busy() && rows.fieldByName(QStringLiteral("item_no")).asString().trimmed().isEmpty())
            rows.remove();
    };
    m_ownerLine = qdb::InvalidBookmark;
    // The component tab starts on the current finished line's product, and that line becomes the
    // owner line.
    showPartsOf(fieldText(lines(), "item_no"));
}

// ---------------------------------------------------------------- finished lines

bool AssemblyWindow::enterProduct(const QString &typed)
{
    // When enterStockProduct gives no product, returning false refuses the typed text.
    const std::optional<quelt::ProductRow> entered = enterStockProduct(typed);
    if (!entered)
        return false;
    const int sign = kind().finishedSign();
    // A new finished line starts at quantity 1, a movement equal to the sign, and the bin of the
    // product in the finished warehouse (stock_store).
    lines().fieldByName(QStringLiteral("item_q")).setValue(1.0);
    lines().fieldByName(QStringLiteral("stock_num")).setValue(double(sign));
    lines()
        .fieldByName(QStringLiteral("stock_area"))
        .setValue(quelt::readBin(mainDb(), main_comp, entered->item_no, headerText("stock_store")).area);
    return true;
}

bool AssemblyWindow::typeLineValue(const char *column, const QString &text)
{
    // Only the quantity goes through the rounding and the movement update; any other column takes
    // the typed number unchanged.
    if (qstrcmp(column, "item_q") == 0)
        return typeQuantity(lines(), text, kind().finishedSign());
    return lines().fieldByName(QLatin1String(column)).setValue(quelt::typedNumber(text));
}

// The quantity through the quantity pattern; the movement follows it.
bool AssemblyWindow::typeQuantity(qdb::Dataset &rows, const QString &text, int sign)
{
    if (!quelt::editor::acceptTypedNumber(text))
        return false;
    // The quantity is rounded to main_qty_fmt before the movement is derived from it. For example,
    // with sign -1, a typed 2 stores item_q 2 and stock_num -2.
    const double quantity = quelt::roundFmt(main_qty_fmt, quelt::typedNumber(text));
    // Enters edit mode when needed; a failed edit refuses the text and leaves both fields
    // unchanged.
    if (!rows.isEditing() && !rows.edit())
        return false;
    rows.fieldByName(QStringLiteral("item_q")).setValue(quantity);
    rows.fieldByName(QStringLiteral("stock_num")).setValue(quantity * sign);
    return true;
}

void AssemblyWindow::pickProducts()
{
    addPickedLines();
}

void AssemblyWindow::removeLine()
{
    if (!qui::confirm(QStringLiteral("刪除會清除零件明細喔!確定要刪除嗎?"), QStringLiteral("刪除確認"),
                      QMessageBox::Question)
        || !lines().isActive() || lines().isEmpty())
        return;
    // The confirmation comes first, so it is asked even when there is no finished line to remove.
    const int sign = kind().finishedSign();
    // Stays raised while every component and the finished line are set to 0, and is lowered before
    // updateActions.
    m_busy = true;
    qdb::Dataset &parts = partLines();
    // A pending component edit is posted so that the walk starts from stored rows.
    if (parts.isEditing())
        parts.post();
    // The filter limits the walk to the components of the shown product; each is set to 0 with the
    // component sign and posted.
    for (parts.first(); !parts.eof(); parts.next()) {
        typeQuantity(parts, QStringLiteral("0"), -sign);
        parts.post();
    }
    typeQuantity(lines(), QStringLiteral("0"), sign);
    lines().post();
    m_busy = false;
    updateActions();
}

void AssemblyWindow::followFinishedLine()
{
    // When mayLeaveLine refuses, the components of the previous product stay shown.
    if (!mayLeaveLine(partLines(), m_ownerLine))
        return;
    showPartsOf(fieldText(lines(), "item_no"));
    quelt::editor::loadColourSizeLists(lineGrid(), fieldText(lines(), "item_no"));
    updateActions();
}

// The shown line's finished product was typed over: the components listed
// under the old product belong to the line, so they move to the new one
// (unless another finished line still names the old product).
void AssemblyWindow::followTypedFinishedProduct()
{
    const QString typed = fieldText(lines(), "item_no");
    qdb::Dataset &parts = partLines();
    // Components move only when the changed line is the one they were filtered for.
    const bool sameLine = m_ownerLine != qdb::InvalidBookmark && lines().bookmark() == m_ownerLine;
    // When another finished line still names the old product, its components stay with that
    // product and are not moved.
    if (sameLine && !m_owner.isEmpty() && !typed.isEmpty() && parts.isActive() && !finishedLineNames(m_owner)) {
        if (parts.isEditing())
            parts.post();
        // Bookmarks are collected first because changing indus_no takes a row out of the filter,
        // and walking with next() while rows drop out would skip rows.
        std::vector<qdb::Bookmark> owned;
        for (parts.first(); !parts.eof(); parts.next())
            owned.push_back(parts.bookmark());
        for (const qdb::Bookmark mark : owned) {
            if (!parts.gotoBookmark(mark) || !parts.edit())
                continue;
            parts.fieldByName(QStringLiteral("indus_no")).setValue(typed);
            parts.post();
        }
    }
    // After this re-filter, the moved components show up under the typed product.
    showPartsOf(typed);
    quelt::editor::loadColourSizeLists(lineGrid(), typed);
    updateActions();
}

// Whether a finished line other than the current one names `itemNo`.
bool AssemblyWindow::finishedLineNames(const QString &itemNo) const
{
    // Reads rows by their 1-based number without moving the cursor, and skips the current row
    // (recNo).
    const qdb::Dataset &finished = session().lines();
    for (int row = 1; row <= finished.recordCount(); ++row)
        if (row != finished.recNo() && finished.valueAt(row, QStringLiteral("item_no")).toString() == itemNo)
            return true;
    return false;
}

void AssemblyWindow::showPartsOf(const QString &itemNo)
{
    // The filter reads m_owner each time it runs, so setting m_owner before filtering is what
    // selects the rows.
    m_owner = itemNo;
    // No finished line gives an invalid bookmark, which followTypedFinishedProduct treats as "not
    // the same line".
    m_ownerLine = lines().isActive() && !lines().isEmpty() ? lines().bookmark() : qdb::InvalidBookmark;
    qdb::Dataset &parts = partLines();
    if (!parts.isActive())
        return;
    parts.setFiltered(true);
    parts.setFilterFunction([this](const qdb::Dataset &rows) {
        return rows.fieldByName(QStringLiteral("indus_no")).asString() == m_owner;
    });
    parts.first();
}

void AssemblyWindow::save()
{
    // A pending component edit is posted so that the base save includes it.
    if (partLines().isActive() && partLines().isEditing())
        partLines().post();
    StockDocumentWindow::save();
    // A refused save leaves every component line shown: back to those of the line.
    if (partLines().isActive() && !partLines().filtered())
        showPartsOf(m_owner);
}

// ---------------------------------------------------------------- components

bool AssemblyWindow::hasFinishedProduct()
{
    // The finished line is posted so that a product typed but not yet posted counts.
    if (lines().isActive() && lines().isEditing())
        lines().post();
    const QString item = fieldText(lines(), "item_no");
    // Re-filters only when the current line's product differs from the one shown.
    if (item != m_owner)
        showPartsOf(item);
    if (!m_owner.isEmpty() && partLines().isActive())
        return true;
    qui::showDataError(QStringLiteral("成品不可以為空!"));
    return false;
}

bool AssemblyWindow::listsPart(const QString &itemNo) const
{
    // Scans the part lines by row number and compares item_no with the given product.
    const qdb::Dataset &parts = session().partLines();
    for (int row = 1; row <= parts.recordCount(); ++row)
        if (parts.valueAt(row, QStringLiteral("item_no")).toString() == itemNo)
            return true;
    return false;
}

bool AssemblyWindow::enterPart(const QString &typed)
{
    qdb::Dataset &parts = partLines();
    // Mirrors enterProduct for components: quantity 1, a movement of the negated sign, indus_no
    // set to the shown product, and the bin from the component warehouse (stock_store1).
    const std::optional<quelt::ProductRow> entered = enterStockProduct(parts, typed);
    if (!entered)
        return false;
    parts.fieldByName(QStringLiteral("item_q")).setValue(1.0);
    parts.fieldByName(QStringLiteral("stock_num")).setValue(double(-kind().finishedSign()));
    parts.fieldByName(QStringLiteral("indus_no")).setValue(m_owner);
    parts.fieldByName(QStringLiteral("stock_area"))
        .setValue(quelt::readBin(mainDb(), main_comp, entered->item_no, headerText("stock_store1")).area);
    return true;
}

// A component line of `itemNo` (entered as if typed), named as given, of
// `quantity` when one is given.
bool AssemblyWindow::appendPart(const QString &itemNo, const QString &name, std::optional<double> quantity)
{
    qdb::Dataset &parts = partLines();
    if (!parts.append())
        return false;
    // setText goes through the item_no onSetText handler, and so through enterPart. When that
    // refuses, the appended row is cancelled.
    if (!parts.fieldByName(QStringLiteral("item_no")).setText(itemNo)) {
        parts.cancel();
        return false;
    }
    if (!name.isEmpty())
        parts.fieldByName(QStringLiteral("item_name")).setValue(name);
    // Up to 15 significant digits are written, so the quantity passes through typeQuantity's
    // rounding as if typed.
    if (quantity)
        typeQuantity(parts, QString::number(*quantity, 'g', 15), -kind().finishedSign());
    return parts.post();
}

void AssemblyWindow::pickParts()
{
    if (!hasFinishedProduct())
        return;
    if (partLines().isEditing())
        partLines().post();
    for (const PickedProduct &product : ProductBrowser::pickMany(this)) {
        // The finished product itself and the components already listed are skipped.
        if (product.number == m_owner || listsPart(product.number))
            continue;
        appendPart(product.number, product.name, std::nullopt);
    }
    updateActions();
}

void AssemblyWindow::loadBill()
{
    if (!hasFinishedProduct())
        return;
    if (partLines().isEditing())
        partLines().post();
    // The bill is scaled by the finished line's quantity, and listsPart is passed so the bill can
    // consult the components already listed. No result leaves the lines unchanged.
    const auto bill = quelt::editor::billComponents(m_owner, lines().fieldByName(QStringLiteral("item_q")).asDouble(),
                                                    [this](const QString &item) { return listsPart(item); });
    if (!bill)
        return;
    for (const quelt::editor::BillComponent &c : *bill)
        appendPart(c.itemNo, c.name, c.quantity);
    updateActions();
}

void AssemblyWindow::removePart()
{
    qdb::Dataset &parts = partLines();
    if (!parts.isActive() || parts.isEmpty())
        return;
    // Only the current component is set to 0 and posted; its row stays in the dataset.
    typeQuantity(parts, QStringLiteral("0"), -kind().finishedSign());
    parts.post();
    updateActions();
}

void AssemblyWindow::showPartStock()
{
    StockLookupDialog::showStock(this, fieldText(partLines(), "item_no"));
}

void AssemblyWindow::updateLineActions(bool saveOpen)
{
    Q_UNUSED(saveOpen);
    // Picking and loading need an open document that is not approved. Removal needs a new document
    // or the save right.
    const bool editable = session().hasDocument() && !session().isApproved();
    m_pickPartsButton->setEnabled(editable);
    m_loadBillButton->setEnabled(editable);
    m_removePartButton->setEnabled(session().isNew() || rights().save);
}
