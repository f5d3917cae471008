/*
 * Defines the "acctlist4" report: its shared account filters, two print-detail checks, eleven
 * columns and a run function. The run first requires a currency. It then reopens the shown dataset
 * on the company's settlements with the filter's conditions, ordered by date and number. On the
 * payable side it renames four column titles. It also hands the layout four detail queries, one
 * each for cheques, remittances, advance money and settled documents, all tied to the current
 * settlement.
 */
#include "receivables/receiptstatisticsreport.h"

#include "common/globals.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

ReportResult runReceiptStatistics(const ReportInput &in, qdb::Dataset &shown)
{
    const AccountFilter filter = AccountFilter::of(in);
    // A missing currency stops the run before any query is made.
    if (const Result currency = filter.requireCurrency(); !currency)
        return ReportResult::failed(currency.message(), true);
    QString sql = QStringLiteral("select * from acct_m where comp = ?");
    QVariantList values{main_comp};
    // The shared filter adds its conditions using the settlement table's column names.
    filter.addConditions(sql, values, AccountFilter::All, AccountColumns::settlement());
    sql += QStringLiteral(" order by acct_date, acct_no");
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    // On the receivable side the column titles stay as defined below; on either side the number
    // column keeps "收款單號".
    if (filter.payable) {
        result.titles.insert(QStringLiteral("acct_date"), QStringLiteral("付款日期"));
        result.titles.insert(QStringLiteral("acct_ip"), QStringLiteral("廠商編號"));
        result.titles.insert(QStringLiteral("acct_over"), QStringLiteral("預付金額"));
        result.titles.insert(QStringLiteral("acct_tover"), QStringLiteral("取用預付"));
    }
    // The rows of the current settlement, read again as the layout walks
    // the settlements.
    const std::pair<const char *, const char *> details[] = {{"frDBDataSet2", "acct_check"},
                                                             {"frDBDataSet3", "acct_bank"},
                                                             {"frDBDataSet4", "acct_over"},
                                                             {"frDBDataSet5", "acct_stock"}};
    // Each detail table gets the same query shape. Company and side are fixed here, and the
    // settlement number, the third parameter, is tied to "acct_no", named last.
    for (const auto &[source, table] : details)
        result.printSources.push_back(
            {QLatin1String(source),
             QStringLiteral("select * from %1 where comp = ? and acct_type = ? and acct_no = ? order by sn")
                 .arg(QLatin1String(table)),
             {main_comp, filter.side()},
             QStringLiteral("acct_no")});
    return result;
}

} // namespace

ReportDefinition receiptStatisticsDefinition()
{
    ReportDefinition d(QStringLiteral("acctlist4"), QStringLiteral("收款統計"), QStringLiteral("收/付款統計表"),
                       QStringLiteral("acct4"));
    AccountReportOptions options;
    options.floorDate = QStringLiteral("1900/01/01");
    d.filters = accountReportFilters(options);
    d.filters << ReportFilter(FilterRole::Check, QStringLiteral("列印收款明細"), QStringLiteral("detail"))
              << ReportFilter(FilterRole::Check, QStringLiteral("列印沖帳明細"), QStringLiteral("sdetail"));
    d.columns = {
        {QStringLiteral("acct_type"), QStringLiteral("類別"), 50},
        {QStringLiteral("acct_date"), QStringLiteral("收款日期"), 80},
        {QStringLiteral("acct_no"), QStringLiteral("收款單號"), 100},
        {QStringLiteral("acct_ip"), QStringLiteral("客戶編號"), 90},
        {QStringLiteral("acct_re"), QStringLiteral("結帳金額"), 90, ColumnType::Amount},
        {QStringLiteral("acct_bank"), QStringLiteral("匯款金額"), 90, ColumnType::Amount},
        {QStringLiteral("acct_cash"), QStringLiteral("現金"), 90, ColumnType::Amount},
        {QStringLiteral("acct_checknum"), QStringLiteral("支票金額"), 90, ColumnType::Amount},
        {QStringLiteral("acct_over"), QStringLiteral("預收金額"), 90, ColumnType::Amount},
        {QStringLiteral("acct_other"), QStringLiteral("折抵金額"), 90},
        {QStringLiteral("acct_tover"), QStringLiteral("取用預收"), 90, ColumnType::Amount},
    };
    // Matches the eleven columns listed above.
    d.exportedColumns = 11;
    // Marks the third and fourth columns, the settlement number and the party code, as text
    // columns.
    d.textColumns = QStringLiteral("C:D");
    // The connection argument is not used; the run works through the shown dataset.
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &shown) {
        return runReceiptStatistics(in, shown);
    };
    return d;
}

} // namespace quelt
