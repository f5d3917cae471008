// The income statement's run without widgets: the sign by class (not by
// the normal side), the range against the year to date, a department, the
// revenue bases s1 and s2 in double precision and the class totals, the
// name of account 3229; and its two window Names.

#include <algorithm>

#include "common/globals.h"
#include "ledger/incomestatementreport.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"

using namespace quelt;

// Stores posted rows straight into finpos and runs the income statement definition without a
// window; the rows the definition shows land in the fixture's own dataset, so scratch can read
// them after run returns.
class IncomeStatementTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // month, account, name, side, debit, credit, department
        storePosted("2024/02", "4111001", "門市收入", "借", 100, 900); // side 借: the class decides
        // Twenty million and a half cannot be held in a float, whose 24-bit mantissa reaches only
        // whole numbers above 16,777,216, so the totals must keep double precision to compare
        // equal.
        storePosted("2024/03", "4111001", "門市收入", "貸", 0, 20000000.5, "業務");
        storePosted("2024/02", "5111001", "進貨", "借", 300, 0);
        // With the next row, class 6 in March comes to 500 - 200 + 40 = 340, debit minus credit;
        // the department case keeps only the 40 of 業務.
        storePosted("2024/03", "6111001", "薪資", "借", 500, 200);
        storePosted("2024/03", "6111001", "薪資", "借", 40, 0, "業務");
        // Side 貸 in class 7: 900 - 100 = 800, both for the month and for the year.
        storePosted("2024/03", "7111001", "利息收入", "貸", 100, 900);
        storePosted("2024/03", "9111001", "所得稅", "借", 10, 0);
        // Class 1 is not a statement class; no expected row lists 1101001.
        storePosted("2024/03", "1101001", "台北總店", "借", 999, 0); // not a statement account
        // December 2023 lies outside the 2024 year to date, so 4111001's year columns hold only
        // 800 and 20000000.5.
        storePosted("2023/12", "4111001", "門市收入", "貸", 0, 777); // another year
        // April is past a March to-month, so 薪資 stays 340 in both columns.
        storePosted("2024/04", "6111001", "薪資", "借", 1, 0);       // after the range
    }
    // Derives the parent (first four characters), class (first), group (first two) and group name
    // (those two plus 類) from the code, e.g. 4111001 gives 4111, 4, 41 and 41類; every row is
    // marked 過帳.
    void storePosted(const char *month, const char *account, const char *name, const char *side, double debit,
                     double credit, const char *department = "")
    {
        const QString acc = QString::fromUtf8(account);
        exec(QStringLiteral(
                 "insert into finpos (comp, finp_dat, finp_acc, finp_accN, finp_acct, finp_acct1, finp_acct2, "
                 "finp_side, finp_accCN, finp_dec, finp_cre, finp_temp, finp_dep) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '過帳', ?)"),
             {kComp, QString::fromUtf8(month), acc, QString::fromUtf8(name), acc.left(4), acc.left(1), acc.left(2),
              QString::fromUtf8(side), QString(acc.left(2) + QStringLiteral("類")), debit, credit,
              QString::fromUtf8(department)});
    }
    // Only texts are set, no dates; the "部門" definition is the one with the department filter. A
    // new Dataset replaces the last one, so scratch reads only this run's rows.
    ReportResult run(const char *from, const char *to, const char *department = "")
    {
        ReportInput in;
        in.texts.insert(QStringLiteral("cda"), QString::fromUtf8(from));
        in.texts.insert(QStringLiteral("cdb"), QString::fromUtf8(to));
        in.texts.insert(QStringLiteral("dep"), QString::fromUtf8(department));
        shown = std::make_unique<qdb::Dataset>(&db());
        return incomeStatementDefinition(QStringLiteral("部門")).run(db(), in, *shown);
    }
    /// The rows the last run showed, by account and side.
    QStringList scratch()
    {
        // P03 is left out; by the expected rows the cells read account, name, range amount, year
        // amount, class, group and side.
        QStringList rows = rowsText(*shown, {QStringLiteral("P02"), QStringLiteral("P04"), QStringLiteral("P05"),
                                             QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08"),
                                             QStringLiteral("P09")});
        // Sorts by account, then by side, so the check does not depend on the order the definition
        // emits; QString compares UTF-16 code units, which puts 借 before 貸 for the two 4111001
        // rows.
        std::stable_sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
            return std::pair(a.section(u'|', 0, 0), a.section(u'|', -1))
                   < std::pair(b.section(u'|', 0, 0), b.section(u'|', -1));
        });
        return rows;
    }
    std::unique_ptr<qdb::Dataset> shown;
};

TEST_P(IncomeStatementTest, AmountsByClassForTheRangeAndTheYear)
{
    struct Case {
        const char *name, *from, *to, *department;
        QStringList rows;
        // In the March case s2 exceeds s1 by the 800 of class 7, while n4 and n6 hold the range
        // totals of classes 4 and 6.
        double s1, s2, n4, n6;
    } cases[] = {
        {"March against the year",
         "2024/03",
         "2024/03",
         "",
         // one row per account, name and side: the side 借 row counts by its class
         {"4111001|門市收入|0|800|4|41|借", "4111001|門市收入|20000000.5|20000000.5|4|41|貸",
          "5111001|進貨|0|300|5|51|借", "6111001|薪資|340|340|6|61|借", "7111001|利息收入|800|800|7|71|貸",
          "9111001|所得稅|10|10|9|91|借"},
         20000000.5,
         20000800.5,
         20000000.5,
         340},
        {"a department",
         "2024/01",
         "2024/03",
         "業務",
         {"4111001|門市收入|20000000.5|20000000.5|4|41|貸", "6111001|薪資|40|40|6|61|借"},
         20000000.5,
         20000000.5,
         20000000.5,
         40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReportResult r = run(c.from, c.to, c.department);
        // A failed run stops the case with its error text, since the dataset would hold nothing to
        // compare.
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(scratch(), c.rows);
        EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("s1")), c.s1);
        EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("s2")), c.s2);
        EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("n4")), c.n4);
        EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("n6")), c.n6);
    }
}

TEST_P(IncomeStatementTest, TheNameOfTheCurrentResultAccount)
{
    // Before any account 3229 exists the name comes back as "本其損益"; once 3229 is stored, its
    // stored name is the result.
    EXPECT_EQ(currentResultName(db(), kComp), QStringLiteral("本其損益"));
    storeAccount(QStringLiteral("3229"), QStringLiteral("本期損益"));
    EXPECT_EQ(currentResultName(db(), kComp), QStringLiteral("本期損益"));
}

TEST_P(IncomeStatementTest, TwoNamesOneWithTheDepartmentBox)
{
    // "一般" gives the company window flist5F with no department box; "部門" gives the department
    // window flist5F_1, which has one.
    IncomeStatementReport company(QStringLiteral("一般"));
    IncomeStatementReport department(QStringLiteral("部門"));
    EXPECT_EQ(company.objectName(), QStringLiteral("flist5F"));
    EXPECT_EQ(department.objectName(), QStringLiteral("flist5F_1"));
    EXPECT_EQ(company.filterControl(QStringLiteral("dep")), nullptr);
    ASSERT_NE(department.filterControl(QStringLiteral("dep")), nullptr);
    company.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/03"));
    company.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/03"));
    ASSERT_TRUE(company.query());
    // Six rows, as in the March case, each with a blank class name because no acc_type rows were
    // stored.
    EXPECT_EQ(qtest::valuesOf(*company.rows(), "class_name"),
              QStringList({"", "", "", "", "", ""})); // no class rows stored
    EXPECT_EQ(company.definition().exportedColumns, 7);
}

TEST_P(IncomeStatementTest, TheLayoutPrintsClassesResultsAndTheFooter)
{
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist5")));
    // One acc_type row per statement class, so the printout can head each class as 類別 followed by
    // its digit.
    for (const char *code : {"4", "5", "6", "7", "9"})
        storeClass(QString::fromUtf8(code), QStringLiteral("類別") + QString::fromUtf8(code));
    IncomeStatementReport w(QStringLiteral("部門"));
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/03"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/03"));
    w.setFilterText(QStringLiteral("dep"), QStringLiteral("業務"));
    QString text;
    // With March and the department 業務, only 4111001's 20000000.5 and 6111001's 40 are printed, on
    // one page.
    EXPECT_EQ(queryAndPreview(w, &text), 1);
    // 業務: class 4 20,000,000.5, class 6 40; gross 20,000,000.5, net 20,000,000.5 - 40.
    for (const char *expected : {"損益表-業務", "類別4", "4111-001", "門市收入", "*營業淨利*", "*稅前損益*",
                                 "*本其損益*", "100.00", "19,999,96"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// Runs every TEST_P above once per engine parameter.
QUELT_INSTANTIATE_ENGINES(IncomeStatementTest);
