/*
 * Builds the two line-level reports over `stock_item` joined to `stock_m`. Each window name is
 * registered with a factory, and each definition supplies filters, columns and a run callback that
 * goes through `runLines`. `runLines` assembles one select with positional placeholders, appending
 * each condition's text together with its bound values so their order stays matched, and reopens
 * the window's dataset with it. The profit definition fixes the side to sales, adds an angle
 * choice whose key becomes the `mgrp` column and whose order leads the sort, and adds the cost
 * column; its window then reports `u_cost` as true.
 */
#include "reports/linedetailreport.h"

#include "common/globals.h"
#include "common/linenumberorder.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar byProduct("stocklist3_1", [](QWidget *owner) -> QWidget * {
    return new LineDetailReport(LineDetailReport::Kind::ByProduct, owner);
});
const quelt::WindowRegistrar profit("stocklist13", [](QWidget *owner) -> QWidget * {
    return new LineDetailReport(LineDetailReport::Kind::Profit, owner);
});

} // namespace

namespace quelt {
namespace {

/// An angle of the profit statistics: its group key and sort order (a
/// missing salesperson a blank one on both engines).
struct Angle {
    // `key` is selected as `mgrp` and `order` leads the order by; both are pasted into the
    // statement as SQL text, not bound.
    const char *name, *key, *order;
};

const Angle kAngles[] = {
    {"產品別", "stock_item.item_no", "stock_item.item_no, stock_m.stock_date"},
    {"對象別", "stock_m.stock_ip", "stock_m.stock_ip, stock_m.stock_date"},
    {"單據別", "stock_m.stock_no", "stock_m.stock_no, stock_m.stock_type"},
    {"業務別", "coalesce(stock_m.stock_sale, '')", "coalesce(stock_m.stock_sale, ''), stock_m.stock_no"},
};

const Angle &angleNamed(const QString &name)
{
    for (const Angle &a : kAngles)
        if (name == QString::fromUtf8(a.name))
            return a;
    return kAngles[0]; // the list offers nothing else
}

// The line's own fields and its header's (the header's kind, date, party,
// warehouse and currency, not the line's copies of them).
const char *const kFields =
    "stock_item.item_no as item_no, stock_item.item_name as item_name, stock_m.stock_date as stock_date, "
    "stock_m.stock_type as stock_type, stock_m.stock_store as stock_store, stock_m.stock_name as stock_name, "
    "stock_m.stock_sale as stock_sale, stock_m.stock_cash as stock_cash, stock_item.item_q as item_q, "
    "stock_item.item_p as item_p, stock_item.item_s as item_s, stock_item.item_ms as item_ms, "
    "stock_item.stock_num as stock_num, stock_item.stock_acct as stock_acct, stock_item.item_cost as item_cost, "
    "stock_m.stock_no as stock_no, stock_m.stock_ip as stock_ip";

/// `angle`: the profit statistics' angle; nullptr for the detail by product.
ReportResult runLines(const Angle *angle, const ReportInput &in, qdb::Dataset &rows)
{
    // The currency is checked before any SQL is built, so a blank currency fails the run instead
    // of listing every currency.
    const QString currency = in.text(QStringLiteral("cash1"));
    if (currency.isEmpty())
        return ReportResult::failed(kCurrencyMissing, true);
    QString sql = QStringLiteral("select ") + QLatin1String(kFields);
    if (angle)
        sql += QStringLiteral(", %1 as mgrp").arg(QLatin1String(angle->key));
    sql += QStringLiteral(" from stock_item inner join stock_m on (stock_m.comp = stock_item.comp and "
                          "stock_m.stock_no = stock_item.stock_no and stock_m.stock_type = stock_item.stock_type) "
                          "where stock_m.comp = ?");
    // Each appended condition pushes its values in the same order as its placeholders; moving an
    // append without its values would bind the wrong fields.
    QVariantList values{main_comp};
    addRange(sql, values, QStringLiteral("stock_m.stock_ip"), in.text(QStringLiteral("cus1")),
             in.text(QStringLiteral("cus2")));
    // The dates are always part of the statement, unlike the party range, product range and
    // warehouse.
    sql += QStringLiteral(" and stock_m.stock_date >= ? and stock_m.stock_date <= ?");
    values << in.filter.dateFrom << in.filter.dateTo;
    addRange(sql, values, QStringLiteral("stock_item.item_no"), in.filter.codeFrom, in.filter.codeTo);
    if (!in.filter.warehouse.isEmpty()) {
        sql += QStringLiteral(" and stock_m.stock_store = ?");
        values << in.filter.warehouse;
    }
    sql += QStringLiteral(" and stock_m.stock_cash = ?");
    values << currency;
    // The profit report ignores any "kind" and uses the sales kind.
    addStartsWith(sql, values, QStringLiteral("stock_m.stock_type"),
                  sideOf(angle ? kSalesKind : in.text(QStringLiteral("kind"))));
    // With the angle "業務別", rows are ordered by coalesce(stock_m.stock_sale, ''),
    // stock_m.stock_no, stock_m.stock_no, stock_m.stock_type, then the line-number order, so each
    // document's lines stay together and in their own order under a key.
    sql += QStringLiteral(" order by %1, stock_m.stock_no, stock_m.stock_type, %2")
               .arg(QLatin1String(angle ? angle->order : "stock_item.item_no"),
                    lineNumberOrder(QStringLiteral("stock_item")));
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

// `withKind` is false for the profit report, whose side is fixed.
QList<ReportFilter> lineFilters(bool withKind)
{
    QList<ReportFilter> filters;
    if (withKind)
        filters << tradeKindFilter();
    filters << ReportFilter(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1"))
                   .startMonthStart()
                   .applyAlways()
            << ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways()
            << ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store")).startSet()
            << partyRangeFilters()
            << ReportFilter(FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("item1"))
            << ReportFilter(FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("item2")) << currencyFilter(true);
    return filters;
}

QList<ReportColumn> lineColumns()
{
    return {
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
        {QStringLiteral("stock_type"), QStringLiteral("類別"), 70},
        {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 60},
        {QStringLiteral("stock_name"), QStringLiteral("對象名稱"), 120},
        {QStringLiteral("stock_sale"), QStringLiteral("負責業務"), 80},
        {QStringLiteral("stock_cash"), QStringLiteral("幣別"), 50},
        {QStringLiteral("item_q"), QStringLiteral("數量"), 70, ColumnType::Quantity},
        {QStringLiteral("item_p"), QStringLiteral("單價"), 80, ColumnType::Price},
        {QStringLiteral("item_s"), QStringLiteral("小計"), 90, ColumnType::Amount},
        {QStringLiteral("item_ms"), QStringLiteral("折讓"), 70, ColumnType::Amount},
    };
}

} // namespace

ReportDefinition lineDetailDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist3_1"), QStringLiteral("銷貨明細-產品別"),
                       QStringLiteral("銷/進貨明細表-產品別"), QStringLiteral("list31"));
    d.filters = lineFilters(true);
    d.columns = lineColumns();
    d.companySource = QStringLiteral("frDBDataSet2");
    // All twelve line columns are exported.
    d.exportedColumns = 12;
    d.textColumns = QStringLiteral("A:B");
    // `nullptr` selects the product order and leaves out the `mgrp` column.
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) { return runLines(nullptr, in, rows); };
    return d;
}

ReportDefinition salesProfitDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist13"), QStringLiteral("銷貨利潤統計"), QStringLiteral("銷貨利潤統計"),
                       QStringLiteral("list13"));
    d.filters = lineFilters(false);
    // The choices are the angle names in table order; `angleNamed` maps the chosen text back and
    // falls back to the product angle.
    ReportFilter angle(FilterRole::Choice, QStringLiteral("統計角度"), QStringLiteral("grp"));
    for (const Angle &a : kAngles)
        angle.choices << QString::fromUtf8(a.name);
    d.filters << angle;
    d.columns = lineColumns();
    // The statistics are about costs: the cost right does not hide them.
    d.columns << ReportColumn(QStringLiteral("item_cost"), QStringLiteral("成本"), 80, ColumnType::Price)
                     .evenWithoutCostRight();
    d.companySource = QStringLiteral("frDBDataSet2");
    // The twelve line columns plus the cost.
    d.exportedColumns = 13;
    d.textColumns = QStringLiteral("A:E");
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        return runLines(&angleNamed(in.text(QStringLiteral("grp"))), in, rows);
    };
    return d;
}

} // namespace quelt

LineDetailReport::LineDetailReport(Kind kind, QWidget *owner)
    : ReportWindow(kind == Kind::ByProduct ? quelt::lineDetailDefinition() : quelt::salesProfitDefinition(), owner),
      m_kind(kind)
{}

QVariant LineDetailReport::reportValue(const QString &name) const
{
    // Only the profit window answers "u_cost" itself, matched case-insensitively; every other
    // name, and "u_cost" in the product window, goes to ReportWindow.
    if (m_kind == Kind::Profit && name.compare(QLatin1String("u_cost"), Qt::CaseInsensitive) == 0)
        return true;
    return ReportWindow::reportValue(name);
}
