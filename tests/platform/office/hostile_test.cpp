// Hostile files: each is refused with a message in the user's words or read
// as what it holds, never crashes the reader nor passes as a good file. The
// small files are in data/hostile (made by its make.py); those that inflate
// to many megabytes are made here.
#include <gtest/gtest.h>

#include "platform/office/csv.h"
#include "platform/office/docxmerge.h"
#include "platform/office/sheetreader.h"
#include "platform/office/xlsreply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const QByteArray head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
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
    // Elements nested around the paragraph and as many inside it: 20,000
    // and 200,000 in all, merged for one record and repeated for two.
    for (const char *name : {"nested.docx", "nested-deep.docx"}) {
        SCOPED_TRACE(name);
        const QString source = hostile(name);
        const QString out = temp("nested-out.docx");
        const qoffice::Result r =
            qoffice::mergeDocx(source, out, {{QStringLiteral("cus_name"), QStringLiteral("大同")}});
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        QString text;
        ASSERT_TRUE(qoffice::docxText(out, &text).ok);
        EXPECT_EQ(text, QStringLiteral("大同"));

        const QList<qoffice::MergeRecord> records{{{QStringLiteral("cus_name"), QStringLiteral("大同")}},
                                                  {{QStringLiteral("cus_name"), QStringLiteral("聲寶")}}};
        const qoffice::Result both = qoffice::mergeDocxRecords(source, out, records);
        ASSERT_TRUE(both.ok) << qPrintable(both.error);
        ASSERT_TRUE(qoffice::docxText(out, &text).ok);
        EXPECT_TRUE(text.contains(QStringLiteral("大同")) && text.contains(QStringLiteral("聲寶"))) << qPrintable(text);

        QStringList markers;
        ASSERT_TRUE(qoffice::docxMarkers(source, &markers).ok);
        EXPECT_EQ(markers, QStringList{QStringLiteral("cus_name")});
    }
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
    EXPECT_EQ(merged.error,
              QStringLiteral("無法開啟檔案 bomb.docx\nword/document.xml 解壓縮後超過 64 MB，檔案可能損壞或遭竄改"));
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
        EXPECT_EQ(r.error,
                  QStringLiteral("無法開啟檔案 %1\n%2").arg(QString::fromUtf8(c.file), QString::fromUtf8(c.reason)));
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
        {"a,\"b\nc\n", 1},         {"a,b\r\nc,\"d\r\ne\r\n", 2}, {"a\r\"b", 2},
        {"\"x\ny\",z\n\"w", 3},    // a closed quote over two lines, then an open one
        {"a,\"b\"\"\nc\",d\n", 0}, // doubled quotes and a line break inside a closed value
        {"a,b\"c\n", 0},           // a quote inside a value opens nothing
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

// A sheet that a failed read must leave as it was.
qoffice::Sheet keptSheet()
{
    qoffice::Sheet sheet;
    sheet.name = QStringLiteral("kept");
    sheet.rows = {{{1, QStringLiteral("kept")}}};
    sheet.columnCount = 1;
    return sheet;
}

void expectKept(const qoffice::Sheet &sheet)
{
    EXPECT_EQ(sheet.name, QStringLiteral("kept"));
    EXPECT_EQ(sheet.rowCount(), 1);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("kept"));
}

// Runs the .xls reads of a test through the stand-in program in `mode`, and
// puts the real one back afterwards.
class FakeXlsReader {
public:
    explicit FakeXlsReader(const QByteArray &mode, const QByteArray &reply = {}, int exitCode = 0)
    {
        qoffice::detail::xlsReaderSetup().program = QStringLiteral(QUELT_FAKE_XLSREAD);
        qputenv("QUELT_FAKE_XLSREAD", mode);
        setReply(reply);
        qputenv("QUELT_FAKE_XLSREAD_EXIT", QByteArray::number(exitCode));
    }
    void setReply(const QByteArray &reply) { qputenv("QUELT_FAKE_XLSREAD_REPLY", reply); }
    ~FakeXlsReader()
    {
        qoffice::detail::xlsReaderSetup() = {};
        qunsetenv("QUELT_FAKE_XLSREAD");
        qunsetenv("QUELT_FAKE_XLSREAD_REPLY");
        qunsetenv("QUELT_FAKE_XLSREAD_EXIT");
    }
};

const char *const kGoodXls = QUELT_OFFICE_TEST_DATA "/orders.xls";

TEST(HostileFiles, XlsOverReadIsRefusedApart)
{
    // freexl reads past a stack buffer on this file: in the reading program
    // it fails the read (or, when the over-read is caught, ends that
    // program), never the program itself.
    const QString file = hostile("xls-freexl-overread.xls");
    const QString damaged = QStringLiteral("無法開啟檔案 xls-freexl-overread.xls\n活頁簿內容損壞或格式不符");
    const QString died =
        QStringLiteral("無法開啟檔案 xls-freexl-overread.xls\n讀取 .xls 活頁簿的程式異常結束，檔案可能損壞或遭竄改");
    qoffice::Sheet sheet = keptSheet();
    const qoffice::Result r = qoffice::readSheet(file, QString(), &sheet);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error == damaged || r.error == died) << qPrintable(r.error);
    expectKept(sheet);
    QStringList names{QStringLiteral("kept")};
    const qoffice::Result listed = qoffice::sheetNames(file, &names);
    EXPECT_FALSE(listed.ok);
    EXPECT_TRUE(listed.error == damaged || listed.error == died) << qPrintable(listed.error);
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
}

TEST(HostileFiles, XlsReaderThatMisbehavesFailsTheRead)
{
    const QByteArray sound = "quelt-xlsread 1\nsheets 1\nname Sheet1\nsheet 0 2 2\ncell 1 1 s a\ncell 2 2 n 3\nend\n";
    const QString died = QStringLiteral("讀取 .xls 活頁簿的程式異常結束，檔案可能損壞或遭竄改");
    const QString garbled = QStringLiteral("讀取 .xls 活頁簿的程式傳回無法辨識的內容，檔案可能損壞或遭竄改");
    struct Case {
        const char *name;
        QByteArray mode;
        QByteArray reply;
        int exitCode;
        QString reason;
    };
    const Case cases[] = {
        {"crashes halfway", "crash", {}, 0, died},
        {"hangs", "hang", {}, 0, QStringLiteral("讀取 .xls 活頁簿超過 1 秒仍未完成，檔案可能損壞或遭竄改")},
        {"fails after a sound reply", "reply", sound, 3, died},
        {"replies nothing", "reply", "", 0, garbled},
        {"another version", "reply", QByteArray(sound).replace("xlsread 1", "xlsread 2"), 0, garbled},
        {"no end", "reply", sound.chopped(4), 0, garbled},
        {"end without its line break", "reply", sound.chopped(1), 0, garbled},
        {"more after the end", "reply", sound + "cell 2 2 n 4\n", 0, garbled},
        {"a cell outside the sheet", "reply", QByteArray(sound).replace("cell 2 2", "cell 3 2"), 0, garbled},
        {"a column outside the sheet", "reply", QByteArray(sound).replace("cell 2 2", "cell 2 3"), 0, garbled},
        {"cells out of order", "reply", QByteArray(sound).replace("cell 2 2", "cell 1 1"), 0, garbled},
        {"a sheet larger than the format", "reply", QByteArray(sound).replace("sheet 0 2 2", "sheet 0 2 257"), 0,
         garbled},
        {"a sheet not asked for", "reply", QByteArray(sound).replace("sheet 0", "sheet 1"), 0, garbled},
        {"fewer names than sheets", "reply", QByteArray(sound).replace("sheets 1", "sheets 2"), 0, garbled},
        {"letters after a number", "reply", QByteArray(sound).replace("n 3", "n 3x"), 0, garbled},
        {"a leading zero", "reply", QByteArray(sound).replace("cell 2 2", "cell 02 2"), 0, garbled},
        {"an unknown escape", "reply", QByteArray(sound).replace("s a", "s a\\q"), 0, garbled},
        {"text that is not UTF-8", "reply", QByteArray(sound).replace("s a", "s a\xff"), 0, garbled},
        {"an unknown type", "reply", QByteArray(sound).replace("s a", "x a"), 0, garbled},
        {"an unknown refusal", "reply", "quelt-xlsread 1\nerror gone\nend\n", 0, garbled},
        {"no such sheet when there is one", "reply", "quelt-xlsread 1\nsheets 1\nname Sheet1\nmissing\nend\n", 0,
         garbled},
        {"a refusal", "reply", "quelt-xlsread 1\nerror protected\nend\n", 0, QStringLiteral("活頁簿有密碼保護")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeXlsReader fake(c.mode, c.reply, c.exitCode);
        // Only the hanging reader meets the short time-out: the others may
        // start slowly on a loaded machine or under the sanitizers.
        if (c.mode == "hang")
            qoffice::detail::xlsReaderSetup().timeoutMs = 500;
        qoffice::Sheet sheet = keptSheet();
        const qoffice::Result r = qoffice::readSheet(QString::fromUtf8(kGoodXls), QString(), &sheet);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.error, QStringLiteral("無法開啟檔案 orders.xls\n") + c.reason);
        expectKept(sheet);
    }
}

TEST(HostileFiles, XlsReplyIsTakenAsItSays)
{
    // Escapes, every kind of value, rows left out and a sheet picked by
    // name in any case.
    QByteArray reply = "quelt-xlsread 1\nsheets 2\nname 總表\nname Data\nsheet 1 400 3\n"
                       "cell 1 1 s a\\nb\\\\c\ncell 1 2 s \ncell 1 3 n -1.5e3\n"
                       "cell 3 1 d 2024-01-05\ncell 3 2 t 2024-01-05 08:30:00\ncell 3 3 h 23:59:58\n";
    for (int row = 4; row <= 300; ++row)
        reply += "cell " + QByteArray::number(row) + " 1 n " + QByteArray::number(row) + "\n";
    reply += "end\n";
    FakeXlsReader fake("reply", reply);
    qoffice::Sheet sheet;
    const qoffice::Result r = qoffice::readSheet(QString::fromUtf8(kGoodXls), QStringLiteral("data"), &sheet);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(sheet.name, QStringLiteral("Data"));
    EXPECT_EQ(sheet.rowCount(), 300);
    EXPECT_EQ(sheet.columnCount, 3);
    EXPECT_EQ(sheet.value(1, 1), QVariant(QStringLiteral("a\nb\\c")));
    EXPECT_EQ(sheet.value(1, 2), QVariant(QString()));
    EXPECT_EQ(sheet.value(1, 3), QVariant(-1500.0));
    EXPECT_TRUE(sheet.rows.at(1).isEmpty());
    EXPECT_EQ(sheet.value(3, 1), QVariant(QDate(2024, 1, 5)));
    EXPECT_EQ(sheet.value(3, 2), QVariant(QDateTime(QDate(2024, 1, 5), QTime(8, 30))));
    EXPECT_EQ(sheet.value(3, 3), QVariant(QTime(23, 59, 58)));
    EXPECT_EQ(sheet.text(300, 1), QStringLiteral("300"));

    // Progress is heard by the hundred rows and may stop the read.
    QList<int> heard;
    qoffice::Sheet stopped = keptSheet();
    const qoffice::Result s =
        qoffice::readSheet(QString::fromUtf8(kGoodXls), QStringLiteral("Data"), &stopped, [&](int done, int total) {
            EXPECT_EQ(total, 400);
            heard.append(done);
            return done < 200;
        });
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(heard, (QList<int>{100, 200}));
    expectKept(stopped);

    // A reply past the limit is not taken.
    qoffice::detail::xlsReaderSetup().replyLimit = 1024;
    qoffice::Sheet big = keptSheet();
    const qoffice::Result b = qoffice::readSheet(QString::fromUtf8(kGoodXls), QStringLiteral("Data"), &big);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.error, QStringLiteral("無法開啟檔案 orders.xls\n活頁簿的內容過大，檔案可能損壞或遭竄改"));
    expectKept(big);

    // Names alone: a reply that stops after them.
    fake.setReply("quelt-xlsread 1\nsheets 2\nname 總表\nname Data\nend\n");
    QStringList names;
    const qoffice::Result n = qoffice::sheetNames(QString::fromUtf8(kGoodXls), &names);
    ASSERT_TRUE(n.ok) << qPrintable(n.error);
    EXPECT_EQ(names, (QStringList{QStringLiteral("總表"), QStringLiteral("Data")}));
}

TEST(HostileFiles, XlsReaderMissingGivesAMessage)
{
    const QString message =
        QStringLiteral("無法開啟檔案 orders.xls\n找不到讀取 .xls 活頁簿所需的程式 quelt-xlsread，請重新安裝本系統");
    const QString notAProgram = temp("quelt-xlsread");
    QFile file(notAProgram);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &program : {QStringLiteral("/nonexistent/quelt-xlsread"), notAProgram}) {
        SCOPED_TRACE(qPrintable(program));
        qoffice::detail::xlsReaderSetup().program = program;
        qoffice::Sheet sheet = keptSheet();
        const qoffice::Result r = qoffice::readSheet(QString::fromUtf8(kGoodXls), QString(), &sheet);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, message);
        expectKept(sheet);
        QStringList names;
        EXPECT_EQ(qoffice::sheetNames(QString::fromUtf8(kGoodXls), &names).error, message);
    }
    qoffice::detail::xlsReaderSetup() = {};
}

} // namespace
