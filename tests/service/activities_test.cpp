// Marketing activities and task reports: the activity numbers as a table
// of cases (within a month, across 2011, another company's apart), and the
// windows offscreen: the period check, tasks without a person, the
// attached files, the task report's views and saves, two clerks' windows
// saving one activity's files or tasks, and the home page's appointment
// reminder.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "common/globals.h"
#include "marketingfixture.h"
#include "master/attachmentdialog.h"
#include "platform/sys/clock.h"
#include "service/activities.h"
#include "service/activitywindow.h"
#include "service/diarywindow.h"
#include "service/taskreportwindow.h"
#include "shell/homepage.h"
#include "support/secondclerk.h"
#include "support/typing.h"

namespace {

namespace activity = quelt::activity;

class ActivityTest : public MarketingTest {
protected:
    void SetUp() override
    {
        // The base set-up runs under ASSERT_NO_FATAL_FAILURE so that a failure there stops this
        // set-up before any row is inserted.
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        link_pic_path = QStringLiteral(".\\image\\");
        // The static file chooser is saved here and put back in TearDown, because the attachment
        // test replaces it with a lambda that captures a local variable.
        m_defaultChoice = AttachmentDialog::chooseFile;
        // Two accounts of the marketing company, each with the same text as number and name; they
        // become the person pick list of the task grid and the people that tasks are given to.
        for (const char *user : {"測試員", "業務甲"})
            exec(QStringLiteral("insert into account (comp, user_no, user_name) values (?, ?, ?)"),
                 {kMarketingComp, QString::fromUtf8(user), QString::fromUtf8(user)});
    }
    void TearDown() override
    {
        AttachmentDialog::chooseFile = m_defaultChoice;
        MarketingTest::TearDown();
    }

    // Stores an activity header whose date and start both take `from`. Its title is 展覽 followed by
    // the number, so "11305000001" gives 展覽11305000001, the text the tests later expect in
    // act_title. The company defaults to the marketing one.
    void storeActivity(const QString &number, const char *from, const char *to, const QString &comp = kMarketingComp)
    {
        exec(QStringLiteral("insert into active_m (comp, act_no, act_date, act_from, act_to, act_title, act_name)"
                            " values (?, ?, ?, ?, ?, ?, ?)"),
             {comp, number, QString::fromLatin1(from), QString::fromLatin1(from), QString::fromLatin1(to),
              QString(QStringLiteral("展覽") + number), QStringLiteral("甲股份有限公司")});
    }
    // Stores a task whose sn is always 1, even when several tasks share an activity. The customer
    // goes into act_ip, and the report's customer filter finds it there: only the task stored with
    // C002 matches that filter.
    void storeTask(const QString &number, const QString &user, const char *date, const char *kind,
                   const char *customer = "C001")
    {
        exec(QStringLiteral("insert into active_list (comp, act_no, sn, list_att, list_tdate, list_type, act_ip)"
                            " values (?, ?, 1, ?, ?, ?, ?)"),
             {kMarketingComp, number, user, QString::fromLatin1(date), QString::fromUtf8(kind),
              QString::fromLatin1(customer)});
    }
    // The folder that attachments are copied into, with a trailing slash so a file name can simply
    // be appended.
    QString documents() const { return QDir(main_app_path).filePath(QStringLiteral("doc")) + QLatin1Char('/'); }

    std::function<QString(QWidget *, const QString &)> m_defaultChoice;
};

// Numbers are the year less 1911, a two-digit month and a six-digit sequence. For example, 2025/02
// gives 114, 02 and 000001, so 11402000001.
TEST_P(ActivityTest, NumbersFollowTheMonthAndTheLastSixDigits)
{
    storeActivity(QStringLiteral("9502000007"), "2006/02/01", "2006/02/28");
    storeActivity(QStringLiteral("9912000003"), "2010/12/01", "2010/12/31");
    storeActivity(QStringLiteral("10001000009"), "2011/01/01", "2011/01/31");
    storeActivity(QStringLiteral("10012000005"), "2011/12/01", "2011/12/31");
    storeActivity(QStringLiteral("9503000050"), "2006/03/01", "2006/03/31", QStringLiteral("其他公司"));
    struct Case {
        const char *date;
        QStringList reserved;
        const char *number;
    };
    // Traced from the stored rows: February 2006 ends at 9502000007, so the next is ...008, and
    // with ...008 reserved it is ...009. March 2006 has only another company's ...050, so it
    // starts at 000001. December 2010 follows 0003, and January 2011 follows 000009 with 000010.
    // February 2011 and 2025 have nothing stored and start at 000001.
    const Case cases[] = {
        {"2006/02/15", {}, "9502000008"},  {"2006/02/15", {"9502000008"}, "9502000009"},
        {"2006/03/15", {}, "9503000001"}, // another company's numbers do not count
        {"2010/12/15", {}, "9912000004"},  {"2011/01/05", {}, "10001000010"},
        {"2011/02/05", {}, "10002000001"}, {"2025/02/15", {}, "11402000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        // A failed result is reported with its message, and dereferencing is only reached after
        // ASSERT_TRUE succeeds.
        const auto number = activity::nextNumber(db(), kMarketingComp, QString::fromLatin1(c.date), c.reserved);
        ASSERT_TRUE(number) << number.message().toStdString();
        EXPECT_EQ(*number, QString::fromLatin1(c.number));
    }
}

TEST_P(ActivityTest, ANewActivityTakesItsNumberAgainWhenItWasTakenMeanwhile)
{
    ActivityWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("active_F"));
    // Adding takes its date from the calendar, and the first number of January 2011 is offered
    // because no activity of that month is stored yet.
    w.calendar()->choose(QDate(2011, 1, 20));
    w.toolbar()->addButton()->click();
    EXPECT_EQ(w.activities().fieldByName(QStringLiteral("act_date")).asString(), QStringLiteral("2011/01/20"));
    EXPECT_EQ(w.edit(QStringLiteral("act_no"))->text(), QStringLiteral("10001000001"));
    qtest::typeInto(w.edit(QStringLiteral("act_to")), QStringLiteral("2011/01/31"));
    qtest::leave(w.edit(QStringLiteral("act_to")));
    // Another activity takes the same number between the add and the save. The save must then give
    // the new one the next number, 10001000002, without a message, while the stored one keeps
    // 10001000001.
    storeActivity(QStringLiteral("10001000001"), "2011/01/02", "2011/01/03");
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select act_no || '|' || act_to from active_m order by act_no")),
              (QStringList{"10001000001|2011/01/03", "10001000002|2011/01/31"}));
}

TEST_P(ActivityTest, TheEndDateMustNotBeEmptyOrBeforeTheStart)
{
    struct Case {
        const char *from, *to;
        bool saved;
    };
    // An empty end is refused, and so is an end one day before the start. An end on the start day
    // is accepted, and so is an empty start with an end.
    const Case cases[] = {
        {"2024/05/01", "", false},
        {"2024/05/20", "2024/05/19", false},
        {"2024/05/20", "2024/05/20", true},
        {"", "2024/05/01", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        // Each case starts with no activities, so the count after saving reflects only this case.
        exec(QStringLiteral("delete from active_m"));
        QWidget top; // focus is followed only in a shown window
        // `top` owns the window, so both are destroyed at the end of each pass.
        auto *w = new ActivityWindow(&top);
        top.show();
        QApplication::setActiveWindow(&top);
        w->toolbar()->addButton()->click();
        w->pages()->setCurrentIndex(2);
        for (const auto &[field, text] : {std::pair{"act_from", c.from}, std::pair{"act_to", c.to}}) {
            qtest::typeInto(w->edit(QString::fromLatin1(field)), QString::fromLatin1(text));
            qtest::leave(w->edit(QString::fromLatin1(field)));
        }
        script->clear();
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from active_m")), c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        } else {
            EXPECT_EQ(lastText(), QStringLiteral("有效日期錯誤!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            // On refusal the focus goes back to the end-date edit.
            EXPECT_EQ(QApplication::focusWidget(), w->edit(QStringLiteral("act_to")));
        }
    }
}

TEST_P(ActivityTest, TasksWithoutAPersonGoAndADeletedActivityLeavesItsRows)
{
    storeActivity(QStringLiteral("11305000001"), "2024/05/01", "2024/05/31");
    exec(QStringLiteral("insert into rec_doc (comp, act_no, rec_type, sn, doc_name) values (?, ?, '活動', 1, 'a.txt')"),
         {kMarketingComp, QStringLiteral("11305000001")});
    ActivityWindow w;
    // The kind column offers nothing yet, because no task is stored.
    EXPECT_TRUE(w.taskGrid()->column(2).pickList.isEmpty());
    QStringList users = w.taskGrid()->column(0).pickList;
    // Sorted because the order of the users is not fixed by the window.
    users.sort();
    EXPECT_EQ(users, (QStringList{"業務甲", "測試員"}));

    w.taskAddButton()->click();
    w.tasks().fieldByName(QStringLiteral("list_type")).setAsString(QStringLiteral("拜訪"));
    // Adding a row posts the current one. A row with a kind but no person is dropped then, which
    // leaves one row.
    w.taskAddButton()->click(); // the first, without a person, goes when posted
    EXPECT_EQ(w.tasks().recordCount(), 1);
    w.tasks().fieldByName(QStringLiteral("list_att")).setAsString(QStringLiteral("業務甲"));
    w.tasks().fieldByName(QStringLiteral("list_type")).setAsString(QStringLiteral("電訪"));
    w.tasks().fieldByName(QStringLiteral("list_tdate")).setAsString(QStringLiteral("2024/05/20"));
    w.taskAddButton()->click();
    w.tasks().fieldByName(QStringLiteral("list_att")).setAsString(QStringLiteral("測試員"));
    w.taskAddButton()->click();
    // The fourth row, added empty, is not stored. The two kept rows are numbered 1 and 2 in order,
    // and each copies the activity's title and number.
    w.taskSaveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select sn || '|' || list_att || '|' || list_type || '|' || act_title"
                                    " || '|' || act_no from active_list order by sn")),
              (QStringList{"1|業務甲|電訪|展覽11305000001|11305000001", "2|測試員||展覽11305000001|11305000001"}));
    // After the save, the kind column offers the distinct kinds of the stored tasks, the empty one
    // included.
    EXPECT_EQ(w.taskGrid()->column(2).pickList, (QStringList{"", "電訪"}));

    script->clear();
    // Deleting removes only the header. The two tasks and the attached-file row stay in their
    // tables.
    w.toolbar()->deleteButton()->click();
    EXPECT_TRUE(script->messages().empty()); // no question
    EXPECT_EQ(count(QStringLiteral("select count(*) from active_m")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from active_list")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from rec_doc")), 1);
}

TEST_P(ActivityTest, AnAttachmentIsCopiedOpenedAndReportedMissing)
{
    storeActivity(QStringLiteral("11305000001"), "2024/05/01", "2024/05/31");
    QTemporaryDir elsewhere;
    const QString source = QDir(elsewhere.path()).filePath(QStringLiteral("報價單.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("quote");
    }
    QString chosen = source;
    // Captured by reference: setting `chosen` later changes what the next choice returns.
    AttachmentDialog::chooseFile = [&](QWidget *, const QString &) { return chosen; };
    ActivityWindow w;
    w.fileAddButton()->click();
    w.selectFileButton()->click();
    // Saving copies the file into the documents folder under its own name and stores a row of kind
    // 活動 with sn 1.
    w.fileSaveButton()->click();
    EXPECT_TRUE(QFile::exists(documents() + QStringLiteral("報價單.txt")));
    EXPECT_EQ(column(QStringLiteral("select sn || '|' || doc_name || '|' || act_no || '|' || rec_type from rec_doc")),
              QStringList{"1|報價單.txt|11305000001|活動"});
    w.openFileButton()->click();
    // `opened` records every path the window asked to open.
    EXPECT_EQ(opened, QStringList{documents() + QStringLiteral("報價單.txt")});

    // A copy that fails says so and names no file.
    chosen = QDir(elsewhere.path()).filePath(QStringLiteral("不存在.txt"));
    w.fileAddButton()->click();
    script->clear();
    w.selectFileButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("檔案複製失敗!"));
    // After a failed copy the new row keeps no file name.
    EXPECT_EQ(w.files().fieldByName(QStringLiteral("doc_name")).asString(), QString());

    // A copy gone from the folder is reported, nothing opened.
    w.files().first();
    QFile::remove(documents() + QStringLiteral("報價單.txt"));
    script->clear();
    w.openFileButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("檔案不存在!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("開啟失敗"));
    // The failed open adds nothing to `opened`.
    EXPECT_EQ(opened.size(), 1);
}

// Two clerks' windows, each on a connection of its own, show an activity's
// files or tasks. Clerk A deletes the first row and saves: the rest are
// renumbered. Clerk B, still showing the old list, changes a row and saves:
// B is told that another clerk changed it, the list stays as A stored it and
// B's window shows it; B's change typed again is stored, and so is B's next.
TEST_P(ActivityTest, AListSavedOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    const QString number = QStringLiteral("11305000001");
    storeActivity(number, "2024/05/01", "2024/05/31");
    struct Case {
        const char *name;
        int page;
        const char *typed; // the column typed into
        QString rows;      // the stored rows, ordered as shown
        std::function<QStringList(ActivityWindow &)> shown;
        std::function<qui::DBGrid *(ActivityWindow &)> grid;
        std::function<QAbstractButton *(ActivityWindow &)> remove, save;
    };
    // One case per list. Each gives the page to show, the column typed into, the query of the
    // stored rows, how the window shows them, and its grid and its delete and save buttons.
    const Case cases[] = {
        {"files", 1, "doc_memo",
         QStringLiteral("select cast(sn as text) || '|' || doc_name || '|' || doc_memo from rec_doc"
                        " where comp = ? and act_no = ? order by sn"),
         [](ActivityWindow &w) {
             return qtest::rowsOf(w.files(), {"sn", "doc_name", "doc_memo"});
         },
         [](ActivityWindow &w) { return w.fileGrid(); }, [](ActivityWindow &w) { return w.fileDeleteButton(); },
         [](ActivityWindow &w) { return w.fileSaveButton(); }},
        {"tasks", 2, "list_spec",
         QStringLiteral("select cast(sn as text) || '|' || list_att || '|' || list_spec from active_list"
                        " where comp = ? and act_no = ? order by sn"),
         [](ActivityWindow &w) {
             return qtest::rowsOf(w.tasks(), {"sn", "list_att", "list_spec"});
         },
         [](ActivityWindow &w) { return w.taskGrid(); }, [](ActivityWindow &w) { return w.taskDeleteButton(); },
         [](ActivityWindow &w) { return w.taskSaveButton(); }},
    };
    // Each press makes that clerk's window the active one and clears the messages, so lastText()
    // belongs to this press only.
    const auto press = [this](ActivityWindow &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from rec_doc"));
        exec(QStringLiteral("delete from active_list"));
        // Three files a, b and c, and three tasks with the dates 2024/05/20 to 22 and the specs
        // "a", "b" and "c", all numbered 1 to 3.
        const char *const names[] = {"a.txt", "b.txt", "c.txt"};
        const char *const people[] = {"測試員", "業務甲", "測試員"};
        for (int i = 0; i < 3; ++i) {
            exec(QStringLiteral(
                     "insert into rec_doc (comp, act_no, rec_type, sn, doc_name) values (?, ?, '活動', ?, ?)"),
                 {kMarketingComp, number, i + 1, QString::fromLatin1(names[i])});
            exec(QStringLiteral("insert into active_list (comp, act_no, sn, list_att, list_tdate, list_spec)"
                                " values (?, ?, ?, ?, ?, ?)"),
                 {kMarketingComp, number, i + 1, QString::fromUtf8(people[i]), QStringLiteral("2024/05/2%1").arg(i),
                  QString::fromLatin1(names[i]).left(1)});
        }
        const auto stored = [&] { return column(c.rows, {kMarketingComp, number}); };
        const auto show = [&](ActivityWindow &w) {
            w.pages()->setCurrentIndex(c.page);
            return qtest::focusGridOf(w, c.grid(w));
        };
        const auto type = [&](ActivityWindow &w, int row, const QString &text) {
            return qtest::typeIntoCell(show(w), row, c.typed, text);
        };

        // Window a is made while only A's program exists and b after B's. The assertion below
        // checks that their datasets are on different connections.
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        ActivityWindow a;
        show(a);
        programB = qtest::clerksProgram(*m_db);
        ActivityWindow b;
        show(b);
        ASSERT_NE(a.files().connection(), b.files().connection());
        const QStringList before = stored();
        ASSERT_EQ(before.size(), 3);
        // Before either clerk acts, B shows exactly the stored rows.
        ASSERT_EQ(c.shown(b), before);

        qtest::clickCell(show(a), 0, c.typed);
        press(a, c.remove(a));
        press(a, c.save(a));
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        const QStringList byA = stored();
        // A deletes the first row. The two left keep their other columns and are renumbered 1 and
        // 2.
        ASSERT_EQ(byA, (QStringList{QLatin1String("1|") + before[1].section(QLatin1Char('|'), 1),
                                    QLatin1String("2|") + before[2].section(QLatin1Char('|'), 1)}));

        // Row 1 in B's old list is the old sn 2, a row A has since renumbered.
        ASSERT_TRUE(type(b, 1, QStringLiteral("changed")));
        press(b, c.save(b));
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(stored(), byA);
        // After the refusal, B's change is discarded and B's list is read again, so B shows A's
        // rows.
        EXPECT_FALSE(b.hasUnsavedChanges());
        EXPECT_EQ(c.shown(b), byA);

        ASSERT_TRUE(type(b, 0, QStringLiteral("changed")));
        press(b, c.save(b));
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        ASSERT_TRUE(type(b, 1, QStringLiteral("next")));
        press(b, c.save(b));
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // Both of B's later saves are stored on the renumbered rows, each keeping its number and
        // name.
        EXPECT_EQ(stored(), (QStringList{byA[0].section(QLatin1Char('|'), 0, 1) + QStringLiteral("|changed"),
                                         byA[1].section(QLatin1Char('|'), 0, 1) + QStringLiteral("|next")}));
        EXPECT_EQ(c.shown(b), stored());
    }
}

TEST_P(ActivityTest, TheTaskReportOpensOnTheUsersOwnTasksAndSearchesByItsFilters)
{
    storeActivity(QStringLiteral("11305000001"), "2024/05/01", "2024/05/31");
    storeTask(QStringLiteral("11305000001"), QStringLiteral("測試員"), "2024/05/17", "拜訪");
    storeTask(QStringLiteral("11305000001"), QStringLiteral("測試員"), "2024/05/20", "電訪", "C002");
    storeTask(QStringLiteral("11305000001"), QStringLiteral("業務甲"), "2024/05/17", "電訪");
    storeTask(QStringLiteral("11305000001"), QStringLiteral("業務甲"), "2024/04/30", "拜訪");
    // Tasks as person|date, for comparing the listed rows.
    const auto rows = [](qdb::Dataset &tasks) { return qtest::rowsOf(tasks, {"list_att", "list_tdate"}); };

    TaskReportWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("active1_F"));
    // On opening, the report lists only the current user's tasks, of any date. The 2024/05/20 task
    // is listed as well.
    EXPECT_EQ(rows(w.tasks()), (QStringList{"測試員|2024/05/17", "測試員|2024/05/20"}));
    EXPECT_EQ(w.activity().fieldByName(QStringLiteral("act_title")).asString(), QStringLiteral("展覽11305000001"));
    // The report adds and deletes no tasks.
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());

    struct Case {
        const char *name, *from, *to, *customer, *person, *kind;
        QStringList rows;
    };
    // An empty bound leaves that side open, and an empty person or kind matches all. With both
    // dates set to today and no person, every user's tasks of today are listed. The rows come out
    // in date order.
    const Case cases[] = {
        {"the defaults: every user's of today",
         "2024/05/17",
         "2024/05/17",
         "",
         "",
         "",
         {"測試員|2024/05/17", "業務甲|2024/05/17"}},
        {"both bounds cleared",
         "",
         "",
         "",
         "",
         "",
         {"業務甲|2024/04/30", "測試員|2024/05/17", "業務甲|2024/05/17", "測試員|2024/05/20"}},
        {"the lower bound cleared", "", "2024/05/17", "", "業務甲", "", {"業務甲|2024/04/30", "業務甲|2024/05/17"}},
        {"the upper bound cleared, a kind",
         "2024/05/01",
         "",
         "",
         "",
         "電訪",
         {"業務甲|2024/05/17", "測試員|2024/05/20"}},
        {"a customer", "", "", "C002", "", "", {"測試員|2024/05/20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every filter is set in each pass, so nothing carries over from the previous case.
        w.fromEdit()->setText(QString::fromLatin1(c.from));
        w.toEdit()->setText(QString::fromLatin1(c.to));
        w.customerEdit()->setText(QString::fromLatin1(c.customer));
        w.personBox()->setCurrentText(QString::fromUtf8(c.person));
        w.kindBox()->setCurrentText(QString::fromUtf8(c.kind));
        w.filterButton()->click();
        EXPECT_EQ(rows(w.tasks()), c.rows);
    }
}

TEST_P(ActivityTest, TheTaskReportSavesStateAndReplyButNotATaskWhoseActivityIsGone)
{
    storeActivity(QStringLiteral("11305000001"), "2024/05/01", "2024/05/31");
    storeTask(QStringLiteral("11305000001"), QStringLiteral("測試員"), "2024/05/17", "拜訪");
    // This task's activity was never stored.
    storeTask(QStringLiteral("11305000009"), QStringLiteral("測試員"), "2024/05/18", "電訪"); // no activity
    TaskReportWindow w;
    w.tasks().first();
    qtest::typeInto(w.stateBox()->lineEdit(), QStringLiteral("完成"));
    qtest::leave(w.stateBox());
    // The calendar gives the reply date stored in list_rdate.
    w.calendar()->choose(QDate(2024, 5, 18));
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select list_state || '|' || list_rdate from active_list where act_no = ?"),
                     {QStringLiteral("11305000001")}),
              QStringList{"完成|2024/05/18"});

    w.tasks().last();
    // On a task without an activity, the activity view is empty.
    EXPECT_TRUE(w.activity().isEmpty());
    w.calendar()->choose(QDate(2024, 5, 19));
    w.toolbar()->saveButton()->click();
    // The save is refused with the period message, and the reply date of that task stays empty.
    EXPECT_EQ(lastText(), QStringLiteral("有效日期錯誤!"));
    EXPECT_EQ(
        column(QStringLiteral("select list_rdate from active_list where act_no = ?"), {QStringLiteral("11305000009")}),
        QStringList{""});
}

TEST_P(ActivityTest, TheHomePageRemindsTheUserOfMarkedAppointmentsFromTodayOn)
{
    DiaryWindow diary; // the diary hands the home page its reminder
    const auto store = [this](const QString &user, const char *date, const char *title, const char *remind) {
        exec(QStringLiteral("insert into schedule (comp, sch_user, sch_date, sch_time, sch_title, sch_hit)"
                            " values (?, ?, ?, '09:00', ?, ?)"),
             {kMarketingComp, user, QString::fromLatin1(date), QString::fromUtf8(title), QString::fromLatin1(remind)});
    };
    {
        HomePage empty;
        EXPECT_TRUE(empty.reminderPanel()->isHidden());
    }
    // Relative to the fixture's today, 2024/05/17: yesterday's, today's, tomorrow's unmarked one,
    // another user's and next year's.
    store(main_user_name, "2024/05/16", "昨天", "Y");
    store(main_user_name, "2024/05/17", "今天", "Y");
    store(main_user_name, "2024/05/18", "不提醒", "N");
    store(QStringLiteral("業務甲"), "2024/05/18", "別人的", "Y");
    store(main_user_name, "2025/01/02", "明年", "Y");
    HomePage page;
    EXPECT_FALSE(page.reminderPanel()->isHidden());
    QStringList lines;
    for (int i = 0; i < page.reminderPanel()->count(); ++i)
        lines << page.reminderPanel()->item(i)->text();
    // Only the user's marked appointments from today on are shown, as date, time and title.
    EXPECT_EQ(lines, (QStringList{"2024/05/17 09:00 今天", "2025/01/02 09:00 明年"}));
}

// Instantiates the parameterized tests, one run per engine.
QUELT_INSTANTIATE_ENGINES(ActivityTest);

} // namespace
