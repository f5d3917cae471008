// The stock distribution report as a user meets it, over documents saved
// through the document session: "查詢" fills the grid with the stock per
// product, warehouse and location at the date within the quantity range,
// the preview prints the same rows, and two logins that query in turn each
// see and print only their own result.

#include "stockwindowfixture.h"

#include "common/globals.h"
#include "reports/stockonhandreport.h"

namespace {

class StockDistributionWindowTest : public StockWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StockWindowTest::SetUp());
        exec(QStringLiteral("delete from stock_item"));
        adjust("2024/04/01", "總倉", {{"A001", 10, "A1"}, {"A002", 3}});
        adjust("2024/04/02", "分倉", {{"A001", 4}, {"B001", 2}});
        // B001 falls to -2 in the main warehouse and to 0 in the other.
        adjust("2024/05/02", "總倉", {{"A001", -3, "A1"}, {"B001", -2}});
        adjust("2024/05/03", "分倉", {{"B001", -2}});
        // After the reference date.
        adjust("2024/05/20", "總倉", {{"A001", 100, "A1"}});
    }

    /// Queries the stock at 2024/05/17 (in `store` from `lowest` when
    /// given) without printing.
    void query(StockOnHandReport &w, const char *store, const char *lowest)
    {
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/17"));
        w.setFilterText(QStringLiteral("store"), QString::fromUtf8(store));
        w.setFilterText(QStringLiteral("qty1"), QString::fromUtf8(lowest));
        script->answer(QMessageBox::No);
        ASSERT_TRUE(w.query());
    }

    /// The grid's rows read to the end, the columns it shows, a row per
    /// line.
    static std::string shown(StockOnHandReport &w)
    {
        EXPECT_NE(w.rows(), nullptr);
        if (!w.rows())
            return {};
        w.rows()->fetchAll();
        QString text;
        for (const QString &row :
             qtest::rowsOf(*w.rows(), {QStringLiteral("P01"), QStringLiteral("item_cat"), QStringLiteral("item_name"),
                                       QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P02"),
                                       QStringLiteral("item_ps"), QStringLiteral("item_cost")}))
            text += row + u'\n';
        return text.toStdString();
    }

    /// `text` with a line per "|"-separated part, as a page's text reads.
    static std::string lines(const std::string &text)
    {
        return QString(QString::fromStdString(text).split(u'|').join(u'\n') + u'\n').toStdString();
    }
};

TEST_P(StockDistributionWindowTest, GridAndPrintShowWhatEachLoginQueried)
{
    StockOnHandReport all(StockOnHandReport::Kind::ByWarehouse);
    query(all, "", "");
    // Another login queries the main warehouse, negative stock included,
    // before the first prints.
    main_user_no = QStringLiteral("clerk2");
    StockOnHandReport mainStore(StockOnHandReport::Kind::ByWarehouse);
    query(mainStore, "總倉", "-5");

    // Heading, then per row product, name, warehouse, location, stock and
    // standard cost.
    const std::string heading = "測試股份有限公司|庫存分布表|庫存基準日: 2024/05/17|倉庫: ";
    const std::string titles = "|第 1 頁 / 共 1 頁|產品編號|產品名稱|倉庫|儲位|庫存數量|標準成本|";
    main_user_no = QStringLiteral("tester");
    EXPECT_EQ(shown(all), "A001|五金|螺絲|分倉||4|個|12.5\n"
                          "A001|五金|螺絲|總倉|A1|7|個|12.5\n"
                          "A002||螺帽|總倉||3|個|3\n"
                          "B001||大,小|分倉||0|個|\n");
    EXPECT_EQ(preview(all), lines(heading + titles
                                  + "A001|螺絲|分倉|4|12.50|A001|螺絲|總倉|A1|7|12.50|A002|螺帽|總倉|3|3.00|"
                                    "B001|大,小|分倉|0"));

    main_user_no = QStringLiteral("clerk2");
    EXPECT_EQ(shown(mainStore), "A001|五金|螺絲|總倉|A1|7|個|12.5\n"
                                "A002||螺帽|總倉||3|個|3\n"
                                "B001||大,小|總倉||-2|個|\n");
    EXPECT_EQ(preview(mainStore),
              lines(heading + "總倉" + titles + "A001|螺絲|總倉|A1|7|12.50|A002|螺帽|總倉|3|3.00|B001|大,小|總倉|-2"));
}

// A query whose reading stops part way shows none of its rows and says why
// in the system's words. The sums come as the rows are read; the stored rows
// are made to fail the sum of B001, the last product. (The server computes a
// statement with values whole before its first row: there such a one fails
// at once.)
TEST_P(StockDistributionWindowTest, AQueryCutOffPartWayShowsNothingAndSaysWhy)
{
    if (GetParam() == qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the server fails a statement with values before its first row";
    exec(QStringLiteral("alter table stock_item rename to stock_item_stored"));
    exec(QStringLiteral("create view stock_item as select comp, stock_date, item_no, item_sp, item_sp1, stock_store, "
                        "stock_area, stock_num + abs(case when item_no = 'B001' then -9223372036854775808 else 0 end) "
                        "as stock_num from stock_item_stored"));
    StockOnHandReport w(StockOnHandReport::Kind::ByWarehouse);
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/17"));
    EXPECT_FALSE(w.query());
    EXPECT_EQ(lastText(), QStringLiteral("資料沒有讀完: integer overflow"));
    EXPECT_TRUE(!w.rows() || !w.rows()->isActive() || w.rows()->isEmpty());
}

QUELT_INSTANTIATE_ENGINES(StockDistributionWindowTest);

} // namespace
