// Every ledger and statement layout printed from a month of wide figures
// and long account names: no two texts of a printed line touch, no text is
// cut by its cell, amounts carry no "$", and each result is labelled once.

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

#include "ledger/accountanalysisreport.h"
#include "ledger/accountlistreport.h"
#include "ledger/balancesheetreport.h"
#include "ledger/cashbookreport.h"
#include "ledger/cashflowreport.h"
#include "ledger/incomestatementreport.h"
#include "ledger/journalreport.h"
#include "ledger/ledgerreport.h"
#include "ledger/openitemledgerreport.h"
#include "ledger/trialbalancereport.h"
#include "ledgerfixture.h"
#include "platform/report/preview.h"
#include "support/pagecollisions.h"

using namespace quelt;

namespace {

// Decodes a UTF-8 literal into a QString; every Chinese name, filter value and layout name below
// goes through it.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// One report under test. `name` is used only in the failure trace. `layouts` lists the .frf files
// copied into rep/ before the window is built. `open` builds a fresh window for the case.
// `filters` are applied in list order.
struct LayoutCase {
    const char *name;
    QStringList layouts;
    std::function<std::unique_ptr<ReportWindow>()> open;
    /// Filters by variable, set before "查詢".
    QList<std::pair<QString, QString>> filters;
};

} // namespace

class StatementLayoutTest : public LedgerTest {
protected:
    // Builds one posted month for every report to read. The chart has nine one-digit classes, nine
    // two-digit subclasses and ten four-digit parents. Six two-line vouchers follow, and each is
    // balanced because its debit and credit carry the same amount. May 2024 is posted only after
    // every line is stored, so each report sees all six.
    void SetUp() override
    {
        // If the base fixture failed, stop here rather than store rows into a half-built database.
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // Each class is named by its code plus "類科目", e.g. "1" gets "1類科目".
        for (const char *c : {"1", "2", "3", "4", "5", "6", "7", "8", "9"})
            storeClass(S(c), S(c) + S("類科目"));
        for (const char *c : {"11", "21", "32", "41", "51", "61", "71", "81", "91"})
            storeClass(S(c), S(c) + S("小類科目"));
        // Parent 3229 carries the name 本期損益, the same words the labelled-once check at the end of
        // the test looks for between stars.
        const char *parents[][2] = {{"1101", "庫存現金"},  {"1102", "銀行存款"}, {"2144", "應付費用"},
                                    {"3229", "本期損益"},  {"4111", "銷貨收入"}, {"5111", "銷貨成本"},
                                    {"6111", "薪資支出"},  {"7111", "利息收入"}, {"8111", "利息費用"},
                                    {"9111", "所得稅費用"}};
        for (const auto &p : parents)
            storeAccount(S(p[0]), S(p[1]));
        // Eight-figure amounts under the longest names a clerk gives.
        storeLine("F240510001", 1, "2024/05/10", "1101001", "台北總店零用金週轉專戶", 12345678, 0);
        storeLine("F240510001", 2, "2024/05/10", "4111001", "門市及網路商店銷貨收入", 0, 12345678);
        // The only fractional amount, so decimal places are exercised alongside the eight-figure
        // 12345678.
        storeLine("F240511001", 1, "2024/05/11", "5111001", "門市及網路商店銷貨成本", 6543210.5, 0);
        storeLine("F240511001", 2, "2024/05/11", "1102001", "第一商業銀行忠孝分行", 0, 6543210.5);
        storeLine("F240512001", 1, "2024/05/12", "6111001", "業務部門員工薪資支出", 1234567, 0);
        storeLine("F240512001", 2, "2024/05/12", "1101001", "台北總店零用金週轉專戶", 0, 1234567);
        storeLine("F240513001", 1, "2024/05/13", "1102001", "第一商業銀行忠孝分行", 98765, 0);
        storeLine("F240513001", 2, "2024/05/13", "7111001", "銀行存款利息收入", 0, 98765);
        storeLine("F240514001", 1, "2024/05/14", "8111001", "銀行借款利息費用", 45678, 0);
        storeLine("F240514001", 2, "2024/05/14", "1102001", "第一商業銀行忠孝分行", 0, 45678);
        storeLine("F240515001", 1, "2024/05/15", "9111001", "營利事業所得稅費用", 300000, 0);
        storeLine("F240515001", 2, "2024/05/15", "2144001", "應付營利事業所得稅", 0, 300000);
        // Posts the month that the cda/cdb filters of the test select.
        ASSERT_NO_FATAL_FAILURE(post(S("2024/05")));
    }

    /// Runs `w`'s query, every question answered Yes, with each preview
    /// turned away; then the pages of each of its forms.
    std::vector<qrep::Document> printed(ReportWindow &w)
    {
        // Yes goes to every box, and four modal replies of 0 are queued for the dialogs the query
        // and prints open.
        script->answerEveryBoxWith(QMessageBox::Yes);
        for (int i = 0; i < 4; ++i)
            script->onModal([](QDialog &) { return 0; });
        EXPECT_TRUE(w.query());
        std::vector<qrep::Document> forms;
        // The balance sheet prints two forms separately. Each form's document is read right after
        // its printForm, so the result holds Report first and then Account, matching the layouts
        // flist6 and flist6_2.
        if (auto *sheet = dynamic_cast<BalanceSheetReport *>(&w)) {
            for (const auto form : {BalanceSheetReport::Form::Report, BalanceSheetReport::Form::Account}) {
                sheet->printForm(form);
                forms.push_back(w.report().document());
            }
        } else {
            w.print();
            forms.push_back(w.report().document());
        }
        // Drops any scripted answer left unused, so it cannot answer a dialog of the next case.
        script->clear();
        return forms;
    }
};

TEST_P(StatementLayoutTest, NoTwoTextsOfALineTouchAndNoneIsCut)
{
    // Month reports get a one-month range and day reports get 2024/05/01 to 2024/05/31. Both
    // ranges cover the six vouchers dated 10 to 15 May.
    const QList<std::pair<QString, QString>> months = {{S("cda"), S("2024/05")}, {S("cdb"), S("2024/05")}};
    const QList<std::pair<QString, QString>> dates = {{S("cda"), S("2024/05/01")}, {S("cdb"), S("2024/05/31")}};
    const std::vector<LayoutCase> cases = {
        {"trial balance", {S("flist1")}, [] { return std::make_unique<TrialBalanceReport>(); }, months},
        {"subsidiary ledger",
         {S("flist2")},
         [] { return std::make_unique<LedgerReport>(LedgerKind::Subsidiary); },
         dates},
        {"general ledger", {S("flist2_1")}, [] { return std::make_unique<LedgerReport>(LedgerKind::General); }, dates},
        {"journal", {S("flist3")}, [] { return std::make_unique<JournalReport>(); }, dates},
        {"cash book", {S("flist4")}, [] { return std::make_unique<CashBookReport>(); }, dates},
        {"income statement", {S("flist5")}, [] { return std::make_unique<IncomeStatementReport>(S("一般")); }, months},
        {"balance sheet, both forms",
         {S("flist6"), S("flist6_2")},
         [] { return std::make_unique<BalanceSheetReport>(S("一般")); },
         {{S("cdb"), S("2024/05")}}},
        {"account list", {S("flist7")}, [] { return std::make_unique<AccountListReport>(); }, {}},
        {"expense analysis",
         {S("flist8")},
         [] { return std::make_unique<AccountAnalysisReport>(*AnalysisKind::byWord(S("費用分析"))); },
         months},
        {"open-item ledger",
         {S("flist11"), S("flist11_2")},
         [] { return std::make_unique<OpenItemLedgerReport>(); },
         {{S("cda"), S("2024/05/01")}, {S("cdb"), S("2024/05/31")}, {S("acct1"), S("1101")}, {S("acct2"), S("9999")}}},
        {"cash flow", {S("flist12")}, [] { return std::make_unique<CashFlowReport>(); }, months},
    };
    // Each case starts from a new application directory, so only its own layouts are present under
    // rep/.
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        main_app_path = qtest::tempDir();
        ASSERT_TRUE(QDir(main_app_path).mkpath(QStringLiteral("rep")));
        for (const QString &layout : c.layouts) {
            const QString file = QStringLiteral("rep/") + layout + QStringLiteral(".frf");
            // The old file is removed first because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(QDir(main_app_path).filePath(file));
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/") + file, QDir(main_app_path).filePath(file)));
        }
        std::unique_ptr<ReportWindow> w = c.open();
        for (const auto &[variable, text] : c.filters)
            w->setFilterText(variable, text);
        // Each printed document is checked separately, once per balance-sheet form.
        for (const qrep::Document &pages : printed(*w)) {
            ASSERT_GT(pages.pageCount(), 0);
            // The collisions are joined into one string and compared with "", so a failure lists
            // every touching or cut text at once.
            EXPECT_EQ(qtest::pageCollisions(pages).join(QLatin1Char('\n')).toStdString(), "");
            // Nothing prints above the heading (an opening balance once did).
            ASSERT_FALSE(pages.pages.first().bands.isEmpty());
            EXPECT_EQ(pages.pages.first().bands.first().type, qrep::BandType::PageHeader);
            const QString text = pages.pages.first().text();
            EXPECT_FALSE(text.contains(QLatin1Char('$'))) << text.toStdString();
            // A result ("*本期損益*") is labelled once.
            const QStringList lines = text.split(QLatin1Char('\n'));
            // Only the first page's text is checked. A line both starting and ending with '*' is a
            // result label, and a second identical line makes the count 2.
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1Char('*')) && line.endsWith(QLatin1Char('*'))) {
                    EXPECT_EQ(lines.count(line), 1) << line.toStdString();
                }
            }
        }
    }
}

// Instantiates the test once per database engine.
QUELT_INSTANTIATE_ENGINES(StatementLayoutTest);
