// The cheque and cashier report windows as a user meets them, driven
// offscreen: their defaults, the kind that rewords the panel and runs at
// once, the plain refusal without a kind, the print button's rules, the
// amount column in the current row's currency, the payee receipts' note,
// the forecast's pages, each layout printed to PDF, and opening through
// the main window under the program codes.

#include "cashierreportfixture.h"

#include <QComboBox>
#include <QFile>

#include "common/globals.h"
#include "platform/report/preview.h"
#include "platform/ui/mask.h"
#include "platform/ui/style.h"
#include "receivables/bankmovementswindow.h"
#include "receivables/chequelistwindow.h"
#include "receivables/fundsforecastwindow.h"
#include "receivables/payeereceiptwindow.h"
#include "receivables/pettycashlistwindow.h"
#include "receivables/uncashedchequeswindow.h"
#include "shell/mainwindow.h"

namespace {

class CashierWindowTest : public CashierReportTest {
protected:
    // Assumes the control is a QComboBox and lists its item texts in order.
    static QStringList items(QWidget *control)
    {
        QStringList list;
        auto *box = static_cast<QComboBox *>(control);
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    /// Every preview closes at once; counts them.
    void countPreviews(int *previews)
    {
        // The handler answers every modal dialog with 0 so nothing blocks; only preview windows
        // add to the counter, which must stay alive while dialogs can still open.
        script->onModal([previews](QDialog &dialog) {
            *previews += dynamic_cast<qrep::PreviewWindow *>(&dialog) != nullptr;
            return 0;
        });
    }
};

TEST_P(CashierWindowTest, OpenWithTheirDefaults)
{
    const struct {
        const char *name;
        // Each case builds its window through a factory, so the loop can own it with a unique_ptr
        // and destroy it before the next case.
        std::function<ReportWindow *()> open;
        const char *title;
        bool printAtStart;
        bool exports;
    } cases[] = {
        {"cheque list", [] { return new ChequeListWindow; }, "票據資料明細表", false, true},
        {"uncashed", [] { return new UncashedChequesWindow; }, "未兌現明細表", false, true},
        {"payee receipts", [] { return new PayeeReceiptWindow; }, "應付票據簽收聯", false, true},
        {"petty cash", [] { return new PettyCashListWindow; }, "零用金明細表", true, true},
        {"bank movements", [] { return new BankMovementsWindow; }, "銀行往來明細表", true, true},
        {"forecast", [] { return new FundsForecastWindow; }, "銀行資金預估表", true, false},
    };
    // Any colour other than the cashier reports' sky blue lets the palette check tell the two
    // kinds of title apart.
    main_title_color = 0x00FFFF; // the login's colour, other than sky blue
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w(c.open());
        EXPECT_EQ(w->title()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->toolbar()->printButton()->isEnabled(), c.printAtStart);
        EXPECT_EQ(w->workbookButton() != nullptr, c.exports);
        // The cashier reports keep their sky blue; the cheque reports take the system's colour.
        EXPECT_EQ(w->title()->palette().color(QPalette::Window) == qui::bgr(quelt::kCashierTitleColor), c.printAtStart);
        if (w->filterControl(QStringLiteral("kind"))) {
            EXPECT_EQ(w->filterText(QStringLiteral("kind")), QStringLiteral("應收票據"));
        }
        // Only petty cash and bank movements both print at start and export; their from-date
        // starts as an empty mask.
        if (c.printAtStart && c.exports) {
            EXPECT_EQ(w->filterText(QStringLiteral("cda")), QStringLiteral("    /  /  ")); // no floor date
        }
    }
    ChequeListWindow list;
    // The cheque list's statuses start with the received kind's list, and no status is chosen.
    EXPECT_EQ(items(list.filterControl(QStringLiteral("cde"))), quelt::chequeListStatuses(QStringLiteral("應收票據")));
    EXPECT_EQ(list.filterText(QStringLiteral("cde")), QString());
    FundsForecastWindow forecast;
    // The forecast's day is fixed at the test's today, and the user cannot edit it.
    EXPECT_EQ(forecast.filterText(QStringLiteral("cda")), QStringLiteral("2024/05/17"));
    EXPECT_TRUE(static_cast<qui::MaskEdit *>(forecast.filterControl(QStringLiteral("cda")))->isReadOnly());
}

// The bank filter's variable differs by window, cdc for the list and cde for uncashed. Its label
// and the kind-dependent column title must swap as soon as the kind is chosen.
TEST_P(CashierWindowTest, ChoosingAKindRewordsThePanelAndRunsAtOnce)
{
    const struct {
        const char *name;
        std::function<ChequeKindReportWindow *()> open;
        const char *bank;     // the bank filter's variable
        const char *column;   // retitled by the kind
        const char *received; // its title for received cheques
        const char *issued;   // and for issued ones
        QStringList issuedRows;
    } cases[] = {
        {"cheque list",
         [] { return new ChequeListWindow; },
         "cdc",
         "ch_ip",
         "開票人",
         "收票人",
         {"A1", "A2", "A3", "A4"}},
        {"uncashed", [] { return new UncashedChequesWindow; }, "cde", "ch_dat1", "收票日期", "付票日期", {"A2", "A3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChequeKindReportWindow> w(c.open());
        auto titleOf = [&w](const char *field) {
            for (int col = 0; col < int(w->definition().columns.size()); ++col)
                if (w->definition().columns.at(col).field == QLatin1String(field))
                    return w->grid()->gridColumn(col).title;
            return QString();
        };
        EXPECT_EQ(w->filterLabel(QLatin1String(c.bank))->text(), QStringLiteral("託收銀行"));
        script->clear();
        // Choosing a kind runs the report at once and asks whether to print; this queues No as the
        // answer.
        script->answer(QMessageBox::No);
        auto *kind = static_cast<QComboBox *>(w->filterControl(QStringLiteral("kind")));
        kind->setCurrentIndex(1);
        // Qt emits activated only for user choices, never for setCurrentIndex, so the signal is
        // sent by hand to act like the user.
        Q_EMIT kind->activated(1);
        EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
        EXPECT_EQ(w->filterLabel(QLatin1String(c.bank))->text(), QStringLiteral("票面銀行"));
        EXPECT_EQ(titleOf(c.column), QString::fromUtf8(c.issued));
        EXPECT_EQ(qtest::rowsOf(*w->rows(), {QStringLiteral("ch_no2")}), c.issuedRows);
        // Switching the kind reloads the cheque list's statuses; in the uncashed window it hides
        // the collecting bank column instead.
        if (auto *list = dynamic_cast<ChequeListWindow *>(w.get())) {
            EXPECT_EQ(items(list->filterControl(QStringLiteral("cde"))),
                      quelt::chequeListStatuses(QStringLiteral("應付票據")));
        } else {
            // Issued cheques are never deposited: the collecting bank is hidden.
            for (int col = 0; col < int(w->definition().columns.size()); ++col)
                if (w->definition().columns.at(col).field == QLatin1String("ch_cbid")) {
                    EXPECT_FALSE(w->grid()->gridColumn(col).visible);
                }
        }
        // Going back to received asks again and must restore the received titles and the bank
        // label.
        script->answer(QMessageBox::No);
        kind->setCurrentIndex(0);
        Q_EMIT kind->activated(0);
        EXPECT_EQ(titleOf(c.column), QString::fromUtf8(c.received));
        EXPECT_EQ(w->filterLabel(QLatin1String(c.bank))->text(), QStringLiteral("託收銀行"));
    }
}

TEST_P(CashierWindowTest, WithoutAKindTheListSaysSoPlainlyAndQueriesNothing)
{
    ChequeListWindow w;
    // Index -1 leaves the kind box with no choice, which the query must treat as no kind.
    static_cast<QComboBox *>(w.filterControl(QStringLiteral("kind")))->setCurrentIndex(-1);
    script->clear();
    w.queryButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請選擇票據類別！"));
    // The refusal must not appear under the 資料錯誤 caption, and no print question may follow it.
    EXPECT_NE(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->messages().size(), 1u); // no print question
    // No dataset was created, so nothing was queried.
    EXPECT_EQ(w.rows(), nullptr);
}

// With rows found, every report enables printing. After a query that finds nothing, the user is
// still asked, and Yes opens exactly one preview. Only petty cash keeps the print button enabled
// then.
TEST_P(CashierWindowTest, PrintIsOfferedByEachReportsRule)
{
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        const char *emptyVariable; // a filter that finds nothing
        const char *emptyValue;
        bool printWhenEmpty;
    } cases[] = {
        {"cheque list", [] { return new ChequeListWindow; }, "cde", "作廢", false},
        {"petty cash", [] { return new PettyCashListWindow; }, "cda", "2030/01/01", true},
        {"bank movements", [] { return new BankMovementsWindow; }, "cdc", "B03", false},
        {"forecast", [] { return new FundsForecastWindow; }, "cdb", "B99", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w(c.open());
        script->clear();
        script->answer(QMessageBox::No);
        w->queryButton()->click();
        EXPECT_TRUE(w->toolbar()->printButton()->isEnabled());
        w->setFilterText(QLatin1String(c.emptyVariable), QLatin1String(c.emptyValue));
        script->clear();
        script->answer(QMessageBox::Yes); // asked all the same; Yes previews the layout without rows
        int previews = 0;
        countPreviews(&previews);
        w->queryButton()->click();
        ASSERT_FALSE(script->messages().empty());
        EXPECT_EQ(script->messages().front().text, QStringLiteral("是否要列印?"));
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(w->toolbar()->printButton()->isEnabled(), c.printWhenEmpty);
    }
}

// Choosing the from-date through its calendar also fills in the to-date; choosing the to-date
// leaves the from-date alone.
TEST_P(CashierWindowTest, TheFromDatesCalendarSetsTheToDateToo)
{
    for (const std::function<ReportWindow *()> &open : std::vector<std::function<ReportWindow *()>>{
             [] { return new PettyCashListWindow; }, [] { return new BankMovementsWindow; }}) {
        std::unique_ptr<ReportWindow> w(open());
        w->calendarButton(QStringLiteral("cda"))->click();
        w->calendar()->onDateChosen(QDate(2024, 5, 3), QStringLiteral("2024/05/03"));
        EXPECT_EQ(w->filterText(QStringLiteral("cda")), QStringLiteral("2024/05/03"));
        EXPECT_EQ(w->filterText(QStringLiteral("cdb")), QStringLiteral("2024/05/03"));
        w->calendarButton(QStringLiteral("cdb"))->click();
        w->calendar()->onDateChosen(QDate(2024, 5, 9), QStringLiteral("2024/05/09"));
        EXPECT_EQ(w->filterText(QStringLiteral("cda")), QStringLiteral("2024/05/03"));
        EXPECT_EQ(w->filterText(QStringLiteral("cdb")), QStringLiteral("2024/05/09"));
    }
}

// The amount's display format follows the current row's currency mask from the cuery table: #,##0
// on the first NT$ row and #,##0.00 on a USD row.
TEST_P(CashierWindowTest, TheAmountTakesTheCurrentRowsCurrencyFormat)
{
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        const char *amount, *currency;
    } cases[] = {
        {"uncashed cheques", [] { return new UncashedChequesWindow; }, "ch_amou", "ch_cur"},
        {"bank movements", [] { return new BankMovementsWindow; }, "cop_lamou", "cop_cur"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w(c.open());
        script->answer(QMessageBox::No);
        w->queryButton()->click();
        qdb::Dataset &rows = *w->rows();
        rows.first();
        EXPECT_EQ(rows.fieldByName(QLatin1String(c.amount)).displayFormat(), QStringLiteral("#,##0"));
        // Moves forward until the USD row: R2 in the uncashed list and S5 in the bank movements.
        while (rows.fieldByName(QLatin1String(c.currency)).asString() != QLatin1String("USD"))
            rows.next();
        EXPECT_EQ(rows.fieldByName(QLatin1String(c.amount)).displayFormat(), QStringLiteral("#,##0.00"));
    }
}

// The inner block destroys the first window before the second opens, so the note has to come back
// from the database.
TEST_P(CashierWindowTest, ThePayeeReceiptsNoteIsTheCompanysAndPrintsAsTyped)
{
    {
        PayeeReceiptWindow w;
        w.noteField()->edit()->setText(QStringLiteral("請攜帶印鑑"));
        // The report reads the note as typed, before it is saved.
        EXPECT_EQ(w.reportValue(QStringLiteral("cb_meno")), QVariant(QStringLiteral("請攜帶印鑑")));
        w.noteField()->saveButton()->click();
    }
    // Saving stores the note in the company's check_meno column.
    EXPECT_EQ(scalar(QStringLiteral("select check_meno from company where comp_name = ?"), {kCashierComp}).toString(),
              QStringLiteral("請攜帶印鑑"));
    PayeeReceiptWindow again;
    EXPECT_EQ(again.noteField()->text(), QStringLiteral("請攜帶印鑑"));
}

// With the default day 05/17, the banks come first and the cheques come from ptemp. Record 1 is
// B01, with R1's +100 and A1's -500; record 2 is B02, with A2's -600; record 3 is B03, with none.
TEST_P(CashierWindowTest, TheForecastShowsTheCurrentBanksCheques)
{
    FundsForecastWindow w;
    script->answer(QMessageBox::No);
    w.queryButton()->click();
    EXPECT_EQ(w.pages()->tabText(0), QStringLiteral("銀行"));
    EXPECT_EQ(w.pages()->tabText(1), QStringLiteral("票據"));
    const struct {
        int bank;
        QStringList cheques; // P03|P07
    } cases[] = {{1, {"NO-R1|100", "NO-A1|-500"}}, {2, {"NO-A2|-600"}}, {3, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bank);
        // Moving the bank row changes which cheques the second page shows.
        w.rows()->setRecNo(c.bank);
        EXPECT_EQ(qtest::rowsOf(w.cheques(), {QStringLiteral("P03"), QStringLiteral("P07")}), c.cheques);
    }
}

// Texts are checked in the rendered pages' text, and then each report is really printed. In the
// cheque list, 共 4 張 counts the four received cheques, and 200.50 is R2's USD amount to two
// decimals. For uncashed issued cheques, 1,300 is 600 + 700. For petty cash from 05/01, the totals
// run 750, then 650 after postage, then 950. Bank movements reach 1,357 on B01 once S4 is
// included. The forecast runs 1,350 + 100 - 500 = 950 on B01 and 300.50 - 600 = -299.50 on B02.
TEST_P(CashierWindowTest, EachLayoutPrintsToPdf)
{
    const struct {
        const char *name;
        std::function<ReportWindow *()> open;
        QHash<QString, QString> filters;
        std::vector<const char *> expected;
        std::vector<const char *> absent;
    } cases[] = {
        {"cheque list",
         [] { return new ChequeListWindow; },
         {},
         {"出納股份有限公司", "應收票據明細表", "NO-R1", "甲客", "200.50", "共 4 張"},
         {"NO-A1"}},
        {"uncashed received",
         [] { return new UncashedChequesWindow; },
         {},
         {"應收票據未兌現明細表", "NO-R1", "B01行", "200.50"},
         {"NO-R3", "NO-R4"}},
        {"uncashed issued",
         [] { return new UncashedChequesWindow; },
         {{"kind", "應付票據"}},
         {"應付票據未兌現明細表", "付票日期", "NO-A2", "NO-A3", "1,300"},
         {"NO-A1"}},
        {"payee receipts",
         [] { return new PayeeReceiptWindow; },
         {},
         {"應付票據簽收表", "S001", "乙廠", "NO-A3", "請攜帶印鑑", "簽收人"},
         {"NO-A1"}},
        {"petty cash",
         [] { return new PettyCashListWindow; },
         {{"cda", "2024/05/01"}},
         {"零用金明細表", "期初餘額", "750", "郵資", "650", "950"},
         {"文具"}},
        {"bank movements",
         [] { return new BankMovementsWindow; },
         {{"cda", "2024/05/01"}},
         {"銀行往來明細表", "台灣銀行", "1,000", "1,357", "300.50"},
         {"S1備註"}},
        {"forecast",
         [] { return new FundsForecastWindow; },
         {},
         {"銀行資金預估表", "2024/05/17", "1,350", "NO-R1", "-500", "950", "-600", "300.50", "-299.50"},
         {"NO-R2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first makes the size check reflect this print only.
        QFile::remove(printedPdf);
        std::unique_ptr<ReportWindow> w(c.open());
        if (auto *receipts = dynamic_cast<PayeeReceiptWindow *>(w.get()))
            receipts->noteField()->edit()->setText(QStringLiteral("請攜帶印鑑"));
        for (auto f = c.filters.cbegin(); f != c.filters.cend(); ++f)
            w->setFilterText(f.key(), f.value());
        int previews = 0;
        countPreviews(&previews);
        // Yes to the print question opens the one preview that the handler counts and closes.
        script->answer(QMessageBox::Yes);
        w->queryButton()->click();
        EXPECT_EQ(previews, 1);
        QString text;
        for (const auto &page : w->report().document().pages)
            text += page.text();
        for (const char *expected : c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        for (const char *absent : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        // The print goes to the PDF file set up in SetUp.
        ASSERT_TRUE(w->report().print(w.get()));
        EXPECT_GT(QFile(printedPdf).size(), 1000);
    }
}

TEST_P(CashierWindowTest, OpenThroughTheMainWindowUnderTheirProgramCodes)
{
    MainWindow form;
    const struct {
        const char *name, *code, *caption;
    } cases[] = {{"clist1F", "CR01", "票據資料明細表"}, {"clist2F", "CR02", "未兌現明細表"},
                 {"clist3F", "CR03", "零用金明細表"},   {"clist4F", "CR04", "銀行往來明細表"},
                 {"clist5F", "CR05", "應付票據簽收聯"}, {"clist6F", "CR06", "銀行資金預估表"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Grants the tester user view, print and cost rights on the program code before the main
        // window opens it.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_ptint, u_cost) values (?, "
                            "'tester', ?, 'Y', 'Y', 'Y')"),
             {kCashierComp, QLatin1String(c.code)});
        quelt::WindowRequest request;
        request.name = QLatin1String(c.name);
        request.programCode = QLatin1String(c.code);
        // The request names the form and its program code; the result must be a report window
        // captioned with that report's title.
        auto *w = dynamic_cast<ReportWindow *>(form.openWindow(request));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    }
}

// Each window test runs once per database engine.
QUELT_INSTANTIATE_ENGINES(CashierWindowTest);

} // namespace
