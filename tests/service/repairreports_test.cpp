// The repair reports: each run's filters and rows as a table of cases
// without a window, the account totals rounded halves to even, and the
// accounts window offscreen with its total boxes, print question, layout
// with details and comma-separated export read back; on both engines.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/globals.h"
#include "platform/office/csv.h"
#include "service/repairreports.h"
#include "shell/recordtoolbar.h"
#include "shell/systools.h"
#include "support/sessiontest.h"
#include "service/repairtesting.h"

namespace repair = quelt::repair;

using repairtest::text;

namespace {

// The company the session logs into; the reports are expected to list only its rows, which is why
// the fixtures also store another company's rows under the same order number.
const QString kComp = QStringLiteral("測試公司");

} // namespace

// Fixture for all tests below: each starts from a logged-in session with two kComp orders, their
// charges, log entries and stock rows, plus decoy rows, so every expected row can be read off this
// small set.
class RepairReportsTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, since logIn and every insert below need its session and
        // database.
        SessionTest::SetUp();
        logIn(kComp, QStringLiteral("總倉"));
        // Stored before the orders that refer to it.
        storeCompany(kComp);
        // Two orders of the company and one of another company under the
        // first one's number.
        storeOrder(kComp, QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"),
                   QStringLiteral("A001"), QStringLiteral("SN-100"), 105, 94.5, 10.5);
        storeOrder(kComp, QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"), QStringLiteral("C002"),
                   QStringLiteral("A002"), QStringLiteral("XSN-2"), 50, 29.6, 20.4);
        // Same number and serial as the first order but another company, with amounts 1, 0 and 1;
        // had it been counted, the every-order totals 30 and 155 in the account test would read 31
        // and 156.
        storeOrder(QStringLiteral("別家公司"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                   QStringLiteral("C001"), QStringLiteral("A001"), QStringLiteral("SN-100"), 1, 0, 1);
        charge(kComp, QStringLiteral("R1130501001"), "001", "檢測", "開機檢測", 30);
        charge(kComp, QStringLiteral("R1130501001"), "002", "檢測", "電源檢測", 25);
        charge(kComp, QStringLiteral("R1130501001"), "003", "更換", "電池", 50);
        charge(kComp, QStringLiteral("R1130510001"), "001", "檢測", "開機檢測", 50);
        // The other company's charge on that number; the charge report must leave it out, so the
        // first order keeps exactly three charges.
        charge(QStringLiteral("別家公司"), QStringLiteral("R1130501001"), "001", "檢測", "別家", 1);
        // log always writes under kComp, giving three entries: two on the first order and one on
        // the second.
        log(QStringLiteral("R1130501001"), "001", "檢修中");
        log(QStringLiteral("R1130501001"), "002", "完修");
        log(QStringLiteral("R1130510001"), "001", "檢修中");
        // A sale under the first order's number is no part of it.
        exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, item_name, item_q)"
                            " values (?, '維修', 'R1130501001', '001', 'A001', '主機板', 1),"
                            " (?, '銷貨', 'R1130501001', '001', 'Z999', '銷貨品', 1)"),
             {kComp, kComp});
    }

    // Inserts one service_m order: total fills both ser_sum and ser_total, received goes to ser_re
    // and open to ser_ar, the three amounts the account report sums; the invoice type is fixed and
    // ser_text is 0.
    void storeOrder(const QString &comp, const QString &number, const QString &date, const QString &customer,
                    const QString &item, const QString &serial, double total, double received, double open)
    {
        exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date, ser_ip, ser_name, ser_itemno, ser_itemsn,"
                            " ser_invtype, ser_sum, ser_text, ser_total, ser_re, ser_ar) values"
                            " (?, ?, ?, ?, ?, ?, ?, '免稅', ?, 0, ?, ?, ?)"),
             {comp, number, date, customer, QString(customer + text("客戶")), item, serial, total, total, received,
              open});
    }
    // Adds one service_item charge; sn is plain ASCII and goes through fromLatin1, while category
    // and item pass through text().
    void charge(const QString &comp, const QString &number, const char *sn, const char *category, const char *item,
                double amount)
    {
        exec(QStringLiteral("insert into service_item (comp, ser_no, sn, item_cat, item_name, item_p)"
                            " values (?, ?, ?, ?, ?, ?)"),
             {comp, number, QString::fromLatin1(sn), text(category), text(item), amount});
    }
    // Adds one service_his state entry for kComp with the fixed user 'tester'.
    void log(const QString &number, const char *sn, const char *state)
    {
        exec(QStringLiteral("insert into service_his (comp, ser_no, sn, item_state, item_user)"
                            " values (?, ?, ?, ?, 'tester')"),
             {kComp, number, QString::fromLatin1(sn), text(state)});
    }

    // The rows of one run, the fields joined by "|".
    QStringList run(const quelt::ReportDefinition &d, const std::vector<std::pair<QString, QString>> &filters,
                    const QStringList &fields, quelt::ReportResult *result = nullptr)
    {
        // Every filter goes into texts; one whose name starts with "date", such as date1 or date2,
        // also goes into dates.
        quelt::ReportInput in;
        for (const auto &[variable, value] : filters) {
            in.texts.insert(variable, value);
            if (variable.startsWith(QLatin1String("date")))
                in.dates.insert(variable, value);
        }
        // The dataset is bound to the same database the definition queries, and receives the
        // result rows.
        qdb::Dataset rows(&db());
        const quelt::ReportResult done = d.run(db(), in, rows);
        // A failed run is reported with its error text, yet its rows are still returned for
        // comparison.
        EXPECT_TRUE(done.ok()) << done.error.toStdString();
        // Only callers that check totals pass a result; the others leave it null.
        if (result)
            *result = done;
        return qtest::rowsOf(rows, fields);
    }
};

TEST_P(RepairReportsTest, TheChargeReportListsOneRowPerServiceCharged)
{
    // Four charges exist for kComp; each case narrows them by one filter and expects the rows in
    // this order.
    const quelt::ReportDefinition d = repair::repairItemDefinition();
    const QStringList fields{QStringLiteral("ser_no"), QStringLiteral("item_name")};
    // Each case pairs a filter set with the ser_no|item_name rows it must yield; SCOPED_TRACE tags
    // any failure with the case name.
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> filters;
        QStringList rows;
    } cases[] = {
        {"every order of the company",
         {},
         {text("R1130501001|開機檢測"), text("R1130501001|電源檢測"), text("R1130501001|電池"),
          text("R1130510001|開機檢測")}},
        {"up to a day, that day included",
         {{QStringLiteral("date2"), QStringLiteral("2024/05/01")}},
         {text("R1130501001|開機檢測"), text("R1130501001|電源檢測"), text("R1130501001|電池")}},
        {"from a day", {{QStringLiteral("date1"), QStringLiteral("2024/05/05")}}, {text("R1130510001|開機檢測")}},
        {"one category", {{QStringLiteral("stype"), text("更換")}}, {text("R1130501001|電池")}},
        {"one product", {{QStringLiteral("itemno"), QStringLiteral("A002")}}, {text("R1130510001|開機檢測")}},
    };
    // For example, date2 of 2024/05/01 keeps all three charges of the order dated that very day,
    // while date1 of 2024/05/05 keeps only the order of 2024/05/10.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(d, c.filters, fields), c.rows);
    }
}

TEST_P(RepairReportsTest, TheProgressReportListsOneRowPerLogEntry)
{
    // Log rows carry no date or serial, so those filters act on the order each entry belongs to.
    const quelt::ReportDefinition d = repair::repairProgressDefinition();
    const QStringList fields{QStringLiteral("ser_no"), QStringLiteral("item_state")};
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> filters;
        QStringList rows;
    } cases[] = {
        {"every entry", {}, {text("R1130501001|檢修中"), text("R1130501001|完修"), text("R1130510001|檢修中")}},
        {"one state",
         {{QStringLiteral("stype"), text("檢修中")}},
         {text("R1130501001|檢修中"), text("R1130510001|檢修中")}},
        {"a serial anywhere inside",
         {{QStringLiteral("serial"), QStringLiteral("SN-1")}},
         {text("R1130501001|檢修中"), text("R1130501001|完修")}},
        {"by the order's date",
         {{QStringLiteral("date1"), QStringLiteral("2024/05/10")}},
         {text("R1130510001|檢修中")}},
    };
    // The serial SN-1 matches SN-100 as a substring but not XSN-2, so both of the first order's
    // entries remain; date1 of 2024/05/10 leaves only the second order's entry.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(d, c.filters, fields), c.rows);
    }
}

TEST_P(RepairReportsTest, TheAccountReportSumsWholeAmountsHalvesToEven)
{
    // One row per order plus totals num1 for open, num2 for received and num3 for total; each
    // order's amount is rounded first, since 10.5 plus 20.4 rounded as a sum would give 31, not
    // 30.
    const quelt::ReportDefinition d = repair::repairAccountsDefinition();
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> filters;
        QStringList rows;
        double open, received, total;
    } cases[] = {
        // 10.5 gives 10 and 20.4 gives 20; 94.5 gives 94 and 29.6 gives 30.
        {"every order", {}, {"R1130501001", "R1130510001"}, 30, 124, 155},
        {"one customer", {{QStringLiteral("cusno"), QStringLiteral("C002")}}, {"R1130510001"}, 20, 30, 50},
        {"nothing found", {{QStringLiteral("cusno"), QStringLiteral("C999")}}, {}, 0, 0, 0},
    };
    // For C002 alone: open 20.4 gives 20, received 29.6 gives 30, total 50; an unknown customer
    // gives no rows and every total 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::ReportResult result;
        EXPECT_EQ(run(d, c.filters, {QStringLiteral("ser_no")}, &result), c.rows);
        EXPECT_DOUBLE_EQ(result.totals.value(QStringLiteral("num1")), c.open);
        EXPECT_DOUBLE_EQ(result.totals.value(QStringLiteral("num2")), c.received);
        EXPECT_DOUBLE_EQ(result.totals.value(QStringLiteral("num3")), c.total);
    }
}

TEST_P(RepairReportsTest, TheAccountWindowShowsTotalsPrintsDetailsAndExports)
{
    // Points main_app_path at a fresh temporary folder with rep and temp subfolders and a copy of
    // the slist3.frf layout, so this run reads and writes only there.
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    ASSERT_TRUE(app.mkpath(QStringLiteral("temp")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/slist3.frf"),
                            app.filePath(QStringLiteral("rep/slist3.frf"))));
    QStringList opened;
    // Records paths instead of opening documents, so exporting launches no outside program;
    // resetSysToolHooks at the end restores the default.
    quelt::sysToolHooks().openDocument = [&opened](const QString &path) {
        opened << path;
        return true;
    };
    // Before any query the print button is enabled but export is not.
    RepairAccountsReport w;
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());
    EXPECT_FALSE(w.csvButton()->isEnabled());
    // The detail filter set to 1 asks for each order's parts and services in the print.
    w.setFilterText(QStringLiteral("detail"), QStringLiteral("1"));
    // Yes answers the print question, and the modal handler counts the preview dialog and closes
    // it with 0, so the query needs no user input.
    script->answer(QMessageBox::Yes);
    int previews = 0;
    script->onModal([&previews](QDialog &) {
        ++previews;
        return 0;
    });
    w.queryButton()->click();
    // The first message shown is the print question, and exactly one preview opened.
    EXPECT_EQ(script->messages().front().text, text("是否要列印?"));
    EXPECT_EQ(previews, 1);
    // The total boxes show the same rounded sums as the account report test: 30, 124 and 155.
    EXPECT_EQ(w.openTotalEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(w.receivedTotalEdit()->text(), QStringLiteral("124"));
    EXPECT_EQ(w.totalEdit()->text(), QStringLiteral("155"));
    QString printed;
    // Joins the text of every laid-out page so the checks below search the whole printed document.
    for (const auto &page : w.report().document().pages)
        printed += page.text();
    // The order's own parts and services, not a sale under its number.
    EXPECT_TRUE(printed.contains(text("主機板"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(text("電源檢測")));
    EXPECT_FALSE(printed.contains(text("銷貨品")));
    EXPECT_TRUE(printed.contains(text("總未收金額:30")));

    // Export works once the query has filled the rows; the file is read back as Big5.
    w.csvButton()->click();
    QList<QStringList> csv;
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &csv, big5).ok);
    // One header row and one row per kComp order, three in all.
    ASSERT_EQ(csv.size(), 3);
    EXPECT_EQ(csv[0].mid(0, 3), (QStringList{text("日期"), text("單號"), text("客戶編號")}));
    EXPECT_EQ(csv[1].mid(0, 2), (QStringList{QStringLiteral("2024/05/01"), QStringLiteral("R1130501001")}));
    EXPECT_EQ(csv[0].size(), 16); // fifteen columns, each followed by ","
    quelt::resetSysToolHooks();
}

TEST_P(RepairReportsTest, TheChargeAndProgressWindowsExportTheirListedRows)
{
    // Only the temp folder is needed here, as these runs answer No to the print question.
    main_app_path = qtest::tempDir();
    ASSERT_TRUE(QDir(main_app_path).mkpath(QStringLiteral("temp")));
    quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
    // Each case builds a fresh window through make and expects leading header columns, a row count
    // and the first row's leading fields.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<ReportWindow>()> make;
        QStringList header;
        int rows;
        QStringList first;
    } cases[] = {
        {"charges",
         [] { return std::make_unique<RepairItemReport>(); },
         {text("維修單號"), text("維修日期"), text("客戶名稱")},
         4,
         {QStringLiteral("R1130501001"), QStringLiteral("2024/05/01")}},
        {"progress",
         [] { return std::make_unique<RepairProgressReport>(); },
         {text("維修單號"), text("維修日期"), text("產品編號")},
         3,
         {QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("A001")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each window lives only for its own case and is destroyed at the end of the iteration.
        const auto w = c.make();
        script->answer(QMessageBox::No); // "是否要列印?"
        w->queryButton()->click();
        ASSERT_TRUE(w->csvButton()->isEnabled());
        w->csvButton()->click();
        QList<QStringList> csv;
        qoffice::CsvOptions big5;
        big5.encoding = qoffice::Encoding::Big5;
        ASSERT_TRUE(qoffice::readCsv(w->csvPath(), &csv, big5).ok);
        // One header line plus one per listed row: four charges or three log entries, matching the
        // unfiltered cases of the report tests.
        ASSERT_EQ(csv.size(), c.rows + 1);
        EXPECT_EQ(csv[0].mid(0, c.header.size()), c.header);
        EXPECT_EQ(csv[1].mid(0, c.first.size()), c.first);
    }
    quelt::resetSysToolHooks();
}

// Runs every test above once per database engine.
QUELT_INSTANTIATE_ENGINES(RepairReportsTest);
