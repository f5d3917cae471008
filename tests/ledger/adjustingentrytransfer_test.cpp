// The adjusting-entry transfer without a window, on both engines: vouchers by
// percentage on their sides, decimals kept, zero lines skipped, each row in
// its own currency, rows out of range or transferred left alone, a refused
// row rolled back whole.

#include "accountdelete.h"
#include "entryfixture.h"

#include "common/globals.h"
#include "ledger/adjustingentrytransfer.h"
#include "ledger/standardentries.h"
#include "support/twoclerks.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class AdjustingTransferTest : public EntryTest {
protected:
    quelt::TransferOutcome runAdjusting(const QString &from = QStringLiteral("2024/05/01"),
                                        const QString &to = QStringLiteral("2024/05/31"))
    {
        quelt::AdjustingEntryFamily family(db(), kComp, main_user_name, QStringLiteral("2024/05/17"));
        quelt::VoucherTransfer run(db(), family, kComp);
        if (!failOn.isEmpty())
            run.afterWrite = [this](const QString &number) {
                return number == failOn ? quelt::Result::refused(QStringLiteral("forced")) : quelt::Result();
            };
        const QString kind = quelt::adjustingEntryKind().word;
        EXPECT_TRUE(run.load(list, kind, from, to).ok());
        return run.run(list, kind, main_user_name);
    }

    QStringList voucherRows()
    {
        return column(QStringLiteral("select finm_no from fincm where comp = ? order by finm_no"), {kComp});
    }
};

TEST_P(AdjustingTransferTest, LinesByPercentageOnTheirSides)
{
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"),
               {{"6101", "借", 100}, {"2141", "貸", 60}, {"1101001", "貸", 40}});
    // A standard entry of the same number adds nothing.
    storeEntry(S("常用"), QStringLiteral("A1"), S("其他"), {{"6101", "借", 50}});
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/10"), 1000);

    const quelt::TransferOutcome done = runAdjusting();
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.message(), S("拋轉完畢!"));
    EXPECT_EQ(done.written, QStringList{QStringLiteral("F240510001")});
    EXPECT_EQ(voucherHeader(QStringLiteral("F240510001")),
              S("2024/05/10|轉帳傳票|NT$|1|%.0f|2024/05/10房租 轉入|1000|1|1000|2|測試員|2024/05/17"));
    EXPECT_EQ(voucherLines(QStringLiteral("F240510001")),
              (QStringList{S("6101|租金支出|1000|1000|0|0|1|NT$|~|~|~"), S("2141|應付票據|0|0|600|600|1|NT$|~|~|~"),
                           S("1101001|台北總店|0|0|400|400|1|NT$|~|~|~")}));
    EXPECT_EQ(rowsText(QStringLiteral("select find_sn, find_dat, find_mon, find_acct, find_dep, find_pre from fincd "
                                      "where comp = ? order by find_sn"),
                       {kComp}),
              (QStringList{S("1|2024/05/10|2024/05|6101|管理部|2024/05/10房租 轉入"),
                           S("2|2024/05/10|2024/05|2141|管理部|2024/05/10房租 轉入"),
                           S("3|2024/05/10|2024/05|1101|管理部|2024/05/10房租 轉入")}));
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{S("2024/05/10|1000|NT$|F240510001")});
    EXPECT_EQ(qtest::valuesOf(list, "finc_no"), QStringList{QStringLiteral("F240510001")});
}

// A and L keep their decimals; the rate is taken as its "%.2f" text; a line
// whose local amount is 0 is left out without a gap in the line numbers.
TEST_P(AdjustingTransferTest, AmountsKeepTheirDecimalsAndZeroLinesAreSkipped)
{
    struct Case {
        const char *currency;
        double amount;
        const char *lines; // the voucher's lines: account|debit|local|credit|local|find_num
    } cases[] = {
        {"NT$", 1001, "6101|330.33|330.33|0|0|1;2141|0|0|670.67|670.67|1"},
        {"US$", 1001, "6101|330.33|10722.5118|0|0|32.456;2141|0|0|670.67|21769.9482|32.456"},
        {"NT$", 1, "6101|0.33|0.33|0|0|1;2141|0|0|0.67|0.67|1"},
    };
    storeEntry(S("調整"), QStringLiteral("A1"), S("攤提"),
               {{"6101", "借", 33}, {"1101001", "借", 0}, {"2141", "貸", 67}});
    int day = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.currency);
        const QString date = QStringLiteral("2024/05/%1").arg(day++, 2, 10, QLatin1Char('0'));
        storeScheduleRow(QStringLiteral("A1"), date, c.amount, QString::fromUtf8(c.currency));
        const quelt::TransferOutcome done = runAdjusting(date, date);
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        ASSERT_EQ(done.written.size(), 1);
        EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_dec, find_tdec, find_cre, find_tcre, find_num "
                                          "from fincd where comp = ? and find_no = ? order by find_sn"),
                           {kComp, done.written.front()})
                      .join(u';'),
                  QString::fromUtf8(c.lines));
        EXPECT_EQ(column(QStringLiteral("select find_sn from fincd where comp = ? and find_no = ? order by find_sn"),
                         {kComp, done.written.front()}),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }
}

TEST_P(AdjustingTransferTest, EachVoucherTakesTheCurrencyOfItsOwnRow)
{
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}, {"2141", "貸", 100}});
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/10"), 100, QStringLiteral("US$"));
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/11"), 100, QStringLiteral("NT$"));
    list.setConnection(&db());
    const quelt::TransferOutcome done = runAdjusting();
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(
        rowsText(QStringLiteral("select finm_no, finm_cur, finm_num, finm_for, finm_deb from fincm "
                                "where comp = ? order by finm_no"),
                 {kComp}),
        (QStringList{QStringLiteral("F240510001|US$|32.456|%.2f|3246"), QStringLiteral("F240511001|NT$|1|%.0f|100")}));
}

TEST_P(AdjustingTransferTest, RowsOutOfRangeOrTransferredAreLeftAlone)
{
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}, {"2141", "貸", 100}});
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/04/30"), 100);
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/01"), 100, QStringLiteral("NT$"),
                     QStringLiteral("F240501009"));
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/20"), 100);
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/06/01"), 100);

    quelt::TransferOutcome done = runAdjusting();
    ASSERT_TRUE(done.result.ok());
    EXPECT_EQ(done.written, QStringList{QStringLiteral("F240520001")});
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")),
              (QStringList{S("2024/04/30|100|NT$|"), S("2024/05/01|100|NT$|F240501009"),
                           S("2024/05/20|100|NT$|F240520001"), S("2024/06/01|100|NT$|")}));
    // A second run over the range makes nothing.
    done = runAdjusting();
    ASSERT_TRUE(done.result.ok());
    EXPECT_TRUE(done.written.isEmpty());
    EXPECT_EQ(voucherRows(), QStringList{QStringLiteral("F240520001")});
}

TEST_P(AdjustingTransferTest, ARefusedRowIsRolledBackAndNamed)
{
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}, {"2141", "貸", 60}});
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/10"), 100);
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/11"), 100, QStringLiteral("EUR"));
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/12"), 100);

    // A row of an unknown currency is named and skipped; the rows around it
    // become vouchers.
    quelt::TransferOutcome done = runAdjusting();
    EXPECT_TRUE(done.result.ok()) << done.message().toStdString();
    EXPECT_TRUE(done.message().contains(S("調整 A1 2024/05/11: 幣別「EUR」不存在，此筆未拋轉")))
        << done.message().toStdString();
    EXPECT_TRUE(done.message().contains(S("借貸不平衡的傳票: F240510001"))) << done.message().toStdString();
    EXPECT_EQ(voucherRows(), (QStringList{QStringLiteral("F240510001"), QStringLiteral("F240512001")}));
    EXPECT_EQ(scheduleRows(QStringLiteral("A1"))[1], S("2024/05/11|100|EUR|"));

    // A row whose write fails leaves neither voucher nor number.
    exec(QStringLiteral("update finsam_p set sam_cur = 'NT$' where comp = ?"), {kComp});
    failOn = QStringLiteral("F240511001");
    done = runAdjusting();
    EXPECT_FALSE(done.result.ok());
    EXPECT_TRUE(done.written.isEmpty());
    EXPECT_TRUE(done.message().startsWith(S("調整 A1 2024/05/11 拋轉失敗"))) << done.message().toStdString();
    EXPECT_EQ(voucherRows(), (QStringList{QStringLiteral("F240510001"), QStringLiteral("F240512001")}));
    EXPECT_EQ(scheduleRows(QStringLiteral("A1"))[1], S("2024/05/11|100|NT$|"));
}

// An account of an entry's line deleted in 會計科目 (which counts no entry
// line) after the entry was made, before the transfer or, on PostgreSQL,
// not yet committed as the transfer writes: the row is refused naming the
// account, and no voucher line is left on an account that is gone.
TEST_P(AdjustingTransferTest, AnAccountDeletedAfterTheEntryWasMadeIsNeverBooked)
{
    // The delete through the rules of 會計科目, on a connection of its own.
    const auto deleteOn = [](qdb::Connection &other) {
        const quelt::Result deleted = qtest::deleteAccount(other, kComp, QStringLiteral("1101001"));
        EXPECT_TRUE(deleted) << deleted.message().toStdString();
    };
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}, {"1101001", "貸", 100}});
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/10"), 1000);
    for (const bool meanwhile : {true, false}) {
        SCOPED_TRACE(meanwhile ? "the delete not yet committed" : "deleted before");
        if (meanwhile && GetParam() != qdb::Engine::PostgreSQL)
            continue; // SQLite's transaction holds the file: no clerk decides during another's
        quelt::TransferOutcome done;
        if (meanwhile) {
            qtest::whileAnotherHoldsWrites(*m_db, deleteOn, [&] { done = runAdjusting(); });
        } else {
            // (Already deleted by the case before, where it ran.)
            if (count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1101001'"), {kComp}) == 1)
                deleteOn(*m_db->connectAgain());
            done = runAdjusting();
        }
        EXPECT_FALSE(done.result.ok());
        EXPECT_EQ(done.message(),
                  S("調整 A1 2024/05/10 拋轉失敗，此筆未拋轉:\n科目 1101001: 無此會計科目，請重新輸入！"));
        EXPECT_TRUE(voucherRows().isEmpty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
        EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{S("2024/05/10|1000|NT$|")});
    }
}

QUELT_INSTANTIATE_ENGINES(AdjustingTransferTest);
