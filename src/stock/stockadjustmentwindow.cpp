/*
 * Builds and runs the stock adjustment and transfer editor, one class serving every stock kind
 * whose lines are of the Adjustment or Transfer sort, each registered under its own form name.
 * buildEditor lays out the header, with a from-warehouse box and a second bin column only on
 * transfers, and then the line page with its buttons. documentShown formats the quantities and
 * rounds any text typed into stock_num. Entering a product, typing a quantity and loading the
 * from-warehouse's stock all give item_q and stock_num the same value, so the typed quantity is
 * the movement. Batch and serial entry use the warehouse the goods leave: stock_store1 on a
 * transfer, stock_store otherwise.
 */
#include "stock/stockadjustmentwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numfmt.h"
#include "common/pricing.h"
#include "documents/documenteditor.h"
#include "documents/documentlookups.h"
#include "master/datefield.h"
#include "master/warehousebox.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"
#include "stock/stockbook.h"

namespace {

// One class, a Name per kind: "storemg1" and "storemg1_1".
const bool registeredStockKinds = [] {
    // Only kinds of the stock family whose lines are adjustment or transfer get a window; every
    // other kind is skipped.
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Stock)) {
        if (kind->stockLines != quelt::StockLines::Adjustment && kind->stockLines != quelt::StockLines::Transfer)
            continue;
        // The name is captured by value, so each factory opens the editor under its own form name.
        const QString name = kind->formName;
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<StockAdjustmentWindow>(owner, name);
        });
    }
    // The lambda runs once during static initialisation; the constructor names the flag through
    // Q_UNUSED.
    return true;
}();

} // namespace

// The kind is looked up from the form name together with main_stock_type.
StockAdjustmentWindow::StockAdjustmentWindow(QWidget *owner, const QString &formName)
    : StockDocumentWindow(owner, formName, quelt::kindForWindow(formName, main_stock_type))
{
    Q_UNUSED(registeredStockKinds);
}

bool StockAdjustmentWindow::isTransfer() const
{
    return kind().stockLines == quelt::StockLines::Transfer;
}

void StockAdjustmentWindow::buildEditor()
{
    // The third caption labels stock_store: it is the to-warehouse on a transfer and the adjusted
    // warehouse otherwise.
    QGridLayout *grid = makeStockHeader(QStringLiteral("單據日期"), QStringLiteral("單據號碼"),
                                        isTransfer() ? QStringLiteral("轉入倉庫") : QStringLiteral("調整倉庫"));
    if (isTransfer()) {
        // Only transfers get this box, which edits stock_store1 from row 1, column 3; on
        // adjustments m_fromWarehouseBox stays nullptr, and the later null checks rely on that.
        m_fromWarehouseBox = new WarehouseBox(headerArea());
        m_fromWarehouseBox->setObjectName(QStringLiteral("fromWarehouseBox"));
        m_fromWarehouseBox->setDataField(&header(), QStringLiteral("stock_store1"));
        grid->addWidget(label(QStringLiteral("轉出倉庫")), 1, 2);
        grid->addWidget(m_fromWarehouseBox, 1, 3);
    }
    grid->addWidget(label(QStringLiteral("負責人員")), 2, 0);
    grid->addWidget(salespersonBox(), 2, 1);
    grid->addWidget(label(QStringLiteral("備註")), 2, 2);
    // The memo spans five columns, to the right edge of the header.
    grid->addWidget(headerEdit(headerArea(), "stock_memo1", "memoEdit"), 2, 3, 1, 5);

    auto *page = new QWidget(pages());
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    // Each button is parented to the client area, calls its member through a pointer to member
    // when clicked, and joins the row in the order it is made.
    auto button = [this, buttons](const QString &caption, const char *name, void (StockAdjustmentWindow::*action)()) {
        auto *b = new QPushButton(caption, client());
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        buttons->addWidget(b);
        return b;
    };
    // The base class's shared buttons come first in the row.
    for (QPushButton *b : {pickProductsButton(), removeLineButton(), colourSizeButton()})
        buttons->addWidget(b);
    m_batchButton = button(QStringLiteral("輸入批號"), "batchButton", &StockAdjustmentWindow::chooseBatch);
    m_serialButton = button(QStringLiteral("輸入序號"), "serialButton", &StockAdjustmentWindow::enterSerials);
    buttons->addWidget(stockLookupButton());
    // Only transfers get this button; elsewhere m_loadStockButton stays nullptr, and
    // updateLineActions checks for that.
    if (isTransfer())
        m_loadStockButton =
            button(QStringLiteral("載入全部庫存"), "loadStockButton", &StockAdjustmentWindow::loadFromWarehouseStock);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(linePanel(), 1);
    pages()->addTab(page, QStringLiteral("明細"));
    lineGrid()->setReadOnly(false);
    lineGrid()->setColumns(lineColumns());
    stepColumnsOnEnter(lineGrid(), lines());
}

std::vector<qui::GridColumn> StockAdjustmentWindow::lineColumns() const
{
    // stock_num, the movement, stays in the grid but is hidden; typeLineValue keeps it equal to
    // item_q.
    qui::GridColumn hidden(QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 60);
    hidden.visible = false;
    std::vector<qui::GridColumn> columns{
        readOnlyColumn({QStringLiteral("stock_sn"), QStringLiteral("序號"), 38}),
        pickedColumn({QStringLiteral("item_no"), QStringLiteral("產品編號"), 110}),
        pickedColumn({QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180}),
        {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 80},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 80},
        hidden,
        {QStringLiteral("stock_area"), isTransfer() ? QStringLiteral("轉入儲位") : QStringLiteral("儲位"), 70},
    };
    // On a transfer, stock_area is the to-bin and stock_area1 the from-bin; an adjustment gets 11
    // columns and a transfer 12.
    if (isTransfer())
        columns.push_back({QStringLiteral("stock_area1"), QStringLiteral("轉出儲位"), 70});
    // The batch column is read only; chooseBatch is the way to set it.
    columns.push_back(readOnlyColumn({QStringLiteral("item_part"), QStringLiteral("批號"), 80}));
    columns.push_back({QStringLiteral("item_memo"), QStringLiteral("備註"), 160});
    return columns;
}

void StockAdjustmentWindow::documentShown()
{
    StockDocumentWindow::documentShown();
    // The from-warehouse can be changed only on a new document; a saved transfer keeps the one it
    // has.
    if (m_fromWarehouseBox)
        m_fromWarehouseBox->setEnabled(session().isNew());
    // With no open lines there is nothing to format or route.
    if (!lines().isActive())
        return;
    routeLineEntry();
    lines().fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
    lines().fieldByName(QStringLiteral("stock_num")).setDisplayFormat(main_qty_mask);
    // Text typed into stock_num is rounded to the quantity format before it is stored.
    lines().fieldByName(QStringLiteral("stock_num")).onSetText = [](qdb::Field &f, const QString &text) {
        return f.setValue(quelt::roundFmt(main_qty_fmt, quelt::typedNumber(text)));
    };
}

// Goods leave the from-warehouse on a transfer and the adjusted warehouse otherwise; batches and
// serials are looked up there.
QString StockAdjustmentWindow::leavingWarehouse() const
{
    return headerText(isTransfer() ? "stock_store1" : "stock_store");
}

// ---------------------------------------------------------------- lines

bool StockAdjustmentWindow::enterProduct(const QString &typed)
{
    // When enterStockProduct yields no product, false is returned and nothing below touches the
    // line.
    const std::optional<quelt::ProductRow> entered = enterStockProduct(typed);
    if (!entered)
        return false;
    const quelt::ProductRow &product = *entered;
    auto set = [this](const char *field, const QVariant &value) {
        lines().fieldByName(QLatin1String(field)).setValue(value);
    };
    set("item_q", 1.0);
    set("stock_num", 1.0);
    set("stock_area", quelt::readBin(mainDb(), main_comp, product.item_no, headerText("stock_store")).area);
    if (isTransfer())
        set("stock_area1", quelt::readBin(mainDb(), main_comp, product.item_no, headerText("stock_store1")).area);
    // The dialog is skipped while loadFromWarehouseStock adds lines, because that code sets colour
    // and size itself.
    if (m_offerColourSize)
        chooseLineColourSize(product);
    return true;
}

bool StockAdjustmentWindow::typeLineValue(const char *column, const QString &text)
{
    const double value = quelt::roundFmt(main_qty_fmt, quelt::typedNumber(text));
    // Any other column takes the typed number unrounded; only item_q is rounded.
    if (qstrcmp(column, "item_q") != 0)
        return lines().fieldByName(QLatin1String(column)).setValue(quelt::typedNumber(text));
    // The quantity as typed, its sign too, is the movement.
    lines().fieldByName(QStringLiteral("item_q")).setValue(value);
    // Both fields get the same rounded value, so after typing, the hidden movement always equals
    // the quantity shown.
    lines().fieldByName(QStringLiteral("stock_num")).setValue(value);
    return true;
}

void StockAdjustmentWindow::pickProducts()
{
    // Picking turns the colour and size dialog back on for each line added.
    m_offerColourSize = true;
    addPickedLines();
}

void StockAdjustmentWindow::removeLine()
{
    // The actions are refreshed so the buttons follow the lines that remain.
    dropCurrentLine();
    updateActions();
}

void StockAdjustmentWindow::chooseBatch()
{
    const QString item = lineText("item_no");
    // When the current line has no product, no batch lookup is made.
    if (item.isEmpty())
        return;
    chooseLineBatch(item, leavingWarehouse());
}

void StockAdjustmentWindow::enterSerials()
{
    const QString item = lineText("item_no");
    if (item.isEmpty())
        return;
    quelt::SerialRequest line;
    line.stockNo = session().number();
    line.stockType = kind().word;
    line.itemNo = item;
    line.quantity = lineText("item_q");
    line.stockDate = headerText("stock_date");
    line.store = leavingWarehouse();
    // The dialog also receives the document through globals; main_stock_no is cleared once the
    // dialog returns, while main_stock_type and main_item_no stay set.
    main_stock_no = line.stockNo;
    main_stock_type = line.stockType;
    main_item_no = item;
    quelt::documentLookups().editSerials(this, line);
    main_stock_no.clear();
}

void StockAdjustmentWindow::loadFromWarehouseStock()
{
    // If mayLoadAll refuses, no lines are added.
    if (!mayLoadAll())
        return;
    // Stock is grouped by colour and size only when the colour column exists and is shown;
    // otherwise the sums span all colours and sizes, and those fields are left as they are.
    const int colour = quelt::editor::columnOf(lineGrid(), "item_sp");
    const bool byColourSize = colour >= 0 && lineGrid()->gridColumn(colour).visible;
    quelt::stock::StockScope scope;
    scope.comp = main_comp;
    scope.store = headerText("stock_store1");
    scope.date = headerText("stock_date");
    scope.byColourSize = byColourSize;
    const auto groups = quelt::stock::transferableStock(mainDb(), scope);
    if (!groups) {
        // When the query fails, its message is shown and no line is added.
        qui::showDataError(groups.message());
        return;
    }
    // The dialog is off and m_busy is set while lines are added. The loop has no early exit, so
    // both are always reset after it.
    m_offerColourSize = false;
    m_busy = true;
    for (const quelt::stock::StockGroup &g : *groups) {
        // A product that cannot be added is skipped without a message.
        if (!quelt::editor::addProductLine(lines(), g.itemNo))
            continue;
        lines().edit();
        // Writing the sum as text with 15 significant digits lets typeLineValue round it and copy
        // it into item_q and stock_num as if it were typed; for example, 12.5 becomes "12.5".
        const QString quantity = QString::number(g.quantity, 'g', 15);
        typeLineValue("item_q", quantity);
        // The from-bin is the bin in which the stock was summed.
        lines().fieldByName(QStringLiteral("stock_area1")).setValue(g.area);
        if (byColourSize) {
            lines().fieldByName(QStringLiteral("item_sp")).setValue(g.colour);
            lines().fieldByName(QStringLiteral("item_sp1")).setValue(g.size);
        }
        lines().post();
    }
    m_busy = false;
    m_offerColourSize = true;
    // The view goes back to the first line once loading ends.
    lines().first();
    updateActions();
}

void StockAdjustmentWindow::updateLineActions(bool saveOpen)
{
    // Batches and serials refer to a saved line: only with nothing unsaved.
    m_batchButton->setEnabled(!saveOpen && session().hasDocument());
    m_serialButton->setEnabled(!saveOpen && session().hasDocument());
    // Loading all stock is offered on a new document, or on an existing one only with save rights.
    if (m_loadStockButton)
        m_loadStockButton->setEnabled(session().isNew() || rights().save);
}
