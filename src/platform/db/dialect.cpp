/*
 * Adapts SQL text to the engine in use and builds bind values for key lists. adaptSql splits the
 * text into tokens (words, numbers, quoted runs, blanks and comments, single punctuation marks),
 * edits a few forms in place, namely isnull( to coalesce(, LIKE to ILIKE with ESCAPE '' on
 * PostgreSQL, and SELECT TOP n to a closing limit n, then joins the tokens back, each token's
 * before text first. Input that needs no change is returned as given. serverArrayLiteral writes a
 * PostgreSQL array literal, which keysIn and keyRows use there to pass a whole key list as one
 * bind; other engines get one placeholder per key.
 */
#include "platform/db/dialect.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <vector>

namespace qdb {

namespace {

enum class Tok { Word, Number, Quoted, Space, Punct };

struct Token {
    Tok type;
    QString text;
    QString before; // text inserted in front of this token
};

// $, # and @ count as word characters, so names like @p or #tmp stay one word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
           || c == QLatin1Char('@');
}

std::vector<Token> tokenize(const QString &sql)
{
    // Joining the text of all tokens gives back the input exactly; adaptSql edits only token text
    // and before.
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const int start = i;
        // '[' runs to the next ']' with no doubling; single and double quotes treat a doubled
        // quote as part of the text, and an unclosed run goes to the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    // a doubled quote stays inside the text
                    if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.push_back({Tok::Quoted, sql.mid(start, i - start), {}});
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            tokens.push_back({Tok::Space, sql.mid(start, i - start), {}});
        } else if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            tokens.push_back({Tok::Space, sql.mid(start, i - start), {}});
        } else if (c.isDigit()) {
            // Digits and dots form one number, so 1.5 stays whole.
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            tokens.push_back({Tok::Number, sql.mid(start, i - start), {}});
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            tokens.push_back({Tok::Word, sql.mid(start, i - start), {}});
        } else {
            // Any other character, '?' and ':' among them, is a token of its own.
            ++i;
            tokens.push_back({Tok::Punct, QString(c), {}});
        }
    }
    return tokens;
}

bool isWord(const Token &t, const char *word)
{
    return t.type == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token &t, char c)
{
    return t.type == Tok::Punct && t.text.at(0) == QLatin1Char(c);
}

// Index of the next token that is not blank, or tokens.size().
size_t nextSolid(const std::vector<Token> &tokens, size_t i)
{
    while (i < tokens.size() && tokens[i].type == Tok::Space)
        ++i;
    return i;
}

// End (exclusive) of a simple operand starting at i: a quoted text, a
// placeholder, a number or a possibly qualified name; 0 when not simple.
size_t simpleOperandEnd(const std::vector<Token> &tokens, size_t i)
{
    if (i >= tokens.size())
        return 0;
    const Token &t = tokens[i];
    // Only single-quoted text is a simple operand; a double-quoted or bracketed name is not.
    if (t.type == Tok::Quoted && t.text.startsWith(QLatin1Char('\'')))
        return i + 1;
    if (t.type == Tok::Number || isPunct(t, '?'))
        return i + 1;
    // A named placeholder such as :name spans two tokens.
    if (isPunct(t, ':') && i + 1 < tokens.size() && tokens[i + 1].type == Tok::Word)
        return i + 2;
    if (t.type == Tok::Word) {
        size_t j = i + 1;
        // A qualified name like a.b.c is taken whole.
        while (j + 1 < tokens.size() && isPunct(tokens[j], '.') && tokens[j + 1].type == Tok::Word)
            j += 2;
        if (j < tokens.size() && isPunct(tokens[j], '('))
            return 0; // a function call
        return j;
    }
    return 0;
}

} // namespace

QString adaptSql(Engine engine, const QString &sql)
{
    std::vector<Token> tokens = tokenize(sql);
    const size_t n = tokens.size();
    bool changed = false;

    for (size_t i = 0; i < n; ++i) {
        Token &t = tokens[i];
        if (t.type != Tok::Word)
            continue;

        // Renamed only when a bracket follows, past any blanks, so a column called isnull stays.
        if (isWord(t, "isnull")) {
            const size_t j = nextSolid(tokens, i + 1);
            if (j < n && isPunct(tokens[j], '(')) {
                t.text = QStringLiteral("coalesce");
                changed = true;
            }
            continue;
        }

        if (engine == Engine::PostgreSQL && isWord(t, "like")) {
            t.text = QStringLiteral("ILIKE");
            // PostgreSQL takes '\' as LIKE's escape by default; SQLite has
            // none. Switch it off so a backslash matches itself on both.
            const size_t start = nextSolid(tokens, i + 1);
            const size_t end = simpleOperandEnd(tokens, start);
            if (end > 0) {
                const size_t after = nextSolid(tokens, end);
                // ESCAPE '' is added only when the operand ends the comparison; an explicit
                // ESCAPE, concatenation, arithmetic or a bracket after it leaves the operand as
                // is, still ILIKE. So "name like ? and x" becomes "name ILIKE ? ESCAPE '' and x".
                const bool more =
                    after < n
                    && (isWord(tokens[after], "escape") || isPunct(tokens[after], '|') || isPunct(tokens[after], '+')
                        || isPunct(tokens[after], '-') || isPunct(tokens[after], '*') || isPunct(tokens[after], '/')
                        || isPunct(tokens[after], '('));
                if (!more)
                    tokens[end - 1].text += QStringLiteral(" ESCAPE ''");
            }
            changed = true;
            continue;
        }

        if (isWord(t, "select")) {
            size_t j = nextSolid(tokens, i + 1);
            // TOP may follow DISTINCT or ALL.
            if (j < n && (isWord(tokens[j], "distinct") || isWord(tokens[j], "all")))
                j = nextSolid(tokens, j + 1);
            if (j >= n || !isWord(tokens[j], "top"))
                continue;
            const size_t topAt = j;
            size_t k = nextSolid(tokens, j + 1);
            QString count;
            size_t last = k;
            // Only "top 10" and "top (10)" are rewritten; any other count leaves the select alone.
            if (k < n && tokens[k].type == Tok::Number) {
                count = tokens[k].text;
            } else if (k < n && isPunct(tokens[k], '(')) {
                const size_t m = nextSolid(tokens, k + 1);
                const size_t c = nextSolid(tokens, m + 1);
                if (m < n && tokens[m].type == Tok::Number && c < n && isPunct(tokens[c], ')')) {
                    count = tokens[m].text;
                    last = c;
                }
            }
            if (count.isEmpty())
                continue;
            // drop "top N" and the blank after it
            for (size_t r = topAt; r <= last; ++r)
                tokens[r].text.clear();
            if (last + 1 < n && tokens[last + 1].type == Tok::Space)
                tokens[last + 1].text.clear();
            // the limit closes this select: at the bracket that ends its
            // sub-query, at ';' or at the end
            int depth = 0;
            size_t end = last + 1;
            for (; end < n; ++end) {
                if (isPunct(tokens[end], '('))
                    ++depth;
                else if (isPunct(tokens[end], ')')) {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (depth == 0 && isPunct(tokens[end], ';'))
                    break;
            }
            // keep trailing blanks after the limit
            size_t at = end;
            while (at > last + 1 && tokens[at - 1].type == Tok::Space)
                --at;
            const QString limit = QStringLiteral(" limit ") + count;
            // The limit goes in front of the closing token, or on a new empty token when the
            // select runs to the end.
            if (at < n)
                tokens[at].before += limit;
            else
                tokens.push_back({Tok::Space, QString(), limit});
            changed = true;
        }
    }
    // Unchanged input comes back as the same string, with no rebuild.
    if (!changed)
        return sql;
    QString out;
    out.reserve(sql.size() + 32);
    for (const Token &t : tokens) {
        out += t.before;
        out += t.text;
    }
    return out;
}

QString serverArrayLiteral(const QVariantList &values)
{
    // Each non-null element is double-quoted with backslash and double quote escaped, and a null
    // is a bare NULL, so 7, null and say "x" give {"7",NULL,"say \"x\""}.
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            out += QStringLiteral("NULL");
            continue;
        }
        QString text;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Uses the shortest text that reads back as the same double.
            text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case QMetaType::Bool:
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case QMetaType::QDate:
            text = v.toDate().toString(Qt::ISODate);
            break;
        case QMetaType::QDateTime:
            text = v.toDateTime().toString(Qt::ISODateWithMs);
            break;
        default:
            text = v.toString();
        }
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        out += QLatin1Char('"') + text + QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

KeyList keysIn(Engine engine, const QString &expression, const QStringList &keys)
{
    // On PostgreSQL the whole list is one text-array bind whatever its size, and the keys are
    // compared as text.
    if (engine == Engine::PostgreSQL)
        return {expression + QStringLiteral(" in (select unnest(cast(? as text[])))"),
                {serverArrayLiteral(QVariantList(keys.begin(), keys.end()))}};
    // Elsewhere there is one placeholder per key: three keys give "expr in (?, ?, ?)".
    return {expression + QStringLiteral(" in (?") + QStringLiteral(", ?").repeated(keys.size() - 1) + QLatin1Char(')'),
            QVariantList(keys.begin(), keys.end())};
}

KeyList keyRows(Engine engine, const QStringList &keys)
{
    // Yields one row per key; on PostgreSQL the list is a single text-array bind.
    if (engine == Engine::PostgreSQL)
        return {QStringLiteral("select unnest(cast(? as text[]))"),
                {serverArrayLiteral(QVariantList(keys.begin(), keys.end()))}};
    // Elsewhere a VALUES list with one row per key: three keys give "values (?), (?), (?)".
    return {QStringLiteral("values (?)") + QStringLiteral(", (?)").repeated(keys.size() - 1),
            QVariantList(keys.begin(), keys.end())};
}

} // namespace qdb
