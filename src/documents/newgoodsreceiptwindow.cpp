/*
 * Registers the new-goods receipt editor under "stock_5" and adapts the trade document editor to
 * it. Known products are priced from this supplier's history through `m_receiptPrices`, and
 * unknown product numbers become placeholder lines. Repricing uses a copy of the rules whose price
 * pattern is empty. The line grid marks product lines whose quantity is 0, and it reloads the
 * colour and size pick lists whenever the current line changes. A toolbar button turns the first
 * deposit row of each source order cited by the stored lines into a payment row.
 */
#include "documents/newgoodsreceiptwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <cmath>

#include "common/documenttotals.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "master/partyfield.h"
#include "master/partypicker.h"
#include "master/pickedrows.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/placeholder.h"
#include "shell/recordtoolbar.h"
#include "shell/windowregistry.h"

namespace {

// A static object in an anonymous namespace, so the "stock_5" factory is registered during static
// initialisation, before any window is opened.
const quelt::WindowRegistrar registerReceipt("stock_5", [](QWidget *owner) -> QWidget * {
    return DocumentEditorWindow::create<NewGoodsReceiptWindow>(owner);
});

// Name and unit given to a line whose product number the company does not have.
const QString kNewProductName = QStringLiteral("新品");
const QString kNewProductUnit = QStringLiteral("件");

// Falls back to 1 for NaN, infinity, zero or negative rates, so a division by the result never
// divides by zero. For example, 0 gives 1 and 32.5 stays 32.5.
double usableRate(double rate)
{
    return std::isfinite(rate) && rate > 0 ? rate : 1;
}

} // namespace

NewGoodsReceiptWindow::NewGoodsReceiptWindow(QWidget *owner) : TradeDocumentWindow(owner, QStringLiteral("stock_5"))
{
    // A discount typed on a line prices with one decimal; a new rate or a
    // typed total keeps the prices as computed (an unknown pattern rounds
    // nothing).
    m_rules.discountPriceFmt = QStringLiteral("%.1f");
    // The copy is taken after `discountPriceFmt` is set, so the unrounded rules keep the
    // one-decimal discount pattern and differ only in `priceFmt`.
    m_unroundedRules = m_rules;
    m_unroundedRules.priceFmt = QString();

    // The supplier's last receipt price first, else the cost; unrounded.
    m_receiptPrices.basis = quelt::PriceBasis::Cost;
    m_receiptPrices.history = quelt::PriceRule::History::Always;
    m_receiptPrices.skipWalkIn = false;
    m_receiptPrices.promotion = false;
    m_receiptPrices.roundPrices = false;
    m_receiptPrices.costFromPrice = true;
}

void NewGoodsReceiptWindow::buildEditor()
{
    // The base builds the widgets first, because `title()` and `lineGrid()` are used right after.
    TradeDocumentWindow::buildEditor();
    title()->setText(QStringLiteral("新品進貨"));
    // A line whose quantity is 0 stands out until the totals hide it.
    lineGrid()->onDrawColumnCell = [this](qui::CellPaint &cell) {
        // Only lines that carry a product number are marked, so a blank line with quantity 0 keeps
        // the normal colours.
        if (lines().valueAt(cell.recNo, QStringLiteral("item_q")).toDouble() == 0
            && !lines().valueAt(cell.recNo, QStringLiteral("item_no")).toString().isEmpty()) {
            cell.background = Qt::red;
            cell.foreground = Qt::white;
        }
    };
    // Colours and sizes are chosen from the product's own lists.
    lines().addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        // Only scrolling or opening the dataset refreshes the lists, so edits within one line do
        // not trigger the two queries.
        if (change != qdb::DatasetChange::Scrolled && change != qdb::DatasetChange::Opened)
            return;
        // While the window is busy or the dataset's controls are disabled, the pick lists keep
        // their old contents.
        if (busy() || lines().controlsDisabled())
            return;
        const QString product = currentLineItem();
        QStringList colours, sizes;
        // With no product on the line, both lists stay empty, so the colour and size columns offer
        // no choices.
        if (!product.isEmpty()) {
            for (const QVariantList &r : mainDb().rows(
                     QStringLiteral(
                         "select item_type from item_type1 where comp = ? and item_no = ? order by item_type"),
                     {main_comp, product}))
                colours << r.value(0).toString();
            for (const QVariantList &r : mainDb().rows(
                     QStringLiteral(
                         "select item_type from item_type2 where comp = ? and item_no = ? order by item_type"),
                     {main_comp, product}))
                sizes << r.value(0).toString();
        }
        qui::DBGrid *grid = lineGrid();
        // Columns are matched by field name rather than by position, so this keeps working if the
        // column order changes.
        for (int i = 0; i < grid->gridColumnCount(); ++i) {
            const QString field = grid->gridColumn(i).fieldName;
            if (field == QLatin1String("item_sp"))
                grid->column(i).pickList = colours;
            else if (field == QLatin1String("item_sp1"))
                grid->column(i).pickList = sizes;
        }
    });
}

void NewGoodsReceiptWindow::addPaymentTools(QWidget *page, QHBoxLayout *buttons)
{
    // "載入預付金額" beside "結帳" and "刪除".
    m_loadDepositsButton = new QPushButton(QStringLiteral("載入預付金額"), page);
    m_loadDepositsButton->setObjectName(QStringLiteral("loadDepositsButton"));
    QObject::connect(m_loadDepositsButton, &QPushButton::clicked, [this] { loadDeposits(); });
    buttons->addWidget(m_loadDepositsButton);
}

std::vector<qui::GridColumn> NewGoodsReceiptWindow::lineColumns() const
{
    // The receipt's line columns: no volume, the colour and size shown.
    auto column = [](const char *field, const char *caption, int width) {
        return qui::GridColumn(QLatin1String(field), QString::fromUtf8(caption), width);
    };
    qui::GridColumn sn = column("stock_sn", "序號", 40);
    sn.readOnly = true;
    qui::GridColumn item = column("item_no", "產品編號", 110);
    item.button = true;
    qui::GridColumn name = column("item_name", "產品名稱", 160);
    name.button = true;
    qui::GridColumn stockNum = column("stock_num", "庫存異動", 60);
    stockNum.readOnly = true;
    stockNum.visible = false;
    qui::GridColumn sourceKind = column("srec_type", "來源單別", 60);
    sourceKind.visible = false;
    qui::GridColumn sourceNo = column("srec_no", "來源單號", 90);
    sourceNo.readOnly = true;
    qui::GridColumn cost = column("item_cost", "成本", 70);
    // The cost column is shown only to users who hold the cost right.
    cost.visible = rights().cost;
    return {sn,
            item,
            name,
            column("item_q", "數量", 60),
            column("item_sp", "顏色", 40),
            column("item_sp1", "尺寸", 40),
            column("item_ps", "單位", 40),
            column("item_p0", "訂價", 70),
            column("item_dis", "折數", 50),
            column("item_p", "單價", 70),
            column("item_ms", "折讓", 60),
            column("item_s", "小計", 80),
            column("item_part", "批號", 70),
            column("stock_store", "倉庫", 80),
            column("stock_area", "儲位", 60),
            column("item_memo", "備註", 100),
            stockNum,
            sourceKind,
            sourceNo,
            cost};
}

// ---------------------------------------------------------------- fields

void NewGoodsReceiptWindow::prepareLineFields()
{
    // The base sets up the line fields first; if the lines dataset is not active there are no
    // fields to hook, so the method returns.
    TradeDocumentWindow::prepareLineFields();
    if (!lines().isActive())
        return;
    // Typing into the list price goes through `typeListPrice`, and its boolean result is what the
    // field's text handler returns.
    lines().fieldByName(QStringLiteral("item_p0")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeListPrice(text);
    };
}

bool NewGoodsReceiptWindow::typeListPrice(const QString &text)
{
    // The list price with one decimal is the unit price too.
    quelt::LineValues line = quelt::readLine(lines());
    // The typed number is rounded through "%.1f", so "12.34" gives 12.3 for both the list price
    // and the unit price. `amountRule` then recomputes the line before it is written back.
    const double price = quelt::roundFmt(QStringLiteral("%.1f"), quelt::typedNumber(text));
    line.listPrice = price;
    line.item_p = price;
    quelt::amountRule(line, m_rules);
    return quelt::writeLine(lines(), line);
}

// ---------------------------------------------------------------- supplier

bool NewGoodsReceiptWindow::typePartyCode(const QString &code)
{
    // A supplier chosen by "瀏覽" brings its rate and tax kind.
    if (partyField()->browsing())
        return TradeDocumentWindow::typePartyCode(code);
    // An unknown code yields no party, and the typed text is rejected.
    std::optional<PickedParty> picked = partyField()->find(code);
    if (!picked)
        return false;
    // A typed code keeps the receipt's tax rate and tax kind.
    picked->note.clear();
    // The current `stock_rate` is read before `applyParty` and written back after it, so the
    // receipt's rate survives the supplier change before the totals are recomputed.
    const QVariant rate = header().fieldByName(QStringLiteral("stock_rate")).value();
    applyParty(*picked);
    header().fieldByName(QStringLiteral("stock_rate")).setValue(rate);
    recomputeTotals();
    return true;
}

// ---------------------------------------------------------------- lines

bool NewGoodsReceiptWindow::enterProduct(const QString &typed)
{
    // A read failure shows the error and rejects the typed product; a successful read that finds
    // nothing takes the placeholder path below.
    const quelt::Expected<quelt::ProductLookup> found = quelt::readProduct(mainDb(), main_comp, typed);
    if (!found) {
        qui::showDataError(found.message());
        return false;
    }
    quelt::LineValues line = quelt::readLine(lines());
    if (!found->found) {
        // A product the company lacks: the save adds it.
        line.item_no = quelt::emptyText(typed);
        line.item_name = kNewProductName;
        line.item_ps = kNewProductUnit;
        line.listPrice = 1;
        line.item_p = 1;
        line.item_dis = 100;
        // The quantity is typed after the prices are set, so the line amount follows from price 1
        // and quantity 1.
        quelt::typeQuantity(line, m_rules, QStringLiteral("1"));
        line.item_cost = 0;
        line.item_sp = QStringLiteral("");
        line.item_sp1 = QStringLiteral("");
        return quelt::writeLine(lines(), line);
    }
    const quelt::ProductRow &product = found->row;
    // The supplier code from the header keys the price-history lookup for this receipt kind.
    const QString supplier = header().fieldByName(QStringLiteral("stock_ip")).asString();
    const std::optional<quelt::HistoryPrice> history =
        quelt::readHistoryPrice(mainDb(), main_comp, kind().word, supplier, product.item_no);
    // The proposal combines the product row, any history price, the receipt price rule and the
    // session's rate.
    const quelt::PriceProposal proposal =
        quelt::proposePrice(product, history, m_receiptPrices, session().rate(), supplier, QString(), main_price_fmt);
    line.item_no = product.item_no;
    quelt::applyProduct(line, m_rules, m_receiptPrices, product, proposal);
    // The storage area comes from the product's bin in the warehouse named in the header.
    line.stock_area = quelt::readBin(mainDb(), main_comp, product.item_no,
                                     header().fieldByName(QStringLiteral("stock_store")).asString())
                          .area;
    return quelt::writeLine(lines(), line);
}

bool NewGoodsReceiptWindow::lineGridKey(QKeyEvent *event)
{
    // The Down arrow leaves the line being typed without keeping it.
    if (event->key() == Qt::Key_Down) {
        // Any pending line edit is cancelled, and returning false leaves the key unconsumed here.
        if (lines().isActive() && lines().isEditing())
            lines().cancel();
        return false;
    }
    // Only Return and Enter are taken over; every other key returns false.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // No new line at the name: new products come through their own entry.
    quelt::editor::stepLineGrid(lineGrid(), lines(), [this] { recomputeTotals(); });
    return true;
}

// ---------------------------------------------------------------- toolbar and payments

void NewGoodsReceiptWindow::print()
{
    // Printing goes straight to the document print dialog.
    printDocument();
}

void NewGoodsReceiptWindow::updateActions()
{
    TradeDocumentWindow::updateActions();
    if (!m_loadDepositsButton)
        return;
    // Because `shown` already excludes Add mode, the enable state comes down to an active,
    // non-empty header, an unapproved session and the save right.
    const bool shown = header().isActive() && !header().isEmpty() && mode() != Mode::Add;
    m_loadDepositsButton->setEnabled(shown && !session().isApproved() && (mode() == Mode::Add || rights().save));
}

void NewGoodsReceiptWindow::loadDeposits()
{
    // Without an active payments dataset and an active header that holds a record, nothing is
    // loaded.
    if (!payments().isActive() || !header().isActive() || header().isEmpty())
        return;
    const QString number = session().number();
    bool ok = false;
    // Finds each distinct customer-order or purchase-order source that this receipt's stored lines
    // cite.
    const std::vector<QVariantList> sources = mainDb().rows(
        QStringLiteral("select distinct srec_type, srec_no from stock_item where comp = ? and stock_no = ? "
                       "and stock_type = ? and srec_type in (?, ?) order by srec_type, srec_no"),
        {main_comp, number, kind().word, quelt::kind::customerOrder, quelt::kind::purchaseOrder}, &ok);
    if (!ok) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    // The receipt's rate, taken as 1 when it is unusable.
    const double rate = usableRate(session().rate());
    // A pending payment edit must post first; if posting fails, the load stops.
    if (payments().isEditing() && !payments().post())
        return;
    QStringList taken;
    // Payment records are walked from 1 to `recordCount()`; their `srec_no` holds the combined
    // kind-and-number key written below.
    for (int i = 1; i <= payments().recordCount(); ++i)
        taken << payments().valueAt(i, QStringLiteral("srec_no")).toString();
    bool added = false;
    for (const QVariantList &source : sources) {
        const QString sourceKind = source.value(0).toString();
        const QString sourceNo = source.value(1).toString();
        // The source kind followed by its number forms the key stored in `srec_no` and compared
        // against `taken`.
        const QString key = sourceKind + sourceNo;
        // Sources with no number, or whose key is already among the payments, are skipped, so
        // running the load again adds nothing twice.
        if (sourceNo.isEmpty() || taken.contains(key))
            continue;
        // One payment per source order: its first deposit row.
        const std::vector<QVariantList> deposits = mainDb().rows(
            QStringLiteral("select top 1 acct_date, stock_re, stock_cash1, acct_sale, acct_retype, acct_memo "
                           "from acct_stock where comp = ? and stock_no = ? and stock_type = ? order by sn, acct_date"),
            {main_comp, sourceNo, sourceKind}, &ok);
        if (!ok) {
            qui::showDataError(mainDb().lastError());
            return;
        }
        if (deposits.empty())
            continue;
        const QVariantList &d = deposits.front();
        // The deposit is converted through both rates. For example, 100 at source rate 30 into a
        // receipt at rate 1 gives 3000, and an unusable source rate counts as 1.
        const double amount = quelt::storedNumber(d.value(1)) * usableRate(quelt::storedNumber(d.value(2))) / rate;
        // If appending or posting fails, the loop stops; payments posted before that remain.
        if (!payments().append())
            return;
        auto set = [this](const char *name, const QVariant &value) {
            payments().fieldByName(QLatin1String(name)).setValue(value);
        };
        set("acct_date", d.value(0).toString());
        set("stock_re", quelt::roundFmt(main_amt_fmt, amount));
        set("acct_sale", d.value(3).toString());
        set("acct_retype", d.value(4).toString());
        set("acct_memo", d.value(5).toString());
        set("acct_no", number);
        set("stock_date", header().fieldByName(QStringLiteral("stock_date")).asString());
        set("srec_type", sourceKind);
        set("srec_no", key);
        if (!payments().post())
            return;
        // Recording the key keeps later sources in the same run from duplicating it.
        taken << key;
        added = true;
    }
    // The view switches to the payments page only when at least one payment was added.
    if (added)
        pages()->setCurrentIndex(2);
    // Refreshes the button state after loading.
    updateActions();
}
