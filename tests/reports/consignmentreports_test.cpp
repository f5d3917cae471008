// The consignment reports: their runs without widgets (lines with their
// returns, totals with the period's returns and movement rows, the count
// sheet's remainder), the posting of sold quantities in one transaction,
// and the windows offscreen (each Name's kind, the party picker, opening
// the consignment editor, printing and exports), on both engines.

#include "tradereportfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "master/partypicker.h"
#include "platform/office/sheetreader.h"
#include "support/printtopdf.h"
#include "reports/consignmentcountreport.h"
#include "reports/consignmentlinesreport.h"
#include "reports/consignmentreturnstatisticsreport.h"
#include "reports/tradefilters.h"
#include "shell/mainwindow.h"
#include "shell/placeholder.h"
#include "support/pickerinput.h"

namespace {

// Runs the consignment lines, return-statistics and count reports for both consignment kinds
// against one fixed set of documents. It compares three things: the rows shown, the scratch rows
// written to report1, and the stock_item lines before and after posting. ConsignmentReportTest
// extends TradeReportTest with helpers that read stored lines, force an update failure by trigger
// and grant a program right. Each TEST_P builds a report or window, fills its filter texts, then
// queries, posts, prints or exports. SetUp stores the same documents before every test, so
// expected numbers in one test do not depend on another.
const QString kOut = QStringLiteral("寄賣");
const QString kIn = QStringLiteral("託售");
// A date filter text with the mask's separators but no digits. As a from-date it leaves the start
// open; as a to-date it makes the lines report list nothing.
const QString kBlankDate = QStringLiteral("    /  /  ");

class ConsignmentReportTest : public TradeReportTest {
protected:
    // Stores four consignment-out documents, three returns and two sales citing them, plus one
    // consignment-in document with its return and a purchase, all under kReportComp. The list9
    // layouts are copied first so the printing test finds them. Any failed store stops the test
    // through ASSERT.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TradeReportTest::SetUp());
        QDir app(main_app_path);
        ASSERT_TRUE(qtest::copyLayouts({"list9.frf", "list9-1.frf", "list9-2.frf", "list9-3.frf"}));
        // Builds a consignment line at price 10, named 品 plus the item code, whose item_q2 holds
        // the sold quantity as given. This lets tests tell stored, possibly stale, sold counts
        // from recounted ones.
        const auto consigned = [](const char *item, double quantity, double sold) {
            return qtest::Line(QLatin1String(item), quantity, 10)
                .name(QStringLiteral("品") + QLatin1String(item))
                .set(QStringLiteral("item_q2"), sold);
        };
        // Builds a line whose source fields name a consignment document by kind and number.
        // Returns and sales are matched to consignment lines through this reference rather than by
        // party or date.
        const auto citing = [](const QString &kind, const char *number, const char *item, double quantity) {
            return qtest::Line(QLatin1String(item), quantity, 10).source(kind, QLatin1String(number));
        };
        // K01: two lines of A001 red M sharing their key and one of A002;
        // the sold quantities stored are stale.
        ASSERT_TRUE(
            qtest::Document(kOut, QStringLiteral("K01"))
                .date(QStringLiteral("2024/05/05"))
                .party(QStringLiteral("C001"))
                .line(consigned("A001", 10, 7).colour(QStringLiteral("紅")).size(QStringLiteral("M")).movement(-3))
                .line(consigned("A001", 5, 0).colour(QStringLiteral("紅")).size(QStringLiteral("M")))
                .line(consigned("A002", 4, 0))
                .store(db(), kReportComp));
        // The only document in the 分倉 warehouse and the only one for C002, so the warehouse cases
        // select just this line.
        ASSERT_TRUE(qtest::Document(kOut, QStringLiteral("K02"))
                        .date(QStringLiteral("2024/05/08"))
                        .party(QStringLiteral("C002"))
                        .warehouse(QStringLiteral("分倉"))
                        .line(consigned("A001", 6, 1).movement(-5))
                        .store(db(), kReportComp));
        // Dated in April, before the May period, so the period totals and posting leave it out
        // while returns citing it still count.
        ASSERT_TRUE(qtest::Document(kOut, QStringLiteral("K03"))
                        .date(QStringLiteral("2024/04/01"))
                        .party(QStringLiteral("C001"))
                        .line(consigned("A002", 3, 1).movement(-2))
                        .store(db(), kReportComp));
        // More recorded as sold than consigned.
        ASSERT_TRUE(qtest::Document(kOut, QStringLiteral("K04"))
                        .date(QStringLiteral("2024/05/15"))
                        .party(QStringLiteral("C003"))
                        .line(consigned("A002", 1, 2).movement(1))
                        .store(db(), kReportComp));
        // The return kind shared by R01 to R03, each citing a consignment-out document.
        const QString back = QStringLiteral("歸還");
        ASSERT_TRUE(qtest::Document(back, QStringLiteral("R01"))
                        .date(QStringLiteral("2024/05/10"))
                        .party(QStringLiteral("C001"))
                        .line(citing(kOut, "K01", "A001", 3).colour(QStringLiteral("紅")).size(QStringLiteral("M")))
                        .store(db(), kReportComp));
        // After the period, and another document's return of the same product.
        ASSERT_TRUE(qtest::Document(back, QStringLiteral("R02"))
                        .date(QStringLiteral("2024/06/01"))
                        .party(QStringLiteral("C001"))
                        .line(citing(kOut, "K01", "A002", 1))
                        .store(db(), kReportComp));
        // R03 cites April's K03 but is dated in May. That is why the May totals for C001 A002 show
        // 2 returned although K03 itself is outside the period.
        ASSERT_TRUE(qtest::Document(back, QStringLiteral("R03"))
                        .date(QStringLiteral("2024/05/12"))
                        .party(QStringLiteral("C001"))
                        .line(citing(kOut, "K03", "A002", 2))
                        .store(db(), kReportComp));
        // Sales out of consignment: 12 of A001 red M, and A002 after the period.
        ASSERT_TRUE(qtest::Document(quelt::kSalesKind, QStringLiteral("S01"))
                        .date(QStringLiteral("2024/05/09"))
                        .party(QStringLiteral("C001"))
                        .line(citing(kOut, "K01", "A001", 12).colour(QStringLiteral("紅")).size(QStringLiteral("M")))
                        .store(db(), kReportComp));
        // Dated 2024/06/20, after the period, yet posting still counts its 4 against K01's A002
        // line.
        ASSERT_TRUE(qtest::Document(quelt::kSalesKind, QStringLiteral("S02"))
                        .date(QStringLiteral("2024/06/20"))
                        .party(QStringLiteral("C001"))
                        .line(citing(kOut, "K01", "A002", 4))
                        .store(db(), kReportComp));
        // Consignment in from supplier 0012: 10 of B001 and 3 of 0070; 4
        // bought, 1 returned.
        ASSERT_TRUE(qtest::Document(kIn, QStringLiteral("T01"))
                        .date(QStringLiteral("2024/05/06"))
                        .party(QStringLiteral("0012"))
                        .line(consigned("B001", 10, 0))
                        .line(consigned("0070", 3, 0))
                        .store(db(), kReportComp));
        // The return kind for consignment in. The in totals list it as a movement row and count
        // its 1 as returned for B001.
        ASSERT_TRUE(qtest::Document(QStringLiteral("託售歸還"), QStringLiteral("TR1"))
                        .date(QStringLiteral("2024/05/11"))
                        .party(QStringLiteral("0012"))
                        .line(citing(kIn, "T01", "B001", 1))
                        .store(db(), kReportComp));
        // A purchase citing T01. Posting for consignment in reads its 4 as bought, though the in
        // totals do not list it among the movement rows.
        ASSERT_TRUE(qtest::Document(quelt::kPurchaseKind, QStringLiteral("G01"))
                        .date(QStringLiteral("2024/05/20"))
                        .party(QStringLiteral("0012"))
                        .line(citing(kIn, "T01", "B001", 4))
                        .store(db(), kReportComp));
    }

    /// The panel of the totals: the period of May up to today.
    static quelt::ReportInput period(std::initializer_list<std::pair<const char *, QString>> texts = {})
    {
        // input() fills only the panel texts, so the date texts are copied into the filter bounds
        // here. Passing date1 as an empty QString leaves the start open.
        quelt::ReportInput in = input(texts);
        in.filter.dateFrom = in.text(QStringLiteral("date1"));
        in.filter.dateTo = in.text(QStringLiteral("date2"));
        return in;
    }
    /// Each consignment line: number|item|item_q2|stock_num, in document and line order.
    QStringList storedLines(const QString &kind)
    {
        QStringList lines;
        // Reads stock_item straight from the database, so checks see what posting wrote rather
        // than what a report shows.
        for (const QVariantList &row :
             db().rows(QStringLiteral("select stock_no, item_no, item_q2, stock_num from stock_item where comp = ? and "
                                      "stock_type = ? order by stock_no, stock_sn"),
                       {kReportComp, kind})) {
            QStringList values;
            for (const QVariant &v : row)
                values << QString::number(v.toDouble() + 0.0, 'g', 15); // -0 reads 0
            values[0] = row.value(0).toString();
            values[1] = row.value(1).toString();
            lines << values.join(u'|');
        }
        return lines;
    }
    void failUpdatesOf(const QString &number)
    {
        // SQLite aborts the update with raise inside the trigger body, while PostgreSQL needs a
        // plpgsql trigger function first and then a row trigger whose when clause picks the
        // document. Other documents' lines are not blocked, so a failure on this one tests whether
        // earlier writes are undone.
        if (GetParam() == qdb::Engine::SQLite) {
            exec(QStringLiteral("create trigger forced_failure before update on stock_item when old.stock_no = '%1' "
                                "begin select raise(abort, 'forced failure'); end")
                     .arg(number));
        } else {
            exec(QStringLiteral("create function forced_failure() returns trigger as $$ begin "
                                "raise exception 'forced failure'; end $$ language plpgsql"));
            exec(QStringLiteral("create trigger forced_failure before update on stock_item for each row "
                                "when (old.stock_no = '%1') execute function forced_failure()")
                     .arg(number));
        }
    }
    void grant(const char *code)
    {
        // Gives user tester every right on the program code except u_lock. The editor test grants
        // D05, the code it then expects in main_u_prog.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')"),
             {kReportComp, QLatin1String(code)});
    }
};

TEST_P(ConsignmentReportTest, LinesShowTheReturnsAgainstTheirDocumentWhateverTheirDate)
{
    const struct {
        const char *name;
        QString kind;
        quelt::ReportInput input;
        QStringList rows; // stock_ip|stock_no|item_no|item_sp|item_q|item_q2|stock_num
    } cases[] = {
        {"every line up to today; two lines of one key both show its returns, returns after the period count",
         kOut,
         reportInput(kBlankDate, QStringLiteral("2024/05/17")),
         {"C001|K03|A002||3|1|2", "C001|K01|A001|紅|10|7|3", "C001|K01|A001|紅|5|0|3", "C001|K01|A002||4|0|1",
          "C002|K02|A001||6|1|0", "C003|K04|A002||1|2|0"}},
        {"a product and a warehouse",
         kOut,
         [] {
             quelt::ReportInput in =
                 reportInput(kBlankDate, QStringLiteral("2024/05/17"), QStringLiteral("A001"), QStringLiteral("A001"));
             in.texts.insert(QStringLiteral("store"), QStringLiteral("分倉"));
             return in;
         }(),
         {"C002|K02|A001||6|1|0"}},
        {"a party range and a period",
         kOut,
         [] {
             quelt::ReportInput in = reportInput(QStringLiteral("2024/05/01"), QStringLiteral("2024/05/17"));
             in.texts.insert(QStringLiteral("cus1"), QStringLiteral("C001"));
             in.texts.insert(QStringLiteral("cus2"), QStringLiteral("C001"));
             return in;
         }(),
         {"C001|K01|A001|紅|10|7|3", "C001|K01|A001|紅|5|0|3", "C001|K01|A002||4|0|1"}},
        {"a blank to-date lists nothing", kOut, reportInput(kBlankDate, kBlankDate), {}},
        {"consignment in counts its own returns",
         kIn,
         reportInput(kBlankDate, QStringLiteral("2024/05/17")),
         {"0012|T01|0070||3|0|0", "0012|T01|B001||10|0|1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case both K01 A001 red M lines show 3, R01's quantity, because returns
        // match on document and key rather than on the line. K01 A002 shows 1 from R02, dated
        // 2024/06/01, past the to-date.
        const quelt::ReportResult result = run(quelt::consignmentLinesDefinition(c.kind), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"stock_ip", "stock_no", "item_no", "item_sp", "item_q", "item_q2", "stock_num"}), c.rows);
        // The report hands its kind to the layout through the stocktype variable.
        EXPECT_EQ(result.variables.value(QStringLiteral("stocktype")).toString(), c.kind);
    }
    // The returned quantity stays in the result.
    EXPECT_EQ(storedLines(kOut).mid(0, 3), (QStringList{"K01|A001|7|-3", "K01|A001|0|-5", "K01|A002|0|-4"}));
}

TEST_P(ConsignmentReportTest, TotalsCountThePeriodsReturnsAndWriteTheMovementRowsOfTheKind)
{
    const struct {
        const char *name;
        QString kind;
        quelt::ReportInput input;
        QStringList rows;      // stock_ip|item_no|item_sp|item_sp1|item_q|item_q2|stock_num
        QStringList movements; // P01|P02|P05|P06|P07|P08
    } cases[] = {
        {"May up to today: a return after it does not count, one citing another document does",
         kOut,
         period(),
         {"C001|A001|紅|M|15|7|3", "C001|A002|||4|0|2", "C002|A001|||6|1|0", "C003|A002|||1|2|0"},
         {"寄賣|A001|C001|K01|10|2024/05/05", "寄賣|A001|C001|K01|5|2024/05/05", "寄賣|A001|C002|K02|6|2024/05/08",
          "寄賣|A002|C001|K01|4|2024/05/05", "寄賣|A002|C003|K04|1|2024/05/15", "歸還|A001|C001|R01|3|2024/05/10",
          "歸還|A002|C001|R03|2|2024/05/12", "銷貨|A001|C001|S01|12|2024/05/09"}},
        {"no bounds",
         kOut,
         [] {
             quelt::ReportInput in;
             in.texts.insert(QStringLiteral("cus1"), QStringLiteral("C001"));
             in.texts.insert(QStringLiteral("cus2"), QStringLiteral("C001"));
             return in;
         }(),
         {"C001|A001|紅|M|15|7|3", "C001|A002|||7|1|3"},
         {"寄賣|A001|C001|K01|10|2024/05/05", "寄賣|A001|C001|K01|5|2024/05/05", "寄賣|A002|C001|K01|4|2024/05/05",
          "寄賣|A002|C001|K03|3|2024/04/01", "歸還|A001|C001|R01|3|2024/05/10", "歸還|A002|C001|R02|1|2024/06/01",
          "歸還|A002|C001|R03|2|2024/05/12", "銷貨|A001|C001|S01|12|2024/05/09", "銷貨|A002|C001|S02|4|2024/06/20"}},
        {"a warehouse",
         kOut,
         period({{"store", QStringLiteral("分倉")}}),
         {"C002|A001|||6|1|0"},
         {"寄賣|A001|C002|K02|6|2024/05/08"}},
        {"consignment in",
         kIn,
         period(),
         {"0012|0070|||3|0|0", "0012|B001|||10|0|1"},
         {"託售|0070|0012|T01|3|2024/05/06", "託售|B001|0012|T01|10|2024/05/06",
          "託售歸還|B001|0012|TR1|1|2024/05/11"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // For C001 A001 red M the two K01 lines add to 15 consigned and 7 stored sold, with R01's
        // 3 returned. For C001 A002 in May only K01's 4 counts, while R03's 2 counts though it
        // cites April's K03, and R02 in June is left out.
        const quelt::ReportResult result = run(quelt::consignmentReturnStatisticsDefinition(c.kind), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"stock_ip", "item_no", "item_sp", "item_sp1", "item_q", "item_q2", "stock_num"}), c.rows);
        // Movement rows sit in report1 under the kind plus 異動. For consignment out they include
        // the in-period sale S01 as 銷貨; the period bounds drop K03, R02 and S02, which the
        // no-bounds case brings back.
        EXPECT_EQ(scratch(QStringLiteral("report1"), c.kind + QStringLiteral("異動"),
                          {"P01", "P02", "P05", "P06", "P07", "P08"}),
                  c.movements);
    }
    // Each kind keeps its own movement rows.
    EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("寄賣異動"), {"P06"}).size(), 1);
}

TEST_P(ConsignmentReportTest, PostingRecountsTheDocumentsOfThePeriodFromEveryCitingLine)
{
    const struct {
        const char *name;
        QString kind;
        QStringList lines; // number|item|item_q2|stock_num
    } cases[] = {
        {"consignment out: 12 sold spread 10 and 2, a sale after the period counted, K03 before it left",
         kOut,
         {"K01|A001|10|0", "K01|A001|2|-3", "K01|A002|4|0", "K02|A001|0|-6", "K03|A002|1|-2", "K04|A002|0|-1"}},
        {"consignment in: 4 bought after the period", kIn, {"T01|B001|4|6", "T01|0070|0|3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears earlier messages so lastText reflects this posting alone.
        script->clear();
        // Only the from-date is set, to May 1; the to-date is left as the window fills it.
        ConsignmentReturnStatisticsReport w(c.kind);
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        EXPECT_TRUE(w.postButton()->isEnabled());
        w.postButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("完成"));
        // For K01 A001 the 12 sold by S01 fill the first line up to its 10 and put 2 on the
        // second. stock_num becomes minus the unsold rest: 0, and -(5-2) = -3. Consignment in
        // stores it positive, 10-4 = 6 for B001. K03, dated April, keeps its seeded 1|-2.
        EXPECT_EQ(storedLines(c.kind), c.lines);
        EXPECT_EQ(w.rows(), nullptr); // the posting runs no query
    }
}

TEST_P(ConsignmentReportTest, AFailedPostingChangesNoLine)
{
    const QStringList before = storedLines(kOut);
    failUpdatesOf(QStringLiteral("K02")); // after K01's lines are written
    // Posting is called directly with a blank from-date, so K01 and K02 both fall in. The forced
    // failure on K02 must then undo K01's writes as well.
    const quelt::Result posted = quelt::postSoldQuantities(db(), kOut, period({{"date1", QString()}}));
    EXPECT_FALSE(posted.ok());
    EXPECT_EQ(storedLines(kOut), before);

    // The trigger is still in place, so the window's posting fails too. It shows the error caption
    // instead of 完成 and leaves the lines as they were.
    ConsignmentReturnStatisticsReport w(kOut);
    script->clear();
    w.postButton()->click();
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_NE(lastText(), QStringLiteral("完成"));
    EXPECT_EQ(storedLines(kOut), before);
}

TEST_P(ConsignmentReportTest, CountSheetsKeepTheRemainderAndTheirKindsRowsApart)
{
    // Party, item, colour, size, consigned, sold, returned, remainder and name, then the remainder
    // again under F04.
    const QStringList columns{"P01", "P02", "P06", "P07", "P03", "P04", "P05", "P08", "P09", "F04"};
    const struct {
        const char *name;
        QString kind;
        quelt::ReportInput input;
        QStringList rows;
    } cases[] = {
        {"consigned - sold - returned, a negative remainder kept",
         kOut,
         period(),
         {"C001|A001|紅|M|15|7|3|5|品A001|5", "C001|A002|||4|0|2|2|品A002|2", "C002|A001|||6|1|0|5|品A001|5",
          "C003|A002|||1|2|0|-1|品A002|-1"}},
        {"consignment in", kIn, period(), {"0012|0070|||3|0|0|3|品0070|3", "0012|B001|||10|0|1|9|品B001|9"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The remainder is consigned minus stored sold minus returns in the period: 15-7-3 = 5 for
        // C001 A001, and 1-2-0 = -1 for C003, kept negative rather than clipped. Consignment in
        // gives 10-0-1 = 9 for B001.
        const quelt::ReportResult result = run(quelt::consignmentCountDefinition(c.kind), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows(columns), c.rows);
    }
    // The consignment-out rows stay beside the consignment-in ones.
    EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("寄賣盤點"), {"P01"}).size(), 4);
    EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("託售盤點"), {"P01"}).size(), 2);
}

TEST_P(ConsignmentReportTest, EachNameShowsItsKind)
{
    const struct {
        const char *name, *caption, *title, *quantityTitle;
        int quantityColumn;
    } cases[] = {
        {"stocklist9", "寄賣未還", "寄賣未還統計", "已銷數量", 6},
        {"stocklist91", "託售未還", "託售未還統計", "已進數量", 6},
        {"stocklist9_2", "寄賣歸還統計", "客戶寄賣歸還統計", "銷貨數量", 4},
        {"stocklist91_2", "託售歸還統計", "廠商託售歸還統計", "已進數量", 4},
        {"stocklist9_3", "寄賣盤點表", "寄賣盤點表", "銷貨數量", 6},
        {"stocklist91_3", "託售盤點表", "託售盤點表", "進貨數量", 6},
    };
    // Adds 總倉 under company 別家, which the store combo lists ahead of this company's warehouses.
    exec(QStringLiteral("insert into store (comp, store_no) values ('別家', '總倉')"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Opens each window by its shell name without showing it. A placeholder instead of a
        // ReportWindow fails the cast and the test.
        std::unique_ptr<QWidget> window(quelt::createWindowOrPlaceholder(QLatin1String(c.name), nullptr, false));
        auto *w = dynamic_cast<ReportWindow *>(window.get());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->title()->text(), QString::fromUtf8(c.title));
        // The quantity column, at index 6 or 4, is titled sold, bought or purchased to suit the
        // kind and the report.
        EXPECT_EQ(w->grid()->gridColumn(c.quantityColumn).title, QString::fromUtf8(c.quantityTitle));
        // Every company's warehouses, blank to start.
        auto *store = static_cast<QComboBox *>(w->filterControl(QStringLiteral("store")));
        QStringList stores;
        for (int i = 0; i < store->count(); ++i)
            stores << store->itemText(i);
        EXPECT_EQ(stores.mid(0, 3), (QStringList{"總倉", "分倉", "總倉"})); // 別家's, then this company's
        EXPECT_EQ(store->currentText(), QString());
    }
}

TEST_P(ConsignmentReportTest, APartyPickerLeftWithoutAChoiceChangesNothing)
{
    const struct {
        const char *name;
        QString kind;
        const char *button;
        int row; // 0: the picker is left
        const char *partyType, *from, *to;
    } cases[] = {
        {"stocklist9", kOut, "cus1", 2, "C", "C002", "C002"},
        {"stocklist9", kOut, "cus2", 0, "C", "X1", "X2"},
        {"stocklist91_2", kIn, "cus1", 1, "S", "0012", "0012"},
        {"stocklist91_3", kIn, "cus1", 0, "S", "X1", "X2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.button);
        std::unique_ptr<QWidget> window(quelt::createWindowOrPlaceholder(QLatin1String(c.name), nullptr, false));
        auto *w = static_cast<ReportWindow *>(window.get());
        // Both bounds are filled first so a picker closed without a choice can be seen to keep X1
        // and X2.
        w->setFilterText(QStringLiteral("cus1"), QStringLiteral("X1"));
        w->setFilterText(QStringLiteral("cus2"), QStringLiteral("X2"));
        shcus_cus_no = QStringLiteral("C003"); // an earlier choice is never handed back
        QString opened;
        // Scripts the picker to choose the given row, or to close at 0. It also records the party
        // type the picker was opened with: C for consignment out, S for consignment in.
        qtest::pickParty(*script, c.row, &opened);
        w->browseButton(QLatin1String(c.button))->click();
        EXPECT_EQ(opened, QLatin1String(c.partyType));
        // A choice fills both bounds with the one party, whichever of the two buttons opened the
        // picker.
        EXPECT_EQ(w->filterText(QStringLiteral("cus1")), QLatin1String(c.from));
        EXPECT_EQ(w->filterText(QStringLiteral("cus2")), QLatin1String(c.to));
    }
}

TEST_P(ConsignmentReportTest, OpenTheDocumentInTheConsignmentEditorOfItsKind)
{
    grant("D05");
    const struct {
        QString kind;
        const char *last; // the last row's document
    } cases[] = {{kOut, "K04"}, {kIn, "T01"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // The editor opens as a child of this main window, which is where findChildWindow looks
        // for it.
        MainWindow form;
        form.resize(1280, 900);
        ConsignmentLinesReport w(c.kind);
        // A to-date before every document gives an empty row set, which leaves the open button
        // disabled.
        w.setFilterText(QStringLiteral("date2"), QStringLiteral("2024/01/01"));
        w.queryButton()->click();
        ASSERT_NE(w.rows(), nullptr);
        EXPECT_TRUE(w.rows()->isEmpty());
        EXPECT_FALSE(w.openDocumentButton()->isEnabled());

        w.setFilterText(QStringLiteral("date2"), QStringLiteral("2024/05/17"));
        w.queryButton()->click();
        ASSERT_TRUE(w.openDocumentButton()->isEnabled());
        // The last row is K04 for consignment out and T01 for consignment in.
        w.rows()->last();
        w.openDocumentButton()->click();
        // The document is handed over through the globals main_stock_type, main_stock_no and
        // main_u_prog, read here after the click.
        EXPECT_NE(form.findChildWindow(QStringLiteral("bstock")), nullptr);
        EXPECT_EQ(main_stock_type, c.kind);
        EXPECT_EQ(main_stock_no, QLatin1String(c.last));
        EXPECT_EQ(main_u_prog, QStringLiteral("D05"));

        // With the editor open it is brought forward, nothing asked or handed over.
        main_stock_type.clear();
        script->clear();
        w.rows()->first();
        w.openDocumentButton()->click();
        EXPECT_TRUE(script->messages().empty());
        EXPECT_TRUE(main_stock_type.isEmpty());
    }
}

TEST_P(ConsignmentReportTest, PrintsTheirLayoutsWithTheirDetails)
{
    {
        ConsignmentLinesReport w(kOut);
        // The default layout prints each line under its party, with its name, consigned, sold and
        // returned quantities.
        expectInOrder(queryAndPrint(w),
                      {"寄賣未還統計", "C001", "K03", "K01", "品A001", "10", "7", "3", "C002", "K02"});
        // A detail text of 1 switches to list9-1, which prints the citing sale S01 and return R01
        // beneath K01's lines.
        w.setFilterText(QStringLiteral("detail"), QStringLiteral("1"));
        EXPECT_EQ(w.currentLayout(), QStringLiteral("list9-1"));
        const QString text = queryAndPrint(w);
        expectInOrder(text, {"寄賣未還統計", "K01", "品A001", "S01", "R01", "K02"});
    }
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        ConsignmentReturnStatisticsReport w(kIn);
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        // A prtdetail of 1 or blank decides whether TR1's return appears under B001.
        w.setFilterText(QStringLiteral("prtdetail"), detail ? QStringLiteral("1") : QString());
        const QString text = queryAndPrint(w);
        expectInOrder(text, {"廠商託售歸還統計", "0070", "B001", "10"});
        EXPECT_EQ(text.contains(QStringLiteral("TR1")), detail);
    }
    ConsignmentCountReport w(kOut);
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    script->clear();
    // Any modal dialog is answered with 0. The check below shows the count query asks nothing, so
    // printing here comes only from the toolbar button.
    script->onModal([](QDialog &) { return 0; });
    w.queryButton()->click();
    EXPECT_TRUE(script->messages().empty()); // no print question
    w.toolbar()->printButton()->click();
    QString text;
    // The printed pages are joined line by line so expectInOrder can find 15 consigned, 5 left and
    // C003's -1 in sequence.
    for (const auto &page : w.report().document().pages)
        text += page.text() + u'\n';
    expectInOrder(text, {"寄賣盤點表", "C001", "品A001", "15", "5", "C003", "-1"});
}

TEST_P(ConsignmentReportTest, ExportTheirColumnsWithTheirTextRanges)
{
    const struct {
        const char *name;
        QStringList header;
        int itemColumn; // "0070" stays text only inside the text range
        bool itemAsText;
    } cases[] = {
        {"stocklist91",
         {"對象編號", "日期", "單號", "產品編號", "產品名稱", "託售數量", "已進數量", "歸還數量", "顏色", "尺寸"},
         4,
         true},
        {"stocklist91_2",
         {"對象編號", "產品編號", "產品名稱", "託售數量", "已進數量", "歸還數量", "顏色", "尺寸"},
         2,
         true},
        {"stocklist91_3",
         {"對象編號", "產品編號", "產品名稱", "顏色", "尺寸", "託售數量", "進貨數量", "歸還數量", "剩餘數量"},
         2,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(quelt::createWindowOrPlaceholder(QLatin1String(c.name), nullptr, false));
        auto *w = static_cast<ReportWindow *>(window.get());
        // From May on only T01's 0070 and B001 lines fall in, so the sheet holds a header and two
        // rows.
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        w->queryButton()->click();
        ASSERT_NE(w->rows(), nullptr);
        w->workbookButton()->click();
        qoffice::Sheet sheet;
        // The workbook written by the export is read back from its path, sheet Sheet1.
        ASSERT_TRUE(qoffice::readSheet(w->workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        ASSERT_EQ(sheet.rowCount(), 3);
        QStringList header;
        for (int col = 1; col <= sheet.columnCount; ++col)
            header << sheet.text(1, col);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(sheet.value(2, 1), QVariant(12.0)); // the party, outside the text range
        // Sheet columns count from 1, and the item column lies inside the text range, so 0070
        // keeps its leading zero.
        EXPECT_EQ(sheet.value(2, c.itemColumn), QVariant(QStringLiteral("0070")));

        w->csvButton()->click();
        const QList<QStringList> rows = csvRows(*w);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0].mid(0, c.header.size()), c.header);
        // CSV rows are 0-based lists, hence itemColumn - 1 for the same column.
        EXPECT_EQ(rows[1].value(c.itemColumn - 1), QStringLiteral("0070"));
    }
}

// Runs every test above once per database engine, which is why failUpdatesOf branches on
// GetParam().
QUELT_INSTANTIATE_ENGINES(ConsignmentReportTest);

} // namespace
