/*
 * Builds the 批號庫存現量 report. It sums stock_item quantities per product and batch up to the
 * reference date and drops the batches that come to zero. The rest are written into report1 under
 * 批號, and the grid is reopened on those rows joined with item. The definition supplies the filters
 * and columns, and the window registered as stocklist10 runs it.
 */
#include "reports/batchstockreport.h"

#include <cmath>

#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(BatchStockReport, "stocklist10");

namespace quelt {
namespace {

ReportResult runBatchStock(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // Only an upper date bound is applied, so the stock at the date is every movement up to it,
    // summed with its sign.
    QString sql = QStringLiteral("select item_no, item_part, sum(stock_num) from stock_item where comp = ? and "
                                 "stock_date <= ?");
    QVariantList values{main_comp, in.filter.dateTo};
    addRange(sql, values, QStringLiteral("item_no"), in.filter.codeFrom, in.filter.codeTo);
    if (!in.filter.warehouse.isEmpty()) {
        sql += QStringLiteral(" and stock_store = ?");
        values << in.filter.warehouse;
    }
    // Lines with an empty batch are left out, and grouping is by product, then batch.
    sql += QStringLiteral(" and item_part <> '' group by item_no, item_part order by item_no, item_part");
    bool ok = false;
    const std::vector<QVariantList> sums = db.rows(sql, values, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    std::vector<QStringList> rows;
    for (const QVariantList &row : sums) {
        const double stock = row.value(2).toDouble();
        // The threshold catches sums that are zero only up to rounding: 0.1 + 0.2 − 0.3 sums to
        // about 5.6e-17 and is skipped, while −2 stays as a negative stock.
        if (std::abs(stock) < 1e-9) // decimals that cancel out
            continue;
        // Values follow the append's column order: product into P01, batch into P03 and the
        // formatted quantity into F01.
        rows.push_back({row.value(0).toString(), row.value(1).toString(), fmtText(main_qty_fmt, stock)});
    }
    ScratchRows scratch(db, QStringLiteral("report1"), QStringLiteral("批號"));
    // Clear, append and commit succeed together, or the run fails with the last database error.
    qdb::Transaction transaction(db);
    if (!scratch.clear() || !scratch.append({QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("F01")}, rows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());
    // The left join keeps batches whose product is missing from item, with the item columns null;
    // item is matched by company as well as by product.
    if (const Result opened = reopen(
            shown,
            QStringLiteral("select report1.P01, item.item_cat, item.item_name, report1.P03, report1.F01, item.item_ps, "
                           "item.item_cost, report1.P02 from report1 left join item on (item.item_no = report1.P01 "
                           "and item.comp = report1.comp) where ")
                + scratch.ownerCondition(QStringLiteral("report1."))
                + QStringLiteral(" order by report1.P01, report1.P03"),
            scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    return {};
}

} // namespace

ReportDefinition batchStockDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist10"), QStringLiteral("批號庫存現量"), QStringLiteral("批號庫存查詢"),
                       QStringLiteral("list10"));
    d.filters = {
        ReportFilter(FilterRole::DateTo, QStringLiteral("庫存基準日"), QStringLiteral("date1"))
            .startSet()
            .applyAlways(),
        {FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("itemno1")},
        {FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("itemno2")},
        ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store"))
            .withNote(QStringLiteral("倉庫不指定則代表查詢所有的倉庫庫存")),
    };
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
        {QStringLiteral("P03"), QStringLiteral("批號"), 100},
        {QStringLiteral("F01"), QStringLiteral("庫存數量"), 80, ColumnType::Quantity},
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
        ReportColumn(QStringLiteral("item_cost"), QStringLiteral("標準成本"), 80, ColumnType::Price)
            .asCost()
            .evenWithoutCostRight(),
        ReportColumn(QStringLiteral("P02"), QString(), 0).hidden(),
    };
    d.companySource = QStringLiteral("frDBDataSet2");
    d.exportedColumns = 7;
    d.textColumns = QStringLiteral("A:B");
    d.run = runBatchStock;
    return d;
}

} // namespace quelt

BatchStockReport::BatchStockReport(QWidget *owner) : ReportWindow(quelt::batchStockDefinition(), owner) {}
