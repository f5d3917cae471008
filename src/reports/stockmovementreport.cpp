#include "reports/stockmovementreport.h"

#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(StockMovementReport, "stocklist");

namespace quelt {
namespace {

/// The unique order of the listed lines: product, date, number, then the
/// line and the row (a transfer's two rows share a line); the index
/// stock_item_movement serves it.
const QStringList kLineOrder{QStringLiteral("item_no"), QStringLiteral("stock_date"), QStringLiteral("stock_no"),
                             QStringLiteral("stock_sn"), QStringLiteral("qrowid")};

/// The print's products of the period with their openings and `item` rows:
/// P01 product, P04 the opening through the quantity format ("0" without an
/// earlier line), item_name, item_ps and item_cat. The location, the kind of
/// line and a zero quantity do not narrow the products; the openings take
/// the product range, warehouse and location.
ReportResult::PrintSource productsSource(const DocumentFilter &filter)
{
    DocumentFilter period = filter;
    period.location.clear();
    QString products = QStringLiteral("select item_no, comp from stock_item where comp = ?");
    QVariantList values{main_comp};
    period.addConditions(products, values);
    QString opening = QStringLiteral("null");
    QString openings;
    if (!filter.dateFrom.isEmpty()) {
        opening = QStringLiteral("openings.quantity");
        openings = QStringLiteral(" left join (select item_no, sum(stock_num) as quantity from stock_item "
                                  "where comp = ? and stock_date < ?");
        values << main_comp << filter.dateFrom;
        filter.addPlaceConditions(openings, values);
        openings += QStringLiteral(" group by item_no) openings on openings.item_no = products.item_no");
    }
    ReportResult::PrintSource source{
        QStringLiteral("frDBDataSet1"),
        QStringLiteral("select products.item_no as P01, %1 as P04, item.item_name, item.item_ps, item.item_cat from (")
                .arg(opening)
            + products + QStringLiteral(" group by item_no, comp) products") + openings
            + QStringLiteral(" left join item on (item.item_no = products.item_no and item.comp = products.comp) "
                             "order by products.item_no"),
        values};
    source.eachRow = [format = main_qty_fmt](QVariantList &row) {
        row[1] = row.value(1).isNull() ? QStringLiteral("0") : fmtText(format, row.value(1).toDouble());
    };
    return source;
}

ReportResult runStockMovements(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    const DocumentFilter &filter = in.filter;
    DocumentFilter undated = filter;
    undated.dateFrom.clear();
    undated.dateTo.clear();
    QString where = QStringLiteral(" from stock_item where comp = ?");
    QVariantList values{main_comp};
    undated.addConditions(where, values);
    addLikelyRange(db, where, values, QStringLiteral("stock_date"), filter.dateFrom, filter.dateTo);
    where += QStringLiteral(" and rec_type = 'S' and stock_num <> 0");

    // The grid reads a page at a time as it scrolls; the print reads the
    // products and the lines once each, the lines shown under their product,
    // with no copy of them.
    if (const Result opened = reopen(rows,
                                     QStringLiteral("select stock_date, stock_store, stock_type, stock_no, item_no, "
                                                    "item_name, stock_num, stock_area, item_q, stock_sn, qrowid")
                                         + where,
                                     values, kLineOrder);
        !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    result.printSources.push_back(productsSource(filter));
    ReportResult::PrintSource lines{
        QStringLiteral("frDBDataSet2"),
        QStringLiteral("select coalesce(item_no, '') as P01, coalesce(stock_store, '') as P02, "
                       "coalesce(stock_date, '') as P03, coalesce(stock_type, '') as P04, "
                       "coalesce(stock_no, '') as P05, coalesce(item_name, '') as P06, %1 as P07, "
                       "coalesce(stock_area, '') as P08")
                .arg(plainNumberSql(QStringLiteral("stock_num")))
            + where + QStringLiteral(" order by ") + kLineOrder.join(QStringLiteral(", ")),
        values};
    lines.keys = QStringLiteral("P01");
    lines.detailOf = QStringLiteral("frDBDataSet1");
    result.printSources.push_back(std::move(lines));
    return result;
}

} // namespace

ReportDefinition stockMovementDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist"), QStringLiteral("庫存異動"), QStringLiteral("庫存異動查詢"),
                       QStringLiteral("list1"));
    d.filters = {
        {FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("itemno1")},
        {FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("itemno2")},
        ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store"))
            .withNote(QStringLiteral("倉庫若不指定則代表查詢所有的倉庫異動")),
        {FilterRole::Location, QStringLiteral("指定儲位"), QStringLiteral("area")},
        {FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1")},
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet(),
    };
    d.columns = {
        {QStringLiteral("stock_date"), QStringLiteral("單據日期"), 80},
        {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 70},
        {QStringLiteral("stock_type"), QStringLiteral("單據類別"), 70},
        {QStringLiteral("stock_no"), QStringLiteral("單據號碼"), 110},
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
        {QStringLiteral("stock_num"), QStringLiteral("異動數量"), 80, ColumnType::Quantity},
        {QStringLiteral("stock_area"), QStringLiteral("儲位"), 70},
    };
    d.rowsSource.clear();
    d.companySource = QStringLiteral("frDBDataSet3");
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("E:F");
    d.documentKindField = QStringLiteral("stock_type");
    d.documentNumberField = QStringLiteral("stock_no");
    d.run = runStockMovements;
    return d;
}

} // namespace quelt

StockMovementReport::StockMovementReport(QWidget *owner) : ReportWindow(quelt::stockMovementDefinition(), owner) {}
