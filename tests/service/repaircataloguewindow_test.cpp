// The repair catalogue window and the repair-item picker offscreen on both
// engines: rows numbered "01".."12" at the save, rows without category or
// item dropped, the delete question, the search, the leave question, and
// the picker's toggling clicks, "全選", "確定" and "離開"; two clerks'
// windows saving one catalogue.

#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/ui/dbgrid.h"
#include "service/repaircataloguewindow.h"
#include "service/repairitempicker.h"
#include "shell/recordtoolbar.h"
#include "support/pickerinput.h"
#include "support/secondclerk.h"
#include "support/sessiontest.h"
#include "support/typing.h"
#include "service/repairtesting.h"

using repairtest::text;

namespace {

// The company every test logs into and the default owner of stored items; rows stored under
// another company must not be numbered, counted or shown.
const QString kComp = QStringLiteral("測試公司");

} // namespace

// Instantiated once per database engine at the end of the file, so each test runs on every engine.
class RepairCatalogueTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Logging in before any window is built lets each window open on kComp's rows.
        logIn(kComp, QStringLiteral("總倉"));
    }

    // Writes a catalogue row straight to the table, leaving sn unset; pass another comp to store a
    // row this company must not see.
    void storeItem(const QString &category, const QString &item, double amount, const QString &comp = kComp)
    {
        exec(QStringLiteral("insert into service_list (comp, item_cat, item_name, item_p) values (?, ?, ?, ?)"),
             {comp, category, item, amount});
    }

    // Adds a row the way the toolbar does, fills it on the dataset and posts it; an empty amount
    // leaves item_p at the new row's own value.
    void typeRow(RepairCatalogueWindow &window, const QString &category, const QString &item, const QString &amount)
    {
        window.toolbar()->addButton()->click();
        qdb::Dataset &rows = window.catalogue().rows();
        rows.fieldByName(QStringLiteral("item_cat")).setText(category);
        rows.fieldByName(QStringLiteral("item_name")).setText(item);
        // Skipping the empty amount is what lets the first test check that item3 keeps the default
        // 0.
        if (!amount.isEmpty())
            rows.fieldByName(QStringLiteral("item_p")).setText(amount);
        rows.post();
    }
};

TEST_P(RepairCatalogueTest, SavingNumbersTheRowsAndDropsIncompleteOnes)
{
    // A row of another company, so the numbering "01".."12" and the counts below only cover kComp.
    storeItem(text("其他"), text("別家項目"), 1, QStringLiteral("別家公司"));
    RepairCatalogueWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("service_base"));
    // Amounts are i*10, so item12 stores 120; item3 gets no amount.
    for (int i = 1; i <= 12; ++i)
        typeRow(window, text("檢測"), QStringLiteral("item%1").arg(i), i == 3 ? QString() : QString::number(i * 10));
    // This row has no item and the next has no category; the save drops both, leaving twelve
    // numbered rows.
    typeRow(window, text("檢測"), QString(), QStringLiteral("5"));
    typeRow(window, QString(), text("沒有類別"), QStringLiteral("5"));
    EXPECT_TRUE(window.toolbar()->saveButton()->isEnabled());
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select sn from service_list where comp = ? order by sn"), {kComp}),
              (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}));
    // A new row starts at 0 and a typed amount replaces it.
    EXPECT_EQ(scalar(QStringLiteral("select item_p from service_list where item_name = 'item3'")).toDouble(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select item_p from service_list where item_name = 'item12'")).toDouble(), 120);
    // The category column's pick list holds the single category typed.
    EXPECT_EQ(window.grid()->gridColumn(0).pickList, QStringList{text("檢測")});

    // Deleting the third of the rows and saving numbers the rest without a
    // gap. The delete is written at once, so "存檔" waits for the next change.
    qdb::Dataset &rows = window.catalogue().rows();
    ASSERT_TRUE(rows.locate(QStringLiteral("item_name"), {QStringLiteral("item3")}));
    // The answer is queued before the click because the question is asked inside it.
    script->answer(QMessageBox::Yes);
    window.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), text("確定要刪除嗎?"));
    // Twelve rows less the deleted item3 gives 11, already in the table before any save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from service_list where comp = ?"), {kComp}), 11);
    EXPECT_FALSE(window.toolbar()->saveButton()->isEnabled());
    ASSERT_TRUE(rows.locate(QStringLiteral("item_name"), {QStringLiteral("item12")}));
    // A change to item12 re-enables 存檔; that save renumbers the rows, so item4 moves from 04 to
    // 03.
    rows.edit();
    rows.fieldByName(QStringLiteral("item_p")).setText(QStringLiteral("125"));
    ASSERT_TRUE(window.toolbar()->saveButton()->isEnabled());
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select sn from service_list where item_name = 'item4'")).toString(),
              QStringLiteral("03"));

    // The search finds a keyword in category or item.
    window.search(QStringLiteral("item1"));
    // item3 is gone, so "item1" leaves item1, item10, item11 and item12.
    EXPECT_EQ(rows.recordCount(), 4); // item1, item10, item11, item12
    window.search(text("檢"));
    // Every remaining row has 檢測 as its category, so "檢" keeps all 11.
    EXPECT_EQ(rows.recordCount(), 11);
}

TEST_P(RepairCatalogueTest, NoToTheDeleteQuestionStillWritesTheOtherChanges)
{
    storeItem(text("檢測"), text("開機"), 100);
    RepairCatalogueWindow window;
    qdb::Dataset &rows = window.catalogue().rows();
    rows.edit();
    rows.fieldByName(QStringLiteral("item_p")).setText(QStringLiteral("150"));
    rows.post();
    // Declining the delete still leaves the posted 150 stored, as the check below shows.
    script->answer(QMessageBox::No);
    window.toolbar()->deleteButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select item_p from service_list")).toDouble(), 150);
}

TEST_P(RepairCatalogueTest, LeavingAnEditedRowAsks)
{
    RepairCatalogueWindow window;
    window.toolbar()->addButton()->click();
    window.catalogue().rows().fieldByName(QStringLiteral("item_cat")).setText(text("檢測"));
    script->answer(QMessageBox::No);
    // With a typed category unsaved and 否 answered, confirmLeave returns false; the question's
    // text and caption are checked too.
    EXPECT_FALSE(window.confirmLeave());
    EXPECT_EQ(lastText(), text("確定要離開嗎?"));
    EXPECT_EQ(lastCaption(), text("離開確認"));
}

TEST_P(RepairCatalogueTest, ThePickerTogglesRowsOnClickAndHandsBackTheTicked)
{
    storeItem(text("檢測"), text("開機"), 100);
    storeItem(text("更換"), text("電池"), 200);
    storeItem(text("檢測"), text("螢幕"), 300);
    // clicks are grid rows clicked in turn; selectAll ticks everything after an empty search;
    // leave presses 離開 instead of 確定; picked is the expected "category/item" list.
    struct Case {
        const char *name;
        std::vector<int> clicks;
        bool selectAll, leave;
        QStringList picked;
    } cases[] = {
        {"three clicks tick three rows",
         {1, 2, 3},
         false,
         false,
         {text("更換/電池"), text("檢測/開機"), text("檢測/螢幕")}},
        {"a second click unticks", {1, 2, 1}, false, false, {text("檢測/開機")}},
        {"all after a search", {}, true, false, {text("更換/電池"), text("檢測/開機"), text("檢測/螢幕")}},
        {"leaving picks nothing", {1, 2}, false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler drives the picker that pick() opens below and returns its result code.
        qtest::onDialog<RepairItemPicker>(*script, [&c](RepairItemPicker &picker) {
            picker.show();
            // 全選 stays disabled until a search has been made.
            EXPECT_FALSE(picker.selectAllButton()->isEnabled());
            if (c.selectAll) {
                picker.search(QString());
                EXPECT_TRUE(picker.selectAllButton()->isEnabled());
                picker.selectAllButton()->click();
            }
            for (int row : c.clicks)
                qtest::clickRow(picker.grid(), row);
            if (c.leave)
                picker.leaveButton()->click();
            else
                picker.acceptButton()->click();
            return picker.result();
        });
        QStringList picked;
        // pick() with no parent opens the picker, lets the handler run and returns the ticked
        // items.
        for (const RepairItem &item : RepairItemPicker::pick(nullptr))
            picked << item.category + QLatin1Char('/') + item.item;
        EXPECT_EQ(picked, c.picked);
    }
}

TEST_P(RepairCatalogueTest, ThePickerStaysWithoutATickAndNarrowsToACategory)
{
    storeItem(text("檢測"), text("開機"), 100);
    storeItem(text("更換"), text("電池"), 200);
    RepairItemPicker picker;
    picker.acceptButton()->click();
    // 確定 with nothing ticked keeps the picker open, with result 0.
    EXPECT_EQ(picker.result(), 0);
    picker.search(text("電"));
    EXPECT_EQ(picker.list().recordCount(), 1);
    picker.categoryBox()->setCurrentText(text("檢測"));
    // Setting the text alone does not emit textActivated, which Qt sends only on user choice, so
    // it is emitted here.
    Q_EMIT picker.categoryBox()->textActivated(text("檢測"));
    // Only 開機 is shown although the keyword was 電, so choosing a category replaces the keyword
    // filter.
    ASSERT_EQ(picker.list().recordCount(), 1);
    EXPECT_EQ(picker.list().fieldByName(QStringLiteral("item_name")).asString(), text("開機"));
}

// A keyword typed into the window's search box or the picker's keyword box
// is taken literally: "_", "%" and "!" match only themselves.
TEST_P(RepairCatalogueTest, TypedKeywordsMatchUnderscoreAndPercentLiterally)
{
    // Each row pairs with a neighbour that would match if "_" or "%" acted as a wildcard.
    storeItem(text("檢測"), QStringLiteral("a_b"), 100);
    storeItem(text("檢測"), QStringLiteral("axb"), 100);
    storeItem(text("檢測"), QStringLiteral("50% off"), 100);
    storeItem(text("檢測"), QStringLiteral("500 off"), 100);
    storeItem(text("檢測"), QStringLiteral("ok!"), 100);
    const struct {
        const char *keyword;
        QStringList found;
    } cases[] = {{"a_b", {"a_b"}}, {"0%", {"50% off"}}, {"k!", {"ok!"}}, {"off", {"50% off", "500 off"}}};
    auto itemNames = [](qdb::Dataset &rows) {
        QStringList names;
        for (rows.first(); !rows.eof(); rows.next())
            names << rows.fieldByName(QStringLiteral("item_name")).asString();
        // Sorted because only the set of matches is checked, not the grid order.
        names.sort();
        return names;
    };
    RepairCatalogueWindow window;
    RepairItemPicker picker;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        // The keyword goes through the toolbar's own box and button, the way a user searches.
        qtest::typeInto(window.toolbar()->searchEdit(), QString::fromLatin1(c.keyword));
        window.toolbar()->searchButton()->click();
        EXPECT_EQ(itemNames(window.catalogue().rows()), c.found);

        qtest::typeInto(picker.keywordEdit(), QString::fromLatin1(c.keyword));
        picker.searchButton()->click();
        EXPECT_EQ(itemNames(picker.list()), c.found);
    }
}

// Two clerks' windows, each on a connection of its own, show the catalogue.
// Clerk A deletes its first row, then changes the next and saves: the rest
// are renumbered. Clerk B, still showing the old list, changes a row and
// saves: B is told that another clerk changed it, the catalogue stays as A
// stored it and B's window shows it; B's change typed again is stored.
TEST_P(RepairCatalogueTest, ASaveOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    storeItem(text("檢測"), text("開機"), 100);
    storeItem(text("檢測"), text("螢幕"), 200);
    storeItem(text("更換"), text("電池"), 300);
    // storeItem leaves sn empty, so the three rows get 01 to 03 here.
    for (const char *row : {"01|開機", "02|螢幕", "03|電池"}) {
        const QStringList sn = text(row).split(QLatin1Char('|'));
        exec(QStringLiteral("update service_list set sn = ? where item_name = ?"), {sn[0], sn[1]});
    }
    const auto stored = [this] {
        // Each stored row as "sn|item|amount", with the amount cast to a whole number, in sn
        // order.
        return column(QStringLiteral("select sn || '|' || item_name || '|' || cast(cast(item_p as integer) as text)"
                                     " from service_list where comp = ? order by sn, item_name"),
                      {kComp});
    };
    const auto shownIn = [](RepairCatalogueWindow &w) {
        QStringList rows;
        qdb::Dataset &list = w.catalogue().rows();
        // valueAt is read from 1 to recordCount here.
        for (int row = 1; row <= list.recordCount(); ++row)
            rows << list.valueAt(row, QStringLiteral("sn")).toString() + QLatin1Char('|')
                        + list.valueAt(row, QStringLiteral("item_name")).toString() + QLatin1Char('|')
                        + QString::number(list.valueAt(row, QStringLiteral("item_p")).toInt());
        return rows;
    };
    const auto press = [this](RepairCatalogueWindow &w, QAbstractButton *button,
                              QMessageBox::StandardButton answer = QMessageBox::NoButton) {
        // Activating the window and clearing the script makes lastText and messages describe only
        // this press.
        QApplication::setActiveWindow(&w);
        script->clear();
        if (answer != QMessageBox::NoButton)
            script->answer(answer);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto typeAmount = [](RepairCatalogueWindow &w, int row, const QString &amount) {
        // The grid takes focus first so the typed amount lands in the cell, addressed from row 0.
        qtest::focusGridOf(w, w.grid());
        return qtest::typeIntoCell(w.grid(), row, "item_p", amount);
    };

    // Each program is made just before its window, so a and b end up on different connections, as
    // checked below.
    const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
    std::unique_ptr<Connections> programB;
    RepairCatalogueWindow a;
    qtest::focusGridOf(a, a.grid());
    programB = qtest::clerksProgram(*m_db);
    RepairCatalogueWindow b;
    qtest::focusGridOf(b, b.grid());
    ASSERT_NE(a.catalogue().rows().connection(), b.catalogue().rows().connection());
    ASSERT_EQ(shownIn(b), (QStringList{text("01|開機|100"), text("02|螢幕|200"), text("03|電池|300")}));

    QApplication::setActiveWindow(&a);
    qtest::clickCell(a.grid(), 0, "item_name");
    press(a, a.toolbar()->deleteButton(), QMessageBox::Yes);
    // After the delete, row 0 of a is 螢幕, which gets 250.
    ASSERT_TRUE(typeAmount(a, 0, QStringLiteral("250")));
    press(a, a.toolbar()->saveButton());
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    const QStringList byA{text("01|螢幕|250"), text("02|電池|300")};
    // The delete and save renumber 螢幕 from 02 to 01 and 電池 from 03 to 02.
    ASSERT_EQ(stored(), byA);

    // b still shows the old list, where row 1 is 02 螢幕.
    ASSERT_TRUE(typeAmount(b, 1, QStringLiteral("220")));
    press(b, b.toolbar()->saveButton());
    EXPECT_EQ(lastText(), text("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(lastCaption(), text("資料錯誤"));
    EXPECT_EQ(stored(), byA);
    // The refused save leaves b with no pending changes and the list reloaded as A stored it.
    EXPECT_FALSE(b.hasUnsavedChanges());
    EXPECT_EQ(shownIn(b), byA);

    // In the reloaded list row 0 is 螢幕, so typing 220 again is stored.
    ASSERT_TRUE(typeAmount(b, 0, QStringLiteral("220")));
    press(b, b.toolbar()->saveButton());
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(), (QStringList{text("01|螢幕|220"), text("02|電池|300")}));
    EXPECT_EQ(shownIn(b), stored());
}

// Runs every test in the fixture once per engine.
QUELT_INSTANTIATE_ENGINES(RepairCatalogueTest);
