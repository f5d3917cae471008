#include "platform/office/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace qoffice {

namespace {

// Big5 decoders map the user-defined areas to private-use characters and a
// stray high byte to a C1 control; neither is text anyone typed.
bool isUndecoded(char32_t c, Encoding encoding)
{
    if (c == 0xFFFD)
        return true;
    if (encoding == Encoding::Big5)
        return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
    return false;
}

} // namespace

Encoding detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    QList<DecodeIssue> issues;
    decodeText(bytes, Encoding::Utf8, &issues);
    return issues.isEmpty() ? Encoding::Utf8 : Encoding::Big5;
}

QString encodingName(Encoding encoding)
{
    return encoding == Encoding::Big5 ? QStringLiteral("Big5") : QStringLiteral("UTF-8");
}

QString decodeText(const QByteArray &bytes, Encoding encoding, QList<DecodeIssue> *issues)
{
    // Plain ASCII reads the same in both encodings and never fails: a file
    // read a line at a time skips making a decoder for most of its lines.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString text;
    if (encoding == Encoding::Utf8) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder(bytes + '\n'); // see Big5 below
        if (text.endsWith(u'\n'))
            text.chop(1);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        // The decoder holds back a lead byte cut off at the end and drops it;
        // a line feed after the data makes it show as undecodable instead.
        // Made once a thread: a file read a line at a time would otherwise
        // open a converter for every line. Stateless, so no call leaves
        // anything behind for the next.
        thread_local QStringDecoder decoder("Big5", QStringConverter::Flag::Stateless);
        text = decoder(bytes + '\n');
        if (text.endsWith(u'\n'))
            text.chop(1);
    }

    int line = 1;
    int column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            ++line;
            column = 0;
            continue;
        }
        ++column;
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
        if (isUndecoded(code, encoding)) {
            text[i] = QChar(0xFFFD);
            if (issues)
                issues->append({line, column});
        }
        if (code > 0xFFFF)
            ++i;
    }
    return text;
}

QString decodeIssueMessage(Encoding encoding, const DecodeIssue &issue)
{
    return QStringLiteral("檔案第 %1 行第 %2 字有無法以 %3 解讀的內容")
        .arg(issue.line)
        .arg(issue.column)
        .arg(encodingName(encoding));
}

bool decodeTextStrict(const QByteArray &bytes, Encoding encoding, QString *text, QString *error)
{
    QList<DecodeIssue> issues;
    QString decoded = decodeText(bytes, encoding, &issues);
    if (!issues.isEmpty()) {
        if (error)
            *error = decodeIssueMessage(encoding, issues.first());
        return false;
    }
    if (text)
        *text = decoded;
    return true;
}

QByteArray encodeText(const QString &text, Encoding encoding, int *unmappable, QString *firstUnmappable)
{
    if (unmappable)
        *unmappable = 0;
    if (encoding == Encoding::Utf8)
        return text.toUtf8();

    {
        QStringEncoder encoder("Big5", QStringConverter::Flag::Stateless);
        QByteArray whole = encoder(text);
        if (!encoder.hasError())
            return whole;
    }

    // Some character has no Big5 code: go character by character to find
    // and count them, passing runs of plain ASCII through in one piece.
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    auto flushAscii = [&](qsizetype end) {
        if (end > start)
            out += text.mid(start, end - start).toLatin1();
    };
    QStringEncoder one("Big5", QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80)
            continue;
        flushAscii(i);
        const qsizetype len = (c.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString piece = text.mid(i, len);
        one.resetState();
        const QByteArray bytes = one(piece);
        if (one.hasError() || bytes.isEmpty()) {
            out += '?';
            if (unmappable)
                ++*unmappable;
            if (firstUnmappable && firstUnmappable->isEmpty())
                *firstUnmappable = piece;
        } else {
            out += bytes;
        }
        i += len - 1;
        start = i + 1;
    }
    flushAscii(text.size());
    return out;
}

} // namespace qoffice
