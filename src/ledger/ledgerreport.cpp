#include "ledger/ledgerreport.h"

#include <utility>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar subsidiary("flist2F", [](QWidget *owner) -> QWidget * {
    return new LedgerReport(quelt::LedgerKind::Subsidiary, owner);
});
const quelt::WindowRegistrar general("flist2F_1", [](QWidget *owner) -> QWidget * {
    return new LedgerReport(quelt::LedgerKind::General, owner);
});

} // namespace

namespace quelt {
namespace {

// The grid's and the printout's order of the lines, unique within a company.
QStringList lineOrder()
{
    return {QStringLiteral("find_acc"), QStringLiteral("find_dat"), QStringLiteral("find_no"),
            QStringLiteral("find_sn")};
}

ReportResult runLedger(LedgerKind kind, qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const bool general = kind == LedgerKind::General;
    const QString key = general ? QStringLiteral("總明細") : QStringLiteral("明細");
    const QString account = general ? QStringLiteral("find_acct") : QStringLiteral("find_acc");
    const QString from = in.date(QStringLiteral("cda")), to = in.date(QStringLiteral("cdb"));

    // The conditions of accounts and department, on openings and lines alike.
    QString common = QStringLiteral(" from fincd where comp = ?");
    QVariantList commonValues{main_comp};
    addCondition(common, commonValues, account + QStringLiteral(" >="), in.text(QStringLiteral("acct1")));
    addCondition(common, commonValues, account + QStringLiteral(" <="), in.text(QStringLiteral("acct2")));
    addCondition(common, commonValues, QStringLiteral("find_dep ="), in.text(QStringLiteral("part1")));

    // A line's parent is the first four characters of its account (the
    // voucher writer stores it so): a parent range is a range of accounts,
    // at whose first the ordered read of the lines can start (index
    // fincd_ledger) instead of at the company's first account.
    QStringList accountRange;
    QVariantList accountRangeValues;
    if (general) {
        const QString first = in.text(QStringLiteral("acct1")), last = in.text(QStringLiteral("acct2"));
        if (!first.isEmpty()) {
            accountRange << QStringLiteral("find_acc >= ?");
            accountRangeValues << first;
        }
        if (!last.isEmpty()) {
            accountRange << QStringLiteral("find_acc < ?");
            accountRangeValues << prefixUpperBound(last.left(4));
        }
    }
    const QString inAccountRange = accountRange.join(QStringLiteral(" and "));

    // Every account with a line up to the to-date, with what lies before
    // the from-date (nothing before a blank one); an account under two
    // names takes each name's own opening. The general ledger also counts
    // the lines outside the range of accounts (stored with another parent),
    // which the range would leave out.
    const QString groups = general ? account : account + QStringLiteral(", find_name");
    QString accountsSql = QStringLiteral("select %1, sum(case when find_dat < ? then find_tdec end), "
                                         "sum(case when find_dat < ? then find_tcre end)")
                              .arg(groups);
    QVariantList accountValues{from, from};
    if (!inAccountRange.isEmpty()) {
        accountsSql += QStringLiteral(", sum(case when %1 then 0 else 1 end)").arg(inAccountRange);
        accountValues += accountRangeValues;
    }
    accountsSql += common;
    accountValues += commonValues;
    addCondition(accountsSql, accountValues, QStringLiteral("find_dat <="), to);
    accountsSql += QStringLiteral(" group by %1 order by %1").arg(groups);
    bool ok = false;
    const std::vector<QVariantList> accounts = db.rows(accountsSql, accountValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    std::vector<QStringList> accountRows;
    accountRows.reserve(accounts.size());
    qint64 outsideAccountRange = 0;
    for (const QVariantList &r : accounts) {
        const int sums = general ? 1 : 2;
        accountRows.push_back({scratchText(r.value(0)), general ? QString(QStringLiteral("")) : scratchText(r.value(1)),
                               postedNumberText(r.value(sums).toDouble()),
                               postedNumberText(r.value(sums + 1).toDouble())});
        outsideAccountRange += r.value(sums + 2).toLongLong();
    }

    QString lines = common;
    QVariantList lineValues = commonValues;
    // The lines of the range lie among those counted above.
    if (!inAccountRange.isEmpty() && outsideAccountRange == 0) {
        lines += QStringLiteral(" and ") + inAccountRange;
        lineValues += accountRangeValues;
    }
    // The lines' order is left to the index fincd_ledger.
    addLikelyRange(db, lines, lineValues, QStringLiteral("find_dat"), from, to);
    const QString order = QStringLiteral(" order by ") + lineOrder().join(QStringLiteral(", "));

    ScratchRows heads(db, QStringLiteral("report1"), key);
    qdb::Transaction transaction(db);
    // Lines an earlier run copied into report2 are no longer read.
    if (!heads.clear() || !ScratchRows(db, QStringLiteral("report2"), key).clear()
        || !heads.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04")},
                         accountRows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());

    // The grid reads only the columns it shows, a page at a time as it
    // scrolls, by the unique order of account, date, number and line (the
    // index fincd_ledger); the printout reads the same lines in the same
    // order from the voucher lines, not from a copy.
    if (const Result opened = reopen(shown,
                                     QStringLiteral("select find_dat, find_no, find_acc, find_name, find_pre, "
                                                    "find_tdec, find_tcre, find_temp, find_sn")
                                         + lines,
                                     lineValues, lineOrder());
        !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // The accounts with the chart's name of their code (a parent's name in
    // the general ledger), and their lines.
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet1"),
         QStringLiteral("select report1.P01, report1.P02, report1.P03, report1.P04, acct.acct_CN from report1 "
                        "left join acct on (acct.comp = report1.comp and acct.acct_4 = report1.P01) where ")
             + heads.ownerCondition(QStringLiteral("report1.")) + QStringLiteral(" order by report1.P01, report1.P02"),
         heads.ownerValues()});
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet2"),
         QStringLiteral("select coalesce(find_acc, '') as P01, coalesce(find_name, '') as P02, "
                        "coalesce(find_dat, '') as P03, coalesce(find_pre, '') as P04, find_no as P05, "
                        "coalesce(find_temp, '') as P06, %1 as P07, %2 as P08, coalesce(find_acct, '') as P09")
                 .arg(localAmountText(QStringLiteral("find_tdec")), localAmountText(QStringLiteral("find_tcre")))
             + lines + order,
         lineValues});
    return result;
}

} // namespace

ReportDefinition ledgerDefinition(LedgerKind kind)
{
    const bool general = kind == LedgerKind::General;
    ReportDefinition d(general ? QStringLiteral("flist2F_1") : QStringLiteral("flist2F"),
                       general ? QStringLiteral("總分類帳") : QStringLiteral("明細分類帳"),
                       general ? QStringLiteral("總分類帳") : QStringLiteral("明細分類帳"),
                       general ? QStringLiteral("flist2_1") : QStringLiteral("flist2"));
    const CodePicker picker = accountCodePicker(general ? 4 : 0);
    d.filters = {
        ReportFilter(FilterRole::DateFrom, QStringLiteral("傳票日期"), QStringLiteral("cda")).startSet(),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("cdb")).startSet(),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("會計科目"), QStringLiteral("acct1")).pickedWith(picker),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("acct2")).pickedWith(picker),
        ReportFilter(FilterRole::Listed, QStringLiteral("部門"), QStringLiteral("part1"))
            .listing(QStringLiteral("select distinct cat_name from catlog where comp = ? and cat_type = 'part' "
                                    "order by cat_name")),
    };
    d.columns = voucherLineColumns();
    d.rowsSource.clear(); // the layout reads this login's scratch rows
    d.companySource = QStringLiteral("frDBDataSet3");
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("B:C");
    d.run = [kind](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runLedger(kind, db, in, rows);
    };
    return d;
}

} // namespace quelt

LedgerReport::LedgerReport(quelt::LedgerKind kind, QWidget *owner)
    : VoucherLineReport(quelt::ledgerDefinition(kind), true, owner)
{}
