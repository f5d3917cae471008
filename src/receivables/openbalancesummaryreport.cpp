/*
 * Builds the open-balance summary. One grouped query sums each party's and currency's documents
 * before and after the from-date. Each row is formatted as text and written into this login's
 * report1 rows under Key in one transaction, and the shown dataset is then reopened on those rows.
 * The result also carries payable titles and two print sources for the layout.
 * openBalanceSummaryDefinition sets up the filters, the columns and the run function.
 */
#include "receivables/openbalancesummaryreport.h"

#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

// Marks this report's rows in the shared report1 table; clearing and reopening both select by it
// through ScratchRows.
const QString Key = QStringLiteral("彙總");

ReportResult runOpenBalanceSummary(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const AccountFilter filter = AccountFilter::of(in);
    const bool broughtForward = in.checked(QStringLiteral("prel"));
    constexpr int Chosen =
        AccountFilter::Side | AccountFilter::Parties | AccountFilter::Salespersons | AccountFilter::Currency;

    // The earlier and the period's sums of each party and currency in one
    // pass: earlier documents count only while open, the period's all.
    QString sql = QStringLiteral("select stock_ip, stock_cash, "
                                 "sum(case when stock_date < ? and stock_ar <> 0 then stock_acct else 0 end), "
                                 "sum(case when stock_date < ? and stock_ar <> 0 then stock_re else 0 end), "
                                 "sum(case when stock_date < ? and stock_ar <> 0 then stock_ar else 0 end), "
                                 "sum(case when stock_date >= ? then stock_acct else 0 end), "
                                 "sum(case when stock_date >= ? then stock_re else 0 end) "
                                 "from stock_m where comp = ?");
    // Five copies of the from-date for the five "?" in the case expressions, then the company for
    // comp = ?; addConditions appends its own values after these, in the order of its
    // placeholders.
    QVariantList values{filter.dateFrom, filter.dateFrom, filter.dateFrom, filter.dateFrom, filter.dateFrom, main_comp};
    // Without "prel", FromDate also bounds the rows, so the earlier sums come out 0 and only
    // parties with documents in the period appear; with "prel" only the to-date bounds them, so
    // older open documents feed columns 2 to 4.
    filter.addConditions(sql, values, Chosen | AccountFilter::ToDate | (broughtForward ? 0 : AccountFilter::FromDate));
    sql += QStringLiteral(" group by stock_ip, stock_cash order by stock_ip, stock_cash");
    bool ok = false;
    const std::vector<QVariantList> sums = db.rows(sql, values, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());

    std::vector<QStringList> rows;
    rows.reserve(sums.size());
    for (const QVariantList &r : sums) {
        const double period = r.value(5).toDouble();
        const double settled = r.value(6).toDouble();
        // Without "prel" earlier is 0 whatever the query returned, so the row depends only on the
        // period.
        const double earlier = broughtForward ? roundFmt(main_amt_fmt, r.value(4).toDouble()) : 0;
        // A row is dropped when both the period amount and the earlier balance are 0, even if
        // settled is not 0.
        if (period == 0 && earlier == 0)
            continue;
        // The order follows the field list given to append. For example, period 1200, settled 200
        // and earlier 300.5 give F04 = 1200 + 300.5 - 200 = 1300.5, rounded through main_amt_fmt;
        // F01 and F02 are written unrounded.
        rows.push_back({r.value(0).toString(), r.value(1).toString(),
                        broughtForward ? fmtText(main_amt_fmt, r.value(2).toDouble()) : QStringLiteral("0"),
                        broughtForward ? fmtText(main_amt_fmt, r.value(3).toDouble()) : QStringLiteral("0"),
                        QStringLiteral("0"), plainNumberText(period), plainNumberText(settled),
                        plainNumberText(earlier), plainNumberText(roundFmt(main_amt_fmt, period + earlier - settled))});
    }

    ScratchRows scratch(db, QStringLiteral("report1"), Key);
    // The clear and the append commit together; on any failure the report fails with the
    // connection's last error and commit is never reached.
    qdb::Transaction transaction(db);
    if (!scratch.clear()
        || !scratch.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                            QStringLiteral("P05"), QStringLiteral("F01"), QStringLiteral("F02"), QStringLiteral("F03"),
                            QStringLiteral("F04")},
                           rows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());
    // The rows are reopened only after the commit, under this login's owner condition, in the
    // party and currency order the sum query grouped them.
    if (const Result opened = reopen(shown,
                                     QStringLiteral("select * from report1 where ") + scratch.ownerCondition()
                                         + QStringLiteral(" order by P01, P02"),
                                     scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    // Only the payable side overrides titles; the receivable side keeps the titles of the
    // definition's columns.
    if (filter.payable) {
        result.titles.insert(QStringLiteral("P01"), QStringLiteral("廠商編號"));
        result.titles.insert(QStringLiteral("F01"), QStringLiteral("本期應付"));
        result.titles.insert(QStringLiteral("F02"), QStringLiteral("本期已付"));
    }
    // The documents of the period, which the layout links to each row by
    // party and currency, and the party of the current row.
    QString documents = QStringLiteral("select * from stock_m where comp = ?");
    QVariantList documentValues{main_comp};
    // Unlike the sum query, this source takes every condition of the filter.
    filter.addConditions(documents, documentValues, AccountFilter::All);
    documents += QStringLiteral(" order by stock_date, stock_no");
    result.printSources.push_back({QStringLiteral("frDBDataSet2"), documents, documentValues});
    // The statement has three placeholders but only two values; the third is meant to be the
    // current row's P01, named as the field the source is kept on.
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet3"),
         QStringLiteral("select * from custom where comp = ? and cus_type = ? and cus_no = ?"),
         {main_comp, filter.partyType()},
         QStringLiteral("P01")});
    return result;
}

} // namespace

ReportDefinition openBalanceSummaryDefinition()
{
    ReportDefinition d(QStringLiteral("acctlist6"), QStringLiteral("未結帳款彙總表"), QStringLiteral("未結帳款彙總表"),
                       QStringLiteral("acct6"));
    AccountReportOptions options;
    options.floorDate = QStringLiteral("1000/01/01");
    d.filters = accountReportFilters(options);
    // "detal" is not read by runOpenBalanceSummary; it reaches the layout through the input.
    d.filters << ReportFilter(FilterRole::Check, QStringLiteral("是否列印前期帳款"), QStringLiteral("prel"))
              << ReportFilter(FilterRole::Check, QStringLiteral("是否列印明細"), QStringLiteral("detal"));
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("客戶編號"), 100},
        {QStringLiteral("P02"), QStringLiteral("幣別"), 50},
        {QStringLiteral("F03"), QStringLiteral("前期餘額"), 100, ColumnType::Amount},
        {QStringLiteral("F01"), QStringLiteral("本期應收"), 100, ColumnType::Amount},
        {QStringLiteral("F02"), QStringLiteral("本期已收"), 100, ColumnType::Amount},
        {QStringLiteral("F04"), QStringLiteral("未收帳款"), 100, ColumnType::Amount},
        ReportColumn(QStringLiteral("P03"), QStringLiteral("前期應收"), 100).hidden(),
        ReportColumn(QStringLiteral("P04"), QStringLiteral("前期已收"), 100).hidden(),
    };
    // Only the six visible columns are exported, so the hidden P03 and P04 at the end stay out;
    // A:B are party and currency, kept as text.
    d.exportedColumns = 6;
    d.textColumns = QStringLiteral("A:B");
    d.run = runOpenBalanceSummary;
    return d;
}

} // namespace quelt
