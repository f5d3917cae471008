// The revaluation and devaluation slip windows driven through their
// controls: numbers from the calendar's day in all three slip windows, the
// register moved and restored, the refusals, the review, the lookup "shre"
// and the print.

#include <gtest/gtest.h>

#include <QDate>

#include <functional>
#include <memory>

#include "assetfixture.h"
#include "assets/assetchangewindow.h"
#include "assets/assetvaluepicker.h"
#include "assets/assetvalueslipwindow.h"
#include "assets/assetchangerules.h"
#include "assets/assetvaluerules.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "platform/report/preview.h"
#include "shell/windowregistry.h"
#include "support/dialogscript.h"
#include "support/printtopdf.h"
#include "support/testdb.h"

namespace assets = quelt::assets;

namespace {

// A1 carries a custodian and the same 2000 / 0 / 30000 starting register as the rule tests. A2 is
// a plain second asset for lookups.
class AssetValueSlipWindowTest : public AssetTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_care"), QStringLiteral("王大明"))
                        .set(QStringLiteral("for_re"), 2000)
                        .set(QStringLiteral("for_im"), 0)
                        .set(QStringLiteral("for_nc"), 30000)
                        .store(db()));
        ASSERT_TRUE(Asset(QStringLiteral("A2")).store(db()));
    }
    // for_re, for_im, for_nc, for_rdata, for_idata of A1.
    QString registerValues()
    {
        // Only A1's row matches, so joining rows adds nothing between them. Unlike the rule tests,
        // for_br is not among the fields.
        return rowTexts(QStringLiteral("select for_re, for_im, for_nc, for_rdata, for_idata from fortune "
                                       "where for_no = 'A1'"))
            .join(QString());
    }
    // "新增", a day chosen in the calendar (none: today), the asset typed.
    static void startSlip(AssetSlipWindow &w, const QString &asset, const QDate &day = QDate())
    {
        // Pressing add starts a new slip. A calendar pick then sets the date and renumbers the
        // slip for that day. Emitting editingFinished is what loads the asset's copied values into
        // the window.
        ASSERT_TRUE(w.toolbar()->addButton()->isEnabled());
        w.toolbar()->addButton()->click();
        if (day.isValid()) {
            ASSERT_TRUE(w.dateField()->calendarButton()->isEnabled());
            w.dateField()->calendarButton()->click();
            w.dateField()->calendar()->choose(day);
        }
        w.assetEdit()->setText(asset);
        Q_EMIT w.assetEdit()->editingFinished();
    }
    // A new value slip entered and saved; the number saved.
    static QString enter(AssetValueSlipWindow &w, const QString &asset, const QString &amount,
                         const QDate &day = QDate())
    {
        startSlip(w, asset, day);
        w.amountEdit()->setText(amount);
        w.toolbar()->saveButton()->click();
        // After a save the current row is the stored slip. Its re_no is the number actually kept.
        return w.slips().fieldByName(QStringLiteral("re_no")).asString();
    }
    void deleteSlip(AssetValueSlipWindow &w, const QString &number)
    {
        // Locating the slip first makes the delete act on it. The queued Yes answers the
        // confirmation that the delete button asks.
        ASSERT_TRUE(w.slips().locate(QStringLiteral("re_no"), {number}));
        script->answer(QMessageBox::Yes);
        w.toolbar()->deleteButton()->click();
    }
};

TEST_P(AssetValueSlipWindowTest, NumbersFollowTheCalendarsDayInEverySlipWindow)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<AssetSlipWindow>()> open;
        std::function<void(AssetSlipWindow &)> fill; // what a save needs besides the asset
        QDate day;
        QStringList numbers; // the first two of the day
    };
    // Value windows also need an amount to save. Change windows need nothing besides the asset.
    const auto amount = [](AssetSlipWindow &w) {
        static_cast<AssetValueSlipWindow &>(w).amountEdit()->setText(QStringLiteral("10"));
    };
    const Case cases[] = {
        {"change 2009",
         [] { return std::make_unique<AssetChangeWindow>(); },
         [](AssetSlipWindow &) {},
         QDate(2009, 11, 2),
         {QStringLiteral("G98110201"), QStringLiteral("G98110202")}},
        {"revaluation 2009",
         [] { return std::make_unique<AssetValueSlipWindow>(assets::revaluation()); },
         amount,
         QDate(2009, 11, 2),
         {QStringLiteral("E98110201"), QStringLiteral("E98110202")}},
        {"devaluation 2009",
         [] { return std::make_unique<AssetValueSlipWindow>(assets::devaluation()); },
         amount,
         QDate(2009, 11, 2),
         {QStringLiteral("M98110201"), QStringLiteral("M98110202")}},
        {"change 2011",
         [] { return std::make_unique<AssetChangeWindow>(); },
         [](AssetSlipWindow &) {},
         QDate(2011, 12, 31),
         {QStringLiteral("G100123101"), QStringLiteral("G100123102")}},
        {"revaluation 2011",
         [] { return std::make_unique<AssetValueSlipWindow>(assets::revaluation()); },
         amount,
         QDate(2011, 1, 1),
         {QStringLiteral("E100010101"), QStringLiteral("E100010102")}},
        {"devaluation 2011",
         [] { return std::make_unique<AssetValueSlipWindow>(assets::devaluation()); },
         amount,
         QDate(2011, 12, 31),
         {QStringLiteral("M100123101"), QStringLiteral("M100123102")}},
    };
    // Each window is fresh, so its two numbers depend only on the slips saved before in this loop
    // under the same prefix.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = c.open();
        // A window with no slips opens on a new slip. Cancelling first lets startSlip press add
        // from a clean state.
        w->toolbar()->cancelButton()->click(); // an empty list opened on a new slip
        for (const QString &expected : c.numbers) {
            startSlip(*w, QStringLiteral("A1"), c.day);
            EXPECT_EQ(w->dateEdit()->text(), c.day.toString(QStringLiteral("yyyy/MM/dd")));
            EXPECT_EQ(w->numberEdit()->text(), expected);
            c.fill(*w);
            w->toolbar()->saveButton()->click();
            // Change windows keep their number in change_no, and value windows keep it in re_no.
            EXPECT_TRUE(w->slips().locate(w->objectName() == QLatin1String("forchange") ? QStringLiteral("change_no")
                                                                                        : QStringLiteral("re_no"),
                                          {expected}));
        }
        // A typed date keeps the number; the calendar is closed to a stored slip.
        w->toolbar()->addButton()->click();
        // Without a calendar pick the number uses today's stem. That stem, after the one-letter
        // prefix, is the same for all three windows.
        const QString proposed = w->numberEdit()->text();
        EXPECT_EQ(proposed.mid(1), QStringLiteral("113051701"));
        // Typing a date and committing it changes the date but not the proposed number. Only a
        // calendar pick renumbers.
        w->dateEdit()->setText(QStringLiteral("2010/03/04"));
        Q_EMIT w->dateEdit()->textEdited(w->dateEdit()->text());
        ASSERT_TRUE(w->dateField()->commit());
        EXPECT_EQ(w->dateField()->date(), QStringLiteral("2010/03/04"));
        EXPECT_EQ(w->numberEdit()->text(), proposed);
        // After cancelling, the window shows a stored slip. Its date can be changed neither by
        // calendar nor by typing.
        w->toolbar()->cancelButton()->click();
        EXPECT_FALSE(w->dateField()->calendarButton()->isEnabled());
        EXPECT_TRUE(w->dateEdit()->isReadOnly());
    }
}

TEST_P(AssetValueSlipWindowTest, SlipsMoveTheRegisterAndTheReversalRestoresTheRemainingDate)
{
    AssetValueSlipWindow up(assets::revaluation());
    EXPECT_EQ(up.windowTitle(), QStringLiteral("財產增值異動單"));
    up.toolbar()->cancelButton()->click(); // no slip yet: opened on a new one
    ASSERT_NO_FATAL_FAILURE(startSlip(up, QStringLiteral("A1"), QDate(2009, 11, 2)));
    // Choosing A1 copies its custodian and other register details into the slip for display.
    EXPECT_EQ(up.copiedValues(),
              (QStringList{QStringLiteral("王大明"), QString(), QString(), QStringLiteral("正在使用"),
                           QStringLiteral("2024/01/05"), QStringLiteral("130000")}));
    // The accumulation shown is A1's revaluation before this slip, 2000.
    EXPECT_EQ(up.accumulationEdit()->text(), QStringLiteral("2000"));
    up.amountEdit()->setText(QStringLiteral("5000"));
    up.toolbar()->saveButton()->click();
    const QString first = up.slips().fieldByName(QStringLiteral("re_no")).asString();
    EXPECT_EQ(registerValues(), QStringLiteral("7000:0:35000:2009/11/02:"));
    // A saved slip's amount is read-only, and only then can it be printed.
    EXPECT_TRUE(up.amountEdit()->isReadOnly());
    EXPECT_TRUE(up.toolbar()->printButton()->isEnabled());

    const QString second = enter(up, QStringLiteral("A1"), QStringLiteral("1000.6"), QDate(2009, 11, 5));
    EXPECT_EQ(registerValues(), QStringLiteral("8001:0:36001:2009/11/05:"));
    EXPECT_EQ(up.amountEdit()->text(), QStringLiteral("1000.6"));
    // The second slip shows 7000, the accumulation before it, not the 8001 after it.
    EXPECT_EQ(up.accumulationEdit()->text(), QStringLiteral("7000"));

    AssetValueSlipWindow down(assets::devaluation());
    down.toolbar()->cancelButton()->click();
    const QString devalued = enter(down, QStringLiteral("A1"), QStringLiteral("1200"), QDate(2009, 11, 9));
    EXPECT_EQ(registerValues(), QStringLiteral("8001:1200:34801:2009/11/05:2009/11/09"));
    // Each window lists its own kind.
    EXPECT_EQ(qtest::valuesOf(down.slips(), "re_no"), QStringList{devalued});
    up.search(QString());
    EXPECT_EQ(qtest::valuesOf(up.slips(), "re_no"), (QStringList{second, first}));

    // The older revaluation stays; the latest goes and the remaining date returns.
    deleteSlip(up, first);
    // The first revaluation is not the latest of its kind, so it is refused and the register is
    // untouched.
    EXPECT_EQ(lastText(), QStringLiteral("不是最後一筆不可刪除!"));
    deleteSlip(up, second);
    // Taking off the 1001 brings the revaluation date back to the remaining slip's. The
    // devaluation, being of the other kind, stays.
    EXPECT_EQ(registerValues(), QStringLiteral("7000:1200:33800:2009/11/02:2009/11/09"));
    deleteSlip(down, devalued);
    EXPECT_EQ(registerValues(), QStringLiteral("7000:0:35000:2009/11/02:"));
    deleteSlip(up, first);
    // With every slip gone the register is back to its starting 2000 / 0 / 30000 with both dates
    // empty.
    EXPECT_EQ(registerValues(), QStringLiteral("2000:0:30000::"));
}

TEST_P(AssetValueSlipWindowTest, RefusalsKeepTheSlipAndWriteNothing)
{
    struct Case {
        const assets::ValueKind &kind;
        QString asset;
        QString amount;
        bool clearNumber;
        QString message;
    };
    const QString a1 = QStringLiteral("A1");
    for (const Case &c :
         {Case{assets::revaluation(), a1, QStringLiteral("5"), true, QStringLiteral("異動編號不可以為空!")},
          Case{assets::revaluation(), QString(), QStringLiteral("5"), false, QStringLiteral("財產編號不可以為空!")},
          Case{assets::revaluation(), a1, QString(), false, QStringLiteral("增值金額不可以為空!")},
          Case{assets::revaluation(), a1, QStringLiteral("0"), false, QStringLiteral("增值金額不可以為零!")},
          Case{assets::devaluation(), a1, QString(), false, QStringLiteral("減值金額不可以為空!")},
          Case{assets::devaluation(), a1, QStringLiteral("0"), false, QStringLiteral("減值金額不可以為零!")}}) {
        SCOPED_TRACE(c.message.toStdString());
        AssetValueSlipWindow w(c.kind);
        // A fresh value window with no slips opens on a new one, so save is already enabled.
        ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled()); // no slip yet: a new one
        w.assetEdit()->setText(c.asset);
        Q_EMIT w.assetEdit()->editingFinished();
        w.amountEdit()->setText(c.amount);
        // The new slip gets a proposed number, so the number check is reached only by clearing it.
        if (c.clearNumber)
            w.numberEdit()->clear();
        w.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), c.message);
        // After a refusal the slip stays in editing, with save enabled and the amount still
        // editable for a correction.
        EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(w.amountEdit()->isReadOnly());
    }
    // A typed asset the register does not know is refused at once.
    AssetValueSlipWindow w(assets::devaluation());
    // An unknown asset is refused when the field is left, not at save. Both the asset and its
    // accumulation are then emptied.
    w.assetEdit()->setText(QStringLiteral("ZZ"));
    Q_EMIT w.assetEdit()->editingFinished();
    EXPECT_EQ(lastText(), QStringLiteral("財產不存在!"));
    EXPECT_EQ(w.assetEdit()->text(), QString());
    EXPECT_EQ(w.accumulationEdit()->text(), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_re")), 0);
    EXPECT_EQ(registerValues(), QStringLiteral("2000:0:30000::"));
}

TEST_P(AssetValueSlipWindowTest, AReviewBlocksSaveAndDeleteAndAMemoLeavesTheRegister)
{
    AssetValueSlipWindow w(assets::revaluation());
    w.toolbar()->cancelButton()->click();
    // The two slips share a date, so the one entered second is the latest.
    const QString older = enter(w, QStringLiteral("A1"), QStringLiteral("100"), QDate(2009, 11, 2));
    const QString latest = enter(w, QStringLiteral("A1"), QStringLiteral("200"), QDate(2009, 11, 2));
    const QString before = registerValues();
    EXPECT_EQ(before, QStringLiteral("2300:0:30300:2009/11/02:"));

    ASSERT_TRUE(w.slips().locate(QStringLiteral("re_no"), {latest}));
    // The review stamps for_lock with the clerk who is logged in. It then locks delete and the
    // memo and enables withdraw.
    w.toolbar()->approveButton()->click();
    EXPECT_EQ(w.slips().fieldByName(QStringLiteral("for_lock")).asString(), QStringLiteral("測試員"));
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(w.memoEdit()->isReadOnly());
    EXPECT_TRUE(w.toolbar()->withdrawButton()->isEnabled());
    // Asked anyway, the rules refuse.
    script->answer(QMessageBox::Yes);
    // Calling deleteRecord directly gets past the disabled button, so the refusal checked here
    // comes from the rules.
    w.deleteRecord();
    EXPECT_EQ(lastText(), QStringLiteral("已審核不可以刪除!"));
    EXPECT_EQ(registerValues(), before);

    // The older slip's memo is saved; the register stays.
    ASSERT_TRUE(w.slips().locate(QStringLiteral("re_no"), {older}));
    // Editing the older, unreviewed slip's memo enables save, but delete stays disabled.
    w.memoEdit()->setPlainText(QStringLiteral("重估"));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    // The memo is stored and the slip's amount is still 100.
    EXPECT_EQ(rowTexts(QStringLiteral("select re_memo, for_re0 from for_re where re_no = ?"), {older}),
              QStringList{QStringLiteral("重估:100")});
    EXPECT_EQ(registerValues(), before);

    // Withdrawn, the latest goes.
    ASSERT_TRUE(w.slips().locate(QStringLiteral("re_no"), {latest}));
    // Withdrawing the review makes the latest deletable. Its 200 comes off, giving 2100 and 30100.
    w.toolbar()->withdrawButton()->click();
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(registerValues(), QStringLiteral("2100:0:30100:2009/11/02:"));
}

// A stored change or revaluation slip shown in A's window (reviewed, for
// 解瑣). Another clerk saves its memo, reviews it, or withdraws it and saves
// its memo; A, still showing what was stored before, presses 審核 or 解瑣:
// refused, nothing written, and A's window shows the slip as stored; 審核
// pressed again goes through.
TEST_P(AssetValueSlipWindowTest, AnApprovalOfASlipChangedMeanwhileIsRefusedAndShowsItAsStored)
{
    using Memo = std::function<quelt::Result(qdb::Connection &, const QString &, const QString &)>;
    using Review = std::function<quelt::Result(qdb::Connection &, const QString &, const QString &)>;
    // Both kinds go through the same scenario. Each kind supplies its table, columns, window, the
    // field a save needs, and the other clerk's memo and review calls.
    const QString today = QStringLiteral("2024/05/17");
    const struct Kind {
        const char *name, *table, *numberColumn, *memoColumn;
        std::function<std::unique_ptr<AssetSlipWindow>()> open;
        std::function<void(AssetSlipWindow &)> fill; // the kind's own field of a new slip
        Memo memo;
        Review review; // from another clerk's window showing it as stored
    } kinds[] = {
        {"change", "for_change", "change_no", "for_memo", [] { return std::make_unique<AssetChangeWindow>(); },
         [](AssetSlipWindow &w) { static_cast<AssetChangeWindow &>(w).custodianEdit()->setText(QStringLiteral("甲")); },
         [&](qdb::Connection &c, const QString &slip, const QString &memo) {
             return assets::saveChangeMemo(c, kComp, slip, memo, QStringLiteral("主管"), today);
         },
         [&](qdb::Connection &c, const QString &slip, const QString &by) {
             qdb::Dataset shown(&c);
             quelt::Result opened = assets::openChangeSlip(shown, kComp, slip);
             return opened ? assets::writeChangeApproval(c, kComp, slip, by, by.isEmpty() ? QString() : today, shown)
                           : opened;
         }},
        {"revaluation", "for_re", "re_no", "re_memo",
         [] { return std::make_unique<AssetValueSlipWindow>(assets::revaluation()); },
         [](AssetSlipWindow &w) {
             static_cast<AssetValueSlipWindow &>(w).amountEdit()->setText(QStringLiteral("100"));
         },
         [&](qdb::Connection &c, const QString &slip, const QString &memo) {
             return assets::saveValueMemo(c, kComp, slip, memo, QStringLiteral("主管"), today);
         },
         [&](qdb::Connection &c, const QString &slip, const QString &by) {
             qdb::Dataset shown(&c);
             quelt::Result opened = assets::openValueSlip(shown, assets::revaluation(), kComp, slip);
             return opened ? assets::writeValueApproval(c, kComp, slip, by, by.isEmpty() ? QString() : today, shown)
                           : opened;
         }},
    };
    enum class Meanwhile { MemoSaved, Reviewed, WithdrawnAndMemoSaved };
    const struct Case {
        const char *name;
        bool withdrawing;
        Meanwhile meanwhile;
        QString stored; // reviewer:memo after A's press
    } cases[] = {
        {"審核 after a memo", false, Meanwhile::MemoSaved, QStringLiteral(":改")},
        {"審核 after a review", false, Meanwhile::Reviewed, QStringLiteral("主管:")},
        {"解瑣 after a withdrawal and a memo", true, Meanwhile::WithdrawnAndMemoSaved, QStringLiteral(":改")},
    };
    // Each pass clears the kind's table and opens a fresh window, so the slip under test is always
    // the only one.
    for (const Kind &k : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + c.name);
            exec(QStringLiteral("delete from ") + QLatin1String(k.table));
            const std::unique_ptr<AssetSlipWindow> w = k.open();
            // A fresh window may already sit on a new slip with cancel enabled. The cancel is
            // pressed only then.
            if (w->toolbar()->cancelButton()->isEnabled())
                w->toolbar()->cancelButton()->click();
            ASSERT_NO_FATAL_FAILURE(startSlip(*w, QStringLiteral("A1"), QDate(2009, 11, 2)));
            k.fill(*w);
            w->toolbar()->saveButton()->click();
            const QString slip = w->slips().fieldByName(QLatin1String(k.numberColumn)).asString();
            ASSERT_FALSE(slip.isEmpty()) << lastText().toStdString();
            // For the withdrawal case this window reviews the slip first, so withdraw is the
            // button to press.
            if (c.withdrawing)
                w->toolbar()->approveButton()->click();
            // The reviewer and the memo of the slip are read as stored, with a colon between the
            // two columns.
            const auto stored = [&] {
                return rowTexts(
                           QStringLiteral("select for_lock, %1 from %2 where %3 = ?")
                               .arg(QLatin1String(k.memoColumn), QLatin1String(k.table), QLatin1String(k.numberColumn)),
                           {slip})
                    .join(u',');
            };
            ASSERT_EQ(stored(), c.withdrawing ? QStringLiteral("測試員:") : QStringLiteral(":"));
            QAbstractButton *press = c.withdrawing ? w->toolbar()->withdrawButton() : w->toolbar()->approveButton();
            ASSERT_TRUE(press->isEnabled());

            // A second connection plays the other clerk. Its calls are committed before this
            // window acts.
            const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            switch (c.meanwhile) {
            case Meanwhile::MemoSaved:
                ASSERT_TRUE(k.memo(*other, slip, QStringLiteral("改")));
                break;
            case Meanwhile::Reviewed:
                ASSERT_TRUE(k.review(*other, slip, QStringLiteral("主管")));
                break;
            case Meanwhile::WithdrawnAndMemoSaved:
                ASSERT_TRUE(k.review(*other, slip, QString()));
                ASSERT_TRUE(k.memo(*other, slip, QStringLiteral("改")));
                break;
            }
            script->clear();
            // The window's press goes against what it showed before. It must find the change and
            // refuse with kChangedMeanwhile.
            press->click();
            EXPECT_EQ(lastText(), quelt::kChangedMeanwhile);
            // The refused press wrote nothing: the table holds only the other clerk's changes.
            EXPECT_EQ(stored(), c.stored);
            // The window shows the slip as stored.
            const QString reviewer = w->slips().fieldByName(QStringLiteral("for_lock")).asString();
            EXPECT_EQ(QString(reviewer + QLatin1Char(':') + w->memoEdit()->toPlainText()), c.stored);
            // The window reloaded the slip. Review is offered again only when the stored slip has
            // no reviewer.
            EXPECT_EQ(w->toolbar()->approveButton()->isEnabled(), reviewer.isEmpty());
            if (!reviewer.isEmpty())
                continue;
            // A second review, now made on what is stored, succeeds silently and keeps the other
            // clerk's memo.
            script->clear();
            w->toolbar()->approveButton()->click();
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
            EXPECT_EQ(stored(), QStringLiteral("測試員:改"));
        }
    }
}

TEST_P(AssetValueSlipWindowTest, TheLookupListsTheKindsSlipsAndThePrintShowsOne)
{
    // The layout must render to a PDF before the window's print is tried.
    const QString pdf = qtest::printLayoutToPdf(QStringLiteral("forre.frf"), QStringLiteral("forre.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    AssetValueSlipWindow w(assets::devaluation());
    w.toolbar()->cancelButton()->click();
    const QString first = enter(w, QStringLiteral("A1"), QStringLiteral("300"));
    const QString second = enter(w, QStringLiteral("A2"), QStringLiteral("450"));
    AssetValueSlipWindow up(assets::revaluation());
    up.toolbar()->cancelButton()->click();
    enter(up, QStringLiteral("A2"), QStringLiteral("450"));
    // This devaluation of another company has the same asset and amount as the second slip. The
    // lookup must still leave it out.
    exec(QStringLiteral("insert into for_re (comp, re_no, re_type, for_no, for_im0) values (?, ?, ?, ?, 450)"),
         {kOtherComp, QStringLiteral("M113051799"), assets::devaluation().word, QStringLiteral("A2")});

    // The lookup: this company's devaluations, the amount found as shown.
    qtest::onDialog<AssetValuePicker>(*script, [&](AssetValuePicker &p) {
        // The lookup opens on this company's devaluations only. The revaluation of A2 for 450 is
        // excluded.
        EXPECT_EQ(qtest::valuesOf(p.resultList(), "re_no"), (QStringList{first, second}));
        p.search(QStringLiteral("450"));
        EXPECT_EQ(qtest::valuesOf(p.resultList(), "re_no"), QStringList{second});
        // Double-clicking the found row picks it, so the window then lists only that slip.
        p.listGrid()->onDoubleClicked();
        return 0;
    });
    w.slipButton()->click();
    EXPECT_EQ(qtest::valuesOf(w.slips(), "re_no"), QStringList{second});

    // Opened by its Name, the lookup takes the kind handed over.
    main_stock_type = assets::revaluation().word;
    std::unique_ptr<QWidget> byName(quelt::WindowRegistry::instance().create(QStringLiteral("shre"), nullptr));
    auto *lookup = dynamic_cast<AssetValuePicker *>(byName.get());
    ASSERT_NE(lookup, nullptr);
    // Only revaluations are listed, so the handed-over kind overrides any default.
    EXPECT_EQ(qtest::valuesOf(lookup->resultList(), "re_type"), QStringList{assets::revaluation().word});

    // The preview dialog is answered straight away so the print returns.
    qtest::onDialog<qrep::PreviewWindow>(*script, [](qrep::PreviewWindow &) { return 0; });
    ASSERT_TRUE(w.toolbar()->printButton()->isEnabled());
    w.toolbar()->printButton()->click();
    ASSERT_GE(w.report().document().pageCount(), 1);
    const QString printed = w.report().document().pages.front().text();
    // The printed page shows the devaluation title, word, number, amount label and amount. The
    // revaluation amount label must not appear.
    for (const QString &shown : {QStringLiteral("財產減值異動單"), QStringLiteral("財產減值"), second,
                                 QStringLiteral("減值金額"), QStringLiteral("450")})
        EXPECT_TRUE(printed.contains(shown)) << shown.toStdString() << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("增值金額")));
}

TEST_P(AssetValueSlipWindowTest, EachNameOpensItsKind)
{
    for (const assets::ValueKind *kind : {&assets::revaluation(), &assets::devaluation()}) {
        SCOPED_TRACE(kind->windowName.toStdString());
        std::unique_ptr<QWidget> opened(quelt::WindowRegistry::instance().create(kind->windowName, nullptr));
        auto *w = dynamic_cast<AssetValueSlipWindow *>(opened.get());
        ASSERT_NE(w, nullptr);
        // The window holds the registry's own kind object, compared by address, not a copy with
        // equal fields.
        EXPECT_EQ(&w->kind(), kind);
        EXPECT_EQ(w->windowTitle(), kind->title);
        // A window opened by name sits on a new slip with the kind's prefix and today's first
        // number.
        EXPECT_EQ(w->numberEdit()->text(), kind->prefix + QStringLiteral("113051701"));
    }
}

} // namespace

QUELT_INSTANTIATE_ENGINES(AssetValueSlipWindowTest);
