// Repair charges and payments turned into vouchers, on both engines.

#include "transferfixture.h"

#include "common/globals.h"
#include "ledger/repairvouchers.h"

namespace {

// Converts a UTF-8 literal to QString, so the Chinese text in the expectations compares exactly as
// it is written here.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each test starts from a copy of the first company's setup. Repair orders go into service_m and
// their payments into service_ar, and both are then transferred through RepairFamily.
class RepairVoucherTest : public TransferTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        copyFirstCompanySetup();
    }

    // Every order is dated 2024/05/17, which is why its vouchers are numbered F240517 followed by
    // a sequence. The net goes to ser_sum, the tax to ser_text, and net + tax to ser_total. For
    // example, SV1's 2000 + 100 gives the 2100 seen on its voucher lines.
    void storeOrder(const QString &number, double net, double tax, const QString &currency = QStringLiteral("NT$"),
                    double rate = 1)
    {
        exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date, ser_cash, ser_cash1, ser_sum, ser_text, "
                            "ser_total) values (?, ?, '2024/05/17', ?, ?, ?, ?, ?)"),
             {kComp, number, currency, rate, net, tax, net + tax});
    }

    // Payments are always in NT$ at rate 1. Each one is keyed by the order number plus sn, and its
    // own date decides its voucher's date prefix.
    void storePayment(const QString &number, const QString &sn, double amount, const QString &date)
    {
        exec(QStringLiteral("insert into service_ar (comp, ser_no, sn, ser_date, ser_cash, ser_cash1, ser_num) "
                            "values (?, ?, ?, ?, 'NT$', 1, ?)"),
             {kComp, number, sn, date, amount});
    }

    // Transfers one kind (charges or payments), using the family's own choice() as the selection.
    quelt::TransferOutcome transferKind(quelt::RepairFamily::Kind kind)
    {
        quelt::RepairFamily family(db(), kComp, kind);
        return transferThrough(family, family.choice());
    }
};

TEST_P(RepairVoucherTest, ChargesTakeTheTotalOnEveryRule)
{
    storeOrder(QStringLiteral("SV1"), 2000, 100);
    storeOrder(QStringLiteral("SV2"), 10, 0.25, QStringLiteral("US$"), 32.456);
    storeOrder(QStringLiteral("SV3"), 50, 0, QStringLiteral("JP¥"));
    const quelt::TransferOutcome done = transferKind(quelt::RepairFamily::Kind::Charges);
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written, (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
    EXPECT_EQ(done.message(), S("拋轉完畢!\n維修費用 SV3: 幣別「JP¥」不存在，此筆未拋轉"));
    EXPECT_EQ(voucherLines(QStringLiteral("F240517001")),
              (QStringList{S("1142|應收帳款|2100|2100|0|0|1|NT$|||SV1"), S("4611|維修收入|0|0|2100|2100|1|NT$|||SV1")}))
        << shown(voucherLines(QStringLiteral("F240517001")));
    EXPECT_EQ(voucherHeader(QStringLiteral("F240517001")),
              S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17維修費用 SV1 轉入|2100|1|2100|1|") + main_user_name
                  + QStringLiteral("|2024/05/17"));
    EXPECT_EQ(voucherLines(QStringLiteral("F240517002")),
              (QStringList{S("1142|應收帳款|10.25|332.715|0|0|32.46|US$|||SV2"),
                           S("4611|維修收入|0|0|10.25|332.715|32.46|US$|||SV2")}))
        << shown(voucherLines(QStringLiteral("F240517002")));
    // The voucher numbers come back in ser_no order, and the empty third entry is SV3, which was
    // never transferred.
    EXPECT_EQ(voucherNumbersOf(QStringLiteral("service_m"), QStringLiteral("1 = 1"), QStringLiteral("ser_no")),
              (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517002"), QString()}));

    // A third rule takes the total once more.
    storeRule(QStringLiteral("S2"), QStringLiteral("0003"), QStringLiteral("C"), QStringLiteral("2204"), S("銷項稅額"));
    // SV4 takes sequence 003 because 001 and 002 are already used that day. Its third line is the
    // added rule's account 2204, credited with the whole total of 500.
    storeOrder(QStringLiteral("SV4"), 500, 0);
    transferKind(quelt::RepairFamily::Kind::Charges);
    EXPECT_EQ(voucherLines(QStringLiteral("F240517003")).value(2), S("2204|銷項稅額|0|0|500|500|1|NT$|||SV4"));
}

// Two payments of one order on different dates each open their own day's numbering, so both end in
// 001 (F240517001 and F240518001).
TEST_P(RepairVoucherTest, EachPaymentOfAnOrderIsFoundByNumberAndSequence)
{
    storePayment(QStringLiteral("SV1"), QStringLiteral("1"), 300, QStringLiteral("2024/05/17"));
    storePayment(QStringLiteral("SV1"), QStringLiteral("2"), 500, QStringLiteral("2024/05/18"));
    const quelt::TransferOutcome done = transferKind(quelt::RepairFamily::Kind::Payments);
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written, (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240518001")}));
    EXPECT_EQ(voucherNumbersOf(QStringLiteral("service_ar"), QStringLiteral("ser_no = 'SV1'"), QStringLiteral("sn")),
              (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240518001")}));
    EXPECT_EQ(voucherLines(QStringLiteral("F240518001")),
              (QStringList{S("1101|庫存現金|500|500|0|0|1|NT$|||SV1"), S("1142|應收帳款|0|0|500|500|1|NT$|||SV1")}))
        << shown(voucherLines(QStringLiteral("F240518001")));
    // Field 5 of the header is its description, which carries the payment's date (2024/05/18)
    // rather than the order's.
    EXPECT_EQ(voucherHeader(QStringLiteral("F240518001")).section(u'|', 5, 5), S("2024/05/18維修收款 SV1 轉入"));

    // Clearing the second payment leaves the first.
    quelt::RepairFamily family(db(), kComp, quelt::RepairFamily::Kind::Payments);
    // Clearing by sn 2 touches only that payment's row. The list is ordered by sn, so the first
    // payment still shows F240517001.
    clearThrough(family, "sn", QStringLiteral("2"));
    EXPECT_EQ(voucherNumbersOf(QStringLiteral("service_ar"), QStringLiteral("ser_no = 'SV1'"), QStringLiteral("sn")),
              (QStringList{QStringLiteral("F240517001"), QString()}));
}

// Runs every test of this fixture once for each database engine.
QUELT_INSTANTIATE_ENGINES(RepairVoucherTest);
