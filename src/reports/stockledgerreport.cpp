/*
 * Builds the stock ledger report. For each product in the code range it shows the quantity before
 * the period, the period's sales, purchases and other movements, the closing balance and the
 * product cost. runStockLedger reads the products and the four sums in two queries and formats
 * every figure as text. It then writes one report1 scratch row per product under the key 進銷存 and
 * reopens the shown rows on them, ordered by code. The definition binds it as the run and arranges
 * the scratch columns in its own grid order.
 */
#include "reports/stockledgerreport.h"

#include <QHash>

#include <array>

#include "common/globals.h"
#include "common/linerules.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(StockLedgerReport, "stocklist6");

namespace quelt {
namespace {

const QString Key = QStringLiteral("進銷存");

/// Before the period, sales, purchases, other movements.
using Sums = std::array<double, 4>;

ReportResult runStockLedger(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // Both dates compare as typed: the blank date text sorts before every date.
    const QString from = emptyText(in.filter.dateFrom);
    const QString to = emptyText(in.filter.dateTo);
    // Products come from the item table, so a product in range with no lines in the chosen
    // warehouse still gets a row of zeros.
    QString productSql = QStringLiteral("select item_no, item_name, item_ps, item_cost from item where comp = ?");
    QVariantList productValues{main_comp};
    addRange(productSql, productValues, QStringLiteral("item_no"), in.filter.codeFrom, in.filter.codeTo);
    bool ok = false;
    const std::vector<QVariantList> products =
        db.rows(productSql + QStringLiteral(" order by item_no"), productValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());

    // The four sums of every product in one pass over its lines.
    QString sumSql = QStringLiteral(
        "select item_no, "
        "sum(case when stock_date < ? then stock_num else 0 end), "
        "sum(case when stock_date >= ? and stock_date <= ? and stock_type like '銷%' then stock_num else 0 end), "
        "sum(case when stock_date >= ? and stock_date <= ? and stock_type like '進%' then stock_num else 0 end), "
        "sum(case when stock_date >= ? and stock_date <= ? and stock_type in ('庫存調整', '庫存盤點', '轉貨調撥') "
        "then stock_num else 0 end) "
        "from stock_item where comp = ? and rec_type = 'S' and stock_date <= ?");
    // The values follow the placeholders: from for the opening sum, from and to for each of the
    // three period sums, then the company and the upper date bound. The bound is the later of the
    // two texts, so when to is earlier than from, the period sums are 0 while the opening sum
    // still sees every line before from.
    QVariantList sumValues{from, from, to, from, to, from, to, main_comp, std::max(from, to)};
    addRange(sumSql, sumValues, QStringLiteral("item_no"), in.filter.codeFrom, in.filter.codeTo);
    // A blank warehouse adds no condition and sums every warehouse.
    if (!in.filter.warehouse.isEmpty()) {
        sumSql += QStringLiteral(" and stock_store = ?");
        sumValues << in.filter.warehouse;
    }
    QHash<QString, Sums> sums;
    // Keyed by product code. The read's success is checked after the loop, since ok is set once
    // the rows are fetched.
    for (const QVariantList &row :
         db.rows(sumSql + QStringLiteral(" group by item_no"), sumValues, &ok, qdb::Prepare::ForValues))
        sums.insert(row.value(0).toString(), {row.value(1).toDouble(), row.value(2).toDouble(), row.value(3).toDouble(),
                                              row.value(4).toDouble()});
    if (!ok)
        return ReportResult::failed(db.lastError());

    std::vector<QStringList> rows;
    rows.reserve(products.size());
    for (const QVariantList &product : products) {
        const QString itemNo = product.value(0).toString();
        // A product without lines takes four zeros.
        const Sums s = sums.value(itemNo, Sums{});
        // P01 code, P02 opening, P03 sales, P04 purchases, P05 other, P06 cost in the price
        // format, P07 name, P08 item_ps, P09 closing. The closing adds the signed sums, so opening
        // 10, sales -3, purchases 5 and other -1 give 11.
        rows.push_back({itemNo, fmtText(main_qty_fmt, s[0]), fmtText(main_qty_fmt, s[1]), fmtText(main_qty_fmt, s[2]),
                        fmtText(main_qty_fmt, s[3]), fmtText(main_price_fmt, product.value(3).toDouble()),
                        product.value(1).toString(), product.value(2).toString(),
                        fmtText(main_qty_fmt, s[0] + s[1] + s[2] + s[3])});
    }
    ScratchRows scratch(db, QStringLiteral("report1"), Key);
    qdb::Transaction transaction(db);
    // The clear, the insert and the commit stop at the first failure and report the connection's
    // last error.
    if (!scratch.clear()
        || !scratch.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                            QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08"),
                            QStringLiteral("P09")},
                           rows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());
    if (const Result opened = reopen(shown,
                                     QStringLiteral("select * from report1 where ") + scratch.ownerCondition()
                                         + QStringLiteral(" order by P01"),
                                     scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    return {};
}

} // namespace

ReportDefinition stockLedgerDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist6"), QStringLiteral("進銷存明細表"), QStringLiteral("進銷存明細表"),
                       QStringLiteral("list6"));
    d.filters = {
        {FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("itemno1")},
        {FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("itemno2")},
        ReportFilter(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1")).startSet().applyAlways(),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways(),
        ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store"))
            .withNote(QStringLiteral("倉庫若不指定則代表查詢所有的倉庫異動")),
    };
    // The grid shows the scratch columns out of order, with the name second and the closing before
    // the cost; P08 has no column.
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("P07"), QStringLiteral("產品名稱"), 180},
        {QStringLiteral("P02"), QStringLiteral("上期結存"), 80},
        {QStringLiteral("P03"), QStringLiteral("本期銷項"), 80},
        {QStringLiteral("P04"), QStringLiteral("本期進項"), 80},
        {QStringLiteral("P05"), QStringLiteral("其他異動"), 80},
        {QStringLiteral("P09"), QStringLiteral("本期結存"), 80},
        ReportColumn(QStringLiteral("P06"), QStringLiteral("成本"), 80).asCost().evenWithoutCostRight(),
    };
    d.companySource = QStringLiteral("frDBDataSet2");
    // All eight defined columns export. The cost column is marked evenWithoutCostRight, so it
    // stays shown and exported without the cost right.
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("A:B");
    d.run = runStockLedger;
    return d;
}

} // namespace quelt

StockLedgerReport::StockLedgerReport(QWidget *owner) : ReportWindow(quelt::stockLedgerDefinition(), owner) {}
