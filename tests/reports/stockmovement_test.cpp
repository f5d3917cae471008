// The stock movement report's run without widgets: the grid's lines, the
// rows the layout prints (openings per product, movements under each), and
// another user's and another login's scratch rows left alone.

#include "reportfixture.h"

#include "common/globals.h"
#include "platform/report/keyedrows.h"
#include "reports/reportrunner.h"
#include "reports/stockmovementreport.h"

namespace {

// Passed as the key to both storeScratch and scratch, so seeded rows and checked rows share one
// key under either report name.
const QString Key = QStringLiteral("異動");

// Adds printed(), which reads a result's print sources the way the layout walks them, on top of
// ReportTest's run and scratch helpers.
class StockMovementTest : public ReportTest {
protected:
    /// The rows the print shows of `result`'s source `name`, the `fields`
    /// of each joined by "|", sorted: the products (frDBDataSet1), or the
    /// lines (frDBDataSet2) under each product as the print walks them.
    QStringList printed(const quelt::ReportResult &result, const QString &name, const QStringList &fields)
    {
        // If reading fails, the failure is recorded as non-fatal and an empty list is returned, so
        // the caller's comparison fails rather than the test crashing.
        const auto read = quelt::readKeyedSources(db(), result.printSources);
        if (!read) {
            ADD_FAILURE() << read.message().toStdString();
            return {};
        }
        QStringList rows;
        // For each row, each field's index is looked up by name, so `fields` may name columns in
        // any order the source holds; the values are joined with "|".
        const auto collect = [&rows, &fields](const qrep::KeyedRows &source) {
            for (int row = 0; row < source.rowCount(); ++row) {
                QStringList values;
                for (const QString &field : fields)
                    values << source.value(row, source.fieldIndex(field)).toString();
                rows << values.join(u'|');
            }
        };
        // The product source is taken by its fixed name and prepared with show({}) before either
        // branch, so products are read the same way whether they are collected or walked.
        qrep::KeyedRows &products = *read->at(QStringLiteral("frDBDataSet1"));
        products.show({});
        if (name == QLatin1String("frDBDataSet1"))
            collect(products);
        else
            for (int row = 0; row < products.rowCount(); ++row) {
                // The detail source is read again after each product is made current, so its rows
                // are gathered product by product; with two current products having one line each,
                // collect runs twice and yields two rows.
                products.moveTo(row);
                collect(*read->at(name));
            }
        // Sorting makes the comparison independent of the order the sources return.
        rows.sort();
        return rows;
    }
};

TEST_P(StockMovementTest, RunListsMovementsAndOpeningsPerProduct)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList lines;    // stock_no|item_no|stock_num
        QStringList products; // printed: P01|P04
    };
    // Takes the input by value and applies `change` to the copy's filter, so the reportInput it
    // starts from is left unchanged.
    auto with = [](quelt::ReportInput in, auto change) {
        change(in.filter);
        return in;
    };
    const QString today = QStringLiteral("2024/05/17");
    // In the apostrophe case, "A'" is only a lower product bound: against the defaults, the two
    // 0070 lines and the 0070 product drop out because "0070" sorts before "A'".
    const Case cases[] = {
        {"defaults: every movement up to today, every opening 0",
         reportInput(QString(), today),
         {"P4|0070|5", "S3|0070|-5", "P1|A001|10", "S1|A001|-3", "P2|A001|2.5", "S2|A002|-4", "P5|C001|0.1"},
         {"0070|0", "A001|0", "A002|0", "B001|0", "C001|0"}},
        {"a first date: openings before it, products moved within it",
         reportInput(QStringLiteral("2024/05/01"), today),
         {"S1|A001|-3", "P2|A001|2.5", "S2|A002|-4"},
         {"A001|10", "A002|0", "B001|0"}},
        {"no last date: lines after today too",
         reportInput(QStringLiteral("2024/05/15"), QString()),
         {"P3|A001|100"},
         {"A001|10"}},
        {"a warehouse",
         with(reportInput(QString(), today), [](DocumentFilter &f) { f.warehouse = QStringLiteral("分倉"); }),
         {"P2|A001|2.5", "P5|C001|0.1"},
         {"A001|0", "C001|0"}},
        {"a location narrows lines and openings, not the products",
         with(reportInput(QStringLiteral("2024/05/01"), today),
              [](DocumentFilter &f) { f.location = QStringLiteral("A1"); }),
         {"S1|A001|-3"},
         {"A001|10", "A002|0", "B001|0"}},
        {"a product range",
         reportInput(QString(), today, QStringLiteral("A002"), QStringLiteral("B001")),
         {"S2|A002|-4"},
         {"A002|0", "B001|0"}},
        {"an apostrophe in a filter is a value like any other",
         reportInput(QString(), today, QStringLiteral("A'")),
         {"P1|A001|10", "S1|A001|-3", "P2|A001|2.5", "S2|A002|-4", "P5|C001|0.1"},
         {"A001|0", "A002|0", "B001|0", "C001|0"}},
    };
    // One definition serves every case; each run is started afresh from it.
    const quelt::ReportDefinition definition = quelt::stockMovementDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        // An assertion here ends the whole test at the first failing case; SCOPED_TRACE names that
        // case in the report.
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({QStringLiteral("stock_no"), QStringLiteral("item_no"), QStringLiteral("stock_num")}),
                  c.lines);
        EXPECT_EQ(printed(result, QStringLiteral("frDBDataSet1"), {QStringLiteral("P01"), QStringLiteral("P04")}),
                  c.products);
        // One detail row per listed line, the quantity as its plain number.
        QStringList details;
        // Each expected line stock_no|item_no|stock_num is reordered to match the fields
        // P01|P05|P07. For example, "S1|A001|-3" becomes "A001|S1|-3".
        for (const QString &line : c.lines) {
            const QStringList parts = line.split(u'|');
            details << QStringList{parts[1], parts[0], parts[2]}.join(u'|');
        }
        // printed() sorts its rows, so the expected rows are sorted too.
        details.sort();
        EXPECT_EQ(printed(result, QStringLiteral("frDBDataSet2"),
                          {QStringLiteral("P01"), QStringLiteral("P05"), QStringLiteral("P07")}),
                  details);
    }
}

TEST_P(StockMovementTest, DetailRowsCarryTheWholeLine)
{
    // A one-day period, 2024/05/02 to 2024/05/02, leaves a single line, so every detail field can
    // be checked in one row.
    const quelt::ReportResult result =
        run(quelt::stockMovementDefinition(), reportInput(QStringLiteral("2024/05/02"), QStringLiteral("2024/05/02")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(printed(result, QStringLiteral("frDBDataSet2"),
                      {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                       QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")}),
              QStringList{QStringLiteral("A001|總倉|2024/05/02|銷貨|S1|品A001|-3|A1")});
    // Opens the first print source directly with its own SQL and values, separately from
    // readKeyedSources, and checks the product name it returns.
    ASSERT_EQ(result.printSources.size(), 2u);
    const auto products =
        quelt::openRows(db(), result.printSources[0].name, result.printSources[0].sql, result.printSources[0].values);
    ASSERT_TRUE(products) << products.message().toStdString();
    EXPECT_EQ(qtest::valuesOf(**products, "item_name"), QStringList{QStringLiteral("螺絲")});
}

TEST_P(StockMovementTest, RerunReplacesOnlyThisLoginsRows)
{
    // Seeds three scratch rows that must survive: another user under report2, the same user
    // "tester" with station PC2, and another user under report1.
    storeScratch(QStringLiteral("report2"), Key, QStringLiteral("other"), QString(), QStringLiteral("X"));
    storeScratch(QStringLiteral("report2"), Key, QStringLiteral("tester"), QStringLiteral("PC2"), QStringLiteral("Y"));
    storeScratch(QStringLiteral("report1"), Key, QStringLiteral("other"), QString(), QStringLiteral("X"));
    const quelt::ReportDefinition definition = quelt::stockMovementDefinition();
    // The first run fills this login's rows. The second run, from 2024/05/10, must replace them
    // rather than add to them, which leaves only A002 with line S2.
    ASSERT_TRUE(run(definition, reportInput(QString(), QStringLiteral("2024/05/17"))).ok());
    const quelt::ReportResult result =
        run(definition, reportInput(QStringLiteral("2024/05/10"), QStringLiteral("2024/05/17")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(printed(result, QStringLiteral("frDBDataSet2"), {QStringLiteral("P01"), QStringLiteral("P05")}),
              QStringList{QStringLiteral("A002|S2")});
    EXPECT_EQ(printed(result, QStringLiteral("frDBDataSet1"), {QStringLiteral("P01")}),
              QStringList{QStringLiteral("A002")});
    // Each seeded row must still read back its own value after both runs.
    EXPECT_EQ(scratch(QStringLiteral("report2"), Key, {QStringLiteral("P01")}, QStringLiteral("other")),
              QStringList{QStringLiteral("X")});
    EXPECT_EQ(scratch(QStringLiteral("report2"), Key, {QStringLiteral("P01")}, QStringLiteral("tester"),
                      QStringLiteral("PC2")),
              QStringList{QStringLiteral("Y")});
    EXPECT_EQ(scratch(QStringLiteral("report1"), Key, {QStringLiteral("P01")}, QStringLiteral("other")),
              QStringList{QStringLiteral("X")});
}

QUELT_INSTANTIATE_ENGINES(StockMovementTest);

} // namespace
