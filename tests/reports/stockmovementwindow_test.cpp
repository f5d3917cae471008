// The stock movement report as a user meets it, over documents saved
// through the document session: "查詢" fills the grid, the preview prints
// each product's opening and its movements in several warehouses, a
// product without lines in the period is left out, and two logins that
// query in turn each print only their own result.

#include "stockwindowfixture.h"

#include "common/globals.h"
#include "reports/stockmovementreport.h"

namespace {

class StockMovementWindowTest : public StockWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StockWindowTest::SetUp());
        exec(QStringLiteral("delete from stock_item"));
        // Before the period: the openings of A001 (both warehouses) and
        // of A002, which has no line in the period.
        adjust("2024/04/01", "總倉", {{"A001", 10}, {"A002", 3}});
        adjust("2024/04/02", "分倉", {{"A001", 4}});
        // The period: movements in both warehouses, one on a location, a
        // zero line that lists its product without a movement.
        adjust("2024/05/02", "總倉", {{"A001", -3, "A1"}, {"C001", 0}});
        adjust("2024/05/03", "分倉", {{"A001", 2.5}, {"B001", 7}});
        adjust("2024/05/10", "總倉", {{"B001", -1}});
        // After the period.
        adjust("2024/05/20", "總倉", {{"A001", 100}});
    }

    /// Queries May 1-17 (in `store` when given) without printing.
    void query(StockMovementReport &w, const char *store)
    {
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        w.setFilterText(QStringLiteral("store"), QString::fromUtf8(store));
        script->answer(QMessageBox::No);
        ASSERT_TRUE(w.query());
    }

    /// The grid's rows read to the end, six fields each, as one text of
    /// a field per line.
    static std::string shown(StockMovementReport &w)
    {
        EXPECT_NE(w.rows(), nullptr);
        if (!w.rows())
            return {};
        w.rows()->fetchAll();
        QString text;
        for (const QString &row : qtest::rowsOf(*w.rows(), {QStringLiteral("stock_date"), QStringLiteral("stock_store"),
                                                            QStringLiteral("stock_no"), QStringLiteral("item_no"),
                                                            QStringLiteral("stock_num"), QStringLiteral("stock_area")}))
            text += row.split(u'|').join(u'\n') + u'\n';
        return text.toStdString();
    }

    /// The document numbers saved, in order; "#3" in `text` is the third.
    std::string numbered(const char *text) const
    {
        QString out = QString::fromUtf8(text);
        for (int n = int(m_numbers.size()); n >= 1; --n)
            out.replace(u'#' + QString::number(n), m_numbers.at(n - 1));
        return QString(out.split(u'|').join(u'\n') + u'\n').toStdString();
    }
};

TEST_P(StockMovementWindowTest, GridAndPrintShowWhatEachLoginQueried)
{
    StockMovementReport all;
    query(all, "");
    // Another login queries the main warehouse before the first prints.
    main_user_no = QStringLiteral("clerk2");
    StockMovementReport mainStore;
    query(mainStore, "總倉");

    // Heading, then per product its number, name and opening, and its
    // movements: date, warehouse, kind, number, location, quantity.
    const char *heading = "測試股份有限公司|庫存異動表|期間: 2024/05/01 ~ 2024/05/17|產品:  ~ |";
    main_user_no = QStringLiteral("tester");
    EXPECT_EQ(shown(all), numbered("2024/05/02|總倉|#3|A001|-3|A1|2024/05/03|分倉|#4|A001|2.5||"
                                   "2024/05/03|分倉|#4|B001|7||2024/05/10|總倉|#5|B001|-1|"));
    EXPECT_EQ(preview(all), numbered((std::string(heading)
                                      + "倉庫: |第 1 頁 / 共 1 頁|"
                                        "A001|螺絲|上期結存:|14|2024/05/02|總倉|庫存調整|#3|A1|-3|"
                                        "2024/05/03|分倉|庫存調整|#4|2.5|"
                                        "B001|大,小|上期結存:|0|2024/05/03|分倉|庫存調整|#4|7|"
                                        "2024/05/10|總倉|庫存調整|#5|-1|"
                                        "C001|銅線|上期結存:|0")
                                         .c_str()));

    main_user_no = QStringLiteral("clerk2");
    EXPECT_EQ(shown(mainStore), numbered("2024/05/02|總倉|#3|A001|-3|A1|2024/05/10|總倉|#5|B001|-1|"));
    EXPECT_EQ(preview(mainStore), numbered((std::string(heading)
                                            + "倉庫: 總倉|第 1 頁 / 共 1 頁|"
                                              "A001|螺絲|上期結存:|10|2024/05/02|總倉|庫存調整|#3|A1|-3|"
                                              "B001|大,小|上期結存:|0|2024/05/10|總倉|庫存調整|#5|-1|"
                                              "C001|銅線|上期結存:|0")
                                               .c_str()));
}

QUELT_INSTANTIATE_ENGINES(StockMovementWindowTest);

} // namespace
