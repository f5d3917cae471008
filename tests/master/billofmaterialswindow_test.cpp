// Bills of materials: the tree to five levels, a node's product and its
// components, adding (never a loop) and deleting components, save and
// cancel, the one-level cost roll-up, and the product window it opens.

#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "common/globals.h"
#include "master/billofmaterialswindow.h"
#include "master/productbrowser.h"
#include "master/productpicker.h"
#include "master/productwindow.h"
#include "masterfixture.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"
#include "support/dialogscript.h"
#include "support/secondclerk.h"
#include "support/typing.h"

// Fixture for the bill of materials window; products and component rows are written straight to
// the database, without the window.
class BillOfMaterialsTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // Two price decimals: added component costs and the roll-up are rounded with them, e.g.
        // 7.126 becomes 7.13.
        main_price_fmt = QStringLiteral("%.2f");
    }
    void product(const QString &number, double cost = 1)
    {
        // Each product is named "品" plus its number, with list price 10; the cost is what an added
        // component copies.
        qtest::Product(number).name(QStringLiteral("品") + number).listPrice(10).cost(cost).store(db(), kComp);
    }
    void component(const QString &parent, const QString &child, double q = 1, double cost = 1)
    {
        // The component row copies the child's name as "品" plus child, matching what the tree
        // shows after each number.
        exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q, item_cost) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {kComp, parent, child, QString(QStringLiteral("品") + child), q, cost});
    }
    static QStringList treeTexts(QTreeWidget *tree)
    {
        QStringList texts;
        // The iterator walks the tree depth first, and each line gets one dash per ancestor, so
        // "--D(品D)" is a grandchild of the root.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            texts << QString(depth, QLatin1Char('-')) + (*it)->text(0);
        }
        return texts;
    }
    /// Clicks the node whose text starts with `number`.
    static void clickNode(BillOfMaterialsWindow &w, const QString &number)
    {
        for (QTreeWidgetItemIterator it(w.tree()); *it; ++it) {
            // The number must be followed by "(", so "A" cannot match a node such as "AB(…)".
            if ((*it)->text(0).startsWith(number + QLatin1Char('('))) {
                w.selectNode(*it);
                return;
            }
        }
        // FAIL records a fatal failure and returns only from this helper; callers guard with
        // ASSERT_NO_FATAL_FAILURE where needed.
        FAIL() << "no node " << number.toStdString();
    }
    /// Answers the next product browser with the given rows selected.
    void pickRows(const std::vector<int> &rows)
    {
        // Queues the answer for the next product browser; the tests pass 1 to 4 for the rows A to
        // D.
        qtest::onDialog<ProductBrowser>(*script, [rows](ProductBrowser &browser) {
            for (int row : rows)
                browser.listGrid()->setRowSelected(row, true);
            browser.chooseButton()->click();
            return 0;
        });
    }
};

TEST_P(BillOfMaterialsTest, TreeOfARootWithTheThirdNodeHighlighted)
{
    // The window is registered under "itembom1", the name the main window later looks it up by.
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("itembom1")));
    for (const char *n : {"A", "B", "C", "D"})
        product(QString::fromLatin1(n));
    component(QStringLiteral("A"), QStringLiteral("B"));
    component(QStringLiteral("A"), QStringLiteral("C"));
    component(QStringLiteral("B"), QStringLiteral("D"));
    BillOfMaterialsWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("物料結構"));
    qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
        // The first picker result is A, which becomes the root.
        picker.resultList().first(); // A
        picker.chooseButton()->click();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(w.rootEdit()->text(), QStringLiteral("A"));
    // Children are listed under their parent before the next sibling: B's subtree with D comes
    // before C.
    EXPECT_EQ(treeTexts(w.tree()), (QStringList{QStringLiteral("A(品A)"), QStringLiteral("-B(品B)"),
                                                QStringLiteral("--D(品D)"), QStringLiteral("-C(品C)")}));
    ASSERT_NE(w.tree()->currentItem(), nullptr);
    // The third node, D, is highlighted, while the product panel stays closed.
    EXPECT_EQ(w.tree()->currentItem()->text(0), QStringLiteral("D(品D)"));
    EXPECT_FALSE(w.product().isActive()); // the highlight does not change the panel
    // numberOfNode returns the text before "(", and an empty string when there is no bracket.
    EXPECT_EQ(BillOfMaterialsWindow::numberOfNode(QStringLiteral("B(品B)")), QStringLiteral("B"));
    EXPECT_TRUE(BillOfMaterialsWindow::numberOfNode(QStringLiteral("no bracket")).isEmpty());

    // "重讀" builds the tree again, as "重新整理" does.
    component(QStringLiteral("C"), QStringLiteral("D"));
    ASSERT_TRUE(w.toolbar()->reloadButton()->isEnabled());
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(treeTexts(w.tree()),
              (QStringList{QStringLiteral("A(品A)"), QStringLiteral("-B(品B)"), QStringLiteral("--D(品D)"),
                           QStringLiteral("-C(品C)"), QStringLiteral("--D(品D)")}));
}

TEST_P(BillOfMaterialsTest, SevenLevelsShowFive)
{
    const QStringList chain{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"};
    for (const QString &n : chain)
        product(n);
    // Seven links chain L0 down to L7.
    for (int i = 0; i + 1 < chain.size(); ++i)
        component(chain[i], chain[i + 1]);
    BillOfMaterialsWindow w;
    w.setRoot(QStringLiteral("L0"), QStringLiteral("品L0"));
    const QStringList texts = treeTexts(w.tree());
    // The tree stops five levels below the root, so L6 and L7 never appear and L5 has five dashes.
    ASSERT_EQ(texts.size(), 6); // the root and levels 1 to 5
    EXPECT_EQ(texts.last(), QStringLiteral("-----L5(品L5)"));
}

TEST_P(BillOfMaterialsTest, FiveLevelBillWithItsOneLevelRollUp)
{
    for (const char *n : {"A", "B", "C", "D", "E", "F"})
        product(QString::fromLatin1(n), 99);
    component(QStringLiteral("A"), QStringLiteral("B"), 2, 10.5);
    component(QStringLiteral("A"), QStringLiteral("C"), 3, 4);
    component(QStringLiteral("B"), QStringLiteral("D"));
    component(QStringLiteral("D"), QStringLiteral("E"));
    component(QStringLiteral("E"), QStringLiteral("F"));
    BillOfMaterialsWindow w;
    w.setRoot(QStringLiteral("A"), QStringLiteral("品A"));
    EXPECT_EQ(treeTexts(w.tree()).last(), QStringLiteral("-C(品C)"));
    EXPECT_TRUE(treeTexts(w.tree()).contains(QStringLiteral("----F(品F)")));
    clickNode(w, QStringLiteral("A"));
    ASSERT_EQ(w.components().recordCount(), 2);
    EXPECT_EQ(w.product().fieldByName(QStringLiteral("item_name")).asString(), QStringLiteral("品A"));
    // The roll-up takes one level only: 2 × 10.5 + 3 × 4 = 33; D, E and F below B add nothing.
    w.rollUpButton()->click();
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select item_mcost from item where comp = ? and item_no = 'A'"), {kComp}).toDouble(),
        33);
    // Typed, unsaved quantities count; the price decimals apply.
    w.components().first();
    w.components().edit();
    // Only the window's dataset changes here: 2 × 0.3333 + 3 × 4 = 12.6666, stored as 12.67 with
    // two decimals.
    w.components().fieldByName(QStringLiteral("item_cost")).setValue(0.3333);
    w.components().post();
    w.rollUpButton()->click();
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select item_mcost from item where comp = ? and item_no = 'A'"), {kComp}).toDouble(),
        12.67);
}

// The roll-up works the cost out of the components as the window shows
// them: another clerk's save of the list since then refuses it, the cost
// stays as stored and the window shows the stored components; pressed
// again, the cost is theirs.
TEST_P(BillOfMaterialsTest, ARollUpOverAnotherClerksComponentsIsRefusedThenTakesThem)
{
    const struct {
        const char *name;
        // Expected after a case: the components the window shows after the refusal, and the cost
        // the second press stores from them.
        std::function<void(qdb::Dataset &)> theirs; // on the stored list of A, in component order
        QStringList components;
        double cost;
    } cases[] = {
        {"a quantity changed",
         [](qdb::Dataset &list) {
             // Ordered by item_ano, the last row is C: 2 × 10.5 + 5 × 4 = 41.
             list.last();
             list.edit();
             list.fieldByName(QStringLiteral("item_q")).setValue(5);
             list.post();
         },
         {"B:2", "C:5"},
         41},
        {"a component added",
         [](qdb::Dataset &list) {
             // The added row D with cost 7 gives 21 + 12 + 7 = 40.
             list.append();
             for (const auto &[field, value] :
                  std::initializer_list<std::pair<const char *, QVariant>>{{"comp", kComp},
                                                                           {"item_no", QStringLiteral("A")},
                                                                           {"item_ano", QStringLiteral("D")},
                                                                           {"item_q", 1},
                                                                           {"item_cost", 7}})
                 list.fieldByName(QString::fromLatin1(field)).setValue(value);
             list.post();
         },
         {"B:2", "C:3", "D:1"},
         40},
        {"a component deleted",
         [](qdb::Dataset &list) {
             // The first row is B, so only C remains: 3 × 4 = 12.
             list.first();
             list.remove();
         },
         {"C:3"},
         12},
    };
    for (const char *n : {"A", "B", "C", "D"})
        product(QString::fromLatin1(n), 99);
    const auto storedCost = [this] {
        return db()
            .scalar(QStringLiteral("select item_mcost from item where comp = ? and item_no = 'A'"), {kComp})
            .toDouble();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The bill and the stored costs are reset, so each case starts from A with B 2 and C 3 at
        // cost 0.
        exec(QStringLiteral("delete from item_bom"));
        exec(QStringLiteral("update item set item_mcost = 0"));
        component(QStringLiteral("A"), QStringLiteral("B"), 2, 10.5);
        component(QStringLiteral("A"), QStringLiteral("C"), 3, 4);
        BillOfMaterialsWindow w;
        w.setRoot(QStringLiteral("A"), QStringLiteral("品A"));
        clickNode(w, QStringLiteral("A"));
        ASSERT_EQ(w.components().recordCount(), 2);
        {
            // A second connection plays the other clerk: its cached edits reach item_bom only
            // through updateBatch, keyed by comp, item_no and item_ano.
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            qdb::Dataset list(other.get());
            list.setCachedUpdates(true);
            list.setUpdateTable(QStringLiteral("item_bom"));
            list.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no"), QStringLiteral("item_ano")});
            list.setSql(QStringLiteral("select * from item_bom where comp = ? and item_no = 'A' order by item_ano"));
            list.setParams({kComp});
            ASSERT_TRUE(list.open()) << list.lastError().toStdString();
            c.theirs(list);
            ASSERT_TRUE(list.updateBatch()) << list.lastError().toStdString();
        }

        script->clear();
        w.rollUpButton()->click();
        // The first press is refused with the changed-meanwhile message, and the stored cost stays
        // 0.
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_DOUBLE_EQ(storedCost(), 0);
        QStringList shown;
        // Records are read by valueAt, numbered from 1.
        for (int r = 1; r <= w.components().recordCount(); ++r)
            shown << w.components().valueAt(r, QStringLiteral("item_ano")).toString() + QLatin1Char(':')
                         + QString::number(w.components().valueAt(r, QStringLiteral("item_q")).toDouble());
        EXPECT_EQ(shown, c.components);

        script->clear();
        // The second press works from the reloaded list and stores the case's cost.
        w.rollUpButton()->click();
        EXPECT_TRUE(lastText().isEmpty()) << lastText().toStdString();
        EXPECT_DOUBLE_EQ(storedCost(), c.cost);
    }
}

// A shows product A with its components B 1 and C 1 in the bill of
// materials, on a connection of its own. Another clerk, in a second bill of
// materials or in the product window, types C as 3 and saves; A, still
// showing 1, types 4 over it or deletes the row and saves: refused in the
// changed-meanwhile words, their 3 stays, and A shows the components as
// stored. A's change made again is then saved.
TEST_P(BillOfMaterialsTest, ComponentsSavedOverAnotherClerksAreRefusedAndShownAsStored)
{
    // Activates the window and clears the messages before a real mouse click, so the click goes
    // through the same event path as a user's.
    const auto press = [this](QWidget &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The root chosen with 瀏覽, then a click on its node.
    const auto openOnA = [this](BillOfMaterialsWindow &w) {
        // The window is sized and shown so the tree and grid have geometry for clicks at item
        // positions.
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
            picker.resultList().first(); // A
            picker.chooseButton()->click();
            return 0;
        });
        QTest::mouseClick(w.browseButton(), Qt::LeftButton);
        QTreeWidgetItem *root = w.tree()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->text(0), QStringLiteral("A(品A)"));
        // A click at the centre of the root's rectangle selects A and loads its product.
        QTest::mouseClick(w.tree()->viewport(), Qt::LeftButton, {}, w.tree()->visualItemRect(root).center());
        ASSERT_EQ(w.product().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A"));
    };
    const auto typeThree = [&](qui::DBGrid *grid, QWidget &w, QAbstractButton *save) {
        QApplication::setActiveWindow(&w);
        // Grid row 1 is C, the second component in the order B, C.
        ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "item_q", QStringLiteral("3")));
        press(w, save);
        // The other clerk's save must go through with no message at all.
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    };
    const std::function<void()> inABillOfMaterials = [&] {
        BillOfMaterialsWindow w;
        ASSERT_NO_FATAL_FAILURE(openOnA(w));
        ASSERT_NO_FATAL_FAILURE(typeThree(w.componentGrid(), w, w.toolbar()->saveButton()));
    };
    const std::function<void()> inTheProductWindow = [&] {
        ProductWindow w;
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_NO_FATAL_FAILURE(qtest::clickCell(w.productGrid(), 0, "item_no"));
        ASSERT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A"));
        // The component grid sits on one page of the product window; that page is made current so
        // the grid can be typed into.
        qui::DBGrid *grid = w.findChild<StripedGrid *>(QStringLiteral("item_bomGrid"))->grid();
        for (int i = 0; i < w.pages()->count(); ++i)
            if (w.pages()->widget(i)->isAncestorOf(grid))
                w.pages()->setCurrentIndex(i);
        ASSERT_NO_FATAL_FAILURE(typeThree(grid, w, w.toolbar()->saveButton()));
    };
    const std::function<void(BillOfMaterialsWindow &)> typedOver = [](BillOfMaterialsWindow &w) {
        ASSERT_TRUE(qtest::typeIntoCell(w.componentGrid(), 1, "item_q", QStringLiteral("4")));
    };
    const std::function<void(BillOfMaterialsWindow &)> deleted = [](BillOfMaterialsWindow &w) {
        ASSERT_NO_FATAL_FAILURE(qtest::clickCell(w.componentGrid(), 1, "item_ano"));
        QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
    };
    // The cases hold references to the std::function objects above, which outlive the array.
    const struct {
        const char *name;
        const std::function<void()> &theirs;                      // C typed as 3 and saved
        const std::function<void(BillOfMaterialsWindow &)> &mine; // on the row of C
        QStringList after;                                        // stored once made again
    } cases[] = {
        {"a quantity typed over another bill's", inABillOfMaterials, typedOver, {"B:1", "C:4"}},
        {"a row deleted over another bill's", inABillOfMaterials, deleted, {"B:1"}},
        {"a quantity typed over the product window's", inTheProductWindow, typedOver, {"B:1", "C:4"}},
        {"a row deleted over the product window's", inTheProductWindow, deleted, {"B:1"}},
    };
    const auto stored = [this] {
        QStringList rows;
        for (const QVariantList &row :
             db().rows(QStringLiteral(
                           "select item_ano, item_q from item_bom where comp = ? and item_no = 'A' order by item_ano"),
                       {kComp}))
            rows << row.at(0).toString() + QLatin1Char(':') + QString::number(row.at(1).toDouble());
        return rows;
    };
    const auto shown = [](BillOfMaterialsWindow &w) {
        QStringList rows;
        for (int r = 1; r <= w.components().recordCount(); ++r)
            rows << w.components().valueAt(r, QStringLiteral("item_ano")).toString() + QLatin1Char(':')
                        + QString::number(w.components().valueAt(r, QStringLiteral("item_q")).toDouble());
        return rows;
    };
    for (const char *n : {"A", "B", "C"})
        product(QString::fromLatin1(n));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from item_bom"));
        component(QStringLiteral("A"), QStringLiteral("B"));
        component(QStringLiteral("A"), QStringLiteral("C"));
        // programA is made before A's window and programB only after it, so the other clerk's
        // window opens on connections of its own.
        const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
        std::unique_ptr<Connections> programB;
        // Declared after both programs, the window is destroyed first, while their connections
        // still exist.
        BillOfMaterialsWindow a;
        ASSERT_NO_FATAL_FAILURE(openOnA(a));
        ASSERT_EQ(shown(a), (QStringList{"B:1", "C:1"}));

        // The other clerk's window on a connection of its own.
        programB = qtest::clerksProgram(*m_db);
        ASSERT_NO_FATAL_FAILURE(c.theirs());
        const QStringList theirs{"B:1", "C:3"};
        ASSERT_EQ(stored(), theirs);

        QApplication::setActiveWindow(&a);
        ASSERT_NO_FATAL_FAILURE(c.mine(a));
        press(a, a.toolbar()->saveButton());
        // The refusal leaves their 3 stored, reloads A's view to match it, and leaves nothing to
        // save.
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(shown(a), theirs);
        EXPECT_FALSE(a.toolbar()->saveButton()->isEnabled());

        QApplication::setActiveWindow(&a);
        // The same change made again now applies to the rows A shows, and is saved.
        ASSERT_NO_FATAL_FAILURE(c.mine(a));
        press(a, a.toolbar()->saveButton());
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(shown(a), c.after);
    }
}

TEST_P(BillOfMaterialsTest, ComponentsAddedSavedAndTakenBackNeverLooping)
{
    // Picker rows in number order: A, B, C, D.
    for (const char *n : {"A", "B", "C", "D"})
        product(QString::fromLatin1(n), 7.126);
    component(QStringLiteral("A"), QStringLiteral("B"));
    component(QStringLiteral("B"), QStringLiteral("C"));
    BillOfMaterialsWindow w;
    w.setRoot(QStringLiteral("A"), QStringLiteral("品A"));
    clickNode(w, QStringLiteral("C"));
    // C has no components yet, so there is nothing to delete.
    EXPECT_TRUE(w.addButton()->isEnabled());
    EXPECT_FALSE(w.deleteButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());

    // A and B are above C, C is C itself: only D goes in.
    script->clear();
    // Picking all four: A and B are above C and C is itself, so each is refused and only D is
    // added, with one message.
    pickRows({1, 2, 3, 4});
    w.addButton()->click();
    ASSERT_EQ(w.components().recordCount(), 1);
    EXPECT_EQ(w.components().fieldByName(QStringLiteral("item_ano")).asString(), QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(w.components().fieldByName(QStringLiteral("item_q")).asDouble(), 1);
    // The new row takes quantity 1 and D's cost 7.126, rounded to 7.13.
    EXPECT_DOUBLE_EQ(w.components().fieldByName(QStringLiteral("item_cost")).asDouble(), 7.13);
    EXPECT_EQ(w.components().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("C"));
    EXPECT_EQ(lastText(), QStringLiteral("產品不可為自己或其上層產品的子件!"));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    // Once more: D is there already, nothing is added and nothing said.
    script->clear();
    // D picked again is skipped silently, and the count stays 1.
    pickRows({4});
    w.addButton()->click();
    EXPECT_EQ(w.components().recordCount(), 1);
    EXPECT_TRUE(script->messages().empty());

    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_bom where comp = ? and item_no = 'C' and item_ano = 'D'"),
                    {kComp}),
              1);
    // Saving rebuilds the tree, so D now sits three levels down under C.
    EXPECT_TRUE(treeTexts(w.tree()).contains(QStringLiteral("---D(品D)")));

    // "取消" after a typed quantity restores the stored one.
    clickNode(w, QStringLiteral("A"));
    w.components().edit();
    w.components().fieldByName(QStringLiteral("item_q")).setValue(9);
    w.components().post();
    EXPECT_TRUE(w.toolbar()->cancelButton()->isEnabled());
    // Cancel drops the typed 9, restores the stored 1 and disables save.
    w.toolbar()->cancelButton()->click();
    EXPECT_DOUBLE_EQ(w.components().fieldByName(QStringLiteral("item_q")).asDouble(), 1);
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

    // Deleting waits for the save.
    w.deleteButton()->click();
    // The delete empties only the dataset; item_bom keeps A's row until the save.
    EXPECT_EQ(w.components().recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_bom where item_no = 'A'")), 1);
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from item_bom where item_no = 'A'")), 0);
}

TEST_P(BillOfMaterialsTest, ButtonsFollowTheRights)
{
    // With add, save and delete rights off, the node's buttons stay disabled.
    main_u_add = main_u_save = main_u_delete = false;
    product(QStringLiteral("A"));
    product(QStringLiteral("B"));
    component(QStringLiteral("A"), QStringLiteral("B"));
    BillOfMaterialsWindow w;
    w.setRoot(QStringLiteral("A"), QStringLiteral("品A"));
    clickNode(w, QStringLiteral("A"));
    EXPECT_FALSE(w.addButton()->isEnabled());
    EXPECT_FALSE(w.deleteButton()->isEnabled());
    // The components refuse the edit itself: nothing to save or take back.
    EXPECT_FALSE(w.components().edit());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->cancelButton()->isEnabled());
}

// The remarks box is read only, before a node is clicked too: a typed
// character neither reaches the product nor reloads the box over and over.
TEST_P(BillOfMaterialsTest, RemarksTakeTypingUnderAnyRights)
{
    product(QStringLiteral("A"));
    // Both rights settings are tried, each first before any node is clicked and then after
    // clicking A.
    for (const bool rights : {true, false}) {
        SCOPED_TRACE(rights ? "every right" : "view only");
        main_u_add = main_u_save = main_u_delete = rights;
        BillOfMaterialsWindow w;
        w.show();
        auto *remarks = w.findChild<QPlainTextEdit *>(QStringLiteral("remarksMemo"));
        ASSERT_NE(remarks, nullptr);
        for (const bool clicked : {false, true}) {
            if (clicked) {
                w.setRoot(QStringLiteral("A"), QStringLiteral("品A"));
                clickNode(w, QStringLiteral("A"));
            }
            remarks->setFocus();
            QTest::keyClicks(remarks, QStringLiteral("x"));
            // Even text set directly ends up empty, and no product gets an item_s3 value.
            remarks->setPlainText(QStringLiteral("y")); // as a paste would
            EXPECT_TRUE(remarks->isReadOnly());
            EXPECT_EQ(remarks->toPlainText(), QString());
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_s3 <> ''")), 0);
    }
}

TEST_P(BillOfMaterialsTest, AProductWindowOpenedFromHereClosesWithIt)
{
    MainWindow form;
    form.resize(1280, 900);
    product(QStringLiteral("A"));
    product(QStringLiteral("B"));
    component(QStringLiteral("A"), QStringLiteral("B"));
    // The tester gets every right except lock on programs P00 and B02 before the windows open.
    const QString grant = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')");
    exec(grant, {kComp, QStringLiteral("P00")});
    exec(grant, {kComp, QStringLiteral("B02")});
    auto *w = new BillOfMaterialsWindow(&form);
    // Opened as a child of the main window, so findChildWindow can find it and the windows it
    // opens.
    form.openChild(w);
    w->setRoot(QStringLiteral("A"), QStringLiteral("品A"));
    clickNode(*w, QStringLiteral("B"));
    // Opens the product window on the clicked node B.
    w->openProductButton()->click();
    QWidget *editor = form.findChildWindow(QStringLiteral("Tproduct"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(main_stock_no.isEmpty());
    auto *products = dynamic_cast<ProductWindow *>(editor);
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(products->products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("B"));
    w->toolbar()->exitButton()->click();
    // Runs the deferred deletes, so closing the bill window has removed both it and the product
    // window it opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("itembom1")), nullptr);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("Tproduct")), nullptr);
}

QUELT_INSTANTIATE_ENGINES(BillOfMaterialsTest);
