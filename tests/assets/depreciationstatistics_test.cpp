// "財產折舊統計表": the run without widgets, and the window's question and
// 13-column exports read back.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/depreciationslippicker.h"
#include "assets/depreciationstatisticsreport.h"
#include "common/globals.h"
#include "platform/db/dataset.h"
#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "shell/systools.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

namespace {

// Fixture with depreciation lines on two slips of kComp and one line of kOtherComp. SetUp swaps
// the shared openDocument hook for one that only returns true, and TearDown puts the saved hook
// back, since the hook outlives each test.
class DepreciationStatisticsTest : public AssetTest {
protected:
    void SetUp() override
    {
        // A failed base setup stops here, before any line is stored.
        ASSERT_NO_FATAL_FAILURE(AssetTest::SetUp());
        m_opener = quelt::sysToolHooks().openDocument;
        quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
        // A2 is stored before A1, so the A1, A2 order expected for this slip comes from the run,
        // not from insertion order.
        storeLine(QStringLiteral("B1130501"), QStringLiteral("A2"), 833, 1);
        storeLine(QStringLiteral("B1130501"), QStringLiteral("A1"), 500, 1);
        storeLine(QStringLiteral("B1130601"), QStringLiteral("A1"), 833, 1);
        // The same slip number under kOtherComp: B1 must stay out of every listing below.
        storeLine(QStringLiteral("B1130501"), QStringLiteral("B1"), 700, 1, kOtherComp);
        // Gives every line a name and period counts. The workbook later shows for_odata's 2 under
        // 已攤期數.
        exec(QStringLiteral("update for_brlist_item set for_name = '財產' || for_no, time_odata = 10, for_odata = 2"));
    }
    void TearDown() override
    {
        quelt::sysToolHooks().openDocument = m_opener;
        AssetTest::TearDown();
    }
    // The hook as SetUp found it.
    std::function<bool(const QString &)> m_opener;
};

// Each slip must list its own kComp lines, sorted by asset number. A slip with no lines still runs
// and lists nothing.
TEST_P(DepreciationStatisticsTest, TheRunListsTheSlipsLinesOfTheCompany)
{
    const quelt::ReportDefinition d = quelt::depreciationStatisticsDefinition();
    const struct {
        const char *slip;
        QStringList assets;
    } cases[] = {{"B1130501", {"A1", "A2"}}, {"B1130601", {"A1"}}, {"B1130701", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slip);
        quelt::ReportInput in;
        // The slip number is the run's only input.
        in.texts.insert(QStringLiteral("brlist_no"), QString::fromLatin1(c.slip));
        qdb::Dataset rows(&db());
        const quelt::ReportResult result = d.run(db(), in, rows);
        // On failure, the report's error text is printed.
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(qtest::valuesOf(rows, "for_no"), c.assets);
    }
}

TEST_P(DepreciationStatisticsTest, TheWindowAsksToPrintAndExportsThirteenColumns)
{
    DepreciationStatisticsReport w;
    w.queryButton()->click();
    EXPECT_TRUE(script->messages().empty()); // no slip number: nothing runs
    // rows() stays null until a run has listed something.
    EXPECT_EQ(w.rows(), nullptr);

    // A slip chosen in the lookup is listed at once.
    exec(QStringLiteral("insert into for_brlist (comp, brlist_no, brlist_data, brlist_data2) "
                        "values (?, 'B1130501', '2024/05', '2024/05/17')"),
         {kComp});
    // The picker, scripted for when it opens, chooses its current row: the one slip just inserted.
    qtest::onDialog<DepreciationSlipPicker>(*script, [](DepreciationSlipPicker &p) {
        p.chooseButton()->click();
        return 0;
    });
    // Answers No to the print question, so the listing is kept but nothing is printed.
    script->answer(QMessageBox::No);
    w.browseButton(QStringLiteral("brlist_no"))->click();
    EXPECT_EQ(w.filterText(QStringLiteral("brlist_no")), QStringLiteral("B1130501"));
    EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("列印確認"));
    ASSERT_NE(w.rows(), nullptr);
    // A1 and A2 only; B1 belongs to the other company.
    EXPECT_EQ(w.rows()->recordCount(), 2);

    w.workbookButton()->click();
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    // Row 1 holds the titles, and column 14 is empty, so the sheet has exactly 13 columns.
    EXPECT_EQ(sheet.text(1, 10), QStringLiteral("本期折舊"));
    EXPECT_EQ(sheet.text(1, 11), QStringLiteral("已攤期數"));
    EXPECT_EQ(sheet.text(1, 13), QStringLiteral("攤提期數"));
    EXPECT_EQ(sheet.text(1, 14), QString());
    // Row 2 is A1, first by asset number, with its 500 under 本期折舊.
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("A1"));
    EXPECT_EQ(sheet.text(2, 10), QStringLiteral("500"));
    EXPECT_EQ(sheet.text(2, 11), QStringLiteral("2"));

    w.csvButton()->click();
    QList<QStringList> csv;
    qoffice::CsvOptions big5;
    // The file is read back as Big5, the encoding its Chinese titles are checked in.
    big5.encoding = qoffice::Encoding::Big5;
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &csv, big5).ok);
    // A title row plus A1 and A2.
    ASSERT_EQ(csv.size(), 3);
    // Thirteen titles, each followed by a comma.
    EXPECT_EQ(csv[0].size(), 14);
    EXPECT_EQ(csv[0].front(), QStringLiteral("財產編號"));
    EXPECT_EQ(csv[0].back(), QString());
    EXPECT_EQ(csv[2].front(), QStringLiteral("A2"));
}

} // namespace

// Runs every test here once per database engine.
QUELT_INSTANTIATE_ENGINES(DepreciationStatisticsTest);
