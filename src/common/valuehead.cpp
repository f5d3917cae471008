/*
 * Makes the short, one-line quote of a value that messages show, counting a surrogate pair as one
 * character.
 */
#include "common/valuehead.h"

#include <QLocale>

namespace quelt {

qsizetype characterCount(QStringView text)
{
    // Each low surrogate that follows a high one closes a pair. For example, "a😀b" is 4 code units
    // with one pair, which gives 3 characters.
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            ++pairs;
    return text.size() - pairs;
}

QString valueHead(QStringView value)
{
    // The head ends after kValueHeadCharacters characters, never inside a pair.
    qsizetype end = 0;
    // Steps two code units over a complete pair, and one otherwise.
    for (qsizetype shown = 0; end < value.size() && shown < kValueHeadCharacters; ++shown)
        end += value[end].isHighSurrogate() && end + 1 < value.size() && value[end + 1].isLowSurrogate() ? 2 : 1;
    QString head = value.first(end).toString();
    for (QChar &c : head)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    // If the loop reached the end, the whole value fits and no length is added.
    if (end == value.size())
        return head;
    return head
           + QStringLiteral("…(共 %1 字)")
                 .arg(QLocale(QLocale::Chinese, QLocale::Taiwan).toString(qlonglong(characterCount(value))));
}

} // namespace quelt
