// The appointment diary: its views without a window as a table of cases
// (the user's own day, every user's day, look-ahead ranges over a year
// end, the search, the home page's reminder), and the window offscreen:
// a title required, cancel after "新增", a delete without a question.

#include "common/globals.h"
#include "marketingfixture.h"
#include "platform/sys/clock.h"
#include "service/diary.h"
#include "service/diarywindow.h"
#include "support/typing.h"

namespace {

class DiaryTest : public MarketingTest {
protected:
    // Inserts one appointment into schedule. The party is always 甲公司, the reminder mark defaults
    // to "N", and the company defaults to the marketing company, so a row for another company
    // needs the comp argument.
    void store(const QString &user, const char *date, const char *time, const char *title, const char *remind = "N",
               const QString &comp = kMarketingComp)
    {
        exec(QStringLiteral("insert into schedule (comp, sch_user, sch_date, sch_time, sch_title, sch_cus, sch_hit)"
                            " values (?, ?, ?, ?, ?, ?, ?)"),
             {comp, user, QString::fromLatin1(date), QString::fromLatin1(time), QString::fromUtf8(title),
              QStringLiteral("甲公司"), QString::fromLatin1(remind)});
    }

    // The sch_title of each row, in the dataset's current order.
    QStringList titles(qdb::Dataset &rows) { return qtest::valuesOf(rows, "sch_title"); }
};

TEST_P(DiaryTest, EachViewShowsItsDaysAndUsers)
{
    const QString me = main_user_name;
    // Today is 2024/05/17. The rows are placed around it: another user's talk today, yesterday's
    // marked one, a marked one three days on, one exactly thirty days on (06/16), a marked one
    // thirty-one days on, and one of another company that no view may show.
    store(me, "2024/05/17", "09:30", "會議");
    store(QStringLiteral("別人"), "2024/05/17", "08:00", "拜訪");
    store(me, "2024/05/16", "10:00", "昨天", "Y");
    store(me, "2024/05/20", "14:00", "提醒", "Y");
    store(me, "2024/06/16", "09:00", "第三十天");
    store(me, "2024/06/17", "09:00", "太遠", "Y");
    store(me, "2024/05/17", "11:00", "他公司", "Y", QStringLiteral("其他公司"));

    const QDate today(2024, 5, 17);
    struct Case {
        const char *name;
        std::function<quelt::Result(qdb::Dataset &)> open;
        QStringList titles;
    };
    namespace diary = quelt::diary;
    // Seven days ahead, from 05/17, takes today's two and 05/20, ordered by date then time, so
    // 08:00 "拜訪" leads. Thirty days reaches 06/16 but not 06/17. The search "05/1" matches the
    // dates 2024/05/16 and 05/17 but not 05/20. The reminder view has no upper bound, so 06/17 is
    // kept, while yesterday's mark and the other company's are dropped.
    const Case cases[] = {
        {"the opening view: my own of today",
         [&](qdb::Dataset &ds) { return diary::openDay(ds, kMarketingComp, QStringLiteral("2024/05/17"), me); },
         {"會議"}},
        {"a day of the calendar: every user's",
         [&](qdb::Dataset &ds) { return diary::openDay(ds, kMarketingComp, QStringLiteral("2024/05/17")); },
         {"會議", "拜訪"}},
        {"seven days ahead, by date and time",
         [&](qdb::Dataset &ds) { return diary::openAhead(ds, kMarketingComp, today, 7); },
         {"拜訪", "會議", "提醒"}},
        {"thirty days ahead, the last day included",
         [&](qdb::Dataset &ds) { return diary::openAhead(ds, kMarketingComp, today, 30); },
         {"拜訪", "會議", "提醒", "第三十天"}},
        {"the search: title, party or date",
         [&](qdb::Dataset &ds) { return diary::search(ds, kMarketingComp, QStringLiteral("05/1")); },
         {"昨天", "拜訪", "會議"}},
        {"a wildcard searched literally",
         [&](qdb::Dataset &ds) { return diary::search(ds, kMarketingComp, QStringLiteral("%")); },
         {}},
        {"the reminder: my marked ones from today on",
         [&](qdb::Dataset &ds) { return diary::openReminders(ds, kMarketingComp, me, today); },
         {"提醒", "太遠"}},
    };
    // One dataset serves every case: each open replaces the previous rows, so a case sees only its
    // own view.
    qdb::Dataset rows(&db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed open stops the whole test, so later cases never read stale rows.
        ASSERT_TRUE(c.open(rows));
        EXPECT_EQ(titles(rows), c.titles);
    }
}

TEST_P(DiaryTest, LookingAheadCrossesTheYearEnd)
{
    for (const char *date : {"2025/12/14", "2025/12/15", "2026/01/14", "2026/01/15"})
        store(main_user_name, date, "09:00", date);
    qdb::Dataset rows(&db());
    // Thirty days from 2025/12/15 ends on 2026/01/14. So 12/14 falls before the range and 01/15
    // after it, though the range spans the year change. Each title is its own date, which makes
    // the expectation read as dates.
    ASSERT_TRUE(quelt::diary::openAhead(rows, kMarketingComp, QDate(2025, 12, 15), 30));
    EXPECT_EQ(titles(rows), (QStringList{"2025/12/15", "2026/01/14"}));
}

TEST_P(DiaryTest, TheWindowNeedsATitleCancelsANewOneAndDeletesAtOnce)
{
    store(main_user_name, "2024/05/17", "09:30", "會議");
    store(QStringLiteral("別人"), "2024/05/17", "08:00", "拜訪");
    DiaryWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("schudle"));
    // The window opens on this user's own day only, so the other user's "拜訪" is not shown.
    EXPECT_EQ(titles(w.appointments()), QStringList{"會議"});

    w.newButton()->click();
    EXPECT_EQ(w.appointments().fieldByName(QStringLiteral("sch_date")).asString(), QStringLiteral("2024/05/17"));
    // A new appointment takes the calendar's date. Saving it without a title is refused with a
    // message and writes nothing: the count stays 2. Cancelling then restores the former list.
    w.saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("標題不可以為空!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from schedule")), 2);
    w.cancelButton()->click();
    EXPECT_EQ(titles(w.appointments()), QStringList{"會議"});

    // The calendar's selected date, 05/20, becomes the new record's date. Leaving the title edit
    // commits the typed text before the save.
    w.calendar()->setSelectedDate(QDate(2024, 5, 20));
    w.newButton()->click();
    qtest::typeInto(w.edit(QStringLiteral("sch_title")), QStringLiteral("新約"));
    qtest::leave(w.edit(QStringLiteral("sch_title")));
    script->clear();
    w.saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select sch_date || '|' || sch_user from schedule where sch_title = '新約'")),
              QStringList{"2024/05/20|" + main_user_name});

    // A day of the calendar shows every user's; a delete asks nothing.
    Q_EMIT w.calendar()->activated(QDate(2024, 5, 17));
    EXPECT_EQ(titles(w.appointments()), (QStringList{"會議", "拜訪"}));
    // "拜訪" is the last row of every user's day, and deleting it shows no message at all.
    w.appointments().last();
    w.deleteButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from schedule where sch_title = '拜訪'")), 0);
    w.aheadButton(7)->click();
    // Seven days ahead now shows today's "會議" and the saved "新約" on 05/20; the deleted "拜訪" is
    // gone.
    EXPECT_EQ(titles(w.appointments()), (QStringList{"會議", "新約"}));
}

QUELT_INSTANTIATE_ENGINES(DiaryTest);

} // namespace
