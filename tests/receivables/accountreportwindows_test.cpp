// The account report windows as a user meets them, driven offscreen: the
// shared filters' defaults, the party pick, the calendars, the refusal
// without a currency, the floor date, the print question, the exports with
// the side's titles, a failed export, the statement's note and print menu,
// and printing to PDF. The frame's own behaviour is tested with the stock
// reports.

#include "accountreportfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

#include "common/globals.h"
#include "master/partypicker.h"
#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "platform/ui/mask.h"
#include "platform/report/preview.h"
#include "receivables/accountstatisticswindow.h"
#include "receivables/cashsalesstatisticswindow.h"
#include "receivables/openbalancesummarywindow.h"
#include "receivables/overpaymentlistwindow.h"
#include "receivables/receiptstatisticswindow.h"
#include "receivables/statementwindow.h"
#include "shell/mainwindow.h"
#include "support/dialogscript.h"
#include "support/pickerinput.h"
#include "shell/outputfile.h"

namespace {

// Adds helpers for reading combo items, arming the scripted dialogs, and reading back the laid-out
// pages and exported CSV files.
class AccountWindowTest : public AccountReportTest {
protected:
    // The control must be a QComboBox, because the static_cast is not checked.
    static QStringList items(QWidget *control)
    {
        QStringList list;
        auto *box = static_cast<QComboBox *>(control);
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    /// The party picker, when it opens, chooses `row` (0: leaves); the
    /// party kind it was opened for lands in `kind`.
    void pickParty(int row, QString *kind) { qtest::pickParty(*script, row, kind); }
    /// Runs the query, answers "是否要列印?" (the script's answer) and
    /// clicks "列印", then `choose` (a print menu's entry); how many
    /// previews opened.
    int queryAndPreview(ReportWindow &w, const std::function<void()> &choose = {})
    {
        // The script counts every modal dialog it meets and closes it with 0, so a preview opened
        // by printing does not block the test.
        int previews = 0;
        script->onModal([&previews](QDialog &) {
            ++previews;
            return 0;
        });
        // The query must run first so the report has rows. The print question it raises is
        // answered by whatever answer the script was given beforehand.
        w.queryButton()->click();
        w.toolbar()->printButton()->click();
        // The statement's print button opens a menu of sheets rather than printing. choose() picks
        // an entry from that menu, and windows without a menu pass nothing.
        if (choose)
            choose();
        return previews;
    }
    /// The text of every page the report laid out.
    static QString pagesText(ReportWindow &w)
    {
        // A newline after each page stops the last word of one page from running into the first
        // word of the next.
        QString text;
        for (const auto &page : w.report().document().pages)
            text += page.text() + u'\n';
        return text;
    }
    /// Each of `expected` found in `text` after the one before it.
    static void expectInOrder(const QString &text, const std::vector<const char *> &expected)
    {
        // The variable at holds the last position found. A missing item returns -1, and the max
        // keeps at unchanged, so later items are still searched from the previous hit. For
        // example, if A is found at 5 and B is missing, C is searched from 5.
        qsizetype at = 0;
        for (const char *item : expected) {
            const qsizetype found = text.indexOf(QString::fromUtf8(item), at);
            EXPECT_GE(found, 0) << item;
            at = std::max(at, found);
        }
    }
    QList<QStringList> readCsv(const QString &path)
    {
        QList<QStringList> rows;
        // Exports are read back as Big5. A failed read fails the expectation but still returns
        // whatever rows were read.
        qoffice::CsvOptions big5;
        big5.encoding = qoffice::Encoding::Big5;
        EXPECT_TRUE(qoffice::readCsv(path, &rows, big5).ok);
        return rows;
    }
};

TEST_P(AccountWindowTest, OpensWithTheSharedDefaults)
{
    const QStringList users{QStringLiteral("測試員"), QStringLiteral("王小明"), QStringLiteral("李大華")};
    // The statement opens with the first of today's month, 2024/05/01, while both statistics
    // windows open with a blank from-date. All three share the blank mask "    /  /  ".
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        const char *title;
        const char *from;
        const char *blank; // the from-date box's blank text
    } cases[] = {
        {"statement", [] { return new StatementWindow; }, "對帳單查詢", "2024/05/01", "    /  /  "},
        {"per party", [] { return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::ByParty); },
         "期間帳款統計-對象別", "    /  /  ", "    /  /  "},
        {"per salesperson", [] { return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::BySalesperson); },
         "期間帳款統計-業務別", "    /  /  ", "    /  /  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w(c.open());
        EXPECT_EQ(w->title()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->filterText(QStringLiteral("side")), QStringLiteral("應收"));
        EXPECT_EQ(w->filterText(QStringLiteral("date1")), QString::fromUtf8(c.from));
        EXPECT_EQ(w->filterText(QStringLiteral("date2")), QStringLiteral("2024/05/17"));
        EXPECT_EQ(static_cast<qui::MaskEdit *>(w->filterControl(QStringLiteral("date1")))->blankText(),
                  QString::fromUtf8(c.blank));
        // Both salesperson boxes list the three users in this order and start with no salesperson
        // chosen.
        for (const char *sale : {"sale1", "sale2"}) {
            EXPECT_EQ(items(w->filterControl(QLatin1String(sale))), users);
            EXPECT_EQ(w->filterText(QLatin1String(sale)), QString());
        }
        // The currency box offers the company's two currencies and defaults to NT$.
        EXPECT_EQ(items(w->filterControl(QStringLiteral("cash1"))),
                  (QStringList{QStringLiteral("NT$"), QStringLiteral("US$")}));
        EXPECT_EQ(w->filterText(QStringLiteral("cash1")), QStringLiteral("NT$"));
        // Print and both export buttons stay disabled until a query has produced rows.
        for (QAbstractButton *b :
             std::initializer_list<QAbstractButton *>{w->toolbar()->printButton(), w->workbookButton(), w->csvButton()})
            EXPECT_FALSE(b->isEnabled());
    }
    // These filters exist only on the statement: the account month's blank mask, and the detail
    // and settled checks, which start unchecked.
    StatementWindow statement;
    EXPECT_EQ(statement.filterText(QStringLiteral("mon1")), QStringLiteral("    /  "));
    EXPECT_EQ(statement.filterText(QStringLiteral("detail")), QString());
    EXPECT_EQ(statement.filterText(QStringLiteral("settled")), QString());
}

TEST_P(AccountWindowTest, ThePartyPickFillsBothEndsOrTheUpperOne)
{
    // All cases run on one window, one after another. Each starts from the C001 ends that the
    // previous case restores.
    const struct {
        const char *name;
        const char *side;
        const char *button;
        int row;          // 0: the picker is left
        const char *kind; // main_cus_type the picker opened with
        const char *from, *to;
    } cases[] = {
        {"the lower pick fills both ends", "應收", "cus1", 2, "C", "C002", "C002"},
        {"the upper pick fills the upper end", "應收", "cus2", 3, "C", "C001", "C003"},
        {"leaving changes nothing", "應收", "cus1", 0, "C", "C001", "C001"},
        {"on 應付 suppliers are picked", "應付", "cus1", 1, "S", "0012", "0012"},
    };
    StatementWindow w;
    w.setFilterText(QStringLiteral("cus1"), QStringLiteral("C001"));
    w.setFilterText(QStringLiteral("cus2"), QStringLiteral("C001"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The side decides which kind of party the picker opens for: C with 應收 and S with 應付.
        w.setFilterText(QStringLiteral("side"), QString::fromUtf8(c.side));
        QString kind;
        // The picker must be armed before the click opens it.
        pickParty(c.row, &kind);
        w.browseButton(QLatin1String(c.button))->click();
        EXPECT_EQ(kind, QLatin1String(c.kind));
        EXPECT_EQ(w.filterText(QStringLiteral("cus1")), QLatin1String(c.from));
        EXPECT_EQ(w.filterText(QStringLiteral("cus2")), QLatin1String(c.to));
        // The supplier pick is the last case, so it skips the reset.
        if (c.row == 1)
            continue;
        w.setFilterText(QStringLiteral("cus1"), QStringLiteral("C001"));
        w.setFilterText(QStringLiteral("cus2"), QStringLiteral("C001"));
    }
}

TEST_P(AccountWindowTest, CalendarsFillTheirTargets)
{
    const struct {
        const char *name;
        const char *button;
        QStringList filled; // date1, date2, mon1, mon2 afterwards
    } cases[] = {
        {"from-date", "date1", {"2024/03/09", "2024/05/17", "    /  ", "    /  "}},
        {"to-date", "date2", {"2024/05/01", "2024/03/09", "    /  ", "    /  "}},
        {"the lower account month sets both", "mon1", {"2024/05/01", "2024/05/17", "2024/03", "2024/03"}},
        {"the upper account month only itself", "mon2", {"2024/05/01", "2024/05/17", "    /  ", "2024/03"}},
    };
    // Each case uses a new window, so the other targets still hold their defaults.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StatementWindow w;
        // The calendar is visible while it is open for its target, and choosing a date hides it.
        // The account months take only the year and month, so 2024/03/09 becomes "2024/03". The
        // lower month fills both months, while the upper month fills only itself.
        w.calendarButton(QLatin1String(c.button))->click();
        EXPECT_TRUE(w.calendar()->isVisible());
        w.calendar()->choose(QDate(2024, 3, 9));
        EXPECT_FALSE(w.calendar()->isVisible());
        QStringList now;
        for (const char *variable : {"date1", "date2", "mon1", "mon2"})
            now << w.filterText(QLatin1String(variable));
        EXPECT_EQ(now, c.filled);
    }
}

TEST_P(AccountWindowTest, ACurrencyIsRequiredWhereTheReportSaysAndAFloorDateIsWrittenBack)
{
    // fromAfter is the from-date after a query that succeeded. The statement keeps it blank. The
    // open-balance summary writes back 1000/01/01 and the other windows write back 1900/01/01.
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        bool refused;
        const char *fromAfter; // the blank from-date after the query
    } cases[] = {
        {"statement", [] { return new StatementWindow; }, true, "    /  /  "},
        {"per salesperson", [] { return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::BySalesperson); },
         true, "1900/01/01"},
        {"per party", [] { return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::ByParty); }, false,
         "1900/01/01"},
        {"receipt statistics", [] { return new ReceiptStatisticsWindow; }, true, "1900/01/01"},
        {"over-payment list", [] { return new OverpaymentListWindow; }, true, "1900/01/01"},
        {"open-balance summary", [] { return new OpenBalanceSummaryWindow; }, false, "1000/01/01"},
        {"cash sales", [] { return new CashSalesStatisticsWindow; }, true, "1900/01/01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w(c.open());
        // Both the from-date and the currency are cleared, so a window that needs a currency
        // refuses before anything else happens.
        w->setFilterText(QStringLiteral("date1"), QString());
        w->setFilterText(QStringLiteral("cash1"), QString());
        // The script is cleared so that lastText shows only this query's message.
        script->clear();
        w->queryButton()->click();
        // A refused query shows the error box, builds no rows, and leaves the from-date blank. The
        // floor date is written back only once a query passes. The currency is then set and the
        // query repeated.
        if (c.refused) {
            EXPECT_EQ(lastText(), QStringLiteral("請指定幣別!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            EXPECT_EQ(w->rows(), nullptr);
            EXPECT_EQ(w->filterText(QStringLiteral("date1")), QStringLiteral("    /  /  "));
            w->setFilterText(QStringLiteral("cash1"), QStringLiteral("NT$"));
            w->queryButton()->click();
        } else {
            // A window that accepts an empty currency goes straight to the print question.
            EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
        }
        ASSERT_NE(w->rows(), nullptr);
        EXPECT_EQ(w->filterText(QStringLiteral("date1")), QString::fromUtf8(c.fromAfter));
        // The floor date is written to the box and is also passed to the report as the value of
        // date1.
        EXPECT_EQ(w->reportValue(QStringLiteral("date1")), QVariant(QString::fromUtf8(c.fromAfter)));
    }
}

TEST_P(AccountWindowTest, PrintQuestionAnsweredBothWays)
{
    const struct {
        const char *name;
        QMessageBox::StandardButton answer;
        int previews;
    } cases[] = {{"No prints nothing", QMessageBox::No, 0}, {"Yes previews the layout", QMessageBox::Yes, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AccountStatisticsWindow w(AccountStatisticsWindow::Kind::ByParty);
        script->clear();
        script->answer(c.answer);
        int previews = 0;
        // Only preview windows are counted; any other modal dialog is closed without counting.
        script->onModal([&previews](QDialog &dialog) {
            previews += dynamic_cast<qrep::PreviewWindow *>(&dialog) != nullptr;
            return 0;
        });
        w.queryButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
        // The print question defaults to No, so simply confirming the box prints nothing.
        EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
        EXPECT_EQ(previews, c.previews);
    }
    // The statement's Yes opens its menu of full and half sheets.
    StatementWindow statement;
    script->answer(QMessageBox::Yes);
    statement.queryButton()->click();
    EXPECT_TRUE(statement.printMenu()->isVisible());
    statement.printMenu()->hide();
}

TEST_P(AccountWindowTest, ExportsCarryTheSidesTitlesAndASecondOverwritesTheFirst)
{
    const struct {
        const char *side;
        QStringList header;
        QStringList firstRow;
    } cases[] = {
        {"應付",
         {"廠商編號", "幣別", "應付帳款", "已付帳款", "未付帳款", "前期餘額"},
         {"0012", "NT$", "900", "0", "900", "250"}},
        {"應收",
         {"客戶編號", "幣別", "應收帳款", "已收帳款", "未收帳款", "前期餘額"},
         {"C001", "NT$", "400", "200", "200", "1234567"}},
    };
    AccountStatisticsWindow w(AccountStatisticsWindow::Kind::ByParty);
    // A from-date of 2024/05/01 makes C001's older 1234567 the balance brought forward in the last
    // column.
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        w.setFilterText(QStringLiteral("side"), QString::fromUtf8(c.side));
        w.queryButton()->click();
        // The grid's first column title follows the side, a customer code on 應收 and a supplier
        // code on 應付.
        EXPECT_EQ(w.grid()->gridColumn(0).title, c.header.value(0));
        // The desktop recorder is cleared so that opened lists only this case's exports.
        opened.clear();
        script->clear();
        w.workbookButton()->click();
        EXPECT_EQ(lastText(), quelt::exportDoneText(w.workbookPath()));
        EXPECT_TRUE(w.workbookPath().endsWith(QStringLiteral("_20240517-090000.xlsx")));
        qoffice::Sheet sheet;
        ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        QStringList header, first;
        // Sheet cells are 1-based: row 1 is the header and row 2 is the first data row, across the
        // six columns A to F.
        for (int col = 1; col <= 6; ++col) {
            header << sheet.text(1, col);
            first << sheet.text(2, col);
        }
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(first, c.firstRow); // "0012" kept as text in A:B
        w.csvButton()->click();
        // Each finished export is opened with the desktop, in the order in which it was written.
        EXPECT_EQ(opened, (QStringList{w.workbookPath(), w.csvPath()}));
        const QList<QStringList> csv = readCsv(w.csvPath());
        ASSERT_GE(csv.size(), 2);
        // Only the first six CSV columns are compared, plus the party code of the first row.
        EXPECT_EQ(csv[0].mid(0, 6), c.header);
        EXPECT_EQ(csv[1].value(0), c.firstRow.value(0));
    }
}

TEST_P(AccountWindowTest, AFailedExportIsToldAndOpensNothing)
{
    AccountStatisticsWindow w(AccountStatisticsWindow::Kind::ByParty);
    // The query uses the default filters, so the workbook button has rows to export.
    w.queryButton()->click();
    // A folder in the workbook's place: the finished file cannot land there.
    ASSERT_TRUE(QDir().mkpath(w.workbookPath() + QStringLiteral("/kept")));
    opened.clear();
    script->clear();
    w.workbookButton()->click();
    // The failure is reported with a message starting "檔案無法寫入". The completion message never
    // appears, and the desktop opens nothing.
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("檔案無法寫入"))) << lastText().toStdString();
    for (const qui::MessageRecord &m : script->messages())
        EXPECT_NE(m.text, QStringLiteral("轉檔完成!"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(AccountWindowTest, TheStatementsNoteIsTheCompanysAndPrintsAsTyped)
{
    {
        StatementWindow w;
        EXPECT_EQ(w.noteField()->text(), QString());
        w.noteField()->edit()->setText(QStringLiteral("請於月底前付款"));
        // The typed note reaches the report's memo1 at once. The company's acct_mono1 stays empty
        // until the save button is pressed.
        EXPECT_EQ(w.reportValue(QStringLiteral("memo1")), QVariant(QStringLiteral("請於月底前付款")));
        EXPECT_EQ(
            scalar(QStringLiteral("select acct_mono1 from company where comp_name = ?"), {kAccountComp}).toString(),
            QString());
        w.noteField()->saveButton()->click();
    }
    EXPECT_EQ(scalar(QStringLiteral("select acct_mono1 from company where comp_name = ?"), {kAccountComp}).toString(),
              QStringLiteral("請於月底前付款"));
    // A new statement window loads the note saved for the company.
    StatementWindow again;
    EXPECT_EQ(again.noteField()->text(), QStringLiteral("請於月底前付款"));
}

TEST_P(AccountWindowTest, StatementAndStatisticsPrintToPdf)
{
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        const char *menuEntry; // the statement's sheet; empty: printed at once
        std::vector<const char *> expected;
        std::vector<const char *> absent;
    } cases[] = {
        {"full sheet with lines",
         [] { return new StatementWindow; },
         "&全張",
         {"帳款股份有限公司", "對帳單", "甲客有限公司", "台北市中山路1號", "S2", "B1", "1,234,767", "A001",
          "請於月底前付款"},
         {"S3", "S1"}},
        {"half sheet",
         [] { return new StatementWindow; },
         "&半張",
         {"對帳單", "甲客有限公司", "S5", "請於月底前付款"},
         {}},
        {"per party",
         [] { return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::ByParty); },
         "",
         {"帳款股份有限公司", "期間帳款統計", "C001", "甲客", "1234567", "2024/05/01"},
         {"C003"}},
        {"per salesperson",
         [] { return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::BySalesperson); },
         "",
         {"期間帳款統計", "王小明", "李大華", "1234567"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous PDF is removed, so the size check measures only this case's print.
        QFile::remove(printedPdf);
        std::unique_ptr<ReportWindow> w(c.open());
        // Only the statement gets a note and the detail check. The full sheet then lists S2 and B1
        // but not the settled S3 or the older S1.
        if (auto *statement = dynamic_cast<StatementWindow *>(w.get())) {
            statement->noteField()->edit()->setText(QStringLiteral("請於月底前付款"));
            statement->setFilterText(QStringLiteral("detail"), QStringLiteral("1"));
        }
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        // The lambda triggers the menu entry whose text matches the case and then hides the menu.
        // For the statistics windows it does nothing, because they preview at once. Either way
        // exactly one preview must open.
        EXPECT_EQ(queryAndPreview(*w,
                                  [&] {
                                      if (auto *statement = dynamic_cast<StatementWindow *>(w.get())) {
                                          for (QAction *entry : statement->printMenu()->actions())
                                              if (entry->text() == QString::fromUtf8(c.menuEntry))
                                                  entry->trigger();
                                          statement->printMenu()->hide();
                                      }
                                  }),
                  1);
        const QString text = pagesText(*w);
        for (const char *expected : c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        for (const char *absent : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        // Each party's page names that party, not the one printed before it.
        for (const auto &page : w->report().document().pages)
            if (page.text().contains(QStringLiteral("S5"))) {
                // The page listing C002's S5 must not carry C001's full name, which belongs to the
                // party printed before it.
                EXPECT_FALSE(page.text().contains(QStringLiteral("甲客有限公司")));
            }
        // Printing goes through the fixture's printer recorder into printedPdf. A file over 1000
        // bytes shows the print wrote more than an empty document.
        ASSERT_TRUE(w->report().print(w.get()));
        EXPECT_GT(QFile(printedPdf).size(), 1000);
    }
}

TEST_P(AccountWindowTest, SettlementAndBalanceReportsPrintToPdf)
{
    // Two settlements of C001, each with its own payment rows and documents.
    for (const char *settlement : {"R1|2024/05/10|300|700", "R2|2024/05/11|0|0"}) {
        const QStringList f = QString::fromUtf8(settlement).split(u'|');
        // The fields map to acct_no, acct_date, acct_cash and acct_checknum. So R1 has cash 300
        // and cheque 700, R2 has neither, and both have a bank amount of 450.
        exec(QStringLiteral("insert into acct_m (comp, acct_type, acct_no, acct_date, acct_ip, acct_name, acct_cuery, "
                            "acct_cash, acct_checknum, acct_bank, acct_money, acct_re) "
                            "values (?, '應收', ?, ?, 'C001', '甲客', 'NT$', ?, ?, 450, 0, 0)"),
             {kAccountComp, f[0], f[1], f[2].toDouble(), f[3].toDouble()});
    }
    // R1's cheque row CHQ111 carries the same 700 as R1's cheque amount.
    exec(QStringLiteral("insert into acct_check (comp, acct_type, acct_no, sn, acct_checkno, acct_checkdate, "
                        "acct_checknum) values (?, '應收', 'R1', '01', 'CHQ111', '2024/06/30', 700)"),
         {kAccountComp});
    // R2's bank row BNK222 carries the same 450 as its bank amount.
    exec(QStringLiteral("insert into acct_bank (comp, acct_type, acct_no, sn, acct_bankno, acct_bankdate, "
                        "acct_banknum) values (?, '應收', 'R2', '01', 'BNK222', '2024/05/11', 450)"),
         {kAccountComp});
    // R1 settles 200 of the sales document S3. The detailed receipt statistics list S3 after R1's
    // cheque.
    exec(QStringLiteral("insert into acct_stock (comp, acct_type, acct_no, sn, stock_type, stock_no, stock_re) "
                        "values (?, '應收', 'R1', '01', '銷貨', 'S3', 200)"),
         {kAccountComp});
    // ORD77 takes in 500 with no settlement number, and R2 uses 300 of it. The net acct_tover1
    // values, 500 and -300, leave the 200 that the over-payment list shows.
    exec(
        QStringLiteral("insert into acct_over (comp, acct_type, acct_no, sn, acct_ip, acct_name, rec_no, rec_type, "
                       "acct_date, acct_over, acct_tover, acct_tover1, acct_cuery, acct_iptype) values "
                       "(?, '應收', '', '01', 'C001', '甲客', 'ORD77', '溢收', '2024/05/02', 500, 0, 500, 'NT$', 'C'), "
                       "(?, '應收', 'R2', '01', 'C001', '甲客', 'ORD77', '取用溢收', '2024/05/11', 0, 300, -300, "
                       "'NT$', 'C')"),
        {kAccountComp, kAccountComp});
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        std::vector<const char *> checks;
        // These strings must appear in this order, checked through expectInOrder. The absent
        // strings must not appear anywhere.
        std::vector<const char *> ordered; // in this order in the text
        std::vector<const char *> absent;
    } cases[] = {
        {"receipt statistics with their details",
         [] { return new ReceiptStatisticsWindow; },
         {"detail", "sdetail"},
         {"收款統計表", "R1", "CHQ111", "S3", "R2", "BNK222", "ORD77"},
         {}},
        {"receipt statistics alone", [] { return new ReceiptStatisticsWindow; }, {}, {"R1", "R2"}, {"CHQ111", "S3"}},
        {"over-payment list",
         [] { return new OverpaymentListWindow; },
         {},
         {"溢收明細表", "C001", "ORD77", "溢收", "取用溢收", "200"},
         {}},
        {"open-balance summary with documents",
         [] { return new OpenBalanceSummaryWindow; },
         {"detal", "prel"},
         {"未結帳款彙總表", "C001", "甲客", "S2", "C002"},
         {"S8"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(printedPdf);
        std::unique_ptr<ReportWindow> w(c.open());
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        // Each listed check is switched on with "1" before the query. Without "detail" and
        // "sdetail", the receipt statistics show R1 and R2 but not the cheque or S3.
        for (const char *check : c.checks)
            w->setFilterText(QLatin1String(check), QStringLiteral("1"));
        EXPECT_EQ(queryAndPreview(*w), 1);
        const QString text = pagesText(*w);
        expectInOrder(text, c.ordered);
        for (const char *absent : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        ASSERT_TRUE(w->report().print(w.get()));
        EXPECT_GT(QFile(printedPdf).size(), 1000);
    }
}

TEST_P(AccountWindowTest, CashSalesPrintDayAndGrandTotalsByKind)
{
    const struct {
        const char *number, *date, *paidAs;
        double amount;
    } payments[] = {{"S2", "2024/05/10", "現金", 100}, {"S3", "2024/05/10", "刷卡", 200},
                    {"S5", "2024/05/10", "現金", 50},  {"S7", "2024/05/10", "禮券", 999},
                    {"S6", "2024/05/11", "匯款", 300}, {"S1", "2024/05/11", "支票", 400},
                    {"S8", "2024/05/11", "現金", 7}};
    // Each payment becomes an acct_stock row of the sales kind. The payment type is stored in
    // acct_retype and the amount in stock_re.
    for (const auto &p : payments)
        exec(QStringLiteral("insert into acct_stock (comp, stock_type, stock_no, sn, acct_no, acct_date, acct_sale, "
                            "acct_retype, stock_re) values (?, '銷貨', ?, '01', '', ?, '王小明', ?, ?)"),
             {kAccountComp, QString::fromUtf8(p.number), QString::fromUtf8(p.date), QString::fromUtf8(p.paidAs),
              p.amount});
    const struct {
        const char *name;
        bool layoutFile;
    } cases[] = {{"the layout built in, without rep/acct7.frf", false}, {"rep/acct7.frf", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(main_app_path).filePath(QStringLiteral("rep/acct7.frf"));
        // The file is removed first so the built-in case really lacks it. This also matters
        // because QFile::copy does not overwrite an existing file.
        QFile::remove(file);
        if (c.layoutFile) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/acct7.frf"), file));
        }
        QFile::remove(printedPdf);
        CashSalesStatisticsWindow w;
        // Unlike the account statements, cash sales start both dates at today.
        EXPECT_EQ(w.filterText(QStringLiteral("date1")), QStringLiteral("2024/05/17")) << "both dates start today";
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        EXPECT_EQ(queryAndPreview(w), 1);
        // All seven payments come back as rows, including the one whose type adds to no total.
        ASSERT_EQ(w.rowsDataset().recordCount(), 7);
        const QString text = pagesText(w);
        // Day totals: cash 150 and card 200 on the 10th, cash 7, remittance
        // 300 and cheque 400 on the 11th; grand cash 157. The fifth kind's 999
        // is listed as a line but shows no amount and counts nowhere.
        expectInOrder(
            text, {"銷貨現收統計", "2024/05/10 (NT$)", "S7", "150", "200", "2024/05/11 (NT$)", "300", "400", "157"});
        // 1,149 would be the 10th's cash 150 plus the 999, and 1,156 would be the grand cash 157
        // plus the 999. None of these may appear.
        for (const char *absent : {"999", "1,149", "1,156"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        // Only the layout file prints page numbers, so their presence tells which layout was used.
        EXPECT_EQ(text.contains(QStringLiteral("第 1 頁")), c.layoutFile) << "only the file numbers its pages";
        ASSERT_TRUE(w.report().print(&w));
        EXPECT_GT(QFile(printedPdf).size(), 1000);
    }
}

TEST_P(AccountWindowTest, OpensThroughTheMainWindowUnderItsProgramCode)
{
    MainWindow form;
    const struct {
        const char *name, *code, *caption;
    } cases[] = {{"acctlist1", "F01", "帳款查詢"},         {"acctlist3", "F04", "帳款統計-客戶別"},
                 {"acctlist31", "F05", "帳款統計-業務別"}, {"acctlist4", "F07", "收款統計"},
                 {"acctlist5", "F08", "溢收付明細表"},     {"acctlist6", "F09", "未結帳款彙總表"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The tester gets view, print and cost rights on the program code, and only then opens the
        // window.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_ptint, u_cost) values (?, "
                            "'tester', ?, 'Y', 'Y', 'Y')"),
             {kAccountComp, QLatin1String(c.code)});
        quelt::WindowRequest request;
        request.name = QLatin1String(c.name);
        request.programCode = QLatin1String(c.code);
        // The window is opened by name and program code, and the cast checks that the result is an
        // account report window.
        auto *w = dynamic_cast<AccountReportWindow *>(form.openWindow(request));
        ASSERT_NE(w, nullptr);
        // The caption comes from the program's entry. For example, F04 opens as "帳款統計-客戶別", while
        // the window's own title is "期間帳款統計-對象別".
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    }
}

// Runs every AccountWindowTest once per engine.
QUELT_INSTANTIATE_ENGINES(AccountWindowTest);

} // namespace
