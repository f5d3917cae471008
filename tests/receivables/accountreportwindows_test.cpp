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
#include "receivables/statementwindow.h"
#include "shell/mainwindow.h"

namespace {

class AccountWindowTest : public AccountReportTest {
protected:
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
    void pickParty(int row, QString *kind)
    {
        script->onModal([row, kind](QDialog &d) {
            auto &picker = static_cast<PartyPicker &>(d);
            *kind = main_cus_type;
            if (row == 0) {
                picker.leave();
                return 0;
            }
            picker.resultList().setRecNo(row);
            picker.choose();
            return 1;
        });
    }
    QList<QStringList> readCsv(const QString &path)
    {
        QList<QStringList> rows;
        qoffice::CsvOptions big5;
        big5.encoding = qoffice::Encoding::Big5;
        EXPECT_TRUE(qoffice::readCsv(path, &rows, big5).ok);
        return rows;
    }
};

TEST_P(AccountWindowTest, OpensWithTheSharedDefaults)
{
    const QStringList users{QStringLiteral("測試員"), QStringLiteral("王小明"), QStringLiteral("李大華")};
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
        for (const char *sale : {"sale1", "sale2"}) {
            EXPECT_EQ(items(w->filterControl(QLatin1String(sale))), users);
            EXPECT_EQ(w->filterText(QLatin1String(sale)), QString());
        }
        EXPECT_EQ(items(w->filterControl(QStringLiteral("cash1"))),
                  (QStringList{QStringLiteral("NT$"), QStringLiteral("US$")}));
        EXPECT_EQ(w->filterText(QStringLiteral("cash1")), QStringLiteral("NT$"));
        for (QAbstractButton *b :
             std::initializer_list<QAbstractButton *>{w->toolbar()->printButton(), w->workbookButton(), w->csvButton()})
            EXPECT_FALSE(b->isEnabled());
    }
    StatementWindow statement;
    EXPECT_EQ(statement.filterText(QStringLiteral("mon1")), QStringLiteral("    /  "));
    EXPECT_EQ(statement.filterText(QStringLiteral("detail")), QString());
    EXPECT_EQ(statement.filterText(QStringLiteral("settled")), QString());
}

TEST_P(AccountWindowTest, ThePartyPickFillsBothEndsOrTheUpperOne)
{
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
        w.setFilterText(QStringLiteral("side"), QString::fromUtf8(c.side));
        QString kind;
        pickParty(c.row, &kind);
        w.browseButton(QLatin1String(c.button))->click();
        EXPECT_EQ(kind, QLatin1String(c.kind));
        EXPECT_EQ(w.filterText(QStringLiteral("cus1")), QLatin1String(c.from));
        EXPECT_EQ(w.filterText(QStringLiteral("cus2")), QLatin1String(c.to));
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StatementWindow w;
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w(c.open());
        w->setFilterText(QStringLiteral("date1"), QString());
        w->setFilterText(QStringLiteral("cash1"), QString());
        script->clear();
        w->queryButton()->click();
        if (c.refused) {
            EXPECT_EQ(lastText(), QStringLiteral("請指定幣別!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            EXPECT_EQ(w->rows(), nullptr);
            EXPECT_EQ(w->filterText(QStringLiteral("date1")), QStringLiteral("    /  /  "));
            w->setFilterText(QStringLiteral("cash1"), QStringLiteral("NT$"));
            w->queryButton()->click();
        } else {
            EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
        }
        ASSERT_NE(w->rows(), nullptr);
        EXPECT_EQ(w->filterText(QStringLiteral("date1")), QString::fromUtf8(c.fromAfter));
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
        script->onModal([&previews](QDialog &dialog) {
            previews += dynamic_cast<qrep::PreviewWindow *>(&dialog) != nullptr;
            return 0;
        });
        w.queryButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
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
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        w.setFilterText(QStringLiteral("side"), QString::fromUtf8(c.side));
        w.queryButton()->click();
        EXPECT_EQ(w.grid()->gridColumn(0).title, c.header.value(0));
        opened.clear();
        script->clear();
        w.workbookButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("轉檔完成!"));
        EXPECT_TRUE(w.workbookPath().endsWith(QStringLiteral("/temp/匯出檔案.xlsx")));
        qoffice::Sheet sheet;
        ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        QStringList header, first;
        for (int col = 1; col <= 6; ++col) {
            header << sheet.text(1, col);
            first << sheet.text(2, col);
        }
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(first, c.firstRow); // "0012" kept as text in A:B
        w.csvButton()->click();
        EXPECT_EQ(opened, (QStringList{w.workbookPath(), w.csvPath()}));
        const QList<QStringList> csv = readCsv(w.csvPath());
        ASSERT_GE(csv.size(), 2);
        EXPECT_EQ(csv[0].mid(0, 6), c.header);
        EXPECT_EQ(csv[1].value(0), c.firstRow.value(0));
    }
}

TEST_P(AccountWindowTest, AFailedExportIsToldAndOpensNothing)
{
    AccountStatisticsWindow w(AccountStatisticsWindow::Kind::ByParty);
    w.queryButton()->click();
    // A folder in the workbook's place: the finished file cannot land there.
    ASSERT_TRUE(QDir().mkpath(w.workbookPath() + QStringLiteral("/kept")));
    opened.clear();
    script->clear();
    w.workbookButton()->click();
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
        EXPECT_EQ(w.reportValue(QStringLiteral("memo1")), QVariant(QStringLiteral("請於月底前付款")));
        EXPECT_EQ(
            scalar(QStringLiteral("select acct_mono1 from company where comp_name = ?"), {kAccountComp}).toString(),
            QString());
        w.noteField()->saveButton()->click();
    }
    EXPECT_EQ(scalar(QStringLiteral("select acct_mono1 from company where comp_name = ?"), {kAccountComp}).toString(),
              QStringLiteral("請於月底前付款"));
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
        QFile::remove(printedPdf);
        std::unique_ptr<ReportWindow> w(c.open());
        if (auto *statement = dynamic_cast<StatementWindow *>(w.get())) {
            statement->noteField()->edit()->setText(QStringLiteral("請於月底前付款"));
            statement->setFilterText(QStringLiteral("detail"), QStringLiteral("1"));
        }
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        int previews = 0;
        script->onModal([&previews](QDialog &) {
            ++previews;
            return 0;
        });
        w->queryButton()->click();
        w->toolbar()->printButton()->click();
        if (auto *statement = dynamic_cast<StatementWindow *>(w.get())) {
            for (QAction *entry : statement->printMenu()->actions())
                if (entry->text() == QString::fromUtf8(c.menuEntry))
                    entry->trigger();
            statement->printMenu()->hide();
        }
        EXPECT_EQ(previews, 1);
        QString text;
        for (const auto &page : w->report().document().pages)
            text += page.text();
        for (const char *expected : c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        for (const char *absent : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        // Each party's page names that party, not the one printed before it.
        for (const auto &page : w->report().document().pages)
            if (page.text().contains(QStringLiteral("S5"))) {
                EXPECT_FALSE(page.text().contains(QStringLiteral("甲客有限公司")));
            }
        ASSERT_TRUE(w->report().print(w.get()));
        EXPECT_GT(QFile(printedPdf).size(), 1000);
    }
}

TEST_P(AccountWindowTest, OpensThroughTheMainWindowUnderItsProgramCode)
{
    MainWindow form;
    const struct {
        const char *name, *code, *caption;
    } cases[] = {{"acctlist1", "F01", "帳款查詢"},
                 {"acctlist3", "F04", "帳款統計-客戶別"},
                 {"acctlist31", "F05", "帳款統計-業務別"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_ptint, u_cost) values (?, "
                            "'tester', ?, 'Y', 'Y', 'Y')"),
             {kAccountComp, QLatin1String(c.code)});
        quelt::WindowRequest request;
        request.name = QLatin1String(c.name);
        request.programCode = QLatin1String(c.code);
        auto *w = dynamic_cast<AccountReportWindow *>(form.openWindow(request));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    }
}

QUELT_INSTANTIATE_ENGINES(AccountWindowTest);

} // namespace
