/*
 * Parses the report's expression language into ExprNode trees, evaluates them against a Resolver,
 * and formats numbers and values as text. Parser reads one token ahead, descends by precedence
 * from or down to primary values, and keeps only the first error. parseExpression wraps the
 * parser, and parseTemplate cuts bracketed expressions out of mixed text. evaluate walks a tree,
 * handing field references and aggregates to the Resolver and built-in functions to call; compare,
 * toNumber and truthOf decide how loosely typed values mix. formatNumber reads number patterns
 * into per-thread cached sections, and formatValue sends each value type to a date, number or
 * plain text form.
 */
#include "platform/report/expression.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace qrep {

namespace {

// One lexical unit. number is set only for Number tokens; text holds the unquoted content for
// String and Quoted, the word for Ident and the symbol for Op. End is both the default and the
// sign that the input is used up.
struct Token {
    enum Type { End, Number, String, Quoted, Ident, Op } type = End;
    QString text;
    double number = 0;
};

// Digits count as identifier characters, so Band1 reads as one word once it has started; a leading
// digit is taken as a number before this test is reached.
bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Recursive descent, from the loosest binding to the tightest: or, and, not, one comparison, + and
// -, then *, /, div and mod, then unary signs, then primaries. Each parse step returns whatever
// subtree it has built even after an error, and parse discards that tree at the end.
class Parser {
public:
    explicit Parser(const QString &text) : m_text(text) { advance(); }

    // Any token left after a full parse is an error; for example, the second = in a = b = c. On
    // any error the tree is dropped and nullptr returned, and the message is copied to error when
    // a pointer is given.
    std::unique_ptr<ExprNode> parse(QString *error)
    {
        auto node = parseOr();
        if (m_error.isEmpty() && m_tok.type != Token::End)
            m_error = QStringLiteral("多餘的內容: ") + m_tok.text;
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return nullptr;
        }
        return node;
    }

private:
    // Skips white space and reads the next token into m_tok. A number starts with a digit, or with
    // a dot followed by a digit, so .5 reads as 0.5 while a lone dot becomes an operator for
    // source.field.
    void advance()
    {
        const QString &s = m_text;
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        if (c.isDigit() || (c == u'.' && m_pos + 1 < s.size() && s[m_pos + 1].isDigit())) {
            int start = m_pos;
            while (m_pos < s.size() && (s[m_pos].isDigit() || s[m_pos] == u'.'))
                ++m_pos;
            m_tok.type = Token::Number;
            m_tok.text = s.mid(start, m_pos - start);
            m_tok.number = m_tok.text.toDouble();
            return;
        }
        // Single quotes give a String literal and double quotes give a Quoted field name; 'it''s'
        // yields it's.
        if (c == u'\'' || c == u'"') {
            // Quotes are doubled inside the text.
            QString v;
            ++m_pos;
            while (m_pos < s.size()) {
                if (s[m_pos] == c) {
                    if (m_pos + 1 < s.size() && s[m_pos + 1] == c) {
                        v += c;
                        m_pos += 2;
                        continue;
                    }
                    break;
                }
                v += s[m_pos++];
            }
            // Reaching the end without a closing quote records an error; the token is still
            // returned with the text read so far.
            if (m_pos >= s.size())
                m_error = QStringLiteral("引號未結束");
            ++m_pos;
            m_tok.type = c == u'\'' ? Token::String : Token::Quoted;
            m_tok.text = v;
            return;
        }
        if (identChar(c)) {
            int start = m_pos;
            while (m_pos < s.size() && identChar(s[m_pos]))
                ++m_pos;
            m_tok.type = Token::Ident;
            m_tok.text = s.mid(start, m_pos - start);
            return;
        }
        // Two-character operators are tried first, so <= is not split into < and =.
        static const char *const two[] = {"<>", "<=", ">=", "!="};
        for (const char *t : two)
            if (s.mid(m_pos, 2) == QLatin1String(t)) {
                m_tok.type = Token::Op;
                m_tok.text = QLatin1String(t);
                m_pos += 2;
                return;
            }
        // Any other character, including parentheses, brackets, commas and the dot, becomes a
        // one-character operator.
        m_tok.type = Token::Op;
        m_tok.text = QString(c);
        ++m_pos;
    }

    bool isOp(const char *op) const { return m_tok.type == Token::Op && m_tok.text == QLatin1String(op); }
    // Keywords such as and, or, not, div and mod arrive as Ident tokens and match without regard
    // to case, so AND and And both work.
    bool isWord(const char *w) const
    {
        return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // Consumes the expected closer. When it is absent, records a missing-token error unless an
    // earlier error stands, and leaves the current token in place.
    bool expect(const char *op)
    {
        if (!isOp(op)) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("缺少 ") + QLatin1String(op);
            return false;
        }
        advance();
        return true;
    }

    // Counts one level of nesting while it lives; past the limit the parse
    // stops with an error instead of descending further.
    class Nesting {
    public:
        explicit Nesting(Parser &p) : m_parser(p)
        {
            if (++m_parser.m_nesting > kMaxExpressionNesting && m_parser.m_error.isEmpty())
                m_parser.m_error = QStringLiteral("運算式的括號或函數層次過深 (超過 %1 層)").arg(kMaxExpressionNesting);
        }
        // The destructor undoes the count on every return path, so an early return after tooDeep
        // leaves m_nesting balanced.
        ~Nesting() { --m_parser.m_nesting; }
        bool tooDeep() const { return m_parser.m_nesting > kMaxExpressionNesting; }

    private:
        Parser &m_parser;
    };

    // Gives `n` its height from its arguments and refuses a tree too tall.
    void measure(ExprNode &n)
    {
        int below = 0;
        for (const auto &a : n.args)
            below = std::max(below, a ? a->height : 0);
        // The height is one more than the tallest argument: with two arguments of height 1 the
        // node gets 2. Chains like 1+1+1+... make the tree taller without deep parser recursion,
        // so this check bounds them. evaluate and walkExpression recurse once per level of this
        // height.
        n.height = below + 1;
        if (n.height > kMaxExpressionHeight && m_error.isEmpty())
            m_error = QStringLiteral("運算式過長或層次過深 (超過 %1 層)").arg(kMaxExpressionHeight);
    }

    std::unique_ptr<ExprNode> binary(const QString &op, std::unique_ptr<ExprNode> l, std::unique_ptr<ExprNode> r)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Binary;
        n->op = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        measure(*n);
        return n;
    }

    // Every full sub-expression comes through here: the whole text, each parenthesised group and
    // each function argument. That makes this the place where bracket and call nesting is counted.
    // When the limit is passed, it returns a bare node and the recorded error ends the parse.
    std::unique_ptr<ExprNode> parseOr()
    {
        const Nesting nesting(*this);
        if (nesting.tooDeep())
            return std::make_unique<ExprNode>();
        auto l = parseAnd();
        // Left-associative: a or b or c builds (a or b) or c. The loop stops as soon as an error
        // is recorded.
        while (m_error.isEmpty() && isWord("or")) {
            advance();
            l = binary(QStringLiteral("or"), std::move(l), parseAnd());
        }
        return l;
    }
    std::unique_ptr<ExprNode> parseAnd()
    {
        auto l = parseNot();
        while (m_error.isEmpty() && isWord("and")) {
            advance();
            l = binary(QStringLiteral("and"), std::move(l), parseNot());
        }
        return l;
    }
    std::unique_ptr<ExprNode> parseNot()
    {
        // not binds more loosely than comparisons, so not a = b means not (a = b). Repeated nots
        // recurse, and each one counts against the nesting limit.
        if (isWord("not")) {
            const Nesting nesting(*this);
            auto n = std::make_unique<ExprNode>();
            if (nesting.tooDeep())
                return n;
            advance();
            n->kind = ExprNode::Unary;
            n->op = QStringLiteral("not");
            n->args.push_back(parseNot());
            measure(*n);
            return n;
        }
        return parseCompare();
    }
    // Only one comparison is taken at each level. != is stored as <>, so evaluate checks a single
    // spelling.
    std::unique_ptr<ExprNode> parseCompare()
    {
        auto l = parseAdd();
        static const char *const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (const char *op : ops)
            if (isOp(op)) {
                advance();
                QString o = QLatin1String(op);
                if (o == QLatin1String("!="))
                    o = QStringLiteral("<>");
                return binary(o, std::move(l), parseAdd());
            }
        return l;
    }
    std::unique_ptr<ExprNode> parseAdd()
    {
        // + and - associate to the left: 10-3-2 becomes (10-3)-2, which is 5.
        auto l = parseMul();
        while (m_error.isEmpty() && (isOp("+") || isOp("-"))) {
            const QString op = m_tok.text;
            advance();
            l = binary(op, std::move(l), parseMul());
        }
        return l;
    }
    std::unique_ptr<ExprNode> parseMul()
    {
        auto l = parseUnary();
        // div and mod sit at the level of * and /. Their words are lowercased, so DIV and div give
        // the same op.
        while (m_error.isEmpty() && (isOp("*") || isOp("/") || isWord("div") || isWord("mod"))) {
            const QString op = m_tok.text.toLower();
            advance();
            l = binary(op, std::move(l), parseUnary());
        }
        return l;
    }
    std::unique_ptr<ExprNode> parseUnary()
    {
        // Leading signs recurse, so --5 is minus of minus of 5; each level counts against the
        // nesting limit.
        if (isOp("-") || isOp("+")) {
            const Nesting nesting(*this);
            auto n = std::make_unique<ExprNode>();
            if (nesting.tooDeep())
                return n;
            const QString op = m_tok.text;
            advance();
            n->kind = ExprNode::Unary;
            n->op = op;
            n->args.push_back(parseUnary());
            measure(*n);
            return n;
        }
        return parsePrimary();
    }
    std::unique_ptr<ExprNode> parsePrimary()
    {
        auto n = std::make_unique<ExprNode>();
        // Once an error is recorded, this returns an empty node without reading further, so no
        // later message replaces the first.
        if (!m_error.isEmpty())
            return n;
        switch (m_tok.type) {
        case Token::Number:
            n->value = m_tok.number;
            advance();
            return n;
        case Token::String:
            n->value = m_tok.text;
            advance();
            return n;
        case Token::Quoted:
            // "field" alone names a field, as in source."field"
            n->kind = ExprNode::Reference;
            n->name = m_tok.text;
            advance();
            return n;
        // A word is true or false (in any case), a function call when ( follows, or otherwise a
        // field reference, possibly qualified as source.field.
        case Token::Ident: {
            const QString word = m_tok.text;
            advance();
            if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                n->value = true;
                return n;
            }
            if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->value = false;
                return n;
            }
            if (isOp("(")) {
                advance();
                // Function names are upper-cased, so sum(, Sum( and SUM( all reach the same
                // function in call.
                const QString fn = word.toUpper();
                static const QStringList aggregates = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                                       QStringLiteral("AVG"), QStringLiteral("MIN"),
                                                       QStringLiteral("MAX")};
                n->kind = aggregates.contains(fn) ? ExprNode::Aggregate : ExprNode::Call;
                n->name = fn;
                if (!isOp(")")) {
                    n->args.push_back(parseOr());
                    while (m_error.isEmpty() && isOp(",")) {
                        advance();
                        n->args.push_back(parseOr());
                    }
                }
                expect(")");
                // For an aggregate, a second argument names the band. It is taken from a
                // reference's name or a literal's text, so SUM(amount, Footer1) and SUM(amount,
                // 'Footer1') both set band to Footer1. resize(1) then drops every argument after
                // the first.
                if (n->kind == ExprNode::Aggregate && n->args.size() > 1) {
                    const ExprNode &b = *n->args[1];
                    n->band = b.kind == ExprNode::Reference ? b.name : b.value.toString();
                    n->args.resize(1);
                }
                measure(*n);
                return n;
            }
            n->kind = ExprNode::Reference;
            n->name = word;
            // tbl.price or tbl."unit price" sets source to tbl and name to the field. A dot
            // followed by anything else is an error.
            if (isOp(".")) {
                advance();
                if (m_tok.type == Token::Quoted || m_tok.type == Token::Ident) {
                    n->source = word;
                    n->name = m_tok.text;
                    advance();
                } else {
                    m_error = QStringLiteral("欄位名稱不正確: ") + word;
                }
            }
            return n;
        }
        case Token::Op:
            // Parentheses and square brackets both group. The inner tree is returned as is, with
            // no node for the group, and the matching closer is required.
            if (isOp("(") || isOp("[")) {
                const bool bracket = isOp("[");
                advance();
                auto inner = parseOr();
                expect(bracket ? "]" : ")");
                return inner;
            }
            m_error = QStringLiteral("無法解讀: ") + m_tok.text;
            return n;
        case Token::End:
            m_error = QStringLiteral("運算式不完整");
            return n;
        }
        return n;
    }

    QString m_text;
    int m_pos = 0;
    Token m_tok;
    QString m_error;
    int m_nesting = 0;
};

double toNumber(const QVariant &v)
{
    // Invalid and null values count as 0. Text is trimmed and its commas are removed, so " 1,234.5
    // " gives 1234.5.
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.remove(u',');
        return s.toDouble();
    }
    return v.toDouble();
}

// Bool counts as numeric here, so true compares and adds as 1.
bool numericType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

QString toText(const QVariant &v)
{
    // Numbers print in plain form without a pattern, so 3.0 gives 3. Booleans and all other types
    // go through formatValue, which gives True or False for booleans.
    if (numericType(v) && v.typeId() != QMetaType::Bool)
        return formatNumber(QString(), v.toDouble());
    return formatValue(v);
}

// Returns a negative, zero or positive result. If both sides are numeric, or one is numeric and
// the other invalid, they compare as numbers, with the invalid side counting 0. If only one side
// is numeric, both texts are tried as numbers: 10 against '9' gives 1. Otherwise the texts compare
// as strings, case-sensitively.
int compare(const QVariant &a, const QVariant &b)
{
    const bool na = numericType(a) || (!a.isValid() && numericType(b));
    const bool nb = numericType(b) || (!b.isValid() && numericType(a));
    if (na && nb) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((na || nb)) {
        bool ok1 = false, ok2 = false;
        const double x = toText(a).toDouble(&ok1), y = toText(b).toDouble(&ok2);
        if (ok1 && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(toText(a), toText(b));
}

QVariant numberResult(double v)
{
    return v;
}

QString layoutDatePattern(QString f)
{
    // Date patterns of the layouts: mm is the month, nn the minutes.
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    // mm must be replaced before nn; the other order would turn the minutes just produced into
    // months. dd/mm/yyyy hh:nn becomes dd/MM/yyyy hh:mm.
    f.replace(QLatin1String("nn"), QLatin1String("mm"));
    return f;
}

QVariant call(const ExprNode &n, Resolver &r)
{
    // An argument is evaluated only when arg(i) asks for it, and a missing one reads as an invalid
    // value. IIF therefore evaluates its condition and only the branch it returns. Unknown
    // function names give an invalid value.
    auto arg = [&](size_t i) { return i < n.args.size() ? evaluate(*n.args[i], r) : QVariant(); };
    const QString &f = n.name;
    if (f == QLatin1String("IIF"))
        return truthOf(arg(0)) ? arg(1) : arg(2);
    // FORMATFLOAT and FORMATDATETIME both take the pattern first and the value second.
    if (f == QLatin1String("FORMATFLOAT"))
        return formatNumber(arg(0).toString(), toNumber(arg(1)));
    if (f == QLatin1String("FORMATDATETIME"))
        return formatValue(arg(1), arg(0).toString());
    if (f == QLatin1String("COPY")) {
        const QString s = toText(arg(0));
        // Positions are 1-based, and start is raised to at least 1. Without a length the rest of
        // the text is taken, and a negative length gives empty text. COPY('abcdef', 2, 3) gives
        // bcd.
        const int start = std::max(1, int(toNumber(arg(1))));
        const int len = n.args.size() > 2 ? int(toNumber(arg(2))) : int(s.size());
        return s.mid(start - 1, std::max(0, len));
    }
    if (f == QLatin1String("LENGTH"))
        return double(toText(arg(0)).size());
    // Gives the 1-based position of the first argument inside the second, or 0 when it is absent:
    // POS('c', 'abc') is 3.
    if (f == QLatin1String("POS"))
        return double(toText(arg(1)).indexOf(toText(arg(0))) + 1);
    if (f == QLatin1String("TRIM"))
        return toText(arg(0)).trimmed();
    if (f == QLatin1String("UPPERCASE"))
        return toText(arg(0)).toUpper();
    if (f == QLatin1String("LOWERCASE"))
        return toText(arg(0)).toLower();
    if (f == QLatin1String("INTTOSTR") || f == QLatin1String("FLOATTOSTR") || f == QLatin1String("STR"))
        return formatNumber(QString(), toNumber(arg(0)));
    if (f == QLatin1String("STRTOFLOAT") || f == QLatin1String("STRTOINT") || f == QLatin1String("VAL"))
        return toNumber(arg(0));
    // Rounds halves away from zero at the given number of decimals, 0 by default. ROUND(1.25, 1)
    // scales to 12.5, rounds to 13 and gives 1.3. Negative decimals round to tens or hundreds:
    // ROUND(1234, -2) gives 1200.
    if (f == QLatin1String("ROUND")) {
        const double d = n.args.size() > 1 ? toNumber(arg(1)) : 0;
        const double p = std::pow(10.0, d);
        return std::round(toNumber(arg(0)) * p) / p;
    }
    // Truncates toward zero, so -2.7 gives -2.
    if (f == QLatin1String("TRUNC") || f == QLatin1String("INT"))
        return std::trunc(toNumber(arg(0)));
    if (f == QLatin1String("ABS"))
        return std::abs(toNumber(arg(0)));
    if (f == QLatin1String("TWDATE") || f == QLatin1String("YEAR") || f == QLatin1String("MONTH")
        || f == QLatin1String("DAY")) {
        // Dates are stored as text "yyyy/mm/dd"; printed ones carry the Taiwanese year.
        const QVariant v = arg(0);
        // Accepts a date, a date-time, or text whose first ten characters read as yyyy/MM/dd.
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
                  : v.typeId() == QMetaType::QDateTime
                      ? v.toDateTime().date()
                      : QDate::fromString(toText(v).trimmed().left(10), QStringLiteral("yyyy/MM/dd"));
        // An unreadable date gives the text back unchanged for TWDATE and 0 for the other three
        // functions.
        if (!d.isValid())
            return f == QLatin1String("TWDATE") ? QVariant(toText(v)) : QVariant(0.0);
        if (f == QLatin1String("YEAR"))
            return double(d.year());
        if (f == QLatin1String("MONTH"))
            return double(d.month());
        if (f == QLatin1String("DAY"))
            return double(d.day());
        // 2024/03/05 gives 113/03/05, with month and day padded to two digits.
        return QStringLiteral("%1/%2/%3")
            .arg(d.year() - 1911)
            .arg(d.month(), 2, 10, QChar(u'0'))
            .arg(d.day(), 2, 10, QChar(u'0'));
    }
    // DATE, TIME and NOW read the clock again on each evaluation.
    if (f == QLatin1String("DATE"))
        return QDate::currentDate();
    if (f == QLatin1String("TIME"))
        return QTime::currentTime();
    if (f == QLatin1String("NOW"))
        return QDateTime::currentDateTime();
    return QVariant();
}

} // namespace

std::unique_ptr<ExprNode> parseExpression(const QString &text, QString *error)
{
    Parser p(text);
    return p.parse(error);
}

bool isNumeric(const QVariant &value)
{
    return numericType(value);
}

// Invalid and null values are false, and numbers are true when non-zero. Text is false only when
// it is empty, 0, or false in any case, so 'no' is true.
bool truthOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (numericType(v))
        return v.toDouble() != 0;
    const QString s = v.toString();
    return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QVariant evaluate(const ExprNode &n, Resolver &r)
{
    // Literals return their stored value. References and aggregates are answered by the resolver
    // each time the tree is evaluated.
    switch (n.kind) {
    case ExprNode::Literal:
        return n.value;
    case ExprNode::Reference:
        return r.reference(n);
    case ExprNode::Aggregate:
        return r.aggregate(n);
    case ExprNode::Call:
        return call(n, r);
    case ExprNode::Unary: {
        const QVariant v = evaluate(*n.args[0], r);
        if (n.op == QLatin1String("not"))
            return !truthOf(v);
        if (n.op == QLatin1String("-"))
            return numberResult(-toNumber(v));
        return numberResult(toNumber(v));
    }
    case ExprNode::Binary: {
        const QString &op = n.op;
        // and and or stop early, as C++ && and || do, so the right side is not evaluated once the
        // left decides.
        if (op == QLatin1String("and"))
            return truthOf(evaluate(*n.args[0], r)) && truthOf(evaluate(*n.args[1], r));
        if (op == QLatin1String("or"))
            return truthOf(evaluate(*n.args[0], r)) || truthOf(evaluate(*n.args[1], r));
        const QVariant a = evaluate(*n.args[0], r);
        const QVariant b = evaluate(*n.args[1], r);
        // + joins text when either side is a string or a date: 'No. ' + 5 gives No. 5, and '1' + 2
        // gives 12, while 1 + 2 gives 3.
        if (op == QLatin1String("+")) {
            const bool textA = a.typeId() == QMetaType::QString || a.typeId() == QMetaType::QDate;
            const bool textB = b.typeId() == QMetaType::QString || b.typeId() == QMetaType::QDate;
            if (textA || textB)
                return QString(toText(a) + toText(b));
            return numberResult(toNumber(a) + toNumber(b));
        }
        if (op == QLatin1String("-"))
            return numberResult(toNumber(a) - toNumber(b));
        if (op == QLatin1String("*"))
            return numberResult(toNumber(a) * toNumber(b));
        // Dividing by zero gives 0.
        if (op == QLatin1String("/")) {
            const double d = toNumber(b);
            return d == 0 ? QVariant(0.0) : numberResult(toNumber(a) / d);
        }
        // div and mod cut both sides to whole numbers first, and a zero divisor gives 0. Integer
        // division truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1.
        if (op == QLatin1String("div")) {
            const qint64 d = qint64(toNumber(b));
            if (d == 0)
                return QVariant(0.0);
            const qint64 quotient = qint64(toNumber(a)) / d; // whole division, as "div" means
            return QVariant(double(quotient));
        }
        if (op == QLatin1String("mod")) {
            const qint64 d = qint64(toNumber(b));
            return d == 0 ? QVariant(0.0) : QVariant(double(qint64(toNumber(a)) % d));
        }
        // Every remaining operator is a comparison and uses the loose ordering of compare; an
        // operator not listed here gives an invalid value.
        const int c = compare(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        if (op == QLatin1String(">="))
            return c >= 0;
        return QVariant();
    }
    }
    return QVariant();
}

// Visits each node before its arguments, depth first, and skips null arguments.
void walkExpression(const ExprNode &node, const std::function<void(const ExprNode &)> &visit)
{
    visit(node);
    for (const auto &a : node.args)
        if (a)
            walkExpression(*a, visit);
}

// Splits text into literal parts and bracketed expressions: Total: [SUM(amount)] pcs gives the
// literal Total:, the parsed SUM(amount) and the literal pcs. A ] outside any bracket stays
// literal, and consecutive literal characters merge into one part.
bool parseTemplate(const QString &text, TextTemplate *out, QString *error)
{
    out->parts.clear();
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != u'[') {
            literal += text[i++];
            continue;
        }
        // Find the matching bracket, skipping quoted texts and nested brackets.
        int depth = 0;
        int j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u'[')
                ++depth;
            else if (c == u']' && --depth == 0)
                break;
        }
        // An unmatched [ fails, and the message holds the whole text. Parts pushed before the
        // failing bracket stay in out.
        if (j >= text.size()) {
            if (error)
                *error = QStringLiteral("中括號未結束: ") + text;
            return false;
        }
        // Quote characters are kept, so the expression parser still sees its own string and field
        // quotes.
        const QString inner = text.mid(i + 1, j - i - 1);
        QString why;
        auto expr = parseExpression(inner, &why);
        if (!expr) {
            if (error)
                *error = why + QStringLiteral(" [") + inner + QStringLiteral("]");
            return false;
        }
        // The pending literal is pushed before the expression, so the parts keep their
        // left-to-right order.
        if (!literal.isEmpty())
            out->parts.push_back({literal, nullptr});
        literal.clear();
        out->parts.push_back({QString(), std::move(expr)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        out->parts.push_back({literal, nullptr});
    return true;
}

namespace {

// Quoted parts of a pattern are shown without their quotes.
QString literalText(const QString &s)
{
    QString out;
    QChar quote;
    // A quote stays open until the same character appears again, so 'a"b' keeps the double quote.
    // Text after an unclosed quote is kept, without the quote mark.
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        out += c;
    }
    return out;
}

// One section of a number pattern, read once.
struct PatternSection {
    // empty is true only for a section with no characters; empty negative or zero sections are
    // passed over by formatNumber.
    bool empty = true;
    // decimals counts the digit places after the point, and minDecimals is the position of the
    // last 0 among them, so .0# gives 2 and 1. minInt counts the 0 places before the point.
    int decimals = 0, minDecimals = 0, minInt = 0;
    bool thousands = false;
    bool hasDigits = false;
    QString prefix, suffix; // literal texts around the digits
    QString literal;        // the whole section as text (no digit places)
};

PatternSection parseSection(const QString &section)
{
    // Reading #,##0.00 gives thousands on, minInt 1, decimals 2 and minDecimals 2. first and last
    // mark the span of digit places, and whatever lies outside it, with quotes removed, forms
    // prefix and suffix. Quoted characters are never digit places.
    PatternSection out;
    out.empty = section.isEmpty();
    bool seenPoint = false;
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
            if (c == u'.') {
                // A second point is not a decimal marker, but it still extends the digit span.
                if (seenPoint)
                    continue;
                seenPoint = true;
            } else if (c == u',') {
                // A comma turns on thousands only before the point; after the point it merely
                // extends the digit span.
                if (!seenPoint)
                    out.thousands = true;
            } else if (seenPoint) {
                ++out.decimals;
                if (c == u'0')
                    out.minDecimals = out.decimals;
            } else if (c == u'0') {
                ++out.minInt;
            }
        }
    }
    out.hasDigits = first >= 0;
    out.literal = literalText(section);
    if (out.hasDigits) {
        out.prefix = literalText(section.left(first));
        out.suffix = literalText(section.mid(last + 1));
    }
    return out;
}

// Sections: positive;negative;zero
QList<PatternSection> parsePattern(const QString &pattern)
{
    QList<PatternSection> sections;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        // A ; inside quotes does not split the pattern, and the quotes stay in each section for
        // parseSection to honour. A pattern without ; yields one section.
        if (c == u';') {
            sections.append(parseSection(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections.append(parseSection(cur));
    return sections;
}

// A report formats every cell of a column through the same pattern: each is
// read once.
const QList<PatternSection> &patternSections(const QString &pattern)
{
    // Each thread keeps its own cache. Once it holds 256 patterns it is emptied at once and filled
    // again.
    thread_local QHash<QString, QList<PatternSection>> known;
    auto found = known.constFind(pattern);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= 256)
        known.clear();
    return *known.insert(pattern, parsePattern(pattern));
}

} // namespace

QString formatNumber(const QString &pattern, double value)
{
    // Non-finite values give empty text. Without a pattern, whole numbers below 1e15 in size print
    // as integers and other values with up to 15 significant digits, so 0.1 gives 0.1.
    if (!std::isfinite(value))
        return QString();
    if (pattern.isEmpty()) {
        if (value == std::trunc(value) && std::abs(value) < 1e15)
            return QString::number(qint64(value));
        return QString::number(value, 'g', 15);
    }
    const QList<PatternSection> &sections = patternSections(pattern);
    const PatternSection *section = &sections[0];
    bool addMinus = value < 0;
    // A negative value uses the second section, with no minus sign added, when that section is not
    // empty: under #,##0;(#,##0) the value -5 prints (5). Otherwise the first section is used with
    // a minus in front.
    if (value < 0 && sections.size() > 1 && !sections[1].empty) {
        section = &sections[1];
        addMinus = false;
    }
    // Decimals of the chosen section decide the rounding.
    double a = std::abs(value);
    // Halves away from zero: nudge by a few units in the last place first.
    a += a * 4e-16;
    // Rounding happens once, here. Tracing #,##0.00 with 1234.5: digits is 1234.50, the fraction
    // keeps both places because minDecimals is 2, commas give 1,234, and the result is 1,234.50.
    const QString digits = QString::number(a, 'f', section->decimals);
    const bool shownZero = digits.toDouble() == 0;
    // A negative value that rounds to zero, such as -0.004 under 0.00, loses its minus. Any value
    // shown as zero takes the third section's literal when there is one.
    if (value != 0 && shownZero)
        addMinus = false;
    if (shownZero && sections.size() > 2 && !sections[2].empty)
        return sections[2].literal;
    // A section with no digit places prints only its literal text.
    if (!section->hasDigits)
        return section->literal;
    QString intPart = digits.section(u'.', 0, 0);
    QString fracPart = digits.section(u'.', 1, 1);
    // Trailing zeros beyond minDecimals are dropped: 0.## with 2.5 gives digits 2.50 and prints
    // 2.5.
    while (fracPart.size() > section->minDecimals && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // A zero integer part is hidden when the section has no 0 before the point, so #.## with 0.5
    // gives .5.
    if (intPart == QLatin1String("0") && section->minInt == 0)
        intPart.clear();
    while (intPart.size() < section->minInt)
        intPart.prepend(u'0');
    // Commas go in every three digits from the right: 1234567 becomes 1,234,567.
    if (section->thousands)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    QString number = intPart;
    if (!fracPart.isEmpty())
        number += u'.' + fracPart;
    // When both parts end up empty, as with #.## and 0, a single 0 is printed.
    if (number.isEmpty())
        number = QStringLiteral("0");
    return (addMinus ? QStringLiteral("-") : QString()) + section->prefix + number + section->suffix;
}

QString formatValue(const QVariant &v, const QString &format)
{
    // Null and invalid values give empty text. Dates and times use their layout pattern through
    // layoutDatePattern, or a fixed default when none is given. Numbers go to formatNumber, so an
    // empty format gives their plain form.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy/MM/dd") : layoutDatePattern(format));
    case QMetaType::QTime:
        return v.toTime().toString(format.isEmpty() ? QStringLiteral("HH:mm:ss") : layoutDatePattern(format));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(format.isEmpty() ? QStringLiteral("yyyy/MM/dd HH:mm:ss")
                                                        : layoutDatePattern(format));
    default:
        break;
    }
    if (numericType(v))
        return formatNumber(format, v.toDouble());
    if (!format.isEmpty() && v.typeId() == QMetaType::QString) {
        // A number stored as text still takes the number pattern.
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // '12' under 0.00 gives 12.00; text that does not read as a number is returned as is.
        if (ok)
            return formatNumber(format, d);
    }
    return v.toString();
}

} // namespace qrep
