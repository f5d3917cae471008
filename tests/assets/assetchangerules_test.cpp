// Asset change slips without a window: numbers, the register moved by a
// save and restored by a delete, the delete order, the refusals, and
// another clerk's review or delete not yet committed.

#include <gtest/gtest.h>

#include <functional>

#include "assetfixture.h"
#include "assets/assetchangerules.h"
#include "platform/db/dataset.h"
#include "support/testdb.h"

namespace assets = quelt::assets;

namespace {

/// The review of change slip `number` as a window showing it as stored stamps it.
quelt::Result approveChange(qdb::Connection &c, const QString &number, const QString &by, const QString &on)
{
    // Loads the slip into a dataset as the window would, so the approval is written against the
    // row as stored; a slip that cannot be opened returns that failure and nothing is stamped.
    qdb::Dataset shown(&c);
    if (quelt::Result opened = assets::openChangeSlip(shown, kComp, number); !opened)
        return opened;
    return assets::writeChangeApproval(c, kComp, number, by, on, shown);
}

// Every test starts from A1 with custodian 王大明, department 業務部, location 一樓 and state date
// 2009/01/01, which are the before values of a first slip and what deleting the last slip must
// bring back.
class AssetChangeRulesTest : public AssetTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_care"), QStringLiteral("王大明"))
                        .set(QStringLiteral("for_dep"), QStringLiteral("業務部"))
                        .set(QStringLiteral("for_add"), QStringLiteral("一樓"))
                        .set(QStringLiteral("for_sdata"), QStringLiteral("2009/01/01"))
                        .store(db()));
    }
    // A new slip of A1 dated `date`, moved to `custodian`; the number it was saved under.
    QString save(const QString &date, const QString &custodian, const QString &number = QString())
    {
        // Only comp, date, asset and custodian are filled; the other after values stay empty, and
        // the blank-values test shows an empty one keeping the register's value.
        assets::ChangeSlip slip;
        slip.comp = kComp;
        slip.date = date;
        slip.asset = QStringLiteral("A1");
        slip.custodian = custodian;
        slip.number = number;
        // An empty number takes the day's next one from nextChangeNumber; a given number lets a
        // test save under one already taken.
        if (slip.number.isEmpty()) {
            const auto next = assets::nextChangeNumber(db(), kComp, date);
            EXPECT_TRUE(next) << next.message().toStdString();
            slip.number = next ? *next : QString();
        }
        const auto saved = assets::saveNewChange(db(), slip, QStringLiteral("測試員"), QStringLiteral("2024/05/17"));
        EXPECT_TRUE(saved) << saved.message().toStdString();
        // Can differ from slip.number when that one was already taken (G98110201 is saved as
        // G98110203 below); empty on failure.
        return saved ? saved->number : QString();
    }
    // A1's custodian, department, state, location and state date as one text, so a single
    // comparison covers the whole register.
    QString register_()
    {
        return rowTexts(QStringLiteral("select for_care, for_dep, for_state, for_add, for_sdata "
                                       "from fortune where for_no = 'A1'"))
            .join(QLatin1Char(0x7c));
    }
};

TEST_P(AssetChangeRulesTest, NumbersRunPerDayAndCompany)
{
    struct Case {
        QString date;
        QString expected;
    };
    // The year part is the year less 1911 (2009 gives 98, 2011 gives 100), followed by month, day
    // and a two-digit count per day, so the two 2012/05/23 slips get 01 and 02.
    for (const Case &c : {Case{QStringLiteral("2009/11/02"), QStringLiteral("G98110201")},
                          Case{QStringLiteral("2009/11/02"), QStringLiteral("G98110202")},
                          Case{QStringLiteral("2011/01/01"), QStringLiteral("G100010101")},
                          Case{QStringLiteral("2012/05/23"), QStringLiteral("G101052301")},
                          Case{QStringLiteral("2012/05/23"), QStringLiteral("G101052302")}}) {
        SCOPED_TRACE(c.date.toStdString());
        // The cases run in order and each save takes the next free number of its day, so the
        // second 2009/11/02 slip gets 02 only because the first holds 01.
        EXPECT_EQ(save(c.date, QString()), c.expected);
    }
    // Another company counts its own; a date that is none is refused before numbering.
    EXPECT_EQ(*assets::nextChangeNumber(db(), kOtherComp, QStringLiteral("2009/11/02")), QStringLiteral("G98110201"));
    EXPECT_EQ(assets::nextChangeNumber(db(), kComp, QStringLiteral("2009/13/02")).message(),
              QStringLiteral("日期格式錯誤"));
    // A number taken meanwhile is claimed again.
    EXPECT_EQ(save(QStringLiteral("2009/11/02"), QString(), QStringLiteral("G98110201")), QStringLiteral("G98110203"));
}

TEST_P(AssetChangeRulesTest, BlankAfterValuesKeepTheBeforeValuesAndTheStateDateIsSet)
{
    // The slip moves A1 to a blank custodian, which keeps 王大明 and 一樓 in the register; only the
    // state date becomes the slip's date.
    const QString number = save(QStringLiteral("2009/11/02"), QString());
    EXPECT_EQ(register_(), QStringLiteral("王大明:業務部:正在使用:一樓:2009/11/02"));
    // The slip keeps the before values (for_care0, for_add0), the register's earlier state date
    // 2009/01/01 and the asset's name from the builder.
    EXPECT_EQ(rowTexts(QStringLiteral("select for_care0, for_care, for_add0, for_add, for_sdata, for_name "
                                      "from for_change where change_no = ?"),
                       {number}),
              QStringList{QStringLiteral("王大明:王大明:一樓:一樓:2009/01/01:財產A1")});
}

TEST_P(AssetChangeRulesTest, OnlyTheLatestSlipByDateThenNumberIsDeleted)
{
    // Two slips on 2009/11/02 (甲 then 乙) and one on 2009/11/05 (丙); the register follows the
    // latest by date.
    const QString first = save(QStringLiteral("2009/11/02"), QStringLiteral("甲"));
    const QString sameDay = save(QStringLiteral("2009/11/02"), QStringLiteral("乙"));
    const QString later = save(QStringLiteral("2009/11/05"), QStringLiteral("丙"));
    EXPECT_EQ(register_(), QStringLiteral("丙:業務部:正在使用:一樓:2009/11/05"));
    // An older slip's memo leaves the register alone.
    ASSERT_TRUE(assets::saveChangeMemo(db(), kComp, first, QStringLiteral("搬家"), QStringLiteral("測試員"),
                                       QStringLiteral("2024/05/18")));
    EXPECT_EQ(register_(), QStringLiteral("丙:業務部:正在使用:一樓:2009/11/05"));

    struct Step {
        QString slip;
        QString refusal;
        QString registerAfter;
    };
    // Latest is last by date and then by number, so the deletes must go later, sameDay, first.
    // Each one restores the values of the slip that is now latest, and removing the last slip
    // brings back A1's own 王大明 and 2009/01/01.
    for (const Step &s : {Step{first, QStringLiteral("不是最後一筆不可刪除!"), {}},
                          Step{sameDay, QStringLiteral("不是最後一筆不可刪除!"), {}},
                          Step{later, {}, QStringLiteral("乙:業務部:正在使用:一樓:2009/11/02")},
                          Step{first, QStringLiteral("不是最後一筆不可刪除!"), {}},
                          Step{sameDay, {}, QStringLiteral("甲:業務部:正在使用:一樓:2009/11/02")},
                          Step{first, {}, QStringLiteral("王大明:業務部:正在使用:一樓:2009/01/01")}}) {
        SCOPED_TRACE(s.slip.toStdString());
        // Taken before each attempt, so a refused delete can be shown to leave the register as it
        // was.
        const QString before = register_();
        const quelt::Result deleted = assets::deleteChange(db(), kComp, s.slip);
        EXPECT_EQ(deleted.message(), s.refusal);
        EXPECT_EQ(register_(), s.refusal.isEmpty() ? s.registerAfter : before);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_change")), 0);
}

TEST_P(AssetChangeRulesTest, AReviewBlocksSaveAndDelete)
{
    const QString number = save(QStringLiteral("2009/11/02"), QStringLiteral("甲"));
    // While the approval stamp is on the slip, both the memo save and the delete are refused.
    ASSERT_TRUE(approveChange(db(), number, QStringLiteral("主管"), QStringLiteral("2024/05/17")));
    EXPECT_EQ(assets::saveChangeMemo(db(), kComp, number, QStringLiteral("x"), QStringLiteral("測試員"),
                                     QStringLiteral("2024/05/17"))
                  .message(),
              QStringLiteral("已審核不可以存檔!"));
    EXPECT_EQ(assets::deleteChange(db(), kComp, number).message(), QStringLiteral("已審核不可以刪除!"));
    // An empty approver and date withdraw the review, after which the latest slip can go.
    ASSERT_TRUE(approveChange(db(), number, QString(), QString()));
    EXPECT_TRUE(assets::deleteChange(db(), kComp, number));
}

// Another clerk reviews slip S (A1 moved to 甲) or deletes it and has not
// committed yet when this clerk deletes S, saves its memo or saves a new
// slip moving A1 to 乙: this clerk waits and decides on what the other
// committed.
TEST_P(AssetChangeRulesTest, AReviewOrDeleteAnotherClerkIsCommittingIsWaitedFor)
{
    const QString today = QStringLiteral("2024/05/17");
    struct Case {
        const char *name;
        std::function<quelt::Result(qdb::Connection &, const QString &)> other;
        std::function<quelt::Result(const QString &)> mine;
        QString refusal;
        QStringList slips; // for_care0:for_care:for_memo of each slip left
    };
    const auto review = [&](qdb::Connection &other, const QString &slip) {
        return approveChange(other, slip, QStringLiteral("主管"), today);
    };
    // S's for_care0, for_care and memo at the start: before 王大明, after 甲, memo empty.
    const QString moved = QStringLiteral("王大明:甲:");
    const Case cases[] = {
        {"reviewed, then deleted",
         review,
         [&](const QString &slip) { return assets::deleteChange(db(), kComp, slip); },
         QStringLiteral("已審核不可以刪除!"),
         {moved}},
        {"reviewed, then its memo saved",
         review,
         [&](const QString &slip) {
             return assets::saveChangeMemo(db(), kComp, slip, QStringLiteral("x"), QStringLiteral("測試員"), today);
         },
         QStringLiteral("已審核不可以存檔!"),
         {moved}},
        {"deleted, then a new slip saved",
         [](qdb::Connection &other, const QString &slip) { return assets::deleteChange(other, kComp, slip); },
         [&](const QString &) {
             // Its for_care0 shows what the register held at the moment this clerk saved.
             assets::ChangeSlip slip;
             slip.comp = kComp;
             slip.number = QStringLiteral("G98110301");
             slip.date = QStringLiteral("2009/11/03");
             slip.asset = QStringLiteral("A1");
             slip.custodian = QStringLiteral("乙");
             return assets::saveNewChange(db(), slip, QStringLiteral("測試員"), today).result();
         },
         QString(),
         {QStringLiteral("王大明:乙:")}},
    };
    // Each case starts again with no slips and 王大明 with 2009/01/01 in the register; the unfiltered
    // update is enough because A1 is the only asset.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from for_change"));
        exec(QStringLiteral("update fortune set for_care = ?, for_sdata = '2009/01/01'"), {QStringLiteral("王大明")});
        const QString slip = save(QStringLiteral("2009/11/02"), QStringLiteral("甲"));
        // The other clerk's step stays uncommitted while this clerk's step runs, so this clerk's
        // answer shows what the other committed.
        const quelt::Result mine = whileAnotherCommits([&](qdb::Connection &other) { return c.other(other, slip); },
                                                       [&] { return c.mine(slip); });
        // A committed review refuses the delete and the memo save, leaving S with an empty memo. A
        // committed delete lets the new slip through, and its before value 王大明 shows the register
        // was restored first.
        EXPECT_EQ(mine.message(), c.refusal);
        EXPECT_EQ(rowTexts(QStringLiteral("select for_care0, for_care, for_memo from for_change order by change_no")),
                  c.slips);
        // The register's custodian equals the after value of the slip left: 甲 when S stayed, 乙
        // when the new slip replaced it.
        EXPECT_EQ(assetText(QStringLiteral("A1"), QStringLiteral("for_care")), c.slips.front().section(':', 1, 1));
    }
}

TEST_P(AssetChangeRulesTest, RefusalsWriteNothing)
{
    struct Case {
        QString date;
        QString number;
        QString asset;
        QString message;
    };
    for (const Case &c :
         {Case{QStringLiteral("2009/02/30"), QStringLiteral("G98023001"), QStringLiteral("A1"),
               QStringLiteral("日期格式錯誤")},
          Case{QStringLiteral("2009/11/02"), QString(), QStringLiteral("A1"), QStringLiteral("異動編號不可以為空!")},
          Case{QStringLiteral("2009/11/02"), QStringLiteral("G98110201"), QString(),
               QStringLiteral("財產編號不得為空!")},
          Case{QStringLiteral("2009/11/02"), QStringLiteral("G98110201"), QStringLiteral("ZZ"),
               QStringLiteral("財產不存在!")}}) {
        SCOPED_TRACE(c.message.toStdString());
        // Each case has exactly one bad field: February 30, an empty number, an empty asset or an
        // asset never stored; the four trailing members stay empty.
        assets::ChangeSlip slip{kComp, c.number, c.date, c.asset, QStringLiteral("甲"), {}, {}, {}, {}};
        EXPECT_EQ(assets::saveNewChange(db(), slip, QStringLiteral("測試員"), QStringLiteral("2024/05/17")).message(),
                  c.message);
    }
    // No refused save leaves a slip behind or touches the register.
    EXPECT_EQ(count(QStringLiteral("select count(*) from for_change")), 0);
    EXPECT_EQ(register_(), QStringLiteral("王大明:業務部:正在使用:一樓:2009/01/01"));
}

} // namespace

// Each parameterised test runs once per engine the macro instantiates, so every expectation must
// hold on each.
QUELT_INSTANTIATE_ENGINES(AssetChangeRulesTest);
