/*
 * Checks rtfEscape alone, then a whole RtfWriter document made of a heading, a table, a JPEG
 * picture and a page break, by looking for the control words each part should write into the saved
 * bytes.
 */
#include <gtest/gtest.h>

#include "platform/office/rtfwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include "support/testdb.h"

namespace {

TEST(RtfWriter, EscapesText)
{
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("abc 123"), "abc 123"},
        {QStringLiteral("{a}\\b"), "\\{a\\}\\\\b"},
        {QStringLiteral("單據"), "\\u21934?\\u25818?"},
        {QStringLiteral("一\n二\t三"), "\\u19968?\\line \\u20108?\\tab \\u19977?"},
        // Beyond 0x7FFF the number is negative; beyond the BMP, two halves.
        {QStringLiteral("￥😀"), "\\u-27?\\u-10179?\\u-8704?"},
    };
    for (const auto &[text, rtf] : cases)
        EXPECT_EQ(qoffice::rtfEscape(text), rtf) << qPrintable(text);
}

TEST(RtfWriter, WritesADocument)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // addPicture gets real JPEG bytes of an 8 by 4 pixel image.
    ASSERT_TRUE(image.save(&buffer, "JPG"));

    qoffice::RtfWriter rtf;
    // Size 16 appears as \fs32, since RTF counts font size in half-points.
    rtf.addParagraph(QStringLiteral("銷貨單"), {16, true, qoffice::RtfWriter::Align::Centre});
    rtf.addTable({{QStringLiteral("品名"), QStringLiteral("數量")}, {QStringLiteral("螺絲{M3}"), QStringLiteral("12")}},
                 {60, 20});
    EXPECT_TRUE(rtf.addPicture(jpeg, 40));
    EXPECT_FALSE(rtf.addPicture("not a picture"));
    rtf.addPageBreak();
    rtf.addParagraph(QStringLiteral("第二頁"));

    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("單據.rtf"));
    ASSERT_TRUE(rtf.save(path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray out = f.readAll();
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi"));
    // Braces must balance once the escaped \{ and \} from the cell text are left out.
    EXPECT_EQ(out.count('{') - out.count("\\{"), out.count('}') - out.count("\\}"));
    EXPECT_TRUE(out.contains("\\qc\\fs32\\b \\u-27977?\\u-29528?\\u21934?\\b0\\par"));
    // A column width of 60 mm is 60 × 1440 / 25.4 ≈ 3402 twips.
    EXPECT_TRUE(out.contains("\\cellx3402"));
    EXPECT_TRUE(out.contains("\\u-30790?\\u32114?\\{M3\\}\\cell"));
    // The 40 mm width is 2268 twips; the 8 by 4 image keeps its ratio, so its height is 20 mm, or
    // 1134 twips.
    EXPECT_TRUE(out.contains("\\jpegblip\\picw8\\pich4\\picwgoal2268\\pichgoal1134"));
    EXPECT_TRUE(out.contains(jpeg.left(32).toHex()));
    EXPECT_EQ(out.count("\\page"), 1);

    // Saving into a directory that does not exist fails.
    EXPECT_FALSE(rtf.save(QDir(qtest::tempDir()).filePath(QStringLiteral("no/dir/x.rtf"))).ok);
}

} // namespace
