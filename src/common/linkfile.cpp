/*
 * Reads and writes the one-line link file that names the database, and builds a connection string
 * from its fields. On reading, splitLinkLine decides for each line between UTF-8 and Big5 and cuts
 * it at commas outside quotes. readLinkFields then drops each piece's last character and unquotes
 * it. On writing, linkField quotes each value, linkLine ends every value with a comma, and
 * writeLinkFile stores the line with CRLF through a save file. connectionValue and
 * buildConnectionString quote for a connection string, not for the file.
 */
#include "common/linkfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <iconv.h>

namespace quelt {

namespace {

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool hasHighBytes(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// Big5 (Windows code page 950) to text through the C library's converter.
QString fromBig5(const QByteArray &bytes)
{
    // Pure ASCII needs no converter: Latin-1 maps each byte below 0x80 to the same character.
    if (!hasHighBytes(bytes))
        return QString::fromLatin1(bytes);
    // CP950 is tried first and BIG5 second; when neither converter opens, the bytes are kept as
    // Latin-1 rather than refused.
    iconv_t cd = iconv_open("UTF-8", "CP950");
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "BIG5");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    // Four output bytes per input byte, plus four, leave room for any UTF-8 result and for the
    // three-byte replacement written for each bad byte.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    // iconv takes a non-const input pointer, so a copy is converted.
    QByteArray in = bytes;
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            // an invalid or cut byte: keep a replacement and go on
            if (outLeft < 3)
                break;
            *outPtr++ = char(0xEF);
            *outPtr++ = char(0xBF);
            *outPtr++ = char(0xBD);
            outLeft -= 3;
            // Only the offending byte is skipped, so after a bad lead byte its trail byte is tried
            // as the start of the next character.
            ++inPtr;
            --inLeft;
        }
    }
    iconv_close(cd);
    // Trimmed to what was written, so the zero fill never reaches the text.
    out.resize(int(outPtr - out.data()));
    return QString::fromUtf8(out);
}

// Bytes of the character starting at `i`: Big5 lead bytes take their trail
// byte along; in UTF-8 a whole sequence is one character.
int charLength(const QByteArray &line, int i, bool utf8)
{
    // Example: in Big5, 0xA4 at i covers i and i+1; in UTF-8, 0xE4 covers three bytes.
    const auto c = static_cast<unsigned char>(line.at(i));
    int len = 1;
    if (utf8) {
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
    } else if (c >= 0x81 && c <= 0xFE) {
        len = 2;
    }
    // Clamped to the bytes left, so a character cut off at the line's end never carries the scan
    // past it.
    return std::min<int>(len, int(line.size()) - i);
}

bool blankAtEnds(const QString &value)
{
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

// A field wholly in double quotes with every inner one doubled, unquoted;
// anything else as it stands.
QString unquoteField(const QString &field)
{
    // Example: `"a""b"` gives a"b, while `"a"b"` has a lone inner quote and is returned whole,
    // quotes included.
    if (field.size() < 2 || !field.startsWith(QLatin1Char('"')) || !field.endsWith(QLatin1Char('"')))
        return field;
    const QString inner = field.mid(1, field.size() - 2);
    QString value;
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('"')) {
            if (i + 1 >= inner.size() || inner.at(i + 1) != QLatin1Char('"'))
                return field; // a lone quote: not written by us
            ++i;
        }
        value += inner.at(i);
    }
    return value;
}

} // namespace

QStringList splitLinkLine(const QByteArray &line)
{
    // Only a line with bytes at or above 0x80 that decodes cleanly is UTF-8. An ASCII-only line
    // goes through fromBig5, which returns it unchanged.
    const bool utf8 = hasHighBytes(line) && isValidUtf8(line);
    auto decode = [utf8](const QByteArray &bytes) { return utf8 ? QString::fromUtf8(bytes) : fromBig5(bytes); };
    QStringList pieces;
    const int n = int(line.size());
    int start = 0;
    int i = 0;
    char quote = 0;
    while (i < n) {
        const char c = line.at(i);
        // Inside a quote only the same quote character closes it; commas and the other quote kind
        // are passed over.
        if (quote) {
            if (c == quote)
                quote = 0;
            i += charLength(line, i, utf8);
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            ++i;
            continue;
        }
        // A comma at a piece's start does not end it. Example: a,,b, gives "a," and ",b,"; for
        // a,b,,, the second piece runs to the end as "b,,,".
        if (c == ',' && i != start) {
            int end = i + 1;
            int j = end;
            while (j < n && line.at(j) == ',')
                ++j;
            if (j == n)
                end = n; // trailing commas stay on this piece
            pieces << decode(line.mid(start, end - start));
            start = end;
            i = end;
            continue;
        }
        i += charLength(line, i, utf8);
    }
    // A last piece with no ending comma, or one whose quote never closed, is kept as it stands.
    if (start < n)
        pieces << decode(line.mid(start));
    return pieces;
}

Expected<LinkFields> readLinkFields(const QByteArray &line)
{
    const QStringList pieces = splitLinkLine(line);
    if (pieces.size() < 7)
        return Result::refused(QStringLiteral("link.txt 的內容不正確: 只有 %1 個欄位, 需要 7 個").arg(pieces.size()));
    QString values[7];
    // The last character is dropped whether or not it is a comma; pieces past the seventh are
    // ignored.
    for (int k = 0; k < 7; ++k)
        values[k] = unquoteField(pieces.at(k).left(pieces.at(k).size() - 1));
    return LinkFields{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

Expected<QByteArray> readLinkLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::refused(QStringLiteral("無法讀取 %1: %2").arg(path, file.errorString()));
    QByteArray line = file.readLine();
    // A UTF-8 byte-order mark is dropped so it does not join the first field; only the first line
    // is read.
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

Expected<LinkFields> readLinkFile(const QString &path)
{
    const Expected<QByteArray> line = readLinkLine(path);
    if (!line)
        return line.result();
    return readLinkFields(*line);
}

QString linkField(const QString &value)
{
    // An empty value is quoted as "", so it is never written as two commas side by side, which the
    // splitter would merge.
    const bool plain = !value.isEmpty() && !blankAtEnds(value) && !value.contains(QLatin1Char(','))
                       && !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('"'));
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString linkLine(const LinkFields &fields)
{
    QString line;
    for (const QString *value : {&fields.kind, &fields.server, &fields.database, &fields.user, &fields.password,
                                 &fields.picPath, &fields.mdbPath})
        line += linkField(*value) + QLatin1Char(',');
    return line;
}

Result writeLinkFile(const QString &path, const LinkFields &fields)
{
    QSaveFile file(path);
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // the database password is in it: no one but the owner may read it, not
    // even between the write and the rename
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly)
        || file.write(linkLine(fields).toUtf8() + "\r\n") < 0 || !file.commit()) {
        // The error text is taken before cancelWriting so that the cause of the failure is what
        // gets returned.
        const QString error = file.errorString();
        file.cancelWriting();
        return Result::refused(error);
    }
    // The file now at `path` is set to owner-only again after the commit; if that fails, the call
    // is refused even though the new contents are already in place.
    if (!QFile::setPermissions(path, ownerOnly))
        return Result::refused(QStringLiteral("無法設定 %1 的權限").arg(path));
    return Result();
}

QString connectionValue(const QString &value)
{
    // Example: a;b becomes "a;b", say "hi" becomes 'say "hi"', and a value holding both quote
    // kinds gets its double quotes doubled inside double quotes. Unlike linkField, an empty value
    // stays bare.
    const bool plain = !blankAtEnds(value) && !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('\''))
                       && !value.contains(QLatin1Char('"'));
    if (plain)
        return value;
    if (!value.contains(QLatin1Char('"')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    if (!value.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString buildConnectionString(const QString &kind, const QString &server, const QString &database, const QString &user,
                              const QString &password, const QString &mdbPath)
{
    // For kind "1" the password part is left out when it is blank after trimming; user, catalog
    // and server are always written.
    if (kind == QLatin1String("1")) {
        QString s = QStringLiteral("Provider=SQLOLEDB.1;");
        if (!password.trimmed().isEmpty())
            s += QStringLiteral("Password=") + connectionValue(password) + QLatin1Char(';');
        s += QStringLiteral("Persist Security Info=True;");
        s += QStringLiteral(";User ID=") + connectionValue(user) + QStringLiteral(";Initial Catalog=")
             + connectionValue(database) + QStringLiteral(";Data Source=") + connectionValue(server) + QLatin1Char(';');
        return s;
    }
    if (kind == QLatin1String("2")) {
        // For kind "2" the fixed file name basedb.mdb is appended straight to mdbPath, so mdbPath
        // must already end in its separator.
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral("Jet OLEDB:Database Password=")
               + QLatin1String(desktopFilePassword()) + QLatin1Char(';') + QStringLiteral("User ID=admin;Data Source=")
               + connectionValue(mdbPath + QStringLiteral("basedb.mdb"))
               + QStringLiteral(";Persist Security Info=True");
    }
    return {};
}

} // namespace quelt
