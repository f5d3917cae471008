// The ledgers, the journal, the cash book and the account list: their runs
// without widgets as tables of cases (openings, ranges, department, the
// closing voucher, two names of one account, NULL sides of transferred
// lines), and their windows: "調閱傳票", the exports, the printed ledger
// and journal, the account list's print only with rows.

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <tuple>

#include "common/globals.h"
#include "ledger/accountanalysisreport.h"
#include "ledger/accountlistreport.h"
#include "ledger/balancesheetreport.h"
#include "ledger/cashbookreport.h"
#include "ledger/cashflowreport.h"
#include "ledger/incomestatementreport.h"
#include "ledger/journalreport.h"
#include "ledger/ledgerreport.h"
#include "ledger/monthlyposting.h"
#include "ledger/openitemledgerreport.h"
#include "ledger/trialbalancereport.h"
#include "ledger/vouchercheckreport.h"
#include "ledger/voucherwindow.h"
#include "ledger/voucherwriter.h"
#include "ledgerfixture.h"
#include "transferfixture.h"
#include "platform/db/dataset.h"
#include "platform/office/csv.h"
#include "reports/reportrunner.h"
#include "shell/systools.h"
#include "shell/mainwindow.h"
#include "support/printtopdf.h"
#include "support/reportplans.h"

using namespace quelt;

namespace {

// Converts a UTF-8 literal, such as the Chinese names and the expected rows, into a QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

/// Filter values as the panel gives them: a blank date sets no bound.
ReportInput filters(const char *from, const char *to, const char *first = "", const char *last = "",
                    const char *department = "")
{
    // Only cda and cdb go into dates as well as texts; acct1, acct2 and part1 are texts only.
    // Every variable is set, even a blank one, as an empty string.
    ReportInput in;
    const auto set = [&in](const char *variable, const char *value, bool date) {
        in.texts.insert(QLatin1String(variable), S(value));
        if (date)
            in.dates.insert(QLatin1String(variable), S(value));
    };
    set("cda", from, true);
    set("cdb", to, true);
    set("acct1", first, false);
    set("acct2", last, false);
    set("part1", department, false);
    return in;
}

/// The lines a run's printout reads (its source "frDBDataSet2"), the
/// `fields` of each joined by "|".
QStringList printedLines(qdb::Connection &db, const ReportResult &result, const QStringList &fields)
{
    // Looks for the print source named frDBDataSet2 and reopens it with the run's own SQL and
    // bound values, so the lines are those the printout reads rather than the grid's.
    for (const ReportResult::PrintSource &source : result.printSources)
        if (source.name == QStringLiteral("frDBDataSet2")) {
            Expected<std::unique_ptr<qdb::Dataset>> opened = openRows(db, source.name, source.sql, source.values);
            EXPECT_TRUE(opened) << opened.message().toStdString();
            // An open failure is reported just above; the empty list then makes the caller's
            // comparison fail as well.
            return opened ? qtest::rowsOf(**opened, fields) : QStringList();
        }
    ADD_FAILURE() << "no printed lines";
    return {};
}

} // namespace

// The data spans the opening voucher, a 2023 sale, the closing voucher of month 13, a January
// department voucher, February vouchers on 1101 itself and on a renamed 1101001, and a March line
// of 1102001, which has no acct row.
class LedgerReportTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"));
        storeAccount(QStringLiteral("4111"), QStringLiteral("銷貨收入"));
        // The opening voucher, numbered with ten zeros and dated at the start of 2023.
        storeLine("0000000000", 1, "2023/01/01", "1101001", "台北總店", 1000, 0); // the opening voucher
        storeLine("F231220001", 1, "2023/12/20", "4111001", "門市收入", 0, 300);
        storeLine("F231220001", 2, "2023/12/20", "1101001", "台北總店", 300, 0);
        // "2023/13/01" sorts after "2023/12/31" and before "2024/01/01" as text, so the cases find
        // it outside a to-date of December 31 but inside the opening of January 1.
        storeLine("F239999999", 1, "2023/13/01", "4111001", "門市收入", 300, 0); // the closing voucher
        storeLine("F240105001", 1, "2024/01/05", "1101001", "台北總店", 200, 0, S("業務"));
        storeLine("F240105001", 2, "2024/01/05", "4111001", "門市收入", 0, 200, S("業務"));
        storeLine("F240210001", 1, "2024/02/10", "1101001", "台北總店", 50, 0);
        storeLine("F240210001", 2, "2024/02/10", "1101", "庫存現金", 0, 20);
        storeLine("F240210001", 3, "2024/02/10", "4111001", "門市收入", 0, 30);
        // The same account under another name: the openings list 1101001 twice, once per name,
        // e.g. 台北總店 at 1500 and 台北分店 at 0 before February.
        storeLine("F240215001", 1, "2024/02/15", "1101001", "台北分店", 5, 0); // renamed
        storeLine("F240215001", 2, "2024/02/15", "4111001", "門市收入", 0, 5);
        // 1102001 has no acct row, yet it still appears in the March ledger.
        storeLine("F240320001", 1, "2024/03/20", "1102001", "第一銀行", 70, 0);
        storeLine("F240320001", 2, "2024/03/20", "4111001", "門市收入", 0, 70);
        // Headers are stored only for the February vouchers, the ones the window case opens from
        // the ledger.
        for (const char *number : {"F240210001", "F240215001"})
            storeVoucherNumber(S(number));
        // A transfer leaves the other side NULL.
        exec(QStringLiteral("update fincd set find_dec = null, find_tdec = null where find_tdec = 0"));
        exec(QStringLiteral("update fincd set find_cre = null, find_tcre = null where find_tcre = 0"));
    }
    /// Runs a ledger; the grid's lines as "account|date|number".
    QStringList run(LedgerKind kind, const ReportInput &in)
    {
        // Runs the ledger into a local dataset and keeps the result in lastRun for printedLines;
        // the grid comes back as account|date|number.
        qdb::Dataset rows(&db());
        lastRun = ledgerDefinition(kind).run(db(), in, rows);
        EXPECT_TRUE(lastRun.ok()) << lastRun.error.toStdString();
        return qtest::rowsOf(rows, {QStringLiteral("find_acc"), QStringLiteral("find_dat"), QStringLiteral("find_no")});
    }
    /// The lines the last run's printout reads (its source "frDBDataSet2"),
    /// the `fields` of each joined by "|".
    QStringList printedLines(const QStringList &fields) { return printedLines(lastRun, fields); }
    QStringList printedLines(const ReportResult &result, const QStringList &fields)
    {
        // Forwards to the free helper above with this fixture's connection.
        return ::printedLines(db(), result, fields);
    }
    ReportResult lastRun;
    QStringList scratch(const char *table, const char *key, const QString &columns)
    {
        // The table name is pasted into the SQL; the rows of user 'tester' with the given type
        // come back in qrowid order, so the scratch rows keep the order they were written.
        return column(QStringLiteral("select %1 from %2 where account = 'tester' and type = ? order by qrowid")
                          .arg(columns, QLatin1String(table)),
                      {S(key)});
    }
    void allowVoucherEntry()
    {
        // Grants every right except cost on program AC04, so the ledger and journal windows may
        // open a voucher editor.
        exec(QStringLiteral(
                 "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, "
                 "u_cost) values (?, 'tester', 'AC04', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
             {kComp});
    }
};

TEST_P(LedgerReportTest, SubsidiaryLedgerOpeningsAndLines)
{
    // By the expected rows, P01 to P04 read account, name, opening debit and opening credit.
    const QString heads = QStringLiteral("P01 || '|' || P02 || '|' || P03 || '|' || P04");
    // The printed cells are account, date, number, debit and credit.
    const QStringList lines{QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("P05"), QStringLiteral("P07"),
                            QStringLiteral("P08")};
    // accounts are the openings written to report1 under 明細, printed are the print source's lines,
    // and grid is the dataset rows.
    struct Case {
        const char *name;
        ReportInput in;
        QStringList accounts, printed, grid;
    } cases[] = {
        {"openings before the from-date, two names each with its own, an account first used later absent",
         filters("2024/02/01", "2024/02/29"),
         {"1101|庫存現金|0|0", "1101001|台北分店|0|0", "1101001|台北總店|1500|0", "4111001|門市收入|300|500"},
         {"1101|2024/02/10|F240210001|0|20", "1101001|2024/02/10|F240210001|50|0", "1101001|2024/02/15|F240215001|5|0",
          "4111001|2024/02/10|F240210001|0|30", "4111001|2024/02/15|F240215001|0|5"},
         {"1101|2024/02/10|F240210001", "1101001|2024/02/10|F240210001", "1101001|2024/02/15|F240215001",
          "4111001|2024/02/10|F240210001", "4111001|2024/02/15|F240215001"}},
        {"an account with lines only before the range is listed with its opening",
         filters("2024/03/01", "2024/03/31"),
         {"1101|庫存現金|0|20", "1101001|台北分店|5|0", "1101001|台北總店|1550|0", "1102001|第一銀行|0|0",
          "4111001|門市收入|300|535"},
         {"1102001|2024/03/20|F240320001|70|0", "4111001|2024/03/20|F240320001|0|70"},
         {"1102001|2024/03/20|F240320001", "4111001|2024/03/20|F240320001"}},
        {"a blank from-date opens at 0 and lists from the first voucher",
         filters("", "2024/01/31"),
         {"1101001|台北總店|0|0", "4111001|門市收入|0|0"},
         {"1101001|2023/01/01|0000000000|1000|0", "1101001|2023/12/20|F231220001|300|0",
          "1101001|2024/01/05|F240105001|200|0", "4111001|2023/12/20|F231220001|0|300",
          "4111001|2023/13/01|F239999999|300|0", "4111001|2024/01/05|F240105001|0|200"},
         {"1101001|2023/01/01|0000000000", "1101001|2023/12/20|F231220001", "1101001|2024/01/05|F240105001",
          "4111001|2023/12/20|F231220001", "4111001|2023/13/01|F239999999", "4111001|2024/01/05|F240105001"}},
        {"1101 to 1101 leaves out its seven-digit accounts",
         filters("2024/02/01", "2024/02/29", "1101", "1101"),
         {"1101|庫存現金|0|0"},
         {"1101|2024/02/10|F240210001|0|20"},
         {"1101|2024/02/10|F240210001"}},
        {"the department on the lines",
         filters("2024/01/01", "2024/12/31", "", "", "業務"),
         {"1101001|台北總店|0|0", "4111001|門市收入|0|0"},
         {"1101001|2024/01/05|F240105001|200|0", "4111001|2024/01/05|F240105001|0|200"},
         {"1101001|2024/01/05|F240105001", "4111001|2024/01/05|F240105001"}},
        {"the department on the openings",
         filters("2024/01/06", "2024/12/31", "", "", "業務"),
         {"1101001|台北總店|200|0", "4111001|門市收入|0|200"},
         {},
         {}},
        {"the closing voucher is out by a to-date of December 31",
         filters("2023/12/01", "2023/12/31"),
         {"1101001|台北總店|1000|0", "4111001|門市收入|0|0"},
         {"1101001|2023/12/20|F231220001|300|0", "4111001|2023/12/20|F231220001|0|300"},
         {"1101001|2023/12/20|F231220001", "4111001|2023/12/20|F231220001"}},
        {"and in the opening of January 1",
         filters("2024/01/01", "2024/01/31"),
         {"1101001|台北總店|1300|0", "4111001|門市收入|300|300"},
         {"1101001|2024/01/05|F240105001|200|0", "4111001|2024/01/05|F240105001|0|200"},
         {"1101001|2024/01/05|F240105001", "4111001|2024/01/05|F240105001"}},
    };
    // In the first case, 台北總店 opens at 1000 + 300 + 200 = 1500, and 門市收入 at a 300 debit (the
    // closing voucher) against 300 + 200 = 500 credit. Each run replaces the 明細 rows, so only the
    // current case's openings are read.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The run comes before scratch and printedLines, because both read what this run left
        // behind.
        EXPECT_EQ(run(LedgerKind::Subsidiary, c.in), c.grid);
        EXPECT_EQ(scratch("report1", "明細", heads), c.accounts);
        EXPECT_EQ(printedLines(lines), c.printed);
    }
}

// The statements that sum or list the lines of a range are planned for the
// values of each run: none stays prepared on a PostgreSQL session, where
// from its sixth run one plan made for any values would serve every range
// (for a year's ledger, a sort of every line that spills to disk).
TEST_P(LedgerReportTest, RangeStatementsArePlannedForTheValuesOfEachRun)
{
    // Only PostgreSQL is checked; the other engine skips.
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    // The voucher check takes a whole-year range plus a check mode, "balance" or "lines".
    const auto checking = [](const char *check) {
        ReportInput in = periodFilters("2024/01/01", "2024/12/31");
        in.texts.insert(QStringLiteral("check"), S(check));
        return in;
    };
    // Month-form bounds with det set to 1 serve every statement-style definition below.
    ReportInput months = periodFilters("2024/01", "2024/12");
    months.texts.insert(QStringLiteral("det"), QStringLiteral("1"));
    // Each entry is a label, a definition and the input to run it with; the last argument names
    // the tables that their range statements read.
    qtest::expectRangesPlannedForTheirValues(
        db(),
        {{"subsidiary ledger", ledgerDefinition(LedgerKind::Subsidiary), filters("2024/01/01", "2024/12/31")},
         {"general ledger of a range of parents", ledgerDefinition(LedgerKind::General),
          filters("2024/01/01", "2024/12/31", "1101", "4111")},
         {"cash book", cashBookDefinition(), filters("2024/01/01", "2024/12/31")},
         {"voucher check of balances", voucherCheckDefinition(), checking("balance")},
         {"voucher check of lines", voucherCheckDefinition(), checking("lines")},
         {"trial balance", trialBalanceDefinition(), months},
         {"balance sheet", balanceSheetDefinition(S("一般")), months},
         {"income statement", incomeStatementDefinition(S("一般")), months},
         {"income analysis", accountAnalysisDefinition(*AnalysisKind::byWord(S("收入分析"))), months},
         {"cash flow", cashFlowDefinition(), months}},
        {QStringLiteral("fincd"), QStringLiteral("finpos")});
}

TEST_P(LedgerReportTest, GeneralLedgerPerParentAndAVoucherSavedAfterPosting)
{
    // In the general ledger P02 is blank, so the openings read parent||opening debit|opening
    // credit.
    const QString heads = QStringLiteral("P01 || '|' || P02 || '|' || P03 || '|' || P04");
    // P09 holds the parent, placed before account, number, debit and credit.
    const QStringList lines{QStringLiteral("P09"), QStringLiteral("P01"), QStringLiteral("P05"), QStringLiteral("P07"),
                            QStringLiteral("P08")};
    struct Case {
        const char *name;
        ReportInput in;
        QStringList accounts, printed;
    } cases[] = {
        {"every account under its parent",
         filters("2024/02/01", "2024/02/29"),
         {"1101||1500|0", "4111||300|500"},
         {"1101|1101|F240210001|0|20", "1101|1101001|F240210001|50|0", "1101|1101001|F240215001|5|0",
          "4111|4111001|F240210001|0|30", "4111|4111001|F240215001|0|5"}},
        {"a parent range keeps the seven-digit accounts",
         filters("2024/03/01", "2024/03/31", "1101", "1102"),
         {"1101||1555|20", "1102||0|0"},
         {"1102|1102001|F240320001|70|0"}},
    };
    // In February, 1101 opens at 1500 because the 1000 + 300 + 200 of its seven-digit account
    // count under it. For March, the range 1101 to 1102 gives 1101 an opening of 1500 + 50 + 5 =
    // 1555 against 1101's own 20, and 1102 opens at 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(LedgerKind::General, c.in);
        EXPECT_EQ(scratch("report1", "總明細", heads), c.accounts);
        EXPECT_EQ(printedLines(lines), c.printed);
    }

    // After February is posted, a voucher dated in that month is still added; the subsidiary
    // ledger lists it, so the ledger reads fincd and not only the posted rows.
    post(QStringLiteral("2024/02"));
    storeLine("F240228001", 1, "2024/02/28", "1101001", "台北總店", 9, 0);
    EXPECT_EQ(run(LedgerKind::Subsidiary, filters("2024/02/28", "2024/02/28")),
              QStringList{S("1101001|2024/02/28|F240228001")});
}

TEST_P(LedgerReportTest, TheLedgerOpensTheVoucherAfterTheQuestionAndExportsEightColumns)
{
    allowVoucherEntry();
    // main_app_path points at a scratch folder, and openDocument is replaced by a stub returning
    // true, so the export opens nothing outside.
    main_app_path = qtest::tempDir();
    quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
    // Voucher editors open inside this form, where voucherEditors finds them.
    MainWindow form;
    LedgerReport w(LedgerKind::Subsidiary);
    EXPECT_EQ(w.objectName(), S("flist2F"));
    // Nothing has been read yet, so there is no line to open.
    EXPECT_FALSE(w.openVoucherButton()->isEnabled());
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/02/01"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/02/29"));
    w.queryButton()->click();
    EXPECT_EQ(lastText(), S("是否要列印?"));
    ASSERT_TRUE(w.openVoucherButton()->isEnabled());
    // The first grid row is 1101's line of F240210001, so that voucher opens.
    w.openVoucherButton()->click();
    QList<VoucherWindow *> open = voucherEditors(form);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->shownNumber(), S("F240210001"));

    // The last row belongs to F240215001. With an editor already open the window asks
    // "視窗已開啟確定要切換嗎?", and Yes replaces the voucher instead of opening a second editor.
    w.rows()->last();
    script->clear();
    script->answer(QMessageBox::Yes);
    w.openVoucherButton()->click();
    ASSERT_FALSE(script->messages().empty());
    EXPECT_EQ(script->messages().front().text, S("視窗已開啟確定要切換嗎?"));
    open = voucherEditors(form);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->shownNumber(), S("F240215001"));

    w.csvButton()->click();
    QList<QStringList> rows;
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    // The export is read as Big5; its six rows are the header and February's five lines.
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &rows, big5).ok);
    ASSERT_EQ(rows.size(), 6);
    // Nine header cells, the last of them empty; the amount columns are 借方金額 and 貸方金額.
    EXPECT_EQ(rows[0], (QStringList{S("傳票日期"), S("傳票號碼"), S("會計科目"), S("科目名稱"), S("科目摘要"),
                                    S("借方金額"), S("貸方金額"), S("備註"), QString()}));
    // 1101's credit of 20 comes with an empty debit, the side set to NULL in SetUp.
    EXPECT_EQ(rows[1].mid(0, 7),
              (QStringList{S("2024/02/10"), S("F240210001"), S("1101"), S("庫存現金"), QString(), QString(), S("20")}));

    // A run that lists nothing leaves nothing to open.
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2030/01/01"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2030/01/31"));
    // 2030 holds no lines, so the button goes back to disabled.
    w.queryButton()->click();
    EXPECT_FALSE(w.openVoucherButton()->isEnabled());
}

TEST_P(LedgerReportTest, TheLedgersPrintOpeningsRunningBalancesAndTotals)
{
    struct Case {
        LedgerKind kind;
        const char *layout;
        QStringList shown, absent;
    } cases[] = {
        {LedgerKind::Subsidiary,
         "flist2.frf",
         // 台北總店: 1,500 + 50; 門市收入: 300 - 500 = -200, then -230 and -235; totals 35 of credit.
         {"明細分類帳", "1101-001", "台北總店", "上期餘額", "1,500", "1,550", "台北分店", "-200", "-230", "-235", "35",
          "合計"},
         {"F240320001"}},
        {LedgerKind::General,
         "flist2_1.frf",
         // 1101: 1,500 - 20 + 50 + 5; each line with its detail account before the summary.
         {"總分類帳", "庫存現金", "銷貨收入", "1,500", "1,480", "1,530", "1,535", "(1101-001 台北總店)", "-235"},
         {"F240320001"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        // An empty path means the layout could not be set up to print to PDF, and the case stops.
        const QString pdf = qtest::printLayoutToPdf(QLatin1String(c.layout), QStringLiteral("ledger.pdf"));
        ASSERT_FALSE(pdf.isEmpty());
        LedgerReport w(c.kind);
        w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/02/01"));
        w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/02/29"));
        // queryAndPrint answers Yes, prints the one previewed page into the PDF and returns its
        // text.
        const QString page = queryAndPrint(w, pdf);
        for (const QString &shown : c.shown)
            EXPECT_TRUE(page.contains(shown)) << shown.toStdString() << " in " << page.toStdString();
        // March's voucher lies outside the February range, so it must not print.
        for (const QString &absent : c.absent)
            EXPECT_FALSE(page.contains(absent)) << absent.toStdString();
    }
}

// The read of the accounts with their openings stops part way: on the
// server an administrator ends the session while the rows come, on the file
// a value cannot be computed at the lines of 4111001 after the accounts
// before it were read. The clerk is told in the data layer's words, and the
// accounts read before the stop are not taken for all of them (nothing is
// listed or kept for the printout). The next query lists every account.
TEST_P(LedgerReportTest, TheClerkIsToldWhenTheReadOfTheAccountsStopsPartWay)
{
    // The two engines stop the read in different ways: the server by ending the clerk's session,
    // the embedded file by an overflow in one account's rows.
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    // Set once the query returns, so the administrator thread stops polling even if the clerk
    // never waits on a write.
    std::atomic<bool> queried{false};
    std::thread administrator;
    if (server) {
        // Accounts enough, with names long enough, that the server sends
        // them longer than the program takes them in.
        exec(QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_acc, find_name, find_tdec) "
                            "select ?, 'G' || x, 1, '2024/01/15', '9' || lpad(cast(x as text), 6, '0'), "
                            "repeat('長名稱', 40), 1 from generate_series(1, 60000) x"),
             {kComp});
        // The clerk's server process id, so another session can watch it.
        const QVariant clerk = scalar(QStringLiteral("select pg_backend_pid()"));
        administrator = std::thread([this, clerk, &queried] {
            // Uses a second connection, since the clerk's is busy reading; it polls
            // pg_stat_activity until the clerk's process waits on ClientWrite, then ends it with
            // pg_terminate_backend.
            const std::unique_ptr<qdb::Connection> own = m_db->connectAgain();
            while (!queried.load()) {
                const QVariant sending =
                    own->scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = ? and "
                                               "wait_event = 'ClientWrite'"),
                                {clerk});
                if (sending.toInt() > 0) {
                    EXPECT_TRUE(own->exec(QStringLiteral("select pg_terminate_backend(?)"), {clerk}));
                    return;
                }
            }
        });
    } else {
        // The file groups the lines in the order of the index fincd_openings.
        exec(QStringLiteral("create temp view fincd as select comp, find_no, find_sn, find_acc, find_acct, find_name, "
                            "find_pre, find_dep, find_temp, find_tdec, find_tcre, case when find_acc = '4111001' then "
                            "abs(-9223372036854775808) else find_dat end as find_dat from main.fincd"));
    }
    LedgerReport w(LedgerKind::Subsidiary);
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/02/01"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/02/29"));
    w.queryButton()->click();
    // The query has returned, so the thread is released and joined before the results are checked.
    queried = true;
    if (administrator.joinable())
        administrator.join();
    // The server case gets the lost-connection text; the file case gets the data layer's overflow
    // message after 資料沒有讀完.
    if (server)
        EXPECT_EQ(lastText(), S("與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次"));
    else
        EXPECT_TRUE(lastText().startsWith(S("資料沒有讀完: integer overflow"))) << lastText().toStdString();
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    // No rows dataset and no 明細 scratch rows: the partial read is thrown away.
    EXPECT_EQ(w.rows(), nullptr); // nothing listed
    const QString heads = QStringLiteral("P01 || '|' || P02 || '|' || P03 || '|' || P04");
    EXPECT_EQ(scratch("report1", "明細", heads), QStringList());

    // The clerk's session was ended, so the cleanup goes through a fresh connection; the file case
    // just drops the view, so fincd is the table again.
    if (server)
        ASSERT_TRUE(m_db->connectAgain()->exec(QStringLiteral("delete from fincd where find_acc like '9%'")));
    else
        exec(QStringLiteral("drop view fincd"));
    // A second query on the same window lists the four openings and the five February lines.
    w.queryButton()->click();
    EXPECT_EQ(lastText(), S("是否要列印?"));
    EXPECT_EQ(scratch("report1", "明細", heads),
              QStringList({S("1101|庫存現金|0|0"), S("1101001|台北分店|0|0"), S("1101001|台北總店|1500|0"),
                           S("4111001|門市收入|300|500")}));
    ASSERT_NE(w.rows(), nullptr);
    EXPECT_EQ(w.rows()->recordCount(), 5);
}

// The grid reads a page of lines at the run and the rest as the user pages
// down or jumps to the end; the pages together are the lines the printout
// reads, in its order. A new run starts over; the export and the printout
// take every line whatever the grid has read.
TEST_P(LedgerReportTest, TheGridReadsAPageAtATimeToTheLastLine)
{
    // Day 3, for example, gives "F240403001".
    const auto aprilVoucher = [](int day) -> QString {
        return QStringLiteral("F2404%1").arg(day, 2, 10, QLatin1Char('0')) + QStringLiteral("001");
    };
    // Twelve vouchers of 10 × day on each side, with headers so that the last one can be opened.
    for (int day = 1; day <= 12; ++day) {
        const QString date = QStringLiteral("2024/04/%1").arg(day, 2, 10, QLatin1Char('0'));
        storeLine(aprilVoucher(day), 1, date, QStringLiteral("1101001"), S("台北總店"), 10 * day, 0);
        storeLine(aprilVoucher(day), 2, date, QStringLiteral("4111001"), S("門市收入"), 0, 10 * day);
        storeVoucherNumber(aprilVoucher(day));
    }
    const QStringList fields{QStringLiteral("find_acc"), QStringLiteral("find_dat"), QStringLiteral("find_no")};
    const QStringList printed{QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("P05")};
    allowVoucherEntry();
    main_app_path = qtest::tempDir();
    quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
    MainWindow form;
    LedgerReport w(LedgerKind::Subsidiary);
    // A page size of 4 is set before any query, so the first read holds four lines.
    w.rowsDataset().setPageSize(4);
    // Shown at a fixed size so the grid has a viewport that asks for more rows as it fills or
    // scrolls.
    w.resize(800, 400);
    w.show();
    qui::DBGrid *grid = w.grid();
    // Each query reads one page of 4; processEvents lets the view read further pages until its
    // visible area is full.
    const auto read = [&w](const char *from, const char *to, const char *first = "", const char *last = "") {
        w.setFilterText(QStringLiteral("cda"), S(from));
        w.setFilterText(QStringLiteral("cdb"), S(to));
        w.setFilterText(QStringLiteral("acct1"), S(first));
        w.setFilterText(QStringLiteral("acct2"), S(last));
        EXPECT_TRUE(w.query());
        EXPECT_EQ(w.rows()->recordCount(), 4);
        QApplication::processEvents(); // the view reads on until it is filled
    };

    read("2024/04/01", "2024/04/30");
    // There are 24 printed lines, two per April voucher, while the grid holds fewer rows.
    const QStringList all = printedLines(w.result(), printed);
    ASSERT_EQ(all.size(), 24);
    EXPECT_LT(grid->model()->rowCount(), 24);
    grid->setFocus();
    // Presses PageDown until the current row stops moving; at starts at -1, so the first press
    // always happens.
    for (int at = -1; grid->currentIndex().row() != at;) {
        at = grid->currentIndex().row();
        QTest::keyClick(grid, Qt::Key_PageDown);
        QApplication::processEvents();
    }
    // The last line is row 23, and by then all 24 rows have been read in the printout's order.
    EXPECT_EQ(grid->currentIndex().row(), 23);
    EXPECT_EQ(grid->model()->rowCount(), 24);
    EXPECT_EQ(qtest::rowsOf(*w.rows(), fields), all);
    // A double click on the last line opens its voucher.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    // The last line is 4111001 of April 12, so its voucher opens.
    QList<VoucherWindow *> open = voucherEditors(form);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->shownNumber(), S("F240412001"));

    // Another account: the first page again, Ctrl+End to its last line.
    read("2024/04/01", "2024/04/30", "4111001", "4111001");
    // A new query with the range 4111001 to 4111001 starts the grid over at row 0.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    const QStringList sales = printedLines(w.result(), printed);
    ASSERT_EQ(sales.size(), 12);
    grid->setFocus();
    // Ctrl+End reads every remaining page and lands on row 11, the twelfth sales line.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), 11);
    EXPECT_EQ(w.rows()->fieldByName(QStringLiteral("find_no")).asString(), S("F240412001"));
    EXPECT_EQ(qtest::rowsOf(*w.rows(), fields), sales);

    // The export of a run nobody scrolled has every line.
    read("2024/04/01", "2024/04/30");
    // A fresh run that nobody scrolled: the export still has the header and all 24 lines, 25 rows
    // in all.
    w.csvButton()->click();
    QList<QStringList> exported;
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &exported, big5).ok);
    EXPECT_EQ(exported.size(), 25);

    // So has the printout: every voucher of April twice (cash and sales).
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist2")));
    // A second window with the same page size prints from the source, so every voucher number
    // appears at least twice across the pages.
    LedgerReport printing(LedgerKind::Subsidiary);
    printing.rowsDataset().setPageSize(4);
    printing.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/04/01"));
    printing.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/04/30"));
    QString firstPage;
    EXPECT_GE(queryAndPreview(printing, &firstPage), 1);
    QString pages;
    for (const auto &page : printing.report().document().pages)
        pages += page.text();
    for (int day = 1; day <= 12; ++day)
        EXPECT_GE(pages.count(aprilVoucher(day)), 2) << aprilVoucher(day).toStdString();
}

QUELT_INSTANTIATE_ENGINES(LedgerReportTest);

// The general ledger of a parent in the middle of the chart: vouchers the
// writer stored mix lines of the parent 4111 (its own account and two
// sub-accounts) with lines of 4110 before it and 4112 after it in account
// order. The grid's pages, the printout and the openings are the lines and
// sums of the parents asked for, in account, date, number and line order.
class ParentLedgerTest : public LedgerTest {
protected:
    // One line as the writer stored it, with the parent taken from the first four characters of
    // its account.
    struct WrittenLine {
        QString parent, account, date, number;
        int sn = 0;
        double debit = 0, credit = 0;
    };

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // Parents 4110, 4111 (its own account and two sub-accounts) and 4112, in that account
        // order.
        const QStringList neighbours{QStringLiteral("4110001"), QStringLiteral("4111"), QStringLiteral("4111001"),
                                     QStringLiteral("4111002"), QStringLiteral("4112001")};
        for (const QString &code : QStringList{QStringLiteral("1101001")} + neighbours)
            storeAccount(code, S("科目") + code);
        // Four vouchers of February (the openings of March), then two a day
        // in March; some credit one account twice, told apart by line.
        for (int k = 0; k < 28; ++k) {
            Voucher v;
            v.comp = kComp;
            v.date = k < 4 ? QStringLiteral("2024/02/%1").arg(10 + k)
                           : QStringLiteral("2024/03/%1").arg(1 + (k - 4) / 2, 2, 10, QLatin1Char('0'));
            v.currency = QStringLiteral("NT$");
            const auto credit = [&v](const QString &account, double amount) {
                VoucherLine line;
                line.account = account;
                line.accountName = S("科目") + account;
                line.credit = line.localCredit = amount;
                v.lines.push_back(line);
            };
            // Two credits on accounts chosen by k, and on every fourth k a third credit on the
            // first one's account: k = 0 credits 4110001 with 10 and 1000, and 4111 with 100.
            credit(neighbours[k % 5], 10 + k);
            credit(neighbours[(k * 3 + 1) % 5], 100 + k);
            if (k % 4 == 0)
                credit(neighbours[k % 5], 1000 + k);
            // The cash debit is the sum of the credits and is put first, so every voucher balances
            // before its totals are computed and it is written.
            VoucherLine cash;
            cash.account = QStringLiteral("1101001");
            for (const VoucherLine &line : v.lines)
                cash.debit += line.credit;
            cash.localDebit = cash.debit;
            v.lines.insert(v.lines.begin(), cash);
            v.computeTotals();
            // The lines are recorded after the write, with the number and line numbers v holds at
            // that point.
            ASSERT_TRUE(VoucherWriter(db()).addVoucher(v).ok());
            for (const VoucherLine &line : v.lines)
                written.push_back(
                    {line.account.left(4), line.account, v.date, v.number, line.sn, line.localDebit, line.localCredit});
        }
    }

    /// The written lines of the parents `first` to `last` (blank: no bound)
    /// in March, as "account|date|number|debit|credit" in account, date,
    /// number and line order.
    QStringList linesOf(const QString &first, const QString &last) const
    {
        // Parents compare as text against the bounds, and only March lines are kept; they are then
        // sorted by account, date, number and line, as the ledger lists them.
        std::vector<WrittenLine> kept;
        for (const WrittenLine &line : written)
            if ((first.isEmpty() || line.parent >= first) && (last.isEmpty() || line.parent <= last)
                && line.date >= QStringLiteral("2024/03/01"))
                kept.push_back(line);
        std::ranges::sort(kept, {}, [](const WrittenLine &l) { return std::tie(l.account, l.date, l.number, l.sn); });
        QStringList texts;
        for (const WrittenLine &l : kept)
            texts << QStringList{l.account, l.date, l.number, QString::number(l.debit), QString::number(l.credit)}.join(
                u'|');
        return texts;
    }

    /// The parents `first` to `last` with their February sums as
    /// "parent|debit|credit".
    QStringList openingsOf(const QString &first, const QString &last) const
    {
        // sums[line.parent] creates an entry for every parent in range, so a parent with only
        // March lines still opens at 0|0; the map keeps parents in order.
        std::map<QString, std::pair<double, double>> sums;
        for (const WrittenLine &line : written)
            if ((first.isEmpty() || line.parent >= first) && (last.isEmpty() || line.parent <= last)) {
                std::pair<double, double> &sum = sums[line.parent];
                if (line.date < QStringLiteral("2024/03/01")) {
                    sum.first += line.debit;
                    sum.second += line.credit;
                }
            }
        QStringList texts;
        for (const auto &[parent, sum] : sums)
            texts << QStringList{parent, postedNumberText(sum.first), postedNumberText(sum.second)}.join(u'|');
        return texts;
    }

    std::vector<WrittenLine> written;
};

TEST_P(ParentLedgerTest, AParentInTheMiddleOfTheChartPagesThroughItsOwnLines)
{
    const QStringList fields{QStringLiteral("find_acc"), QStringLiteral("find_dat"), QStringLiteral("find_no"),
                             QStringLiteral("find_tdec"), QStringLiteral("find_tcre")};
    const QStringList printed{QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("P05"),
                              QStringLiteral("P07"), QStringLiteral("P08")};
    // A general ledger with pages of four, shown so the grid reads more as it scrolls.
    LedgerReport w(LedgerKind::General);
    w.rowsDataset().setPageSize(4);
    w.resize(800, 300);
    w.show();
    qui::DBGrid *grid = w.grid();
    struct Case {
        const char *name, *first, *last;
        // Marks the last case, which moves one stored line; no case runs after it.
        bool storedUnderAnotherParent = false;
    } cases[] = {
        {"one parent", "4111", "4111"},
        {"a parent and the next", "4111", "4112"},
        {"every parent up to one", "", "4111"},
        {"every parent from one", "4111", ""},
        // A database written elsewhere may hold a line whose parent is not
        // its account's first four characters: it is listed under its parent.
        {"a line stored under another parent", "4111", "4111", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storedUnderAnotherParent) {
            // The first March line of 4112001 is set to the parent 4111, both in fincd and in
            // written, so it is expected under 4111 even though its account is 4112001.
            const auto moved = std::ranges::find_if(written, [](const WrittenLine &line) {
                return line.account == QStringLiteral("4112001") && line.date >= QStringLiteral("2024/03/01");
            });
            ASSERT_NE(moved, written.end());
            exec(QStringLiteral("update fincd set find_acct = '4111' where comp = ? and find_no = ? and find_sn = ?"),
                 {kComp, moved->number, moved->sn});
            moved->parent = QStringLiteral("4111");
        }
        const QStringList expected = linesOf(S(c.first), S(c.last));
        // More than 12 lines, so they span several pages of four.
        ASSERT_GT(expected.size(), 12);
        w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/03/01"));
        w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/03/31"));
        w.setFilterText(QStringLiteral("acct1"), S(c.first));
        w.setFilterText(QStringLiteral("acct2"), S(c.last));
        QTest::mouseClick(w.queryButton(), Qt::LeftButton);
        // The first page holds the first four expected lines.
        EXPECT_EQ(qtest::rowsOf(*w.rows(), fields), expected.mid(0, 4));
        // The openings are written to report1 under 總明細 as parent, debit and credit.
        EXPECT_EQ(rowsText(QStringLiteral("select P01, P03, P04 from report1 where account = 'tester' and type = ? "
                                          "order by qrowid"),
                           {S("總明細")}),
                  openingsOf(S(c.first), S(c.last)));
        EXPECT_EQ(printedLines(db(), w.result(), printed), expected);

        // Page by page: what the grid holds is always the first lines.
        QApplication::processEvents();
        EXPECT_LT(grid->model()->rowCount(), expected.size());
        grid->setFocus();
        // Before each PageDown, the rows held must be a prefix of the expected lines; the loop
        // ends when the current row stops moving.
        for (int at = -1; grid->currentIndex().row() != at;) {
            at = grid->currentIndex().row();
            const QStringList held = qtest::rowsOf(*w.rows(), fields);
            EXPECT_EQ(held, expected.mid(0, held.size()));
            QTest::keyClick(grid, Qt::Key_PageDown);
            QApplication::processEvents();
        }
        EXPECT_EQ(grid->currentIndex().row(), expected.size() - 1);
        EXPECT_EQ(qtest::rowsOf(*w.rows(), fields), expected);
    }
}

QUELT_INSTANTIATE_ENGINES(ParentLedgerTest);

// Derives from LedgerReportTest for its helpers but calls LedgerTest::SetUp, so none of the ledger
// data is stored, only the 2008, 2009 and 2024 lines below.
class JournalReportTest : public LedgerReportTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeLine("F090101001", 1, "2009/01/01", "4111001", "門市收入", 0, 400);
        storeLine("F090101001", 2, "2009/01/01", "1101001", "台北總店", 100, 0);
        storeLine("F090101001", 3, "2009/01/01", "1102001", "第一銀行", 300, 0);
        // The opening voucher falls on the same day as F090101001.
        storeLine("0000000000", 1, "2009/01/01", "1101001", "台北總店", 1000, 0);
        storeLine("0000000000", 2, "2009/01/01", "3101", "資本", 0, 1000);
        storeLine("F090131999", 1, "2009/01/31", "1101002", "台中分店", 10, 0);
        storeLine("F090131999", 2, "2009/01/31", "4111001", "門市收入", 0, 10);
        storeLine("F090201001", 1, "2009/02/01", "1101", "庫存現金", 0, 70);
        storeLine("F090201001", 2, "2009/02/01", "1102001", "第一銀行", 70, 0);
        // A 2008 line on cash 1101, earlier than every 2009 line.
        storeLine("F081231001", 1, "2008/12/31", "1101", "庫存現金", 500, 0);
        storeLine("F081231001", 2, "2008/12/31", "4111001", "門市收入", 0, 500);
        storeLine("F090115001", 1, "2009/01/15", "6111001", "薪資支出", 200, 0);
        storeLine("F090115001", 2, "2009/01/15", "1101002", "台中分店", 0, 200);
        storeLine("F240517001", 1, "2024/05/17", "1101001", "台北總店", 8, 0);
        storeLine("F240517001", 2, "2024/05/17", "4111001", "門市收入", 0, 8);
        // Only today's voucher has a header, and it is the one the window opens.
        storeVoucherNumber(QStringLiteral("F240517001"));
        exec(QStringLiteral("update fincd set find_dec = null, find_tdec = null where find_tdec = 0"));
        exec(QStringLiteral("update fincd set find_cre = null, find_tcre = null where find_tcre = 0"));
    }
    // Runs the journal into a local dataset and returns number|account for each line.
    QStringList journal(const ReportInput &in)
    {
        qdb::Dataset rows(&db());
        const ReportResult r = journalDefinition().run(db(), in, rows);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return qtest::rowsOf(rows, {QStringLiteral("find_no"), QStringLiteral("find_acc")});
    }
};

TEST_P(JournalReportTest, DebitsFirstTheLargestFirstAndNumberRangesInTextOrder)
{
    struct Case {
        const char *name;
        ReportInput in;
        QStringList lines;
    } cases[] = {
        {"a voucher's debits first, the larger first; the opening voucher first on its day",
         filters("2009/01/01", "2009/01/01"),
         {"0000000000|1101001", "0000000000|3101", "F090101001|1102001", "F090101001|1101001", "F090101001|4111001"}},
        {"a number range in text order",
         filters("", "", "F090101001", "F090131999"),
         {"F090101001|1102001", "F090101001|1101001", "F090101001|4111001", "F090115001|6111001", "F090115001|1101002",
          "F090131999|1101002", "F090131999|4111001"}},
        {"the opening voucher sorts before every number",
         filters("", "", "", "F090101001"),
         {"F081231001|1101", "F081231001|4111001", "0000000000|1101001", "0000000000|3101", "F090101001|1102001",
          "F090101001|1101001", "F090101001|4111001"}},
        {"the default of today", filters("2024/05/17", "2024/05/17"), {"F240517001|1101001", "F240517001|4111001"}},
    };
    // On 2009/01/01 the opening voucher lists first, and F090101001 puts its 300 debit on 1102001
    // before the 100 on 1101001, then the credit. As text, "0000000000" falls in the third range,
    // yet it lists after F081231001 of 2008/12/31.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(journal(c.in), c.lines);
    }
    // Blank bounds list every stored line: 3 + 2 × 6 = 15.
    EXPECT_EQ(journal(filters("", "")).size(), 15);
}

TEST_P(JournalReportTest, TheJournalBringsAnOpenEditorForwardAndPrintsDayTotals)
{
    allowVoucherEntry();
    MainWindow form;
    JournalReport w;
    EXPECT_EQ(w.objectName(), S("flist3F"));
    EXPECT_FALSE(w.openVoucherButton()->isEnabled()); // nothing read yet
    // No dates are set, so the query takes today, 2024/05/17, and lists F240517001's two lines.
    w.queryButton()->click();                         // today's lines
    ASSERT_EQ(qtest::valuesOf(*w.rows(), "find_no"), QStringList({S("F240517001"), S("F240517001")}));
    ASSERT_TRUE(w.openVoucherButton()->isEnabled());
    w.openVoucherButton()->click();
    ASSERT_EQ(voucherEditors(form).size(), 1);
    EXPECT_EQ(voucherEditors(form).front()->shownNumber(), S("F240517001"));

    const QString pdf = qtest::printLayoutToPdf(QStringLiteral("flist3.frf"), QStringLiteral("journal.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2009/01/01"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2009/01/31"));
    script->clear();
    // 1,400 is the debits of 2009/01/01 (100 + 300 + 1000), and 1,610 adds the 200 of January 15
    // and the 10 of January 31.
    const QString page = queryAndPrint(w, pdf);
    for (const char *shown : {"日記帳", "2009/01/01", "F090101001", "1102-001", "本日合計", "1,400", "總計", "1,610"})
        EXPECT_TRUE(page.contains(S(shown))) << shown << " in " << page.toStdString();
    // The date (beside the period) and the number stand once for their lines.
    EXPECT_EQ(page.count(S("2009/01/01")), 2);
    EXPECT_EQ(page.count(S("F090101001")), 1);

    // The open editor keeps its voucher: no question, nothing replaced.
    w.rows()->last();
    // The last row is the same voucher, so the editor already shows it and nothing is asked.
    script->clear();
    w.openVoucherButton()->click();
    EXPECT_TRUE(script->messages().empty());
    ASSERT_EQ(voucherEditors(form).size(), 1);
    EXPECT_EQ(voucherEditors(form).front()->shownNumber(), S("F240517001"));
}

TEST_P(JournalReportTest, TheCashBookOpensWithEveryEarlierCashLine)
{
    struct Case {
        const char *name;
        ReportInput in;
        const char *opening;
        QStringList lines;
    } cases[] = {
        {"earlier years, the opening voucher and the detail accounts, other accounts never",
         filters("2009/02/01", "2009/02/28"),
         "1410",
         {"F090201001|1101|0|70|1340"}},
        {"a blank from-date opens at 0",
         filters("", "2009/01/31"),
         "0",
         {"F081231001|1101|500|0|500", "0000000000|1101001|1000|0|1500", "F090101001|1101001|100|0|1600",
          "F090115001|1101002|0|200|1400", "F090131999|1101002|10|0|1410"}},
    };
    // February 2009 opens at 500 + 1000 + 100 - 200 + 10 = 1410, from the 2008 line, the opening
    // voucher and the 1101 detail accounts. 1102001 is left out, and the one February line leaves
    // 1410 - 70 = 1340.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qdb::Dataset rows(&db());
        const ReportResult r = cashBookDefinition().run(db(), c.in, rows);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.variables.value(QStringLiteral("tcash1")).toString(), S(c.opening));
        QStringList lines;
        // valueAt counts rows from 1 up to recordCount.
        for (int i = 1; i <= rows.recordCount(); ++i)
            lines << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(rows.valueAt(i, QStringLiteral("find_no")).toString(),
                              rows.valueAt(i, QStringLiteral("find_acc")).toString(),
                              postedNumberText(rows.valueAt(i, QStringLiteral("find_tdec")).toDouble()),
                              postedNumberText(rows.valueAt(i, QStringLiteral("find_tcre")).toDouble()),
                              postedNumberText(rows.valueAt(i, QStringLiteral("cash_balance")).toDouble()));
        EXPECT_EQ(lines, c.lines);
    }

    // The cash book layout prints to PDF; the preview below then shows one page starting from
    // January 15.
    ASSERT_FALSE(qtest::printLayoutToPdf(QStringLiteral("flist4.frf"), QStringLiteral("cash.pdf")).isEmpty());
    CashBookReport w;
    EXPECT_EQ(w.objectName(), S("flist4F"));
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2009/01/15"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2009/01/31"));
    QString page;
    EXPECT_EQ(queryAndPreview(w, &page), 1);
    // 500 + 1,000 + 100 before, then -200 and +10.
    for (const char *shown : {"現金簿", "上期結存", "1,600", "1,400", "1,410"})
        EXPECT_TRUE(page.contains(S(shown))) << shown << " in " << page.toStdString();
}

QUELT_INSTANTIATE_ENGINES(JournalReportTest);

class AccountListReportTest : public LedgerTest {};

TEST_P(AccountListReportTest, RangesInCodeOrderAndPrintOnlyWithRows)
{
    // The accounts are stored out of code order but listed in code order.
    for (const char *code : {"2101001", "1101002", "1101", "1100", "1102", "1101001", "2101"})
        storeAccount(S(code), S("科目") + S(code));
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist7")));
    AccountListReport w;
    EXPECT_EQ(w.objectName(), S("flist7F"));
    struct Case {
        const char *name, *from, *to;
        QStringList codes;
    } cases[] = {
        {"the whole chart", "", "", {"1100", "1101", "1101001", "1101002", "1102", "2101", "2101001"}},
        {"1100 to 1199 with the seven-digit accounts", "1100", "1199", {"1100", "1101", "1101001", "1101002", "1102"}},
        {"a to-account of 1101 leaves out its seven-digit accounts", "1100", "1101", {"1100", "1101"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bounds compare as text: "1101001" is above "1101", so a to-account of 1101 leaves it
        // out, while 1199 keeps it.
        w.setFilterText(QStringLiteral("acct1"), S(c.from));
        w.setFilterText(QStringLiteral("acct2"), S(c.to));
        w.queryButton()->click();
        ASSERT_NE(w.rows(), nullptr);
        EXPECT_EQ(qtest::valuesOf(*w.rows(), "acct_4"), c.codes);
        EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());
    }
    // Each class digit on a page of its own.
    w.setFilterText(QStringLiteral("acct1"), QString());
    w.setFilterText(QStringLiteral("acct2"), QString());
    QString page;
    // Blank bounds print two pages, class 1 and class 2, and the first page holds no 2101.
    EXPECT_EQ(queryAndPreview(w, &page), 2);
    EXPECT_TRUE(page.contains(S("1101-001"))) << page.toStdString();
    EXPECT_FALSE(page.contains(S("2101")));

    // Nothing in the range: the question is still asked, and Yes prints nothing.
    w.setFilterText(QStringLiteral("acct1"), QStringLiteral("3000"));
    // 3000 to 3999 matches no account: the question is still asked, no preview opens and the print
    // button is disabled.
    w.setFilterText(QStringLiteral("acct2"), QStringLiteral("3999"));
    script->clear();
    script->answer(QMessageBox::Yes);
    bool previewed = false;
    script->onModal([&previewed](QDialog &) {
        previewed = true;
        return 0;
    });
    w.queryButton()->click();
    EXPECT_EQ(lastText(), S("是否要列印?"));
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    EXPECT_FALSE(previewed);
}

QUELT_INSTANTIATE_ENGINES(AccountListReportTest);

class LedgerReportMenuTest : public LedgerTest {};

namespace {

bool isAnalysis(QWidget *w, const char *title)
{
    // True only for an analysis window whose title reads the given text.
    const auto *analysis = dynamic_cast<AccountAnalysisReport *>(w);
    return analysis && analysis->title()->text() == S(title);
}

} // namespace

// Each window opens by its Name under its program code.
TEST_P(LedgerReportMenuTest, TheNamesOpenTheirWindows)
{
    const struct {
        const char *name, *code;
        bool (*isWindow)(QWidget *);
    } cases[] = {
        {"flist2F", "FR02", [](QWidget *w) { return dynamic_cast<LedgerReport *>(w) != nullptr; }},
        {"flist2F_1", "FR07", [](QWidget *w) { return dynamic_cast<LedgerReport *>(w) != nullptr; }},
        {"flist3F", "FR03", [](QWidget *w) { return dynamic_cast<JournalReport *>(w) != nullptr; }},
        {"flist4F", "FR04", [](QWidget *w) { return dynamic_cast<CashBookReport *>(w) != nullptr; }},
        {"flist7F", "FR08", [](QWidget *w) { return dynamic_cast<AccountListReport *>(w) != nullptr; }},
        {"flist11F", "FR12", [](QWidget *w) { return dynamic_cast<OpenItemLedgerReport *>(w) != nullptr; }},
        {"flist8F", "FR09", [](QWidget *w) { return isAnalysis(w, "收入分析表"); }},
        {"flist9F", "FR10", [](QWidget *w) { return isAnalysis(w, "成本分析表"); }},
        {"flist10F", "FR11", [](QWidget *w) { return isAnalysis(w, "費用分析表"); }},
        {"flist12F", "FR14", [](QWidget *w) { return dynamic_cast<CashFlowReport *>(w) != nullptr; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Grants a view and print right on the case's program code only.
        exec(QStringLiteral(
                 "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, "
                 "u_cost) values (?, 'tester', ?, 'Y', 'N', 'N', 'N', 'Y', 'N', 'N')"),
             {kComp, S(c.code)});
        MainWindow form; // more windows than one form may hold
        // The window is looked up by its name under its program code, and it must be of the case's
        // type and keep that name.
        QWidget *w = form.openWindow({.name = S(c.name), .programCode = S(c.code)});
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c.isWindow(w));
        EXPECT_EQ(w->objectName(), S(c.name));
    }
}

QUELT_INSTANTIATE_ENGINES(LedgerReportMenuTest);

// Vouchers the transfer wrote and posting summed: the ledgers' grid and
// their printout list the same lines with the same totals.
class LedgerPrintoutTest : public TransferTest {
protected:
    /// Three sales of April and May transferred into vouchers and both
    /// months posted.
    void transferAndPost()
    {
        // Stores the sale rules, then three sales, two of them in May; all three are transferred
        // and both months posted.
        storeSaleRules();
        storeDocument(S("銷貨"), QStringLiteral("S0"), 300, true, QStringLiteral("2024/04/20"));
        storeDocument(S("銷貨"), QStringLiteral("S1"), 1000, true, QStringLiteral("2024/05/10"));
        storeDocument(S("銷貨"), QStringLiteral("S2"), 400, false, QStringLiteral("2024/05/17"));
        const TransferOutcome done = transfer(S("銷貨"));
        ASSERT_TRUE(done.result.ok()) << done.result.message().toStdString();
        ASSERT_EQ(done.written.size(), 3);
        post(QStringLiteral("2024/04"));
        post(QStringLiteral("2024/05"));
    }
};

/// An amount as the layouts print it: thousands separated, no decimals.
QString printedAmount(double amount)
{
    // English locale with no decimals: 1765 prints as "1,765".
    return QLocale(QLocale::English).toString(amount, 'f', 0);
}

TEST_P(LedgerPrintoutTest, TheScreenAndThePrintoutShowTheSameLinesAndTotals)
{
    ASSERT_NO_FATAL_FAILURE(transferAndPost());

    const std::pair<LedgerKind, const char *> kinds[] = {{LedgerKind::Subsidiary, "flist2.frf"},
                                                         {LedgerKind::General, "flist2_1.frf"}};
    for (const auto &[kind, layout] : kinds) {
        SCOPED_TRACE(layout);
        const QString pdf = qtest::printLayoutToPdf(QLatin1String(layout), QStringLiteral("ledger.pdf"));
        ASSERT_FALSE(pdf.isEmpty());
        LedgerReport w(kind);
        w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/05/01"));
        w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/05/31"));
        const QString page = queryAndPrint(w, pdf);

        // Each account's lines on screen: their count per voucher, and the
        // debit, credit and closing balance (after April's opening) printed.
        qdb::Dataset &rows = *w.rows();
        // Lines are counted per voucher number. Sums go per account in the subsidiary ledger, and
        // per parent (the first four characters) in the general ledger.
        QMap<QString, int> linesOf;
        QMap<QString, std::array<double, 2>> totals;
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString account = rows.fieldByName(QStringLiteral("find_acc")).asString();
            ++linesOf[rows.fieldByName(QStringLiteral("find_no")).asString()];
            std::array<double, 2> &sums = totals[kind == LedgerKind::General ? account.left(4) : account];
            sums[0] += rows.fieldByName(QStringLiteral("find_tdec")).asDouble();
            sums[1] += rows.fieldByName(QStringLiteral("find_tcre")).asDouble();
        }
        // There are two May vouchers, S1 and S2.
        ASSERT_EQ(linesOf.size(), 2);
        EXPECT_EQ(rows.recordCount(), 5); // 1142, 4111 and 2204 of S1; 1142 and 4111 of S2
        // Each voucher number prints as many times as it has lines on screen.
        for (auto line = linesOf.cbegin(); line != linesOf.cend(); ++line)
            EXPECT_EQ(page.count(line.key()), line.value()) << line.key().toStdString();
        // April's closing balances per parent, which are May's openings.
        const QMap<QString, double> openings{
            {QStringLiteral("1142"), 315}, {QStringLiteral("4111"), -300}, {QStringLiteral("2204"), -15}};
        ASSERT_EQ(totals.size(), 3);
        for (auto sums = totals.cbegin(); sums != totals.cend(); ++sums) {
            const double opening = openings.value(sums.key().left(4));
            // Checks debit, credit and closing balance = opening + debit - credit; for 1142 that
            // is 315 + 1,050 + 400 = 1,765. Zero amounts are not looked for.
            for (const double amount : {sums.value()[0], sums.value()[1], opening + sums.value()[0] - sums.value()[1]})
                EXPECT_TRUE(amount == 0 || page.contains(printedAmount(amount)))
                    << sums.key().toStdString() << " " << amount << " in " << page.toStdString();
        }
    }
}

// The statements print the rows their grid shows, with the same totals.
TEST_P(LedgerPrintoutTest, TheStatementsPrintTheRowsTheyShow)
{
    ASSERT_NO_FATAL_FAILURE(transferAndPost());
    // Every modal, the preview included, closes at once.
    script->onModal([](QDialog &) { return 0; });
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist5")));
    IncomeStatementReport income(QStringLiteral("一般"));
    income.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/05"));
    income.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/05"));
    script->answer(QMessageBox::Yes);
    ASSERT_TRUE(income.query());
    const QString incomePage = income.report().document().pages.value(0).text();

    // flist6 is installed into the same kind of scratch folder for the balance sheet's query that
    // follows.
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist6")));
    BalanceSheetReport balance(QStringLiteral("一般"));
    balance.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/05"));
    script->answer(QMessageBox::Yes);
    ASSERT_TRUE(balance.query());
    balance.printMenu()->actions().value(0)->trigger(); // 報告式
    const QString balancePage = balance.report().document().pages.value(0).text();

    // 4111: 1,400 of May; 1142: 315 + 1,050 + 400; 2204: 15 + 50 (on the
    // debit side the transfer's chart gives it); 3229: the year's 1,700.
    const std::tuple<ReportWindow *, QString, QStringList> cases[] = {
        {&income, incomePage, {S("4111|1400")}},
        {&balance, balancePage, {S("1142|1765"), S("2204|-65"), S("3229|1700")}},
    };
    for (const auto &[report, page, expected] : cases) {
        SCOPED_TRACE(report->objectName().toStdString());
        // Rows read as account|F01 amount, e.g. 4111|1400 for May's income.
        EXPECT_EQ(rowsText(*report->rows(), {QStringLiteral("P02"), QStringLiteral("F01")}), expected);
        // Each row's P04 text and its amount must appear on the printed page.
        for (report->rows()->first(); !report->rows()->eof(); report->rows()->next()) {
            const qdb::Dataset &row = *report->rows();
            EXPECT_TRUE(page.contains(row.fieldByName(QStringLiteral("P04")).asString()));
            EXPECT_TRUE(page.contains(printedAmount(row.fieldByName(QStringLiteral("F01")).asDouble())))
                << page.toStdString();
        }
        // The s1 and s2 totals must be printed as well.
        for (const QString &total : {QStringLiteral("s1"), QStringLiteral("s2")})
            EXPECT_TRUE(page.contains(printedAmount(report->result().totals.value(total))))
                << total.toStdString() << " in " << page.toStdString();
    }
}

// The open-item ledger's grid comes from one aggregate and its printout
// from the scratch rows a print writes: each grid row prints once with
// totals equal to its sums, and each counterpart line under it.
TEST_P(LedgerPrintoutTest, TheOpenItemLedgerPrintsTheRowsItShows)
{
    ASSERT_NO_FATAL_FAILURE(transferAndPost());
    script->onModal([](QDialog &) { return 0; });
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist11")));
    OpenItemLedgerReport w;
    // From April: nothing before it, so each row's printed totals are its sums.
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/04/01"));
    // April has no earlier lines, so the printed totals equal the grid's sums.
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/05/31"));
    script->answer(QMessageBox::Yes);
    ASSERT_TRUE(w.query());
    QString page;
    // The pages are joined with newlines so that the counts run over the whole printout.
    for (const auto &printed : w.report().document().pages)
        page += printed.text() + u'\n';

    qdb::Dataset &rows = *w.rows();
    // One row per counterpart and account: C001 has 1142 with a debit of 1765, 2204 with a credit
    // of 65 and 4111 with a credit of 1700.
    EXPECT_EQ(qtest::rowsOf(rows, {QStringLiteral("find_obj"), QStringLiteral("find_acc"), QStringLiteral("find_dec"),
                                   QStringLiteral("find_cre")}),
              QStringList({S("C001|1142|1765|0"), S("C001|2204|0|65"), S("C001|4111|0|1700")}));
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString name = rows.fieldByName(QStringLiteral("find_name")).asString();
        // Each row's name prints exactly once.
        EXPECT_EQ(page.count(name), 1) << name.toStdString() << " in " << page.toStdString();
        for (const char *sum : {"find_dec", "find_cre"}) {
            const double amount = rows.fieldByName(QLatin1String(sum)).asDouble();
            EXPECT_TRUE(amount == 0 || page.contains(printedAmount(amount)))
                << name.toStdString() << " " << amount << " in " << page.toStdString();
        }
    }
    // Every line the transfer wrote with a counterpart, once under its row.
    const QStringList lines = rowsText(
        QStringLiteral("select find_no, count(*) from fincd where comp = ? and find_obj <> '' group by find_no"),
        {kComp});
    // Three vouchers carry a counterpart, and each number must print as many times as it has such
    // lines.
    ASSERT_EQ(lines.size(), 3);
    for (const QString &voucher : lines)
        EXPECT_EQ(page.count(voucher.section(u'|', 0, 0)), voucher.section(u'|', 1).toInt()) << voucher.toStdString();
}

QUELT_INSTANTIATE_ENGINES(LedgerPrintoutTest);
