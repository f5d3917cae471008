#include "ledger/ledgerreport.h"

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

    // Every account with a line up to the to-date, with what lies before
    // the from-date (nothing before a blank one); an account under two
    // names takes each name's own opening.
    const QString groups = general ? account : account + QStringLiteral(", find_name");
    QString accountsSql = QStringLiteral("select %1, sum(case when find_dat < ? then find_tdec end), "
                                         "sum(case when find_dat < ? then find_tcre end)")
                              .arg(groups)
                          + common;
    QVariantList accountValues = QVariantList{from, from} + commonValues;
    addCondition(accountsSql, accountValues, QStringLiteral("find_dat <="), to);
    accountsSql += QStringLiteral(" group by %1 order by %1").arg(groups);
    bool ok = false;
    const std::vector<QVariantList> accounts = db.rows(accountsSql, accountValues, &ok);
    if (!ok)
        return ReportResult::failed(db.lastError());
    std::vector<QStringList> accountRows;
    accountRows.reserve(accounts.size());
    for (const QVariantList &r : accounts) {
        const int sums = general ? 1 : 2;
        accountRows.push_back({scratchText(r.value(0)), general ? QString(QStringLiteral("")) : scratchText(r.value(1)),
                               postedNumberText(r.value(sums).toDouble()),
                               postedNumberText(r.value(sums + 1).toDouble())});
    }

    QString lines = common;
    QVariantList lineValues = commonValues;
    addCondition(lines, lineValues, QStringLiteral("find_dat >="), from);
    addCondition(lines, lineValues, QStringLiteral("find_dat <="), to);
    const QString order = QStringLiteral(" order by find_acc, find_dat, find_no, find_sn");

    QStringList lineColumns{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                            QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")};
    QString lineSelect = QStringLiteral("coalesce(find_acc, ''), coalesce(find_name, ''), coalesce(find_dat, ''), "
                                        "coalesce(find_pre, ''), find_no, coalesce(find_temp, ''), ")
                         + localAmountText(QStringLiteral("find_tdec")) + QStringLiteral(", ")
                         + localAmountText(QStringLiteral("find_tcre"));
    if (general) {
        lineColumns << QStringLiteral("P09");
        lineSelect += QStringLiteral(", coalesce(find_acct, '')");
    }

    ScratchRows heads(db, QStringLiteral("report1"), key);
    ScratchRows details(db, QStringLiteral("report2"), key);
    qdb::Transaction transaction(db);
    if (!details.clear() || !details.appendSelected(lineColumns, lineSelect, lines + order, lineValues)
        || !heads.clear()
        || !heads.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04")},
                         accountRows)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());

    if (const Result opened = reopen(shown, QStringLiteral("select *") + lines + order, lineValues); !opened)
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
    result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                   QStringLiteral("select * from report2 where ") + details.ownerCondition()
                                       + QStringLiteral(" order by P01, P03, P05, qrowid"),
                                   details.ownerValues()});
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
