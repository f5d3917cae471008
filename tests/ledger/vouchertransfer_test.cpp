// The voucher transfer without a window, trade documents and stock counts,
// on both engines.

#include "transferfixture.h"

#include "common/globals.h"
#include "support/twoclerks.h"

#include <functional>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString. This keeps the kinds, account names and messages below
// readable, whatever the local code page is.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The company whose delivered rule sets the last balancing test stores documents under and
// transfers, in place of kComp.
const QString kFirstCompany = QStringLiteral("範例公司");

} // namespace

// Runs the voucher transfer over trade documents and stock counts, with the list dataset, transfer
// and lookup helpers taken from TransferTest.
class VoucherTransferTest : public TransferTest {
protected:
    void SetUp() override
    {
        // The base setup must succeed before the first company's rule sets and chart are copied,
        // or copying would run against a half-built database.
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        // The delivered rule sets and chart of the first company, for the test company.
        copyFirstCompanySetup();
    }

    // Each sale is in exactly one voucher and every voucher holds one sale.
    void expectEachSaleInOneVoucher(int sales)
    {
        // With 8 sales, all three counts must be 8. That is 8 headers and 8 numbers used by lines,
        // and 8 distinct numbers stamped on documents that name a stored header. No sale shares a
        // voucher and no voucher is left without its sale.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), sales);
        EXPECT_EQ(count(QStringLiteral("select count(distinct find_no) from fincd")), sales);
        EXPECT_EQ(count(QStringLiteral("select count(distinct finc_no) from stock_m where finc_no in "
                                       "(select finm_no from fincm)")),
                  sales);
    }

    // A count has one line, A001 at quantity 1 and price 10, and stock_total is set over it. The
    // total's sign picks loss or gain, so -300 books a loss and 300 a gain.
    void storeCount(const QString &number, double total)
    {
        ASSERT_TRUE(qtest::Document(S("庫存盤點"), number)
                        .line(QStringLiteral("A001"), 1, 10)
                        .set(QStringLiteral("stock_total"), total)
                        .store(db(), kComp));
    }
};

TEST_P(VoucherTransferTest, EachKindGivesItsLinesHeaderAndNumber)
{
    // lines holds each voucher line joined by "|" as voucherLines gives it. header is the joined
    // header without the saved-by suffix.
    struct Case {
        const char *name;
        const char *kind;
        std::function<void()> store;
        QStringList lines;
        QString header;
    };
    // Every header ends with the running user and 2024/05/17, the date the fixture's runs write.
    const QString saved = QStringLiteral("|") + main_user_name + QStringLiteral("|2024/05/17");
    // The header's last four amounts match a debit total, debit line count, credit total and
    // credit line count. A taxed sale of 1000 gives 1050 on one debit line and 1050 over two
    // credit lines, 1000 and 50. In the count loss both -300 lines leave 0|0|0|0.
    const Case cases[] = {
        {"a taxed sale",
         "銷貨",
         [this] { storeDocument(S("銷貨"), QStringLiteral("S1"), 1000); },
         {S("1142|應收帳款|1050|1050|0|0|1|NT$|客戶|C001|S1"), S("4111|銷貨收入|0|0|1000|1000|1|NT$|客戶|C001|S1"),
          S("2204|銷項稅額|0|0|50|50|1|NT$|客戶|C001|S1")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17銷貨 S1 轉入|1050|1|1050|2") + saved},
        {"a sale without tax has no tax line",
         "銷貨",
         [this] { storeDocument(S("銷貨"), QStringLiteral("S1"), 1000, false); },
         {S("1142|應收帳款|1000|1000|0|0|1|NT$|客戶|C001|S1"), S("4111|銷貨收入|0|0|1000|1000|1|NT$|客戶|C001|S1")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17銷貨 S1 轉入|1000|1|1000|1") + saved},
        {"a sale in US$ at 32.456: the rate text 32.46, local amounts kept with decimals",
         "銷貨",
         [this] {
             // The header keeps the rate 32.456, but the lines show 32.46, and their local amount
             // is 10.25 × 32.46 = 332.715. The full rate would give 332.674, so the lines are
             // worked from the rate as text.
             ASSERT_TRUE(qtest::Document(S("銷貨"), QStringLiteral("S2"))
                             .party(QStringLiteral("C001"))
                             .currency(QStringLiteral("US$"), 32.456)
                             .line(QStringLiteral("A001"), 1, 10.25)
                             .totals(10.25, 0)
                             .store(db(), kComp));
         },
         {S("1142|應收帳款|10.25|332.715|0|0|32.46|US$|客戶|C001|S2"),
          S("4111|銷貨收入|0|0|10.25|332.715|32.46|US$|客戶|C001|S2")},
         S("2024/05/17|轉帳傳票|US$|32.456|%.2f|2024/05/17銷貨 S2 轉入|332.715|1|332.715|1") + saved},
        {"a sales return",
         "銷貨退回",
         [this] { storeDocument(S("銷貨退回"), QStringLiteral("B1"), 1000); },
         {S("1142|應收帳款|0|0|1050|1050|1|NT$|客戶|C001|B1"), S("4171|銷貨退回|1000|1000|0|0|1|NT$|客戶|C001|B1"),
          S("2204|銷項稅額|50|50|0|0|1|NT$|客戶|C001|B1")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17銷貨退回 B1 轉入|1050|2|1050|1") + saved},
        {"a purchase",
         "進貨",
         [this] { storeDocument(S("進貨"), QStringLiteral("P1"), 2000); },
         {S("2144|應付帳款|0|0|2100|2100|1|NT$|廠商|S001|P1"), S("5121|進貨|2000|2000|0|0|1|NT$|廠商|S001|P1"),
          S("1268|進項稅額|100|100|0|0|1|NT$|廠商|S001|P1")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17進貨 P1 轉入|2100|2|2100|1") + saved},
        {"a purchase return",
         "進貨退回",
         [this] { storeDocument(S("進貨退回"), QStringLiteral("Q1"), 2000); },
         {S("2144|應付帳款|2100|2100|0|0|1|NT$|廠商|S001|Q1"), S("5123|進貨退出|0|0|2000|2000|1|NT$|廠商|S001|Q1"),
          S("1268|進項稅額|0|0|100|100|1|NT$|廠商|S001|Q1")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17進貨退回 Q1 轉入|2100|1|2100|2") + saved},
        {"a count loss: lines with the negative total, counted on neither side",
         "庫存盤點",
         [this] { storeCount(QStringLiteral("K1"), -300); },
         {S("8151|存貨盤損|0|0|-300|-300|1|NT$|廠商||K1"), S("1211|商品存貨|-300|-300|0|0|1|NT$|廠商||K1")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17庫存盤點 K1 轉入|0|0|0|0") + saved},
        {"a count gain",
         "庫存盤點",
         [this] { storeCount(QStringLiteral("K2"), 300); },
         {S("1211|商品存貨|300|300|0|0|1|NT$|廠商||K2"), S("7151|存貨盤盈|0|0|300|300|1|NT$|廠商||K2")},
         S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17庫存盤點 K2 轉入|300|1|300|1") + saved},
    };
    // Documents and vouchers are emptied before each case. Every case then numbers its one voucher
    // F240517001, its document's date and serial 001.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from stock_m"));
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from fincm"));
        exec(QStringLiteral("delete from fincd"));
        c.store();
        // transfer takes the whole list of the kind when given no dates, so the single stored
        // document is the one transferred.
        const quelt::TransferOutcome done = transfer(S(c.kind));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        EXPECT_EQ(done.written, QStringList{QStringLiteral("F240517001")});
        EXPECT_TRUE(done.unbalanced.isEmpty());
        EXPECT_EQ(done.message(), S("拋轉完畢!"));
        EXPECT_EQ(voucherLines(QStringLiteral("F240517001")), c.lines);
        EXPECT_EQ(voucherHeader(QStringLiteral("F240517001")), c.header);
        // list is the fixture's loaded list, and its first and only row must show the new number.
        // documentVoucher then reads the same number back from the stored document.
        list.first();
        EXPECT_EQ(list.fieldByName(QStringLiteral("finc_no")).asString(), QStringLiteral("F240517001"));
        EXPECT_EQ(documentVoucher(S(c.kind), list.fieldByName(QStringLiteral("stock_no")).asString()),
                  QStringLiteral("F240517001"));
    }
}

TEST_P(VoucherTransferTest, AmountsWithoutValueOrZeroGiveNoLineAndTheRunGoesOn)
{
    // The company keeps only storeSaleRules' rules plus the D1 rules stored here. 0004 takes
    // charges, 0005 and 0006 move a settled amount, 0099 books on account 9999, and 0002 has side
    // X.
    exec(QStringLiteral("delete from finset where comp = ?"), {kComp});
    storeSaleRules();
    storeRule(QStringLiteral("D1"), QStringLiteral("0004"), QStringLiteral("C"), QStringLiteral("4888"), S("其他收入"));
    storeRule(QStringLiteral("D1"), QStringLiteral("0005"), QStringLiteral("C"), QStringLiteral("1101"), S("現金"));
    storeRule(QStringLiteral("D1"), QStringLiteral("0006"), QStringLiteral("D"), QStringLiteral("1102"), S("零用金"));
    // No line of either voucher carries 9999, so this rule gives nothing for these sales.
    storeRule(QStringLiteral("D1"), QStringLiteral("0099"), QStringLiteral("D"), QStringLiteral("9999"), S("不明"));
    // With side X, 4112 comes out as a line with 0 on both sides next to the 4111 line of the same
    // code.
    storeRule(QStringLiteral("D1"), QStringLiteral("0002"), QStringLiteral("X"), QStringLiteral("4112"), S("無方"));
    // Charges empty (not 0) and nothing settled; then charges 0 and 200 settled.
    ASSERT_TRUE(qtest::Document(S("銷貨"), QStringLiteral("S1"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A001"), 1, 100)
                    .set(QStringLiteral("stock_option"), QVariant())
                    .set(QStringLiteral("stock_re1"), QVariant())
                    .store(db(), kComp));
    // S2 settles 200 and has no empty charges. The 200 becomes 1101 credit and 1102 debit, and the
    // charges of 0 give no 4888 line.
    ASSERT_TRUE(qtest::Document(S("銷貨"), QStringLiteral("S2"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A001"), 1, 100)
                    .payment(200)
                    .store(db(), kComp));

    const quelt::TransferOutcome done = transfer(S("銷貨"));
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written, (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
    // Two rows of one code both give a line; a side neither D nor C fills neither.
    EXPECT_EQ(
        voucherLines(QStringLiteral("F240517001")),
        (QStringList{S("1142|應收帳款|100|100|0|0|1|NT$|客戶|C001|S1"),
                     S("4111|銷貨收入|0|0|100|100|1|NT$|客戶|C001|S1"), S("4112|無方|0|0|0|0|1|NT$|客戶|C001|S1")}));
    // S1 has empty charges and nothing settled, so it stops after the 4112 line. S2 adds the two
    // settled-amount lines.
    EXPECT_EQ(
        voucherLines(QStringLiteral("F240517002")),
        (QStringList{S("1142|應收帳款|100|100|0|0|1|NT$|客戶|C001|S2"),
                     S("4111|銷貨收入|0|0|100|100|1|NT$|客戶|C001|S2"), S("4112|無方|0|0|0|0|1|NT$|客戶|C001|S2"),
                     S("1101|現金|0|0|200|200|1|NT$|客戶|C001|S2"), S("1102|零用金|200|200|0|0|1|NT$|客戶|C001|S2")}));
}

TEST_P(VoucherTransferTest, UnbalancedAndEmptyVouchersAreWrittenAndNamed)
{
    // Every D1 rule but 0001 is removed, so the sale cannot balance. The count below has total 0
    // and gives no line at all.
    exec(QStringLiteral("delete from finset where comp = ? and fmc01c = 'D1' and fmc07c <> '0001'"), {kComp});
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    storeCount(QStringLiteral("K1"), 0);
    // The two kinds run separately, so the count takes the day's next number, F240517002.
    quelt::TransferOutcome sale = transfer(S("銷貨"));
    EXPECT_EQ(sale.unbalanced, QStringList{QStringLiteral("F240517001")});
    quelt::TransferOutcome count = transfer(S("庫存盤點"));
    EXPECT_EQ(count.withoutLines, QStringList{QStringLiteral("F240517002")});
    // Each run's message names only its own problem vouchers after "拋轉完畢!".
    EXPECT_EQ(sale.message(), S("拋轉完畢!\n借貸不平衡的傳票: F240517001"));
    EXPECT_EQ(count.message(), S("拋轉完畢!\n沒有分錄的傳票: F240517002"));
    // The voucher without lines is still written with zero totals and counts, and its number is
    // stamped on K1.
    EXPECT_EQ(voucherHeader(QStringLiteral("F240517002")),
              S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17庫存盤點 K1 轉入|0|0|0|0|") + main_user_name
                  + QStringLiteral("|2024/05/17"));
    EXPECT_EQ(documentVoucher(S("庫存盤點"), QStringLiteral("K1")), QStringLiteral("F240517002"));
}

TEST_P(VoucherTransferTest, NumbersFollowTheHighestOfTheDayInListOrderAndASecondRunWritesNothing)
{
    // The day's highest numbers are 003 on the 17th and 009 on the 18th. New vouchers continue
    // from them, as 004 and 005 on the 17th and 010 on the 18th.
    storeVoucherNumber(QStringLiteral("F240517003"));
    storeVoucherNumber(QStringLiteral("F240518009"));
    // S2 is stored before S1 but S1 gets 004, so numbers follow the list's order and not the order
    // of storing.
    storeDocument(S("銷貨"), QStringLiteral("S2"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S3"), 100, true, QStringLiteral("2024/05/18"));
    storeDocument(S("銷貨"), QStringLiteral("S4"), 100, true, QStringLiteral("2024/05/20"));
    // S4 on the 20th and S0 on the 10th lie outside the range below and stay untransferred.
    storeDocument(S("銷貨"), QStringLiteral("S0"), 100, true, QStringLiteral("2024/05/10"));

    // Both ends of the range count, so S3 dated 2024/05/18 is transferred.
    quelt::TransferOutcome done = transfer(S("銷貨"), QStringLiteral("2024/05/17"), QStringLiteral("2024/05/18"));
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written,
              (QStringList{QStringLiteral("F240517004"), QStringLiteral("F240517005"), QStringLiteral("F240518010")}));
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S1")), QStringLiteral("F240517004"));
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S2")), QStringLiteral("F240517005"));
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S4")), QString());
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S0")), QString());

    // After the second run over the same range the counts must be unchanged, because every listed
    // document already carries its voucher.
    const int vouchers = count(QStringLiteral("select count(*) from fincm"));
    const int lines = count(QStringLiteral("select count(*) from fincd"));
    done = transfer(S("銷貨"), QStringLiteral("2024/05/17"), QStringLiteral("2024/05/18"));
    EXPECT_TRUE(done.result.ok());
    EXPECT_TRUE(done.written.isEmpty());
    EXPECT_EQ(done.message(), S("拋轉完畢!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), vouchers);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), lines);

    // Open ends: every sale is listed, the two outside the range transferred now.
    done = transfer(S("銷貨"));
    // Without dates S0 and S4 are listed too. Each is the first of its day, so they get 001 under
    // 2024/05/10 and 2024/05/20.
    EXPECT_EQ(done.written, (QStringList{QStringLiteral("F240510001"), QStringLiteral("F240520001")}));
}

TEST_P(VoucherTransferTest, ARecordThatFailsLeavesNoTraceAndTheEarlierOnesStay)
{
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S2"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S3"), 100);
    // The record whose voucher would be F240517002, S2, fails.
    failOn = QStringLiteral("F240517002");
    const quelt::TransferOutcome done = transfer(S("銷貨"));
    // The run stops there. S3 gets no voucher either, while S1 keeps the voucher written before
    // the failure.
    EXPECT_FALSE(done.result.ok());
    EXPECT_TRUE(done.result.message().startsWith(S("銷貨 S2 拋轉失敗"))) << done.result.message().toStdString();
    EXPECT_EQ(done.written, QStringList{QStringLiteral("F240517001")});
    EXPECT_EQ(column(QStringLiteral("select finm_no from fincm order by finm_no")),
              QStringList{QStringLiteral("F240517001")});
    // No line of the failed voucher stays behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_no <> 'F240517001'")), 0);
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S1")), QStringLiteral("F240517001"));
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S2")), QString());
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S3")), QString());
    // The loaded list also shows only S1's number. S2 and S3 stay empty.
    EXPECT_EQ(qtest::valuesOf(list, "finc_no"), (QStringList{QStringLiteral("F240517001"), QString(), QString()}));

    // The next run takes the number the failed record did not keep.
    failOn.clear();
    // 002 was never kept, so it goes to S2 and S3 follows with 003.
    EXPECT_EQ(transfer(S("銷貨")).written, (QStringList{QStringLiteral("F240517002"), QStringLiteral("F240517003")}));
}

TEST_P(VoucherTransferTest, ClearingKeepsTheVoucherAndASecondTransferMakesAnother)
{
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    // The first transfer's outcome is not checked; it only gives S1 its voucher F240517001.
    transfer(S("銷貨"));
    quelt::TradeDocumentFamily family(db(), kComp);
    quelt::VoucherTransfer run(db(), family, kComp);
    list.first();
    // Clearing takes the number off the document the list's first row names.
    ASSERT_TRUE(run.clearVoucherNumber(list).ok());
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S1")), QString());
    // The voucher itself stays, so the next transfer cannot reuse 001 and writes 002.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where finm_no = 'F240517001'")), 1);
    EXPECT_EQ(transfer(S("銷貨")).written, QStringList{QStringLiteral("F240517002")});
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S1")), QStringLiteral("F240517002"));
}

TEST_P(VoucherTransferTest, EachDeliveredRuleSetBalancesOnATypicalDocument)
{
    const struct {
        const char *kind;
        const char *number;
        double total;
        int lines;
    } cases[] = {{"銷貨", "S1", 0, 3},     {"銷貨退回", "B1", 0, 3},    {"進貨", "P1", 0, 3},
                 {"進貨退回", "Q1", 0, 3}, {"庫存盤點", "K1", -250, 2}, {"庫存盤點", "K2", 480, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        qtest::Document doc(S(c.kind), QString::fromLatin1(c.number));
        // Each document is 3 × 333 with tax added on top ("外加"). The counts take the same party
        // and line.
        doc.party(QStringLiteral("C001")).line(QStringLiteral("A001"), 3, 333).tax(QStringLiteral("外加"));
        if (c.total != 0)
            doc.set(QStringLiteral("stock_total"), c.total);
        ASSERT_TRUE(doc.store(db(), kFirstCompany));
        // The documents of the earlier cases are transferred already.
        const quelt::TransferOutcome done = transfer(S(c.kind), {}, {}, kFirstCompany);
        // ASSERT_EQ stops the case before written.front() is read from an empty list.
        ASSERT_EQ(done.written.size(), 1);
        EXPECT_TRUE(done.unbalanced.isEmpty());
        EXPECT_TRUE(done.withoutLines.isEmpty());
        // Each voucher must balance with the expected number of lines under the first company.
        EXPECT_EQ(voucherLines(done.written.front(), kFirstCompany).size(), c.lines);
    }
}

// Charges, a discount and a counter payment: every delivered set gives a
// balanced voucher, the charges on the account of the net amount and the
// payment moved between cash and the receivable or payable.
TEST_P(VoucherTransferTest, TheDeliveredSetsTakeChargesAndACounterPayment)
{
    const struct {
        const char *kind;
        const char *number;
        QStringList lines; // account|debit|credit, in line order
    } cases[] = {
        // 2 x 600 at 1000 (list price 600, 500 net a piece), tax 50, charges 30, paid 1080.
        {"銷貨", "S1", {"1142|1080|0", "4111|0|1000", "2204|0|50", "4111|0|30", "1101|1080|0", "1142|0|1080"}},
        // A return's refund is stored with the money sign, below 0.
        {"銷貨退回", "B1", {"1142|0|1080", "4171|1000|0", "2204|50|0", "4171|30|0", "1101|-1080|0", "1142|0|-1080"}},
        {"進貨", "P1", {"2144|0|1080", "5121|1000|0", "1268|50|0", "5121|30|0", "1101|0|1080", "2144|1080|0"}},
        {"進貨退回", "Q1", {"2144|1080|0", "5123|0|1000", "1268|0|50", "5123|0|30", "1101|0|-1080", "2144|-1080|0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // Kinds starting with "銷" use customer C001 and the others supplier S001. Returns, ending
        // in "退回", pay -1080, so their cash and settlement lines carry -1080.
        ASSERT_TRUE(qtest::Document(S(c.kind), QString::fromLatin1(c.number))
                        .party(S(c.kind).startsWith(S("銷")) ? QStringLiteral("C001") : QStringLiteral("S001"))
                        .line(qtest::Line(QStringLiteral("A001"), 2, 500).listPrice(600))
                        .tax(QStringLiteral("外加"))
                        .option(30)
                        .payment(S(c.kind).endsWith(S("退回")) ? -1080 : 1080)
                        .store(db(), kComp));
        const quelt::TransferOutcome done = transfer(S(c.kind));
        ASSERT_EQ(done.written.size(), 1);
        EXPECT_EQ(done.message(), S("拋轉完畢!"));
        EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_tdec, find_tcre from fincd "
                                          "where comp = ? and find_no = ? order by find_sn"),
                           {kComp, done.written.front()}),
                  c.lines);
        // No amount column may be null on any stored line, which covers every voucher written so
        // far.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_dec is null or find_tdec is null "
                                       "or find_cre is null or find_tcre is null")),
                  0);
    }
}

// Charges and a settled amount that no rule of the kind takes are named
// after "拋轉完畢!" with the voucher, which is written as its rules make it.
TEST_P(VoucherTransferTest, ChargesAndASettledAmountWithoutRulesAreNamed)
{
    // Without rules 0004 and 0006, neither the 30 in charges nor the 1080 settled is booked. S1's
    // voucher is still written, and it is named unbalanced.
    exec(QStringLiteral("delete from finset where comp = ? and fmc01c = 'D1' and fmc07c in ('0004', '0006')"), {kComp});
    ASSERT_TRUE(qtest::Document(S("銷貨"), QStringLiteral("S1"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A001"), 1, 1000)
                    .tax(QStringLiteral("外加"))
                    .option(30)
                    .payment(1080)
                    .store(db(), kComp));
    // S2 has neither charges nor a payment, so it transfers cleanly and gets no notice in the
    // message.
    storeDocument(S("銷貨"), QStringLiteral("S2"), 100);
    const quelt::TransferOutcome done = transfer(S("銷貨"));
    EXPECT_EQ(done.written, (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
    EXPECT_EQ(done.unbalanced, QStringList{QStringLiteral("F240517001")});
    EXPECT_EQ(done.message(),
              S("拋轉完畢!\n銷貨 S1 (F240517001): 費用 30 沒有轉入設定 (0004), 結帳金額 1080 沒有轉入設定 "
                "(0006)\n借貸不平衡的傳票: F240517001"));
}

// A rule on an account the chart does not hold skips the documents it
// would book, with nothing written for them; the others are transferred.
TEST_P(VoucherTransferTest, ARuleOnAnAccountOutsideTheChartSkipsItsDocuments)
{
    // Rule 0004 now names account 4999, which the chart does not hold. Only documents with charges
    // need that rule.
    exec(QStringLiteral("update finset set fmc02c = '4999' where comp = ? and fmc01c = 'D1' and fmc07c = '0004'"),
         {kComp});
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    ASSERT_TRUE(qtest::Document(S("銷貨"), QStringLiteral("S2"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A001"), 1, 100)
                    .option(30)
                    .store(db(), kComp));
    // S2 is skipped without taking a number, so S3 gets F240517002.
    storeDocument(S("銷貨"), QStringLiteral("S3"), 100);
    const quelt::TransferOutcome done = transfer(S("銷貨"));
    EXPECT_TRUE(done.result.ok());
    EXPECT_EQ(done.written, (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
    EXPECT_EQ(done.message(), S("拋轉完畢!\n銷貨 S2: 轉入設定 D1 代號 0004 的科目 4999: 無此會計科目，請重新輸入！"));
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S2")), QString());
    EXPECT_EQ(documentVoucher(S("銷貨"), QStringLiteral("S3")), QStringLiteral("F240517002"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_orgn = 'S2'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 2);
}

// Two users transferring records of one day at once never share a number.
TEST_P(VoucherTransferTest, TwoRunsAtOnceNeverShareANumber)
{
    // The other engine skips this test. Concurrent writers are only tried against PostgreSQL.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "concurrent writers are a server matter";
    for (int i = 1; i <= 10; ++i) {
        // The numbers are padded to two digits, S01 to S10, and P01 to P10 for purchases.
        storeDocument(S("銷貨"), QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), 100);
        storeDocument(S("進貨"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 100);
    }
    const QString kinds[] = {S("銷貨"), S("進貨")};
    QStringList written[2];
    QString errors[2];
    // Clerk u loads and runs kinds[u] on its own connection, with bothLoaded called between load
    // and run. A failed load reports the load's message, and otherwise the run's result is
    // reported.
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int u, const std::function<void()> &bothLoaded) {
        qdb::Dataset rows(&mine);
        quelt::TradeDocumentFamily family(mine, kComp);
        quelt::VoucherTransfer run(mine, family, kComp);
        const quelt::Result loaded = run.load(rows, kinds[u], {}, {});
        bothLoaded();
        const quelt::TransferOutcome done = run.run(rows, kinds[u], QStringLiteral("tester"));
        written[u] = done.written;
        errors[u] = loaded.ok() ? done.result.message() : loaded.message();
        rows.close();
    });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // Twenty distinct numbers after removing duplicates means no two vouchers share a number.
    QStringList all = written[0] + written[1];
    all.sort();
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 20);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 20);
    EXPECT_EQ(count(QStringLiteral("select count(distinct find_no) from fincd")), 20);
    // No document is left with an empty voucher number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where finc_no = ''")), 0);
}

// Two clerks load the same sales; the first transfers some of them before
// the second presses 拋轉 on a list that still shows them untransferred.
TEST_P(VoucherTransferTest, ASaleTransferredSinceTheListWasLoadedIsNamedWithItsVoucherAndTheRunGoesOn)
{
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S2"), 100, true, QStringLiteral("2024/05/18"));
    storeDocument(S("銷貨"), QStringLiteral("S3"), 100, true, QStringLiteral("2024/05/19"));
    std::unique_ptr<qdb::Connection> second = m_db->connectAgain();
    qdb::Dataset secondList(second.get());
    quelt::TradeDocumentFamily secondFamily(*second, kComp);
    quelt::VoucherTransfer secondRun(*second, secondFamily, kComp);
    // The second clerk's list is loaded now, while all three sales are still untransferred.
    ASSERT_TRUE(secondRun.load(secondList, S("銷貨"), {}, {}).ok());

    // With an open start and an end of 2024/05/18, the first clerk transfers S1 and S2 only.
    const quelt::TransferOutcome first = transfer(S("銷貨"), {}, QStringLiteral("2024/05/18"));
    ASSERT_EQ(first.written, (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240518001")}));
    // The second run meets S1 and S2 already stamped. It names them with their vouchers and still
    // transfers S3 as F240519001.
    const quelt::TransferOutcome done = secondRun.run(secondList, S("銷貨"), QStringLiteral("tester"));
    EXPECT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written, QStringList{QStringLiteral("F240519001")});
    EXPECT_EQ(done.message(), S("拋轉完畢!\n銷貨 S1: 已拋轉至傳票 F240517001，此筆未拋轉"
                                "\n銷貨 S2: 已拋轉至傳票 F240518001，此筆未拋轉"));
    // The second list ends up showing all three numbers, including the two found already stamped.
    EXPECT_EQ(qtest::valuesOf(secondList, "finc_no"),
              (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240518001"), QStringLiteral("F240519001")}));
    expectEachSaleInOneVoucher(3);
    secondList.close();
}

// A run numbers on from its own last voucher; a number another clerk took
// meanwhile is found under the lock and replaced.
TEST_P(VoucherTransferTest, ANumberAnotherClerkTookDuringTheRunIsReplacedByTheNextFree)
{
    // On SQLite this test is skipped, for the reason in the skip message.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "on SQLite the run's transaction holds the file's write lock, so no clerk writes during it";
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S2"), 100);
    storeDocument(S("銷貨"), QStringLiteral("S3"), 100);
    std::unique_ptr<qdb::Connection> second = m_db->connectAgain();
    quelt::TradeDocumentFamily family(db(), kComp);
    quelt::VoucherTransfer run(db(), family, kComp);
    qdb::Dataset list(&db());
    ASSERT_TRUE(run.load(list, S("銷貨"), {}, {}).ok());
    // Right after F240517001 is written, the second connection inserts a header numbered
    // F240517002. The run must then step over that number and use 003 and 004.
    run.afterWrite = [&](const QString &number) {
        if (number == QLatin1String("F240517001")) {
            EXPECT_TRUE(second->exec(QStringLiteral("insert into fincm (comp, finm_no, finm_dat) "
                                                    "values (?, 'F240517002', '2024/05/17')"),
                                     {kComp}));
        }
        return quelt::Result();
    };
    const quelt::TransferOutcome done = run.run(list, S("銷貨"), QStringLiteral("tester"));
    EXPECT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written,
              (QStringList{QStringLiteral("F240517001"), QStringLiteral("F240517003"), QStringLiteral("F240517004")}));
    // The number the other clerk took gets no lines from this run.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_no = 'F240517002'")), 0);
    list.close();
}

// Two clerks press 拋轉 at the same moment on the same sales.
TEST_P(VoucherTransferTest, TwoClerksTransferringTheSameSalesAtOncePutEachInOneVoucher)
{
    constexpr int kSales = 8;
    // The numbers are not padded here, S1 to S8, all on the fixture's day.
    for (int i = 1; i <= kSales; ++i)
        storeDocument(S("銷貨"), QStringLiteral("S%1").arg(i), 100);
    QStringList written[2];
    QStringList skipped[2];
    QString errors[2];
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int u, const std::function<void()> &atTheMark) {
        qdb::Dataset rows(&mine);
        quelt::TradeDocumentFamily family(mine, kComp);
        quelt::VoucherTransfer run(mine, family, kComp);
        const quelt::Result loaded = run.load(rows, S("銷貨"), {}, {});
        atTheMark();
        const quelt::TransferOutcome done = run.run(rows, S("銷貨"), QStringLiteral("tester"));
        written[u] = done.written;
        skipped[u] = done.skipped;
        errors[u] = loaded.ok() ? done.result.message() : loaded.message();
        rows.close();
    });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // The written and skipped totals are both 8. Each sale is written by one clerk and skipped by
    // the other.
    EXPECT_EQ(written[0].size() + written[1].size(), kSales);
    EXPECT_EQ(skipped[0].size() + skipped[1].size(), kSales);
    // Each skip names the voucher of the same day that the other clerk wrote.
    for (const QString &skip : skipped[0] + skipped[1])
        EXPECT_TRUE(skip.contains(S("已拋轉至傳票 F240517"))) << skip.toStdString();
    expectEachSaleInOneVoucher(kSales);
}

// Every test here runs once per engine, and GetParam gives the engine that the skips check.
QUELT_INSTANTIATE_ENGINES(VoucherTransferTest);
