// The dataset grid: rows and current record in step, multi-select by plain
// clicks, the painting hook, the wheel moving one record, Enter moving to
// the next column, and editing with a pick list.

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "support/testdb.h"

namespace {

struct Items {
    qdb::Dataset ds;
    explicit Items(int n)
    {
        ds.defineField(QStringLiteral("item_no"), qdb::FieldType::String, 10);
        ds.defineField(QStringLiteral("item_q"), qdb::FieldType::Float);
        ds.defineField(QStringLiteral("item_sp"), qdb::FieldType::String, 10);
        ds.createDataset();
        ds.fieldByName(QStringLiteral("item_q")).setDisplayFormat(QStringLiteral("#,##0.00"));
        for (int i = 1; i <= n; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("P%1").arg(i));
            ds.fieldByName(QStringLiteral("item_q")).setValue(i * 1000.5);
            ds.post();
        }
        ds.first();
    }
};

void click(qui::DBGrid &grid, int row, int column)
{
    const QPoint at = grid.visualRect(grid.model()->index(row, column)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
}

void wheel(qui::DBGrid &grid, int delta)
{
    const QPointF at(10, 10);
    QWheelEvent e(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &e);
}

struct Shown {
    qui::DBGrid grid;
    explicit Shown(qdb::Dataset &ds)
    {
        grid.resize(400, 300);
        grid.setColumns({{QStringLiteral("item_no"), QStringLiteral("產品編號"), 80},
                         {QStringLiteral("item_q"), QStringLiteral("數量"), 80},
                         {QStringLiteral("item_sp"), QStringLiteral("顏色"), 80}});
        grid.setDataset(&ds);
        grid.show();
    }
};

} // namespace

TEST(DBGrid, ShowsRowsAndFollowsTheRecord)
{
    Items it(3);
    Shown s(it.ds);
    EXPECT_EQ(s.grid.model()->rowCount(), 3);
    EXPECT_EQ(s.grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("數量"));
    EXPECT_EQ(s.grid.model()->index(2, 1).data().toString(), QStringLiteral("3,001.50"));
    it.ds.last();
    EXPECT_EQ(s.grid.currentIndex().row(), 2);
    click(s.grid, 1, 0);
    EXPECT_EQ(it.ds.recNo(), 2);
}

TEST(DBGrid, PlainClickTogglesRowsInMultiSelect)
{
    Items it(4);
    Shown s(it.ds);
    s.grid.setMultiSelect(true);
    click(s.grid, 1, 0);
    click(s.grid, 3, 0);
    EXPECT_EQ(s.grid.selectedCount(), 2);
    EXPECT_TRUE(s.grid.isRowSelected(2));
    click(s.grid, 1, 0); // again: off
    EXPECT_FALSE(s.grid.isRowSelected(2));
    const auto marks = s.grid.selectedBookmarks();
    ASSERT_EQ(marks.size(), 1);
    ASSERT_TRUE(it.ds.gotoBookmark(marks.first()));
    EXPECT_EQ(it.ds.fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P4"));
    // Bookmarks survive a re-sort.
    it.ds.setSort(QStringLiteral("item_no desc"));
    EXPECT_EQ(s.grid.selectedCount(), 1);
    EXPECT_TRUE(s.grid.isRowSelected(1));
}

TEST(DBGrid, PaintingHookSeesEachCell)
{
    Items it(2);
    Shown s(it.ds);
    std::vector<std::pair<int, bool>> seen;
    s.grid.onDrawColumnCell = [&](qui::CellPaint &c) {
        if (c.column == 0)
            seen.emplace_back(c.recNo, c.currentRow);
    };
    s.grid.grab(); // paints
    ASSERT_FALSE(seen.empty());
    for (auto [rec, current] : seen)
        EXPECT_EQ(current, rec == 1);
}

TEST(DBGrid, WheelMovesOneRecord)
{
    Items it(5);
    Shown s(it.ds);
    s.grid.setWheelMovesRecord(true);
    wheel(s.grid, -360); // a big turn is still one record
    EXPECT_EQ(it.ds.recNo(), 2);
    wheel(s.grid, 120);
    EXPECT_EQ(it.ds.recNo(), 1);
    it.ds.last();
    wheel(s.grid, -120); // at the end nothing moves
    EXPECT_EQ(it.ds.recNo(), 5);
}

TEST(DBGrid, EnterMovesToTheNextColumn)
{
    Items it(2);
    Shown s(it.ds);
    s.grid.setReadOnly(true);
    s.grid.setEnterMovesColumn(true);
    s.grid.setSelectedColumn(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&s.grid, &enter);
    EXPECT_EQ(s.grid.selectedColumn(), 1);
    QApplication::sendEvent(&s.grid, &enter);
    QApplication::sendEvent(&s.grid, &enter); // past the last: next record
    EXPECT_EQ(s.grid.selectedColumn(), 0);
    EXPECT_EQ(it.ds.recNo(), 2);
}

TEST(DBGrid, EditingWritesTheFieldAndPickListsOffered)
{
    Items it(2);
    Shown s(it.ds);
    s.grid.column(2).pickList = {QStringLiteral("紅"), QStringLiteral("藍")};
    const QModelIndex cell = s.grid.model()->index(1, 2);
    EXPECT_TRUE(s.grid.model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(s.grid.model()->setData(cell, QStringLiteral("藍"), Qt::EditRole));
    EXPECT_EQ(it.ds.recNo(), 2);
    EXPECT_EQ(it.ds.fieldByName(QStringLiteral("item_sp")).asString(), QStringLiteral("藍"));
    s.grid.setReadOnly(true);
    EXPECT_FALSE(s.grid.model()->flags(cell) & Qt::ItemIsEditable);

    int buttonColumn = -1;
    s.grid.setReadOnly(false);
    s.grid.column(0).button = true;
    s.grid.onEditButtonClick = [&](int c) { buttonColumn = c; };
    s.grid.setCurrentIndex(s.grid.model()->index(1, 0));
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(&s.grid, &ctrlEnter);
    EXPECT_EQ(buttonColumn, 0);
}

TEST(DBGrid, DownBelowTheLastRowAppendsOnce)
{
    Items it(2);
    Shown s(it.ds);
    it.ds.last();
    s.grid.setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&s.grid, &down);
    EXPECT_EQ(it.ds.state(), qdb::DatasetState::Insert);
    EXPECT_EQ(it.ds.recordCount(), 3);
    QApplication::sendEvent(&s.grid, &down); // nothing typed: no second new row
    EXPECT_EQ(it.ds.recordCount(), 3);
    QApplication::sendEvent(&s.grid, &up); // and leaving drops it
    EXPECT_EQ(it.ds.recordCount(), 2);
    EXPECT_EQ(it.ds.state(), qdb::DatasetState::Browse);
    EXPECT_EQ(s.grid.model()->rowCount(), 2);

    s.grid.setReadOnly(true); // a list never grows
    it.ds.last();
    QApplication::sendEvent(&s.grid, &down);
    EXPECT_EQ(it.ds.recordCount(), 2);
}

// A column set narrower than its numbers, dates or title widens to show them
// whole; wider columns keep their width.
TEST(DBGrid, AColumnShowsItsTextAndTitleWhole)
{
    qdb::Dataset ds;
    ds.defineField(QStringLiteral("stock_no"), qdb::FieldType::String, 20);
    ds.defineField(QStringLiteral("stock_date"), qdb::FieldType::String, 10);
    ds.defineField(QStringLiteral("item_memo"), qdb::FieldType::String, 10);
    ds.createDataset();
    for (const char *number : {"R1150121001", "R1151213012"}) {
        ds.append();
        ds.fieldByName(QStringLiteral("stock_no")).setValue(QString::fromLatin1(number));
        ds.fieldByName(QStringLiteral("stock_date")).setValue(QStringLiteral("2026/12/13"));
        ds.post();
    }
    qui::DBGrid grid;
    grid.resize(400, 300);
    grid.setColumns({{QStringLiteral("stock_no"), QStringLiteral("單號"), 40},
                     {QStringLiteral("stock_date"), QStringLiteral("日期"), 30},
                     {QStringLiteral("item_memo"), QStringLiteral("來源單別說明"), 20},
                     {QStringLiteral("item_memo"), QStringLiteral("備註"), 300}});
    grid.setDataset(&ds);
    grid.show();
    const QFontMetrics cells(grid.font());
    const QFontMetrics titles(grid.horizontalHeader()->font());
    EXPECT_GE(grid.columnWidth(0), cells.horizontalAdvance(QStringLiteral("R1151213012")) + 6);
    EXPECT_GE(grid.columnWidth(1), cells.horizontalAdvance(QStringLiteral("2026/12/13")) + 6);
    EXPECT_GE(grid.columnWidth(2), titles.horizontalAdvance(QStringLiteral("來源單別說明")) + 6);
    EXPECT_EQ(grid.columnWidth(3), 300);
}

// Lines added and taken away one by one reach the view without a fresh
// layout: the view has every row, the current cell follows the new line, a
// longer text typed into one of the first rows widens its column, and a
// width the user dragged is kept.
TEST(DBGrid, RowsAddedOneByOneAreShownAndWidenTheirColumns)
{
    Items it(3);
    Shown s(it.ds);
    s.grid.setColumnWidth(2, 150); // dragged wider by the user
    const QString longNumber = QStringLiteral("R1151213012-0001");
    for (int i = 0; i < 3; ++i) {
        it.ds.append();
        EXPECT_EQ(s.grid.verticalHeader()->count(), 4 + i);
        EXPECT_EQ(s.grid.currentIndex().row(), 3 + i);
        it.ds.fieldByName(QStringLiteral("item_no")).setValue(i == 1 ? longNumber : QStringLiteral("P"));
        it.ds.post();
    }
    EXPECT_EQ(s.grid.verticalHeader()->count(), 6);
    EXPECT_EQ(s.grid.model()->index(4, 0).data().toString(), longNumber);
    EXPECT_GE(s.grid.columnWidth(0), QFontMetrics(s.grid.font()).horizontalAdvance(longNumber) + 6);
    EXPECT_EQ(s.grid.columnWidth(2), 150);
    it.ds.setRecNo(2);
    it.ds.remove();
    EXPECT_EQ(s.grid.verticalHeader()->count(), 5);
    EXPECT_EQ(s.grid.currentIndex().row(), it.ds.recNo() - 1);
    EXPECT_EQ(s.grid.model()->index(3, 0).data().toString(), longNumber);
}

// Rows changed while the controls were off (values rewritten, a row taken
// away, the current record moved from far down to the first) and told as
// row changes reach the view without a fresh layout: the screen then shows
// what a fresh layout of the same rows shows, no row of before left on it.
TEST(DBGrid, RowsChangedWithTheControlsOffShowAsAFreshLayoutWould)
{
    Items it(30);
    Shown s(it.ds);
    s.grid.setColumnWidth(0, 120); // dragged wider by the user
    int resets = 0;
    QObject::connect(s.grid.model(), &QAbstractItemModel::modelAboutToBeReset, [&resets] { ++resets; });
    it.ds.setRecNo(25);
    QCoreApplication::processEvents();
    ASSERT_GT(s.grid.verticalScrollBar()->value(), 0);
    auto screen = [&s] {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(s.grid.winId()).toImage();
    };
    const QImage before = screen();

    it.ds.disableControls();
    for (it.ds.first(); !it.ds.eof(); it.ds.next()) {
        it.ds.edit();
        it.ds.fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("Q%1").arg(it.ds.recNo()));
        it.ds.post();
    }
    it.ds.setRecNo(3);
    it.ds.remove();
    it.ds.first();
    it.ds.enableControlsAfterRowChanges();
    const QImage shown = screen();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(s.grid.verticalHeader()->count(), 29);
    EXPECT_EQ(s.grid.currentIndex().row(), 0);
    EXPECT_EQ(s.grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(s.grid.columnWidth(0), 120);
    EXPECT_TRUE(shown != before);

    s.grid.refresh(); // a fresh layout of the same rows, the column as wide
    s.grid.setColumnWidth(0, 120);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(shown == screen()) << "the screen kept rows of before";
}

// A window closing with a cell editor open may drop its rows before its
// grid: the editor then closes writing nothing, and nothing crashes.
TEST(DBGrid, AnOpenCellEditorOutlivingItsRowsWritesNothing)
{
    auto items = std::make_unique<Items>(2);
    QWidget window;
    auto *grid = new qui::DBGrid(&window);
    grid->setColumns({{QStringLiteral("item_no"), QStringLiteral("產品編號"), 80}});
    grid->setDataset(&items->ds);
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->edit(grid->model()->index(0, 0));
    ASSERT_FALSE(grid->viewport()->findChildren<QWidget *>().isEmpty()); // the cell editor is open
    items.reset();
    EXPECT_EQ(grid->dataset(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    window.hide(); // the focus leaves the editor: it commits
    SUCCEED();
}

namespace {

// A list of the database read a page at a time, shown in a grid.
class PagedGridTest : public ::testing::TestWithParam<qdb::Engine> {};

} // namespace

// The server cuts off the read of a later page while the clerk pages down
// (its session ended; on the embedded file the page's statement fails part
// way): the clerk is told in the data layer's words, the rows read so far
// are not taken for all there are, and Ctrl+End reads the rest once the
// server is back.
TEST_P(PagedGridTest, ALaterPageCutOffWhileScrollingIsTold)
{
    const bool pg = GetParam() == qdb::Engine::PostgreSQL;
    qtest::TestDatabase db(GetParam(), false);
    qdb::Connection &c = db.connection();
    // wide rows on the server, so that those before the cut reach the program first
    ASSERT_TRUE(c.exec(QStringLiteral("create table lines (n integer primary key, pad varchar(2000))")));
    ASSERT_TRUE(c.exec(QStringLiteral("create table cut_now (x integer)")));
    ASSERT_TRUE(c.exec(QStringLiteral("with recursive k(n) as (select 1 union all select n + 1 from k where n < 600) "
                                      "insert into lines (n, pad) select n, %1 from k")
                           .arg(pg ? QStringLiteral("repeat('x', 2000)") : QStringLiteral("'x'"))))
        << c.lastError().toStdString();
    ASSERT_TRUE(c.exec(QStringLiteral("analyze"))); // a page's rows then come by the key's index, one by one
    // Row 150 ends the session (fails the statement) once cut_now has a row.
    const QString cut = pg ? QStringLiteral("pg_terminate_backend(pg_backend_pid())")
                           : QStringLiteral("abs(n - 150 - 9223372036854775807 - 1)");
    qdb::Dataset lines(&c);
    lines.setKeyPaging({QStringLiteral("n")});
    lines.setPageSize(100);
    lines.setSql(QStringLiteral("select n, pad, case when n = 150 and exists (select 1 from cut_now) then %1 end "
                                "as cut from lines order by n")
                     .arg(cut));
    ASSERT_TRUE(lines.open()) << lines.lastError().toStdString();
    qui::DBGrid grid;
    grid.resize(400, 300);
    grid.setColumns({{QStringLiteral("n"), QStringLiteral("序號"), 80}});
    grid.setDataset(&lines);
    grid.show();
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->rowCount(), 100);

    std::unique_ptr<qdb::Connection> other = db.connectAgain();
    ASSERT_TRUE(other->exec(QStringLiteral("insert into cut_now (x) values (1)"))) << other->lastError().toStdString();
    qui::MessageScript script;
    grid.setFocus();
    for (int at = -1; grid.currentIndex().row() != at;) {
        at = grid.currentIndex().row();
        QTest::keyClick(&grid, Qt::Key_PageDown);
        QApplication::processEvents();
    }
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastCaption(), QStringLiteral("資料錯誤"));
    if (pg)
        EXPECT_EQ(script.lastText(), QStringLiteral("與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次"));
    else
        EXPECT_TRUE(script.lastText().contains(QStringLiteral("integer overflow"))) << script.lastText().toStdString();
    EXPECT_EQ(lines.recordCount(), 100);
    EXPECT_EQ(grid.model()->rowCount(), 100);
    EXPECT_TRUE(lines.canFetchMore());

    ASSERT_TRUE(other->exec(QStringLiteral("delete from cut_now"))) << other->lastError().toStdString();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(script.messages().size(), 1u) << script.lastText().toStdString();
    EXPECT_EQ(lines.recordCount(), 600);
    EXPECT_EQ(grid.model()->rowCount(), 600);
    EXPECT_EQ(grid.currentIndex().row(), 599);
    EXPECT_FALSE(lines.canFetchMore());
}

QUELT_INSTANTIATE_ENGINES(PagedGridTest);
