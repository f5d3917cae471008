/*
 * Escapes LIKE wildcards and the escape character, and wraps the result in "%" so it matches the
 * text anywhere.
 */
#include "common/likepattern.h"

namespace quelt {

QString escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // "5%_!" becomes "5!%!_!!".
        if (c == QChar(LikeEscape) || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QChar(LikeEscape);
        escaped += c;
    }
    return escaped;
}

QString literalContainsPattern(const QString &text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

} // namespace quelt
