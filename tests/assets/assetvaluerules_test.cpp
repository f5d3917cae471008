// Revaluation and devaluation slips without a window: numbers of both
// kinds, the register moved with the rounding, the reversal of the latest
// slip of its kind, the refusals, and another clerk's review or delete
// not yet committed.

#include <gtest/gtest.h>

#include <functional>

#include "assetfixture.h"
#include "assets/assetvaluerules.h"
#include "platform/db/dataset.h"
#include "support/testdb.h"

namespace assets = quelt::assets;

namespace {

/// The review of revaluation slip `number` as a window showing it as stored stamps it.
quelt::Result approveValue(qdb::Connection &c, const QString &number, const QString &by, const QString &on)
{
    // The slip is read as stored into its own dataset. writeValueApproval is handed that view so
    // it can compare it with what is in the table when it writes.
    qdb::Dataset shown(&c);
    // If the slip cannot be opened, its failure is returned and nothing is stamped.
    if (quelt::Result opened = assets::openValueSlip(shown, assets::revaluation(), kComp, number); !opened)
        return opened;
    return assets::writeValueApproval(c, kComp, number, by, on, shown);
}

// Every test starts from A1 with an accumulated revaluation of 2000, no devaluation and an
// undepreciated 30000. The register strings below start from these numbers.
class AssetValueRulesTest : public AssetTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_re"), 2000)
                        .set(QStringLiteral("for_im"), 0)
                        .set(QStringLiteral("for_nc"), 30000)
                        .store(db()));
    }
    // Given no number, save asks nextValueNumber for the kind's next one on that date. The
    // returned number is empty when either step fails, so a failed save shows as a mismatch rather
    // than a crash.
    QString save(const assets::ValueKind &kind, const QString &date, const QString &amount,
                 const QString &number = QString())
    {
        assets::ValueSlip slip{kComp, number, date, QStringLiteral("A1"), amount, {}};
        if (slip.number.isEmpty()) {
            const auto next = assets::nextValueNumber(db(), kind, kComp, date);
            EXPECT_TRUE(next) << next.message().toStdString();
            // A failed number lookup leaves the number empty. The save then reports its own
            // refusal.
            slip.number = next ? *next : QString();
        }
        const auto saved =
            assets::saveNewValueSlip(db(), kind, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/17"));
        EXPECT_TRUE(saved) << saved.message().toStdString();
        // saved->number is what was actually stored, which matters when the caller passed no
        // number.
        return saved ? saved->number : QString();
    }
    QString values()
    {
        // Only A1's row matches, so the row separator never appears. Each expected string has six
        // colon-separated fields: revaluation, devaluation, undepreciated, for_br, and the
        // revaluation and devaluation dates.
        return rowTexts(QStringLiteral("select for_re, for_im, for_nc, for_br, for_rdata, for_idata from fortune "
                                       "where for_no = 'A1'"))
            .join(QLatin1Char(0x7c));
    }
};

// Each kind counts its own sequence per day. E01 and M01 both exist before E02, and the second
// year's number is a digit longer (98 becomes 100 in the year part).
TEST_P(AssetValueRulesTest, NumbersOfBothKinds)
{
    // Another family's "M" number containing the stem elsewhere does not count.
    exec(QStringLiteral("insert into for_re (comp, re_no, re_type) values (?, ?, ?)"),
         {kComp, QStringLiteral("XM98110207"), QStringLiteral("其他")});
    struct Case {
        const assets::ValueKind &kind;
        QString date;
        QString expected;
    };
    // The cases run in order against one database, so each expected sequence depends on the slips
    // saved by the earlier cases.
    for (const Case &c : {Case{assets::revaluation(), QStringLiteral("2009/11/02"), QStringLiteral("E98110201")},
                          Case{assets::devaluation(), QStringLiteral("2009/11/02"), QStringLiteral("M98110201")},
                          Case{assets::revaluation(), QStringLiteral("2009/11/02"), QStringLiteral("E98110202")},
                          Case{assets::devaluation(), QStringLiteral("2011/12/31"), QStringLiteral("M100123101")},
                          Case{assets::devaluation(), QStringLiteral("2011/12/31"), QStringLiteral("M100123102")}}) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(save(c.kind, c.date, QStringLiteral("10")), c.expected);
    }
}

TEST_P(AssetValueRulesTest, SlipsMoveTheRegisterAndTheLatestOfItsKindIsReversed)
{
    // The revaluation adds 5000 to both for_re (2000 to 7000) and the undepreciated figure (30000
    // to 35000), and sets the revaluation date.
    const QString up = save(assets::revaluation(), QStringLiteral("2009/11/02"), QStringLiteral("5000"));
    EXPECT_EQ(values(), QStringLiteral("7000:0:35000:833:2009/11/02:"));
    // The slip row keeps the accumulation before the slip (2000) next to its own amount (5000). A
    // reversal can restore from that.
    EXPECT_EQ(rowTexts(QStringLiteral("select for_re, for_re0, for_im, for_im0 from for_re where re_no = ?"), {up}),
              QStringList{QStringLiteral("2000:5000:0:0")});
    // A devaluation raises for_im by 1200 and lowers the undepreciated figure by 1200, from 35000
    // to 33800.
    const QString down = save(assets::devaluation(), QStringLiteral("2009/11/03"), QStringLiteral("1200"));
    EXPECT_EQ(values(), QStringLiteral("7000:1200:33800:833:2009/11/02:2009/11/03"));
    // 1000.6 moves the register by 1001 (7000 to 8001, 33800 to 34801), rounded half away from
    // zero. The slip itself keeps 1000.6.
    const QString rounded = save(assets::revaluation(), QStringLiteral("2009/11/05"), QStringLiteral("1000.6"));
    EXPECT_EQ(values(), QStringLiteral("8001:1200:34801:833:2009/11/05:2009/11/03"));
    EXPECT_EQ(rowTexts(QStringLiteral("select for_re0 from for_re where re_no = ?"), {rounded}),
              QStringList{QStringLiteral("1000.6")});

    struct Step {
        QString slip;
        QString refusal;
        QString after;
    };
    // The devaluation goes although a later revaluation exists; the first
    // revaluation only after the later one; the date is the remaining slip's.
    for (const Step &s : {Step{up, QStringLiteral("不是最後一筆不可刪除!"), {}},
                          Step{down, {}, QStringLiteral("8001:0:36001:833:2009/11/05:")},
                          Step{rounded, {}, QStringLiteral("7000:0:35000:833:2009/11/02:")},
                          Step{up, {}, QStringLiteral("2000:0:30000:833::")}}) {
        SCOPED_TRACE(s.slip.toStdString());
        const QString before = values();
        // An empty refusal means the delete went through, and the register must then match after.
        // A refusal must leave the register exactly as before.
        EXPECT_EQ(assets::deleteValueSlip(db(), kComp, s.slip).message(), s.refusal);
        EXPECT_EQ(values(), s.refusal.isEmpty() ? s.after : before);
    }
}

TEST_P(AssetValueRulesTest, OfTwoSlipsOnOneDateOnlyTheLaterGoes)
{
    // Two revaluations on one date: only the one saved second counts as latest, so order of saving
    // breaks the tie.
    const QString first = save(assets::revaluation(), QStringLiteral("2009/11/02"), QStringLiteral("100"));
    const QString second = save(assets::revaluation(), QStringLiteral("2009/11/02"), QStringLiteral("200"));
    EXPECT_EQ(assets::deleteValueSlip(db(), kComp, first).message(), QStringLiteral("不是最後一筆不可刪除!"));
    // Once reviewed, the latest slip can be neither deleted nor have its memo saved.
    ASSERT_TRUE(approveValue(db(), second, QStringLiteral("主管"), QStringLiteral("2024/05/17")));
    EXPECT_EQ(assets::deleteValueSlip(db(), kComp, second).message(), QStringLiteral("已審核不可以刪除!"));
    EXPECT_EQ(assets::saveValueMemo(db(), kComp, second, QStringLiteral("x"), QStringLiteral("測試員"),
                                    QStringLiteral("2024/05/17"))
                  .message(),
              QStringLiteral("已審核不可以存檔!"));
    // An older slip's memo leaves the register alone.
    const QString before = values();
    // The older slip is unreviewed, so its memo saves, and the register stays unchanged.
    ASSERT_TRUE(assets::saveValueMemo(db(), kComp, first, QStringLiteral("重估"), QStringLiteral("測試員"),
                                      QStringLiteral("2024/05/18")));
    EXPECT_EQ(values(), before);
    // An empty reviewer and date withdraw the review. The slip is then deletable again.
    ASSERT_TRUE(approveValue(db(), second, QString(), QString()));
    EXPECT_TRUE(assets::deleteValueSlip(db(), kComp, second));
    // Removing the 200 slip leaves 2000 + 100 = 2100 and 30000 + 100 = 30100, with the remaining
    // slip's date.
    EXPECT_EQ(values(), QStringLiteral("2100:0:30100:833:2009/11/02:"));
}

// Another clerk reviews slip S (a revaluation of 5000) or deletes it and
// has not committed yet when this clerk deletes S, saves its memo or saves
// a new revaluation of 100: this clerk waits and decides on what the other
// committed, and the register stays that of the stored slips.
TEST_P(AssetValueRulesTest, AReviewOrDeleteAnotherClerkIsCommittingIsWaitedFor)
{
    // The other connection's review and this test's memo share one reviewer and stamp date, so the
    // cases differ only in what each clerk does.
    const QString reviewer = QStringLiteral("主管");
    const QString today = QStringLiteral("2024/05/17");
    struct Case {
        const char *name;
        std::function<quelt::Result(qdb::Connection &, const QString &)> other;
        std::function<quelt::Result(const QString &)> mine;
        QString refusal;
        QString memo;
        QString after;
    };
    // The review goes through the other connection. whileAnotherCommits keeps it uncommitted while
    // mine runs.
    const auto review = [&](qdb::Connection &other, const QString &slip) {
        return approveValue(other, slip, reviewer, today);
    };
    const Case cases[] = {
        {"reviewed, then deleted", review,
         [&](const QString &slip) { return assets::deleteValueSlip(db(), kComp, slip); },
         QStringLiteral("已審核不可以刪除!"), QString(), QStringLiteral("7000:0:35000:833:2009/11/02:")},
        {"reviewed, then its memo saved", review,
         [&](const QString &slip) {
             return assets::saveValueMemo(db(), kComp, slip, QStringLiteral("x"), QStringLiteral("測試員"), today);
         },
         QStringLiteral("已審核不可以存檔!"), QString(), QStringLiteral("7000:0:35000:833:2009/11/02:")},
        {"deleted, then a new slip saved",
         [](qdb::Connection &other, const QString &slip) { return assets::deleteValueSlip(other, kComp, slip); },
         [&](const QString &) {
             // This number and date are given directly, so the save does not depend on numbering
             // while the other delete is pending.
             assets::ValueSlip slip{kComp,
                                    QStringLiteral("E98110301"),
                                    QStringLiteral("2009/11/03"),
                                    QStringLiteral("A1"),
                                    QStringLiteral("100"),
                                    {}};
             return assets::saveNewValueSlip(db(), assets::revaluation(), slip, QStringLiteral("測試員"), today)
                 .result();
         },
         QString(), QString(), QStringLiteral("2100:0:30100:833:2009/11/03:")},
    };
    // Each case clears the slips and resets A1 before saving a fresh 5000 revaluation. The cases
    // therefore do not depend on each other.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from for_re"));
        exec(QStringLiteral("update fortune set for_re = 2000, for_im = 0, for_nc = 30000, for_rdata = null"));
        const QString slip = save(assets::revaluation(), QStringLiteral("2009/11/02"), QStringLiteral("5000"));
        ASSERT_EQ(values(), QStringLiteral("7000:0:35000:833:2009/11/02:"));
        // mine has to wait for the other connection's commit. Its refusal, or success, is decided
        // on what was committed.
        const quelt::Result mine = whileAnotherCommits([&](qdb::Connection &other) { return c.other(other, slip); },
                                                       [&] { return c.mine(slip); });
        // After the other clerk's delete, the new slip on the later date starts from 2000 again.
        // It ends at 2100 and 30100 with its own date.
        EXPECT_EQ(mine.message(), c.refusal);
        EXPECT_EQ(values(), c.after);
        // An empty memo here means no memo was written or the slip is gone. Joining rows with
        // nothing gives an empty string either way.
        EXPECT_EQ(rowTexts(QStringLiteral("select re_memo from for_re where re_no = ?"), {slip}).join(QString()),
                  c.memo);
    }
}

TEST_P(AssetValueRulesTest, RefusalsWriteNothing)
{
    struct Case {
        const assets::ValueKind &kind;
        QString number;
        QString asset;
        QString amount;
        QString message;
    };
    const QString n = QStringLiteral("E98110201");
    const QString a = QStringLiteral("A1");
    // A blank " " counts as empty, and "0.00" counts as zero. The asset's existence is checked
    // only after the text checks pass.
    for (const Case &c :
         {Case{assets::revaluation(), QString(), a, QStringLiteral("5"), QStringLiteral("異動編號不可以為空!")},
          Case{assets::revaluation(), n, QString(), QStringLiteral("5"), QStringLiteral("財產編號不可以為空!")},
          Case{assets::revaluation(), n, a, QString(), QStringLiteral("增值金額不可以為空!")},
          Case{assets::revaluation(), n, a, QStringLiteral("0"), QStringLiteral("增值金額不可以為零!")},
          Case{assets::devaluation(), n, a, QStringLiteral(" "), QStringLiteral("減值金額不可以為空!")},
          Case{assets::devaluation(), n, a, QStringLiteral("0.00"), QStringLiteral("減值金額不可以為零!")},
          Case{assets::devaluation(), n, QStringLiteral("ZZ"), QStringLiteral("5"), QStringLiteral("財產不存在!")}}) {
        SCOPED_TRACE(c.message.toStdString());
        const assets::ValueSlip slip{kComp, c.number, QStringLiteral("2009/11/02"), c.asset, c.amount, {}};
        EXPECT_EQ(assets::saveNewValueSlip(db(), c.kind, slip, QStringLiteral("測試員"), QStringLiteral("2024/05/17"))
                      .message(),
                  c.message);
    }
    // An impossible day is refused with the date-format message, separately from the field checks.
    const assets::ValueSlip badDate{kComp, n, QStringLiteral("2009/02/30"), a, QStringLiteral("5"), {}};
    EXPECT_EQ(assets::saveNewValueSlip(db(), assets::revaluation(), badDate, QString(), QString()).message(),
              QStringLiteral("日期格式錯誤"));
    // No refusal above left a slip row or moved A1's register.
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_re")), 0);
    EXPECT_EQ(values(), QStringLiteral("2000:0:30000:833::"));
}

} // namespace

QUELT_INSTANTIATE_ENGINES(AssetValueRulesTest);
