// The invoice dialog ("inv_rep"): a new invoice's amounts, its number from
// the rolls of the document's period, save and delete with the roll entry
// and the document header, the typed quantity, the cash-register print's
// capital digits, and two dialogs on one period.

#include <QSettings>

#include "common/globals.h"
#include "documents/tradedocumentwindow.h"
#include "invoicefixture.h"
#include "invoices/invoicedialog.h"
#include "invoices/invoicerollsdialog.h"
#include "platform/report/preview.h"
#include "platform/sys/settings.h"
#include "shell/windowregistry.h"
#include "support/dialogscript.h"
#include "support/typing.h"

// Fixture helpers over InvoiceTest that read the sale document's header row and the dialog's
// invoice record.
class InvoiceDialogTest : public InvoiceTest {
protected:
    // The column name is spliced into the SQL text while company, kind and number are bound; the
    // number defaults to S001, the document most tests store.
    QString header(const char *column, const QString &number = QStringLiteral("S001"))
    {
        return scalar(QStringLiteral("select %1 from stock_m where comp = ? and stock_type = ? and stock_no = ?")
                          .arg(QLatin1String(column)),
                      {kComp, kSale, number})
            .toString();
    }
    // Reads a field of the dialog's invoice record as a number.
    double invoiceValue(InvoiceDialog &d, const char *field)
    {
        return d.invoice().fieldByName(QLatin1String(field)).asDouble();
    }
    // Reads a field of the dialog's invoice record as text.
    QString invoiceText(InvoiceDialog &d, const char *field)
    {
        return d.invoice().fieldByName(QLatin1String(field)).asString();
    }
    /// Types a text into an edit as the user would and leaves it.
    bool type(qui::DBEdit *edit, const QString &text)
    {
        edit->setText(text);
        // The signal is raised by hand after setText so the edit's typed-text handling runs;
        // commit's result tells whether the text was accepted, which the quantity test checks.
        edit->textEdited(text);
        return edit->commit();
    }
};

// The registry builds the dialog by its name with no arguments, so the document comes from the
// main_stock_type and main_stock_no globals set below.
TEST_P(InvoiceDialogTest, RegisteredUnderItsNameAndMadeFromTheHandOver)
{
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("inv_rep")));
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    main_stock_type = kSale;
    main_stock_no = QStringLiteral("S001");
    std::unique_ptr<QWidget> w(quelt::WindowRegistry::instance().create(QStringLiteral("inv_rep"), nullptr));
    auto *d = dynamic_cast<InvoiceDialog *>(w.get());
    ASSERT_NE(d, nullptr);
    // The first free number of the roll for 113/05 is already proposed when the dialog is built.
    EXPECT_EQ(d->invoice().fieldByName(QStringLiteral("inv_no")).asString(), QStringLiteral("XY00000001"));
}

TEST_P(InvoiceDialogTest, NewInvoiceAmountsFromTheDocumentTotal)
{
    struct Case {
        // total and sum are the document's; the inv fields and price are what the new invoice
        // should show.
        double total, sum;
        double invTotal, invSum, invTax, price;
    } cases[] = {
        {105, 100, 105, 100, 5, 100},       {100, 95.24, 100, 95, 5, 95},
        {1050, 1000, 1050, 1000, 50, 1000}, {10.5, 10, 11, 10, 1, 10}, // the total on a half rounds up
        {52.5, 50, 53, 50, 3, 50},
    };
    // A single roll number serves all five documents, because a dialog takes nothing from the
    // rolls until it saves.
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // Documents are numbered S001 to S005, three digits zero-filled.
        const QString number = QStringLiteral("S%1").arg(++n, 3, 10, QLatin1Char('0'));
        storeDocument(kSale, number, QStringLiteral("2024/05/17"), c.sum, c.total);
        InvoiceDialog d(kSale, number);
        EXPECT_TRUE(d.isNewInvoice());
        // The tax is the rounded total less the rounded net: 100 and 95.24 give 100, 95 and 5;
        // 10.5 and 10 give 11, 10 and 1.
        EXPECT_EQ(invoiceValue(d, "inv_total"), c.invTotal);
        EXPECT_EQ(invoiceValue(d, "inv_sum"), c.invSum);
        EXPECT_EQ(invoiceValue(d, "inv_text"), c.invTax);
        // With a quantity of 1 the unit price equals the rounded net.
        EXPECT_EQ(invoiceValue(d, "stock_p"), c.price);
        EXPECT_EQ(invoiceValue(d, "stock_num"), 1);
        EXPECT_EQ(invoiceText(d, "inv_type"), QStringLiteral("三聯式"));
        EXPECT_EQ(invoiceText(d, "inv_title"), QStringLiteral("甲公司抬頭"));
        EXPECT_EQ(invoiceText(d, "inv_invno"), QStringLiteral("12345678"));
        EXPECT_EQ(invoiceText(d, "stock_item"), QStringLiteral("商品一"));
        EXPECT_EQ(invoiceText(d, "inv_mon"), QStringLiteral("05"));
        EXPECT_EQ(invoiceText(d, "inv_date"), QStringLiteral("2024/05/17"));
        // A new invoice keeps its number editable and its kind selectable; both lock once saved.
        EXPECT_FALSE(d.numberEdit()->isReadOnly());
        EXPECT_TRUE(d.kindBox()->isEnabled());
    }
    // Nothing is taken from the rolls before the save.
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("未使用"));
}

// Without an invoice title or delivery address the invoice takes the
// party's name and address; a title typed here becomes the document's.
TEST_P(InvoiceDialogTest, BuyerFromThePartyAndTheTypedTitleKept)
{
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    // Title and delivery address are cleared so the dialog must fall back to the party; the
    // party's own address is set to a known value.
    document(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105)
        .set(QStringLiteral("stock_title"), QString())
        .set(QStringLiteral("stock_add1"), QString())
        .set(QStringLiteral("stock_add"), QStringLiteral("台中市公益路"))
        .store(db(), kComp);
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    EXPECT_EQ(invoiceText(d, "inv_title"), QStringLiteral("甲公司"));
    EXPECT_EQ(invoiceText(d, "inv_add"), QStringLiteral("台中市公益路"));
    d.invoice().fieldByName(QStringLiteral("inv_title")).setAsString(QStringLiteral("甲股份有限公司"));
    // The save writes the typed title back into stock_m's stock_title.
    ASSERT_TRUE(d.save());
    EXPECT_EQ(scalar(QStringLiteral("select stock_title from stock_m where comp = ? and stock_no = 'S001'"), {kComp})
                  .toString(),
              QStringLiteral("甲股份有限公司"));
}

TEST_P(InvoiceDialogTest, YearAndPeriodFromTheDocumentDateAndTheInvoiceDate)
{
    // April 2008 is roll year 97 and period 03; the three-part roll waits there and a two-part
    // roll in period 11.
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2008/04/15"), 100, 105);
    storeRoll({QStringLiteral("AA00000003")}, QStringLiteral("97"), QStringLiteral("03"));
    storeRoll({QStringLiteral("BB00000011")}, QStringLiteral("97"), QStringLiteral("11"), QStringLiteral("二聯式"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    EXPECT_EQ(d.rollYear(), QStringLiteral("97"));
    EXPECT_EQ(d.rollPeriod(), QStringLiteral("03"));
    EXPECT_EQ(invoiceText(d, "inv_no"), QStringLiteral("AA00000003"));
    // A kind change looks in the period of the invoice date.
    d.invoice().fieldByName(QStringLiteral("inv_date")).setAsString(QStringLiteral("2008/12/01"));
    d.invoice().fieldByName(QStringLiteral("inv_type")).setAsString(QStringLiteral("二聯式"));
    EXPECT_EQ(d.rollPeriod(), QStringLiteral("11"));
    EXPECT_EQ(invoiceText(d, "inv_no"), QStringLiteral("BB00000011"));
    // No number of that kind there: the number is emptied.
    d.invoice().fieldByName(QStringLiteral("inv_type")).setAsString(QStringLiteral("三聯式"));
    EXPECT_EQ(invoiceText(d, "inv_no"), QString());
}

TEST_P(InvoiceDialogTest, NoFreeNumberAndNoNumberAtSave)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    // Building the dialog without any roll gives exactly one warning.
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("此月份無可用發票，請先設定發票!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Warning);
    EXPECT_TRUE(invoiceText(d, "inv_no").isEmpty());
    // Save without a number is refused with a warning, and neither inv_m nor the header is
    // written.
    d.saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請填入發票號碼!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m")), 0);
    EXPECT_TRUE(header("stock_ivno").isEmpty());
    // The print saves first and stops with it.
    const int modals = script->modalCount();
    d.printThreePart();
    EXPECT_EQ(script->modalCount(), modals);
}

TEST_P(InvoiceDialogTest, SaveAndDeleteKeepRollEntryAndDocumentInStep)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    // Two numbers, so the test can show the second is never taken.
    storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
              QStringLiteral("05"));
    // The same number in the other kind and in another company.
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"), QStringLiteral("二聯式"));
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"), QStringLiteral("三聯式"),
              QStringLiteral("他公司"));
    exec(QStringLiteral("update inv_set set inv_memo = 'S001', stock_type = '銷貨', inv_date = '2024/05/01' "
                        "where comp = '他公司' or inv_type = '二聯式'"));
    {
        InvoiceDialog d(kSale, QStringLiteral("S001"));
        // A changed invoice date is copied at save into both the roll entry and the document
        // header.
        d.invoice().fieldByName(QStringLiteral("inv_date")).setAsString(QStringLiteral("2024/05/18"));
        ASSERT_TRUE(d.save());
        EXPECT_FALSE(d.isNewInvoice());
        // After the save the number and kind are locked.
        EXPECT_TRUE(d.numberEdit()->isReadOnly());
        EXPECT_FALSE(d.kindBox()->isEnabled());
    }
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("S001"));
    EXPECT_EQ(scalar(QStringLiteral("select stock_type from inv_set where comp = ? and inv_type = '三聯式' "
                                    "and inv_no = 'XY00000001'"),
                     {kComp})
                  .toString(),
              kSale);
    EXPECT_EQ(scalar(QStringLiteral("select inv_date from inv_set where comp = ? and inv_type = '三聯式' "
                                    "and inv_no = 'XY00000001'"),
                     {kComp})
                  .toString(),
              QStringLiteral("2024/05/18"));
    EXPECT_EQ(header("stock_ivno"), QStringLiteral("XY00000001"));
    EXPECT_EQ(header("stock_invdate"), QStringLiteral("2024/05/18"));
    // stock_invname receives the buyer's tax number from the invoice.
    EXPECT_EQ(header("stock_invname"), QStringLiteral("12345678"));
    EXPECT_EQ(header("stock_invtype1"), QStringLiteral("三聯式"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m where comp = ? and inv_stocktype = ? and stock_no = ? "
                                   "and inv_total = 105 and inv_sum = 100 and inv_text = 5"),
                    {kComp, kSale, QStringLiteral("S001")}),
              1);

    // Opened again: the invoice is kept, read-only, nothing taken.
    InvoiceDialog again(kSale, QStringLiteral("S001"));
    EXPECT_FALSE(again.isNewInvoice());
    EXPECT_TRUE(again.numberEdit()->isReadOnly());
    EXPECT_EQ(rollState(QStringLiteral("XY00000002")), QStringLiteral("未使用"));
    script->clear();
    // Delete asks nothing and closes the dialog as accepted.
    again.deleteButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString(); // no question
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("未使用"));
    // The released entry's stock_type becomes a single space, not an empty string.
    EXPECT_EQ(scalar(QStringLiteral("select stock_type from inv_set where comp = ? and inv_type = '三聯式' "
                                    "and inv_no = 'XY00000001'"),
                     {kComp})
                  .toString(),
              QStringLiteral(" "));
    // Only the entry of the invoice's own company, kind and number.
    EXPECT_EQ(rollState(QStringLiteral("XY00000001"), QStringLiteral("二聯式")), QStringLiteral("S001"));
    EXPECT_EQ(scalar(QStringLiteral("select inv_memo from inv_set where comp = '他公司'")).toString(),
              QStringLiteral("S001"));
    EXPECT_TRUE(header("stock_ivno").isEmpty());
    EXPECT_TRUE(header("stock_invdate").isEmpty());
    EXPECT_TRUE(header("stock_invtype1").isEmpty());
    // The buyer's tax number stays on the header while the number, date and kind are cleared.
    EXPECT_EQ(header("stock_invname"), QStringLiteral("12345678"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m")), 0);
}

// A stale marking for the same document is released at save when another number is taken.
TEST_P(InvoiceDialogTest, AMarkingReplacedByAnotherNumberIsReleased)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002"), QStringLiteral("XY00000003")},
              QStringLiteral("113"), QStringLiteral("05"));
    // XY00000003 still marked for this document from an earlier invoice.
    exec(QStringLiteral("update inv_set set inv_memo = 'S001', stock_type = '銷貨' where inv_no = 'XY00000003'"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    // The lowest free number is proposed even though XY00000003 is already marked for S001.
    ASSERT_EQ(invoiceText(d, "inv_no"), QStringLiteral("XY00000001"));
    ASSERT_TRUE(d.save());
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("S001"));
    EXPECT_EQ(rollState(QStringLiteral("XY00000003")), QStringLiteral("未使用"));
    EXPECT_EQ(rollState(QStringLiteral("XY00000002")), QStringLiteral("未使用"));
}

TEST_P(InvoiceDialogTest, AnIssuedInvoiceKeepsItsNumberWhenItsEntryWasVoided)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
              QStringLiteral("05"));
    {
        InvoiceDialog d(kSale, QStringLiteral("S001"));
        ASSERT_TRUE(d.save());
    }
    // The roll entry is marked void after the invoice was issued.
    exec(QStringLiteral("update inv_set set inv_memo = '作廢' where inv_no = 'XY00000001'"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    // The record is put into edit mode before a field is changed.
    d.invoice().edit();
    d.invoice().fieldByName(QStringLiteral("inv_title")).setAsString(QStringLiteral("新抬頭"));
    // Saving again keeps the invoice's number, leaves the void marking, takes no other number and
    // updates the title in inv_m.
    ASSERT_TRUE(d.save());
    EXPECT_EQ(invoiceText(d, "inv_no"), QStringLiteral("XY00000001"));
    EXPECT_EQ(header("stock_ivno"), QStringLiteral("XY00000001"));
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("作廢"));
    EXPECT_EQ(rollState(QStringLiteral("XY00000002")), QStringLiteral("未使用"));
    EXPECT_EQ(scalar(QStringLiteral("select inv_title from inv_m")).toString(), QStringLiteral("新抬頭"));
}

TEST_P(InvoiceDialogTest, ADocumentDeletedMeanwhileGetsNoInvoice)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    // The document vanishes between opening and saving.
    exec(QStringLiteral("delete from stock_m"));
    script->clear();
    // The save finds no document, warns, writes nothing, leaves the roll alone and keeps the
    // dialog new.
    EXPECT_FALSE(d.save());
    EXPECT_EQ(lastText(), QStringLiteral("單據不存在!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m")), 0);
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("未使用"));
    EXPECT_TRUE(d.isNewInvoice());
}

TEST_P(InvoiceDialogTest, ANumberTypedByHandOutsideTheRollsLeavesThemAlone)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    // A number absent from the rolls is saved to the header without marking any roll entry.
    d.invoice().fieldByName(QStringLiteral("inv_no")).setAsString(QStringLiteral("ZZ99990000"));
    ASSERT_TRUE(d.save());
    EXPECT_EQ(header("stock_ivno"), QStringLiteral("ZZ99990000"));
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("未使用"));
}

TEST_P(InvoiceDialogTest, TwoDialogsOnOnePeriodNeverSaveTheSameNumber)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeDocument(kSale, QStringLiteral("S002"), QStringLiteral("2024/05/18"), 200, 210);
    // June 1 is still period 05, so all three dialogs draw from the same two-number roll.
    storeDocument(kSale, QStringLiteral("S003"), QStringLiteral("2024/06/01"), 300, 315);
    storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
              QStringLiteral("05"));
    InvoiceDialog first(kSale, QStringLiteral("S001"));
    InvoiceDialog second(kSale, QStringLiteral("S002"));
    InvoiceDialog third(kSale, QStringLiteral("S003"));
    // Nothing is reserved before a save, so each dialog proposes the same first number.
    EXPECT_EQ(invoiceText(first, "inv_no"), QStringLiteral("XY00000001"));
    EXPECT_EQ(invoiceText(second, "inv_no"), QStringLiteral("XY00000001"));
    EXPECT_EQ(invoiceText(third, "inv_no"), QStringLiteral("XY00000001"));
    ASSERT_TRUE(first.save());
    script->clear();
    // The second save finds XY00000001 taken, moves on to XY00000002 and tells so with a warning.
    ASSERT_TRUE(second.save());
    EXPECT_EQ(invoiceText(second, "inv_no"), QStringLiteral("XY00000002"));
    EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
    EXPECT_EQ(header("stock_ivno", QStringLiteral("S002")), QStringLiteral("XY00000002"));
    // None left: the third is refused and nothing is written for it.
    script->clear();
    // Both numbers are taken, so the third save is refused without writing inv_m, the header or
    // the rolls.
    EXPECT_FALSE(third.save());
    EXPECT_EQ(lastText(), QStringLiteral("此月份無可用發票，請先設定發票!"));
    EXPECT_TRUE(header("stock_ivno", QStringLiteral("S003")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m")), 2);
    EXPECT_EQ(column(QStringLiteral("select inv_memo from inv_set order by inv_no")),
              (QStringList{QStringLiteral("S001"), QStringLiteral("S002")}));
}

TEST_P(InvoiceDialogTest, TypedQuantitySetsUnitPriceAndNetButLeavesTheTax)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    struct Case {
        const char *typed;
        // Each case types into the same dialog, one after another.
        double quantity, price, net, total;
    } cases[] = {
        {"3", 3, 33, 99, 104},                           // 100 / 3 = 33.3; tax 5 unchanged
        {"+", 1, 100, 100, 105}, {"6", 6, 17, 102, 107}, // 16.67 rounds to 17
        {"0", 1, 100, 100, 105}, {"*", 1, 100, 100, 105}, {"0.0", 1, 100, 100, 105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(type(d.quantityEdit(), QString::fromUtf8(c.typed)));
        EXPECT_EQ(invoiceValue(d, "stock_num"), c.quantity);
        EXPECT_EQ(invoiceValue(d, "stock_p"), c.price);
        EXPECT_EQ(invoiceValue(d, "inv_sum"), c.net);
        EXPECT_EQ(invoiceValue(d, "inv_text"), 5);
        EXPECT_EQ(invoiceValue(d, "inv_total"), c.total);
    }
    // An empty text changes nothing; a text that is no number is told.
    type(d.quantityEdit(), QStringLiteral("4"));
    script->clear();
    EXPECT_FALSE(type(d.quantityEdit(), QString()));
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(invoiceValue(d, "stock_num"), 4);
    // Text that is no number is refused with a data-error message, while an empty text is refused
    // silently.
    EXPECT_FALSE(type(d.quantityEdit(), QStringLiteral("abc")));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(invoiceValue(d, "stock_num"), 4);
}

TEST_P(InvoiceDialogTest, CashRegisterDigitsAreNewOnEveryPrint)
{
    // A total of 1,000,000 fills the seventh place with one and the lower places with zero.
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 952381, 1000000);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    int pages = 0;
    // The preview counts its pages and is rejected so the test goes on.
    script->onModal([&](QDialog &dialog) {
        if (auto *preview = dynamic_cast<qrep::PreviewWindow *>(&dialog))
            pages = preview->pageCount();
        return int(QDialog::Rejected);
    });
    d.printCashRegister();
    EXPECT_GE(pages, 1);
    EXPECT_EQ(d.reportVariable(QStringLiteral("m7")).toString(), QStringLiteral("壹"));
    EXPECT_EQ(d.reportVariable(QStringLiteral("m1")).toString(), QStringLiteral("零"));
    // d1 to d3 are the roll year, month and day of 2024/05/17.
    EXPECT_EQ(d.reportVariable(QStringLiteral("d1")).toString(), QStringLiteral("113"));
    EXPECT_EQ(d.reportVariable(QStringLiteral("d2")).toString(), QStringLiteral("05"));
    EXPECT_EQ(d.reportVariable(QStringLiteral("d3")).toString(), QStringLiteral("17"));
    EXPECT_EQ(d.lines().recordCount(), 1);
    // A smaller total on the second print leaves the higher places empty.
    d.invoice().edit();
    d.invoice().fieldByName(QStringLiteral("inv_total")).setAsDouble(950);
    d.printCashRegister();
    // 950 gives nine at m3 and five at m2; m4 to m8 are emptied, not left from the million.
    EXPECT_EQ(d.reportVariable(QStringLiteral("m3")).toString(), QStringLiteral("玖"));
    EXPECT_EQ(d.reportVariable(QStringLiteral("m2")).toString(), QStringLiteral("伍"));
    for (const char *m : {"m4", "m5", "m6", "m7", "m8"})
        EXPECT_TRUE(d.reportVariable(QLatin1String(m)).toString().isEmpty()) << m;
    // The print saves before printing, so inv_m holds the new total.
    EXPECT_EQ(scalar(QStringLiteral("select inv_total from inv_m")).toDouble(), 950);
}

TEST_P(InvoiceDialogTest, ThreePartPrintSavesFirst)
{
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    int pages = 0;
    script->onModal([&](QDialog &dialog) {
        if (auto *preview = dynamic_cast<qrep::PreviewWindow *>(&dialog))
            pages = preview->pageCount();
        return int(QDialog::Rejected);
    });
    d.printThreePart();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(header("stock_ivno"), QStringLiteral("XY00000001"));
    // The three-part print sets no capital digits.
    EXPECT_TRUE(d.reportVariable(QStringLiteral("m1")).toString().isEmpty());
}

TEST_P(InvoiceDialogTest, MachineNumberStoredOnlyByTheRollsButton)
{
    // The machine number is read from the inv_prtno setting into the edit.
    qsys::writeSetting(QStringLiteral("inv_prtno"), QStringLiteral("M-01"));
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    EXPECT_EQ(d.machineEdit()->text(), QStringLiteral("M-01"));
    // Editing the machine number alone does not store the setting.
    d.machineEdit()->setText(QStringLiteral("M-02"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("inv_prtno")), QStringLiteral("M-01"));
    // "發票設定": the rolls dialog (a number is generated there), then the
    // number is taken and the machine number stored.
    script->onModal([&](QDialog &dialog) {
        // The rolls button opens the rolls dialog modally; storing a roll inside the handler
        // stands in for numbers made there, so XY00000009 is free when it closes.
        EXPECT_EQ(dialog.objectName(), QStringLiteral("inv_set"));
        storeRoll({QStringLiteral("XY00000009")}, QStringLiteral("113"), QStringLiteral("05"));
        return int(QDialog::Accepted);
    });
    d.rollsButton()->click();
    // After the rolls dialog the typed machine number is stored and a free number is taken.
    EXPECT_EQ(qsys::readSetting(QStringLiteral("inv_prtno")), QStringLiteral("M-02"));
    EXPECT_EQ(invoiceText(d, "inv_no"), QStringLiteral("XY00000009"));
    // The report variable keeps M-01 although the setting now holds M-02.
    EXPECT_EQ(d.reportVariable(QStringLiteral("inv_prtno")).toString(), QStringLiteral("M-01"));
}

TEST_P(InvoiceDialogTest, PaymentKindBecomesTheMemoAndLeavingAsks)
{
    // A payment equal to the total makes the memo read as the cash kind.
    document(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105).payment(105).store(db(), kComp);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    InvoiceDialog d(kSale, QStringLiteral("S001"));
    EXPECT_EQ(invoiceText(d, "inv_memo"), QStringLiteral("現金"));
    script->clear();
    // Leaving unsaved asks; the script answers with the default No, so the dialog stays open and
    // nothing is saved.
    d.leaveButton()->click(); // No is the default
    EXPECT_EQ(lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("離開確認"));
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m")), 0);
    ASSERT_TRUE(d.save());
    script->clear();
    // Once saved, leaving asks nothing and the dialog closes rejected.
    d.leaveButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_P(InvoiceDialogTest, TheSaleEditorOpensTheInvoiceAndShowsItAfterwards)
{
    // The editor's setUp needs a warehouse and a company currency to load the document.
    qtest::Warehouse(QStringLiteral("總倉")).store(db(), kComp);
    qtest::Company(kComp).currencies({{QStringLiteral("NT$"), 1}}).store(db());
    storeDocument(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 100, 105);
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    main_stock_type = kSale;
    main_stock_no = QStringLiteral("S001");
    TradeDocumentWindow editor(nullptr, QStringLiteral("stock"));
    editor.setUp();
    ASSERT_EQ(editor.header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("S001"));
    bool opened = false;
    script->onModal([&](QDialog &dialog) {
        auto *invoice = dynamic_cast<InvoiceDialog *>(&dialog);
        opened = invoice != nullptr;
        if (invoice) {
            EXPECT_EQ(invoice->invoice().fieldByName(QStringLiteral("inv_no")).asString(),
                      QStringLiteral("XY00000001"));
            EXPECT_TRUE(invoice->save());
        }
        return int(QDialog::Accepted);
    });
    // The editor opens the invoice dialog modally; the handler saves, and afterwards the editor's
    // own header shows the new number.
    editor.issueInvoice();
    EXPECT_TRUE(opened);
    EXPECT_EQ(header("stock_ivno"), QStringLiteral("XY00000001"));
    EXPECT_EQ(editor.header().fieldByName(QStringLiteral("stock_ivno")).asString(), QStringLiteral("XY00000001"));
}

// The clerk's way from a sale of two products in a period without numbers:
// "開立發票" in sight on the lines tab, one word that numbers are missing and
// none again in the rolls, the roll's numbers shown whole, both products
// named, and a three-part invoice refused without the buyer's number.
TEST_P(InvoiceDialogTest, FromATwoProductSaleThroughTheRollsToTheSavedInvoice)
{
    qtest::Warehouse(QStringLiteral("總倉")).store(db(), kComp);
    qtest::Company(kComp).currencies({{QStringLiteral("NT$"), 1}}).store(db());
    qtest::Document sale = document(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/17"), 150, 158);
    // A second product line of 50 joins the fixture's first product, so the goods text must name
    // both.
    sale.line(qtest::Line(QStringLiteral("P2"), 1, 50).name(QStringLiteral("商品二"))).store(db(), kComp);
    main_stock_type = kSale;
    main_stock_no = QStringLiteral("S001");
    TradeDocumentWindow editor(nullptr, QStringLiteral("stock"));
    editor.setUp();
    // The window is shown so the button's visibility reflects the current tab.
    editor.show();
    ASSERT_EQ(editor.header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("S001"));
    EXPECT_TRUE(editor.invoiceButton()->isVisible()); // the lines tab is the current one

    const QString noFree = QStringLiteral("此月份無可用發票，請先設定發票!");
    // Counts the messages with a given text, so one warning can be told from a repeated one.
    auto said = [this](const QString &text) {
        return std::count_if(script->messages().begin(), script->messages().end(),
                             [&text](const qui::MessageRecord &m) { return m.text == text; });
    };
    // Handlers for the invoice dialog, the rolls dialog opened from it and the print preview are
    // set before the editor's button opens the chain.
    qtest::onDialog<InvoiceDialog>(*script, [&](InvoiceDialog &d) {
        d.show();
        EXPECT_EQ(said(noFree), 1);
        EXPECT_EQ(d.goodsEdit()->text(), QStringLiteral("商品一、商品二"));
        // The rolls button must add no message, so the no-number warning is not given again.
        const size_t before = script->messages().size();
        d.rollsButton()->click();
        EXPECT_EQ(script->messages().size(), before) << lastText().toStdString();
        EXPECT_EQ(d.numberEdit()->text(), QStringLiteral("XY12345678"));

        // Clearing the buyer's number makes the three-part save refused with nothing written.
        d.taxNumberEdit()->setFocus();
        qtest::typeInto(d.taxNumberEdit(), QString());
        qtest::leave(d.taxNumberEdit());
        d.saveButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("三聯式發票的統編不可以為空!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from inv_m")), 0);
        d.taxNumberEdit()->setFocus();
        qtest::typeInto(d.taxNumberEdit(), QStringLiteral("87654321"));
        qtest::leave(d.taxNumberEdit());
        d.saveButton()->click();
        EXPECT_FALSE(d.isNewInvoice()) << lastText().toStdString();
        // The three-part print runs after a successful save and opens the preview handled below.
        d.printThreePart();
        return 0;
    });
    qtest::onDialog<InvoiceRollsDialog>(*script, [](InvoiceRollsDialog &rolls) {
        rolls.show();
        EXPECT_TRUE(rolls.roll().isEmpty());
        rolls.startEdit()->setFocus();
        qtest::typeInto(rolls.startEdit(), QStringLiteral("XY12345678"));
        rolls.generateButton()->click();
        // Fifty numbers from XY12345678, so the last is XY12345727, the widest the column must
        // fit.
        EXPECT_EQ(rolls.roll().recordCount(), 50);
        // At the dialog's own size the number column shows its numbers whole.
        qui::DBGrid *grid = rolls.grid();
        int column = 0;
        while (column < grid->gridColumnCount() && grid->gridColumn(column).fieldName != QStringLiteral("inv_no"))
            ++column;
        EXPECT_LT(column, grid->gridColumnCount());
        // The column is at least the last number's text width plus 6 pixels.
        EXPECT_GE(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(QStringLiteral("XY12345727")) + 6);
        // The column's right edge stays inside the viewport, with no horizontal scrolling needed.
        EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width());
        return 0;
    });
    bool printedBoth = false;
    qtest::onDialog<qrep::PreviewWindow>(*script, [&printedBoth](qrep::PreviewWindow &preview) {
        printedBoth = preview.find(QStringLiteral("商品一、商品二"));
        return 0;
    });
    editor.invoiceButton()->click();
    EXPECT_TRUE(printedBoth); // the three-part form names both
    EXPECT_EQ(header("stock_ivno"), QStringLiteral("XY12345678"));
    EXPECT_EQ(header("stock_invname"), QStringLiteral("87654321"));
    EXPECT_EQ(scalar(QStringLiteral("select stock_item from inv_m where stock_no = 'S001'")).toString(),
              QStringLiteral("商品一、商品二"));
}

// Instantiates the parameterized tests above over the parameter set the macro supplies.
QUELT_INSTANTIATE_ENGINES(InvoiceDialogTest);
