// Spreadsheet-template printing: one page, two pages, an exact multiple of
// the lines per page, leading zeros and failures, on both engines.

#include <QFile>
#include <QFileInfo>

#include "common/globals.h"
#include "printing/templateprintdialog.h"
#include "platform/office/sheetreader.h"
#include "platform/office/xlsxwriter.h"
#include "printfixture.h"

namespace {

// These tests write a template workbook with a heading at A1 and a footer at row 50, column 7.
// They store quotations, fill them through TemplatePrintDialog and read back the workbook handed
// to the opener. Pages are read at a 50-row step. Lines start at row 12, and a line of quantity 0
// is left out. Every kind of failure ends with one message, an empty result and no file opened.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TemplatePrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The template sits under the app path, and the filled copy lands in temp/ under the
        // document number.
        m_template = appFile(QStringLiteral("quote.xlsx"));
        qoffice::XlsxWriter writer(m_template);
        ASSERT_TRUE(writer.open() && writer.addSheet(QStringLiteral("Sheet1")));
        writer.writeText(1, 1, S("報價單"));
        writer.writeText(50, 7, S("頁尾"));
        ASSERT_TRUE(writer.close()) << writer.error().toStdString();
    }

    // A quotation with `count` lines P001.. (quantity n, list price 10, amount 10 n)
    // and one line of quantity 0.
    void storeQuote(const QString &number, int count)
    {
        qtest::Document quote(S("報價"), number);
        quote.party(QString(), S("大同")).totals(100, 5);
        for (int i = 1; i <= count + 1; ++i)
            quote.line(qtest::Line(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), i == 2 ? 0 : i, 10)
                           .name(S("品名%1").arg(i))
                           .listPrice(10));
        quote.store(db(), kComp);
    }

    qoffice::Sheet fill(const QString &number)
    {
        TemplatePrintDialog d;
        d.kindBox()->setCurrentText(S("報價"));
        d.numberEdit()->setText(number);
        d.templateEdit()->setText(m_template);
        d.fillButton()->click();
        qoffice::Sheet sheet;
        // Exactly one file must be opened. Its first sheet is read, and opened is cleared so the
        // next case starts empty.
        EXPECT_EQ(opened.size(), 1);
        if (!opened.isEmpty()) {
            EXPECT_TRUE(qoffice::readSheet(opened.last(), QString(), &sheet).ok);
        }
        opened.clear();
        return sheet;
    }

    QString m_template;
};

TEST_P(TemplatePrintTest, FillsOnePageTwoPagesAndAnExactMultiple)
{
    const struct {
        int lines; // lines taking part (one more line of quantity 0 is left out)
        int pages;
        int lastRow; // where the last line lands
    } cases[] = {{5, 1, 17}, {20, 2, 65}, {17, 2, 29}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const QString number = QStringLiteral("Q%1").arg(c.lines);
        storeQuote(number, c.lines);
        const qoffice::Sheet sheet = fill(number);
        EXPECT_TRUE(QFileInfo(appFile(QStringLiteral("temp/") + number + QStringLiteral(".xlsx"))).exists());
        for (int p = 0; p < c.pages; ++p) {
            const int shift = 50 * p;
            EXPECT_EQ(sheet.text(1 + shift, 1), S("報價單"));
            EXPECT_EQ(sheet.text(3 + shift, 3), number);
            EXPECT_EQ(sheet.text(3 + shift, 7), QStringLiteral("2024/05/17"));
            EXPECT_EQ(sheet.text(4 + shift, 3), S("大同"));
            EXPECT_EQ(sheet.text(29 + shift, 8), QStringLiteral("100"));
            EXPECT_EQ(sheet.text(30 + shift, 8), QStringLiteral("5"));
            EXPECT_EQ(sheet.text(31 + shift, 8), QStringLiteral("105"));
        }
        // An empty row 3 past the last page shows no extra page was added.
        EXPECT_TRUE(sheet.text(50 * c.pages + 3, 3).isEmpty()); // no page more
        EXPECT_EQ(sheet.text(12, 2), QStringLiteral("0001"));   // leading zeros kept
        EXPECT_EQ(sheet.text(12, 6), QStringLiteral("1"));
        EXPECT_EQ(sheet.text(12, 7), QStringLiteral("10"));
        EXPECT_EQ(sheet.text(12, 8), QStringLiteral("10"));   // the line amount
        EXPECT_EQ(sheet.text(13, 2), QStringLiteral("0003")); // the line of quantity 0 is left out
        if (c.lines == 17) {
            EXPECT_EQ(sheet.text(28, 2), QStringLiteral("0018")); // the 17th line
            EXPECT_TRUE(sheet.text(62, 2).isEmpty());
        } else {
            EXPECT_FALSE(sheet.text(c.lastRow - 1, 2).isEmpty());
            EXPECT_TRUE(sheet.text(c.lastRow, 2).isEmpty());
        }
    }
}

TEST_P(TemplatePrintTest, EveryFailureSaysFileOpenFailed)
{
    storeQuote(QStringLiteral("Q1"), 2);
    const struct {
        const char *name;
        std::function<void(TemplatePrintDialog &)> spoil;
    } cases[] = {
        {"missing template",
         [](TemplatePrintDialog &d) { d.templateEdit()->setText(QStringLiteral("/nowhere.xlsx")); }},
        {"no lines per page", [](TemplatePrintDialog &d) { d.linesPerPageEdit()->setText(QStringLiteral("0")); }},
        {"position no number", [](TemplatePrintDialog &d) { d.rowEdit(S("電話"))->setText(QStringLiteral("x")); }},
        {"no such document", [](TemplatePrintDialog &d) { d.numberEdit()->setText(QStringLiteral("Z")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        TemplatePrintDialog d;
        d.kindBox()->setCurrentText(S("報價"));
        d.numberEdit()->setText(QStringLiteral("Q1"));
        d.templateEdit()->setText(m_template);
        c.spoil(d);
        EXPECT_TRUE(d.fillTemplate().isEmpty());
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastText(), S("檔案開啟失敗"));
    }
    EXPECT_TRUE(opened.isEmpty());
}

QUELT_INSTANTIATE_ENGINES(TemplatePrintTest);
