// The invoice register ("inv"): the next-number proposal, the 5 % tax,
// rows without a number dropped at save, loading from documents (foreign
// rate, no duplicates), totals, the filters, the export read back and the
// print hand-over of a row's source document.

#include <QFile>

#include "common/globals.h"
#include "invoicefixture.h"
#include "invoices/invoicedialog.h"
#include "invoices/invoiceregisterwindow.h"
#include "platform/office/sheetreader.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"
#include "shell/outputfile.h"

// Starts every test with an empty remembered number. Adds helpers that write register rows and
// invoiced documents straight to the database, and that set the window's date filter.
class InvoiceRegisterTest : public InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // lastNumber() outlives the windows (a save stores it, as the save test checks), so
        // without clearing it a number from an earlier test would steer the next proposal.
        InvoiceRegisterWindow::lastNumber().clear();
    }
    void storeEntry(const QString &direction, const QString &kind, const QString &number, const QString &date,
                    int amount, int sn = 1, const QString &source = QString())
    {
        // Tax is written as amount / 20 in integer division, so 100 gives tax 5 and total 105,
        // while 10 gives tax 0; the issuing company inv_comp is left empty.
        exec(QStringLiteral("insert into inv (comp, inv_st, inv_type, inv_no, inv_dat, inv_amou, inv_tax, inv_total, "
                            "inv_sn, inv_comp, inv_source) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
             {kComp, direction, kind, number, date, amount, amount / 20, amount + amount / 20, sn, source});
    }
    void invoiced(const QString &kind, const QString &number, const QString &invoiceDate, const QString &invoiceNo,
                  double sum, double tax, double rate)
    {
        // The document's totals are sum and sum + tax. The update then marks it invoiced with the
        // number, the date, kind 三聯式 and stock_cash1 = rate, the factor the load multiplies
        // amounts by.
        storeDocument(kind, number, invoiceDate, sum, sum + tax);
        exec(QStringLiteral("update stock_m set stock_ivno = ?, stock_invdate = ?, stock_invtype1 = '三聯式', "
                            "stock_cash1 = ? where stock_no = ? and stock_type = ?"),
             {invoiceNo, invoiceDate, rate, number, kind});
    }
    void setFilterDates(InvoiceRegisterWindow &w, const QString &from, const QString &to)
    {
        w.fromEdit()->setMaskedText(from);
        w.toEdit()->setMaskedText(to);
    }
};

// Opened on the fixed clock, the filter runs from the first of the month to today in the
// register's year form: 2024/05/17 shows as 113/05/17.
TEST_P(InvoiceRegisterTest, RegisteredUnderItsName)
{
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("inv")));
    InvoiceRegisterWindow w;
    EXPECT_EQ(w.fromEdit()->maskedText(), QStringLiteral("113/05/01"));
    EXPECT_EQ(w.toEdit()->maskedText(), QStringLiteral("113/05/17"));
    EXPECT_EQ(w.directionBox()->currentText(), QStringLiteral("銷"));
    EXPECT_EQ(w.kindBox()->currentText(), QStringLiteral("三聯式"));
    EXPECT_FALSE(w.toolbar()->searchButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->reloadButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->approveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled()); // an empty list
    EXPECT_TRUE(w.toolbar()->addButton()->isEnabled());
}

// Runs the report definition straight on the database with only its inputs, checking the rows, the
// amount total and which fields are hidden.
TEST_P(InvoiceRegisterTest, RunFiltersAndTotalsWithoutTheWindow)
{
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("AB00000001"),
               QStringLiteral("113/05/02"), 100);
    storeEntry(QStringLiteral("銷"), QStringLiteral("二聯式"), QStringLiteral("AB00000002"),
               QStringLiteral("113/05/03"), 200);
    storeEntry(QStringLiteral("進"), QStringLiteral("三聯式"), QStringLiteral("CD00000001"),
               QStringLiteral("113/04/30"), 400);
    // Moves one row to another issuing company, so the company filter has something to tell apart.
    exec(QStringLiteral("update inv set inv_comp = '分公司' where inv_no = 'AB00000002'"));
    struct Case {
        const char *name, *from, *to, *direction, *kind, *company;
        QStringList numbers;
        double amount;
        bool buyerHidden;
    };
    // Expected numbers are in date order: CD00000001 (04/30), AB00000001 (05/02), AB00000002
    // (05/03), so the open case totals 100 + 200 + 400 = 700. The apostrophe case must run without
    // error and match nothing, so a quote in the company text does not break the statement.
    const Case cases[] = {
        {"every filter open", "", "", "", "", "", {"CD00000001", "AB00000001", "AB00000002"}, 700, false},
        {"a date range", "113/05/01", "113/05/02", "", "", "", {"AB00000001"}, 100, false},
        {"issued", "", "", "銷", "", "", {"AB00000001", "AB00000002"}, 300, false},
        {"received: no buyer's number or title", "", "", "進", "", "", {"CD00000001"}, 400, true},
        {"a kind", "", "", "", "二聯式", "", {"AB00000002"}, 200, false},
        {"an issuing company, matched anywhere", "", "", "", "", "分", {"AB00000002"}, 200, false},
        {"an apostrophe", "", "", "", "", "O'", {}, 0, false},
    };
    const quelt::ReportDefinition definition = quelt::invoiceRegisterDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::ReportInput in;
        in.filter.dateFrom = QString::fromUtf8(c.from);
        in.filter.dateTo = QString::fromUtf8(c.to);
        in.texts = {{QStringLiteral("direction"), QString::fromUtf8(c.direction)},
                    {QStringLiteral("kind"), QString::fromUtf8(c.kind)},
                    {QStringLiteral("company"), QString::fromUtf8(c.company)}};
        qdb::Dataset rows(&db());
        // rows receives the result set, while result carries ok(), the error text, the totals
        // keyed by name and the hidden field names.
        const quelt::ReportResult result = definition.run(db(), in, rows);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(qtest::valuesOf(rows, "inv_no"), c.numbers);
        EXPECT_EQ(result.totals.value(QStringLiteral("amount")), c.amount);
        EXPECT_EQ(result.hiddenFields.contains(QStringLiteral("cus_title")), c.buyerHidden);
    }
}

// The proposal follows the newest 銷 row by date, not the later 進 row ZZ99999990. The ten-character
// XY12345678 becomes XY12345679, while a nine-character number, or one with a letter where the
// digits go, gives an empty proposal.
TEST_P(InvoiceRegisterTest, NewRowProposesTheNumberAfterTheLatest)
{
    struct Case {
        const char *name, *latest, *proposal;
    } cases[] = {
        {"ten characters", "XY12345678", "XY12345679"},
        {"another length", "XY1234567", ""},
        {"letters in the digits", "XY1234567A", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table and no remembered number, so only the three rows
        // stored below decide the proposal.
        exec(QStringLiteral("delete from inv"));
        InvoiceRegisterWindow::lastNumber().clear();
        storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000001"),
                   QStringLiteral("113/04/30"), 100, 1);
        storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QString::fromUtf8(c.latest),
                   QStringLiteral("113/05/02"), 100, 2);
        storeEntry(QStringLiteral("進"), QStringLiteral("三聯式"), QStringLiteral("ZZ99999990"),
                   QStringLiteral("113/05/09"), 100, 3);
        InvoiceRegisterWindow w;
        // The new row is filled in at once with direction 銷, kind 三聯式, today's date and the test
        // company.
        w.toolbar()->addButton()->click();
        qdb::Dataset &ds = w.invoices();
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_no")).asString(), QString::fromUtf8(c.proposal));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_st")).asString(), QStringLiteral("銷"));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_type")).asString(), QStringLiteral("三聯式"));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_dat")).asString(), QStringLiteral("113/05/17"));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_sn")).asInteger(), 3); // counter from the highest
        EXPECT_EQ(ds.fieldByName(QStringLiteral("comp")).asString(), kComp);
        ds.cancel();
    }
}

// Tax is 5 % of the amount rounded to the nearest whole number, halves up: 10 gives 0.5 → 1, 30
// gives 1.5 → 2, and 29 gives 1.45 → 1. The total is amount plus tax.
TEST_P(InvoiceRegisterTest, AmountTakesFivePercentTax)
{
    InvoiceRegisterWindow w;
    struct Case {
        const char *amount;
        qint64 tax, total;
    } cases[] = {{"1000", 50, 1050}, {"10", 1, 11}, {"30", 2, 32}, {"0", 0, 0}, {"29", 1, 30}};
    // One new row serves all cases; each setText recomputes tax and total from the amount just
    // typed.
    w.toolbar()->addButton()->click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        qdb::Dataset &ds = w.invoices();
        ds.fieldByName(QStringLiteral("inv_amou")).setText(QString::fromUtf8(c.amount));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_tax")).asInteger(), c.tax);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_total")).asInteger(), c.total);
    }
    // Tax and total may be overwritten afterwards.
    w.invoices().fieldByName(QStringLiteral("inv_tax")).setAsInteger(2);
    EXPECT_EQ(w.invoices().fieldByName(QStringLiteral("inv_tax")).asInteger(), 2);
}

TEST_P(InvoiceRegisterTest, SaveDropsRowsWithoutANumberAndRemembersTheLast)
{
    InvoiceRegisterWindow w;
    qdb::Dataset &ds = w.invoices();
    w.toolbar()->addButton()->click();
    ds.fieldByName(QStringLiteral("inv_no")).setAsString(QStringLiteral("AB00000010"));
    ds.fieldByName(QStringLiteral("inv_amou")).setText(QStringLiteral("200"));
    ds.post();
    w.toolbar()->addButton()->click();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_no")).asString(), QString()); // nothing to count on yet
    ds.fieldByName(QStringLiteral("inv_amou")).setText(QStringLiteral("300"));
    ds.post();
    // Saving drops the second row, which has no number, stores the first and remembers its number.
    // The totals then show only the saved row: 200, tax 10, total 210.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select inv_no from inv")), QStringList{QStringLiteral("AB00000010")});
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(InvoiceRegisterWindow::lastNumber(), QStringLiteral("AB00000010"));
    EXPECT_EQ(w.amountTotalEdit()->text(), QStringLiteral("200"));
    EXPECT_EQ(w.taxTotalEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(w.grandTotalEdit()->text(), QStringLiteral("210"));
}

TEST_P(InvoiceRegisterTest, LoadsInvoicedDocumentsOnceAtTheirRate)
{
    // Rate 30 turns S001's sum 100 and tax 5 into amount 3000, tax 150 and total 3150 in the
    // register.
    invoiced(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/03"), QStringLiteral("XY00000002"), 100, 5, 30);
    invoiced(kSale, QStringLiteral("S002"), QStringLiteral("2024/05/02"), QStringLiteral("XY00000001"), 1000, 50, 1);
    invoiced(kSale, QStringLiteral("S003"), QStringLiteral("2024/04/30"), QStringLiteral("XY00000000"), 10, 1, 1);
    invoiced(kPurchase, QStringLiteral("P001"), QStringLiteral("2024/05/04"), QStringLiteral("PP00000001"), 10, 1, 1);
    storeDocument(kSale, QStringLiteral("S004"), QStringLiteral("2024/05/05"), 10, 11); // no invoice
    // A register row that holds one of the numbers already.
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000001"),
               QStringLiteral("113/05/02"), 1000, 1);
    InvoiceRegisterWindow w;
    // The one register row already stored is XY00000001, the number that S002 carries.
    ASSERT_EQ(w.invoices().recordCount(), 1);
    w.loadButton()->click();
    qdb::Dataset &ds = w.invoices();
    // Only S001 joins it. S002's number is already registered, S003 (2024/04/30) falls before the
    // 113/05/01 start, P001 is a purchase and S004 has no invoice.
    ASSERT_EQ(ds.recordCount(), 2);
    ASSERT_TRUE(ds.locate(QStringLiteral("inv_no"), {QStringLiteral("XY00000002")}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_amou")).asInteger(), 3000);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_tax")).asInteger(), 150);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_total")).asInteger(), 3150);
    // The document date 2024/05/03 is written in the register's form 113/05/03. The buyer fields
    // come from the document's party and its stock_sname, stock_title and stock_invname values.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_dat")).asString(), QStringLiteral("113/05/03"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_source")).asString(), QStringLiteral("S001"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("cus_no")).asString(), QStringLiteral("C001"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_cus")).asString(), QStringLiteral("甲"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("cus_title")).asString(), QStringLiteral("甲公司抬頭"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("cus_inv")).asString(), QStringLiteral("12345678"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_comp")).asString(), kComp);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_st")).asString(), QStringLiteral("銷"));
    // The totals include the row already there: 1000 + 3000 = 4000 and 1050 + 3150 = 4200.
    EXPECT_EQ(w.amountTotalEdit()->text(), QStringLiteral("4000"));
    EXPECT_EQ(w.grandTotalEdit()->text(), QStringLiteral("4200"));

    // Loading again before a save gives the same rows once; after a save
    // nothing more.
    w.loadButton()->click();
    EXPECT_EQ(ds.recordCount(), 2);
    w.toolbar()->saveButton()->click();
    w.loadButton()->click();
    EXPECT_EQ(ds.recordCount(), 2);
    // No pending changes means the load after the save added no row, not even a copy of one
    // already saved.
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv")), 2);
    // Purchases load under "進".
    w.directionBox()->setCurrentText(QStringLiteral("進"));
    w.loadButton()->click();
    // Switching the direction re-runs the query, which finds no 進 rows in the table, so the list
    // holds only P001 from the load.
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("inv_source")).asString(), QStringLiteral("P001"));
}

// The documents of the period are read planned for the values of each load:
// on a PostgreSQL session the statement does not stay prepared, where from
// its sixth load one plan made for any period would serve them.
TEST_P(InvoiceRegisterTest, TheLoadReadsItsPeriodPlannedForItsValues)
{
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    invoiced(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/03"), QStringLiteral("XY00000002"), 100, 5, 30);
    InvoiceRegisterWindow w;
    w.loadButton()->click();
    ASSERT_EQ(w.invoices().recordCount(), 1);
    // An empty list is the pass condition: after the load, no statement reading stock_m or
    // stock_item is still kept prepared on the session.
    EXPECT_EQ(qtest::keptStatementsReading(db(), {QStringLiteral("stock_m"), QStringLiteral("stock_item")}),
              std::vector<std::string>());
}

TEST_P(InvoiceRegisterTest, FiltersAndHiddenColumns)
{
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000001"),
               QStringLiteral("097/06/30"), 10);
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000002"),
               QStringLiteral("097/07/01"), 20);
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000003"),
               QStringLiteral("097/07/31"), 40);
    storeEntry(QStringLiteral("銷"), QStringLiteral("二聯式"), QStringLiteral("XY00000004"),
               QStringLiteral("097/07/15"), 80);
    storeEntry(QStringLiteral("進"), QStringLiteral("三聯式"), QStringLiteral("XY00000005"),
               QStringLiteral("097/07/15"), 160);
    InvoiceRegisterWindow w;
    // Both ends of the range count: 097/07/01 and 097/07/31 are in, and 097/06/30 is out. The 二聯式
    // and 進 rows fall to the kind and direction filters, leaving 20 + 40 = 60.
    setFilterDates(w, QStringLiteral("097/07/01"), QStringLiteral("097/07/31"));
    w.queryButton()->click();
    EXPECT_EQ(w.invoices().recordCount(), 2);
    EXPECT_EQ(w.amountTotalEdit()->text(), QStringLiteral("60"));
    // The cus_inv column is found by field name rather than a fixed position, so the check does
    // not depend on the column order of the layout.
    int taxColumn = -1;
    for (int c = 0; c < w.grid()->gridColumnCount(); ++c)
        if (w.grid()->gridColumn(c).fieldName == QLatin1String("cus_inv"))
            taxColumn = c;
    ASSERT_GE(taxColumn, 0);
    EXPECT_FALSE(w.grid()->isColumnHidden(taxColumn));
    w.directionBox()->setCurrentText(QStringLiteral("進")); // runs the query
    EXPECT_EQ(w.invoices().recordCount(), 1);
    // Under 進 the cus_inv column is hidden, matching the buyer fields the report hides for that
    // direction.
    EXPECT_TRUE(w.grid()->isColumnHidden(taxColumn));
    w.directionBox()->setCurrentText(QStringLiteral("銷"));
    // Changing the kind also re-runs the query, leaving XY00000004 alone with its 80.
    w.kindBox()->setCurrentText(QStringLiteral("二聯式"));
    EXPECT_EQ(w.invoices().recordCount(), 1);
    EXPECT_EQ(w.amountTotalEdit()->text(), QStringLiteral("80"));
}

TEST_P(InvoiceRegisterTest, FilterDatesAreCheckedWhenTyped)
{
    InvoiceRegisterWindow w;
    script->clear();
    w.fromEdit()->setMaskedText(QStringLiteral("113/02/30"));
    // editingFinished() is emitted by hand, as leaving the box would. 113/02/30 is no date, so a
    // 資料錯誤 message appears and the box is blanked.
    w.fromEdit()->editingFinished();
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(w.fromEdit()->isBlank());
    // A blank box stops the load with a message, nothing loaded.
    invoiced(kSale, QStringLiteral("S001"), QStringLiteral("2024/05/03"), QStringLiteral("XY00000002"), 100, 5, 1);
    script->clear();
    // With the start box blank, the load stops at its message and reads none of the invoiced
    // documents.
    w.loadButton()->click();
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(w.invoices().recordCount(), 0);
    script->clear();
    w.toEdit()->setMaskedText(QStringLiteral("113/05/31"));
    w.toEdit()->editingFinished();
    // A valid date passes the same check without any message.
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(InvoiceRegisterTest, ExportSaysDoneOnlyAfterTheFileIsWritten)
{
    // Pointing the application path at the temp folder puts the export under its temp/ subfolder,
    // named with the fixed clock's date and time.
    main_app_path = qtest::tempDir();
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000001"),
               QStringLiteral("113/05/02"), 1000, 7);
    QString opened;
    // The hook records the path the export asks to open instead of opening it, and reports
    // success.
    quelt::sysToolHooks().openDocument = [&](const QString &path) {
        opened = path;
        return true;
    };
    InvoiceRegisterWindow w;
    w.exportButton()->click();
    // The done message names the written file; the read below checks that the file really holds
    // the header and the stored row.
    EXPECT_EQ(lastText(), quelt::exportDoneText(InvoiceRegisterWindow::exportPath()));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料輸出發送"));
    EXPECT_EQ(opened, InvoiceRegisterWindow::exportPath());
    EXPECT_TRUE(opened.endsWith(QStringLiteral("temp/發票明細_20240517-090000.xlsx")));
    qoffice::Sheet sheet;
    const qoffice::Result read = qoffice::readSheet(opened, QString(), &sheet);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // Row 1 holds the headers, with column 12 showing the raw field name inv_sn. Row 2 holds the
    // stored entry: the number in column 3, the date in 4, the amount in 8 and the counter in 12.
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("進/銷"));
    EXPECT_EQ(sheet.text(1, 3), QStringLiteral("發票號碼"));
    EXPECT_EQ(sheet.text(1, 12), QStringLiteral("inv_sn"));
    EXPECT_EQ(sheet.text(2, 3), QStringLiteral("XY00000001"));
    EXPECT_EQ(sheet.text(2, 4), QStringLiteral("113/05/02"));
    EXPECT_EQ(sheet.text(2, 8), QStringLiteral("1000"));
    EXPECT_EQ(sheet.text(2, 12), QStringLiteral("7"));

    // A folder that cannot be written: no "轉檔完成!".
    script->clear();
    opened.clear();
    QFile::remove(InvoiceRegisterWindow::exportPath());
    // A folder under /proc cannot be created, so writing fails: the done message must not appear
    // and nothing is opened.
    main_app_path = QStringLiteral("/proc/quelt-no-such-folder");
    w.exportButton()->click();
    EXPECT_NE(lastText(), QStringLiteral("轉檔完成!"));
    EXPECT_TRUE(opened.isEmpty());
    // The hooks go back to their defaults so the capturing hook does not reach later tests.
    quelt::sysToolHooks() = {};
}

TEST_P(InvoiceRegisterTest, PrintHandsOverTheSourceDocument)
{
    // P001 exists as a purchase document and is the source of the first entry only; the second
    // entry has no source.
    storeDocument(kPurchase, QStringLiteral("P001"), QStringLiteral("2024/05/02"), 100, 105);
    storeEntry(QStringLiteral("進"), QStringLiteral("三聯式"), QStringLiteral("XY00000001"),
               QStringLiteral("113/05/02"), 100, 1, QStringLiteral("P001"));
    storeEntry(QStringLiteral("進"), QStringLiteral("三聯式"), QStringLiteral("XY00000002"),
               QStringLiteral("113/05/03"), 100, 2);
    InvoiceRegisterWindow w;
    w.directionBox()->setCurrentText(QStringLiteral("進"));
    ASSERT_EQ(w.invoices().recordCount(), 2);
    w.invoices().first();
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());
    QString kind, number;
    // The modal handler reads which document the print dialog was given, then rejects the dialog.
    script->onModal([&](QDialog &dialog) {
        auto *d = dynamic_cast<InvoiceDialog *>(&dialog);
        EXPECT_NE(d, nullptr);
        if (d && d->hasDocument()) {
            kind = d->invoice().fieldByName(QStringLiteral("inv_stocktype")).asString();
            number = d->invoice().fieldByName(QStringLiteral("stock_no")).asString();
        }
        return int(QDialog::Rejected);
    });
    script->answer(QMessageBox::Yes); // leaving the prepared invoice unsaved
    w.toolbar()->printButton()->click();
    EXPECT_EQ(kind, kPurchase);
    EXPECT_EQ(number, QStringLiteral("P001"));
    w.invoices().last();
    // The row without a source document cannot be printed, so moving to it disables the button.
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
}

TEST_P(InvoiceRegisterTest, DeleteAsksAndWrites)
{
    storeEntry(QStringLiteral("銷"), QStringLiteral("三聯式"), QStringLiteral("XY00000001"),
               QStringLiteral("113/05/02"), 100);
    InvoiceRegisterWindow w;
    w.toolbar()->deleteButton()->click(); // No is the default
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv")), 1);
    // Yes answers the next question, so the second click removes the row from the table.
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv")), 0);
}

// Each TEST_P above runs once on each database engine, each time with a fresh database.
QUELT_INSTANTIATE_ENGINES(InvoiceRegisterTest);
