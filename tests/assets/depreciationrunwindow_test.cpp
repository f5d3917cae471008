// The depreciation run window driven through its controls: a new slip's
// month and number, the run with its save, review, voucher and the delete
// rules.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/depreciationrunwindow.h"
#include "assets/depreciationrules.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "platform/report/preview.h"
#include "support/dialogscript.h"
#include "support/printtopdf.h"
#include "support/celltyping.h"
#include "support/testdb.h"
#include "support/typing.h"

#include <functional>
#include <memory>

namespace assets = quelt::assets;

namespace {

class DepreciationRunWindowTest : public AssetTest {
protected:
    static void chooseStyle(DepreciationRunWindow &w, const QString &style)
    {
        w.styleBox()->setCurrentIndex(w.styleBox()->findText(style));
        Q_EMIT w.styleBox()->activated(w.styleBox()->currentIndex());
    }
    static QString field(DepreciationRunWindow &w, const char *name)
    {
        return w.slips().fieldByName(QString::fromLatin1(name)).asString();
    }
    /// Slip `slip` reviewed by `by` (withdrawn: empty) from another clerk's
    /// window showing it as stored.
    static quelt::Result review(qdb::Connection &c, const QString &slip, const QString &by)
    {
        qdb::Dataset slips(&c), lines(&c);
        if (quelt::Result opened = assets::openSlips(slips, kComp); !opened)
            return opened;
        if (!slips.locate(QStringLiteral("brlist_no"), {slip}))
            return quelt::Result::refused(QStringLiteral("沒有折舊資料!"));
        if (quelt::Result opened = assets::openSlipLines(lines, kComp, slip); !opened)
            return opened;
        return assets::writeSlipApproval(c, kComp, slip, by, by.isEmpty() ? QString() : QStringLiteral("2024/05/17"),
                                         slips, lines);
    }
};

TEST_P(DepreciationRunWindowTest, RunReviewPostAndTheDeleteRules)
{
    storeAccount(QStringLiteral("6101001"), QStringLiteral("折舊費用"));
    storeAccount(QStringLiteral("1509001"), QStringLiteral("累計折舊"));
    ASSERT_TRUE(Asset(QStringLiteral("A1"))
                    .set(QStringLiteral("for_acct1"), QStringLiteral("6101001"))
                    .set(QStringLiteral("for_acct2"), QStringLiteral("1509001"))
                    .store(db()));
    DepreciationRunWindow w;
    // The company has no slip: a new one starts in this month.
    ASSERT_EQ(w.slips().state(), qdb::DatasetState::Insert);
    EXPECT_EQ(field(w, "brlist_data"), QStringLiteral("2024/05"));
    EXPECT_EQ(field(w, "brlist_no"), QStringLiteral("B1130501"));
    EXPECT_EQ(field(w, "brlist_data2"), QStringLiteral("2024/05/17"));
    EXPECT_TRUE(w.runButton()->isEnabled());

    w.runButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請先選擇攤提方式!"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請先選擇攤提方式!"));
    chooseStyle(w, QStringLiteral("季攤提"));
    EXPECT_EQ(field(w, "brlist_data1"), QStringLiteral("2024/07"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("尚未攤提!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 0);

    script->answer(QMessageBox::Yes); // 2024/06 and 2024/07 are still to come
    w.runButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("攤提完成!"));
    ASSERT_EQ(w.slips().state(), qdb::DatasetState::Browse);
    EXPECT_EQ(field(w, "brlist_no"), QStringLiteral("B1130501"));
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_TRUE(w.totalsLabel()->text().contains(QStringLiteral("本期折舊總額 2499")));
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("time_odata")), 141);
    EXPECT_FALSE(w.postButton()->isEnabled());

    // A second slip follows; the first can no longer be deleted.
    w.toolbar()->addButton()->click();
    EXPECT_EQ(field(w, "brlist_data"), QStringLiteral("2024/08"));
    chooseStyle(w, QStringLiteral("月攤提"));
    script->answer(QMessageBox::Yes);
    w.runButton()->click();
    EXPECT_EQ(field(w, "brlist_no"), QStringLiteral("B1130801"));
    w.toolbar()->previousButton()->click();
    ASSERT_EQ(field(w, "brlist_no"), QStringLiteral("B1130501"));
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("不是最後一筆不可刪除!"));

    // The latest is reviewed and posted; its voucher keeps it.
    w.toolbar()->nextButton()->click();
    w.toolbar()->approveButton()->click();
    EXPECT_EQ(field(w, "for_lock"), QStringLiteral("測試員"));
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    ASSERT_TRUE(w.postButton()->isEnabled());
    w.postButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("拋轉完畢!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料完成"));
    EXPECT_EQ(field(w, "finc_no"), QStringLiteral("F240517001"));
    EXPECT_TRUE(w.voucherButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->withdrawButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    // A slip stored with its voucher and no review is still not deleted.
    exec(QStringLiteral("update for_brlist set for_lock = '' where brlist_no = 'B1130801'"));
    {
        DepreciationRunWindow again;
        ASSERT_EQ(field(again, "brlist_no"), QStringLiteral("B1130801"));
        again.toolbar()->deleteButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("已拋轉傳票F240517001，請先刪除傳票!"));
    }

    // Once the voucher is gone, showing the slip frees it, and it goes.
    exec(QStringLiteral("delete from fincd"));
    exec(QStringLiteral("delete from fincm"));
    w.toolbar()->previousButton()->click();
    w.toolbar()->nextButton()->click();
    EXPECT_EQ(field(w, "finc_no"), QString());
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 1);
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("time_odata")), 141);
}

// A run books its months at once: the caption shows the months once a style
// is chosen, and months still to come are said before anything is booked.
TEST_P(DepreciationRunWindowTest, MonthsStillToComeAreSaidBeforeTheRun)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    DepreciationRunWindow w;
    EXPECT_EQ(w.monthsLabel()->text(), QStringLiteral("2024/05"));
    chooseStyle(w, QStringLiteral("季攤提"));
    EXPECT_EQ(w.monthsLabel()->text(), QStringLiteral("2024/05 至 2024/07"));
    script->answer(QMessageBox::No);
    w.runButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("本次攤提至 2024/07,其中 2024/06 至 2024/07 尚未到期,確定要攤提嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("攤提確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist_item")), 0);
    // This month alone is booked without a question.
    chooseStyle(w, QStringLiteral("月攤提"));
    EXPECT_EQ(w.monthsLabel()->text(), QStringLiteral("2024/05 至 2024/05"));
    script->clear();
    w.runButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("攤提完成!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_brlist")), 1);
}

TEST_P(DepreciationRunWindowTest, CorrectedLinesAreSavedAndTakenIntoTheRegister)
{
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    DepreciationRunWindow w;
    chooseStyle(w, QStringLiteral("月攤提"));
    w.runButton()->click();
    ASSERT_EQ(w.lines().recordCount(), 1);
    ASSERT_TRUE(w.lines().edit());
    w.lines().fieldByName(QStringLiteral("for_br")).setText(QStringLiteral("1000"));
    ASSERT_TRUE(w.lines().post());
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("for_xr")), 1000);
    EXPECT_EQ(assetNumber(QStringLiteral("A1"), QStringLiteral("for_nc")), 119000);
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
}

// B's window shows a saved quarterly slip (A1: 3 periods, 2,499). Another
// clerk reviews it or corrects A1's line to 2,000 over 2 periods, committed
// before B's 存檔 or while it decides; B has typed 1,000 over 1 period into
// A1's line and saves: refused, nothing of B stored, and B's window shows
// the slip as stored. On a slip only corrected meanwhile, B's correction
// typed again is stored.
TEST_P(DepreciationRunWindowTest, ACorrectionOverAnotherClerksReviewOrCorrectionIsRefused)
{
    using Other = std::function<quelt::Result(qdb::Connection &, const QString &)>;
    const Other review = [](qdb::Connection &c, const QString &slip) {
        return DepreciationRunWindowTest::review(c, slip, QStringLiteral("主管"));
    };
    const Other correct = [](qdb::Connection &c, const QString &slip) {
        qdb::Dataset lines(&c);
        if (quelt::Result opened = assets::openSlipLines(lines, kComp, slip); !opened)
            return opened;
        qtest::editRow(lines, 1, QStringLiteral("for_br"), 2000);
        qtest::editRow(lines, 1, QStringLiteral("for_count1"), 2);
        return assets::saveCorrectedLines(c, kComp, slip, lines);
    };
    const struct {
        const char *name;
        Other other;
        bool whileSaving;
        QString refusal;
        QString stored; // the reviewer, A1's line and A1's register as stored after B's save
    } cases[] = {
        {"reviewed", review, false, QStringLiteral("已審核不可以存檔!"),
         QStringLiteral("主管|3:2499|3:141:2499:117501")},
        {"reviewed while B saves", review, true, QStringLiteral("已審核不可以存檔!"),
         QStringLiteral("主管|3:2499|3:141:2499:117501")},
        {"corrected", correct, false, quelt::kChangedMeanwhile, QStringLiteral("|2:2000|2:142:2000:118000")},
        {"corrected while B saves", correct, true, quelt::kChangedMeanwhile,
         QStringLiteral("|2:2000|2:142:2000:118000")},
    };
    const auto stored = [this] {
        return QStringList{scalar(QStringLiteral("select for_lock from for_brlist")).toString(),
                           rowTexts(QStringLiteral("select for_count1, for_br from for_brlist_item "
                                                   "where for_no = 'A1'"))
                               .join(QLatin1Char(',')),
                           rowTexts(QStringLiteral("select for_odata, time_odata, for_xr, for_nc from fortune "
                                                   "where for_no = 'A1'"))
                               .join(QLatin1Char(','))}
            .join(QLatin1Char('|'));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"for_brlist_item", "for_brlist", "fortune"})
            exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
        DepreciationRunWindow w;
        chooseStyle(w, QStringLiteral("季攤提"));
        script->answer(QMessageBox::Yes); // 2024/06 and 2024/07 are still to come
        w.runButton()->click();
        const QString slip = field(w, "brlist_no");
        ASSERT_EQ(stored(), QStringLiteral("|3:2499|3:141:2499:117501"));
        qui::DBGrid *grid = qtest::focusGridOf(w, w.linesGrid());
        const auto typeCorrection = [&] {
            ASSERT_TRUE(qtest::typeIntoCell(grid, "for_br", QStringLiteral("1000")));
            ASSERT_TRUE(qtest::typeIntoCell(grid, "for_count1", QStringLiteral("1")));
            ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
        };
        ASSERT_NO_FATAL_FAILURE(typeCorrection());

        script->clear();
        if (c.whileSaving) {
            EXPECT_TRUE(whileAnotherCommits([&](qdb::Connection &other) { return c.other(other, slip); },
                                            [&] {
                                                w.toolbar()->saveButton()->click();
                                                return quelt::Result();
                                            }));
        } else {
            const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            ASSERT_TRUE(c.other(*other, slip));
            w.toolbar()->saveButton()->click();
        }
        EXPECT_EQ(lastText(), c.refusal);
        EXPECT_EQ(stored(), c.stored);
        // The window shows the slip as stored.
        const QStringList shown = c.stored.split(QLatin1Char('|'));
        EXPECT_EQ(field(w, "for_lock"), shown[0]);
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("for_count1")).asString() + QLatin1Char(':')
                      + w.lines().fieldByName(QStringLiteral("for_br")).asString(),
                  shown[1]);
        EXPECT_FALSE(w.lines().hasPendingChanges());
        EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
        if (shown[0].isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(typeCorrection());
            script->clear();
            w.toolbar()->saveButton()->click();
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
            EXPECT_EQ(stored(), QStringLiteral("|1:1000|1:143:1000:119000"));
        }
    }
}

// A's window shows a saved monthly slip (A1: 833), reviewed for 解瑣.
// Another clerk corrects A1's line to 800, committed before A's press or
// while it decides, reviews the slip, or withdraws and corrects it; A, still
// showing what was stored before, presses 審核 or 解瑣: refused, nothing
// written, and A's window shows the slip as stored; 審核 pressed again goes
// through.
TEST_P(DepreciationRunWindowTest, AnApprovalOfASlipChangedMeanwhileIsRefusedAndShowsItAsStored)
{
    using Other = std::function<quelt::Result(qdb::Connection &, const QString &)>;
    const Other correct = [](qdb::Connection &c, const QString &slip) {
        qdb::Dataset lines(&c);
        if (quelt::Result opened = assets::openSlipLines(lines, kComp, slip); !opened)
            return opened;
        qtest::editRow(lines, 1, QStringLiteral("for_br"), 800);
        return assets::saveCorrectedLines(c, kComp, slip, lines);
    };
    const Other reviewed = [](qdb::Connection &c, const QString &slip) {
        return review(c, slip, QStringLiteral("主管"));
    };
    const Other withdrawnAndCorrected = [&](qdb::Connection &c, const QString &slip) {
        quelt::Result done = review(c, slip, QString());
        return done ? correct(c, slip) : done;
    };
    const struct {
        const char *name;
        bool withdrawing; // A's window shows it reviewed and presses 解瑣
        Other other;
        bool whileDeciding;
        QString stored; // the reviewer and A1's line after A's press
    } cases[] = {
        {"審核 after a correction", false, correct, false, QStringLiteral("|800")},
        {"審核 while a correction commits", false, correct, true, QStringLiteral("|800")},
        {"審核 after a review", false, reviewed, false, QStringLiteral("主管|833")},
        {"解瑣 after a withdrawal and a correction", true, withdrawnAndCorrected, false, QStringLiteral("|800")},
    };
    const auto stored = [this]() -> QString {
        return scalar(QStringLiteral("select for_lock from for_brlist")).toString() + QLatin1Char('|')
               + rowTexts(QStringLiteral("select for_br from for_brlist_item where for_no = 'A1'")).join(u',');
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"for_brlist_item", "for_brlist", "fortune"})
            exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
        DepreciationRunWindow w;
        chooseStyle(w, QStringLiteral("月攤提"));
        w.runButton()->click();
        const QString slip = field(w, "brlist_no");
        if (c.withdrawing)
            w.toolbar()->approveButton()->click();
        ASSERT_EQ(stored(), QString((c.withdrawing ? QStringLiteral("測試員") : QString()) + QStringLiteral("|833")));
        QAbstractButton *press = c.withdrawing ? w.toolbar()->withdrawButton() : w.toolbar()->approveButton();
        ASSERT_TRUE(press->isEnabled());

        script->clear();
        ASSERT_NO_FATAL_FAILURE(clickAfterAnother(
            press, [&](qdb::Connection &other) { return c.other(other, slip); }, c.whileDeciding));
        EXPECT_EQ(lastText(), quelt::kChangedMeanwhile);
        EXPECT_EQ(stored(), c.stored);
        // The window shows the slip as stored.
        EXPECT_EQ(QString(field(w, "for_lock") + QLatin1Char('|')
                          + w.lines().fieldByName(QStringLiteral("for_br")).asString()),
                  c.stored);
        EXPECT_EQ(w.toolbar()->approveButton()->isEnabled(), field(w, "for_lock").isEmpty());
        if (!field(w, "for_lock").isEmpty())
            continue;
        script->clear();
        w.toolbar()->approveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), QStringLiteral("測試員|800"));
    }
}

// A reviewed slip turned into a voucher by the program keeps its review and
// its lines: its window offers no 解瑣 and no correction. A window that still
// shows it without its voucher (another clerk's 拋轉傳票 committed before the
// press or while it decides) is refused 解瑣 or a correction in the delete's
// words, nothing written, and then shows the voucher. The voucher, the
// slip's line and the register agree throughout.
TEST_P(DepreciationRunWindowTest, ASlipTurnedIntoAVoucherStaysAsBooked)
{
    storeAccount(QStringLiteral("6101001"), QStringLiteral("折舊費用"));
    storeAccount(QStringLiteral("1509001"), QStringLiteral("累計折舊"));
    const auto storeAsset = [this] {
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_acct1"), QStringLiteral("6101001"))
                        .set(QStringLiteral("for_acct2"), QStringLiteral("1509001"))
                        .store(db()));
    };
    // The voucher's debit, the slip's line and the register's depreciation.
    const auto booked = [this] {
        return QStringList{
            rowTexts(QStringLiteral("select sum(find_dec) from fincd")).join(u','),
            rowTexts(QStringLiteral("select for_br from for_brlist_item where for_no = 'A1'")).join(u','),
            rowTexts(QStringLiteral("select for_xr from fortune where for_no = 'A1'")).join(u',')}
            .join(QLatin1Char('|'));
    };
    const QString voucherBars = QStringLiteral("已拋轉傳票F240517001，請先刪除傳票!");
    {
        ASSERT_NO_FATAL_FAILURE(storeAsset());
        DepreciationRunWindow w;
        chooseStyle(w, QStringLiteral("月攤提"));
        w.runButton()->click();
        w.toolbar()->approveButton()->click();
        w.postButton()->click();
        ASSERT_EQ(field(w, "finc_no"), QStringLiteral("F240517001"));
        EXPECT_FALSE(w.toolbar()->withdrawButton()->isEnabled());
        EXPECT_TRUE(w.linesGrid()->isReadOnly());
        script->clear();
        w.toolbar()->withdrawButton()->click();
        EXPECT_EQ(scalar(QStringLiteral("select for_lock from for_brlist")).toString(), QStringLiteral("測試員"));
        EXPECT_EQ(booked(), QStringLiteral("833|833|833"));
    }
    using Other = std::function<quelt::Result(qdb::Connection &, const QString &)>;
    const Other post = [](qdb::Connection &c, const QString &slip) {
        return assets::postVoucher(c, kComp, slip, QStringLiteral("主管"), QStringLiteral("2024/05/17")).result();
    };
    const Other reviewAndPost = [&](qdb::Connection &c, const QString &slip) {
        quelt::Result done = review(c, slip, QStringLiteral("主管"));
        return done ? post(c, slip) : done;
    };
    const struct {
        const char *name;
        bool correcting; // A types 800 into A1's line and saves; else A reviewed it and presses 解瑣
        Other other;
        bool whileDeciding;
        QString reviewer;
    } cases[] = {
        {"解瑣 after another clerk's 拋轉傳票", false, post, false, QStringLiteral("測試員")},
        {"解瑣 while another clerk's 拋轉傳票 commits", false, post, true, QStringLiteral("測試員")},
        {"a correction after another clerk's review and 拋轉傳票", true, reviewAndPost, false, QStringLiteral("主管")},
        {"a correction while another clerk's review and 拋轉傳票 commit", true, reviewAndPost, true,
         QStringLiteral("主管")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"for_brlist_item", "for_brlist", "fortune", "fincd", "fincm"})
            exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        ASSERT_NO_FATAL_FAILURE(storeAsset());
        DepreciationRunWindow w;
        chooseStyle(w, QStringLiteral("月攤提"));
        w.runButton()->click();
        const QString slip = field(w, "brlist_no");
        QAbstractButton *press = w.toolbar()->withdrawButton();
        if (c.correcting) {
            qui::DBGrid *grid = qtest::focusGridOf(w, w.linesGrid());
            ASSERT_TRUE(qtest::typeIntoCell(grid, "for_br", QStringLiteral("800")));
            press = w.toolbar()->saveButton();
        } else {
            w.toolbar()->approveButton()->click();
        }
        ASSERT_TRUE(press->isEnabled());

        script->clear();
        ASSERT_NO_FATAL_FAILURE(clickAfterAnother(
            press, [&](qdb::Connection &other) { return c.other(other, slip); }, c.whileDeciding));
        EXPECT_EQ(lastText(), voucherBars);
        EXPECT_EQ(scalar(QStringLiteral("select for_lock from for_brlist")).toString(), c.reviewer);
        EXPECT_EQ(booked(), QStringLiteral("833|833|833"));
        // The window shows the slip as stored, with its voucher.
        EXPECT_EQ(field(w, "finc_no"), QStringLiteral("F240517001"));
        EXPECT_EQ(field(w, "for_lock"), c.reviewer);
        EXPECT_EQ(w.lines().fieldByName(QStringLiteral("for_br")).asString(), QStringLiteral("833"));
        EXPECT_FALSE(w.lines().hasPendingChanges());
        EXPECT_FALSE(w.toolbar()->withdrawButton()->isEnabled());
        EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    }
}

// A withdrawal committed while 拋轉傳票 decides leaves the slip without
// voucher: the transfer is refused as of a slip not reviewed.
TEST_P(DepreciationRunWindowTest, ATransferOfASlipWithdrawnMeanwhileIsRefused)
{
    storeAccount(QStringLiteral("6101001"), QStringLiteral("折舊費用"));
    storeAccount(QStringLiteral("1509001"), QStringLiteral("累計折舊"));
    ASSERT_TRUE(Asset(QStringLiteral("A1"))
                    .set(QStringLiteral("for_acct1"), QStringLiteral("6101001"))
                    .set(QStringLiteral("for_acct2"), QStringLiteral("1509001"))
                    .store(db()));
    DepreciationRunWindow w;
    chooseStyle(w, QStringLiteral("月攤提"));
    w.runButton()->click();
    const QString slip = field(w, "brlist_no");
    w.toolbar()->approveButton()->click();
    ASSERT_TRUE(w.postButton()->isEnabled());
    script->clear();
    (void)whileAnotherCommits([&](qdb::Connection &other) { return review(other, slip, QString()); },
                              [&] {
                                  w.postButton()->click();
                                  return quelt::Result();
                              });
    EXPECT_EQ(lastText(), QStringLiteral("尚未審核不可以拋轉!"));
    EXPECT_EQ(scalar(QStringLiteral("select coalesce(finc_no, '') || '|' || coalesce(for_lock, '') from for_brlist"))
                  .toString(),
              QStringLiteral("|"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
}

TEST_P(DepreciationRunWindowTest, ThePrintShowsTheCurrentSlipsLines)
{
    exec(QStringLiteral("update company set comp_title = ? where comp_name = ?"),
         {QStringLiteral("測試公司抬頭"), kComp});
    ASSERT_TRUE(Asset(QStringLiteral("A1")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A2")).set(QStringLiteral("for_name"), QStringLiteral("貨車")).store(db()));
    ASSERT_FALSE(qtest::printLayoutToPdf(QStringLiteral("forbrlist.frf"), QStringLiteral("forbrlist.pdf")).isEmpty());
    DepreciationRunWindow w;
    // A new slip has nothing to print yet.
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    chooseStyle(w, QStringLiteral("月攤提"));
    w.runButton()->click();
    ASSERT_EQ(w.lines().recordCount(), 2);
    // A later slip holds the first asset only: the print follows the slip shown.
    exec(QStringLiteral("update fortune set for_state = ? where for_no = ?"),
         {QStringLiteral("報廢"), QStringLiteral("A2")});
    w.toolbar()->addButton()->click();
    chooseStyle(w, QStringLiteral("月攤提"));
    script->answer(QMessageBox::Yes); // 2024/06 is still to come
    w.runButton()->click();
    ASSERT_EQ(w.lines().recordCount(), 1);

    struct Case {
        bool previous;
        QString slip;
        bool hasTruck;
    };
    for (const Case &c :
         {Case{false, QStringLiteral("B1130601"), false}, Case{true, QStringLiteral("B1130501"), true}}) {
        SCOPED_TRACE(c.slip.toStdString());
        if (c.previous)
            w.toolbar()->previousButton()->click();
        ASSERT_EQ(field(w, "brlist_no"), c.slip);
        qtest::onDialog<qrep::PreviewWindow>(*script, [](qrep::PreviewWindow &) { return 0; });
        ASSERT_TRUE(w.toolbar()->printButton()->isEnabled());
        w.toolbar()->printButton()->click();
        ASSERT_GE(w.report().document().pageCount(), 1);
        const QString printed = w.report().document().pages.front().text();
        EXPECT_TRUE(printed.contains(QStringLiteral("測試公司抬頭"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(c.slip));
        EXPECT_TRUE(printed.contains(QStringLiteral("A1")));
        EXPECT_EQ(printed.contains(QStringLiteral("貨車")), c.hasTruck);
    }

    // Corrected lines not yet saved keep the print away.
    ASSERT_TRUE(w.lines().edit());
    w.lines().fieldByName(QStringLiteral("for_br")).setText(QStringLiteral("1000"));
    ASSERT_TRUE(w.lines().post());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
}

} // namespace

QUELT_INSTANTIATE_ENGINES(DepreciationRunWindowTest);
