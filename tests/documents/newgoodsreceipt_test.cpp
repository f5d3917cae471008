// The new-goods receipt: opening, supplier, calendars, repricing, the
// button rules, deposits and the invoice refusal; lines of products the
// company lacks and known ones; the keys of the line grid; saving new
// products under both cost rules, payments, a failed save; the refusals
// and questions of the delete.

#include <QKeyEvent>
#include <QLineEdit>

#include "common/globals.h"
#include "documentfixture.h"
#include "documents/newgoodsreceiptwindow.h"
#include "master/addresswizard.h"
#include "master/partypicker.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"
#include "support/typing.h"

using Receipt = NewGoodsReceiptWindow;

// Fixture for the new-goods receipt tests. Its helpers open the window, fill a new receipt line by
// line, and read back the header number, grid column positions and fields of the current line, so
// the tests state only inputs and expected values.
class ReceiptTest : public DocumentTest {
protected:
    std::unique_ptr<Receipt> openReceipt()
    {
        // The window is created under the kind held in the global main_stock_type. It is set
        // before every create, so a test that changed it cannot leak into the next window.
        main_stock_type = QStringLiteral("進貨");
        // Ownership passes to the unique_ptr. Each test's window is destroyed at scope end, and a
        // test that opens two windows keeps both alive side by side.
        return std::unique_ptr<Receipt>(DocumentEditorWindow::create<Receipt>(nullptr));
    }
    /// A new receipt from S001 with one line per (product, quantity, price).
    std::unique_ptr<Receipt> receipt(const std::vector<std::tuple<const char *, const char *, const char *>> &lines)
    {
        auto w = openReceipt();
        // On an empty database the window already opens in Add mode, and add is disabled there
        // (see ButtonRules). With stored receipts it opens on one of them, so the add button is
        // clicked to start a fresh one.
        if (w->mode() != Receipt::Mode::Add)
            w->toolbar()->addButton()->click();
        // The supplier code must be accepted before lines are typed. EXPECT_TRUE reports a refused
        // code here instead of letting later line checks fail obscurely.
        EXPECT_TRUE(w->header().fieldByName("stock_ip").setText(QStringLiteral("S001")));
        for (const auto &[item, quantity, price] : lines) {
            EXPECT_TRUE(w->addLine(QString::fromUtf8(item)));
            // The quantity is typed even when no price is given. The line's price is then whatever
            // addLine filled in, for example 1 for a product the company lacks.
            typeLine(*w, "item_q", QString::fromUtf8(quantity));
            // An empty price string has a null first character, so the price cell is left
            // untouched. NewProductsAreAddedOnceWithTheirColumns relies on this and types the list
            // price separately.
            if (*price)
                typeLine(*w, "item_p", QString::fromUtf8(price));
        }
        return w;
    }
    QString number(Receipt &w) { return w.header().fieldByName("stock_no").asString(); }
    // Searches the line grid's columns by field name, so tests need not hard-code positions.
    int columnOf(Receipt &w, const char *field)
    {
        for (int i = 0; i < w.lineGrid()->gridColumnCount(); ++i)
            if (w.lineGrid()->gridColumn(i).fieldName == QLatin1String(field))
                return i;
        // -1 means no column carries that field. OpensNewWithoutReceiptsAndIsRegistered uses this
        // to prove the item_H column is absent.
        return -1;
    }
    // Reads from whichever line record is current, so callers move to the line first (first, last
    // or a fresh addLine).
    double line(Receipt &w, const char *field) { return w.lines().fieldByName(QLatin1String(field)).asDouble(); }
};

// ---------------------------------------------------------------- window

TEST_P(ReceiptTest, OpensNewWithoutReceiptsAndIsRegistered)
{
    auto w = openReceipt();
    // The object name is the key the editor suite registers this window under, next to stock
    // through stock_4 for the other editors.
    EXPECT_EQ(w->objectName(), QStringLiteral("stock_5"));
    // Named as its heading, apart from the purchase receipt's "進貨單".
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新品進貨"));
    EXPECT_EQ(w->title()->text(), QStringLiteral("新品進貨"));
    EXPECT_EQ(w->kind().word, QStringLiteral("進貨"));
    EXPECT_EQ(w->mode(), Receipt::Mode::Add);
    // Nothing is stored yet, so the window proposes the first number for the working date with the
    // suffix 001.
    EXPECT_EQ(number(*w), QStringLiteral("R1130517001"));
    EXPECT_EQ(w->header().fieldByName("stock_invtype").asString(), QStringLiteral("免稅"));
    EXPECT_EQ(w->header().fieldByName("acct_type").asString(), QStringLiteral("ap"));
    // The copy button and discount edit are hidden for this kind of receipt. The invoice button
    // stays visible and refuses later by tax kind instead (see InvoiceRefusedForTaxFreeReceipts).
    EXPECT_TRUE(w->copyButton()->isHidden());
    EXPECT_TRUE(w->discountEdit()->isHidden());
    EXPECT_FALSE(w->invoiceButton()->isHidden());
    EXPECT_EQ(w->loadDepositsButton()->text(), QStringLiteral("載入預付金額"));
    EXPECT_EQ(w->paymentsHeading()->text(), QStringLiteral("付款查詢"));
    EXPECT_GE(columnOf(*w, "item_sp"), 0);
    // item_sp must be both present and visible. columnOf alone would pass for a hidden column.
    EXPECT_TRUE(w->lineGrid()->gridColumn(columnOf(*w, "item_sp")).visible);
    EXPECT_EQ(columnOf(*w, "item_H"), -1);
    EXPECT_FALSE(w->toolbar()->searchButton()->isEnabled());
    // Opening must raise no message box. The streamed text names the last message if one appears.
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
}

TEST_P(ReceiptTest, OpensOnTheHighestNumberOrTheHandedOverOne)
{
    // Two stored receipts differing only in number. The window must choose by number, not by date
    // or insertion order.
    for (const char *n : {"R1130510001", "R1130511001"})
        storeDocument(QStringLiteral("進貨"), QString::fromUtf8(n), QStringLiteral("2024/05/10"),
                      QStringLiteral("A001"), 1, 10, 1);
    auto latest = openReceipt();
    // With stored receipts the window opens on one in Save mode rather than starting a new one.
    EXPECT_EQ(latest->mode(), Receipt::Mode::Save);
    EXPECT_EQ(number(*latest), QStringLiteral("R1130511001"));
    EXPECT_EQ(latest->lines().recordCount(), 1);
    // A number placed in main_stock_no is taken as the receipt to show.
    main_stock_no = QStringLiteral("R1130510001");
    auto handed = openReceipt();
    EXPECT_EQ(number(*handed), QStringLiteral("R1130510001"));
    // The handed-over number is consumed on open, so a later open falls back to the highest number
    // again.
    EXPECT_TRUE(main_stock_no.isEmpty());
    // A typed number that does not exist shows the highest.
    handed->header().fieldByName("stock_no").setText(QStringLiteral("NONE"));
    // The lookup of a typed number runs through the event loop, so events are processed before the
    // displayed number is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(number(*handed), QStringLiteral("R1130511001"));
}

TEST_P(ReceiptTest, SupplierByBrowseBringsRateAndTaxKindByCodeKeepsThem)
{
    // S002 carries its own rate 0.1 and tax kind 外加. The two routes below differ in whether these
    // values are copied onto the header.
    exec(
        QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_rate, cus_text, cus_tel1) "
                       "values (?, 'S', 'S002', '大華', '大華貿易', 0.1, '外加', '07-555')"),
        {kComp});
    // An earlier receipt from S002 supplies the two memo fields that choosing the supplier copies
    // forward.
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_ip, stock_memo1, stock_memo2) "
                        "values (?, '進貨', 'R1130101001', 'S002', '月結30天', '含運')"),
         {kComp});
    auto w = openReceipt();
    w->toolbar()->addButton()->click();
    qdb::Dataset &h = w->header();
    // setText returns false on refusal and leaves the field unchanged. The refusal text is
    // recorded by the dialog script.
    EXPECT_FALSE(h.fieldByName("stock_ip").setText(QStringLiteral("C001"))); // a customer is no supplier
    EXPECT_EQ(script->lastText(), QStringLiteral("編號錯誤!"));
    EXPECT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("S002")));
    EXPECT_EQ(h.fieldByName("stock_name").asString(), QStringLiteral("大華貿易"));
    EXPECT_EQ(h.fieldByName("stock_tel1").asString(), QStringLiteral("07-555"));
    // Typed by code, the supplier's name, phone and memos arrive, but the header keeps a rate of
    // 0.05 and the 免稅 tax kind rather than the supplier's 0.1 and 外加.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_rate").asDouble(), 0.05);
    EXPECT_EQ(h.fieldByName("stock_invtype").asString(), QStringLiteral("免稅"));
    EXPECT_EQ(h.fieldByName("stock_memo1").asString(), QStringLiteral("月結30天"));
    EXPECT_EQ(h.fieldByName("stock_memo2").asString(), QStringLiteral("含運"));

    // The picker is answered by script. It locates S002 in its result list and chooses it,
    // standing in for the user's browse.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        picker.resultList().locate(QStringLiteral("cus_no"), {QStringLiteral("S002")});
        picker.choose();
        return 0;
    });
    w->partySearchButton()->click();
    // Chosen by browse, the supplier's own rate and tax kind overwrite the header, and the
    // tax-kind combo box follows the field.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_rate").asDouble(), 0.1);
    EXPECT_EQ(h.fieldByName("stock_invtype").asString(), QStringLiteral("外加"));
    EXPECT_EQ(w->taxKindBox()->currentText(), QStringLiteral("外加"));
}

TEST_P(ReceiptTest, CalendarsFillTheirTargets)
{
    auto w = receipt({{"A001", "1", "10"}});
    // The calendar writes to whichever target the last clicked button named, so each choose below
    // lands in a different field.
    w->dateButton()->click();
    w->calendar()->choose(QDate(2024, 6, 3));
    EXPECT_EQ(w->header().fieldByName("stock_date").asString(), QStringLiteral("2024/06/03"));
    // Choosing the date also resets the account month to the same month.
    EXPECT_EQ(w->header().fieldByName("stock_acctmon").asString(), QStringLiteral("2024/06"));
    // The receipt number is reissued from the new date, so its date part becomes 0603 with suffix
    // 001.
    EXPECT_EQ(number(*w), QStringLiteral("R1130603001"));
    // The account month can then be moved on its own without touching the date.
    w->accountMonthButton()->click();
    w->calendar()->choose(QDate(2024, 7, 1));
    EXPECT_EQ(w->header().fieldByName("stock_acctmon").asString(), QStringLiteral("2024/07"));
    w->invoiceDateButton()->click();
    w->calendar()->choose(QDate(2024, 6, 5));
    EXPECT_EQ(w->header().fieldByName("stock_invdate").asString(), QStringLiteral("2024/06/05"));
    // The add-payment button is enabled by hand, because the payment calendar serves only a
    // payment row that exists.
    w->addPaymentButton()->setEnabled(true);
    w->payments().append();
    w->showPaymentCalendar();
    w->calendar()->choose(QDate(2024, 6, 6));
    EXPECT_EQ(w->payments().fieldByName("acct_date").asString(), QStringLiteral("2024/06/06"));
    // The payment date must not leak into the header date. This checks that the calendar target
    // switched back.
    EXPECT_EQ(w->header().fieldByName("stock_date").asString(), QStringLiteral("2024/06/03"));
}

TEST_P(ReceiptTest, RateAndTypedTotalRepriceUnrounded)
{
    auto w = receipt({{"A001", "3", "10"}});
    qdb::Dataset &h = w->header();
    // Totals are recomputed explicitly. Lines typed through typeLine may leave the header total
    // stale.
    w->recomputeTotals();
    // One line of 3 at 10 gives a total of 30.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_total").asDouble(), 30);
    // 40 / 30 of each price, kept as computed; the amount follows.
    EXPECT_TRUE(h.fieldByName("stock_total").setText(QStringLiteral("40")));
    w->lines().first();
    // Typing 40 over 30 scales each price by 40/30, so 10 becomes 13.333.... The price is kept
    // unrounded so that 3 × 13.333... still sums back to exactly 40.
    EXPECT_NEAR(line(*w, "item_p"), 40.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(line(*w, "item_s"), 40);
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_total").asDouble(), 40);
    // A total that is no number changes nothing.
    EXPECT_FALSE(h.fieldByName("stock_total").setText(QStringLiteral("x")));
    // The total still holds 40 after this refusal, as the rate steps below assume.
    EXPECT_EQ(script->lastText(), QStringLiteral("金額格式錯誤!"));
    // Nor one typed over a total of 0.
    auto empty = receipt({});
    // Scaling divides by the current total, so a receipt with no lines (total 0) must refuse
    // before dividing.
    EXPECT_FALSE(empty->header().fieldByName("stock_total").setText(QStringLiteral("40")));
    EXPECT_EQ(script->lastText(), QStringLiteral("總計為0,無法依總計換算單價!"));

    // The rate is set to 30 and the price retyped as 10, so the next step starts from a known
    // base.
    EXPECT_TRUE(h.fieldByName("stock_cash1").setText(QStringLiteral("30")));
    w->lines().first();
    typeLine(*w, "item_p", QStringLiteral("10"));
    // 30 / 32 of 10 is 9.375, kept as computed (the price pattern is "%.2f").
    EXPECT_TRUE(h.fieldByName("stock_cash1").setText(QStringLiteral("32")));
    w->lines().first();
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 9.375);
    EXPECT_TRUE(h.fieldByName("stock_cash1").setText(QStringLiteral("30")));
    // Going back to 30 gives 9.375 × 32 / 30 = 10. The tolerance allows floating error, since the
    // price is never rounded along the way.
    EXPECT_NEAR(line(*w, "item_p"), 10, 1e-4);
    // A rate of 0 reprices nothing.
    EXPECT_FALSE(h.fieldByName("stock_cash1").setText(QStringLiteral("0")));
    EXPECT_EQ(script->lastText(), QStringLiteral("匯率必須大於0!"));
    EXPECT_NEAR(line(*w, "item_p"), 10, 1e-4);
}

TEST_P(ReceiptTest, ButtonRules)
{
    // The global save right is withdrawn for this window only. It governs saving stored receipts,
    // not new ones.
    main_u_save = false;
    auto w = receipt({{"A001", "1", "10"}});
    RecordToolbar &bar = *w->toolbar();
    // A new receipt can be saved without the save right.
    EXPECT_TRUE(bar.saveButton()->isEnabled());
    EXPECT_TRUE(bar.cancelButton()->isEnabled());
    EXPECT_FALSE(bar.addButton()->isEnabled());
    EXPECT_TRUE(w->removeLineButton()->isEnabled());
    // The first save must succeed without the right. Stopping here avoids checking a toolbar that
    // never reached Save mode.
    bar.saveButton()->click();
    ASSERT_EQ(w->mode(), Receipt::Mode::Save);
    // Each case pairs a button with its expected state. SCOPED_TRACE names the failing button by
    // its caption.
    struct Case {
        const char *name;
        QAbstractButton *button;
        bool enabled;
    };
    // After the save: add, delete, approve, print and merge are enabled. Save, withdraw and line
    // removal are disabled until something changes.
    const Case stored[] = {{"新增", bar.addButton(), true},
                           {"刪除", bar.deleteButton(), true},
                           {"存檔", bar.saveButton(), false},
                           {"審核", bar.approveButton(), true},
                           {"解瑣", bar.withdrawButton(), false},
                           {"列印", bar.printButton(), true},
                           {"刪除產品", w->removeLineButton(), false},
                           {"數量加總", w->mergeButton(), true}};
    for (const Case &c : stored) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->isEnabled(), c.enabled);
    }
    // Editing a stored line turns the window to editing. Without the save right, save stays off
    // while cancel becomes the only way out, and merge is disabled until the edit is resolved.
    typeLine(*w, "item_memo", QStringLiteral("x"));
    EXPECT_FALSE(bar.saveButton()->isEnabled()); // no save right
    EXPECT_TRUE(bar.cancelButton()->isEnabled());
    EXPECT_FALSE(w->mergeButton()->isEnabled());
    // The edit is cancelled before approving, since approval acts on the stored receipt.
    bar.cancelButton()->click();
    bar.approveButton()->click();
    // An approved receipt can no longer be deleted or approved again. Only withdraw reopens it.
    const Case approved[] = {{"刪除", bar.deleteButton(), false},
                             {"審核", bar.approveButton(), false},
                             {"解瑣", bar.withdrawButton(), true}};
    for (const Case &c : approved) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->isEnabled(), c.enabled);
    }
}

TEST_P(ReceiptTest, DepositsOfSourceOrdersOncePerOrder)
{
    // A stored receipt in rate 2. Its lines cite purchase order P1 twice, order O1 once, and
    // nothing once.
    exec(
        QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_ip, stock_store, stock_cash1, rec_type) "
                       "values (?, '進貨', 'R1130510001', 'S001', ?, 2, 'S')"),
        {kComp, kStore});
    const char *cited[][3] = {{"001", "採購", "P1"}, {"002", "採購", "P1"}, {"003", "訂購", "O1"}, {"004", "", ""}};
    // Each row of cited becomes one stored line naming its source document type and number. The
    // fourth line cites none.
    for (const auto &c : cited)
        exec(QStringLiteral(
                 "insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, item_q, item_p, "
                 "stock_num, srec_type, srec_no) values (?, '進貨', 'R1130510001', ?, 'A001', 1, 10, 1, ?, ?)"),
             {kComp, QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2])});
    // Two deposits on P1: only the first is taken; O1 none in acct_stock.
    exec(QStringLiteral(
             "insert into acct_stock (comp, stock_type, stock_no, acct_type, sn, acct_date, stock_re, "
             "stock_cash1, acct_retype, acct_memo) values (?, '採購', 'P1', '採購', '01', '2024/05/01', 100, 1, "
             "'匯款', '訂金')"),
         {kComp});
    // The second P1 deposit of 50 follows the first. Only the first, worth 100, appears in the
    // expected payment row.
    exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, sn, stock_re, stock_cash1) "
                        "values (?, '採購', 'P1', '採購', '02', 50, 1)"),
         {kComp});
    auto w = openReceipt();
    ASSERT_EQ(number(*w), QStringLiteral("R1130510001"));
    // Clicking twice checks that loading is idempotent: the same order's deposit is not appended a
    // second time.
    w->loadDepositsButton()->click();
    w->loadDepositsButton()->click();
    qdb::Dataset &p = w->payments();
    // Exactly one row results. P1 gives one even though two lines and two deposits name it; O1 and
    // the uncited line give none.
    ASSERT_EQ(p.recordCount(), 1);
    p.first();
    // srec_no joins the source type and number, so orders of different types with equal numbers
    // stay apart.
    EXPECT_EQ(p.fieldByName("srec_no").asString(), QStringLiteral("採購P1"));
    EXPECT_EQ(p.fieldByName("srec_type").asString(), QStringLiteral("採購"));
    // The deposit of 100 at its rate 1 is restated in this receipt's rate 2: 100 × 1 / 2 = 50.
    EXPECT_DOUBLE_EQ(p.fieldByName("stock_re").asDouble(), 50); // 100 x 1 / 2
    EXPECT_EQ(p.fieldByName("acct_retype").asString(), QStringLiteral("匯款"));
    EXPECT_EQ(p.fieldByName("acct_date").asString(), QStringLiteral("2024/05/01"));
    // After saving, a further load must not append again, and the database keeps a single row
    // citing 採購P1.
    w->toolbar()->saveButton()->click();
    w->loadDepositsButton()->click();
    EXPECT_EQ(count("select count(*) from acct_stock where stock_type = '進貨' and srec_no = '採購P1'"), 1);
    EXPECT_EQ(w->payments().recordCount(), 1);
}

TEST_P(ReceiptTest, AddressesChangeOnlyAfterAChoice)
{
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
                  QStringLiteral("A001"), 1, 10, 1);
    // Every stored receipt gets a known old address, so an unwanted change is visible.
    exec(QStringLiteral("update stock_m set stock_add1 = '舊地址'"));
    auto w = openReceipt();
    // The first dialog is closed with reject, standing in for the close box.
    script->onModal([](QDialog &d) { // left by the close box
        d.reject();
        return int(QDialog::Rejected);
    });
    w->deliveryAddressButton()->click();
    // A rejected dialog must leave the header out of edit mode as well as keep the old text.
    EXPECT_FALSE(w->header().isEditing());
    EXPECT_EQ(w->header().fieldByName("stock_add1").asString(), QStringLiteral("舊地址"));
    // The second time the address wizard is filled and confirmed, which writes the address and
    // leaves the receipt savable.
    qtest::onDialog<AddressWizard>(*script, [](AddressWizard &wizard) {
        wizard.addressEdit()->setPlainText(QStringLiteral("台中市1號"));
        wizard.confirmButton()->click();
        return int(QDialog::Accepted);
    });
    w->deliveryAddressButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_add1").asString(), QStringLiteral("台中市1號"));
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
}

TEST_P(ReceiptTest, SettlementRowsOpenThePayablesSettlement)
{
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
                  QStringLiteral("A001"), 1, 10, 1);
    // A settlement row whose acct_no names the payable settlement document for this receipt.
    exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, acct_no, stock_re) "
                        "values (?, '進貨', 'R1130510001', '應付', 'F1130511001', 10)"),
         {kComp});
    auto w = openReceipt();
    EXPECT_TRUE(w->openSettlementButton()->isEnabled());
    // The request is read without opening anything. The test checks which window, program code,
    // type and number the button would open.
    const quelt::WindowRequest request = w->settlementRequest();
    EXPECT_EQ(request.name, QStringLiteral("acctlist2_1"));
    EXPECT_EQ(request.programCode, QStringLiteral("F03"));
    EXPECT_EQ(request.stockType, QStringLiteral("應付"));
    EXPECT_EQ(request.stockNo, QStringLiteral("F1130511001"));
}

TEST_P(ReceiptTest, InvoiceRefusedForTaxFreeReceipts)
{
    auto w = receipt({{"A001", "1", "10"}});
    // Saved first, because the invoice check runs only on a stored receipt.
    w->toolbar()->saveButton()->click();
    const int modals = script->modalCount();
    w->invoiceButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("稅別為免稅無法開立!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    // The modal count is unchanged, so the refusal stops before any invoice dialog opens.
    EXPECT_EQ(script->modalCount(), modals);
}

// ---------------------------------------------------------------- lines

TEST_P(ReceiptTest, UnknownNumbersGiveNewProductLines)
{
    // Z900 exists, but under another company. The lookup is by company, so Z900 counts as unknown
    // here.
    exec(QStringLiteral(
        "insert into item (comp, item_no, item_name, item_p0, item_cost) values ('別家', 'Z900', '別品', 50, 40)"));
    auto w = receipt({});
    // Both unknown numbers must produce the same default new-product line, while their typed
    // numbers are kept.
    for (const char *typed : {"N001", "Z900"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(w->addLine(QString::fromUtf8(typed)));
        qdb::Dataset &l = w->lines();
        EXPECT_EQ(l.fieldByName("item_no").asString(), QString::fromUtf8(typed));
        EXPECT_EQ(l.fieldByName("item_name").asString(), QStringLiteral("新品"));
        EXPECT_EQ(l.fieldByName("item_ps").asString(), QStringLiteral("件"));
        EXPECT_DOUBLE_EQ(line(*w, "item_p0"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), 1);
        // item_dis is the price as a percentage of the list price. Here that is 1 / 1, which is
        // 100.
        EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 100);
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "item_s"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "stock_num"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "item_cost"), 0);
        // Serial numbers are "00" plus the record number: 001 for the first line, 002 for the
        // second. This formula holds only while fewer than ten lines exist.
        EXPECT_EQ(l.fieldByName("stock_sn").asString(), QStringLiteral("00%1").arg(l.recNo()));
    }
    // Adding a line writes no item row. New products are created only by a save.
    EXPECT_EQ(count("select count(*) from item where comp = ? and item_no = 'N001'", {kComp}), 0);
    // The list price typed with one decimal is the price too.
    typeLine(*w, "item_q", QStringLiteral("3"));
    // Quantity 3 first, then the list price. For a new product the price follows the list price.
    typeLine(*w, "item_p0", QStringLiteral("12.34"));
    // The list price keeps one decimal: 12.34 becomes 12.3, and the price copies it.
    EXPECT_DOUBLE_EQ(line(*w, "item_p0"), 12.3);
    EXPECT_DOUBLE_EQ(line(*w, "item_p"), 12.3);
    // 3 × 12.3 = 36.9, and the subtotal shows 37, so item_s is rounded to a whole amount.
    EXPECT_DOUBLE_EQ(line(*w, "item_s"), 37);
    // Another product number on the line starts it afresh.
    typeLine(*w, "item_no", QStringLiteral("N002"));
    EXPECT_DOUBLE_EQ(line(*w, "item_q"), 1);
}

TEST_P(ReceiptTest, KnownProductsFromTheSuppliersLastReceiptElseFromCost)
{
    // An earlier receipt from S001 at 4 US$ (rate 30).
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_ip, item_no, item_q, "
                        "item_p, item_cash1, stock_num) values (?, '進貨', 'R1130401001', '001', 'S001', 'A001', 1, 4, "
                        "'30', 1)"),
         {kComp});
    // A002's storage area in the test store, which its line must show.
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, area) values (?, 'A002', ?, 'B-2')"),
         {kComp, kStore});
    auto w = receipt({});
    EXPECT_TRUE(w->header().fieldByName("stock_cash1").setText(QStringLiteral("7")));
    w->addLine(QStringLiteral("A001"));
    // The last price is converted through both rates: 4 × 30 / 7 ≈ 17.14. It is left unrounded.
    EXPECT_NEAR(line(*w, "item_p"), 4 * 30 / 7.0, 1e-9); // unrounded
    // The list price is restated in rate 7 as well. The expected 100/7 implies a company-currency
    // list price of 100 for A001.
    EXPECT_NEAR(line(*w, "item_p0"), 100 / 7.0, 1e-9);
    EXPECT_EQ(w->lines().fieldByName("item_name").asString(), QStringLiteral("螺絲"));
    // item_dis = price / list price × 100 = (120/7) / (100/7) × 100 = 120.
    EXPECT_DOUBLE_EQ(line(*w, "item_dis"), 120);
    w->addLine(QStringLiteral("A002"));
    // A002 has no earlier receipt from S001, so its price falls back to its cost divided by the
    // rate.
    EXPECT_NEAR(line(*w, "item_p"), 20 / 7.0, 1e-9); // its cost / the rate
    EXPECT_EQ(w->lines().fieldByName("stock_area").asString(), QStringLiteral("B-2"));
    EXPECT_EQ(w->lines().fieldByName("item_ps").asString(), QStringLiteral("個"));
}

TEST_P(ReceiptTest, EnterRecomputesOnlyInQuantityPriceAndDiscount)
{
    auto w = receipt({{"A001", "1", "10"}});
    // The total starts at 1 × 10 = 10, so each case shows whether Enter recomputed it.
    w->recomputeTotals();
    qui::DBGrid *grid = w->lineGrid();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    struct Case {
        const char *column;
        const char *quantity;
        double total;
    } cases[] = {{"item_part", "2", 10}, {"item_q", "3", 30},   {"item_name", "4", 30},
                 {"item_p", "5", 50},    {"item_dis", "6", 60}, {"item_ps", "7", 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        w->lines().first();
        typeLine(*w, "item_q", QString::fromUtf8(c.quantity));
        const int at = columnOf(*w, c.column);
        grid->setSelectedColumn(at);
        // Enter is consumed by the grid, moves one column right, and never appends a line, even in
        // the last checked column.
        EXPECT_TRUE(grid->onKeyPress(&enter));
        EXPECT_DOUBLE_EQ(w->header().fieldByName("stock_total").asDouble(), c.total);
        EXPECT_EQ(grid->selectedColumn(), at + 1);
        EXPECT_EQ(w->lines().recordCount(), 1); // no new line
    }
}

// Typed as a user does: the receipt's line totalled by Enter in its
// quantity; below it (Down) a line of a product the company lacks, 20 of
// it, then 訂價 200 with Enter: the line shows 單價 200 and 小計 4000, and
// 未稅, 總計 and 未付 show the lines' sum at once, before 存檔.
TEST_P(ReceiptTest, ATypedListPriceWithEnterTotalsTheReceipt)
{
    auto w = receipt({{"A001", "2", "10"}});
    // Typing goes through the focused grid as a user's keys would, not through the dataset.
    qui::DBGrid *grid = qtest::focusGridOf(*w, w->lineGrid());
    // Grid cells and edits show thousands separators, so commas are stripped before parsing:
    // "4,030" reads as 4030.
    const auto number = [](QString text) { return text.remove(QLatin1Char(',')).toDouble(); };
    const auto cell = [&](int row, const char *field) {
        return number(grid->model()->index(row, qtest::gridColumnOf(grid, field)).data().toString());
    };
    const auto expectTotals = [&](double sum) {
        // The untaxed, total and open-amount edits are found by object name. All three must show
        // the same sum.
        for (const char *edit : {"netEdit", "totalEdit", "openAmountEdit"})
            EXPECT_DOUBLE_EQ(number(w->findChild<QLineEdit *>(QString::fromLatin1(edit))->text()), sum) << edit;
    };
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "item_q", QStringLiteral("3")));
    // Enter in the quantity of 3 at 10 updates the totals at once, before any save.
    expectTotals(30);

    // Down on the last line appends a new one. The record count proves the append.
    qtest::pressKey(Qt::Key_Down);
    ASSERT_EQ(w->lines().recordCount(), 2);
    ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "item_no", QStringLiteral("N001")));
    EXPECT_EQ(w->lines().fieldByName("item_name").asString(), QStringLiteral("新品"));
    EXPECT_DOUBLE_EQ(cell(1, "item_p0"), 1);
    ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "item_q", QStringLiteral("20")));
    // N001 defaults to a price of 1, so 30 + 20 × 1 = 50.
    expectTotals(50);
    ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "item_p0", QStringLiteral("200")));
    EXPECT_DOUBLE_EQ(cell(1, "item_p"), 200);
    EXPECT_DOUBLE_EQ(cell(1, "item_s"), 4000);
    // The list price of 200 becomes the price, giving 20 × 200 = 4000 on the line and 30 + 4000 =
    // 4030 on the receipt.
    expectTotals(4030);
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    // Nothing was saved. All of the above is the window's own recomputation.
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
}

TEST_P(ReceiptTest, DownArrowDropsTheLineEdit)
{
    auto w = receipt({{"A001", "2", "10"}});
    w->lines().first();
    w->lines().edit();
    w->lines().fieldByName("item_memo").setText(QStringLiteral("丟掉"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down is not consumed by the grid. It cancels the pending line edit, so the memo typed into
    // the dataset is lost.
    EXPECT_FALSE(w->lineGrid()->onKeyPress(&down));
    EXPECT_FALSE(w->lines().isEditing());
    EXPECT_EQ(w->lines().fieldByName("item_memo").asString(), QString());
    w->lines().append();
    // An appended blank line is dropped by Down, leaving the single real line.
    w->lineGrid()->onKeyPress(&down);
    EXPECT_EQ(w->lines().recordCount(), 1);
}

TEST_P(ReceiptTest, RemovingALineWithSerialsIsRefused)
{
    auto w = receipt({{"A001", "2", "10"}, {"A002", "1", "5"}});
    w->toolbar()->saveButton()->click();
    // A serial is stored for A001 after the save, which makes its line undeletable.
    exec(QStringLiteral("insert into stock_itemsn (comp, stock_type, stock_no, item_no, item_sn) "
                        "values (?, '進貨', ?, 'A001', 'SN1')"),
         {kComp, number(*w)});
    w->lines().first();
    w->removeLineButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("序號資料不為空無法刪除!"));
    // The refused removal leaves the line and its quantity as they were.
    EXPECT_DOUBLE_EQ(line(*w, "item_q"), 2);
    // The second line, A002, has no serial, so its removal goes through and is saved.
    w->lines().last();
    w->removeLineButton()->click();
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(column("select item_no from stock_item"), QStringList{QStringLiteral("A001")});
}

TEST_P(ReceiptTest, PartsAreNumbered)
{
    auto w = receipt({{"A001", "1", "10"}});
    w->toolbar()->saveButton()->click();
    w->componentsButton()->click();
    // The components panel toggles, and the button's caption changes to the closing text while the
    // panel is open.
    EXPECT_EQ(w->componentsButton()->text(), QStringLiteral("關閉組合"));
    qdb::Dataset &c = w->components();
    for (int i = 1; i <= 10; ++i) {
        c.append();
        // Part numbers K01 through K10 are zero-padded, so ordering by item_ano matches insertion
        // order.
        c.fieldByName("item_ano").setValue(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')));
        c.fieldByName("item_q").setValue(1);
        c.post();
    }
    // A posted part with no part number is dropped on save. It gets no serial and does not count.
    c.append(); // an empty part is dropped
    c.post();
    w->saveComponentsButton()->click();
    // Serials are two digits, counted from 01 up to 10 for ten parts.
    const QStringList sn = column("select sn from stock_itembom order by item_ano");
    ASSERT_EQ(sn.size(), 10);
    EXPECT_EQ(sn.first(), QStringLiteral("01"));
    EXPECT_EQ(sn.last(), QStringLiteral("10"));
}

// ---------------------------------------------------------------- save

TEST_P(ReceiptTest, SaveRefusesWithoutSupplierOrWarehouse)
{
    struct Case {
        const char *supplier, *store, *message;
    } cases[] = {{"", "總倉", "客戶編號不可以為空!"}, {"S001", "", "倉庫不可以為空!"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        auto w = openReceipt();
        // An empty supplier string leaves stock_ip untyped rather than typing an empty code.
        if (*c.supplier)
            w->header().fieldByName("stock_ip").setText(QString::fromUtf8(c.supplier));
        w->header().fieldByName("stock_store").setValue(QString::fromUtf8(c.store));
        w->addLine(QStringLiteral("N001"));
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(script->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(count("select count(*) from stock_m"), 0);
        // The new product N001 is not created either, so the refusal comes before the product
        // writes.
        EXPECT_EQ(count("select count(*) from item where item_no = 'N001'"), 0);
    }
}

TEST_P(ReceiptTest, NewProductsAreAddedOnceWithTheirColumns)
{
    // Cost rule "2" is the one under which MovingAverageSaveResaveAndDelete averages costs.
    main_cost_method = QStringLiteral("2");
    // No price is given, so the list price typed next sets the price, and a later typed price of
    // 20 overrides it.
    auto w = receipt({{"N001", "4", ""}});
    typeLine(*w, "item_p0", QStringLiteral("25"));
    // Name and unit are edited directly on the dataset and posted. The save copies these line
    // values into the new item row.
    w->lines().edit();
    w->lines().fieldByName("item_name").setText(QStringLiteral("新螺栓"));
    w->lines().fieldByName("item_ps").setText(QStringLiteral("支"));
    w->lines().post();
    typeLine(*w, "item_p", QStringLiteral("20"));
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->mode(), Receipt::Mode::Save) << script->lastText().toStdString();
    const auto rows =
        db().rows(QStringLiteral("select item_name, item_ps, item_p0, item_p1, item_p2, item_p3, item_p4, "
                                 "item_pt, item_cost, item_pts, item_open, item_cat, item_p5 from item "
                                 "where comp = ? and item_no = 'N001'"),
                  {kComp});
    ASSERT_EQ(rows.size(), 1u);
    const QVariantList &r = rows.front();
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("新螺栓"));
    EXPECT_EQ(r.value(1).toString(), QStringLiteral("支"));
    // item_p0 through item_pt (result columns 2 to 7) all take the line's list price of 25.
    for (int i = 2; i <= 7; ++i)
        EXPECT_DOUBLE_EQ(r.value(i).toDouble(), 25) << i;
    // With no earlier stock of N001, the cost is this receipt's price of 20.
    EXPECT_DOUBLE_EQ(r.value(8).toDouble(), 20); // the cost rule: no earlier stock
    EXPECT_EQ(r.value(9).toString(), QStringLiteral("N"));
    EXPECT_EQ(r.value(10).toString(), QStringLiteral("Y"));
    EXPECT_EQ(r.value(11).toString(), QString());
    EXPECT_TRUE(r.value(12).isNull());
    // Saved again with another list price: no second product, no price changed.
    typeLine(*w, "item_p0", QStringLiteral("30"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count("select count(*) from item where item_no = 'N001'"), 1);
    EXPECT_DOUBLE_EQ(scalar("select item_p0 from item where item_no = 'N001'").toDouble(), 25);
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '進貨'"), 1);
}

TEST_P(ReceiptTest, NewProductsPricedInTheCompanysCurrencyAndNoneForLinesTakenBack)
{
    auto w = receipt({});
    // The receipt is priced in a currency at rate 30. The new item must be stored in company
    // currency.
    EXPECT_TRUE(w->header().fieldByName("stock_cash1").setText(QStringLiteral("30")));
    w->addLine(QStringLiteral("N001"));
    typeLine(*w, "item_p0", QStringLiteral("2"));
    w->addLine(QStringLiteral("N002"));
    // removeLineButton acts on the current line, here N002 just added. No product may be created
    // for it.
    w->removeLineButton()->click(); // taken back before the save
    // A quantity below 0 is refused.
    w->lines().first();
    // Refused by typeLine. The quantity keeps its earlier value of 1 for the save.
    EXPECT_FALSE(typeLine(*w, "item_q", QStringLiteral("-1")));
    EXPECT_EQ(script->lastText(), QStringLiteral("數量不可以小於0!"));
    w->toolbar()->saveButton()->click();
    // List price 2 × rate 30 = 60 in company currency. The cost is converted the same way.
    EXPECT_DOUBLE_EQ(scalar("select item_p0 from item where item_no = 'N001'").toDouble(), 60);
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("N001")), 60);
    EXPECT_EQ(count("select count(*) from item where item_no = 'N002'"), 0);
    EXPECT_EQ(column("select item_no from stock_item"), QStringList{QStringLiteral("N001")});
}

TEST_P(ReceiptTest, MergingEqualLinesSavesTheHeaderTotals)
{
    // Two lines of A001 at 10 and one at 11. Only lines with an equal price merge.
    auto w = receipt({{"A001", "2", "10"}, {"A001", "3", "10"}, {"A001", "1", "11"}});
    w->toolbar()->saveButton()->click();
    ASSERT_TRUE(w->mergeButton()->isEnabled());
    w->mergeButton()->click();
    const auto rows = db().rows(QStringLiteral("select stock_sn, item_q, item_p from stock_item order by stock_sn"));
    ASSERT_EQ(rows.size(), 2u);
    // 2 + 3 at 10 merge into one line of 5. The line at 11 stays separate.
    EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[1].value(2).toDouble(), 11);
    // The remaining line is renumbered 002 rather than keeping its old 003.
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("002"));
    // The header total is saved with the merge: 5 × 10 + 1 × 11 = 61.
    EXPECT_DOUBLE_EQ(scalar("select stock_total from stock_m").toDouble(), 61);
}

TEST_P(ReceiptTest, MovingAverageSaveResaveAndDelete)
{
    main_cost_method = QStringLiteral("2");
    // The earlier stock is 10 units at 100, and the product's cost is aligned to 100.
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 10, 100, 1);
    exec(QStringLiteral("update item set item_cost = 100 where item_no = 'A001'"));
    auto w = receipt({{"A001", "10", "130"}});
    w->toolbar()->saveButton()->click();
    // Moving average: (10 × 100 + 10 × 130) / 20 = 115.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 115);
    w->lines().first();
    typeLine(*w, "item_memo", QStringLiteral("再存"));
    w->toolbar()->saveButton()->click();
    // Resaving an unchanged quantity must not count the 10 units again. The cost stays 115.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 115);
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // Deleting the receipt reverses its effect and returns the cost to 100. Only the earlier
    // receipt remains.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 100);
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '進貨'"), 1);
}

TEST_P(ReceiptTest, LastPriceRuleWithAProductOnTwoLines)
{
    // Cost rule "1": the cost becomes the last price.
    main_cost_method = QStringLiteral("1");
    auto w = receipt({{"A001", "1", "12"}, {"A001", "2", "14"}});
    w->toolbar()->saveButton()->click();
    // With A001 on two lines, the later line's price of 14 wins over 12.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 14);
    w->lines().first();
    typeLine(*w, "item_memo", QStringLiteral("再存"));
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 14);
    // Resaving keeps both lines with their serials 001 and 002, and the cost stays 14.
    EXPECT_EQ(column("select stock_sn from stock_item order by stock_sn"),
              (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
}

TEST_P(ReceiptTest, PaymentsRoundingToZeroAreDropped)
{
    auto w = receipt({{"A001", "10", "10"}});
    w->toolbar()->saveButton()->click();
    // Three payments: 50, 0.4 and 30. The middle one rounds to 0.
    for (const char *amount : {"50", "0.4", "30"}) {
        w->addPaymentButton()->setEnabled(true);
        w->addPayment();
        w->payments().fieldByName("stock_re").setText(QString::fromUtf8(amount));
        w->payments().post();
    }
    w->toolbar()->saveButton()->click();
    // The payment that rounds to 0 is not stored. The two that remain carry sn 02 and 03.
    EXPECT_EQ(column("select stock_re from acct_stock order by sn"),
              (QStringList{QStringLiteral("50"), QStringLiteral("30")}));
    EXPECT_EQ(column("select sn from acct_stock order by sn"),
              (QStringList{QStringLiteral("02"), QStringLiteral("03")}));
    // Unpaid = 10 × 10 − (50 + 30) = 20. The paid total of 80 is stored beside it.
    EXPECT_DOUBLE_EQ(scalar("select stock_ar from stock_m").toDouble(), 20);
    EXPECT_DOUBLE_EQ(scalar("select stock_re1 from stock_m").toDouble(), 80);
}

TEST_P(ReceiptTest, AFailedSaveWritesNothing)
{
    auto w = receipt({{"N001", "2", "5"}, {"A001", "1", "12"}});
    // The afterWrite hook forces a refusal after the writes. Everything written must roll back,
    // including the new product and any cost change.
    w->session().afterWrite = [] { return quelt::Result::refused(QStringLiteral("forced failure")); };
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("forced failure"));
    EXPECT_EQ(count("select count(*) from item where item_no = 'N001'"), 0);
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(count("select count(*) from stock_item"), 0);
    // A001's cost stays at its earlier value of 10, and the window stays in Add mode so the user
    // can retry.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 10);
    EXPECT_EQ(w->mode(), Receipt::Mode::Add);
    // With the hook cleared, the same unchanged window saves in full: both lines and the new
    // product.
    w->session().afterWrite = nullptr;
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count("select count(*) from item where item_no = 'N001'"), 1);
    EXPECT_EQ(count("select count(*) from stock_item"), 2);
}

// ---------------------------------------------------------------- delete

TEST_P(ReceiptTest, DeleteRefusesAndAsks)
{
    auto w = receipt({{"A001", "1", "10"}});
    w->toolbar()->saveButton()->click();
    const QString no = number(*w);
    // A settlement row for the saved receipt blocks the delete.
    exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, acct_type, acct_no, stock_re) "
                        "values (?, '進貨', ?, '應付', 'F1', 10)"),
         {kComp, no});
    // reload re-reads the receipt so the window sees the row inserted behind it.
    w->reload();
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已有收款記錄不可刪除!"));
    exec(QStringLiteral("delete from acct_stock"));
    w->reload();

    // Answers are queued in the order the questions come. "No" to the plain confirmation keeps
    // everything.
    script->answer(QMessageBox::No);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count("select count(*) from stock_m"), 1);

    exec(QStringLiteral("update stock_m set finc_no = 'V1'"));
    w->reload();
    // Once finc_no is set, the delete asks two questions. "Yes" to the first and "No" to the
    // second, a warning, still deletes nothing.
    script->answer(QMessageBox::Yes);
    script->answer(QMessageBox::No);
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("已經拋轉傳票確定刪除嗎?"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Warning);
    EXPECT_EQ(count("select count(*) from stock_item"), 1);

    // Spec rows for the receipt must be removed along with it.
    exec(QStringLiteral("insert into stock_itemspec (comp, stock_type, stock_no, item_no, sn, item_spec) "
                        "values (?, '進貨', ?, 'A001', '01', '說明')"),
         {kComp, no});
    script->answer(QMessageBox::Yes);
    script->answer(QMessageBox::Yes);
    // Two "Yes" answers delete the header, its lines and its spec rows. The window returns to a
    // new receipt.
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(count("select count(*) from stock_item"), 0);
    EXPECT_EQ(count("select count(*) from stock_itemspec"), 0);
    EXPECT_EQ(w->mode(), Receipt::Mode::Add);
}

// Every TEST_P of the fixture is run once for each engine parameter the macro supplies.
QUELT_INSTANTIATE_ENGINES(ReceiptTest);
