// The repair order window offscreen on both engines: a company without
// orders, numbering per company and day, the customer by search, code and
// walk-in, the product under repair, totals and tax, spare parts priced in
// the order's currency with discount, price, rate and stock warning, the
// serial guard, review, the leave question, printing the saved order and
// browsing through the repair-order search.

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/dbread.h"
#include "common/globals.h"
#include "lookups/repairordersearchdialog.h"
#include "lookups/serialentrydialog.h"
#include "master/datefield.h"
#include "master/partypicker.h"
#include "master/productpicker.h"
#include "platform/report/preview.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "service/repairitempicker.h"
#include "service/repairorderwindow.h"
#include "shell/recordtoolbar.h"
#include "shell/systools.h"
#include "support/pickerinput.h"
#include "support/printtopdf.h"
#include "support/sessiontest.h"
#include "service/repairtesting.h"
#include "support/typing.h"

namespace repair = quelt::repair;

using repairtest::text;
using repairtest::typeField;

namespace {

// The company and warehouse that every login, master row and stored order in these tests belongs
// to.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

// Reads a column of the current row as text.
QString field(qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

// Reads a column of the current row as a number.
double number(qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asDouble();
}

} // namespace

class RepairOrderWindowTest : public qtest::SessionTest {
protected:
    // A001 has a unit, a list price of 100, a cost of 60 and one colour; A002 is listed at 300.
    // C001 carries contact data and an added tax at 0.1, which the picker copies onto the order.
    void SetUp() override
    {
        SessionTest::SetUp();
        logIn(kComp, kStore);
        storeCompany(kComp);
        ASSERT_TRUE(qtest::Warehouse(kStore).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                        .name(text("主機板"))
                        .unit(text("片"))
                        .listPrice(100)
                        .cost(60)
                        .colours({text("綠")})
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A002")).name(text("電源")).listPrice(300).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001"))
                        .name(text("甲客"))
                        .fullName(text("甲客股份有限公司"))
                        .phone(QStringLiteral("02-1234"))
                        .address(text("台北市"))
                        .contact(text("王先生"))
                        .mail(QStringLiteral("a@example.com"))
                        .tax(text("外加"), 0.1)
                        .store(db(), kComp));
    }

    // A stored order of the company (or another), dated by its number's day.
    void storeOrder(const QString &number, const QString &comp = kComp, const QString &customer = text("甲客"))
    {
        // Stores only a header row: no charges, parts or payments, no tax, a rate of 0.05,
        // currency NT$ at rate 1, the login warehouse and A001 under repair.
        exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date, ser_ip, ser_name, ser_invtype, ser_rate,"
                            " ser_cash, ser_cash1, ser_store, ser_itemno, ser_itemname) values"
                            " (?, ?, '2024/05/17', 'C001', ?, '免稅', 0.05, 'NT$', 1, ?, 'A001', ?)"),
             {comp, number, customer, kStore, text("主機板")});
    }

    // Stock of a product in a warehouse through a stored adjustment.
    void storeStock(const QString &item, double quantity, const QString &store = kStore)
    {
        // The adjustment number is built from the product and the warehouse, so each pair gets its
        // own adjustment row with a positive quantity.
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, stock_store,"
                            " rec_type, item_q, stock_num) values (?, '庫存調整', ?, '001', ?, ?, 'S', ?, ?)"),
             {kComp, QString(QStringLiteral("ADJ") + item + store), item, store, quantity, quantity});
    }

    void setSafety(const QString &item, const QString &store, double safety)
    {
        // Sets the safety stock of a product in a warehouse through item_store; the area value is
        // a fixed one.
        exec(
            QStringLiteral("insert into item_store (comp, item_no, store_no, area, item_stock) values (?, ?, ?, ?, ?)"),
            {kComp, item, store, QStringLiteral("A-1"), safety});
    }
};

TEST_P(RepairOrderWindowTest, ACompanyWithoutOrdersOpensOnANewOneNumberedByDay)
{
    // An order of another company numbered 004 must not push this company's first number past 001.
    storeOrder(QStringLiteral("R1130517004"), QStringLiteral("別家公司"));
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    ASSERT_TRUE(order.isNew());
    qdb::Dataset &header = order.header();
    // Another company's numbers do not count.
    EXPECT_EQ(order.number(), QStringLiteral("R1130517001"));
    // A new order defaults to the session's date, no tax at a rate of 0.05, NT$, the login
    // warehouse and the logged-in user.
    EXPECT_EQ(field(header, "ser_date"), QStringLiteral("2024/05/17"));
    EXPECT_EQ(field(header, "ser_invtype"), text("免稅"));
    EXPECT_DOUBLE_EQ(number(header, "ser_rate"), 0.05);
    EXPECT_EQ(field(header, "ser_cash"), QStringLiteral("NT$"));
    EXPECT_EQ(field(header, "ser_store"), kStore);
    EXPECT_EQ(field(header, "ser_user"), main_user_name);
    // On a new order the walk-in button, save and cancel are enabled, but the number search is
    // not.
    EXPECT_TRUE(window.walkInButton()->isEnabled());
    EXPECT_FALSE(window.numberSearchButton()->isEnabled());
    EXPECT_TRUE(window.toolbar()->saveButton()->isEnabled());
    EXPECT_TRUE(window.toolbar()->cancelButton()->isEnabled());

    // The number follows a new date.
    qtest::typeInto(window.dateField()->edit(), QStringLiteral("20240520"));
    EXPECT_TRUE(window.dateField()->commit());
    EXPECT_EQ(order.number(), QStringLiteral("R1130520001"));
    // Month 13 and day 40 are refused with the date error.
    qtest::typeInto(window.dateField()->edit(), QStringLiteral("20241340"));
    window.dateField()->commit();
    EXPECT_EQ(lastText(), text("日期格式錯誤"));
}

TEST_P(RepairOrderWindowTest, NumbersContinueWithinTheCompanyAndDay)
{
    // Two orders of this company and a 007 of another company. The window opens on the latest of
    // this company's orders, 002.
    storeOrder(QStringLiteral("R1130517001"));
    storeOrder(QStringLiteral("R1130517002"));
    storeOrder(QStringLiteral("R1130517007"), QStringLiteral("別家公司"));
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    // The latest stored order shows first.
    EXPECT_FALSE(order.isNew());
    EXPECT_EQ(order.number(), QStringLiteral("R1130517002"));
    // On a stored order the calendar is disabled; at the last order previous is enabled and next
    // is not.
    EXPECT_FALSE(window.dateField()->calendarButton()->isEnabled());
    EXPECT_TRUE(window.toolbar()->previousButton()->isEnabled());
    EXPECT_FALSE(window.toolbar()->nextButton()->isEnabled());
    // Adding continues after 002 with 003; the other company's 007 does not count.
    window.toolbar()->addButton()->click();
    EXPECT_EQ(order.number(), QStringLiteral("R1130517003"));
    // Cancelling a new order shows the one shown before.
    window.toolbar()->cancelButton()->click();
    EXPECT_FALSE(order.isNew());
    EXPECT_EQ(order.number(), QStringLiteral("R1130517002"));
    window.toolbar()->previousButton()->click();
    EXPECT_EQ(order.number(), QStringLiteral("R1130517001"));
    // The toolbar box moves only on an exact number.
    window.search(QStringLiteral("R11305170"));
    EXPECT_EQ(order.number(), QStringLiteral("R1130517001"));
    window.search(QStringLiteral("R1130517002"));
    EXPECT_EQ(order.number(), QStringLiteral("R1130517002"));
}

TEST_P(RepairOrderWindowTest, TheCustomerComesFromTheSearchATypedNumberOrTheWalkInButton)
{
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    qdb::Dataset &header = order.header();

    // onDialog handles the next PartyPicker. The handler locates C001 in the results and chooses
    // it; 0 is the dialog's return value.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {QStringLiteral("C001")}));
        picker.choose();
        return 0;
    });
    window.customerButton()->click();
    // Picking a customer fills the code, full name, short name, phone, contact and mail.
    EXPECT_EQ(field(header, "ser_ip"), QStringLiteral("C001"));
    EXPECT_EQ(field(header, "ser_name"), text("甲客股份有限公司"));
    EXPECT_EQ(field(header, "ser_sname"), text("甲客"));
    EXPECT_EQ(field(header, "ser_tel1"), QStringLiteral("02-1234"));
    EXPECT_EQ(field(header, "ser_att"), text("王先生"));
    EXPECT_EQ(field(header, "ser_mail"), QStringLiteral("a@example.com"));
    // The picked customer brings the tax kind and rate.
    EXPECT_EQ(field(header, "ser_invtype"), text("外加"));
    EXPECT_DOUBLE_EQ(number(header, "ser_rate"), 0.1);

    QString opened;
    // The openDocument hook records the path instead of opening it; the hooks are reset afterwards
    // so later tests get the real behaviour.
    quelt::sysToolHooks().openDocument = [&opened](const QString &path) {
        opened = path;
        return true;
    };
    // The mail button builds a mailto link from the order's mail field.
    window.mailButton()->click();
    EXPECT_EQ(opened, QStringLiteral("mailto:a@example.com"));
    quelt::resetSysToolHooks();

    // Cancel drops the picked customer, so the typed-code checks start from an empty new order.
    window.toolbar()->cancelButton()->click();
    // A typed number the company's customers lack is refused.
    qtest::typeInto(window.customerEdit(), QStringLiteral("C999"));
    qtest::leave(window.customerEdit());
    EXPECT_EQ(lastText(), text("客戶不存在!"));
    EXPECT_EQ(lastCaption(), text("資料錯誤"));
    EXPECT_EQ(field(header, "ser_ip"), QString());
    // A known one brings name, phone and address but not tax kind or rate.
    qtest::typeInto(window.customerEdit(), QStringLiteral("C001"));
    qtest::leave(window.customerEdit());
    EXPECT_EQ(field(header, "ser_name"), text("甲客股份有限公司"));
    EXPECT_EQ(field(header, "ser_add"), text("台北市"));
    EXPECT_EQ(field(header, "ser_sname"), QString());
    EXPECT_EQ(field(header, "ser_invtype"), text("免稅"));

    // Walk-in sets only code 000 and its name, so the address from the typed customer stays.
    window.walkInButton()->click();
    EXPECT_EQ(field(header, "ser_ip"), QStringLiteral("000"));
    EXPECT_EQ(field(header, "ser_name"), text("門市客人"));
    // The other customer values stay as they were.
    EXPECT_EQ(field(header, "ser_add"), text("台北市"));
}

TEST_P(RepairOrderWindowTest, ATypedProductUnderRepairMustExist)
{
    RepairOrderWindow window;
    qdb::Dataset &header = window.order().header();
    // An unknown product is refused and the field is left empty; a known one fills in the
    // product's name.
    qtest::typeInto(window.productEdit(), QStringLiteral("X999"));
    qtest::leave(window.productEdit());
    EXPECT_EQ(lastText(), text("產品編號錯誤!"));
    EXPECT_EQ(field(header, "ser_itemno"), QString());
    qtest::typeInto(window.productEdit(), QStringLiteral("A001"));
    qtest::leave(window.productEdit());
    EXPECT_EQ(field(header, "ser_itemname"), text("主機板"));
}

TEST_P(RepairOrderWindowTest, TheProductSearchShowsListPricesByThePricePattern)
{
    // The price pattern makes list prices appear with thousands separators and two decimals.
    main_price_mask = QStringLiteral("#,##0.00");
    ASSERT_TRUE(qtest::Product(QStringLiteral("A003")).name(text("機殼")).listPrice(1500).store(db(), kComp));
    RepairOrderWindow window;
    QStringList shown;
    qtest::onDialog<ProductPicker>(*script, [&shown](ProductPicker &picker) {
        // The picker is shown before its grid is read; column 5 holds the list prices, and Return
        // on the last row picks A003.
        picker.show();
        const QAbstractItemModel *model = picker.listGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 5).data().toString();
        picker.resultList().last();
        QTest::keyClick(picker.listGrid(), Qt::Key_Return);
        return 0;
    });
    window.productButton()->click();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("100.00"), QStringLiteral("300.00"), QStringLiteral("1,500.00")}));
    EXPECT_EQ(field(window.order().header(), "ser_itemname"), text("機殼"));
}

TEST(RepairTotals, TaxKindsWithReceivedAndOpenAmounts)
{
    // Each case gives the tax kind, the typed rate, the charge, part, payment and settled amounts,
    // and the expected net, tax, total, received and open.
    struct Case {
        const char *name, *taxKind, *rate;
        std::vector<double> charges, parts, payments, settled;
        double net, tax, total, received, open;
    } cases[] = {
        {"included", "內含", "0.05", {105}, {}, {}, {}, 100, 5, 105, 0, 105},
        {"added", "外加", "0.05", {60}, {40}, {}, {}, 100, 5, 105, 0, 105},
        {"none", "免稅", "0.05", {100}, {}, {}, {}, 100, 0, 100, 0, 100},
        {"paid and settled", "內含", "0.05", {105}, {}, {30}, {20}, 100, 5, 105, 50, 55},
        {"empty rate takes the company's", "外加", "", {100}, {}, {}, {}, 100, 10, 110, 0, 110},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        repair::RepairTotalsInput input;
        input.taxKind = text(c.taxKind);
        input.rateText = QString::fromLatin1(c.rate);
        // The default rate is used when the typed rate is empty, and amounts use a whole-number
        // format.
        input.defaultRate = QStringLiteral("0.1");
        input.amtFmt = QStringLiteral("%.0f");
        input.charges = c.charges;
        input.parts = c.parts;
        input.payments = c.payments;
        input.settled = c.settled;
        const repair::RepairTotals t = repair::repairTotals(input);
        EXPECT_DOUBLE_EQ(t.net, c.net);
        EXPECT_DOUBLE_EQ(t.tax, c.tax);
        EXPECT_DOUBLE_EQ(t.total, c.total);
        EXPECT_DOUBLE_EQ(t.received, c.received);
        EXPECT_DOUBLE_EQ(t.open, c.open);
    }
}

TEST_P(RepairOrderWindowTest, TotalsFollowChargesPaymentsAndSettlements)
{
    storeOrder(QStringLiteral("R1130517001"));
    // This acct_stock row records 20 already settled against the stored order, so the settlement
    // button is enabled and the totals count it as received.
    exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_no, acct_date, stock_re)"
                        " values (?, '維修', 'R1130517001', 'A1130517001', '2024/05/17', 20)"),
         {kComp});
    exec(QStringLiteral("insert into service_list (comp, item_cat, item_name, item_p, sn) values"
                        " (?, '檢測', '開機檢測', 105, '01')"),
         {kComp});
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    EXPECT_TRUE(window.settlementButton()->isEnabled());
    qtest::onDialog<RepairItemPicker>(*script, [](RepairItemPicker &picker) {
        picker.show();
        qtest::clickRow(picker.grid(), 1);
        picker.acceptButton()->click();
        return int(picker.result());
    });
    window.addChargeButton()->click();
    ASSERT_EQ(order.charges().recordCount(), 1);
    EXPECT_DOUBLE_EQ(number(order.charges(), "item_p"), 105);
    // With included tax the charge of 105 splits into 100 net and 5 tax; 20 settled leaves 105 −
    // 20 = 85 open.
    typeField(order.header(), "ser_invtype", text("內含"));
    qdb::Dataset &header = order.header();
    EXPECT_DOUBLE_EQ(number(header, "ser_sum"), 100);
    EXPECT_DOUBLE_EQ(number(header, "ser_text"), 5);
    EXPECT_DOUBLE_EQ(number(header, "ser_total"), 105);
    EXPECT_DOUBLE_EQ(number(header, "ser_re"), 20);
    EXPECT_DOUBLE_EQ(number(header, "ser_ar"), 85);
    // A payment proposes the open amount; one of 0 goes at the next totals.
    window.addPaymentButton()->click();
    EXPECT_DOUBLE_EQ(number(order.payments(), "ser_num"), 85);
    order.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("30"));
    window.addPaymentButton()->click();
    // A payment of 0 is dropped at the next totals, so one payment remains and received is 20 + 30
    // = 50.
    order.payments().fieldByName(QStringLiteral("ser_num")).setText(QStringLiteral("0"));
    order.recomputeTotals();
    EXPECT_EQ(order.payments().recordCount(), 1);
    EXPECT_DOUBLE_EQ(number(header, "ser_re"), 50);
    EXPECT_DOUBLE_EQ(number(header, "ser_ar"), 55);
}

TEST_P(RepairOrderWindowTest, PartsArePricedInTheOrdersCurrencyAndFollowDiscountPriceAndRate)
{
    // 50 of each product on hand, so no stock warning interferes here.
    storeStock(QStringLiteral("A001"), 50);
    storeStock(QStringLiteral("A002"), 50);
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    qdb::Dataset &parts = order.parts();
    // Choosing picker row 1 adds an A001 line: the repair type, a stock-out record, the product's
    // unit, its list price of 100 as price with a discount of 100, quantity 1, and cost 60.
    qtest::chooseProducts(*script, window.addPartButton(), {1});
    ASSERT_EQ(parts.recordCount(), 1);
    EXPECT_EQ(field(parts, "item_no"), QStringLiteral("A001"));
    EXPECT_EQ(field(parts, "stock_sn"), QStringLiteral("001"));
    EXPECT_EQ(field(parts, "stock_type"), text("維修"));
    EXPECT_EQ(field(parts, "rec_type"), QStringLiteral("S"));
    EXPECT_EQ(field(parts, "item_ps"), text("片"));
    EXPECT_DOUBLE_EQ(number(parts, "item_p0"), 100);
    EXPECT_DOUBLE_EQ(number(parts, "item_p"), 100);
    EXPECT_DOUBLE_EQ(number(parts, "item_dis"), 100);
    EXPECT_DOUBLE_EQ(number(parts, "item_q"), 1);
    EXPECT_DOUBLE_EQ(number(parts, "item_s"), 100);
    // The stock quantity is negative because the part leaves stock; the accounting amount equals
    // the line amount.
    EXPECT_DOUBLE_EQ(number(parts, "stock_num"), -1);
    EXPECT_DOUBLE_EQ(number(parts, "stock_acct"), 100);
    EXPECT_DOUBLE_EQ(number(parts, "item_cost"), 60);
    EXPECT_DOUBLE_EQ(number(order.header(), "ser_total"), 100);

    // Each step types one column and checks the price, discount and amount that follow. Discount
    // 90 gives 100 × 90% = 90; price 80 gives discount 80; quantity 2 gives 2 × 80 = 160.
    struct Typed {
        const char *column, *value;
        double price, discount, amount;
    } typed[] = {
        {"item_dis", "90", 90, 90, 90},
        {"item_p", "80", 80, 80, 80},
        {"item_q", "2", 80, 80, 160},
    };
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.column);
        ASSERT_TRUE(parts.fieldByName(QLatin1String(t.column)).setText(QLatin1String(t.value)));
        EXPECT_DOUBLE_EQ(number(parts, "item_p"), t.price);
        EXPECT_DOUBLE_EQ(number(parts, "item_dis"), t.discount);
        EXPECT_DOUBLE_EQ(number(parts, "item_s"), t.amount);
        EXPECT_DOUBLE_EQ(number(parts, "stock_acct"), t.amount);
    }
    // The stock quantity follows the typed quantity of 2.
    EXPECT_DOUBLE_EQ(number(parts, "stock_num"), -2);

    // A currency of rate 30 divides every part's prices by 30.
    order.header().fieldByName(QStringLiteral("ser_cash")).setValue(QStringLiteral("US$"));
    EXPECT_DOUBLE_EQ(number(order.header(), "ser_cash1"), 30);
    EXPECT_NEAR(number(parts, "item_p0"), 100.0 / 30, 0.01);
    EXPECT_NEAR(number(parts, "item_p"), 80.0 / 30, 0.01);
    EXPECT_DOUBLE_EQ(number(parts, "item_s"), 5);
    EXPECT_DOUBLE_EQ(number(order.header(), "ser_total"), 5);

    // A rate of 0 or no number is refused and the rate kept.
    for (const char *bad : {"0", "abc"}) {
        SCOPED_TRACE(bad);
        script->clear();
        qtest::typeInto(window.rateEdit(), QLatin1String(bad));
        qtest::leave(window.rateEdit());
        EXPECT_EQ(lastText(), text("匯率必須大於0!"));
        EXPECT_DOUBLE_EQ(number(order.header(), "ser_cash1"), 30);
    }
    // A typed rate of 4 on a product listed at 300 gives 75.
    qtest::typeInto(window.rateEdit(), QStringLiteral("4"));
    qtest::leave(window.rateEdit());
    EXPECT_DOUBLE_EQ(number(order.header(), "ser_cash1"), 4);
    EXPECT_TRUE(order.addPart(QStringLiteral("A002")).isNone());
    EXPECT_DOUBLE_EQ(number(parts, "item_p"), 75);
    EXPECT_EQ(field(parts, "stock_sn"), QStringLiteral("002"));

    // A typed product the company lacks is refused; the line keeps its own.
    script->clear();
    EXPECT_FALSE(parts.fieldByName(QStringLiteral("item_no")).setText(QStringLiteral("X999")));
    EXPECT_EQ(lastText(), text("產品編號錯誤!"));
    EXPECT_EQ(field(parts, "item_no"), QStringLiteral("A002"));
}

TEST_P(RepairOrderWindowTest, AListPriceOfZeroLeavesTheDiscountZero)
{
    // A product listed at 0 keeps its discount at 0, even after a price of 50 is typed; the amount
    // follows the price.
    ASSERT_TRUE(qtest::Product(QStringLiteral("F001")).name(text("免費件")).listPrice(0).store(db(), kComp));
    storeStock(QStringLiteral("F001"), 5);
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    EXPECT_TRUE(order.addPart(QStringLiteral("F001")).isNone());
    qdb::Dataset &parts = order.parts();
    EXPECT_DOUBLE_EQ(number(parts, "item_dis"), 0);
    ASSERT_TRUE(parts.fieldByName(QStringLiteral("item_p")).setText(QStringLiteral("50")));
    EXPECT_DOUBLE_EQ(number(parts, "item_dis"), 0);
    EXPECT_DOUBLE_EQ(number(parts, "item_s"), 50);
}

TEST_P(RepairOrderWindowTest, TheStockWarningTakesTheLinesOwnProductWarehouseAndStoredQuantity)
{
    // A001: 3 on hand with a safety stock of 2 in 總倉; A002 keeps none.
    storeStock(QStringLiteral("A001"), 3);
    setSafety(QStringLiteral("A001"), kStore, 2);
    storeStock(QStringLiteral("A002"), 10);
    storeOrder(QStringLiteral("R1130517001"));
    // The stored order took 1 of A001 already.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, stock_store, rec_type,"
                        " item_q, item_p, item_s, stock_num) values (?, '維修', 'R1130517001', '001', 'A001', ?,"
                        " 'S', 1, 100, 100, -1)"),
         {kComp, kStore});
    const QString warning = text("產品庫存不足或低於安全存量!");
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    qdb::Dataset &parts = order.parts();
    ASSERT_EQ(parts.recordCount(), 1);
    struct Case {
        const char *name, *item, *quantity;
        bool warns;
    } cases[] = {
        // 3 on hand less this line's new 1: its stored 1 is not counted twice.
        {"within the safety stock", "A001", "1", false},
        {"below the safety stock", "A001", "2", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        ASSERT_TRUE(parts.fieldByName(QStringLiteral("item_q")).setText(QLatin1String(c.quantity)));
        EXPECT_EQ(lastText() == warning, c.warns);
    }
    // A line of another product uses that product's safety stock (none).
    script->clear();
    EXPECT_TRUE(order.addPart(QStringLiteral("A002")).isNone());
    ASSERT_TRUE(parts.fieldByName(QStringLiteral("item_q")).setText(QStringLiteral("5")));
    EXPECT_NE(lastText(), warning);
    // In a warehouse where A001 has no stock, one part warns.
    ASSERT_TRUE(qtest::Warehouse(text("分倉")).store(db(), kComp));
    exec(QStringLiteral("update service_m set ser_store = ?"), {text("分倉")});
    script->answer(QMessageBox::Yes);
    window.reload();
    ASSERT_EQ(window.order().field("ser_store"), text("分倉"));
    script->clear();
    // addPart returns its message, so adding a single A001 there returns the warning.
    EXPECT_EQ(order.addPart(QStringLiteral("A001")).text, warning);
}

TEST_P(RepairOrderWindowTest, APartWithSerialsCannotBeDeleted)
{
    // The stored order has an A001 line with one recorded serial.
    storeOrder(QStringLiteral("R1130517001"));
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, stock_store, rec_type,"
                        " item_q, stock_num) values (?, '維修', 'R1130517001', '001', 'A001', ?, 'S', 1, -1)"),
         {kComp, kStore});
    exec(QStringLiteral("insert into stock_itemsn (comp, stock_type, stock_no, item_no, item_sn, sn)"
                        " values (?, '維修', 'R1130517001', 'A001', 'SN1', '01')"),
         {kComp});
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    ASSERT_TRUE(window.removePartButton()->isEnabled());
    // With a serial recorded, removing the line is refused and the line stays; once the serials
    // are deleted the same click removes it.
    window.removePartButton()->click();
    EXPECT_EQ(lastText(), text("序號資料不為空無法刪除!"));
    EXPECT_EQ(order.parts().recordCount(), 1);
    exec(QStringLiteral("delete from stock_itemsn"));
    window.removePartButton()->click();
    EXPECT_EQ(order.parts().recordCount(), 0);
}

TEST_P(RepairOrderWindowTest, AReviewedOrderCanBeNeitherSavedNorDeleted)
{
    storeOrder(QStringLiteral("R1130517001"));
    RepairOrderWindow window;
    RecordToolbar *bar = window.toolbar();
    EXPECT_TRUE(bar->approveButton()->isEnabled());
    EXPECT_TRUE(bar->deleteButton()->isEnabled());
    // Reviewing stores the user in ser_lock along with a lock time. Delete and review are then
    // disabled, withdraw is enabled, and a typed memo does not enable save.
    bar->approveButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select ser_lock from service_m")).toString(), main_user_name);
    EXPECT_EQ(scalar(QStringLiteral("select ser_locktime from service_m")).toString(), QStringLiteral("2024/05/17"));
    EXPECT_FALSE(bar->deleteButton()->isEnabled());
    EXPECT_FALSE(bar->approveButton()->isEnabled());
    EXPECT_TRUE(bar->withdrawButton()->isEnabled());
    typeField(window.order().header(), "ser_memo", text("不開機"));
    EXPECT_FALSE(bar->saveButton()->isEnabled());
    // Cancel drops the memo, and withdraw clears the lock and enables delete again.
    window.toolbar()->cancelButton()->click();
    bar->withdrawButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select ser_lock from service_m")).toString(), QString());
    EXPECT_TRUE(bar->deleteButton()->isEnabled());
}

TEST_P(RepairOrderWindowTest, LeavingAsksWhileChangesAreUnsaved)
{
    storeOrder(QStringLiteral("R1130517001"));
    // The window is made on the heap and watched through QPointer, so the test can see when it is
    // destroyed.
    auto *window = new RepairOrderWindow;
    QPointer<RepairOrderWindow> alive(window);
    typeField(window->order().header(), "ser_memo", text("不開機"));
    script->answer(QMessageBox::No);
    // With unsaved edits, a No to the leave question keeps the window and closeWindow returns
    // false.
    EXPECT_FALSE(window->closeWindow());
    EXPECT_EQ(lastText(), text("確定要離開嗎?"));
    EXPECT_EQ(lastCaption(), text("離開確認"));
    ASSERT_TRUE(alive);
    script->answer(QMessageBox::Yes);
    EXPECT_TRUE(window->closeWindow());
    // After Yes the window is destroyed on deferred deletion, so posted DeferredDelete events are
    // processed before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_P(RepairOrderWindowTest, ThePrintShowsTheSavedOrderNotUnsavedEdits)
{
    storeOrder(QStringLiteral("R1130517001"), kComp, text("甲客"));
    // The layout is prepared for printing to a PDF; an empty path means it could not be prepared.
    const QString pdf = qtest::printLayoutToPdf(QStringLiteral("service1.frf"), QStringLiteral("service.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    RepairOrderWindow window;
    // The typed name stays unsaved, so the printed page must show the stored name and the number
    // instead.
    typeField(window.order().header(), "ser_name", text("乙客"));
    qtest::onDialog<qrep::PreviewWindow>(*script, [](qrep::PreviewWindow &) { return 0; });
    ASSERT_TRUE(window.toolbar()->printButton()->isEnabled());
    window.toolbar()->printButton()->click();
    ASSERT_GE(window.report().document().pageCount(), 1);
    const QString printed = window.report().document().pages.front().text();
    EXPECT_TRUE(printed.contains(text("甲客"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(text("乙客")));
    EXPECT_TRUE(printed.contains(QStringLiteral("R1130517001")));
}

TEST_P(RepairOrderWindowTest, BrowseOpensTheRepairOrderSearch)
{
    storeOrder(QStringLiteral("R1130517001"));
    storeOrder(QStringLiteral("R1130517002"));
    RepairOrderWindow window;
    ASSERT_EQ(window.order().number(), QStringLiteral("R1130517002"));
    // The search lists the highest number first; picking its last row opens 001.
    qtest::onDialog<RepairOrderSearchDialog>(*script, [](RepairOrderSearchDialog &search) {
        // Highest number first.
        EXPECT_EQ(search.orders().fieldByName(QStringLiteral("ser_no")).asString(), QStringLiteral("R1130517002"));
        search.orders().last();
        search.pickCurrent();
        return 0;
    });
    window.numberSearchButton()->click();
    EXPECT_EQ(window.order().number(), QStringLiteral("R1130517001"));
}

TEST_P(RepairOrderWindowTest, ThePartToolsWorkOnTheCurrentLine)
{
    storeOrder(QStringLiteral("R1130517001"));
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, stock_store, rec_type,"
                        " item_q, stock_num) values (?, '維修', 'R1130517001', '001', 'A001', ?, 'S', 2, -2)"),
         {kComp, kStore});
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    qui::DBGrid *grid = window.partGrid();

    // "顏色尺寸" hides and shows the colour and size columns.
    const int colour = 4;
    ASSERT_EQ(grid->gridColumn(colour).fieldName, QStringLiteral("item_sp"));
    EXPECT_TRUE(grid->showsColumn(colour));
    window.colourSizeButton()->click();
    EXPECT_FALSE(grid->showsColumn(colour));
    EXPECT_FALSE(grid->showsColumn(colour + 1));
    window.colourSizeButton()->click();
    EXPECT_TRUE(grid->showsColumn(colour));
    // The colour pick list is the line's product's.
    EXPECT_EQ(grid->gridColumn(colour).pickList, QStringList{text("綠")});

    // "輸入序號" hands the line over to the serial entry of kind "維修".
    QString kind;
    // The serial entry gets kind 維修, and the globals take the line's quantity as text and its
    // warehouse, while main_stock_no stays empty.
    qtest::onDialog<SerialEntryDialog>(*script, [&kind](SerialEntryDialog &dialog) {
        kind = dialog.kind();
        return 0;
    });
    window.serialEntryButton()->click();
    EXPECT_EQ(kind, text("維修"));
    EXPECT_EQ(checkitemsn_item_q, QStringLiteral("2"));
    EXPECT_EQ(checkitemsn_stock_store, kStore);
    EXPECT_TRUE(main_stock_no.isEmpty());

    // Enter on the product number starts a new line there; left empty it
    // goes at the next totals.
    grid->setSelectedColumn(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    EXPECT_EQ(order.parts().recordCount(), 2);
    EXPECT_EQ(order.parts().state(), qdb::DatasetState::Insert);
    EXPECT_EQ(grid->gridColumn(grid->selectedColumn()).fieldName, QStringLiteral("item_no"));
    order.recomputeTotals();
    EXPECT_EQ(order.parts().recordCount(), 1);
}

// A quantity typed into the part grid of a stored order another clerk saved
// otherwise meanwhile: 存檔 is refused and the window shows the order as
// stored; typed again there, 存檔 stores it with the totals of its lines.
TEST_P(RepairOrderWindowTest, AQuantityTypedOverAnotherClerksSaveIsRefusedThenStoredWhenTypedAgain)
{
    // One A001 part is saved first, giving a total of 100; 50 on hand keeps warnings away.
    storeStock(QStringLiteral("A001"), 50);
    QString saved;
    {
        repair::RepairOrder order(db());
        ASSERT_TRUE(order.addNew());
        ASSERT_TRUE(order.typeCustomer(QStringLiteral("C001")));
        ASSERT_TRUE(order.typeProduct(QStringLiteral("A001")));
        (void)order.addPart(QStringLiteral("A001"));
        const auto claim = order.save();
        ASSERT_TRUE(claim) << claim.message().toStdString();
        saved = claim->number;
    }
    RepairOrderWindow window;
    repair::RepairOrder &order = window.order();
    ASSERT_EQ(order.number(), saved);
    // focusGridOf gives the part grid focus so the cell typing reaches it.
    qui::DBGrid *grid = qtest::focusGridOf(window, window.partGrid());
    {
        // Another clerk, on its own connection, saves quantity 3, which makes the stored totals
        // 300.
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        repair::RepairOrder clerk(*other);
        ASSERT_TRUE(clerk.openNumber(saved));
        ASSERT_TRUE(typeField(clerk.parts(), "item_q", QStringLiteral("3")));
        ASSERT_TRUE(clerk.save());
    }
    // Reads the stored quantity, the header total and the receivable total as text; asNumbers
    // turns them into numbers for comparison.
    const auto storedOrder = [&] {
        return QStringList{
            scalar(QStringLiteral("select item_q from stock_item where stock_type = '維修' and stock_no = ?"), {saved})
                .toString(),
            scalar(QStringLiteral("select ser_total from service_m where ser_no = ?"), {saved}).toString(),
            scalar(QStringLiteral("select stock_total from stock_m where stock_type = '維修' and stock_no = ?"),
                   {saved})
                .toString()};
    };
    const auto asNumbers = [](const QStringList &texts) {
        std::vector<double> values;
        for (const QString &t : texts)
            values.push_back(t.toDouble());
        return values;
    };

    // A types 2 over the stale view, and the window's total shows 200. The save is refused as
    // changed meanwhile, the stored 3/300/300 stay, and A is shown 3 and 300 without edits.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "item_q", QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(number(order.header(), "ser_total"), 200);
    window.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), quelt::kChangedMeanwhile);
    EXPECT_EQ(asNumbers(storedOrder()), (std::vector<double>{3, 300, 300}));
    EXPECT_FALSE(order.hasChanges());
    EXPECT_DOUBLE_EQ(number(order.parts(), "item_q"), 3);
    EXPECT_DOUBLE_EQ(number(order.header(), "ser_total"), 300);

    // Typed again on the reloaded order, the save shows no message and stores 2/200/200 with 2
    // taken from stock.
    script->clear();
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "item_q", QStringLiteral("2")));
    window.toolbar()->saveButton()->click();
    EXPECT_TRUE(lastText().isEmpty()) << lastText().toStdString();
    EXPECT_EQ(asNumbers(storedOrder()), (std::vector<double>{2, 200, 200}));
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select stock_num from stock_item where stock_type = '維修' and stock_no = ?"), {saved})
            .toDouble(),
        -2);
}

// The suite runs once per database engine.
QUELT_INSTANTIATE_ENGINES(RepairOrderWindowTest);
