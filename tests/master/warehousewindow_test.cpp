// Warehouses: the first row of an empty company, saving with empty names
// dropped, the repeated name, the delete refusals and the delete written at
// once, the search, and the grid's keys.

#include <QKeyEvent>

#include "common/globals.h"
#include "master/warehousewindow.h"
#include "masterfixture.h"
#include "shell/windowregistry.h"

namespace {

// Adds a row with the toolbar's add button, sets its name and telephone, and posts it without
// saving, so the row waits in the dataset until the next save. A row posted with an empty name is
// dropped at once instead of waiting.
void addStore(WarehouseWindow &w, const QString &name, const QString &tel = QString())
{
    w.toolbar()->addButton()->click();
    w.warehouses().fieldByName(QStringLiteral("store_no")).setText(name);
    w.warehouses().fieldByName(QStringLiteral("store_tel")).setText(tel);
    w.warehouses().post();
}

} // namespace

// Fixture for the warehouse window: it writes warehouses for kComp straight into the database and
// reads their names back.
class StorebaseTest : public MasterTest {
protected:
    void seed(const QStringList &names)
    {
        // Rows stored here bypass the window, so a window opened afterwards loads them as already
        // saved rows, not as pending inserts.
        for (const QString &n : names)
            qtest::Warehouse(n).store(db(), kComp);
    }
    QStringList stored()
    {
        // Names come back sorted by store_no for kComp alone, so expected lists follow the
        // database's sort order, not the order the rows were added.
        return column(QStringLiteral("select store_no from store where comp = ? order by store_no"), {kComp});
    }
};

TEST_P(StorebaseTest, RegisteredUnderItsName)
{
    // The window must be known to the registry under "storebase".
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("storebase")));
}

TEST_P(StorebaseTest, EmptyCompanyOpensOnANewRowAndAnEmptySaveWritesNothing)
{
    // With no warehouse for the company, the window opens already inserting a row, so save is on
    // while add and print are off.
    WarehouseWindow w;
    EXPECT_EQ(w.warehouses().state(), qdb::DatasetState::Insert);
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    // Saving that untouched row shows no message and writes nothing, because a row without a name
    // is not kept.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from store where comp = ?"), {kComp}), 0);
}

TEST_P(StorebaseTest, SaveWritesNamedRowsAndDropsEmptyOnes)
{
    WarehouseWindow w;
    // No add click is needed here: an empty company opens in Insert state, so the first row is
    // already being edited.
    w.warehouses().fieldByName(QStringLiteral("store_no")).setText(QStringLiteral("台北倉"));
    w.warehouses().post();
    addStore(w, QString(), QStringLiteral("02-1234")); // no name: gone at once
    addStore(w, QStringLiteral("高雄倉"), QStringLiteral("07-5555"));
    // Two rows remain, the first named row and 高雄倉, because the nameless row went on post.
    EXPECT_EQ(w.warehouses().recordCount(), 2);
    // A name longer than the window takes is cut.
    addStore(w, QStringLiteral("一二三四五六七八九十一二三四五六七八九十超過"));
    // The 22-character name is stored as its first 20 characters, and the save shows no message.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("一二三四五六七八九十一二三四五六七八九十"),
                                     QStringLiteral("台北倉"), QStringLiteral("高雄倉")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from store where comp = ? and store_tel = '07-5555'"), {kComp}), 1);
    // Save turns off once nothing is pending.
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
}

TEST_P(StorebaseTest, RepeatedNameIsRefusedAndStaysPending)
{
    seed({QStringLiteral("總倉")});
    WarehouseWindow w;
    addStore(w, QStringLiteral("總倉"));
    addStore(w, QStringLiteral("分倉"));
    // 總倉 is already stored, so the save is refused with the repeated-name message, caption and
    // critical icon.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("編號重複!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    // Not even 分倉 is written: a refused save writes none of the pending rows.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("總倉")});
    EXPECT_TRUE(w.warehouses().hasPendingChanges());
    // Three rows stay in the dataset: the stored one and both new ones.
    EXPECT_EQ(w.warehouses().recordCount(), 3);

    // Corrected, the same pending rows save.
    w.warehouses().last();
    // From the last row, 分倉, prior reaches the new 總倉 row that caused the clash.
    w.warehouses().prior();
    // The rename is left in edit without a post, and the save click still writes it together with
    // 分倉.
    w.warehouses().edit();
    w.warehouses().fieldByName(QStringLiteral("store_no")).setText(QStringLiteral("三倉"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("三倉"), QStringLiteral("分倉"), QStringLiteral("總倉")}));
}

// Each case stores 總倉 and 二倉, makes one change and saves. Only a real name clash gives the
// repeated-name message. A write that fails for another reason, here a closed connection, shows
// its own non-empty text under the same caption.
TEST_P(StorebaseTest, OnlyARepeatedNameIsReportedAsOne)
{
    struct Case {
        const char *name;
        QStringList added;  // new rows, in order
        const char *rename; // the stored "總倉" renamed to this, or nullptr
        bool lostConnection;
        const char *message; // nullptr: the failed write's own text
    } cases[] = {
        {"name the company has", {QStringLiteral("總倉")}, nullptr, false, "編號重複!"},
        {"one name twice in the list", {QStringLiteral("分倉"), QStringLiteral("分倉")}, nullptr, false, "編號重複!"},
        {"renamed onto another", {}, "二倉", false, "編號重複!"},
        {"lost connection", {QStringLiteral("分倉")}, nullptr, true, nullptr},
        {"lost connection on a rename", {}, "三倉", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A connection closed by an earlier case is reopened here, and the `||` connects only when
        // the database is closed.
        ASSERT_TRUE(db().isOpen() || m_dm->connectMain(m_db->connectionString()));
        // Every case starts from the same two stored warehouses, so the final check can expect
        // exactly those two.
        exec(QStringLiteral("delete from store"));
        seed({QStringLiteral("總倉"), QStringLiteral("二倉")});
        // Cleared so the count of one message belongs to this case's save alone.
        script->clear();
        WarehouseWindow w;
        for (const QString &name : c.added)
            addStore(w, name);
        // The rename is posted, so it waits as an update of a stored row rather than as a new row.
        if (c.rename) {
            ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("總倉")}));
            w.warehouses().edit();
            w.warehouses().fieldByName(QStringLiteral("store_no")).setText(QString::fromUtf8(c.rename));
            w.warehouses().post();
        }
        // Row count taken before the save, to show that the failed save neither drops nor adds
        // rows.
        const int rows = w.warehouses().recordCount();
        // Closing the database makes the write fail for a reason other than a clash.
        if (c.lostConnection)
            db().close();
        w.toolbar()->saveButton()->click();
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        if (c.message) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        } else {
            EXPECT_NE(lastText(), QStringLiteral("編號重複!"));
            EXPECT_FALSE(lastText().isEmpty());
        }
        // Nothing is lost: the edits stay for another try.
        EXPECT_TRUE(w.warehouses().hasPendingChanges());
        EXPECT_EQ(w.warehouses().recordCount(), rows);
        if (c.lostConnection) {
            // Reconnected before stored(), which reads through the same connection.
            ASSERT_TRUE(m_dm->connectMain(m_db->connectionString()));
        }
        // In every case the database still holds only the two seeded names.
        EXPECT_EQ(stored(), (QStringList{QStringLiteral("二倉"), QStringLiteral("總倉")}));
    }
}

// 總倉 is the only warehouse, or a document header names it: the delete is refused. When only a
// document line names it, the delete goes through.
TEST_P(StorebaseTest, DeleteRefusals)
{
    struct Case {
        const char *name;
        QStringList stores;
        const char *header;  // warehouse named on a document header
        const char *line;    // warehouse named only on a line
        const char *message; // nullptr: deleted
    } cases[] = {
        {"only warehouse", {QStringLiteral("總倉")}, nullptr, nullptr, "不可刪除!"},
        {"on a header", {QStringLiteral("總倉"), QStringLiteral("分倉")}, "總倉", nullptr, "已有單據不可刪除!"},
        {"only on a line", {QStringLiteral("總倉"), QStringLiteral("分倉")}, nullptr, "總倉", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three tables are emptied so documents left by an earlier case cannot cause a
        // refusal.
        exec(QStringLiteral("delete from store"));
        exec(QStringLiteral("delete from stock_m"));
        exec(QStringLiteral("delete from stock_item"));
        seed(c.stores);
        // A document of this kind stored with store() puts the warehouse on its header.
        if (c.header)
            qtest::Document(QStringLiteral("銷貨"), QStringLiteral("A1"))
                .warehouse(QString::fromUtf8(c.header))
                .store(db(), kComp);
        // storeLines() stores the document through its lines, for the case where only a line names
        // the warehouse.
        if (c.line)
            qtest::Document(QStringLiteral("調撥"), QStringLiteral("T1"))
                .warehouse(QString::fromUtf8(c.line))
                .line(QStringLiteral("A001"), 1, 0)
                .storeLines(db(), kComp);
        script->clear();
        WarehouseWindow w;
        // The current row must be 總倉 for the delete to act on it.
        ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("總倉")}));
        w.toolbar()->deleteButton()->click();
        if (c.message) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            EXPECT_TRUE(stored().contains(QStringLiteral("總倉")));
        } else {
            // An allowed delete is written at once, without a save, leaving only 分倉.
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
            EXPECT_EQ(stored(), QStringList{QStringLiteral("分倉")});
        }
    }
}

// The delete checks use the warehouse as stored, not as edited. A header-named 總倉 renamed to 改名倉
// is still refused, posted or not. The only stored warehouse is refused even with an unsaved new
// row beside it.
TEST_P(StorebaseTest, DeleteChecksTheStoredWarehouse)
{
    struct Case {
        const char *name;
        const char *rename; // "總倉" (named on a header) renamed to this first
        bool post;          // the rename posted before the delete
        bool addNew;        // a new row added, not saved, beside the only warehouse
        const char *message;
    } cases[] = {
        {"renamed and posted", "改名倉", true, false, "已有單據不可刪除!"},
        {"renamed, still editing", "改名倉", false, false, "已有單據不可刪除!"},
        {"only stored warehouse beside a new row", nullptr, false, true, "不可刪除!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from store"));
        exec(QStringLiteral("delete from stock_m"));
        // When addNew is set only 總倉 is stored, so the unsaved new row must not count as a second
        // warehouse.
        seed(c.addNew ? QStringList{QStringLiteral("總倉")}
                      : QStringList{QStringLiteral("總倉"), QStringLiteral("分倉")});
        qtest::Document(QStringLiteral("銷貨"), QStringLiteral("A1"))
            .warehouse(QStringLiteral("總倉"))
            .store(db(), kComp);
        script->clear();
        WarehouseWindow w;
        if (c.addNew)
            addStore(w, QStringLiteral("新倉"));
        ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("總倉")}));
        if (c.rename) {
            w.warehouses().edit();
            w.warehouses().fieldByName(QStringLiteral("store_no")).setText(QString::fromUtf8(c.rename));
            if (c.post)
                w.warehouses().post();
        }
        // The action's own checks (the toolbar offers it once the changes
        // are saved or taken back).
        w.deleteRecord();
        // Each refusal keeps 總倉 in the database.
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_TRUE(stored().contains(QStringLiteral("總倉")));
    }
}

TEST_P(StorebaseTest, DeleteIsWrittenAtOnceWhileOtherEditsStayPending)
{
    seed({QStringLiteral("甲倉"), QStringLiteral("乙倉"), QStringLiteral("丙倉")});
    WarehouseWindow w;
    // A telephone change on 甲倉 is posted but not saved, so it stays pending.
    ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("甲倉")}));
    w.warehouses().edit();
    w.warehouses().fieldByName(QStringLiteral("store_tel")).setText(QStringLiteral("02-0000"));
    w.warehouses().post();
    ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("乙倉")}));
    // The toolbar holds the delete back while changes wait; the action
    // itself writes only its own deletion.
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    // The action deletes 乙倉 in the database at once.
    w.deleteRecord();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("丙倉"), QStringLiteral("甲倉")}));
    // The pending telephone change is not written by the delete.
    EXPECT_EQ(count(QStringLiteral("select count(*) from store where store_tel = '02-0000'")), 0);
    EXPECT_TRUE(w.warehouses().hasPendingChanges());
    // Cancel takes back the telephone change, but the deleted row does not return, leaving two
    // rows.
    w.toolbar()->cancelButton()->click();
    EXPECT_FALSE(w.warehouses().hasPendingChanges());
    EXPECT_EQ(w.warehouses().recordCount(), 2);
}

TEST_P(StorebaseTest, EmptyingAStoredNameKeepsTheWarehouse)
{
    seed({QStringLiteral("甲倉"), QStringLiteral("乙倉")});
    WarehouseWindow w;
    ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("甲倉")}));
    w.warehouses().edit();
    // Emptying a stored name and saving leaves 甲倉 stored under its old name. Only new rows with
    // empty names are dropped.
    w.warehouses().fieldByName(QStringLiteral("store_no")).setText(QString());
    w.warehouses().post();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("乙倉"), QStringLiteral("甲倉")}));
}

TEST_P(StorebaseTest, RenameChangesOnlyTheStoreRow)
{
    seed({QStringLiteral("甲倉"), QStringLiteral("乙倉")});
    // A header document names 甲倉, so the rename can be checked against it.
    qtest::Document(QStringLiteral("銷貨"), QStringLiteral("A1")).warehouse(QStringLiteral("甲倉")).store(db(), kComp);
    WarehouseWindow w;
    ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("甲倉")}));
    w.warehouses().edit();
    w.warehouses().fieldByName(QStringLiteral("store_no")).setText(QStringLiteral("新甲倉"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("乙倉"), QStringLiteral("新甲倉")}));
    // The header still names 甲倉 after the rename: only the store row changes.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_store = '甲倉'")), 1);
}

TEST_P(StorebaseTest, SearchByNameOrTelephoneWithinTheCompany)
{
    seed({QStringLiteral("台北倉"), QStringLiteral("台中倉"), QStringLiteral("高雄倉")});
    // 高雄倉's telephone is set so that the text "07-8" finds it by telephone.
    exec(QStringLiteral("update store set store_tel = '07-8%' where store_no = '高雄倉'"));
    // A warehouse of another company, kept out of the window and of every search result.
    qtest::Warehouse(QStringLiteral("台南倉")).store(db(), QStringLiteral("別家公司"));
    WarehouseWindow w;
    EXPECT_EQ(w.warehouses().recordCount(), 3);
    struct Case {
        const char *text;
        int rows;
    } cases[] = {{"台", 2}, {"07-8", 1}, {"'", 0}, {"", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        w.toolbar()->searchEdit()->setText(QString::fromUtf8(c.text));
        w.toolbar()->searchButton()->click();
        EXPECT_EQ(w.warehouses().recordCount(), c.rows);
    }
}

TEST_P(StorebaseTest, ButtonsFollowStateAndRights)
{
    seed({QStringLiteral("甲倉"), QStringLiteral("乙倉")});
    // Without the delete right, delete stays off even on a stored row.
    main_u_delete = false;
    WarehouseWindow w;
    w.warehouses().first();
    EXPECT_FALSE(w.toolbar()->previousButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->nextButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    // Moving to the second of two rows turns previous on and next off.
    w.toolbar()->nextButton()->click();
    EXPECT_TRUE(w.toolbar()->previousButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->nextButton()->isEnabled());
    // Editing turns on save and cancel and holds back navigation.
    w.warehouses().edit();
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->cancelButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->nextButton()->isEnabled());
}

TEST_P(StorebaseTest, DownOnTheLastRowAppendsARow)
{
    seed({QStringLiteral("甲倉")});
    WarehouseWindow w;
    // Shown and focused so that the grid receives the key event.
    w.show();
    qui::DBGrid *grid = w.grid();
    grid->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &down);
    // Down on the last row starts an insert, and the new row's comp is already kComp.
    EXPECT_EQ(w.warehouses().state(), qdb::DatasetState::Insert);
    EXPECT_EQ(w.warehouses().fieldByName(QStringLiteral("comp")).asString(), kComp);
    // A second Down on the untouched new row adds nothing more.
    QApplication::sendEvent(grid, &down);
    // One stored row plus the single new row.
    EXPECT_EQ(w.warehouses().recordCount(), 2);
}

// Runs every test of this fixture once for each engine the macro supplies.
QUELT_INSTANTIATE_ENGINES(StorebaseTest);
