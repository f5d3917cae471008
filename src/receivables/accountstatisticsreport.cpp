/*
 * Runs the two 帳款統計 reports, one keyed by party and one by salesperson. A run first sums the open
 * documents dated before the period per key and currency. Those sums are written as this login's
 * report1 scratch rows under the kind's key, and the writes are committed. The period query then
 * sums the period's open documents into the shown dataset, left-joined to those rows for the
 * brought-forward balance. On 應付 the titles are replaced, and each kind gets its own print source.
 */
#include "receivables/accountstatisticsreport.h"

#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

struct StatisticsKind {
    bool byParty;
    QString key;   // of the scratch rows
    QString group; // the column summed by
};

ReportResult runStatistics(const StatisticsKind &kind, qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const AccountFilter filter = AccountFilter::of(in);
    // Only the salesperson kind needs a currency. The party kind sums each currency separately.
    if (!kind.byParty)
        if (const Result currency = filter.requireCurrency(); !currency)
            return ReportResult::failed(currency.message(), true);
    const QString group = QStringLiteral("stock_m.") + kind.group;
    // The date bounds are left out here. The brought-forward query sets its own "before the
    // from-date" bound, and the period query below adds both bounds through All.
    constexpr int Chosen =
        AccountFilter::Side | AccountFilter::Parties | AccountFilter::Salespersons | AccountFilter::Currency;

    // The open balance brought forward: documents dated before the period.
    QString broughtSql = QStringLiteral("select %1, stock_m.stock_cash, sum(stock_m.stock_ar) from stock_m "
                                        "where stock_m.comp = ?")
                             .arg(group);
    QVariantList broughtValues{main_comp};
    filter.addConditions(broughtSql, broughtValues, Chosen, QStringLiteral("stock_m."));
    broughtSql +=
        QStringLiteral(" and stock_m.stock_date < ? and stock_m.stock_ar <> 0 group by %1, stock_m.stock_cash")
            .arg(group);
    // A blank from-date reads as the floor date "1900/01/01", so no document is dated before it
    // and nothing is brought forward.
    broughtValues << filter.dateFrom;
    bool ok = false;
    const std::vector<QVariantList> brought = db.rows(broughtSql, broughtValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    std::vector<QStringList> scratchRows;
    scratchRows.reserve(brought.size());
    // Each row becomes P01 key, P02 the sum as plain text and P03 currency. For example, key
    // "C001" in "TWD" with a sum of 1500.5 gives {"C001", "1500.5", "TWD"}.
    for (const QVariantList &row : brought)
        scratchRows.push_back(
            {row.value(0).toString(), plainNumberText(row.value(2).toDouble()), row.value(1).toString()});

    ScratchRows scratch(db, QStringLiteral("report1"), kind.key);
    // Clearing and appending are committed together, and the period query reads the rows only
    // after that commit.
    qdb::Transaction transaction(db);
    if (!scratch.clear()
        || !scratch.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03")}, scratchRows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());

    // The left join keeps a key and currency that has period documents but no earlier balance,
    // with P02 null there.
    QString sql =
        QStringLiteral("select %1, stock_m.stock_cash, sum(stock_m.stock_acct) as stock_acct, sum(stock_m.stock_re) as "
                       "stock_re, sum(stock_m.stock_ar) as stock_ar, report1.P02%2 from stock_m left join "
                       "(select P01, P02, P03 from report1 where %3) report1 on (report1.P01 = %1 and "
                       "report1.P03 = stock_m.stock_cash) where stock_m.comp = ?")
            .arg(group, kind.byParty ? QStringLiteral(", stock_m.comp as comp1") : QString(), scratch.ownerCondition());
    // The owner values come first because the subquery's placeholders appear before "stock_m.comp
    // = ?" in the text.
    QVariantList values = scratch.ownerValues() << main_comp;
    filter.addConditions(sql, values, AccountFilter::All, QStringLiteral("stock_m."));
    // report1.P02 is grouped on because it is selected without a sum. The brought-forward grouping
    // gives at most one scratch row per key and currency.
    sql += QStringLiteral(" and stock_m.stock_ar <> 0 group by %1, stock_m.comp, report1.P02, stock_m.stock_cash "
                          "order by %1, stock_m.stock_cash")
               .arg(group);
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    // The grid's default titles are the receivable ones. On 應付 they are replaced, and the party
    // title only where the party column exists.
    if (filter.payable) {
        if (kind.byParty)
            result.titles.insert(QStringLiteral("stock_ip"), QStringLiteral("廠商編號"));
        result.titles.insert(QStringLiteral("stock_acct"), QStringLiteral("應付帳款"));
        result.titles.insert(QStringLiteral("stock_re"), QStringLiteral("已付帳款"));
        result.titles.insert(QStringLiteral("stock_ar"), QStringLiteral("未付帳款"));
    }
    // The party layout gets the custom row for the current row's stock_ip, of the side's party
    // type (C or S). The salesperson layout gets the company's account rows.
    if (kind.byParty)
        result.printSources.push_back(
            {QStringLiteral("frDBDataSet2"),
             QStringLiteral("select * from custom where comp = ? and cus_type = ? and cus_no = ?"),
             {main_comp, filter.partyType()},
             QStringLiteral("stock_ip")});
    else
        result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                       QStringLiteral("select * from account where comp = ? order by user_no"),
                                       {main_comp}});
    return result;
}

ReportDefinition statisticsDefinition(const StatisticsKind &kind, const QString &name, const QString &caption,
                                      const QString &title, const QString &layout)
{
    ReportDefinition d(name, caption, title, layout);
    AccountReportOptions options;
    // A blank from-date reads as this floor, which gives the brought-forward query a date to
    // compare with.
    options.floorDate = QStringLiteral("1900/01/01");
    d.filters = accountReportFilters(options);
    d.columns = {
        kind.byParty ? ReportColumn(QStringLiteral("stock_ip"), QStringLiteral("客戶編號"), 100)
                     : ReportColumn(QStringLiteral("stock_sale"), QStringLiteral("負責業務"), 100),
        {QStringLiteral("stock_cash"), QStringLiteral("幣別"), 40},
        {QStringLiteral("stock_acct"), QStringLiteral("應收帳款"), 100, ColumnType::Amount},
        {QStringLiteral("stock_re"), QStringLiteral("已收帳款"), 100, ColumnType::Amount},
        {QStringLiteral("stock_ar"), QStringLiteral("未收帳款"), 100, ColumnType::Amount},
        {QStringLiteral("P02"), QStringLiteral("前期餘額"), 100},
    };
    d.exportedColumns = 6;
    d.textColumns = QStringLiteral("A:B");
    // kind is captured by value, so the run keeps it after the temporary StatisticsKind passed in
    // is gone.
    d.run = [kind](qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown) {
        return runStatistics(kind, db, in, shown);
    };
    return d;
}

} // namespace

ReportDefinition partyStatisticsDefinition()
{
    return statisticsDefinition({true, QStringLiteral("帳統"), QStringLiteral("stock_ip")}, QStringLiteral("acctlist3"),
                                QStringLiteral("帳款統計-客戶別"), QStringLiteral("期間帳款統計-對象別"),
                                QStringLiteral("acct3"));
}

ReportDefinition salespersonStatisticsDefinition()
{
    return statisticsDefinition({false, QStringLiteral("帳統1"), QStringLiteral("stock_sale")},
                                QStringLiteral("acctlist31"), QStringLiteral("帳款統計-業務別"),
                                QStringLiteral("期間帳款統計-業務別"), QStringLiteral("acct3-1"));
}

} // namespace quelt
