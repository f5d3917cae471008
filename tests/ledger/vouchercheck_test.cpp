// The voucher check: unbalanced vouchers with their local sums (per number
// and date), faulty lines counted per voucher, this login's rows only
// (another user's stay), and the window's buttons.

#include "common/globals.h"
#include "ledger/vouchercheckreport.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"

using namespace quelt;

// Builds three vouchers: one balanced, one off by 1 with large amounts, and one spread over two
// dates with a line lacking an account.
class VoucherCheckTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // F240501001 balances and so must never be listed by the balance check.
        storeLine("F240501001", 1, "2024/05/01", "1101001", "台北總店", 100, 0);
        storeLine("F240501001", 2, "2024/05/01", "4111001", "門市收入", 0, 100);
        // 2500000000 against 2499999999 leaves the voucher off by 1; both amounts exceed a 32-bit
        // int, so the check must carry them without overflow.
        storeLine("F240502001", 1, "2024/05/02", "1101001", "台北總店", 2500000000.0, 0); // beyond 32 bits
        storeLine("F240502001", 2, "2024/05/02", "4111001", "", 0, 2499999999.0);
        storeLine("F240503001", 1, "2024/05/03", "1101001", "", 50, 0);
        storeLine("F240503001", 2, "2024/05/04", "4111001", "", 0, 50); // a second date
        // A line with no account; the update below blanks its parent code too.
        storeLine("F240503001", 3, "2024/05/03", "", "", 0, 0);
        exec(QStringLiteral("update fincd set find_acct = '' where find_acc = ''"));
        // Another login's row under the same type, which no check may remove.
        exec(QStringLiteral(
                 "insert into report2 (comp, account, type, login_host, P01) values (?, 'other', '傳票檢查', '', 'X')"),
             {kComp});
    }
    // Runs one check, "balance" or "lines", over an optional period and returns this login's rows
    // by number and date; EXPECT rather than ASSERT lets a failed run still return rows to
    // compare.
    QStringList check(const char *kind, const QString &columns, const char *from = "", const char *to = "")
    {
        ReportInput in = periodFilters(from, to);
        in.texts.insert(QStringLiteral("check"), QString::fromUtf8(kind));
        qdb::Dataset rows(&db());
        const ReportResult r = voucherCheckDefinition().run(db(), in, rows);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return column(
            QStringLiteral("select %1 from report2 where account = 'tester' and type = '傳票檢查' order by P01, P02")
                .arg(columns));
    }
};

TEST_P(VoucherCheckTest, UnbalancedVouchersAndFaultyLines)
{
    EXPECT_EQ(check("balance", QStringLiteral("P01 || '|' || P02 || '|' || P03 || '|' || P04")),
              QStringList({"F240502001|2024/05/02|2500000000|2499999999", "F240503001|2024/05/03|50|0",
                           "F240503001|2024/05/04|0|50"}));
    // The counts match the lines stored with a blank name or account: one in F240502001, all three
    // in F240503001, whose line dated 05/04 counts under the 05/03 row.
    EXPECT_EQ(check("lines", QStringLiteral("P01 || '|' || P02 || '|' || P09")),
              QStringList({"F240502001|2024/05/02|1", "F240503001|2024/05/03|3"}));
    EXPECT_EQ(column(QStringLiteral("select P01 from report2 where account = 'other'")), QStringList({"X"}));
    // A period lists the vouchers whose lines lie in it.
    EXPECT_EQ(check("balance", QStringLiteral("P01 || '|' || P02"), "2024/05/03", "2024/05/31"),
              QStringList({"F240503001|2024/05/03", "F240503001|2024/05/04"}));
    // Within 05/01 to 05/02 F240501001 balances, so only F240502001 is listed.
    EXPECT_EQ(check("balance", QStringLiteral("P01"), "2024/05/01", "2024/05/02"), QStringList({"F240502001"}));
    // An empty to-date leaves the period open at its end.
    EXPECT_EQ(check("lines", QStringLiteral("P01"), "2024/05/03", ""), QStringList({"F240503001"}));
    // A side stored without a value is 0.
    exec(QStringLiteral("update fincd set find_tcre = null where find_no = 'F240501001' and find_sn = 1"));
    EXPECT_EQ(check("balance", QStringLiteral("P01"), "2024/05/01", "2024/05/01"), QStringList());
    exec(QStringLiteral("delete from fincd where find_no <> 'F240501001'"));
    // With only the balanced voucher left, an unfiltered check lists nothing.
    EXPECT_EQ(check("balance", QStringLiteral("P01")), QStringList());
}

TEST_P(VoucherCheckTest, TheWindowStartsEmptyAndRunsEachCheck)
{
    // Writes this login's rows first so the window's opening can be seen to clear them.
    check("lines", QStringLiteral("P01"));
    VoucherCheckReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("shfinf"));
    // Opening the window removes this login's report2 rows and leaves the other login's row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from report2 where account = 'tester'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from report2 where account = 'other'")), 1);
    w.openVoucherButton()->click(); // an empty list: nothing happens
    w.balanceButton()->click();
    ASSERT_NE(w.rows(), nullptr);
    // Three rows, because F240503001 appears once per date.
    EXPECT_EQ(qtest::valuesOf(*w.rows(), "P01"), QStringList({"F240502001", "F240503001", "F240503001"}));
    w.linesButton()->click();
    EXPECT_EQ(qtest::valuesOf(*w.rows(), "P09"), QStringList({"1", "3"}));
}

QUELT_INSTANTIATE_ENGINES(VoucherCheckTest);
