// The asset change slip window driven through its controls: a new slip
// typed and saved, the register moved, the memo of a stored slip, the
// review, the delete order, the lookup and the print.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/assetchangepicker.h"
#include "assets/assetchangewindow.h"
#include "common/globals.h"
#include "platform/report/preview.h"
#include "support/dialogscript.h"
#include "support/printtopdf.h"
#include "support/testdb.h"

namespace {

class AssetChangeWindowTest : public AssetTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        // A1 gets custodian 王大明 and location 一樓 but no department; A2 keeps only the builder's
        // defaults.
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_care"), QStringLiteral("王大明"))
                        .set(QStringLiteral("for_add"), QStringLiteral("一樓"))
                        .store(db()));
        ASSERT_TRUE(Asset(QStringLiteral("A2")).store(db()));
    }
    static QString current(AssetChangeWindow &w, const char *field)
    {
        // The field of the slip the window's dataset currently points at.
        return w.slips().fieldByName(QString::fromLatin1(field)).asString();
    }
    // A new slip of `asset` typed into the window and saved.
    void enter(AssetChangeWindow &w, const QString &asset, const QString &custodian, const QString &date = {})
    {
        // FAIL() returns from this helper only; the calling test goes on.
        if (!w.toolbar()->addButton()->isEnabled())
            FAIL() << "no new slip";
        w.toolbar()->addButton()->click();
        if (!date.isEmpty())
            w.dateEdit()->setText(date);
        w.assetEdit()->setText(asset);
        // setText does not finish editing, so the signal is sent by hand to make the window look
        // up the asset.
        Q_EMIT w.assetEdit()->editingFinished();
        w.custodianEdit()->setText(custodian);
        w.toolbar()->saveButton()->click();
    }
};

TEST_P(AssetChangeWindowTest, NewSlipsMoveTheRegisterAndOnlyTheLatestGoes)
{
    // Opened on an empty table, the window starts a new slip numbered by the session date: 2024
    // less 1911 gives 113, then 05, 17 and 01.
    AssetChangeWindow w;
    // No slip yet: a new one dated today.
    EXPECT_EQ(w.dateEdit()->text(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w.numberEdit()->text(), QStringLiteral("G113051701"));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());

    // An unknown asset is reported and its number cleared, so the next save fails on the empty
    // asset instead.
    w.assetEdit()->setText(QStringLiteral("ZZ"));
    Q_EMIT w.assetEdit()->editingFinished();
    EXPECT_EQ(lastText(), QStringLiteral("財產不存在!"));
    EXPECT_EQ(w.assetEdit()->text(), QString());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("財產編號不得為空!"));

    w.assetEdit()->setText(QStringLiteral("A1"));
    Q_EMIT w.assetEdit()->editingFinished();
    // In order: custodian, department, state, location. The department is empty because SetUp set
    // none.
    EXPECT_EQ(w.beforeValues(),
              (QStringList{QStringLiteral("王大明"), QString(), QStringLiteral("正在使用"), QStringLiteral("一樓")}));
    w.custodianEdit()->setText(QStringLiteral("李小華"));
    w.stateBox()->setCurrentText(QStringLiteral("閒置"));
    // Location stays 一樓 because its after value was left blank; the state date becomes the slip's
    // date.
    w.toolbar()->saveButton()->click();
    ASSERT_EQ(current(w, "change_no"), QStringLiteral("G113051701"));
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_care")), QStringLiteral("李小華"));
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_state")), QStringLiteral("閒置"));
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_add")), QStringLiteral("一樓"));
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_sdata")), QStringLiteral("2024/05/17"));
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());
    EXPECT_TRUE(w.assetEdit()->isReadOnly());

    // A second slip of the same asset the same day; the first can no longer go.
    enter(w, QStringLiteral("A1"), QStringLiteral("陳一"));
    // Same asset, same day, so the count goes on to 02.
    ASSERT_EQ(current(w, "change_no"), QStringLiteral("G113051702"));
    ASSERT_TRUE(w.slips().locate(QStringLiteral("change_no"), {QStringLiteral("G113051701")}));
    // The answer is queued before the click because the delete first asks for confirmation.
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("不是最後一筆不可刪除!"));

    // The older slip's memo is saved; the register stays.
    w.memoEdit()->setPlainText(QStringLiteral("借用"));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(
        scalar(QStringLiteral("select for_memo from for_change where change_no = ?"), {QStringLiteral("G113051701")})
            .toString(),
        QStringLiteral("借用"));
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_care")), QStringLiteral("陳一"));

    // A review blocks the delete; withdrawn, the latest goes and restores the register.
    ASSERT_TRUE(w.slips().locate(QStringLiteral("change_no"), {QStringLiteral("G113051702")}));
    w.toolbar()->approveButton()->click();
    // The review stamps the logged-in clerk 測試員 into for_lock, and delete stays off while that
    // stamp is there.
    EXPECT_EQ(current(w, "for_lock"), QStringLiteral("測試員"));
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    w.toolbar()->withdrawButton()->click();
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    // Deleting 02 leaves only 01, and the register takes back 01's custodian 李小華.
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_change")), 1);
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_care")), QStringLiteral("李小華"));
}

TEST_P(AssetChangeWindowTest, TheLookupListsTheChosenAssetsSlipsAndThePrintShowsOne)
{
    // The layout is printed to PDF before the window exists; an empty path stops the test.
    const QString pdf = qtest::printLayoutToPdf(QStringLiteral("forchange_1.frf"), QStringLiteral("change.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    AssetChangeWindow w;
    // Drops the new slip the window opens with, so the three slips entered next are numbered 01
    // (A1), 02 (A2) and 03 (A1).
    w.toolbar()->cancelButton()->click();
    enter(w, QStringLiteral("A1"), QStringLiteral("甲"));
    enter(w, QStringLiteral("A2"), QStringLiteral("乙"));
    enter(w, QStringLiteral("A1"), QStringLiteral("丙"));
    // An A1 slip of the other company; it must stay out of the window, the picker and the search.
    storeChange(QStringLiteral("G113051799"), QStringLiteral("A1"), kOtherComp);
    ASSERT_EQ(w.slips().recordCount(), 3);

    // Registered before the click that opens the picker, the handler sees only this company's
    // three slips, narrows the list to 乙 and double-clicks that row, the slip of A2.
    qtest::onDialog<AssetChangePicker>(*script, [](AssetChangePicker &p) {
        EXPECT_EQ(p.resultList().recordCount(), 3);
        p.search(QStringLiteral("乙"));
        p.listGrid()->onDoubleClicked();
        return 0;
    });
    w.slipButton()->click();
    // The picked slip's asset filters the window to that asset's slips, here only 02.
    EXPECT_EQ(qtest::valuesOf(w.slips(), "for_no"), QStringList{QStringLiteral("A2")});

    // The preview is closed at once; the test reads the report's pages instead.
    qtest::onDialog<qrep::PreviewWindow>(*script, [](qrep::PreviewWindow &) { return 0; });
    ASSERT_TRUE(w.toolbar()->printButton()->isEnabled());
    w.toolbar()->printButton()->click();
    ASSERT_GE(w.report().document().pageCount(), 1);
    const QString printed = w.report().document().pages.front().text();
    EXPECT_TRUE(printed.contains(QStringLiteral("G113051702"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("乙")));
    // Only the current slip is printed: 02 with 乙, nothing of 03's 丙.
    EXPECT_FALSE(printed.contains(QStringLiteral("丙")));

    // The toolbar's search stays in the company.
    w.search(QStringLiteral("A1"));
    // A1's slips 01 and 03 only; G113051799 of 乙公司 stays out.
    EXPECT_EQ(qtest::valuesOf(w.slips(), "change_no"),
              (QStringList{QStringLiteral("G113051701"), QStringLiteral("G113051703")}));
}

} // namespace

// Runs per engine, like the rules test.
QUELT_INSTANTIATE_ENGINES(AssetChangeWindowTest);
