#include "reports/stockmovementreport.h"

#include <QHash>

#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(StockMovementReport, "stocklist");

namespace quelt {
namespace {

const QString Key = QStringLiteral("異動");

ReportResult runStockMovements(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    const DocumentFilter &filter = in.filter;
    QString where = QStringLiteral("from stock_item where comp = ?");
    QVariantList values{main_comp};
    filter.addConditions(where, values);
    where += QStringLiteral(" and rec_type = 'S' and stock_num <> 0");

    ReportResult result;
    if (const Result opened = reopen(
            rows,
            QStringLiteral("select stock_date, stock_store, stock_type, stock_no, item_no, item_name, stock_num, "
                           "stock_area, item_q ")
                + where + QStringLiteral(" order by item_no, stock_date, stock_no"),
            values);
        !opened)
        return ReportResult::failed(opened.message());

    // The products of the period: the location, the kind of line and a zero
    // quantity do not narrow them.
    DocumentFilter period = filter;
    period.location.clear();
    QString productSql = QStringLiteral("select item_no from stock_item where comp = ?");
    QVariantList productValues{main_comp};
    period.addConditions(productSql, productValues);
    bool ok = false;
    const std::vector<QVariantList> products =
        db.rows(productSql + QStringLiteral(" group by item_no order by item_no"), productValues, &ok);
    if (!ok)
        return ReportResult::failed(db.lastError());
    QHash<QString, double> opening;
    if (!filter.dateFrom.isEmpty()) {
        QString openingSql = QStringLiteral("select item_no, sum(stock_num) from stock_item where comp = ? "
                                            "and stock_date < ?");
        QVariantList openingValues{main_comp, filter.dateFrom};
        filter.addPlaceConditions(openingSql, openingValues);
        for (const QVariantList &row : db.rows(openingSql + QStringLiteral(" group by item_no"), openingValues, &ok))
            opening.insert(row.value(0).toString(), row.value(1).toDouble());
        if (!ok)
            return ReportResult::failed(db.lastError());
    }
    std::vector<QStringList> productRows;
    productRows.reserve(products.size());
    for (const QVariantList &row : products) {
        const QString itemNo = row.value(0).toString();
        const auto at = opening.constFind(itemNo);
        productRows.push_back({itemNo, at == opening.constEnd() ? QStringLiteral("0") : fmtText(main_qty_fmt, *at)});
    }

    ScratchRows lines(db, QStringLiteral("report2"), Key);
    ScratchRows heads(db, QStringLiteral("report1"), Key);
    qdb::Transaction transaction(db);
    if (!lines.clear()
        || !lines.appendSelected(
            {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
             QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")},
            QStringLiteral("coalesce(item_no, ''), coalesce(stock_store, ''), "
                           "coalesce(stock_date, ''), coalesce(stock_type, ''), "
                           "coalesce(stock_no, ''), coalesce(item_name, ''), ")
                + plainNumberSql(QStringLiteral("stock_num")) + QStringLiteral(", coalesce(stock_area, '')"),
            where, values)
        || !heads.clear() || !heads.append({QStringLiteral("P01"), QStringLiteral("P04")}, productRows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());

    result.printSources.push_back(
        {QStringLiteral("frDBDataSet1"),
         QStringLiteral("select report1.P01, report1.P04, item.item_name, item.item_ps, item.item_cat from report1 "
                        "left join item on (item.item_no = report1.P01 and item.comp = report1.comp) where ")
             + heads.ownerCondition(QStringLiteral("report1.")) + QStringLiteral(" order by report1.P01"),
         heads.ownerValues()});
    result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                   QStringLiteral("select * from report2 where ") + lines.ownerCondition()
                                       + QStringLiteral(" order by P01, P03, P05"),
                                   lines.ownerValues()});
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
