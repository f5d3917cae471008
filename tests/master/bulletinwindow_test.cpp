// Bulletins: the Taiwanese-year numbering (prefix at the start only, unsaved
// numbers counted), the save refusal, the department query, opening on a
// handed-over number, the calendar, and the delete written at once.

#include <QPointer>

#include "common/globals.h"
#include "master/bulletinwindow.h"
#include "master/warehousewindow.h"
#include "masterfixture.h"

// Fixture for the bulletin tests; its helpers write board rows straight to the database and read
// back the number a new bulletin gets.
class BoardsetTest : public MasterTest {
protected:
    // Stores one bulletin dated 2024/05/01 whatever its number says; by default it is addressed to
    // 業務部, approved (bo_check 是) and in the test company, so a case changes only the field it is
    // about.
    void board(const QString &no, const QString &att = QStringLiteral("業務部"),
               const QString &check = QStringLiteral("是"), const QString &comp = kComp)
    {
        exec(QStringLiteral("insert into board (comp, bo_no, bo_date, bo_att, bo_title, bo_check) values (?, ?, "
                            "'2024/05/01', ?, '通知', ?)"),
             {comp, no, att, check});
    }
    // The day is picked before the add click because the new row takes the picked day; the number
    // read back is the one the window gave that row.
    QString newNumber(BulletinWindow &w, const QString &date)
    {
        // A day picked in the calendar dates the next new bulletin.
        w.applyPickedDate(QDate::fromString(date, QStringLiteral("yyyy/MM/dd")));
        w.toolbar()->addButton()->click();
        return w.bulletins().fieldByName(QStringLiteral("bo_no")).asString();
    }
};

TEST_P(BoardsetTest, PrefixOfADate)
{
    // The prefix is the Taiwanese year (Gregorian minus 1911) and the two-digit month: 2024/05
    // gives 113 and 05, 2010/12 gives 99 and 12, so a year below 100 yields a four-character
    // prefix. An empty date and a date written with dashes give no prefix.
    const std::pair<const char *, const char *> cases[] = {
        {"2024/05/17", "11305"}, {"2024/06/01", "11306"}, {"2010/12/01", "9912"}, {"2011/01/31", "10001"}, {"", ""},
        {"2024-05-17", ""}};
    for (const auto &[date, prefix] : cases) {
        SCOPED_TRACE(date);
        EXPECT_EQ(quelt::bulletinPrefix(QString::fromUtf8(date)), QString::fromUtf8(prefix));
    }
}

TEST_P(BoardsetTest, NumbersContinueTheSequenceOfTheirOwnPrefix)
{
    // Two earlier sequences: 9912 ends at 7 and 11304 at 20, so their next numbers are 9912000008
    // and 11304000021.
    board(QStringLiteral("9912000007"));
    board(QStringLiteral("11304000020"));
    // Holds "11305" inside, not at its start: no predecessor of 11305.
    board(QStringLiteral("11311305999"));
    // Same prefix and a higher sequence, but under another company: it must not raise the test
    // company's next 11305 number.
    board(QStringLiteral("11305000900"), QStringLiteral("業務部"), QStringLiteral("是"), QStringLiteral("別家公司"));
    // Each date becomes its prefix followed by a six-digit sequence one above the highest stored
    // number in the company that starts with that prefix, or 000001 when there is none, as for
    // June 2024.
    struct Case {
        const char *date;
        const char *number;
    } cases[] = {
        {"2024/05/17", "11305000001"},
        {"2024/04/02", "11304000021"},
        {"2010/12/01", "9912000008"},
        {"2024/06/01", "11306000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(quelt::nextBulletinNumber(db(), kComp, QString::fromUtf8(c.date)), QString::fromUtf8(c.number));
    }
}

TEST_P(BoardsetTest, NewBulletinsAreNumberedAndSaved)
{
    BulletinWindow w;
    // No bulletin yet: the window opens on a new one dated today.
    ASSERT_EQ(w.bulletins().state(), qdb::DatasetState::Insert);
    // 2024/05/17 is the fixture's today, which gives prefix 11305 and, with the table empty,
    // sequence 000001.
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_date")).asString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11305000001"));
    w.bulletins().fieldByName(QStringLiteral("bo_att")).setText(QStringLiteral("業務部"));
    w.bulletins().fieldByName(QStringLiteral("bo_title")).setText(QStringLiteral("盤點"));
    // Post keeps the row in the dataset without writing it; the next number below still counts it.
    w.bulletins().post();
    // The second, before the first is saved, does not take its number.
    EXPECT_EQ(newNumber(w, QStringLiteral("2024/05/20")), QStringLiteral("11305000002"));
    w.bulletins().fieldByName(QStringLiteral("bo_att")).setText(QStringLiteral("倉管部"));
    w.bulletins().fieldByName(QStringLiteral("bo_title")).setText(QStringLiteral("放假"));
    // One save writes both pending bulletins, hence the two numbers in the table and no message.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select bo_no from board where comp = ? order by bo_no"), {kComp}),
              (QStringList{QStringLiteral("11305000001"), QStringLiteral("11305000002")}));
    EXPECT_EQ(newNumber(w, QStringLiteral("2024/05/31")), QStringLiteral("11305000003"));
    // The cancelled 11305000003 is never stored; the June number that follows starts its own
    // sequence at 000001 in any case.
    w.toolbar()->cancelButton()->click();
    EXPECT_EQ(newNumber(w, QStringLiteral("2024/06/01")), QStringLiteral("11306000001"));
    // Picking the day also moves the window's calendar to it.
    EXPECT_EQ(w.calendarDate(), QDate(2024, 6, 1));
    // A later change of the date keeps the number.
    w.bulletins().fieldByName(QStringLiteral("bo_date")).setText(QStringLiteral("2024/07/01"));
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11306000001"));
}

// The row a company without bulletins opens on is no unsaved work until
// something is typed into it; so is the warehouse window's.
TEST_P(BoardsetTest, TheOpeningRowAsksOnlyOnceTyped)
{
    // Each case name starts with the window it opens, which is read below to choose between
    // BulletinWindow and WarehouseWindow; typed says whether a field gets text before the close.
    struct Case {
        const char *name;
        bool typed;
    } cases[] = {{"bulletins untouched", false},
                 {"bulletins typed", true},
                 {"warehouses untouched", false},
                 {"warehouses typed", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        const bool bulletins = QByteArray(c.name).startsWith("bulletins");
        // QPointer clears itself if closing destroys the window, so the delete at the end of the
        // case is then a delete of null and does nothing.
        QPointer<RecordWindow> w = bulletins ? static_cast<RecordWindow *>(new BulletinWindow)
                                             : static_cast<RecordWindow *>(new WarehouseWindow);
        qdb::Dataset &rows = bulletins ? static_cast<BulletinWindow *>(w.data())->bulletins()
                                       : static_cast<WarehouseWindow *>(w.data())->warehouses();
        ASSERT_EQ(rows.state(), qdb::DatasetState::Insert);
        if (c.typed)
            rows.fieldByName(QString::fromLatin1(bulletins ? "bo_title" : "store_no")).setText(QStringLiteral("甲"));
        // The queued No answers the unsaved-changes question; with nothing typed no question is
        // asked, the window closes and the answer stays unused.
        script->answer(QMessageBox::No);
        // closeWindow reports whether the window let itself close: true when untouched, false when
        // typed and the answer was No.
        EXPECT_EQ(w->closeWindow(), !c.typed);
        EXPECT_EQ(script->messages().size(), c.typed ? 1u : 0u);
        delete w.data();
    }
}

TEST_P(BoardsetTest, SaveNeedsAddresseeAndSubject)
{
    struct Case {
        const char *att;
        const char *title;
        bool saved;
    } cases[] = {{"", "主旨", false}, {"業務部", "", false}, {"業務部", "主旨", true}};
    // Each case starts from an empty board table and a cleared message script, so the count and
    // the last message belong to that case alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.att) + "/" + c.title);
        exec(QStringLiteral("delete from board"));
        script->clear();
        BulletinWindow w;
        w.bulletins().fieldByName(QStringLiteral("bo_att")).setText(QString::fromUtf8(c.att));
        w.bulletins().fieldByName(QStringLiteral("bo_title")).setText(QString::fromUtf8(c.title));
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from board")), c.saved ? 1 : 0);
        // Either field empty refuses the save with the same data-error message; with both filled,
        // exactly one row is written.
        if (!c.saved) {
            EXPECT_EQ(lastText(), QStringLiteral("對象及標題不可以為空!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        }
    }
}

TEST_P(BoardsetTest, DepartmentQueryListsApprovedBulletinsOfThatDepartment)
{
    // Two catlog rows of type part make up the department list; both the filter and the addressee
    // box draw on them.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'part', '業務部', '1')"),
         {kComp});
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'part', '倉管部', '2')"),
         {kComp});
    // Of the four bulletins only 11305000001 is both approved and addressed to 業務部: 000002 is not
    // approved, 000003 goes to 倉管部 and 000004 has no addressee.
    board(QStringLiteral("11305000001"), QStringLiteral("業務部"), QStringLiteral("是"));
    board(QStringLiteral("11305000002"), QStringLiteral("業務部"), QStringLiteral("否"));
    board(QStringLiteral("11305000003"), QStringLiteral("倉管部"), QStringLiteral("是"));
    board(QStringLiteral("11305000004"), QString(), QStringLiteral("是"));
    BulletinWindow w;
    EXPECT_EQ(w.recipientFilter()->count(), 2);
    EXPECT_EQ(w.recipientBox()->findText(QStringLiteral("倉管部")) >= 0, true);
    // Newest number first.
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11305000004"));
    // Filtering by 業務部 leaves one row, the approved one; showing all brings back every stored
    // bulletin, approved or not.
    w.recipientFilter()->setCurrentText(QStringLiteral("業務部"));
    w.filterButton()->click();
    ASSERT_EQ(w.bulletins().recordCount(), 1);
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11305000001"));
    w.showAllButton()->click();
    EXPECT_EQ(w.bulletins().recordCount(), 4);
    // The toolbar search matches 倉管 against the one bulletin addressed to 倉管部.
    w.toolbar()->searchEdit()->setText(QStringLiteral("倉管"));
    w.toolbar()->searchButton()->click();
    EXPECT_EQ(w.bulletins().recordCount(), 1);
}

TEST_P(BoardsetTest, OpensOnTheHandedOverBulletinAndClearsIt)
{
    board(QStringLiteral("11305000001"));
    board(QStringLiteral("11305000002"));
    board(QStringLiteral("11305000003"));
    // The global number is handed over before the window opens; the window locates that bulletin
    // and empties the global, so a later window opens normally.
    main_stock_no = QStringLiteral("11305000002");
    BulletinWindow w;
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11305000002"));
    EXPECT_TRUE(main_stock_no.isEmpty());
}

TEST_P(BoardsetTest, CalendarWritesTheDateAndDeleteIsWrittenAtOnce)
{
    board(QStringLiteral("11305000001"));
    board(QStringLiteral("11305000002"));
    BulletinWindow w;
    // The valid-until button shows the calendar; choosing a day hides it and writes bo_date1 into
    // the current row, putting the dataset in Edit.
    w.validUntilButton()->click();
    EXPECT_TRUE(w.calendar()->isVisibleTo(&w));
    w.calendar()->choose(QDate(2024, 12, 31));
    EXPECT_FALSE(w.calendar()->isVisibleTo(&w));
    EXPECT_EQ(w.bulletins().state(), qdb::DatasetState::Edit);
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_date1")).asString(), QStringLiteral("2024/12/31"));
    // Posted but not saved, the date change stays pending, and that keeps the toolbar delete
    // disabled.
    w.bulletins().post();
    // Rows are newest first, so last() moves to 11305000001, the row deleted below.
    w.bulletins().last();
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled()); // changes wait
    // Called directly, the delete writes its row at once, while the earlier posted date change
    // stays unwritten and pending.
    w.deleteRecord();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select bo_no from board")), QStringList{QStringLiteral("11305000002")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from board where bo_date1 = '2024/12/31'")), 0);
    EXPECT_TRUE(w.bulletins().hasPendingChanges());
}

TEST_P(BoardsetTest, NumberTakenMeanwhileIsAdvancedAtTheSave)
{
    // The window opens on an empty table, so the new bulletin takes 11305000001.
    BulletinWindow w;
    ASSERT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11305000001"));
    w.bulletins().fieldByName(QStringLiteral("bo_att")).setText(QStringLiteral("業務部"));
    w.bulletins().fieldByName(QStringLiteral("bo_title")).setText(QStringLiteral("盤點"));
    // Another user saves the same number first.
    board(QStringLiteral("11305000001"));
    // At the save the taken number is moved on to the next free one, 11305000002, with no message;
    // the other bulletin keeps the title 通知 that the board helper gives it.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select bo_title from board where comp = ? order by bo_no"), {kComp}),
              (QStringList{QStringLiteral("通知"), QStringLiteral("盤點")}));
    EXPECT_EQ(w.bulletins().fieldByName(QStringLiteral("bo_no")).asString(), QStringLiteral("11305000002"));
    // Saved, the bulletin keeps its number at later saves.
    w.bulletins().edit();
    w.bulletins().fieldByName(QStringLiteral("bo_memo")).setText(QStringLiteral("下週一"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select bo_no from board where bo_memo = ?"), {QStringLiteral("下週一")}),
              QStringList{QStringLiteral("11305000002")});
}

// Instantiates the parameterized suite, so each TEST_P above runs for every parameter the macro
// supplies.
QUELT_INSTANTIATE_ENGINES(BoardsetTest);
