// Saving and deleting repair orders through the window on both engines: the
// first save with its receivable and stock, a second save updating both in
// place, the refusals and the voucher question, a save failing half-way,
// two users numbering new orders of one day, a payment typed on the order
// while another clerk settles its receivable, the delete's guards, and a
// save or delete of an order another clerk changed since it was shown.

#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/pricing.h"
#include "master/warehousebox.h"
#include "receivables/settlementsession.h"
#include "service/repairorderwindow.h"
#include "shell/recordtoolbar.h"
#include "support/sessiontest.h"
#include "service/repairtesting.h"
#include "support/twoclerks.h"

namespace repair = quelt::repair;

using repairtest::text;
using repairtest::typeField;

namespace {

// The company and warehouse that every login, master row and stored order in these tests belongs
// to.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

} // namespace

class RepairOrderSaveTest : public qtest::SessionTest {
protected:
    // Each test starts logged in with two products (A001 listed at 100, A002 at 50), the customer
    // C001, one charge item priced 200 and 10 of A001 on hand in the login warehouse.
    void SetUp() override
    {
        SessionTest::SetUp();
        logIn(kComp, kStore);
        storeCompany(kComp);
        ASSERT_TRUE(qtest::Warehouse(kStore).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001")).name(text("主機板")).listPrice(100).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A002")).name(text("電源")).listPrice(50).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001"))
                        .name(text("甲客"))
                        .fullName(text("甲客股份有限公司"))
                        .store(db(), kComp));
        // This charge item is the one fillOrder picks by category and name, so every filled order
        // carries a charge of 200.
        exec(QStringLiteral("insert into service_list (comp, item_cat, item_name, item_p, sn) values"
                            " (?, '檢測', '開機檢測', 200, '01')"),
             {kComp});
        // A stock adjustment puts 10 of A001 into the login warehouse, so onHand reads 10 before
        // any order and 8 once an order taking two A001 parts is saved.
        exec(QStringLiteral(
                 "insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, stock_store,"
                 " rec_type, item_q, stock_num) values (?, '庫存調整', 'ADJ', '001', 'A001', ?, 'S', 10, 10)"),
             {kComp, kStore});
    }

    // Reads the on-hand quantity of A001 in the login warehouse through stockOnHand, so it counts
    // the adjustment and every stored part line together.
    double onHand() { return quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), kStore); }

    // A new order of C001 for A001 with a charge of 200, two A001 parts at
    // 100 and (paid) a payment of 30: total 400, open 370 (400 unpaid).
    void fillOrder(repair::RepairOrder &order, bool paid = true)
    {
        // A fatal assertion in this void helper only returns from the helper, so the calling test
        // keeps going and fails on its own checks afterwards.
        ASSERT_TRUE(order.typeCustomer(QStringLiteral("C001")));
        ASSERT_TRUE(order.typeProduct(QStringLiteral("A001")));
        order.addCharge(text("檢測"), text("開機檢測"));
        (void)order.addPart(QStringLiteral("A001"));
        // Quantity 2 on the A001 line gives parts of 2 × 100 = 200; together with the charge of
        // 200, recomputeTotals makes the header total 400 before any payment is added.
        ASSERT_TRUE(order.parts().fieldByName(QStringLiteral("item_q")).setText(QStringLiteral("2")));
        order.recomputeTotals();
        if (paid) {
            order.addPayment();
            // A payment of 30 against the total of 400 leaves 370 open.
            order.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("30"));
        }
        // Two log lines are added but only the first gets a state, so the stored log shows whether
        // the save drops lines without one.
        order.addLogEntry();
        order.log().fieldByName(QStringLiteral("item_state")).setText(text("檢修中"));
        order.addLogEntry(); // no state: dropped at the save
    }

    // The stored order's total (tax free) and its receivable's are those of
    // its stored charges and parts.
    void expectTotalsOfStoredRows(const QString &number)
    {
        // Sums the stored charges and the stored repair part amounts, then requires both the order
        // header's total and its receivable's total to equal that sum. For a filled order this is
        // 200 + 2 × 100 = 400.
        const double charges =
            scalar(QStringLiteral("select coalesce(sum(item_p), 0) from service_item where ser_no = ?"), {number})
                .toDouble();
        const double parts = scalar(QStringLiteral("select coalesce(sum(item_s), 0) from stock_item"
                                                   " where stock_type = '維修' and stock_no = ?"),
                                    {number})
                                 .toDouble();
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select ser_total from service_m where ser_no = ?"), {number}).toDouble(),
            charges + parts);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_total from stock_m where stock_type = '維修'"
                                               " and stock_no = ?"),
                                {number})
                             .toDouble(),
                         charges + parts);
    }

    // Joins the stored part quantities of the order in line order with '/', for example "2" for
    // the single line of a filled order, so any stored change of quantity shows up as a different
    // text.
    QString partQuantities(const QString &number)
    {
        return column(QStringLiteral("select item_q from stock_item where stock_type = '維修' and stock_no = ?"
                                     " order by stock_sn"),
                      {number})
            .join(QLatin1Char('/'));
    }
};

TEST_P(RepairOrderSaveTest, TheFirstSaveWritesEveryTableTheReceivableAndTakesTheParts)
{
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    fillOrder(order);
    // Saving goes through the toolbar button, so the window's own save path runs, including its
    // messages.
    window.toolbar()->saveButton()->click();
    // On failure the last message shown is printed, which is usually the reason the save was
    // refused.
    ASSERT_FALSE(order.isNew()) << lastText().toStdString();
    // No order is stored yet, so the first save takes the day's first number.
    const QString number = QStringLiteral("R1130517001");
    EXPECT_EQ(order.number(), number);
    // The header row records the user who saved it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from service_m where ser_no = ? and ser_save = ?"),
                    {number, main_user_name}),
              1);
    EXPECT_EQ(column(QStringLiteral("select sn from service_item where ser_no = ?"), {number}), QStringList{"001"});
    // The part line carries the customer code and the login warehouse, so the parts leave that
    // warehouse.
    EXPECT_EQ(column(QStringLiteral("select stock_sn || '/' || stock_ip || '/' || stock_store from stock_item"
                                    " where stock_type = '維修' and stock_no = ?"),
                     {number}),
              QStringList{QStringLiteral("001/C001/") + kStore});
    // Only one log line is stored: the one without a state was dropped.
    EXPECT_EQ(column(QStringLiteral("select sn from service_his where ser_no = ?"), {number}), QStringList{"001"});
    EXPECT_EQ(column(QStringLiteral("select sn from service_ar where ser_no = ?"), {number}), QStringList{"001"});
    // 10 on hand less the two A001 parts taken gives 8.
    EXPECT_DOUBLE_EQ(onHand(), 8);
    // The receivable is a header row in stock_m under the repair type and the order's number; it
    // takes the customer's short name and the order's currency among the values joined here.
    EXPECT_EQ(column(QStringLiteral("select stock_sname || '/' || stock_cash || '/' || acct_type || '/' || acct_style"
                                    " || '/' || stock_acctmon from stock_m where stock_type = '維修' and stock_no = ?"),
                     {number}),
              QStringList{text("甲客/NT$/ar/1/2024/05")});
    // Receivable total 400 is the charge of 200 plus two parts at 100; received is the payment of
    // 30; open is 400 − 30 = 370.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_total from stock_m where stock_no = ?"), {number}).toDouble(),
                     400);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_re from stock_m where stock_no = ?"), {number}).toDouble(),
                     30);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_ar from stock_m where stock_no = ?"), {number}).toDouble(),
                     370);

    // A second save updates the receivable in place and numbers the lines
    // anew without gaps.
    (void)order.addPart(QStringLiteral("A002"));
    order.parts().first();
    window.removePartButton()->click();
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select stock_sn || '/' || item_no from stock_item where stock_type = '維修'"
                                    " order by stock_sn")),
              QStringList{"001/A002"});
    // Still one receivable row for the order: the second save updates it rather than adding one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '維修'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select stock_sname from stock_m where stock_type = '維修'")).toString(),
              text("甲客股份"));
    // The charge of 200 plus one A002 at 50 gives 250.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_total from stock_m where stock_type = '維修'")).toDouble(),
                     250);
    // The removed line's two A001 go back: 8 + 2 = 10.
    EXPECT_DOUBLE_EQ(onHand(), 10);
}

TEST_P(RepairOrderSaveTest, ANewOrderTakesTheLoginWarehouseAndItsPartsLeaveIt)
{
    // A warehouse listed before the login one is not taken.
    ASSERT_TRUE(qtest::Warehouse(QStringLiteral("A01")).store(db(), kComp));
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    // The warehouse box is found by its object name, and it shows the login warehouse for a new
    // order.
    auto *storeBox = window.findChild<WarehouseBox *>(QStringLiteral("storeBox"));
    ASSERT_TRUE(storeBox);
    EXPECT_EQ(storeBox->warehouse(), kStore);
    fillOrder(order);
    window.toolbar()->saveButton()->click();
    ASSERT_FALSE(order.isNew()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select distinct stock_store from stock_item where stock_type = '維修'")),
              QStringList{kStore});
    EXPECT_DOUBLE_EQ(onHand(), 8);

    // A login warehouse the company does not keep gives its first one.
    logIn(kComp, QStringLiteral("別處"));
    window.toolbar()->addButton()->click();
    EXPECT_EQ(order.field("ser_store"), QStringLiteral("A01"));
}

TEST_P(RepairOrderSaveTest, TheSaveRefusesWhatIsMissingAndAsksOnATransferredOrder)
{
    // Each case names one rule, the message the refusal must show, and a step that breaks that
    // rule on an otherwise valid filled order.
    struct Case {
        const char *name, *message;
        std::function<void(repair::RepairOrder &)> spoil;
    } cases[] = {
        {"no product", "維修產品不可以為空!",
         [](repair::RepairOrder &o) { o.header().fieldByName(QStringLiteral("ser_itemno")).setValue(QString()); }},
        {"no customer", "客戶編號不可以為空!",
         [](repair::RepairOrder &o) { o.header().fieldByName(QStringLiteral("ser_ip")).setValue(QString()); }},
        {"parts without a warehouse", "倉庫不可以為空!",
         [](repair::RepairOrder &o) { o.header().fieldByName(QStringLiteral("ser_store")).setValue(QString()); }},
        {"more received than the total", "收款金額不得大於未收金額!",
         [](repair::RepairOrder &o) {
             // The payment row is put into edit before 500 is typed; 500 is more than the 400
             // still unpaid.
             o.payments().edit();
             o.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("500"));
         }},
    };
    // Every case uses a fresh window. A refused save must leave the order new and write no header
    // row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RepairOrderWindow window;
        fillOrder(window.order());
        c.spoil(window.order());
        window.toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), text(c.message));
        EXPECT_TRUE(window.order().isNew());
        EXPECT_EQ(count(QStringLiteral("select count(*) from service_m")), 0);
    }

    RepairOrderWindow window;
    fillOrder(window.order());
    window.toolbar()->saveButton()->click();
    // Setting a voucher number on the stored row marks the order as transferred; the reload brings
    // that into the window before the next save.
    exec(QStringLiteral("update service_m set finc_no = 'F1130517001'"));
    window.reload();
    typeField(window.order().header(), "ser_memo", text("不開機"));
    // The scripted No answers the save's question, so the memo typed into the transferred order is
    // not stored.
    script->answer(QMessageBox::No);
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), text("已經拋轉傳票確定修改存檔嗎?"));
    EXPECT_EQ(scalar(QStringLiteral("select ser_memo from service_m")).toString(), QString());
    // The scripted Yes lets the same save go through and store the memo.
    script->answer(QMessageBox::Yes);
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select ser_memo from service_m")).toString(), text("不開機"));
}

TEST_P(RepairOrderSaveTest, ASaveFailingHalfWayLeavesTheDatabaseUnchanged)
{
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    fillOrder(order);
    // The afterWrite hook runs once the save has written its rows; returning a refusal makes the
    // save fail after those writes. The checks below expect every table empty and stock back at
    // 10, so all the writes are undone together.
    order.afterWrite = [] { return quelt::Result::refused(QStringLiteral("forced")); };
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("forced"));
    EXPECT_TRUE(order.isNew());
    for (const char *table : {"service_m", "service_item", "service_his", "service_ar", "stock_m"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    EXPECT_DOUBLE_EQ(onHand(), 10);
    // What was entered is kept and saves once the failure is gone.
    order.afterWrite = nullptr;
    window.toolbar()->saveButton()->click();
    EXPECT_FALSE(order.isNew());
    EXPECT_DOUBLE_EQ(onHand(), 8);
}

TEST_P(RepairOrderSaveTest, TwoUsersSavingNewOrdersOfOneDayGetTwoNumbers)
{
    // A second connection lets the two orders run as two separate users against the same database.
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    repair::RepairOrder first(db());
    repair::RepairOrder second(*other);
    ASSERT_TRUE(first.addNew());
    ASSERT_TRUE(second.addNew());
    // Nothing is stored yet, so both new orders propose the day's first number.
    EXPECT_EQ(first.number(), second.number());
    for (repair::RepairOrder *order : {&first, &second}) {
        ASSERT_TRUE(order->typeCustomer(QStringLiteral("C001")));
        ASSERT_TRUE(order->typeProduct(QStringLiteral("A001")));
    }
    // The first save keeps its number. The second finds that number taken, stores under the next
    // one and reports renumbered.
    const auto a = first.save();
    const auto b = second.save();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_FALSE(a->renumbered);
    EXPECT_TRUE(b->renumbered);
    EXPECT_EQ(column(QStringLiteral("select ser_no from service_m order by ser_no")),
              (QStringList{"R1130517001", "R1130517002"}));
}

TEST_P(RepairOrderSaveTest, DeletingIsGuardedAndGivesTheStockBack)
{
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    fillOrder(order);
    window.toolbar()->saveButton()->click();
    // The filled order is saved, with its payment of 30 and two parts taken.
    ASSERT_DOUBLE_EQ(onHand(), 8);
    // A payment, saved or not, keeps the order.
    window.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), text("已有收款紀錄不可刪除!"));
    // With the payment rows removed and the order reloaded, the next check shows that a payment
    // typed but not yet saved blocks the delete too.
    exec(QStringLiteral("delete from service_ar"));
    window.reload();
    order.addPayment();
    order.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("10"));
    window.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), text("已有收款紀錄不可刪除!"));
    // A Yes is queued ahead of the reload, which runs over the unsaved payment of 10.
    script->answer(QMessageBox::Yes);
    window.reload();
    // Recorded part serials keep it too.
    exec(QStringLiteral("insert into stock_itemsn (comp, stock_type, stock_no, item_no, item_sn, sn)"
                        " values (?, '維修', ?, 'A001', 'SN1', '01')"),
         {kComp, order.number()});
    window.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), text("零件序號資料不為空無法刪除!"));
    exec(QStringLiteral("delete from stock_itemsn"));
    // With the serials gone only the confirmation remains; answering No keeps the order stored.
    script->answer(QMessageBox::No);
    window.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), text("確定要刪除嗎?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from service_m")), 1);
    // Answering Yes removes the header, the charges, the log and the receivable, and the two parts
    // go back, so 10 are on hand again.
    script->answer(QMessageBox::Yes);
    window.toolbar()->deleteButton()->click();
    for (const char *table : {"service_m", "service_item", "service_his", "stock_m"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    EXPECT_DOUBLE_EQ(onHand(), 10);
    // No order is left: a new one is shown.
    EXPECT_TRUE(order.isNew());
}

// One clerk takes a payment of 300 on the saved order (open 370) while
// another settles its receivable in full; both read the order before either
// saves. One of them is refused with what is still open, and the order and
// its receivable never show more paid than the total.
TEST_P(RepairOrderSaveTest, APaymentOnTheOrderAndASettlementOfItAtOnceNeverPayTooMuch)
{
    {
        // A filled order is saved once with its payment of 30 (total 400, open 370) before the two
        // clerks start. The scope closes this RepairOrder first.
        repair::RepairOrder order(db());
        ASSERT_TRUE(order.addNew());
        fillOrder(order);
        ASSERT_TRUE(order.save());
    }
    const QString number = QStringLiteral("R1130517001");
    std::array<quelt::Result, 2> outcomes;
    // twoClerksAtOnce runs this body once per clerk, each on its own connection. Each clerk calls
    // bothLoaded once it has read the order, so both have read before either one saves.
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        if (clerk == 0) {
            repair::RepairOrder order(mine);
            ASSERT_TRUE(order.openNumber(number));
            // Clerk 0 adds 300 on the order. Together with the stored 30 this is 330, which would
            // fit on its own.
            order.addPayment();
            order.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("300"));
            order.recomputeTotals();
            bothLoaded();
            const auto saved = order.save();
            outcomes[0] = saved.result();
            return;
        }
        // Clerk 1 settles the customer's receivable for 370, the whole amount still open.
        quelt::SettlementSession settlement(mine, text("應收"));
        settlement.openList();
        ASSERT_TRUE(settlement.addNew());
        ASSERT_TRUE(settlement.setParty(QStringLiteral("C001")));
        settlement.header().fieldByName(QStringLiteral("acct_cash")).setText(QStringLiteral("370"));
        ASSERT_TRUE(settlement.load({}));
        ASSERT_TRUE(settlement.allocate());
        bothLoaded();
        outcomes[1] = settlement.save().result;
    });
    // The stored 30, the order's 300 and the settlement's 370 make 700 against a total of 400, so
    // exactly one of the two must succeed.
    ASSERT_NE(outcomes[0].ok(), outcomes[1].ok())
        << outcomes[0].message().toStdString() << " / " << outcomes[1].message().toStdString();
    // If the order's payment won, 400 − 330 = 70 is still open and the settlement of 370 is
    // refused. Otherwise the order's payment is refused because the settlement already took 370.
    if (outcomes[0].ok()) {
        EXPECT_EQ(outcomes[1].message(),
                  text("維修 R1130517001 的未結金額只剩 70，本次沖帳 370 超過未結金額！\n請重新載入未結款。"));
    } else {
        EXPECT_EQ(outcomes[0].message(), text("收款金額不得大於未收金額!\n沖帳已收 370，未收金額只剩 30。"));
    }
    const auto receivable = db().rows(
        QStringLiteral("select stock_re, stock_ar from stock_m where stock_type = '維修' and stock_no = ?"), {number});
    const auto order = db().rows(QStringLiteral("select ser_re, ser_ar from service_m where ser_no = ?"), {number});
    ASSERT_EQ(receivable.size(), 1u);
    ASSERT_EQ(order.size(), 1u);
    // Paid is 30 + 300 = 330 when the order won, or 30 + 370 = 400 when the settlement won; the
    // receivable and the order header must agree on it.
    const double paid = outcomes[0].ok() ? 330 : 400;
    EXPECT_DOUBLE_EQ(receivable[0][0].toDouble(), paid);
    EXPECT_DOUBLE_EQ(receivable[0][1].toDouble(), 400 - paid);
    EXPECT_DOUBLE_EQ(order[0][0].toDouble(), paid);
    EXPECT_DOUBLE_EQ(order[0][1].toDouble(), 400 - paid);
}

// Clerk A shows a stored order (a charge of 200, two parts at 100, nothing
// paid); clerk B, on a connection of its own, then saves a change, reviews,
// deletes or takes a payment; A, still showing the order as it was, saves
// another charge or deletes it. A is refused, nothing of A is stored, the
// stored totals stay those of the stored rows, A is shown the order as
// stored, and A's same step taken again decides on that.
TEST_P(RepairOrderSaveTest, AClerkSavesOrDeletesAnOrderOnlyAsItWasShown)
{
    enum class Step { Save, Delete };
    // Each case holds B's step on the order, A's own step afterwards, the refusal A's first try
    // must show, and what A's second try shows.
    struct Case {
        const char *name;
        std::function<quelt::Result(repair::RepairOrder &)> other;
        Step step;
        QString refused;
        QString refusedAgain; // empty: A's step goes through the second time
    };
    const QString changed = quelt::kChangedMeanwhile;
    // B sets the first part's quantity to 3 and saves it.
    const auto savesQuantity = [](repair::RepairOrder &b) {
        typeField(b.parts(), "item_q", QStringLiteral("3"));
        return b.save().result();
    };
    const Case cases[] = {
        {"a part's quantity saved, then a save", savesQuantity, Step::Save, changed, {}},
        {"a part's quantity saved, then a delete", savesQuantity, Step::Delete, changed, {}},
        {"a payment saved, then a delete",
         [](repair::RepairOrder &b) {
             b.addPayment();
             b.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("50"));
             return b.save().result();
         },
         Step::Delete, changed, text("已有收款紀錄不可刪除!")},
        {"reviewed, then a save", [](repair::RepairOrder &b) { return b.review(true); }, Step::Save,
         text("已審核不可以存檔!"), text("已審核不可以存檔!")},
        {"reviewed, then a delete", [](repair::RepairOrder &b) { return b.review(true); }, Step::Delete,
         text("已審核不可以刪除!"), text("已審核不可以刪除!")},
        {"deleted, then a save",
         [](repair::RepairOrder &b) { return b.remove(); },
         Step::Save,
         quelt::kGoneMeanwhile,
         {}},
    };
    const QString number = QStringLiteral("R1130517001");
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without orders. Only repair part lines are removed, so the fixture's
        // stock adjustment stays.
        for (const char *table : {"service_m", "service_item", "service_his", "service_ar", "stock_m"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        exec(QStringLiteral("delete from stock_item where stock_type = '維修'"));
        {
            // The fresh order has a charge of 200 and two parts at 100 and nothing paid, so only
            // B's own step can bring a payment into the delete.
            repair::RepairOrder order(db());
            ASSERT_TRUE(order.addNew());
            fillOrder(order, false);
            ASSERT_TRUE(order.save());
        }
        // A opens the order before B acts, so A still holds the order as it was shown.
        repair::RepairOrder a(db());
        ASSERT_TRUE(a.openNumber(number));
        repair::RepairOrder b(*other);
        ASSERT_TRUE(b.openNumber(number));
        // B's step must succeed, or the case tests nothing.
        const quelt::Result theirs = c.other(b);
        ASSERT_TRUE(theirs) << theirs.message().toStdString();
        // This snapshot is taken after B's step: whether B deleted the order, and the stored
        // quantities and number of charges that A's step must leave alone.
        const bool gone = count(QStringLiteral("select count(*) from service_m")) == 0;
        const QString storedQuantities = partQuantities(number);
        const int storedCharges = count(QStringLiteral("select count(*) from service_item"));

        // A's step either deletes, or adds a second charge and saves.
        const auto step = [&] {
            if (c.step == Step::Delete)
                return a.remove();
            a.addCharge(text("檢測"), text("開機檢測"));
            return a.save().result();
        };
        const quelt::Result mine = step();
        EXPECT_EQ(mine.message(), c.refused);
        // Whatever A's step was, the header, the charges and the part quantities stay as B left
        // them.
        EXPECT_EQ(count(QStringLiteral("select count(*) from service_m")), gone ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from service_item")), storedCharges);
        EXPECT_EQ(partQuantities(number), storedQuantities);
        // When B deleted the order, A is left showing a new one.
        if (gone) {
            EXPECT_TRUE(a.isNew()); // no order is left
            continue;
        }
        // After the refusal A shows the order as stored: no pending edits, matching totals,
        // charges and first quantity, and B's review state.
        EXPECT_FALSE(a.hasChanges());
        expectTotalsOfStoredRows(number);
        EXPECT_EQ(a.number(), number);
        EXPECT_EQ(a.charges().recordCount(), storedCharges);
        EXPECT_DOUBLE_EQ(a.parts().fieldByName(QStringLiteral("item_q")).asDouble(),
                         storedQuantities.section('/', 0, 0).toDouble());
        EXPECT_EQ(a.isReviewed(), !b.field("ser_lock").isEmpty());

        // The order shown as stored: A's step again decides on that.
        const quelt::Result again = step();
        EXPECT_EQ(again.message(), c.refusedAgain);
        // Only a save that went through is followed further.
        if (!again || c.step == Step::Delete)
            continue;
        expectTotalsOfStoredRows(number);
        // A's own next save right after is no refusal either.
        typeField(a.parts(), "item_q", QStringLiteral("4"));
        const auto next = a.save();
        ASSERT_TRUE(next) << next.message().toStdString();
        EXPECT_EQ(partQuantities(number).section('/', 0, 0).toDouble(), 4);
        EXPECT_EQ(count(QStringLiteral("select count(*) from service_item")), storedCharges + 1);
        expectTotalsOfStoredRows(number);
    }
}

// The suite runs once per database engine.
QUELT_INSTANTIATE_ENGINES(RepairOrderSaveTest);
