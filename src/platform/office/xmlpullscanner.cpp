/*
 * Scans XML that arrives in pieces: feed() appends bytes and next() hands out one token at a time,
 * NeedMore when the buffer ends inside one, End after a complete document once input is marked
 * final (m_final), and Error, which sticks. Names, text and attribute values are string views into
 * m_buffer, or into m_decodedText and m_decoded when references or carriage returns had to be
 * rewritten, so they hold only until the next feed() or next(). Only UTF-8 is accepted, tags must
 * nest and match, there is one root, document types are refused, and kDepthLimit and kTokenLimit
 * cap nesting and the size of an unfinished token. next() dispatches to markup() or characters(),
 * and markup() in turn to skipUntil() or startOrEnd().
 */
#include "platform/office/xmlpullscanner.h"

#include <cctype>
#include <cstring>

namespace qoffice::detail {

namespace {

// The four whitespace bytes XML knows.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(unsigned char c)
{
    // Any byte from 0x80 up passes, so non-ASCII names get through here and are checked as UTF-8
    // afterwards; digits, '-' and '.' cannot start a name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isXmlChar(char32_t c)
{
    // Tab, line feed and carriage return are the only controls allowed; surrogates and
    // U+FFFE/U+FFFF are out.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

enum class Utf8 { Whole, Cut, Bad };

// How much of `s` is whole UTF-8 characters XML allows: Cut when the last
// character is not complete yet (`*length` ends before it).
Utf8 checkUtf8(std::string_view s, std::size_t *length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return Utf8::Bad;
            ++i;
            continue;
        }
        std::size_t extra = 0;
        // low and high bound only the second byte: 0xE0 needs at least 0xA0 and 0xF0 at least
        // 0x90, refusing overlong forms, and 0xF4 at most 0x8F keeps code points at or below
        // U+10FFFF. Lead bytes 0x80 to 0xC1 and above 0xF4 fall to Bad.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return Utf8::Bad;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // Bytes run out inside a character: a three-byte lead followed by one valid byte gives
            // Cut with *length at that lead, while a bad byte before the cut still gives Bad
            // first; on Bad *length is left untouched.
            if (i + k >= n) {
                *length = i;
                return Utf8::Cut;
            }
            const unsigned char b = p[i + k];
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return Utf8::Bad;
        }
        if (c == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE) // U+FFFE, U+FFFF
            return Utf8::Bad;
        i += extra + 1;
    }
    *length = n;
    return Utf8::Whole;
}

// Whole UTF-8 that XML allows; plain ASCII is told at once.
bool wholeUtf8(std::string_view s)
{
    bool ascii = true;
    for (const char c : s)
        ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80;
    // A control or non-ASCII byte means the full check, in which text ending inside a character
    // counts as not whole.
    std::size_t whole = 0;
    return ascii || checkUtf8(s, &whole) == Utf8::Whole;
}

void appendUtf8(std::string *out, char32_t c)
{
    // Encodes one code point, e.g. U+4E2D as E4 B8 AD. Callers pass only what referencedCharacter
    // accepted, so c is never above U+10FFFF.
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// The character an entity or character reference (without '&' and ';')
// stands for; 0 when it is none XML allows here.
char32_t referencedCharacter(std::string_view ref)
{
    // Only the five predefined entities are known; any other name gives 0 and fails the decode.
    if (ref == "lt")
        return '<';
    if (ref == "gt")
        return '>';
    if (ref == "amp")
        return '&';
    if (ref == "quot")
        return '"';
    if (ref == "apos")
        return '\'';
    if (ref.size() < 2 || ref[0] != '#')
        return 0;
    // Only a lowercase x marks hexadecimal, so "#X41" fails while "#x41" and "#65" both give 'A'.
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    // At most eight digits keeps c within 32 bits before isXmlChar rejects anything past U+10FFFF;
    // a reference to 0 gives 0 as well.
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t c = 0;
    for (const char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        if (v < 0)
            return 0;
        c = c * (hex ? 16 : 10) + char32_t(v);
    }
    return isXmlChar(c) ? c : 0;
}

// The longest reference ("&#x10FFFF;" and "&#1114111;").
constexpr std::size_t kLongestReference = 10;

} // namespace

void XmlPullScanner::feed(QByteArrayView bytes)
{
    // Consumed bytes are dropped before appending, so the buffer holds only unread input; erasing
    // and appending can move the bytes, so views handed out earlier are no longer usable.
    if (m_pos > 0) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes.data(), std::size_t(bytes.size()));
}

std::string_view XmlPullScanner::attribute(std::string_view name) const
{
    // Compares the name as written, prefix included; an absent attribute and an empty value both
    // give an empty view.
    for (const Attribute &a : m_attributes)
        if (a.name == name)
            return a.value;
    return {};
}

bool XmlPullScanner::decodeInto(std::string_view raw, std::string *out)
{
    out->clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            // A '&' needs its ';' within kLongestReference bytes, so a stray '&' fails here
            // instead of taking in a far ';'.
            const std::size_t end = raw.find(';', i + 1);
            if (end == std::string_view::npos || end - i > kLongestReference)
                return false;
            const char32_t ch = referencedCharacter(raw.substr(i + 1, end - i - 1));
            if (ch == 0)
                return false;
            appendUtf8(out, ch);
            i = end;
        } else if (c == '\r') {
            // Line ends read as one line feed.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                continue;
            // "a\r\nb" and "a\rb" both decode to "a\nb".
            out->push_back('\n');
        } else {
            out->push_back(c);
        }
    }
    return true;
}

XmlPullScanner::Token XmlPullScanner::next()
{
    // Error and End stick: every later call returns them again.
    if (m_state == Token::Error || m_state == Token::End)
        return m_state;
    // An empty-element tag such as "<c/>" was handed on as StartElement with its name still open;
    // this call gives its EndElement without reading input.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        return m_state = Token::EndElement;
    }
    if (!m_started) {
        // Up to three bytes are awaited to see how the document opens, unless input is final; a
        // leading UTF-8 byte order mark is skipped.
        if (m_buffer.size() - m_pos < 3 && !m_final)
            return m_state = Token::NeedMore;
        const std::string_view head = std::string_view(m_buffer).substr(m_pos, 3);
        if (head == "\xEF\xBB\xBF")
            m_pos += 3;
        else if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE"))
            return fail(); // UTF-16: no worksheet of ours
        m_started = true;
    }
    for (;;) {
        // At the end of the buffer, final input counts as End only when a root was seen and every
        // element is closed; otherwise it fails.
        if (m_pos >= m_buffer.size()) {
            if (!m_final)
                return m_state = Token::NeedMore;
            return m_rootSeen && m_open.empty() ? m_state = Token::End : fail();
        }
        // markup() and characters() return End for content they skipped, so the loop scans on.
        const Token token = m_buffer[m_pos] == '<' ? markup() : characters();
        // Whitespace outside the root, comments and instructions give none.
        if (token != Token::End)
            return m_state = token;
    }
}

// Text up to the next markup, or as much of it as has come whole; outside
// the root only whitespace. Token::End: nothing to hand on, scan on.
XmlPullScanner::Token XmlPullScanner::characters()
{
    const char *start = m_buffer.data() + m_pos;
    const std::size_t available = m_buffer.size() - m_pos;
    const std::size_t markup = std::string_view(start, available).find('<');
    const bool markupFollows = markup != std::string_view::npos;
    std::size_t length = markupFollows ? markup : available;
    // When no '<' has come yet, a trailing '&' with no ';' within kLongestReference bytes and a
    // trailing carriage return are kept back, since the next piece may finish "&amp;" or a "\r\n":
    // "ab&am" hands on only "ab".
    if (!markupFollows && !m_final) {
        // Keep back a reference or a line end that may go on in the next bytes.
        const std::string_view tail(start, length);
        const std::size_t amp = tail.rfind('&');
        if (amp != std::string_view::npos && tail.find(';', amp) == std::string_view::npos
            && length - amp <= kLongestReference)
            length = amp;
        if (length > 0 && start[length - 1] == '\r')
            --length;
    }
    std::size_t whole = 0;
    const Utf8 utf8 = checkUtf8(std::string_view(start, length), &whole);
    // A character cut at the end waits for more bytes unless markup follows or input is final,
    // where it can no longer be finished.
    if (utf8 == Utf8::Bad || (utf8 == Utf8::Cut && (markupFollows || m_final)))
        return fail();
    length = whole;
    // Nothing whole to hand on: only held-back bytes remain.
    if (length == 0)
        return m_final ? fail() : Token::NeedMore;
    const std::string_view raw(start, length);
    m_pos += length;
    // Outside the root only whitespace is allowed; it is consumed and skipped.
    if (m_open.empty()) {
        for (const char c : raw)
            if (!isSpace(c))
                return fail();
        return Token::End;
    }
    // Without references or carriage returns the text is viewed in place; otherwise a decoded copy
    // in m_decodedText is handed on. Long text may come as several Text tokens, one per piece that
    // has arrived.
    if (raw.find('&') == std::string_view::npos && raw.find('\r') == std::string_view::npos) {
        m_text = raw;
    } else {
        if (!decodeInto(raw, &m_decodedText))
            return fail();
        m_text = m_decodedText;
    }
    return Token::Text;
}

// Skips from `opening` to `closing` (a comment or an instruction); a CDATA
// section's content is handed on as text. Token::End: nothing to hand on.
XmlPullScanner::Token XmlPullScanner::skipUntil(std::string_view opening, std::string_view closing, bool isText)
{
    const std::string_view rest = std::string_view(m_buffer).substr(m_pos);
    // Searching after the opening keeps "<?>" from counting as closed by its own '?'.
    const std::size_t end = rest.find(closing, opening.size());
    if (end == std::string_view::npos) {
        // An unclosed section longer than kTokenLimit fails, so the buffer cannot grow without
        // bound.
        if (m_final || rest.size() > kTokenLimit)
            return fail();
        return Token::NeedMore;
    }
    const std::string_view content = rest.substr(opening.size(), end - opening.size());
    std::size_t whole = 0;
    if (checkUtf8(content, &whole) != Utf8::Whole)
        return fail();
    // The whole section is consumed before anything is handed on.
    m_pos += end + closing.size();
    if (!isText)
        return Token::End;
    // A CDATA section must be inside the root; its content goes on as written, with no decoding of
    // references or line ends, and an empty one is skipped.
    if (m_open.empty())
        return fail();
    m_text = content;
    return content.empty() ? Token::End : Token::Text;
}

XmlPullScanner::Token XmlPullScanner::markup()
{
    const std::string_view rest = std::string_view(m_buffer).substr(m_pos);
    const auto incomplete = [&] {
        if (m_final || rest.size() > kTokenLimit)
            return fail();
        return Token::NeedMore;
    };
    // Two bytes are needed to tell the kind of markup.
    if (rest.size() < 2)
        return incomplete();
    if (rest[1] == '?') {
        // Six bytes decide whether this is the declaration, "<?xml" and a space; other
        // instructions are skipped unread.
        if (rest.size() < 6 && !m_final)
            return incomplete();
        if (rest.size() >= 6 && rest.starts_with("<?xml") && isSpace(rest[5])) {
            // The declaration: only UTF-8 is read.
            const std::size_t end = rest.find("?>");
            if (end == std::string_view::npos)
                return incomplete();
            const std::string_view declaration = rest.substr(0, end);
            // The first "encoding" in the declaration is taken and its quoted value compared in
            // upper case, so "utf-8" and "UTF8" pass and any other name fails; a declaration
            // without encoding is accepted.
            const std::size_t at = declaration.find("encoding");
            if (at != std::string_view::npos) {
                const std::string_view value = declaration.substr(at + 8);
                const std::size_t quote = value.find_first_of("\"'");
                if (quote == std::string_view::npos)
                    return fail();
                const std::size_t close = value.find(value[quote], quote + 1);
                if (close == std::string_view::npos)
                    return fail();
                std::string name(value.substr(quote + 1, close - quote - 1));
                for (char &c : name)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
                if (name != "UTF-8" && name != "UTF8")
                    return fail();
            }
        }
        return skipUntil("<?", "?>", false);
    }
    if (rest[1] == '!') {
        // Nine bytes, the length of "<![CDATA[", decide between a comment, a CDATA section and
        // anything else.
        if (rest.size() < 9 && !m_final)
            return incomplete();
        if (rest.starts_with("<!--"))
            return skipUntil("<!--", "-->", false);
        if (rest.starts_with("<![CDATA["))
            return skipUntil("<![CDATA[", "]]>", true);
        return fail(); // a document type, or what is no XML
    }
    return startOrEnd();
}

XmlPullScanner::Token XmlPullScanner::startOrEnd()
{
    // Nothing is consumed until the whole tag has been read, so after NeedMore the tag is scanned
    // again from its '<'.
    const char *const begin = m_buffer.data() + m_pos;
    const char *const end = m_buffer.data() + m_buffer.size();
    const auto incomplete = [&] {
        if (m_final || std::size_t(end - begin) > kTokenLimit)
            return fail();
        return Token::NeedMore;
    };
    // markup() saw at least two bytes, so begin[1] exists.
    const bool closing = begin[1] == '/';
    const char *p = begin + (closing ? 2 : 1);
    const char *const nameStart = p;
    // "<>" and "</ " fail here: a name must start with a letter, '_', ':' or a byte from 0x80 up.
    if (p < end && !isNameStart(static_cast<unsigned char>(*p)))
        return fail();
    while (p < end && isNameChar(static_cast<unsigned char>(*p)))
        ++p;
    // A name that runs to the end of the buffer may go on in the next piece.
    if (p == end)
        return incomplete();
    const std::string_view qualified(nameStart, std::size_t(p - nameStart));
    if (!wholeUtf8(qualified))
        return fail();
    const std::size_t colon = qualified.rfind(':');
    // m_name is the part after the last colon, "x:row" giving "row", while end tags are matched on
    // the full name.
    m_name = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    if (closing) {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return incomplete();
        // Only whitespace may come before '>', and the tag must close the innermost open element,
        // so "<a><b></a>" fails.
        if (*p != '>' || m_open.empty() || m_open.back() != qualified)
            return fail();
        m_open.pop_back();
        m_pos = std::size_t(p + 1 - m_buffer.data());
        return Token::EndElement;
    }
    // Attributes of the previous start tag are dropped here, with their decoded values.
    m_attributes.clear();
    m_decoded.clear();
    bool empty = false;
    for (;;) {
        const char *const beforeSpace = p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return incomplete();
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 == end)
                return incomplete();
            if (p[1] != '>')
                return fail();
            p += 2;
            empty = true;
            break;
        }
        // Each attribute needs whitespace before it, so "<a b='1'c='2'>" fails.
        if (p == beforeSpace || !isNameStart(static_cast<unsigned char>(*p)))
            return fail();
        const char *const attributeStart = p;
        while (p < end && isNameChar(static_cast<unsigned char>(*p)))
            ++p;
        const std::string_view attributeName(attributeStart, std::size_t(p - attributeStart));
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return incomplete();
        if (*p != '=')
            return fail();
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return incomplete();
        if (*p != '"' && *p != '\'')
            return fail();
        const char quote = *p++;
        // The value runs to the next matching quote, so the other quote may appear inside.
        const void *close = std::memchr(p, quote, std::size_t(end - p));
        if (!close)
            return incomplete();
        const std::string_view raw(p, std::size_t(static_cast<const char *>(close) - p));
        p = static_cast<const char *>(close) + 1;
        bool plain = true; // nothing to decode
        for (const char c : raw) {
            if (c == '<')
                return fail();
            // Values with no '&' and no whitespace other than spaces are viewed in place without
            // decoding.
            plain = plain && c != '&' && c != '\t' && c != '\n' && c != '\r';
        }
        if (!wholeUtf8(raw) || !wholeUtf8(attributeName))
            return fail();
        // A repeated attribute name fails, compared as written.
        for (const Attribute &a : m_attributes)
            if (a.name == attributeName)
                return fail();
        // An index, not a view, is kept because pushing later values can move strings already in
        // m_decoded.
        int decoded = -1;
        if (!plain) {
            std::string value;
            if (!decodeInto(raw, &value))
                return fail();
            for (char &c : value) // whitespace in a value reads as spaces
                if (c == '\t' || c == '\n')
                    c = ' ';
            decoded = int(m_decoded.size());
            m_decoded.push_back(std::move(value));
        }
        m_attributes.push_back({attributeName, raw, decoded});
    }
    // The decoded values are all in place: point at them now.
    for (Attribute &a : m_attributes)
        if (a.decoded >= 0)
            a.value = m_decoded[std::size_t(a.decoded)];
    // The first top-level start tag is the root; another one after it fails.
    if (m_open.empty()) {
        if (m_rootSeen)
            return fail(); // a second root
        m_rootSeen = true;
    }
    // At most kDepthLimit elements may be open at once.
    if (m_open.size() >= kDepthLimit)
        return fail();
    m_open.emplace_back(qualified);
    // For "<c/>", next() hands on the EndElement on its following call.
    m_pendingEnd = empty;
    m_pos = std::size_t(p - m_buffer.data());
    return Token::StartElement;
}

} // namespace qoffice::detail
