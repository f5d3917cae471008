/*
 * Lists the company's acct_over rows under the shared account filters, with salespersons left out,
 * once a currency has been chosen. The rows are opened straight into the shown dataset, with no
 * scratch table. The party and date titles switch to the payable wording when the filter is
 * payable. The definition switches the salesperson filter off and passes a small wrapper as its
 * run function.
 */
#include "receivables/overpaymentlistreport.h"

#include "common/globals.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

ReportResult runOverpaymentList(const ReportInput &in, qdb::Dataset &shown)
{
    const AccountFilter filter = AccountFilter::of(in);
    // Without a currency the report stops at this point with that message, before any query is
    // run.
    if (const Result currency = filter.requireCurrency(); !currency)
        return ReportResult::failed(currency.message(), true);
    QString sql = QStringLiteral("select * from acct_over where comp = ?");
    QVariantList values{main_comp};
    // Salespersons are removed from the conditions, matching options.salespersons = false in the
    // definition; AccountColumns::settlement() gives the columns the conditions use on acct_over.
    filter.addConditions(sql, values, AccountFilter::All & ~AccountFilter::Salespersons, AccountColumns::settlement());
    // The settlement number and row keep rows of one date in one order on
    // both engines.
    sql += QStringLiteral(" order by acct_type, acct_ip, rec_no, acct_over desc, acct_date, acct_no, sn");
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // Both titles are replaced on each run, so a switch between the payable and the receivable
    // side between runs always shows the matching wording.
    result.titles.insert(QStringLiteral("acct_ip"),
                         filter.payable ? QStringLiteral("廠商編號") : QStringLiteral("客戶編號"));
    result.titles.insert(QStringLiteral("acct_date"),
                         filter.payable ? QStringLiteral("付款日期") : QStringLiteral("收款日期"));
    return result;
}

} // namespace

ReportDefinition overpaymentListDefinition()
{
    ReportDefinition d(QStringLiteral("acctlist5"), QStringLiteral("溢收付明細表"), QStringLiteral("溢收/付明細表"),
                       QStringLiteral("acct5"));
    AccountReportOptions options;
    options.floorDate = QStringLiteral("1900/01/01");
    options.salespersons = false;
    d.filters = accountReportFilters(options);
    d.columns = {
        {QStringLiteral("acct_type"), QStringLiteral("類別"), 50},
        {QStringLiteral("acct_ip"), QStringLiteral("對象編號"), 90},
        {QStringLiteral("acct_name"), QStringLiteral("對象簡稱"), 110},
        {QStringLiteral("rec_no"), QStringLiteral("單號"), 100},
        {QStringLiteral("rec_type"), QStringLiteral("種類"), 70},
        {QStringLiteral("acct_date"), QStringLiteral("收款日期"), 80},
        {QStringLiteral("acct_over"), QStringLiteral("累入金額"), 90, ColumnType::Amount},
        {QStringLiteral("acct_tover"), QStringLiteral("取用金額"), 90, ColumnType::Amount},
    };
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("B:C");
    // The wrapper fits the run signature; the connection goes unused because reopen works through
    // the shown dataset.
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &shown) { return runOverpaymentList(in, shown); };
    return d;
}

} // namespace quelt
