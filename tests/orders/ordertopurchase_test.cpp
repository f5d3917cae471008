// Customer orders to purchase orders ("order_po"): the query, the proposal of
// the main supplier, the supplier choice and the conversion, on both engines;
// a product of the list deleted before the conversion or while it writes.

#include "orderfixture.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <thread>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/productwindow.h"
#include "master/supplierquotepicker.h"
#include "orders/ordertopurchasewindow.h"
#include "orders/purchaseconversion.h"
#include "shell/mainwindow.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"
#include "support/productdelete.h"
#include "support/twoclerks.h"

namespace {

// Fixture for the order_po tests, run once per database engine; its helpers seed customer-order
// lines, supplier quotes and rows of the per-user list table trantmp, and read back counts and the
// messages the dialog script recorded.
class OrderToPurchaseTest : public OrderTest {
protected:
    // The base setup runs first, then the login host is fixed and supplier S002 is added, whose
    // names, phone, tax text and rate of 0.1 later reappear in the purchase-order header.
    void SetUp() override
    {
        OrderTest::SetUp();
        // List rows are keyed by company, user and login host, so the counts below for 'tester' on
        // PC1 depend on this host, and a row of another host must survive every query.
        main_user_computer = QStringLiteral("PC1");
        // S002's own rate column is 0.1; the conversion copies it to the header but computes tax
        // at a fixed 5 %, which the conversion test checks.
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_tel1, cus_text, "
                            "cus_rate) values (?, 'S', 'S002', '大華', '大華貿易', '03-1111', '外加', 0.1)"),
             {kComp});
    }

    // Inserts one customer-order line into stock_item with a fixed price of 300, a colour and a
    // quote reference; the stamp goes into srec_no2, the column the conversion fills with the
    // purchase number, so a non-empty stamp makes the query skip the line. The product name is 品
    // plus the product number, which is how it shows up in the no-quote message.
    void orderLine(const QString &number, const QString &sn, const QString &date, const QString &party,
                   const QString &item, const QString &unit, double quantity, const QString &stamp = {},
                   const QString &kind = QStringLiteral("訂購"))
    {
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, stock_ip, "
                            "item_no, item_name, item_ps, item_q, item_p0, item_sp, srec_type, srec_no, srec_no2, "
                            "rec_type) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 300, '紅', '報價', 'Q1', ?, 'O')"),
             {kComp, kind, number, sn, date, party, item, QString(QStringLiteral("品") + item), unit, quantity, stamp});
    }
    // Inserts one supplier quote for a product and unit; the supplier name is 名 plus its code,
    // main is the flag compared with 'Y', and an empty date or currency is stored as given, which
    // the undated-quote and no-currency cases rely on.
    void quote(const QString &item, const QString &unit, const QString &supplier, const QString &date,
               const QString &main, double price, const QString &currency = QStringLiteral("NT$"))
    {
        exec(QStringLiteral("insert into item_sup (comp, item_no, item_ps, cus_no, cus_name, cus_type, cus_date, "
                            "cus_main, item_p, item_cash) values (?, ?, ?, ?, ?, 'S', ?, ?, ?, ?)"),
             {kComp, item, unit, supplier, QString(QStringLiteral("名") + supplier), date, main, price, currency});
    }
    // Non-numeric or null results read as 0 through toInt.
    int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }
    // Texts of every message box the script recorded since its last clear, in order, so a test can
    // require exactly one message rather than only the last.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &m : script->messages())
            texts << m.text;
        return texts;
    }
    /// Each user's list converted at the same moment, each on a connection of its own.
    std::vector<quelt::ConversionOutcome> convertAtOnce(const QStringList &users, bool stampOrders)
    {
        // Sized before any thread starts so each thread writes only its own slot; growing the
        // vector while threads run would move the elements under them.
        std::vector<quelt::ConversionOutcome> outcomes(users.size());
        std::vector<std::thread> converters;
        for (int u = 0; u < int(users.size()); ++u) {
            // The index is captured by value because the loop variable changes; everything else is
            // by reference, which holds only because every thread is joined before returning.
            converters.emplace_back([&, u] {
                std::unique_ptr<qdb::Connection> mine = m_db->connectAgain();
                // A connection that cannot be opened becomes a failed outcome for that user
                // instead of ending the thread silently.
                if (!mine || !mine->isOpen()) {
                    outcomes[u].ok = false;
                    outcomes[u].error = QStringLiteral("no connection");
                    return;
                }
                outcomes[u] = quelt::convertPurchaseList(*mine, {kComp, users[u], QStringLiteral("PC1")},
                                                         QStringLiteral("2024/05/17"), stampOrders);
            });
        }
        // All threads must finish before outcomes is read or the captured users and outcomes go
        // out of scope.
        for (std::thread &t : converters)
            t.join();
        return outcomes;
    }
    /// A product stored that no document names yet (its delete is allowed),
    /// on this user's list: 2 from S002 at 10 NT$.
    void listStoredProduct(const QString &itemNo)
    {
        // ASSERT inside a void helper only returns from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The list row carries no stock_no, so it is tied to no customer
        // order and needs no stamping.
        ASSERT_TRUE(qtest::Product(itemNo).name(QStringLiteral("墊片")).listPrice(12).store(db(), kComp));
        exec(QStringLiteral("insert into trantmp (comp, user_no, login_host, item_no, item_name, item_ps, item_sup, "
                            "item_cash, item_p, item_q2, item_p0) values (?, 'tester', 'PC1', ?, '墊片', '個', 'S002', "
                            "'NT$', 10, 2, 12)"),
             {kComp, itemNo});
    }
    /// Headers and lines of purchase orders.
    int purchaseRows()
    {
        // Counted as headers plus lines, so one purchase order with one line adds 2; tests compare
        // it before and after rather than against an absolute value.
        return count(QStringLiteral("select count(*) from stock_m where stock_type = '採購'"))
               + count(QStringLiteral("select count(*) from stock_item where stock_type = '採購'"));
    }
    /// Moves the list to the row of a product.
    void go(OrderToPurchaseWindow &w, const QString &item, const QString &currency = {})
    {
        // With a currency the row is found by product and currency together, needed where one
        // product could be listed in two currencies.
        ASSERT_TRUE(currency.isEmpty() ? w.list().locate(QStringLiteral("item_no"), {item})
                                       : w.list().locate(QStringLiteral("item_no;item_cash"), {item, currency}));
    }
};

// Of the five order lines only O1's two and O2's one are eligible: O3 carries a stamp and Q9 is of
// another kind, though both share O2's customer and date.
TEST_P(OrderToPurchaseTest, QueryTakesTheUnstampedOrderLinesInsideTheFilters)
{
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 5);
    orderLine(QStringLiteral("O1"), QStringLiteral("002"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A002"), QStringLiteral("個"), 2);
    orderLine(QStringLiteral("O2"), QStringLiteral("001"), QStringLiteral("2024/05/10"), QStringLiteral("C002"),
              QStringLiteral("A001"), QStringLiteral("個"), 1);
    orderLine(QStringLiteral("O3"), QStringLiteral("001"), QStringLiteral("2024/05/10"), QStringLiteral("C002"),
              QStringLiteral("A001"), QStringLiteral("個"), 1, QStringLiteral("R1130101001"));
    orderLine(QStringLiteral("Q9"), QStringLiteral("001"), QStringLiteral("2024/05/10"), QStringLiteral("C002"),
              QStringLiteral("A001"), QStringLiteral("個"), 1, {}, QStringLiteral("報價"));
    // Another copy of the same login keeps its own list.
    exec(QStringLiteral("insert into trantmp (comp, user_no, login_host, item_no) values (?, 'tester', 'PC2', 'X')"),
         {kComp});

    // An empty string leaves that filter blank. A from-date after O1's date leaves only O2; a
    // to-date on O1's date leaves O1's two lines; customer C002 leaves only O2; all three together
    // match nothing.
    const struct {
        const char *from, *to, *customer;
        int rows;
    } cases[] = {{"", "", "", 3},
                 {"2024/05/02", "", "", 1},
                 {"", "2024/05/01", "", 2},
                 {"", "", "C002", 1},
                 {"2024/05/01", "2024/05/01", "C002", 0}};
    // Before any query the buttons that act on a list are disabled and the purchase date is
    // already filled in.
    OrderToPurchaseWindow w;
    EXPECT_FALSE(w.convertButton()->isEnabled());
    EXPECT_FALSE(w.removeButton()->isEnabled());
    EXPECT_FALSE(w.openPurchaseButton()->isEnabled());
    EXPECT_EQ(w.purchaseDateEdit()->maskedText(), QStringLiteral("2024/05/17"));
    // The list and the user's trantmp rows must agree after each query, and the count falls from 3
    // to 1, so a query replaces this login's rows rather than adding to them. The convert button
    // is enabled even after the query that lists nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.customer);
        w.fromDateEdit()->setMaskedText(QString::fromLatin1(c.from));
        w.toDateEdit()->setMaskedText(QString::fromLatin1(c.to));
        w.customerEdit()->setText(QString::fromLatin1(c.customer));
        w.queryButton()->click();
        EXPECT_EQ(w.list().recordCount(), c.rows);
        EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp where user_no = 'tester' and login_host = 'PC1'")),
                  c.rows);
        EXPECT_TRUE(w.convertButton()->isEnabled());
    }
    // The other host's row survives every query: only the rows of this user on this host are
    // replaced.
    EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp where login_host = 'PC2'")), 1);
    // The from-date's calendar fills both dates, the to-date's only its own.
    w.fromCalendarButton()->click();
    w.calendar()->choose(QDate(2024, 5, 1));
    EXPECT_EQ(w.fromDateEdit()->maskedText(), QStringLiteral("2024/05/01"));
    EXPECT_EQ(w.toDateEdit()->maskedText(), QStringLiteral("2024/05/01"));
    w.toCalendarButton()->click();
    w.calendar()->choose(QDate(2024, 5, 9));
    EXPECT_EQ(w.fromDateEdit()->maskedText(), QStringLiteral("2024/05/01"));
    EXPECT_EQ(w.toDateEdit()->maskedText(), QStringLiteral("2024/05/09"));
    // The range now ends before O2's date, so only O1's two lines remain.
    w.customerEdit()->clear();
    w.queryButton()->click();
    EXPECT_EQ(w.list().recordCount(), 2);
    // With all filters cleared, the first row is O1/001: its order quantity 5 is copied into
    // item_q2, the quantity to convert, and srec_type still holds the order line's quote
    // reference.
    w.fromDateEdit()->setMaskedText(QString());
    w.toDateEdit()->setMaskedText(QString());
    w.customerEdit()->clear();
    w.queryButton()->click();
    w.list().first();
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("O1"));
    EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_q2")).asDouble(), 5.0);
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("srec_type")).asString(), QStringLiteral("報價"));
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("stock_sn")).asString(), QStringLiteral("001"));
}

// Only quotes in the row's unit whose main flag is 'Y' are candidates, and of those the earliest
// dated wins, with an undated one ranking before any dated one.
TEST_P(OrderToPurchaseTest, ProposesTheEarliestMainQuoteOfTheUnit)
{
    // Each case lists supplier, date, main flag and price; in the first, S001's earlier quote is
    // skipped because it is not main, so S002's earlier main quote wins.
    const struct {
        const char *name;
        std::vector<std::tuple<const char *, const char *, const char *, double>> quotes; // supplier, date, main, price
        const char *supplier;
    } cases[] = {
        {"earliest dated main quote",
         {{"S001", "2024/02/01", "Y", 40}, {"S002", "2024/01/01", "Y", 35}, {"S001", "2023/01/01", "N", 20}},
         "S002"},
        {"an undated main quote wins", {{"S001", "2024/02/01", "Y", 40}, {"S002", "", "Y", 38}}, "S002"},
        {"only quotes of other units", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty quote table, then a main quote in another unit at 999 is
        // added, so every case must ignore it; the last case proves the unit filter alone.
        exec(QStringLiteral("delete from item_sup"));
        exec(QStringLiteral("insert into item_sup (comp, item_no, item_ps, cus_no, cus_main, item_p) "
                            "values (?, 'A001', '箱', 'S001', 'Y', 999)"),
             {kComp});
        for (const auto &[supplier, date, main, price] : c.quotes)
            quote(QStringLiteral("A001"), QStringLiteral("個"), QString::fromLatin1(supplier),
                  QString::fromLatin1(date), QString::fromLatin1(main), price);
        // The result reports a failed lookup apart from finding nothing: the outer check is the
        // lookup's success, the inner value is empty when no quote qualifies.
        const auto proposed = quelt::proposeMainQuote(db(), kComp, QStringLiteral("A001"), QStringLiteral("個"));
        ASSERT_TRUE(proposed) << proposed.message().toStdString();
        // An empty expected supplier stands for no proposal.
        EXPECT_EQ(*proposed ? (*proposed)->supplierNumber : QString(), QString::fromLatin1(c.supplier));
    }

    // In the window: a line without a quote in its unit is listed after the message.
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 5);
    OrderToPurchaseWindow w;
    w.queryButton()->click();
    ASSERT_EQ(w.list().recordCount(), 1);
    EXPECT_EQ(script->lastText(), QStringLiteral("廠商無此單位報價!\nA001 品A001 (個)"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(w.list().fieldByName(QStringLiteral("item_sup")).asString().isEmpty());
    EXPECT_TRUE(w.list().fieldByName(QStringLiteral("item_cash")).asString().isEmpty());

    // The supplier dialog lists the quotes of the row's unit and hands one back.
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("N"), 33, QStringLiteral("US$"));
    // Scripted answer to the next picker: it shows only the one quote in the row's unit, not the
    // other unit's, and leaving it with that row current still hands the quote back to the list
    // row, as the checks below show.
    qtest::onDialog<SupplierQuotePicker>(*script, [](SupplierQuotePicker &picker) {
        EXPECT_EQ(picker.quoteList().recordCount(), 1);
        picker.leaveButton()->click();
        return 0;
    });
    // Acts on the current row, here the only one.
    w.chooseSupplier();
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("item_sup")).asString(), QStringLiteral("S002"));
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("item_supname")).asString(), QStringLiteral("名S002"));
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("item_cash")).asString(), QStringLiteral("US$"));
    EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_p")).asDouble(), 33.0);
    // Held in the window until the conversion.
    EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp where item_sup = 'S002'")), 0);
}

// Quotes: A001 and A002 from S002, in NT$ and US$, and A003 from S001. After the edits below,
// S002's NT$ and US$ lines form two groups, while S001's only line is removed, so two purchase
// orders are written.
TEST_P(OrderToPurchaseTest, ConvertsOnePurchaseOrderPerSupplierAndCurrency)
{
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 100);
    quote(QStringLiteral("A002"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 5, QStringLiteral("US$"));
    quote(QStringLiteral("A003"), QStringLiteral("個"), QStringLiteral("S001"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 10);
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 3);
    orderLine(QStringLiteral("O1"), QStringLiteral("002"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A002"), QStringLiteral("個"), 4);
    orderLine(QStringLiteral("O1"), QStringLiteral("003"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 7); // same product, set to 0 below
    orderLine(QStringLiteral("O2"), QStringLiteral("001"), QStringLiteral("2024/05/02"), QStringLiteral("C002"),
              QStringLiteral("A003"), QStringLiteral("個"), 1);
    // A stored purchase order with the next expected number, so new numbers must continue after it
    // instead of reusing it.
    exec(
        QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date) values (?, '採購', 'R1130517001', "
                       "'2024/05/17')"),
        {kComp});

    OrderToPurchaseWindow w;
    // Nothing listed yet.
    w.convertAll();
    EXPECT_EQ(script->lastText(), QStringLiteral("沒有資料!"));
    w.queryButton()->click();
    ASSERT_EQ(w.list().recordCount(), 4);

    // A negative quantity is refused as it is typed.
    w.list().first();
    w.list().edit();
    EXPECT_FALSE(w.list().fieldByName(QStringLiteral("item_q2")).setText(QStringLiteral("-1")));
    EXPECT_EQ(script->lastText(), QStringLiteral("轉單數量不可小於0!"));
    EXPECT_TRUE(w.list().fieldByName(QStringLiteral("item_q2")).setText(QStringLiteral("2")));
    w.list().post();
    // O1/003 is set to 0; O2's line is removed from the list.
    ASSERT_TRUE(w.list().locate(QStringLiteral("stock_no;stock_sn"), {QStringLiteral("O1"), QStringLiteral("003")}));
    w.list().edit();
    w.list().fieldByName(QStringLiteral("item_q2")).setText(QStringLiteral("0"));
    w.list().post();
    go(w, QStringLiteral("A003"));
    w.removeButton()->click();
    EXPECT_EQ(w.list().recordCount(), 3);

    // A purchase date that is no date stops before any purchase order.
    w.purchaseDateEdit()->setMaskedText(QStringLiteral("2024/13/01"));
    script->clear();
    w.convertButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '採購'")), 1);
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("2024/13/01")));
    EXPECT_TRUE(w.convertButton()->isEnabled());

    w.purchaseDateEdit()->setMaskedText(QStringLiteral("2024/05/17"));
    script->clear();
    // The summary lists the new numbers in order, and the button is disabled once something is
    // written.
    w.convertButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 2 張採購單：R1130517002、R1130517003"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料完成"));
    EXPECT_FALSE(w.convertButton()->isEnabled());

    // S002 in NT$ and US$: two purchase orders, numbered after the stored one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '採購'")), 3);
    // Headers in number order: the NT$ group comes first, the US$ group second, so each gets the
    // next number in turn.
    const auto headers = db().rows(QStringLiteral(
        "select stock_no, stock_ip, stock_cash, stock_cash1, acct_no, stock_save, stock_savetime, stock_date, "
        "rec_type, stock_acctmon, stock_name, stock_tel1, stock_sname, stock_invtype, stock_sum, stock_text, "
        "stock_total, stock_rate from stock_m where stock_type = '採購' and stock_no <> 'R1130517001' order by "
        "stock_no"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0][0].toString(), QStringLiteral("R1130517002"));
    EXPECT_EQ(headers[0][2].toString(), QStringLiteral("NT$"));
    EXPECT_EQ(headers[1][0].toString(), QStringLiteral("R1130517003"));
    EXPECT_EQ(headers[1][2].toString(), QStringLiteral("US$"));
    // The US$ rate of 30 is stored on the header; the line below divides the order's price by it.
    EXPECT_DOUBLE_EQ(headers[1][3].toDouble(), 30.0);
    const QVariantList &h = headers[0];
    EXPECT_EQ(h[1].toString(), QStringLiteral("S002"));
    // The account month is the purchase date's year and month; name, phone, short name and tax
    // text are copied from S002's record.
    EXPECT_EQ(h[4].toString(), QStringLiteral("未結"));
    EXPECT_EQ(h[5].toString(), QStringLiteral("測試員"));
    EXPECT_EQ(h[6].toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(h[7].toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(h[8].toString(), QStringLiteral("O"));
    EXPECT_EQ(h[9].toString(), QStringLiteral("2024/05"));
    EXPECT_EQ(h[10].toString(), QStringLiteral("大華貿易"));
    EXPECT_EQ(h[11].toString(), QStringLiteral("03-1111"));
    EXPECT_EQ(h[12].toString(), QStringLiteral("大華"));
    EXPECT_EQ(h[13].toString(), QStringLiteral("外加"));
    // 2 x 100 with the fixed 5 %, whatever the supplier's own rate.
    EXPECT_DOUBLE_EQ(h[14].toDouble(), 200.0);
    // Tax 200 × 0.05 = 10 and total 200 + 10 = 210.
    EXPECT_DOUBLE_EQ(h[15].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(h[16].toDouble(), 210.0);
    // The header still stores the supplier's own rate as given, though the tax above does not use
    // it.
    EXPECT_DOUBLE_EQ(h[17].toDouble(), 0.1);

    // The US$ order's line: its number restarts at 001 within the order, its price 5 is the
    // quote's, its quantity 4 is the order's, and it cites the order's kind and number.
    const auto lines = db().rows(QStringLiteral(
        "select stock_sn, stock_date, stock_ip, item_cash, item_cash1, rec_type, item_no, item_ps, item_sp, item_p, "
        "item_q, item_p0, item_s, item_dis, srec_type, srec_no from stock_item where stock_type = '採購' "
        "and stock_no = 'R1130517003'"));
    ASSERT_EQ(lines.size(), 1u);
    const QVariantList &l = lines[0];
    EXPECT_EQ(l[0].toString(), QStringLiteral("001"));
    EXPECT_EQ(l[1].toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(l[2].toString(), QStringLiteral("S002"));
    EXPECT_EQ(l[3].toString(), QStringLiteral("US$"));
    // The rate on the line is read back as text.
    EXPECT_EQ(l[4].toString(), QStringLiteral("30"));
    EXPECT_EQ(l[5].toString(), QStringLiteral("O"));
    EXPECT_EQ(l[6].toString(), QStringLiteral("A002"));
    EXPECT_EQ(l[8].toString(), QStringLiteral("紅"));
    EXPECT_DOUBLE_EQ(l[9].toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(l[10].toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(l[11].toDouble(), 10.0); // 300 / 30
    // Amount 5 × 4 = 20; the discount is price over converted list price, 5 / 10 = 50 %.
    EXPECT_DOUBLE_EQ(l[12].toDouble(), 20.0);
    EXPECT_EQ(l[13].toInt(), 50);
    EXPECT_EQ(l[14].toString(), QStringLiteral("訂購"));
    EXPECT_EQ(l[15].toString(), QStringLiteral("O1"));

    // Exactly the converted lines are stamped.
    const auto stamps = db().rows(QStringLiteral("select stock_no, stock_sn, coalesce(srec_no2, '') from stock_item "
                                                 "where stock_type = '訂購' order by stock_no, stock_sn"));
    ASSERT_EQ(stamps.size(), 4u);
    // Each converted line carries the number of the purchase order that bought it; the
    // zero-quantity line and the removed one stay unstamped.
    EXPECT_EQ(stamps[0][2].toString(), QStringLiteral("R1130517002"));
    EXPECT_EQ(stamps[1][2].toString(), QStringLiteral("R1130517003"));
    EXPECT_EQ(stamps[2][2].toString(), QString());
    EXPECT_EQ(stamps[3][2].toString(), QString());

    // The list shows the converted rows stamped; the zero row is gone.
    EXPECT_EQ(w.list().recordCount(), 2);
    go(w, QStringLiteral("A002"));
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("srec_type")).asString(), QStringLiteral("採購"));
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("srec_no")).asString(), QStringLiteral("R1130517003"));

    // The next query offers the zero line again with its full quantity, and the removed one.
    w.queryButton()->click();
    EXPECT_EQ(w.list().recordCount(), 2);
    EXPECT_TRUE(w.list().locate(QStringLiteral("stock_no;stock_sn"), {QStringLiteral("O1"), QStringLiteral("003")}));
    EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_q2")).asDouble(), 7.0);
    EXPECT_TRUE(w.convertButton()->isEnabled());
}

// No rate exists for EUR, so S002's EUR group is skipped: no header, no stamp, and the message
// names supplier and currency together.
TEST_P(OrderToPurchaseTest, AGroupWithoutRateIsNamedAndLeftUnconverted)
{
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 100, QStringLiteral("EUR"));
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 3);
    OrderToPurchaseWindow w;
    w.queryButton()->click();
    w.convertButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '採購'")), 0);
    EXPECT_TRUE(messages().join(QLatin1Char('\n')).contains(QStringLiteral("S002 EUR")));
    // Counts only non-empty stamps, so a null srec_no2 is not counted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where srec_no2 <> ''")), 0);

    // A group whose rows are all negative writes no header without lines.
    exec(QStringLiteral("insert into trantmp (comp, user_no, login_host, item_no, item_sup, item_cash, item_q2) "
                        "values (?, 'tester', 'PC1', 'A009', 'S001', 'NT$', -2)"),
         {kComp});
    const quelt::ConversionOutcome outcome =
        quelt::convertPurchaseList(db(), quelt::PurchaseListOwner::current(), QStringLiteral("2024/05/17"), true);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.numbers.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '採購'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp where item_no = 'A009'")), 1);
}

TEST_P(OrderToPurchaseTest, OpenPurchaseShowsTheRowsDocument)
{
    // The window is opened through the main window by its name, so the purchase window opened
    // afterwards is a child of the same main window that findChildWindow searches.
    MainWindow form;
    form.resize(1280, 900);
    // A rights row for 'tester' on program R03.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                        "u_lock, u_cost) values (?, 'tester', 'R03', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N')"),
         {kComp});
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 100);
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 3);
    auto *w = dynamic_cast<OrderToPurchaseWindow *>(form.openWindow({.name = QStringLiteral("order_po")}));
    ASSERT_NE(w, nullptr);
    w->queryButton()->click();
    w->convertButton()->click();
    // After a conversion the button opens the purchase-order window as child order_3 and sets the
    // global document type to the purchase kind.
    w->openPurchaseButton()->click();
    EXPECT_NE(form.findChildWindow(QStringLiteral("order_3")), nullptr);
    EXPECT_EQ(main_stock_type, QStringLiteral("採購"));
}

} // namespace

namespace {

// Two users convert at once, each on a connection of its own: every purchase
// order gets a number of its own and none is lost.
TEST_P(OrderToPurchaseTest, TwoUsersConvertingAtOnceGetDifferentNumbers)
{
    // Each user lists one row per supplier, so each conversion writes 8 orders: 16 numbers must
    // all differ and all reach the database, with one line each.
    constexpr int kSuppliers = 8;
    const QStringList users{QStringLiteral("U1"), QStringLiteral("U2")};
    // Rows of no customer order name one of the company's products.
    ASSERT_TRUE(qtest::Product(QStringLiteral("A001")).store(db(), kComp));
    for (const QString &user : users)
        for (int s = 0; s < kSuppliers; ++s)
            exec(QStringLiteral("insert into trantmp (comp, user_no, login_host, item_no, item_ps, item_sup, "
                                "item_cash, item_p, item_q2, item_p0) values (?, ?, 'PC1', 'A001', '個', ?, 'NT$', "
                                "10, 1, 10)"),
                 {kComp, user, QStringLiteral("S%1").arg(s)});
    // stampOrders is false because these rows cite no customer order.
    const std::vector<quelt::ConversionOutcome> outcomes = convertAtOnce(users, false);
    QStringList numbers;
    for (const auto &outcome : outcomes) {
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        numbers << outcome.numbers;
    }
    EXPECT_EQ(numbers.size(), 2 * kSuppliers);
    // Sizes equal before and after removing duplicates prove no number was handed out twice across
    // the two sessions.
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 2 * kSuppliers);
    EXPECT_EQ(count(QStringLiteral("select count(distinct stock_no) from stock_m where stock_type = '採購'")),
              2 * kSuppliers);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = '採購'")), 2 * kSuppliers);
}

// Only A003 has a quote; A001 is missing in two orders and A002 in another unit, so one message
// names A001 once and A002 with its unit, and every line is still listed.
TEST_P(OrderToPurchaseTest, OneMessageNamesTheProductsWithoutQuote)
{
    quote(QStringLiteral("A003"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 10);
    const struct {
        const char *number, *sn, *item, *unit;
    } lines[] = {{"O1", "001", "A001", "個"},
                 {"O1", "002", "A002", "箱"},
                 {"O2", "001", "A001", "個"},
                 {"O2", "002", "A003", "個"}};
    for (const auto &l : lines)
        orderLine(QString::fromLatin1(l.number), QString::fromLatin1(l.sn), QStringLiteral("2024/05/01"),
                  QStringLiteral("C001"), QString::fromLatin1(l.item), QString::fromUtf8(l.unit), 1);
    OrderToPurchaseWindow w;
    script->clear();
    w.queryButton()->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("廠商無此單位報價!\nA001 品A001 (個)、A002 品A002 (箱)")});
    EXPECT_EQ(w.list().recordCount(), 4);
}

TEST_P(OrderToPurchaseTest, ATypedSupplierCodeTakesItsQuoteOrIsRefused)
{
    // S001 has the main quote, so the query proposes it; S002 has two non-main US$ quotes and S003
    // quotes only the other unit.
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S001"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 100);
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/03/01"),
          QStringLiteral("N"), 42, QStringLiteral("US$"));
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/02/01"),
          QStringLiteral("N"), 33, QStringLiteral("US$"));
    quote(QStringLiteral("A001"), QStringLiteral("箱"), QStringLiteral("S003"), QStringLiteral("2024/01/01"),
          QStringLiteral("N"), 7);
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 3);
    OrderToPurchaseWindow w;
    w.queryButton()->click();
    ASSERT_EQ(w.list().recordCount(), 1);
    qui::DBGrid *grid = w.listGrid();
    // The grid is searched for the column bound to item_sup; -1 means not found, and the last
    // match wins if several exist.
    int column = -1;
    for (int c = 0; c < grid->gridColumnCount(); ++c)
        if (grid->gridColumn(c).fieldName == QStringLiteral("item_sup"))
            column = c;
    ASSERT_GE(column, 0);
    const QModelIndex cell = grid->model()->index(0, column);
    // The supplier cell must be editable for typed codes to reach the model.
    EXPECT_TRUE(grid->model()->flags(cell) & Qt::ItemIsEditable);

    const struct {
        const char *typed;
        bool taken;
        const char *supplier, *name, *currency;
        double price;
    } cases[] = {
        {"S002", true, "S002", "名S002", "US$", 33},  // the oldest of its quotes, as the list shows them first
        {"S003", false, "S002", "名S002", "US$", 33}, // a quote of another unit only
        {"S999", false, "S002", "名S002", "US$", 33},
        {" S001 ", true, "S001", "名S001", "NT$", 100},
        {"", true, "", "", "", 100}, // no supplier: the row stays unconverted
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        script->clear();
        // setData returns whether the code was taken; a refused code shows an error message, a
        // taken one none.
        EXPECT_EQ(grid->model()->setData(cell, QString::fromLatin1(c.typed), Qt::EditRole), c.taken);
        EXPECT_EQ(script->lastText(), c.taken ? QString() : QStringLiteral("編號錯誤!"));
        EXPECT_EQ(w.list().fieldByName(QStringLiteral("item_sup")).asString(), QString::fromLatin1(c.supplier));
        EXPECT_EQ(w.list().fieldByName(QStringLiteral("item_supname")).asString(), QString::fromUtf8(c.name));
        EXPECT_EQ(w.list().fieldByName(QStringLiteral("item_cash")).asString(), QString::fromLatin1(c.currency));
        EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_p")).asDouble(), c.price);
    }
    // A typed supplier is converted as a chosen one.
    ASSERT_TRUE(grid->model()->setData(cell, QStringLiteral("S002"), Qt::EditRole));
    w.convertButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select stock_ip || ' ' || stock_cash from stock_m where stock_type = '採購'"))
                  .toString(),
              QStringLiteral("S002 US$"));
}

TEST_P(OrderToPurchaseTest, TheClosingMessageSaysWhatWasWrittenAndWhatWasLeft)
{
    // A quote without currency: nothing is written, and the message says so.
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S001"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 100, QString());
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 3);
    OrderToPurchaseWindow w;
    w.queryButton()->click();
    script->clear();
    w.convertButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '採購'")), 0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("沒有寫入任何採購單!\n幣別無匯率，未拋轉: S001 (無幣別)")});
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));

    // One written, one group without rate, one row without supplier: all in one message.
    quote(QStringLiteral("A002"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 10);
    orderLine(QStringLiteral("O2"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A002"), QStringLiteral("個"), 1);
    orderLine(QStringLiteral("O2"), QStringLiteral("002"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A009"), QStringLiteral("個"), 1);
    // The query lists all three lines again, since the first conversion stamped none.
    w.queryButton()->click();
    script->clear();
    // No purchase order exists yet, so the one written takes the first number; the summary lists
    // it, then the group without rate, then the count of rows without supplier, under the success
    // caption.
    w.convertButton()->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("拋轉完畢!\n寫入 1 張採購單：R1130517001\n"
                                                     "幣別無匯率，未拋轉: S001 (無幣別)\n未指定廠商，未拋轉 1 筆")});
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料完成"));
}

// Two users list the same customer-order lines; each converts on a
// connection of its own, one after the other: every order line is bought
// once, and the second user is told which lines the first converted.
TEST_P(OrderToPurchaseTest, TheSecondUserConvertingTheSameOrderLinesBuysNoneTwice)
{
    // Both products come from S002 in NT$, so each user's lines form one group.
    quote(QStringLiteral("A001"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 100);
    quote(QStringLiteral("A002"), QStringLiteral("個"), QStringLiteral("S002"), QStringLiteral("2024/01/01"),
          QStringLiteral("Y"), 5);
    orderLine(QStringLiteral("O1"), QStringLiteral("001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A001"), QStringLiteral("個"), 3);
    orderLine(QStringLiteral("O1"), QStringLiteral("002"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
              QStringLiteral("A002"), QStringLiteral("個"), 4);
    OrderToPurchaseWindow first;
    // The first user lists O1's two lines before O2's line exists.
    first.queryButton()->click();
    // The second user's list also holds a line the first one's does not.
    orderLine(QStringLiteral("O2"), QStringLiteral("001"), QStringLiteral("2024/05/02"), QStringLiteral("C002"),
              QStringLiteral("A002"), QStringLiteral("個"), 2);
    // The global user is switched only while the second window queries, so its rows go under U2,
    // and is restored before the first window converts under 'tester'.
    main_user_no = QStringLiteral("U2");
    OrderToPurchaseWindow second;
    second.queryButton()->click();
    ASSERT_EQ(second.list().recordCount(), 3);
    main_user_no = QStringLiteral("tester");

    // The first conversion writes the next number for both O1 lines and stamps them.
    first.convertButton()->click();
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    ASSERT_TRUE(other && other->isOpen());
    // U2 converts on a separate connection with stamping: O1's lines are found stamped meanwhile
    // and skipped, so only O2's line gets the next number.
    const quelt::ConversionOutcome outcome = quelt::convertPurchaseList(
        *other, {kComp, QStringLiteral("U2"), QStringLiteral("PC1")}, QStringLiteral("2024/05/17"), true);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.numbers, QStringList{QStringLiteral("R1130517002")});
    // The summary names each skipped line as order-line, product and the purchase number that took
    // it.
    EXPECT_EQ(quelt::conversionSummary(outcome),
              QStringLiteral("拋轉完畢!\n寫入 1 張採購單：R1130517002\n已由其他使用者拋轉，未再拋轉: "
                             "O1-001 A001 → R1130517001、O1-002 A002 → R1130517001"));

    // Each order line is cited by one purchase line and stamped with its order.
    const auto cited = db().rows(QStringLiteral(
        "select o.stock_no, o.stock_sn, o.srec_no2, p.stock_no, p.item_q from stock_item o join stock_item p on "
        "p.comp = o.comp and p.stock_type = '採購' and p.srec_type = '訂購' and p.srec_no = o.stock_no and "
        "p.item_no = o.item_no where o.stock_type = '訂購' order by o.stock_no, o.stock_sn, p.stock_no"));
    // Three pairs means every order line is cited by exactly one purchase line, and each stamp
    // equals the number of the order that cites it.
    ASSERT_EQ(cited.size(), 3u);
    const char *const expected[][3] = {
        {"O1", "001", "R1130517001"}, {"O1", "002", "R1130517001"}, {"O2", "001", "R1130517002"}};
    for (size_t i = 0; i < cited.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cited[i][0].toString(), QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(cited[i][1].toString(), QString::fromLatin1(expected[i][1]));
        EXPECT_EQ(cited[i][2].toString(), QString::fromLatin1(expected[i][2]));
        EXPECT_EQ(cited[i][3].toString(), QString::fromLatin1(expected[i][2]));
    }
    // The second purchase order holds the one line and its own total.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_sum from stock_m where stock_type = '採購' and "
                                           "stock_no = 'R1130517002'"))
                         .toDouble(),
                     10.0);
    // The second user's rows of the lines taken are left as listed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp where user_no = 'U2' and srec_type = '採購'")), 1);
}

// Both users convert the same order lines at the same moment, each on a
// connection of its own: every order line is bought exactly once.
TEST_P(OrderToPurchaseTest, TwoUsersConvertingTheSameOrderLinesAtOnceBuyEachOnce)
{
    // Twelve O1 lines, one product each; both users list all of them, so between them every line
    // must be bought once and reported once as taken by the other.
    constexpr int kLines = 12;
    const QStringList users{QStringLiteral("U1"), QStringLiteral("U2")};
    for (int l = 0; l < kLines; ++l) {
        const QString sn = QStringLiteral("%1").arg(l + 1, 3, 10, QLatin1Char('0'));
        orderLine(QStringLiteral("O1"), sn, QStringLiteral("2024/05/01"), QStringLiteral("C001"),
                  QStringLiteral("A%1").arg(l), QStringLiteral("個"), 1);
        // The second user lists the lines in another order and under other suppliers.
        for (int u = 0; u < int(users.size()); ++u)
            exec(QStringLiteral("insert into trantmp (comp, user_no, login_host, stock_no, stock_type, stock_sn, "
                                "item_no, item_ps, item_sup, item_cash, item_p, item_q2, item_p0) values (?, ?, 'PC1', "
                                "'O1', '訂購', ?, ?, '個', ?, 'NT$', 10, 1, 10)"),
                 {kComp, users[u], u == 0 ? sn : QStringLiteral("%1").arg(kLines - l, 3, 10, QLatin1Char('0')),
                  QStringLiteral("A%1").arg(u == 0 ? l : kLines - 1 - l), QStringLiteral("S%1").arg((l + u) % 3)});
    }
    // Both sessions run with stamping on, so each must see the other's stamps.
    const std::vector<quelt::ConversionOutcome> outcomes = convertAtOnce(users, true);
    int taken = 0;
    for (const auto &outcome : outcomes) {
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        // Every line bought by one user is reported to the other as converted meanwhile, so the
        // reports add up to the twelve lines.
        taken += int(outcome.convertedMeanwhile.size());
    }
    EXPECT_EQ(taken, kLines);
    // Each order line: one purchase line, the one its stamp names.
    const auto lines = db().rows(QStringLiteral(
        "select o.stock_sn, o.srec_no2, count(p.stock_no), max(p.stock_no) from stock_item o left join stock_item p "
        "on p.comp = o.comp and p.stock_type = '採購' and p.srec_no = o.stock_no and p.item_no = o.item_no "
        "where o.stock_type = '訂購' group by o.stock_sn, o.srec_no2 order by o.stock_sn"));
    ASSERT_EQ(lines.size(), size_t(kLines));
    for (const QVariantList &l : lines) {
        SCOPED_TRACE(l.at(0).toString().toStdString());
        // Exactly one purchase line cites each order line, and the stamp names that line's order.
        EXPECT_EQ(l.at(2).toInt(), 1);
        EXPECT_EQ(l.at(1).toString(), l.at(3).toString());
    }
}

// S002's list holds two stored products; one is deleted in 產品資料 (是)
// before the list is converted: its purchase order is refused in the
// system's words and nothing of it is written, the list left unconverted.
TEST_P(OrderToPurchaseTest, AProductDeletedSinceTheListWasMadeRefusesItsPurchaseOrder)
{
    // Both products are listed to S002 in NT$, so they form one group and one purchase order.
    for (const char *item : {"B001", "B002"})
        ASSERT_NO_FATAL_FAILURE(listStoredProduct(QString::fromLatin1(item)));
    {
        // The product window is scoped so it is closed before the conversion runs.
        ProductWindow products;
        ASSERT_TRUE(products.products().locate(QStringLiteral("item_no"), {QStringLiteral("B002")}));
        // The scripted Yes confirms the delete prompt.
        script->answer(QMessageBox::Yes);
        products.toolbar()->deleteButton()->click();
    }
    // The last message is printed if the delete was refused.
    ASSERT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'B002'")), 0)
        << script->lastText().toStdString();

    // The product is checked at conversion time, so the whole group is refused with the constant
    // error and nothing is written.
    const quelt::ConversionOutcome outcome =
        quelt::convertPurchaseList(db(), quelt::PurchaseListOwner::current(), QStringLiteral("2024/05/17"), false);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, quelt::kGoneMeanwhile);
    EXPECT_EQ(purchaseRows(), 0);
    // No list row is marked converted, and both rows remain for another try.
    EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp where srec_type = '採購'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from trantmp")), 2);
}

// On the server, a product's delete and the conversion of the list holding
// it at once, each on a connection of its own: the one that wrote first and
// has not yet committed makes the other wait, which then sees it.
TEST_P(OrderToPurchaseTest, AProductDeleteAndAConversionAtOnceWaitForEachOther)
{
    // Only the server engine lets the two writes interleave this way.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the file from a write's start";
    const struct {
        const char *name, *item;
        // The flag picks which side writes first and holds its transaction open while the other
        // runs.
        bool deleteHeldOpen; // else the conversion is held open
        QString conversionSays, deleteSays;
        int productRows;
        int written; // the purchase order and its line
    } cases[] = {
        {"the delete not yet committed", "B001", true, quelt::kGoneMeanwhile, QString(), 0, 0},
        {"the conversion not yet committed", "B002", false, QString(), QStringLiteral("已有單據不可刪除!"), 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so it converts only its own product.
        exec(QStringLiteral("delete from trantmp"));
        const QString item = QString::fromLatin1(c.item);
        ASSERT_NO_FATAL_FAILURE(listStoredProduct(item));
        // The count is taken before the case because the earlier case may have written rows.
        const int before = purchaseRows();
        quelt::ConversionOutcome converted;
        quelt::Result deleted;
        const auto convert = [&converted](qdb::Connection &connection) {
            converted = quelt::convertPurchaseList(connection, {kComp, QStringLiteral("tester"), QStringLiteral("PC1")},
                                                   QStringLiteral("2024/05/17"), false);
        };
        const auto remove = [&deleted, &item](qdb::Connection &connection) {
            deleted = qtest::deleteProduct(connection, kComp, item);
        };
        // The callable passed first is the one held open, as the flag reads; the other runs on the
        // fixture's own connection.
        if (c.deleteHeldOpen)
            qtest::whileAnotherHoldsWrites(*m_db, remove, [&] { convert(db()); });
        else
            qtest::whileAnotherHoldsWrites(*m_db, convert, [&] { remove(db()); });
        EXPECT_EQ(converted.error, c.conversionSays);
        EXPECT_EQ(deleted.message(), c.deleteSays);
        // Whether the product survives follows from which side committed first.
        EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = ?"), {item}), c.productRows);
        EXPECT_EQ(purchaseRows() - before, c.written);
    }
}

} // namespace

// Instantiates every test above once for each engine; GetParam gives the engine the
// PostgreSQL-only test checks.
QUELT_INSTANTIATE_ENGINES(OrderToPurchaseTest);
