/*
 * Builds an RTF document in memory and saves it. Each add call appends control words to m_body, so
 * the order of calls is the order on the page. Every paragraph and cell resets formatting with
 * \pard\plain and uses font 0. toRtf() wraps the body with a Big5 code page, a one-font table and
 * A4 page settings. Pictures are sized from their own PNG or JPEG headers.
 */
#include "platform/office/rtfwriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace qoffice {

namespace {

// 1440 twips per inch divided by 25.4 mm per inch, about 56.69; twips(10) is 567.
constexpr double twipsPerMm = 1440.0 / 25.4;

int twips(double mm)
{
    return int(std::lround(mm * twipsPerMm));
}

quint16 be16(const QByteArray &d, qsizetype at)
{
    return quint16((uchar(d.at(at)) << 8) | uchar(d.at(at + 1)));
}

quint32 be32(const QByteArray &d, qsizetype at)
{
    return (quint32(be16(d, at)) << 16) | be16(d, at + 2);
}

// Reads the pixel size from the picture's own header.
bool pictureSize(const QByteArray &d, bool *png, int *width, int *height)
{
    // After the 8-byte PNG signature come the IHDR length and type, so the width sits at offset 16
    // and the height at 20.
    if (d.size() > 24 && d.startsWith("\x89PNG\r\n\x1a\n")) {
        *png = true;
        *width = int(be32(d, 16));
        *height = int(be32(d, 20));
        return *width > 0 && *height > 0;
    }
    if (d.size() > 4 && uchar(d.at(0)) == 0xFF && uchar(d.at(1)) == 0xD8) {
        *png = false;
        qsizetype i = 2;
        // The loop walks the JPEG segments. Each one is 0xFF, a marker byte and a two-byte length
        // that counts itself but not the marker, hence the step of 2 + length. The i + 9 bound
        // keeps a frame's height and width bytes in range.
        while (i + 9 < d.size()) {
            if (uchar(d.at(i)) != 0xFF)
                return false;
            const uchar marker = uchar(d.at(i + 1));
            const quint16 length = be16(d, i + 2);
            // These are the start-of-frame markers, minus 0xC4, 0xC8 and 0xCC, which share the
            // range. A frame holds a precision byte, then the height, then the width.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                *height = be16(d, i + 5);
                *width = be16(d, i + 7);
                return *width > 0 && *height > 0;
            }
            i += 2 + length;
        }
    }
    return false;
}

QByteArray number(double v)
{
    return QByteArray::number(int(std::lround(v)));
}

} // namespace

QByteArray rtfEscape(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\r') {
            continue;
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // \uN takes a signed 16-bit number; surrogate halves go one by one.
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

RtfWriter::RtfWriter(const QString &fontFamily) : m_font(fontFamily) {}

void RtfWriter::addParagraph(const QString &text, const TextStyle &style)
{
    m_body += "\\pard\\plain\\f0";
    switch (style.align) {
    case Align::Centre:
        m_body += "\\qc";
        break;
    case Align::Right:
        m_body += "\\qr";
        break;
    case Align::Left:
        m_body += "\\ql";
        break;
    }
    // \fs is in half-points: 12 pt gives \fs24, and 10.5 pt gives \fs21.
    m_body += "\\fs" + number(style.pointSize * 2);
    if (style.bold)
        m_body += "\\b";
    m_body += ' ' + rtfEscape(text);
    if (style.bold)
        m_body += "\\b0";
    m_body += "\\par\n";
}

void RtfWriter::addTable(const QList<QStringList> &rows, const QList<double> &columnWidthsMm, bool headerRow)
{
    // The widest row sets the column count. A table with no cells adds nothing.
    int columns = 0;
    for (const QStringList &row : rows)
        columns = qMax(columns, int(row.size()));
    if (columns == 0)
        return;
    QList<double> widths = columnWidthsMm;
    // Each missing width is 170 mm, the A4 width less two 20 mm margins, shared out: four columns
    // give 42.5 mm, or 2409 twips, each.
    while (widths.size() < columns)
        widths.append(170.0 / columns);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        m_body += "\\trowd\\trgaph108";
        int right = 0;
        for (int c = 0; c < columns; ++c) {
            // \cellx is the right edge from the row start, so the rounded widths add up: 2409,
            // 4818, and so on.
            right += twips(widths.at(c));
            m_body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                      "\\clbrdrr\\brdrs\\brdrw10\\cellx"
                      + QByteArray::number(right);
        }
        m_body += '\n';
        const bool bold = headerRow && r == 0;
        for (int c = 0; c < columns; ++c) {
            const QString cell = c < rows.at(r).size() ? rows.at(r).at(c) : QString();
            m_body += "\\pard\\intbl\\plain\\f0\\fs20";
            if (bold)
                m_body += "\\b";
            m_body += ' ' + rtfEscape(cell) + (bold ? "\\b0" : "") + "\\cell\n";
        }
        m_body += "\\row\n";
    }
    m_body += "\\pard\n";
}

bool RtfWriter::addPicture(const QByteArray &data, double widthMm)
{
    bool png = false;
    int width = 0;
    int height = 0;
    if (!pictureSize(data, &png, &width, &height))
        return false;
    // Without a wanted width the picture is shown at 96 pixels per inch.
    const double goalWidth = widthMm > 0 ? widthMm * twipsPerMm : width * 15.0;
    // The height keeps the aspect ratio: 100 mm for 800 × 600 gives 5669 by 4252 twips.
    const double goalHeight = goalWidth * height / width;
    m_body += "\\pard\\plain{\\pict";
    m_body += png ? "\\pngblip" : "\\jpegblip";
    m_body += "\\picw" + QByteArray::number(width) + "\\pich" + QByteArray::number(height);
    m_body += "\\picwgoal" + number(goalWidth) + "\\pichgoal" + number(goalHeight) + '\n';
    // Hex is written 128 characters (64 bytes) per line.
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        m_body += hex.mid(i, 128) + '\n';
    m_body += "}\\par\n";
    return true;
}

void RtfWriter::addPageBreak()
{
    m_body += "\\pard\\page\n";
}

QByteArray RtfWriter::toRtf() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1\n";
    out += "{\\fonttbl{\\f0\\fnil\\fcharset136 " + rtfEscape(m_font) + ";}}\n";
    // A4 is 11906 × 16838 twips (210 × 297 mm), with 1134-twip (20 mm) margins.
    out += "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n";
    out += m_body;
    out += "}\n";
    return out;
}

Result RtfWriter::save(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed save
    // leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(
            QStringLiteral("無法開啟檔案 %1\n%2").arg(QFileInfo(path).fileName(), file.errorString()));
    file.write(toRtf());
    if (!file.commit())
        return Result::failure(
            QStringLiteral("無法寫入檔案 %1\n%2").arg(QFileInfo(path).fileName(), file.errorString()));
    return Result::success();
}

} // namespace qoffice
