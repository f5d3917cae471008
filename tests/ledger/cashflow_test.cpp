// The cash-flow statement and its settings: the run without widgets as a
// table of cases (the result row, additions and deductions on debit and
// credit accounts, an account configured twice, an account without
// postings, blank months, the group order), the settings dialog writing its
// pending rows at "存檔", and the printed statement.

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include "common/globals.h"
#include "ledger/cashflowreport.h"
#include "ledger/cashflowsettingsdialog.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"

using namespace quelt;

namespace {

// Turns a UTF-8 literal into a QString, for the Chinese texts below.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class CashFlowTest : public LedgerTest {
protected:
    void SetUp() override
    {
        // The base setup must succeed before any rows are stored; ASSERT_NO_FATAL_FAILURE ends
        // SetUp here if it failed.
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        storeReceivableAndPayable();
        posting("4111", "2024/01", "過帳", 0, 1000.5); // halves to even: 1000
        posting("6111", "2024/02", "過帳", 300.5, 0);  // 300
        posting("5111", "2024/02", "過帳", 1.5, 0);    // 2
        posting("4111", "2024/03", "開帳", 0, 5000);   // never in the result
        posting("4111", "2024/06", "過帳", 0, 100);    // after the to-month
        // The opening row on 2144 counts for that account when its month lies in the range, unlike
        // the opening on 4111, which the result never takes. For 2024/01 to 2024/05 this gives 50
        // + 500 = 550.
        posting("2144", "2024/01", "開帳", 0, 50);
        posting("2144", "2024/02", "過帳", 0, 500);
        // Over 2024/01 to 2024/05, 1142 nets 1000 - 700 + 0.5 = 300.5, which is shown as 300
        // because halves round to even.
        posting("1142", "2024/03", "過帳", 1000, 700);
        posting("1142", "2024/04", "過帳", 0.5, 0);
        // 2144 is configured twice: once as a deduction with factor -1 under "投資活動" and once as an
        // addition under "理財活動". Its balance therefore appears once per setting, as -550 and 550.
        setting("投資活動", "2144", "應付帳款", "減項", -1);
        setting("營業活動", "1142", "應收帳款", "加項", 1);
        setting("理財活動", "9999", "雜項", "加項", 1); // not in the chart, never posted
        setting("理財活動", "2144", "應付帳款", "加項", 1);
    }
    void posting(const char *account, const char *month, const char *kind, double debit, double credit)
    {
        storePosting(account, month, kind, "", debit, credit);
    }
    // Writes a settings row directly. Sign text and factor are stored as given, so these calls
    // pair 減項 with -1 and 加項 with 1, the same pairs the dialog produces.
    void setting(const char *group, const char *account, const char *name, const char *sign, int factor)
    {
        exec(QStringLiteral("insert into cflow (comp, cflow_type, cflow_acct, cflow_acctname, cflow_add, cflow_add1) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {kComp, S(group), S(account), S(name), S(sign), factor});
    }
    // Each call runs into a fresh dataset. The check on r uses EXPECT, so the rows are still
    // returned and compared when the run fails.
    QStringList run(const ReportInput &in)
    {
        qdb::Dataset rows(&db());
        const ReportResult r = cashFlowDefinition().run(db(), in, rows);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        // Fields are joined by '|' in the listed column order: group, account, name, two amounts,
        // sign, group rank, and the running total after that row.
        return qtest::rowsOf(rows, {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                                    QStringLiteral("P04"), QStringLiteral("F01"), QStringLiteral("P05"),
                                    QStringLiteral("P06"), QStringLiteral("P07")});
    }
};

TEST_P(CashFlowTest, RunListsTheResultAndEachSettingByGroup)
{
    // First case: the result is 1000 - 300 - 2 = 698, and 1142's 300 brings 營業活動 to 998. 理財活動 adds
    // 550 and 0 to reach 1548, and 投資活動 subtracts 550, back to 998. In the February case January's
    // revenue still enters the result (698), while the settings count February alone: 1142 gives 0
    // and 2144 gives 500. With blank months the result is 0 and the settings take every row.
    struct Case {
        const char *name;
        ReportInput in;
        QStringList rows;
    } cases[] = {
        {"a profit positive; sides, signs, an opening in the range, an account twice, cents to even",
         periodFilters("2024/01", "2024/05"),
         {"營業活動|3229|本期損益|698|698||1|998", "營業活動|1142|應收帳款|300|300|加項|1|998",
          "理財活動|2144|應付帳款|550|550|加項|2|1548", "理財活動|9999|雜項|0|0|加項|2|1548",
          "投資活動|2144|應付帳款|-550|-550|減項|3|998"}},
        {"an account without postings in the range shows 0",
         periodFilters("2024/02", "2024/02"),
         {"營業活動|3229|本期損益|698|698||1|698", "營業活動|1142|應收帳款|0|0|加項|1|698",
          "理財活動|2144|應付帳款|500|500|加項|2|1198", "理財活動|9999|雜項|0|0|加項|2|1198",
          "投資活動|2144|應付帳款|-500|-500|減項|3|698"}},
        {"blank months: no bound for the settings, no result",
         periodFilters("", ""),
         {"營業活動|3229|本期損益|0|0||1|300", "營業活動|1142|應收帳款|300|300|加項|1|300",
          "理財活動|2144|應付帳款|550|550|加項|2|850", "理財活動|9999|雜項|0|0|加項|2|850",
          "投資活動|2144|應付帳款|-550|-550|減項|3|300"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are joined with '/' and compared as std::string, so a failure prints both lists
        // whole.
        EXPECT_EQ(run(c.in).join(u'/').toStdString(), c.rows.join(u'/').toStdString());
    }

    SCOPED_TRACE("no settings: the result row alone, named by account 3229");
    exec(QStringLiteral("delete from cflow"));
    // With no settings left, only the result row remains. Its name comes from the chart's account
    // 3229 once that account exists.
    storeAccount(QStringLiteral("3229"), QStringLiteral("本期損益-公司"));
    EXPECT_EQ(run(periodFilters("2024/01", "2024/05")), QStringList{S("營業活動|3229|本期損益-公司|698|698||1|698")});
}

TEST_P(CashFlowTest, SettingsAreWrittenAtSaveOnly)
{
    exec(QStringLiteral("delete from cflow"));
    CashFlowSettingsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), S("現金流量設定"));
    // rows() is the dialog's own dataset; added and edited rows stay there, not in cflow, until
    // save().
    qdb::Dataset &rows = dialog.rows();
    dialog.addRow();
    // A new row defaults to group "營業活動", sign "加項" and factor 1.
    EXPECT_EQ(rows.fieldByName(QStringLiteral("cflow_type")).asString(), S("營業活動"));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("cflow_add")).asString(), S("加項"));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("cflow_add1")).asInteger(), 1);
    // A trailing hyphen is accepted and the name is filled from the chart. Switching the sign to
    // "減項" then sets the factor to -1 without setting it directly.
    ASSERT_TRUE(rows.fieldByName(QStringLiteral("cflow_acct")).setText(QStringLiteral("2144-")));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("cflow_acctname")).asString(), S("應付帳款"));
    rows.fieldByName(QStringLiteral("cflow_add")).setAsString(S("減項"));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("cflow_add1")).asInteger(), -1);
    dialog.addRow();
    rows.fieldByName(QStringLiteral("cflow_type")).setAsString(S("投資活動"));
    ASSERT_TRUE(rows.fieldByName(QStringLiteral("cflow_acct")).setText(QStringLiteral("7777")));
    // A code missing from the chart is still accepted, with an empty name.
    EXPECT_EQ(rows.fieldByName(QStringLiteral("cflow_acctname")).asString(), QString()); // not in the chart
    EXPECT_EQ(count(QStringLiteral("select count(*) from cflow")), 0);

    ASSERT_TRUE(dialog.save());
    // Saved rows keep the order in which they were added, which qrowid shows.
    EXPECT_EQ(rowsText(QStringLiteral("select cflow_type, cflow_acct, cflow_acctname, cflow_add, cflow_add1 from cflow "
                                      "where comp = ? order by qrowid"),
                       {kComp}),
              (QStringList{S("營業活動|2144|應付帳款|減項|-1"), S("投資活動|7777||加項|1")}));

    // deleteRow drops the current row, the 7777 added last. The table keeps both rows until the
    // next save writes the deletion.
    dialog.deleteRow();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cflow")), 2);
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(column(QStringLiteral("select cflow_acct from cflow")), QStringList{QStringLiteral("2144")});
}

// "離開" with a row typed and not saved: the dialog closes without a
// question and nothing is written.
TEST_P(CashFlowTest, LeavingDropsUnsavedRowsUnasked)
{
    exec(QStringLiteral("delete from cflow"));
    CashFlowSettingsDialog dialog;
    dialog.show();
    dialog.addRow();
    ASSERT_TRUE(dialog.rows().fieldByName(QStringLiteral("cflow_acct")).setText(QStringLiteral("2144")));
    QPushButton *door = nullptr;
    // The accelerator '&' is stripped before comparing, so the match does not depend on which
    // letter carries the shortcut.
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == S("離開"))
            door = b;
    ASSERT_NE(door, nullptr);
    door->click();
    // No question was shown, the dialog closed, and the typed row never reached cflow.
    EXPECT_TRUE(script->messages().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cflow")), 0);
}

TEST_P(CashFlowTest, WindowOpensSettingsAndPrintsTheGroups)
{
    ASSERT_NO_FATAL_FAILURE(installLayout(QStringLiteral("flist12")));
    CashFlowReport w;
    EXPECT_EQ(w.title()->text(), S("現金流量表"));
    bool opened = false;
    // The settings dialog runs modally; the handler records whether it is the one named "cashf"
    // and returns 0 to close it.
    script->onModal([&opened](QDialog &dialog) {
        opened = dialog.objectName() == QLatin1String("cashf");
        return 0;
    });
    w.settingsButton()->click();
    EXPECT_TRUE(opened);

    w.setFilterText(QStringLiteral("cda"), QStringLiteral("2024/01"));
    w.setFilterText(QStringLiteral("cdb"), QStringLiteral("2024/05"));
    QString page;
    EXPECT_EQ(queryAndPreview(w, &page), 1);
    for (const char *shown : {"<1.營業活動>", "本期損益", "應收帳款增加", "698", "營業活動流入", "998", "<2.理財活動>",
                              "理財活動流出", "1,548", "<3.投資活動>", "應付帳款減少", "-550", "投資活動流出"})
        EXPECT_TRUE(page.contains(S(shown))) << shown << " in " << page.toStdString();
    // The settings were stored with "投資活動" first, yet "理財活動" prints before it: groups follow their
    // rank, not the order of the rows.
    EXPECT_LT(page.indexOf(S("理財活動")), page.indexOf(S("投資活動")));
}

QUELT_INSTANTIATE_ENGINES(CashFlowTest);
