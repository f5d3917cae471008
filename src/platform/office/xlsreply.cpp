/*
 * Parses, strictly and line by line, the reply the workbook helper writes, and supplies the small
 * helpers that the writing side shares with it: escaping, refusal codes and sheet choice.
 * XlsReplyParser is a state machine. It expects the header, the sheet count and that many names.
 * Then comes either end (names-only), or missing, or a sheet line followed by cells and end. An
 * error line may cut in at any state before Closing and moves straight to Closing, where only end
 * is taken. Any line out of place sets Broken, after which every line fails. Cells must rise
 * strictly by row and then column, stay within the declared size, and are grouped into m_sheet's
 * rows as they come.
 */
#include "platform/office/xlsreply.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>
#include <QTime>

#include <charconv>

namespace qoffice::detail {

namespace {

// A count or index: digits only, no sign or leading zero, at most `max`.
bool parseCount(QByteArrayView token, int max, int *out)
{
    // Nine digits at most keep value * 10 well inside int, so the loop cannot overflow. "0" alone
    // passes but "07" does not.
    if (token.isEmpty() || token.size() > 9 || (token.size() > 1 && token.front() == '0'))
        return false;
    int value = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return false;
    *out = value;
    return true;
}

// Cuts the next space-separated word off `rest`.
QByteArrayView nextWord(QByteArrayView *rest)
{
    // With no space, the whole rest is the word and rest becomes empty. "sheet 3 10 5" yields
    // "sheet" and leaves "3 10 5". Once rest is empty, further calls return an empty word, which
    // parseCount refuses.
    const qsizetype space = rest->indexOf(' ');
    const QByteArrayView word = space < 0 ? *rest : rest->first(space);
    *rest = space < 0 ? QByteArrayView() : rest->sliced(space + 1);
    return word;
}

// Reverses escapeReplyText. Only \\, \n and \r are known escapes, and a raw CR or a lone trailing
// backslash is refused. For example a, backslash, n, b becomes a, LF, b. The unescaped bytes must
// then be valid UTF-8.
bool unescapeText(QByteArrayView escaped, QString *out)
{
    QByteArray bytes;
    bytes.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped.at(i);
        if (c == '\r')
            return false;
        if (c != '\\') {
            bytes.append(c);
            continue;
        }
        if (++i == escaped.size())
            return false;
        switch (escaped.at(i)) {
        case '\\':
            bytes.append('\\');
            break;
        case 'n':
            bytes.append('\n');
            break;
        case 'r':
            bytes.append('\r');
            break;
        default:
            return false;
        }
    }
    // One call over the whole buffer; hasError reports any invalid UTF-8 met in it.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decode(bytes);
    return !decode.hasError();
}

// A date or time as freexl writes it: a few printable ASCII characters.
bool plainText(QByteArrayView text, QString *out)
{
    // The 64-byte cap and the space-to-tilde range match what cellLine lets through on the writing
    // side.
    if (text.size() > 64)
        return false;
    for (char c : text) {
        if (c < ' ' || c > '~')
            return false;
    }
    *out = QString::fromLatin1(text);
    return true;
}

} // namespace

XlsReaderSetup &xlsReaderSetup()
{
    // Function-local static: one setup shared by every caller, built on first use and changed in
    // place by whoever holds the reference.
    static XlsReaderSetup setup;
    return setup;
}

QByteArray escapeReplyText(QStringView text)
{
    // Escaping works on the UTF-8 bytes; multibyte UTF-8 sequences never contain these ASCII
    // bytes, so they pass through whole.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
            break;
        }
    }
    return out;
}

// None has no wire code and yields an empty view. takeLine compares a refusal only against the
// four real codes.
QByteArrayView refusalCode(XlsRefusal refusal)
{
    switch (refusal) {
    case XlsRefusal::Damaged:
        return "damaged";
    case XlsRefusal::Protected:
        return "protected";
    case XlsRefusal::TooLarge:
        return "too-large";
    case XlsRefusal::Unreadable:
        return "unreadable";
    case XlsRefusal::None:
        break;
    }
    return {};
}

// An empty wanted picks sheet 0 when there is one. Otherwise the first case-insensitive match
// wins, so with names Data and DATA, "data" gives 0.
int pickSheet(const QStringList &names, const QString &wanted)
{
    if (wanted.isEmpty())
        return names.isEmpty() ? -1 : 0;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

XlsReplyParser::XlsReplyParser(const QString *wanted) : m_wanted(wanted) {}

// Returns false so that callers can write return fail(); once Broken, every later takeLine also
// ends here.
bool XlsReplyParser::fail()
{
    m_state = State::Broken;
    return false;
}

bool XlsReplyParser::takeLine(QByteArrayView line)
{
    if (line.size() > kXlsReplyLineLimit)
        return fail();
    QByteArrayView rest = line;
    // The header line is compared whole, so no word is cut from it.
    const QByteArrayView word = m_state == State::Header ? QByteArrayView() : nextWord(&rest);
    // bare means the line is the word alone: "end" is bare, "end " is not, though rest is empty in
    // both.
    const bool bare = rest.isEmpty() && !line.endsWith(' ');

    // A refusal may come at any point before the end, and only the end after it.
    if (word == "error" && (m_state == State::Closing || m_state == State::Done || m_state == State::Broken))
        return fail();
    // A recognised refusal moves to Closing and keeps the code for refusal(); an unknown code
    // breaks the parser.
    if (word == "error") {
        const XlsRefusal codes[] = {XlsRefusal::Damaged, XlsRefusal::Protected, XlsRefusal::TooLarge,
                                    XlsRefusal::Unreadable};
        for (XlsRefusal code : codes) {
            if (rest == refusalCode(code)) {
                m_refusal = code;
                m_state = State::Closing;
                return true;
            }
        }
        return fail();
    }

    switch (m_state) {
    case State::Header:
        if (line != kXlsReplyHeader)
            return fail();
        m_state = State::Count;
        return true;
    case State::Count:
        // Up to 65535 sheets, the same ceiling writeXlsReply applies; a count of zero skips the
        // names.
        if (word != "sheets" || !parseCount(rest, 0xFFFF, &m_count))
            return fail();
        m_state = m_count > 0 ? State::Names : State::Body;
        return true;
    case State::Names: {
        QString name;
        // The size check refuses "name" with no space after it, while "name " gives an empty name.
        if (word != "name" || line.size() == word.size() || !unescapeText(rest, &name))
            return fail();
        m_names.append(name);
        if (m_names.size() == m_count)
            m_state = State::Body;
        return true;
    }
    case State::Body:
        // With no wanted sheet the reply is names-only, so the body must be end directly.
        if (!m_wanted)
            return word == "end" && bare ? (m_state = State::Done, true) : fail();
        if (word == "missing" && bare) {
            // missing is taken only when the names really hold no match, so a reply cannot hide a
            // sheet that exists.
            if (pickSheet(m_names, *m_wanted) >= 0)
                return fail();
            m_missing = true;
            m_state = State::Closing;
            return true;
        }
        if (word == "sheet") {
            int index = 0;
            // The index must be the one pickSheet picks from the names already read; since
            // parseCount yields no negative value, this also makes the at() below valid. Rows and
            // columns are capped at the .xls maxima and become the bounds for cell coordinates.
            if (!parseCount(nextWord(&rest), 0xFFFF, &index) || index != pickSheet(m_names, *m_wanted)
                || !parseCount(nextWord(&rest), kXlsMaxRows, &m_rows) || !parseCount(rest, kXlsMaxColumns, &m_columns))
                return fail();
            m_sheet.name = m_names.at(index);
            m_state = State::Cells;
            return true;
        }
        return fail();
    case State::Cells:
        if (word == "cell")
            return takeCell(rest) || fail();
        if (word == "end" && bare) {
            m_state = State::Done;
            return true;
        }
        return fail();
    case State::Closing:
        if (word == "end" && bare) {
            m_state = State::Done;
            return true;
        }
        return fail();
    case State::Done:
    case State::Broken:
        return fail();
    }
    return fail();
}

// Takes "<row> <column> <type> <value>". Row must be 1 to m_rows and column 1 to m_columns, and
// the pair must come after the last one taken.
bool XlsReplyParser::takeCell(QByteArrayView rest)
{
    int row = 0;
    int column = 0;
    if (!parseCount(nextWord(&rest), m_rows, &row) || !parseCount(nextWord(&rest), m_columns, &column) || row < 1
        || column < 1)
        return false;
    // Cells come once each, by row and then column.
    if (row < m_lastRow || (row == m_lastRow && column <= m_lastColumn))
        return false;
    // The type must be one character followed by a space; the value is everything after it,
    // possibly empty and possibly holding spaces.
    const qsizetype space = rest.indexOf(' ');
    if (space != 1)
        return false;
    const char type = rest.front();
    const QByteArrayView value = rest.sliced(2);
    QVariant cell;
    QString text;
    switch (type) {
    case 'n': {
        double number = 0;
        // from_chars ignores the locale and must consume the whole value, so "1.5x" and "" are
        // refused.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.isEmpty() || ec != std::errc() || end != value.data() + value.size())
            return false;
        cell = number;
        break;
    }
    case 's':
        if (!unescapeText(value, &text))
            return false;
        cell = text;
        break;
    case 'd':
        if (!plainText(value, &text))
            return false;
        // A text that does not match the format still gives a line that is taken, holding an
        // invalid QDate.
        cell = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        break;
    case 't':
        if (!plainText(value, &text))
            return false;
        cell = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        break;
    case 'h':
        if (!plainText(value, &text))
            return false;
        cell = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        break;
    default:
        return false;
    }
    m_lastRow = row;
    m_lastColumn = column;
    // Rows with no cells become empty lists so that rows[row - 1] is the cell's row. A cell in row
    // 3 after row 1 also adds an empty row 2.
    while (m_sheet.rows.size() < row)
        m_sheet.rows.append(QList<SheetCell>());
    m_sheet.rows[row - 1].append({column, cell});
    return true;
}

} // namespace qoffice::detail
