// The runs of the statement and the account statistics without a window,
// as tables of cases on both engines: what each filter admits, the
// parties' open totals and the balances brought forward in this login's
// scratch rows, and the refusal without a currency.

#include "accountreportfixture.h"

#include "receivables/accountstatisticsreport.h"
#include "receivables/openbalancesummaryreport.h"
#include "receivables/statementreport.h"
#include "support/reportplans.h"

namespace {

// The side texts passed as accountInput's first argument; one selects the receivable documents and
// the other the payable ones, and the payable side's party codes are supplier codes such as 0012.
const QString Receivable = QStringLiteral("應收");
const QString Payable = QStringLiteral("應付");

// An empty subclass so that TEST_P gets its own suite, which QUELT_INSTANTIATE_ENGINES at the end
// runs once per database engine.
class AccountRunTest : public AccountReportTest {};

TEST_P(AccountRunTest, StatementListsThePeriodWithEachPartysTotal)
{
    // Each case pairs an input with the rows shown in document order and the rows under the
    // scratch key "帳款". scratch() returns those scratch rows sorted, so their order here does not
    // depend on the report.
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows;    // stock_no|stock_ip|stock_ar|P01
        QStringList scratch; // P01 (the total)|P02 (the party)|
    };
    // Copies the input and adds one named filter text. Variables whose names start with "mon" (the
    // account months) also go into the dates, so the report reads them as both a text and a date.
    auto with = [](quelt::ReportInput in, const char *variable, const QString &value) {
        in.texts.insert(QLatin1String(variable), value);
        if (QLatin1String(variable).startsWith(QLatin1String("mon")))
            in.dates.insert(QLatin1String(variable), value);
        return in;
    };
    // The base case is the receivable side, NT$, from 2024/05/01 to the fixture's fixed today of
    // 2024/05/17.
    const quelt::ReportInput period =
        accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"));
    // The per-party open totals ignore the period's lower bound. For example, C001's 1234767 is
    // the older S1 (1234567) plus S2 (300) plus B1 (-100). C003's 700 comes only from a document
    // before the period.
    const QStringList openTotals{QStringLiteral("1234767|C001|"), QStringLiteral("400|C002|"),
                                 QStringLiteral("700|C003|")};
    // In the quote case, the bounds compare as plain strings. "C'" sorts before "C001" because the
    // quote character comes before the digit 0. "C001" sorts before "C001'" because it is a
    // prefix. "C002" sorts after "C001'". So only C001's documents fall inside the range.
    const std::vector<Case> cases = {
        {"open documents of the period; the totals count older ones",
         period,
         {"S2|C001|300|1234767", "B1|C001|-100|1234767", "S5|C002|400|400"},
         openTotals},
        {"settled documents too",
         with(period, "settled", QStringLiteral("1")),
         {"S2|C001|300|1234767", "S3|C001|0|1234767", "B1|C001|-100|1234767", "S5|C002|400|400", "S7|C004|0|0"},
         QStringList{QStringLiteral("0|C004|")} + openTotals},
        {"another currency",
         accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"), QStringLiteral("US$")),
         {"S4|C002|800|800"},
         {QStringLiteral("800|C002|")}},
        {"the payable side",
         accountInput(Payable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17")),
         {"P1|0012|900|1150"},
         {QStringLiteral("1150|0012|")}},
        {"a party range",
         with(with(period, "cus1", QStringLiteral("C002")), "cus2", QStringLiteral("C003")),
         {"S5|C002|400|400"},
         {QStringLiteral("400|C002|"), QStringLiteral("700|C003|")}},
        {"a quote in a filter is a value like any other",
         with(with(period, "cus1", QStringLiteral("C'")), "cus2", QStringLiteral("C001'")),
         {"S2|C001|300|1234767", "B1|C001|-100|1234767"},
         {QStringLiteral("1234767|C001|")}},
        {"a salesperson range",
         with(with(period, "sale1", QStringLiteral("李大華")), "sale2", QStringLiteral("李大華")),
         {"S5|C002|400|400"},
         {QStringLiteral("400|C002|")}},
        {"a blank from-date sets no lower bound",
         accountInput(Receivable, QString(), QStringLiteral("2024/05/17")),
         {"S1|C001|1234567|1234767", "S2|C001|300|1234767", "B1|C001|-100|1234767", "S5|C002|400|400",
          "S6|C003|700|700"},
         openTotals},
        {"account months bound the list; the totals only by the upper one",
         with(with(accountInput(Receivable, QString(), QString()), "mon1", QStringLiteral("2024/04")), "mon2",
              QStringLiteral("2024/04")),
         {"S1|C001|1234567|1234567", "S6|C003|700|700"},
         {QStringLiteral("1234567|C001|"), QStringLiteral("700|C003|")}},
    };
    // All cases run against the same database. The expected scratch lists hold only the current
    // run's parties, so each run replaces this login's "帳款" rows instead of adding to them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // run() keeps the result's rows, so the following shownRows call reads this run rather
        // than an earlier one.
        const quelt::ReportResult result = run(quelt::statementDefinition(), c.input);
        // A failed run stops the test and prints the report's own error text.
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("stock_no"), QStringLiteral("stock_ip"), QStringLiteral("stock_ar"),
                             QStringLiteral("P01")}),
                  c.rows);
        EXPECT_EQ(scratch(QStringLiteral("帳款")), c.scratch);
    }
}

TEST_P(AccountRunTest, StatisticsSumThePeriodBesideTheBalanceBroughtForward)
{
    // Each case picks the per-party or the per-salesperson definition. It also gives the sorted
    // rows and the titles that the three amount columns should carry on that side.
    struct Case {
        const char *name;
        bool byParty;
        quelt::ReportInput input;
        QStringList rows;   // group|currency|acct|re|ar|P02
        QStringList titles; // of the amounts on this side
    };
    const QString from = QStringLiteral("2024/05/01"), to = QStringLiteral("2024/05/17");
    // These are the receivable side's titles for the amount columns; the payable case expects a
    // different set.
    const QStringList receivable{QStringLiteral("應收帳款"), QStringLiteral("已收帳款"), QStringLiteral("未收帳款")};
    // In these cases acct minus re gives ar, for example 400 - 200 = 200 for C001. With the floor
    // date 1900/01/01 nothing lies before the period, so S1's 1234567 joins the period's amounts:
    // acct becomes 400 + 1234567 = 1234967, ar becomes 1234767, and P02 is empty.
    const std::vector<Case> cases = {
        {"per party: only older (C003) or only settled (C004) parties are absent",
         true,
         accountInput(Receivable, from, to),
         {"C001|NT$|400|200|200|1234567", "C002|NT$|400|0|400|"},
         receivable},
        {"an empty currency: a row per party and currency",
         true,
         accountInput(Receivable, from, to, QString()),
         {"C001|NT$|400|200|200|1234567", "C002|NT$|400|0|400|", "C002|US$|800|0|800|"},
         receivable},
        {"the payable side",
         true,
         accountInput(Payable, from, to),
         {"0012|NT$|900|0|900|250"},
         {QStringLiteral("應付帳款"), QStringLiteral("已付帳款"), QStringLiteral("未付帳款")}},
        {"the floor date brings nothing forward",
         true,
         accountInput(Receivable, QStringLiteral("1900/01/01"), to),
         {"C001|NT$|1234967|200|1234767|", "C002|NT$|400|0|400|", "C003|NT$|700|0|700|"},
         receivable},
        {"per salesperson",
         false,
         accountInput(Receivable, from, to),
         {"李大華|NT$|400|0|400|", "王小明|NT$|400|200|200|1234567"},
         receivable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportDefinition d =
            c.byParty ? quelt::partyStatisticsDefinition() : quelt::salespersonStatisticsDefinition();
        const quelt::ReportResult result = run(d, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        // The first field is the grouping column, so it switches between the party and the
        // salesperson.
        QStringList rows = shownRows({c.byParty ? QStringLiteral("stock_ip") : QStringLiteral("stock_sale"),
                                      QStringLiteral("stock_cash"), QStringLiteral("stock_acct"),
                                      QStringLiteral("stock_re"), QStringLiteral("stock_ar"), QStringLiteral("P02")});
        // The rows are sorted before comparing, so the test asserts only which groups appear, not
        // their order.
        rows.sort();
        EXPECT_EQ(rows, c.rows);
        QStringList titles;
        // For each amount field, result.titles wins when it has an entry for that field; otherwise
        // the column's own title is used. This lets the side change the titles without a different
        // definition.
        for (const char *field : {"stock_acct", "stock_re", "stock_ar"})
            for (const quelt::ReportColumn &column : d.columns)
                if (column.field == QLatin1String(field))
                    titles << result.titles.value(column.field, column.title);
        EXPECT_EQ(titles, c.titles);
    }
    // The balance brought forward is written as plain text, per party and currency.
    EXPECT_EQ(scratch(QStringLiteral("帳統")), QStringList{}); // the floor-date run brought nothing
    // A party run with an empty currency rewrites "帳統". C001 brings 1234567 forward and C003
    // brings 700, both in NT$; C002 had nothing before the period and gets no row.
    ASSERT_TRUE(run(quelt::partyStatisticsDefinition(), accountInput(Receivable, from, to, QString())).ok());
    EXPECT_EQ(scratch(QStringLiteral("帳統")),
              (QStringList{QStringLiteral("C001|1234567|NT$"), QStringLiteral("C003|700|NT$")}));
    // "帳統1" holds the balances brought forward per salesperson. The 700 is grouped under an empty
    // salesperson.
    EXPECT_EQ(scratch(QStringLiteral("帳統1")),
              (QStringList{QStringLiteral("|700|NT$"), QStringLiteral("王小明|1234567|NT$")}));
}

TEST_P(AccountRunTest, WithoutACurrencyTheStatementAndTheSalespersonReportRefuseAndKeepTheirRows)
{
    // Each definition is paired with the scratch key its successful run fills.
    const struct {
        const char *name;
        quelt::ReportDefinition definition;
        const char *key;
    } cases[] = {
        {"statement", quelt::statementDefinition(), "帳款"},
        {"per salesperson", quelt::salespersonStatisticsDefinition(), "帳統1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromUtf8(c.key);
        // A valid run comes first, so the key has rows that the refused run must leave alone.
        ASSERT_TRUE(
            run(c.definition, accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17")))
                .ok());
        const QStringList before = scratch(key);
        ASSERT_FALSE(before.isEmpty());
        // The same period with an empty currency. The party statistics above accept an empty
        // currency, but these two definitions must refuse and return the given message.
        const quelt::ReportResult refused = run(c.definition, accountInput(Receivable, QStringLiteral("2024/05/01"),
                                                                           QStringLiteral("2024/05/17"), QString()));
        EXPECT_TRUE(refused.refused);
        EXPECT_EQ(refused.error, QStringLiteral("請指定幣別!"));
        // A refused run must not delete or rewrite the rows left by the earlier successful run.
        EXPECT_EQ(scratch(key), before);
    }
}

TEST_P(AccountRunTest, ScratchRowsOfOthersStay)
{
    // Each inserted row has P01 '1', a value no real total here takes, so the rows can be counted
    // later.
    const QString insert = QStringLiteral(
        "insert into report1 (comp, account, login_host, type, P01, P02) values (?, ?, ?, ?, '1', 'C001')");
    // The three rows differ from this login's "帳款" rows in exactly one way each: another account,
    // another host, and another key.
    exec(insert, {kAccountComp, QStringLiteral("other"), QString(QStringLiteral("")), QStringLiteral("帳款")});
    exec(insert, {kAccountComp, QStringLiteral("tester"), QStringLiteral("另一台"), QStringLiteral("帳款")});
    exec(insert, {kAccountComp, QStringLiteral("tester"), QString(QStringLiteral("")), QStringLiteral("帳統")});
    // The statement run replaces rows only where the account, host and key are all this login's.
    ASSERT_TRUE(run(quelt::statementDefinition(),
                    accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17")))
                    .ok());
    // All three foreign rows survive the run.
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where P01 = '1'")), 3);
    // Another login's total is never joined onto this one's documents.
    EXPECT_EQ(shownRows({QStringLiteral("stock_no"), QStringLiteral("P01")}).value(0), QStringLiteral("S2|1234767"));
}

// The account reports' statements that sum or list a range of documents
// are planned for the values of each run: on a PostgreSQL session none of
// them stays prepared, where from its sixth run one plan made for any
// values would serve every range.
TEST_P(AccountRunTest, RangeStatementsArePlannedForTheValuesOfEachRun)
{
    // Only PostgreSQL sessions are checked; on the other engine the test is skipped.
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    const quelt::ReportInput period =
        accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"));
    // With an empty currency and prel set, the open-balance summary runs in its brought-forward
    // form.
    quelt::ReportInput broughtForward =
        accountInput(Receivable, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"), QString());
    broughtForward.texts.insert(QStringLiteral("prel"), QStringLiteral("1"));
    // Each entry names a run, its definition and its input. The last list gives the helper the
    // tables stock_m and stock_item.
    qtest::expectRangesPlannedForTheirValues(
        db(),
        {{"statement", quelt::statementDefinition(), period},
         {"party statistics", quelt::partyStatisticsDefinition(), period},
         {"salesperson statistics", quelt::salespersonStatisticsDefinition(), period},
         {"open balances brought forward", quelt::openBalanceSummaryDefinition(), broughtForward}},
        {QStringLiteral("stock_m"), QStringLiteral("stock_item")});
}

// Runs every AccountRunTest once per engine.
QUELT_INSTANTIATE_ENGINES(AccountRunTest);

} // namespace
