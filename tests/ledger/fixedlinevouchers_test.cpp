// Bank operations, cheque movements and order deposits turned into two-line
// vouchers on the accounts typed on their tabs, on both engines.

#include "accountdelete.h"
#include "transferfixture.h"

#include "common/globals.h"
#include "ledger/bankvouchers.h"
#include "ledger/chequevouchers.h"
#include "ledger/depositvouchers.h"

#include <functional>
#include <memory>

namespace {

// Turns a UTF-8 literal into a QString; the Chinese kinds, choices and expected rows all pass
// through it.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Covers the three fixed-line voucher families. It stores source rows in cash_op, che_det/che and
// acct_over, runs a choice, and reads the written voucher back from fincm and fincd.
class FixedLineVoucherTest : public TransferTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        // The expected lines carry chart names such as 銀行存款-總行 for 1103001, so the company's chart
        // must be in place before any transfer.
        copyFirstCompanySetup();
        // Another company's bank of the same number comes first.
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, finc_acc) values ('乙公司', 'B1', '他行', "
                            "'1101'), (?, 'B1', '臺灣銀行', '1103001'), (?, 'B2', '土地銀行', '1103')"),
             {kComp, kComp});
    }

    QStringList lines(const QString &number)
    {
        return rowsText(QStringLiteral("select find_sn, find_acc, find_acct, find_name, find_dec, find_tdec, find_cre, "
                                       "find_tcre, find_num, find_cur, find_for, find_obj1, find_obj, find_orgn, "
                                       "find_pre from fincd where comp = ? and find_no = ? order by find_sn"),
                        {kComp, number});
    }

    /// kind|cur|num|for|pre|deb|dcou|cre|ccou
    QString header(const QString &number)
    {
        // value(0) gives an empty QString when the voucher doesn't exist, so a missing header
        // compares unequal instead of throwing.
        return rowsText(QStringLiteral("select finm_type, finm_cur, finm_num, finm_for, finm_pre, finm_deb, finm_dcou, "
                                       "finm_cre, finm_ccou from fincm where comp = ? and finm_no = ?"),
                        {kComp, number})
            .value(0);
    }

    // amount is the typed amount and signedAmount goes to cop_lamou. Withdrawals and the outgoing
    // leg of a transfer pass it negative, the receiving leg positive. The bank name follows the
    // code: B1 gives 臺灣銀行, any other code gives 土地銀行.
    void storeMovement(const QString &kind, const QString &number, const QString &bank, double amount,
                       double signedAmount, const QString &currency = QStringLiteral("NT$"), double rate = 1,
                       const QString &pattern = QStringLiteral("%.0f"))
    {
        exec(QStringLiteral("insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_bname, cop_bacc, "
                            "cop_amou, cop_cur, cop_num, cop_for, cop_lamou) "
                            "values (?, ?, ?, '2024/05/17', ?, ?, '001-22', ?, ?, ?, ?, ?)"),
             {kComp, kind, number, bank, bank == QLatin1String("B1") ? S("臺灣銀行") : S("土地銀行"), amount, currency,
              rate, pattern, signedAmount});
    }

    void storeChequeLine(const QString &type, const QString &operation, const QString &cheque, const QString &managed,
                         const QString &batch, double amount)
    {
        // Each cheque gets a detail row in che_det, with its operation and its batch in det_depno,
        // and a master row in che keyed by the managed number. ch_ip is C001 for receivable notes
        // and S001 otherwise; that party reappears as find_obj on the note line.
        exec(QStringLiteral("insert into che_det (comp, det_chno, det_chno2, det_depno, det_sn, det_stat2, det_type, "
                            "det_dat, det_chamou) values (?, ?, ?, ?, 2, ?, ?, '2024/05/17', ?)"),
             {kComp, cheque, managed, batch, operation, type, amount});
        exec(QStringLiteral("insert into che (comp, ch_no2, ch_no, ch_type, ch_ip) values (?, ?, ?, ?, ?)"),
             {kComp, managed, cheque, type, type == S("應收票據") ? QStringLiteral("C001") : QStringLiteral("S001")});
    }

    void storeDeposit(const QString &kind, const QString &number, const QString &party, const QString &currency,
                      double rate, double amount, const QString &memo)
    {
        // One acct_over row per deposit, with sn '1'. In the cases, 訂購 rows are booked by 訂單預收 and
        // 採購 rows by 採購預付, while R1, which has no kind, is booked by neither.
        exec(QStringLiteral("insert into acct_over (comp, rec_no, sn, stock_type, acct_date, acct_ip, acct_cuery, "
                            "acct_cuery1, acct_over, acct_memo) values (?, ?, '1', ?, '2024/05/17', ?, ?, ?, ?, ?)"),
             {kComp, number, kind, party, currency, rate, amount, memo});
    }

    // Empties the headers and lines of every company, so each case's voucher is again F240517001.
    // The source rows keep their finc_no, so each case's numbers list includes what earlier cases
    // booked.
    void clearVouchers()
    {
        exec(QStringLiteral("delete from fincm"));
        exec(QStringLiteral("delete from fincd"));
    }

    // One choice run through a family. It holds the numbers the run should report, the header of
    // F240517001, that voucher's lines, and every source row's finc_no (blank where unbooked).
    struct Case {
        const char *choice;
        QStringList written;
        QString header;
        QStringList lines;   ///< of the first voucher written
        QStringList numbers; ///< finc_no of the source rows afterwards
    };
};

TEST_P(FixedLineVoucherTest, BankDepositsWithdrawalsAndTransfers)
{
    // Six movements: a foreign deposit (S240517002), both legs of transfer T240517001 under one
    // number, and F2405160013 of kind 匯款, which no choice here books.
    storeMovement(S("存款作業"), QStringLiteral("S240517001"), QStringLiteral("B1"), 10000, 10000);
    storeMovement(S("存款作業"), QStringLiteral("S240517002"), QStringLiteral("B1"), 100.25, 100.25,
                  QStringLiteral("US$"), 30.5, QStringLiteral("%.2f"));
    storeMovement(S("提款作業"), QStringLiteral("W240517001"), QStringLiteral("B2"), 800, -800);
    storeMovement(S("銀行轉出"), QStringLiteral("T240517001"), QStringLiteral("B1"), 3000, -3000);
    storeMovement(S("銀行轉出"), QStringLiteral("T240517001"), QStringLiteral("B2"), 3000, 3000);
    storeMovement(S("匯款"), QStringLiteral("F2405160013"), QStringLiteral("B1"), 50, 50);

    const Case cases[] = {
        {"存款作業",
         {QStringLiteral("F240517001"), QStringLiteral("F240517002")},
         S("現金支出|NT$|1|%.0f|2024/05/17臺灣銀行 存款作業　傳票轉入|10000|1|10000|1"),
         {S("1|1103001|1103|銀行存款-總行|10000|10000|0|0|1|NT$|%.0f|||S240517001|存款　金額：NT$ 10000　匯率：1.00"),
          S("2|1101|1101|庫存現金|0|0|10000|10000|1|NT$|%.0f|||S240517001|存款　金額：NT 10000　匯率：1.00")},
         {QStringLiteral("F240517001"), QStringLiteral("F240517002"), QString(), QString(), QString(), QString()}},
        {"提款作業",
         {QStringLiteral("F240517001")},
         S("現金收入|NT$|1|%.0f|2024/05/17土地銀行 提款作業　傳票轉入|800|1|800|1"),
         {S("1|1103|1103|銀行存款|0|0|800|800|1|NT$|%.0f|||W240517001|提款　金額：NT$ 800　匯率：1.00"),
          S("2|1101|1101|庫存現金|800|800|0|0|1|NT$|%.0f|||W240517001|提款　金額：NT 800　匯率：1.00")},
         {QStringLiteral("F240517001"), QStringLiteral("F240517002"), QStringLiteral("F240517001"), QString(),
          QString(), QString()}},
        {"銀行轉出",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|NT$|1|%.0f|2024/05/17臺灣銀行 銀行轉出　傳票轉入|3000|1|3000|1"),
         {S("1|1103001|1103|銀行存款-總行|0|0|3000|3000|1|NT$|%.0f|||T240517001|轉出　金額：NT$ 3000　匯率：1.00"),
          S("2|1103|1103|銀行存款|3000|3000|0|0|1|NT$|%.0f|||T240517001|轉入　金額：NT$ 3000　匯率：1.00")},
         {QStringLiteral("F240517001"), QStringLiteral("F240517002"), QStringLiteral("F240517001"),
          QStringLiteral("F240517001"), QString(), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        clearVouchers();
        // A fresh family per case, so nothing set in one run reaches the next.
        quelt::BankOperationFamily family(db(), kComp);
        const quelt::TransferOutcome done = transferThrough(family, S(c.choice));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        EXPECT_EQ(done.written, c.written);
        EXPECT_EQ(header(QStringLiteral("F240517001")), c.header);
        EXPECT_EQ(lines(QStringLiteral("F240517001")), c.lines) << shown(lines(QStringLiteral("F240517001")));
        // '1 = 1' lists the source rows of every kind, not just the chosen one, in qrowid order,
        // which the expected lists follow.
        EXPECT_EQ(voucherNumbersOf(QStringLiteral("cash_op"), QStringLiteral("1 = 1"), QStringLiteral("qrowid")),
                  c.numbers);
        // Only the deposit choice books S240517002, so these checks run for it alone. Its lines
        // hold 100.25 × 30.5 = 3057.625, which "%.0f" turns into 3058.
        if (c.choice != std::string("存款作業"))
            continue;
        // The foreign deposit: "%.0f" of amount x rate on both lines, its
        // memo in its own currency.
        EXPECT_EQ(
            rowsText(QStringLiteral("select find_dec, find_cre, find_pre from fincd where find_orgn = 'S240517002' "
                                    "order by find_sn"),
                     {}),
            (QStringList{S("3058|0|存款　金額：US$ 100.25　匯率：30.50"),
                         S("0|3058|存款　金額：NT 3058　匯率：1.00")}));
        // Both deposit vouchers record main_user_name as maker and saver, and the movement date in
        // finm_dat2 and finm_savetime.
        EXPECT_EQ(rowsText(QStringLiteral("select finm_user, finm_save, finm_dat2, finm_savetime from fincm"), {}),
                  (QStringList(2, main_user_name + QStringLiteral("|") + main_user_name
                                      + QStringLiteral("|2024/05/17|2024/05/17"))));
    }
}

TEST_P(FixedLineVoucherTest, TheFourChequeOperationsWithTheirSidesAndCurrencies)
{
    // Two batches at bank B1: D1 in NT$ and D2 in US$. Batch D9 has no che_dep row, so AR9 finds
    // no currency and is skipped with the message checked below.
    exec(QStringLiteral("insert into che_dep (comp, dep_no, dep_bank, dep_cur) values (?, 'D1', 'B1', 'NT$'), "
                        "(?, 'D2', 'B1', 'US$')"),
         {kComp, kComp});
    storeChequeLine(S("應收票據"), S("兌現"), QStringLiteral("AR1"), QStringLiteral("M1"), QStringLiteral("D1"), 1000);
    // AR0's operation 未處理 is picked by no choice, so its finc_no stays blank in every case.
    storeChequeLine(S("應收票據"), S("未處理"), QStringLiteral("AR0"), QStringLiteral("M0"), QStringLiteral("D1"), 90);
    storeChequeLine(S("應收票據"), S("兌現"), QStringLiteral("AR9"), QStringLiteral("M9"), QStringLiteral("D9"), 90);
    storeChequeLine(S("應付票據"), S("兌現"), QStringLiteral("AP1"), QStringLiteral("M2"), QStringLiteral("D1"),
                    2500.50);
    storeChequeLine(S("應收票據"), S("兌現調整"), QStringLiteral("AR2"), QStringLiteral("M3"), QStringLiteral("D2"),
                    100.5);
    storeChequeLine(S("應付票據"), S("兌現調整"), QStringLiteral("AP2"), QStringLiteral("M4"), QStringLiteral("D1"),
                    700);

    // Receivable cashing debits the bank and credits 1141; payable cashing debits 2141 and credits
    // the bank; the adjustments swap these sides. Under "%.0f", 2500.50 is written as 2501. D2's
    // US$ adjustment shows rate 30 with "%.2f", so 100.5 has a local value of 3015.
    const Case cases[] = {
        {"應收兌現",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|NT$|1|%.0f|應收票據兌現產生傳票　票號：AR1　轉入|1000|1|1000|1"),
         {S("1|1103001|1103|銀行存款-總行|1000|1000|0|0|1|NT$|%.0f|||D1|應收票據兌現　票號：AR1"),
          S("2|1141|1141|應收票據|0|0|1000|1000|1|NT$|%.0f|客戶|C001|D1|應收票據兌現　票號：AR1")},
         {QStringLiteral("F240517001"), QString(), QString(), QString(), QString(), QString()}},
        {"應付兌現",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|NT$|1|%.0f|應付票據兌現產生傳票　票號：AP1　轉入|2501|1|2501|1"),
         {S("1|2141|2141|應付票據|2501|2501|0|0|1|NT$|%.0f|廠商|S001|D1|應付票據兌現　票號：AP1"),
          S("2|1103001|1103|銀行存款-總行|0|0|2501|2501|1|NT$|%.0f|||D1|應付票據兌現　票號：AP1")},
         {QStringLiteral("F240517001"), QString(), QString(), QStringLiteral("F240517001"), QString(), QString()}},
        {"應收調整",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|US$|30|%.2f|應收票據調整產生傳票　票號：AR2　轉入|100.5|1|100.5|1"),
         {S("1|1141|1141|應收票據|100.5|3015|0|0|30|US$|%.2f|客戶|C001|D2|應收票據調整　票號：AR2"),
          S("2|1103001|1103|銀行存款-總行|0|0|100.5|3015|30|US$|%.2f|||D2|應收票據調整　票號：AR2")},
         {QStringLiteral("F240517001"), QString(), QString(), QStringLiteral("F240517001"),
          QStringLiteral("F240517001"), QString()}},
        {"應付調整",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|NT$|1|%.0f|應付票據調整產生傳票　票號：AP2　轉入|700|1|700|1"),
         {S("1|1103001|1103|銀行存款-總行|700|700|0|0|1|NT$|%.0f|||D1|應付票據調整　票號：AP2"),
          S("2|2141|2141|應付票據|0|0|700|700|1|NT$|%.0f|廠商|S001|D1|應付票據調整　票號：AP2")},
         {QStringLiteral("F240517001"), QString(), QString(), QStringLiteral("F240517001"),
          QStringLiteral("F240517001"), QStringLiteral("F240517001")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        clearVouchers();
        quelt::ChequeMovementFamily family(db(), kComp);
        const quelt::TransferOutcome done = transferThrough(family, S(c.choice));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        EXPECT_EQ(done.written, c.written);
        EXPECT_EQ(header(QStringLiteral("F240517001")), c.header);
        EXPECT_EQ(lines(QStringLiteral("F240517001")), c.lines) << shown(lines(QStringLiteral("F240517001")));
        EXPECT_EQ(voucherNumbersOf(QStringLiteral("che_det"), QStringLiteral("1 = 1"), QStringLiteral("qrowid")),
                  c.numbers);
        // The skipped AR9 doesn't fail the run: the result stays ok and its reason follows 拋轉完畢!
        // in the message.
        if (c.choice == std::string("應收兌現")) {
            EXPECT_EQ(done.message(), S("拋轉完畢!\n應收兌現 AR9: 幣別「」不存在，此筆未拋轉"));
        }
    }
}

TEST_P(FixedLineVoucherTest, OrderDepositsAtTheCurrencysCurrentRate)
{
    // Only O1 and PO1 get a number in the cases; O2 in JP¥ and R1 with no kind stay blank.
    storeDeposit(S("訂購"), QStringLiteral("O1"), QStringLiteral("C001"), QStringLiteral("US$"), 29.8, 500, S("訂金"));
    storeDeposit(S("訂購"), QStringLiteral("O2"), QStringLiteral("C001"), QStringLiteral("JP¥"), 0.2, 900, S("訂金"));
    storeDeposit(S("採購"), QStringLiteral("PO1"), QStringLiteral("S001"), QStringLiteral("NT$"), 1, 1200, S("預付"));
    storeDeposit(QString(), QStringLiteral("R1"), QStringLiteral("C001"), QStringLiteral("NT$"), 1, 80, S("溢收"));

    // The local columns of 訂單預收 hold 15000, which is 500 at a rate of 30, while the rate columns
    // keep the stored 29.8. 採購預付 debits 暫付款 1256 and credits cash 1101.
    const Case cases[] = {
        {"訂單預收",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|US$|29.8|%.2f|訂單預收:O1 訂金|15000|1|15000|1"),
         {S("1|1101|1101|庫存現金|500|15000|0|0|29.8|US$|%.2f|客戶|C001|O1|訂單預收:O1 訂金"),
          S("2|2251|2251|暫收款|0|0|500|15000|29.8|US$|%.2f|客戶|C001|O1|訂單預收:O1 訂金")},
         {QStringLiteral("F240517001"), QString(), QString(), QString()}},
        {"採購預付",
         {QStringLiteral("F240517001")},
         S("轉帳傳票|NT$|1|%.0f|採購預付:PO1 預付|1200|1|1200|1"),
         {S("1|1256|1256|暫付款|1200|1200|0|0|1|NT$|%.0f|廠商|S001|PO1|採購預付:PO1 預付"),
          S("2|1101|1101|庫存現金|0|0|1200|1200|1|NT$|%.0f|廠商|S001|PO1|採購預付:PO1 預付")},
         {QStringLiteral("F240517001"), QString(), QStringLiteral("F240517001"), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        clearVouchers();
        quelt::OrderDepositFamily family(db(), kComp);
        const quelt::TransferOutcome done = transferThrough(family, S(c.choice));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        EXPECT_EQ(done.written, c.written);
        EXPECT_EQ(header(QStringLiteral("F240517001")), c.header);
        EXPECT_EQ(lines(QStringLiteral("F240517001")), c.lines) << shown(lines(QStringLiteral("F240517001")));
        EXPECT_EQ(voucherNumbersOf(QStringLiteral("acct_over"), QStringLiteral("1 = 1"), QStringLiteral("qrowid")),
                  c.numbers);
    }
}

TEST_P(FixedLineVoucherTest, AWrongAccountStopsTheRunBeforeAnythingIsWritten)
{
    storeMovement(S("存款作業"), QStringLiteral("S240517001"), QStringLiteral("B1"), 10000, 10000);
    exec(QStringLiteral("insert into che_dep (comp, dep_no, dep_bank, dep_cur) values (?, 'D1', 'B1', 'NT$')"),
         {kComp});
    storeChequeLine(S("應付票據"), S("兌現"), QStringLiteral("AP1"), QStringLiteral("M2"), QStringLiteral("D1"), 100);
    storeDeposit(S("訂購"), QStringLiteral("O1"), QStringLiteral("C001"), QStringLiteral("NT$"), 1, 500, S("訂金"));
    storeDeposit(S("採購"), QStringLiteral("PO1"), QStringLiteral("S001"), QStringLiteral("NT$"), 1, 500, S("預付"));

    // Each case builds its own family with one account set wrong and names the message that must
    // stop the run.
    const struct {
        const char *message;
        const char *choice;
        std::function<std::unique_ptr<quelt::TransferFamily>()> family;
    } cases[] = {
        {"現金科目錯誤！請重新輸入！", "存款作業",
         [this] {
             auto f = std::make_unique<quelt::BankOperationFamily>(db(), kComp);
             f->setCashAccount(QStringLiteral("1109"));
             return f;
         }},
        // Both note accounts are checked, whichever side is transferred.
        {"應收票據科目錯誤！請重新輸入！", "應付兌現",
         [this] {
             auto f = std::make_unique<quelt::ChequeMovementFamily>(db(), kComp);
             f->setNoteAccounts(QStringLiteral("1149"), QStringLiteral("2141"));
             return f;
         }},
        {"應付票據科目錯誤！請重新輸入！", "應付兌現",
         [this] {
             auto f = std::make_unique<quelt::ChequeMovementFamily>(db(), kComp);
             // An empty payable account is refused just like a wrong one.
             f->setNoteAccounts(QStringLiteral("1141"), QString());
             return f;
         }},
        {"暫收款科目錯誤！請重新輸入！", "採購預付",
         [this] {
             auto f = std::make_unique<quelt::OrderDepositFamily>(db(), kComp);
             // 2259 as 暫收款 is refused even though the run is 採購預付, which books only 暫付款.
             f->setAdvanceAccounts(QStringLiteral("2259"), QStringLiteral("1256"));
             return f;
         }},
        {"暫付款科目錯誤！請重新輸入！", "訂單預收",
         [this] {
             auto f = std::make_unique<quelt::OrderDepositFamily>(db(), kComp);
             // The two-character code 12 is refused as the 暫付款 account.
             f->setAdvanceAccounts(QStringLiteral("2251"), QStringLiteral("12"));
             return f;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Built per case, so a wrong account set in one case never carries into the next.
        const std::unique_ptr<quelt::TransferFamily> family = c.family();
        const quelt::TransferOutcome done = transferThrough(*family, S(c.choice));
        EXPECT_FALSE(done.result.ok());
        EXPECT_EQ(done.message(), S(c.message));
        EXPECT_TRUE(done.written.isEmpty());
        // Since nothing is written, fincm, fincd and every source table's finc_no stay empty,
        // which is also why these cases need no clearVouchers between them.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
        for (const char *table : {"cash_op", "che_det", "acct_over"})
            EXPECT_EQ(
                count(QStringLiteral("select count(*) from %1 where finc_no <> ''").arg(QString::fromLatin1(table))),
                0);
    }
}

// The ledger account of bank account B1 deleted in 會計科目 (which counts no
// bank) before the transfer: the movement is refused naming the account and
// nothing of it is written.
TEST_P(FixedLineVoucherTest, ABanksLedgerAccountGoneFromTheChartIsNeverBooked)
{
    storeMovement(S("存款作業"), QStringLiteral("S240517001"), QStringLiteral("B1"), 10000, 10000);
    // The account is deleted over m_db->connectAgain(), a connection apart from the db() the
    // family uses.
    const quelt::Result deleted = qtest::deleteAccount(*m_db->connectAgain(), kComp, QStringLiteral("1103001"));
    ASSERT_TRUE(deleted) << deleted.message().toStdString();

    quelt::BankOperationFamily family(db(), kComp);
    // Unlike AR9's missing currency, which only skips a row, the missing account fails the whole
    // run, and the message ends with the account code.
    const quelt::TransferOutcome done = transferThrough(family, S("存款作業"));
    EXPECT_FALSE(done.result.ok());
    EXPECT_TRUE(done.message().endsWith(S("拋轉失敗，此筆未拋轉:\n科目 1103001: 無此會計科目，請重新輸入！")))
        << done.message().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op where finc_no <> ''")), 0);
}

// Instantiates each test of this fixture for the engines, both of which the header names.
QUELT_INSTANTIATE_ENGINES(FixedLineVoucherTest);
