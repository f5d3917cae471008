// The account picker: a double click on a detail, parent, class or root
// node, leaving without a choice after an earlier pick, and the search by
// code.

#include <QTreeWidgetItemIterator>

#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "ledgerfixture.h"
#include "support/dialogscript.h"

// Adds a second parent, 1102 零用金, to the small chart, so the search cases can tell two parents
// apart.
class AccountPickerTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeSmallChart();
        storeAccount(QStringLiteral("1102"), QStringLiteral("零用金"));
    }
};

TEST_P(AccountPickerTest, ADoubleClickPicksTheNode)
{
    struct Case {
        const char *name;
        const char *node;
        const char *code; // nullptr: nothing handed back
        const char *accountName;
        bool isAccount;
    } cases[] = {
        {"a detail account", "1101-001 台北總店", "1101001", "台北總店", true},
        {"a parent account", "1101 庫存現金", "1101", "庫存現金", true},
        {"a class", "1 資產", "1", "資產", false},
        {"a sub-class", "11 流動資產", "11", "流動資產", false},
        {"the root", "科目類別", nullptr, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda is registered before pick() opens the picker, and it double-clicks the case's
        // node inside the open dialog.
        qtest::onDialog<AccountPicker>(*script, [&c](AccountPicker &picker) {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("會計科目查詢"));
            // Nodes are found by their display text; the detail code 1101001 is shown as 1101-001.
            QTreeWidgetItem *node = nodeWithText(picker.tree(), QString::fromUtf8(c.node));
            EXPECT_NE(node, nullptr);
            if (!node)
                return 0;
            picker.tree()->setCurrentItem(node);
            Q_EMIT picker.tree()->itemDoubleClicked(node, 0);
            return 0;
        });
        const std::optional<PickedAccount> picked = AccountPicker::pick(nullptr);
        // Detail and parent accounts come back with isAccount true, classes and sub-classes come
        // back with their code and name but isAccount false, and the root gives no value.
        ASSERT_EQ(picked.has_value(), c.code != nullptr);
        if (!picked)
            continue;
        EXPECT_EQ(picked->code, QString::fromUtf8(c.code));
        EXPECT_EQ(picked->name, QString::fromUtf8(c.accountName));
        EXPECT_EQ(picked->isAccount(), c.isAccount);
    }
}

TEST_P(AccountPickerTest, OpensOnTheRootAndLeavingHandsBackNothing)
{
    qtest::onDialog<AccountPicker>(*script, [](AccountPicker &picker) {
        QTreeWidgetItem *root = picker.tree()->topLevelItem(0);
        // On opening, the root is expanded and its first child is collapsed.
        EXPECT_TRUE(root->isExpanded());
        EXPECT_FALSE(root->child(0)->isExpanded());
        picker.tree()->setCurrentItem(nodeWithText(picker.tree(), QStringLiteral("1101 庫存現金")));
        Q_EMIT picker.tree()->itemDoubleClicked(picker.tree()->currentItem(), 0);
        return 0;
    });
    ASSERT_TRUE(AccountPicker::pick(nullptr));

    // The next opening starts afresh: left without a double click, nothing.
    qtest::onDialog<AccountPicker>(*script, [](AccountPicker &picker) {
        // No current item carries over from the earlier pick, so leaving now returns no value.
        EXPECT_EQ(picker.tree()->currentItem(), nullptr);
        picker.leaveButton()->click();
        return 0;
    });
    EXPECT_FALSE(AccountPicker::pick(nullptr));
}

TEST_P(AccountPickerTest, SearchSelectsTheFoundAccountsNode)
{
    struct Case {
        const char *name;
        const char *typed;
        const char *selected; // nullptr: nothing selected
    } cases[] = {
        {"a parent account", "1101", "1101 庫存現金"},
        {"the beginning of a detail code", "11010", "1101-001 台北總店"},
        {"the second parent", "1102", "1102 零用金"},
        {"a code the chart lacks", "2141", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountPicker picker;
        // Typing 11010, only the start of 1101001, selects that detail node; 2141, absent from the
        // chart, leaves no current item.
        picker.codeEdit()->setText(QString::fromUtf8(c.typed));
        picker.searchButton()->click();
        QTreeWidgetItem *current = picker.tree()->currentItem();
        EXPECT_EQ(current ? current->text(0) : QString(), c.selected ? QString::fromUtf8(c.selected) : QString());
        if (current) {
            // The found node's parent is expanded.
            EXPECT_TRUE(current->parent()->isExpanded());
        }
    }
}

// The found account's stored tree position wins over its code.
TEST_P(AccountPickerTest, SearchSelectsTheStoredTreePosition)
{
    // Storing acc_temp as '1' on 1102 makes the search select the node 1 資產 instead of 1102's own
    // node.
    exec(QStringLiteral("update acct set acc_temp = '1' where comp = ? and acct_4 = '1102'"), {kComp});
    AccountPicker picker;
    picker.codeEdit()->setText(QStringLiteral("1102"));
    picker.searchButton()->click();
    ASSERT_NE(picker.tree()->currentItem(), nullptr);
    EXPECT_EQ(picker.tree()->currentItem()->text(0), QStringLiteral("1 資產"));
}

// Runs every picker test once for each engine the macro instantiates.
QUELT_INSTANTIATE_ENGINES(AccountPickerTest);
