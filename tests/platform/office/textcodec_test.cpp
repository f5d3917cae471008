/*
 * Checks the text codec for Big5 and UTF-8. decodeText replaces what it cannot read with U+FFFD
 * and reports each place as a 1-based line and column. decodeTextStrict stops at the first such
 * place and returns a message naming it. encodeText counts the characters Big5 cannot hold, and
 * detectEncoding picks one of the two encodings for a byte buffer.
 */
#include <gtest/gtest.h>

#include "platform/office/textcodec.h"

using qoffice::Encoding;

namespace {

// One decode case: the input bytes, the expected text, and two parallel lists holding the line and
// column of each reported issue, in report order.
struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString text;     // expected text (U+FFFD where undecodable)
    QList<int> lines; // lines of the reported places
    QList<int> columns;
};

TEST(TextCodec, Big5DecodesAndReportsUndefinedBytes)
{
    const QList<DecodeCase> cases = {
        {"plain", QByteArray("\xa4\xa4\xa4\xe5 OK"), QStringLiteral("中文 OK"), {}, {}},
        // 0x7C ('|') and 0x5C ('\') as second bytes belong to the character.
        {"separator as trail byte", QByteArray("\xa5\x7c|\xb3\x5c|"), QStringLiteral("四|許|"), {}, {}},
        {"euro of the Windows table", QByteArray("\xa3\xe1"), QStringLiteral("€"), {}, {}},
        {"user-defined area", QByteArray("a\n\xa4\xa4\xfa\x40"), QStringLiteral("a\n中\uFFFD"), {2}, {2}},
        {"undefined pair", QByteArray("\xa3\xc0x"), QStringLiteral("\uFFFDx"), {1}, {1}},
        {"stray high byte",
         QByteArray("\x80"
                    "A"),
         QStringLiteral("\uFFFDA"),
         {1},
         {1}},
        {"lead byte cut off at the end", QByteArray("A\xa4"), QStringLiteral("A\uFFFD"), {1}, {2}},
    };
    // The issue count is asserted before the positions are compared, so a missing report ends the
    // case instead of reading past the end of lines or columns.
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qoffice::DecodeIssue> issues;
        EXPECT_EQ(qoffice::decodeText(c.bytes, Encoding::Big5, &issues), c.text);
        ASSERT_EQ(issues.size(), c.lines.size());
        for (qsizetype i = 0; i < issues.size(); ++i) {
            EXPECT_EQ(issues.at(i).line, c.lines.at(i));
            EXPECT_EQ(issues.at(i).column, c.columns.at(i));
        }
    }
}

TEST(TextCodec, StrictDecodeNamesThePlace)
{
    QString text;
    QString error;
    EXPECT_FALSE(qoffice::decodeTextStrict(QByteArray("ok\nab\xfe\xfe"), Encoding::Big5, &text, &error));
    EXPECT_EQ(error, QStringLiteral("檔案第 2 行第 3 字有無法以 Big5 解讀的內容"));
    EXPECT_FALSE(qoffice::decodeTextStrict(QByteArray("ab\xff"), Encoding::Utf8, &text, &error));
    EXPECT_EQ(error, QStringLiteral("檔案第 1 行第 3 字有無法以 UTF-8 解讀的內容"));
    // A leading UTF-8 byte-order mark is accepted and dropped from the decoded text.
    EXPECT_TRUE(qoffice::decodeTextStrict(QByteArray("\xEF\xBB\xBF中"), Encoding::Utf8, &text, &error));
    EXPECT_EQ(text, QStringLiteral("中"));
}

// Characters Big5 cannot hold are written as "?". missing counts them (the emoji and the snowman,
// 2) and first gets the earliest one. The second call passes no first and must reset missing to 0.
TEST(TextCodec, Big5EncodeCountsMissingCharacters)
{
    int missing = -1;
    QString first;
    const QByteArray bytes = qoffice::encodeText(QStringLiteral("許功蓋a😀b☃"), Encoding::Big5, &missing, &first);
    EXPECT_EQ(bytes, QByteArray("\xb3\x5c\xa5\x5c\xbb\x5c"
                                "a?b?"));
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(first, QStringLiteral("😀"));

    EXPECT_EQ(qoffice::encodeText(QStringLiteral("客戶"), Encoding::Big5, &missing), QByteArray("\xab\xc8\xa4\xe1"));
    EXPECT_EQ(missing, 0);
}

// ASCII alone counts as UTF-8, and so does text that starts with a byte-order mark. The last case
// puts '|' as a trail byte, which must not split its character.
TEST(TextCodec, DetectsUtf8OrBig5)
{
    const struct {
        const char *name;
        QByteArray bytes;
        Encoding encoding;
    } cases[] = {
        {"ASCII", "a@x.tw\r\nb@y.tw", Encoding::Utf8},
        {"UTF-8", QStringLiteral("王小明,0912").toUtf8(), Encoding::Utf8},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF"
         "abc",
         Encoding::Utf8},
        {"Big5", "\xa4\xfd\xa4\x70\xa9\xfa,0912", Encoding::Big5},
        {"Big5 with a separator as trail byte", "A|\xa5\x7c|", Encoding::Big5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qoffice::detectEncoding(c.bytes), c.encoding) << c.name;
}

} // namespace
