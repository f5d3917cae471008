// The asset register driven through its controls on the offscreen platform:
// the figures as they are typed, the save and delete refusals, the frozen
// figures of a depreciated asset, the account check, "重新計算", the notice
// of a finished asset, the picture, the title sort, the pickers, printing
// and the export.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QImage>
#include <QTreeWidgetItemIterator>

#include "assetfixture.h"
#include "assets/assetchangerules.h"
#include "assets/assetlabeldialog.h"
#include "assets/assetrules.h"
#include "assets/assetvaluerules.h"
#include "assets/assetwindow.h"
#include "assets/departmentcustodianpicker.h"
#include "assets/depreciationrules.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "master/addresswizard.h"
#include "master/listrules.h"
#include "platform/office/sheetreader.h"
#include "shell/placeholder.h"
#include "shell/systools.h"
#include "support/deletequestion.h"
#include "support/dialogscript.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "shell/outputfile.h"

#include <memory>

namespace assets = quelt::assets;

namespace {

// Fixture for every window test below: it builds on AssetTest and, for its own run only, replaces
// the opener used for finished documents and the window's file chooser, putting both back in
// TearDown so no later test inherits them.
class AssetWindowTest : public AssetTest {
protected:
    // The base setup must finish first; a fatal failure there stops this setup before any hook is
    // replaced, so TearDown restores only what it saved.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        // The original opener is kept before it is replaced; the replacement only records each
        // path in `opened` and reports success, and the export test checks that list.
        m_opener = quelt::sysToolHooks().openDocument;
        quelt::sysToolHooks().openDocument = [this](const QString &path) {
            opened << path;
            return true;
        };
        // Saved because the picture test assigns AssetWindow::chooseFile, which is static and
        // would otherwise stay changed for every later test.
        m_chooser = AssetWindow::chooseFile;
    }
    void TearDown() override
    {
        // Restores both hooks before the base teardown runs, mirroring SetUp.
        quelt::sysToolHooks().openDocument = m_opener;
        AssetWindow::chooseFile = m_chooser;
        AssetTest::TearDown();
    }

    // Typing alone is not enough: leaving the edit makes the window act on the finished value as
    // it does when focus moves on, and the figure, refusal and account checks below read the
    // result of that.
    static void type(qui::DBEdit *edit, const QString &text)
    {
        qtest::typeInto(edit, text);
        qtest::leave(edit);
    }
    // Reads the current record of the window's register as text, so numbers compare as strings
    // such as "833".
    static QString field(AssetWindow &w, const char *name)
    {
        return w.assets().fieldByName(QString::fromLatin1(name)).asString();
    }
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to run the
    // window's handler as a user's pick would; an unknown state gives index -1 and clears the box.
    static void chooseState(AssetWindow &w, const QString &state)
    {
        w.stateBox()->setCurrentIndex(w.stateBox()->findText(state));
        Q_EMIT w.stateBox()->activated(w.stateBox()->currentIndex());
    }
    /// Answers the next account picker with the node whose text begins with
    /// `code` and a blank, or by leaving it when `code` is empty.
    void answerAccountPicker(const QString &code)
    {
        // The handler is queued on the dialog script before the button that opens the picker is
        // clicked; it walks every node of the tree, depth first.
        qtest::onDialog<AccountPicker>(*script, [code](AccountPicker &picker) {
            for (QTreeWidgetItemIterator it(picker.tree()); *it; ++it) {
                // The trailing blank keeps a parent from matching its children: for code "1101", a
                // node whose text begins "1101001 " does not match, only one beginning "1101 "
                // does.
                if (!code.isEmpty() && (*it)->text(0).startsWith(code + QLatin1Char(' '))) {
                    picker.tree()->setCurrentItem(*it);
                    picker.chooseCurrent();
                    return 0;
                }
            }
            // Reached both when `code` is empty and when no node matches, so the window sees the
            // picker left without a choice.
            picker.reject();
            return 0;
        });
    }
    /// The company's next month depreciated on `connection`, as "攤提" saves it.
    static quelt::Result runMonth(qdb::Connection &connection, const QString &date)
    {
        // The month the slip starts from comes from the stored slips; a failure there is returned
        // before any line is computed.
        const auto first = assets::firstMonthOfNewSlip(connection, kComp, date);
        if (!first)
            return first.result();
        // The slip is saved with "甲" as the clerk and `date` as the save date, the same date that
        // picked its month.
        const assets::Slip slip = assets::newSlip(kComp, date, *first, QStringLiteral("月攤提"));
        // Lines are worked out on the same connection that then saves them, so a caller on a
        // second connection reads and writes as that other clerk.
        const auto lines = assets::runLines(connection, slip);
        if (!lines)
            return lines.result();
        return assets::saveSlip(connection, slip, *lines, QStringLiteral("甲"), date).result();
    }
    /// A revaluation of A1 by `amount` saved on `connection`, as its window saves it.
    static quelt::Result revalue(qdb::Connection &connection, const QString &amount)
    {
        // The date is fixed: it both numbers the slip and dates the save.
        const QString date = QStringLiteral("2024/04/10");
        const auto number = assets::nextValueNumber(connection, assets::revaluation(), kComp, date);
        if (!number)
            return number.result();
        // The slip always names A1; only the amount varies between callers.
        const assets::ValueSlip slip{kComp, *number, date, QStringLiteral("A1"), amount, {}};
        return assets::saveNewValueSlip(connection, assets::revaluation(), slip, QStringLiteral("甲"), date).result();
    }
    QString imagePath(const QString &name) const
    {
        // Pictures are looked up under the application folder's "image" directory, the same folder
        // the window hands to its chooser.
        return QDir(main_app_path).filePath(QStringLiteral("image/") + name);
    }

    // Paths given to the replaced document opener, in the order they were opened.
    QStringList opened;
    std::function<bool(const QString &)> m_opener;
    std::function<QString(QWidget *, const QString &)> m_chooser;
};

// Each case types into a fresh inserted record in its own order and checks all five derived
// fields. The expected figures fit residual = cost / (life + 1), periods = life × 12, left =
// periods − prior periods, undepreciated = cost − residual − prior amount, and per period =
// undepreciated / left rounded: 130000 / 13 = 10000, 120000 / 144 = 833.3 → 833, and in the second
// case 60000 / 38 = 1578.9 → 1579.
TEST_P(AssetWindowTest, FiguresFollowTheInputsInAnyOrder)
{
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> typed; // control, text
        const char *residual, *undepreciated, *periods, *left, *perPeriod;
    } cases[] = {
        {"cost, then life", {{"cost", "130000"}, {"life", "12"}}, "10000", "120000", "144", "144", "833"},
        {"prior figures first, cost last",
         {{"priorAmount", "20000"}, {"priorPeriods", "10"}, {"life", "4"}, {"cost", "100000"}},
         "20000",
         "60000",
         "48",
         "38",
         "1579"},
        {"a typed residual of 0",
         {{"cost", "100000"}, {"life", "4"}, {"priorAmount", "20000"}, {"priorPeriods", "10"}, {"residual", "0"}},
         "0",
         "80000",
         "48",
         "38",
         "2105"},
        {"a typed residual stays while the prior figures change",
         {{"cost", "100000"}, {"life", "4"}, {"residual", "0"}, {"priorAmount", "20000"}, {"priorPeriods", "10"}},
         "0",
         "80000",
         "48",
         "38",
         "2105"},
        {"a new cost computes the residual again",
         {{"cost", "1000"}, {"life", "4"}, {"residual", "0"}, {"cost", "130000"}, {"life", "12"}},
         "10000",
         "120000",
         "144",
         "144",
         "833"},
        {"a life of 0 charges nothing per period", {{"cost", "1000"}, {"life", "0"}}, "1000", "0", "0", "0", "0"},
    };
    // One window serves every case; each case cancels whatever the previous one left being
    // inserted before adding again.
    AssetWindow w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.cancelEdits();
        w.toolbar()->addButton()->click();
        ASSERT_EQ(w.assets().state(), qdb::DatasetState::Insert);
        for (const auto &[control, text] : c.typed) {
            const QString name = QString::fromLatin1(control);
            // Any name other than the four listed falls to the residual edit, which is what the
            // "residual" entries rely on.
            qui::DBEdit *edit = name == QLatin1String("cost")           ? w.costEdit()
                                : name == QLatin1String("life")         ? w.lifeEdit()
                                : name == QLatin1String("priorAmount")  ? w.priorAmountEdit()
                                : name == QLatin1String("priorPeriods") ? w.priorPeriodsEdit()
                                                                        : w.residualEdit();
            type(edit, QString::fromLatin1(text));
        }
        EXPECT_EQ(field(w, "for_save"), QString::fromLatin1(c.residual));
        EXPECT_EQ(field(w, "for_nc"), QString::fromLatin1(c.undepreciated));
        EXPECT_EQ(field(w, "for_time"), QString::fromLatin1(c.periods));
        EXPECT_EQ(field(w, "time_odata"), QString::fromLatin1(c.left));
        EXPECT_EQ(field(w, "for_br"), QString::fromLatin1(c.perPeriod));
    }
}

TEST_P(AssetWindowTest, SaveRefusalsInTheirOrderAndANumberOfAnotherCompany)
{
    // F001 exists only under the other company, yet the last step still refuses it as a repeated
    // number, so numbers are checked across companies.
    ASSERT_TRUE(Asset(QStringLiteral("F001")).store(db(), kOtherComp));
    AssetWindow w;
    // The company has no asset: the window starts one at once.
    ASSERT_EQ(w.assets().state(), qdb::DatasetState::Insert);
    // A new record's date defaults to 2024/05/17, the same day that appears in the export file
    // name further down.
    EXPECT_EQ(field(w, "for_data"), QStringLiteral("2024/05/17"));
    const struct {
        std::function<void()> fill;
        const char *refusal;
    } steps[] = {
        {[] {}, "財產編號不可以為空!"},
        {[&] { type(w.numberEdit(), QStringLiteral("F001")); }, "財產名稱不可以為空!"},
        {[&] { type(w.findChild<qui::DBEdit *>(QStringLiteral("nameEdit")), QStringLiteral("堆高機")); },
         "取得成本不可以為空!"},
        {[&] { type(w.costEdit(), QStringLiteral("130000")); }, "目前狀況不可以為空!"},
        {[&] { chooseState(w, QStringLiteral("閒置")); }, "耐用年限不可以為空!"},
        {[&] { type(w.lifeEdit(), QStringLiteral("0")); }, "耐用年限必須大於0!"},
        {[&] {
             type(w.lifeEdit(), QStringLiteral("12"));
             // The residual edit is looked up by object name; 130001 is one more than the cost
             // typed earlier.
             type(w.findChild<qui::DBEdit *>(QStringLiteral("residualEdit")), QStringLiteral("130001"));
         },
         "預留殘值不可大於取得成本!"},
        {[&] { type(w.findChild<qui::DBEdit *>(QStringLiteral("residualEdit")), QStringLiteral("10000")); },
         "財產編號重覆!"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.refusal);
        s.fill();
        // Cleared before each save so lastText() is the save's own message and not one left from
        // typing.
        script->clear();
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(s.refusal));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        // After every refusal nothing of the company is stored yet.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fortune where comp = ?"), {kComp}), 0);
    }
    // Another number goes through; it is then fixed.
    type(w.numberEdit(), QStringLiteral("F002"));
    script->clear();
    w.toolbar()->saveButton()->click();
    // Saved, with a word that the run's vouchers will need the two accounts.
    EXPECT_EQ(lastText(), QStringLiteral("此財產尚未設定折舊科目及累計折舊科目(廠商資料頁),攤提後將無法拋轉傳票!"));
    EXPECT_EQ(assetText(QStringLiteral("F002"), QStringLiteral("for_state")), QStringLiteral("閒置"));
    EXPECT_EQ(w.stateBox()->currentText(), QStringLiteral("閒置"));
    // Stored per-period figure: (130000 − 10000) / 144 = 833.3 → 833.
    EXPECT_EQ(assetNumber(QStringLiteral("F002"), QStringLiteral("for_br")), 833);
    EXPECT_EQ(assetText(QStringLiteral("F002"), QStringLiteral("comp")), kComp);
    // Once saved, the number becomes read-only, the state box is disabled and the grid is usable
    // again.
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
    EXPECT_FALSE(w.stateBox()->isEnabled());
    EXPECT_TRUE(w.grid()->isEnabled());
}

// The state chosen with the mouse in the box's list is shown after the save.
TEST_P(AssetWindowTest, TheStatePickedInTheListStillShowsAfterTheSave)
{
    AssetWindow w;
    // Shown so the popup opens and the mouse click reaches its list on the offscreen platform.
    w.show();
    ASSERT_EQ(w.assets().state(), qdb::DatasetState::Insert);
    type(w.numberEdit(), QStringLiteral("F010"));
    type(w.findChild<qui::DBEdit *>(QStringLiteral("nameEdit")), QStringLiteral("堆高機"));
    type(w.costEdit(), QStringLiteral("130000"));
    type(w.lifeEdit(), QStringLiteral("10"));
    QComboBox *box = w.stateBox();
    box->showPopup();
    QAbstractItemView *list = box->view();
    const QModelIndex inUse = list->model()->index(box->findText(QStringLiteral("正在使用")), 0);
    ASSERT_TRUE(inUse.isValid());
    // A real click on the item's centre selects it as a user would, going through the box's own
    // signals instead of the hand-emitted one used by chooseState.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(inUse).center());
    EXPECT_EQ(field(w, "for_state"), QStringLiteral("正在使用"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(assetText(QStringLiteral("F010"), QStringLiteral("for_state")), QStringLiteral("正在使用"));
    EXPECT_EQ(box->currentText(), QStringLiteral("正在使用"));
    // Shown again after moving away and back.
    w.toolbar()->reloadButton()->click();
    EXPECT_EQ(box->currentText(), QStringLiteral("正在使用"));
}

// One "最近異動日": the later of the last revaluation and devaluation.
TEST_P(AssetWindowTest, OneLastChangeDateTheLaterOfRevaluationAndDevaluation)
{
    // The devaluation date 2024/04/02 is later than the revaluation date 2024/03/01, so it is the
    // one expected in the single field.
    ASSERT_TRUE(Asset(QStringLiteral("A1"))
                    .set(QStringLiteral("for_rdata"), QStringLiteral("2024/03/01"))
                    .set(QStringLiteral("for_idata"), QStringLiteral("2024/04/02"))
                    .store(db()));
    AssetWindow w;
    int captions = 0;
    // Counts every label with that caption to prove only one is shown.
    for (const QLabel *label : w.findChildren<QLabel *>())
        captions += label->text() == QStringLiteral("最近異動日");
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(w.lastChangeEdit()->text(), QStringLiteral("2024/04/02"));
    w.toolbar()->addButton()->click();
    // A new record has no changes, so the field is empty.
    EXPECT_EQ(w.lastChangeEdit()->text(), QString());
}

TEST_P(AssetWindowTest, DepreciatedOrChangedAssetsAreNotDeletedAndTheirFiguresFreeze)
{
    for (const char *number : {"A1", "A2", "A3"})
        ASSERT_TRUE(Asset(QString::fromLatin1(number)).store(db()));
    // A1 gets one depreciation line of 833 for one period and A2 gets one change slip; A3 has
    // neither.
    storeLine(QStringLiteral("B11301"), QStringLiteral("A1"), 833, 1);
    storeChange(QStringLiteral("G1130501"), QStringLiteral("A2"));
    AssetWindow w;
    ASSERT_EQ(field(w, "for_no"), QStringLiteral("A1"));
    EXPECT_EQ(w.lines().recordCount(), 1);
    // A depreciated asset's figures are read-only; A2 below shows that a change slip alone does
    // not freeze them.
    for (qui::DBEdit *e : {w.costEdit(), w.lifeEdit(), w.residualEdit(), w.priorAmountEdit(), w.priorPeriodsEdit()})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_TRUE(w.lineStatus()->text().contains(QStringLiteral("本期攤 1 期")));
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("已攤提不可以刪除!"));

    w.toolbar()->nextButton()->click();
    ASSERT_EQ(field(w, "for_no"), QStringLiteral("A2"));
    EXPECT_FALSE(w.costEdit()->isReadOnly());
    EXPECT_FALSE(w.lifeEdit()->isReadOnly());
    // A2's change slip still blocks its delete, even though its figures remain editable.
    EXPECT_EQ(w.changes().recordCount(), 1);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("已有異動不可以刪除!"));

    w.toolbar()->nextButton()->click();
    ASSERT_EQ(field(w, "for_no"), QStringLiteral("A3"));
    // The scripted answer is queued before the click; answering No leaves A3 in the table.
    script->answer(QMessageBox::No);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fortune where for_no = 'A3'")), 1);
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fortune where for_no = 'A3'")), 0);
    // Only A3 went, so A1 and A2 remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fortune")), 2);
}

// Another clerk takes A3 in (a month's run, a line of 833) or moves it (a
// change slip) while the delete's question is up, or while the delete
// decides with their write not yet committed: the delete is refused in its
// guard's words and A3 stays with what refers to it.
TEST_P(AssetWindowTest, ADeleteDecidesOnItsGuardInsideItsWrite)
{
    // Saves on the connection it is given a change slip moving A3, as a second clerk "乙" would.
    const auto changeSlip = [](qdb::Connection &other) {
        const assets::ChangeSlip slip{kComp,
                                      QStringLiteral("G1130501"),
                                      QStringLiteral("2024/05/01"),
                                      QStringLiteral("A3"),
                                      QStringLiteral("甲"),
                                      {},
                                      {},
                                      {},
                                      {}};
        return assets::saveNewChange(other, slip, QStringLiteral("乙"), QStringLiteral("2024/05/01")).result();
    };
    const auto run = [](qdb::Connection &other) { return runMonth(other, QStringLiteral("2024/04/05")); };
    // Each case pairs the other clerk's write with whether it is committed while the delete's
    // question is up (true) or is still uncommitted as the delete decides (false), and with the
    // refusal expected.
    const qtest::WriteDuringDelete cases[] = {
        {"a run saved while the question is up", run, true, "已攤提不可以刪除!"},
        {"a change slip saved while the question is up", changeSlip, true, "已有異動不可以刪除!"},
        {"a run not yet committed as the delete decides", run, false, "已攤提不可以刪除!"},
        {"a change slip not yet committed as the delete decides", changeSlip, false, "已有異動不可以刪除!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from A3 alone, with no lines or change slips left by the previous
        // case.
        for (const char *table : {"fortune", "for_brlist", "for_brlist_item", "for_change"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        ASSERT_TRUE(Asset(QStringLiteral("A3")).store(db()));
        AssetWindow w;
        ASSERT_EQ(field(w, "for_no"), QStringLiteral("A3"));
        script->clear();
        qtest::deleteWhileAnotherWrites(*m_db, *script, w.toolbar()->deleteButton(), c.theirs, c.whileQuestionIsUp);
        ASSERT_FALSE(script->messages().empty());
        // Exactly two messages: the question, then the refusal; a third would mean the delete went
        // on.
        EXPECT_EQ(script->messages().size(), 2u);
        EXPECT_EQ(script->messages().front().text, QStringLiteral("確定要刪除嗎?"));
        EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(count(QStringLiteral("select count(*) from fortune where for_no = 'A3'")), 1);
        // Whichever write the case made, exactly one row referring to A3 remains, so neither side
        // undid the other.
        EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item where for_no = 'A3'"))
                      + count(QStringLiteral("select count(*) from for_change where for_no = 'A3'")),
                  1);
        EXPECT_EQ(field(w, "for_no"), QStringLiteral("A3"));
    }
}

// The other order: A3 deleted through the window after another clerk's run
// (or change slip) read it and before it is saved: the save is refused,
// nothing of it stored.
TEST_P(AssetWindowTest, AWriterOfAnAssetDeletedMeanwhileIsRefused)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A3")).store(db()));
    // The second connection reads both assets and works out April's lines before the delete, so it
    // holds one line for A1 and one for A3.
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    const assets::Slip slip =
        assets::newSlip(kComp, QStringLiteral("2024/04/05"), QStringLiteral("2024/04"), QStringLiteral("月攤提"));
    const auto lines = assets::runLines(*other, slip);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);

    AssetWindow w;
    w.toolbar()->nextButton()->click();
    ASSERT_EQ(field(w, "for_no"), QStringLiteral("A3"));
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    // A3 is gone while the other clerk still holds lines that name it.
    ASSERT_EQ(count(QStringLiteral("select count(*) from fortune where for_no = 'A3'")), 0);

    // Saving those lines fails as a whole: A1's line is not kept either, as the empty tables
    // checked at the end confirm.
    const auto saved = assets::saveSlip(*other, slip, *lines, QStringLiteral("乙"), QStringLiteral("2024/04/05"));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), quelt::kGoneMeanwhile);
    const assets::ChangeSlip change{kComp,
                                    QStringLiteral("G1130501"),
                                    QStringLiteral("2024/05/01"),
                                    QStringLiteral("A3"),
                                    QStringLiteral("甲"),
                                    {},
                                    {},
                                    {},
                                    {}};
    // The change slip fails with a different message, since its asset no longer exists at all.
    const auto moved = assets::saveNewChange(*other, change, QStringLiteral("乙"), QStringLiteral("2024/05/01"));
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.message(), QStringLiteral("財產不存在!"));
    for (const char *table : {"for_brlist", "for_brlist_item", "for_change"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
}

TEST_P(AssetWindowTest, AccountsMustBeDetailAccountsAndAreStoredWithoutTheHyphen)
{
    // 1101 and 6101 are parents, each with detail accounts below them.
    for (const auto &[code, name] : {std::pair{"1101", "庫存現金"},
                                     {"1101001", "總店"},
                                     {"1101002", "分店"},
                                     {"6101", "折舊費用"},
                                     {"6101001", "設備折舊"}})
        storeAccount(QString::fromLatin1(code), QString::fromUtf8(name));
    // A1 starts with a detail account, so every refusal below can be seen to leave that code in
    // place.
    ASSERT_TRUE(Asset(QStringLiteral("A1")).set(QStringLiteral("for_acct1"), QStringLiteral("6101001")).store(db()));
    AssetWindow w;

    // A parent with detail accounts is refused and the field keeps its code.
    answerAccountPicker(QStringLiteral("1101"));
    w.accountButton(1)->click();
    EXPECT_EQ(lastText(), QStringLiteral("必須輸入明細科目！"));
    EXPECT_EQ(field(w, "for_acct1"), QStringLiteral("6101001"));
    // The refused pick does not even put the record into editing.
    EXPECT_EQ(w.assets().state(), qdb::DatasetState::Browse);
    // Leaving the picker changes nothing.
    answerAccountPicker(QString());
    w.accountButton(1)->click();
    EXPECT_EQ(field(w, "for_acct1"), QStringLiteral("6101001"));
    EXPECT_EQ(w.assets().state(), qdb::DatasetState::Browse);
    // A detail account is taken without its hyphen.
    answerAccountPicker(QStringLiteral("1101-002"));
    w.accountButton(1)->click();
    EXPECT_EQ(field(w, "for_acct1"), QStringLiteral("1101002"));
    // Typed: the mask shows the hyphen, the field stores the digits.
    type(w.accountEdit(2), QStringLiteral("1101001"));
    EXPECT_EQ(field(w, "for_acct2"), QStringLiteral("1101001"));
    script->clear();
    // Typing a parent is refused just like picking one, and the field keeps the earlier 1101001.
    type(w.accountEdit(2), QStringLiteral("1101"));
    EXPECT_EQ(lastText(), QStringLiteral("必須輸入明細科目！"));
    EXPECT_EQ(field(w, "for_acct2"), QStringLiteral("1101001"));
    script->clear();
    w.toolbar()->saveButton()->click();
    // With both accounts set, the save raises no message, not even the warning seen when they are
    // missing.
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_acct1")), QStringLiteral("1101002"));
    EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_acct2")), QStringLiteral("1101001"));
}

// The window works an asset's figures out of its row as read: another
// clerk's save or depreciation of the asset since it was shown refuses the
// save, nothing of it written; the asset is then shown as stored, and what
// is typed again is saved with figures that agree with the stored row.
TEST_P(AssetWindowTest, ASaveOverAnotherClerksChangeIsRefusedThenStoredWhenTypedAgain)
{
    namespace assets = quelt::assets;
    // In each case a second connection changes A1 after the window has read it; `depreciated` also
    // tells which control is still editable once the refused typing is dropped.
    const struct {
        const char *name;
        std::function<quelt::Result(qdb::Connection &)> theirs;
        bool depreciated; // the figures freeze once the asset has lines
    } cases[] = {
        {"ten prior periods saved meanwhile",
         [](qdb::Connection &other) {
             // A separate dataset stands in for the other clerk's window: it opens the register,
             // edits A1 and saves through the same save call.
             qdb::Dataset register_(&other);
             if (quelt::Result opened = assets::openAssets(register_, kComp); !opened)
                 return opened;
             register_.locate(QStringLiteral("for_no"), {QStringLiteral("A1")});
             register_.edit();
             // Ten prior periods, with the figures recomputed for them, so the stored row differs
             // from the copy the window holds.
             register_.fieldByName(QStringLiteral("for_adata")).setValue(10);
             assets::FigureInput input;
             input.cost = 130000;
             input.life = 12;
             input.priorPeriods = 10;
             assets::putFigures(register_, assets::computeFigures(input));
             register_.post();
             return assets::saveAsset(other, register_, false);
         },
         false},
        {"a month depreciated meanwhile",
         [](qdb::Connection &other) {
             const assets::Slip slip = assets::newSlip(kComp, QStringLiteral("2024/05/17"), QStringLiteral("2024/05"),
                                                       QStringLiteral("月攤提"));
             const auto lines = assets::runLines(other, slip);
             if (!lines)
                 return lines.result();
             return assets::saveSlip(other, slip, *lines, QStringLiteral("乙"), QStringLiteral("2024/05/17")).result();
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"fortune", "for_brlist", "for_brlist_item"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        // Both accounts are set so that the final successful saves end without the missing-account
        // warning, keeping lastText() empty.
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_acct1"), QStringLiteral("6101"))
                        .set(QStringLiteral("for_acct2"), QStringLiteral("1651"))
                        .store(db()));
        AssetWindow w;
        ASSERT_EQ(field(w, "for_no"), QStringLiteral("A1"));
        {
            // The other connection closes at the end of the block, before the window tries to
            // save.
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            const quelt::Result taken = c.theirs(*other);
            ASSERT_TRUE(taken) << taken.message().toStdString();
        }
        // A snapshot of every column after their write, compared after the refusal to show the
        // window wrote nothing.
        const QStringList theirs = rowTexts(QStringLiteral("select * from fortune"));
        const QString stored =
            QStringLiteral("select for_ydata, for_time, for_odata, coalesce(for_adata, 0), time_odata from fortune");

        script->clear();
        type(w.lifeEdit(), QStringLiteral("10"));
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), quelt::kChangedMeanwhile);
        EXPECT_EQ(rowTexts(QStringLiteral("select * from fortune")), theirs);
        // Shown as stored, the typing dropped.
        EXPECT_FALSE(quelt::hasUnsaved(w.assets()));
        // The dropped typing had changed the life to 10; the stored 12 is shown again.
        EXPECT_EQ(field(w, "for_ydata"), QStringLiteral("12"));
        EXPECT_EQ(field(w, "time_odata"), assetText(QStringLiteral("A1"), QStringLiteral("time_odata")));
        EXPECT_EQ(w.lifeEdit()->isReadOnly(), c.depreciated);

        script->clear();
        if (c.depreciated) {
            // The life is frozen by the new line, so a name change is the edit that gets saved.
            type(w.findChild<qui::DBEdit *>(QStringLiteral("nameEdit")), QStringLiteral("堆高機"));
            w.toolbar()->saveButton()->click();
            EXPECT_TRUE(lastText().isEmpty()) << lastText().toStdString();
            EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_name")), QStringLiteral("堆高機"));
            // Life 12 gives 144 periods, with 1 depreciated by the run and 144 − 1 = 143 left.
            EXPECT_EQ(rowTexts(stored), QStringList{QStringLiteral("12:144:1:0:143")});
        } else {
            type(w.lifeEdit(), QStringLiteral("10"));
            w.toolbar()->saveButton()->click();
            EXPECT_TRUE(lastText().isEmpty()) << lastText().toStdString();
            // Life 10 gives 120 periods; the other clerk's 10 prior periods are kept, leaving 120
            // − 10 = 110.
            EXPECT_EQ(rowTexts(stored), QStringList{QStringLiteral("10:120:0:10:110")});
        }
    }
}

TEST_P(AssetWindowTest, RebuildRestoresAnAssetWithoutLines)
{
    // The stored depreciated periods 7, accumulated 5831 and 135 left do not match an asset
    // without lines, so the rebuild must replace them.
    ASSERT_TRUE(Asset(QStringLiteral("A1"))
                    .set(QStringLiteral("for_re"), 3000)
                    .set(QStringLiteral("for_im"), 1000)
                    .set(QStringLiteral("for_axr"), 500)
                    .set(QStringLiteral("for_adata"), 2)
                    .set(QStringLiteral("for_odata"), 7)
                    .set(QStringLiteral("for_xr"), 5831)
                    .set(QStringLiteral("time_odata"), 135)
                    .store(db()));
    AssetWindow w;
    w.rebuildButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("重新過帳完畢"));
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("for_odata")), 0);
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("for_xr")), 0);
    // With no lines, periods left are 144 − 2 prior periods = 142, and the depreciated count and
    // amount return to 0.
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("time_odata")), 142);
    // 130000 - 10000 + 3000 - 1000 - 500
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("for_nc")), 121500);
    EXPECT_EQ(field(w, "for_nc"), QStringLiteral("121500"));
    // The window shows the rebuilt row without leaving it as an unsaved edit.
    EXPECT_FALSE(w.assets().hasPendingChanges());
}

// A1 (cost 130,000, residual 10,000) has one line of 833 when the window
// reads the register. Another clerk then saves the next month's run (a
// second line of 833) and a revaluation of 500, the revaluation committed
// before 重新計算 or while it decides. The rebuild works A1 out of its
// stored row, 130,000 - 10,000 + 500 - 1,666 = 118,834, and the window
// shows the register as stored.
TEST_P(AssetWindowTest, RebuildWorksFromTheStoredRowNotTheWindowsCopy)
{
    for (const bool whileDeciding : {false, true}) {
        SCOPED_TRACE(whileDeciding ? "revalued while the rebuild decides" : "revalued before");
        // Rows are cleared in this order so that each pass starts with A1 and nothing else.
        for (const char *table : {"for_re", "for_brlist_item", "for_brlist", "fortune"})
            exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
        ASSERT_TRUE(runMonth(db(), QStringLiteral("2024/03/05")));
        AssetWindow w;
        // One line of 833 has been read by the window: 120000 − 833 = 119167.
        ASSERT_EQ(field(w, "for_nc"), QStringLiteral("119167"));

        const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        ASSERT_TRUE(runMonth(*other, QStringLiteral("2024/04/05")));
        script->clear();
        if (whileDeciding) {
            // The revaluation commits while the rebuild runs; the rebuild's own result is always
            // reported as success here, so only the stored row and the window decide the case.
            EXPECT_TRUE(whileAnotherCommits([](qdb::Connection &c) { return revalue(c, QStringLiteral("500")); },
                                            [&] {
                                                w.rebuildButton()->click();
                                                return quelt::Result();
                                            }));
        } else {
            ASSERT_TRUE(revalue(*other, QStringLiteral("500")));
            w.rebuildButton()->click();
        }
        EXPECT_EQ(lastText(), QStringLiteral("重新過帳完畢"));
        EXPECT_EQ(rowTexts(QStringLiteral("select for_odata, time_odata, for_xr, for_re, for_nc from fortune "
                                          "where for_no = 'A1'")),
                  QStringList{QStringLiteral("2:142:1666:500:118834")});
        EXPECT_EQ(field(w, "for_nc"), QStringLiteral("118834"));
        EXPECT_EQ(field(w, "for_re"), QStringLiteral("500"));
        EXPECT_EQ(field(w, "for_xr"), QStringLiteral("1666"));
        EXPECT_FALSE(w.assets().hasPendingChanges());
    }
}

TEST_P(AssetWindowTest, NoticeOfAFinishedAsset)
{
    // The notice depends on the periods left: 0 for A1 and 5 for A2.
    ASSERT_TRUE(Asset(QStringLiteral("A1")).set(QStringLiteral("time_odata"), 0).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A2")).set(QStringLiteral("time_odata"), 5).store(db()));
    AssetWindow w;
    EXPECT_EQ(w.finishedNotice()->text(), QStringLiteral("※此財產已攤提完畢"));
    EXPECT_FALSE(w.finishedNotice()->isHidden());
    w.toolbar()->nextButton()->click();
    EXPECT_TRUE(w.finishedNotice()->isHidden());
    // A new asset has no periods yet: it is not finished.
    w.toolbar()->addButton()->click();
    EXPECT_TRUE(w.finishedNotice()->isHidden());
}

TEST_P(AssetWindowTest, PicturesFromTheImageFolderFittedOrSaidMissing)
{
    // The image folder may not exist yet under the application path, so it is created before the
    // pictures are saved.
    QDir().mkpath(QDir(main_app_path).filePath(QStringLiteral("image")));
    QImage wide(520, 235, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(imagePath(QStringLiteral("wide.png")), "PNG"));
    QImage tall(100, 470, QImage::Format_RGB32);
    tall.fill(Qt::red);
    ASSERT_TRUE(tall.save(imagePath(QStringLiteral("tall.png")), "PNG"));
    // A1 names a picture that exists and A2 one that does not.
    ASSERT_TRUE(Asset(QStringLiteral("A1")).set(QStringLiteral("for_pic"), QStringLiteral("wide.png")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A2")).set(QStringLiteral("for_pic"), QStringLiteral("missing.png")).store(db()));
    AssetWindow w;
    EXPECT_TRUE(w.pictureCaption()->text().isEmpty());
    EXPECT_FALSE(w.picture()->isHidden());
    // Scale 0.5: 260 x 117.5, the half to the even pixel, centred.
    EXPECT_EQ(w.picture()->geometry(), QRect(0, 58, 260, 118));
    w.toolbar()->nextButton()->click();
    EXPECT_EQ(w.pictureCaption()->text(), QStringLiteral("無法顯示圖片"));
    EXPECT_TRUE(w.picture()->isHidden());

    // A chosen picture stores its file name only and is shown at once.
    QStringList folders;
    // Records the folder the window offers and returns the full path of the tall picture.
    AssetWindow::chooseFile = [&](QWidget *, const QString &folder) {
        folders << folder;
        return imagePath(QStringLiteral("tall.png"));
    };
    w.pictureButton()->click();
    // The chooser is opened on the image folder, with a trailing slash.
    EXPECT_EQ(folders, QStringList{QDir(main_app_path).filePath(QStringLiteral("image")) + QLatin1Char('/')});
    EXPECT_EQ(field(w, "for_pic"), QStringLiteral("tall.png"));
    EXPECT_EQ(w.picture()->geometry(), QRect(105, 0, 50, 235));
    // A metafile is refused.
    AssetWindow::chooseFile = [&](QWidget *, const QString &) { return imagePath(QStringLiteral("plan.wmf")); };
    w.pictureButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("無法讀取圖檔: plan.wmf"));
    EXPECT_EQ(field(w, "for_pic"), QStringLiteral("tall.png"));
}

TEST_P(AssetWindowTest, TitleSortMarksTheTitle)
{
    for (const char *number : {"A1", "A2", "A3"})
        ASSERT_TRUE(Asset(QString::fromLatin1(number)).store(db()));
    AssetWindow w;
    // The first click on a column sorts it descending and moves the current record to the new
    // first row.
    w.grid()->onTitleClick(0);
    EXPECT_EQ(w.grid()->gridColumn(0).title, QStringLiteral("財產編號 ▼"));
    EXPECT_EQ(qtest::valuesOf(w.assets(), "for_no"), (QStringList{"A3", "A2", "A1"}));
    EXPECT_EQ(field(w, "for_no"), QStringLiteral("A3"));
    w.grid()->onTitleClick(0);
    EXPECT_EQ(w.grid()->gridColumn(0).title, QStringLiteral("財產編號 ▲"));
    EXPECT_EQ(qtest::valuesOf(w.assets(), "for_no"), (QStringList{"A1", "A2", "A3"}));
    // Sorting by another column removes the mark from the previous title; the new column also
    // starts descending.
    w.grid()->onTitleClick(1);
    EXPECT_EQ(w.grid()->gridColumn(0).title, QStringLiteral("財產編號"));
    EXPECT_EQ(w.grid()->gridColumn(1).title, QStringLiteral("財產名稱 ▼"));
}

TEST_P(AssetWindowTest, PickersChangeNothingWithoutAChoice)
{
    // One custodian and one department exist, so choosing in either picker yields that single
    // row's name.
    exec(QStringLiteral("insert into care (comp, care_no, care_name) values (?, 'C1', '王小明')"), {kComp});
    exec(QStringLiteral("insert into dep (comp, dep_no, dep_name) values (?, 'D1', '財務部')"), {kComp});
    AssetWindow w;
    // The company has no asset, so the window is already inserting and the pickers write into the
    // new record.
    ASSERT_EQ(w.assets().state(), qdb::DatasetState::Insert);
    const struct {
        QPushButton *button;
        const char *field;
        const char *picked;
    } pickers[] = {{w.custodianButton(), "for_care", "王小明"}, {w.departmentButton(), "for_dep", "財務部"}};
    for (const auto &p : pickers) {
        SCOPED_TRACE(p.field);
        // Leaving the picker must leave the field empty, since the record is new.
        qtest::onDialog<DepartmentCustodianPicker>(*script, [](DepartmentCustodianPicker &d) {
            d.leaveButton()->click();
            return 0;
        });
        p.button->click();
        EXPECT_EQ(field(w, p.field), QString());
        qtest::onDialog<DepartmentCustodianPicker>(*script, [](DepartmentCustodianPicker &d) {
            d.chooseButton()->click();
            return 0;
        });
        p.button->click();
        EXPECT_EQ(field(w, p.field), QString::fromUtf8(p.picked));
    }
    // The wizard's handler does nothing at all, so the address field stays empty.
    qtest::onDialog<AddressWizard>(*script, [](AddressWizard &) { return 0; });
    w.addressButton()->click();
    EXPECT_EQ(field(w, "for_add2"), QString());
}

TEST_P(AssetWindowTest, PrintOpensTheAssetLabels)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    AssetWindow w;
    ASSERT_TRUE(w.toolbar()->printButton()->isEnabled());
    // Receives the object name of the dialog the print button opens.
    QString opened;
    qtest::onDialog<AssetLabelDialog>(*script, [&opened](AssetLabelDialog &d) {
        opened = d.objectName();
        return 0;
    });
    w.toolbar()->printButton()->click();
    EXPECT_EQ(opened, QStringLiteral("Tplabel_item"));
}

TEST_P(AssetWindowTest, ExportWritesTheListsColumnsAndReadsBack)
{
    // 007 carries a memo, and B1 belongs to the other company and must not appear.
    ASSERT_TRUE(Asset(QStringLiteral("007")).set(QStringLiteral("for_memo"), QStringLiteral("備品")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("B1")).store(db(), kOtherComp));
    AssetWindow w;
    w.exportButton()->click();
    EXPECT_EQ(lastText(), quelt::exportDoneText(AssetWindow::exportPath()));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料輸出發送"));
    // The file is opened once through the replaced hook, which only records its path.
    ASSERT_EQ(opened, QStringList{AssetWindow::exportPath()});
    // The file name carries the export's date and time under the temp folder.
    EXPECT_TRUE(AssetWindow::exportPath().endsWith(QStringLiteral("/temp/產品資料_20240517-090000.xlsx")));
    qoffice::Sheet sheet;
    const qoffice::Result read = qoffice::readSheet(AssetWindow::exportPath(), QStringLiteral("Sheet1"), &sheet);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const struct {
        int row, column;
        const char *text;
    } cells[] = {{1, 1, "財產編號"}, {1, 15, "取得成本"}, {1, 28, "備註"}, {2, 1, "007"},  {2, 2, "財產007"},
                 {2, 15, "130000"},  {2, 28, "備品"},     {3, 1, "A1"},    {3, 27, "144"}, {4, 1, ""}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sheet.text(c.row, c.column), QString::fromUtf8(c.text));
    }
    // Nothing follows the memo column, so the header row ends at column 28.
    EXPECT_EQ(sheet.text(1, 29), QString());
}

} // namespace

// Runs every test above once for each engine this macro instantiates them with.
QUELT_INSTANTIATE_ENGINES(AssetWindowTest);
