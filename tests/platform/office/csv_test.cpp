/*
 * Exercises the qoffice CSV layer: quoting of single lines by csvLine and parseCsv, writeCsv and
 * readCsv round trips in UTF-8 and Big5, warnings, errors and cancellation, and the block-wise
 * reader eachCsvRecord. The block tests write raw bytes with writtenFile, read them through
 * readInBlocks at every size in blockSizes, and compare against a Reading holding the expected
 * records or the expected error. The randomized test builds its expectation by decoding the whole
 * file with decodeText and splitting it with parseCsv, so streaming must agree with the one-shot
 * path at any block size. Tests reuse fixed file names in qtest::tempDir, each overwriting the
 * last.
 */
#include <gtest/gtest.h>

#include "platform/office/csv.h"

#include <QDir>
#include <QFile>

#include <ostream>
#include <random>

#include "support/testdb.h"

using qoffice::CsvOptions;
using qoffice::Encoding;

namespace {

// Returns the raw bytes so tests can check the leading mark, the encoded header and the line ends
// without decoding anything.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Each case checks both directions: csvLine quotes a value only when it holds the separator, a
// quote, a line break or an edge blank, doubling inner quotes, and parseCsv must give back exactly
// one record with the same values. Two null values write as a lone ",".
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
    // With trailingSeparator a separator also follows the last value, so two values give "a,b,".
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
    // The same header and rows go through each encoding. Big5 output begins directly with the
    // header's encoded bytes, while UTF-8 output begins with the EF BB BF mark. Both must end
    // lines with CR LF.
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

        // readCsv hands back the header as the first record, so two rows come back as three
        // records, with the quoted comma, doubled quotes and line break of the address intact.
        QList<QStringList> back;
        ASSERT_TRUE(qoffice::readCsv(path, &back, options).ok);
        ASSERT_EQ(back.size(), 3);
        EXPECT_EQ(back.at(0), header);
        EXPECT_EQ(back.at(1), rows.at(0));
        EXPECT_EQ(back.at(2), rows.at(1));
    }
}

// Characters Big5 cannot hold still let the write succeed, but the warning counts them (two here,
// a CJK character and an emoji) and names an example. With default options the same text writes
// with no warning.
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

// The callback gets the number of rows done and returns false to stop; stopping once done reaches
// 3 must give a result that is not ok, is marked cancelled, and leaves the earlier file unchanged
// byte for byte.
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

    // A path under directories that do not exist must fail with the open-file message.
    const qoffice::Result missing =
        qoffice::writeCsv(QDir(qtest::tempDir()).filePath(QStringLiteral("no/such/dir/x.csv")), {}, {});
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("無法開啟檔案")));
}

// Splitting after decoding keeps a Big5 trail byte equal to '|' inside its character.
// splitTerminated treats '|' as ending each field, so a final '|' adds no empty value, yet an
// empty field between two '|' stays as an empty string.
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

// Every caller writes to the same hostile.csv, whose name appears in the expected error messages;
// QFile closes on destruction, so the bytes are on disk before the path is returned.
QString writtenFile(const QByteArray &bytes)
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("hostile.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A bare CR ends a record, so two CRs in a row yield a record holding one empty value. A quote
// inside an unquoted value is kept, while in "c"d the quoted part joins the text after it. Only a
// mark at the file start is dropped; later it stays as U+FEFF.
TEST(Csv, HostileFilesReadAsTheirTextSays)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QList<QStringList> records;
    };
    const Case cases[] = {
        {"quoted line breaks and quotes",
         "\xEF\xBB\xBF\"a\"\"\r\nb\nc\",\"\"\"\"\r\nx,\"\"\r\n",
         {{"a\"\r\nb\nc", "\""}, {"x", ""}}},
        {"bare CR ends a record", "a,b\rc\r\rd", {{"a", "b"}, {"c"}, {""}, {"d"}}},
        {"a quote inside a value is kept", "a\"b,\"c\"d\n", {{"a\"b", "cd"}}},
        {"a mark after the first line is text",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {{"a"}, {QString(QChar(0xFEFF)) + "b"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QStringList> rows;
        ASSERT_TRUE(qoffice::readCsv(writtenFile(c.bytes), &rows).ok);
        EXPECT_EQ(rows, c.records);
    }
}

// The piece is 10 bytes, so the value is 21 + 5,000,000 bytes. The expected text is the decoded
// value with each doubled quote collapsed, and comparing with == inside EXPECT_TRUE keeps a
// failure from printing both multi-megabyte strings.
TEST(Csv, HugeFieldOverManyBlocksIsOneValue)
{
    // Some 5 MB in one quoted value, its doubled quotes and line breaks
    // spread over many of the reader's blocks.
    const QByteArray piece = "xy\"\"王\r\n,";
    const QByteArray value = QByteArray("王").repeated(7) + piece.repeated(500000);
    QByteArray bytes = "head,\"" + value + "\"\r\nlast\r\n";
    QString expected = QString::fromUtf8(value);
    expected.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    QList<QStringList> rows;
    ASSERT_TRUE(qoffice::readCsv(writtenFile(bytes), &rows).ok);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).size(), 2);
    EXPECT_TRUE(rows.at(0).value(1) == expected);
    EXPECT_EQ(rows.at(1), QStringList{QStringLiteral("last")});
}

// What eachCsvRecord hands over reading `path` in blocks of `blockSize`
// bytes, or only its error when it fails.
struct Reading {
    QList<QStringList> records;
    QString error;
    // Both fields are compared, so a failed read must carry no records.
    bool operator==(const Reading &) const = default;
};

// Google Test finds this through the argument type and uses it in failure messages: the error
// first, then each record with its values bracketed.
void PrintTo(const Reading &reading, std::ostream *out)
{
    *out << qPrintable(reading.error);
    for (const QStringList &record : reading.records)
        *out << " [" << qPrintable(record.join(QStringLiteral("] ["))) << "]";
}

// The callback returns true to keep reading. On failure the records gathered so far are replaced,
// leaving only the error, so an expected failure is written as a Reading with no records.
Reading readInBlocks(const QString &path, const CsvOptions &options, qint64 blockSize)
{
    Reading reading;
    const qoffice::Result read = qoffice::eachCsvRecord(
        path, options,
        [&reading](QStringList &&record) {
            reading.records.append(std::move(record));
            return true;
        },
        blockSize);
    if (!read.ok)
        reading = {{}, read.error};
    return reading;
}

// Sizes from one byte up put block ends inside multi-byte characters, CR LF pairs, doubled quotes
// and marks; the last is the reader's default.
const qint64 blockSizes[] = {1, 2, 3, 4, 5, 7, 16, qoffice::kCsvBlockSize};

// The line number is where the unclosed quote began: for "a\r\nb,\"c..." it is 2.
QString openQuoteError(int line)
{
    return QStringLiteral("無法開啟檔案 hostile.csv\n第 %1 行的引號沒有結束，其後的資料無法分辨").arg(line);
}

TEST(Csv, RecordsOverBlockEndsReadAsInOneBlock)
{
    CsvOptions big5;
    big5.encoding = Encoding::Big5;
    CsvOptions webShop = big5;
    webShop.separator = u'|';
    webShop.trailingSeparator = true;
    // The arguments are the line, the character position on that line, and the encoding name.
    const QString error = QStringLiteral("hostile.csv: 檔案第 %1 行第 %2 字有無法以 %3 解讀的內容");
    struct Case {
        const char *name;
        QByteArray bytes;
        Reading reading;
        CsvOptions options = {};
    };
    // Positions count characters, not bytes: in "b王😀c\xff" the bad byte is fifth even though the
    // emoji takes two UTF-16 units. In the Big5 case the line holds one two-byte character, ten
    // digits and a comma, so the bad bytes are character 13. Three leading marks leave one U+FEFF;
    // after the first line both marks stay.
    const Case cases[] = {
        {"values longer than a block",
         "x,\"0123456789abcdef\"\r\n0123456789abcdef,y\r\n",
         {{{"x", "0123456789abcdef"}, {"0123456789abcdef", "y"}}, {}}},
        {"line breaks in a quoted value", "\"a\nb\r\nc\rd\",e\nf\n", {{{"a\nb\r\nc\rd", "e"}, {"f"}}, {}}},
        {"CR LF and bare CRs", "a\r\nb\r\rc\r", {{{"a"}, {"b"}, {""}, {"c"}}, {}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{{"say \"hi\"", "\""}}, {}}},
        {"UTF-8 characters", "\xEF\xBB\xBF王小明,😀許\n", {{{"王小明", "😀許"}}, {}}},
        {"marks the file starts with",
         "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\n",
         {{{QString(QChar(0xFEFF)) + "a"}}, {}}},
        {"a mark after the first line is text",
         "a\n\xEF\xBB\xBF\xEF\xBB\xBF"
         "b\n",
         {{{"a"}, {QString(QChar(0xFEFF)) + QChar(0xFEFF) + "b"}}, {}}},
        {"Big5 characters", "\xa4\xa4\xa4\xe5,\xb3\x5c\xa5\x5c\xbb\\\n", {{{"中文", "許功蓋"}}, {}}, big5},
        {"Big5 separator as a trail byte",
         "A|\xa5\x7c\xb8\xb9|\xa5\x5c|\r\nB||\r\n",
         {{{"A", "四號", "功"}, {"B", ""}}, {}},
         webShop},
        {"undecodable after a long line", "0123456789abcdef\xff\n", {{}, error.arg(1).arg(17).arg("UTF-8")}},
        {"undecodable, characters counted", "a\nb王😀c\xff\n", {{}, error.arg(2).arg(5).arg("UTF-8")}},
        {"a character cut off by a line feed", "a\ne\xe7\x8e\nf\n", {{}, error.arg(2).arg(2).arg("UTF-8")}},
        {"undecodable in Big5 after a long line",
         "x\r\n\xa4\xa4"
         "0123456789,\xfe\xfe\n",
         {{}, error.arg(2).arg(13).arg("Big5")},
         big5},
        {"open quote", "a\r\nb,\"c\r\nd\r\n", {{}, openQuoteError(2)}},
    };
    for (const Case &c : cases) {
        const QString path = writtenFile(c.bytes);
        for (const qint64 blockSize : blockSizes) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << blockSize);
            EXPECT_EQ(readInBlocks(path, c.options, blockSize), c.reading);
        }
    }
}

TEST(Csv, AnyFileReadsInBlocksAsItsWholeTextSplits)
{
    // Files put together at random from what makes block ends hard: quotes,
    // CRs and LFs, multi-byte characters, byte-order marks, bytes that
    // stand for nothing; each read in small blocks against its text decoded
    // whole and then split.
    struct Alphabet {
        Encoding encoding;
        QList<QByteArray> pieces;
        QList<QByteArray> undecodable; // alone, at least
    };
    const Alphabet alphabets[] = {
        {Encoding::Utf8,
         {"a", "0", ",", "|", "\"", "\r", "\n", "王", "😀", "\xEF\xBB\xBF"},
         {"\xff", "\xe7\x8e", "\x8b"}},
        {Encoding::Big5,
         {"a", "0", ",", "|", "\"", "\r", "\n", "@", "\\", "\xa4\xa4", "\xa5\x5c", "\xa5\x7c"},
         {"\xa4", "\x80", "\xfe\xfe"}},
    };
    // A fixed seed yields the same 400 files on every run, so a failure repeats.
    std::mt19937 random(20240517);
    for (int file = 0; file < 400; ++file) {
        const Alphabet &alphabet = alphabets[file % 2];
        const Encoding encoding = alphabet.encoding;
        QByteArray bytes;
        // Up to 39 pieces, so some files are empty.
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i) {
            // Mostly decodable.
            const QList<QByteArray> &from = random() % 30 == 0 ? alphabet.undecodable : alphabet.pieces;
            bytes += from.at(qsizetype(random() % from.size()));
        }
        CsvOptions options;
        options.encoding = encoding;
        // Together with file % 2 choosing the alphabet, file % 8 fixes encoding, separator and
        // trailing flag, so each of the eight combinations gets 50 files.
        options.separator = file % 4 < 2 ? u',' : u'|';
        options.trailingSeparator = file % 8 >= 4;

        Reading whole;
        QList<qoffice::DecodeIssue> issues;
        const QString text = qoffice::decodeText(bytes, encoding, &issues);
        int openLine = 0;
        // Only the first decoding issue becomes the expected error, prefixed with the file name
        // like the reader's own message.
        if (!issues.isEmpty()) {
            whole.error = QStringLiteral("hostile.csv: ") + qoffice::decodeIssueMessage(encoding, issues.first());
        } else {
            whole.records = qoffice::parseCsv(text, options.separator, &openLine);
            if (openLine > 0)
                whole = {{}, openQuoteError(openLine)};
        }
        // With a trailing separator, each record is expected to lose one empty last value: "a|b|"
        // parses to a, b and an empty value and becomes a, b, while an empty line's single empty
        // value leaves an empty record.
        if (options.trailingSeparator) {
            for (QStringList &record : whole.records) {
                if (!record.isEmpty() && record.last().isEmpty())
                    record.removeLast();
            }
        }
        const QString path = writtenFile(bytes);
        for (const qint64 blockSize : blockSizes) {
            SCOPED_TRACE(testing::Message()
                         << bytes.toHex(' ').constData() << " in " << qPrintable(qoffice::encodingName(encoding))
                         << ", blocks of " << blockSize);
            // ASSERT stops at the first mismatch; the trace prints the file's bytes in hex so the
            // case can be rebuilt.
            ASSERT_EQ(readInBlocks(path, options, blockSize), whole);
        }
    }
}

TEST(Csv, MalformedFileIsRefusedWithItsPlaceAndNothingHandedBack)
{
    // Past the first block of the read, so the place counts the lines before.
    const QByteArray good = QByteArray("a,b\n").repeated(300000);
    struct Case {
        const char *name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"undecodable", good + "c,\xff\n",
         QStringLiteral("hostile.csv: 檔案第 300001 行第 3 字有無法以 UTF-8 解讀的內容")},
        {"open quote", good + "c,\"d\ne\n",
         QStringLiteral("無法開啟檔案 hostile.csv\n第 300001 行的引號沒有結束，其後的資料無法分辨")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QStringList> rows{{QStringLiteral("kept")}};
        const qoffice::Result read = qoffice::readCsv(writtenFile(c.bytes), &rows);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(rows, QList<QStringList>{{QStringLiteral("kept")}});
    }
}

// The callback returns false after the second record, so the read ends marked cancelled and the
// third record is never handed over; each trailing '|' adds no empty value.
TEST(Csv, RecordsComeOneAtATimeAndTheReaderStops)
{
    const QString path = writtenFile("a|b|\r\nc|\r\nd|\r\n");
    CsvOptions options;
    options.separator = u'|';
    options.trailingSeparator = true;
    QList<QStringList> taken;
    const qoffice::Result read = qoffice::eachCsvRecord(path, options, [&taken](QStringList &&record) {
        taken.append(std::move(record));
        return taken.size() < 2;
    });
    EXPECT_TRUE(read.cancelled);
    EXPECT_EQ(taken, (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}}));
}

} // namespace
