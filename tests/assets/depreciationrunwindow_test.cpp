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
    w.toolbar()->withdrawButton()->click();
    w.toolbar()->deleteButton()->click();
    EXPECT_TRUE(lastText().contains(QStringLiteral("請先刪除傳票"))) << lastText().toStdString();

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
        return assets::writeSlipApproval(c, kComp, slip, QStringLiteral("主管"), QStringLiteral("2024/05/17"));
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
