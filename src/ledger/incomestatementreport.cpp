/*
 * Runs the income statement for the company or one department. The two registrars open the window
 * with kind "一般" or "部門". incomeStatementDefinition() then builds filters and columns through
 * statementDefinition() and sets runIncomeStatement as the run. The run sums posted rows per
 * account for the range and for the year, fills class totals and the revenue sums, and hands the
 * rows to showStatementRows(). That function sorts the rows and adds class names. reportValue()
 * answers the layout's named values from those totals.
 */
#include "ledger/incomestatementreport.h"

#include <algorithm>
#include <tuple>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

// Only the kind argument differs. It picks the definition's names and heading, and whether the
// department filter is added.
const quelt::WindowRegistrar company("flist5F", [](QWidget *owner) -> QWidget * {
    return new IncomeStatementReport(QStringLiteral("一般"), owner);
});
const quelt::WindowRegistrar department("flist5F_1", [](QWidget *owner) -> QWidget * {
    return new IncomeStatementReport(QStringLiteral("部門"), owner);
});

} // namespace

namespace quelt {
namespace {

/// Credit minus debit for the classes 4 and 7, debit minus credit otherwise.
double signedAmount(const QString &classDigit, double debit, double credit)
{
    // E.g. debit 100 and credit 300 give 200 in class 4, but -200 in class 5.
    return classDigit == QLatin1String("4") || classDigit == QLatin1String("7") ? credit - debit : debit - credit;
}

ReportResult runIncomeStatement(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const QString from = in.text(QStringLiteral("cda"));
    const QString to = in.text(QStringLiteral("cdb"));
    // The first four characters of `to` plus "/01", e.g. "YYYY/06" gives "YYYY/01".
    const QString yearStart = to.left(4) + QStringLiteral("/01");
    const QString department = in.text(QStringLiteral("dep")).trimmed();
    // Rows of the range and of the year in one pass; a range reaching into
    // an earlier year counts there too, but only accounts of the year get a row.
    const QString lowest = std::min(from, yearStart);
    QString where = QStringLiteral("where comp = ? and finp_dat >= ? and finp_dat <= ? and finp_temp = ? "
                                   "and finp_acct >= '4000'");
    QVariantList values{main_comp, lowest, to, kPostedKind};
    // A blank or all-space department means every department.
    if (!department.isEmpty()) {
        where += QStringLiteral(" and finp_dep = ?");
        values << department;
    }
    // The five leading placeholders belong to the case expressions, so their values come before
    // the where values. Columns 6–7 sum the range from `from`, 8–9 the year from yearStart, and
    // column 10 counts the year's rows.
    const QString sql =
        QStringLiteral(
            "select finp_acc, finp_accN, finp_acct1, finp_acct2, finp_side, finp_accCN, "
            "sum(case when finp_dat >= ? then finp_dec end), sum(case when finp_dat >= ? then finp_cre end), "
            "sum(case when finp_dat >= ? then finp_dec end), sum(case when finp_dat >= ? then finp_cre end), "
            "count(case when finp_dat >= ? then 1 end) "
            "from finpos %1 group by finp_acc, finp_accN, finp_acct1, finp_acct2, finp_side, finp_accCN "
            "order by finp_acct1, finp_acct2, finp_acc, finp_accN")
            .arg(where);
    bool ok = false;
    const std::vector<QVariantList> sums =
        db.rows(sql, QVariantList{from, from, yearStart, yearStart, yearStart} + values, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());

    ReportResult result;
    double s1 = 0, s2 = 0;
    std::vector<QStringList> rows;
    for (const QVariantList &r : sums) {
        const QString classDigit = scratchText(r.value(2));
        const double range = signedAmount(classDigit, r.value(6).toDouble(), r.value(7).toDouble());
        const double year = signedAmount(classDigit, r.value(8).toDouble(), r.value(9).toDouble());
        if (classDigit == QLatin1String("4")) { // the revenue bases count accounts of earlier years too
            s1 += range;
            s2 += year;
        }
        // An account with no rows since yearStart gets no row and adds nothing to the n/y totals.
        // Its class 4 amounts are already in s1 and s2.
        if (r.value(10).toInt() == 0)
            continue;
        // Keyed by class, e.g. class 5 adds to "n5" for the range and "y5" for the year;
        // reportValue() reads the same keys.
        result.totals[QStringLiteral("n") + classDigit] += range;
        result.totals[QStringLiteral("y") + classDigit] += year;
        // Values follow the column list below by position: P02 code, P03 `finp_accCN`, P04 name,
        // P05 and F01 the range amount, P06 and F02 the year amount, P07 class, P08 `finp_acct2`,
        // P09 side.
        rows.push_back({scratchText(r.value(0)), scratchText(r.value(5)), scratchText(r.value(1)),
                        postedNumberText(range), postedNumberText(range), postedNumberText(year),
                        postedNumberText(year), classDigit, scratchText(r.value(3)), scratchText(r.value(4))});
    }
    result.totals.insert(QStringLiteral("s1"), s1);
    result.totals.insert(QStringLiteral("s2"), s2);

    if (const Result shownRows = showStatementRows(db, shown,
                                                   {QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                                                    QStringLiteral("P05"), QStringLiteral("F01"), QStringLiteral("P06"),
                                                    QStringLiteral("F02"), QStringLiteral("P07"), QStringLiteral("P08"),
                                                    QStringLiteral("P09")},
                                                   std::move(rows));
        !shownRows)
        return ReportResult::failed(shownRows.message());
    return result;
}

} // namespace

QString currentResultName(qdb::Connection &db, const QString &comp, const QString &fallback)
{
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select acct_CN from acct where comp = ? and acct_4 = '3229'"), {comp});
    // With no 3229 row the fallback is returned; with several, the first row's name.
    return rows.empty() ? fallback : rows.front().value(0).toString();
}

Result showStatementRows(qdb::Connection &db, qdb::Dataset &shown, const QStringList &columns,
                         std::vector<QStringList> rows)
{
    bool ok = false;
    QHash<QString, QString> classNames;
    // Class names are keyed by `acc_2`; a class missing there gets an empty name.
    for (const QVariantList &r :
         db.rows(QStringLiteral("select acc_2, acc_CN from acc_type where comp = ?"), {main_comp}, &ok))
        classNames.insert(r.value(0).toString(), scratchText(r.value(1)));
    if (!ok)
        return Result::refused(db.lastError());
    const auto at = [&columns](const char *name) { return columns.indexOf(QLatin1String(name)); };
    // The sort keys are found by column name, so `columns` must hold P07, P08, P02 and P04.
    const qsizetype classAt = at("P07"), subClassAt = at("P08"), codeAt = at("P02"), nameAt = at("P04");
    // Compared as text by class, sub-class, code and name; the sort is stable, so rows with equal
    // keys keep their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
        return std::tie(a[classAt], a[subClassAt], a[codeAt], a[nameAt])
               < std::tie(b[classAt], b[subClassAt], b[codeAt], b[nameAt]);
    });
    // The name is appended last, matching the extra "class_name" column.
    for (QStringList &row : rows)
        row << classNames.value(row[classAt]);
    showRows(shown, QStringList(columns) << QStringLiteral("class_name"), rows);
    return {};
}

ReportDefinition statementDefinition(const QString &kind, const QString &companyName, const QString &departmentName,
                                     const QString &caption, const QString &layout, QList<ReportFilter> filters,
                                     QList<ReportColumn> columns)
{
    const bool byDepartment = kind == QStringLiteral("部門");
    // The department form is named apart on the window bar, its heading the statement's.
    ReportDefinition d(byDepartment ? departmentName : companyName,
                       byDepartment ? QStringLiteral("部門") + caption : caption, caption, layout);
    d.filters = std::move(filters);
    // Only the department form has the "dep" filter that reportValue() looks for.
    if (byDepartment)
        d.filters << ReportFilter(FilterRole::Text, QStringLiteral("部門"), QStringLiteral("dep"));
    d.columns = std::move(columns);
    d.companySource = QStringLiteral("frDBDataSet3");
    d.exportedColumns = static_cast<int>(d.columns.size());
    d.textColumns = QStringLiteral("B:C");
    return d;
}

ReportDefinition incomeStatementDefinition(const QString &kind)
{
    ReportDefinition d = statementDefinition(
        kind, QStringLiteral("flist5F"), QStringLiteral("flist5F_1"), QStringLiteral("損益表"),
        QStringLiteral("flist5"),
        {
            ReportFilter(FilterRole::Month, QStringLiteral("日期期間"), QStringLiteral("cda")).startSet(),
            ReportFilter(FilterRole::Month, QStringLiteral("到"), QStringLiteral("cdb"))
                .startSet()
                .withNote(QStringLiteral("不可以跨年度查詢")),
        },
        {
            {QStringLiteral("P02"), QStringLiteral("會計科目"), 80},
            {QStringLiteral("P04"), QStringLiteral("科目名稱"), 160},
            {QStringLiteral("F01"), QStringLiteral("本期金額"), 110, ColumnType::Amount},
            {QStringLiteral("F02"), QStringLiteral("年度累計"), 110, ColumnType::Amount},
            {QStringLiteral("P07"), QStringLiteral("大類"), 40},
            {QStringLiteral("P08"), QStringLiteral("小類"), 40},
            {QStringLiteral("P09"), QStringLiteral("本位方"), 50},
        });
    d.run = runIncomeStatement;
    return d;
}

} // namespace quelt

IncomeStatementReport::IncomeStatementReport(const QString &kind, QWidget *owner)
    : ReportWindow(quelt::incomeStatementDefinition(kind), owner)
{}

QVariant IncomeStatementReport::reportValue(const QString &name) const
{
    const QString key = name.toLower();
    // Keys are matched in lower case; "finname" is the `acct_CN` of the company's account 3229.
    if (key == QLatin1String("finname"))
        return quelt::currentResultName(mainDb(), main_comp);
    // The company form has no "dep" filter, so it answers an empty text.
    if (key == QLatin1String("dep") && !filterControl(QStringLiteral("dep")))
        return QString();
    const auto total = result().totals.constFind(key);
    if (total != result().totals.constEnd())
        return *total;
    // A two-character n/y/s key without a total, e.g. "n6" when no class 6 account had rows, reads
    // 0 instead of going to the base.
    if (key.size() == 2 && (key.at(0) == u'n' || key.at(0) == u'y' || key.at(0) == u's'))
        return 0.0; // a class without rows
    return ReportWindow::reportValue(name);
}
