// Code lists: the nineteen tabs and their kinds, the running numbers, empty
// entries dropped, repeats kept, a tab change dropping unsaved entries, and
// delete then save.

#include "common/globals.h"
#include "master/codelistwindow.h"
#include "masterfixture.h"

// Helpers that drive the code list window the way a user would, and read back the catlog rows of
// the fixture's company kComp.
class CustypeTest : public MasterTest {
protected:
    // Returns one column of this company's rows of one kind, in qrowid order. The running-number
    // test depends on seeded rows coming before rows saved later, because it slices them off by
    // count.
    QStringList entries(const QString &kind, const QString &col = QStringLiteral("cat_name"))
    {
        // The column name is spliced in with arg because SQL cannot bind an identifier; only the
        // company and the kind are bound values.
        return column(QStringLiteral("select %1 from catlog where comp = ? and cat_type = ? order by qrowid").arg(col),
                      {kComp, kind});
    }
    // Switches tabs by caption rather than by index. If several tabs matched, the last would end
    // up current; if none matches, the current tab is left as is, which is why the running-number
    // test asserts the kind right afterwards.
    void showTab(CodeListWindow &w, const QString &caption)
    {
        for (int i = 0; i < w.kindTabs()->count(); ++i)
            if (w.kindTabs()->tabText(i) == caption)
                w.kindTabs()->setCurrentIndex(i);
    }
    // The add button opens a new row, the name is typed, and post commits it to the window's
    // dataset only. Nothing reaches catlog until the save button is clicked, as the tab-change and
    // delete tests show.
    void add(CodeListWindow &w, const QString &name)
    {
        w.toolbar()->addButton()->click();
        w.entries().fieldByName(QStringLiteral("cat_name")).setText(name);
        w.entries().post();
    }
};

// Each tab must show its caption and, once it is current, report its kind code; the table lists
// both in tab order.
TEST_P(CustypeTest, TabsInOrderWithTheirKinds)
{
    CodeListWindow w;
    const std::pair<const char *, const char *> expected[] = {
        {"客戶類別", "ctype"}, {"部門", "part"},        {"行業別", "biz"},   {"來源別", "source"}, {"地區別", "area"},
        {"洽談類別", "talk"},  {"產品大類", "C"},       {"產品小類", "C1"},  {"產品品牌", "L"},    {"產品單位", "P"},
        {"收款方式", "A"},     {"維修狀況", "service"}, {"單據類別", "RT"},  {"應酬類別", "soc1"}, {"應酬性質", "soc2"},
        {"顏色", "color"},     {"尺寸", "size"},        {"存放地點", "dep"}, {"財產大類", "FC"}};
    // Asserting the count first keeps the loop of 19 from reading tabs that are not there.
    ASSERT_EQ(w.kindTabs()->count(), 19);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.kindTabs()->tabText(i), QString::fromUtf8(expected[i].first));
        // The kind is read only after the tab is made current, so this checks that switching tabs
        // changes the kind.
        w.kindTabs()->setCurrentIndex(i);
        EXPECT_EQ(w.kind(), QString::fromUtf8(expected[i].second));
    }
}

// A fresh window opens on the first tab, kind ctype, where only adding is possible. Save stays off
// until there is something to save, and the search, print, approve and withdraw buttons are off.
TEST_P(CustypeTest, OpensOnPartyClassesWithUnusedButtonsDisabled)
{
    CodeListWindow w;
    EXPECT_EQ(w.kind(), QStringLiteral("ctype"));
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    for (QToolButton *b : {w.toolbar()->searchButton(), w.toolbar()->printButton(), w.toolbar()->approveButton(),
                           w.toolbar()->withdrawButton()})
        EXPECT_FALSE(b->isEnabled());
}

TEST_P(CustypeTest, RunningNumbersGoOnFromTheAlphabeticallyLastEntry)
{
    // One case per starting list. In the second case "b黑" sorts after "a白", so the next number
    // follows its 7 and is 8, even though 9 is the highest stored number.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> existing; // name, sn
        QStringList added;
        QStringList expectedSn; // of the added rows
    } cases[] = {
        {"empty list",
         {},
         {QStringLiteral("紅"), QStringLiteral("藍"), QStringLiteral("白")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"last by name has 7", {{"b黑", "7"}, {"a白", "9"}}, {QStringLiteral("綠")}, {QStringLiteral("8")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the whole table lets each case start from its own seeded rows only.
        exec(QStringLiteral("delete from catlog"));
        for (const auto &[name, sn] : c.existing)
            exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'color', ?, ?)"),
                 {kComp, QString::fromUtf8(name), QString::fromUtf8(sn)});
        // Built after seeding so the window loads the seeded rows; each case gets a fresh window.
        CodeListWindow w;
        showTab(w, QStringLiteral("顏色"));
        ASSERT_EQ(w.kind(), QStringLiteral("color"));
        for (const QString &name : c.added)
            add(w, name);
        w.toolbar()->saveButton()->click();
        // Saving must raise no message box; on failure the last message text is printed.
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // mid skips the seeded rows' numbers. In the second case the column reads 7, 9, 8, and
        // mid(2) leaves 8.
        EXPECT_EQ(entries(QStringLiteral("color"), QStringLiteral("sn")).mid(int(c.existing.size())), c.expectedSn);
    }
}

TEST_P(CustypeTest, EmptyEntriesDroppedAndRepeatsKept)
{
    CodeListWindow w;
    showTab(w, QStringLiteral("產品單位"));
    add(w, QStringLiteral("個"));
    // An entry posted with no name, which the save must drop.
    add(w, QString());
    add(w, QStringLiteral("個"));
    w.toolbar()->addButton()->click(); // left empty and unposted
    w.toolbar()->saveButton()->click();
    // Both copies of the same name are stored in order, so repeats are not merged.
    EXPECT_EQ(entries(QStringLiteral("P")), (QStringList{QStringLiteral("個"), QStringLiteral("個")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_type = 'P'"), {kComp}), 2);
    // Checked across every company and kind, so neither the posted blank row nor the unposted one
    // was written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where cat_name = ''")), 0);
}

// An entry posted but not saved on one tab is gone after leaving the tab and coming back, and
// nothing was written in between.
TEST_P(CustypeTest, ChangingTheTabDropsUnsavedEntries)
{
    CodeListWindow w;
    showTab(w, QStringLiteral("部門"));
    add(w, QStringLiteral("業務部"));
    showTab(w, QStringLiteral("地區別"));
    showTab(w, QStringLiteral("部門"));
    EXPECT_TRUE(w.entries().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog")), 0);
}

// Delete asks nothing and only marks the row; the table itself changes at the save.
TEST_P(CustypeTest, DeleteWithoutQuestionIsWrittenBySave)
{
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'area', '北區', '1')"), {kComp});
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'area', '南區', '2')"), {kComp});
    // A row with the same kind and name under another company; the save must leave it alone, as
    // the last check shows.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values ('別家公司', 'area', '北區', '1')"));
    CodeListWindow w;
    showTab(w, QStringLiteral("地區別"));
    // Only this company's two area rows are loaded.
    ASSERT_EQ(w.entries().recordCount(), 2);
    w.entries().first(); // by name
    const QString first = w.entries().fieldByName(QStringLiteral("cat_name")).asString();
    w.toolbar()->deleteButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    // There are still two rows, because the delete is pending; that pending delete is why save
    // became enabled.
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_type = 'area'"), {kComp}), 2);
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_type = 'area'"), {kComp}), 1);
    // The row removed is the one the cursor was on, matched here by its name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_name = ?"), {kComp, first}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = '別家公司'")), 1);
}

QUELT_INSTANTIATE_ENGINES(CustypeTest);
