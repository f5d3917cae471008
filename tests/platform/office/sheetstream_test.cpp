// Sheets read as a stream of rows: what each kind of cell reads as, and
// damaged workbooks refused with the reader's message.
#include <gtest/gtest.h>

#include "platform/office/sheetreader.h"
#include "platform/office/xlsxwriter.h"

#include <QDir>
#include <QFile>

#include "support/handmadezip.h"
#include "support/testdb.h"

namespace {

QString temp(const char *name)
{
    return QDir(qtest::tempDir()).filePath(QString::fromUtf8(name));
}

// Each filled row as "number: text|text|..." over its columns up to the last.
QStringList streamedRows(const QString &path, qoffice::Result *result)
{
    QStringList rows;
    *result = qoffice::readSheetRows(path, QString(), [&rows](int row, const QList<qoffice::SheetCell> &cells) {
        QStringList texts;
        for (int c = 1; c <= cells.last().column; ++c)
            texts << qoffice::cellText(qoffice::rowValue(cells, c));
        rows << QStringLiteral("%1: %2").arg(row).arg(texts.join(u'|'));
        return true;
    });
    return rows;
}

TEST(SheetStream, SharedInlineAndBlankCellsReadAsTheSheetShows)
{
    // Shared strings with runs and a reading hint, inline strings, blank
    // cells (no value, empty value, empty inline text), a row without its
    // number, an empty row and cells out of order.
    const QString path = temp("handmade.xlsx");
    ASSERT_TRUE(qtest::writeHandmadeXlsx(
        path,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"/><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><r><t>王</t></r><r><t xml:space=\"preserve\">小明 </t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>ㄨㄤˊ</t></rPh></is></c><c r=\"A2\"><v>12.5</v></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t></t></is></c></row>"
        "<row><c t=\"b\"><v>1</v></c><c t=\"str\"><v>a_x000D_b</v></c><c t=\"s\"></c></row>"
        "<row r=\"5\"></row>"
        "<row r=\"7\"><c r=\"D7\"><v>3</v></c></row>",
        {"<t>訂單編號</t>", "<r><t>產品</t></r><r><t>編號</t></r><rPh><t>ㄅ</t></rPh>"}));
    qoffice::Result read;
    const QStringList rows = streamedRows(path, &read);
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    EXPECT_EQ(rows, QStringList({QStringLiteral("1: 訂單編號||產品編號"), QStringLiteral("2: 12.5||王小明 "),
                                 QStringLiteral("3: TRUE|a\rb"), QStringLiteral("7: |||3")}));
    // The whole sheet reads the same cells.
    qoffice::Sheet sheet;
    ASSERT_TRUE(qoffice::readSheet(path, QString(), &sheet).ok);
    EXPECT_EQ(sheet.rowCount(), 7);
    EXPECT_EQ(sheet.text(2, 3), QStringLiteral("王小明 "));
    EXPECT_TRUE(sheet.text(2, 2).isEmpty());
    EXPECT_EQ(sheet.text(7, 4), QStringLiteral("3"));
}

TEST(SheetStream, DamagedWorkbooksAreRefusedWithTheReadersMessage)
{
    // A sheet long enough that rows are handed before the damage shows.
    const QString good = temp("long.xlsx");
    {
        qoffice::XlsxWriter writer(good);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.addSheet(QStringLiteral("sheet1")));
        for (int r = 1; r <= 20000; ++r)
            writer.writeValue(r, 1, QStringLiteral("W%1").arg(r));
        ASSERT_TRUE(writer.close());
    }
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    const QString truncated = temp("truncated.xlsx");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    const QString damaged = temp("damaged.xlsx");
    ASSERT_TRUE(QFile::copy(good, damaged));
    ASSERT_TRUE(qtest::damageZipMember(damaged, "xl/worksheets/sheet1.xml", 0.8));
    const QString unclosed = temp("unclosed.xlsx");
    ASSERT_TRUE(qtest::writeHandmadeXlsx(unclosed, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c>", {}));

    for (const char *file : {"truncated.xlsx", "damaged.xlsx", "unclosed.xlsx"}) {
        SCOPED_TRACE(file);
        qoffice::Result read;
        streamedRows(temp(file), &read);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.cancelled);
        EXPECT_TRUE(read.error.startsWith(QStringLiteral("無法開啟檔案 %1\n").arg(QString::fromUtf8(file))))
            << qPrintable(read.error);
    }
}

TEST(SheetStream, EntitiesAndReferencesAreDecodedAndPrefixedNamesRead)
{
    // Predefined entities, character references, a CDATA section and
    // elements under a namespace prefix, as some writers store them.
    const QString path = temp("escaped.xlsx");
    ASSERT_TRUE(qtest::writeHandmadeXlsx(
        path,
        "<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r=\"1\">"
        "<x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>A&amp;B &lt;&#x4E2D;&#25991;&gt;</x:t></x:is></x:c>"
        "<x:c r=\"B1\" t=\"str\"><x:v>&quot;x&apos;<![CDATA[<y>]]></x:v></x:c>"
        "<x:c r=\"C1\"><x:v> 7.25 </x:v></x:c></x:row>",
        {}));
    qoffice::Result read;
    const QStringList rows = streamedRows(path, &read);
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    EXPECT_EQ(rows, QStringList({QStringLiteral("1: A&B <中文>|\"x'<y>|7.25")}));
}

TEST(SheetStream, MalformedWorksheetsAreRefused)
{
    // A worksheet has no document type, so none of its entities can grow
    // the text; what is not well-formed XML is refused whole.
    const struct {
        const char *name;
        QByteArray rows;
        QByteArray prolog;
    } cases[] = {
        {"doctype.xlsx", "<row r=\"1\"><c t=\"str\"><v>&a;</v></c></row>",
         "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"},
        {"undefined-entity.xlsx", "<row r=\"1\"><c t=\"str\"><v>&nbsp;</v></c></row>", {}},
        {"null-reference.xlsx", "<row r=\"1\"><c t=\"str\"><v>&#0;</v></c></row>", {}},
        {"crossed-tags.xlsx", "<row r=\"1\"><c><v>1</c></v></row>", {}},
        {"bad-utf8.xlsx", "<row r=\"1\"><c t=\"str\"><v>\xff\xfe</v></c></row>", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp(c.name);
        ASSERT_TRUE(qtest::writeHandmadeXlsx(path, c.rows, {}, c.prolog));
        qoffice::Result read;
        EXPECT_TRUE(streamedRows(path, &read).isEmpty());
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.cancelled);
        EXPECT_EQ(read.error,
                  QStringLiteral("無法開啟檔案 %1\nxl/worksheets/sheet1.xml 內容損壞").arg(QString::fromUtf8(c.name)))
            << qPrintable(read.error);
    }
}

} // namespace
