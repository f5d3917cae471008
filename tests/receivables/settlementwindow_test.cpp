// The settlement window driven as a user drives it, on both engines:
// numbering by date, party and currency, loading and allocating, the save
// refusals, save and delete bringing the documents' amounts along, the
// number clash, the review lock, the hand-over and the settlement picker.

#include "common/globals.h"
#include "master/partypicker.h"
#include "receivables/advancemoneypicker.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/chequeprintdialog.h"
#include "receivables/chequewindow.h"
#include "receivables/settlementchequebankdialog.h"
#include "receivables/settlementsearchdialog.h"
#include "receivables/settlementwindow.h"
#include "shell/windowregistry.h"
#include "support/pickerinput.h"
#include "support/sessiontest.h"
#include "support/typing.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char *text)
{
    // Source literals hold UTF-8 Chinese text, so each one is converted with fromUtf8. The plain
    // ASCII field names elsewhere use QLatin1String or QStringLiteral instead.
    return QString::fromUtf8(text);
}

// Company code that every stored row and every query in these tests is scoped to. SetUp logs into
// it, and each helper stores and reads under it.
const QString kComp = QStringLiteral("測試公司");

// Fixture for every test below, run once per database engine through the instantiation at the end.
// Each test starts logged into kComp with one customer, C001, and one supplier, S001. The helpers
// type into the window's fields and press its buttons as a user would, so the window's own commit
// and click handlers do the work.
class SettlementWindowTest : public qtest::SessionTest {
public:
    // The base SetUp must run first because it provides db(). Logging in, storing the company and
    // storing the parties all depend on it, and they follow in that order.
    void SetUp() override
    {
        SessionTest::SetUp();
        logInToTrade(kComp, QStringLiteral("W1"));
        storeCompany(kComp);
        // C001 carries a full name, a short name, a contact and a sales person under cus_sale.
        // PartyByCodeOrPickerAndTheCurrencyRate expects these to be copied into acct_name,
        // acct_sname, acct_att and acct_sale.
        qtest::Party::customer(QStringLiteral("C001"))
            .name(S("甲商"))
            .fullName(S("甲商行"))
            .contact(S("王先生"))
            .set(QStringLiteral("cus_sale"), S("業務一"))
            .store(db(), kComp);
        // S001 is stored as a supplier only. The receivable window therefore refuses its code,
        // while the payable window's picker offers it.
        qtest::Party::supplier(QStringLiteral("S001")).name(S("乙廠")).fullName(S("乙廠公司")).store(db(), kComp);
    }

    // The side defaults to the receivable one. Each window is owned by the test, so several can be
    // open at once; the number-clash test relies on this with two unsaved windows holding the same
    // number.
    std::unique_ptr<SettlementWindow> open(const char *side = "應收")
    {
        return std::make_unique<SettlementWindow>(S(side));
    }

    /// A stored document of C001 owing `amount` (negative for a return).
    void sale(const char *kind, const QString &number, const QString &date, double amount,
              const QString &currency = QStringLiteral("NT$"), double paid = 0, const QString &party = "C001")
    {
        // The amount is always stored as a positive total, so the direction comes from the kind
        // word alone. AllocatesInListOrderAReturnFirst stores its return as -200 and still reads
        // stock_re -200 back, because the kind is the return kind.
        qtest::Document doc(S(kind), number);
        doc.date(date).party(party).totals(std::abs(amount), 0);
        // Only a foreign currency is written, with a rate of 30. NT$ documents keep the default
        // currency, which is the one a new settlement loads by.
        if (currency != QLatin1String("NT$"))
            doc.currency(currency, 30);
        // A non-zero paid amount is recorded on the document itself, which leaves less of it open.
        // For example, 1000 paid 200 leaves 800 for the settlement to take.
        if (paid != 0)
            doc.payment(paid);
        doc.store(db(), kComp);
    }

    QVariantList amounts(const char *kind, const QString &number)
    {
        // Returns stock_re, stock_ar and stock_lock in that order. Callers index the result by
        // position, so the document must exist; an unknown document gives an empty list.
        const auto rows = db().rows(QStringLiteral("select stock_re, stock_ar, stock_lock from stock_m "
                                                   "where comp = ? and stock_type = ? and stock_no = ?"),
                                    {kComp, S(kind), number});
        return rows.empty() ? QVariantList{} : rows.front();
    }

    void typeDate(SettlementWindow &w, const QString &date)
    {
        // Each typing helper commits after typing, as a user leaving the field would. The checks
        // that follow, such as the renumbering on a date change, happen only on that commit.
        qtest::typeInto(w.dateField()->edit(), date);
        w.dateField()->commit();
    }
    void typeParty(SettlementWindow &w, const QString &code)
    {
        qtest::typeInto(w.partyField()->codeEdit(), code);
        w.partyField()->commit();
    }
    void typeCash(SettlementWindow &w, const QString &amount)
    {
        qtest::typeInto(w.cashEdit(), amount);
        w.cashEdit()->commit();
    }
    /// A new receivable settlement of C001 with `cash`, loaded and allocated.
    void settle(SettlementWindow &w, const QString &cash)
    {
        // After a save the window shows a stored settlement, so Add is pressed first to start a
        // new one. The steps then keep the order the window requires: a party before loading, and
        // a cash amount plus loaded rows before allocating.
        if (!w.session().isNew())
            w.toolbar()->addButton()->click();
        typeParty(w, QStringLiteral("C001"));
        typeCash(w, cash);
        w.loadButton()->click();
        w.allocateButton()->click();
    }
    /// Saves a settlement of `party` paid by the cheque CH1 of 1000, loaded
    /// and allocated.
    void saveWithCheque(SettlementWindow &w, const QString &party)
    {
        // The cheque CH1 of 1000 is the only money entered; no cash is typed. The cheque number is
        // set directly on the dataset, and the amount goes through enterInGrid so that Return
        // posts the row.
        typeParty(w, party);
        w.addChequeButton()->click();
        w.chequeGrid()->dataset()->fieldByName(QStringLiteral("acct_checkno")).setText(QStringLiteral("CH1"));
        enterInGrid(w.chequeGrid(), "acct_checknum", QStringLiteral("1000"));
        w.loadButton()->click();
        w.allocateButton()->click();
        w.toolbar()->saveButton()->click();
        // This ASSERT sits inside a void helper, so it only returns from the helper. Callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE so that a refused save also stops the test.
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    }
    static void press(qui::DBGrid *grid, Qt::Key key)
    {
        // sendEvent delivers the key synchronously. Whatever the grid does with the key has
        // therefore happened by the time press returns.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(grid, &event);
    }
    /// Types `value` into `field` of the grid's current row and presses
    /// Enter in that column.
    static void enterInGrid(qui::DBGrid *grid, const char *field, const QString &value)
    {
        qdb::Dataset *ds = grid->dataset();
        // The dataset is put into edit only when it is not already editing. A row just added by an
        // Add button is already in edit.
        if (!ds->isEditing())
            ds->edit();
        ds->fieldByName(QLatin1String(field)).setText(value);
        // The column whose field name matches is selected, so Return is handled for that column.
        // If no column matches, the selection is left as it was.
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            if (grid->gridColumn(c).fieldName == QLatin1String(field))
                grid->setSelectedColumn(c);
        press(grid, Qt::Key_Return);
    }
    static double header(SettlementWindow &w, const char *field)
    {
        // Reads a header field as a number. A null field, such as acct_re before any allocation,
        // reads as whatever asDouble gives for null.
        return w.header().fieldByName(QLatin1String(field)).asDouble();
    }
    QString number(SettlementWindow &w) { return w.header().fieldByName(QStringLiteral("acct_no")).asString(); }
    QString field(SettlementWindow &w, const char *name)
    {
        return w.header().fieldByName(QLatin1String(name)).asString();
    }
};

TEST_P(SettlementWindowTest, OpensOnANewSettlementAndRenumbersOnADateChange)
{
    // A payable-side settlement already numbered for 2024/05/20 is stored first. This shows that
    // the receivable numbering on that date ignores it.
    exec(QStringLiteral(
             "insert into acct_m (comp, acct_type, acct_no, acct_date) values (?, ?, 'R1130520007', '2024/05/20')"),
         {kComp, S("應付")});
    auto w = open();
    ASSERT_TRUE(w->session().isNew()) << "no settlement of the side yet";
    // 2024/05/17 is the session's fixed today. The remittance test also expects it as the date of
    // a row the grid appends itself.
    EXPECT_EQ(field(*w, "acct_date"), QStringLiteral("2024/05/17"));
    // The number is R, then the year minus 1911, then MMDD, then a three-digit serial. For
    // 2024/05/17 that is 113, then 0517, then 001. In the cases below, 2010 gives the two-digit 99
    // and 2011 gives 100.
    EXPECT_EQ(number(*w), QStringLiteral("R1130517001"));
    EXPECT_EQ(field(*w, "acct_cuery"), QStringLiteral("NT$"));
    EXPECT_TRUE(w->openTotalEdit()->isVisibleTo(w.get()));
    struct Case {
        const char *date, *number;
    } cases[] = {
        {"2024/05/20", "R1130520001"}, // the payable side's number does not count
        {"2010/05/02", "R990502001"},
        {"2011/05/02", "R1000502001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        typeDate(*w, S(c.date));
        EXPECT_EQ(field(*w, "acct_date"), S(c.date));
        EXPECT_EQ(number(*w), S(c.number));
    }
}

TEST_P(SettlementWindowTest, PartyByCodeOrPickerAndTheCurrencyRate)
{
    auto w = open();
    typeParty(*w, QStringLiteral("S001"));
    // A supplier code on the receivable side is refused with this message. The party's fields stay
    // empty.
    EXPECT_EQ(lastText(), S("編號錯誤!")) << "a supplier is no party of the receivable side";
    EXPECT_TRUE(field(*w, "acct_name").isEmpty());
    typeParty(*w, QStringLiteral("C001"));
    EXPECT_EQ(field(*w, "acct_ip"), QStringLiteral("C001"));
    EXPECT_EQ(field(*w, "acct_name"), S("甲商行"));
    EXPECT_EQ(field(*w, "acct_sname"), S("甲商"));
    EXPECT_EQ(field(*w, "acct_att"), S("王先生"));
    EXPECT_EQ(field(*w, "acct_sale"), S("業務一"));

    auto payable = open("應付");
    // The handler is registered before the browse click that opens the picker. Record 1 is the
    // first row of the result list, which on the payable side is S001.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        picker.resultList().setRecNo(1);
        picker.choose();
        return 0;
    });
    payable->partyField()->browseButton()->click();
    EXPECT_EQ(payable->header().fieldByName(QStringLiteral("acct_ip")).asString(), QStringLiteral("S001"));
    EXPECT_EQ(payable->header().fieldByName(QStringLiteral("acct_name")).asString(), S("乙廠公司"));

    const int us = w->currencyBox()->findText(QStringLiteral("US$"));
    ASSERT_GE(us, 0);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices. The test
    // therefore emits activated itself so the window reacts as it would to a pick.
    w->currencyBox()->setCurrentIndex(us);
    w->currencyBox()->activated(us);
    EXPECT_EQ(field(*w, "acct_cuery"), QStringLiteral("US$"));
    // Picking the foreign currency also fills its rate. The rate is read back as text with two
    // decimals.
    EXPECT_EQ(field(*w, "acct_cuery1"), QStringLiteral("30.00"));
}

TEST_P(SettlementWindowTest, LoadsTheOpenDocumentsWithinTheRangesAndRemovesRows)
{
    // There are four sales. 300 falls in April and 500 in May, both NT$. 700 is in US$, and 400 is
    // fully paid. Only the first two are open in the settlement's currency, so they total 800.
    sale("銷貨", QStringLiteral("R1130410001"), QStringLiteral("2024/04/10"), 300);
    sale("銷貨", QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"), 500);
    sale("銷貨", QStringLiteral("R1130510002"), QStringLiteral("2024/05/10"), 700, QStringLiteral("US$"));
    sale("銷貨", QStringLiteral("R1130510003"), QStringLiteral("2024/05/10"), 400, QStringLiteral("NT$"), 400);
    auto w = open();
    w->loadButton()->click();
    // Loading before a party is chosen is refused with this message.
    EXPECT_EQ(lastText(), S("請指定對象!"));
    typeParty(*w, QStringLiteral("C001"));
    struct Case {
        const char *name, *fromDate, *toDate, *fromMonth, *toMonth;
        QStringList numbers;
        double open;
    } cases[] = {
        {"no bounds: the open ones in the currency", "", "", "", "", {"R1130410001", "R1130510001"}, 800},
        {"from a date", "2024/05/01", "", "", "", {"R1130510001"}, 500},
        {"up to a date", "", "2024/04/30", "", "", {"R1130410001"}, 300},
        {"one accounting month", "", "", "2024/04", "2024/04", {"R1130410001"}, 300},
    };
    // Every case sets all three bounds: the date range and both months. A bound from an earlier
    // case therefore never leaks into the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->loadDates()->setRange(S(c.fromDate), S(c.toDate));
        w->fromMonthEdit()->setMaskedText(S(c.fromMonth));
        w->toMonthEdit()->setMaskedText(S(c.toMonth));
        w->loadButton()->click();
        EXPECT_EQ(qtest::valuesOf(w->documents(), "stock_no"), c.numbers);
        // acct_ar is the open total of the loaded rows. For example, the 300 and 500 rows give
        // 800, and the 500 row alone gives 500.
        EXPECT_DOUBLE_EQ(w->header().fieldByName(QStringLiteral("acct_ar")).asDouble(), c.open);
    }
    w->loadDates()->setRange({}, {});
    w->fromMonthEdit()->setMaskedText({});
    w->toMonthEdit()->setMaskedText({});
    w->loadButton()->click();
    // Record 1 is the first listed row, the April 300 sale. Removing it leaves the 500 sale and
    // lowers acct_ar to match.
    w->documents().setRecNo(1);
    w->removeLineButton()->click();
    EXPECT_EQ(qtest::valuesOf(w->documents(), "stock_no"), QStringList{"R1130510001"});
    EXPECT_DOUBLE_EQ(w->header().fieldByName(QStringLiteral("acct_ar")).asDouble(), 500);
    w->loadButton()->click();
    EXPECT_EQ(w->documents().recordCount(), 2) << "loading again brings removed rows back";
}

// At the window's own size the bookkeeper reads each sale's whole number and
// date in the loaded list, and both columns lie inside the list.
TEST_P(SettlementWindowTest, NumbersAndDatesShowWholeAtTheDefaultSize)
{
    sale("銷貨", QStringLiteral("R1151213012"), QStringLiteral("2026/12/13"), 300);
    sale("銷貨", QStringLiteral("R1151213013"), QStringLiteral("2026/12/13"), 500);
    auto w = open();
    // The window must be shown, and pending events processed, before the grid has its real column
    // widths and viewport size.
    w->show();
    typeParty(*w, QStringLiteral("C001"));
    w->loadButton()->click();
    ASSERT_EQ(w->documents().recordCount(), 2);
    QCoreApplication::processEvents();
    qui::DBGrid *grid = w->documentGrid();
    ASSERT_TRUE(grid->isVisible());
    const QFontMetrics cells(grid->font());
    for (const auto &[field, text] : {std::pair{"stock_no", "R1151213013"}, std::pair{"stock_date", "2026/12/13"}}) {
        SCOPED_TRACE(field);
        const int column = qtest::gridColumnOf(grid, field);
        ASSERT_GE(column, 0);
        // Each column must fit its text plus 6 pixels. It must also end within the viewport's
        // width, so the text is not cut off and no scrolling is needed to read it.
        EXPECT_GE(grid->columnWidth(column), cells.horizontalAdvance(QString::fromLatin1(text)) + 6);
        EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width());
    }
}

TEST_P(SettlementWindowTest, AllocatesInListOrderAReturnFirst)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000);
    sale("銷貨", QStringLiteral("R1130502001"), QStringLiteral("2024/05/02"), 600);
    sale("銷貨退回", QStringLiteral("R1130503001"), QStringLiteral("2024/05/03"), -200);
    auto w = open();
    // Cash of 800 is spread over the loaded rows. The -200 return adds 200 to what is available,
    // so the 1000 sale is paid in full: -200 + 1000 = 800.
    settle(*w, QStringLiteral("800"));
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    // "銷貨退回" sorts before "銷貨" (kind word descending): the return is
    // taken first and leaves more for the sale; the second sale gets nothing.
    EXPECT_EQ(qtest::valuesOf(w->documents(), "stock_no"), (QStringList{"R1130503001", "R1130501001"}));
    EXPECT_EQ(qtest::valuesOf(w->documents(), "stock_re"), (QStringList{"-200", "1000"}));
    EXPECT_DOUBLE_EQ(w->header().fieldByName(QStringLiteral("acct_re")).asDouble(), 800);
    // Both the load and allocate buttons are disabled once the settlement is allocated. Calling
    // allocate directly is still refused with a message.
    EXPECT_FALSE(w->allocateButton()->isEnabled());
    EXPECT_FALSE(w->loadButton()->isEnabled());
    w->allocate();
    EXPECT_EQ(lastText(), S("已沖過帳!"));
}

TEST_P(SettlementWindowTest, AllocationRefusals)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 300);
    // Each case opens a fresh window, so one refusal leaves no state behind for the next.
    struct Case {
        const char *name;
        const char *cash; // nullptr: never typed
        bool load;
        const char *message;
    } cases[] = {
        {"no amount ever entered", nullptr, true, "請輸入收款金額!"},
        {"an amount of 0", "0", true, "請輸入收款金額!"},
        {"nothing loaded", "100", false, "請載入帳款以便結帳!"},
        {"more than is open", "400", true, "收款金額不得大於未結帳款!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        typeParty(*w, QStringLiteral("C001"));
        if (c.cash)
            typeCash(*w, S(c.cash));
        if (c.load)
            w->loadButton()->click();
        // Earlier messages are cleared so that lastText is the allocation's own. acct_re staying
        // null shows that nothing was allocated.
        script->clear();
        w->allocateButton()->click();
        EXPECT_EQ(lastText(), S(c.message));
        EXPECT_EQ(lastCaption(), S("資料錯誤"));
        EXPECT_TRUE(w->header().fieldByName(QStringLiteral("acct_re")).isNull());
    }
}

TEST_P(SettlementWindowTest, SaveRefusals)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 300);
    struct Case {
        const char *name;
        // A std::function taking the fixture lets each case's lambda use the helpers, which are
        // non-static members.
        std::function<void(SettlementWindowTest &, SettlementWindow &)> prepare;
        const char *message;
    } cases[] = {
        {"no party", [](SettlementWindowTest &, SettlementWindow &) {}, "客戶編號不可以為空!"},
        {"no documents", [](SettlementWindowTest &t, SettlementWindow &w) { t.typeParty(w, QStringLiteral("C001")); },
         "沖帳明細不可以為空白!"},
        {"not allocated",
         [](SettlementWindowTest &t, SettlementWindow &w) {
             t.typeParty(w, QStringLiteral("C001"));
             w.loadButton()->click();
         },
         "沒有沖帳金額!"},
        {"the amount changed after the allocation",
         [](SettlementWindowTest &t, SettlementWindow &w) {
             t.settle(w, QStringLiteral("200"));
             // After an allocation of 200, typing 50 into the other amount makes the received
             // total differ from the allocated one. The save then refuses with the mismatch
             // message.
             qtest::typeInto(w.otherEdit(), QStringLiteral("50"));
             w.otherEdit()->commit();
         },
         "收款金額不等於結帳金額!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        c.prepare(*this, *w);
        script->clear();
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), S(c.message));
        // No acct_m row is written for any refusal.
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 0);
        EXPECT_TRUE(w->session().isNew()) << "the settlement stays on screen";
    }
}

TEST_P(SettlementWindowTest, SaveReSaveAndDeleteBringTheDocumentsAlong)
{
    // A sale of 1000 paid 200 on itself; a repair order of 1500 paid 300 on the order.
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000, QStringLiteral("NT$"), 200);
    // A repair document of 1500 with 1200 open is inserted directly. It is already locked by U9,
    // and it has a service order of 1500 that was paid 300.
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_cash, "
                        "stock_acct, stock_ar, acct_type, stock_lock) values (?, ?, 'R1130502001', '2024/05/02', "
                        "'C001', 'NT$', 1500, 1200, 'ar', 'U9')"),
         {kComp, S("維修")});
    exec(QStringLiteral("insert into service_m (comp, ser_no, ser_total) values (?, 'R1130502001', 1500)"), {kComp});
    exec(QStringLiteral("insert into service_ar (comp, ser_no, sn, ser_num) values (?, 'R1130502001', '01', 300)"),
         {kComp});
    auto w = open();
    // 1500 of cash covers the sale's open 800 first. The remaining 700 goes to the repair.
    settle(*w, QStringLiteral("1500"));
    // "維修" sorts after "銷貨" in byte order: the sale is paid first.
    EXPECT_EQ(qtest::valuesOf(w->documents(), "stock_re"), (QStringList{"800", "700"}));
    w->toolbar()->saveButton()->click();
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_FALSE(w->session().isNew());
    EXPECT_EQ(number(*w), QStringLiteral("R1130517001"));
    // acct_save holds the saving user as "tester". The documents' stock_lock holds the user in the
    // other form checked below.
    EXPECT_EQ(field(*w, "acct_save"), QStringLiteral("tester"));
    // Every allocated row in acct_stock copies the header's date and sales person. The two are
    // joined with || so one column can be compared.
    EXPECT_EQ(column(QStringLiteral("select acct_date || acct_sale from acct_stock where acct_no = 'R1130517001' "
                                    "order by stock_no")),
              (QStringList{S("2024/05/17業務一"), S("2024/05/17業務一")}));
    // The repair's amounts are checked on both stock_m and its service order. order.at(0) expects
    // the company's single service_m row.
    auto check = [this](const char *when, double saleRe, double saleAr, double repairRe, double repairAr) {
        SCOPED_TRACE(when);
        const QVariantList s = amounts("銷貨", QStringLiteral("R1130501001"));
        EXPECT_DOUBLE_EQ(s[0].toDouble(), saleRe);
        EXPECT_DOUBLE_EQ(s[1].toDouble(), saleAr);
        EXPECT_EQ(s[2].toString(), S("測試員")) << "an unlocked document takes the saving user's lock";
        const QVariantList r = amounts("維修", QStringLiteral("R1130502001"));
        EXPECT_DOUBLE_EQ(r[0].toDouble(), repairRe);
        EXPECT_DOUBLE_EQ(r[1].toDouble(), repairAr);
        EXPECT_EQ(r[2].toString(), QStringLiteral("U9")) << "an earlier lock stays";
        const auto order = db().rows(QStringLiteral("select ser_re, ser_ar from service_m where comp = ?"), {kComp});
        EXPECT_DOUBLE_EQ(order.at(0).at(0).toDouble(), repairRe);
        EXPECT_DOUBLE_EQ(order.at(0).at(1).toDouble(), repairAr);
    };
    // After the save, the sale has 200 + 800 = 1000 paid and nothing open. The repair and its
    // order have 300 + 700 = 1000 paid and 500 open.
    check("saved", 1000, 0, 1000, 500);

    // Re-saving a stored settlement writes the same again.
    qtest::typeInto(w->findChild<qui::DBEdit *>(QStringLiteral("contactEdit")), S("李小姐"));
    w->findChild<qui::DBEdit *>(QStringLiteral("contactEdit"))->commit();
    ASSERT_TRUE(w->toolbar()->saveButton()->isEnabled());
    w->toolbar()->saveButton()->click();
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select acct_att from acct_m")).toString(), S("李小姐"));
    // Saving the stored settlement again leaves the same amounts. The earlier allocation is not
    // added a second time.
    check("saved again", 1000, 0, 1000, 500);

    // Turned into a voucher: the delete asks twice; No to either keeps it.
    exec(QStringLiteral("update acct_m set finc_no = 'F1130517001'"));
    w->reload();
    for (int noAt : {0, 1}) {
        SCOPED_TRACE(noAt);
        script->clear();
        // Answers are used in order. With noAt 0, No answers the first question. With noAt 1, Yes
        // passes the first question and No refuses the second, the one about the transferred
        // voucher.
        if (noAt == 1)
            script->answer(QMessageBox::Yes);
        script->answer(QMessageBox::No);
        w->toolbar()->deleteButton()->click();
        EXPECT_EQ(lastText(), noAt == 0 ? S("確定要刪除嗎?") : S("已經拋轉傳票確定刪除嗎?"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 1);
    }
    script->clear();
    script->answer(QMessageBox::Yes);
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // Exactly two questions were asked, and both were answered Yes.
    EXPECT_EQ(script->messages().size(), 2u);
    // Every table the settlement writes to is empty after the delete. In acct_stock only rows
    // carrying a settlement number are counted.
    for (const char *table : {"acct_m", "acct_stock where acct_no <> ''", "acct_check", "acct_bank", "acct_over"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0) << table;
    // The delete gives the documents back exactly what the save took. The sale returns to 200 paid
    // and 800 open, and the repair to 300 paid and 1200 open.
    check("deleted", 200, 800, 300, 1200);
}

TEST_P(SettlementWindowTest, ANumberTakenMeanwhileIsRenumberedAndAFailedSaveWritesNothing)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000);
    auto first = open();
    auto second = open();
    // Neither window has saved yet, so both show the same next number, R1130517001.
    ASSERT_EQ(number(*first), number(*second));
    settle(*first, QStringLiteral("300"));
    settle(*second, QStringLiteral("400"));
    first->toolbar()->saveButton()->click();
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    second->toolbar()->saveButton()->click();
    // The second save finds its number taken, saves under the next serial and reports it with this
    // message.
    EXPECT_EQ(lastText(), S("單號重複自動續編!"));
    EXPECT_EQ(number(*second), QStringLiteral("R1130517002"));
    const auto paid = db().rows(QStringLiteral("select acct_no, stock_re from acct_stock where acct_no <> '' "
                                               "order by acct_no"));
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0][0].toString(), QStringLiteral("R1130517001"));
    EXPECT_DOUBLE_EQ(paid[0][1].toDouble(), 300);
    EXPECT_EQ(paid[1][0].toString(), QStringLiteral("R1130517002"));
    EXPECT_DOUBLE_EQ(paid[1][1].toDouble(), 400);
    // The sale's paid total is 300 + 400 = 700, one amount from each settlement.
    EXPECT_DOUBLE_EQ(amounts("銷貨", QStringLiteral("R1130501001"))[0].toDouble(), 700);

    // A failure late in the save's transaction writes nothing and keeps the rows.
    auto third = open();
    third->toolbar()->addButton()->click();
    settle(*third, QStringLiteral("100"));
    // The afterWrite hook makes the save's transaction fail after the writes. The table counts and
    // the sale's total show that all of it was rolled back.
    third->session().afterWrite = [] { return quelt::Result::refused(QStringLiteral("寫入失敗")); };
    script->clear();
    third->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("寫入失敗"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 2);
    EXPECT_DOUBLE_EQ(amounts("銷貨", QStringLiteral("R1130501001"))[0].toDouble(), 700);
    // The window keeps its allocated row, so the same settlement can be saved again once the hook
    // is removed.
    EXPECT_EQ(third->documents().recordCount(), 1);
    third->session().afterWrite = nullptr;
    script->clear();
    third->toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from acct_m")), 3);
    // Third settlement saved: acct_m now holds three rows, and the sale's paid total is 700 + 100
    // = 800.
    EXPECT_DOUBLE_EQ(amounts("銷貨", QStringLiteral("R1130501001"))[0].toDouble(), 800);
}

TEST_P(SettlementWindowTest, TwoSaversAtOnceEachGetANumber)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000);
    struct Outcome {
        bool ok = false;
        bool renumbered = false;
        QString number, error;
    };
    std::vector<Outcome> outcomes(2);
    std::atomic<int> ready{0};
    std::vector<std::thread> savers;
    savers.reserve(2);
    for (int u = 0; u < 2; ++u) {
        // Each saver uses its own connection from connectAgain and its own session. The session
        // sits in an inner scope, so it is destroyed before the thread ends.
        savers.emplace_back([&, u] {
            std::unique_ptr<qdb::Connection> mine = m_db->connectAgain();
            if (!mine || !mine->isOpen()) {
                outcomes[u].error = QStringLiteral("no connection");
                // A failed connection still counts as ready. Otherwise the other thread would wait
                // at the barrier forever.
                ++ready;
                return;
            }
            {
                // Each user enters the same new number of the day.
                quelt::SettlementSession s(*mine, S("應收"));
                s.openList();
                bool entered = s.addNew().ok() && s.setParty(QStringLiteral("C001")).ok();
                // The cash goes straight into the header field, with no window involved. The two
                // users enter 300 and 400.
                s.header()
                    .fieldByName(QStringLiteral("acct_cash"))
                    .setText(u == 0 ? QStringLiteral("300") : QStringLiteral("400"));
                entered = entered && s.load({}).ok() && s.allocate().ok();
                ++ready;
                // Both threads prepare the same new number before either saves. The saves then
                // start together, so one of them must meet the clash.
                while (ready.load() < 2)
                    std::this_thread::yield();
                const quelt::SettlementSession::Saved saved = entered ? s.save() : quelt::SettlementSession::Saved{};
                // ok is true only when every step before the save succeeded and the save itself
                // did. The number is read after the save, so a renumbered save reports its new
                // number.
                outcomes[u] = {entered && saved.result.ok(), saved.renumbered, s.number(), saved.result.message()};
            }
        });
    }
    for (std::thread &t : savers)
        t.join();
    QStringList numbers;
    int renumbered = 0;
    for (const Outcome &o : outcomes) {
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        numbers << o.number;
        renumbered += o.renumbered;
    }
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"R1130517001", "R1130517002"}));
    // Exactly one of the two saves was renumbered. Both numbers reach acct_stock, and the sale has
    // 300 + 400 = 700 paid.
    EXPECT_EQ(renumbered, 1);
    EXPECT_EQ(column(QStringLiteral("select acct_no from acct_stock where acct_no <> '' order by acct_no")), numbers);
    EXPECT_DOUBLE_EQ(amounts("銷貨", QStringLiteral("R1130501001"))[0].toDouble(), 700);
}

TEST_P(SettlementWindowTest, TheReviewLockStopsSaveAndDelete)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000);
    auto w = open();
    settle(*w, QStringLiteral("300"));
    w->toolbar()->saveButton()->click();
    ASSERT_TRUE(w->toolbar()->approveButton()->isEnabled());
    // Approving writes the approving user into acct_lock. While the lock is set, delete is
    // disabled and typing does not enable save.
    w->toolbar()->approveButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select acct_lock from acct_m")).toString(), QStringLiteral("tester"));
    EXPECT_FALSE(w->toolbar()->deleteButton()->isEnabled());
    qtest::typeInto(w->cashEdit(), QStringLiteral("500"));
    w->cashEdit()->commit();
    EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled()) << "typing does not open a reviewed settlement";
    // Cancel drops the typed 500 before withdrawing. Withdrawing clears acct_lock and makes delete
    // available again.
    w->toolbar()->cancelButton()->click();
    ASSERT_TRUE(w->toolbar()->withdrawButton()->isEnabled());
    w->toolbar()->withdrawButton()->click();
    EXPECT_TRUE(scalar(QStringLiteral("select acct_lock from acct_m")).toString().isEmpty());
    EXPECT_TRUE(w->toolbar()->deleteButton()->isEnabled());
}

TEST_P(SettlementWindowTest, OpensOnTheSettlementHandedOverAndUsesItUp)
{
    for (const char *no : {"R1130510001", "R1130511001", "R1130512001"})
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date) values (?, ?, ?, '2024/05/10')"),
             {kComp, S("應收"), QString::fromUtf8(no)});
    struct Case {
        const char *handedOver, *shown;
    } cases[] = {{"R1130511001", "R1130511001"}, {"R1139999999", "R1130512001"}, {"", "R1130512001"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handedOver);
        // main_stock_no is the number handed over to the window. A stored number is shown as
        // given. An unknown or empty one falls back to the side's highest number, R1130512001.
        main_stock_no = S(c.handedOver);
        auto w = open();
        EXPECT_EQ(number(*w), S(c.shown));
        // The window empties the hand-over after using it, so the next window opened does not
        // reopen the same settlement.
        EXPECT_TRUE(main_stock_no.isEmpty());
        EXPECT_FALSE(w->session().isNew());
    }
    // The registry makes the window of each Name's side.
    std::unique_ptr<QWidget> payable(quelt::WindowRegistry::instance().create(QStringLiteral("acctlist2_1"), nullptr));
    auto *window = dynamic_cast<SettlementWindow *>(payable.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->session().side(), S("應付"));
    EXPECT_EQ(window->windowTitle(), S("應付結帳"));
}

TEST_P(SettlementWindowTest, ThePickerFindsSettlementsByPeriodAndKeyword)
{
    struct Row {
        const char *side, *number, *date, *party, *name;
    } rows[] = {
        {"應收", "R1130502001", "2024/05/02", "C001", "甲商行"},
        {"應收", "R1130515001", "2024/05/15", "C002", "丙商行"},
        {"應收", "R1130420001", "2024/04/20", "C001", "甲商行"},
        {"應付", "R1130503001", "2024/05/03", "S001", "乙廠公司"},
    };
    for (const Row &r : rows)
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date, acct_ip, acct_name) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {kComp, S(r.side), S(r.number), S(r.date), S(r.party), S(r.name)});
    SettlementSearchDialog dialog(S("應收"), nullptr);
    // Opened without a search, the dialog lists only the receivable side's settlements in the
    // month of 2024/05/17. The April row and the payable row are left out.
    EXPECT_EQ(qtest::valuesOf(dialog.settlements(), "acct_no"), (QStringList{"R1130515001", "R1130502001"}))
        << "the current month, highest number first";
    struct Case {
        const char *keyword, *from;
        QStringList numbers;
    } cases[] = {
        {"丙商", "2024/05/01", {"R1130515001"}},
        {"C001", "", {"R1130502001", "R1130420001"}},
        {"0420", "", {"R1130420001"}},
        {"無此", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword);
        dialog.dates()->setRange(S(c.from), QStringLiteral("2024/05/17"));
        dialog.search(S(c.keyword));
        EXPECT_EQ(qtest::valuesOf(dialog.settlements(), "acct_no"), c.numbers);
    }
    // A double click on an empty list picks nothing.
    dialog.pickCurrent();
    EXPECT_FALSE(dialog.choice());

    // A key typed in the list picks its row; the window then shows it.
    auto w = open();
    qtest::onDialog<SettlementSearchDialog>(*script, [](SettlementSearchDialog &picker) {
        picker.dates()->setRange({}, {});
        picker.search(QStringLiteral("0420"));
        // Typing a printable key into the grid picks the current row. Here that is R1130420001,
        // the only match for 0420 across all dates.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(picker.grid(), &key);
        return 0;
    });
    w->findButton()->click();
    EXPECT_EQ(number(*w), QStringLiteral("R1130420001"));
    // Picking a settlement also sets main_stock_type to the window's side.
    EXPECT_EQ(main_stock_type, S("應收"));
}

TEST_P(SettlementWindowTest, ChequeAndRemittanceGridsFollowTheirTotals)
{
    auto w = open();
    typeDate(*w, QStringLiteral("2024/05/10"));
    typeParty(*w, QStringLiteral("C001"));
    w->addChequeButton()->click();
    w->chequeGrid()->dataset()->fieldByName(QStringLiteral("acct_checkno")).setText(QStringLiteral("CH1"));
    enterInGrid(w->chequeGrid(), "acct_checknum", QStringLiteral("1000"));
    w->addChequeButton()->click();
    w->chequeGrid()->dataset()->fieldByName(QStringLiteral("acct_checkno")).setText(QStringLiteral("CH2"));
    enterInGrid(w->chequeGrid(), "acct_checknum", QStringLiteral("2500"));
    w->addRemittanceButton()->click();
    // A new remittance row takes the settlement's date, 2024/05/10, not today.
    EXPECT_EQ(w->remittanceGrid()->dataset()->fieldByName(QStringLiteral("acct_bankdate")).asString(),
              QStringLiteral("2024/05/10"));
    w->remittanceGrid()->dataset()->fieldByName(QStringLiteral("acct_bankno")).setText(QStringLiteral("B01"));
    enterInGrid(w->remittanceGrid(), "acct_banknum", QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(header(*w, "acct_checknum"), 3500);
    EXPECT_DOUBLE_EQ(header(*w, "acct_bank"), 300);
    // acct_money is the sum of the cheques and remittances here: 1000 + 2500 + 300 = 3800.
    EXPECT_DOUBLE_EQ(header(*w, "acct_money"), 3800);
    EXPECT_TRUE(w->toolbar()->cancelButton()->isEnabled());

    // The removal applies to the current cheque, CH2, the last one added. This leaves 1000 in
    // cheques and 1000 + 300 = 1300 in all.
    w->removeChequeButton()->click();
    EXPECT_DOUBLE_EQ(header(*w, "acct_checknum"), 1000);
    EXPECT_DOUBLE_EQ(header(*w, "acct_money"), 1300);

    // Down drops what was typed and not posted, then moves as usual: below
    // the last row the grid appends one of its own, dated today.
    qdb::Dataset &remittances = w->session().remittances();
    w->addRemittanceButton()->click();
    remittances.fieldByName(QStringLiteral("acct_bankno")).setText(QStringLiteral("B02"));
    // Down cancels the unposted B02 row. The grid then moves below B01, the last row, and appends
    // its own new row, which is dated today, 2024/05/17, rather than with the settlement's date.
    press(w->remittanceGrid(), Qt::Key_Down);
    ASSERT_EQ(remittances.recordCount(), 2);
    EXPECT_EQ(qtest::valuesOf(remittances, "acct_bankno"), (QStringList{"B01", ""}));
    EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_bankdate")).asString(), QStringLiteral("2024/05/17"));
    remittances.first();
    remittances.edit();
    // 999 is typed into B01 without posting. The Down key drops it, so B01 keeps 300 and the
    // current record moves to 2.
    remittances.fieldByName(QStringLiteral("acct_banknum")).setText(QStringLiteral("999"));
    press(w->remittanceGrid(), Qt::Key_Down);
    EXPECT_EQ(remittances.valueAt(1, QStringLiteral("acct_banknum")).toDouble(), 300);
    EXPECT_EQ(remittances.recNo(), 2);
}

// A cheque taken in a settlement joins the cheque register with the
// settlement's voucher transfer; until then the register says so and counts it.
TEST_P(SettlementWindowTest, TheRegisterSaysWhichSettlementChequesWaitForTheTransfer)
{
    sale("銷貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000);
    auto w = open();
    // One receivable settlement holding cheque CH1 is saved without a voucher number. This is the
    // cheque the register notes describe below.
    ASSERT_NO_FATAL_FAILURE(saveWithCheque(*w, QStringLiteral("C001")));

    struct Case {
        const char *name, *window;
        QString note;
    } cases[] = {
        {"received, not transferred", "note1F", S("收款管理收到的票據於「傳票轉入」後列入本表，目前尚有 1 張未轉入。")},
        {"the other side has none", "note2F", S("付款管理開出的票據於「傳票轉入」後列入本表。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> register_(
            quelt::WindowRegistry::instance().create(QString::fromLatin1(c.window), nullptr));
        auto *cheques = dynamic_cast<ChequeWindow *>(register_.get());
        ASSERT_NE(cheques, nullptr);
        // The note shows on both registers. Only the receivable register's note counts the one
        // waiting cheque, and neither register lists it yet.
        EXPECT_TRUE(cheques->transferNote()->isVisibleTo(cheques));
        EXPECT_EQ(cheques->transferNote()->text(), c.note);
        EXPECT_TRUE(cheques->cheques().isEmpty());
    }
    // Once the settlement carries its voucher number, nothing waits.
    exec(QStringLiteral("update acct_m set finc_no = 'V1' where comp = ?"), {kComp});
    std::unique_ptr<QWidget> register_(quelt::WindowRegistry::instance().create(QStringLiteral("note1F"), nullptr));
    EXPECT_EQ(dynamic_cast<ChequeWindow &>(*register_).transferNote()->text(),
              S("收款管理收到的票據於「傳票轉入」後列入本表。"));
}

TEST_P(SettlementWindowTest, TheBankPickerFillsTheRemittance)
{
    exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur, finc_acc) "
                        "values (?, 'B01', ?, '001-23', 'NT$', '1102001')"),
         {kComp, S("第一銀行")});
    auto w = open();
    typeParty(*w, QStringLiteral("C001"));
    // The handler searches for B01 and chooses it. Its return value of 1 is the dialog's result.
    script->onModal([](QDialog &d) {
        static_cast<BankAccountPicker &>(d).search(QStringLiteral("B01"));
        static_cast<BankAccountPicker &>(d).chooseCurrent();
        return 1;
    });
    w->bankButton()->click();
    const qdb::Dataset &remittances = w->session().remittances();
    ASSERT_EQ(remittances.recordCount(), 1);
    EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_bankno")).asString(), QStringLiteral("B01"));
    // The remittance takes its account from the bank's finc_acc and its memo from bank_name. Its
    // type is the receivable side's bank kind, the same one TheMoneyPagesOfEachSide expects.
    EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_acctno")).asString(), QStringLiteral("1102001"));
    EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_bankmeno")).asString(), S("第一銀行"));
    EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_banktype")).asString(), S("存款"));
}

TEST_P(SettlementWindowTest, PrintingHandsOverTheCurrentCheque)
{
    auto w = open();
    typeParty(*w, QStringLiteral("C001"));
    // No dialog handler is registered yet at this point. The click must therefore open nothing.
    w->printChequeButton()->click(); // without cheques nothing opens
    for (const char *cheque : {"CH1", "CH2"}) {
        w->addChequeButton()->click();
        w->chequeGrid()->dataset()->fieldByName(QStringLiteral("acct_checkno")).setText(QLatin1String(cheque));
        enterInGrid(w->chequeGrid(), "acct_checknum", QStringLiteral("2500"));
    }
    // CH1 is made the current cheque before printing. The print dialog is filled from the current
    // cheque and the party's full name.
    w->session().cheques().first();
    QString payee, amount;
    qtest::onDialog<ChequePrintDialog>(*script, [&](ChequePrintDialog &print) {
        payee = print.payeeEdit()->text();
        amount = print.amountEdit()->text();
        return 0;
    });
    w->printChequeButton()->click();
    EXPECT_EQ(payee, S("甲商行")) << "the dialog opened once, for the current cheque";
    EXPECT_EQ(amount, QStringLiteral("2500"));
}

TEST_P(SettlementWindowTest, DraweeBanksOfASavedPayableSettlement)
{
    sale("進貨", QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), 1000, QStringLiteral("NT$"), 0,
         QStringLiteral("S001"));
    // Setting acct_type to ap lets the payable window load the purchase. The temporary receivable
    // window on the next line is destroyed at the end of that statement.
    exec(QStringLiteral("update stock_m set acct_type = 'ap' where stock_no = 'R1130501001'"));
    EXPECT_TRUE(open()->draweeBankButton()->isHidden()) << "receivable window: no drawee banks";
    auto w = open("應付");
    EXPECT_FALSE(w->draweeBankButton()->isHidden());
    ASSERT_NO_FATAL_FAILURE(saveWithCheque(*w, QStringLiteral("S001")));
    // The bank is stored only after the settlement is saved. The dialog's save is what copies the
    // bank's name and account onto the cheque.
    exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur, finc_acc) "
                        "values (?, 'B01', ?, '001-23', 'NT$', '1102001')"),
         {kComp, S("第一銀行")});
    QStringList cheques;
    qtest::onDialog<SettlementChequeBankDialog>(*script, [&cheques](SettlementChequeBankDialog &banks) {
        // The dialog lists the saved settlement's cheques, here CH1 alone. The drawee bank is set
        // on the dataset and posted before Save is pressed.
        cheques = qtest::valuesOf(banks.cheques(), "acct_checkno");
        banks.cheques().edit();
        banks.cheques().fieldByName(QStringLiteral("ch_nbid")).setText(QStringLiteral("B01"));
        banks.cheques().post();
        banks.saveButton()->click();
        return 0;
    });
    w->draweeBankButton()->click();
    EXPECT_EQ(cheques, QStringList{"CH1"});
    // The stored cheque row carries the payable side as its type, the chosen bank code, and that
    // bank's name and account.
    EXPECT_EQ(db().rows(QStringLiteral("select acct_checktype, ch_nbid, ch_nbname, ch_nbacc from acct_check")),
              (std::vector<QVariantList>{{S("應付"), "B01", S("第一銀行"), "001-23"}}));
}

TEST_P(SettlementWindowTest, AdvanceMoneyTakenUpThroughThePicker)
{
    exec(QStringLiteral("insert into acct_over (comp, rec_no, acct_ip, acct_cuery, acct_date, acct_over, acct_tover1, "
                        "acct_iptype, rec_type, acct_type, acct_no) values (?, 'O1', 'C001', 'NT$', '2024/05/02', "
                        "500, 500, 'C', ?, ?, '')"),
         {kComp, S("溢收"), S("應收")});
    exec(QStringLiteral("insert into acct_over (comp, rec_no, acct_ip, acct_cuery, acct_date, acct_over, acct_tover1, "
                        "acct_iptype, rec_type, acct_type, acct_no) values (?, 'O2', 'C001', 'NT$', '2024/05/03', "
                        "80, 80, 'C', ?, ?, '')"),
         {kComp, S("溢收"), S("應收")});
    auto w = open();
    typeParty(*w, QStringLiteral("C001"));
    qtest::onDialog<AdvanceMoneyPicker>(*script, [](AdvanceMoneyPicker &picker) {
        picker.searchButton()->click();
        // The list shows each advance's remaining amount in acct_over1, 500 for O1 and 80 for O2.
        EXPECT_EQ(qtest::valuesOf(picker.list(), "acct_over1"), (QStringList{"500", "80"}));
        picker.grid()->setRowSelected(1, true);
        picker.leaveButton()->click(); // leaving still takes the selection
        return 0;
    });
    w->takeUpButton()->click();
    // Taking up O1 brings in its whole 500 as acct_tover.
    EXPECT_EQ(qtest::valuesOf(w->session().takenUp(), "rec_no"), QStringList{"O1"});
    EXPECT_DOUBLE_EQ(header(*w, "acct_tover"), 500);
    enterInGrid(w->takenUpGrid(), "acct_tover", QStringLiteral("300"));
    // Typing 300 takes up only part of O1. It is stored negative in acct_tover1, and acct_tover
    // and acct_money become 300.
    EXPECT_DOUBLE_EQ(w->session().takenUp().fieldByName(QStringLiteral("acct_tover1")).asDouble(), -300);
    EXPECT_DOUBLE_EQ(header(*w, "acct_tover"), 300);
    EXPECT_DOUBLE_EQ(header(*w, "acct_money"), 300);

    w->addOverPaymentButton()->click();
    w->overPaidGrid()->dataset()->fieldByName(QStringLiteral("rec_no")).setText(QStringLiteral("P1"));
    enterInGrid(w->overPaidGrid(), "acct_over", QStringLiteral("100"));
    // acct_money is cheques plus remittances plus amounts taken up, minus overpayments. Here that
    // is 300 - 100 = 200.
    EXPECT_DOUBLE_EQ(header(*w, "acct_money"), 200);
    w->removeTakenUpButton()->click();
    EXPECT_DOUBLE_EQ(header(*w, "acct_tover"), 0);
    // After the take-up row is removed, only the overpayment is left, giving 0 - 100 = -100.
    EXPECT_DOUBLE_EQ(header(*w, "acct_money"), -100);
}

TEST_P(SettlementWindowTest, TheMoneyPagesOfEachSide)
{
    struct Case {
        const char *side, *party, *moneyPage, *overPage, *overLabel, *bankKind, *overKind;
        bool draweeBanks;
    } cases[] = {{"應收", "C001", "收款明細", "溢收管理", "累入溢收", "存款", "溢收", false},
                 {"應付", "S001", "付款明細", "溢付管理", "累入溢付", "提款", "溢付", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        auto w = open(c.side);
        // Tab 1 is the money page and tab 2 the overpayment page. Their titles, and the label on
        // page 2, depend on the side.
        EXPECT_EQ(w->pages()->tabText(1), S(c.moneyPage));
        EXPECT_EQ(w->pages()->tabText(2), S(c.overPage));
        EXPECT_EQ(!w->draweeBankButton()->isHidden(), c.draweeBanks);
        bool labelled = false;
        for (const QLabel *label : w->pages()->widget(2)->findChildren<QLabel *>())
            labelled = labelled || label->text() == S(c.overLabel);
        EXPECT_TRUE(labelled);

        typeDate(*w, QStringLiteral("2024/05/10"));
        typeParty(*w, QLatin1String(c.party));
        w->addChequeButton()->click();
        w->chequeGrid()->dataset()->fieldByName(QStringLiteral("acct_checkno")).setText(QStringLiteral("CH1"));
        enterInGrid(w->chequeGrid(), "acct_checknum", QStringLiteral("1000"));
        // The cheque type is the side itself. The remittance's bank kind and the overpayment's
        // kind come from the side's pair in the case.
        EXPECT_EQ(w->session().cheques().fieldByName(QStringLiteral("acct_checktype")).asString(), S(c.side));
        w->addRemittanceButton()->click();
        qdb::Dataset &remittances = w->session().remittances();
        EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_banktype")).asString(), S(c.bankKind));
        EXPECT_EQ(remittances.fieldByName(QStringLiteral("acct_bankdate")).asString(), QStringLiteral("2024/05/10"));
        remittances.fieldByName(QStringLiteral("acct_bankno")).setText(QStringLiteral("B01"));
        enterInGrid(w->remittanceGrid(), "acct_banknum", QStringLiteral("300"));
        w->addOverPaymentButton()->click();
        EXPECT_EQ(w->session().overPaid().fieldByName(QStringLiteral("rec_type")).asString(), S(c.overKind));
        w->overPaidGrid()->dataset()->fieldByName(QStringLiteral("rec_no")).setText(QStringLiteral("P1"));
        enterInGrid(w->overPaidGrid(), "acct_over", QStringLiteral("100"));
        EXPECT_DOUBLE_EQ(header(*w, "acct_checknum"), 1000);
        EXPECT_DOUBLE_EQ(header(*w, "acct_bank"), 300);
        // Money is 1000 + 300 - 100 = 1200 on both sides.
        EXPECT_DOUBLE_EQ(header(*w, "acct_money"), 1200);
    }
}

TEST_P(SettlementWindowTest, TheDateColumnsTakeADayFromTheCalendar)
{
    auto w = open();
    typeParty(*w, QStringLiteral("C001"));
    // The cheque grid has no row yet, so its edit button shows no calendar.
    w->chequeGrid()->onEditButtonClick(0);
    EXPECT_FALSE(w->calendar()->isVisible()) << "no row, no calendar";
    struct Case {
        qui::DBGrid *grid;
        QPushButton *add;
        const char *field;
        QDate day;
    } cases[] = {{w->chequeGrid(), w->addChequeButton(), "acct_checkdate", QDate(2024, 6, 30)},
                 {w->remittanceGrid(), w->addRemittanceButton(), "acct_bankdate", QDate(2024, 5, 20)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        c.add->click();
        // The new row is posted first. The check that it is editing again after the pick shows
        // that choosing a day puts it back into edit.
        c.grid->dataset()->post();
        c.grid->onEditButtonClick(0);
        ASSERT_TRUE(w->calendar()->isVisible());
        w->calendar()->choose(c.day);
        EXPECT_EQ(c.grid->dataset()->fieldByName(QLatin1String(c.field)).asString(),
                  c.day.toString(QStringLiteral("yyyy/MM/dd")));
        EXPECT_TRUE(c.grid->dataset()->isEditing()) << "the row was put into edit";
    }
}

TEST_P(SettlementWindowTest, TheAdvanceMoneyPickerByNameWithinDatesAndClicks)
{
    const char *insert = "insert into acct_over (comp, rec_no, acct_ip, acct_cuery, acct_date, acct_over, acct_tover, "
                         "acct_tover1, acct_iptype, rec_type, acct_type, acct_no) values (?, ?, 'C001', ?, ?, ?, ?, ?, "
                         "'C', ?, ?, ?)";
    struct Row {
        const char *reference, *currency, *date;
        double in, out;
        const char *kind, *settlement;
    } rows[] = {{"O1", "NT$", "2024/05/02", 500, 0, "溢收", ""},
                {"O1", "NT$", "2024/05/20", 0, 300, "取用溢收", "R1130520001"},
                {"O2", "NT$", "2024/05/03", 80, 0, "溢收", ""},
                {"O3", "USD", "2024/05/03", 90, 0, "溢收", ""}};
    // O1 came in with 500 on 05/02 and 300 of it was taken up on 05/20 by R1130520001. O2 is 80 in
    // NT$, and O3 is in USD.
    for (const Row &r : rows)
        exec(QLatin1String(insert),
             {kComp, QLatin1String(r.reference), QLatin1String(r.currency), QLatin1String(r.date), r.in, r.out,
              r.in - r.out, S(r.kind), S("應收"), QLatin1String(r.settlement)});
    // The picker takes its party, party type and currency from these globals when the registry
    // builds it. They are therefore set before create.
    shover_acct_ip = QStringLiteral("C001");
    shover_acct_iptype = QStringLiteral("C");
    shover_acct_cuery = QStringLiteral("NT$");
    std::unique_ptr<QWidget> made(quelt::WindowRegistry::instance().create(QStringLiteral("shover"), nullptr));
    auto *picker = dynamic_cast<AdvanceMoneyPicker *>(made.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), S("溢收款查詢"));
    EXPECT_TRUE(picker->list().isEmpty()) << "nothing until 搜尋";

    struct Case {
        const char *from, *to;
        QStringList references, left;
    } cases[] = {{"", "", {"O1", "O2"}, {"200", "80"}},
                 {"", "2024/05/19", {"O1", "O2"}, {"500", "80"}},
                 {"2024/05/03", "", {"O2"}, {"80"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        qtest::typeInto(picker->dates()->from()->edit(), QLatin1String(c.from));
        qtest::typeInto(picker->dates()->to()->edit(), QLatin1String(c.to));
        picker->searchButton()->click();
        EXPECT_EQ(qtest::valuesOf(picker->list(), "rec_no"), c.references);
        EXPECT_EQ(qtest::valuesOf(picker->list(), "acct_over1"), c.left);
    }

    // Each click toggles its row alone; only selected rows stand out.
    qtest::typeInto(picker->dates()->from()->edit(), QString());
    picker->searchButton()->click();
    picker->show();
    qtest::clickRow(picker->grid(), 2);
    qtest::clickRow(picker->grid(), 1);
    EXPECT_EQ(picker->selection().size(), 2u);
    qtest::clickRow(picker->grid(), 2);
    // Clicking row 2 a second time deselects it. This leaves O1 alone with its 200.
    ASSERT_EQ(picker->selection().size(), 1u);
    EXPECT_EQ(picker->selection()[0].reference, QStringLiteral("O1"));
    EXPECT_DOUBLE_EQ(picker->selection()[0].left, 200);
    auto painted = [picker](int row) { // 0-based, through the grid's painting hook
        qui::CellPaint cell = picker->grid()->paintInfo(row, 0);
        picker->grid()->onDrawColumnCell(cell);
        return cell.background;
    };
    // The selected row 0 is painted in a colour other than white. The unselected row 1 keeps
    // white.
    EXPECT_NE(painted(0), QColor(Qt::white));
    EXPECT_EQ(painted(1), QColor(Qt::white)) << "drawn as an ordinary cell";
    // The wheel moves one row, however far it turns.
    picker->list().first();
    const QPointF at(10, 10);
    // An angle delta of -360 is three notches downwards, yet the current record moves from 1 to 2
    // only.
    QWheelEvent down(at, picker->grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker->grid()->viewport(), &down);
    EXPECT_EQ(picker->list().recNo(), 2);
    // Select All selects both listed rows, O1 and O2.
    picker->selectAllButton()->click();
    EXPECT_EQ(picker->selection().size(), 2u);
}

// Runs every test of the fixture once for each database engine.
QUELT_INSTANTIATE_ENGINES(SettlementWindowTest);

} // namespace
