// Entertainment expenses: the record numbers as a table of cases (within a
// day, across 2011, past 99, another company's apart), the editor offscreen
// (a company without records, the party check, the total, dates typed and
// chosen, a number taken meanwhile, the lookup, the customer, deleting),
// the statistics' run as a table of filters and its window (the lists of
// every company, the calendars, the whole-number total, the exports read
// back and "調閱單據" through the main window).

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest/QTest>

#include "common/globals.h"
#include "marketingfixture.h"
#include "master/datefield.h"
#include "master/partypicker.h"
#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "platform/sys/clock.h"
#include "service/entertainmentexpenses.h"
#include "service/entertainmentexpensewindow.h"
#include "service/expenselookup.h"
#include "service/expensestatisticsreport.h"
#include "shell/mainwindow.h"
#include "support/dialogscript.h"
#include "support/secondclerk.h"
#include "support/typing.h"
#include "shell/outputfile.h"

namespace {

namespace expense = quelt::expense;

class ExpenseTest : public MarketingTest {
protected:
    // A temp folder under the application path and two accounts are in place before any window
    // opens. The two accounts are what the salesperson box later counts.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        ASSERT_TRUE(QDir(main_app_path).mkpath(QStringLiteral("temp")));
        for (const char *user : {"測試員", "業務甲"})
            exec(QStringLiteral("insert into account (comp, user_no, user_name) values (?, ?, ?)"),
                 {kMarketingComp, QString::fromUtf8(user), QString::fromUtf8(user)});
    }

    // One stored expense: the number, date, party name, salesperson, category and nature as raw C
    // strings. The total also goes into soc_money1, so the other amounts stay NULL.
    struct Stored {
        const char *number, *date, *name, *user, *category, *nature;
        double total;
    };
    // Every row gets party C001, and its contact is the party name followed by "君", as the CSV
    // export later shows ("乙商行君").
    void store(const Stored &s, const QString &comp = kMarketingComp)
    {
        exec(QStringLiteral(
                 "insert into social (comp, soc_no, soc_date, soc_ip, soc_name, soc_att, soc_user,"
                 " soc_type1, soc_type2, soc_money1, soc_total) values (?, ?, ?, 'C001', ?, ?, ?, ?, ?, ?, ?)"),
             {comp, QString::fromLatin1(s.number), QString::fromLatin1(s.date), QString::fromUtf8(s.name),
              QString(QString::fromUtf8(s.name) + QStringLiteral("君")), QString::fromUtf8(s.user),
              QString::fromUtf8(s.category), QString::fromUtf8(s.nature), s.total, s.total});
    }
    // Four records of May 2024 and one of another company.
    void storeMay()
    {
        store({"S113050101", "2024/05/01", "甲公司", "測試員", "餐敘", "公關", 10.5});
        store({"S113051001", "2024/05/10", "乙商行", "業務甲", "餐敘", "業務", 11.5});
        store({"S113051002", "2024/05/10", "甲公司", "業務甲", "禮品", "公關", 2.5});
        store({"S113052001", "2024/05/20", "丙供應", "測試員", "禮品", "業務", 100});
        store({"S113051003", "2024/05/10", "他公司客", "測試員", "餐敘", "公關", 999}, QStringLiteral("其他公司"));
    }

    // Types into the field's edit, then moves focus off it so the text is committed to the record.
    static void type(EntertainmentExpenseWindow &w, const char *field, const QString &text)
    {
        qui::DBEdit *e = w.edit(QString::fromLatin1(field));
        qtest::typeInto(e, text);
        qtest::leave(e);
    }
    // Reads the record's field rather than the edit's text.
    static QString shown(EntertainmentExpenseWindow &w, const char *field)
    {
        return w.expenses().fieldByName(QString::fromLatin1(field)).asString();
    }
};

// A number is "S", the year less 1911 (2006 → 95, 2011 → 100, 2024 → 113), the month and day, then
// a sequence of at least two digits. For 2006/02/15 the highest stored number ends in 09, so the
// next is 10. A reserved S95021510 pushes it to 11. After 99 comes 100, and the other company's 50
// on 03/01 is ignored, which gives 01.
TEST_P(ExpenseTest, NumbersFollowTheDayAndItsLastTwoDigits)
{
    store({"S95021509", "2006/02/15", "甲公司", "測試員", "", "", 1});
    store({"S95021699", "2006/02/16", "甲公司", "測試員", "", "", 1});
    store({"S99123105", "2010/12/31", "甲公司", "測試員", "", "", 1});
    store({"S100010107", "2011/01/01", "甲公司", "測試員", "", "", 1});
    store({"S95030150", "2006/03/01", "他公司客", "測試員", "", "", 1}, QStringLiteral("其他公司"));
    struct Case {
        const char *name, *date;
        QStringList reserved;
        const char *number;
    };
    const Case cases[] = {
        {"the tenth of a day", "2006/02/15", {}, "S95021510"},
        {"a number given to an unsaved record counts", "2006/02/15", {"S95021510"}, "S95021511"},
        {"the first of a day", "2006/02/14", {}, "S95021401"},
        {"past 99 the sequence widens", "2006/02/16", {}, "S950216100"},
        {"the last day of 2010", "2010/12/31", {}, "S99123106"},
        {"2011: a longer prefix, the same two digits", "2011/01/01", {}, "S100010108"},
        {"another company's numbers do not count", "2006/03/01", {}, "S95030101"},
        {"2025", "2025/02/15", {}, "S114021501"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result converts to false on failure, carries a message, and dereferences to the
        // number.
        const auto number = expense::nextNumber(db(), kMarketingComp, QString::fromLatin1(c.date), c.reserved);
        ASSERT_TRUE(number) << number.message().toStdString();
        EXPECT_EQ(*number, QString::fromLatin1(c.number));
    }
    // February 30 does not exist, so no number is given and the date error text is returned.
    const auto wrong = expense::nextNumber(db(), kMarketingComp, QStringLiteral("2024/02/30"));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.message(), QStringLiteral("日期格式錯誤"));
}

TEST_P(ExpenseTest, ACompanyWithoutRecordsOpensOnANewOneOfToday)
{
    storeCategory(QStringLiteral("soc1"), QStringLiteral("餐敘"), QStringLiteral("其他公司"));
    storeCategory(QStringLiteral("soc2"), QStringLiteral("公關"));
    storeCategory(QStringLiteral("soc2"), QStringLiteral("業務"), QStringLiteral("其他公司"));
    EntertainmentExpenseWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("social"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("應酬支出管理"));
    // With no record of its own company, the window starts in Insert on a record of today,
    // numbered S113051701. That insert does not count as an unsaved change.
    EXPECT_EQ(w.expenses().state(), qdb::DatasetState::Insert);
    EXPECT_EQ(shown(w, "soc_date"), QStringLiteral("2024/05/17"));
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051701"));
    EXPECT_EQ(shown(w, "soc_user"), main_user_name);
    EXPECT_EQ(shown(w, "comp"), kMarketingComp);
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_TRUE(w.dateButton()->isEnabled());
    EXPECT_TRUE(w.partyButton()->isEnabled());
    // Browsing and printing stay off while no saved record exists.
    EXPECT_FALSE(w.browseButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    EXPECT_EQ(w.userBox()->count(), 2);
    // The code lists of every company.
    EXPECT_EQ(w.categoryBox()->count(), 1);
    EXPECT_EQ(w.natureBox()->count(), 2);
}

TEST_P(ExpenseTest, SavingNeedsThePartyAndStoresTheUnroundedTotal)
{
    struct Case {
        const char *name, *number, *party;
    };
    // Each refused case clears one of the party number and party name. The save must stop with a
    // critical "對象不可以為空!" message and leave social empty.
    const Case refused[] = {{"no party number", "", "甲公司"}, {"no party name", "C001", ""}};
    EntertainmentExpenseWindow w;
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        type(w, "soc_ip", QString::fromUtf8(c.number));
        type(w, "soc_name", QString::fromUtf8(c.party));
        script->clear();
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("對象不可以為空!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
        EXPECT_EQ(count(QStringLiteral("select count(*) from social")), 0);
    }
    type(w, "soc_ip", QStringLiteral("C001"));
    type(w, "soc_name", QStringLiteral("甲公司"));
    type(w, "soc_money1", QStringLiteral("100"));
    type(w, "soc_money3", QStringLiteral("50.5"));
    type(w, "soc_money4", QStringLiteral("0"));
    // The total follows the typed amounts at once: 100 + 50.5 + 0 = 150.5, unrounded. soc_money2
    // was never typed, so it is stored as NULL.
    EXPECT_DOUBLE_EQ(w.expenses().fieldByName(QStringLiteral("soc_total")).asDouble(), 150.5);
    script->clear();
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select soc_total from social where soc_no = 'S113051701'")).toDouble(),
                     150.5);
    EXPECT_TRUE(scalar(QStringLiteral("select soc_money2 from social")).isNull());
    // After the save the record is browsed, and its date is locked: no calendar button and a
    // read-only edit.
    EXPECT_EQ(w.expenses().state(), qdb::DatasetState::Browse);
    EXPECT_TRUE(w.browseButton()->isEnabled());
    EXPECT_FALSE(w.dateButton()->isEnabled());
    EXPECT_TRUE(w.dateField()->edit()->isReadOnly());
}

TEST_P(ExpenseTest, ANumberTakenMeanwhileIsClaimedAgainAtTheSave)
{
    // A stored record of 05/10 makes no difference to 05/17, so the added record still gets
    // S113051701.
    store({"S113051001", "2024/05/10", "乙商行", "業務甲", "", "", 1});
    EntertainmentExpenseWindow w;
    w.toolbar()->addButton()->click();
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051701"));
    type(w, "soc_ip", QStringLiteral("C001"));
    type(w, "soc_name", QStringLiteral("甲公司"));
    // Another record takes S113051701 after the window numbered its own. The save then stores the
    // window's record as S113051702, and the window shows that number.
    store({"S113051701", "2024/05/17", "他人", "業務甲", "", "", 1});
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select soc_no || '|' || soc_name from social order by soc_no")),
              (QStringList{"S113051001|乙商行", "S113051701|他人", "S113051702|甲公司"}));
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051702"));
}

TEST_P(ExpenseTest, DatesChosenOrTypedRenumberTheRecord)
{
    storeMay();
    EntertainmentExpenseWindow w;
    // Newest number first.
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113052001"));
    EXPECT_FALSE(w.dateButton()->isEnabled());

    // A saved record renumbered by the calendar is written over its stored row.
    type(w, "soc_time", QStringLiteral("19:00"));
    ASSERT_TRUE(w.dateButton()->isEnabled());
    w.dateField()->calendar()->choose(QDate(2024, 5, 10));
    EXPECT_EQ(shown(w, "soc_date"), QStringLiteral("2024/05/10"));
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051003"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select soc_no || '|' || soc_date || '|' || soc_time from social"
                                    " where comp = ? and soc_name = '丙供應'"),
                     {kMarketingComp}),
              QStringList{"S113051003|2024/05/10|19:00"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from social where comp = ?"), {kMarketingComp}), 4);

    // The same day keeps the number; a new record takes the day last chosen.
    type(w, "soc_time", QStringLiteral("20:00"));
    // Choosing the record's own day again leaves its number alone. After cancel, a new record
    // takes 05/10, the last chosen day, and gets 04, since 01 to 03 now exist.
    w.dateField()->calendar()->choose(QDate(2024, 5, 10));
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051003"));
    w.toolbar()->cancelButton()->click();
    w.toolbar()->addButton()->click();
    EXPECT_EQ(shown(w, "soc_date"), QStringLiteral("2024/05/10"));
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051004"));

    // A wrong typed date is told and becomes today; a right one renumbers.
    script->clear();
    // "20240230" is no date: the message is shown and the date falls back to today, numbered
    // S113051701. The slash-free "20240601" is accepted and numbered S113060101.
    qtest::typeInto(w.dateField()->edit(), QStringLiteral("20240230"));
    qtest::leave(w.dateField()->edit());
    EXPECT_EQ(lastText(), QStringLiteral("日期格式錯誤"));
    EXPECT_EQ(shown(w, "soc_date"), QStringLiteral("2024/05/17"));
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051701"));
    qtest::typeInto(w.dateField()->edit(), QStringLiteral("20240601"));
    qtest::leave(w.dateField()->edit());
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113060101"));

    // "取消" drops the new record and returns to the list.
    w.toolbar()->cancelButton()->click();
    EXPECT_EQ(w.expenses().recordCount(), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from social where comp = ?"), {kMarketingComp}), 4);
}

TEST_P(ExpenseTest, TheLookupTheCustomerAndDeleting)
{
    storeMay();
    EntertainmentExpenseWindow w;
    // The lookup is empty until its first search. The keyword "乙" finds only S113051001, and
    // picking it moves the editor there.
    qtest::onDialog<ExpenseLookup>(*script, [](ExpenseLookup &lookup) {
        EXPECT_EQ(lookup.objectName(), QStringLiteral("socrec"));
        EXPECT_FALSE(lookup.expenses().isActive()); // empty until the first search
        lookup.keywordEdit()->setText(QStringLiteral("乙"));
        lookup.searchButton()->click();
        EXPECT_EQ(qtest::valuesOf(lookup.expenses(), "soc_no"), QStringList{"S113051001"});
        lookup.pickCurrent();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051001"));

    // Left without a choice: nothing moves.
    qtest::onDialog<ExpenseLookup>(*script, [](ExpenseLookup &lookup) {
        lookup.leaveButton()->click();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(shown(w, "soc_no"), QStringLiteral("S113051001"));

    type(w, "soc_time", QStringLiteral("12:00"));
    // Choosing party C001 in the picker fills the number, name, contact, phone and address, and
    // the save stores the new name.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {QStringLiteral("C001")}));
        picker.choose();
        return 0;
    });
    w.partyButton()->click();
    EXPECT_EQ(shown(w, "soc_ip") + "|" + shown(w, "soc_name") + "|" + shown(w, "soc_att") + "|" + shown(w, "soc_tel")
                  + "|" + shown(w, "soc_add"),
              QStringLiteral("C001|甲公司|王小明|02-1111|台北市信義路1號"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select soc_name from social where soc_no = 'S113051001'")).toString(),
              QStringLiteral("甲公司"));

    // The delete asks with No as the default button; answering No keeps the record. Answering Yes
    // deletes it, leaving this company's other three rows plus the other company's one, four in
    // all.
    script->answer(QMessageBox::No);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(script->messages().back().text, QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    EXPECT_EQ(count(QStringLiteral("select count(*) from social where soc_no = 'S113051001'")), 1);
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from social where soc_no = 'S113051001'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from social")), 4);
}

TEST_P(ExpenseTest, TheStatisticsFilterAndTotalInWholeNumbers)
{
    storeMay();
    struct Case {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> texts;
        QStringList numbers;
        qint64 total;
    };
    // Each total is the sum of soc_total rounded to a whole number, with halves going to the even
    // neighbour. All four rows give 10.5 + 11.5 + 2.5 + 100 = 124.5 → 124. Up to 05/10 gives 24.5
    // → 24. Nature "業務" gives 11.5 + 100 = 111.5 → 112. Salesperson and nature give 2.5 → 2.
    const Case cases[] = {
        {"every record of the company", {}, {"S113050101", "S113051001", "S113051002", "S113052001"}, 124},
        {"from a date", {{"date1", "2024/05/10"}}, {"S113051001", "S113051002", "S113052001"}, 114},
        {"up to a date", {{"date2", "2024/05/10"}}, {"S113050101", "S113051001", "S113051002"}, 24},
        {"halves to the even neighbour", {{"soc_type1", "餐敘"}}, {"S113050101", "S113051001"}, 22},
        {"nature", {{"soc_type2", "業務"}}, {"S113051001", "S113052001"}, 112},
        {"salesperson and nature", {{"user", "業務甲"}, {"soc_type2", "公關"}}, {"S113051002"}, 2},
        {"nothing found", {{"date1", "2024/06/01"}}, {}, 0},
    };
    const quelt::ReportDefinition definition = expense::statisticsDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::ReportInput in;
        // Each filter text goes into texts, and those named date1 or date2 also go into dates,
        // where the date bounds are read from.
        for (const auto &[variable, text] : c.texts) {
            in.texts.insert(QString::fromLatin1(variable), QString::fromUtf8(text));
            if (QLatin1String(variable).startsWith(QLatin1String("date")))
                in.dates.insert(QString::fromLatin1(variable), QString::fromUtf8(text));
        }
        qdb::Dataset rows(&db());
        const quelt::ReportResult result = definition.run(db(), in, rows);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(qtest::valuesOf(rows, "soc_no"), c.numbers);
        // The total must be the same whole number both as the double in totals and as the text
        // variable.
        EXPECT_EQ(result.totals.value(QStringLiteral("total")), double(c.total));
        EXPECT_EQ(result.variables.value(QStringLiteral("total")).toString(), QString::number(c.total));
    }
}

TEST_P(ExpenseTest, TheStatisticsWindowExportsAndOpensARecord)
{
    storeMay();
    storeCategory(QStringLiteral("soc1"), QStringLiteral("餐敘"));
    storeCategory(QStringLiteral("soc1"), QStringLiteral("禮品"), QStringLiteral("其他公司"));
    storeCategory(QStringLiteral("soc1"), QStringLiteral("餐敘"), QStringLiteral("其他公司"));
    // The access row for login 'tester' is stored before the main window exists, so the editor can
    // later be opened through it.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint,"
                        " u_lock, u_cost) values (?, 'tester', 'C05', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')"),
         {kMarketingComp});
    MainWindow form;
    ExpenseStatisticsReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("serlist4"));
    auto *categories = qobject_cast<QComboBox *>(w.filterControl(QStringLiteral("soc_type1")));
    ASSERT_NE(categories, nullptr);
    // The category list holds "餐敘" only once, though two companies store it, next to the other
    // company's "禮品".
    EXPECT_EQ(categories->count(), 2); // every company's, each once
    EXPECT_TRUE(w.filterText(QStringLiteral("soc_type1")).isEmpty());
    for (QWidget *b : {static_cast<QWidget *>(w.openDocumentButton()), static_cast<QWidget *>(w.csvButton()),
                       static_cast<QWidget *>(w.workbookButton()), static_cast<QWidget *>(w.toolbar()->printButton())})
        EXPECT_FALSE(b->isEnabled());

    // A from-date chosen also sets the to-date; a to-date only itself.
    w.calendarButton(QStringLiteral("date1"))->click();
    w.calendar()->choose(QDate(2024, 5, 1));
    w.calendarButton(QStringLiteral("date2"))->click();
    w.calendar()->choose(QDate(2024, 5, 10));
    EXPECT_EQ(w.filterText(QStringLiteral("date1")), QStringLiteral("2024/05/01"));
    EXPECT_EQ(w.filterText(QStringLiteral("date2")), QStringLiteral("2024/05/10"));
    w.calendarButton(QStringLiteral("date1"))->click();
    w.calendar()->choose(QDate(2024, 5, 10));
    EXPECT_EQ(w.filterText(QStringLiteral("date2")), QStringLiteral("2024/05/10"));
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));

    script->clear();
    w.queryButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString(); // no print question
    // 05/01 to 05/10 holds 10.5 + 11.5 + 2.5 = 24.5, shown as 24.
    EXPECT_EQ(w.totalEdit()->text(), QStringLiteral("24"));
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());

    w.csvButton()->click();
    QList<QStringList> csv;
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    // The CSV is read as Big5. Four lines are a header, whose last field is empty, plus the three
    // records, and the second record is 05/10's "乙商行".
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &csv, big5).ok);
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[0], (QStringList{"日期", "負責業務", "對象名稱", "聯絡人", "應酬類別", "應酬性質", "總金額", ""}));
    EXPECT_EQ(csv[2].mid(0, 6), (QStringList{"2024/05/10", "業務甲", "乙商行", "乙商行君", "餐敘", "業務"}));

    script->clear();
    w.workbookButton()->click();
    EXPECT_EQ(lastText(), quelt::exportDoneText(w.workbookPath()));
    qoffice::Sheet sheet;
    const qoffice::Result read = qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The workbook has 7 columns, with "總金額" last. Row 4 is the third record, S113051002 of "甲公司".
    EXPECT_EQ(sheet.columnCount, 7);
    EXPECT_EQ(sheet.text(1, 7), QStringLiteral("總金額"));
    EXPECT_EQ(sheet.text(4, 3), QStringLiteral("甲公司"));

    // "列印": the listed records and the whole-number total in rep/slist4.frf.
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/slist4.frf"),
                            app.filePath(QStringLiteral("rep/slist4.frf"))));
    int previews = 0;
    // Each modal dialog, the preview included, is counted and closed at once. The printed pages
    // must show the period and the total of 24, but not "丙供應", whose 05/20 is outside the range.
    script->onModal([&previews](QDialog &) {
        ++previews;
        return 0;
    });
    w.toolbar()->printButton()->click();
    EXPECT_EQ(previews, 1);
    QString printed;
    for (const auto &page : w.report().document().pages)
        printed += page.text();
    for (const char *expected : {"應酬支出統計", "期間:2024/05/01 ~ 2024/05/10", "乙商行君", "總金額:24"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("丙供應")));

    // "調閱單據": the current record in the editor; an open editor only comes forward.
    w.rows()->locate(QStringLiteral("soc_no"), {QStringLiteral("S113051001")});
    w.openDocumentButton()->click();
    auto *editor = dynamic_cast<EntertainmentExpenseWindow *>(form.findChildWindow(QStringLiteral("social")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shown(*editor, "soc_no"), QStringLiteral("S113051001"));
    EXPECT_TRUE(main_stock_no.isEmpty());
    w.rows()->locate(QStringLiteral("soc_no"), {QStringLiteral("S113050101")});
    w.openDocumentButton()->click();
    EXPECT_EQ(form.findChildWindow(QStringLiteral("social")), editor);
    EXPECT_EQ(shown(*editor, "soc_no"), QStringLiteral("S113051001"));
}

// Two clerks' windows, each on a connection of its own, show the record of
// 100. Clerk A types 50 as the second amount and saves (total 150). Clerk B,
// still showing 100 alone, types 200 as the first amount and saves, or
// deletes the record: B is told that another clerk changed it, the record
// stays as A stored it, its total the sum of its amounts, and B's window
// shows it. B's save typed again goes through, its total the sum of what is
// stored; B's delete asked again deletes.
TEST_P(ExpenseTest, ASaveOrDeleteOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    // Unlike type, this sends real key events. The window is made active, the edit is focused,
    // Ctrl+A selects the old text, and Tab moves the focus away so the edit commits.
    const auto typeKeys = [](EntertainmentExpenseWindow &w, const char *field, const QString &text) {
        qui::DBEdit *e = w.edit(QString::fromLatin1(field));
        QApplication::setActiveWindow(&w);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    };
    // A clicked button's messages alone are looked at; `answer` answers its question.
    const auto press = [this](EntertainmentExpenseWindow &w, QAbstractButton *button,
                              QMessageBox::StandardButton answer = QMessageBox::NoButton) {
        QApplication::setActiveWindow(&w);
        script->clear();
        if (answer != QMessageBox::NoButton)
            script->answer(answer);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const char *const figures[] = {"soc_money1", "soc_money2", "soc_money3", "soc_money4", "soc_total"};
    // Reads the stored amounts and total via db(). A NULL amount converts to 0, which is why the
    // first save reads "100|0|0|0|100".
    const auto stored = [&] {
        QStringList values;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select soc_money1, soc_money2, soc_money3, soc_money4, soc_total "
                                      "from social where comp = ? and soc_no = 'S113051701'"),
                       {kMarketingComp}))
            for (const QVariant &value : row)
                values << QString::number(value.toDouble());
        return values.join(QLatin1Char('|'));
    };
    // Reads the same five figures from the edits, with thousands separators removed, so they
    // compare with stored().
    const auto shownIn = [&](EntertainmentExpenseWindow &w) {
        QStringList values;
        for (const char *field : figures)
            values << QString::number(w.edit(QString::fromLatin1(field))->text().remove(QLatin1Char(',')).toDouble());
        return values.join(QLatin1Char('|'));
    };
    enum class Act { Save, Delete };
    // Both acts start from an empty social table and two fresh windows.
    for (const Act act : {Act::Save, Act::Delete}) {
        SCOPED_TRACE(act == Act::Save ? "save" : "delete");
        exec(QStringLiteral("delete from social"));
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        // Declared ahead of both windows so that it outlives them; it is assigned only after A's
        // first save. b is built after it, and the ASSERT_NE below requires a and b to be on
        // different connections.
        std::unique_ptr<Connections> programB;
        EntertainmentExpenseWindow a;
        a.resize(900, 700);
        a.show();
        typeKeys(a, "soc_ip", QStringLiteral("C001"));
        typeKeys(a, "soc_name", QStringLiteral("Jia Co"));
        typeKeys(a, "soc_money1", QStringLiteral("100"));
        press(a, a.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        ASSERT_EQ(stored(), QStringLiteral("100|0|0|0|100"));

        programB = qtest::clerksProgram(*m_db);
        EntertainmentExpenseWindow b;
        b.resize(900, 700);
        b.show();
        ASSERT_NE(a.expenses().connection(), b.expenses().connection());
        ASSERT_EQ(shown(b, "soc_no"), QStringLiteral("S113051701"));

        typeKeys(a, "soc_money2", QStringLiteral("50"));
        press(a, a.toolbar()->saveButton());
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        ASSERT_EQ(stored(), QStringLiteral("100|50|0|0|150"));

        if (act == Act::Save) {
            typeKeys(b, "soc_money1", QStringLiteral("200"));
            press(b, b.toolbar()->saveButton());
        } else {
            press(b, b.toolbar()->deleteButton(), QMessageBox::Yes);
        }
        // B's save or delete over A's newer save must be refused with this message. The stored row
        // stays A's 100 + 50 = 150, and B's window shows those stored figures with nothing
        // unsaved.
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(stored(), QStringLiteral("100|50|0|0|150"));
        EXPECT_FALSE(b.hasUnsavedChanges());
        EXPECT_EQ(shown(b, "soc_no"), QStringLiteral("S113051701"));
        EXPECT_EQ(shownIn(b), stored());

        if (act == Act::Save) {
            // Typed again, B's 200 joins A's stored 50, and the total becomes 200 + 50 = 250.
            typeKeys(b, "soc_money1", QStringLiteral("200"));
            press(b, b.toolbar()->saveButton());
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
            EXPECT_EQ(stored(), QStringLiteral("200|50|0|0|250"));
            EXPECT_EQ(shownIn(b), stored());
        } else {
            // Asked again and answered Yes, the delete goes through and social is left empty.
            press(b, b.toolbar()->deleteButton(), QMessageBox::Yes);
            EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from social")), 0);
        }
    }
}

// This macro supplies the parameters under which each TEST_P above runs.
QUELT_INSTANTIATE_ENGINES(ExpenseTest);

} // namespace
