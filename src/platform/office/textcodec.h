#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qoffice {

/// The encodings of the files the system reads and writes: UTF-8, and Big5
/// (the Traditional Chinese 8-bit code page many Taiwanese files still use).
enum class Encoding { Utf8, Big5 };

/// A place in decoded text (1-based line and character) where the bytes stood
/// for no character of the encoding.
struct DecodeIssue {
    int line = 0;
    int column = 0;
};

/// Decodes bytes. UTF-8 loses a leading byte-order mark. Big5 byte pairs
/// that are undefined, or that fall in the user-defined areas (which other
/// decoders turn into private-use characters), come out as U+FFFD and are
/// listed in `issues`.
QString decodeText(const QByteArray &bytes, Encoding encoding, QList<DecodeIssue> *issues = nullptr);

/// Decodes bytes and fails, with a message naming the first bad place, when
/// any of them cannot be decoded.
bool decodeTextStrict(const QByteArray &bytes, Encoding encoding, QString *text, QString *error);

/// Encodes text. Characters the encoding lacks become '?'; their count goes
/// to `unmappable` and the first of them to `firstUnmappable`.
QByteArray encodeText(const QString &text, Encoding encoding, int *unmappable = nullptr,
                      QString *firstUnmappable = nullptr);

/// The encoding of a text file of unknown origin: UTF-8 when it has a
/// byte-order mark or reads as UTF-8 without fault, Big5 otherwise.
Encoding detectEncoding(const QByteArray &bytes);

/// "UTF-8" or "Big5".
QString encodingName(Encoding encoding);

/// The message for text that could not be decoded at `issue`.
QString decodeIssueMessage(Encoding encoding, const DecodeIssue &issue);

} // namespace qoffice
