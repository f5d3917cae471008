// Saving and deleting: the cost rules, the line numbers and zero lines,
// payments, the consignment upkeep, renumbering on a clash, the refusals of
// the delete, and a save that fails half-way leaving nothing behind.

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <tuple>

#include "common/docdataset.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "documentfixture.h"
#include "documents/documentsession.h"
#include "ledger/vouchertransferwindow.h"
#include "shell/recordtoolbar.h"
#include "support/celltyping.h"
#include "support/forcedfailure.h"
#include "support/typing.h"

using Editor = TradeDocumentWindow;

// Fixture for the save and delete tests, built on DocumentTest; its only addition is a helper that
// makes and saves a purchase receipt through the editor rather than storing rows directly.
class SaveTest : public DocumentTest {
protected:
    /// A purchase receipt of `quantity` of A001 at `price`, saved through the editor.
    std::unique_ptr<Editor> receive(double quantity, const QString &price)
    {
        auto w = openEditor(QStringLiteral("進貨"));
        // The editor can open in a mode other than Add. Clicking add only then makes the receipt a
        // new document either way.
        if (w->mode() != Editor::Mode::Add)
            w->toolbar()->addButton()->click();
        w->header().fieldByName("stock_ip").setText(QStringLiteral("S001"));
        // Index 1 picks the product the assertions after this helper call A001.
        pickProducts(*w, {1});
        typeLine(*w, "item_q", QString::number(quantity));
        typeLine(*w, "item_p", price);
        // The window is returned still open on the saved receipt, so callers can edit it, save it
        // again or delete it.
        w->toolbar()->saveButton()->click();
        return w;
    }
};

TEST_P(SaveTest, MovingAverageCost)
{
    // Cost method "2" is the moving average, as the test's name and the numbers below show.
    main_cost_method = QStringLiteral("2");
    // Seeds a stored receipt of 100 at 10. The last argument, 1, is the direction that adds to
    // stock; the sales seeded in later tests pass -1 and leave stock negative.
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 100, 10, 1);
    // The product's cost is set to match the seeded receipt, so the average starts from 10.
    exec(QStringLiteral("update item set item_cost = 10 where item_no = 'A001'"));
    auto w = receive(50, QStringLiteral("13"));
    // (100 × 10 + 50 × 13) / 150 = 1650 / 150 = 11.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 11);
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 150);
    // Saving the same receipt again takes its saved 50 at 13 out first.
    w->lines().first();
    typeLine(*w, "item_memo", QStringLiteral("再存"));
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 11);
    // Deleting it takes it out of the average.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("確定要刪除嗎?"));
    // (1650 − 650) / (150 − 50) brings the average back to 10.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 10);
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 100);
}

TEST_P(SaveTest, MovingAverageNeverDividesByNothing)
{
    main_cost_method = QStringLiteral("2");
    // 30 sold with nothing on hand: a receipt of 0 net leaves the cost alone.
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 30, 100, -1);
    auto w = openEditor(QStringLiteral("進貨退回"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("S001"));
    pickProducts(*w, {1});
    typeLine(*w, "item_q", QStringLiteral("5"));
    w->toolbar()->saveButton()->click();
    // 10 is A001's cost before any save in these tests, the same value
    // FailureHalfWayLeavesTheDatabaseUnchanged expects untouched. The return leaves it alone
    // instead of averaging over stock that is not positive.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 10);
    // −30 from the sale and −5 from the purchase return.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), -35);
}

TEST_P(SaveTest, LastPriceCostAndItsDeletion)
{
    // Cost method "1" makes the latest purchase price the cost.
    main_cost_method = QStringLiteral("1");
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 10, 12, 1);
    auto w = receive(5, QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 15);
    // The deleted receipt's price does not stay as the cost: the latest
    // purchase that remains sets it.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // 12 comes from the seeded receipt that remains, not from the 15 of the receipt just deleted.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 12);
    // Only the seeded receipt is left among the purchase documents.
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '進貨'"), 1);
}

TEST_P(SaveTest, LastPriceDeletionWithoutOtherPurchaseKeepsTheCost)
{
    // Runs with whatever cost method the fixture sets. With no other purchase stored, deleting the
    // only receipt keeps 15 and does not reset the cost.
    auto w = receive(5, QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 15);
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 15);
    EXPECT_EQ(count("select count(*) from stock_item"), 0);
}

TEST_P(SaveTest, ForeignCurrencyPurchaseCostsInTheCompanysCurrency)
{
    auto w = openEditor(QStringLiteral("進貨"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("S001"));
    // stock_cash1 is the factor the expectations multiply by. A price of 2 costs 2 × 30 = 60 in
    // the company's currency.
    w->header().fieldByName("stock_cash1").setText(QStringLiteral("30"));
    pickProducts(*w, {1});
    typeLine(*w, "item_p", QStringLiteral("2"));
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 60);
    // The stored line's cost is in the company's currency too, not the typed 2.
    EXPECT_DOUBLE_EQ(scalar("select item_cost from stock_item").toDouble(), 60);
}

TEST_P(SaveTest, ZeroLinesAreRemovedAndLinesRenumbered)
{
    auto w = openEditor(QStringLiteral("銷貨"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
    // Three lines. The first gets quantity 2 and the second is removed through the button, so only
    // the first and third are left to store.
    pickProducts(*w, {1, 2, 3});
    qdb::Dataset &l = w->lines();
    l.first();
    typeLine(*w, "item_q", QStringLiteral("2"));
    l.next();
    w->removeLineButton()->click(); // quantity 0
    w->toolbar()->saveButton()->click();
    // The first save keeps the numbers the remaining lines had, 001 and 003. The save after it
    // closes the gap.
    EXPECT_EQ(column("select stock_sn from stock_item order by stock_sn"),
              (QStringList{QStringLiteral("001"), QStringLiteral("003")}));
    w->lines().first();
    typeLine(*w, "item_memo", QStringLiteral("x"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(column("select stock_sn from stock_item order by stock_sn"),
              (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
}

TEST_P(SaveTest, PaymentsRoundingToZeroAreDroppedAndOpenAmountFollows)
{
    auto w = openEditor(QStringLiteral("銷貨"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
    pickProducts(*w, {1});
    typeLine(*w, "item_q", QStringLiteral("10"));
    typeLine(*w, "item_p", QStringLiteral("105"));
    qdb::Dataset &p = w->payments();
    // 0.4 is the payment expected to round to zero and be dropped. The two others are kept.
    for (double amount : {100.0, 0.4, 50.0}) {
        p.append();
        p.fieldByName("stock_re").setValue(amount);
        p.post();
    }
    w->toolbar()->saveButton()->click();
    // The dropped row restarts the walk with the counter going on.
    EXPECT_EQ(column("select sn from acct_stock order by sn"),
              (QStringList{QStringLiteral("02"), QStringLiteral("03")}));
    // 100 + 50 = 150 received.
    EXPECT_DOUBLE_EQ(scalar("select stock_re1 from stock_m").toDouble(), 150);
    // 10 × 105 = 1050 sold, less 150 received, leaves 900 open.
    EXPECT_DOUBLE_EQ(scalar("select stock_ar from stock_m").toDouble(), 900);
    // A document with payments cannot be deleted.
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已有收款記錄不可刪除!"));
    EXPECT_EQ(count("select count(*) from stock_m"), 1);
}

TEST_P(SaveTest, DeleteRefusalsAndQuestions)
{
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
                  QStringLiteral("A001"), 2, 100, -1);
    // A description row for the sale. It is expected to go with the document once the deletion
    // goes through.
    exec(QStringLiteral("insert into stock_itemspec (comp, stock_type, stock_no, item_no) "
                        "values (?, '銷貨', 'R1130510001', 'A001')"),
         {kComp});
    auto w = openEditor(QStringLiteral("銷貨"));
    // Serial numbers refuse.
    exec(QStringLiteral("insert into stock_itemsn (comp, stock_type, stock_no, item_no) "
                        "values (?, '銷貨', 'R1130510001', 'A001')"),
         {kComp});
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("序號資料不為空無法刪除!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    exec(QStringLiteral("delete from stock_itemsn"));
    // No keeps it; a voucher asks a second time.
    exec(QStringLiteral("update stock_m set finc_no = 'F001'"));
    w->reload();
    // Clearing makes messages() count only this deletion's boxes.
    script->clear();
    script->answer(QMessageBox::Yes);
    // Yes answers the first confirmation and No the voucher question, so the sale must survive.
    script->answer(QMessageBox::No);
    w->toolbar()->deleteButton()->click();
    ASSERT_EQ(script->messages().size(), 2u);
    EXPECT_EQ(script->messages()[1].text, QStringLiteral("已經拋轉傳票確定刪除嗎?"));
    EXPECT_EQ(script->messages()[1].caption, QStringLiteral("刪除確認"));
    EXPECT_EQ(count("select count(*) from stock_m"), 1);
    // The sale of 2 still counts against stock.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), -2);
    // Yes twice deletes, the descriptions with it; stock comes back.
    script->answer(QMessageBox::Yes);
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(count("select count(*) from stock_item"), 0);
    EXPECT_EQ(count("select count(*) from stock_itemspec"), 0);
    // Deleting the sale of 2 brings stock from −2 back to 0.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 0);
    EXPECT_EQ(w->mode(), Editor::Mode::Add); // none left: a new one starts
}

TEST_P(SaveTest, DeletingShowsTheDocumentBeforeOrTheLatest)
{
    // Three sales with rising numbers on the same date.
    for (const char *n : {"R1130510001", "R1130511001", "R1130512001"})
        storeDocument(QStringLiteral("銷貨"), QString::fromUtf8(n), QStringLiteral("2024/05/10"),
                      QStringLiteral("A001"), 1, 100, -1);
    // main_stock_no makes the editor open on the middle sale.
    main_stock_no = QStringLiteral("R1130511001");
    auto w = openEditor(QStringLiteral("銷貨"));
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // After deleting the middle sale, the one numbered before it is shown.
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130510001"));
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // With no sale numbered before R1130510001, deleting it shows the latest remaining one
    // instead.
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130512001"));
}

TEST_P(SaveTest, ConsignmentLineFollowsTheSalesDrawnOnIt)
{
    // A consignment line of 10 with nothing drawn yet (item_q2 0) and stock_num −10.
    exec(
        QStringLiteral(
            "insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, item_sp, item_sp1, "
            "item_q, item_q2, stock_num, rec_type) values (?, '寄賣', 'B001', '001', 'A001', '', '', 10, 0, -10, 'S')"),
        {kComp});
    auto w = openEditor(QStringLiteral("銷貨"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
    pickProducts(*w, {1});
    typeLine(*w, "item_q", QStringLiteral("3"));
    // srec_type and srec_no tie the sale line to consignment B001, which is what makes the save
    // update that line.
    w->lines().edit();
    w->lines().fieldByName("srec_type").setValue(QStringLiteral("寄賣"));
    w->lines().fieldByName("srec_no").setValue(QStringLiteral("B001"));
    w->lines().post();
    w->toolbar()->saveButton()->click();
    // 3 is drawn, and stock_num goes from −10 to −10 + 3 = −7.
    EXPECT_DOUBLE_EQ(scalar("select item_q2 from stock_item where stock_no = 'B001'").toDouble(), 3);
    EXPECT_DOUBLE_EQ(scalar("select stock_num from stock_item where stock_no = 'B001'").toDouble(), -7);
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // Deleting the sale gives back what it drew: 0 drawn and −10.
    EXPECT_DOUBLE_EQ(scalar("select item_q2 from stock_item where stock_no = 'B001'").toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar("select stock_num from stock_item where stock_no = 'B001'").toDouble(), -10);
}

TEST_P(SaveTest, PurchaseCitingASaleGivesTheSaleItsCost)
{
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
                  QStringLiteral("A001"), 2, 100, -1);
    auto w = openEditor(QStringLiteral("進貨"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("S001"));
    w->header().fieldByName("stock_cash1").setText(QStringLiteral("30"));
    pickProducts(*w, {1});
    typeLine(*w, "item_p", QStringLiteral("2"));
    w->lines().edit();
    // The purchase line cites the stored sale, so saving the purchase writes a cost onto the
    // sale's line.
    w->lines().fieldByName("srec_type").setValue(QStringLiteral("銷貨"));
    w->lines().fieldByName("srec_no").setValue(QStringLiteral("R1130510001"));
    w->lines().post();
    w->toolbar()->saveButton()->click();
    // In the company's currency, as every cost is kept.
    EXPECT_DOUBLE_EQ(scalar("select item_cost from stock_item where stock_type = '銷貨'").toDouble(), 60);
}

TEST_P(SaveTest, NumberTakenMeanwhileIsRenumbered)
{
    auto w = openEditor(QStringLiteral("銷貨"));
    // The editor proposes the next free number when it opens, based on the fixture's date. Nothing
    // has been stored yet.
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517001"));
    // Another client saves that number first.
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130517001"), QStringLiteral("2024/05/17"),
                  QStringLiteral("A002"), 1, 50, -1);
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
    pickProducts(*w, {1});
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("單號重複自動續編!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("警告"));
    // The number taken meanwhile is passed over for the next serial, 002, and the window shows it.
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517002"));
    EXPECT_EQ(column("select item_no from stock_item where stock_no = 'R1130517002'"),
              QStringList{QStringLiteral("A001")});
    // The document stored first keeps its number and its line.
    EXPECT_EQ(column("select item_no from stock_item where stock_no = 'R1130517001'"),
              QStringList{QStringLiteral("A002")});
}

TEST_P(SaveTest, TwoEditorsSavingOneNewNumberBothKeepTheirDocuments)
{
    auto first = openEditor(QStringLiteral("銷貨"));
    // Both editors open before either has saved, so both propose 001.
    auto second = openEditor(QStringLiteral("銷貨"));
    for (Editor *w : {first.get(), second.get()}) {
        EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517001"));
        w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
    }
    pickProducts(*first, {1});
    pickProducts(*second, {2});
    first->toolbar()->saveButton()->click();
    // The second save finds 001 taken and goes on to 002 instead of overwriting the first
    // document.
    second->toolbar()->saveButton()->click();
    EXPECT_EQ(second->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517002"));
    // Ordered by number: A001 on 001 from the first editor, A002 on 002 from the second.
    EXPECT_EQ(column("select item_no from stock_item order by stock_no"),
              (QStringList{QStringLiteral("A001"), QStringLiteral("A002")}));
}

TEST_P(SaveTest, FailureHalfWayLeavesTheDatabaseUnchanged)
{
    main_cost_method = QStringLiteral("1");
    auto w = openEditor(QStringLiteral("進貨"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("S001"));
    pickProducts(*w, {1});
    typeLine(*w, "item_p", QStringLiteral("77"));
    // Writes to stock_m now fail. The lines and cost are written in the same save, so they must be
    // undone with it.
    qtest::refuseWrites(db(), QStringLiteral("stock_m"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("forced failure"))) << script->lastText().toStdString();
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(count("select count(*) from stock_item"), 0);
    // The last-price method would have set 77 had any of the save stayed.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 10);
    // The window keeps what was typed, and saves once the fault is gone.
    EXPECT_EQ(w->mode(), Editor::Mode::Add);
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->lines().fieldByName("item_p").asDouble(), 77);
    // Writes to stock_m are allowed again, and the retry stores the line and sets the cost from
    // the typed 77.
    qtest::acceptWrites(db(), QStringLiteral("stock_m"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count("select count(*) from stock_item"), 1);
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 77);
}

TEST_P(SaveTest, FailureAfterTheWritesOfASavedDocumentRollsBack)
{
    auto w = receive(5, QStringLiteral("15"));
    // The hook refuses only after the writes, so the rollback must also undo the update of a
    // document that was already stored.
    w->session().afterWrite = [] { return quelt::Result::refused(QStringLiteral("forced failure")); };
    w->lines().first();
    typeLine(*w, "item_q", QStringLiteral("9"));
    typeLine(*w, "item_p", QStringLiteral("20"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("forced failure"));
    // 5 and 15 are what the first save stored, untouched by the refused one.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 5);
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 15);
    // The window keeps the 9 that was typed even though the database kept 5.
    EXPECT_DOUBLE_EQ(w->lines().fieldByName("item_q").asDouble(), 9);
    // With the hook cleared, the same save replaces the 5 at 15 with 9 at 20.
    w->session().afterWrite = nullptr;
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 9);
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 20);
}

// Instantiates SaveTest's parameterised cases. googletest links instantiations to TEST_P
// regardless of their order, so the tests defined below it in the file are covered as well.
QUELT_INSTANTIATE_ENGINES(SaveTest);

// ---------------------------------------------------------------- the line grid after a save

namespace {

// What a shown window puts on the screen: its backing store once it painted.
QImage screenOf(QWidget &window)
{
    QCoreApplication::processEvents();
    // A second pass handles events posted while the first pass ran, such as a repaint, before the
    // window is grabbed.
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

} // namespace

// After a save the line grid shows the saved lines, refreshed once and only
// by what changed: a save showing what it wrote lays nothing out afresh, a
// save that read its lines again (a line of quantity 0 removed) once. The
// current line is the first, as the save shows the document again; the
// column the user was in stays. The screen then is what a fresh layout of
// the same lines shows: no line of before is left on it (a purchase line's
// cost, set by the save from the typed price, is on it).
TEST_P(SaveTest, TheLineGridShowsTheSavedLinesOnceAfterTheSave)
{
    // Each case builds a stored document, types one cell, saves, and states what the save must
    // leave in the database and in the grid.
    struct Case {
        const char *name, *kind, *party;
        int lines;     // stored through the editor before the user's turn
        int typedLine; // 0-based line the user types on
        const char *field, *typed;
        bool farDown;     // the grid scrolled to reach the line
        int storedAfter;  // lines stored by the save
        int freshLayouts; // of the line grid during the save
    } cases[] = {{"a price typed on a purchase line", "進貨", "S001", 3, 1, "item_p", "33", false, 3, 0},
                 {"a quantity typed far down a stored sale", "銷貨", "C002", 30, 24, "item_q", "5", true, 30, 0},
                 {"a line set to 0 and removed", "銷貨", "C002", 3, 1, "item_q", "0", false, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied, so each case starts with no documents and with the same first
        // number.
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from stock_m"));
        auto w = openEditor(QString::fromUtf8(c.kind));
        if (w->mode() != Editor::Mode::Add)
            w->toolbar()->addButton()->click();
        w->header().fieldByName("stock_ip").setText(QString::fromUtf8(c.party));
        for (int i = 0; i < c.lines; ++i)
            ASSERT_TRUE(w->addLine(QStringLiteral("A00%1").arg(i % 3 + 1)));
        w->toolbar()->saveButton()->click();
        // The document must be stored before the typing below, so the next save is a save of a
        // stored document.
        ASSERT_EQ(count("select count(*) from stock_item"), c.lines) << script->lastText().toStdString();

        qui::DBGrid *grid = qtest::focusGridOf(*w, w->lineGrid());
        // FirstKey opens the cell by typing into it, and Tab then leaves the cell, moving to the
        // next column.
        ASSERT_TRUE(qtest::typeIntoCell(grid, c.typedLine, c.field, QString::fromUtf8(c.typed),
                                        qtest::CellOpening::FirstKey, Qt::Key_Tab));
        // The column after the Tab is the one the save must leave current.
        const int column = grid->currentIndex().column();
        EXPECT_EQ(grid->verticalScrollBar()->value() > 0, c.farDown);
        // Painting first flushes pending events, so no reset from before the save is counted.
        screenOf(*w);
        int freshLayouts = 0;
        // A model reset is what this test counts as laying the grid out afresh.
        const QMetaObject::Connection counting = QObject::connect(
            grid->model(), &QAbstractItemModel::modelAboutToBeReset, [&freshLayouts] { ++freshLayouts; });
        // A real mouse click goes through the same event path as a user's click.
        QTest::mouseClick(w->toolbar()->saveButton(), Qt::LeftButton);
        QObject::disconnect(counting);
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        // Showing the written values must not reset the model. The case that removes a line
        // rereads the lines, so it expects exactly 1.
        EXPECT_EQ(freshLayouts, c.freshLayouts);

        const std::vector<QVariantList> stored = db().rows(
            QStringLiteral("select stock_sn, item_no, item_q, item_p, item_cost from stock_item order by stock_sn"));
        // The removed line is gone from the database and from the grid's rows alike.
        ASSERT_EQ(int(stored.size()), c.storedAfter);
        ASSERT_EQ(grid->verticalHeader()->count(), c.storedAfter);
        auto shownText = [grid](int row, const char *field) {
            return grid->model()->index(row, qtest::gridColumnOf(grid, field)).data().toString();
        };
        for (int row = 0; row < c.storedAfter; ++row) {
            SCOPED_TRACE(row);
            const QVariantList &line = stored[size_t(row)];
            EXPECT_EQ(shownText(row, "stock_sn"), line.value(0).toString());
            EXPECT_EQ(shownText(row, "item_no"), line.value(1).toString());
            // Indexes 2 to 4 of each row hold item_q, item_p and item_cost, in the select's order.
            int value = 2;
            for (const char *number : {"item_q", "item_p", "item_cost"})
                EXPECT_DOUBLE_EQ(shownText(row, number).toDouble(), line.value(value++).toDouble()) << number;
        }
        EXPECT_EQ(grid->currentIndex().row(), 0);
        // recNo counts from 1, so grid row 0 is record 1.
        EXPECT_EQ(w->lines().recNo(), 1);
        EXPECT_EQ(grid->currentIndex().column(), column);
        // Showing the first line again scrolls back to the top, even in the far-down case.
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);

        const QImage shown = screenOf(*w);
        // refresh may lay out column widths afresh. Restoring them keeps the images comparable, so
        // only stale cell contents could tell the images apart.
        std::vector<int> widths;
        for (int i = 0; i < grid->gridColumnCount(); ++i)
            widths.push_back(grid->columnWidth(i));
        grid->refresh();
        for (int i = 0; i < grid->gridColumnCount(); ++i)
            grid->setColumnWidth(i, widths[size_t(i)]);
        EXPECT_TRUE(shown == screenOf(*w)) << "the line grid kept lines of before the save";
    }
}

// ---------------------------------------------------------------- another clerk's save meanwhile

// Clerk A's window shows a stored document of 3 at 525; clerk B, through
// the document session on a connection of its own, saves 4 in its place; A
// types a new address with the keys and clicks 存檔. A is told that another
// clerk changed the document, nothing of A is stored, and A's window shows
// B's line and totals. A types the address again and 6 in the quantity cell
// and clicks 存檔: stored are A's address and line, and a header that adds
// up to them, as A's window shows.
TEST_P(SaveTest, ASaveOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    // A second connection, so clerk B's save is a separate client's write and not one inside A's
    // session.
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    const QString address = QStringLiteral("No. 8, Taichung");
    struct Case {
        const char *kind, *party;
    } cases[] = {{"銷貨", "C002"}, {"進貨", "S001"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Both kinds go through the same steps: a stored document of 3 at 525.
        auto w = openEditor(QString::fromUtf8(c.kind));
        if (w->mode() != Editor::Mode::Add)
            w->toolbar()->addButton()->click();
        w->header().fieldByName("stock_ip").setText(QString::fromUtf8(c.party));
        ASSERT_TRUE(w->addLine(QStringLiteral("A001")));
        typeLine(*w, "item_q", QStringLiteral("3"));
        typeLine(*w, "item_p", QStringLiteral("525"));
        w->toolbar()->saveButton()->click();
        const QString number = w->header().fieldByName("stock_no").asString();
        const QVariantList key{kComp, w->kind().word, number};
        ASSERT_EQ(count("select count(*) from stock_item where comp = ? and stock_type = ? and stock_no = ?", key), 1)
            << script->lastText().toStdString();
        // 3 × 525 = 1575 open.
        ASSERT_DOUBLE_EQ(w->header().fieldByName("stock_ar").asDouble(), 1575);

        quelt::DocumentSession clerkB(*other, w->kind());
        ASSERT_TRUE(clerkB.openNumber(number));
        quelt::LineValues line = quelt::readLine(clerkB.lines());
        // typeQuantity applies the line rules to the typed 4 as the grid would, for a total of 4 ×
        // 525 = 2100.
        quelt::typeQuantity(line, clerkB.lineRules(), QStringLiteral("4"));
        ASSERT_TRUE(clerkB.lines().edit());
        ASSERT_TRUE(quelt::writeLine(clerkB.lines(), line));
        ASSERT_TRUE(clerkB.lines().post());
        ASSERT_TRUE(clerkB.save().result);

        auto *addressEdit = w->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
        ASSERT_NE(addressEdit, nullptr);
        w->resize(1200, 700);
        w->show();
        // Key events reach the address field only once the window is shown and active.
        QApplication::setActiveWindow(w.get());
        // Ctrl+A selects the old text so the typed address replaces it, and Tab leaves the field
        // so the text is taken.
        const auto typeAddress = [&] {
            addressEdit->setFocus();
            QTest::keyClick(addressEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(addressEdit, address);
            QTest::keyClick(addressEdit, Qt::Key_Tab);
        };
        // Column 0 is the address and columns 1 to 3 are the figures checked against the window.
        const auto stored = [&] {
            return db().rows(QStringLiteral("select stock_add, stock_sum, stock_total, stock_ar from stock_m "
                                            "where comp = ? and stock_type = ? and stock_no = ?"),
                             key);
        };
        const auto storedLines = [&] {
            return db().rows(QStringLiteral("select item_q, item_s from stock_item where comp = ? and stock_type = ? "
                                            "and stock_no = ?"),
                             key);
        };
        const auto expectShownAsStored = [&] {
            const std::vector<QVariantList> header = stored();
            const std::vector<QVariantList> lines = storedLines();
            ASSERT_EQ(header.size(), 1u);
            ASSERT_EQ(lines.size(), 1u);
            // Displayed numbers carry thousands separators, e.g. "2,100", which are removed before
            // parsing.
            const auto shown = [](const QString &text) { return QString(text).remove(QLatin1Char(',')).toDouble(); };
            qui::DBGrid *grid = w->lineGrid();
            ASSERT_EQ(grid->model()->rowCount(), 1);
            int column = 0;
            for (const char *field : {"item_q", "item_s"})
                EXPECT_DOUBLE_EQ(shown(grid->model()->index(0, qtest::gridColumnOf(grid, field)).data().toString()),
                                 lines[0].value(column++).toDouble())
                    << field;
            // The header figures start at column 1, because column 0 is stock_add.
            column = 1;
            for (const char *edit : {"netEdit", "totalEdit", "openAmountEdit"})
                EXPECT_DOUBLE_EQ(shown(w->findChild<QLineEdit *>(QString::fromLatin1(edit))->text()),
                                 header[0].value(column++).toDouble())
                    << edit;
            EXPECT_EQ(addressEdit->text(), header[0].value(0).toString());
        };

        typeAddress();
        script->clear();
        QTest::mouseClick(w->toolbar()->saveButton(), Qt::LeftButton);
        EXPECT_EQ(script->lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        std::vector<QVariantList> header = stored();
        ASSERT_EQ(header.size(), 1u);
        // A's address was not stored, so the field stays empty in the database.
        EXPECT_EQ(header[0].value(0).toString(), QString());
        // B's total, 2100, stays in place and is not overwritten by A's 1575.
        EXPECT_DOUBLE_EQ(header[0].value(2).toDouble(), 2100);
        EXPECT_DOUBLE_EQ(storedLines().at(0).value(0).toDouble(), 4);
        // After the refusal, A's window shows B's line and totals.
        expectShownAsStored();

        // The refusal dropped what A typed, so the address is typed again and the line set to 6.
        typeAddress();
        w->lines().first();
        ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), "item_q", QStringLiteral("6")));
        script->clear();
        QTest::mouseClick(w->toolbar()->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        header = stored();
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].value(0).toString(), address);
        EXPECT_DOUBLE_EQ(storedLines().at(0).value(0).toDouble(), 6);
        // 6 × 525 = 3150 for the sum, the total and the open amount alike.
        EXPECT_DOUBLE_EQ(header[0].value(1).toDouble(), 3150);
        EXPECT_DOUBLE_EQ(header[0].value(2).toDouble(), 3150);
        EXPECT_DOUBLE_EQ(header[0].value(3).toDouble(), 3150);
        expectShownAsStored();
    }
}

// ---------------------------------------------------------------- the voucher transfer meanwhile

// A clerk's sale is open in 銷貨單 when the voucher transfer (傳票轉入, 載入
// and 拋轉 clicked) writes its voucher number into the sale's header. The
// sale window neither edits that number nor works a figure from it: the
// address typed next with the keys and 存檔 clicked are saved, the voucher
// number stays as the transfer stored it, beside the voucher it wrote, and
// the window shows it.
TEST_P(SaveTest, AVoucherTransferMeanwhileIsNoChangeOfTheSaleShown)
{
    // The accounts and rules a sale is booked by.
    for (const auto &[code, side, account, name] :
         {std::tuple{"0001", "D", "1142", "應收帳款"}, std::tuple{"0002", "C", "4111", "銷貨收入"},
          std::tuple{"0003", "C", "2204", "銷項稅額"}}) {
        // One booking rule for each account, giving its side and account number.
        exec(QStringLiteral("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc07c) "
                            "values (?, 'D1', ?, 'D1名', ?, ?, ?)"),
             {kComp, QString::fromUtf8(account), QString::fromUtf8(side), QString::fromUtf8(name),
              QString::fromUtf8(code)});
        // The account levels come from its digits. For "1142" they are "1", "11" and "1142".
        exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_exty, acct_side, "
                            "acct_stop, acct_rep) values (?, ?, ?, ?, ?, ?, '固定費用', '借', '否', '否')"),
             {kComp, QString::fromUtf8(account).left(1), QString::fromUtf8(account).left(2), QString::fromUtf8(account),
              QString::fromUtf8(account), QString::fromUtf8(name)});
    }
    auto w = openEditor(QStringLiteral("銷貨"));
    if (w->mode() != Editor::Mode::Add)
        w->toolbar()->addButton()->click();
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
    ASSERT_TRUE(w->addLine(QStringLiteral("A001")));
    typeLine(*w, "item_q", QStringLiteral("3"));
    typeLine(*w, "item_p", QStringLiteral("525"));
    w->toolbar()->saveButton()->click();
    const QString number = w->header().fieldByName("stock_no").asString();
    // The key of the sale in stock_m, used by the lookups below.
    const QVariantList key{kComp, QStringLiteral("銷貨"), number};
    const auto storedVoucher = [&] {
        return db().scalar(QStringLiteral("select finc_no from stock_m where comp = ? and stock_type = ? and "
                                          "stock_no = ?"),
                           key);
    };
    // The sale has no voucher until the transfer writes one.
    ASSERT_EQ(storedVoucher().toString(), QString()) << script->lastText().toStdString();
    w->resize(1200, 700);
    w->show();

    VoucherTransferWindow transfer;
    transfer.show();
    QApplication::setActiveWindow(&transfer);
    // Loading lists the documents to transfer, and the cursor is put on this sale before transfer
    // is clicked.
    QTest::mouseClick(transfer.loadButton(), Qt::LeftButton);
    ASSERT_TRUE(transfer.documents().locate(QStringLiteral("stock_no"), {number})) << script->lastText().toStdString();
    script->clear();
    QTest::mouseClick(transfer.transferButton(), Qt::LeftButton);
    ASSERT_EQ(script->lastText(), QStringLiteral("拋轉完畢!"));
    const QString voucher = storedVoucher().toString();
    ASSERT_FALSE(voucher.isEmpty());
    // Each voucher line is formatted as "account debit credit". QString::arg on a double prints
    // 1575 and 0 without decimals.
    const auto voucherLines = [&] {
        QStringList lines;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select find_acc, find_dec, find_cre from fincd where comp = ? and find_no = ? "
                                      "order by find_sn"),
                       {kComp, voucher}))
            lines << QStringLiteral("%1 %2 %3")
                         .arg(row.value(0).toString())
                         .arg(row.value(1).toDouble())
                         .arg(row.value(2).toDouble());
        return lines;
    };
    const QStringList booked = voucherLines();
    // A debit of 1575 on receivables and a credit of 1575 on sales. No line is expected for 2204.
    EXPECT_EQ(booked, (QStringList{QStringLiteral("1142 1575 0"), QStringLiteral("4111 0 1575")}));
    transfer.close();

    // Back in the sale: a new address typed and 存檔 clicked.
    const QString address = QStringLiteral("No. 8, Taichung");
    auto *addressEdit = w->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
    ASSERT_NE(addressEdit, nullptr);
    // The sale window was open on the sale the whole time, with the voucher number written behind
    // it.
    QApplication::setActiveWindow(w.get());
    addressEdit->setFocus();
    QTest::keyClick(addressEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(addressEdit, address);
    QTest::keyClick(addressEdit, Qt::Key_Tab);
    script->clear();
    QTest::mouseClick(w->toolbar()->saveButton(), Qt::LeftButton);
    // No message: the transfer's change is not treated as another clerk changing the sale.
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_add from stock_m where comp = ? and stock_type = ? and "
                                         "stock_no = ?"),
                          key)
                  .toString(),
              address);
    // The sale's save leaves the number the transfer wrote, and the voucher lines stay as booked.
    EXPECT_EQ(storedVoucher().toString(), voucher);
    EXPECT_EQ(voucherLines(), booked);
    EXPECT_EQ(w->header().fieldByName("finc_no").asString(), voucher);
    EXPECT_EQ(addressEdit->text(), address);
}

// ---------------------------------------------------------------- what is still typed

// The toolbar's buttons take no focus, so the field the clerk typed into
// keeps it through a click on 存檔 and through Alt+S: the save takes what is
// still typed, in a header field or in a line's open cell, as leaving it
// would, and a text the field refuses stops the save.
TEST_P(SaveTest, TheSaveTakesWhatIsStillTypedInAFieldOrACell)
{
    const auto stored = [this](const QString &number) {
        return db().rows(
            QStringLiteral(
                "select stock_add, stock_total from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
            {kComp, QStringLiteral("銷貨"), number});
    };
    const auto storedQuantity = [this](const QString &number) {
        return scalar(
            QStringLiteral("select item_q from stock_item where comp = ? and stock_type = ? and stock_no = ?"),
            {kComp, QStringLiteral("銷貨"), number});
    };
    // Each pass runs the whole sequence once by clicking 存檔 and once by Alt+S.
    for (const bool altS : {false, true}) {
        SCOPED_TRACE(altS ? "Alt+S" : "a click on 存檔");
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from stock_m"));
        auto w = openEditor(QStringLiteral("銷貨"));
        if (w->mode() != Editor::Mode::Add)
            w->toolbar()->addButton()->click();
        w->header().fieldByName("stock_ip").setText(QStringLiteral("C002"));
        ASSERT_TRUE(w->addLine(QStringLiteral("A001")));
        typeLine(*w, "item_q", QStringLiteral("3"));
        typeLine(*w, "item_p", QStringLiteral("525"));
        w->resize(1200, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        auto *addressEdit = w->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
        auto *rateEdit = w->findChild<QLineEdit *>(QStringLiteral("rateEdit"));
        ASSERT_NE(addressEdit, nullptr);
        ASSERT_NE(rateEdit, nullptr);
        // No Tab follows, so the text stays in the field that has focus and the save must take it
        // from there.
        const auto typeInto = [](QLineEdit *edit, const QString &text) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
        };
        const auto pressSave = [&] {
            script->clear();
            // Alt+S is sent to the focused field, so the shortcut is pressed without focus leaving
            // that field.
            if (altS)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            else
                QTest::mouseClick(w->toolbar()->saveButton(), Qt::LeftButton);
        };

        // A new sale, its address still in the field.
        typeInto(addressEdit, QStringLiteral("No. 1, Tainan"));
        // Focus is checked so the save really happens with the address still in its field.
        ASSERT_EQ(QApplication::focusWidget(), addressEdit);
        pressSave();
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        const QString number = w->header().fieldByName("stock_no").asString();
        std::vector<QVariantList> header = stored(number);
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].value(0).toString(), QStringLiteral("No. 1, Tainan"));
        EXPECT_EQ(addressEdit->text(), QStringLiteral("No. 1, Tainan"));

        // The stored sale, a new address still in the field.
        typeInto(addressEdit, QStringLiteral("No. 2, Hsinchu"));
        pressSave();
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        header = stored(number);
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].value(0).toString(), QStringLiteral("No. 2, Hsinchu"));
        EXPECT_EQ(addressEdit->text(), QStringLiteral("No. 2, Hsinchu"));

        // A quantity still in the line's cell editor, the address typed
        // and left before it.
        typeInto(addressEdit, QStringLiteral("No. 3, Taitung"));
        // Tab leaves the address field, so only the quantity is still open during this save.
        QTest::keyClick(addressEdit, Qt::Key_Tab);
        qui::DBGrid *grid = w->lineGrid();
        grid->setFocus();
        ASSERT_TRUE(
            qtest::typeIntoCell(grid, 0, "item_q", QStringLiteral("6"), qtest::CellOpening::FirstKey, Qt::Key_unknown));
        ASSERT_TRUE(qtest::cellEditorOpen(grid));
        pressSave();
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        EXPECT_DOUBLE_EQ(storedQuantity(number).toDouble(), 6);
        header = stored(number);
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].value(0).toString(), QStringLiteral("No. 3, Taitung"));
        // 6 × 525 = 3150, taken from the open cell.
        EXPECT_DOUBLE_EQ(header[0].value(1).toDouble(), 3150);
        EXPECT_FALSE(qtest::cellEditorOpen(grid));

        // A rate or a quantity the field refuses, the address typed and left
        // before it: told, and nothing saved.
        typeInto(addressEdit, QStringLiteral("No. 4, Keelung"));
        QTest::keyClick(addressEdit, Qt::Key_Tab);
        // A rate of 0 is typed and left in the field, so the save meets the refusal while taking
        // the field.
        typeInto(rateEdit, QStringLiteral("0"));
        ASSERT_EQ(QApplication::focusWidget(), rateEdit);
        pressSave();
        EXPECT_EQ(script->lastText(), QStringLiteral("匯率必須大於0!"));
        header = stored(number);
        ASSERT_EQ(header.size(), 1u);
        // The address No. 4 was left in its field before the refused save, yet nothing of it is
        // stored.
        EXPECT_EQ(header[0].value(0).toString(), QStringLiteral("No. 3, Taitung"));
        // The header stays in editing, so the clerk can correct the value and save again.
        EXPECT_TRUE(w->session().headerEditing());
        grid->setFocus();
        // A quantity of −2 is typed and left open in the cell, the refused case for a line.
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "item_q", QStringLiteral("-2"), qtest::CellOpening::FirstKey,
                                        Qt::Key_unknown));
        pressSave();
        EXPECT_EQ(script->lastText(), QStringLiteral("數量不可以小於0!"));
        EXPECT_EQ(stored(number).at(0).value(0).toString(), QStringLiteral("No. 3, Taitung"));
        // The stored quantity is still the 6 of the last good save.
        EXPECT_DOUBLE_EQ(storedQuantity(number).toDouble(), 6);
        EXPECT_TRUE(w->session().headerEditing());
    }
}
