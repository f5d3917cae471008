// The document lists by party, by salesperson and the receivables or
// payables summary: their run without widgets (side, always-applied dates,
// currency, party and salesperson ranges in byte order, warehouse, sort
// orders, the lines the layout reads) and their windows offscreen
// (defaults, the refused currency, printing with and without lines, the
// exports read back, the party pick).

#include "tradereportfixture.h"

#include <QComboBox>

#include "common/globals.h"
#include "platform/office/sheetreader.h"
#include "platform/report/preview.h"
#include "reports/documentdetailreport.h"
#include "support/pickerinput.h"

namespace {

// The text an empty date field holds, its mask separators with spaces, used to blank date1 or
// date2 in the inputs.
const QString kBlankDate = QStringLiteral("    /  /  ");

// Parameterised through TEST_P and the QUELT_INSTANTIATE_ENGINES line at the end, so every test
// below runs once per engine that macro supplies.
class DocumentDetailTest : public TradeReportTest {
protected:
    // The columns compared in the party-listing cases; each expected row below joins them with "|"
    // in this order.
    static QStringList fields() { return {"stock_ip", "stock_no", "stock_type", "stock_acct"}; }
};

TEST_P(DocumentDetailTest, ListsTheDocumentsOfTheSideByParty)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList rows; // stock_ip|stock_no|stock_type|stock_acct, in list order
    };
    // The default input's sales listing: C001's three documents then C002's sale and return, which
    // share the number D03; the return totals are negative.
    const QStringList sales{"C001|D01|銷貨|250", "C001|D02|銷貨退回|-100", "C001|D09|銷貨|20", "C002|D03|銷貨|150",
                            "C002|D03|銷貨退回|-50"};
    // Each case overrides only the input keys it names; every other filter keeps the fixture's
    // default.
    const Case cases[] = {
        {"sales with their returns, a return's total negative", input(), sales},
        {"purchases with their returns",
         input({{"kind", QStringLiteral("進貨")}}),
         {"0012|D07|進貨|300", "0012|D08|進貨退回|-60"}},
        {"a blank to-date lists nothing", input({{"date2", kBlankDate}}), {}},
        {"a blank from-date lists every date up to the to-date", input({{"date1", kBlankDate}}),
         QStringList(sales) << "C002|D05|銷貨|100"},
        {"another currency", input({{"cash1", QStringLiteral("US$")}}), {"C003|D04|銷貨|10"}},
        {"one party",
         input({{"cus1", QStringLiteral("C002")}, {"cus2", QStringLiteral("C002")}}),
         {"C002|D03|銷貨|150", "C002|D03|銷貨退回|-50"}},
        {"only a from-party: every party from it upward",
         input({{"cus1", QStringLiteral("C002")}}),
         {"C002|D03|銷貨|150", "C002|D03|銷貨退回|-50"}},
        {"only a to-party", input({{"cus2", QStringLiteral("C001")}}), sales.mid(0, 3)},
        {"one salesperson", input({{"sale1", kLi}, {"sale2", kLi}}), {"C002|D03|銷貨|150", "C002|D03|銷貨退回|-50"}},
        // 李 (U+674E) sorts before 王 (U+738B) by code point, after it by
        // strokes; a document without a salesperson falls below any bound.
        {"a salesperson range by code point",
         input({{"sale1", kLi}, {"sale2", kWang}}),
         {"C001|D01|銷貨|250", "C001|D02|銷貨退回|-100", "C002|D03|銷貨|150", "C002|D03|銷貨退回|-50"}},
        {"a range upside down by code point", input({{"sale1", kWang}, {"sale2", kLi}}), {}},
        {"a warehouse", input({{"store", QStringLiteral("分倉")}}), {"C002|D03|銷貨|150"}},
        {"an apostrophe is a value like any other", input({{"cus2", QStringLiteral("C'1")}}), {}},
    };
    // Built once for stocklist3 and reused, so every case exercises the same by-party definition
    // with a different input.
    const quelt::ReportDefinition definition = quelt::documentDetailDefinition(QStringLiteral("stocklist3"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(definition, c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows(fields()), c.rows);
    }
}

// A refused run is reported through refused and error, not through a failed query, so it is
// checked before ok().
TEST_P(DocumentDetailTest, EachNameHasItsOrderAndItsCurrencyRule)
{
    struct Case {
        const char *name;
        const char *currency;
        bool refused;
        QStringList rows; // stock_sale|stock_date|stock_no|stock_type
    };
    // stocklist3 orders by party, so C001's documents (D01, D02, then D09 with no salesperson)
    // come first; stocklist3_2 orders by salesperson by code point, so the empty name sorts first,
    // then 李 before 王, each by date.
    const Case cases[] = {
        {"stocklist3", "", true, {}},
        {"stocklist3_2", "", true, {}},
        {"stocklist3",
         "NT$",
         false,
         {"王小明|2024/05/02|D01|銷貨", "王小明|2024/05/03|D02|銷貨退回", "|2024/05/12|D09|銷貨",
          "李大華|2024/05/10|D03|銷貨", "李大華|2024/05/13|D03|銷貨退回"}},
        {"stocklist3_2",
         "NT$",
         false,
         {"|2024/05/12|D09|銷貨", "李大華|2024/05/10|D03|銷貨", "李大華|2024/05/13|D03|銷貨退回",
          "王小明|2024/05/02|D01|銷貨", "王小明|2024/05/03|D02|銷貨退回"}},
        // The summary without a currency mixes every currency.
        {"stocklist5",
         "",
         false,
         {"|2024/05/12|D09|銷貨", "張三|2024/05/11|D04|銷貨", "李大華|2024/05/10|D03|銷貨",
          "李大華|2024/05/13|D03|銷貨退回", "王小明|2024/05/02|D01|銷貨", "王小明|2024/05/03|D02|銷貨退回"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.currency);
        const quelt::ReportResult result =
            run(quelt::documentDetailDefinition(QLatin1String(c.name)), input({{"cash1", QLatin1String(c.currency)}}));
        EXPECT_EQ(result.refused, c.refused);
        if (c.refused) {
            EXPECT_EQ(result.error, QStringLiteral("請指定幣別!"));
            // A refused run must leave the row set closed, so the layout has nothing stale to
            // read.
            EXPECT_FALSE(m_rows->isActive());
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"stock_sale", "stock_date", "stock_no", "stock_type"}), c.rows);
    }
}

// Rows D09, D01, D02 with to-party C001: stock_ar is stock_acct minus stock_re1 (250 − 100 = 150),
// and stock_total shows a return's 100 without its sign.
TEST_P(DocumentDetailTest, TheSummaryCarriesTheSettledAndOpenAmountsAndTheLinesFollowTheRow)
{
    const quelt::ReportResult result =
        run(quelt::documentDetailDefinition(QStringLiteral("stocklist5")), input({{"cus2", QStringLiteral("C001")}}));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(shownRows({"stock_no", "stock_acct", "stock_re1", "stock_ar", "stock_total"}),
              (QStringList{"D09|20|0|20|20", "D01|250|100|150|250", "D02|-100|0|-100|100"}));
    // Exactly one extra print source, the document lines, re-read whenever the row's stock_no,
    // stock_type and comp change.
    ASSERT_EQ(result.printSources.size(), 1u);
    const quelt::ReportResult::PrintSource &lines = result.printSources.front();
    EXPECT_EQ(lines.name, QStringLiteral("frDBDataSet2"));
    EXPECT_EQ(lines.keptOn, QStringLiteral("stock_no;stock_type;comp"));
    // The lines of one document: same number, kind and company.
    const std::vector<QVariantList> read = db().rows(
        lines.sql, QVariantList(lines.values) << QStringLiteral("D03") << QStringLiteral("銷貨退回") << kReportComp);
    ASSERT_EQ(read.size(), 1u);
}

// One window per report name; a null store means that window has no warehouse control, and lines
// names the check that turns printed lines on.
TEST_P(DocumentDetailTest, WindowsOpenWithTheirDefaults)
{
    const struct {
        const char *name, *caption, *title, *from, *store, *currency, *lines;
    } cases[] = {
        {"stocklist3", "銷貨明細-對象別", "銷/進貨明細表-對象別", "2024/05/01", "總倉", "NT$", "dprt"},
        {"stocklist3_2", "銷貨明細-業務別", "銷/進貨明細表-業務別", "2024/05/01", "總倉", "NT$", "rep"},
        {"stocklist5", "帳款彙總", "帳款彙總表-業務別", "2024/05/17", nullptr, "", "rep"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentDetailReport w(QLatin1String(c.name));
        EXPECT_EQ(w.objectName(), QLatin1String(c.name));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.title()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(w.filterText(QStringLiteral("kind")), QStringLiteral("銷貨"));
        EXPECT_EQ(w.filterText(QStringLiteral("date1")), QString::fromUtf8(c.from));
        EXPECT_EQ(w.filterText(QStringLiteral("date2")), QStringLiteral("2024/05/17"));
        // stocklist5 has no warehouse filter and opens with the from-date equal to the to-date,
        // unlike the two listings.
        EXPECT_EQ(w.filterControl(QStringLiteral("store")) != nullptr, c.store != nullptr);
        if (c.store) {
            EXPECT_EQ(w.filterText(QStringLiteral("store")), QString::fromUtf8(c.store));
        }
        EXPECT_EQ(w.filterText(QStringLiteral("cash1")), QLatin1String(c.currency));
        // The cast relies on sale1 being a combo box; it holds four entries yet starts with none
        // chosen.
        auto *users = static_cast<QComboBox *>(w.filterControl(QStringLiteral("sale1")));
        EXPECT_EQ(users->count(), 4);
        EXPECT_EQ(w.filterText(QStringLiteral("sale1")), QString());
        EXPECT_EQ(w.filterText(QLatin1String(c.lines)), QStringLiteral("1"));
        // Printing stays disabled until a query has produced rows.
        EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    }
}

// The cases share one window and run in order, so each starts from the ends the previous case
// left: case three's cancelled pick keeps C002 and C003.
TEST_P(DocumentDetailTest, TheLowerPartyPickFillsBothEndsWithPartiesOfTheSide)
{
    const struct {
        const char *kind, *button;
        int row; // 0: the picker is left
        // partyType is the kind of party the picker was opened for: C while kind is 銷貨, S while it
        // is 進貨.
        const char *partyType, *from, *to;
    } cases[] = {
        {"銷貨", "cus1", 2, "C", "C002", "C002"},
        {"銷貨", "cus2", 3, "C", "C002", "C003"},
        {"銷貨", "cus1", 0, "C", "C002", "C003"},
        {"進貨", "cus1", 1, "S", "0012", "0012"},
    };
    DocumentDetailReport w(QStringLiteral("stocklist3"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.button + std::to_string(c.row));
        w.setFilterText(QStringLiteral("kind"), QString::fromUtf8(c.kind));
        QString opened;
        // The pick is scripted before the click; it chooses the given row, or leaves with none for
        // row 0, and records the party type the picker was asked for.
        qtest::pickParty(*script, c.row, &opened);
        w.browseButton(QLatin1String(c.button))->click();
        // Picking from cus1 sets both ends, while picking from cus2 sets only the to-end (case two
        // keeps from C002 and sets to C003).
        EXPECT_EQ(opened, QLatin1String(c.partyType));
        EXPECT_EQ(w.filterText(QStringLiteral("cus1")), QLatin1String(c.from));
        EXPECT_EQ(w.filterText(QStringLiteral("cus2")), QLatin1String(c.to));
    }
}

// Each window prints twice, with and without lines; the company heading always appears, line items
// only when the lines check is set.
TEST_P(DocumentDetailTest, PrintsEachDocumentWithItsLinesOnlyWhenAsked)
{
    const struct {
        const char *name, *lines;
        std::vector<const char *> shown; // in order
    } cases[] = {
        {"stocklist3",
         "dprt",
         {"銷貨明細表-對象別", "C001", "D01", "品A001", "品A002", "D02", "品A001", "D09", "品B001", "對象小計", "170",
          "C002", "D03", "品A002", "100", "總計", "270"}},
        {"stocklist3_2",
         "rep",
         {"銷貨明細表-業務別", "D09", "李大華", "D03", "品A002", "業務小計", "100", "王小明", "150", "總計", "270"}},
        {"stocklist5",
         "rep",
         {"應收帳款彙總表-業務別", "D09", "D04", "李大華", "D03", "品A002", "王小明", "D01", "150", "總計"}},
    };
    for (const auto &c : cases) {
        for (bool lines : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (lines ? " with lines" : " without"));
            DocumentDetailReport w(QLatin1String(c.name));
            w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
            // Blanking the warehouse widens every window to all warehouses; on stocklist5, which
            // has no store control, this must be harmless.
            w.setFilterText(QStringLiteral("store"), QString()); // every warehouse
            w.setFilterText(QLatin1String(c.lines), lines ? QStringLiteral("1") : QString());
            // The check's text is what the layout reads as its lines flag: "1" is true, empty is
            // false.
            EXPECT_EQ(w.reportValue(QLatin1String(c.lines)).toBool(), lines);
            const QString text = queryAndPrint(w);
            EXPECT_TRUE(text.contains(QStringLiteral("測試股份有限公司")));
            if (lines)
                expectInOrder(text, c.shown);
            EXPECT_EQ(text.contains(QStringLiteral("品A002")), lines);
        }
    }
}

// Purchases since 2024/05/01 give two documents, so every export has a header and two data rows.
TEST_P(DocumentDetailTest, ExportsTheirColumnsWithTheirTextRange)
{
    const struct {
        const char *name;
        int columns;
        QStringList header;
        int party;        // the party's column
        // Only stocklist3 keeps the party column inside its text range; the others let the
        // workbook read "0012" as the number 12.
        bool partyAsText; // within the text range: "0012" keeps its zeros
    } cases[] = {
        {"stocklist3",
         11,
         {"類別", "倉庫", "日期", "單號", "對象", "負責業務", "小計", "加扣款", "稅金", "總金額", "發票號碼"},
         5,
         true},
        {"stocklist3_2",
         11,
         {"類別", "負責業務", "倉庫", "日期", "單號", "對象", "小計", "加扣款", "稅金", "總計", "發票號碼"},
         6,
         false},
        {"stocklist5",
         12,
         {"類別", "業務", "倉庫", "日期", "單號", "對象", "加扣款", "折讓", "小計", "稅金", "總計", "發票號碼"},
         6,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentDetailReport w(QLatin1String(c.name));
        w.setFilterText(QStringLiteral("kind"), QStringLiteral("進貨"));
        w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        w.queryButton()->click();
        // A non-null row set confirms the query ran before the export buttons are used.
        ASSERT_NE(w.rows(), nullptr);
        w.workbookButton()->click();
        qoffice::Sheet sheet;
        ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
        ASSERT_EQ(sheet.rowCount(), 3);
        EXPECT_EQ(sheet.columnCount, c.columns);
        QStringList header;
        for (int col = 1; col <= c.columns; ++col)
            header << sheet.text(1, col);
        EXPECT_EQ(header, c.header);
        // Sheet columns are counted from 1, so party indexes the sheet directly, but the CSV lists
        // below need party − 1.
        EXPECT_EQ(sheet.value(2, c.party), c.partyAsText ? QVariant(QStringLiteral("0012")) : QVariant(12.0));

        w.csvButton()->click();
        const QList<QStringList> rows = csvRows(w);
        ASSERT_EQ(rows.size(), 3);
        // A trailing comma after the last value yields one extra empty field per CSV row.
        EXPECT_EQ(rows[0].size(), c.columns + 1); // each value followed by a comma
        EXPECT_EQ(rows[0].mid(0, c.columns), c.header);
        // The CSV keeps "0012" as text for every report, unlike the workbook.
        EXPECT_EQ(rows[1].value(c.party - 1), QStringLiteral("0012"));
    }
}

// Registers the suite for each engine the macro provides; without it no TEST_P above runs.
QUELT_INSTANTIATE_ENGINES(DocumentDetailTest);

} // namespace
