// The open-item ledger: its run without widgets as a table of cases (set-up
// and offset by the account's normal side, halves to even, lines without a
// counterpart, openings per counterpart, account and name, blank dates, an
// account missing from the chart, both kinds and their orders, an opening
// beyond 32 bits), the print's rows the database writes against the
// amounts rounded in the program, and the window printing each row with
// its own opening and lines in both layouts.

#include <QDialog>
#include <QMessageBox>

#include "common/globals.h"
#include "ledger/openitemledgerreport.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"
#include "platform/report/preview.h"
#include "reports/reportrunner.h"

using namespace quelt;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

ReportInput filters(const char *from, const char *to, const char *kind, const char *first = "", const char *last = "")
{
    ReportInput in = periodFilters(from, to);
    in.texts.insert(QStringLiteral("port_typ"), S(kind));
    in.texts.insert(QStringLiteral("acct1"), S(first));
    in.texts.insert(QStringLiteral("acct2"), S(last));
    return in;
}

} // namespace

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
        line("F240207001", "2024/02/07", "1142", "應收帳款", 99, 0, ""); // no counterpart
        line("F240207002", "2024/02/07", "1142", "應收帳款", 77, 0, nullptr);
        line("F240115001", "2024/01/15", "2144", "應付帳款", 0, 500, "S001");
        line("F240215001", "2024/02/15", "2144", "應付帳款", 200, 0, "S001");
        line("F240216001", "2024/02/16", "9999", "雜項", 10, 0, "C001");        // not in the chart
        line("F240217001", "2024/02/17", "1142", "應收帳款-舊", 50, 0, "C001"); // another name
        line("F240218001", "", "1142", "應收帳款", 5, 0, "C003");               // no date
        line("F240221001", "2024/02/21", "1142", "應收帳款", 1, 0, "C003");
        line("F231231001", "2023/12/31", "2144", "應付帳款", 0, 3000000000.0, "S002");
        line("F240220001", "2024/02/20", "2144", "應付帳款", 1, 0, "S002");
    }
    void line(const char *number, const char *date, const char *account, const char *name, double debit, double credit,
              const char *counterpart)
    {
        storeLine(S(number), 1, S(date), S(account), S(name), debit, credit);
        exec(QStringLiteral("update fincd set find_obj = ? where find_no = ?"),
             {counterpart ? QVariant(S(counterpart)) : QVariant(), S(number)});
    }
    QStringList scratch(const char *table, const QString &columns)
    {
        return rowsText(QStringLiteral("select %1 from %2 where account = 'tester' and type = '立沖表' order by qrowid")
                            .arg(columns, QLatin1String(table)),
                        {});
    }
};

TEST_P(OpenItemLedgerTest, RunListsSetUpAndOffsetPerCounterpartAndAccount)
{
    const QString grid = QStringLiteral("find_obj;find_acc;find_name;find_dec;find_cre");
    const QString heads = QStringLiteral("P09, P01, P02, P06, P07, P08");
    const QString lines = QStringLiteral("P09, P01, P02, P03, P05, P06, P07, P08");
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
    {
        qdb::Dataset rows(&db());
        ASSERT_TRUE(openItemLedgerDefinition().run(db(), cases[0].in, rows).ok());
        EXPECT_TRUE(scratch("report2", lines).isEmpty());
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qdb::Dataset rows(&db());
        const ReportDefinition definition = openItemLedgerDefinition();
        const ReportResult r = definition.run(db(), c.in, rows);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const auto text = [](const QStringList &list) { return list.join(QStringLiteral(" / ")).toStdString(); };
        EXPECT_EQ(text(qtest::rowsOf(rows, grid.split(u';'))), text(c.grid));
        // The screen needs no scratch rows; a print writes them.
        const Result written = definition.beforePrint(db(), c.in);
        ASSERT_TRUE(written.ok()) << written.message().toStdString();
        EXPECT_EQ(text(scratch("report1", heads)), text(c.heads));
        EXPECT_EQ(text(scratch("report2", lines)), text(c.lines));
    }
}

TEST_P(OpenItemLedgerTest, PrintRowsWrittenByTheDatabaseMatchTheAmountsRoundedInTheProgram)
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
    const auto store = [&](const Case &c, const char *date, int sn, double debit, double credit) {
        const QString voucher = QStringLiteral("F2503%1").arg(++number, 5, 10, QLatin1Char('0'));
        storeLine(voucher, sn, S(date), S(c.account), S(c.name), debit, credit);
        exec(QStringLiteral("update fincd set find_obj = ? where find_no = ?"), {S(c.counterpart), voucher});
        return voucher;
    };
    QStringList heads, lines;
    for (const Case &c : cases) {
        store(c, "2025/02/10", 1, c.openingDebit / 2, c.openingCredit / 2);
        store(c, "2025/02/11", 1, c.openingDebit / 2, c.openingCredit / 2);
        const QString voucher = store(c, "2025/03/10", 1, c.debit, c.credit);
        if (!c.printed)
            continue;
        const auto texts = [](const OpenItemAmounts &a) {
            return QStringLiteral("%1|%2|%3").arg(a.setUp).arg(a.offset).arg(a.net());
        };
        const QString key = S(c.counterpart) + u'|' + S(c.account) + u'|' + S(c.name) + u'|';
        const QString side = S(c.account) == QLatin1String("2144") ? S("貸") : S("借");
        heads << key + texts(openItemAmounts(side, c.openingDebit, c.openingCredit));
        lines << key + QStringLiteral("2025/03/10|") + voucher + u'|' + texts(openItemAmounts(side, c.debit, c.credit));
        if (QLatin1String(c.counterpart) == QLatin1String("X03")) {
            storeLine(voucher, 2, QStringLiteral("2025/03/10"), S(c.account), S(c.name), 0, 7.5);
            exec(QStringLiteral("update fincd set find_obj = ? where find_no = ?"), {S(c.counterpart), voucher});
            lines << key + QStringLiteral("2025/03/10|") + voucher + u'|' + texts(openItemAmounts(side, 0, 7.5));
        }
    }
    const ReportInput in = filters("2025/03/01", "2025/03/31", "對象別");
    const ReportDefinition definition = openItemLedgerDefinition();
    qdb::Dataset rows(&db());
    ASSERT_TRUE(definition.run(db(), in, rows).ok());
    ScratchRows earlier(db(), QStringLiteral("report2"), kOpenItemKey); // an earlier print's row goes
    ASSERT_TRUE(earlier.append({QStringLiteral("P01")}, {{QStringLiteral("earlier")}}));
    const Result written = definition.beforePrint(db(), in);
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    const auto text = [](const QStringList &list) { return list.join(QStringLiteral("\n")).toStdString(); };
    EXPECT_EQ(text(scratch("report1", QStringLiteral("P09, P01, P02, P06, P07, P08"))), text(heads));
    EXPECT_EQ(text(scratch("report2", QStringLiteral("P09, P01, P02, P03, P05, P06, P07, P08"))), text(lines));
}

TEST(OpenItemAmounts, SideDecidesSetUpAndOffset)
{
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
        for (const char *amount : {"3,000,000,000", "1,000", "1,300", "600", "900"})
            EXPECT_TRUE(text.contains(S(amount))) << amount << " in " << text.toStdString();
    }
}

QUELT_INSTANTIATE_ENGINES(OpenItemLedgerTest);
