// The runs of the cheque and cashier reports without a window, as tables
// of cases on both engines: what each filter admits and in which order,
// the titles by kind, the refusal without a kind, the petty cash's
// balance carried in, the banks' opening balances and the forecast in
// this login's rows of ptemp and ptemp1, and two logins side by side.

#include "cashierreportfixture.h"

#include "common/globals.h"
#include "receivables/cashierreports.h"
#include "receivables/chequereports.h"
#include "support/reportplans.h"

namespace {

// The kind filter's two values; every cheque report below chooses its rows, titles and layout from
// them.
const QString Received = QStringLiteral("應收票據");
const QString Issued = QStringLiteral("應付票據");

class CashierRunTest : public CashierReportTest {
protected:
    // Cheque numbers of the last run, in the order the report shows them.
    QStringList cheques() const { return shownRows({QStringLiteral("ch_no2")}); }
};

// Expected orders come from SetUp's cheques. Received cheques sort by collecting bank: R3 has
// none, then R1 B01, R2 B02, R4 B09. Issued cheques sort by drawee: A1 B01 through A4 B09.
TEST_P(CashierRunTest, ChequeListFiltersByKindDueDateStatusAndBank)
{
    struct Case {
        const char *name;
        QHash<QString, QString> texts;
        QStringList dates;
        QStringList rows;
        const char *partyTitle;
    };
    // The due-date case includes both bounds: R3 is due 05/10 and R1 05/17, while R2, due 05/18,
    // is left out. In the quote case, B01' is a lower bound only, and it sorts after B01 and
    // before B02. That leaves R2 and R4, which shows the quote is compared as a value.
    const std::vector<Case> cases = {
        {"every received cheque by collecting bank", {{"kind", Received}}, {}, {"R3", "R1", "R2", "R4"}, "開票人"},
        {"every issued cheque by drawee bank", {{"kind", Issued}}, {}, {"A1", "A2", "A3", "A4"}, "收票人"},
        {"due dates",
         {{"kind", Received}, {"cda", "2024/05/10"}, {"cdb", "2024/05/17"}},
         {"cda", "cdb"},
         {"R3", "R1"},
         "開票人"},
        {"a status", {{"kind", Received}, {"cde", "託收"}}, {}, {"R1", "R2"}, "開票人"},
        {"received cheques by their collecting bank",
         {{"kind", Received}, {"cdc", "B01"}, {"cdd", "B02"}},
         {},
         {"R1", "R2"},
         "開票人"},
        {"issued cheques by their drawee bank",
         {{"kind", Issued}, {"cdc", "B02"}, {"cdd", "B02"}},
         {},
         {"A2"},
         "收票人"},
        {"a quote in a filter is a value like any other",
         {{"kind", Received}, {"cdc", "B01'"}},
         {},
         {"R2", "R4"},
         "開票人"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::chequeListDefinition(), cashierInput(c.texts, c.dates));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(cheques(), c.rows);
        // The party column's title follows the kind, and so does the T1 title variable below,
        // which is the kind followed by 明細表.
        EXPECT_EQ(result.titles.value(QStringLiteral("ch_ip")), QString::fromUtf8(c.partyTitle));
        EXPECT_EQ(result.variables.value(QStringLiteral("T1")).toString(),
                  c.texts.value(QStringLiteral("kind")) + QStringLiteral("明細表"));
    }
}

// Both kind-based reports must refuse an empty kind, name kind as the filter at fault and leave
// their dataset unopened.
TEST_P(CashierRunTest, WithoutAKindTheChequeReportsRefuse)
{
    for (const quelt::ReportDefinition &d : {quelt::chequeListDefinition(), quelt::uncashedChequesDefinition()}) {
        SCOPED_TRACE(d.name.toStdString());
        const quelt::ReportResult result = run(d, cashierInput({{QStringLiteral("kind"), QString()}}));
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.error, QStringLiteral("請選擇票據類別！"));
        EXPECT_EQ(result.refusedFilter, QStringLiteral("kind"));
        // m_rows exists because run() always creates it; being inactive shows that no query was
        // sent.
        EXPECT_FALSE(m_rows->isActive());
    }
}

// Received cheques count as uncashed only in status 託收, which gives R1 and R2. Issued cheques
// count only in status 票被領取, which gives A2 and A3. The layout, the ch_dat1 title and whether
// ch_cbid is hidden all follow the kind.
TEST_P(CashierRunTest, UncashedChequesAreReceivedOnesOutForCollectionOrIssuedOnesCollected)
{
    struct Case {
        const char *name;
        QHash<QString, QString> texts;
        QStringList dates;
        QStringList rows;
        const char *layout;
        const char *dateTitle; // of ch_dat1; empty: the definition's
    };
    // The receipt-date case includes its lower bound: R2 was received on 05/02, and R1, received
    // 05/01, is left out. The issued due-date range 05/01..05/17 keeps A2, due 05/12, and drops
    // A3, due 06/01.
    const std::vector<Case> cases = {
        {"received: only 託收, by currency", {{"kind", Received}}, {}, {"R1", "R2"}, "elist2-1", ""},
        {"issued: only 票被領取", {{"kind", Issued}}, {}, {"A2", "A3"}, "elist2-2", "付票日期"},
        {"receipt dates",
         {{"kind", Received}, {"cda", "2024/05/02"}, {"cdb", "2024/05/31"}},
         {"cda", "cdb"},
         {"R2"},
         "elist2-1",
         ""},
        {"due dates",
         {{"kind", Issued}, {"cdc", "2024/05/01"}, {"cdd", "2024/05/17"}},
         {"cdc", "cdd"},
         {"A2"},
         "elist2-2",
         "付票日期"},
        {"the drawee bank of issued cheques",
         {{"kind", Issued}, {"cde", "B03"}, {"cdf", "B03"}},
         {},
         {"A3"},
         "elist2-2",
         "付票日期"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::uncashedChequesDefinition(), cashierInput(c.texts, c.dates));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(cheques(), c.rows);
        EXPECT_EQ(result.layout, QLatin1String(c.layout));
        EXPECT_EQ(result.titles.value(QStringLiteral("ch_dat1")), QString::fromUtf8(c.dateTitle));
        // Only issued cheques hide the collecting bank column.
        EXPECT_EQ(result.hiddenFields.contains(QStringLiteral("ch_cbid")), c.texts.value("kind") == Issued);
        EXPECT_EQ(result.variables.value(QStringLiteral("T1")).toString(),
                  c.texts.value(QStringLiteral("kind")) + QStringLiteral("未兌現明細表"));
    }
}

// Only A2 and A3 are issued cheques whose status is 票被領取. Sorting by supplier puts A3 (S001)
// before A2 (S002). The cdb bound of 05/31 keeps A2, due 05/12, and drops A3, due 06/01. No kind
// is given, and none is needed.
TEST_P(CashierRunTest, PayeeReceiptsListOnlyIssuedChequesTheirPayeesCollected)
{
    const struct {
        const char *name;
        QHash<QString, QString> texts;
        QStringList dates;
        QStringList rows;
    } cases[] = {
        {"by supplier", {}, {}, {"A3", "A2"}},
        {"a supplier range", {{"cdc", "S002"}, {"cdd", "S002"}}, {}, {"A2"}},
        {"the dates bound the due date", {{"cdb", "2024/05/31"}}, {"cdb"}, {"A2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::payeeReceiptDefinition(), cashierInput(c.texts, c.dates));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(cheques(), c.rows);
        EXPECT_EQ(result.variables.value(QStringLiteral("T1")).toString(), QStringLiteral("應付票據簽收表"));
    }
}

// tol is the sum of the rows dated before the from-date. From 05/01 that is 1000 - 250 = 750. From
// 04/28 only P1's 1000 is carried, because P2 on 04/28 falls in the period; P4 on 05/10 lies
// beyond the 05/02 to-date.
TEST_P(CashierRunTest, PettyCashCarriesTheBalanceBeforeThePeriod)
{
    const struct {
        const char *name;
        const char *from, *to;
        qint64 carried;
        QStringList rows;
    } cases[] = {
        {"a blank from-date: nothing carried, every row of the company", "", "", 0, {"P1", "P2", "P3", "P4"}},
        {"the rows before the from-date", "2024/05/01", "", 750, {"P3", "P4"}},
        {"the from-date's own rows are the period's", "2024/04/28", "2024/05/02", 1000, {"P2", "P3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(
            quelt::pettyCashListDefinition(),
            cashierInput({{QStringLiteral("cda"), QLatin1String(c.from)}, {QStringLiteral("cdb"), QLatin1String(c.to)}},
                         {QStringLiteral("cda"), QStringLiteral("cdb")}));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("cash_no")}), c.rows);
        EXPECT_EQ(result.variables.value(QStringLiteral("tol")).toLongLong(), c.carried);
    }
}

// Rows are expected by bank and then by date: B01's five movements, then B02's S5. The B01 period
// 05/01..05/17 keeps both ends, S2 and S3. B03 has no movements, so nothing is found.
TEST_P(CashierRunTest, BankMovementsByBankAndDate)
{
    const struct {
        const char *name;
        QHash<QString, QString> texts;
        QStringList rows;
    } cases[] = {
        {"every movement of the company", {}, {"S1", "S2", "W1", "S3", "S4", "S5"}},
        {"a period and a bank",
         {{"cda", "2024/05/01"}, {"cdb", "2024/05/17"}, {"cdc", "B01"}, {"cdd", "B01"}},
         {"S2", "W1", "S3"}},
        {"nothing found", {{"cdc", "B03"}, {"cdd", "B03"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both date names are always passed, so a case that omits them runs with blank bounds.
        const quelt::ReportResult result = run(quelt::bankMovementsDefinition(),
                                               cashierInput(c.texts, {QStringLiteral("cda"), QStringLiteral("cdb")}));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("cop_no")}), c.rows);
    }
}

// Balances sum the movements strictly before the from-date. At 05/01, B01 has S1's 1000, S2 on
// that day is not counted, and B02 gets no row. At 05/06, B01 has 1000 + 500 and B02 has S5's
// 300.5. B03 never gets a row, even with a blank date.
TEST_P(CashierRunTest, OpeningBalancesExcludeTheFromDateAndAreZeroWithoutOne)
{
    const struct {
        const char *name;
        const char *from;
        QStringList rows; // P00|P01|P02
    } cases[] = {
        {"before the from-date; no row for a bank without earlier movements", "2024/05/01", {"出納公司|B01|1000"}},
        {"a blank from-date: 0 for every bank", "", {"出納公司|B01|0", "出納公司|B02|0"}},
        {"decimals kept as plain text", "2024/05/06", {"出納公司|B01|1500", "出納公司|B02|300.5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each call replaces this login's earlier rows rather than adding to them, which is why
        // every case sees only its own rows.
        ASSERT_TRUE(quelt::writeOpeningBalances(db(), QLatin1String(c.from)));
        EXPECT_EQ(scratch(QStringLiteral("ptemp"), 2), c.rows);
    }
    // The print writes them again from the panel.
    const quelt::ReportDefinition d = quelt::bankMovementsDefinition();
    // The previous case left 1500 and 300.5. Seeing only B01's 1000 afterwards shows that the
    // print computed the rows again from the cda filter.
    ASSERT_TRUE(d.beforePrint(
        db(), cashierInput({{QStringLiteral("cda"), QStringLiteral("2024/05/01")}}, {QStringLiteral("cda")})));
    EXPECT_EQ(scratch(QStringLiteral("ptemp"), 2), QStringList{QStringLiteral("出納公司|B01|1000")});
}

TEST_P(CashierRunTest, TwoLoginsPrintingTheBankMovementsEachKeepTheirOpeningBalances)
{
    // A third login's label list in ptemp is never touched.
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00) values (?, 'u9', 'pc9', 'label')"),
         {kCashierComp});
    ASSERT_TRUE(quelt::writeOpeningBalances(db(), QStringLiteral("2024/05/01")));
    const QStringList first = scratch(QStringLiteral("ptemp"), 2);

    // The login is switched by changing the globals that scratch() and writeOpeningBalances filter
    // on; it is restored afterwards.
    const QString user = main_user_no, computer = main_user_computer;
    main_user_no = QStringLiteral("u2");
    main_user_computer = QStringLiteral("pc2");
    ASSERT_TRUE(quelt::writeOpeningBalances(db(), QString()));
    EXPECT_EQ(scratch(QStringLiteral("ptemp"), 2),
              (QStringList{QStringLiteral("出納公司|B01|0"), QStringLiteral("出納公司|B02|0")}));

    main_user_no = user;
    main_user_computer = computer;
    // The second login's zero balances must not have replaced the first login's rows, and the
    // third login's label row must still exist exactly once.
    EXPECT_EQ(scratch(QStringLiteral("ptemp"), 2), first);
    EXPECT_EQ(first, QStringList{QStringLiteral("出納公司|B01|1000")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from ptemp where P00 = 'label'")), 1);
}

// Cheques due on or before the day that are not excluded by status are listed. R1 (due 05/17,
// collecting bank B01) is listed as +100. A1 (B01) and A2 (B02) are listed as negative amounts.
// R3, R4 and A4 fall due earlier but do not appear. The balances include the day itself: B01 is
// 1000 + 500 - 200 + 50 = 1350, since S4 on 05/18 is out. At 05/09, W1 is not yet counted, so B01
// shows 1500. At 05/12, A2, due that very day, is listed.
TEST_P(CashierRunTest, ForecastFilesChequesUnderTheirBanksAndBalancesIncludeTheDay)
{
    const struct {
        const char *name;
        QHash<QString, QString> texts;
        QStringList banks;
        QStringList cheques;  // P01..P08
        QStringList balances; // P00|P01|P02
    } cases[] = {
        {"due on or before the day: received under the collecting bank, issued under the drawee bank, negative",
         {{"cda", "2024/05/17"}},
         {"B01", "B02", "B03"},
         {"出納公司|B02|應付票據|NO-A2|2024/05/12|2024/05/15|NT$|-600|乙廠",
          "出納公司|B01|應收票據|NO-R1|2024/05/17|2024/05/20|NT$|100|甲客",
          "出納公司|B01|應付票據|NO-A1|2024/05/17|2024/05/20|NT$|-500|甲廠"},
         {"出納公司|B01|1350", "出納公司|B02|300.5"}},
        {"a bank range bounds the banks and the balances, not the cheques",
         {{"cda", "2024/05/12"}, {"cdb", "B02"}, {"cdc", "B03"}},
         {"B02", "B03"},
         {"出納公司|B02|應付票據|NO-A2|2024/05/12|2024/05/15|NT$|-600|乙廠"},
         {"出納公司|B02|300.5"}},
        {"the day before the cheques",
         {{"cda", "2024/05/09"}},
         {"B01", "B02", "B03"},
         {},
         {"出納公司|B01|1500", "出納公司|B02|300.5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result =
            run(quelt::fundsForecastDefinition(), cashierInput(c.texts, {QStringLiteral("cda")}));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        // The bank list still shows B03, even though ptemp1 has no balance row for it.
        EXPECT_EQ(shownRows({QStringLiteral("bank_no")}), c.banks);
        EXPECT_EQ(scratch(QStringLiteral("ptemp"), 8), c.cheques);
        EXPECT_EQ(scratch(QStringLiteral("ptemp1"), 2), c.balances);
        EXPECT_EQ(result.variables.value(QStringLiteral("T1")).toString(), QStringLiteral("銀行資金預估表"));
    }
}

// The cashier reports' statements that sum or list a range of movements
// and cheques, in the run and in what a print writes, are planned for the
// values of each run: on a PostgreSQL session none of them stays prepared,
// where from its sixth run one plan made for any values would serve every
// range.
TEST_P(CashierRunTest, RangeStatementsArePlannedForTheValuesOfEachRun)
{
    // Only a PostgreSQL session keeps prepared statements whose plans this helper can inspect.
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    const quelt::ReportInput period = cashierInput(
        {{QStringLiteral("cda"), QStringLiteral("2024/05/01")}, {QStringLiteral("cdb"), QStringLiteral("2024/05/17")}},
        {QStringLiteral("cda"), QStringLiteral("cdb")});
    qtest::expectRangesPlannedForTheirValues(
        db(),
        {{"petty cash", quelt::pettyCashListDefinition(), period},
         {"bank movements and their opening balances", quelt::bankMovementsDefinition(), period},
         {"funds forecast", quelt::fundsForecastDefinition(),
          cashierInput({{QStringLiteral("cda"), QStringLiteral("2024/05/17")}}, {QStringLiteral("cda")})}},
        {QStringLiteral("cash"), QStringLiteral("cash_op"), QStringLiteral("che")});
}

// Each test in this suite runs once per database engine.
QUELT_INSTANTIATE_ENGINES(CashierRunTest);

} // namespace
