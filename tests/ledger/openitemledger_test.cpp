// The open-item ledger: its run without widgets as a table of cases (set-up
// and offset by the account's normal side, halves to even, lines without a
// counterpart, openings per counterpart, account and name, blank dates, an
// account missing from the chart, both kinds and their orders, an opening
// beyond 32 bits), the print's rows the database reads against the
// amounts rounded in the program, and the window printing each row with
// its own opening and lines in both layouts, also over vouchers entered
// through the voucher store by two logins in turn.

#include <QDialog>
#include <QMessageBox>

#include "common/globals.h"
#include "ledger/openitemledgerreport.h"
#include "ledger/voucherwriter.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/keyedrows.h"
#include "reports/reportrunner.h"

using namespace quelt;

namespace {

// Converts a UTF-8 literal; most names and kinds in these tests are Chinese.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Period filters plus the report kind and the account range acct1 to acct2; the range defaults to
// empty texts.
ReportInput filters(const char *from, const char *to, const char *kind, const char *first = "", const char *last = "")
{
    ReportInput in = periodFilters(from, to);
    in.texts.insert(QStringLiteral("port_typ"), S(kind));
    in.texts.insert(QStringLiteral("acct1"), S(first));
    in.texts.insert(QStringLiteral("acct2"), S(last));
    return in;
}

} // namespace

// Fixture: receivable 1142 and payable 2144 in the chart, with single-line vouchers that give
// openings before February, February lines, lines without a counterpart, an unknown account 9999,
// a second name on 1142, a blank date and an opening beyond 32 bits.
class OpenItemLedgerTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeReceivableAndPayable();
        line("F240110001", "2024/01/10", "1142", "應收帳款", 1000.5, 0, "C001");
        line("F240120001", "2024/01/20", "1142", "應收帳款", 0, 400, "C001");
        line("F240205001", "2024/02/05", "1142", "應收帳款", 300, 0, "C001");
        line("F240206001", "2024/02/06", "1142", "應收帳款", 2.5, 0, "C002");
        // An empty counterpart here and a null one below: neither appears in any grid or printed
        // row.
        line("F240207001", "2024/02/07", "1142", "應收帳款", 99, 0, ""); // no counterpart
        line("F240207002", "2024/02/07", "1142", "應收帳款", 77, 0, nullptr);
        line("F240115001", "2024/01/15", "2144", "應付帳款", 0, 500, "S001");
        line("F240215001", "2024/02/15", "2144", "應付帳款", 200, 0, "S001");
        line("F240216001", "2024/02/16", "9999", "雜項", 10, 0, "C001");        // not in the chart
        line("F240217001", "2024/02/17", "1142", "應收帳款-舊", 50, 0, "C001"); // another name
        // With no date, this line counts before the February range and adds 5 to C003's opening;
        // with blank filters it is listed first.
        line("F240218001", "", "1142", "應收帳款", 5, 0, "C003");               // no date
        line("F240221001", "2024/02/21", "1142", "應收帳款", 1, 0, "C003");
        // 3,000,000,000 credited on the 貸 account becomes S002's set-up opening, too large for a
        // 32-bit int.
        line("F231231001", "2023/12/31", "2144", "應付帳款", 0, 3000000000.0, "S002");
        line("F240220001", "2024/02/20", "2144", "應付帳款", 1, 0, "S002");
    }
    // Stores each line as sn 1 of its own voucher, then sets find_obj over the whole voucher; a
    // null pointer stores a null counterpart and "" an empty one.
    void line(const char *number, const char *date, const char *account, const char *name, double debit, double credit,
              const char *counterpart)
    {
        storeLine(S(number), 1, S(date), S(account), S(name), debit, credit);
        exec(QStringLiteral("update fincd set find_obj = ? where find_no = ?"),
             {counterpart ? QVariant(S(counterpart)) : QVariant(), S(number)});
    }
    // Rows left in report1 and report2 together.
    int scratchRows()
    {
        return count(QStringLiteral("select count(*) from report1"))
               + count(QStringLiteral("select count(*) from report2"));
    }
};

/// The rows a print of `result` reads from its source `name` as the layout
/// walks the grid's rows: beside each grid row in turn those of its key,
/// `fields` joined by "|".
QStringList printedRows(qdb::Connection &db, qdb::Dataset &grid, const ReportResult &result, const char *name,
                        const QStringList &fields)
{
    // Reads every print source once. A failure is reported as a test failure and gives no rows.
    const auto sources = readKeyedSources(db, result.printSources);
    if (!sources) {
        ADD_FAILURE() << sources.message().toStdString();
        return {};
    }
    QStringList printed;
    for (const ReportResult::PrintSource &source : result.printSources) {
        if (source.name != QLatin1String(name))
            continue;
        qrep::KeyedRows &keyed = *sources->at(source.name);
        // setRecNo counts from 1, so every grid row is visited and the keyed rows are shown for
        // the values the source keeps from it. The output is in grid order, then in each key's
        // order.
        for (int row = 1; row <= grid.recordCount(); ++row) {
            grid.setRecNo(row);
            keyed.show(keptValues(source.keptOn, &grid));
            for (int line = 0; line < keyed.rowCount(); ++line) {
                QStringList values;
                for (const QString &field : fields)
                    values << keyed.value(line, keyed.fieldIndex(field)).toString();
                printed << values.join(u'|');
            }
        }
    }
    return printed;
}

TEST_P(OpenItemLedgerTest, RunListsSetUpAndOffsetPerCounterpartAndAccount)
{
    // The heads read P09 counterpart, P01 account and P02 name, then P06, P07 and P08 for set-up,
    // offset and net. The lines add P03 date and P05 voucher number.
    const QString grid = QStringLiteral("find_obj;find_acc;find_name;find_dec;find_cre");
    const QStringList heads = QStringLiteral("P09;P01;P02;P06;P07;P08").split(u';');
    const QStringList lines = QStringLiteral("P09;P01;P02;P03;P05;P06;P07;P08").split(u';');
    // In the first case, C001's opening on 1142 is 1000.5, halved to even as 1000, against 400,
    // net 600. C003's opening of 5 comes from the undated line. The 9999 row is in the grid but
    // has no opening or line, its account missing from the chart. C002's 2.5 shows unrounded in
    // the grid but prints as 2. S001's 200 debit on the 貸 side is an offset, net -200.
    struct Case {
        const char *name;
        ReportInput in;
        QStringList grid, heads, lines;
    } cases[] = {
        {"by counterpart: openings by side, halves to even, two names, beyond 32 bits, missing account",
         filters("2024/02/01", "2024/02/29", "對象別"),
         {"C001|1142|應收帳款|300|0", "C001|1142|應收帳款-舊|50|0", "C001|9999|雜項|10|0", "C002|1142|應收帳款|2.5|0",
          "C003|1142|應收帳款|1|0", "S001|2144|應付帳款|200|0", "S002|2144|應付帳款|1|0"},
         {"C001|1142|應收帳款|1000|400|600", "C001|1142|應收帳款-舊|0|0|0", "C002|1142|應收帳款|0|0|0",
          "C003|1142|應收帳款|5|0|5", "S001|2144|應付帳款|500|0|500", "S002|2144|應付帳款|3000000000|0|3000000000"},
         {"C001|1142|應收帳款|2024/02/05|F240205001|300|0|300", "C001|1142|應收帳款-舊|2024/02/17|F240217001|50|0|50",
          "C002|1142|應收帳款|2024/02/06|F240206001|2|0|2", "C003|1142|應收帳款|2024/02/21|F240221001|1|0|1",
          "S001|2144|應付帳款|2024/02/15|F240215001|0|200|-200", "S002|2144|應付帳款|2024/02/20|F240220001|0|1|-1"}},
        {"by account: counterparts within an account",
         filters("2024/02/01", "2024/02/29", "會計科目別", "2000", "9999"),
         {"S001|2144|應付帳款|200|0", "S002|2144|應付帳款|1|0", "C001|9999|雜項|10|0"},
         {"S001|2144|應付帳款|500|0|500", "S002|2144|應付帳款|3000000000|0|3000000000"},
         {"S001|2144|應付帳款|2024/02/15|F240215001|0|200|-200", "S002|2144|應付帳款|2024/02/20|F240220001|0|1|-1"}},
        {"blank dates list every counterpart line and open at 0",
         filters("", "", "會計科目別", "1142", "1142"),
         {"C001|1142|應收帳款|1300.5|400", "C001|1142|應收帳款-舊|50|0", "C002|1142|應收帳款|2.5|0",
          "C003|1142|應收帳款|6|0"},
         {"C001|1142|應收帳款|0|0|0", "C001|1142|應收帳款-舊|0|0|0", "C002|1142|應收帳款|0|0|0",
          "C003|1142|應收帳款|0|0|0"},
         {"C001|1142|應收帳款|2024/01/10|F240110001|1000|0|1000", "C001|1142|應收帳款|2024/01/20|F240120001|0|400|-400",
          "C001|1142|應收帳款|2024/02/05|F240205001|300|0|300", "C001|1142|應收帳款-舊|2024/02/17|F240217001|50|0|50",
          "C002|1142|應收帳款|2024/02/06|F240206001|2|0|2", "C003|1142|應收帳款||F240218001|5|0|5",
          "C003|1142|應收帳款|2024/02/21|F240221001|1|0|1"}},
        {"a counterpart whose lines all lie before the range is not listed",
         filters("2024/03/01", "2024/03/31", "對象別"),
         {},
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qdb::Dataset rows(&db());
        const ReportDefinition definition = openItemLedgerDefinition();
        // Each case runs into a fresh dataset, and the print's rows are read with the result's
        // printSources against that dataset.
        const ReportResult r = definition.run(db(), c.in, rows);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const auto text = [](const QStringList &list) { return list.join(QStringLiteral(" / ")).toStdString(); };
        // Lists are compared as joined text so a failure prints both whole lists.
        EXPECT_EQ(text(qtest::rowsOf(rows, grid.split(u';'))), text(c.grid));
        // A print reads the openings and lines beside each grid row.
        EXPECT_EQ(text(printedRows(db(), rows, r, "frDBDataSet2", heads)), text(c.heads));
        EXPECT_EQ(text(printedRows(db(), rows, r, "frDBDataSet3", lines)), text(c.lines));
    }
    // Neither the screen nor a print writes scratch rows.
    EXPECT_EQ(scratchRows(), 0);
}

TEST_P(OpenItemLedgerTest, PrintRowsReadFromTheDatabaseMatchTheAmountsRoundedInTheProgram)
{
    // Each counterpart its own line (two lines for X03, one voucher) in
    // March, and openings before it; the expected texts come from
    // openItemAmounts on the same amounts.
    struct Case {
        const char *counterpart, *account, *name;
        double debit, credit, openingDebit, openingCredit;
        bool printed;
    } cases[] = {
        {"X01", "1142", "應收帳款", -1234.5, 0, 0.25 + 0.25, 0, true},           // negative half; an opening of halves
        {"X02", "1142", "應收帳款", 0, 0, 0, 0, true},                           // zero
        {"X03", "1142", "應收帳款", 2.5, 3.5, 1.25 + 1.25, 1.5, true},           // halves to even both ways
        {"X04", "2144", "應付帳款", 0.5, 3000000000.5, 7.5, 2147483648.5, true}, // beyond 32 bits, side 貸
        {"X05", "2144", "應付帳款", -2.5, 1.5, -0.5, -1.5, true},                // negative on a 貸 account
        {"X06", "1142", "應收帳款", 5000000000.49, -0.5, 0, 0, true},            // below a half; minus a half is 0
        {"X07", "1142", "應收帳款", 1.4999999, 1.5000001, 0, 0, true},           // near a half
        {"X08", "9999", "雜項", 10.5, 0, 3, 0, false},                           // account missing from the chart
        {"", "1142", "應收帳款", 99.5, 0, 0, 0, false},                          // no counterpart
    };
    int number = 0;
    // Each call stores one line under the next number, F250300001 upward, and sets the counterpart
    // on that voucher.
    const auto store = [&](const Case &c, const char *date, int sn, double debit, double credit) {
        const QString voucher = QStringLiteral("F2503%1").arg(++number, 5, 10, QLatin1Char('0'));
        storeLine(voucher, sn, S(date), S(c.account), S(c.name), debit, credit);
        exec(QStringLiteral("update fincd set find_obj = ? where find_no = ?"), {S(c.counterpart), voucher});
        return voucher;
    };
    QStringList heads, lines;
    for (const Case &c : cases) {
        // The opening is stored as two February lines of half each, so the database sums them. For
        // example, X03's 2.5 is stored as 1.25 and 1.25 and must still print as openItemAmounts
        // rounds 2.5, to 2.
        store(c, "2025/02/10", 1, c.openingDebit / 2, c.openingCredit / 2);
        store(c, "2025/02/11", 1, c.openingDebit / 2, c.openingCredit / 2);
        const QString voucher = store(c, "2025/03/10", 1, c.debit, c.credit);
        // X08 and the empty counterpart are stored but have no expected printed row.
        if (!c.printed)
            continue;
        const auto texts = [](const OpenItemAmounts &a) {
            return QStringLiteral("%1|%2|%3").arg(a.setUp).arg(a.offset).arg(a.net());
        };
        const QString key = S(c.counterpart) + u'|' + S(c.account) + u'|' + S(c.name) + u'|';
        // 2144 is the 貸 account here; the others are 借.
        const QString side = S(c.account) == QLatin1String("2144") ? S("貸") : S("借");
        heads << key + texts(openItemAmounts(side, c.openingDebit, c.openingCredit));
        lines << key + QStringLiteral("2025/03/10|") + voucher + u'|' + texts(openItemAmounts(side, c.debit, c.credit));
        // X03 gets a second line, sn 2 on the same voucher, crediting 7.5; it prints as a line of
        // its own.
        if (QLatin1String(c.counterpart) == QLatin1String("X03")) {
            storeLine(voucher, 2, QStringLiteral("2025/03/10"), S(c.account), S(c.name), 0, 7.5);
            exec(QStringLiteral("update fincd set find_obj = ? where find_no = ?"), {S(c.counterpart), voucher});
            lines << key + QStringLiteral("2025/03/10|") + voucher + u'|' + texts(openItemAmounts(side, 0, 7.5));
        }
    }
    const ReportInput in = filters("2025/03/01", "2025/03/31", "對象別");
    const ReportDefinition definition = openItemLedgerDefinition();
    // A scratch row an earlier version of the print left under X01's key
    // is not printed.
    ScratchRows earlier(db(), QStringLiteral("report2"), QStringLiteral("立沖表"));
    // The scratch row is keyed 1142, 應收帳款, X01 in report2 under 立沖表.
    ASSERT_TRUE(earlier.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P09")},
                               {{QStringLiteral("1142"), S("應收帳款"), QStringLiteral("X01")}}));
    qdb::Dataset rows(&db());
    const ReportResult r = definition.run(db(), in, rows);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto text = [](const QStringList &list) { return list.join(QStringLiteral("\n")).toStdString(); };
    EXPECT_EQ(text(printedRows(db(), rows, r, "frDBDataSet2", QStringLiteral("P09;P01;P02;P06;P07;P08").split(u';'))),
              text(heads));
    EXPECT_EQ(
        text(printedRows(db(), rows, r, "frDBDataSet3", QStringLiteral("P09;P01;P02;P03;P05;P06;P07;P08").split(u';'))),
        text(lines));
}

TEST(OpenItemAmounts, SideDecidesSetUpAndOffset)
{
    // openItemAmounts puts the debit in set-up and the credit in offset on a 借 account, and the
    // reverse on 貸. It rounds halves to even and nets set-up minus offset. On 借, 0.5 and 1.5 give
    // 0, 2 and -2. On 貸, the 3000000000.5 credit gives 3000000000, beyond 32 bits, held in qint64.
    struct Case {
        const char *side;
        double debit, credit;
        qint64 setUp, offset, net;
    } cases[] = {
        {"借", 1000, 400, 1000, 400, 600},
        {"貸", 200, 500, 500, 200, 300},
        {"借", 0.5, 1.5, 0, 2, -2},
        {"貸", 2.5, 3000000000.5, 3000000000, 2, 2999999998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.debit);
        const OpenItemAmounts a = openItemAmounts(S(c.side), c.debit, c.credit);
        EXPECT_EQ(a.setUp, c.setUp);
        EXPECT_EQ(a.offset, c.offset);
        EXPECT_EQ(a.net(), c.net);
    }
}

TEST_P(OpenItemLedgerTest, PrintsEachRowWithItsOwnOpeningAndLines)
{
    struct Case {
        const char *kind, *layout;
        int pages;
    } cases[] = {{"對象別", "flist11", 1}, {"會計科目別", "flist11_2", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NO_FATAL_FAILURE(installLayout(QLatin1String(c.layout)));
        OpenItemLedgerReport w;
        w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/02/01"));
        w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/02/29"));
        // The range 1142 to 2144 keeps the unknown 9999 out.
        w.setFilterText(QStringLiteral("acct1"), QStringLiteral("1142"));
        w.setFilterText(QStringLiteral("acct2"), QStringLiteral("2144"));
        w.setFilterText(QStringLiteral("port_typ"), S(c.kind));
        QString first;
        EXPECT_EQ(queryAndPreview(w, &first), c.pages);
        EXPECT_EQ(w.currentLayout(), QLatin1String(c.layout));
        QString text;
        for (const auto &page : w.report().document().pages)
            text += page.text() + u'\n';
        EXPECT_TRUE(text.contains(S("立沖帳明細表-") + S(c.kind))) << text.toStdString();
        // Each line once, under its own row; C001's opening and totals.
        for (const char *date : {"2024/02/05", "2024/02/06", "2024/02/15", "2024/02/17", "2024/02/21"})
            EXPECT_EQ(text.count(S(date)), 1) << date;
        // 1,300 and 900 match C001's set-up of 1,000 plus February's 300, and its opening net of
        // 600 plus 300.
        for (const char *amount : {"3,000,000,000", "1,000", "1,300", "600", "900"})
            EXPECT_TRUE(text.contains(S(amount))) << amount << " in " << text.toStdString();
    }
}

// Vouchers entered through the voucher store: openings before February, a
// voucher of two counterpart lines, halves to even on both sides and an
// amount beyond 32 bits; each balanced by a line without a counterpart.
class OpenItemPrintTest : public LedgerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeReceivableAndPayable();
        voucher("2025/01/10", {{"1142", "C101", 1000.5, 0}});
        voucher("2025/01/20", {{"1142", "C101", 0, 400.5}});
        voucher("2025/01/05", {{"2144", "S101", 0, 3000000000.5}});
        voucher("2025/02/03", {{"1142", "C101", 2.5, 0}, {"1142", "C102", 0.5, 0}});
        voucher("2025/02/04", {{"1142", "C101", 0, 3.5}});
        voucher("2025/02/05", {{"1142", "C101", 1234.5, 0}});
        voucher("2025/02/06", {{"2144", "S101", 0, 500.5}});
        voucher("2025/02/07", {{"2144", "S101", 200, 0}});
        voucher("2025/03/01", {{"1142", "C101", 9, 0}}); // after the range
    }
    struct Entry {
        const char *account, *counterpart;
        double debit, credit;
    };
    // Adds the entries and then a 1142 line without a counterpart that takes their credit total as
    // debit and their debit total as credit. It writes through VoucherWriter::addVoucher; the
    // expected pages show numbers such as F250203001 for 2025/02/03.
    void voucher(const char *date, std::initializer_list<Entry> entries)
    {
        Voucher v;
        v.comp = kComp;
        v.date = QString::fromUtf8(date);
        v.currency = QStringLiteral("NT$");
        double debit = 0, credit = 0;
        for (const Entry &e : entries) {
            v.lines.push_back(voucherLine(e.account, e.counterpart, e.debit, e.credit));
            debit += e.debit;
            credit += e.credit;
        }
        v.lines.push_back(voucherLine("1142", "", credit, debit));
        v.computeTotals();
        const Result written = VoucherWriter(db()).addVoucher(v);
        ASSERT_TRUE(written.ok()) << written.message().toStdString();
    }
    static VoucherLine voucherLine(const char *account, const char *counterpart, double debit, double credit)
    {
        VoucherLine l;
        l.account = QString::fromUtf8(account);
        l.accountName = QString::fromUtf8(QLatin1String(account) == QLatin1String("1142") ? "應收帳款" : "應付帳款");
        // Local amounts equal the entered ones.
        l.debit = l.localDebit = debit;
        l.credit = l.localCredit = credit;
        l.party = QString::fromUtf8(counterpart);
        // The summary carries the counterpart, so each printed line shows whose line it is.
        l.summary = QStringLiteral("摘要") + l.party;
        return l;
    }
    /// The window's preview of February of `kind` over `accounts`, as the
    /// login `user`: the text of every page.
    QString preview(const char *user, const char *kind, const char *first, const char *last)
    {
        // Sets the global login main_user_no before the window is made.
        main_user_no = QString::fromUtf8(user);
        // The layout follows the kind: flist11 by counterpart, flist11_2 by account.
        installLayout(QLatin1String(S(kind) == S("對象別") ? "flist11" : "flist11_2"));
        OpenItemLedgerReport w;
        w.setFilterText(QStringLiteral("cda"), QStringLiteral("2025/02/01"));
        w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2025/02/28"));
        w.setFilterText(QStringLiteral("acct1"), S(first));
        w.setFilterText(QStringLiteral("acct2"), S(last));
        w.setFilterText(QStringLiteral("port_typ"), S(kind));
        QString firstPage;
        // Only the page texts are used; the first page's text is not checked.
        queryAndPreview(w, &firstPage);
        QString text;
        for (const auto &page : w.report().document().pages)
            text += page.text() + u'\n';
        return text;
    }
};

TEST_P(OpenItemPrintTest, PrintShowsEachRowsOpeningAndLinesBesideAnotherLogin)
{
    // The printed pages, a text per line; the totals are the opening plus
    // the lines.
    const auto pages = [](const char *text) { return QString(S(text).split(u'|').join(u'\n') + u'\n').toStdString(); };
    const char *heading = "日期|傳票號碼|摘要|對象|立帳金額|沖帳金額|餘額|";
    // C101 opens at 1000.5, rounded to 1000, set-up and 400.5, rounded to 400, offset. February's
    // 2.5, 3.5 and 1234.5 round to 2, 4 and 1234, so the totals are 2,236, 404 and 1,832, the sums
    // of the rounded amounts. C102's 0.5 rounds to 0. S101's 3000000000.5 credit opens at
    // 3,000,000,000, and its 500.5 credit rounds to 500.
    const std::string byCounterpart = pages(
        (std::string("立沖帳明細表-對象別|期間: 2025/02/01 ~ 2025/02/28|科目: 1142 ~ 2144|第 1 頁 / 共 1 頁|") + heading
         + "對象|C101|1142 應收帳款|上期結餘|1,000|400|600|"
           "2025/02/03|F250203001|摘要C101|C101|2|0|2|2025/02/04|F250204001|摘要C101|C101|0|4|-4|"
           "2025/02/05|F250205001|摘要C101|C101|1,234|0|1,234|合計|2,236|404|1,832|"
           "對象|C102|1142 應收帳款|上期結餘|0|0|0|2025/02/03|F250203001|摘要C102|C102|0|0|0|合計|0|0|0|"
           "對象|S101|2144 應付帳款|上期結餘|3,000,000,000|0|3,000,000,000|"
           "2025/02/06|F250206001|摘要S101|S101|500|0|500|2025/02/07|F250207001|摘要S101|S101|0|200|-200|"
           "合計|3,000,000,500|200|3,000,000,300")
            .c_str());
    // Limited to 2144, the print holds only S101's opening, lines and totals, the same as in the
    // by-counterpart print.
    const std::string byAccount =
        pages((std::string("立沖帳明細表-會計科目別|期間: 2025/02/01 ~ 2025/02/28|科目: 2144 ~ 2144|第 1 頁 / 共 1 頁|")
               + heading
               + "科目|2144|應付帳款|S101|上期結餘|3,000,000,000|0|3,000,000,000|"
                 "2025/02/06|F250206001|摘要S101|S101|500|0|500|2025/02/07|F250207001|摘要S101|S101|0|200|-200|"
                 "合計|3,000,000,500|200|3,000,000,300")
                  .c_str());
    // Two logins print in turn, each its own filters: neither takes the
    // other's rows.
    EXPECT_EQ(preview("tester", "對象別", "1142", "2144").toStdString(), byCounterpart);
    EXPECT_EQ(preview("clerk2", "會計科目別", "2144", "2144").toStdString(), byAccount);
    // Repeating tester's print after clerk2's must give the same pages.
    EXPECT_EQ(preview("tester", "對象別", "1142", "2144").toStdString(), byCounterpart);
}

QUELT_INSTANTIATE_ENGINES(OpenItemLedgerTest);
QUELT_INSTANTIATE_ENGINES(OpenItemPrintTest);
