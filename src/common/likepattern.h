#pragma once

// Keyword searches with LIKE that take the keyword literally: "%", "_" and
// the escape character itself match only themselves. Use the pattern with
// the escape clause, the value bound:
//
//   sql += " and stock_name like ? escape '!'";
//   values << quelt::literalContainsPattern(keyword);
//
// The data layer makes LIKE blind to case on both engines.

#include <QString>

namespace quelt {

/// The escape character of the patterns below.
inline constexpr char16_t LikeEscape = u'!';

/// `text` with "%", "_" and "!" escaped by "!".
QString escapeLike(const QString &text);
/// "%" + escaped text + "%": the text anywhere.
QString literalContainsPattern(const QString &text);

} // namespace quelt
