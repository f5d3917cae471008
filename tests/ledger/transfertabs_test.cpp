// The tabs of the voucher transfer window beyond trade documents, driven
// offscreen on both engines.

#include "transferfixture.h"

#include "common/globals.h"
#include "ledger/settlementvouchers.h"
#include "ledger/vouchertransferwindow.h"
#include "receivables/bankaccountwindow.h"
#include "receivables/bankrules.h"
#include "support/secondclerk.h"
#include "support/twoclerks.h"

#include <QMessageBox>

namespace {

// Decodes a UTF-8 literal into a QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Every test here starts with the first company's chart and rules copied into kComp, plus bank
// account B1 whose ledger account is 1103001.
class TransferTabsTest : public TransferTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
        copyFirstCompanySetup();
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, finc_acc) values (?, 'B1', '臺灣銀行', "
                            "'1103001')"),
             {kComp});
    }

    // Stores a receivable settlement of C001 in NT$ at rate 1, whose total is cash plus
    // remittance. For example, (R1, 0, 1200) gives 1200 by remittance with an acct_bank row on B1,
    // while (R1, 100, 0) is cash only and stores no bank row.
    void storeSettlement(const QString &number, double cash, double remittance)
    {
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date, acct_ip, acct_sname, acct_cuery, "
                            "acct_cuery1, acct_cash, acct_bank, acct_money) "
                            "values (?, '應收', ?, '2024/05/17', 'C001', '甲商', 'NT$', '1', ?, ?, ?)"),
             {kComp, number, cash, remittance, cash + remittance});
        if (remittance != 0)
            exec(QStringLiteral("insert into acct_bank (comp, acct_no, acct_type, acct_bankno, acct_banknum, "
                                "acct_acctno) values (?, ?, '應收', 'B1', ?, '1103001')"),
                 {kComp, number, remittance});
    }

    /// Nothing of the settlements, vouchers and cashier stored but bank
    /// account B1 and settlement R1 on it (storeSettlementOnB1()).
    void startOverWithSettlementOnB1(bool remittance)
    {
        // The deletes carry no company filter, so every company's rows in these tables go, bank
        // included. B1 is then stored again.
        for (const char *table :
             {"acct_m", "acct_check", "acct_bank", "fincm", "fincd", "cash", "cash_op", "che", "che_det", "bank"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, finc_acc) values (?, 'B1', '臺灣銀行', "
                            "'1103001')"),
             {kComp});
        storeSettlementOnB1(remittance);
    }

    /// Settlement R1 of 1200 on bank account B1: a receipt of C001 by
    /// remittance through it, or a payment to S001 by a cheque drawn on it.
    void storeSettlementOnB1(bool remittance)
    {
        // The remittance case returns early. Otherwise R1 is a payable paid by cheque AB001 for
        // 1200, due 2024/06/30 and drawn on B1.
        if (remittance) {
            storeSettlement(QStringLiteral("R1"), 0, 1200);
            return;
        }
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date, acct_ip, acct_sname, acct_cuery, "
                            "acct_cuery1, acct_checknum, acct_money) "
                            "values (?, '應付', 'R1', '2024/05/17', 'S001', '乙廠', 'NT$', '1', 1200, 1200)"),
             {kComp});
        exec(QStringLiteral("insert into acct_check (comp, acct_no, acct_type, acct_checkno, acct_checknum, "
                            "acct_checkdate, ch_nbid, ch_nbname) "
                            "values (?, 'R1', '應付', 'AB001', 1200, '2024/06/30', 'B1', '臺灣銀行')"),
             {kComp});
    }

    /// The rows of the cashier tables that name bank account B1.
    int rowsOnB1()
    {
        // Counts the movements naming B1 and the cheques naming it on either bank column.
        return count(QStringLiteral("select count(*) from cash_op where cop_bid = 'B1'"))
               + count(QStringLiteral("select count(*) from che where ch_nbid = 'B1' or ch_cbid = 'B1'"));
    }

    /// Chooses `choice` on the tab, loads and transfers.
    void loadAndTransfer(TransferTab *tab, const QString &choice)
    {
        tab->kindBox()->setCurrentText(choice);
        tab->loadButton()->click();
        // The fatal assertion stops the calling test when the load left nothing to transfer.
        ASSERT_TRUE(tab->transferButton()->isEnabled());
        tab->transferButton()->click();
    }
};

TEST_P(TransferTabsTest, TheTabsTheirChoicesAndAccounts)
{
    VoucherTransferWindow w;
    const struct {
        VoucherTransferWindow::Tab tab;
        const char *caption;
        QStringList choices;
    } cases[] = {
        {VoucherTransferWindow::Documents,
         "庫存單據",
         {S("銷貨"), S("進貨"), S("銷貨退回"), S("進貨退回"), S("庫存盤點")}},
        {VoucherTransferWindow::Settlements, "帳款單據", {S("應收"), S("應付")}},
        {VoucherTransferWindow::Repairs, "維修帳款", {S("維修費用"), S("維修收款")}},
        {VoucherTransferWindow::BankOperations, "銀行作業", {S("存款作業"), S("提款作業"), S("銀行轉出")}},
        {VoucherTransferWindow::ChequeMovements,
         "票據作業",
         {S("應收兌現"), S("應付兌現"), S("應收調整"), S("應付調整")}},
        {VoucherTransferWindow::OrderDeposits, "訂金管理", {S("訂單預收"), S("採購預付")}},
    };
    // Before any load, each tab shows its caption and choices in order, and all four of its action
    // buttons are disabled.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(w.tabs()->tabText(c.tab), S(c.caption));
        EXPECT_EQ(items(w.tab(c.tab)->kindBox()), c.choices);
        for (QPushButton *b : {w.tab(c.tab)->transferButton(), w.tab(c.tab)->dropButton(), w.tab(c.tab)->clearButton(),
                               w.tab(c.tab)->openVoucherButton()})
            EXPECT_FALSE(b->isEnabled());
    }
    // The account fields start with the defaults shown: cash 1101, notes receivable 1141, notes
    // payable 2141, advances received 2251 and advances paid 1256.
    EXPECT_EQ(w.cashAccountEdit()->text(), QStringLiteral("1101"));
    EXPECT_EQ(w.notesReceivableEdit()->text(), QStringLiteral("1141"));
    EXPECT_EQ(w.notesPayableEdit()->text(), QStringLiteral("2141"));
    EXPECT_EQ(w.advancesReceivedEdit()->text(), QStringLiteral("2251"));
    EXPECT_EQ(w.advancesPaidEdit()->text(), QStringLiteral("1256"));
}

TEST_P(TransferTabsTest, EachTabTransfersItsRecords)
{
    // One record is stored for each tab that follows, all dated 2024/05/17.
    storeSettlement(QStringLiteral("R1"), 100, 0);
    exec(QStringLiteral("insert into service_ar (comp, ser_no, sn, ser_date, ser_cash, ser_cash1, ser_num) "
                        "values (?, 'SV1', '1', '2024/05/17', 'NT$', 1, 300)"),
         {kComp});
    exec(
        QStringLiteral("insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_bname, cop_amou, cop_cur, "
                       "cop_num, cop_for, cop_lamou) values (?, '提款作業', 'W1', '2024/05/17', 'B1', '臺灣銀行', 800, "
                       "'NT$', 1, '%.0f', -800)"),
        {kComp});
    exec(QStringLiteral("insert into che_dep (comp, dep_no, dep_bank, dep_cur) values (?, 'D1', 'B1', 'NT$')"),
         {kComp});
    exec(QStringLiteral("insert into che_det (comp, det_chno, det_chno2, det_depno, det_stat2, det_type, det_dat, "
                        "det_chamou) values (?, 'AP1', 'M1', 'D1', '兌現', '應付票據', '2024/05/17', 250)"),
         {kComp});
    exec(QStringLiteral(
             "insert into acct_over (comp, rec_no, sn, stock_type, acct_date, acct_ip, acct_cuery, "
             "acct_cuery1, acct_over, acct_memo) values (?, 'O1', '1', '訂購', '2024/05/17', 'C001', 'NT$', 1, "
             "500, '訂金')"),
         {kComp});

    VoucherTransferWindow w;
    const struct {
        VoucherTransferWindow::Tab tab;
        const char *choice;
        const char *number;
        const char *summary;
    } cases[] = {
        {VoucherTransferWindow::Settlements, "應收", "F240517001", "2024/05/17 應收沖帳 R1 轉入"},
        {VoucherTransferWindow::Repairs, "維修收款", "F240517002", "2024/05/17維修收款 SV1 轉入"},
        {VoucherTransferWindow::BankOperations, "提款作業", "F240517003", "2024/05/17臺灣銀行 提款作業　傳票轉入"},
        {VoucherTransferWindow::ChequeMovements, "應付兌現", "F240517004", "應付票據兌現產生傳票　票號：AP1　轉入"},
        {VoucherTransferWindow::OrderDeposits, "訂單預收", "F240517005", "訂單預收:O1 訂金"},
    };
    // The cases run in array order on one window, so each voucher takes the next number of that
    // day: F240517001 for the settlement, up to F240517005 for the order deposit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        TransferTab *tab = w.tab(c.tab);
        w.tabs()->setCurrentIndex(c.tab);
        // Clears the script so lastText and lastCaption reflect this case's messages only.
        script->clear();
        ASSERT_NO_FATAL_FAILURE(loadAndTransfer(tab, S(c.choice)));
        EXPECT_EQ(lastText(), S("拋轉完畢!"));
        EXPECT_EQ(lastCaption(), S("資料完成"));
        EXPECT_EQ(qtest::valuesOf(tab->list(), "finc_no"), QStringList{QString::fromLatin1(c.number)});
        EXPECT_TRUE(tab->openVoucherButton()->isEnabled());
        // finm_pre carries the voucher's summary text, which differs in form from tab to tab.
        EXPECT_EQ(
            scalar(QStringLiteral("select finm_pre from fincm where finm_no = ?"), {QString::fromLatin1(c.number)})
                .toString(),
            S(c.summary));
    }
}

TEST_P(TransferTabsTest, AWrongAccountIsToldAndNothingIsWritten)
{
    exec(QStringLiteral(
             "insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_amou, cop_cur, cop_num, "
             "cop_for, cop_lamou) values (?, '存款作業', 'S1', '2024/05/17', 'B1', 800, 'NT$', 1, '%.0f', 800)"),
         {kComp});
    exec(QStringLiteral("insert into acct_over (comp, rec_no, sn, stock_type, acct_date, acct_cuery, acct_cuery1, "
                        "acct_over) values (?, 'O1', '1', '訂購', '2024/05/17', 'NT$', 1, 500)"),
         {kComp});
    VoucherTransferWindow w;
    const struct {
        VoucherTransferWindow::Tab tab;
        QLineEdit *edit;
        const char *message;
    } cases[] = {
        {VoucherTransferWindow::BankOperations, w.cashAccountEdit(), "現金科目錯誤！請重新輸入！"},
        {VoucherTransferWindow::OrderDeposits, w.advancesPaidEdit(), "暫付款科目錯誤！請重新輸入！"},
    };
    // For each case, a wrong account 9999 must be reported and leave fincm empty. After the typed
    // account is restored, the already loaded list transfers without a reload.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const QString typed = c.edit->text();
        c.edit->setText(QStringLiteral("9999"));
        script->clear();
        ASSERT_NO_FATAL_FAILURE(loadAndTransfer(w.tab(c.tab), w.tab(c.tab)->kindBox()->itemText(0)));
        EXPECT_EQ(lastText(), S(c.message));
        EXPECT_EQ(lastCaption(), S("資料錯誤"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
        // Put right, the same list transfers.
        c.edit->setText(typed);
        w.tab(c.tab)->transferButton()->click();
        EXPECT_EQ(lastText(), S("拋轉完畢!"));
        // Both voucher tables are emptied so the next case again starts with zero headers.
        exec(QStringLiteral("delete from fincm"));
        exec(QStringLiteral("delete from fincd"));
    }
}

TEST_P(TransferTabsTest, ClearingASettlementTakesItsBankMovementAway)
{
    storeSettlement(QStringLiteral("R1"), 0, 1200);
    VoucherTransferWindow w;
    TransferTab *tab = w.tab(VoucherTransferWindow::Settlements);
    ASSERT_NO_FATAL_FAILURE(loadAndTransfer(tab, S("應收")));
    // The remittance writes one cash_op row whose number is the voucher number with a trailing 2,
    // e.g. F240517001 becomes F2405170012.
    EXPECT_EQ(column(QStringLiteral("select cop_no from cash_op"), {}), QStringList{QStringLiteral("F2405170012")});
    tab->clearButton()->click();
    EXPECT_EQ(qtest::valuesOf(tab->list(), "finc_no"), QStringList{QString()});
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 0);
    // The second transfer uses the still loaded list and takes the next voucher number,
    // F240517002, so its movement is F2405170022.
    tab->transferButton()->click();
    EXPECT_EQ(column(QStringLiteral("select cop_no from cash_op"), {}), QStringList{QStringLiteral("F2405170022")});
}

TEST_P(TransferTabsTest, TransferAndClearKeepTheKindTheListWasLoadedWith)
{
    // The trade documents: loaded as sales, transferred as sales after the
    // choice moved on.
    storeDocument(S("銷貨"), QStringLiteral("S1"), 100);
    VoucherTransferWindow w;
    w.loadButton()->click();
    w.kindBox()->setCurrentText(S("進貨"));
    w.transferButton()->click();
    EXPECT_EQ(voucherHeader(QStringLiteral("F240517001")).section(u'|', 5, 5), S("2024/05/17銷貨 S1 轉入"));
    // The receivable line is 105 because the taxed 100 includes 5% tax, and it names customer C001
    // and source document S1.
    EXPECT_EQ(voucherLines(QStringLiteral("F240517001")).value(0), S("1142|應收帳款|105|105|0|0|1|NT$|客戶|C001|S1"));

    // The repairs: another kind reads another table, so the list closes.
    exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date, ser_cash, ser_cash1, ser_total) "
                        "values (?, 'SV1', '2024/05/17', 'NT$', 1, 2100)"),
         {kComp});
    TransferTab *repairs = w.tab(VoucherTransferWindow::Repairs);
    repairs->loadButton()->click();
    EXPECT_EQ(qtest::valuesOf(repairs->list(), "ser_no"), QStringList{QStringLiteral("SV1")});
    repairs->kindBox()->setCurrentText(S("維修收款"));
    // Changing the kind closes the list and disables transfer, so no record loaded as one kind can
    // be transferred as another.
    EXPECT_FALSE(repairs->list().isActive());
    EXPECT_FALSE(repairs->transferButton()->isEnabled());
    repairs->loadButton()->click();
    // 維修收款 does not list SV1, which was stored only in service_m, so the reload comes back empty.
    EXPECT_TRUE(repairs->list().isEmpty());
}

namespace {

// A settlement's payment on a bank account, the account named as the
// transfer reads it, and the words in which the account's delete refuses
// once the transfer has written it.
struct PaymentOnB1 {
    const char *name;
    bool remittance; // a receipt's; else a payment's cheque drawn on the account
    const char *side;
    const char *named;
    const char *refusal;
};

const PaymentOnB1 kPaymentsOnB1[] = {{"remittance", true, "應收", "匯款銀行 B1", "銀行已有異動歷史，不得刪除！"},
                                     {"cheque", false, "應付", "票據 AB001 的銀行 B1", "票據已帶銀行資料，不得刪除！"}};

} // namespace

// One clerk lists the settlements in 傳票轉入; another deletes the bank
// account a settlement was paid through in 往來銀行, before 轉入 reads the
// settlement or, on PostgreSQL, not yet committed as the transfer holds the
// account: the settlement is refused, nothing of it written, and no row
// names the account deleted.
TEST_P(TransferTabsTest, ASettlementOnABankAccountDeletedMeanwhileIsRefusedAndWritesNothing)
{
    enum class Order { DeletedBeforeTheTransfer, DeleteNotCommittedAsTheTransferHolds };
    for (const Order order : {Order::DeletedBeforeTheTransfer, Order::DeleteNotCommittedAsTheTransferHolds}) {
        // The not-yet-committed order runs only on PostgreSQL.
        if (order == Order::DeleteNotCommittedAsTheTransferHolds && GetParam() != qdb::Engine::PostgreSQL)
            continue; // SQLite's transaction holds the file: no clerk decides during another's
        for (const PaymentOnB1 &c : kPaymentsOnB1) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(int(order));
            startOverWithSettlementOnB1(c.remittance);
            script->clear();

            // Each clerk's program on a connection of its own.
            const std::unique_ptr<Connections> mine = qtest::clerksProgram(*m_db);
            VoucherTransferWindow transfer;
            TransferTab *tab = transfer.tab(VoucherTransferWindow::Settlements);
            transfer.tabs()->setCurrentIndex(VoucherTransferWindow::Settlements);
            tab->kindBox()->setCurrentText(S(c.side));
            tab->loadButton()->click();
            // R1 must already be listed, so the delete happens between the listing and the
            // transfer.
            ASSERT_EQ(qtest::valuesOf(tab->list(), "acct_no"), QStringList{QStringLiteral("R1")});

            if (order == Order::DeletedBeforeTheTransfer) {
                const std::unique_ptr<Connections> theirs = qtest::clerksProgram(*m_db);
                {
                    // The window lives in a block, so it is destroyed before the transfer is
                    // clicked.
                    BankAccountWindow accounts;
                    ASSERT_TRUE(accounts.banks().locate(QStringLiteral("bank_no"), {QStringLiteral("B1")}));
                    script->answer(QMessageBox::Yes);
                    accounts.toolbar()->deleteButton()->click();
                }
                // Confirms that the delete went through, and shows the last message if it did not.
                ASSERT_EQ(count(QStringLiteral("select count(*) from bank")), 0) << lastText().toStdString();
                tab->transferButton()->click();
                // Named as a bank that is no account of the company, and the
                // run goes on.
                EXPECT_EQ(lastText(),
                          S("拋轉完畢!\n") + S(c.side) + S(" R1: ") + S(c.named) + S(": 無此銀行！請重新輸入銀行！"));
                EXPECT_EQ(lastCaption(), S("資料完成"));
            } else {
                // The callback deletes B1 on another connection, after checking that the account
                // may be deleted. The transfer click is passed as the second callback.
                qtest::whileAnotherHoldsWrites(
                    *m_db,
                    [](qdb::Connection &other) {
                        const quelt::Result decided = quelt::bank::checkDeletable(other, kComp, QStringLiteral("B1"));
                        EXPECT_TRUE(decided) << decided.message().toStdString();
                        EXPECT_TRUE(
                            other.exec(QStringLiteral("delete from bank where comp = ? and bank_no = 'B1'"), {kComp}))
                            << other.lastError().toStdString();
                    },
                    [&] { tab->transferButton()->click(); });
                // The settlement is named as failed with kGoneMeanwhile, and the caption reports
                // an error.
                EXPECT_EQ(lastText(), S(c.side) + S(" R1 拋轉失敗，此筆未拋轉:\n") + quelt::kGoneMeanwhile);
                EXPECT_EQ(lastCaption(), S("資料錯誤"));
                EXPECT_EQ(count(QStringLiteral("select count(*) from bank")), 0);
            }
            // In both orders, R1 keeps an empty voucher number in the list and in acct_m, and no
            // voucher or cashier row is left.
            EXPECT_EQ(qtest::valuesOf(tab->list(), "finc_no"), QStringList{QString()});
            EXPECT_EQ(column(QStringLiteral("select finc_no from acct_m"), {}), QStringList{QString()});
            for (const char *table : {"fincm", "fincd", "cash_op", "che", "che_det"})
                EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))), 0) << table;
        }
    }
}

// The account's delete decides in 往來銀行 while another clerk's transfer of
// a settlement paid on it is written and not yet committed: it waits for the
// transfer and is refused by the rows it wrote.
TEST_P(TransferTabsTest, AnAccountDeleteWhileASettlementsTransferIsNotCommittedIsRefused)
{
    // The delete here must wait on another connection's uncommitted transfer, which this test runs
    // only on PostgreSQL.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP()
            << "on SQLite the transfer's transaction holds the file's write lock, so no clerk decides during it";
    for (const PaymentOnB1 &c : kPaymentsOnB1) {
        SCOPED_TRACE(c.name);
        startOverWithSettlementOnB1(c.remittance);
        script->clear();
        BankAccountWindow accounts;
        ASSERT_TRUE(accounts.banks().locate(QStringLiteral("bank_no"), {QStringLiteral("B1")}));
        QString transferred;
        qtest::whileAnotherHoldsWrites(
            *m_db,
            [&](qdb::Connection &other) {
                // The transfer runs without a window, on the other connection, through a dataset
                // of its own.
                quelt::SettlementFamily family(other, kComp);
                quelt::VoucherTransfer run(other, family, kComp);
                qdb::Dataset listed(&other);
                const quelt::Result loaded = run.load(listed, S(c.side), QString(), QString());
                // Holds the run's message, or the load's message when the load fails.
                transferred = loaded ? run.run(listed, S(c.side), main_user_name).message() : loaded.message();
                listed.close();
            },
            [&] {
                script->answer(QMessageBox::Yes);
                accounts.toolbar()->deleteButton()->click();
            });
        // The transfer completes and the delete is refused. B1 survives, with exactly one row
        // naming it: the remittance's movement or the cheque.
        EXPECT_EQ(transferred, S("拋轉完畢!"));
        EXPECT_EQ(lastText(), S(c.refusal));
        EXPECT_EQ(column(QStringLiteral("select bank_no from bank"), {}), QStringList{QStringLiteral("B1")});
        EXPECT_EQ(rowsOnB1(), 1);
    }
}

// Instantiates the test once per engine, which GetParam() yields as a qdb::Engine.
QUELT_INSTANTIATE_ENGINES(TransferTabsTest);
