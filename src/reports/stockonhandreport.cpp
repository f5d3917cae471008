/*
 * Works out stock on hand at a reference date by summing the signed `stock_item` quantities, for
 * two windows that share one class. The by-product run sums per product (or product, colour and
 * size), adds each product's summed safety stock, drops zero sums unless asked, and writes the
 * rows to this login's `report1` scratch rows in one transaction. It then reopens the grid on
 * those rows joined with `item`. The distribution run checks its quantity bounds first, reads
 * `item` once into a hash, then streams the grouped sums from a forward-only query straight into
 * the grid. Both definitions share the same filters and cost column.
 */
#include "reports/stockonhandreport.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

namespace {

// Both window names build the same class; the Kind passed here picks which definition the
// constructor loads.
const quelt::WindowRegistrar byProduct("stocklist2", [](QWidget *owner) -> QWidget * {
    return new StockOnHandReport(StockOnHandReport::Kind::ByProduct, owner);
});
const quelt::WindowRegistrar byWarehouse("stocklist2_1", [](QWidget *owner) -> QWidget * {
    return new StockOnHandReport(StockOnHandReport::Kind::ByWarehouse, owner);
});

} // namespace

namespace quelt {
namespace {

// The upper quantity bound used when "qty2" is blank; sums above it are left out of the
// distribution.
constexpr double NoUpperBound = 1e11;

bool isZero(double sum)
{
    // Sums such as 0.1 + 0.2 - 0.3 come out near 5.5e-17, not exactly 0. They count as zero here,
    // so that product is dropped unless "zero" is checked.
    return std::abs(sum) < 1e-9; // sums of decimals that cancel out
}

/// A quantity bound: blank gives `blank`; a text that is no number is told.
Expected<double> quantityBound(const QString &text, double blank)
{
    // A blank or whitespace-only text gives the caller's default, e.g. 0 for the lowest bound.
    if (text.trimmed().isEmpty())
        return blank;
    bool ok = false;
    // The text is trimmed before it is parsed, so " 5 " reads as 5; the refusal message quotes the
    // trimmed text.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return Result::refused(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(text.trimmed()));
    return value;
}

/// The sums of stock at the date, grouped by `groups` (columns of
/// `stock_item`), in that order.
std::vector<QVariantList> stockSums(qdb::Connection &db, const ReportInput &in, const QStringList &groups, bool *ok)
{
    // Every group but item_no is wrapped in coalesce, so a null and a blank colour fall in one
    // group. The same expressions go into group by and order by, so rows come sorted by them. The
    // sum lands at index groups.size().
    QStringList selected;
    for (const QString &g : groups)
        selected << (g == QLatin1String("item_no") ? g : QStringLiteral("coalesce(%1, '')").arg(g));
    QString sql = QStringLiteral("select %1, sum(stock_num) from stock_item where comp = ? and stock_date <= ?")
                      .arg(selected.join(u", "));
    // The placeholder values follow the SQL order: company, then the inclusive date bound, then
    // whatever the place conditions append.
    QVariantList values{main_comp, in.filter.dateTo};
    in.filter.addPlaceConditions(sql, values);
    sql += QStringLiteral(" group by %1 order by %1").arg(selected.join(u", "));
    return db.rows(sql, values, ok, qdb::Prepare::ForValues);
}

// Replaces this key's scratch rows: clear, append and commit run in that order. The first that
// fails ends the run with the connection's last error. Only after the commit is the grid reopened,
// restricted to this owner's rows and ordered as asked.
ReportResult writeAndShow(qdb::Connection &db, qdb::Dataset &shown, const QString &key, const QStringList &columns,
                          const std::vector<QStringList> &rows, const QString &gridSelect, const QString &order,
                          bool colours)
{
    ScratchRows scratch(db, QStringLiteral("report1"), key);
    qdb::Transaction transaction(db);
    if (!scratch.clear() || !scratch.append(columns, rows) || !transaction.commit())
        return ReportResult::failed(db.lastError());
    ReportResult result;
    if (const Result opened =
            reopen(shown,
                   QStringLiteral("select ") + gridSelect
                       + QStringLiteral(" from report1 left join item on (item.item_no = report1.P01 and "
                                        "item.comp = report1.comp) where ")
                       + scratch.ownerCondition(QStringLiteral("report1.")) + QStringLiteral(" order by ") + order,
                   scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    // Without colours, P03 and P04 hold empty strings, so those fields are hidden.
    if (!colours)
        result.hiddenFields << QStringLiteral("P03") << QStringLiteral("P04");
    return result;
}

ReportResult runStockOnHand(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const bool colours = in.checked(QStringLiteral("pcolor"));
    const bool zeros = in.checked(QStringLiteral("zero"));
    QStringList groups{QStringLiteral("item_no")};
    if (colours)
        groups << QStringLiteral("item_sp") << QStringLiteral("item_sp1");
    bool ok = false;
    // The sums come ordered by product, then colour and size when those are grouped.
    const std::vector<QVariantList> sums = stockSums(db, in, groups, &ok);
    if (!ok)
        return ReportResult::failed(db.lastError());
    // Safety stock per product: of the warehouse chosen, else of them all.
    QString safetySql = QStringLiteral("select item_no, sum(item_stock) from item_store where comp = ?");
    QVariantList safetyValues{main_comp};
    // Safety stock is narrowed only by company and the chosen warehouse, never by the product
    // range or location. Products with no `item_store` row get "0" below.
    if (!in.filter.warehouse.isEmpty()) {
        safetySql += QStringLiteral(" and store_no = ?");
        safetyValues << in.filter.warehouse;
    }
    QHash<QString, double> safety;
    for (const QVariantList &row : db.rows(safetySql + QStringLiteral(" group by item_no"), safetyValues, &ok))
        safety.insert(row.value(0).toString(), row.value(1).toDouble());
    // The rows call reports failure through `ok`, which is checked only after the loop; a failed
    // read leaves `safety` empty before this return.
    if (!ok)
        return ReportResult::failed(db.lastError());

    std::vector<QStringList> rows;
    for (const QVariantList &row : sums) {
        // The sum follows the group columns: index 1 without colours, index 3 with them.
        const double stock = row.value(groups.size()).toDouble();
        if (isZero(stock) && !zeros)
            continue;
        const QString itemNo = row.value(0).toString();
        const auto at = safety.constFind(itemNo);
        // One row per group in P01..P05 order. A product's safety stock is repeated on each of its
        // colour and size rows, and colour and size are empty strings without colours.
        rows.push_back({itemNo, fmtText(main_qty_fmt, stock), colours ? row.value(1).toString() : QString(),
                        colours ? row.value(2).toString() : QString(),
                        at == safety.constEnd() ? QStringLiteral("0") : fmtText(main_qty_fmt, *at)});
    }
    // The grid select reads `item` for name, category, unit and cost, so a product missing from
    // `item` shows those fields empty.
    ReportResult result = writeAndShow(
        db, shown, QStringLiteral("現量"),
        {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
         QStringLiteral("P05")},
        rows,
        QStringLiteral("report1.P01, item.item_name, item.item_cat, report1.P03, report1.P04, report1.P02, "
                       "item.item_ps, report1.P05, item.item_cost"),
        QStringLiteral("report1.P01, report1.P03, report1.P04"), colours);
    // With colours, P05 is also hidden; its per-product figure would otherwise appear on every
    // colour and size row.
    if (result.ok() && colours)
        result.hiddenFields << QStringLiteral("P05");
    return result;
}

/// The grid's fields of the stock distribution, in the order the select
/// reads them; P02 the stock through the quantity format.
const std::vector<std::pair<QString, qdb::FieldType>> &distributionFields()
{
    // This order must match the indexes the row lambda fills: row[0] is P01, and so on up to
    // row[9], which is item_cost, the only Float field. The stock text is P02 at index 7.
    static const std::vector<std::pair<QString, qdb::FieldType>> fields{
        {QStringLiteral("P01"), qdb::FieldType::String},       {QStringLiteral("item_cat"), qdb::FieldType::String},
        {QStringLiteral("item_name"), qdb::FieldType::String}, {QStringLiteral("P03"), qdb::FieldType::String},
        {QStringLiteral("P04"), qdb::FieldType::String},       {QStringLiteral("P05"), qdb::FieldType::String},
        {QStringLiteral("P06"), qdb::FieldType::String},       {QStringLiteral("P02"), qdb::FieldType::String},
        {QStringLiteral("item_ps"), qdb::FieldType::String},   {QStringLiteral("item_cost"), qdb::FieldType::Float},
    };
    return fields;
}

/// A product's fields the stock distribution shows beside its sums.
struct Product {
    // These are kept as QVariant, so they pass to the grid as read; they are null for a product
    // missing from `item`.
    QVariant category, name, unit, cost;
};

/// This company's products by number.
Expected<QHash<QString, Product>> readProducts(qdb::Connection &db)
{
    // Reads every product of the company, not only the filtered range. If a number repeats,
    // QHash::insert keeps the later row.
    bool ok = false;
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select item_no, item_cat, item_name, item_ps, item_cost from item where comp = ?"),
                {main_comp}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    QHash<QString, Product> products;
    products.reserve(static_cast<qsizetype>(rows.size()));
    for (const QVariantList &row : rows)
        products.insert(row.value(0).toString(), {row.value(1), row.value(2), row.value(3), row.value(4)});
    return products;
}

ReportResult runStockDistribution(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // Both bounds are checked before any query runs, so a bad number reads nothing.
    const Expected<double> lowest = quantityBound(in.text(QStringLiteral("qty1")), 0);
    if (!lowest)
        return ReportResult::failed(lowest.message(), true);
    const Expected<double> highest = quantityBound(in.text(QStringLiteral("qty2")), NoUpperBound);
    if (!highest)
        return ReportResult::failed(highest.message(), true);
    const bool colours = in.checked(QStringLiteral("pcolor"));
    QStringList groups{QStringLiteral("item_no")};
    if (colours)
        groups << QStringLiteral("coalesce(item_sp, '')") << QStringLiteral("coalesce(item_sp1, '')");
    // These expressions must equal the selected ones for group by and order by to match. The
    // column positions are item_no 0, then colour 1 and size 2 when grouped, then warehouse,
    // location and the sum.
    groups << QStringLiteral("coalesce(stock_store, '')") << QStringLiteral("coalesce(stock_area, '')");

    // The sums within the range read once in the grid's order, each row
    // shown as it is read with its product's fields; the print reads the
    // grid. No copy of them is written. `item` is read apart: a join would
    // sort the sums again.
    QString sums = QStringLiteral("select item_no, %1coalesce(stock_store, ''), coalesce(stock_area, ''), "
                                  "sum(stock_num) from stock_item where comp = ? and stock_date <= ?")
                       .arg(colours ? QStringLiteral("coalesce(item_sp, ''), coalesce(item_sp1, ''), ") : QString());
    QVariantList values{main_comp, in.filter.dateTo};
    in.filter.addPlaceConditions(sums, values);
    // The bounds are inclusive on the summed stock. With blank bounds (0 to 1e11), a sum of -2 is
    // not listed. With "qty2" set to 10, sums of 0 and 10 are listed, but 12 is not.
    sums += QStringLiteral(" group by %1 having sum(stock_num) >= ? and sum(stock_num) <= ? order by %1")
                .arg(groups.join(u", "));
    values << *lowest << *highest;
    const Expected<QHash<QString, Product>> products = readProducts(db);
    if (!products)
        return ReportResult::failed(products.message());
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    // The sum is column 5 with colour and size selected, else column 3.
    const int stockAt = colours ? 5 : 3;
    // With colours off, this empty string stands in P03 and P04, matching the coalesced values.
    const QVariant noColour{QStringLiteral("")};
    // Its fields are all null; it is used for sums whose product has no `item` row.
    const Product noProduct;
    const Product *product = nullptr;
    QString productNo;
    NumberTexts quantities(main_qty_fmt);
    bool shownRows = false;
    // Once the query has run, the callback marks the grid as filled. showRows then keeps calling
    // the row lambda, which advances the query one row at a time, until it returns false at the
    // end.
    const bool read = db.select(query, sums, values, [&] {
        shownRows = true;
        showRows(shown, distributionFields(), [&](std::vector<QVariant> &row) {
            if (!query.next())
                return false;
            // The rows of a product follow each other: one look-up each.
            QVariant itemNo = query.value(0);
            // Because the rows are ordered by item_no first, a product's rows are adjacent.
            // Products A, A, B cost two hash look-ups, not three.
            if (const QString no = itemNo.toString(); !product || no != productNo) {
                productNo = no;
                const auto at = products->constFind(no);
                product = at == products->constEnd() ? &noProduct : &*at;
            }
            row[0] = std::move(itemNo);
            row[1] = product->category;
            row[2] = product->name;
            row[3] = colours ? query.value(1) : noColour;
            row[4] = colours ? query.value(2) : noColour;
            // Warehouse and location sit just before the sum: columns 1 and 2 without colours, 3
            // and 4 with them.
            row[5] = query.value(stockAt - 2);
            row[6] = query.value(stockAt - 1);
            row[7] = quantities.text(query.value(stockAt).toDouble());
            row[8] = product->unit;
            row[9] = product->cost;
            return true;
        });
    });
    // A failure after rows have started to show closes the grid, so partial rows are never left on
    // screen.
    if (!read) {
        if (shownRows)
            shown.close(); // rows up to a failure are no result
        return ReportResult::failed(db.lastError());
    }
    ReportResult result;
    if (!colours)
        result.hiddenFields << QStringLiteral("P03") << QStringLiteral("P04");
    return result;
}

// Both reports share these filters. The reference date starts set and is always applied, and the
// warehouse and location feed the place conditions of the sums.
QList<ReportFilter> onHandFilters()
{
    return {
        ReportFilter(FilterRole::DateTo, QStringLiteral("庫存基準日"), QStringLiteral("date1"))
            .startSet()
            .applyAlways(),
        {FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("itemno1")},
        {FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("itemno2")},
        ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store"))
            .withNote(QStringLiteral("不指定則代表查詢所有的倉庫")),
        {FilterRole::Location, QStringLiteral("指定儲位"), QStringLiteral("area")},
        {FilterRole::Check, QStringLiteral("顯示顏色尺寸"), QStringLiteral("pcolor")},
    };
}

// Both definitions end with this item_cost column, typed as a price and marked with asCost.
ReportColumn costColumn()
{
    return ReportColumn(QStringLiteral("item_cost"), QStringLiteral("標準成本"), 80, ColumnType::Price).asCost();
}

} // namespace

ReportDefinition stockOnHandDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist2"), QStringLiteral("庫存現量"), QStringLiteral("庫存現量查詢"),
                       QStringLiteral("list2"));
    d.filters = onHandFilters();
    // Only the by-product report offers "zero"; the distribution has quantity bounds instead.
    d.filters << ReportFilter{FilterRole::Check, QStringLiteral("是否顯示庫存=0"), QStringLiteral("zero")};
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
        {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
        {QStringLiteral("P03"), QStringLiteral("顏色"), 75},
        {QStringLiteral("P04"), QStringLiteral("尺寸"), 75},
        {QStringLiteral("P02"), QStringLiteral("庫存數量"), 80},
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
        {QStringLiteral("P05"), QStringLiteral("安全存量"), 80},
        costColumn(),
    };
    d.companySource = QStringLiteral("frDBDataSet2");
    // This count equals the nine columns listed, as 10 does for the distribution.
    d.exportedColumns = 9;
    d.textColumns = QStringLiteral("A:B");
    d.run = runStockOnHand;
    return d;
}

ReportDefinition stockDistributionDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist2_1"), QStringLiteral("庫存分布表"), QStringLiteral("庫存分布表"),
                       QStringLiteral("list2_1"));
    d.filters = onHandFilters();
    d.filters << ReportFilter{FilterRole::Number, QStringLiteral("數量範圍"), QStringLiteral("qty1")}
              << ReportFilter{FilterRole::Number, QStringLiteral("到"), QStringLiteral("qty2")};
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
        {QStringLiteral("P03"), QStringLiteral("顏色"), 75},
        {QStringLiteral("P04"), QStringLiteral("尺寸"), 75},
        {QStringLiteral("P05"), QStringLiteral("倉庫"), 70},
        {QStringLiteral("P06"), QStringLiteral("儲位"), 70},
        {QStringLiteral("P02"), QStringLiteral("庫存數量"), 80},
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
        costColumn(),
    };
    d.companySource = QStringLiteral("frDBDataSet2");
    d.exportedColumns = 10;
    d.textColumns = QStringLiteral("A:B");
    d.run = runStockDistribution;
    return d;
}

} // namespace quelt

// ByProduct loads the stock on hand definition; any other Kind loads the distribution.
StockOnHandReport::StockOnHandReport(Kind kind, QWidget *owner)
    : ReportWindow(kind == Kind::ByProduct ? quelt::stockOnHandDefinition() : quelt::stockDistributionDefinition(),
                   owner)
{}
