// The transfer rule editor and the voucher transfer window, driven offscreen
// on both engines.

#include "transferfixture.h"

#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "ledger/transferrulewindow.h"
#include "ledger/vouchertransferwindow.h"
#include "ledger/voucherwindow.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "support/sessiontest.h"
#include "support/dialogscript.h"
#include "platform/ui/dbgrid.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QTableView>

namespace {

// Tests, run once per engine, drive the transfer rule editor, the voucher transfer window and the
// menu entries that open them offscreen. Each fixture's SetUp stores classes, accounts, rules and
// documents before any window is built, because a window reads the database when it is
// constructed. The tests click the window's buttons, then check both the window's dataset and the
// stored rows through SQL helpers such as column, count and rowsText. Dialogs and message boxes
// are answered through script, and lastText and lastCaption read the last message shown. S turns a
// UTF-8 literal into a QString so that the Chinese texts compare exactly.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TransferRuleWindowTest : public TransferTest {
protected:
    // Stores three D1 rules whose amount codes are neither in text order nor in numeric order,
    // plus one D3 rule, so the ordering test can tell stored order from sorted order.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        storeClass(QStringLiteral("1"), S("資產"));
        storeClass(QStringLiteral("11"), S("流動資產"));
        storeAccount(QStringLiteral("1142"), S("應收帳款"));
        storeRule(QStringLiteral("D1"), QStringLiteral("2"), QStringLiteral("C"), QStringLiteral("4111"),
                  S("銷貨收入"));
        storeRule(QStringLiteral("D1"), QStringLiteral("10001"), QStringLiteral("D"), QStringLiteral("1142"),
                  S("應收帳款"));
        storeRule(QStringLiteral("D1"), QStringLiteral("0003"), QStringLiteral("C"), QStringLiteral("2204"),
                  S("銷項稅額"));
        storeRule(QStringLiteral("D3"), QStringLiteral("0001"), QStringLiteral("C"), QStringLiteral("2144"),
                  S("應付帳款"));
    }

    // Reads each row of the rules dataset as kind|amount code|account, the three fields the
    // ordering and drop tests compare.
    QStringList shownRules(TransferRuleWindow &w)
    {
        return qtest::rowsOf(w.rules(), {QStringLiteral("fmc01c"), QStringLiteral("fmc07c"), QStringLiteral("fmc02c")});
    }
};

// The kind box lists one entry per stored kind, and the first kind, D1, is shown when the window
// opens.
TEST_P(TransferRuleWindowTest, TheKindListAndTheOrderOfItsRows)
{
    TransferRuleWindow w;
    EXPECT_EQ(w.windowTitle(), S("轉入設定"));
    EXPECT_EQ(items(w.kindBox()), (QStringList{S("D1名"), S("D3名")}));
    EXPECT_EQ(w.kindCode(), QStringLiteral("D1"));
    // Opened in stored order; chosen, by amount code as text.
    EXPECT_EQ(shownRules(w), (QStringList{S("D1|2|4111"), S("D1|10001|1142"), S("D1|0003|2204")}));
    // Switching to D3 and back reloads D1, and that reload sorts the codes as text: '0' < '1' <
    // '2' gives 0003, 10001, 2, where a numeric sort would give 2, 3, 10001.
    w.kindBox()->setCurrentIndex(1);
    EXPECT_EQ(shownRules(w), QStringList{S("D3|0001|2144")});
    w.kindBox()->setCurrentIndex(0);
    EXPECT_EQ(shownRules(w), (QStringList{S("D1|0003|2204"), S("D1|10001|1142"), S("D1|2|4111")}));

    // The rules are deleted before a second window is built, so an empty table yields no kinds and
    // no rows.
    exec(QStringLiteral("delete from finset"));
    TransferRuleWindow empty;
    EXPECT_EQ(empty.kindBox()->count(), 0);
    EXPECT_TRUE(empty.rules().isEmpty());
}

// A new row takes the shown kind D1 and that kind's name "D1名" into fmc03c.
TEST_P(TransferRuleWindowTest, ANewRowTakesTheKindShownAndTheTransferAppliesIt)
{
    TransferRuleWindow w;
    w.toolbar()->addButton()->click();
    // Setting the account code fills fmc05c with the account's stored name.
    ASSERT_TRUE(w.rules().fieldByName(QStringLiteral("fmc02c")).setText(QStringLiteral("1142")));
    EXPECT_EQ(w.rules().fieldByName(QStringLiteral("fmc05c")).asString(), S("應收帳款"));
    w.rules().fieldByName(QStringLiteral("fmc04c")).setText(QStringLiteral("D"));
    w.rules().fieldByName(QStringLiteral("fmc07c")).setText(QStringLiteral("0001"));
    ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_FALSE(w.rules().hasPendingChanges());
    // The D3 rule also uses code 0001, so it is filtered out to leave only the new row.
    EXPECT_EQ(column(QStringLiteral("select fmc01c || '|' || fmc03c || '|' || fmc05c from finset "
                                    "where comp = ? and fmc07c = '0001' and fmc01c <> 'D3'"),
                     {kComp}),
              QStringList{S("D1|D1名|應收帳款")});

    // The transfer uses the new rule, so the voucher's first line carries account 1142 and the
    // document's amount of 100.
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100, false);
    ASSERT_TRUE(transfer(S("銷貨")).result.ok());
    EXPECT_EQ(voucherLines(QStringLiteral("F240517001")).value(0), S("1142|應收帳款|100|100|0|0|1|NT$|客戶|C001|S1"));
}

// The first D1 row in stored order is the 4111 rule, and this test clears its account.
TEST_P(TransferRuleWindowTest, ARowWithoutAccountIsDropped)
{
    TransferRuleWindow w;
    // A stored row whose account is cleared leaves the list, and the table at "存檔".
    w.rules().first();
    ASSERT_TRUE(w.rules().edit());
    w.rules().fieldByName(QStringLiteral("fmc02c")).setText(QString());
    ASSERT_TRUE(w.rules().post());
    // After the post, the cleared row is gone from the list at once, before any save.
    EXPECT_EQ(shownRules(w), (QStringList{S("D1|10001|1142"), S("D1|0003|2204")}));
    // A new row posted without account is never written.
    w.toolbar()->addButton()->click();
    w.rules().fieldByName(QStringLiteral("fmc07c")).setText(QStringLiteral("0004"));
    // Posting a new row without an account leaves the record count at 2, so that row is never
    // added.
    ASSERT_TRUE(w.rules().post());
    EXPECT_EQ(w.rules().recordCount(), 2);
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(
        column(QStringLiteral("select fmc07c from finset where comp = ? and fmc01c = 'D1' order by fmc07c"), {kComp}),
        (QStringList{QStringLiteral("0003"), QStringLiteral("10001")}));
    // Three rows remain in the table: the two D1 rules that kept an account, plus the D3 rule.
    EXPECT_EQ(count(QStringLiteral("select count(*) from finset where comp = ?"), {kComp}), 3);
}

// The other company has three rules across kinds D2 and D5, and one of them has an empty account.
TEST_P(TransferRuleWindowTest, ACopyReplacesEveryKind)
{
    const QString other = S("乙公司");
    ASSERT_TRUE(qtest::Company(other).currencies({}).store(db()));
    ASSERT_TRUE(qtest::Company(S("丙公司")).currencies({}).store(db()));
    exec(QStringLiteral("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c, fmc08f) "
                        "values (?, 'D2', '4171', '銷貨退回', 'D', '銷貨退回', '未稅', '0002', 100), "
                        "(?, 'D5', '1211', '庫存盤點', 'D', '商品存貨', '', '10003', null), "
                        "(?, 'D5', '', '庫存盤點', 'C', '無科目', '', '10004', null)"),
         {other, other, other});

    TransferRuleWindow w;
    // The copy panel opens first, and the source company is chosen in it.
    w.copyButton()->click();
    EXPECT_FALSE(w.copyPanel()->isHidden());
    // A source without rules changes nothing.
    w.companyBox()->setCurrentText(S("丙公司"));
    // 丙公司 has no rules, so all four of kComp's rules remain.
    w.startCopyButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from finset where comp = ?"), {kComp}), 4);

    w.copyButton()->click();
    w.companyBox()->setCurrentText(other);
    w.startCopyButton()->click();
    // A copy that finds rules closes the panel. It also replaces kComp's rules of every kind, so
    // D1 and D3 disappear, and the copied row with an empty account is skipped, leaving two rows;
    // rowsText shows the null fmc08f as "~".
    EXPECT_TRUE(w.copyPanel()->isHidden());
    EXPECT_EQ(rowsText(QStringLiteral("select fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c, fmc08f "
                                      "from finset where comp = ? order by fmc01c"),
                       {kComp}),
              (QStringList{S("D2|4171|銷貨退回|D|銷貨退回|未稅|0002|100"), S("D5|1211|庫存盤點|D|商品存貨||10003|~")}));
    // The kind box shows the copied kinds by their fmc03c names, and the list shows the first one,
    // D2.
    EXPECT_EQ(items(w.kindBox()), (QStringList{S("銷貨退回"), S("庫存盤點")}));
    EXPECT_EQ(shownRules(w), QStringList{S("D2|0002|4171")});
}

// Each case starts on the 4111 row. Only double-clicking an account node changes the row; a class
// node or leaving the picker keeps 4111 and its name.
TEST_P(TransferRuleWindowTest, TheAccountPickerPutsAnAccountOnTheRow)
{
    const struct {
        const char *name;
        const char *node; // the node double-clicked; nullptr: left with "離開"
        const char *account;
        const char *accountName;
    } cases[] = {
        {"an account", "1142 應收帳款", "1142", "應收帳款"},
        {"a class keeps the row", "11 流動資產", "4111", "銷貨收入"},
        {"left without a choice", nullptr, "4111", "銷貨收入"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TransferRuleWindow w;
        w.rules().first();
        // The handler runs when pickAccount opens the picker as a dialog. A null node makes it
        // leave through the leave button.
        qtest::onDialog<AccountPicker>(*script, [&c](AccountPicker &picker) {
            QTreeWidgetItem *node = c.node ? nodeWithText(picker.tree(), S(c.node)) : nullptr;
            if (!node) {
                picker.leaveButton()->click();
                return 0;
            }
            picker.tree()->setCurrentItem(node);
            Q_EMIT picker.tree()->itemDoubleClicked(node, 0);
            return 0;
        });
        w.pickAccount();
        EXPECT_EQ(w.rules().fieldByName(QStringLiteral("fmc02c")).asString(), S(c.account));
        EXPECT_EQ(w.rules().fieldByName(QStringLiteral("fmc05c")).asString(), S(c.accountName));
    }
}

// Runs every test of the fixture once for each engine.
QUELT_INSTANTIATE_ENGINES(TransferRuleWindowTest);

class VoucherTransferWindowTest : public TransferTest {
protected:
    // S0 is dated 2024/05/01, before the window's default start date of 2024/05/17, so a plain
    // load lists only S1 and S2.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        storeSaleRules();
        storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
        storeDocument(S("銷貨"), QStringLiteral("S2"), 200);
        storeDocument(S("銷貨"), QStringLiteral("S0"), 300, true, QStringLiteral("2024/05/01"));
    }
};

// Every action button stays disabled until a load, and the open-voucher button stays disabled
// until the listed documents have numbers.
TEST_P(VoucherTransferWindowTest, LoadTransferAndTheListShowsTheNumbers)
{
    VoucherTransferWindow w;
    EXPECT_EQ(w.windowTitle(), S("傳票轉入作業"));
    EXPECT_EQ(w.tabs()->count(), 6);
    EXPECT_EQ(w.dates()->dateFrom(), QStringLiteral("2024/05/17"));
    for (QPushButton *b : {w.transferButton(), w.dropButton(), w.clearButton(), w.openVoucherButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(w.toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

    w.loadButton()->click();
    EXPECT_EQ(qtest::valuesOf(w.documents(), "stock_no"), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_TRUE(w.transferButton()->isEnabled());
    EXPECT_FALSE(w.openVoucherButton()->isEnabled());

    // Vouchers are numbered by document date plus a serial: S1 and S2, dated 2024/05/17, get
    // F240517001 and F240517002. Each number is written both to the list and to the stored
    // document.
    w.transferButton()->click();
    EXPECT_EQ(lastText(), S("拋轉完畢!"));
    EXPECT_EQ(lastCaption(), S("資料完成"));
    EXPECT_EQ(qtest::valuesOf(w.documents(), "finc_no"),
              (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S2")), QStringLiteral("F240517002"));
    EXPECT_TRUE(w.openVoucherButton()->isEnabled());

    // A blank start loads without that bound; the transferred ones are listed too.
    w.dates()->setRange(QString(), QStringLiteral("2024/05/17"));
    w.loadButton()->click();
    EXPECT_EQ(qtest::valuesOf(w.documents(), "finc_no"),
              (QStringList{QString(), QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
    w.transferButton()->click();
    // S0 takes the first serial of its own date, giving F240501001.
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S0")), QStringLiteral("F240501001"));
}

// At the window's opening size every number of the list, the voucher
// numbers the transfer writes into it included, shows whole.
TEST_P(VoucherTransferWindowTest, NumbersShowWholeAfterTheTransfer)
{
    // The window is shown so that its columns have their opening widths, and the grid bound to
    // documents is then found among the child table views.
    VoucherTransferWindow w;
    w.show();
    w.loadButton()->click();
    w.transferButton()->click();
    qui::DBGrid *grid = nullptr;
    for (QTableView *table : w.findChildren<QTableView *>())
        if (auto *g = dynamic_cast<qui::DBGrid *>(table); g && g->dataset() == &w.documents())
            grid = g;
    ASSERT_NE(grid, nullptr);
    const QFontMetrics cells(grid->font());
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString shown = grid->model()->index(row, column).data().toString();
            // For each visible cell, the text width plus 6 pixels must fit within the column
            // width.
            EXPECT_LE(cells.horizontalAdvance(shown) + 6, grid->columnWidth(column)) << shown.toStdString();
        }
    }
}

TEST_P(VoucherTransferWindowTest, DropClearAndTheColumnsOfCounts)
{
    // Dropping the current document, S1, takes it out of the transfer. S2 alone is transferred and
    // takes serial 001.
    VoucherTransferWindow w;
    w.loadButton()->click();
    w.documents().first();
    w.dropButton()->click();
    w.transferButton()->click();
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S1")), QString());
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S2")), QStringLiteral("F240517001"));
    w.loadButton()->click();
    // The reload lists the dropped S1 again next to the transferred S2.
    EXPECT_EQ(qtest::valuesOf(w.documents(), "stock_no"), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));

    // Clearing empties the number and lists again; the voucher stays.
    ASSERT_TRUE(w.documents().locate(QStringLiteral("stock_no"), {QStringLiteral("S2")}));
    // Clearing S2 empties its number in both the document and the list. The voucher row in fincm
    // stays, so its count is still 1.
    w.clearButton()->click();
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S2")), QString());
    EXPECT_EQ(qtest::valuesOf(w.documents(), "finc_no"), (QStringList{QString(), QString()}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where finm_no = 'F240517001'")), 1);

    // A stock count hides the party and amount columns.
    auto visible = [&w](const char *field) {
        for (int i = 0; i < w.grid()->gridColumnCount(); ++i)
            if (w.grid()->gridColumn(i).fieldName == QLatin1String(field))
                return w.grid()->gridColumn(i).visible;
        return false;
    };
    // For the stock count kind, the party name column is hidden but the total column stays.
    // Switching back to sales shows the party column again.
    w.kindBox()->setCurrentText(S("庫存盤點"));
    EXPECT_FALSE(visible("stock_sname"));
    EXPECT_TRUE(visible("stock_total"));
    w.kindBox()->setCurrentText(S("銷貨"));
    EXPECT_TRUE(visible("stock_sname"));
}

TEST_P(VoucherTransferWindowTest, AFailingDocumentIsNamedAndTheOnesBeforeStay)
{
    VoucherTransferWindow w;
    // The hook refuses the second voucher number, so the first document succeeds and the second
    // fails.
    w.afterWrite = [](const QString &number) {
        return number == QStringLiteral("F240517002") ? quelt::Result::refused(QStringLiteral("forced"))
                                                      : quelt::Result();
    };
    w.loadButton()->click();
    w.transferButton()->click();
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    // The error message names the failing document by kind and number. The first document keeps
    // its number, and only its voucher is stored in fincm.
    EXPECT_TRUE(lastText().startsWith(S("銷貨 S2 拋轉失敗"))) << lastText().toStdString();
    EXPECT_EQ(qtest::valuesOf(w.documents(), "finc_no"), (QStringList{QStringLiteral("F240517001"), QString()}));
    EXPECT_EQ(column(QStringLiteral("select finm_no from fincm")), QStringList{QStringLiteral("F240517001")});
}

TEST_P(VoucherTransferWindowTest, OpenVoucherShowsItInVoucherEntry)
{
    MainWindow form;
    // This rights row for AC04 lets the voucher editor open inside form.
    exec(QStringLiteral(
             "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, "
             "u_cost) values (?, 'tester', 'AC04', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
         {kComp});
    VoucherTransferWindow w;
    w.loadButton()->click();
    w.transferButton()->click();
    w.documents().first();
    w.openVoucherButton()->click();
    QList<VoucherWindow *> open = voucherEditors(form);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->shownNumber(), QStringLiteral("F240517001"));

    // Another voucher replaces the open editor after the question.
    w.documents().next();
    script->clear();
    script->answer(QMessageBox::Yes);
    w.openVoucherButton()->click();
    ASSERT_FALSE(script->messages().empty());
    EXPECT_EQ(script->messages().front().text, S("視窗已開啟確定要切換嗎?"));
    open = voucherEditors(form);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->shownNumber(), QStringLiteral("F240517002"));
}

QUELT_INSTANTIATE_ENGINES(VoucherTransferWindowTest);

// Both windows open from the menu only after a rights check, and each keeps the rights it was
// opened with.
class TransferMenuTest : public TransferTest {};

// Both windows open from the menu under the rights check and keep the
// rights they were opened with.
TEST_P(TransferMenuTest, MenuItemsOpenTheWindowsWithTheirRights)
{
    MainWindow form;
    const struct {
        const char *item;
        const char *code;
        const char *name;
        // Captureless lambdas convert to this function pointer, which checks the dynamic type of
        // the opened window.
        bool (*isWindow)(QWidget *);
    } cases[] = {
        {"N181", "AC07", "finc_modf", [](QWidget *w) { return dynamic_cast<TransferRuleWindow *>(w) != nullptr; }},
        {"N182", "AC08", "finc_tranf", [](QWidget *w) { return dynamic_cast<VoucherTransferWindow *>(w) != nullptr; }},
    };
    storeSaleRules();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const quelt::MenuEntry *entry = quelt::findMenuEntry(QString::fromUtf8(c.item));
        ASSERT_NE(entry, nullptr);
        script->clear();
        // Without a rights row for the program, running the entry only shows the no-rights
        // message.
        quelt::runMenuEntry(form, *entry);
        EXPECT_EQ(lastText(), S("沒有權限!"));
        // The rights row grants view but sets u_add to 'N', and the disabled add button checked
        // below reflects that.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'N', 'Y', 'Y', 'N', 'N', 'N')"),
             {kComp, QString::fromUtf8(c.code)});
        quelt::runMenuEntry(form, *entry);
        // The window is found among form's child windows by its name.
        QWidget *w = form.findChildWindow(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c.isWindow(w));
        EXPECT_FALSE(static_cast<RecordWindow *>(w)->toolbar()->addButton()->isEnabled());
    }
}

// Runs the menu test once for each engine.
QUELT_INSTANTIATE_ENGINES(TransferMenuTest);
