// Code lists: the nineteen tabs and their kinds, the running numbers, empty
// entries dropped, repeats kept, a tab change dropping unsaved entries, and
// delete then save.

#include "common/globals.h"
#include "master/custype.h"
#include "masterfixture.h"

// Helpers that drive a Tcustype through PageControl1, its toolbar and catQuery, and read this
// company's catlog rows back.
class CustypeTest : public MasterTest {
protected:
    // One column of kComp's rows of a kind, in qrowid order. The column name goes in as text
    // because it cannot be bound. The seeded rows must come first for the slicing in the
    // running-number test to work.
    QStringList entries(const QString &kind, const QString &col = QStringLiteral("cat_name"))
    {
        return column(QStringLiteral("select %1 from catlog where comp = ? and cat_type = ? order by qrowid").arg(col),
                      {kComp, kind});
    }
    // Picks the tab by its caption. If several matched, the last would be current; if none
    // matches, the tab does not change.
    void showTab(Tcustype &w, const QString &caption)
    {
        for (int i = 0; i < w.PageControl1->count(); ++i)
            if (w.PageControl1->tabText(i) == caption)
                w.PageControl1->setCurrentIndex(i);
    }
    // sbinsert opens a row in catQuery, the name is set, and post keeps the row in the dataset;
    // catlog is written only by sbpost.
    void add(Tcustype &w, const QString &name)
    {
        w.toolbar->sbinsert->click();
        w.catQuery.fieldByName(QStringLiteral("cat_name")).setText(name);
        w.catQuery.post();
    }
};

// Captions and kind codes in tab order; all 19 must match.
TEST_P(CustypeTest, TabsInOrderWithTheirKinds)
{
    Tcustype w;
    const std::pair<const char *, const char *> expected[] = {
        {"客戶類別", "ctype"}, {"部門", "part"},    {"行業別", "biz"},      {"來源別", "source"},
        {"地區別", "area"},    {"洽談類別", "talk"}, {"產品大類", "C"},      {"產品小類", "C1"},
        {"產品品牌", "L"},     {"產品單位", "P"},    {"收款方式", "A"},      {"維修狀況", "service"},
        {"單據類別", "RT"},    {"應酬類別", "soc1"}, {"應酬性質", "soc2"},   {"顏色", "color"},
        {"尺寸", "size"},      {"存放地點", "dep"},  {"財產大類", "FC"}};
    // A short tab count stops the test here instead of indexing past the end.
    ASSERT_EQ(w.PageControl1->count(), 19);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.PageControl1->tabText(i), QString::fromUtf8(expected[i].first));
        // The tab is made current before kind() is asked, which tests that the kind follows the
        // tab.
        w.PageControl1->setCurrentIndex(i);
        EXPECT_EQ(w.kind(), QString::fromUtf8(expected[i].second));
    }
}

// On opening, the kind is ctype. sbinsert is enabled, while sbpost is not, since nothing is
// pending; the four remaining buttons stay disabled.
TEST_P(CustypeTest, OpensOnPartyClassesWithUnusedButtonsDisabled)
{
    Tcustype w;
    EXPECT_EQ(w.kind(), QStringLiteral("ctype"));
    EXPECT_TRUE(w.toolbar->sbinsert->isEnabled());
    EXPECT_FALSE(w.toolbar->sbpost->isEnabled());
    for (QToolButton *b : {w.toolbar->SpeedButton10, w.toolbar->sbprint, w.toolbar->sblock, w.toolbar->sbunlock})
        EXPECT_FALSE(b->isEnabled());
}

TEST_P(CustypeTest, RunningNumbersGoOnFromTheAlphabeticallyLastEntry)
{
    // "a白" holds the larger number 9, but "b黑" sorts last, so the new entry gets 8. An empty list
    // starts at 1.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> existing;   // name, sn
        QStringList added;
        QStringList expectedSn;   // of the added rows
    } cases[] = {
        {"empty list", {}, {QStringLiteral("紅"), QStringLiteral("藍"), QStringLiteral("白")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"last by name has 7", {{"b黑", "7"}, {"a白", "9"}}, {QStringLiteral("綠")}, {QStringLiteral("8")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with an empty table plus its own seed.
        exec(QStringLiteral("delete from catlog"));
        for (const auto &[name, sn] : c.existing)
            exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'color', ?, ?)"),
                 {kComp, QString::fromUtf8(name), QString::fromUtf8(sn)});
        // Created after the seed rows exist, so it sees them.
        Tcustype w;
        showTab(w, QStringLiteral("顏色"));
        ASSERT_EQ(w.kind(), QStringLiteral("color"));
        for (const QString &name : c.added)
            add(w, name);
        w.toolbar->sbpost->click();
        // No message is expected; the last text is streamed into the failure output.
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // The first existing.size() numbers belong to the seeded rows. In the empty case mid(0)
        // keeps all three numbers: 1, 2, 3.
        EXPECT_EQ(entries(QStringLiteral("color"), QStringLiteral("sn")).mid(int(c.existing.size())), c.expectedSn);
    }
}

TEST_P(CustypeTest, EmptyEntriesDroppedAndRepeatsKept)
{
    Tcustype w;
    showTab(w, QStringLiteral("產品單位"));
    add(w, QStringLiteral("個"));
    // A blank entry, posted like the others.
    add(w, QString());
    add(w, QStringLiteral("個"));
    w.toolbar->sbinsert->click();   // left empty and unposted
    w.toolbar->sbpost->click();
    // The two identical names both survive; the blank entries do not.
    EXPECT_EQ(entries(QStringLiteral("P")), (QStringList{QStringLiteral("個"), QStringLiteral("個")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_type = 'P'"), {kComp}), 2);
    // No blank name appears anywhere in catlog, whatever the company or kind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where cat_name = ''")), 0);
}

// Posting on 部門 and then switching to 地區別 and back leaves catQuery empty. The switch reloads the
// tab and loses the unsaved row, and catlog stays empty.
TEST_P(CustypeTest, ChangingTheTabDropsUnsavedEntries)
{
    Tcustype w;
    showTab(w, QStringLiteral("部門"));
    add(w, QStringLiteral("業務部"));
    showTab(w, QStringLiteral("地區別"));
    showTab(w, QStringLiteral("部門"));
    EXPECT_TRUE(w.catQuery.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog")), 0);
}

// sbdelete removes the current row without asking, and sbpost writes the removal.
TEST_P(CustypeTest, DeleteWithoutQuestionIsWrittenBySave)
{
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'area', '北區', '1')"), {kComp});
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values (?, 'area', '南區', '2')"), {kComp});
    // Another company's matching row, which must remain at the end.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name, sn) values ('別家公司', 'area', '北區', '1')"));
    Tcustype w;
    showTab(w, QStringLiteral("地區別"));
    // Two rows, not three, because the list is limited to this company.
    ASSERT_EQ(w.catQuery.recordCount(), 2);
    w.catQuery.first();   // by name
    const QString first = w.catQuery.fieldByName(QStringLiteral("cat_name")).asString();
    w.toolbar->sbdelete->click();
    EXPECT_TRUE(script->messages().empty());
    // The pending delete is what enables sbpost; until the save, the table still holds both rows.
    EXPECT_TRUE(w.toolbar->sbpost->isEnabled());
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_type = 'area'"), {kComp}), 2);
    w.toolbar->sbpost->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_type = 'area'"), {kComp}), 1);
    // The deleted row was the first by name, read from the cursor before deleting.
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = ? and cat_name = ?"), {kComp, first}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from catlog where comp = '別家公司'")), 1);
}

QUELT_INSTANTIATE_ENGINES(CustypeTest);
