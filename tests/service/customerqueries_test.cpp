// The customer query and the contact statistics: their runs without a
// window as tables of cases (typed filters taken as typed, lists exactly,
// the party kind, dates and party range), and their windows offscreen:
// the buttons after the first search, the workbook read back, and the
// hand-overs to the customer labels and the SMS wizard as this login's rows.

#include <QComboBox>

#include "common/globals.h"
#include "marketingfixture.h"
#include "platform/office/sheetreader.h"
#include "printing/customerlabeldialog.h"
#include "service/contactstatisticsreport.h"
#include "service/customerqueries.h"
#include "service/customerqueryreport.h"
#include "service/smswizard.h"
#include "support/dialogscript.h"
#include "shell/outputfile.h"

namespace {

class CustomerQueryTest : public MarketingTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function; wrapping it stops
        // this SetUp too, so the gateway setting is never written onto a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        // The SMS wizard asks a gateway that is not there.
        setSetting(QStringLiteral("sms_webhost"), QStringLiteral("127.0.0.1:1"));
    }
};

// Each case runs the customer query once and compares the "cus_no" column of its rows in order.
// The three wildcard cases expect only C003, whose stored contact, name and address hold "_",
// "50%" and the quoted "'大安'" as plain text. Read as LIKE patterns, "_" would instead match every
// non-empty contact. The last case expects nothing because list filters such as "area" must equal
// the stored value: "北" is not "北區".
TEST_P(CustomerQueryTest, TheCustomerQueryCombinesItsFilters)
{
    // A case: a trace name for SCOPED_TRACE, the filter texts, and the expected party numbers in
    // row order.
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList parties;
    };
    const Case cases[] = {
        {"every customer of the company", input({{"type", "客戶"}}), {"C001", "C002", "C003"}},
        {"kind left blank: customers and suppliers", input({}), {"C001", "C002", "C003", "S001"}},
        {"suppliers", input({{"type", "廠商"}}), {"S001"}},
        {"contact anywhere", input({{"type", "客戶"}, {"att", "小"}}), {"C001"}},
        {"an underscore taken literally", input({{"att", "_"}}), {"C003"}},
        {"a percent sign taken literally", input({{"name", "50%"}}), {"C003"}},
        {"a quote taken literally", input({{"addr", "'大安'"}}), {"C003"}},
        {"birthday", input({{"birth", "1980"}}), {"C001"}},
        {"lists compared exactly", input({{"area", "北區"}, {"ctype", "VIP"}}), {"C001", "C003"}},
        {"trade and source", input({{"biz", "食品"}, {"source", "展覽"}}), {"C002"}},
        {"a list value matching nothing", input({{"area", "北"}}), {}},
    };
    // One definition serves every case; each run gets a fresh input, so no case depends on the one
    // before it.
    const quelt::ReportDefinition definition = quelt::customerQueryDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(definition, c.input, "cus_no"), c.parties);
    }
}

// Each case compares the "洽談內容" memos of the contact statistics in row order. The blank-kind case
// expects four memos, not every talk: a talk whose party row is missing has no join partner and
// drops out. The two date cases both keep "介紹新品", because each bound includes its own day.
TEST_P(CustomerQueryTest, TheContactStatisticsListTalksOfExistingParties)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList memos;
    };
    const Case cases[] = {
        {"every talk of the kind's parties", input({{"type", "客戶"}}), {"介紹新品", "催款", "報價"}},
        {"both kinds; a talk whose party is missing is left out", input({}), {"介紹新品", "催款", "報價", "進貨"}},
        {"from a date", input({{"date1", "2024/05/01"}}), {"介紹新品", "報價", "進貨"}},
        {"up to a date", input({{"date2", "2024/05/01"}}), {"介紹新品", "催款"}},
        {"talk kind", input({{"talk", "電話"}}), {"報價", "進貨"}},
        {"party range as text", input({{"cus1", "C002"}, {"cus2", "S001"}}), {"催款", "進貨"}},
        {"area and category", input({{"area", "北區"}, {"ctype", "VIP"}}), {"介紹新品", "報價"}},
    };
    const quelt::ReportDefinition definition = quelt::contactStatisticsDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(definition, c.input, "洽談內容"), c.memos);
    }
}

// The 'other' login's ptemp row sits there throughout. After both hand-overs, the check below
// expects it still to read 'keep', so each hand-over writes only this login's rows.
TEST_P(CustomerQueryTest, TheCustomerQueryHandsItsRowsToTheLabelsAndTheSmsWizard)
{
    // Another login's label rows are left alone.
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P01) values (?, 'other', 'PC9', 'keep')"),
         {kMarketingComp});
    CustomerQueryReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("chislist"));
    EXPECT_EQ(w.queryButton()->text(), QStringLiteral("開始搜尋"));
    EXPECT_EQ(w.workbookButton()->text(), QStringLiteral("匯出到 EXCEL"));
    // Before any search, the kind filter starts on customers. The category list holds the three
    // categories of every company with none chosen, and both hand-over buttons stay disabled.
    EXPECT_EQ(w.filterText(QStringLiteral("type")), QStringLiteral("客戶"));
    auto *categories = qobject_cast<QComboBox *>(w.filterControl(QStringLiteral("ctype")));
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->count(), 3); // every company's categories
    EXPECT_TRUE(categories->currentText().isEmpty());
    EXPECT_FALSE(w.labelButton()->isEnabled());
    EXPECT_FALSE(w.smsButton()->isEnabled());

    // A search on the area turns on the label and SMS buttons, whatever the search finds.
    w.setFilterText(QStringLiteral("area"), QStringLiteral("北區"));
    w.queryButton()->click();
    EXPECT_TRUE(w.labelButton()->isEnabled());
    EXPECT_TRUE(w.smsButton()->isEnabled());

    QStringList labels;
    // The handler answers the next CustomerLabelDialog the script meets. It copies the dialog's
    // rows and returns Rejected, which ends the modal run there.
    qtest::onDialog<CustomerLabelDialog>(*script, [&](CustomerLabelDialog &d) {
        // Each row comes back as its listed columns joined by '|'. An empty last column leaves a
        // trailing bar, as in C003's row.
        labels = qtest::rowsOf(d.list(), {"P01", "P02", "P03", "P04", "P05"});
        return QDialog::Rejected;
    });
    w.labelButton()->click();
    EXPECT_EQ(labels,
              (QStringList{"C001|甲公司|王小明|台北市信義路1號|02-1111", "C003|50%折扣行|陳_五|台北市'大安'區|"}));
    // The label hand-over wrote this login's ptemp rows in the query's order, C001 before C003, as
    // qrowid ordering shows.
    EXPECT_EQ(column(QStringLiteral("select P01 from ptemp where account = 'tester' order by qrowid")),
              (QStringList{"C001", "C003"}));

    QStringList messages;
    qtest::onDialog<SmsWizard>(*script, [&](SmsWizard &d) {
        // P02 and P03 carry the send date and time from the fixture's clock, 2024/5/17 09:00:00,
        // with month and day not zero-padded. P04 is empty for both rows.
        messages = qtest::rowsOf(d.messages(), {"P00", "P01", "P02", "P03", "P04"});
        return QDialog::Rejected;
    });
    w.smsButton()->click();
    EXPECT_EQ(messages, (QStringList{"王小明|0911000001|2024/5/17|09:00:00|", "陳_五|0933000003|2024/5/17|09:00:00|"}));
    EXPECT_EQ(column(QStringLiteral("select P01 from ptemp where account = 'other'")), QStringList{"keep"});

    // The workbook keeps the mobiles and addresses as text.
    script->clear();
    w.workbookButton()->click();
    // The script was cleared just before the export, so lastText is the export's own message.
    EXPECT_EQ(lastText(), quelt::exportDoneText(w.workbookPath()));
    EXPECT_TRUE(w.workbookPath().endsWith(QStringLiteral("/客戶資料_20240517-090000.xlsx")));
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    // Column 7 holds the mobiles. Row 2 is expected to hold the QVariant string "0911000001"
    // rather than a number, which keeps the leading zero. Row 3's address keeps its quotes.
    EXPECT_EQ(sheet.columnCount, 14);
    EXPECT_EQ(sheet.text(1, 7), QStringLiteral("手機"));
    EXPECT_EQ(sheet.value(2, 7), QVariant(QStringLiteral("0911000001")));
    EXPECT_EQ(sheet.text(3, 8), QStringLiteral("台北市'大安'區"));

    // A search that finds nothing still offers the hand-overs: an empty label list.
    w.setFilterText(QStringLiteral("att"), QStringLiteral("沒有這人"));
    // The search now finds no one, yet the label button stays enabled, and the dialog it opens
    // lists no rows.
    w.queryButton()->click();
    EXPECT_TRUE(w.labelButton()->isEnabled());
    qtest::onDialog<CustomerLabelDialog>(*script, [&](CustomerLabelDialog &d) {
        labels = qtest::rowsOf(d.list(), {"P01"});
        return QDialog::Rejected;
    });
    w.labelButton()->click();
    EXPECT_TRUE(labels.isEmpty());
}

// The contact statistics run with the kind blanked, so all four talks with an existing party are
// listed.
TEST_P(CustomerQueryTest, TheContactStatisticsHandTheTalkTextToTheSmsWizardAndExportShownTexts)
{
    ContactStatisticsReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("cushis"));
    EXPECT_EQ(w.queryButton()->text(), QStringLiteral("開始搜尋"));
    EXPECT_EQ(w.workbookButton()->text(), QStringLiteral("匯出到 EXCEL"));
    w.setFilterText(QStringLiteral("type"), QString());
    w.queryButton()->click();
    ASSERT_NE(w.rows(), nullptr);
    EXPECT_EQ(w.rows()->recordCount(), 4);

    QStringList messages;
    qtest::onDialog<SmsWizard>(*script, [&](SmsWizard &d) {
        messages = qtest::rowsOf(d.messages(), {"P00", "P01", "P04"});
        return QDialog::Rejected;
    });
    w.smsButton()->click();
    // Each SMS message carries the talk's memo (P04) next to the contact's name and mobile, one
    // message per talk. That is why C001's mobile appears twice, once for each of its contacts'
    // talks.
    EXPECT_EQ(messages, (QStringList{"王小明|0911000001|介紹新品", "林美|0911000001|報價", "張三|0944000004|進貨"}));

    QStringList labels;
    qtest::onDialog<CustomerLabelDialog>(*script, [&](CustomerLabelDialog &d) {
        labels = qtest::rowsOf(d.list(), {"P01", "P02", "P03", "P05"});
        return QDialog::Rejected;
    });
    w.labelButton()->click();
    // The label rows follow the talks, not the parties: C001 appears twice, once for each talk.
    // Column P02 holds the full company name.
    EXPECT_EQ(labels, (QStringList{"C001|甲股份有限公司|王小明|0911000001", "C002|乙商行有限公司|李大華|",
                                   "C001|甲股份有限公司|林美|0911000001", "S001|丙供應社|張三|0944000004"}));

    script->clear();
    w.workbookButton()->click();
    EXPECT_EQ(lastText(), quelt::exportDoneText(w.workbookPath()));
    qoffice::Sheet sheet;
    const qoffice::Result read = qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The workbook holds 12 columns, from "洽談日期" in column 1 to "地址" in column 12. Row 2 begins
    // with C001's talk, and row 3's memo is "催款".
    EXPECT_EQ(sheet.columnCount, 12); // the hidden full name is not exported
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("洽談日期"));
    EXPECT_EQ(sheet.text(1, 12), QStringLiteral("地址"));
    EXPECT_EQ(sheet.value(2, 2), QVariant(QStringLiteral("C001")));
    EXPECT_EQ(sheet.text(3, 6), QStringLiteral("催款"));
    EXPECT_TRUE(w.workbookPath().endsWith(QStringLiteral("/洽談紀錄_20240517-090000.xlsx")));
}

// This macro supplies the parameters under which each TEST_P above runs.
QUELT_INSTANTIATE_ENGINES(CustomerQueryTest);

} // namespace
