/*
 * Builds the balance sheet report and its two registered windows. `computeBalanceSheet` first
 * refuses a month that is not a posting month, or a year whose predecessor has postings but no
 * closing period. It then sums each balance-sheet account's posted debits and credits up to the
 * month and appends one computed row for the year's result. `runBalanceSheet` fills the grid and
 * the totals s1 and s2 from that sheet. `writeAccountFormOf` runs before a print: it computes the
 * sheet again and writes the account form's paired left and right lines into `report1`. The print
 * source registered by the run reads those lines.
 */
#include "ledger/balancesheetreport.h"

#include <QMenu>

#include <algorithm>
#include <tuple>

#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/incomestatementreport.h"
#include "ledger/monthlyposting.h"
#include "ledger/yearendclosing.h"
#include "platform/db/connection.h"
#include "platform/sys/clock.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

namespace {

// Both names open the same class; only the kind passed in differs.
const quelt::WindowRegistrar company("flist6F", [](QWidget *owner) -> QWidget * {
    return new BalanceSheetReport(QStringLiteral("一般"), owner);
});
const quelt::WindowRegistrar department("flist6F_1", [](QWidget *owner) -> QWidget * {
    return new BalanceSheetReport(QStringLiteral("部門"), owner);
});

} // namespace

namespace quelt {
namespace {

// Listed in the same order as the eight texts of each sheet row.
const QStringList kColumns{QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                           QStringLiteral("F01"), QStringLiteral("P07"), QStringLiteral("P08"), QStringLiteral("P09")};
const QString AccountFormKey = QStringLiteral("負債表帳戶式");

/// The account form's rows: class 1 on the left, the other classes on the
/// right, each side a run of class headings ("C"), sub-class headings ("S"),
/// accounts ("A") and class sums ("T") with their shares of s1 or s2; the
/// two sides paired line by line into report1 (key "負債表帳戶式") (P01 the line, P02..P06 the
/// left kind, code, name, amount and share, P07..P11 the right).
bool writeAccountForm(qdb::Connection &db, std::vector<QStringList> rows, double s1, double s2)
{
    // Sorts by class digit, sub-class, account and name. Headings and class sums can then be
    // placed wherever the class or sub-class changes from one row to the next.
    std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) {
        return std::tie(a[5], a[6], a[0], a[2]) < std::tie(b[5], b[6], b[0], b[2]);
    });
    QHash<QString, QString> classNames;
    for (const QVariantList &r :
         db.rows(QStringLiteral("select acc_2, acc_CN from acc_type where comp = ?"), {main_comp}))
        classNames.insert(r.value(0).toString(), r.value(1).toString());
    // For example, 250 on a base of 1000 gives "25.00%". A base of 0 gives "0.00%" instead of
    // dividing by zero.
    const auto share = [](double amount, double base) {
        return QString::asprintf("%2.2f%%", base == 0 ? 0.0 : amount / base * 100);
    };
    std::vector<QStringList> left, right;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList &r = rows[i];
        // Class "1" goes on the left and takes its shares from s1. Every other class goes on the
        // right and takes its shares from s2.
        std::vector<QStringList> &side = r[5] == QLatin1String("1") ? left : right;
        const double base = r[5] == QLatin1String("1") ? s1 : s2;
        if (i == 0 || rows[i - 1][5] != r[5])
            side.push_back({QStringLiteral("C"), r[5], classNames.value(r[5]), QString(), QString()});
        // The sub-class heading is compared with the previous sorted row, so a new class always
        // opens with a new sub-class heading too.
        if (i == 0 || rows[i - 1][6] != r[6])
            side.push_back({QStringLiteral("S"), r[6], r[1], QString(), QString()});
        const double amount = r[3].toDouble();
        side.push_back({QStringLiteral("A"), r[0], r[2], r[3], share(amount, base)});
        // After the last row of a class, that class's amounts are summed over all rows. This gives
        // the "T" line.
        if (i + 1 == rows.size() || rows[i + 1][5] != r[5]) {
            double sum = 0;
            for (const QStringList &o : rows)
                if (o[5] == r[5])
                    sum += o[3].toDouble();
            side.push_back(
                {QStringLiteral("T"), r[5], QStringLiteral("合計"), postedNumberText(sum), share(sum, base)});
        }
    }
    std::vector<QStringList> lines;
    const QStringList blank{QString(), QString(), QString(), QString(), QString()};
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i)
        lines.push_back(QStringList{QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))}
                        + (i < left.size() ? left[i] : blank) + (i < right.size() ? right[i] : blank));
    ScratchRows form(db, QStringLiteral("report1"), AccountFormKey);
    QStringList columns;
    for (int c = 1; c <= 11; ++c)
        columns << QStringLiteral("P%1").arg(c, 2, 10, QLatin1Char('0'));
    // Returns false if either the clearing or the appending fails; the caller undoes both through
    // its transaction.
    return form.clear() && form.append(columns, lines);
}

bool hasRow(qdb::Connection &db, const QString &sql, const QVariantList &values, bool *ok)
{
    // True when the query returns at least one row. A failed query leaves `*ok` false, and the
    // caller checks it.
    return !db.rows(sql, values, ok, qdb::Prepare::ForValues).empty();
}

QString subClassName(qdb::Connection &db, const QString &comp, const QString &code)
{
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select acc_CN from acc_type where comp = ? and acc_2 = ?"), {comp, code});
    // Gives an empty name when the company has no such sub-class.
    return rows.empty() ? QStringLiteral("") : scratchText(rows.front().value(0));
}

/// The statement's rows (P02 P03 P04 P05 F01 P07 P08 P09) with the class
/// totals s1 and s2, or why there are none.
struct BalanceSheet {
    std::vector<QStringList> rows;
    double s1 = 0, s2 = 0;
    ReportResult failure;
};

// The department filter applies only to the two sums, not to the closing check.
BalanceSheet computeBalanceSheet(qdb::Connection &db, const ReportInput &in)
{
    const auto failed = [](ReportResult failure) {
        BalanceSheet refused;
        refused.failure = std::move(failure);
        return refused;
    };
    const QString month = in.text(QStringLiteral("cdb")).trimmed();
    if (!isPostingMonth(month))
        return failed(ReportResult::failed(QStringLiteral("請輸入統計日期！"), true));
    // The first four characters of the month give the year, whose previous closing period is then
    // checked.
    const int year = month.left(4).toInt();
    const QString department = in.text(QStringLiteral("dep")).trimmed();

    // The previous year is closed, or the company has nothing before it.
    bool ok = false;
    const QString previousClosing = closingPeriod(year - 1);
    const bool earlier = hasRow(db, QStringLiteral("select top 1 comp from finpos where comp = ? and finp_dat < ?"),
                                {main_comp, previousClosing}, &ok);
    if (!ok)
        return failed(ReportResult::failed(db.lastError()));
    const bool closed = hasRow(db, QStringLiteral("select top 1 comp from finpos where comp = ? and finp_dat = ?"),
                               {main_comp, previousClosing}, &ok);
    if (!ok)
        return failed(ReportResult::failed(db.lastError()));
    // A company with no postings before the previous closing period passes without a closing. One
    // with earlier postings needs rows at that closing period.
    if (earlier && !closed)
        return failed(ReportResult::failed(QStringLiteral("無前期結轉資料, 請先行結轉！"), true));

    QString departmentCondition;
    QVariantList departmentValue;
    if (!department.isEmpty()) {
        departmentCondition = QStringLiteral(" and p.finp_dep = ?");
        departmentValue << department;
    }
    // The account codes are compared as text, so "4000000" marks the upper limit of the
    // balance-sheet accounts. The current result account is excluded here because it is added at
    // the end as a computed row.
    const std::vector<QVariantList> balances = db.rows(
        QStringLiteral("select p.finp_acc, p.finp_accCN, p.finp_side, p.finp_acct1, p.finp_acct2, p.finp_accN, "
                       "p.finp_acct, sum(p.finp_dec), sum(p.finp_cre), max(a.acct_rep) from finpos p "
                       "left join acct a on (a.comp = p.comp and a.acct_4 = p.finp_acc) "
                       "where p.comp = ? and p.finp_dat <= ? and p.finp_acct < '4000000' and p.finp_acct <> ? "
                       "and p.finp_temp = ?%1 "
                       "group by p.finp_acc, p.finp_accN, p.finp_acct, p.finp_acct1, p.finp_acct2, p.finp_side, "
                       "p.finp_accCN order by p.finp_acct, p.finp_acc")
            .arg(departmentCondition),
        QVariantList{main_comp, month, kCurrentResultAccount, kPostedKind} + departmentValue, &ok,
        qdb::Prepare::ForValues);
    if (!ok)
        return failed(ReportResult::failed(db.lastError()));

    BalanceSheet sheet;
    double &s1 = sheet.s1, &s2 = sheet.s2;
    std::vector<QStringList> &rows = sheet.rows;
    for (const QVariantList &r : balances) {
        const double debit = r.value(7).toDouble(), credit = r.value(8).toDouble();
        // An account with normal side "借", or marked "是" in `acct_rep`, takes debit less credit.
        // For example, debit 500 and credit 200 give 300; on side "貸" the same sums give -300.
        const bool debitSide =
            r.value(2).toString() == QStringLiteral("借") || r.value(9).toString() == QStringLiteral("是");
        const double balance = debitSide ? debit - credit : credit - debit;
        // Only classes 1, 2 and 3 count toward the totals; any other class digit still gets a row
        // but is left out of s1 and s2.
        const QString classDigit = r.value(6).toString().left(1);
        if (classDigit == QLatin1String("1"))
            s1 += balance;
        else if (classDigit == QLatin1String("2") || classDigit == QLatin1String("3"))
            s2 += balance;
        rows.push_back({scratchText(r.value(0)), scratchText(r.value(1)), scratchText(r.value(5)),
                        postedNumberText(balance), postedNumberText(balance), scratchText(r.value(3)),
                        scratchText(r.value(4)), scratchText(r.value(2))});
    }

    // The result covers the year from month "/01" up to the chosen month. It uses the accounts
    // from "4000", with one sum per account, class and side.
    const std::vector<QVariantList> results = db.rows(
        QStringLiteral("select sum(p.finp_dec), sum(p.finp_cre) from finpos p where p.comp = ? and p.finp_dat >= ? "
                       "and p.finp_dat <= ? and p.finp_acct >= '4000' and p.finp_temp = ?%1 "
                       "group by p.finp_accN, p.finp_acct, p.finp_side")
            .arg(departmentCondition),
        QVariantList{main_comp, QString(month.left(4) + QStringLiteral("/01")), month, kPostedKind} + departmentValue,
        &ok, qdb::Prepare::ForValues);
    if (!ok)
        return failed(ReportResult::failed(db.lastError()));
    double result = 0; // a profit is positive
    for (const QVariantList &r : results)
        result += roundHalfEven(r.value(1).toDouble()) - roundHalfEven(r.value(0).toDouble());
    // The result counts toward s2, as part of the right side.
    s2 += result;
    QString resultName = currentResultName(db, main_comp);
    // A stored name "本其損益" is shown as "本期損益".
    if (resultName == QStringLiteral("本其損益"))
        resultName = QStringLiteral("本期損益");
    rows.push_back({kCurrentResultAccount, subClassName(db, main_comp, QStringLiteral("32")), resultName,
                    postedNumberText(result), postedNumberText(result), QStringLiteral("3"), QStringLiteral("32"),
                    QStringLiteral("貸")});

    return sheet;
}

ReportResult runBalanceSheet(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    BalanceSheet sheet = computeBalanceSheet(db, in);
    if (!sheet.failure.ok())
        return sheet.failure;
    // The grid rows are filled in memory. The account form is not written here;
    // `writeAccountFormOf` writes it before each print.
    if (const Result shownRows = showStatementRows(db, shown, kColumns, sheet.rows); !shownRows)
        return ReportResult::failed(shownRows.message());
    ReportResult done;
    const ScratchRows form(db, QStringLiteral("report1"), AccountFormKey);
    // The print source reads only this login's `report1` rows under the account form's key,
    // ordered by P01.
    done.printSources.push_back(
        {QStringLiteral("frDBDataSet2"),
         QStringLiteral("select * from report1 where ") + form.ownerCondition() + QStringLiteral(" order by P01"),
         form.ownerValues()});
    done.totals.insert(QStringLiteral("s1"), sheet.s1);
    done.totals.insert(QStringLiteral("s2"), sheet.s2);
    return done;
}

/// Before a print: the account form's rows of the statement as it stands.
Result writeAccountFormOf(qdb::Connection &db, const ReportInput &in)
{
    // The sheet is computed again from the postings as they stand at print time, not taken from
    // the grid.
    const BalanceSheet sheet = computeBalanceSheet(db, in);
    if (!sheet.failure.ok())
        return Result::refused(sheet.failure.error);
    // Clearing and writing the form share one transaction, so a failure leaves the previous rows
    // in place.
    qdb::Transaction transaction(db);
    if (!writeAccountForm(db, sheet.rows, sheet.s1, sheet.s2) || !transaction.commit())
        return Result::refused(db.lastError());
    return {};
}

} // namespace

ReportDefinition balanceSheetDefinition(const QString &kind)
{
    ReportDefinition d = statementDefinition(
        kind, QStringLiteral("flist6F"), QStringLiteral("flist6F_1"), QStringLiteral("資產負債表"),
        QStringLiteral("flist6"),
        {ReportFilter(FilterRole::Month, QStringLiteral("統計日期"), QStringLiteral("cdb")).startSet()},
        {
            {QStringLiteral("P02"), QStringLiteral("會計科目"), 80},
            {QStringLiteral("P04"), QStringLiteral("科目名稱"), 160},
            {QStringLiteral("F01"), QStringLiteral("本期金額"), 110, ColumnType::Amount},
            {QStringLiteral("P07"), QStringLiteral("大類"), 40},
            {QStringLiteral("P08"), QStringLiteral("小類"), 40},
            {QStringLiteral("P09"), QStringLiteral("本位方"), 50},
        });
    // `run` fills the grid, and `beforePrint` writes the rows that the account form reads.
    d.run = runBalanceSheet;
    d.beforePrint = writeAccountFormOf;
    return d;
}

} // namespace quelt

BalanceSheetReport::BalanceSheetReport(const QString &kind, QWidget *owner)
    : ReportWindow(quelt::balanceSheetDefinition(kind), owner), m_printMenu(new QMenu(this))
{
    m_printMenu->setObjectName(QStringLiteral("printMenu"));
    m_printMenu->addAction(QStringLiteral("&報告式"), this, [this] { printForm(Form::Report); });
    m_printMenu->addAction(QStringLiteral("&帳戶式"), this, [this] { printForm(Form::Account); });
}

void BalanceSheetReport::print()
{
    // Nothing is offered while `rows()` is false.
    if (!rows())
        return;
    QWidget *button = toolbar()->printButton();
    // The menu opens just below the print button.
    m_printMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void BalanceSheetReport::printForm(Form form)
{
    m_printMenu->hide();
    printLayout(form == Form::Report ? QStringLiteral("flist6") : QStringLiteral("flist6_2"));
}

QVariant BalanceSheetReport::reportValue(const QString &name) const
{
    // Keys are compared in lower case, so "S1" and "s1" both give the first total.
    const QString key = name.toLower();
    if (key == QLatin1String("s1") || key == QLatin1String("s2"))
        return result().totals.value(key);
    if (key == QLatin1String("cda"))
        return qsys::dateText(qsys::today()).left(7);
    // The general kind has no "dep" box, so its department is always empty.
    if (key == QLatin1String("dep") && !filterControl(QStringLiteral("dep")))
        return QString();
    return ReportWindow::reportValue(name);
}
