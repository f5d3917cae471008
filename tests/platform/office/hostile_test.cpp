// Hostile files: each is refused with a message in the user's words or read
// as what it holds, never crashes the reader nor passes as a good file. The
// small files are in data/hostile (made by its make.py); those that inflate
// to many megabytes are made here.
#include <gtest/gtest.h>

#include "platform/office/csv.h"
#include "platform/office/docxmerge.h"
#include "platform/office/sheetreader.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include "support/testdb.h"

namespace {

QString hostile(const char *name)
{
    return QStringLiteral(QUELT_OFFICE_TEST_DATA "/hostile/") + QString::fromUtf8(name);
}

QString temp(const char *name)
{
    return QDir(qtest::tempDir()).filePath(QString::fromUtf8(name));
}

// A .docx holding only a body of `padding` bytes of text inside one
// paragraph: a few hundred KB on disk.
QString inflatingDocx(const char *name, qint64 padding)
{
    const QString path = temp(name);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
                            "<w:t>&lt;#cus_name&gt;";
    const QByteArray tail = "</w:t></w:r></w:p></w:body></w:document>";
    QByteArray document(head.size() + padding + tail.size(), 'A');
    document.replace(0, head.size(), head);
    document.replace(document.size() - tail.size(), tail.size(), tail);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    zip_source_t *src = zip_source_buffer(z, document.constData(), zip_uint64_t(document.size()), 0);
    zip_file_add(z, "word/document.xml", src, ZIP_FL_OVERWRITE);
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Writes `size` as the member's inflated size in its local header and in
// the central directory, as a forger would to slip past a size check.
void forgeDeclaredSize(const QString &path, quint32 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    for (qsizetype at : {local + 22, central + 24}) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xFF);
    }
    f.seek(0);
    f.write(bytes);
}

TEST(HostileFiles, DeeplyNestedDocumentMergesWithoutRecursion)
{
    // 20,000 nested elements, half around the paragraph and half inside it.
    const QString out = temp("nested-out.docx");
    const qoffice::Result r =
        qoffice::mergeDocx(hostile("nested.docx"), out, {{QStringLiteral("cus_name"), QStringLiteral("大同")}});
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    QString text;
    ASSERT_TRUE(qoffice::docxText(out, &text).ok);
    EXPECT_EQ(text, QStringLiteral("大同"));
    QStringList markers;
    ASSERT_TRUE(qoffice::docxMarkers(hostile("nested.docx"), &markers).ok);
    EXPECT_EQ(markers, QStringList{QStringLiteral("cus_name")});
}

TEST(HostileFiles, MemberInflatingPastItsLimitIsRefused)
{
    // 65 MB of body from a file of about 64 KB; then the same with its
    // sizes forged down to 1 KB, caught while it inflates.
    const QString bomb = inflatingDocx("bomb.docx", 65 * 1024 * 1024);
    EXPECT_LT(QFileInfo(bomb).size(), 1024 * 1024);
    const QString forged = temp("forged.docx");
    QFile::remove(forged);
    ASSERT_TRUE(QFile::copy(bomb, forged));
    forgeDeclaredSize(forged, 1000);

    const QString out = temp("bomb-out.docx");
    const qoffice::Result merged = qoffice::mergeDocx(bomb, out, {});
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.error, QStringLiteral("無法開啟檔案 bomb.docx\nword/document.xml 解壓縮後超過 64 MB，檔案可能損壞或遭竄改"));
    EXPECT_FALSE(QFile::exists(out));

    const qoffice::Result forgedMerge = qoffice::mergeDocx(forged, out, {});
    EXPECT_FALSE(forgedMerge.ok);
    EXPECT_TRUE(forgedMerge.error.startsWith(QStringLiteral("無法開啟檔案 forged.docx\nword/document.xml ")))
        << qPrintable(forgedMerge.error);
    EXPECT_FALSE(QFile::exists(out));

    QString text;
    EXPECT_FALSE(qoffice::docxText(bomb, &text).ok);
    EXPECT_TRUE(text.isEmpty());
}

TEST(HostileFiles, FarColumnsCostOneCellEach)
{
    // 8 KB: 20,000 rows each naming column XFD, 16,384 cells wide were
    // every cell before it kept.
    qoffice::Sheet sheet;
    const qoffice::Result r = qoffice::readSheet(hostile("far-columns.xlsx"), QString(), &sheet);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(sheet.rowCount(), 20000);
    EXPECT_EQ(sheet.columnCount, 16384);
    qsizetype cells = 0;
    for (const auto &row : sheet.rows)
        cells += row.size();
    EXPECT_EQ(cells, 40000);
    EXPECT_EQ(sheet.text(20000, 1), QStringLiteral("a"));
    EXPECT_EQ(sheet.text(20000, 16384), QStringLiteral("x"));
    EXPECT_FALSE(sheet.value(20000, 16383).isValid());
}

TEST(HostileFiles, LostSharedStringsAreRefused)
{
    struct Case {
        const char *file;
        const char *reason;
    };
    const Case cases[] = {
        {"strings-missing.xlsx", "活頁簿缺少共用字串表 xl/sharedStrings.xml，儲存格 A1 的文字無法讀出"},
        {"strings-broken.xlsx", "xl/sharedStrings.xml 內容損壞，儲存格 A1 的文字無法讀出"},
        {"strings-short.xlsx", "儲存格 A2 指向不存在的共用字串，活頁簿內容損壞"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        qoffice::Sheet sheet;
        const qoffice::Result r = qoffice::readSheet(hostile(c.file), QString(), &sheet);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("無法開啟檔案 %1\n%2").arg(QString::fromUtf8(c.file), QString::fromUtf8(c.reason)));
        // The names alone need no strings.
        QStringList names;
        EXPECT_TRUE(qoffice::sheetNames(hostile(c.file), &names).ok);
    }
}

TEST(HostileFiles, UnterminatedQuoteNamesItsLine)
{
    QList<QStringList> rows{{QStringLiteral("kept")}};
    const qoffice::Result r = qoffice::readCsv(hostile("open-quote.csv"), &rows);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("無法開啟檔案 open-quote.csv\n第 3 行的引號沒有結束，其後的資料無法分辨"));
    EXPECT_EQ(rows, QList<QStringList>{{QStringLiteral("kept")}});

    struct Case {
        const char *text;
        int line;
    };
    const Case cases[] = {
        {"a,\"b\nc\n", 1},
        {"a,b\r\nc,\"d\r\ne\r\n", 2},
        {"a\r\"b", 2},
        {"\"x\ny\",z\n\"w", 3},     // a closed quote over two lines, then an open one
        {"a,\"b\"\"\nc\",d\n", 0},  // doubled quotes and a line break inside a closed value
        {"a,b\"c\n", 0},            // a quote inside a value opens nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int line = -1;
        qoffice::parseCsv(QString::fromUtf8(c.text), u',', &line);
        EXPECT_EQ(line, c.line);
    }
}

TEST(HostileFiles, ForgedXlsHeadersNeverReachTheLibrary)
{
    const char *files[] = {"xls-fat-outside.xls", "xls-directory-outside.xls", "xls-sector-size.xls",
                           "xls-truncated.xls"};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        qoffice::Sheet sheet;
        const qoffice::Result r = qoffice::readSheet(hostile(file), QString(), &sheet);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("無法開啟檔案 %1\n活頁簿內容損壞或格式不符").arg(QString::fromUtf8(file)));
        QStringList names;
        EXPECT_FALSE(qoffice::sheetNames(hostile(file), &names).ok);
        EXPECT_TRUE(names.isEmpty());
    }
}

} // namespace
