// Payments taken on the document and the settlements shown beside them.

#include "common/globals.h"
#include "documentfixture.h"
#include "shell/recordtoolbar.h"

// Tests the payment grid of a saved document and the settlement rows shown beside it.
// savedDocument makes sure an account row exists for the salesperson pick list, then saves a
// one-line document at a given price through the editor. The tests add, edit and remove payments,
// save, and check the open amount stock_ar, the total stock_re1 and the acct_stock rows. Adding a
// payment waits for a saved document with no pending change.
class PaymentTest : public DocumentTest {
protected:
    /// A saved document of one line of A001 at `price`, party C002 ("免稅").
    std::unique_ptr<TradeDocumentWindow> savedDocument(const QString &kind, double price)
    {
        // Inserts the account only when the company has none, so the pick list in column 1 holds
        // exactly 測試員.
        if (count("select count(*) from account where comp = ?", {kComp}) == 0)
            exec(QStringLiteral("insert into account (comp, user_no, user_name) values (?, 'tester', '測試員')"),
                 {kComp});
        auto w = openEditor(kind);
        pickParty(*w, 2);
        pickProducts(*w, {1});
        EXPECT_TRUE(typeLine(*w, "item_p", QString::number(price)));
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(w->mode(), TradeDocumentWindow::Mode::Save);
        return w;
    }
};

TEST_P(PaymentTest, PaymentProposesTheWholeOpenAmountInCashAndTheOpenAmountFollows)
{
    auto w = savedDocument(QStringLiteral("銷貨"), 1050);
    const QString number = w->header().fieldByName("stock_no").asString();
    EXPECT_DOUBLE_EQ(w->header().fieldByName("stock_ar").asDouble(), 1050);
    EXPECT_TRUE(w->addPaymentButton()->isEnabled());
    EXPECT_FALSE(w->openSettlementButton()->isEnabled());
    EXPECT_EQ(w->paymentsHeading()->text(), QStringLiteral("收款查詢"));
    EXPECT_EQ(w->paymentGrid()->gridColumn(1).pickList, QStringList{QStringLiteral("測試員")});
    EXPECT_EQ(w->paymentGrid()->gridColumn(3).pickList,
              (QStringList{QStringLiteral("現金"), QStringLiteral("支票"), QStringLiteral("匯款"),
                           QStringLiteral("刷卡"), QStringLiteral("其他")}));

    // The proposed payment is dated 2024/05/17, in 現金, for the whole open amount 1050. It also
    // carries the account's name, the document kind and NT$.
    w->addPaymentButton()->click();
    qdb::Dataset &p = w->payments();
    ASSERT_EQ(p.recordCount(), 1);
    EXPECT_EQ(p.fieldByName("acct_date").asString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(p.fieldByName("acct_retype").asString(), QStringLiteral("現金"));
    EXPECT_DOUBLE_EQ(p.fieldByName("stock_re").asDouble(), 1050);
    EXPECT_EQ(p.fieldByName("acct_sale").asString(), QStringLiteral("測試員"));
    EXPECT_EQ(p.fieldByName("acct_type").asString(), QStringLiteral("銷貨"));
    EXPECT_EQ(p.fieldByName("stock_cash").asString(), QStringLiteral("NT$"));
    // A change is pending: "結帳" waits for the save.
    EXPECT_FALSE(w->addPaymentButton()->isEnabled());
    // Paying 1000 of 1050 leaves 50 open after the save, both in stock_m and in the header.
    EXPECT_TRUE(p.fieldByName("stock_re").setText(QStringLiteral("1000")));
    p.post();

    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(scalar("select stock_ar from stock_m where stock_no = ?", {number}).toDouble(), 50);
    EXPECT_DOUBLE_EQ(w->header().fieldByName("stock_ar").asDouble(), 50);
    EXPECT_TRUE(w->addPaymentButton()->isEnabled());

    // The next proposal is the remaining 50. After saving, the open amount is 0, stock_re1 holds
    // 1000 + 50 = 1050, and the rows are numbered 01 and 02.
    w->addPaymentButton()->click();
    EXPECT_DOUBLE_EQ(w->payments().fieldByName("stock_re").asDouble(), 50);
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(scalar("select stock_ar from stock_m where stock_no = ?", {number}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar("select stock_re1 from stock_m where stock_no = ?", {number}).toDouble(), 1050);
    EXPECT_EQ(column("select sn from acct_stock where stock_no = ? order by sn", {number}),
              (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(column("select acct_retype from acct_stock where stock_no = ? order by sn", {number}),
              (QStringList{QStringLiteral("現金"), QStringLiteral("現金")}));

    // A document with payments is not deleted.
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已有收款記錄不可刪除!"));
    EXPECT_EQ(count("select count(*) from stock_m where stock_no = ?", {number}), 1);
}

TEST_P(PaymentTest, PaymentAmountsAndRowsAsTyped)
{
    auto w = savedDocument(QStringLiteral("銷貨"), 300);
    const QString number = w->header().fieldByName("stock_no").asString();
    w->addPaymentButton()->click();
    qdb::Dataset &p = w->payments();
    struct Case {
        const char *typed;
        double stored;
    } cases[] = {{"12a", 0}, {"", 0}, {"99.6", 100}, {"100", 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(p.fieldByName("stock_re").setText(QString::fromUtf8(c.typed)));
        EXPECT_DOUBLE_EQ(p.fieldByName("stock_re").asDouble(), c.stored);
    }
    p.post();
    // The payment's date through the calendar.
    w->paymentGrid()->onEditButtonClick(0);
    w->calendar()->choose(QDate(2024, 5, 20));
    EXPECT_EQ(p.fieldByName("acct_date").asString(), QStringLiteral("2024/05/20"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count("select count(*) from acct_stock where stock_no = ? and acct_date = '2024/05/20'", {number}), 1);

    // "刪除" takes the payment away with the next save.
    EXPECT_TRUE(w->removePaymentButton()->isEnabled());
    // Removal stays pending until the save. After it, the open amount returns to the full 300.
    w->removePaymentButton()->click();
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count("select count(*) from acct_stock where stock_no = ?", {number}), 0);
    EXPECT_DOUBLE_EQ(scalar("select stock_ar from stock_m where stock_no = ?", {number}).toDouble(), 300);
    // "刪除" on an empty list does nothing.
    w->removePaymentButton()->click();
    EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled() && w->payments().hasPendingChanges());
}

TEST_P(PaymentTest, SalesReturnProposesANegativeAmountAndNewDocumentsWait)
{
    // A 銷貨退回 proposes the negative of its open amount, here -200.
    auto w = savedDocument(QStringLiteral("銷貨退回"), 200);
    w->addPaymentButton()->click();
    EXPECT_DOUBLE_EQ(w->payments().fieldByName("stock_re").asDouble(), -200);
    // A new, unsaved document cannot take a payment.
    w->toolbar()->cancelButton()->click();
    w->toolbar()->addButton()->click();
    EXPECT_FALSE(w->addPaymentButton()->isEnabled());

    auto purchase = openEditor(QStringLiteral("進貨"));
    EXPECT_EQ(purchase->paymentsHeading()->text(), QStringLiteral("付款查詢"));
}

TEST_P(PaymentTest, SettlementRowsAreShownAndOpenTheirSettlement)
{
    auto w = savedDocument(QStringLiteral("進貨"), 500);
    const QString number = w->header().fieldByName("stock_no").asString();
    // The settlement row is written directly, so reload is needed before the editor shows it.
    exec(QStringLiteral("insert into acct_stock (comp, stock_no, stock_type, acct_type, acct_no, acct_date, stock_re) "
                        "values (?, ?, '進貨', '應付', 'F1130520001', '2024/05/20', 200)"),
         {kComp, number});
    w->reload();
    ASSERT_EQ(w->settlements().recordCount(), 1);
    EXPECT_TRUE(w->openSettlementButton()->isEnabled());
    // The request takes its stock type from acct_type and its number from acct_no.
    EXPECT_EQ(w->settlementRequest().name, QStringLiteral("acctlist2_1"));
    EXPECT_EQ(w->settlementRequest().programCode, QStringLiteral("F03"));
    EXPECT_EQ(w->settlementRequest().stockType.value_or(QString()), QStringLiteral("應付"));
    EXPECT_EQ(w->settlementRequest().stockNo.value_or(QString()), QStringLiteral("F1130520001"));
    // Without the main window there is nothing to open it in.
    w->openSettlementButton()->click();
    EXPECT_TRUE(script->messages().empty());
}

QUELT_INSTANTIATE_ENGINES(PaymentTest);
