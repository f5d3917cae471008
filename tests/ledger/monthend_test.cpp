// A month of the first company's work end to end, on both engines: sales
// and purchases with tax, charges, a discount and payments taken at the
// counter, their returns, a receipt of cash and a post-dated cheque (cashed
// the month after), a deposit into the bank, a repair order with a part and
// its payment, a production receipt and a depreciation run, each
// made through the session or rules its window uses;
// then every family transferred into vouchers by the delivered rules, the
// month posted and the year closed. The books must balance at each step and
// the cash account hold the cash that moved.

#include "assets/depreciationrules.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "documents/documentsession.h"
#include "ledger/bankvouchers.h"
#include "ledger/chequevouchers.h"
#include "ledger/monthlyposting.h"
#include "ledger/repairvouchers.h"
#include "ledger/settlementvouchers.h"
#include "ledger/tradedocumentvouchers.h"
#include "ledger/vouchertransfer.h"
#include "ledger/yearendclosing.h"
#include "platform/db/dataset.h"
#include "receivables/cashbook.h"
#include "receivables/chequerules.h"
#include "receivables/settlementsession.h"
#include "service/repairorder.h"
#include "support/sessiontest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kFirstCompany = QStringLiteral("範例公司");

class MonthEndTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        logInToTrade(kFirstCompany, S("總公司"));
        qtest::Product(QStringLiteral("A001")).name(S("螺絲")).listPrice(600).cost(300).store(db(), kFirstCompany);
        qtest::Party::customer(QStringLiteral("C001")).name(S("甲商")).store(db(), kFirstCompany);
        qtest::Party::supplier(QStringLiteral("S001")).name(S("乙廠")).store(db(), kFirstCompany);
        // A machine in use in the asset register, depreciated 833 a month.
        exec(QStringLiteral("insert into fortune (comp, for_no, for_name, for_state, for_gdata, for_get, for_ydata, "
                            "for_save, for_nc, for_time, time_odata, for_odata, for_br, for_xr, for_acct1, "
                            "for_acct2) values (?, 'M1', ?, ?, '2024/01/05', 130000, 12, 10000, 120000, 144, 144, "
                            "0, 833, 0, '6222', '1442')"),
             {kFirstCompany, S("包裝機"), S("正在使用")});
        // The bank account the deposit goes to, booked on the main bank account.
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_cur, finc_acc) "
                            "values (?, 'B1', ?, 'NT$', '1103001')"),
             {kFirstCompany, S("臺灣銀行")});
    }

    /// A document of the form `formName` dated `date` for `party`: `quantity`
    /// A001 at `price` (list price 600), tax "外加" 5%, `charges` and a cash
    /// payment of `paid` taken on it (a return's refund below 0, as the
    /// payment grid proposes it), saved as its editor saves it.
    QString document(const char *formName, const QString &date, const QString &party, double quantity, double price,
                     double charges, double paid)
    {
        quelt::DocumentSession s(db(), *quelt::findDocKindByName(QString::fromLatin1(formName)));
        EXPECT_TRUE(s.addNew());
        EXPECT_TRUE(s.typeDate(date));
        s.header().fieldByName(QStringLiteral("stock_ip")).setValue(party);
        s.header().fieldByName(QStringLiteral("stock_invtype")).setValue(S("外加"));
        s.header().fieldByName(QStringLiteral("stock_option")).setValue(charges);
        EXPECT_TRUE(s.lines().append());
        quelt::LineValues line = quelt::readLine(s.lines());
        line.item_no = QStringLiteral("A001");
        line.item_name = S("螺絲");
        line.listPrice = 600;
        quelt::typePrice(line, s.lineRules(), QString::number(price));
        quelt::typeQuantity(line, s.lineRules(), QString::number(quantity));
        EXPECT_TRUE(quelt::writeLine(s.lines(), line));
        EXPECT_TRUE(s.lines().post());
        if (paid != 0) {
            EXPECT_TRUE(s.moneyRows().append());
            s.moneyRows().fieldByName(QStringLiteral("acct_retype")).setValue(S("現金"));
            s.moneyRows().fieldByName(QStringLiteral("acct_date")).setValue(date);
            s.moneyRows().fieldByName(QStringLiteral("stock_re")).setValue(paid);
            EXPECT_TRUE(s.moneyRows().post());
        }
        const quelt::DocumentSession::Saved saved = s.save();
        EXPECT_TRUE(saved.result) << saved.result.message().toStdString();
        return saved.number;
    }

    /// A production receipt of `quantity` A001 dated `date`, saved as the
    /// material slip's editor saves it: stock moves, the books do not.
    void productionReceipt(const QString &date, double quantity)
    {
        quelt::DocumentSession s(db(), *quelt::findDocKindByName(QStringLiteral("manuf_3")));
        ASSERT_TRUE(s.addNew());
        ASSERT_TRUE(s.typeDate(date));
        ASSERT_TRUE(s.lines().append());
        quelt::LineValues line = quelt::readLine(s.lines());
        line.item_no = QStringLiteral("A001");
        line.item_name = S("螺絲");
        quelt::typeQuantity(line, s.lineRules(), QString::number(quantity));
        ASSERT_TRUE(quelt::writeLine(s.lines(), line));
        ASSERT_TRUE(s.lines().post());
        const quelt::DocumentSession::Saved saved = s.save();
        ASSERT_TRUE(saved.result) << saved.result.message().toStdString();
    }

    /// A receipt of C001's open amounts: `cash` and a cheque of `cheque`
    /// due on `chequeDue`, allocated and saved as its window does.
    void receipt(const QString &date, double cash, double cheque, const QString &chequeDue)
    {
        quelt::SettlementSession s(db(), S("應收"));
        s.openList();
        ASSERT_TRUE(s.addNew());
        ASSERT_TRUE(s.setDate(date));
        ASSERT_TRUE(s.setParty(QStringLiteral("C001")));
        ASSERT_TRUE(s.load({}));
        s.header().edit();
        s.header().fieldByName(QStringLiteral("acct_cash")).setText(QString::number(cash));
        s.addCheque();
        s.cheques().fieldByName(QStringLiteral("acct_checkno")).setValue(QStringLiteral("AB0001"));
        s.cheques().fieldByName(QStringLiteral("acct_checkdate")).setValue(chequeDue);
        s.cheques().fieldByName(QStringLiteral("acct_checknum")).setText(QString::number(cheque));
        ASSERT_TRUE(s.cheques().post());
        s.totalChequesAndRemittances();
        const quelt::Result allocated = s.allocate();
        ASSERT_TRUE(allocated) << allocated.message().toStdString();
        const quelt::SettlementSession::Saved saved = s.save();
        ASSERT_TRUE(saved.result) << saved.result.message().toStdString();
    }

    /// Cash of `amount` deposited into the bank B1, as the bank window saves it.
    void deposit(const QString &date, double amount)
    {
        namespace cb = quelt::cashbook;
        cb::BankOperation op;
        op.comp = kFirstCompany;
        op.kind = cb::kDeposit;
        op.date = date;
        op.first.bank = QStringLiteral("B1");
        op.first.bankName = S("臺灣銀行");
        op.first.currency = QStringLiteral("NT$");
        op.first.pattern = QStringLiteral("%.0f");
        op.first.rate = 1;
        op.first.amount = amount;
        const quelt::Result saved = cb::saveBankOperation(db(), op, main_user_name, date);
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }

    /// The received cheque `number` taken through a batch of `operation`
    /// from the status `from` on `date` with the bank B1, as the cheque
    /// window posts it.
    void processCheque(const QString &number, const QString &operation, const QString &from, const QString &date)
    {
        namespace ch = quelt::cheque;
        const QVariantList cheque =
            db().rows(QStringLiteral("select ch_no2, ch_amou from che where comp = ? and ch_no = ?"),
                      {kFirstCompany, number})
                .at(0);
        ch::BatchHeader header{kFirstCompany,
                               {},
                               date,
                               ch::kReceivable,
                               QStringLiteral("B1"),
                               S("臺灣銀行"),
                               QString(),
                               QStringLiteral("NT$"),
                               from,
                               operation,
                               date,
                               main_user_name};
        const quelt::Result posted =
            ch::postBatch(db(), header, {{number, cheque.value(0).toString(), cheque.value(1).toDouble()}});
        ASSERT_TRUE(posted.ok()) << posted.message().toStdString();
    }

    /// A repair order of C001 for A001 with one A001 part at `price`, paid
    /// in full at the counter, saved as its window does (dated today).
    void repairOrder(double price)
    {
        quelt::repair::RepairOrder order(db());
        ASSERT_TRUE(order.addNew());
        ASSERT_TRUE(order.typeCustomer(QStringLiteral("C001")));
        ASSERT_TRUE(order.typeProduct(QStringLiteral("A001")));
        (void)order.addPart(QStringLiteral("A001"));
        (void)order.typePartValue("item_q", QStringLiteral("1"));
        (void)order.typePartValue("item_p", QString::number(price));
        order.recomputeTotals();
        order.addPayment(); // proposes the open amount
        order.recomputeTotals();
        const auto saved = order.save();
        ASSERT_TRUE(saved) << saved.message().toStdString();
    }

    /// The month's depreciation run of the machine M1, reviewed and posted
    /// as its window does.
    void depreciate(const QString &date, const QString &month)
    {
        namespace as = quelt::assets;
        const as::Slip slip = as::newSlip(kFirstCompany, date, month, S("月攤提"));
        const auto lines = as::runLines(db(), slip);
        ASSERT_TRUE(lines) << lines.message().toStdString();
        const auto saved = as::saveSlip(db(), slip, *lines, main_user_name, date);
        ASSERT_TRUE(saved) << saved.message().toStdString();
        qdb::Dataset slips(&db()), shownLines(&db());
        ASSERT_TRUE(as::openSlips(slips, kFirstCompany));
        ASSERT_TRUE(slips.locate(QStringLiteral("brlist_no"), {*saved}));
        ASSERT_TRUE(as::openSlipLines(shownLines, kFirstCompany, *saved));
        ASSERT_TRUE(as::writeSlipApproval(db(), kFirstCompany, *saved, main_user_name, date, slips, shownLines).ok());
        const auto voucher = as::postVoucher(db(), kFirstCompany, *saved, main_user_name, date);
        ASSERT_TRUE(voucher) << voucher.message().toStdString();
    }

    /// "傳票轉入" of one choice of a family over a month: every record
    /// transferred and nothing named.
    void transfer(quelt::TransferFamily &family, const QString &choice,
                  const QString &month = QStringLiteral("2024/05"))
    {
        SCOPED_TRACE(choice.toStdString());
        qdb::Dataset list(&db());
        quelt::VoucherTransfer run(db(), family, kFirstCompany);
        ASSERT_TRUE(run.load(list, choice, month + QStringLiteral("/01"), month + QStringLiteral("/31")));
        EXPECT_FALSE(list.isEmpty());
        const quelt::TransferOutcome done = run.run(list, choice, main_user_name);
        EXPECT_EQ(done.message(), S("拋轉完畢!"));
        EXPECT_EQ(int(done.written.size()), list.recordCount());
        list.close();
    }

    double number(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toDouble(); }
};

TEST_P(MonthEndTest, AMonthOfWorkBalancesThroughTransferPostingAndClosing)
{
    // The month's work, each through the session its window uses.
    const QString purchase =
        document("stock_3", QStringLiteral("2024/05/02"), QStringLiteral("S001"), 10, 300, 60, 1000);
    const QString sale = document("stock", QStringLiteral("2024/05/03"), QStringLiteral("C001"), 2, 500, 30, 1080);
    document("stock", QStringLiteral("2024/05/05"), QStringLiteral("C001"), 4, 500, 0, 0);
    document("stock_2", QStringLiteral("2024/05/06"), QStringLiteral("C001"), 1, 500, 0, -525);
    document("stock_4", QStringLiteral("2024/05/07"), QStringLiteral("S001"), 1, 300, 0, -315);
    ASSERT_NO_FATAL_FAILURE(receipt(QStringLiteral("2024/05/10"), 1100, 1000, QStringLiteral("2024/06/15")));
    ASSERT_NO_FATAL_FAILURE(deposit(QStringLiteral("2024/05/12"), 500));
    ASSERT_NO_FATAL_FAILURE(depreciate(QStringLiteral("2024/05/31"), QStringLiteral("2024/05")));
    ASSERT_NO_FATAL_FAILURE(repairOrder(800));
    const double stock = number(
        QStringLiteral("select sum(stock_num) from stock_item where comp = ? and item_no = 'A001'"), {kFirstCompany});
    ASSERT_NO_FATAL_FAILURE(productionReceipt(QStringLiteral("2024/05/20"), 5));
    EXPECT_EQ(number(QStringLiteral("select sum(stock_num) from stock_item where comp = ? and item_no = 'A001'"),
                     {kFirstCompany}),
              stock + 5);
    EXPECT_EQ(number(QStringLiteral("select sum(ser_num) from service_ar where comp = ?"), {kFirstCompany}), 800);
    EXPECT_EQ(
        scalar(QStringLiteral("select stock_total from stock_m where comp = ? and stock_no = ?"), {kFirstCompany, sale})
            .toDouble(),
        1080);
    EXPECT_EQ(scalar(QStringLiteral("select stock_re1 from stock_m where comp = ? and stock_no = ?"),
                     {kFirstCompany, purchase})
                  .toDouble(),
              1000);

    // 傳票轉入 of every family the month touched.
    quelt::TradeDocumentFamily documents(db(), kFirstCompany);
    for (const char *kind : {"銷貨", "進貨", "銷貨退回", "進貨退回"})
        ASSERT_NO_FATAL_FAILURE(transfer(documents, S(kind)));
    quelt::SettlementFamily settlements(db(), kFirstCompany);
    ASSERT_NO_FATAL_FAILURE(transfer(settlements, S("應收")));
    quelt::BankOperationFamily bank(db(), kFirstCompany);
    ASSERT_NO_FATAL_FAILURE(transfer(bank, S("存款作業")));
    quelt::RepairFamily repairs(db(), kFirstCompany, quelt::RepairFamily::Kind::Charges);
    ASSERT_NO_FATAL_FAILURE(transfer(repairs, S("維修費用")));
    quelt::RepairFamily repairPayments(db(), kFirstCompany, quelt::RepairFamily::Kind::Payments);
    ASSERT_NO_FATAL_FAILURE(transfer(repairPayments, S("維修收款")));

    // Every voucher balances, and no amount is stored without a value.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincd where comp = ? and (find_dec is null or "
                                   "find_tdec is null or find_cre is null or find_tcre is null)"),
                    {kFirstCompany}),
              0);
    EXPECT_EQ(column(QStringLiteral("select find_no from fincd where comp = ? group by find_no "
                                    "having abs(sum(find_tdec) - sum(find_tcre)) > 0.005"),
                     {kFirstCompany}),
              QStringList());
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from fincm where comp = ? and finm_deb <> finm_cre"), {kFirstCompany}),
        0);

    // 財務過帳: the trial balance of the month balances, the cash account
    // holds the cash that moved: taken at the counter for the sale (1080),
    // paid for the purchase (-1000), paid back on the sales return (-525),
    // taken back on the purchase return (315), the receipt's cash (1100),
    // less the deposit (-500), and the repair paid at the counter (800).
    const quelt::Result posted = quelt::postMonth(db(), kFirstCompany, QStringLiteral("2024/05"));
    ASSERT_TRUE(posted.ok()) << posted.message().toStdString();
    const QVariantList month{kFirstCompany, QStringLiteral("2024/05")};
    EXPECT_EQ(count(QStringLiteral("select count(*) from finpos where comp = ? and finp_dat = ? and "
                                   "(finp_dec is null or finp_cre is null)"),
                    month),
              0);
    const double debits =
        number(QStringLiteral("select sum(finp_dec) from finpos where comp = ? and finp_dat = ?"), month);
    const double credits =
        number(QStringLiteral("select sum(finp_cre) from finpos where comp = ? and finp_dat = ?"), month);
    EXPECT_GT(debits, 0);
    EXPECT_NEAR(debits, credits, 0.005);
    EXPECT_NEAR(number(QStringLiteral("select sum(finp_dec - finp_cre) from finpos where comp = ? and finp_dat = ? "
                                      "and finp_acc = '1101'"),
                       month),
                1080 - 1000 - 525 + 315 + 1100 - 500 + 800, 0.005);
    EXPECT_NEAR(number(QStringLiteral("select sum(finp_dec - finp_cre) from finpos where comp = ? and finp_dat = ? "
                                      "and finp_acc = '6222'"),
                       month),
                833, 0.005);
    // The receivable keeps only what is still open; the notes receivable the cheque.
    EXPECT_NEAR(number(QStringLiteral("select sum(finp_dec - finp_cre) from finpos where comp = ? and finp_dat = ? "
                                      "and finp_acc = '1141'"),
                       month),
                1000, 0.005);

    // June: the post-dated cheque collected and cashed into the bank, its
    // movement transferred and the month posted; the notes receivable are
    // back at zero and the bank holds the deposit and the cheque.
    ASSERT_NO_FATAL_FAILURE(
        processCheque(QStringLiteral("AB0001"), S("託收"), S("未處理"), QStringLiteral("2024/06/10")));
    ASSERT_NO_FATAL_FAILURE(
        processCheque(QStringLiteral("AB0001"), S("兌現"), S("託收"), QStringLiteral("2024/06/15")));
    quelt::ChequeMovementFamily cheques(db(), kFirstCompany);
    ASSERT_NO_FATAL_FAILURE(transfer(cheques, S("應收兌現"), QStringLiteral("2024/06")));
    const quelt::Result june = quelt::postMonth(db(), kFirstCompany, QStringLiteral("2024/06"));
    ASSERT_TRUE(june.ok()) << june.message().toStdString();
    const QString both = QStringLiteral("select sum(finp_dec - finp_cre) from finpos where comp = ? and finp_dat in "
                                        "('2024/05', '2024/06') and finp_acc = ?");
    EXPECT_NEAR(number(both, {kFirstCompany, QStringLiteral("1141")}), 0, 0.005);
    EXPECT_NEAR(number(both, {kFirstCompany, QStringLiteral("1103001")}), 500 + 1000, 0.005);
    EXPECT_NEAR(number(QStringLiteral("select sum(finp_dec) - sum(finp_cre) from finpos where comp = ? and "
                                      "finp_dat = '2024/06'"),
                       {kFirstCompany}),
                0, 0.005);

    // 財務結轉 of the year: revenue and expenses at zero after the closing
    // period, the result in 3211, and the closing voucher saved.
    const auto lines = quelt::buildClosingLines(db(), kFirstCompany, 2024);
    ASSERT_TRUE(lines) << lines.message().toStdString();
    quelt::Voucher closing = quelt::newClosingVoucher(kFirstCompany, 2024, main_user_name);
    closing.lines = *lines;
    closing.enteredOn = QStringLiteral("2024/12/31");
    const quelt::Result saved = quelt::saveClosing(db(), closing);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from fincm where comp = ? and finm_no = 'F249999999'"), {kFirstCompany}),
        1);
    EXPECT_EQ(column(QStringLiteral("select finp_acc from finpos where comp = ? and finp_acc >= '4000000' and "
                                    "finp_dat >= '2024/01' and finp_dat <= '2024/13' group by finp_acc "
                                    "having abs(sum(finp_dec - finp_cre)) > 0.005"),
                     {kFirstCompany}),
              QStringList());
    EXPECT_GT(count(QStringLiteral("select count(*) from finpos where comp = ? and finp_dat = '2024/13' and "
                                   "finp_acc >= '4000000'"),
                    {kFirstCompany}),
              0);
    const double result = number(QStringLiteral("select sum(finp_cre - finp_dec) from finpos where comp = ? and "
                                                "finp_dat = '2024/13' and finp_acc = '3211'"),
                                 {kFirstCompany});
    EXPECT_NE(result, 0);
    const double year = number(QStringLiteral("select sum(finp_dec - finp_cre) from finpos where comp = ? and "
                                              "finp_dat >= '2024/01' and finp_dat <= '2024/13'"),
                               {kFirstCompany});
    EXPECT_NEAR(year, 0, 0.005);
}

QUELT_INSTANTIATE_ENGINES(MonthEndTest);

} // namespace
