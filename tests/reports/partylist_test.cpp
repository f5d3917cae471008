// The customer and supplier list: its run without widgets (kind and
// salesperson range in byte order) and its window offscreen (no print
// question, a layout without letterhead, the exports read back); and the
// windows of the sales and purchase reports opened through the main window
// under their program codes, F06 guarding the receivables summary.

#include "tradereportfixture.h"

#include "common/globals.h"
#include "platform/office/sheetreader.h"
#include "reports/partylistreport.h"
#include "shell/mainwindow.h"

namespace {

class PartyListTest : public TradeReportTest {
protected:
    static quelt::ReportInput parties(const char *kind, const QString &from = {}, const QString &to = {})
    {
        quelt::ReportInput in;
        in.texts = {{QStringLiteral("type1"), QString::fromUtf8(kind)},
                    {QStringLiteral("sale1"), from},
                    {QStringLiteral("sale2"), to}};
        return in;
    }
};

TEST_P(PartyListTest, ListsCustomersOrSuppliersOfASalespersonRange)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList numbers;
    };
    const Case cases[] = {
        {"customers by number", parties("客戶"), {"C001", "C002", "C003", "C004"}},
        {"suppliers", parties("廠商"), {"0012"}},
        {"one salesperson's customers", parties("客戶", kWang, kWang), {"C001"}},
        {"one salesperson's suppliers", parties("廠商", kWang, kWang), {"0012"}},
        // By code point 張 < 李 < 王; a party without a salesperson is below
        // any lower bound.
        {"a range by code point", parties("客戶", kLi, kWang), {"C001", "C002"}},
        {"only an upper bound", parties("客戶", QString(), kLi), {"C002", "C003", "C004"}},
    };
    const quelt::ReportDefinition definition = quelt::partyListDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(qtest::valuesOf(*m_rows, "cus_no"), c.numbers);
    }
}

TEST_P(PartyListTest, QueriesWithoutAPrintQuestionAndPrintsWithoutLetterhead)
{
    PartyListReport w;
    EXPECT_EQ(w.objectName(), QStringLiteral("stocklist7"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客戶廠商明細"));
    EXPECT_EQ(w.title()->text(), QStringLiteral("客戶廠商明細表"));
    EXPECT_EQ(w.filterText(QStringLiteral("type1")), QStringLiteral("客戶"));
    script->clear();
    w.queryButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(script->modalCount(), 0);
    EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());

    int previews = 0;
    script->onModal([&previews](QDialog &) {
        ++previews;
        return 0;
    });
    w.toolbar()->printButton()->click();
    EXPECT_EQ(previews, 1);
    const QString text = w.report().document().pages.value(0).text();
    for (const char *expected : {"客戶明細表", "C001", "甲客", "0912345678", "王小明", "C004"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("測試股份有限公司")));
}

TEST_P(PartyListTest, ExportsNineColumnsWithPhoneAndFaxAsText)
{
    PartyListReport w;
    w.queryButton()->click();
    w.workbookButton()->click();
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    ASSERT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.columnCount, 9);
    QStringList header;
    for (int col = 1; col <= 9; ++col)
        header << sheet.text(1, col);
    EXPECT_EQ(header,
              (QStringList{"編號", "名稱", "電話1", "電話2", "傳真", "聯絡人", "負責業務", "聯絡地址", "送貨地址"}));
    EXPECT_EQ(sheet.value(2, 4), QVariant(QStringLiteral("0912345678"))); // the second telephone keeps its zero
    EXPECT_EQ(sheet.value(2, 5), QVariant(QStringLiteral("02-5678")));

    w.csvButton()->click();
    const QList<QStringList> rows = csvRows(w);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].size(), 10);
    // An address holding a comma stays one value.
    EXPECT_EQ(rows[1].mid(7, 3), (QStringList{"台北市中山路1號,3樓", "", ""}));
}

TEST_P(PartyListTest, OpenThroughTheMainWindowUnderTheirProgramCodes)
{
    MainWindow form;
    const struct {
        const char *name, *code, *granted, *caption; // granted: the code the user holds
    } cases[] = {
        {"stocklist3", "E03", "E03", "銷貨明細-對象別"},
        {"stocklist3_2", "E032", "E032", "銷貨明細-業務別"},
        {"stocklist5", "F06", "F06", "帳款彙總"},
        {"stocklist3_1", "E031", "E031", "銷貨明細-產品別"},
        {"stocklist13", "E18", "E18", "銷貨利潤統計"},
        {"stocklist7", "E07", "E07", "客戶廠商明細"},
        // F06 opens the summary; the receipt statistics asked for under F07 need F07.
        {"acctlist4", "F07", "F06", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from acctright where comp = ? and user_no = 'tester'"), {kReportComp});
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_ptint, u_cost) values (?, "
                            "'tester', ?, 'Y', 'Y', 'N')"),
             {kReportComp, QLatin1String(c.granted)});
        quelt::WindowRequest request;
        request.name = QLatin1String(c.name);
        request.programCode = QLatin1String(c.code);
        script->clear();
        auto *w = dynamic_cast<ReportWindow *>(form.openWindow(request));
        if (!c.caption) {
            EXPECT_EQ(w, nullptr);
            EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(w->rights().cost);
    }
}

QUELT_INSTANTIATE_ENGINES(PartyListTest);

} // namespace
