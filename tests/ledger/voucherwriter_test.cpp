// The voucher store: the number rule (first of a day, gaps, two-digit
// years, numbers outside the sequence, the full day), a clash between two
// connections, the rows a voucher writes and their rounding, and a write
// that fails leaving nothing behind.

#include "common/globals.h"
#include "ledger/voucherwriter.h"
#include "ledgerfixture.h"

#include <cmath>

using namespace quelt;

namespace {

// A line of one side: the amount and its local amount alike (rate 1).
VoucherLine line(const QString &account, const QString &name, double debit, double credit)
{
    VoucherLine l;
    l.account = account;
    l.accountName = name;
    // The chained assignment keeps each side's amount and local amount equal, so the side that is
    // not filled is 0 in both.
    l.debit = l.localDebit = debit;
    l.credit = l.localCredit = credit;
    return l;
}

// Builds a balanced voucher of 100 debit on 1101001 and 100 credit on 4111 in NT$. The number is
// left unset, so writing it goes through the number rule.
Voucher twoLineVoucher(const QString &date)
{
    Voucher v;
    v.comp = kComp;
    v.date = date;
    v.currency = QStringLiteral("NT$");
    v.lines.push_back(line(QStringLiteral("1101001"), QStringLiteral("台北總店"), 100, 0));
    v.lines.push_back(line(QStringLiteral("4111"), QStringLiteral("銷貨收入"), 0, 100));
    // Totals are computed only after both lines are in. A test that changes the lines afterwards
    // calls computeTotals again so the header totals and counts follow.
    v.computeTotals();
    return v;
}

} // namespace

class VoucherWriterTest : public LedgerTest {
protected:
    void SetUp() override
    {
        // If the base fixture fails fatally, SetUp stops here and no accounts are stored on a
        // broken database.
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // The chart holds the accounts the vouchers book on.
        storeAccount(QStringLiteral("1101001"), QStringLiteral("台北總店"));
        storeAccount(QStringLiteral("4111"), QStringLiteral("銷貨收入"));
        storeAccount(QStringLiteral("2141"), QStringLiteral("應付票據"));
    }
};

TEST_P(VoucherWriterTest, NumbersFollowTheDayWithAPrefixMatch)
{
    // One table drives both nextVoucherNumber and addVoucher. expected holds the number or the
    // refusal message, so one string comparison covers success and failure alike.
    struct Case {
        const char *name;
        QStringList stored;          // numbers of kComp
        QStringList storedElsewhere; // numbers of another company
        const char *date;
        const char *expected; // the number, or the refusal
    } cases[] = {
        {"first of a day", {}, {}, "2009/01/15", "F090115001"},
        {"gaps kept", {"F090115001", "F090115007"}, {}, "2009/01/15", "F090115008"},
        {"other days do not count", {"F090114009", "F090116003"}, {}, "2009/01/15", "F090115001"},
        {"another company does not count", {}, {"F090115004"}, "2009/01/15", "F090115001"},
        {"two-digit years: 1909 continues 2009", {"F090115002"}, {}, "1909/01/15", "F090115003"},
        {"the stem only counts at the start", {"XF090115005"}, {}, "2009/01/15", "F090115001"},
        {"opening and closing vouchers stay outside",
         {"0000000000", "F099999999", "F091231004"},
         {},
         "2009/12/31",
         "F091231005"},
        {"the 999th is given", {"F090115998"}, {}, "2009/01/15", "F090115999"},
        {"the 1000th is refused", {"F090115999"}, {}, "2009/01/15", "本日傳票已滿999張，無法再編號！"},
        {"no date", {}, {}, "2009/02/30", "日期格式錯誤"},
    };
    // The rule traced: 2009/01/15 gives the stem F090115, and the next number is one past the
    // highest stored suffix. With 001 and 007 stored the result is 008, and the gap at 002 is not
    // filled. 1909 gives the same stem as 2009, and XF090115005 does not start with the stem, so
    // neither breaks the count.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case, so numbers stored by an earlier case, including
        // the voucher added at the end of the loop, never count toward the next case.
        exec(QStringLiteral("delete from fincm"));
        exec(QStringLiteral("delete from fincd"));
        for (const QString &n : c.stored)
            storeVoucherNumber(n);
        for (const QString &n : c.storedElsewhere)
            storeVoucherNumber(n, QStringLiteral("別家公司"));
        // Only a number is asked for here and nothing is stored, so the writer below should arrive
        // at the same value on the same data.
        const Expected<QString> next = nextVoucherNumber(db(), kComp, QString::fromUtf8(c.date));
        EXPECT_EQ(next ? *next : next.message(), QString::fromUtf8(c.expected));

        // The writer follows the same rule, and refuses alike.
        Voucher v = twoLineVoucher(QString::fromUtf8(c.date));
        // On success addVoucher writes the number it took into v.number. On refusal the message is
        // compared instead.
        const Result written = VoucherWriter(db()).addVoucher(v);
        EXPECT_EQ(written ? v.number : written.message(), QString::fromUtf8(c.expected));
    }
}

TEST_P(VoucherWriterTest, ClosingNumberSortsAfterTheYear)
{
    // The closing number is F, the two-digit year, then nines, so 1909 and 2009 share it.
    EXPECT_EQ(closingVoucherNumber(2009), QStringLiteral("F099999999"));
    EXPECT_EQ(closingVoucherNumber(1909), QStringLiteral("F099999999"));
    // It sorts after the last possible daily number of the year (day 12/31, suffix 999), so the
    // closing comes after every voucher of that year.
    EXPECT_GT(closingVoucherNumber(2009), QStringLiteral("F091231999"));
    EXPECT_EQ(voucherStem(QStringLiteral("2009/01/15")), QStringLiteral("F090115"));
}

// Only an exact yyyy/mm/dd real date gives a stem. The rejected cases include a non-leap 02/29,
// month 13, day 00, dashes, unpadded month, trailing space, a letter, full-width digits, year 0000
// and empty input. Each of these gives an empty stem.
TEST(VoucherStem, TakesOnlyARealDayWrittenYearMonthDay)
{
    const struct {
        const char *date, *stem;
    } cases[] = {{"2024/02/29", "F240229"},
                 {"2023/02/29", ""},
                 {"2024/13/01", ""},
                 {"2024/05/00", ""},
                 {"2024-05-17", ""},
                 {"2024/5/17", ""},
                 {"2024/05/17 ", ""},
                 {"20a4/05/17", ""},
                 {"２０２４/05/17", ""},
                 {"0000/01/01", ""},
                 {"", ""}};
    // There is no SCOPED_TRACE here, so the input date is streamed into the failure message.
    for (const auto &c : cases)
        EXPECT_EQ(voucherStem(QString::fromUtf8(c.date)), QString::fromUtf8(c.stem)) << c.date;
}

TEST_P(VoucherWriterTest, AClashBetweenTwoConnectionsTakesTheNextNumber)
{
    // A second connection to the same database plays another user.
    auto other = m_db->connectAgain();
    ASSERT_TRUE(other && other->isOpen());
    // Both start a voucher of the same day before either saves.
    Voucher mine = twoLineVoucher(QStringLiteral("2024/05/17"));
    Voucher theirs = twoLineVoucher(QStringLiteral("2024/05/17"));
    // Both ask for a number before either saves, so both see an empty day and get F240517001.
    const Expected<QString> mineNumber = nextVoucherNumber(db(), kComp, mine.date);
    const Expected<QString> theirNumber = nextVoucherNumber(*other, kComp, theirs.date);
    ASSERT_TRUE(mineNumber && theirNumber);
    mine.number = *mineNumber;
    theirs.number = *theirNumber;
    ASSERT_EQ(mine.number, QStringLiteral("F240517001"));
    ASSERT_EQ(theirs.number, mine.number);

    // Starting at true makes EXPECT_FALSE below prove that addVoucher clears the flag when it
    // keeps the number.
    bool renumbered = true;
    ASSERT_TRUE(VoucherWriter(*other).addVoucher(theirs, &renumbered));
    EXPECT_FALSE(renumbered);
    // Here 001 is already taken by the other connection, so the writer moves mine to 002, updates
    // mine.number and reports the renumbering.
    ASSERT_TRUE(VoucherWriter(db()).addVoucher(mine, &renumbered));
    EXPECT_TRUE(renumbered);
    EXPECT_EQ(theirs.number, QStringLiteral("F240517001"));
    EXPECT_EQ(mine.number, QStringLiteral("F240517002"));
    // Each voucher has two lines, so each number appears twice in fincd.
    EXPECT_EQ(column(QStringLiteral("select find_no from fincd where comp = ? order by find_no, find_sn"), {kComp}),
              (QStringList{"F240517001", "F240517001", "F240517002", "F240517002"}));
}

TEST_P(VoucherWriterTest, LinesCarryTheHeaderAndLargeLocalAmountsAreStored)
{
    Voucher v = twoLineVoucher(QStringLiteral("2009/01/15"));
    v.currency = QStringLiteral("US$");
    v.rate = 32.5;
    v.pattern = QStringLiteral("%.2f");
    // With the pattern %.2f, 100000000.126 rounds to 100000000.13 before it reaches either line.
    v.lines[0].debit = v.lines[1].credit = voucherAmount(v.pattern, 100000000.126);
    v.lines[0].localDebit = v.lines[1].localCredit = localAmount(v.lines[0].debit, v.rate);
    v.lines[1].sn = 5; // a line keeps its number; a new one takes the next
    v.computeTotals();
    ASSERT_TRUE(VoucherWriter(db()).addVoucher(v));

    // Columns are indexed as: 0 sn, 1 date, 2 month, 3 account, 4 parent account, 5 currency, 6
    // rate, 7 pattern, 8 and 9 debit and local debit, 10 and 11 credit and local credit.
    const auto lines = db().rows(QStringLiteral("select find_sn, find_dat, find_mon, find_acc, find_acct, find_cur, "
                                                "find_num, find_for, find_dec, find_tdec, find_cre, find_tcre "
                                                "from fincd where comp = ? and find_no = ? order by find_sn"),
                                 {kComp, v.number});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value(0).toInt(), 5);
    EXPECT_EQ(lines[1].value(0).toInt(), 6);
    for (const QVariantList &line : lines) {
        EXPECT_EQ(line.value(1).toString(), QStringLiteral("2009/01/15"));
        // The month column is the yyyy/mm part of the voucher date.
        EXPECT_EQ(line.value(2).toString(), QStringLiteral("2009/01"));
        // The parent account is the first four characters, so 1101001 gives 1101 and 4111 stays
        // 4111.
        EXPECT_EQ(line.value(4).toString(), line.value(3).toString().left(4));
        EXPECT_EQ(line.value(5).toString(), QStringLiteral("US$"));
        EXPECT_DOUBLE_EQ(line.value(6).toDouble(), 32.5);
        EXPECT_EQ(line.value(7).toString(), QStringLiteral("%.2f"));
    }
    // 100000000.13 × 32.5 = 3250000004.225: past 2,147,483,647, kept whole.
    EXPECT_DOUBLE_EQ(lines[1].value(8).toDouble(), 100000000.13); // the debit line, numbered 6
    EXPECT_DOUBLE_EQ(lines[1].value(9).toDouble(), 3250000004.0);
    EXPECT_DOUBLE_EQ(lines[0].value(10).toDouble(), 100000000.13); // the credit line, 5
    EXPECT_DOUBLE_EQ(lines[0].value(11).toDouble(), 3250000004.0);

    const auto header = db().rows(QStringLiteral("select finm_deb, finm_dcou, finm_cre, finm_ccou, finm_type "
                                                 "from fincm where comp = ? and finm_no = ?"),
                                  {kComp, v.number});
    ASSERT_EQ(header.size(), 1u);
    EXPECT_DOUBLE_EQ(header[0].value(0).toDouble(), 100000000.13);
    // One debit line and one credit line give a count of 1 on each side of the header.
    EXPECT_EQ(header[0].value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(header[0].value(2).toDouble(), 100000000.13);
    EXPECT_EQ(header[0].value(3).toInt(), 1);
    EXPECT_EQ(header[0].value(4).toString(), QStringLiteral("轉帳傳票"));
    EXPECT_TRUE(v.balances());
}

// Whatever writes a voucher (entry, transfer, opening, closing, depreciation),
// the side a line does not fill holds 0, and so do the total and count of a
// side without lines.
TEST_P(VoucherWriterTest, TheUnusedSideAndAnEmptySideHoldZero)
{
    Voucher v = twoLineVoucher(QStringLiteral("2009/01/15"));
    // Dropping the credit line leaves a one-sided voucher. computeTotals then gives a credit total
    // and count of 0.
    v.lines.pop_back();
    v.computeTotals();
    ASSERT_TRUE(VoucherWriter(db()).addVoucher(v));
    // rowsText returns each row with its columns joined by '|'. The 0s show that the credit
    // columns are stored as 0, not left without a value.
    EXPECT_EQ(
        rowsText(QStringLiteral("select find_dec, find_tdec, find_cre, find_tcre from fincd where comp = ?"), {kComp}),
        QStringList{QStringLiteral("100|100|0|0")});
    EXPECT_EQ(
        rowsText(QStringLiteral("select finm_deb, finm_dcou, finm_cre, finm_ccou from fincm where comp = ?"), {kComp}),
        QStringList{QStringLiteral("100|1|0|0")});
}

TEST_P(VoucherWriterTest, AmountsRoundHalvesAwayFromZero)
{
    struct Case {
        const char *name;
        double amount, rate;
        const char *pattern;
        double rounded, local;
    } cases[] = {
        {"two decimals at 32.5", 100.126, 32.5, "%.2f", 100.13, 3254}, // 3254.225
        {"a half up", 0.5, 1, "%.0f", 1, 1},
        {"two and a half", 2.5, 1, "%.0f", 3, 3},
        {"a negative half", -2.5, 1, "%.0f", -3, -3},
        {"a half cent read in decimal", 1.005, 1, "%.2f", 1.01, 1},
        {"a local half", 1.5, 3, "%.1f", 1.5, 5}, // 4.5
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double rounded = voucherAmount(QString::fromUtf8(c.pattern), c.amount);
        EXPECT_DOUBLE_EQ(rounded, c.rounded);
        // The local amount is taken from the already rounded amount, in the same order the writer
        // test above uses.
        EXPECT_DOUBLE_EQ(localAmount(rounded, c.rate), c.local);
    }
}

TEST_P(VoucherWriterTest, ReplaceAndDeleteTouchOnlyTheirVoucher)
{
    Voucher first = twoLineVoucher(QStringLiteral("2024/05/17"));
    Voucher second = twoLineVoucher(QStringLiteral("2024/05/17"));
    // Both vouchers are dated the same day, so they take 001 and 002.
    ASSERT_TRUE(VoucherWriter(db()).addVoucher(first));
    ASSERT_TRUE(VoucherWriter(db()).addVoucher(second));

    first.lines.pop_back();
    first.lines.push_back(line(QStringLiteral("2141"), QStringLiteral("應付票據"), 0, 100));
    // replaceVoucher rewrites first's lines under its existing number. second's two lines must
    // stay untouched.
    ASSERT_TRUE(VoucherWriter(db()).replaceVoucher(first));
    EXPECT_EQ(column(QStringLiteral("select find_acc from fincd where find_no = ? order by find_sn"), {first.number}),
              (QStringList{"1101001", "2141"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_no = ?"), {second.number}), 2);

    // The opening voucher is written under its own number, outside the sequence.
    Voucher opening = twoLineVoucher(QStringLiteral("2024/01/01"));
    opening.number = kOpeningVoucherNumber;
    // The opening voucher is written through replaceVoucher with its fixed number rather than
    // through addVoucher.
    ASSERT_TRUE(VoucherWriter(db()).replaceVoucher(opening));
    const Expected<QString> next = nextVoucherNumber(db(), kComp, QStringLiteral("2024/05/17"));
    ASSERT_TRUE(next);
    // After 001 and 002, the next number of the day is still 003, so the opening voucher is not
    // counted in the sequence.
    EXPECT_EQ(*next, QStringLiteral("F240517003"));

    ASSERT_TRUE(VoucherWriter(db()).deleteVoucher(kComp, first.number));
    // Deleting first removes its header and lines. The opening voucher and second remain, in
    // finm_no order.
    EXPECT_EQ(column(QStringLiteral("select finm_no from fincm order by finm_no")),
              (QStringList{kOpeningVoucherNumber, second.number}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_no = ?"), {first.number}), 0);
}

TEST_P(VoucherWriterTest, AFailedWriteLeavesNothing)
{
    Voucher v = twoLineVoucher(QStringLiteral("2024/05/17"));
    // The duplicated line number makes the write fail. The zero counts below show that neither the
    // header nor either line was kept.
    v.lines[0].sn = v.lines[1].sn = 1; // the same line number twice
    const Result written = VoucherWriter(db()).addVoucher(v);
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.message().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
}

// A line on an account the chart lacks is refused unless its writer books
// on the account as its settings name it; a typed line in the entry's
// words, any other naming the account; nothing of a refused voucher stays.
TEST_P(VoucherWriterTest, ALineOnAnAccountTheChartLacksIsRefusedUnlessItsSettingsNameIt)
{
    using Account = VoucherLine::Account;
    // Charted is refused with the account named in the message, Typed is refused with a message
    // that does not name the account, and AsSettingsName is written.
    const struct {
        const char *name;
        Account from;
        const char *refusal; // empty: written
    } cases[] = {
        {"by default", Account::Charted, "科目 9999001: 無此會計科目，請重新輸入！"},
        {"typed", Account::Typed, "無此會計科目，請重新輸入！"},
        {"as its settings name it", Account::AsSettingsName, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared for each case, so the counts below see only that case's voucher.
        exec(QStringLiteral("delete from fincd"));
        exec(QStringLiteral("delete from fincm"));
        Voucher v = twoLineVoucher(QStringLiteral("2024/05/17"));
        v.lines[1].account = QStringLiteral("9999001");
        v.lines[1].accountFrom = c.from;
        const Result written = VoucherWriter(db()).addVoucher(v);
        EXPECT_EQ(written.message(), QString::fromUtf8(c.refusal));
        // An empty refusal means the voucher was written, giving one header and two lines.
        // Otherwise nothing may remain.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), *c.refusal ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), *c.refusal ? 0 : 2);
    }
}

// Every TEST_P of this fixture runs only through this instantiation.
QUELT_INSTANTIATE_ENGINES(VoucherWriterTest);
