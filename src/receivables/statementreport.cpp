/*
 * Runs the statement-of-account report in two passes over stock_m. The first sums each party's
 * open amount up to the period's end and writes one scratch row per party into report1 under the
 * key 帳款. The second lists the period's documents and left-joins that scratch row back by party,
 * so each document carries its party's total in P01. The scratch rows must be committed before the
 * grid query, since the grid reads them. The result then names the line and party sources for the
 * printed layout.
 */
#include "receivables/statementreport.h"

#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

const QString Key = QStringLiteral("帳款");

// The months and the open-amount rule the two statements share; the
// currency was required before.
void addStatementConditions(QString &sql, QVariantList &values, const ReportInput &in, bool lowerBounds)
{
    // Appends a condition and its bound value together, or neither when the value is blank, so the
    // placeholders and the values list stay in step; a blank month therefore sets no bound on that
    // side.
    const auto add = [&](const char *condition, const QString &value) {
        if (value.isEmpty())
            return;
        sql += QLatin1String(condition);
        values << value;
    };
    if (lowerBounds)
        add(" and stock_m.stock_acctmon >= ?", in.date(QStringLiteral("mon1")));
    add(" and stock_m.stock_acctmon <= ?", in.date(QStringLiteral("mon2")));
    // Unless 列印已結清帳款 is checked, documents whose open amount stock_ar is 0 are left out; with it
    // checked, settled documents show too.
    if (!in.checked(QStringLiteral("settled")))
        sql += QStringLiteral(" and stock_m.stock_ar <> 0");
}

ReportResult runStatement(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const AccountFilter filter = AccountFilter::of(in);
    if (const Result currency = filter.requireCurrency(); !currency)
        return ReportResult::failed(currency.message(), true);

    // Each party's open total covers its documents up to the period's end,
    // the older ones included.
    QString totalsSql =
        QStringLiteral("select stock_m.stock_ip, sum(stock_m.stock_ar) from stock_m where stock_m.comp = ?");
    QVariantList totalsValues{main_comp};
    // The totals drop the from-date condition as well as the lower month bound, so a party's total
    // covers every open document up to the period's end; a document still open from before the
    // from-date counts in the total but is not listed in the grid.
    filter.addConditions(totalsSql, totalsValues, AccountFilter::All & ~AccountFilter::FromDate,
                         QStringLiteral("stock_m."));
    addStatementConditions(totalsSql, totalsValues, in, false);
    bool ok = false;
    const std::vector<QVariantList> totals =
        db.rows(totalsSql + QStringLiteral(" group by stock_m.stock_ip"), totalsValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    std::vector<QStringList> scratchRows;
    scratchRows.reserve(totals.size());
    // Each scratch row follows the append's column order: the total as plain number text into P01,
    // then the party code into P02.
    for (const QVariantList &row : totals)
        scratchRows.push_back({plainNumberText(row.value(1).toDouble()), row.value(0).toString()});

    ScratchRows scratch(db, QStringLiteral("report1"), Key);
    // The clear and the append share one transaction that is committed only when both succeed; any
    // failure ends the run with the connection's last error.
    qdb::Transaction transaction(db);
    if (!scratch.clear() || !scratch.append({QStringLiteral("P01"), QStringLiteral("P02")}, scratchRows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());

    // The left join keeps documents of parties without a scratch row, whose P01 is then null; the
    // subquery is limited by ownerCondition to the rows ScratchRows holds for this key.
    QString sql =
        QStringLiteral(
            "select stock_m.stock_project, stock_m.stock_expno, stock_m.stock_memo1, stock_m.acct_style, "
            "stock_m.comp as comp1, stock_m.stock_type, stock_m.stock_date, stock_m.stock_invdate, "
            "stock_m.stock_store, "
            "stock_m.stock_express, stock_m.stock_no, stock_m.stock_sale, stock_m.stock_cash, stock_m.stock_ms, "
            "stock_m.stock_sum, stock_m.stock_text, stock_m.stock_ip, stock_m.stock_sname, stock_m.stock_ivno, "
            "stock_m.stock_option, stock_m.stock_total, stock_m.stock_ar, stock_m.stock_acct, stock_m.stock_re, "
            "report1.P01 from stock_m left join (select P01, P02 from report1 where ")
        + scratch.ownerCondition()
        + QStringLiteral(") report1 on (report1.P02 = stock_m.stock_ip) where stock_m.comp = ?");
    // The owner values go first because the owner condition's placeholders come before the company
    // placeholder in the text.
    QVariantList values = scratch.ownerValues() << main_comp;
    filter.addConditions(sql, values, AccountFilter::All, QStringLiteral("stock_m."));
    addStatementConditions(sql, values, in, true);
    if (const Result opened = reopen(
            shown, sql + QStringLiteral(" order by stock_m.stock_ip, stock_m.stock_date, stock_m.stock_no"), values);
        !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    QString linesSql = QStringLiteral("select * from stock_item where comp = ?");
    QVariantList linesValues{main_comp};
    // The line source takes only the party and date conditions, not the currency or months, and is
    // handed to the layout as frDBDataSet2 in stock_sn order.
    filter.addConditions(linesSql, linesValues,
                         AccountFilter::Parties | AccountFilter::FromDate | AccountFilter::ToDate);
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet2"), linesSql + QStringLiteral(" order by stock_sn"), linesValues});
    // frDBDataSet3 binds the company and party type here, and its third value comes from the
    // stock_ip field named last, giving the party row of the document being printed.
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet3"),
         QStringLiteral("select * from custom where comp = ? and cus_type = ? and cus_no = ?"),
         {main_comp, filter.partyType()},
         QStringLiteral("stock_ip")});
    return result;
}

} // namespace

ReportDefinition statementDefinition()
{
    ReportDefinition d(QStringLiteral("acctlist1"), QStringLiteral("帳款查詢"), QStringLiteral("對帳單查詢"),
                       QStringLiteral("acct1"));
    AccountReportOptions options;
    options.dateMask = QStringLiteral("!9999/99/99;1;_");
    options.fromMonthStart = true;
    d.filters = accountReportFilters(options);
    // Because mon1 fills mon2 too, picking the lower month sets both ends, giving a one-month
    // range until mon2 is changed.
    d.filters << ReportFilter(FilterRole::Month, QStringLiteral("帳款月份"), QStringLiteral("mon1"))
                     .fillsToo(QStringLiteral("mon2"))
              << ReportFilter(FilterRole::Month, QStringLiteral("到"), QStringLiteral("mon2"))
              << ReportFilter(FilterRole::Check, QStringLiteral("列印明細"), QStringLiteral("detail"))
              << ReportFilter(FilterRole::Check, QStringLiteral("列印已結清帳款"), QStringLiteral("settled"));
    d.columns = {
        {QStringLiteral("stock_type"), QStringLiteral("單別"), 60},
        {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
        {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 60},
        {QStringLiteral("stock_no"), QStringLiteral("單號"), 100},
        {QStringLiteral("stock_ip"), QStringLiteral("對象"), 80},
        {QStringLiteral("stock_sname"), QStringLiteral("對象簡稱"), 100},
        {QStringLiteral("stock_sale"), QStringLiteral("負責業務"), 70},
        {QStringLiteral("stock_cash"), QStringLiteral("幣別"), 40},
        {QStringLiteral("stock_option"), QStringLiteral("加扣款"), 80, ColumnType::Amount},
        {QStringLiteral("stock_ms"), QStringLiteral("折讓"), 80, ColumnType::Amount},
        {QStringLiteral("stock_sum"), QStringLiteral("小計"), 80, ColumnType::Amount},
        {QStringLiteral("stock_text"), QStringLiteral("稅金"), 80, ColumnType::Amount},
        {QStringLiteral("stock_total"), QStringLiteral("總計"), 80, ColumnType::Amount},
        {QStringLiteral("stock_ivno"), QStringLiteral("發票"), 80},
        ReportColumn(QStringLiteral("P01"), QString(), 60).hidden(),
        {QStringLiteral("stock_project"), QStringLiteral("專案"), 80},
    };
    d.exportedColumns = 13;
    d.textColumns = QStringLiteral("E:F");
    d.run = runStatement;
    return d;
}

} // namespace quelt
