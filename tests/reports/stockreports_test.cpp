// The runs of the colour/size and batch movements, the batch stock, the
// serial query and the purchase-sales-stock ledger without widgets.

#include "stockreportfixture.h"

#include "reports/batchstockreport.h"
#include "reports/serialqueryreport.h"
#include "reports/stockledgerreport.h"
#include "reports/variantmovementreport.h"

namespace {

const QString Blank = QStringLiteral("    /  /  ");

using StockReportsTest = StockReportTest;

QString totalsOf(const quelt::ReportResult &result)
{
    return QStringLiteral("%1 %2 %3")
        .arg(result.totals.value(QStringLiteral("opening")))
        .arg(result.totals.value(QStringLiteral("movement")))
        .arg(result.totals.value(QStringLiteral("closing")));
}

TEST_P(StockReportsTest, ColourAndSizeMovementsWithWholeNumberTotals)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        // Compared with shownRows on stock_no, so both order and membership matter.
        QStringList rows; // stock_no
        // Three space-separated numbers: opening, movement and closing, compared with
        // totalsOf(result).
        const char *totals;
    };
    const QString first = QStringLiteral("2024/05/01"), last = QStringLiteral("2024/05/17");
    const QString a001 = QStringLiteral("A001");
    // The warehouse case keeps the opening of 10 and drops P2, so the movement falls to 1. A blank
    // last date still computes the opening but lists no line. A blank first date gives no opening,
    // so P1, Z8 and Z9 join the listed lines and the movement becomes 10 + 3 = 13.
    const Case cases[] = {
        {"the period: 2.5 counts 2 and 3.5 counts 4",
         input({{"itemno", a001}, {"date1", first}, {"date2", last}}),
         {"S1", "P2", "H1"},
         "10 3 13"},
        {"a size", input({{"itemno", a001}, {"date1", first}, {"date2", last}, {"size", "M"}}), {"P2"}, "0 2 2"},
        {"a colour", input({{"itemno", a001}, {"date1", first}, {"date2", last}, {"colour", "藍"}}), {"H1"}, "0 4 4"},
        {"a warehouse",
         input({{"itemno", a001}, {"date1", first}, {"date2", last}, {"store", "總倉"}}),
         {"S1", "H1"},
         "10 1 11"},
        {"a blank product lists nothing", input({{"itemno", ""}, {"date1", first}, {"date2", last}}), {}, "0 0 0"},
        {"a blank last date lists nothing",
         input({{"itemno", a001}, {"date1", first}, {"date2", Blank}}),
         {},
         "10 0 10"},
        {"a blank first date: no opening, every line up to the last date",
         input({{"itemno", a001}, {"date1", Blank}, {"date2", last}}),
         {"P1", "Z8", "Z9", "S1", "P2", "H1"},
         "0 13 13"},
        {"an apostrophe", input({{"itemno", "A'1"}, {"date1", first}, {"date2", last}}), {}, "0 0 0"},
    };
    const quelt::ReportDefinition definition = quelt::colourSizeMovementDefinition();
    // SCOPED_TRACE adds the case name to every failure inside the loop, so a failing case can be
    // told apart from the others.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("stock_no")}), c.rows);
        EXPECT_EQ(totalsOf(result), QString::fromUtf8(c.totals));
        // num3 must equal the closing total, which is the third field of the totals (section index
        // 2): "13" from "10 3 13".
        EXPECT_EQ(result.variables.value(QStringLiteral("num3")).toString(),
                  QString::fromUtf8(c.totals).section(u' ', 2));
    }
    // productVariants returns the values of the named column for one product: item_sp1 gives the
    // sizes and item_sp the colours that the size and colour cases filter on. A002 has none of the
    // second kind, so its list is empty.
    EXPECT_EQ(quelt::productVariants(db(), a001, QStringLiteral("item_sp1")), (QStringList{"L", "M"}));
    EXPECT_EQ(quelt::productVariants(db(), a001, QStringLiteral("item_sp")), (QStringList{"紅", "藍"}));
    EXPECT_TRUE(quelt::productVariants(db(), QStringLiteral("A002"), QStringLiteral("item_sp")).isEmpty());
}

// Batch movements keep the opening to the same lines the period lists. With a blank batch only
// lines that have a batch count, so the opening is 6. The L1 case (-2) and the L2 case (+2) add up
// to the blank batch's movement of 0, and their closings 4 + 2 give its closing of 6.
TEST_P(StockReportsTest, BatchMovementsKeepTheOpeningToTheSameLines)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows; // stock_no
        const char *totals;
    };
    const QString first = QStringLiteral("2024/05/01"), last = QStringLiteral("2024/05/17");
    const QString a002 = QStringLiteral("A002");
    const Case cases[] = {
        {"a blank batch: lines with a batch, in the opening too",
         input({{"itemno", a002}, {"date1", first}, {"date2", last}}),
         {"B2", "B3"},
         "6 0 6"},
        {"a batch", input({{"itemno", a002}, {"date1", first}, {"date2", last}, {"batch", "L1"}}), {"B2"}, "6 -2 4"},
        {"a batch in a warehouse",
         input({{"itemno", a002}, {"date1", first}, {"date2", last}, {"batch", "L2"}, {"store", "分倉"}}),
         {"B3"},
         "0 2 2"},
        {"a blank first date",
         input({{"itemno", a002}, {"date1", Blank}, {"date2", last}}),
         {"B1", "B2", "B3"},
         "0 6 6"},
    };
    const quelt::ReportDefinition definition = quelt::batchMovementDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("stock_no")}), c.rows);
        EXPECT_EQ(totalsOf(result), QString::fromUtf8(c.totals));
    }
}

// Batch stock takes its date from filter.dateTo, not from a text. A batch whose quantities sum to
// zero is left out, a negative one (C001 N1 at -2) is listed, and lines without a batch are
// ignored.
TEST_P(StockReportsTest, BatchStockListsBatchesThatDoNotSumToZero)
{
    struct Case {
        const char *name;
        QString date;
        quelt::ReportInput input;
        // Rows are read as P01|P03|F01, for example A002|L1|4.
        QStringList rows; // P01|P03|F01
    };
    const QString today = QStringLiteral("2024/05/17");
    const Case cases[] = {
        {"lines without a batch ignored, a zero batch absent, a negative one listed",
         today,
         input({}),
         {"A002|L1|4", "A002|L2|2", "C001|N1|-2"}},
        {"an earlier date", QStringLiteral("2024/05/01"), input({}), {"A002|L1|6"}},
        {"a warehouse", today, input({{"store", "分倉"}}), {"A002|L2|2", "C001|N1|-2"}},
        {"a product range", today, input({{"itemno1", "B"}, {"itemno2", "C999"}}), {"C001|N1|-2"}},
        {"a blank date lists nothing", Blank, input({}), {}},
    };
    const quelt::ReportDefinition definition = quelt::batchStockDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const, so it is copied before its date is written into the filter.
        quelt::ReportInput in = c.input;
        in.filter.dateTo = c.date;
        const quelt::ReportResult result = run(definition, in);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        const QStringList fields{QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("F01")};
        EXPECT_EQ(shownRows(fields), c.rows);
        // The report also fills the scratch table report1 under 批號. Only its row count is checked
        // against the shown rows, not its contents.
        EXPECT_EQ(
            scratch(QStringLiteral("report1"), QStringLiteral("批號"), {QStringLiteral("P01"), QStringLiteral("P03")})
                .size(),
            c.rows.size());
    }
    // This run is built from a bare ReportInput with only dateTo set, bypassing input(), so it has
    // no product range or warehouse. Its first shown row must carry A002's name and a cost of 3.
    ASSERT_TRUE(run(definition,
                    [] {
                        quelt::ReportInput in;
                        in.filter.dateTo = QStringLiteral("2024/05/17");
                        return in;
                    }())
                    .ok());
    EXPECT_EQ(shownRows({QStringLiteral("P01"), QStringLiteral("item_name"), QStringLiteral("item_cost")}).value(0),
              QStringLiteral("A002|螺帽|3"));
}

// In its default mode the serial query lists product|serial of serials in stock: issued ones drop
// out, and one received twice shows once. With mode set to history it lists seven columns per
// movement, taking the party from the document header. A serial row without a header keeps empty
// party fields.
TEST_P(StockReportsTest, SerialsInStockAndTheirHistory)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList fields;
        QStringList rows;
    };
    const QStringList inStock{QStringLiteral("P01"), QStringLiteral("P02")};
    const QStringList history{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                              QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("P06"),
                              QStringLiteral("P07")};
    const QString h = QStringLiteral("history");
    const Case cases[] = {
        {"in stock: issued serials out, one received twice listed once",
         input({{"itemno", "A001"}}),
         inStock,
         {"A001|SN2", "A001|SN3", "A001|SN4"}},
        {"the serial does not narrow the stock",
         input({{"itemno", "A001"}, {"serial", "SN1"}}),
         inStock,
         {"A001|SN2", "A001|SN3", "A001|SN4"}},
        {"in stock in a warehouse", input({{"itemno", "A001"}, {"store", "總倉"}}), inStock, {"A001|SN2", "A001|SN4"}},
        {"in stock of every product", input({}), inStock, {"A001|SN2", "A001|SN3", "A001|SN4", "A002|SN9"}},
        {"a history with its parties",
         input({{"mode", h}, {"itemno", "A001"}, {"serial", "SN1"}}),
         history,
         {"2024/04/01|進貨|P1|V01|供應商甲|A001|SN1", "2024/05/02|銷貨|S1|C01|客戶乙|A001|SN1"}},
        {"a serial row without its header has no party",
         input({{"mode", h}, {"itemno", "A001"}, {"serial", "SN4"}}),
         history,
         {"2024/05/09|銷貨退回|R9|||A001|SN4"}},
        {"a warehouse is the header's",
         input({{"mode", h}, {"itemno", "A001"}, {"store", "總倉"}}),
         history,
         {"2024/04/01|進貨|P1|V01|供應商甲|A001|SN1", "2024/05/02|銷貨|S1|C01|客戶乙|A001|SN1",
          "2024/04/01|進貨|P1|V01|供應商甲|A001|SN2", "2024/05/08|進貨|P6|V02|供應商丙|A001|SN2"}},
    };
    const quelt::ReportDefinition definition = quelt::serialQueryDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows(c.fields), c.rows);
        // The mode decides the layout: P03 is hidden only outside history, and P02's title
        // switches between the document kind and the serial heading.
        const bool isHistory = c.input.text(QStringLiteral("mode")) == h;
        EXPECT_EQ(result.hiddenFields.contains(QStringLiteral("P03")), !isHistory);
        EXPECT_EQ(result.titles.value(QStringLiteral("P02")),
                  isHistory ? QStringLiteral("單據類別") : QStringLiteral("產品序號"));
    }
}

// Each row is P01|P02|P03|P04|P05|P09|P06, where P09 is the sum of P02 to P05. For A001 that is 10
// - 3 + 6 + 0 = 13, and for A002 it is 26 - 5 + 2 + 1 = 24. A blank first date moves the earlier
// balance into the period columns: A001 becomes 0 - 6 + 19 = 13.
TEST_P(StockReportsTest, LedgerPerProductOverAPeriod)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows; // P01|P02|P03|P04|P05|P09|P06
    };
    const QString first = QStringLiteral("2024/05/01"), last = QStringLiteral("2024/05/17");
    const Case cases[] = {
        {"every product, sales net of returns, the other kinds, consignment in no column",
         input({{"date1", first}, {"date2", last}}),
         {"0070|0|0|0|0|0|0.00", "A001|10|-3|6|0|13|12.50", "A002|26|-5|2|1|24|3.00", "B001|0|0|0|0|0|0.00",
          "C001|0|-2|0|0|-2|0.00"}},
        {"a blank first date: no balance before, the period up to the last date",
         input({{"date1", Blank}, {"date2", last}, {"itemno1", "A001"}, {"itemno2", "A002"}}),
         {"A001|0|-6|19|0|13|12.50", "A002|0|-5|28|1|24|3.00"}},
        {"a blank last date: only the balance before",
         input({{"date1", first}, {"date2", Blank}, {"itemno1", "A001"}, {"itemno2", "A002"}}),
         {"A001|10|0|0|0|10|12.50", "A002|26|0|0|0|26|3.00"}},
        {"a warehouse",
         input({{"date1", first}, {"date2", last}, {"store", "分倉"}, {"itemno1", "A"}}),
         {"A001|0|0|3|0|3|12.50", "A002|0|0|2|0|2|3.00", "B001|0|0|0|0|0|0.00", "C001|0|-2|0|0|-2|0.00"}},
    };
    const quelt::ReportDefinition definition = quelt::stockLedgerDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        const QStringList fields{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                                 QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("P09"),
                                 QStringLiteral("P06")};
        EXPECT_EQ(shownRows(fields), c.rows);
        // The same rows must also reach the scratch table report1 under 進銷存, in the same order.
        EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("進銷存"), fields), c.rows);
    }
    // This reads the state left by the last case run, the warehouse case, so the first row is A001
    // and its P07|P08 must be 螺絲|個.
    EXPECT_EQ(shownRows({QStringLiteral("P07"), QStringLiteral("P08")}).value(0), QStringLiteral("螺絲|個"));
}

// 16777217 is 2^24 + 1, which a single-precision float cannot hold. P04 must show it exactly, and
// P09 must show C001's earlier -2 added to it: 16777217 - 2 = 16777215.
TEST_P(StockReportsTest, LedgerSumsBeyondSinglePrecisionExactly)
{
    line(QStringLiteral("進貨"), QStringLiteral("M1"), QStringLiteral("2024/05/02"), QStringLiteral("C001"), 16777217,
         QStringLiteral("總倉"), QString());
    const quelt::ReportResult result = run(
        quelt::stockLedgerDefinition(), input({{"date1", "2024/05/01"}, {"date2", "2024/05/17"}, {"itemno1", "C001"}}));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(shownRows({QStringLiteral("P04"), QStringLiteral("P09")}), QStringList{"16777217|16777215"});
}

// TEST_P suites run only once instantiated, and this line supplies the parameters for
// StockReportsTest.
QUELT_INSTANTIATE_ENGINES(StockReportsTest);

} // namespace
