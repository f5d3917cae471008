// The trial balance's run without widgets: range and cumulative sums per
// account and per parent, an account posted only before the range, a
// from-month after the to-month, the closing period by the to-month, a
// blank to-month, an account posted under two names, balanced vouchers
// giving equal cumulative sides; this login's rows only; the export.

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "ledger/trialbalancereport.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"
#include "platform/db/format.h"
#include "platform/ui/dbgrid.h"

#include <QHeaderView>
#include <QLineEdit>

using namespace quelt;

namespace {

// Builds the filters the trial balance reads: "cda" holds the from-month, "cdb" the to-month, and
// "det" at "1" asks for account rows beside the parent rows, which the window test turns off by
// leaving "det" empty.
ReportInput months(const QString &from, const QString &to)
{
    ReportInput in;
    in.texts.insert(QStringLiteral("cda"), from);
    in.texts.insert(QStringLiteral("cdb"), to);
    in.texts.insert(QStringLiteral("det"), QStringLiteral("1"));
    return in;
}

} // namespace

// Each test starts from the postings stored in SetUp, so every expected row below can be traced
// back to these storePosted calls; a test needing other data deletes finpos first.
class TrialBalanceTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        // Only 1101 and 4111 get an account row; 1109 below has none, so its parent row carries a
        // blank name, as in the "1109||..." rows.
        storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"));
        storeAccount(QStringLiteral("4111"), QStringLiteral("銷貨收入"));
        // Posted in closing period 13 of the year before, this line lies before every tested
        // range, so it only reaches the cumulative debit of 4111001, the 500 in each case.
        storePosted("2023/13", "4111001", "門市收入", 500, 0, 1, 0);
        storePosted("2024/01", "1101001", "台北總店", 100, 0, 1, 0);
        storePosted("2024/01", "4111001", "門市收入", 0, 100, 0, 1);
        storePosted("2024/03", "1101001", "台北總店", 40, 10, 2, 1);
        // Under P03, P04 ordering 台北分店 sorts before 台北總店, so it is the first of the two 1101001
        // rows.
        storePosted("2024/03", "1101001", "台北分店", 5, 0, 1, 0); // renamed: its own row
        // A department does not split the row: March's credit for 4111001 is 30 + 5 = 35 over 2
        // credit lines.
        storePosted("2024/03", "4111001", "門市收入", 0, 30, 0, 1, QStringLiteral("業務"));
        storePosted("2024/03", "4111001", "門市收入", 0, 5, 0, 1);
        storePosted("2024/03", "1109001", "暫付款", 0, 0, 0, 0); // a parent without an account row
        // December's 7 shows only once the to-month reaches 12: 台北總店's cumulative debit of 140 in
        // March becomes 147 from December on.
        storePosted("2024/12", "1101001", "台北總店", 7, 0, 1, 0);
        // Period 13 of 2024 counts only when the to-month is "2024/13": it adds 135 debit to
        // 4111001, giving a cumulative debit of 635 there and 500 otherwise.
        storePosted("2024/13", "4111001", "門市收入", 135, 0, 1, 0);
        // This row is marked "開帳" rather than "過帳"; its 9999 appears in no expected sum, so only
        // the posted rows are summed.
        exec(QStringLiteral("insert into finpos (comp, finp_dat, finp_acc, finp_accN, finp_acct, finp_dec, finp_cre, "
                            "finp_temp) values (?, '2024/01', '1101001', '台北總店', '1101', 9999, 0, '開帳')"),
             {kComp});
    }
    // finp_acct takes the account's first four characters as the parent code, so "1101001" gives
    // "1101"; a missing department is stored as an empty string, not NULL.
    void storePosted(const char *month, const char *account, const char *name, double debit, double credit, int debits,
                     int credits, const QString &department = QString())
    {
        const QString acc = QString::fromUtf8(account);
        exec(QStringLiteral("insert into finpos (comp, finp_dat, finp_acc, finp_accN, finp_acct, finp_dec, finp_dcou, "
                            "finp_cre, finp_ccou, finp_temp, finp_dep) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '過帳', ?)"),
             {kComp, QString::fromUtf8(month), acc, QString::fromUtf8(name), acc.left(4), debit, debits, credit,
              credits, department.isNull() ? QStringLiteral("") : department});
    }
    /// The run's report1 or report2 rows of this login, the given columns joined by "|".
    QStringList scratch(const QString &table, const QString &columns, const QString &order)
    {
        return column(QStringLiteral("select %1 from %2 where account = 'tester' and type = '試算表' order by %3")
                          .arg(columns, table, order));
    }
    /// Runs the trial balance and writes its scratch rows as a print does;
    /// the grid shows the account rows written.
    void run(const ReportInput &in)
    {
        // run fills the dataset the grid shows and beforePrint then writes the report1 and report2
        // scratch rows, so both must succeed, in this order, before any row is compared.
        const ReportDefinition definition = trialBalanceDefinition();
        qdb::Dataset rows(&db());
        const ReportResult r = definition.run(db(), in, rows);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const Result written = definition.beforePrint(db(), in);
        ASSERT_TRUE(written.ok()) << written.message().toStdString();
        const QStringList columns{QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                                  QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08"),
                                  QStringLiteral("P09"), QStringLiteral("P10")};
        // The grid's rows and this login's report1 rows must match column for column and in the
        // same order, which puts the grid in account-then-name order.
        EXPECT_EQ(qtest::rowsOf(rows, columns),
                  scratch(QStringLiteral("report1"), columns.join(QStringLiteral(" || '|' || ")),
                          QStringLiteral("P03, P04")));
    }
};

TEST_P(TrialBalanceTest, RangeAndCumulativeSumsPerAccountAndParent)
{
    // report1 holds account, name, range debit and its count, range credit and its count, then
    // cumulative debit and credit in P03 to P10; report2 puts the parent code in P02, its name in
    // P01 and its cumulative sides in P03 and P04.
    const QString accountColumns = QStringLiteral("P03 || '|' || P04 || '|' || P05 || '|' || P06 || '|' || P07 || '|' "
                                                  "|| P08 || '|' || P09 || '|' || P10");
    const QString parentColumns = QStringLiteral("P02 || '|' || P01 || '|' || P05 || '|' || P06 || '|' || P07 || '|' "
                                                 "|| P08 || '|' || P03 || '|' || P04");
    // March worked through: 台北總店 takes 40 debit over 2 lines and 10 credit over 1, cumulative 100
    // + 40 = 140; parent 1101 adds 台北分店's 5 to give 45 over 3 lines and 145 cumulative.
    struct Case {
        const char *name, *from, *to;
        QStringList accounts, parents;
    } cases[] = {
        {"March: range and cumulative, two names apart, departments summed",
         "2024/03",
         "2024/03",
         {"1101001|台北分店|5|1|0|0|5|0", "1101001|台北總店|40|2|10|1|140|10", "1109001|暫付款|0|0|0|0|0|0",
          "4111001|門市收入|0|0|35|2|500|135"},
         {"1101|庫存現金|45|3|10|1|145|10", "1109||0|0|0|0|0|0", "4111|銷貨收入|0|0|35|2|500|135"}},
        {"an account posted only before the range",
         "2024/12",
         "2024/12",
         {"1101001|台北分店|0|0|0|0|5|0", "1101001|台北總店|7|1|0|0|147|10", "1109001|暫付款|0|0|0|0|0|0",
          "4111001|門市收入|0|0|0|0|500|135"},
         {"1101|庫存現金|7|1|0|0|152|10", "1109||0|0|0|0|0|0", "4111|銷貨收入|0|0|0|0|500|135"}},
        {"a from-month after the to-month",
         "2024/05",
         "2024/03",
         {"1101001|台北分店|0|0|0|0|5|0", "1101001|台北總店|0|0|0|0|140|10", "1109001|暫付款|0|0|0|0|0|0",
          "4111001|門市收入|0|0|0|0|500|135"},
         {"1101|庫存現金|0|0|0|0|145|10", "1109||0|0|0|0|0|0", "4111|銷貨收入|0|0|0|0|500|135"}},
        {"the closing period 13 by the to-month",
         "2024/01",
         "2024/13",
         {"1101001|台北分店|5|1|0|0|5|0", "1101001|台北總店|147|4|10|1|147|10", "1109001|暫付款|0|0|0|0|0|0",
          "4111001|門市收入|135|1|135|3|635|135"},
         {"1101|庫存現金|152|5|10|1|152|10", "1109||0|0|0|0|0|0", "4111|銷貨收入|135|1|135|3|635|135"}},
        {"a blank to-month lists nothing", "2024/01", "    /  ", {}, {}},
    };
    // A from-month after the to-month gives an empty range but still sums the cumulative sides up
    // to the to-month, 140 for 台北總店 at "2024/03"; a blank to-month "    /  " yields no rows at
    // all.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(run(months(QString::fromUtf8(c.from), QString::fromUtf8(c.to))));
        EXPECT_EQ(scratch(QStringLiteral("report1"), accountColumns, QStringLiteral("P03, P04")), c.accounts);
        EXPECT_EQ(scratch(QStringLiteral("report2"), parentColumns, QStringLiteral("P02")), c.parents);
    }
    // The number columns beside the texts.
    ASSERT_NO_FATAL_FAILURE(run(months(QStringLiteral("2024/03"), QStringLiteral("2024/03"))));
    // F03 holds the cumulative debit as a number beside the text in P09: 100 + 40 = 140 for 台北總店
    // in March.
    EXPECT_EQ(scalar(QStringLiteral("select F03 from report1 where P04 = '台北總店'")).toDouble(), 140);
}

TEST_P(TrialBalanceTest, PostedBalancedVouchersGiveEqualCumulativeSidesAndOthersRowsStay)
{
    // Clears the fixture's postings so that only the two vouchers below, posted through post(),
    // feed the report.
    exec(QStringLiteral("delete from finpos"));
    // An amount with a half shows that it reaches the text column unrounded: P05 reads
    // "1234567.5".
    storeLine("F240201001", 1, "2024/02/01", "1101001", "台北總店", 1234567.5, 0);
    storeLine("F240201001", 2, "2024/02/01", "4111001", "門市收入", 0, 1234567.5);
    storeLine("F240301001", 1, "2024/03/05", "4111001", "門市收入", 300, 0, QStringLiteral("業務"));
    storeLine("F240301001", 2, "2024/03/05", "1101001", "台北總店", 0, 300);
    post(QStringLiteral("2024/02"));
    post(QStringLiteral("2024/03"));
    // Another login's row under the same report type must survive the run, which replaces only
    // this login's rows.
    exec(QStringLiteral(
             "insert into report1 (comp, account, type, login_host, P03) values (?, 'other', '試算表', '', 'x')"),
         {kComp});
    ASSERT_NO_FATAL_FAILURE(run(months(QStringLiteral("2024/01"), QStringLiteral("2024/03"))));
    // Each posted voucher balances, so the cumulative debits and credits summed over all accounts
    // must be equal.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(F03) from report1 where account = 'tester'")).toDouble(),
                     scalar(QStringLiteral("select sum(F04) from report1 where account = 'tester'")).toDouble());
    // Ordered by account, 1101001 has range debit 1234567.5 and 4111001 has 300, since the March
    // voucher debits revenue.
    EXPECT_EQ(scratch(QStringLiteral("report1"), QStringLiteral("P05"), QStringLiteral("P03")),
              QStringList({"1234567.5", "300"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where account = 'other'")), 1);
}

TEST_P(TrialBalanceTest, TheWindowListsAccountsAndPrintsParentsWithTheirAccounts)
{
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist1")));
    for (const bool details : {true, false}) {
        SCOPED_TRACE(details ? "with accounts" : "parents only");
        TrialBalanceReport w;
        EXPECT_EQ(w.objectName(), QStringLiteral("flist1F"));
        EXPECT_EQ(w.definition().exportedColumns, 9);
        w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/03"));
        w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/03"));
        // An empty "det" prints parents only; the grid still lists the account rows either way, as
        // the P03 check below shows.
        w.setFilterText(QStringLiteral("det"), details ? QStringLiteral("1") : QString());
        QString text;
        EXPECT_EQ(queryAndPreview(w, &text), 1);
        ASSERT_NE(w.rows(), nullptr);
        EXPECT_EQ(qtest::valuesOf(*w.rows(), "P03"), QStringList({"1101001", "1101001", "1109001", "4111001"}));
        // 1101: opening (145 - 45) - (10 - 10) = 100, balance 145 - 10 = 135.
        for (const char *expected : {"試算表", "2024/03", "1101", "庫存現金", "100", "135", "4111", "銷貨收入", "365"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        // Account codes print split as "1101-001", and renamed rows such as 台北分店 print, only when
        // account detail is asked for.
        EXPECT_EQ(text.contains(QStringLiteral("1101-001")), details);
        EXPECT_EQ(text.contains(QStringLiteral("台北分店")), details);
    }
}

// The screen at its opening size says what its columns hold, each title
// whole, and sums them in a totals row; the balance is debit less credit.
TEST_P(TrialBalanceTest, TheScreenNamesItsColumnsAndTotalsThem)
{
    TrialBalanceReport w;
    w.show();
    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/03"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/03"));
    script->answer(QMessageBox::No);
    ASSERT_TRUE(w.query());
    qui::DBGrid *grid = w.grid();
    const QHeaderView *header = grid->horizontalHeader();
    QStringList shown;
    // Each visible title must fit its section with 8 pixels to spare, so no title is cut at the
    // opening size; hidden columns are skipped.
    for (int column = 0; column < header->count(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        shown << title;
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + 8, header->sectionSize(column))
            << title.toStdString();
    }
    EXPECT_EQ(shown, QStringList({"會計科目", "科目名稱", "借方金額", "借方筆數", "貸方金額", "貸方筆數", "借方累計",
                                  "貸方累計", "餘額"}));
    // 台北分店 5 - 0, 台北總店 140 - 10, 暫付款 0, 門市收入 500 - 135.
    EXPECT_EQ(qtest::valuesOf(*w.rows(), "F05"), QStringList({"5", "130", "0", "365"}));
    // The totals are column sums over the four March rows: F01 5 + 40 = 45, F02 10 + 35 = 45, F03
    // 5 + 140 + 0 + 500 = 645, F04 10 + 135 = 145, F05 645 - 145 = 500; P06 and P08 count lines, 1
    // + 2 = 3.
    const std::pair<const char *, double> totals[] = {{"F01", 45},  {"P06", 3},   {"F02", 45}, {"P08", 3},
                                                      {"F03", 645}, {"F04", 145}, {"F05", 500}};
    for (const auto &[field, total] : totals) {
        QLineEdit *box = w.totalBox(QString::fromLatin1(field));
        ASSERT_NE(box, nullptr) << field;
        // Fields named P hold counts and show a plain number; the amount fields are formatted with
        // the ledger's amount mask.
        const bool count = field[0] == 'P';
        EXPECT_EQ(box->text(), count ? QString::number(total) : qdb::formatFloat(main_amt_mask, total)) << field;
        EXPECT_TRUE(box->alignment() & Qt::AlignRight);
    }
    // The name column has no total box.
    EXPECT_EQ(w.totalBox(QStringLiteral("P04")), nullptr);
}

QUELT_INSTANTIATE_ENGINES(TrialBalanceTest);
