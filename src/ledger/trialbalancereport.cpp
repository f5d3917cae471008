/*
 * Builds the trial balance report from the company's posted `finpos` rows up to the to-month. For
 * each account and each parent account it computes the debit and credit sums and counts from the
 * from-month on, and the cumulative sums. The run shows the account rows and the column totals.
 * Before a print the same figures are computed again and written to this login's scratch rows in
 * `report1` and `report2`, which the print sources read. The window adds a read-only total box
 * under the grid for each summed column and fills it when a result is shown.
 */
#include "ledger/trialbalancereport.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <tuple>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "platform/db/connection.h"
#include "platform/db/format.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(TrialBalanceReport, "flist1F");

namespace quelt {
namespace {

const QString Key = QStringLiteral("試算表");

/// The totals of the screen's columns, in the order the run sums them.
const QString kTotalNames[] = {QStringLiteral("F01"), QStringLiteral("P06"), QStringLiteral("F02"),
                               QStringLiteral("P08"), QStringLiteral("F03"), QStringLiteral("F04"),
                               QStringLiteral("F05")};

/// The range and cumulative sums grouped by `groups` of `finpos` rows
/// joined as `from`: range debit, its count, range credit, its count,
/// cumulative debit, cumulative credit after the grouped columns.
std::vector<QVariantList> sums(qdb::Connection &db, const QString &groups, const QString &from, const ReportInput &in,
                               bool *ok)
{
    // A row counts toward the range sums only from the from-month on. Earlier rows give NULL,
    // which `sum` skips, so a group without any in-range rows reads as 0. Every row up to the
    // to-month counts toward the cumulative sums; for example, a debit before the from-month adds
    // only to `sum(finp_dec)`.
    const QString inRange = QStringLiteral("case when finpos.finp_dat >= ? then %1 end");
    const QString sql =
        QStringLiteral("select %1, sum(%2), sum(%3), sum(%4), sum(%5), sum(finpos.finp_dec), sum(finpos.finp_cre) "
                       "from %6 where finpos.comp = ? and finpos.finp_dat <= ? and finpos.finp_temp = ? "
                       "group by %1 order by %1")
            .arg(groups, inRange.arg(QStringLiteral("finpos.finp_dec")),
                 inRange.arg(QStringLiteral("finpos.finp_dcou")), inRange.arg(QStringLiteral("finpos.finp_cre")),
                 inRange.arg(QStringLiteral("finpos.finp_ccou")), from);
    // The four case placeholders come before the where clause in the text. So the from-month is
    // bound four times first, then the company, the to-month and the posted kind.
    const QString fromMonth = in.text(QStringLiteral("cda"));
    return db.rows(sql,
                   {fromMonth, fromMonth, fromMonth, fromMonth, main_comp, in.text(QStringLiteral("cdb")), kPostedKind},
                   ok, qdb::Prepare::ForValues);
}

QString number(const QVariant &value)
{
    return postedNumberText(value.toDouble());
}

const QStringList kAccountColumns{
    QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("F01"),
    QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("F02"), QStringLiteral("P08"), QStringLiteral("P09"),
    QStringLiteral("F03"), QStringLiteral("P10"), QStringLiteral("F04"), QStringLiteral("F05")};
const QStringList kParentColumns{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                                 QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("P06"),
                                 QStringLiteral("P07"), QStringLiteral("P08")};

/// The rows of the accounts (kAccountColumns, by parent and name) and of
/// the parents (kParentColumns), and the screen's column totals.
struct TrialBalance {
    std::vector<QStringList> accounts, parents;
    QHash<QString, double> totals;
};

Expected<TrialBalance> computeTrialBalance(qdb::Connection &db, const ReportInput &in)
{
    bool ok = false;
    // The account grouping puts code, name and parent first, so its six sums sit at columns 3 to
    // 8.
    const std::vector<QVariantList> accounts = sums(
        db, QStringLiteral("finpos.finp_acc, finpos.finp_accN, finpos.finp_acct"), QStringLiteral("finpos"), in, &ok);
    // The parent grouping has two columns, so its sums start at column 2. It runs only if the
    // first query succeeded. The left join keeps a parent that is missing from `acct`, without a
    // chart name.
    const std::vector<QVariantList> parents =
        ok ? sums(
            db, QStringLiteral("finpos.finp_acct, acct.acct_CN"),
            QStringLiteral("finpos left join acct on (acct.comp = finpos.comp and acct.acct_4 = finpos.finp_acct)"), in,
            &ok)
           : std::vector<QVariantList>();
    if (!ok)
        return Result::refused(db.lastError());

    TrialBalance balance;
    balance.accounts.reserve(accounts.size());
    for (const QVariantList &r : accounts) {
        // The balance is cumulative debit minus cumulative credit: 500 and 200 give 300, and a
        // credit balance comes out negative.
        const double difference = r.value(7).toDouble() - r.value(8).toDouble();
        // Each amount fills both a P text column and an F amount column (the range debit goes to
        // P05 and F01, and so on). The counts fill only P06 and P08.
        balance.accounts.push_back({scratchText(r.value(2)), scratchText(r.value(0)), scratchText(r.value(1)),
                                    number(r.value(3)), number(r.value(3)), number(r.value(4)), number(r.value(5)),
                                    number(r.value(5)), number(r.value(6)), number(r.value(7)), number(r.value(7)),
                                    number(r.value(8)), number(r.value(8)), postedNumberText(difference)});
        const double shownSums[] = {r.value(3).toDouble(),
                                    r.value(4).toDouble(),
                                    r.value(5).toDouble(),
                                    r.value(6).toDouble(),
                                    r.value(7).toDouble(),
                                    r.value(8).toDouble(),
                                    difference};
        // kTotalNames follows the order of shownSums: the range debit adds to F01, the debit count
        // to P06, and so on through the balance in F05.
        for (size_t i = 0; i < std::size(shownSums); ++i)
            balance.totals[kTotalNames[i]] += shownSums[i];
    }
    // The grid's order, as the rows were read back by P03 and P04.
    std::stable_sort(balance.accounts.begin(), balance.accounts.end(), [](const QStringList &a, const QStringList &b) {
        // std::stable_sort keeps rows that tie on code and name in their query order, which is by
        // parent.
        return std::tie(a[1], a[2]) < std::tie(b[1], b[2]);
    });
    balance.parents.reserve(parents.size());
    // Parent rows put the chart name in P01 and the parent code in P02. The cumulative debit and
    // credit go in P03 and P04, ahead of the range sums and counts.
    for (const QVariantList &r : parents)
        balance.parents.push_back({scratchText(r.value(1)), scratchText(r.value(0)), number(r.value(6)),
                                   number(r.value(7)), number(r.value(2)), number(r.value(3)), number(r.value(4)),
                                   number(r.value(5))});
    return balance;
}

ReportResult runTrialBalance(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const Expected<TrialBalance> balance = computeTrialBalance(db, in);
    if (!balance)
        return ReportResult::failed(balance.message());
    // The grid shows the account rows as computed; the scratch rows the
    // layout reads are written only before a print.
    showRows(shown, kAccountColumns, balance->accounts);
    // These objects are used here only for the owner condition and values, which limit the print
    // queries to this login's rows under Key.
    const ScratchRows accountScratch(db, QStringLiteral("report1"), Key);
    const ScratchRows parentScratch(db, QStringLiteral("report2"), Key);
    ReportResult result;
    result.totals = balance->totals;
    // frDBDataSet1 reads the parent rows by parent code. frDBDataSet2 reads the account rows by
    // code and name, matching the in-memory sort.
    result.printSources.push_back({QStringLiteral("frDBDataSet1"),
                                   QStringLiteral("select * from report2 where ") + parentScratch.ownerCondition()
                                       + QStringLiteral(" order by P02"),
                                   parentScratch.ownerValues()});
    result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                   QStringLiteral("select * from report1 where ") + accountScratch.ownerCondition()
                                       + QStringLiteral(" order by P03, P04"),
                                   accountScratch.ownerValues()});
    return result;
}

/// Before a print: this login's rows of the accounts and parents as the
/// postings stand.
Result writeTrialBalance(qdb::Connection &db, const ReportInput &in)
{
    // The figures are computed again, so the print follows the postings as they stand at print
    // time, which can differ from the screen.
    const Expected<TrialBalance> balance = computeTrialBalance(db, in);
    if (!balance)
        return balance.result();
    ScratchRows accountScratch(db, QStringLiteral("report1"), Key);
    ScratchRows parentScratch(db, QStringLiteral("report2"), Key);
    // Both tables are cleared and refilled in one transaction. The first failing step stops the
    // chain, and the database error is returned.
    qdb::Transaction transaction(db);
    if (!accountScratch.clear() || !accountScratch.append(kAccountColumns, balance->accounts) || !parentScratch.clear()
        || !parentScratch.append(kParentColumns, balance->parents) || !transaction.commit())
        return Result::refused(db.lastError());
    return {};
}

} // namespace

ReportDefinition trialBalanceDefinition()
{
    ReportDefinition d(QStringLiteral("flist1F"), QStringLiteral("試算表"), QStringLiteral("試算表"),
                       QStringLiteral("flist1"));
    d.filters = {
        ReportFilter(FilterRole::Month, QStringLiteral("日期期間"), QStringLiteral("cda")).startSet(),
        ReportFilter(FilterRole::Month, QStringLiteral("到"), QStringLiteral("cdb")).startSet(),
        ReportFilter(FilterRole::Check, QStringLiteral("是否列印明細"), QStringLiteral("det")).startSet(),
    };
    d.columns = {
        ReportColumn(QStringLiteral("P02"), QStringLiteral("會計科目"), 60).hidden(),
        {QStringLiteral("P03"), QStringLiteral("會計科目"), 80},
        {QStringLiteral("P04"), QStringLiteral("科目名稱"), 160},
        {QStringLiteral("F01"), QStringLiteral("借方金額"), 100, ColumnType::Amount},
        {QStringLiteral("P06"), QStringLiteral("借方筆數"), 60},
        {QStringLiteral("F02"), QStringLiteral("貸方金額"), 100, ColumnType::Amount},
        {QStringLiteral("P08"), QStringLiteral("貸方筆數"), 60},
        // Cumulative through the to-month, as the printout names them, and
        // their difference.
        {QStringLiteral("F03"), QStringLiteral("借方累計"), 110, ColumnType::Amount},
        {QStringLiteral("F04"), QStringLiteral("貸方累計"), 110, ColumnType::Amount},
        {QStringLiteral("F05"), QStringLiteral("餘額"), 110, ColumnType::Amount},
    };
    d.rowsSource.clear();
    d.companySource = QStringLiteral("frDBDataSet3");
    d.exportedColumns = 9;
    d.textColumns = QStringLiteral("B:C");
    d.run = runTrialBalance;
    d.beforePrint = writeTrialBalance;
    return d;
}

} // namespace quelt

TrialBalanceReport::TrialBalanceReport(QWidget *owner) : ReportWindow(quelt::trialBalanceDefinition(), owner)
{
    // The totals row under the grid, a box per summed column.
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("合計"), client()));
    // Columns of Text type are skipped, except the count columns P06 and P08. Each box is keyed by
    // its field so that resultShown can find its total.
    for (const quelt::ReportColumn &c : definition().columns) {
        if (c.type == quelt::ColumnType::Text && c.field != QLatin1String("P06") && c.field != QLatin1String("P08"))
            continue;
        auto *box = new QLineEdit(client());
        box->setObjectName(c.field + QStringLiteral("Total"));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(new QLabel(c.title, client()));
        row->addWidget(box, 1);
        m_totals.insert(c.field, box);
    }
    static_cast<QVBoxLayout *>(client()->layout())->addLayout(row);
}

QLineEdit *TrialBalanceReport::totalBox(const QString &field) const
{
    // A field without a box gives nullptr.
    return m_totals.value(field);
}

void TrialBalanceReport::resultShown()
{
    for (auto box = m_totals.cbegin(); box != m_totals.cend(); ++box) {
        const double total = result().totals.value(box.key());
        // Totals of P columns are counts and show as whole numbers (12.0 as "12"). Other totals
        // are formatted with `main_amt_mask`. A field missing from the result's totals shows 0.
        const bool count = box.key().startsWith(QLatin1Char('P'));
        box.value()->setText(count ? QString::number(qint64(total)) : qdb::formatFloat(main_amt_mask, total));
    }
}
