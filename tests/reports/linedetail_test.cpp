// The line detail by product and the sales profit statistics: their run
// without widgets (the header decides kind, date, party, warehouse and
// currency; product ranges; the profit angles with their key and order)
// and their windows offscreen (the refused currency in every window that
// requires one, printing, the unit cost whatever the cost right, the
// exports read back).

#include "tradereportfixture.h"

#include "common/globals.h"
#include "platform/office/sheetreader.h"
#include "reports/documentdetailreport.h"
#include "reports/linedetailreport.h"
#include "support/pickerinput.h"

namespace {

// Separators with spaces where the digits go, as a cleared date field reads; the cases show a
// blank to-date lists nothing while a blank from-date leaves the lower end of the range open.
const QString kBlankDate = QStringLiteral("    /  /  ");

// Adds nothing to TradeReportTest, so the suite gets its own name; every TEST_P below runs once
// for each parameter the instantiation at the end supplies.
class LineDetailTest : public TradeReportTest {};

TEST_P(LineDetailTest, TheHeaderDecidesWhichLinesAreListed)
{
    // One scenario: the input differs from the default only in the texts passed to input(), and
    // rows is the whole expected list, so a missing, extra or misordered line fails.
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows; // item_no|stock_no|stock_type|stock_num|stock_acct, in list order
    };
    // The lines the default input lists; the product-range cases reuse slices of it, so a change
    // here moves their expectations too.
    const QStringList sales{"A001|D01|銷貨|-2|200", "A001|D02|銷貨退回|1|-100", "A002|D01|銷貨|-1|50",
                            "A002|D03|銷貨|-3|150", "A002|D03|銷貨退回|1|-50",  "B001|D09|銷貨|-1|20"};
    // Only the header's values filter: the warehouse case drops the D03 sale yet keeps the D03
    // return, and the party case C001 drops both D03 lines. The slices work out as follows: a
    // to-product of A002 keeps mid(0, 5), the five A001 and A002 lines without B001, and A002
    // alone keeps mid(2, 3), its three lines.
    const Case cases[] = {
        {"sales and their returns by product, D09 by its header's date and currency", input(), sales},
        {"purchases and their returns",
         input({{"kind", QStringLiteral("進貨")}}),
         {"A001|D07|進貨|5|300", "A001|D08|進貨退回|-1|-60"}},
        {"the header's warehouse, not the line's",
         input({{"store", QStringLiteral("總倉")}}),
         {"A001|D01|銷貨|-2|200", "A001|D02|銷貨退回|1|-100", "A002|D01|銷貨|-1|50", "A002|D03|銷貨退回|1|-50",
          "B001|D09|銷貨|-1|20"}},
        {"the header's party, not the line's",
         input({{"cus1", QStringLiteral("C001")}, {"cus2", QStringLiteral("C001")}}),
         {"A001|D01|銷貨|-2|200", "A001|D02|銷貨退回|1|-100", "A002|D01|銷貨|-1|50", "B001|D09|銷貨|-1|20"}},
        {"the header's currency, not the line's", input({{"cash1", QStringLiteral("US$")}}), {"A001|D04|銷貨|-1|10"}},
        {"only a to-product", input({{"item2", QStringLiteral("A002")}}), sales.mid(0, 5)},
        {"one product", input({{"item1", QStringLiteral("A002")}, {"item2", QStringLiteral("A002")}}), sales.mid(2, 3)},
        {"a blank to-date lists nothing", input({{"date2", kBlankDate}}), {}},
        {"a blank from-date lists every line up to the to-date",
         input({{"date1", kBlankDate}}),
         {"A001|D01|銷貨|-2|200", "A001|D02|銷貨退回|1|-100", "A001|D05|銷貨|-1|100", "A002|D01|銷貨|-1|50",
          "A002|D03|銷貨|-3|150", "A002|D03|銷貨退回|1|-50", "B001|D09|銷貨|-1|20"}},
    };
    // Built once and run with each case's input, so any state it carried between runs would show
    // up as wrong rows.
    const quelt::ReportDefinition definition = quelt::lineDetailDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each run builds a fresh dataset, so shownRows below sees only this case's lines.
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        // Lines are listed by product, then by document number, with a sale before a return of the
        // same number, as D03 shows.
        EXPECT_EQ(shownRows({"item_no", "stock_no", "stock_type", "stock_num", "stock_acct"}), c.rows);
    }
    // The header's values are shown, not the line's copies.
    run(definition, input({{"item1", QStringLiteral("B001")}}));
    EXPECT_EQ(shownRows({"stock_date", "stock_store", "stock_name", "stock_cash", "item_q", "item_s"}),
              QStringList{"2024/05/12|總倉|C001名|NT$|1|20"});
}

// The same lines grouped four ways: mgrp holds the key of the chosen angle and the rows are sorted
// by it.
TEST_P(LineDetailTest, ProfitLinesAreKeyedAndSortedByTheAngle)
{
    struct Case {
        const char *angle;
        QStringList rows; // mgrp|stock_no|stock_type|item_no|item_cost
    };
    // The unit cost follows the product in every angle: A001 60, A002 20, B001 5. Under 業務別 the
    // D09 line has no salesperson, so its empty key sorts first, and 李大華 comes before 王小明 by code
    // point.
    const Case cases[] = {
        {"產品別",
         {"A001|D01|銷貨|A001|60", "A001|D02|銷貨退回|A001|60", "A002|D01|銷貨|A002|20", "A002|D03|銷貨|A002|20",
          "A002|D03|銷貨退回|A002|20", "B001|D09|銷貨|B001|5"}},
        {"對象別",
         {"C001|D01|銷貨|A001|60", "C001|D01|銷貨|A002|20", "C001|D02|銷貨退回|A001|60", "C001|D09|銷貨|B001|5",
          "C002|D03|銷貨|A002|20", "C002|D03|銷貨退回|A002|20"}},
        // A sale and a return that share a number stand together, by kind.
        {"單據別",
         {"D01|D01|銷貨|A001|60", "D01|D01|銷貨|A002|20", "D02|D02|銷貨退回|A001|60", "D03|D03|銷貨|A002|20",
          "D03|D03|銷貨退回|A002|20", "D09|D09|銷貨|B001|5"}},
        {"業務別",
         {"|D09|銷貨|B001|5", "李大華|D03|銷貨|A002|20", "李大華|D03|銷貨退回|A002|20", "王小明|D01|銷貨|A001|60",
          "王小明|D01|銷貨|A002|20", "王小明|D02|銷貨退回|A001|60"}},
    };
    // Only the grouping text varies between cases; the rest of the default input stays the same.
    const quelt::ReportDefinition definition = quelt::salesProfitDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        // The side is always sales, whatever a panel might hold.
        const quelt::ReportResult result =
            run(definition, input({{"grp", QString::fromUtf8(c.angle)}, {"kind", QStringLiteral("進貨")}}));
        // A failed run stops this case, since its rows would be meaningless.
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"mgrp", "stock_no", "stock_type", "item_no", "item_cost"}), c.rows);
    }
}

// All four windows default the currency to NT$. Clearing it and querying must give one critical
// message and no dataset, and must leave print and both exports disabled.
TEST_P(LineDetailTest, EveryWindowThatNeedsACurrencyRefusesABlankOne)
{
    const struct {
        const char *name;
        // Builds the window fresh for each case, so one window's state cannot leak into the next.
        std::function<ReportWindow *()> open;
    } cases[] = {
        {"E03", [] { return new DocumentDetailReport(QStringLiteral("stocklist3")); }},
        {"E032", [] { return new DocumentDetailReport(QStringLiteral("stocklist3_2")); }},
        {"E031", [] { return new LineDetailReport(LineDetailReport::Kind::ByProduct); }},
        {"E18", [] { return new LineDetailReport(LineDetailReport::Kind::Profit); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Owned for just this iteration and deleted before the next window opens.
        std::unique_ptr<ReportWindow> w(c.open());
        EXPECT_EQ(w->filterText(QStringLiteral("cash1")), QStringLiteral("NT$"));
        w->setFilterText(QStringLiteral("cash1"), QString());
        // Cleared so the count below holds only the messages of this query.
        script->clear();
        w->queryButton()->click();
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), QStringLiteral("請指定幣別!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
        // A null dataset shows the query stopped before running anything.
        EXPECT_EQ(w->rows(), nullptr);
        for (QAbstractButton *b :
             std::initializer_list<QAbstractButton *>{w->toolbar()->printButton(), w->workbookButton(), w->csvButton()})
            EXPECT_FALSE(b->isEnabled());
    }
}

// Checks the titles, default filters and the controls each kind shows, then prints and reads the
// output back.
TEST_P(LineDetailTest, WindowsOpenWithTheirDefaultsAndPrint)
{
    const struct {
        LineDetailReport::Kind kind;
        const char *name, *caption, *title;
        // The fragments must appear in this order in the printed text; text between them is
        // ignored.
        std::vector<const char *> printed; // in order
    } cases[] = {
        {LineDetailReport::Kind::ByProduct,
         "stocklist3_1",
         "銷貨明細-產品別",
         "銷/進貨明細表-產品別",
         {"銷貨明細表-產品別", "A001", "品A001", "D01", "-1", "產品小計", "1", "100", "A002", "總計", "270"}},
        {LineDetailReport::Kind::Profit,
         "stocklist13",
         "銷貨利潤統計",
         "銷貨利潤統計",
         // 對象別, C001: 3 sold for 170 at a cost of 2 x 60 + 20 - 60 + 5.
         {"銷貨利潤統計表-對象別", "對象別:", "C001", "D01", "小計", "3", "170", "85", "85", "C002", "總計"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built on the stack, so each case gets a new window with its defaults.
        LineDetailReport w(c.kind);
        EXPECT_EQ(w.objectName(), QLatin1String(c.name));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.title()->text(), QString::fromUtf8(c.title));
        // Both dates default inside May 2024, the month the seeded lines fall in.
        EXPECT_EQ(w.filterText(QStringLiteral("date1")), QStringLiteral("2024/05/01"));
        EXPECT_EQ(w.filterText(QStringLiteral("date2")), QStringLiteral("2024/05/17"));
        EXPECT_EQ(w.filterText(QStringLiteral("store")), QStringLiteral("總倉"));
        // The profit statistics have no kind: always sales.
        EXPECT_EQ(w.filterControl(QStringLiteral("kind")) != nullptr, c.kind == LineDetailReport::Kind::ByProduct);
        EXPECT_EQ(w.filterControl(QStringLiteral("grp")) != nullptr, c.kind == LineDetailReport::Kind::Profit);
        if (c.kind == LineDetailReport::Kind::Profit) {
            EXPECT_EQ(w.filterText(QStringLiteral("grp")), QStringLiteral("產品別"));
            // Switched so the printed groups follow the party, matching the expected 對象別 lines.
            w.setFilterText(QStringLiteral("grp"), QStringLiteral("對象別"));
        }
        // With the default 總倉 cleared, lines from every warehouse are printed.
        w.setFilterText(QStringLiteral("store"), QString());
        const QString text = queryAndPrint(w);
        // The letterhead carries the company title the fixture stores.
        EXPECT_TRUE(text.contains(QStringLiteral("測試股份有限公司")));
        expectInOrder(text, c.printed);
    }
}

// The picker must open on customers even though main_cus_type was last left at suppliers.
TEST_P(LineDetailTest, TheProfitStatisticsPickCustomersWhateverThePickerLastShowed)
{
    LineDetailReport w(LineDetailReport::Kind::Profit);
    main_cus_type = QStringLiteral("S");
    QString opened;
    // Scripts the picker to choose entry 1 and to record in opened the kind it was opened for.
    qtest::pickParty(*script, 1, &opened);
    w.browseButton(QStringLiteral("cus1"))->click();
    EXPECT_EQ(opened, QStringLiteral("C"));
    // One pick fills both ends of the party range.
    EXPECT_EQ(w.filterText(QStringLiteral("cus1")), QStringLiteral("C001"));
    EXPECT_EQ(w.filterText(QStringLiteral("cus2")), QStringLiteral("C001"));
}

// Exports a single product, checking column count, titles and cell types with and without the cost
// right.
TEST_P(LineDetailTest, ExportsWithTheCostWhateverTheCostRight)
{
    const struct {
        LineDetailReport::Kind kind;
        bool costRight;
        int columns;
        const char *lastTitle;
    } cases[] = {
        {LineDetailReport::Kind::ByProduct, true, 12, "折讓"},
        {LineDetailReport::Kind::Profit, true, 13, "成本"},
        {LineDetailReport::Kind::Profit, false, 13, "成本"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + (c.costRight ? " with" : " without") + " the cost right");
        // The right is set only while the window is built, then put back to true, so the later
        // steps and other tests run with the default.
        main_u_cost = c.costRight;
        LineDetailReport w(c.kind);
        main_u_cost = true;
        w.setFilterText(QStringLiteral("item1"), QStringLiteral("A001"));
        w.setFilterText(QStringLiteral("item2"), QStringLiteral("A001"));
        w.queryButton()->click();
        ASSERT_NE(w.rows(), nullptr);
        // The profit kind always carries the cost: true with the right, true without it for 13
        // columns, and true for by-product when the right is held.
        EXPECT_EQ(w.reportValue(QStringLiteral("u_cost")).toBool(), c.costRight || c.columns == 13);
        if (c.columns == 13) {
            // Index 12 counts from zero, so it is the thirteenth column, which holds the cost.
            EXPECT_FALSE(w.grid()->isColumnHidden(12));
        }
        w.workbookButton()->click();
        qoffice::Sheet sheet;
        ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        // A header row and A001's two lines, D01 and D02.
        ASSERT_EQ(sheet.rowCount(), 3);
        EXPECT_EQ(sheet.columnCount, c.columns);
        // Sheet cells are addressed from 1, row then column.
        EXPECT_EQ(sheet.text(1, 1), QStringLiteral("產品編號"));
        EXPECT_EQ(sheet.text(1, c.columns), QString::fromUtf8(c.lastTitle));
        // Product number and name (and for the profit the date, kind and
        // warehouse) are text; the quantity a number.
        EXPECT_EQ(sheet.value(2, 2).typeId(), QMetaType::QString);
        EXPECT_EQ(sheet.value(2, 9).typeId(), QMetaType::Double);
        if (c.columns == 13) {
            // A001's unit cost, the same 60 the profit rows show.
            EXPECT_EQ(sheet.text(2, 13), QStringLiteral("60"));
        }

        w.csvButton()->click();
        const QList<QStringList> rows = csvRows(w);
        ASSERT_EQ(rows.size(), 3);
        // Each CSV record splits into one more field than the sheet has columns.
        EXPECT_EQ(rows[0].size(), c.columns + 1);
        // Fields count from zero, so index columns - 1 is the last title.
        EXPECT_EQ(rows[0].value(c.columns - 1), QString::fromUtf8(c.lastTitle));
    }
}

// Registers the suite so every TEST_P above runs once for each parameter this supplies.
QUELT_INSTANTIATE_ENGINES(LineDetailTest);

} // namespace
