// The sales analysis per product and per colour and size: the run without
// widgets (net of returns at each line's price and stored cost, allowances
// ignored, a document bound keeping to sales, the lines' own copies
// deciding) and the windows offscreen (cost columns without the cost
// right, the chart variables, the line history, a print with a chart).

#include "tradereportfixture.h"

#include <QFileInfo>

#include "common/globals.h"
#include "lookups/linehistorydialog.h"
#include "reports/salesanalysisreport.h"
#include "support/builders.h"

namespace {

// Adds sale D20 to the trade fixture. Its line of 2 at 50, with a stored cost of 20 and an
// allowance of 5, shows that the allowance is ignored.
class SalesAnalysisTest : public TradeReportTest {
protected:
    /// Chooses the value charted; a change runs the query, its print
    /// question answered No.
    void chooseValue(SalesAnalysisReport &w, const char *value)
    {
        // Changing the value filter runs the query, which asks to print. No is queued only when
        // the value really changes, so no answer is left over otherwise.
        if (w.filterText(QStringLiteral("value")) != QString::fromUtf8(value))
            script->answer(QMessageBox::No);
        w.setFilterText(QStringLiteral("value"), QString::fromUtf8(value));
    }

    void SetUp() override
    {
        // If the base set-up fails, the test stops here before any document is stored.
        ASSERT_NO_FATAL_FAILURE(TradeReportTest::SetUp());
        // An allowance of 5 a unit: counted at the full price.
        ASSERT_TRUE(qtest::Document(QStringLiteral("銷貨"), QStringLiteral("D20"))
                        .date(QStringLiteral("2024/05/14"))
                        .party(QStringLiteral("C004"))
                        .line(qtest::Line(QStringLiteral("A002"), 2, 50)
                                  .name(QStringLiteral("品A002"))
                                  .cost(20)
                                  .allowance(5)
                                  .colour(QStringLiteral("紅")))
                        .store(db(), kReportComp));
    }
};

// stock_bf is sales minus cost. For A001 that is 110 - 120 = -10, and for A002 it is 250 - 100 =
// 150. sum5 follows the charted value: the quantity for 數量 and the amount for 金額. D20 counts 2 ×
// 50 = 100, not 90.
TEST_P(SalesAnalysisTest, SumsSalesNetOfReturnsPerProduct)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows; // item_no|stock_num|stock_s|stock_cost|stock_bf|sum5
    };
    // S1 and S2 of the stock lines carry no price or cost: their quantity
    // counts, nothing else.
    const QStringList all{"A001|5|110|120|-10|5", "A002|9|250|100|150|9"};
    const Case cases[] = {
        {"sales and returns, D09 out by its line's own date", input({{"value", QStringLiteral("數量")}}), all},
        {"the amount charted",
         input({{"value", QStringLiteral("金額")}}),
         {"A001|5|110|120|-10|110", "A002|9|250|100|150|250"}},
        {"only a to-document: sales up to D03, returns dropped",
         input({{"item2", QStringLiteral("D03")}}),
         {"A001|2|200|120|80|2", "A002|4|200|80|120|4"}},
        {"a customer",
         input({{"cus1", QStringLiteral("C002")}, {"cus2", QStringLiteral("C002")}}),
         {"A002|2|100|40|60|2"}},
        {"the line's warehouse", input({{"store", QStringLiteral("分倉")}}), {"A002|3|150|60|90|3"}},
        {"a product range", input({{"itemno1", QStringLiteral("A002")}}), {"A002|9|250|100|150|9"}},
        {"a blank to-date lists nothing", input({{"date2", QStringLiteral("    /  /  ")}}), {}},
    };
    const quelt::ReportDefinition definition = quelt::salesAnalysisDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::ReportInput in = c.input;
        // The input is built without a window, so the product range's from-code is copied into the
        // filter by hand.
        in.filter.codeFrom = in.text(QStringLiteral("itemno1"));
        const quelt::ReportResult result = run(definition, in);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"item_no", "stock_num", "stock_s", "stock_cost", "stock_bf", "sum5"}), c.rows);
    }
    // By colour and size, D20's red line stands apart at 2|100|40|60. The rest of A002 is 9-2 = 7,
    // 250-100 = 150 and 100-40 = 60.
    ASSERT_TRUE(run(quelt::specSalesAnalysisDefinition(), input()).ok());
    EXPECT_EQ(shownRows({"item_no", "item_sp", "item_sp1", "stock_num", "stock_s", "stock_cost", "stock_bf"}),
              (QStringList{"A001|||5|110|120|-10", "A002|||7|150|60|90", "A002|紅||2|100|40|60"}));
}

// The cost right adds two columns, cost and profit. The last exported header is profit with the
// right and net sales without it. The CSV has one more field for the trailing comma.
TEST_P(SalesAnalysisTest, WithoutTheCostRightCostAndProfitAreNeitherShownNorExported)
{
    const struct {
        SalesAnalysisReport::Kind kind;
        bool costRight;
        int columns;
    } cases[] = {
        {SalesAnalysisReport::Kind::ByProduct, true, 6},
        {SalesAnalysisReport::Kind::ByProduct, false, 4},
        {SalesAnalysisReport::Kind::BySpec, true, 8},
        {SalesAnalysisReport::Kind::BySpec, false, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        // The window reads the flag when it is built. The flag is restored right after
        // construction, so only this window lacks the right.
        main_u_cost = c.costRight;
        SalesAnalysisReport w(c.kind);
        main_u_cost = true;
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        w.queryButton()->click();
        ASSERT_NE(w.rows(), nullptr);
        int shown = 0;
        for (int column = 0; column < int(w.definition().columns.size()); ++column)
            shown += w.grid()->isColumnHidden(column) ? 0 : 1;
        EXPECT_EQ(shown, c.columns);
        EXPECT_EQ(w.reportValue(QStringLiteral("u_cost")).toBool(), c.costRight);
        w.csvButton()->click();
        const QList<QStringList> rows = csvRows(w);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0].size(), c.columns + 1);
        EXPECT_EQ(rows[0].value(c.columns - 1), c.costRight ? QStringLiteral("銷貨利潤") : QStringLiteral("實銷金額"));
    }
}

// The bar, pie and line charts give chtyp s0, s1 and s2. chtyp2 is "銷貨" followed by the charted
// value. Before a query the history button is off and no chart is printed.
TEST_P(SalesAnalysisTest, TheChartVariablesFollowTheChoices)
{
    SalesAnalysisReport w(SalesAnalysisReport::Kind::ByProduct);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("銷貨分析表"));
    EXPECT_EQ(w.filterText(QStringLiteral("date1")), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w.filterText(QStringLiteral("store")), QString());
    EXPECT_FALSE(w.historyButton()->isEnabled());
    EXPECT_FALSE(w.reportValue(QStringLiteral("pgrapic")).toBool());
    const struct {
        const char *chart, *value, *chtyp, *chtyp2;
    } cases[] = {
        {"柱狀圖", "數量", "s0", "銷貨數量"},
        {"圓餅圖", "金額", "s1", "銷貨金額"},
        {"折線圖", "數量", "s2", "銷貨數量"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chtyp);
        w.setFilterText(QStringLiteral("chart"), QString::fromUtf8(c.chart));
        chooseValue(w, c.value);
        EXPECT_EQ(w.reportValue(QStringLiteral("chtyp")).toString(), QLatin1String(c.chtyp));
        EXPECT_EQ(w.reportValue(QStringLiteral("chtyp2")).toString(), QString::fromUtf8(c.chtyp2));
    }
    // Changing the value charted ran the query.
    EXPECT_NE(w.rows(), nullptr);
}

// The history sets the shared type to 異動 and the product to the current row's A001. It lists that
// product's lines within this window's dates and warehouse. The listed numbers are sorted because
// their order is not under test.
TEST_P(SalesAnalysisTest, TheSalesHistoryTakesThisWindowsDatesWarehouseAndProduct)
{
    SalesAnalysisReport w(SalesAnalysisReport::Kind::ByProduct);
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    w.setFilterText(QStringLiteral("store"), QStringLiteral("總倉"));
    w.setFilterText(QStringLiteral("cus1"), QStringLiteral("C001"));
    w.queryButton()->click();
    ASSERT_TRUE(w.historyButton()->isEnabled());
    QStringList listed;
    script->onModal([&listed](QDialog &d) {
        auto &history = static_cast<LineHistoryDialog &>(d);
        for (history.lines().first(); !history.lines().eof(); history.lines().next())
            listed << history.lines().fieldByName(QStringLiteral("stock_no")).asString();
        return 0;
    });
    w.historyButton()->click();
    EXPECT_EQ(main_stock_type, QStringLiteral("異動"));
    EXPECT_EQ(main_item_no, QStringLiteral("A001"));
    // The customer range does not apply; D05 (April) and D09's line
    // (another warehouse) are out.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"D01", "D02", "D04"}));
}

// With pgrapic set, one chart of the chosen type prints. It is titled by the charted value and has
// one category per product. With pgrapic empty, as for the line chart, no chart appears.
TEST_P(SalesAnalysisTest, PrintsTheChartChosen)
{
    const struct {
        const char *chart, *value, *type, *title;
        bool printed;
    } cases[] = {
        {"柱狀圖", "數量", "bar", "銷貨數量", true},
        {"圓餅圖", "金額", "pie", "銷貨金額", true},
        {"折線圖", "數量", "line", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        SalesAnalysisReport w(SalesAnalysisReport::Kind::ByProduct);
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        w.setFilterText(QStringLiteral("chart"), QString::fromUtf8(c.chart));
        w.setFilterText(QStringLiteral("pgrapic"), c.printed ? QStringLiteral("1") : QString());
        chooseValue(w, c.value);
        const QString text = queryAndPrint(w);
        expectInOrder(text, {"銷貨分析表", "A001", "A002", "合計"});
        // The chart is searched for in every item of every band on every page, so its position in
        // the layout does not matter.
        std::vector<std::shared_ptr<const qrep::ChartData>> charts;
        for (const auto &page : w.report().document().pages)
            for (const auto &band : page.bands)
                for (const auto &item : band.items)
                    if (item.chart)
                        charts.push_back(item.chart);
        if (!c.printed) {
            EXPECT_TRUE(charts.empty());
            continue;
        }
        ASSERT_EQ(charts.size(), 1u);
        EXPECT_EQ(charts[0]->type, QLatin1String(c.type));
        EXPECT_EQ(charts[0]->title, QString::fromUtf8(c.title));
        EXPECT_EQ(charts[0]->categories, (QStringList{"A001", "A002"}));
        // The PDF goes to the program folder. A size over 1000 bytes shows that the page, chart
        // included, was rendered.
        const QString pdf = main_app_path + QStringLiteral("/list4.pdf");
        ASSERT_TRUE(w.report().exportPdf(pdf));
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
    }
}

// Every test above runs once on each engine.
QUELT_INSTANTIATE_ENGINES(SalesAnalysisTest);

} // namespace
