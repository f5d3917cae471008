#include <gtest/gtest.h>

#include "platform/office/csv.h"

#include <QDir>
#include <QFile>

#include "support/testdb.h"

using qoffice::CsvOptions;
using qoffice::Encoding;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(Csv, QuotesOnlyWhatNeedsIt)
{
    struct Case {
        const char *name;
        QStringList values;
        QString line;
    } cases[] = {
        {"plain", {QStringLiteral("A001"), QStringLiteral("12.5")}, QStringLiteral("A001,12.5")},
        {"comma", {QStringLiteral("台北市,中山區"), QStringLiteral("x")}, QStringLiteral("\"台北市,中山區\",x")},
        {"quote", {QStringLiteral("12\" 螢幕")}, QStringLiteral("\"12\"\" 螢幕\"")},
        {"line break", {QStringLiteral("一\r\n二")}, QStringLiteral("\"一\r\n二\"")},
        {"edge blanks", {QStringLiteral(" 007")}, QStringLiteral("\" 007\"")},
        {"empty values", {QString(), QString()}, QStringLiteral(",")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qoffice::csvLine(c.values), c.line);
        EXPECT_EQ(qoffice::parseCsv(c.line), QList<QStringList>{c.values});
    }
    CsvOptions old;
    old.trailingSeparator = true;
    EXPECT_EQ(qoffice::csvLine({QStringLiteral("a"), QStringLiteral("b")}, old), QStringLiteral("a,b,"));
}

TEST(Csv, RoundTripsInBothEncodings)
{
    const QStringList header = {QStringLiteral("客戶編號"), QStringLiteral("名稱"), QStringLiteral("地址")};
    const QList<QStringList> rows = {
        {QStringLiteral("007"), QStringLiteral("許功蓋\"股份\"有限公司"), QStringLiteral("台北市,中山區\n二樓")},
        {QStringLiteral("C-2"), QString(), QStringLiteral("五股|工業區")},
    };
    for (Encoding encoding : {Encoding::Utf8, Encoding::Big5}) {
        SCOPED_TRACE(qPrintable(qoffice::encodingName(encoding)));
        CsvOptions options;
        options.encoding = encoding;
        const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("outfile.csv"));
        ASSERT_TRUE(qoffice::writeCsv(path, header, rows, options).ok);
        const QByteArray bytes = fileBytes(path);
        if (encoding == Encoding::Big5) {
            EXPECT_TRUE(bytes.startsWith("\xab\xc8\xa4\xe1")) << "Big5 bytes for 客戶";
        } else {
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        }
        EXPECT_TRUE(bytes.contains("\r\n"));

        QList<QStringList> back;
        ASSERT_TRUE(qoffice::readCsv(path, &back, options).ok);
        ASSERT_EQ(back.size(), 3);
        EXPECT_EQ(back.at(0), header);
        EXPECT_EQ(back.at(1), rows.at(0));
        EXPECT_EQ(back.at(2), rows.at(1));
    }
}

TEST(Csv, CharactersBig5LacksAreNamed)
{
    CsvOptions big5;
    big5.encoding = Encoding::Big5;
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("outfile.csv"));
    const qoffice::Result r = qoffice::writeCsv(path, {QStringLiteral("名稱")}, {{QStringLiteral("喆😀")}}, big5);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.warning, QStringLiteral("有 2 個字無法以 Big5 儲存，已改為「?」(例如「喆」)"));
    EXPECT_TRUE(qoffice::writeCsv(path, {QStringLiteral("名稱")}, {{QStringLiteral("喆😀")}}).warning.isEmpty());
}

TEST(Csv, StoppedExportKeepsTheEarlierFile)
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("outfile.csv"));
    ASSERT_TRUE(qoffice::writeCsv(path, {QStringLiteral("old")}, {}).ok);
    const QByteArray before = fileBytes(path);
    QList<QStringList> rows(10, QStringList{QStringLiteral("x")});
    const qoffice::Result r =
        qoffice::writeCsv(path, {QStringLiteral("new")}, rows, {}, [](int done, int) { return done < 3; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(fileBytes(path), before);

    const qoffice::Result missing =
        qoffice::writeCsv(QDir(qtest::tempDir()).filePath(QStringLiteral("no/such/dir/x.csv")), {}, {});
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("無法開啟檔案")));
}

TEST(Csv, Big5FileIsDecodedBeforeItIsSplit)
{
    // A web-shop record: every field ends with '|', and 0x7C also occurs as
    // the second byte of 四 (A5 7C) and 功 (A5 5C is '\').
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("order.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A|0001|\xa5\x7c\xb8\xb9|\xa5\x5c|\r\nC|0001|\xa4\xa4|\r\n");
    f.close();
    QStringList lines;
    ASSERT_TRUE(qoffice::readTextLines(path, Encoding::Big5, &lines).ok);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(qoffice::splitTerminated(lines.at(0), u'|'),
              (QStringList{QStringLiteral("A"), QStringLiteral("0001"), QStringLiteral("四號"), QStringLiteral("功")}));
    EXPECT_EQ(qoffice::splitTerminated(QStringLiteral("B||x"), u'|'),
              (QStringList{QStringLiteral("B"), QString(), QStringLiteral("x")}));

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A|0001|\r\nC|\xfe\xfe|\r\n");
    f.close();
    const qoffice::Result bad = qoffice::readTextLines(path, Encoding::Big5, &lines);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QStringLiteral("第 2 行第 3 字"))) << qPrintable(bad.error);
}

} // namespace
