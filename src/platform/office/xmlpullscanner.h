#pragma once

// A pull scanner for the XML of a worksheet, fed its bytes as they inflate.
// It reads UTF-8 only and knows what a worksheet holds: elements with
// attributes, text with the five predefined entities and character
// references, CDATA sections, comments and processing instructions.
// Anything else (a document type, an unknown entity, bytes that are not
// UTF-8, tags that do not match, more than one root) fails the scan.

#include <QByteArrayView>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qoffice::detail {

class XmlPullScanner {
public:
    enum class Token {
        StartElement, ///< name() and attribute() tell it
        EndElement,   ///< name() tells it; an empty element gives both
        Text,         ///< text(): a piece of an element's text, decoded
        NeedMore,     ///< feed() the next bytes, or finish()
        End,          ///< the document is whole and nothing follows it
        Error,        ///< the document is not what a worksheet may be
    };

    /// A tag, comment or CDATA section longer than this fails the scan:
    /// it would be held whole.
    static constexpr std::size_t kTokenLimit = 4 << 20;
    /// Elements nested deeper than this fail the scan.
    static constexpr std::size_t kDepthLimit = 256;

    /// Appends the next bytes of the document.
    void feed(QByteArrayView bytes);
    /// No bytes follow: what is left must complete the document.
    void finish() { m_final = true; }
    Token next();

    /// The element's name without its namespace prefix.
    std::string_view name() const { return m_name; }
    /// The value of the current start element's attribute `name` (as
    /// written, prefix included), decoded; empty when it has none.
    std::string_view attribute(std::string_view name) const;
    std::string_view text() const { return m_text; }

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
        int decoded; ///< its index in m_decoded; -1: the value is as written
    };
    Token startOrEnd();
    Token markup();
    Token skipUntil(std::string_view opening, std::string_view closing, bool isText);
    Token characters();
    Token fail() { return m_state = Token::Error; }
    bool decodeInto(std::string_view raw, std::string *out);

    std::string m_buffer;
    std::size_t m_pos = 0;
    bool m_final = false;
    Token m_state = Token::NeedMore;
    bool m_pendingEnd = false; ///< an empty element's end comes next
    bool m_rootSeen = false;
    bool m_started = false; ///< past a byte order mark and the declaration
    std::vector<std::string> m_open;
    std::string_view m_name;
    std::string_view m_text;
    std::vector<Attribute> m_attributes;
    std::vector<std::string> m_decoded; ///< attribute values that held references
    std::string m_decodedText;
};

} // namespace qoffice::detail
