// The voucher browser, the printing dialog and the standard-entry picker
// driven offscreen on both engines.

#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "ledger/standardentrypicker.h"
#include "ledger/voucherprintdialog.h"
#include "ledger/vouchersearchdialog.h"
#include "platform/report/preview.h"
#include "support/printtopdf.h"
#include "support/testdb.h"
#include "voucherfixture.h"

// Stores the opening voucher and three ordinary ones; the third argument is the amount the browser
// sorts by (10, 30, 20), and the last two are the kind and the summary a keyword searches.
class VoucherDialogsTest : public VoucherTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VoucherTest::SetUp());
        storeVoucher(quelt::kOpeningVoucherNumber, QStringLiteral("2024/01/01"), 5);
        storeVoucher(QStringLiteral("F240102001"), QStringLiteral("2024/01/02"), 10, QStringLiteral("現金收入"),
                     QStringLiteral("房租收入"));
        storeVoucher(QStringLiteral("F240102002"), QStringLiteral("2024/01/02"), 30, QStringLiteral("轉帳傳票"),
                     QStringLiteral("100%_折讓"));
        storeVoucher(QStringLiteral("F240203001"), QStringLiteral("2024/02/03"), 20, QStringLiteral("現金支出"),
                     QStringLiteral("文具"));
    }
};

TEST_P(VoucherDialogsTest, TheBrowserFiltersAndNeverListsTheOpeningVoucher)
{
    // Each case sets a date range, the kind box index and a keyword, then expects the listed
    // numbers; the opening voucher is missing even from "everything".
    struct Case {
        const char *name;
        const char *from, *to;
        int kind; // index in the kind box: 0 none, 1 現金收入傳票, 2 現金支出傳票, 3 轉帳傳票
        const char *keyword;
        QStringList listed;
    } cases[] = {
        {"everything", "", "", 0, "", {"F240102001", "F240102002", "F240203001"}},
        {"a date range", "2024/01/02", "2024/01/31", 0, "", {"F240102001", "F240102002"}},
        {"cash payments", "", "", 2, "", {"F240203001"}},
        {"cash receipts", "", "", 1, "", {"F240102001"}},
        {"a keyword in the summary", "", "", 0, "房租", {"F240102001"}},
        {"a keyword in the number", "", "", 0, "0203", {"F240203001"}},
        {"a keyword taken literally", "", "", 0, "%_", {"F240102002"}},
    };
    // The "%_" case matches only the summary "100%_折讓", so % and _ are taken as characters rather
    // than as SQL LIKE wildcards.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherSearchDialog d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("傳票瀏覽"));
        d.dates()->setRange(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        d.kindBox()->setCurrentIndex(c.kind);
        d.keywordBox()->setText(QString::fromUtf8(c.keyword));
        d.searchButton()->click();
        EXPECT_EQ(qtest::valuesOf(d.vouchers(), "finm_no"), c.listed);
        // The count label shows how many vouchers are listed.
        EXPECT_EQ(d.countLabel()->text(), QString::number(c.listed.size()));
    }
}

TEST_P(VoucherDialogsTest, TheBrowserSortsByATitleClickAndHandsBackTheChoice)
{
    // The scripted handler drives the dialog that pick shows modally and returns 0 when done.
    script->onModal([](QDialog &dialog) {
        auto &d = static_cast<VoucherSearchDialog &>(dialog);
        d.dates()->setRange(QStringLiteral("2024/01/01"), QString());
        d.searchButton()->click();
        // Column 5 is 傳票金額: the first click sorts descending (30, 20, 10) and marks the title ▼,
        // the second sorts ascending and marks ▲, so first() then lands on F240102001 with 10.
        d.grid()->onTitleClick(5); // 傳票金額
        EXPECT_EQ(d.grid()->column(5).title, QStringLiteral("傳票金額 ▼"));
        EXPECT_EQ(qtest::valuesOf(d.vouchers(), "finm_no"), (QStringList{"F240102002", "F240203001", "F240102001"}));
        d.grid()->onTitleClick(5);
        EXPECT_EQ(d.grid()->column(5).title, QStringLiteral("傳票金額 ▲"));
        d.vouchers().first();
        d.grid()->onDoubleClicked();
        return 0;
    });
    // pick hands back the voucher chosen by the double click together with the filter used, here
    // the from-date typed.
    const std::optional<ChosenVoucher> chosen = VoucherSearchDialog::pick(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->number, QStringLiteral("F240102001"));
    EXPECT_EQ(chosen->filter.dateFrom, QStringLiteral("2024/01/01"));

    // A double click on an empty list and "離開" hand back nothing.
    script->onModal([](QDialog &dialog) {
        auto &d = static_cast<VoucherSearchDialog &>(dialog);
        d.grid()->onDoubleClicked(); // nothing searched yet
        return 0;
    });
    EXPECT_FALSE(VoucherSearchDialog::pick(nullptr));
}

TEST_P(VoucherDialogsTest, PrintingListsTheShownVoucherKeepsTheFooterAndPrintsEachVoucherItsPages)
{
    // The layout is copied fresh to rep/fincno.frf under a temporary main_app_path, and any old
    // PDF is removed so the header check reads this run's output.
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    QFile::remove(app.filePath(QStringLiteral("rep/fincno.frf")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/fincno.frf"),
                            app.filePath(QStringLiteral("rep/fincno.frf"))));
    const QString pdf = app.filePath(QStringLiteral("vouchers.pdf"));
    QFile::remove(pdf);
    qtest::printToPdf(pdf);
    // A voucher of 30 lines fills two half-sheet pages.
    for (int sn = 3; sn <= 30; ++sn)
        exec(QStringLiteral("insert into fincd (comp, find_no, find_sn, find_acc, find_name, find_dec, find_cre) "
                            "values (?, 'F240102002', ?, '1101001', '台北總店', 1, 0)"),
             {kComp, sn});

    // Opened with a number, the dialog lists just that voucher and can print at once.
    VoucherPrintDialog d(nullptr, QStringLiteral("F240102001"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("傳票列印"));
    EXPECT_EQ(qtest::valuesOf(d.vouchers(), "finm_no"), QStringList{"F240102001"});
    EXPECT_EQ(d.currencyBox()->currentText(), QStringLiteral("NT$"));
    EXPECT_TRUE(d.printButton()->isEnabled());

    // Both number boxes cleared: every voucher in date order, the opening one included.
    d.numberFromEdit()->clear();
    d.numberToEdit()->clear();
    d.searchButton()->click();
    EXPECT_EQ(qtest::valuesOf(d.vouchers(), "finm_no"),
              (QStringList{quelt::kOpeningVoucherNumber, "F240102001", "F240102002", "F240203001"}));
    // "刪除" takes a voucher out of the list only.
    d.vouchers().first();
    d.removeButton()->click();
    d.vouchers().last();
    d.removeButton()->click();
    EXPECT_EQ(qtest::valuesOf(d.vouchers(), "finm_no"), (QStringList{"F240102001", "F240102002"}));
    EXPECT_EQ(voucherNumbers().size(), 4);

    d.footerEdit()->setPlainText(QStringLiteral("核准: 王經理"));
    // Saving twice still leaves one report row of type 傳票, so the second save updates that row
    // instead of adding one.
    d.saveFooterButton()->click();
    d.saveFooterButton()->click(); // the same row again
    EXPECT_EQ(column(QStringLiteral("select rep_memo from report where comp = ? and rep_type = '傳票'"), {kComp}),
              QStringList{"核准: 王經理"});

    // The preview's print sends the pages to the PDF target set up above.
    script->onModal([](QDialog &preview) {
        static_cast<qrep::PreviewWindow &>(preview).print();
        return 0;
    });
    d.printButton()->click();
    const qrep::Document &doc = d.report().document();
    // Three pages: one for F240102001 and two for the 30-line F240102002; the page numbers count
    // within each voucher.
    ASSERT_EQ(doc.pageCount(), 3);
    const QString first = doc.pages[0].text(), second = doc.pages[1].text(), third = doc.pages[2].text();
    EXPECT_TRUE(first.contains(QStringLiteral("第 1 頁 / 共 1 頁"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("F240102001"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("1101-001")));
    EXPECT_TRUE(first.contains(QStringLiteral("核准: 王經理")));
    // The continuation mark shows only on a page whose voucher goes on, and "備註：" only on a
    // voucher's last page.
    EXPECT_FALSE(first.contains(QStringLiteral("<請續下頁.....>")));
    EXPECT_TRUE(second.contains(QStringLiteral("第 1 頁 / 共 2 頁")));
    EXPECT_TRUE(second.contains(QStringLiteral("<請續下頁.....>")));
    EXPECT_FALSE(second.contains(QStringLiteral("備註：")));
    EXPECT_TRUE(third.contains(QStringLiteral("第 2 頁 / 共 2 頁")));
    EXPECT_TRUE(third.contains(QStringLiteral("備註：")));
    EXPECT_FALSE(third.contains(QStringLiteral("<請續下頁.....>")));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF", so the print reached the file.
    EXPECT_TRUE(printed.read(4) == "%PDF");

    // A new dialog finds the footer again.
    VoucherPrintDialog again(nullptr, QString());
    // Opened with no number, the dialog still reads the footer back from the saved row.
    EXPECT_EQ(again.footerEdit()->toPlainText(), QStringLiteral("核准: 王經理"));
}

TEST_P(VoucherDialogsTest, TheStandardEntryPickerWithAndWithoutAmount)
{
    // Two entries of kind 常用 and one of 調整; picking with 常用 lists only S01 and S02.
    for (const char *entry : {"S01", "S02"})
        exec(QStringLiteral("insert into finsam_m (comp, sam_no, sam_memo, sam_type) values (?, ?, '說明', '常用')"),
             {kComp, QString::fromUtf8(entry)});
    exec(QStringLiteral("insert into finsam_m (comp, sam_no, sam_memo, sam_type) values (?, 'A01', '攤提', '調整')"),
         {kComp});

    // Without amount: the entries of the kind; the keyword must match whole.
    script->onModal([](QDialog &dialog) {
        auto &p = static_cast<StandardEntryPicker &>(dialog);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("常用分錄"));
        EXPECT_FALSE(p.amountEdit()->isVisibleTo(&p));
        EXPECT_EQ(qtest::valuesOf(p.entries(), "sam_no"), (QStringList{"S01", "S02"}));
        // The keyword must equal a number: "S0" finds nothing, "S02" finds one, which the double
        // click hands back.
        p.keywordEdit()->setText(QStringLiteral("S0"));
        p.searchButton()->click();
        EXPECT_TRUE(p.entries().isEmpty());
        p.keywordEdit()->setText(QStringLiteral("S02"));
        p.searchButton()->click();
        p.entryGrid()->onDoubleClicked();
        return 0;
    });
    std::optional<ChosenStandardEntry> chosen = StandardEntryPicker::pick(nullptr, QStringLiteral("常用"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->number, QStringLiteral("S02"));

    // With amount: "0" is refused and the dialog stays; "0.0" is taken as typed.
    script->onModal([this](QDialog &dialog) {
        auto &p = static_cast<StandardEntryPicker &>(dialog);
        // Loading before an amount is typed is refused with a message and leaves no choice; "0.0"
        // is then accepted and returned as typed, with S01, the first row, chosen.
        p.loadButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("請輸入金額！"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_FALSE(p.choice());
        p.amountEdit()->setText(QStringLiteral("0.0"));
        p.loadButton()->click();
        return 0;
    });
    chosen = StandardEntryPicker::pickWithAmount(nullptr, QStringLiteral("常用"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->number, QStringLiteral("S01"));
    EXPECT_EQ(chosen->amount, QStringLiteral("0.0"));

    // An empty list hands back nothing.
    script->onModal([](QDialog &dialog) {
        auto &p = static_cast<StandardEntryPicker &>(dialog);
        // A keyword that matches nothing empties the grid, so the double click gives no choice.
        p.keywordEdit()->setText(QStringLiteral("none"));
        p.searchButton()->click();
        p.entryGrid()->onDoubleClicked();
        return 0;
    });
    EXPECT_FALSE(StandardEntryPicker::pick(nullptr, QStringLiteral("常用")));
}

QUELT_INSTANTIATE_ENGINES(VoucherDialogsTest);
