#pragma once

// What a message shows of a value read from outside (a file's field, a
// sheet's cell): the value itself when it is short, else its first
// characters and its length, so that a box about a value of millions of
// characters is laid out at once and fits the screen.
//
//   fail(QStringLiteral("第 %1 行的金額「%2」不是數字!").arg(line).arg(quelt::valueHead(field)));

#include <QString>
#include <QStringView>

namespace quelt {

/// The characters of a value a message shows at most.
constexpr qsizetype kValueHeadCharacters = 30;

/// The characters of `text`: a surrogate pair is one.
qsizetype characterCount(QStringView text);

/// `value` as a message quotes it: whole when it has at most
/// kValueHeadCharacters characters, else its first kValueHeadCharacters and
/// "…(共 52,428,800 字)". Line breaks, tabs and other control characters
/// show as blanks, so the quote stays on one line.
QString valueHead(QStringView value);

} // namespace quelt
