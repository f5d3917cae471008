/*
 * Lists order lines whose ordered quantity has not been fully delivered, for purchase orders or
 * customer orders, with one registered window per kind. `runOpenOrders` selects the order lines of
 * the period and party range, then sums, per order and product, what the delivery lines citing
 * those orders carried. It passes the line quantities and those sums to `allocateRemaining`, whose
 * results are read as the open quantity of each line. Lines with something left are formatted to
 * text and written to the scratch table `report1` under the order kind, and the window's dataset
 * is reopened on those rows.
 */
#include "reports/openordersreport.h"

#include "common/dockind.h"
#include "common/globals.h"
#include "common/linenumberorder.h"
#include "common/numfmt.h"
#include "documents/transferinpicker.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar purchaseOrders("stocklist8", [](QWidget *owner) -> QWidget * {
    return new OpenOrdersReport(quelt::kind::purchaseOrder, owner);
});
const quelt::WindowRegistrar customerOrders("stocklist8_1", [](QWidget *owner) -> QWidget * {
    return new OpenOrdersReport(quelt::kind::customerOrder, owner);
});

} // namespace

namespace quelt {
namespace {

/// What differs between the two kinds.
struct OrderSide {
    // Captions and window texts for one kind, as UTF-8 literals read through `text()`.
    const char *name, *caption, *title;
    const char *delivery; // the kind of the lines that deliver against an order
    const char *party, *partyName, *number, *salesperson, *ordered, *open, *price;
};

const OrderSide kPurchaseSide{"stocklist8", "採購未進", "採購未進明細表", "進貨",     "廠商編號", "廠商名稱",
                              "採購單號",   "負責採購", "採購數量",       "未進數量", "採購單價"};
const OrderSide kCustomerSide{"stocklist8_1", "訂購未出", "訂單未出明細表", "銷貨",     "客戶編號", "客戶名稱",
                              "訂購單號",     "負責業務", "訂購數量",       "未出數量", "訂購單價"};

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

ReportResult runOpenOrders(const QString &orderKind, const OrderSide &side, qdb::Connection &db, const ReportInput &in,
                           qdb::Dataset &rows)
{
    // The orders of the period and party range.
    QString orders = QStringLiteral("stock_m.comp = ? and stock_m.stock_type = ? and stock_m.stock_date >= ? "
                                    "and stock_m.stock_date <= ?");
    QVariantList orderValues{main_comp, orderKind, in.filter.dateFrom, in.filter.dateTo};
    addRange(orders, orderValues, QStringLiteral("stock_m.stock_ip"), in.text(QStringLiteral("cus1")),
             in.text(QStringLiteral("cus2")));

    bool ok = true;
    // Sorted by product, order number and line number, which is the order in which lines are
    // listed and written to the scratch table.
    const std::vector<QVariantList> lines = db.rows(
        QStringLiteral("select stock_item.item_no, stock_item.item_name, stock_m.stock_no, stock_m.stock_ip, "
                       "stock_m.stock_name, stock_item.item_q, stock_item.item_p, stock_m.stock_sale, "
                       "stock_m.stock_cash from stock_item inner join stock_m on (stock_item.comp = stock_m.comp "
                       "and stock_item.stock_no = stock_m.stock_no and stock_item.stock_type = stock_m.stock_type) "
                       "where ")
            + orders + QStringLiteral(" order by stock_item.item_no, stock_m.stock_no, ")
            + lineNumberOrder(QStringLiteral("stock_item")),
        orderValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());

    // What the deliveries citing those orders delivered, per order and product.
    QVariantList deliveredValues{main_comp, orderKind, text(side.delivery)};
    deliveredValues << orderValues;
    QMap<QString, double> delivered;
    for (const QVariantList &row :
         db.rows(QStringLiteral("select srec_no, item_no, sum(item_q) from stock_item where comp = ? and srec_type = ? "
                                "and stock_type = ? and srec_no in (select stock_m.stock_no from stock_m where ")
                     + orders + QStringLiteral(") group by srec_no, item_no"),
                 deliveredValues, &ok, qdb::Prepare::ForValues))
        delivered[remainingKey(row.value(0).toString(), row.value(1).toString(), {}, {})] += row.value(2).toDouble();
    if (!ok)
        return ReportResult::failed(db.lastError());

    std::vector<RemainingInput> inputs;
    inputs.reserve(lines.size());
    for (const QVariantList &line : lines)
        inputs.push_back(
            {remainingKey(line.value(2).toString(), line.value(0).toString(), {}, {}), line.value(5).toDouble()});
    // `open` is read by position, one entry per line of `lines`.
    const std::vector<double> open = allocateRemaining(inputs, delivered);

    std::vector<QStringList> listed;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines with nothing left open are not listed.
        if (open[i] <= 0)
            continue;
        const QVariantList &line = lines[i];
        const QString ordered = fmtText(main_qty_fmt, line.value(5).toDouble());
        const QString left = fmtText(main_qty_fmt, open[i]);
        const QString price = fmtText(main_price_fmt, line.value(6).toDouble());
        // Thirteen texts in the order of `columns` below: P01 product, P02 name, P03 currency, P04
        // party, P05 party name, P06 order number, P07 salesperson, P08 to P10 ordered, open and
        // price, and the same three again as F01 to F03.
        listed.push_back({line.value(0).toString(), line.value(1).toString(), line.value(8).toString(),
                          line.value(3).toString(), line.value(4).toString(), line.value(2).toString(),
                          line.value(7).toString(), ordered, left, price, ordered, left, price});
    }

    // Rows are written with the order kind as owner and read back through `ownerCondition`.
    ScratchRows scratch(db, QStringLiteral("report1"), orderKind);
    qdb::Transaction transaction(db);
    const QStringList columns{"P01", "P02", "P03", "P04", "P05", "P06", "P07",
                              "P08", "P09", "P10", "F01", "F02", "F03"};
    // Clearing and appending happen inside one transaction; a failure at any step ends the run
    // with the connection's last error.
    if (!scratch.clear() || !scratch.append(columns, listed) || !transaction.commit())
        return ReportResult::failed(db.lastError());
    // Rows are read back in product order, with `qrowid` ordering rows of the same product.
    if (const Result opened = reopen(rows,
                                     QStringLiteral("select * from report1 where ") + scratch.ownerCondition()
                                         + QStringLiteral(" order by P01, qrowid"),
                                     scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    return {};
}

} // namespace

ReportDefinition openOrdersDefinition(const QString &orderKind)
{
    // Any kind other than the purchase-order kind gets the customer side.
    const OrderSide &side = orderKind == kind::purchaseOrder ? kPurchaseSide : kCustomerSide;
    ReportDefinition d(text(side.name), text(side.caption), text(side.title), QStringLiteral("list8"));
    ReportFilter kindFilter(FilterRole::Choice, QStringLiteral("類別"), QStringLiteral("kind"));
    // The kind filter offers only this window's kind, and the constructor disables it.
    kindFilter.choices = QStringList{orderKind};
    d.filters
        << kindFilter
        << ReportFilter(FilterRole::DateFrom, QStringLiteral("日期"), QStringLiteral("date1")).startSet().applyAlways()
        << ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways()
        << partyRangeFilters();
    // Ten of the thirteen scratch columns are shown; P08 to P10 are not listed here.
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("P02"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("P04"), text(side.party), 80},
        {QStringLiteral("P05"), text(side.partyName), 120},
        {QStringLiteral("P06"), text(side.number), 100},
        {QStringLiteral("P07"), text(side.salesperson), 80},
        {QStringLiteral("F01"), text(side.ordered), 80, ColumnType::Quantity},
        {QStringLiteral("F02"), text(side.open), 80, ColumnType::Quantity},
        {QStringLiteral("P03"), QStringLiteral("幣別"), 50},
        {QStringLiteral("F03"), text(side.price), 80, ColumnType::Price},
    };
    d.exportedColumns = 10;
    d.textColumns = QStringLiteral("A:B");
    d.documentKindField = QStringLiteral("type");
    d.documentNumberField = QStringLiteral("P06");
    // `side` refers to one of the two namespace-scope constants, which exist for as long as the
    // program runs.
    d.run = [orderKind, &side](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runOpenOrders(orderKind, side, db, in, rows);
    };
    return d;
}

} // namespace quelt

OpenOrdersReport::OpenOrdersReport(const QString &orderKind, QWidget *owner)
    : ReportWindow(quelt::openOrdersDefinition(orderKind), owner)
{
    // The kind is the window's own.
    filterControl(QStringLiteral("kind"))->setEnabled(false);
    // It is called by its qualified name once the kind control is disabled, so this class's rule
    // for the open button applies from the start; the base constructor cannot dispatch to it.
    OpenOrdersReport::updateActions();
}

QVariant OpenOrdersReport::reportValue(const QString &name) const
{
    // The layout's title is the kind filter's text, which is the order kind, its only choice.
    if (name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
        return filterText(QStringLiteral("kind"));
    return ReportWindow::reportValue(name);
}

void OpenOrdersReport::updateActions()
{
    ReportWindow::updateActions();
    if (QPushButton *open = openDocumentButton())
        open->setEnabled(rows() && rows()->isActive() && !rows()->isEmpty());
}
