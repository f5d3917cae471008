// The income, cost and expense analyses: their run without widgets as a
// table of cases (each kind's classes and sign, "開帳" rows inside the range,
// a class-6 account in both the cost and the expense analysis, the months
// and the department, the total and its shares), and the window: a new
// department runs again, printing only with rows, the chart in the PDF.

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QMessageBox>

#include "common/globals.h"
#include "ledger/accountanalysisreport.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"
#include "platform/report/preview.h"
#include "support/printtopdf.h"

using namespace quelt;

namespace {

// Runs the income, cost and expense analyses over a fixed set of finpos postings, first through
// the report definition alone and then through the AccountAnalysisReport window. The postings are
// chosen so that each kind's account classes, its sign, the month range and the department each
// change the expected rows, while a class-1 cash posting belongs to no analysis. The definition
// tests read the returned dataset, totals and variables. The window tests drive the department
// combo and the filter texts, and answer the print question through the dialog script. They then
// inspect the preview page, its chart items and an exported PDF.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Adds the department under "dep" to the month range from periodFilters; the default empty
// department runs over every department, since the unfiltered income case also counts the 業務 row.
ReportInput filters(const char *from, const char *to, const char *department = "")
{
    ReportInput in = periodFilters(from, to);
    in.texts.insert(QStringLiteral("dep"), S(department));
    return in;
}

} // namespace

class AccountAnalysisTest : public LedgerTest {
protected:
    void SetUp() override
    {
        // If the base fixture failed, ASSERT_NO_FATAL_FAILURE stops SetUp here, so no posting is
        // written to a database that was not prepared.
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // finpos rows: account, name, class, month, kind, department, debit, credit.
        posting("4111", "銷貨收入", "2024/01", "過帳", "", 0, 1000);
        // Income nets credit less debit over both months: 1000 + (600 − 50) = 1550; with only 業務
        // chosen it is 600 − 50 = 550.
        posting("4111", "銷貨收入", "2024/02", "過帳", "業務", 50, 600);
        // An opening (開帳) row inside the range still counts, so the income analysis shows its 30.
        posting("7111", "利息收入", "2024/02", "開帳", "", 0, 30);
        posting("5111", "銷貨成本", "2024/02", "過帳", "", 400, 0);
        // A class-6 account appears in both cost and expense as debit less credit: (800 − 100) +
        // 200 = 900, or 200 in 2024/02 alone.
        posting("6111", "薪資支出", "2024/01", "過帳", "", 800, 100);
        posting("6111", "薪資支出", "2024/02", "過帳", "業務", 200, 0);
        // Posted in 2024/03, so the 2024/02-only range drops it and leaves the expense analysis
        // with 6111's 200.
        posting("8111", "雜項損失", "2024/03", "過帳", "", 5, 0);
        // This is a class-1 account, so no case's rows or total include its 9999.
        posting("1101", "庫存現金", "2024/02", "過帳", "", 9999, 0);
    }
    void posting(const char *account, const char *name, const char *month, const char *kind, const char *department,
                 double debit, double credit)
    {
        storePosting(account, month, kind, department, debit, credit);
        // The update names every finpos row of the account, earlier ones included, so all rows of
        // one account carry the name the analysis shows in P02.
        exec(QStringLiteral("update finpos set finp_accN = ? where finp_acc = ?"), {S(name), S(account)});
    }
};

TEST_P(AccountAnalysisTest, RunSignsEachKindsClasses)
{
    struct Case {
        const char *name, *kind;
        ReportInput in;
        QStringList rows;
        double total;
    } cases[] = {
        {"income: classes 4 and 7, credit less debit, an opening row inside the range",
         "收入分析",
         filters("", ""),
         {"4111|銷貨收入|1550|1550", "7111|利息收入|30|30"},
         1580},
        {"cost: classes 5, 6 and 8, debit less credit",
         "成本分析",
         filters("", ""),
         {"5111|銷貨成本|400|400", "6111|薪資支出|900|900", "8111|雜項損失|5|5"},
         1305},
        {"expense: classes 6 and 8, the class-6 account as in the cost analysis",
         "費用分析",
         filters("", ""),
         {"6111|薪資支出|900|900", "8111|雜項損失|5|5"},
         905},
        {"months bound the range", "費用分析", filters("2024/02", "2024/02"), {"6111|薪資支出|200|200"}, 200},
        {"one department", "收入分析", filters("", "", "業務"), {"4111|銷貨收入|550|550"}, 550},
        {"nothing posted", "成本分析", filters("2025/01", "2025/12"), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysisKind *kind = AnalysisKind::byWord(S(c.kind));
        ASSERT_NE(kind, nullptr);
        qdb::Dataset rows(&db());
        const ReportResult r = accountAnalysisDefinition(*kind).run(db(), c.in, rows);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // P01 to P03 and F01 come out as the account, its name and the amount twice, as the cases'
        // texts show.
        EXPECT_EQ(qtest::rowsOf(rows, {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                                       QStringLiteral("F01")}),
                  c.rows);
        EXPECT_EQ(r.totals.value(QStringLiteral("tol_acc")), c.total);
        // The tol_acc variable equals the total, except that it becomes 1 when the total is 0,
        // while the totals entry keeps the 0; the empty case checks this.
        EXPECT_EQ(r.variables.value(QStringLiteral("tol_acc")).toDouble(), c.total == 0 ? 1 : c.total);
        EXPECT_EQ(r.variables.value(QStringLiteral("title")).toString(), S(c.kind));
    }
}

// The rows live in the window: a run removes this login's earlier scratch
// rows of the kind and writes none; another login's stay.
TEST_P(AccountAnalysisTest, RunKeepsItsRowsInTheWindowOnly)
{
    // Writes one scratch row of this kind for the test's login and one for another login.
    for (const char *login : {"tester", "other"})
        exec(QStringLiteral("insert into report1 (comp, account, type, P01) values (?, ?, ?, '4111')"),
             {kComp, QLatin1String(login), S("收入分析")});
    qdb::Dataset rows(&db());
    ASSERT_TRUE(accountAnalysisDefinition(*AnalysisKind::byWord(S("收入分析"))).run(db(), filters("", ""), rows).ok());
    // The dataset still holds the run's two income rows, although report1 ends with none of this
    // login's rows.
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rowsText(QStringLiteral("select account from report1 where type = ?"), {S("收入分析")}),
              QStringList{QStringLiteral("other")});
}

TEST_P(AccountAnalysisTest, DepartmentRunsAgainAndPrintNeedsRows)
{
    AccountAnalysisReport w(*AnalysisKind::byWord(S("收入分析")));
    EXPECT_EQ(w.title()->text(), S("收入分析表"));
    auto *department = qobject_cast<QComboBox *>(w.filterControl(QStringLiteral("dep")));
    ASSERT_NE(department, nullptr);
    EXPECT_GE(department->findText(S("業務")), 0);

    // Each change that reruns the query asks whether to print; answering No keeps the test on the
    // window.
    script->answer(QMessageBox::No);
    // Choosing a department reruns without a query call: only 4111's 550 remains, because 7111's
    // row has no department.
    department->setCurrentText(S("業務"));
    EXPECT_EQ(lastText(), S("是否要列印?"));
    EXPECT_EQ(qtest::rowsOf(*w.rows(), {QStringLiteral("F01")}), QStringList{QStringLiteral("550")});
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());

    script->answer(QMessageBox::No);
    // Clearing the department reruns over all departments: 1550 and 30.
    department->setCurrentText(QString());
    EXPECT_EQ(qtest::rowsOf(*w.rows(), {QStringLiteral("F01")}),
              (QStringList{QStringLiteral("1550"), QStringLiteral("30")}));

    script->answer(QMessageBox::No);
    // A start month after every posting leaves no rows; query still returns true, and the print
    // button turns off.
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2030/01"));
    EXPECT_TRUE(w.query());
    EXPECT_EQ(w.rows()->recordCount(), 0);
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
}

TEST_P(AccountAnalysisTest, PrintsSharesAndTheChosenChart)
{
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist8")));
    struct Case {
        const char *chartType, *drawn;
        bool chart;
    } cases[] = {{"柱狀圖", "bar", true}, {"折線圖", "line", true}, {"柱狀圖", "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drawn);
        AccountAnalysisReport w(*AnalysisKind::byWord(S("費用分析")));
        w.setFilterText(QStringLiteral("chart"), S(c.chartType));
        w.setFilterText(QStringLiteral("pgrapic"), c.chart ? QStringLiteral("1") : QString());
        QString page;
        EXPECT_EQ(queryAndPreview(w, &page), 1);
        // Each share is its amount over 905: 900/905 = 99.45% and 5/905 = 0.55%, and the total
        // line shows 905 at 100.00%.
        for (const char *shown : {"費用分析表", "薪資支出", "900", "99.45%", "0.55%", "905", "100.00%"})
            EXPECT_TRUE(page.contains(S(shown))) << shown << " in " << page.toStdString();
        QStringList charts;
        // Only the first page is searched; each chart is written as type:categories, with the
        // account names in row order.
        for (const auto &band : w.report().document().pages.value(0).bands)
            for (const auto &item : band.items)
                if (item.chart)
                    charts << item.chart->type + u':' + item.chart->categories.join(u',');
        EXPECT_EQ(charts, c.chart ? QStringList{QLatin1String(c.drawn) + S(":薪資支出,雜項損失")} : QStringList());
        if (c.chart) {
            const QString pdf = qtest::tempDir() + QStringLiteral("/analysis.pdf");
            ASSERT_TRUE(w.report().exportPdf(pdf));
            QFile written(pdf);
            // Only the header is checked: the file's first four bytes must read %PDF.
            EXPECT_TRUE(written.open(QIODevice::ReadOnly) && written.read(4) == "%PDF");
        }
    }
}

// Runs every test of the fixture once for each engine the macro instantiates.
QUELT_INSTANTIATE_ENGINES(AccountAnalysisTest);
