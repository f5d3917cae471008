// The balance sheet: the closing check of the previous year (company-wide,
// also for a department), a blank month, contra accounts, the parent 3229
// left out and the result row in its place; over a year of vouchers, posted
// and closed, assets equal liabilities and equity in its last month and in
// the next January; both Names, and both forms printed to PDF.

#include <QFile>
#include <QMenu>
#include <QMessageBox>

#include <memory>

#include "common/globals.h"
#include "ledger/balancesheetreport.h"
#include "ledger/monthlyposting.h"
#include "ledger/yearendclosing.h"
#include "ledgerfixture.h"
#include "platform/report/preview.h"
#include "support/testdb.h"

using namespace quelt;

// Fixture over LedgerTest, run once per database engine by QUELT_INSTANTIATE_ENGINES at the end.
// It writes posted rows straight into finpos and keeps the dataset of the latest run so that run's
// rows can be compared.
class BalanceSheetTest : public LedgerTest {
protected:
    // Writes one posted row with every derived column filled from the account code. For "1101001"
    // the parent is "1101", the class digit "1", the sub-class "11", the sub-class name "11類" and
    // the name "科目1101001", which is what the expected rows below quote. The row is always marked
    // '過帳', and the department defaults to empty.
    void storePosted(const char *month, const char *account, const char *side, double debit, double credit,
                     const char *department = "")
    {
        const QString acc = QString::fromUtf8(account);
        exec(QStringLiteral(
                 "insert into finpos (comp, finp_dat, finp_acc, finp_accN, finp_acct, finp_acct1, finp_acct2, "
                 "finp_side, finp_accCN, finp_dec, finp_cre, finp_temp, finp_dep) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '過帳', ?)"),
             {kComp, QString::fromUtf8(month), acc, QString(QStringLiteral("科目") + acc), acc.left(4), acc.left(1),
              acc.left(2), QString::fromUtf8(side), QString(acc.left(2) + QStringLiteral("類")), debit, credit,
              QString::fromUtf8(department)});
    }
    ReportResult run(const QString &month, const QString &department = QString())
    {
        // Only the month ("cdb") and department ("dep") texts are set. run always builds the
        // definition with "部門", and the company-wide cases pass an empty department.
        ReportInput in;
        in.texts.insert(QStringLiteral("cdb"), month);
        in.texts.insert(QStringLiteral("dep"), department);
        // A fresh dataset on each call replaces the last one, so scratch() reads only the newest
        // run's rows and must not be called before the first run.
        shown = std::make_unique<qdb::Dataset>(&db());
        return balanceSheetDefinition(QStringLiteral("部門")).run(db(), in, *shown);
    }
    /// The rows the last run showed, by class, sub-class and code.
    QStringList scratch()
    {
        // The column list fixes the order of the '|'-joined fields each row becomes: code,
        // sub-class name, name, two amounts, class, sub-class and side, as in
        // "1101001|11類|科目1101001|700|700|1|11|借".
        return rowsText(*shown,
                        {QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                         QStringLiteral("F01"), QStringLiteral("P07"), QStringLiteral("P08"), QStringLiteral("P09")});
    }
    std::unique_ptr<qdb::Dataset> shown;
    /// A balanced voucher of one debit and one credit line.
    void storeVoucher(const char *date, const char *debitAccount, const char *creditAccount, double amount)
    {
        Voucher v;
        v.comp = kComp;
        v.date = QString::fromUtf8(date);
        v.currency = QStringLiteral("NT$");
        VoucherLine debit, credit;
        debit.account = QString::fromUtf8(debitAccount);
        // Foreign and local amounts are set alike on both lines, so debit equals credit in each
        // currency.
        debit.debit = debit.localDebit = amount;
        credit.account = QString::fromUtf8(creditAccount);
        credit.credit = credit.localCredit = amount;
        v.lines = {debit, credit};
        v.computeTotals();
        // ASSERT_TRUE in a void helper only returns from the helper, so callers wrap each call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(VoucherWriter(db()).addVoucher(v).ok());
    }
};

TEST_P(BalanceSheetTest, TheClosingOfThePreviousYearIsCheckedCompanyWide)
{
    struct Case {
        const char *name;
        QStringList earlierMonths;
        const char *department;
        bool refused;
    } cases[] = {
        {"a company's first year", {}, "", false},
        {"the previous year not closed", {"2023/11"}, "", true},
        {"not closed, one department", {"2023/11"}, "門市", true},
        {"the previous year closed", {"2023/11", "2023/13"}, "", false},
    };
    // Each case starts from an empty finpos, so the earlier months of one case cannot satisfy the
    // check of the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from finpos"));
        storePosted("2024/02", "1101001", "借", 10, 0, "門市");
        // The earlier rows are booked to "業務", not to the reported "門市". The case that reports
        // "門市" is still refused, so the check looks at the whole company, and only a row of month
        // "2023/13" lets the closed case through. A company with no rows before 2024 passes as its
        // first year.
        for (const QString &month : c.earlierMonths) // rows of another department
            storePosted(month.toUtf8().constData(), "1101001", "借", 5, 0, "業務");
        const ReportResult r = run(QStringLiteral("2024/03"), QString::fromUtf8(c.department));
        EXPECT_EQ(r.refused, c.refused);
        // A refusal carries exactly this text; an accepted run leaves the error empty.
        EXPECT_EQ(r.error, c.refused ? QStringLiteral("無前期結轉資料, 請先行結轉！") : QString());
    }
}

TEST_P(BalanceSheetTest, ABlankMonthIsRefusedWithAMessage)
{
    // The "一般" window has no department filter. Its month box holds only blanks and the slash, and
    // query() refuses that with a message box instead of running.
    BalanceSheetReport w(QStringLiteral("一般"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("    /  "));
    EXPECT_FALSE(w.query());
    EXPECT_EQ(lastText(), QStringLiteral("請輸入統計日期！"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
}

TEST_P(BalanceSheetTest, ContraAccountsAndTheResultRowInPlaceOfParent3229)
{
    storeClass(QStringLiteral("32"), QStringLiteral("保留盈餘"));
    storeAccount(QStringLiteral("1199001"), QStringLiteral("備抵呆帳"));
    // acct_rep '是' marks 1199001 as a contra account: its credit balance appears as -200 among the
    // assets rather than as a positive figure.
    exec(QStringLiteral("update acct set acct_rep = '是' where comp = ? and acct_4 = '1199001'"), {kComp});
    storePosted("2024/01", "1101001", "借", 1000, 300);
    storePosted("2024/02", "2141001", "貸", 100, 500);
    storePosted("2024/02", "1199001", "貸", 0, 200);    // contra: lowers the assets
    storePosted("2024/02", "3229001", "貸", 0, 999);    // the parent 3229 is left out
    storePosted("2024/02", "4111001", "貸", 0, 1234.5); // 1,234 half to even
    storePosted("2024/03", "6111001", "借", 1235.5, 0); // 1,236
    storePosted("2024/04", "4111001", "貸", 0, 50000);  // after the month
    // Traced for 2024/03: 1101001 gives 1000-300 = 700, and 2141001 on the credit side gives
    // 500-100 = 400. The result row replaces 3229001 and is named from class 32. Revenue 1234.5
    // rounds half to even to 1234 and expense 1235.5 to 1236, so the result is 1234-1236 = -2. The
    // April row falls after the month and counts nowhere.
    const ReportResult r = run(QStringLiteral("2024/03"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(scratch(),
              QStringList({"1101001|11類|科目1101001|700|700|1|11|借", "1199001|11類|科目1199001|-200|-200|1|11|貸",
                           "2141001|21類|科目2141001|400|400|2|21|貸", "3229|保留盈餘|本期損益|-2|-2|3|32|貸"}));
    // s1 sums the asset rows, 700 + (-200) = 500; s2 sums liabilities and equity, 400 + (-2) =
    // 398.
    EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("s1")), 500);
    EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("s2")), 398);
}

TEST_P(BalanceSheetTest, AssetsEqualLiabilitiesAndEquityAfterAYearPostedAndClosed)
{
    for (const auto &[code, name] : {std::pair{"1101001", "現金"},
                                     {"1401001", "設備"},
                                     {"2141001", "應付票據"},
                                     {"3111001", "股本"},
                                     {"3211", "累計盈虧"},
                                     {"3229", "本期損益"},
                                     {"4111001", "門市收入"},
                                     {"6111001", "薪資"}})
        storeAccount(QString::fromUtf8(code), QString::fromUtf8(name));
    // Classes 2, 3 and 4 are set to the credit side so credit balances on them come out positive,
    // as the 3000 on 3211 below shows.
    exec(QStringLiteral("update acct set acct_side = '貸' where comp = ? and acct_1 in ('2', '3', '4')"), {kComp});
    ASSERT_NO_FATAL_FAILURE(storeVoucher("2023/01/05", "1101001", "3111001", 10000));
    ASSERT_NO_FATAL_FAILURE(storeVoucher("2023/03/10", "1101001", "4111001", 5000));
    ASSERT_NO_FATAL_FAILURE(storeVoucher("2023/06/30", "6111001", "1101001", 2000));
    ASSERT_NO_FATAL_FAILURE(storeVoucher("2023/09/01", "1401001", "2141001", 3000));
    ASSERT_NO_FATAL_FAILURE(storeVoucher("2024/01/15", "1101001", "4111001", 100));
    // Every month of 2023 is posted with a two-digit month, "2023/01" through "2023/12", and
    // January 2024 as well, before the closing lines are built from the posted rows.
    for (int m = 1; m <= 12; ++m)
        post(QStringLiteral("2023/%1").arg(m, 2, 10, QLatin1Char('0')));
    post(QStringLiteral("2024/01"));
    // The closing lines for 2023 are read from the database. Saving them as the closing voucher is
    // what puts the year's result on 3211 for January, as checked below.
    const Expected<std::vector<VoucherLine>> lines = buildClosingLines(db(), kComp, 2023);
    ASSERT_TRUE(lines.ok());
    Voucher closing = newClosingVoucher(kComp, 2023, QStringLiteral("測試員"));
    closing.lines = *lines;
    ASSERT_TRUE(saveClosing(db(), closing).ok());

    struct Case {
        const char *month;
        double total;
    } cases[] = {{"2023/12", 16000}, {"2024/01", 16100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const ReportResult r = run(QString::fromUtf8(c.month));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("s1")), c.total);
        EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("s2")), c.total);
    }
    // In January the closed year's result stands on 3211, the new year's on the result row.
    EXPECT_TRUE(scratch().contains(QStringLiteral("3211||累計盈虧|3000|3000|3||貸")))
        << scratch().join(u'\n').toStdString();
    EXPECT_TRUE(scratch().contains(QStringLiteral("3229||本期損益|100|100|3|32|貸")))
        << scratch().join(u'\n').toStdString();
}

TEST_P(BalanceSheetTest, TwoNamesAndBothFormsPrintedToPdf)
{
    BalanceSheetReport company(QStringLiteral("一般"));
    // The company-wide form has its own object name and no department box; the department form
    // below is named "flist6F_1".
    EXPECT_EQ(company.objectName(), QStringLiteral("flist6F"));
    EXPECT_EQ(company.filterControl(QStringLiteral("dep")), nullptr);

    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist6")));
    // installLayout provides the report form. The account form's layout flist6_2.frf is copied
    // into the application's rep folder so the second menu entry has a layout to load.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/flist6_2.frf"),
                            main_app_path + QStringLiteral("/rep/flist6_2.frf")));
    storeClass(QStringLiteral("1"), QStringLiteral("資產"));
    storeClass(QStringLiteral("2"), QStringLiteral("負債"));
    storePosted("2024/01", "1101001", "借", 1000, 0, "門市");
    storePosted("2024/01", "2141001", "貸", 0, 400, "門市");
    // With 1000 of assets, 400 owed and 600 of revenue, liabilities and equity total 1000. The
    // account form therefore prints 100.00% for the total and 600/1000 = 60.00% for the result.
    storePosted("2024/01", "4111001", "貸", 0, 600, "門市");
    BalanceSheetReport w(QStringLiteral("部門"));
    EXPECT_EQ(w.objectName(), QStringLiteral("flist6F_1"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/01"));
    w.setFilterText(QStringLiteral("dep"), QStringLiteral("門市"));
    // The Yes is queued before query() because a successful query asks whether to print, and a Yes
    // shows the menu of the two forms.
    script->answer(QMessageBox::Yes);
    ASSERT_TRUE(w.query());
    ASSERT_TRUE(w.printMenu()->isVisible()); // "是否要列印?" Yes: the menu of the forms
    const QList<QAction *> forms = w.printMenu()->actions();
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0]->text(), QStringLiteral("&報告式"));
    EXPECT_EQ(forms[1]->text(), QStringLiteral("&帳戶式"));

    struct Case {
        int action;
        const char *file;
        QStringList texts;
    } cases[] = {
        {0, "flist6.pdf", {"資產負債表-門市", "1 資產", "1101-001", "資產總額", "1,000", "負債及業主權益總額"}},
        {1, "flist6_2.pdf", {"資產負債表-門市", "負債及業主權益", "1101-001", "2141-001", "100.00%", "60.00%"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        int pages = 0;
        // The preview opens modally. The handler records its page count and returns 0 to close it,
        // which lets trigger() return.
        script->onModal([&pages](QDialog &dialog) {
            pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
            return 0;
        });
        forms[c.action]->trigger();
        EXPECT_EQ(pages, 1);
        // value(0) yields an empty page instead of an out-of-range access when nothing was laid
        // out, so the text checks fail rather than crash.
        const QString text = w.report().document().pages.value(0).text();
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        const QString pdf = qtest::tempDir() + QLatin1Char('/') + QString::fromUtf8(c.file);
        ASSERT_TRUE(w.report().exportPdf(pdf));
        EXPECT_TRUE(QFile(pdf).size() > 0);
    }
}

QUELT_INSTANTIATE_ENGINES(BalanceSheetTest);
