// The stock on hand and stock distribution reports' runs without widgets:
// sums at the date per product (colour and size) or per warehouse and
// location, safety stock, zero and negative stock, the quantity range and
// its refusals.

#include "reportfixture.h"

#include "reports/reportrunner.h"
#include "reports/stockonhandreport.h"

namespace {

class StockOnHandTest : public ReportTest {
protected:
    // Passes an empty first argument to reportInput and the date as the second; by default that
    // date is 2024/05/17.
    static quelt::ReportInput input(const QString &date = QStringLiteral("2024/05/17"))
    {
        return reportInput(QString(), date);
    }
    // Works on a copy. The text is always stored under `name` in texts. Only store, area, itemno1
    // and itemno2 are also copied into the matching filter field. Names such as zero, pcolor, qty1
    // and qty2 reach the run through texts alone.
    static quelt::ReportInput with(quelt::ReportInput in, const char *name, const QString &text)
    {
        const QString variable = QLatin1String(name);
        in.texts.insert(variable, text);
        if (variable == QLatin1String("store"))
            in.filter.warehouse = text;
        if (variable == QLatin1String("area"))
            in.filter.location = text;
        if (variable == QLatin1String("itemno1"))
            in.filter.codeFrom = text;
        if (variable == QLatin1String("itemno2"))
            in.filter.codeTo = text;
        return in;
    }
    // Takes the list by value and returns it sorted, for comparisons whose row order is not
    // asserted.
    static QStringList sorted(QStringList rows)
    {
        rows.sort();
        return rows;
    }
};

TEST_P(StockOnHandTest, OnHandSumsPerProductWithSafetyStock)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList fields;
        QStringList rows;
    };
    const QStringList plain{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P05")};
    // A date text made only of spaces and slashes; the report applies it as a date and lists no
    // rows.
    const QString blankDate = QStringLiteral("    /  /  ");
    // For example, A001 shows 10 with safety stock 7 across every warehouse, but 7 with 5 once the
    // warehouse is 總倉.
    const Case cases[] = {
        {"defaults: zero stock left out, negative listed, safety of every warehouse",
         input(),
         plain,
         {"A001|10|7", "A002|-4|0", "C001|0|0"}},
        {"a warehouse: its stock and its safety stock",
         with(input(), "store", QStringLiteral("總倉")),
         plain,
         {"A001|7|5", "A002|-4|0"}},
        {"zero stock asked for",
         with(input(), "zero", QStringLiteral("1")),
         plain,
         {"0070|0|0", "A001|10|7", "A002|-4|0", "B001|0|0", "C001|0|0"}},
        {"colour and size",
         with(input(), "pcolor", QStringLiteral("1")),
         {QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P02")},
         {"A001|||7", "A001|紅|M|3", "A002|||-4", "C001|||0"}},
        {"an earlier date", input(QStringLiteral("2024/04/30")), plain, {"A001|10|7", "C001|0|0"}},
        {"a blank date is applied and lists nothing", input(blankDate), plain, {}},
        {"a product range",
         with(with(input(), "itemno1", QStringLiteral("A002")), "itemno2", QStringLiteral("A002")),
         plain,
         {"A002|-4|0"}},
        {"a location", with(input(), "area", QStringLiteral("A1")), plain, {"A001|7|7"}},
        {"an apostrophe", with(input(), "area", QStringLiteral("A'1")), plain, {}},
    };
    const quelt::ReportDefinition definition = quelt::stockOnHandDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows(c.fields), c.rows);
        // The on-hand run writes its rows to scratch under report1, so the same rows must read
        // back from scratch as from the grid.
        EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("現量"), c.fields), c.rows);
    }
}

TEST_P(StockOnHandTest, OnHandRowsShowTheProduct)
{
    const quelt::ReportResult result = run(quelt::stockOnHandDefinition(), input());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(shownRows({QStringLiteral("P01"), QStringLiteral("item_name"), QStringLiteral("item_cat"),
                         QStringLiteral("item_ps"), QStringLiteral("item_cost")})
                  .value(0),
              QStringLiteral("A001|螺絲|五金|個|12.5"));
    // Without pcolor, the colour and size fields P03 and P04 are hidden. With pcolor, P05 is
    // hidden instead, matching the fields the colour case reads.
    EXPECT_EQ(result.hiddenFields, (QStringList{QStringLiteral("P03"), QStringLiteral("P04")}));
    const quelt::ReportResult colours =
        run(quelt::stockOnHandDefinition(), with(input(), "pcolor", QStringLiteral("1")));
    EXPECT_EQ(colours.hiddenFields, QStringList{QStringLiteral("P05")});
}

TEST_P(StockOnHandTest, DistributionKeepsTheQuantityRange)
{
    struct Case {
        const char *name;
        QString lowest, highest;
        QStringList rows; // P01|P05|P06|P02
    };
    const Case cases[] = {
        {"defaults: zero stock listed, negative left out",
         QString(),
         QString(),
         {"0070|總倉||0", "A001|分倉||3", "A001|總倉|A1|7", "B001|總倉||0", "C001|分倉||0"}},
        {"a negative lowest quantity",
         QStringLiteral("-10"),
         QString(),
         {"0070|總倉||0", "A001|分倉||3", "A001|總倉|A1|7", "A002|總倉||-4", "B001|總倉||0", "C001|分倉||0"}},
        {"a lowest quantity of 0.1 admits exactly 0.1",
         QStringLiteral("0.1"),
         QString(),
         {"A001|分倉||3", "A001|總倉|A1|7", "C001|分倉||0"}},
        {"a highest quantity",
         QString(),
         QStringLiteral("5"),
         {"0070|總倉||0", "A001|分倉||3", "B001|總倉||0", "C001|分倉||0"}},
    };
    const quelt::ReportDefinition definition = quelt::stockDistributionDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both qty1 and qty2 are always set, as empty texts when the case gives no bound.
        const quelt::ReportResult result = run(definition, with(with(input(), "qty1", c.lowest), "qty2", c.highest));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        const QStringList fields{QStringLiteral("P01"), QStringLiteral("P05"), QStringLiteral("P06"),
                                 QStringLiteral("P02")};
        // The grid's order is not asserted, so its rows are sorted before comparing.
        EXPECT_EQ(sorted(shownRows(fields)), c.rows);
        // The grid reads the sums; no copy of them is written.
        EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("分布"), fields), QStringList());
    }
}

TEST_P(StockOnHandTest, DistributionRefusesABoundThatIsNoNumberBeforeReadingRows)
{
    const quelt::ReportDefinition definition = quelt::stockDistributionDefinition();
    // A valid run comes first, so the refusals below follow a successful query.
    ASSERT_TRUE(run(definition, input()).ok());
    const struct {
        const char *variable, *text;
    } cases[] = {{"qty1", "-"}, {"qty1", "1.2.3"}, {"qty2", "."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The grid dataset is preloaded with one row, "kept", and passed straight to
        // definition.run. That lets the test inspect it after the refusal.
        qdb::Dataset shown(&db());
        ASSERT_TRUE(quelt::reopen(shown, QStringLiteral("select 'kept' as P01"), {}).ok());
        const quelt::ReportResult result =
            definition.run(db(), with(input(), c.variable, QString::fromUtf8(c.text)), shown);
        // Each text ("-", "1.2.3", ".") is refused, and the message quotes the text back as typed.
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.error, QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(QString::fromUtf8(c.text)));
        // The grid keeps what it showed.
        EXPECT_EQ(qtest::rowsOf(shown, {QStringLiteral("P01")}), QStringList{QStringLiteral("kept")});
    }
}

QUELT_INSTANTIATE_ENGINES(StockOnHandTest);

} // namespace
