// Settlements turned into vouchers with their petty cash, cheques and bank
// movements, on both engines.

#include "accountdelete.h"
#include "transferfixture.h"

#include "common/globals.h"
#include "ledger/settlementvouchers.h"
#include "support/twoclerks.h"

namespace {

// Same UTF-8 conversion as in the repair tests, so the Chinese expectations compare as written.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The amounts of one settlement, in aggregate order. So {2000, 3000, 1200, 100, 50, 30} means cash
// 2000, cheque 3000, remittance 1200, discount 100, over-paid 50 and taken-up 30. The rate is kept
// as text, exactly as stored, so tests can tell the stored rate apart from the rounded one.
struct Payment {
    double cash = 0;
    double cheque = 0; ///< one cheque "AB001" when not 0
    double remittance = 0;
    double discount = 0, overPaid = 0, takenUp = 0;
    QString currency = QStringLiteral("NT$");
    QString rate = QStringLiteral("1");
};

} // namespace

// Adds the company's two bank accounts to the first company's setup, so settlements can be
// transferred for either side (應收 receipts, 應付 payments).
class SettlementVoucherTest : public TransferTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        copyFirstCompanySetup();
        // The company's bank accounts: B1, which the remittances go through,
        // and B2, on which the payments' cheques are drawn. A received
        // cheque's bank (004) is its drawer's, of the bank directory.
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, finc_acc) "
                            "values (?, 'B1', '臺灣銀行', '001-23', '1103001')"),
             {kComp});
        // B2 has no ledger account (finc_acc), so it only ever appears as the bank a payment's
        // cheque is drawn on.
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc) "
                            "values (?, 'B2', '臺灣銀行', '123-456')"),
             {kComp});
    }

    /// A settlement of `side` numbered `number` of C001 or S001 on 2024/05/17,
    /// its cheque drawn on `chequeBank` (by default a receipt's on its
    /// drawer's bank 004, a payment's on bank account B2) and its remittance
    /// through `remittanceBank` (bank account B1, ledger account 1103001).
    void storeSettlement(const QString &side, const QString &number, const Payment &p, QString chequeBank = {},
                         const QString &remittanceBank = QStringLiteral("B1"))
    {
        // The side picks the counterparty (supplier S001 or customer C001) and the default cheque
        // bank: the company's own B2 for a payment, the drawer's bank 004 for a receipt.
        const bool payable = side == S("應付");
        if (chequeBank.isEmpty())
            chequeBank = payable ? QStringLiteral("B2") : QStringLiteral("004");
        // The settled amount. With the full Payment above it is 2000 + 3000 + 1200 + 100 + 30 − 50
        // = 6280, the receivable or payable line seen in the tests.
        const double money = p.cash + p.cheque + p.remittance + p.discount + p.takenUp - p.overPaid;
        qtest::Row header;
        // These values pair with columns by index, so the two lists must keep the same length and
        // order. QList::value returns an empty QVariant for any index past the end.
        const QVariantList values{kComp,
                                  side,
                                  number,
                                  QStringLiteral("2024/05/17"),
                                  payable ? QStringLiteral("S001") : QStringLiteral("C001"),
                                  payable ? S("乙廠股份有限公司") : S("甲商股份有限公司"),
                                  payable ? S("乙廠") : S("甲商"),
                                  p.currency,
                                  p.rate,
                                  p.cash,
                                  p.cheque,
                                  p.remittance,
                                  p.discount,
                                  p.overPaid,
                                  p.takenUp,
                                  money};
        const char *columns[] = {"comp",       "acct_type",  "acct_no",     "acct_date", "acct_ip",       "acct_name",
                                 "acct_sname", "acct_cuery", "acct_cuery1", "acct_cash", "acct_checknum", "acct_bank",
                                 "acct_other", "acct_over",  "acct_tover",  "acct_money"};
        for (std::size_t i = 0; i < std::size(columns); ++i)
            header.set(QString::fromLatin1(columns[i]), values.value(int(i)));
        ASSERT_TRUE(header.insert(db(), QStringLiteral("acct_m")));
        // At most one cheque per call, always numbered AB001 and due 2024/06/30. A test that needs
        // a second cheque inserts it itself.
        if (p.cheque != 0)
            exec(QStringLiteral("insert into acct_check (comp, acct_no, acct_type, acct_checkno, acct_checknum, "
                                "acct_checkdate, ch_nbid, ch_nbname, ch_nbacc) values (?, ?, ?, 'AB001', ?, "
                                "'2024/06/30', ?, '臺灣銀行', '123-456')"),
                 {kComp, number, side, p.cheque, chequeBank});
        // The remittance row always names ledger account 1103001. A test that wants another
        // account updates it afterwards.
        if (p.remittance != 0)
            exec(QStringLiteral("insert into acct_bank (comp, acct_no, acct_type, acct_bankno, acct_banknum, "
                                "acct_acctno) values (?, ?, ?, ?, ?, '1103001')"),
                 {kComp, number, side, remittanceBank, p.remittance});
    }

    // The side text doubles as the selection, so only that side's settlements are transferred.
    quelt::TransferOutcome transferSide(const QString &side)
    {
        quelt::SettlementFamily family(db(), kComp);
        return transferThrough(family, side);
    }

    // Voucher lines in find_sn order. The fields are in the order the expected strings list them,
    // ending with the line's description (find_pre).
    QStringList lines(const QString &number)
    {
        return rowsText(QStringLiteral("select find_sn, find_acc, find_name, find_dec, find_tdec, find_cre, "
                                       "find_tcre, find_num, find_obj1, find_obj, find_orgn, find_pre from fincd "
                                       "where comp = ? and find_no = ? order by find_sn"),
                        {kComp, number});
    }

    // Petty-cash rows. They show whether cash was written and with which sign.
    QStringList pettyCash()
    {
        return rowsText(QStringLiteral("select cash_no, cash_date, cash_type, cash_money, cash_lamou, cash_memo, "
                                       "cash_item from cash where comp = ? order by cash_no"),
                        {kComp});
    }

    // The cheque register, in ch_no2 order. ch_no2 is the register's own number and ch_no is the
    // cheque number.
    QStringList cheques()
    {
        return rowsText(QStringLiteral("select ch_no2, ch_no, ch_qu, ch_dat1, ch_dat2, ch_dat3, ch_dat4, ch_ip, "
                                       "ch_att, ch_cur, ch_amou, ch_nbid, ch_nbname, ch_nbacc, ch_stat, ch_type, "
                                       "ch_user, ch_usertime from che where comp = ? order by ch_no2"),
                        {kComp});
    }

    // Cheque registrations, one row per registered cheque.
    QStringList registrations()
    {
        return rowsText(QStringLiteral("select det_chno, det_chno2, det_depno, det_chamou, det_sn, det_stat2, "
                                       "det_type, det_pro, det_dat from che_det where comp = ? order by det_depno"),
                        {kComp});
    }

    // Bank movements, with the amount both in the currency and in local money (cop_lamou).
    QStringList remittanceRows()
    {
        return rowsText(QStringLiteral("select cop_type, cop_no, cop_bid, cop_dat, cop_dat2, cop_user, cop_amou, "
                                       "cop_lamou, cop_cur, cop_num, cop_for from cash_op where comp = ? "
                                       "order by cop_no"),
                        {kComp});
    }
};

TEST_P(SettlementVoucherTest, AReceiptAndAPaymentWithEveryKindOfMoney)
{
    // Every kind of money at once. Receipt debits are 100 + 2000 + 30 + 3000 + 1200 = 6330 and
    // credits are 6280 + 50 = 6330, so the voucher balances. A payment mirrors every debit and
    // credit.
    const Payment every{2000, 3000, 1200, 100, 50, 30};
    const QString user = main_user_name;
    const struct Case {
        const char *side;
        const char *number;
        QStringList lines;
        QString cash, cheque, registration, remittance;
    } cases[] = {
        {"應收",
         "R1",
         {S("1|4181|銷貨折讓|100|100|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳 R1 轉入"),
          S("2|1142|應收帳款|0|0|6280|6280|1|客戶|C001|R1|2024/05/17 應收沖帳 R1 轉入"),
          S("3|1101|庫存現金|2000|2000|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳 R1 轉入"),
          S("4|2251|暫收款|30|30|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳 R1 轉入"),
          S("5|2251|暫收款|0|0|50|50|1|客戶|C001|R1|2024/05/17 應收沖帳 R1 轉入"),
          S("6|1141|應收票據|3000|3000|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳  票據: AB001"),
          S("7|1103001|銀行存款-總行|1200|1200|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳  匯款銀行: B1")},
         S("R1|2024/05/17|貨款|2000|2000|應收貨款:甲商|應收貨款:甲商  日期:2024/05/17"),
         S("F2405170016|AB001|自支票|2024/05/17|2024/06/30|2024/05/17|2024/06/30|C001|甲商股份有限公司|NT$|3000|004|"
           "臺灣銀行|123-456|未處理|應收票據|")
             + user + QStringLiteral("|2024/05/17"),
         S("AB001|F2405170016|F2405170016|3000|1|未處理|應收票據|票據登錄|2024/05/17"),
         S("匯款|F2405170017|B1|2024/05/17|2024/05/17|") + user + S("|1200|1200|NT$|1|%.0f")},
        {"應付",
         "P1",
         {S("1|5123|進貨退出|0|0|100|100|1|廠商|S001|P1|2024/05/17 應付沖帳 P1 轉入"),
          S("2|2144|應付帳款|6280|6280|0|0|1|廠商|S001|P1|2024/05/17 應付沖帳 P1 轉入"),
          S("3|1101|庫存現金|0|0|2000|2000|1|廠商|S001|P1|2024/05/17 應付沖帳 P1 轉入"),
          S("4|1256|暫付款|0|0|30|30|1|廠商|S001|P1|2024/05/17 應付沖帳 P1 轉入"),
          S("5|1256|暫付款|50|50|0|0|1|廠商|S001|P1|2024/05/17 應付沖帳 P1 轉入"),
          S("6|2141|應付票據|0|0|3000|3000|1|廠商|S001|P1|2024/05/17 應付沖帳  票據: AB001"),
          S("7|1103001|銀行存款-總行|0|0|1200|1200|1|廠商|S001|P1|2024/05/17 應付沖帳  匯款銀行: B1")},
         S("P1|2024/05/17|貨款|2000|-2000|應付貨款:乙廠|應付貨款:乙廠  日期:2024/05/17"),
         S("F2405170016|AB001|自支票|2024/05/17|2024/06/30|2024/05/17|2024/06/30|S001|乙廠股份有限公司|NT$|3000|B2|"
           "臺灣銀行|123-456|未處理|應付票據|")
             + user + QStringLiteral("|2024/05/17"),
         S("AB001|F2405170016|F2405170016|3000|1|未處理|應付票據|票據登錄|2024/05/17"),
         S("匯款|F2405170017|B1|2024/05/17|2024/05/17|") + user + S("|1200|-1200|NT$|1|%.0f")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        // Empties every table the transfer reads or writes. This keeps the first side's rows out
        // of the second case and restarts the day's numbering at F240517001.
        for (const char *table :
             {"acct_m", "acct_check", "acct_bank", "fincm", "fincd", "cash", "che", "che_det", "cash_op"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        storeSettlement(S(c.side), QString::fromLatin1(c.number), every);
        const quelt::TransferOutcome done = transferSide(S(c.side));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        EXPECT_EQ(done.written, QStringList{QStringLiteral("F240517001")});
        EXPECT_EQ(done.message(), S("拋轉完畢!"));
        EXPECT_EQ(lines(QStringLiteral("F240517001")), c.lines) << shown(lines(QStringLiteral("F240517001")));
        // The header carries the debit total and debit line count, then the credit total and
        // credit line count. A receipt has 5 debit and 2 credit lines, a payment the reverse.
        EXPECT_EQ(voucherHeader(QStringLiteral("F240517001")),
                  S("2024/05/17|轉帳傳票|NT$|1|%.0f|2024/05/17 ") + S(c.side) + S("沖帳 ") + S(c.number)
                      + S(" 轉入|6330|") + (c.side == std::string("應收") ? S("5|6330|2") : S("2|6330|5")) + S("|")
                      + user + S("|2024/05/17"));
        // Local money is signed by side. Petty cash and the remittance carry 2000 and 1200 for a
        // receipt, −2000 and −1200 for a payment.
        EXPECT_EQ(pettyCash(), QStringList{c.cash});
        EXPECT_EQ(cheques(), QStringList{c.cheque});
        EXPECT_EQ(registrations(), QStringList{c.registration});
        EXPECT_EQ(remittanceRows(), QStringList{c.remittance});
        // Only the settlement itself has a non-empty acct_no, and it now holds the voucher number.
        EXPECT_EQ(
            voucherNumbersOf(QStringLiteral("acct_m"), QStringLiteral("acct_no <> ''"), QStringLiteral("acct_no")),
            QStringList{QStringLiteral("F240517001")});
    }
}

// After a first transfer, clearing R1 and transferring again must leave exactly one set of cheques
// and one bank movement.
TEST_P(SettlementVoucherTest, ClearingAndTransferringAgainDoublesNeitherBankMovementsNorCheques)
{
    storeSettlement(S("應收"), QStringLiteral("R1"), {2000, 3000, 1200});
    ASSERT_TRUE(transferSide(S("應收")).result.ok());
    const QStringList cash = pettyCash();
    const QStringList registered = cheques();

    quelt::SettlementFamily family(db(), kComp);
    // Clearing empties R1's voucher number and deletes its bank movement. Petty cash, the cheque
    // register and the old voucher header F240517001 all stay.
    clearThrough(family, "acct_no", QStringLiteral("R1"));
    EXPECT_EQ(voucherNumbersOf(QStringLiteral("acct_m"), QStringLiteral("acct_no = 'R1'"), QStringLiteral("acct_no")),
              QStringList{QString()});
    // The bank movement goes with the number; petty cash and cheques stay.
    EXPECT_TRUE(remittanceRows().isEmpty());
    EXPECT_EQ(pettyCash(), cash);
    EXPECT_EQ(cheques(), registered);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm where finm_no = 'F240517001'")), 1);

    const quelt::TransferOutcome again = transferSide(S("應收"));
    EXPECT_EQ(again.written, QStringList{QStringLiteral("F240517002")});
    EXPECT_EQ(column(QStringLiteral("select cop_no from cash_op where comp = ?"), {kComp}),
              QStringList{QStringLiteral("F2405170024")});
    EXPECT_EQ(pettyCash(), cash);
    EXPECT_EQ(cheques(), registered);
    // The cheque is already registered, so it is not registered again. There is still one che_det
    // row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 1);
    // The new voucher has its cheque line all the same.
    EXPECT_EQ(lines(QStringLiteral("F240517002")).value(2),
              S("3|1141|應收票據|3000|3000|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳  票據: AB001"));
}

TEST_P(SettlementVoucherTest, WhatIsWrittenBesideTheVoucherDependsOnThePayment)
{
    // Without cash no petty-cash row; a cheque of the register gets its line
    // but no second registration; a remittance to an account not in the
    // chart gets no line but its bank movement.
    exec(QStringLiteral("insert into che (comp, ch_no2, ch_no, ch_type, ch_stat) "
                        "values (?, 'OLD1', 'AB001', '應收票據', '託收')"),
         {kComp});
    storeSettlement(S("應收"), QStringLiteral("R1"), {0, 3000, 1200});
    // 1109 is not in the chart, so the remittance gets no line. Credit 3000 + 1200 = 4200 against
    // debit 3000 leaves the voucher unbalanced, and it is reported as such.
    exec(QStringLiteral("update acct_bank set acct_acctno = '1109'"));
    const quelt::TransferOutcome done = transferSide(S("應收"));
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.unbalanced, QStringList{QStringLiteral("F240517001")});
    EXPECT_TRUE(pettyCash().isEmpty());
    EXPECT_EQ(column(QStringLiteral("select ch_no2 || ch_stat from che where comp = ?"), {kComp}),
              QStringList{S("OLD1託收")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 0);
    EXPECT_EQ(lines(QStringLiteral("F240517001")),
              (QStringList{S("1|1142|應收帳款|0|0|4200|4200|1|客戶|C001|R1|2024/05/17 應收沖帳 R1 轉入"),
                           S("2|1141|應收票據|3000|3000|0|0|1|客戶|C001|R1|2024/05/17 應收沖帳  票據: AB001")}))
        << shown(lines(QStringLiteral("F240517001")));
    // The bank movement is still written, numbered after the voucher's two lines (sequence 3).
    EXPECT_EQ(column(QStringLiteral("select cop_no from cash_op where comp = ?"), {kComp}),
              QStringList{QStringLiteral("F2405170013")});
}

TEST_P(SettlementVoucherTest, AForeignCurrencyTakesTheRateTextAndAnUnknownOneIsSkippedAndNamed)
{
    // Cash 100.5 and remittance 20 in US$, at rate text 30.456.
    Payment foreign{100.5, 0, 20};
    foreign.currency = QStringLiteral("US$");
    foreign.rate = QStringLiteral("30.456");
    Payment unknown{100};
    unknown.currency = QStringLiteral("JP¥");
    // R1 is stored first, in the unknown JP¥. It is skipped and named, so R2 takes F240517001.
    storeSettlement(S("應收"), QStringLiteral("R1"), unknown);
    storeSettlement(S("應收"), QStringLiteral("R2"), foreign);

    const quelt::TransferOutcome done = transferSide(S("應收"));
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    EXPECT_EQ(done.written, QStringList{QStringLiteral("F240517001")});
    EXPECT_EQ(done.message(), S("拋轉完畢!\n應收 R1: 幣別「JP¥」不存在，此筆未拋轉"));
    EXPECT_EQ(voucherNumbersOf(QStringLiteral("acct_m"), QStringLiteral("1 = 1"), QStringLiteral("acct_no")),
              (QStringList{QString(), QStringLiteral("F240517001")}));
    EXPECT_EQ(column(QStringLiteral("select cash_no from cash where comp = ?"), {kComp}),
              QStringList{QStringLiteral("R2")});
    // Lines at the rate text 30.46; the header keeps the stored rate; petty
    // cash in whole local money at the stored rate.
    EXPECT_EQ(voucherLines(QStringLiteral("F240517001")),
              (QStringList{S("1142|應收帳款|0|0|120.5|3670.43|30.46|US$|客戶|C001|R2"),
                           S("1101|庫存現金|100.5|3061.23|0|0|30.46|US$|客戶|C001|R2"),
                           S("1103001|銀行存款-總行|20|609.2|0|0|30.46|US$|客戶|C001|R2")}))
        << shown(voucherLines(QStringLiteral("F240517001")));
    // The header keeps the stored 30.456, with two-decimal formatting.
    EXPECT_EQ(rowsText(QStringLiteral("select finm_num, finm_for from fincm"), {}), QStringList{S("30.456|%.2f")});
    // Petty cash is in whole local money: 100.5 × 30.456 = 3060.828, which rounds to 3061.
    EXPECT_EQ(rowsText(QStringLiteral("select cash_money, cash_lamou from cash"), {}), QStringList{S("3061|3061")});
    // The bank movement keeps the 20 in the currency and takes the rounded rate, 30.46.
    EXPECT_EQ(rowsText(QStringLiteral("select cop_amou, cop_lamou, cop_cur, cop_num, cop_for from cash_op"), {}),
              QStringList{S("20|20|US$|30.46|%.2f")});
}

TEST_P(SettlementVoucherTest, ACheckNumberTwiceOnASettlementIsRegisteredOnce)
{
    storeSettlement(S("應收"), QStringLiteral("R1"), {0, 3000});
    // A second cheque with the same number AB001, for 500 on B1, on the same settlement.
    exec(QStringLiteral("insert into acct_check (comp, acct_no, acct_type, acct_checkno, acct_checknum, "
                        "acct_checkdate, ch_nbid) values (?, 'R1', '應收', 'AB001', 500, '2024/07/31', 'B1')"),
         {kComp});
    const quelt::TransferOutcome done = transferSide(S("應收"));
    ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
    // Both cheques have their lines; the register has the number once, as
    // the first of them.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where find_pre like '%AB001'")), 2);
    EXPECT_EQ(rowsText(QStringLiteral("select ch_no2, ch_amou, ch_nbid from che"), {}),
              QStringList{S("F2405170012|3000|004")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 1);
}

// A received cheque's bank is its drawer's and is written as given; a
// remittance or a payment's cheque on a bank that is no bank account of the
// company names the settlement and the bank, writes nothing of it, and the
// run goes on with the next settlement.
TEST_P(SettlementVoucherTest, ABankThatIsNoBankAccountOfTheCompanyNamesTheSettlement)
{
    // Each case stores R1 with the case's banks. An empty skipped text means R1 is expected to
    // transfer.
    const struct {
        const char *name;
        const char *side;
        Payment payment;
        const char *chequeBank, *remittanceBank;
        const char *skipped; // empty: transferred
    } cases[] = {
        {"a receipt's cheque on its drawer's bank", "應收", {2000, 3000}, "004", "B1", ""},
        {"a receipt's remittance through a bank never stored",
         "應收",
         {2000, 0, 1000},
         "",
         "X9",
         "應收 R1: 匯款銀行 X9: 無此銀行！請重新輸入銀行！"},
        {"a payment's remittance through a bank never stored",
         "應付",
         {2000, 0, 1000},
         "",
         "X9",
         "應付 R1: 匯款銀行 X9: 無此銀行！請重新輸入銀行！"},
        {"a payment's cheque on its payee's bank",
         "應付",
         {2000, 3000},
         "004",
         "B1",
         "應付 R1: 票據 AB001 的銀行 004: 無此銀行！請重新輸入銀行！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table :
             {"acct_m", "acct_check", "acct_bank", "fincm", "fincd", "cash", "che", "che_det", "cash_op"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        storeSettlement(S(c.side), QStringLiteral("R1"), c.payment, S(c.chequeBank), S(c.remittanceBank));
        // R2 is a plain 500 remittance through B1. It shows the run goes on after R1 is skipped.
        storeSettlement(S(c.side), QStringLiteral("R2"), {0, 0, 500});

        const quelt::TransferOutcome done = transferSide(S(c.side));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        // The first character of the text is tested, so an empty text means "transferred".
        const bool skipped = *c.skipped != 0;
        EXPECT_EQ(done.message(), skipped ? S("拋轉完畢!\n") + S(c.skipped) : S("拋轉完畢!"));
        // A skipped R1 leaves only R2's voucher, which then takes F240517001.
        EXPECT_EQ(done.written.size(), skipped ? 1 : 2);
        EXPECT_EQ(voucherNumbersOf(QStringLiteral("acct_m"), QStringLiteral("1 = 1"), QStringLiteral("acct_no")),
                  skipped ? QStringList({QString(), QStringLiteral("F240517001")})
                          : QStringList({QStringLiteral("F240517001"), QStringLiteral("F240517002")}));
        // Only R1 has cash (2000). Its petty-cash row exists only when R1 is transferred.
        EXPECT_EQ(column(QStringLiteral("select cash_no from cash where comp = ?"), {kComp}),
                  skipped ? QStringList() : QStringList{QStringLiteral("R1")});
        // A receipt's cheque keeps its drawer's bank 004 as given. The other cases have no cheque
        // or were skipped.
        EXPECT_EQ(column(QStringLiteral("select ch_nbid from che where comp = ?"), {kComp}),
                  skipped || c.payment.cheque == 0 ? QStringList() : QStringList{S(c.chequeBank)});
        // The next settlement's bank movement alone, on the stored account.
        EXPECT_EQ(column(QStringLiteral("select cop_bid from cash_op where comp = ? order by cop_no"), {kComp}),
                  QStringList{QStringLiteral("B1")});
    }
}

// The remittance's ledger account deleted in 會計科目 and not yet committed
// while the transfer reads the settlement and writes its voucher: the
// transfer waits for the delete, then refuses the line naming the account.
TEST_P(SettlementVoucherTest, ARemittanceLineOnAnAccountDeletedWhileTheTransferWritesIsRefused)
{
    // The concurrent delete needs two connections writing at the same time, which the skip message
    // rules out on SQLite.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP()
            << "on SQLite the transfer's transaction holds the file's write lock, so no clerk decides during it";
    storeSettlement(S("應收"), QStringLiteral("R1"), {0, 0, 1200});
    quelt::TransferOutcome done;
    // The first callable runs on the other connection, which deletes account 1103001. The transfer
    // runs while that connection holds its writes.
    qtest::whileAnotherHoldsWrites(
        *m_db,
        [](qdb::Connection &other) {
            const quelt::Result deleted = qtest::deleteAccount(other, kComp, QStringLiteral("1103001"));
            EXPECT_TRUE(deleted) << deleted.message().toStdString();
        },
        [&] { done = transferSide(S("應收")); });
    // The transfer fails and names both R1 and the account. No voucher header, voucher line or
    // bank movement is left behind.
    EXPECT_FALSE(done.result.ok());
    EXPECT_EQ(done.message(), S("應收 R1 拋轉失敗，此筆未拋轉:\n科目 1103001: 無此會計科目，請重新輸入！"));
    for (const char *table : {"fincm", "fincd", "cash_op"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))), 0) << table;
    // The delete did commit: account 1103001 is gone from acct.
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = '1103001'"), {kComp}), 0);
}

// Runs every test of this fixture once for each database engine.
QUELT_INSTANTIATE_ENGINES(SettlementVoucherTest);
