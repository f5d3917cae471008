/*
 * Builds a complete MIME message, headers and body, from a MailMessage. buildMime checks every
 * address with isValidAddress and reads each attachment into a base64 part. It nests text, HTML
 * and attachment parts with multipart, then writes the Date, address, Subject and Message-ID
 * headers ahead of the body. Header text that is not plain ASCII goes through encodeHeaderText as
 * encoded words, and file names go through nameParameter. parseAddressList turns typed-in address
 * lists into MailAddress values.
 */
#include "platform/net/mail.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace qnet {

namespace {

// Line breaks in a header value would start a header of their own.
QString oneLine(const QString &text)
{
    QString out = text;
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out;
}

bool isPlainAscii(const QString &text)
{
    // Tab and other control characters also count as not plain, so they push a text into the
    // encoded form.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

QByteArray formatAddress(const MailAddress &a)
{
    QByteArray address = '<' + a.address.trimmed().toUtf8() + '>';
    const QString name = oneLine(a.name).trimmed();
    if (name.isEmpty())
        return address;
    if (isPlainAscii(name)) {
        QString quoted = name;
        // Backslashes are doubled before quotes are escaped, so `A "B"` becomes "A \"B\"" without
        // the added backslashes being doubled again.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + quoted.toLatin1() + "\" " + address;
    }
    return encodeHeaderText(name) + ' ' + address;
}

QByteArray addressHeader(const char *field, const QList<MailAddress> &list)
{
    // An empty list gives no header at all.
    if (list.isEmpty())
        return {};
    QByteArray out = QByteArray(field) + ": ";
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Each further address goes on a continuation line that starts with a blank.
        if (i > 0)
            out += ",\r\n ";
        out += formatAddress(list.at(i));
    }
    return out + "\r\n";
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // One CRLF pair per 76-character line, the MIME line limit; empty data gives empty output.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray textPart(const QString &text, const char *subtype)
{
    QString body = text;
    // CRLF is first folded to LF so the second step does not double it: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return QByteArray("Content-Type: text/") + subtype
           + "; charset=UTF-8\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n"
           + base64Lines(body.toUtf8());
}

QByteArray newBoundary()
{
    // '_' is not in the base64 alphabet, so this boundary cannot occur inside the base64 bodies.
    // Two random 64-bit numbers keep nested parts from sharing one.
    return "=_quelt_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

QByteArray multipart(const char *subtype, const QList<QByteArray> &parts)
{
    const QByteArray boundary = newBoundary();
    // The result starts with its own Content-Type header, so a multipart can itself be a part of
    // another.
    QByteArray out = QByteArray("Content-Type: multipart/") + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray &part : parts)
        out += "--" + boundary + "\r\n" + part + "\r\n";
    out += "--" + boundary + "--\r\n";
    return out;
}

// A name that can stand in a quoted parameter as it is: printable ASCII
// without the quote and backslash that would end or escape the value.
bool isPlainParameter(const QString &value)
{
    return isPlainAscii(value) && !value.contains(u'"') && !value.contains(u'\\');
}

// A header parameter carrying a file name (name=, filename=). Plain ASCII
// names stay readable in quotes; any other name goes in the RFC 2231 form,
// attribute*=UTF-8''%E5%96%AE..., cut into numbered pieces when long, so no
// character of the name can end the value or add a parameter.
QByteArray nameParameter(const char *attribute, const QString &value)
{
    if (value.size() <= 200 && isPlainParameter(value))
        return QByteArray(attribute) + "=\"" + value.toLatin1() + '"';
    // Only letters, digits and "-._~" stay unencoded, all allowed by RFC 2231.
    const QByteArray encoded = value.toUtf8().toPercentEncoding();
    // Each piece on a line of its own within 78 characters.
    constexpr qsizetype piece = 50;
    // 7 is the length of "UTF-8''"; a value that fits one 50-character piece stays whole.
    if (encoded.size() + 7 <= piece)
        return QByteArray(attribute) + "*=UTF-8''" + encoded;
    QByteArray out;
    qsizetype at = 0;
    for (int n = 0; at < encoded.size(); ++n) {
        // Example: 20 CJK characters are 60 UTF-8 bytes, or 180 encoded characters with '%' at
        // every third place. A 50-character cut would end inside a %XX, so the pieces are 48, 48,
        // 48 and 36 long.
        qsizetype len = qMin(piece, encoded.size() - at);
        // Never cut a %XX in two.
        if (at + len < encoded.size()) {
            if (encoded.at(at + len - 1) == '%')
                len -= 1;
            else if (encoded.at(at + len - 2) == '%')
                len -= 2;
        }
        if (n > 0)
            out += ";\r\n ";
        // Pieces are numbered name*0*, name*1*, and so on; only the first carries the charset
        // prefix.
        out += QByteArray(attribute) + '*' + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "")
               + encoded.mid(at, len);
        at += len;
    }
    return out;
}

} // namespace

bool isValidAddress(const QString &address)
{
    // Needs exactly one '@' with a non-empty part on each side, and no blank, angle bracket,
    // comma, semicolon or quote anywhere.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s<>@,;\"]+@[^\\s<>@,;\"]+$"));
    return pattern.match(address).hasMatch();
}

QList<MailAddress> parseAddressList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    static const QRegularExpression named(QStringLiteral("^(.*)<([^<>]*)>$"));
    QList<MailAddress> list;
    for (const QString &piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QRegularExpressionMatch m = named.match(trimmed);
        if (m.hasMatch()) {
            QString name = m.captured(1).trimmed();
            if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
                name = name.mid(1, name.size() - 2);
            list.append({m.captured(2).trimmed(), name});
        } else {
            list.append({trimmed, QString()});
        }
    }
    return list;
}

QByteArray encodeHeaderText(const QString &text)
{
    const QString line = oneLine(text);
    if (isPlainAscii(line))
        return line.toLatin1();
    // "=?UTF-8?B?" + base64 + "?=" within 75 characters leaves room for 45
    // bytes of text per word; characters are never cut in two.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is taken as one character, so no UTF-8 sequence is split. Example: 16
        // three-byte CJK characters (48 bytes) give a word of 15 characters (45 bytes) and a
        // second word of one.
        qsizetype len = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        const QByteArray bytes = line.mid(i, len).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += len - 1;
    }
    flush();
    return out;
}

bool buildMime(const MailMessage &message, QByteArray *mime, QString *error, const QDateTime &date)
{
    // Bcc addresses are checked here but written to no header; the first bad address stops the
    // build.
    QList<MailAddress> all = message.to + message.cc + message.bcc + message.replyTo;
    if (!message.from.address.isEmpty())
        all.append(message.from);
    for (const MailAddress &a : all) {
        if (!isValidAddress(a.address.trimmed())) {
            if (error)
                *error = QStringLiteral("電子郵件地址不正確: %1").arg(a.address);
            return false;
        }
    }

    QList<QByteArray> attachmentParts;
    QMimeDatabase types;
    for (const Attachment &a : message.attachments) {
        QFile file(a.path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("無法讀取附件 %1\n%2").arg(a.path, file.errorString());
            return false;
        }
        // Line breaks are removed from the name before it goes into any header parameter.
        const QString name = oneLine(a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name);
        QByteArray type = a.mimeType.isEmpty()
                              ? types.mimeTypeForFile(a.path, QMimeDatabase::MatchExtension).name().toLatin1()
                              : a.mimeType;
        static const QRegularExpression mediaType(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
        // A type that is not a bare type/subtype, such as one with parameters or line breaks, is
        // replaced, so nothing can be added to the header through it.
        if (!mediaType.match(QString::fromLatin1(type)).hasMatch())
            type = "application/octet-stream";
        // A non-ASCII name also goes as one encoded word in name= for older
        // mail programs; base64 cannot end the quoted value.
        const QByteArray word = name.toUtf8().toBase64();
        // Plain names, and names whose base64 passes 600 characters, use only the nameParameter
        // form. Other names get the encoded word here and the percent-encoded form in filename=.
        const QByteArray typeName = isPlainParameter(name) || word.size() > 600 ? nameParameter("name", name)
                                                                                : "name=\"=?UTF-8?B?" + word + "?=\"";
        QByteArray part = "Content-Type: " + type + ";\r\n " + typeName
                          + "\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment;\r\n "
                          + nameParameter("filename", name) + "\r\n\r\n";
        part += base64Lines(file.readAll());
        attachmentParts.append(part);
    }

    QByteArray body;
    // True also when both texts are empty, so a message with neither still gets an empty
    // text/plain part.
    const bool hasText = !message.text.isEmpty() || message.html.isEmpty();
    // mixedParts puts plain text, HTML and attachments side by side in one multipart/mixed, rather
    // than offering HTML as an alternative to the text.
    if (message.mixedParts)
        body = multipart("mixed", QList<QByteArray>{textPart(message.text, "plain"), textPart(message.html, "html")}
                                      + attachmentParts);
    else if (hasText && !message.html.isEmpty())
        body = multipart("alternative", {textPart(message.text, "plain"), textPart(message.html, "html")});
    else if (!message.html.isEmpty())
        body = textPart(message.html, "html");
    else
        body = textPart(message.text, "plain");
    // Example: text, HTML and one attachment without mixedParts give mixed{alternative{plain,
    // html}, attachment}.
    if (!attachmentParts.isEmpty() && !message.mixedParts)
        body = multipart("mixed", QList<QByteArray>{body} + attachmentParts);

    QByteArray out;
    // Example: an offset of +8 hours is 480 minutes and gives "+0800"; -3:30 is -210 minutes and
    // gives "-0330".
    const int offset = date.offsetFromUtc() / 60;
    // The sign goes in as a string: a bare character would be printed as its code.
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
                             .arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
    // The C locale keeps the day and month names in English, as the Date header requires.
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1()
           + zone.toLatin1() + "\r\n";
    if (!message.from.address.isEmpty())
        out += addressHeader("From", {message.from});
    out += addressHeader("Reply-To", message.replyTo);
    out += addressHeader("To", message.to);
    out += addressHeader("Cc", message.cc);
    out += "Subject: " + encodeHeaderText(message.subject) + "\r\n";
    // The Message-ID's domain comes from the sender's address, or localhost without one. The
    // random part and the time in seconds keep IDs apart.
    QByteArray domain = message.from.address.section(u'@', 1).toLatin1();
    if (domain.isEmpty())
        domain = "localhost";
    out += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '.'
           + QByteArray::number(date.toSecsSinceEpoch()) + '@' + domain + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += body;
    *mime = out;
    return true;
}

} // namespace qnet
