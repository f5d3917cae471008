// The yearly sales and purchase statistics: the month keys, the run
// without widgets (accounting month over document date, returns and
// foreign currencies at their rate, months outside the keys left out of
// the printed rows, party totals by the program, bad dates refused before
// anything is written) and the window offscreen.

#include "tradereportfixture.h"

#include <QDate>

#include "common/globals.h"
#include "reports/yearlystatisticsreport.h"
#include "support/builders.h"

namespace {

// The key under which the run writes its printed rows to the report1 scratch table; each read of
// report1 below is limited to this key.
const QString kKey = QStringLiteral("年度銷貨");

// Adds one sale to the shared trade documents whose document date and accounting month differ, so
// the cases can show that the booked month, not the date, places its amount.
class YearlyStatisticsTest : public TradeReportTest {
protected:
    void SetUp() override
    {
        // Stops before storing D11 if the base fixture failed, so the document never lands in a
        // half-built database.
        ASSERT_NO_FATAL_FAILURE(TradeReportTest::SetUp());
        // Dated in May, booked in April.
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨"), QStringLiteral("D11"))
                        .date(QStringLiteral("2024/05/15"))
                        .party(QStringLiteral("C004"))
                        .set(QStringLiteral("stock_acctmon"), QStringLiteral("2024/04"))
                        .line(QStringLiteral("A001"), 1, 70)
                        .store(db(), kReportComp));
    }

    // Only the two dates and the kind replace the fixture's defaults; the kind defaults to sales,
    // and "進貨" selects purchases.
    static quelt::ReportInput yearInput(const char *from, const char *to, const char *kind = "銷貨")
    {
        return input(
            {{"date1", QString::fromUtf8(from)}, {"date2", QString::fromUtf8(to)}, {"kind", QString::fromUtf8(kind)}});
    }
};

// The expected keys agree with a month being listed only when its step from the from-date falls
// before the to-date: 2023/06/17 stepped eleven months lands on 2024/05/17, the to-date itself, so
// May is dropped. From 2024/01/31 the steps land on 2024/02/29, 2024/03/31 and then 2024/04/30,
// which is not before 2024/04/30, so three keys remain. Equal dates give none.
TEST(YearlyMonthKeys, TwelveFromTheFromDateElevenWhenTheRangeIsShorter)
{
    const struct {
        const char *from, *to;
        QStringList keys;
    } cases[] = {
        {"2023/06/01",
         "2024/05/17",
         {"2023/06", "2023/07", "2023/08", "2023/09", "2023/10", "2023/11", "2023/12", "2024/01", "2024/02", "2024/03",
          "2024/04", "2024/05"}},
        {"2023/06/17",
         "2024/05/17",
         {"2023/06", "2023/07", "2023/08", "2023/09", "2023/10", "2023/11", "2023/12", "2024/01", "2024/02", "2024/03",
          "2024/04"}},
        // A from-date on the 31st: the keys run by calendar month.
        {"2024/01/31", "2024/04/30", {"2024/01", "2024/02", "2024/03"}},
        {"2024/05/17", "2024/05/17", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // Both ends are parsed with the same yyyy/MM/dd mask the panel uses, so each case states
        // its dates as the user types them.
        EXPECT_EQ(quelt::yearlyMonthKeys(QDate::fromString(QLatin1String(c.from), u"yyyy/MM/dd"),
                                         QDate::fromString(QLatin1String(c.to), u"yyyy/MM/dd")),
                  c.keys);
    }
}

// In the eleven-key case, C001's only amount is booked in 2024/05, outside the keys. Its printed
// total is 0 while the grid still shows 170, so F02 sums only keyed months.
TEST_P(YearlyStatisticsTest, SumsEachPartysAccountingMonths)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList shown;   // stock_ip|stock_acctmon|stock_acct
        QStringList printed; // P01|P02|F01|F02 of the months with an amount, and of the first key
    };
    const Case cases[] = {
        {"sales net of returns, US$ at its rate, the booked month deciding",
         yearInput("2023/06/01", "2024/05/17"),
         {"C001|2024/05|170", "C002|2024/04|100", "C002|2024/05|100", "C003|2024/05|300", "C004|2024/04|70"},
         {"C001|2023/06|0|170", "C001|2024/05|170|170", "C002|2023/06|0|200", "C002|2024/04|100|200",
          "C002|2024/05|100|200", "C003|2023/06|0|300", "C003|2024/05|300|300", "C004|2023/06|0|70",
          "C004|2024/04|70|70"}},
        {"eleven keys: May shows but is not printed",
         yearInput("2023/06/17", "2024/05/17"),
         {"C001|2024/05|170", "C002|2024/04|100", "C002|2024/05|100", "C003|2024/05|300", "C004|2024/04|70"},
         {"C001|2023/06|0|0", "C002|2023/06|0|100", "C002|2024/04|100|100", "C003|2023/06|0|0", "C004|2023/06|0|70",
          "C004|2024/04|70|70"}},
        {"purchases and their returns",
         yearInput("2023/06/01", "2024/05/17", "進貨"),
         {"0012|2024/05|240"},
         {"0012|2023/06|0|240", "0012|2024/05|240|240"}},
        {"a party range",
         [] {
             quelt::ReportInput in = yearInput("2023/06/01", "2024/05/17");
             in.texts.insert(QStringLiteral("cus1"), QStringLiteral("C002"));
             in.texts.insert(QStringLiteral("cus2"), QStringLiteral("C002"));
             return in;
         }(),
         {"C002|2024/04|100", "C002|2024/05|100"},
         {"C002|2023/06|0|200", "C002|2024/04|100|200", "C002|2024/05|100|200"}},
    };
    const quelt::ReportDefinition definition = quelt::yearlyStatisticsDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"stock_ip", "stock_acctmon", "stock_acct"}), c.shown);
        QStringList printed;
        // Keeps the rows with an amount, plus each party's first-key row, which carries F02 even
        // when its own amount is zero; "|0|" matches only a zero in P02 or F01, never the last
        // field.
        for (const QString &row : scratch(QStringLiteral("report1"), kKey, {"P01", "P02", "F01", "F02"}))
            if (!row.contains(QStringLiteral("|0|")) || row.section(u'|', 1, 1) == QLatin1String("2023/06"))
                printed << row;
        EXPECT_EQ(printed, c.printed);
        // A from-date ending in 17 yields eleven keys, as in the month-key test; the others start
        // on the 1st and yield twelve.
        const int months = c.input.text(QStringLiteral("date1")).endsWith(QLatin1String("17")) ? 11 : 12;
        const QString party = c.printed.first().section(u'|', 0, 0);
        // Each party gets one P01 row per key, including months with nothing booked, so the count
        // equals the number of keys.
        EXPECT_EQ(scratch(QStringLiteral("report1"), kKey, {"P01"}).count(party), months);
    }
}

// The first run leaves rows in report1, and a refused run must leave them exactly as they were.
TEST_P(YearlyStatisticsTest, ABadDateIsRefusedBeforeAnythingIsDeleted)
{
    const quelt::ReportDefinition definition = quelt::yearlyStatisticsDefinition();
    ASSERT_TRUE(run(definition, yearInput("2023/06/01", "2024/05/17")).ok());
    const QStringList before = scratch(QStringLiteral("report1"), kKey, {"P01", "P02", "P03"});
    const struct {
        const char *from, *to, *variable;
    } cases[] = {{"    /  /  ", "2024/05/17", "date1"}, {"2023/06/01", "2024/13/01", "date2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable);
        const quelt::ReportResult result = run(definition, yearInput(c.from, c.to));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.refusedFilter, QLatin1String(c.variable));
        EXPECT_TRUE(result.error.endsWith(QStringLiteral("不是正確的日期，請重新輸入!")));
        EXPECT_EQ(scratch(QStringLiteral("report1"), kKey, {"P01", "P02", "P03"}), before);
    }
}

// With the fixed today 2024/05/17, the from-date defaults to the first of the same month a year
// earlier.
TEST_P(YearlyStatisticsTest, TheWindowStartsTwelveMonthsBackAndPrintsTheKeys)
{
    YearlyStatisticsReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("stocklist12"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("年度銷售統計"));
    EXPECT_EQ(w.title()->text(), QStringLiteral("年度銷/進貨統計"));
    EXPECT_EQ(w.filterText(QStringLiteral("date1")), QStringLiteral("2023/05/01"));
    EXPECT_EQ(w.filterText(QStringLiteral("date2")), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w.filterText(QStringLiteral("kind")), QStringLiteral("銷貨"));
    EXPECT_EQ(w.reportValue(QStringLiteral("title")).toString(), QStringLiteral("銷貨"));
    // This month's documents show in the grid, not in the print.
    const QString text = queryAndPrint(w);
    EXPECT_EQ(w.grid()->gridColumn(0).title, QStringLiteral("客戶編號"));
    EXPECT_EQ(w.rows()->recordCount(), 5);
    expectInOrder(text, {"年度銷貨統計表", "2023/05/01", "2024/05/17", "C001", "甲客", "合計", "2023/05", "2024/04",
                         "C002", "乙客", "100", "2023/05", "2024/04", "100", "C004", "70"});
    // The trailing space matches a month heading but not the to-date 2024/05/17, which the print
    // does show.
    EXPECT_FALSE(text.contains(QStringLiteral("2024/05 ")));
}

// Runs each parameterized test here once for every database engine the macro supplies.
QUELT_INSTANTIATE_ENGINES(YearlyStatisticsTest);

} // namespace
