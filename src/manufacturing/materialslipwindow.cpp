/*
 * Implements one editor for every stock kind that is a material slip. A static initialiser
 * registers a window factory per such kind, and each window takes its kind from its form name.
 * buildEditor lays out either a party block or a production department box, then the transfer-in,
 * batch and colour/size buttons chosen by the kind's sign and cost rule, then the line grid from
 * lineColumns. transferIn appends lines from the outstanding-component or open-order-line picker,
 * records each source part in m_takenFromOrders and installs a beforePosting check that recounts
 * them at save. documentShown clears both again. Typed quantities keep stock_num equal to item_q
 * times the kind's sign.
 */
#include "manufacturing/materialslipwindow.h"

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
#include "documents/transferinpicker.h"
#include "manufacturing/departmentbox.h"
#include "manufacturing/manufacturingrules.h"
#include "manufacturing/outstandingcomponentpicker.h"
#include "master/partypicker.h"
#include "master/pickedrows.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per slip kind.
const bool registeredMaterialSlips = [] {
    // Only kinds of the Stock family that report themselves as material slips get a factory.
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Stock)) {
        if (!kind->isMaterialSlip())
            continue;
        const QString name = kind->formName;
        // The lambda captures its own copy of the form name, so each factory creates the window
        // for its own kind.
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<MaterialSlipWindow>(owner, name);
        });
    }
    return true;
}();

} // namespace

MaterialSlipWindow::MaterialSlipWindow(QWidget *owner, const QString &formName)
    : StockDocumentWindow(owner, formName, quelt::kindForWindow(formName, main_stock_type)),
      m_departments(&Connections::instance()->main)
{
    // Refers to the registering variable, whose initialiser already ran when it was set up.
    Q_UNUSED(registeredMaterialSlips);
}

void MaterialSlipWindow::buildEditor()
{
    QGridLayout *grid = makeStockHeader(QStringLiteral("單據日期"), QStringLiteral("單號"), QStringLiteral("倉庫"));
    grid->addWidget(label(QStringLiteral("負責人員")), 1, 2);
    grid->addWidget(salespersonBox(), 1, 3);
    // Kinds with a party type get the party block; the others get the production department box,
    // fed by m_departments on the main connection.
    if (hasParty()) {
        addPartyFields(grid);
    } else {
        m_departmentBox = quelt::manufacturing::makeDepartmentBox(headerArea(), m_departments, header());
        grid->addWidget(label(QStringLiteral("生產部門")), 2, 0);
        grid->addWidget(m_departmentBox, 2, 1);
    }
    // rowCount is the first free row after whichever block was added, so the memo row comes right
    // below it and spans seven columns.
    const int memoRow = grid->rowCount();
    grid->addWidget(label(QStringLiteral("備註")), memoRow, 0);
    grid->addWidget(headerEdit(headerArea(), "stock_memo1", "memoEdit"), memoRow, 1, 1, 7);

    const QString transferCaption = hasParty()                                ? QStringLiteral("單據轉入")
                                    : kind().word == quelt::kind::requisition ? QStringLiteral("拋轉領料")
                                                                              : QStringLiteral("拋轉入庫");
    m_transferInButton = new QPushButton(transferCaption, headerArea());
    m_transferInButton->setObjectName(QStringLiteral("transferInButton"));
    QObject::connect(m_transferInButton, &QPushButton::clicked, this, [this] { transferIn(); });
    grid->addWidget(m_transferInButton, 0, 8);

    auto *page = new QWidget(pages());
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pickProductsButton());
    buttons->addWidget(removeLineButton());
    // Batches leave stock by the issue and the requisition; serials are
    // not entered on material slips.
    if (kind().qtySign < 0) {
        m_batchButton = new QPushButton(QStringLiteral("輸入批號"), client());
        m_batchButton->setObjectName(QStringLiteral("batchButton"));
        QObject::connect(m_batchButton, &QPushButton::clicked, this, [this] { chooseBatch(); });
        buttons->addWidget(m_batchButton);
    }
    if (isProductionReceipt())
        buttons->addWidget(colourSizeButton());
    else
        colourSizeButton()->hide(); // colour and size are the production receipt's only
    buttons->addWidget(stockLookupButton());
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(linePanel(), 1);
    pages()->addTab(page, QStringLiteral("產品明細"));
    // The grid is made editable before its columns are set. The columns depend on the kind, so
    // they are built per window.
    lineGrid()->setReadOnly(false);
    lineGrid()->setColumns(lineColumns());
    stepColumnsOnEnter(lineGrid(), lines());
}

// Sums item_q over every line that cites the order kind, number and item of part. Whole order
// lines must also match colour (item_sp) and size (item_sp1); components must match the parent
// (indus_no). For example, two lines of component C1 under parent P1 from one order with 3 and 2
// give 5, while a third line of C1 under P2 is not counted. The loop moves the lines' current row
// to the end.
double MaterialSlipWindow::quantityOnSlip(const quelt::manufacturing::TakenFromOrder &part)
{
    double quantity = 0;
    qdb::Dataset &rows = lines();
    for (rows.first(); !rows.eof(); rows.next()) {
        const bool cites = lineText("srec_type") == part.orderKind && lineText("srec_no") == part.orderNo
                           && lineText("item_no") == part.item
                           && (part.wholeLine ? lineText("item_sp") == part.colour && lineText("item_sp1") == part.size
                                              : lineText("indus_no") == part.parent);
        if (cites)
            quantity += rows.fieldByName(QStringLiteral("item_q")).asDouble();
    }
    return quantity;
}

void MaterialSlipWindow::addPartyFields(QGridLayout *grid)
{
    // Party type "C" gets customer captions; any other type gets supplier captions.
    const bool customer = kind().partyType == QLatin1String("C");
    m_partyCodeEdit = headerEdit(headerArea(), "stock_ip", "partyCodeEdit");
    m_partyCodeEdit->setReadOnly(true); // taken from the search only
    m_partyBrowseButton = new QPushButton(QStringLiteral("瀏覽"), headerArea());
    m_partyBrowseButton->setObjectName(QStringLiteral("partyBrowseButton"));
    QObject::connect(m_partyBrowseButton, &QPushButton::clicked, this, [this] { browseParty(); });
    m_addressButton = new QPushButton(QStringLiteral("..."), headerArea());
    m_addressButton->setObjectName(QStringLiteral("addressButton"));
    QObject::connect(m_addressButton, &QPushButton::clicked, this,
                     [this] { composeAddress(QStringLiteral("stock_add")); });
    grid->addWidget(label(customer ? QStringLiteral("客戶編號") : QStringLiteral("廠商編號")), 2, 0);
    grid->addWidget(m_partyCodeEdit, 2, 1);
    grid->addWidget(m_partyBrowseButton, 2, 2);
    addHeaderField(grid, 2, 3, QStringLiteral("連絡人"), "stock_att", "contactEdit");
    addHeaderField(grid, 3, 0, customer ? QStringLiteral("客戶名稱") : QStringLiteral("廠商名稱"), "stock_name",
                   "partyNameEdit");
    addHeaderField(grid, 3, 3, QStringLiteral("電話"), "stock_tel1", "phoneEdit");
    addHeaderField(grid, 3, 5, QStringLiteral("傳真"), "stock_fax", "faxEdit");
    addHeaderField(grid, 4, 0, QStringLiteral("連絡地址"), "stock_add", "addressEdit");
    grid->addWidget(m_addressButton, 4, 2);
}

std::vector<qui::GridColumn> MaterialSlipWindow::lineColumns() const
{
    // Works on a copy, so the named columns below stay visible for the kinds that show them.
    auto hidden = [](qui::GridColumn c) {
        c.visible = false;
        return c;
    };
    const bool receipt = isProductionReceipt();
    const bool requisition = kind().word == quelt::kind::requisition;
    // The receipt from a customer and the production receipt type their
    // batches; the issue and the requisition choose them from stock.
    const bool typedBatch = kind().qtySign > 0;
    qui::GridColumn parent(QStringLiteral("indus_no"), QStringLiteral("母件編號"), 90);
    qui::GridColumn colour(QStringLiteral("item_sp"), QStringLiteral("顏色"), 80);
    qui::GridColumn size(QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 80);
    qui::GridColumn batch(QStringLiteral("item_part"), QStringLiteral("批號"), 80);
    // A production receipt hides the parent because its lines are whole order lines, and it is the
    // only kind that shows colour and size.
    std::vector<qui::GridColumn> columns{
        readOnlyColumn({QStringLiteral("stock_sn"), QStringLiteral("序號"), 38}),
        receipt ? hidden(parent) : parent,
        pickedColumn({QStringLiteral("item_no"), QStringLiteral("產品編號"), 110}),
        pickedColumn({QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180}),
        {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
    };
    // The requisition's price at cost, for those who may see costs.
    if (requisition && rights().cost)
        columns.push_back({QStringLiteral("item_p"), QStringLiteral("單價"), 70});
    columns.push_back({QStringLiteral("item_ps"), QStringLiteral("單位"), 40});
    columns.push_back(receipt ? colour : hidden(colour));
    columns.push_back(receipt ? size : hidden(size));
    // stock_num stays in the grid although hidden; typeLineValue and enterProduct keep it in step
    // with item_q.
    columns.push_back(hidden({QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 60}));
    columns.push_back({QStringLiteral("stock_area"), QStringLiteral("儲位"), 70});
    // Hidden; enterProduct fills it only when the header names a second warehouse in stock_store1.
    columns.push_back(hidden({QStringLiteral("stock_area1"), QStringLiteral("轉入儲位"), 70}));
    // Batch is editable only for kinds that add to stock. The others fill it through chooseBatch.
    columns.push_back(typedBatch ? batch : readOnlyColumn(batch));
    if (receipt && rights().cost)
        columns.push_back({QStringLiteral("item_cost"), QStringLiteral("成本"), 70});
    columns.push_back({QStringLiteral("item_memo"), QStringLiteral("備註"), 160});
    // The source columns are read-only; transferIn fills them from the picked order rows.
    columns.push_back(readOnlyColumn({QStringLiteral("srec_type"), QStringLiteral("來源單別"), 60}));
    columns.push_back(readOnlyColumn({QStringLiteral("srec_no"), QStringLiteral("來源單號"), 100}));
    return columns;
}

void MaterialSlipWindow::documentShown()
{
    // The base class runs first, because the hooks and formats below need the lines dataset it
    // opens.
    StockDocumentWindow::documentShown();
    // Saved, given up or another slip shown: nothing taken over is pending.
    m_takenFromOrders.clear();
    session().beforePosting = nullptr;
    // Without open lines there are no fields to hook or format.
    if (!lines().isActive())
        return;
    routeLineEntry();
    // Typed stock_num and item_cost go through typeLineValue, so they are rounded there. The
    // captured pointer names a string literal that lives for the whole run.
    for (const char *column : {"stock_num", "item_cost"})
        lines().fieldByName(QLatin1String(column)).onSetText = [this, column](qdb::Field &, const QString &text) {
            return typeLineValue(column, text);
        };
    lines().fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
    lines().fieldByName(QStringLiteral("stock_num")).setDisplayFormat(main_qty_mask);
    lines().fieldByName(QStringLiteral("item_p")).setDisplayFormat(main_price_mask);
    lines().fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
}

// ---------------------------------------------------------------- party

void MaterialSlipWindow::browseParty()
{
    // The party can change only on a new slip; updateLineActions also disables the button
    // otherwise.
    if (!session().isNew())
        return;
    // The global party type is set to the kind's before the search opens.
    main_cus_type = kind().partyType;
    const std::optional<PickedParty> party = PartyPicker::pick(this, kind().partyType);
    // A cancelled search or a header that cannot be put into edit leaves every field unchanged.
    if (!party || !quelt::editor::putInEdit(header()))
        return;
    auto set = [this](const char *field, const QString &value) {
        header().fieldByName(QLatin1String(field)).setValue(value);
    };
    set("stock_ip", party->number);
    set("stock_name", party->fullName);
    set("stock_sname", party->shortName);
    set("stock_att", party->contact);
    set("stock_tel1", party->phone1);
    set("stock_tel2", party->phone2);
    set("stock_fax", party->fax);
    set("stock_add", party->address);
    updateActions();
}

// ---------------------------------------------------------------- lines

bool MaterialSlipWindow::enterProduct(const QString &typed)
{
    const std::optional<quelt::ProductRow> entered = enterStockProduct(typed);
    if (!entered)
        return false;
    auto set = [this](const char *field, const QVariant &value) {
        lines().fieldByName(QLatin1String(field)).setValue(value);
    };
    set("item_q", 1.0);
    set("stock_num", double(kind().qtySign));
    set("stock_area", quelt::readBin(mainDb(), main_comp, entered->item_no, headerText("stock_store")).area);
    if (const QString other = headerText("stock_store1"); !other.isEmpty())
        set("stock_area1", quelt::readBin(mainDb(), main_comp, entered->item_no, other).area);
    return true;
}

bool MaterialSlipWindow::typeLineValue(const char *column, const QString &text)
{
    const double typed = quelt::typedNumber(text); // text that is no number gives 0
    if (qstrcmp(column, "item_q") == 0) {
        // The quantity is rounded by the quantity format and its stock_num follows. For example,
        // 2.5 typed on an issue (sign -1) gives item_q 2.5 and stock_num -2.5. The zero case
        // stores plain 0 rather than the -0.0 that 0 × -1 would give.
        const double quantity = quelt::roundFmt(main_qty_fmt, typed);
        lines().fieldByName(QStringLiteral("item_q")).setValue(quantity);
        lines().fieldByName(QStringLiteral("stock_num")).setValue(quantity == 0 ? 0.0 : quantity * kind().qtySign);
        return true;
    }
    if (qstrcmp(column, "stock_num") == 0)
        return lines().fieldByName(QStringLiteral("stock_num")).setValue(quelt::roundFmt(main_qty_fmt, typed));
    // On a production receipt the rounded cost is also written to item_p. Other kinds fall through
    // and store the cost unrounded.
    if (qstrcmp(column, "item_cost") == 0 && isProductionReceipt()) {
        // A typed cost is the one the cost rule takes.
        const double cost = quelt::roundFmt(main_price_fmt, typed);
        lines().fieldByName(QStringLiteral("item_p")).setValue(cost);
        return lines().fieldByName(QStringLiteral("item_cost")).setValue(cost);
    }
    // Any other column takes the typed number as it is, unrounded.
    return lines().fieldByName(QLatin1String(column)).setValue(typed);
}

void MaterialSlipWindow::pickProducts()
{
    addPickedLines();
}

void MaterialSlipWindow::removeLine()
{
    dropCurrentLine();
    updateActions();
}

bool MaterialSlipWindow::addOrderLine(const QString &itemNo, double quantity, const std::function<void()> &fill)
{
    if (!quelt::editor::addProductLine(lines(), itemNo))
        return false; // a product no longer kept: the other rows go on
    // The quantity goes through typeLineValue so that it is rounded and stock_num follows the
    // sign. Fifteen significant digits carry the picker's value through the text unchanged.
    lines().edit();
    typeLineValue("item_q", QString::number(quantity, 'g', 15));
    // fill sets the source fields on the same edit before the post.
    fill();
    return lines().post();
}

void MaterialSlipWindow::transferIn()
{
    if (!session().hasDocument())
        return;
    // A line still being edited is posted first, so the appended lines do not take over its edit.
    if (lines().isEditing())
        lines().post();
    auto set = [this](const char *field, const QString &value) {
        lines().fieldByName(QLatin1String(field)).setValue(value);
    };
    m_busy = true;
    if (isProductionReceipt()) {
        // A production receipt draws open order lines for its kind, with no party.
        for (const SourceLine &line : TransferInPicker::pick(this, kind().word, QString())) {
            // Rows with nothing left are skipped.
            if (line.remaining <= 0)
                continue;
            const bool added = addOrderLine(line.itemNo, line.remaining, [&] {
                set("item_name", line.itemName);
                set("item_sp", line.colour);
                set("item_sp1", line.size);
                set("srec_type", line.stockType);
                set("srec_no", line.stockNo);
            });
            // Only lines that were really added are recorded, as whole lines with colour and size
            // and no parent.
            if (added)
                takeFromOrder({line.stockType, line.stockNo, QString(), line.itemNo, line.colour, line.size, true,
                               line.remaining});
        }
    } else {
        // The header's party presets the picker, which locks it for receipts and issues.
        const QString party = headerText("stock_ip");
        for (const OutstandingComponent &c : OutstandingComponentPicker::pick(this, kind().word, party)) {
            if (c.remaining <= 0)
                continue;
            const bool added = addOrderLine(c.component, c.remaining, [&] {
                set("indus_no", c.parent);
                set("item_name", c.name);
                set("srec_type", c.orderKind);
                set("srec_no", c.orderNo);
            });
            // Components are recorded with their parent and without colour or size.
            if (added)
                takeFromOrder(
                    {c.orderKind, c.orderNo, c.parent, c.component, QString(), QString(), false, c.remaining});
        }
    }
    m_busy = false;
    // The department is taken only after every line is in, from the first recorded order that has
    // one.
    takeOrderDepartment();
    updateActions();
}

void MaterialSlipWindow::takeOrderDepartment()
{
    // A slip for a department takes the one of the first order it drew on,
    // unless the user chose one.
    if (!m_departmentBox || !headerText("stock_part").isEmpty())
        return;
    // Orders are tried in the order they were taken over, reading each one's department until one
    // is found.
    for (const quelt::manufacturing::TakenFromOrder &part : m_takenFromOrders) {
        const QString department =
            quelt::manufacturing::orderDepartment(mainDb(), main_comp, part.orderKind, part.orderNo);
        if (department.isEmpty())
            continue;
        // Returns after the first department found, even when the header cannot be put into edit.
        if (quelt::editor::putInEdit(header()))
            header().fieldByName(QStringLiteral("stock_part")).setValue(department);
        return;
    }
}

void MaterialSlipWindow::takeFromOrder(const quelt::manufacturing::TakenFromOrder &part)
{
    // Taken twice before the save: what was outstanding the first time holds
    // (the picker counts stored slips only).
    for (const quelt::manufacturing::TakenFromOrder &earlier : m_takenFromOrders)
        if (earlier.orderKind == part.orderKind && earlier.orderNo == part.orderNo && earlier.parent == part.parent
            && earlier.item == part.item && earlier.colour == part.colour && earlier.size == part.size)
            return;
    m_takenFromOrders.push_back(part);
    // The check is installed again with each new part. It reads m_takenFromOrders and the lines at
    // save time, so parts taken over later are included, and it runs on the session's connection
    // with the saved slip's number.
    session().beforePosting = [this](const QString &number) {
        return quelt::manufacturing::checkTakenFromOrders(
            session().connection(), main_comp, kind().word, number, m_takenFromOrders,
            [this](const quelt::manufacturing::TakenFromOrder &taken) { return quantityOnSlip(taken); });
    };
}

void MaterialSlipWindow::chooseBatch()
{
    // A line without a product has nothing to look up.
    const QString item = lineText("item_no");
    if (item.isEmpty())
        return;
    // The lookup uses the line's own warehouse (stock_store), not the header's.
    chooseLineBatch(item, lineText("stock_store"));
}

void MaterialSlipWindow::updateLineActions(bool saveOpen)
{
    // A batch refers to a saved line: only with nothing unsaved.
    if (m_batchButton)
        m_batchButton->setEnabled(!saveOpen && session().hasDocument());
    if (m_partyBrowseButton)
        m_partyBrowseButton->setEnabled(session().isNew());
    // Transfer-in is allowed on a new slip, or on a stored one that is not approved when the user
    // holds the save right.
    m_transferInButton->setEnabled(session().isNew()
                                   || (session().hasDocument() && rights().save && !session().isApproved()));
}
