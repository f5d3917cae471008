// The asset reports: "財產目錄表" with its three sort orders and their
// layouts, "財產異動統計" on the slips' after-values and "財產增減值統計" with
// its kind filter and count; the runs as tables of cases, the windows'
// questions, prints and exports read back.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/assetchangestatisticsreport.h"
#include "assets/assetlistreport.h"
#include "assets/assetvaluestatisticsreport.h"
#include "assets/departmentcustodianpicker.h"
#include "common/globals.h"
#include "platform/db/dataset.h"
#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "platform/report/preview.h"
#include "shell/systools.h"
#include "support/dialogscript.h"
#include "support/printtopdf.h"
#include "support/testdb.h"

namespace {

using Filters = std::initializer_list<std::pair<const char *, const char *>>;

// Seeds three assets of the main company that differ in place, department, state and acquire date,
// plus B1 in kOtherComp. Helpers then add change and value slips, run report definitions against
// the database, and read back the windows' prints and exports.
class AssetReportsTest : public AssetTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        // Replaced with a hook that opens nothing and reports success. TearDown restores the
        // original.
        quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
        // Places 倉庫A < 倉庫B and departments 業務部 < 管理部 in code-point order.
        ASSERT_TRUE(Asset(QStringLiteral("A1"))
                        .set(QStringLiteral("for_add"), QStringLiteral("倉庫B"))
                        .set(QStringLiteral("for_dep"), QStringLiteral("管理部"))
                        .set(QStringLiteral("for_care"), QStringLiteral("王小明"))
                        .store(db()));
        ASSERT_TRUE(Asset(QStringLiteral("A2"))
                        .set(QStringLiteral("for_add"), QStringLiteral("倉庫A"))
                        .set(QStringLiteral("for_dep"), QStringLiteral("業務部"))
                        .set(QStringLiteral("for_state"), QStringLiteral("閒置"))
                        .set(QStringLiteral("for_gdata"), QStringLiteral("2024/03/10"))
                        .store(db()));
        ASSERT_TRUE(Asset(QStringLiteral("A3"))
                        .set(QStringLiteral("for_add"), QStringLiteral("倉庫A"))
                        .set(QStringLiteral("for_dep"), QStringLiteral("管理部"))
                        .set(QStringLiteral("for_gdata"), QStringLiteral("2023/12/31"))
                        .store(db()));
        // B1 is in the other company and must be missing from every run.
        ASSERT_TRUE(Asset(QStringLiteral("B1"))
                        .set(QStringLiteral("for_add"), QStringLiteral("倉庫A"))
                        .store(db(), kOtherComp));
    }
    void TearDown() override
    {
        // Hooks are restored before the base teardown, so no later test inherits the stub.
        quelt::resetSysToolHooks();
        AssetTest::TearDown();
    }

    /// A change slip of `asset`: custodian `before` to `after`; the
    /// department, state and place after it as given.
    struct Move {
        // Fields after `after` have defaults, so brace initialisers that stop early take 管理部, 正在使用
        // and 倉庫A.
        const char *slip, *date, *asset, *before, *after;
        const char *department = "管理部", *state = "正在使用", *place = "倉庫A";
    };
    void storeMove(const Move &m, const QString &comp = kComp)
    {
        // The before-values of department, state and place are fixed literals. The after-values
        // come from the Move, and the name is 財產 followed by the asset number.
        exec(QStringLiteral("insert into for_change (comp, change_no, change_data, for_no, for_name, for_care0, "
                            "for_care, for_dep0, for_dep, for_state0, for_state, for_add0, for_add) "
                            "values (?, ?, ?, ?, ?, ?, ?, '管理部', ?, '正在使用', ?, '倉庫A', ?)"),
             {comp, QString::fromUtf8(m.slip), QString::fromUtf8(m.date), QString::fromUtf8(m.asset),
              QString(QStringLiteral("財產") + QString::fromUtf8(m.asset)), QString::fromUtf8(m.before),
              QString::fromUtf8(m.after), QString::fromUtf8(m.department), QString::fromUtf8(m.state),
              QString::fromUtf8(m.place)});
    }
    void storeMoves()
    {
        // Three slips of this company, covering two assets. The fourth, G11305011, is in
        // kOtherComp and must never appear.
        storeMove({"G11305010", "2024/05/01", "A1", "王小明", "李小華", "管理部", "外借"});
        storeMove({"G11305020", "2024/05/02", "A2", "李小華", "陳大同", "業務部", "正在使用", "倉庫B"});
        storeMove({"G11306010", "2024/06/01", "A1", "李小華", "王小明"});
        storeMove({"G11305011", "2024/05/01", "A1", "王小明", "李小華"}, kOtherComp);
    }
    /// A value slip of `kind` for `asset` with its amount.
    void storeValue(const char *slip, const char *date, const QString &kind, const char *asset, double amount,
                    const QString &comp = kComp)
    {
        // The kind decides the column. A revaluation puts the amount in for_re0 and zero in
        // for_im0, any other kind does the reverse, and for_re and for_im stay 0.
        const bool up = kind == QStringLiteral("財產增值");
        exec(QStringLiteral("insert into for_re (comp, re_type, re_data, re_no, for_no, for_name, for_care, for_dep, "
                            "for_state, for_add, for_gdata, for_get, for_re, for_re0, for_im, for_im0) "
                            "values (?, ?, ?, ?, ?, ?, '王小明', '管理部', '正在使用', '倉庫A', '2024/01/05', 130000, "
                            "0, ?, 0, ?)"),
             {comp, kind, QString::fromUtf8(date), QString::fromUtf8(slip), QString::fromUtf8(asset),
              QString(QStringLiteral("財產") + QString::fromUtf8(asset)), up ? amount : 0.0, up ? 0.0 : amount});
    }
    void storeValueSlips()
    {
        // Two revaluations and two devaluations in this company, one of each per asset, plus one
        // revaluation in kOtherComp.
        storeValue("E11305010", "2024/05/01", kUp, "A1", 1000);
        storeValue("M11305020", "2024/05/02", kDown, "A1", 300);
        storeValue("E11305030", "2024/05/03", kUp, "A2", 500);
        storeValue("M11306010", "2024/06/01", kDown, "A2", 200);
        storeValue("E11305011", "2024/05/01", kUp, "A1", 900, kOtherComp);
    }

    // Every filter becomes a text variable. data1 and data2 are also entered as dates, which is
    // how the definitions take the from-date and to-date.
    static quelt::ReportInput input(Filters filters)
    {
        quelt::ReportInput in;
        for (const auto &[variable, text] : filters) {
            const QString name = QString::fromLatin1(variable);
            in.texts.insert(name, QString::fromUtf8(text));
            if (name == QStringLiteral("data1") || name == QStringLiteral("data2"))
                in.dates.insert(name, QString::fromUtf8(text));
        }
        return in;
    }
    /// The run's values of `field`, or the refusal's message.
    QStringList run(const quelt::ReportDefinition &d, Filters filters, const char *field,
                    quelt::ReportResult *result = nullptr)
    {
        // The definition fills this dataset with its result rows.
        qdb::Dataset rows(&db());
        const quelt::ReportResult r = d.run(db(), input(filters), rows);
        if (result)
            *result = r;
        // A refusal comes back as a one-item list holding its message, so the case tables can
        // compare refusals and rows alike.
        if (!r.ok())
            return {r.error};
        return qtest::valuesOf(rows, field);
    }
    static QString pagesText(ReportWindow &w)
    {
        QString printed;
        // All pages' texts are joined, so a heading on any page can be found.
        for (const auto &page : w.report().document().pages)
            printed += page.text();
        return printed;
    }
    /// "查詢" answered Yes to "是否要列印?": the number of previews shown.
    int queryAndPrint(ReportWindow &w)
    {
        // The Yes answer is queued before the click, because the query asks "是否要列印?" while it
        // runs.
        script->answer(QMessageBox::Yes);
        int previews = 0;
        qtest::onDialog<qrep::PreviewWindow>(*script, [&previews](qrep::PreviewWindow &) {
            ++previews;
            return 0;
        });
        w.queryButton()->click();
        return previews;
    }
    /// "轉 EXCEL" read back.
    static qoffice::Sheet workbookOf(ReportWindow &w)
    {
        w.workbookButton()->click();
        qoffice::Sheet sheet;
        // Reads the exported workbook's Sheet1. An unreadable file fails the test and returns an
        // empty sheet.
        EXPECT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        return sheet;
    }
    /// "轉 CSV" read back (Big5).
    static QList<QStringList> csvOf(ReportWindow &w)
    {
        w.csvButton()->click();
        QList<QStringList> csv;
        qoffice::CsvOptions big5;
        // The CSV export is Big5, so it is read back with the same encoding.
        big5.encoding = qoffice::Encoding::Big5;
        EXPECT_TRUE(qoffice::readCsv(w.csvPath(), &csv, big5).ok);
        return csv;
    }

    // The two kind texts exactly as re_type holds them.
    const QString kUp = QStringLiteral("財產增值");
    const QString kDown = QStringLiteral("財產減值");
};

TEST_P(AssetReportsTest, TheRegisterListFiltersAndSortsTheCompanysAssets)
{
    const quelt::ReportDefinition d = quelt::assetListDefinition();
    const struct {
        const char *name;
        Filters filters;
        QStringList assets;
    } cases[] = {
        {"no filter, by number", {{"add", "財產編號"}}, {"A1", "A2", "A3"}},
        {"by place", {{"add", "存放地點"}}, {"A2", "A3", "A1"}},
        {"by department", {{"add", "保管部門"}}, {"A2", "A1", "A3"}},
        {"state", {{"add", "財產編號"}, {"state", "閒置"}}, {"A2"}},
        {"from-date", {{"add", "財產編號"}, {"data1", "2024/01/01"}}, {"A1", "A2"}},
        {"to-date", {{"add", "財產編號"}, {"data2", "2024/01/05"}}, {"A1", "A3"}},
        {"one day", {{"add", "財產編號"}, {"data1", "2024/01/05"}, {"data2", "2024/01/05"}}, {"A1"}},
        {"another sort text lists nothing", {{"add", "其他"}}, {}},
        {"the search, whatever the filters",
         {{"add", "財產編號"}, {"state", "閒置"}, {"search", "倉庫A"}},
         {"A2", "A3"}},
        {"the search of a keeper", {{"add", "其他"}, {"search", "王小明"}}, {"A1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(d, c.filters, "for_no"), c.assets);
    }

    const struct {
        const char *choice;
        const char *column, *layout;
    } orders[] = {
        {"財產編號", "for_no", "forlist"}, {"存放地點", "for_add", "forlist1"}, {"保管部門", "for_dep", "forlist2"}};
    for (const auto &o : orders) {
        SCOPED_TRACE(o.choice);
        // Maps a sort text to its order column and layout name. A text that is not one of the
        // three sorts, such as 財產名稱, has no order.
        const auto order = quelt::assetListOrder(QString::fromUtf8(o.choice));
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(order->column, QString::fromLatin1(o.column));
        EXPECT_EQ(order->layout, QString::fromLatin1(o.layout));
    }
    EXPECT_FALSE(quelt::assetListOrder(QStringLiteral("財產名稱")).has_value());
}

TEST_P(AssetReportsTest, ChangeStatisticsChooseOnTheAfterValues)
{
    storeMoves();
    const quelt::ReportDefinition d = quelt::assetChangeStatisticsDefinition();
    const struct {
        const char *name;
        Filters filters;
        QStringList slips;
    } cases[] = {
        {"no filter: the company by asset", {}, {"G11305010", "G11306010", "G11305020"}},
        {"the new custodian, not the one moved away from", {{"change_care", "李小華"}}, {"G11305010"}},
        {"asset", {{"for_no", "A2"}}, {"G11305020"}},
        {"department", {{"change_dep", "業務部"}}, {"G11305020"}},
        {"state", {{"state", "外借"}}, {"G11305010"}},
        {"place", {{"add", "倉庫B"}}, {"G11305020"}},
        {"dates", {{"data1", "2024/05/02"}, {"data2", "2024/06/01"}}, {"G11306010", "G11305020"}},
        {"one day", {{"data1", "2024/05/01"}, {"data2", "2024/05/01"}}, {"G11305010"}},
        {"nothing", {{"for_no", "A3"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(d, c.filters, "change_no"), c.slips);
    }
}

TEST_P(AssetReportsTest, ValueStatisticsFilterByKindAndCountTheirRows)
{
    storeValueSlips();
    const quelt::ReportDefinition d = quelt::assetValueStatisticsDefinition();
    const struct {
        const char *name;
        Filters filters;
        QStringList slips;
    } cases[] = {
        {"all: the company by number", {{"re_type", "全部"}}, {"E11305010", "E11305030", "M11305020", "M11306010"}},
        {"revaluations", {{"re_type", "財產增值"}}, {"E11305010", "E11305030"}},
        {"devaluations of one asset", {{"re_type", "財產減值"}, {"for_no", "A1"}}, {"M11305020"}},
        {"both kinds of one asset", {{"re_type", "全部"}, {"for_no", "A1"}}, {"E11305010", "M11305020"}},
        {"another kind text: both", {{"re_type", "其他"}, {"for_no", "A2"}}, {"E11305030", "M11306010"}},
        {"dates", {{"re_type", "全部"}, {"data1", "2024/05/02"}, {"data2", "2024/05/31"}}, {"E11305030", "M11305020"}},
        {"keepers copied on the slip",
         {{"re_type", "全部"}, {"re_care", "王小明"}, {"re_dep", "管理部"}, {"state", "正在使用"}, {"add", "倉庫A"}},
         {"E11305010", "E11305030", "M11305020", "M11306010"}},
        {"another custodian", {{"re_type", "全部"}, {"re_care", "李小華"}}, {}},
        {"an empty kind is refused", {{"re_type", ""}}, {"異動類別不可以為空!"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::ReportResult result;
        EXPECT_EQ(run(d, c.filters, "re_no", &result), c.slips);
        // The count variable holds the number of rows as text. A refusal sets refused instead.
        if (result.ok())
            EXPECT_EQ(result.variables.value(QStringLiteral("count")).toString(), QString::number(c.slips.size()));
        else
            EXPECT_TRUE(result.refused);
    }
}

TEST_P(AssetReportsTest, TheRegisterListPrintsTheLayoutOfItsSortAndExportsTwelveColumns)
{
    // The test stops unless forlist.frf prints to a PDF, before the window is used.
    ASSERT_FALSE(qtest::printLayoutToPdf(QStringLiteral("forlist.frf"), QStringLiteral("list.pdf")).isEmpty());
    // Copies the two sorted layouts from the source tree's rep into the app's rep, next to
    // forlist.
    for (const char *layout : {"/forlist1.frf", "/forlist2.frf"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep") + QLatin1String(layout),
                                main_app_path + QStringLiteral("/rep") + QLatin1String(layout)));
    AssetListReport w;
    // Print is on before any run, but the workbook export waits for rows.
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled()); // before the first run too
    EXPECT_FALSE(w.workbookButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->searchButton()->isEnabled());
    EXPECT_EQ(w.filterText(QStringLiteral("add")), QStringLiteral("財產編號"));

    const struct {
        const char *sort;
        const char *layout;
        const char *heading;
    } sorts[] = {{"財產編號", "forlist", "財產目錄表"},
                 {"存放地點", "forlist1", "存放地點: 倉庫A"},
                 {"保管部門", "forlist2", "保管部門: 業務部"}};
    for (const auto &s : sorts) {
        SCOPED_TRACE(s.sort);
        w.setFilterText(QStringLiteral("add"), QString::fromUtf8(s.sort));
        EXPECT_EQ(queryAndPrint(w), 1);
        EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
        // The print question defaults to No, so only an explicit Yes prints.
        EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
        EXPECT_EQ(w.currentLayout(), QString::fromLatin1(s.layout));
        const QString printed = pagesText(w);
        EXPECT_TRUE(printed.contains(QString::fromUtf8(s.heading))) << printed.toStdString();
        // Every sort prints its own sort text and the count of all three assets.
        EXPECT_TRUE(printed.contains(QStringLiteral("排序: ") + QString::fromUtf8(s.sort)));
        EXPECT_TRUE(printed.contains(QStringLiteral("共 3 筆")));
    }

    // Another sort text: the question still comes, nothing prints.
    w.setFilterText(QStringLiteral("add"), QStringLiteral("其他"));
    const size_t before = script->messages().size();
    EXPECT_EQ(queryAndPrint(w), 0);
    EXPECT_EQ(script->messages().size(), before + 1);
    EXPECT_EQ(w.rows()->recordCount(), 0);
    EXPECT_EQ(w.currentLayout(), QString());

    // The toolbar's search lists without asking.
    w.toolbar()->searchEdit()->setText(QStringLiteral("倉庫A"));
    // The search lists 倉庫A's assets without adding a message.
    w.toolbar()->searchButton()->click();
    EXPECT_EQ(script->messages().size(), before + 1);
    EXPECT_EQ(qtest::valuesOf(*w.rows(), "for_no"), (QStringList{"A2", "A3"}));

    const qoffice::Sheet sheet = workbookOf(w);
    // Row 1 holds twelve titles, from 財產編號 to 減值累計. Data starts in row 2 with the search's first
    // asset, A2, whose column 9 is the cost 130000.
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("財產編號"));
    EXPECT_EQ(sheet.text(1, 12), QStringLiteral("減值累計"));
    EXPECT_EQ(sheet.text(1, 13), QString());
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("A2"));
    EXPECT_EQ(sheet.text(2, 4), QStringLiteral("倉庫A"));
    EXPECT_EQ(sheet.text(2, 9), QStringLiteral("130000"));

    const QList<QStringList> csv = csvOf(w);
    ASSERT_EQ(csv.size(), 3);
    EXPECT_EQ(csv[0].size(), 13); // twelve titles, each followed by ","
    EXPECT_EQ(csv[2].front(), QStringLiteral("A3"));
}

TEST_P(AssetReportsTest, ChangeStatisticsPickACustodianPrintAndExportEightColumns)
{
    ASSERT_FALSE(qtest::printLayoutToPdf(QStringLiteral("forchange.frf"), QStringLiteral("change.pdf")).isEmpty());
    // The custodian table gets one row, so choosing in the picker's first row returns 李小華.
    exec(QStringLiteral("insert into care (comp, care_no, care_name) values (?, 'C1', '李小華')"), {kComp});
    storeMoves();
    AssetChangeStatisticsReport w;
    // This report's toolbar search is off, unlike the register list's.
    EXPECT_FALSE(w.toolbar()->searchButton()->isEnabled());
    qtest::onDialog<DepartmentCustodianPicker>(*script, [](DepartmentCustodianPicker &d) {
        d.chooseButton()->click();
        return 0;
    });
    w.browseButton(QStringLiteral("change_care"))->click();
    EXPECT_EQ(w.filterText(QStringLiteral("change_care")), QStringLiteral("李小華"));

    // A day chosen for the from-date fills the to-date too: a one-day range.
    w.calendarButton(QStringLiteral("data1"))->click();
    w.calendar()->choose(QDate(2024, 5, 1));
    EXPECT_EQ(w.filterText(QStringLiteral("data2")), QStringLiteral("2024/05/01"));

    EXPECT_EQ(queryAndPrint(w), 1);
    EXPECT_EQ(qtest::valuesOf(*w.rows(), "change_no"), QStringList{QStringLiteral("G11305010")});
    const QString printed = pagesText(w);
    EXPECT_TRUE(printed.contains(QStringLiteral("保管人: 李小華"))) << printed.toStdString();
    // The row prints the before-custodian as well as the after-custodian it was chosen by.
    EXPECT_TRUE(printed.contains(QStringLiteral("王小明"))); // the custodian before

    const qoffice::Sheet sheet = workbookOf(w);
    // Eight titles end with 存放地點. The slip number and the new custodian are in columns 1 and 5.
    EXPECT_EQ(sheet.text(1, 8), QStringLiteral("存放地點"));
    EXPECT_EQ(sheet.text(1, 9), QString());
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("G11305010"));
    EXPECT_EQ(sheet.text(2, 5), QStringLiteral("李小華"));

    const QList<QStringList> csv = csvOf(w);
    ASSERT_EQ(csv.size(), 2);
    EXPECT_EQ(csv[0].size(), 9);
    // The seventh CSV field is the state after the move.
    EXPECT_EQ(csv[1][6], QStringLiteral("外借"));
}

TEST_P(AssetReportsTest, ValueStatisticsRefuseAnEmptyKindAndShowTheCount)
{
    ASSERT_FALSE(qtest::printLayoutToPdf(QStringLiteral("forbrlist_re.frf"), QStringLiteral("values.pdf")).isEmpty());
    storeValueSlips();
    AssetValueStatisticsReport w;
    EXPECT_EQ(w.filterText(QStringLiteral("re_type")), QStringLiteral("全部"));
    // An emptied kind is refused before any run, with a critical 資料錯誤 message and no result rows.
    w.setFilterText(QStringLiteral("re_type"), QString());
    w.queryButton()->click();
    ASSERT_EQ(script->messages().size(), 1U);
    EXPECT_EQ(lastText(), QStringLiteral("異動類別不可以為空!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    EXPECT_EQ(w.rows(), nullptr);

    w.setFilterText(QStringLiteral("re_type"), QStringLiteral("財產減值"));
    EXPECT_EQ(queryAndPrint(w), 1);
    // Two devaluations, M11305020 and M11306010, so the label, the rows and the printed total all
    // show 2.
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(w.rows()->recordCount(), 2);
    const QString printed = pagesText(w);
    EXPECT_TRUE(printed.contains(QStringLiteral("共 2 筆"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("異動類別: 財產減值")));
    EXPECT_TRUE(printed.contains(QStringLiteral("M11306010")));

    const qoffice::Sheet sheet = workbookOf(w);
    // Fifteen titles end with 減值金額. M11305020's 300 is in that column.
    EXPECT_EQ(sheet.text(1, 15), QStringLiteral("減值金額"));
    EXPECT_EQ(sheet.text(1, 16), QString());
    EXPECT_EQ(sheet.text(2, 3), QStringLiteral("M11305020"));
    EXPECT_EQ(sheet.text(2, 15), QStringLiteral("300"));

    const QList<QStringList> csv = csvOf(w);
    ASSERT_EQ(csv.size(), 3);
    // Fifteen titles, each followed by a comma, give 16 fields.
    EXPECT_EQ(csv[0].size(), 16);
    EXPECT_EQ(csv[2][2], QStringLiteral("M11306010"));
}

} // namespace

// Instantiates this fixture's TEST_P cases over the engines.
QUELT_INSTANTIATE_ENGINES(AssetReportsTest);
