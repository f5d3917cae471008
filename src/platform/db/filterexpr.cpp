/*
 * Parses a filter text into a tree of Node values and evaluates that tree against rows. A Lexer
 * cuts the text into tokens, and a recursive-descent Parser builds Or, And and Not nodes over
 * predicate leaves: OR binds loosest, then AND, then NOT. Parsing keeps only the first error, and
 * any error discards the whole tree. bind() must run after parse() and before evaluate(), because
 * it stores each field operand's index and numeric flag, and evaluation reads both; fieldNames()
 * reads only the tree and can be called at any time.
 */
#include "platform/db/filterexpr.h"

#include "platform/db/values.h"

namespace qdb {

// One tree node. Or and And hold exactly two children and Not holds one; leaf kinds hold no
// children, only operands, with the left one first and, for In, each listed item after it.
struct FilterExpr::Node {
    enum Kind { Or, And, Not, Compare, Like, IsNull, In } kind = Compare;
    // Only Compare reads this; the lexer already turns '!=' into '<>', so no other spelling
    // arrives.
    QString op; // = <> < > <= >=
    std::vector<std::unique_ptr<Node>> children;
    // operands of Compare/Like/IsNull/In: a field or a literal
    struct Operand {
        QString field; // empty for a literal
        // Filled in by bind() from the resolver; a literal keeps -1 and is never looked up.
        int index = -1;
        // True for a number literal, or for a field the resolver reports as numeric; either side
        // being numeric makes a comparison numeric.
        bool numeric = false;
        QVariant literal;
        // Computed once at parse, so a LIKE against a literal pattern does not fold the pattern
        // again for every row.
        QString folded; // case-folded literal text (LIKE)
    };
    std::vector<Operand> operands; // left first
    // Covers only the infix negations; a prefix NOT becomes its own Not node instead.
    bool negate = false;           // NOT LIKE, IS NOT NULL, NOT IN
};

namespace {

using Node = FilterExpr::Node;

// Hands out one token per next() call from s, starting at pos; whitespace between tokens is
// skipped and is never part of a token.
struct Lexer {
    // A Bad token carries an error message in text instead of source text; End comes back again on
    // every call once the input runs out.
    enum Type { End, Word, Text, Number, Op, LParen, RParen, Comma, Bad };
    struct Tok {
        Type type = End;
        QString text;
    };
    QString s;
    int pos = 0;

    Tok next()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
        if (pos >= s.size())
            return {End, {}};
        const QChar c = s.at(pos);
        // Single and double quotes both delimit a Text token, and a doubled quote inside stands
        // for one, so 'it''s' yields it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            ++pos;
            while (pos < s.size()) {
                if (s.at(pos) == c) {
                    if (pos + 1 < s.size() && s.at(pos + 1) == c) {
                        text += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    return {Text, text};
                }
                text += s.at(pos++);
            }
            // The input ended inside the quotes.
            return {Bad, QStringLiteral("引號未結束")};
        }
        // A bracketed name becomes a Word holding everything up to the first ']', as is, so a name
        // can contain spaces or symbols.
        if (c == QLatin1Char('[')) {
            const int end = s.indexOf(QLatin1Char(']'), pos);
            if (end < 0)
                return {Bad, QStringLiteral("括號未結束")};
            const QString name = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            return {Word, name};
        }
        if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < s.size() && s.at(pos + 1).isDigit())) {
            const int start = pos;
            while (pos < s.size() && (s.at(pos).isDigit() || s.at(pos) == QLatin1Char('.')))
                ++pos;
            return {Number, s.mid(start, pos - start)};
        }
        // Words may contain dots, so t.col stays one token; keywords are Words too and are told
        // apart only by isKeyword.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = pos;
            while (pos < s.size()
                   && (s.at(pos).isLetterOrNumber() || s.at(pos) == QLatin1Char('_') || s.at(pos) == QLatin1Char('.')))
                ++pos;
            return {Word, s.mid(start, pos - start)};
        }
        // pos moves past the character before the switch, so the two-character operators read
        // their second character at pos.
        ++pos;
        switch (c.unicode()) {
        case '(':
            return {LParen, QStringLiteral("(")};
        case ')':
            return {RParen, QStringLiteral(")")};
        case ',':
            return {Comma, QStringLiteral(",")};
        case '=':
            return {Op, QStringLiteral("=")};
        // '-' is returned as an Op so parseOperand can take it as a sign; parsePrimary refuses it
        // as a comparison operator.
        case '-':
            return {Op, QStringLiteral("-")};
        case '<':
            if (pos < s.size() && (s.at(pos) == QLatin1Char('=') || s.at(pos) == QLatin1Char('>')))
                return {Op, QString(c) + s.at(pos++)};
            return {Op, QStringLiteral("<")};
        case '>':
            if (pos < s.size() && s.at(pos) == QLatin1Char('='))
                return {Op, QString(c) + s.at(pos++)};
            return {Op, QStringLiteral(">")};
        // A lone '!' is not an operator and falls through to Bad.
        case '!':
            if (pos < s.size() && s.at(pos) == QLatin1Char('=')) {
                ++pos;
                return {Op, QStringLiteral("<>")};
            }
            break;
        default:
            break;
        }
        return {Bad, QStringLiteral("無法識別的字元 %1").arg(c)};
    }
};

// The match ignores case, so AND, And and and all count.
bool isKeyword(const Lexer::Tok &t, const char *word)
{
    return t.type == Lexer::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Always holds one token of lookahead in m_tok; each parse method starts at the current token and
// leaves m_tok at the first token it did not consume.
class Parser {
public:
    explicit Parser(const QString &text)
    {
        m_lex.s = text;
        // Primes the lookahead so that parsing can start.
        advance();
    }

    std::unique_ptr<Node> parseAll()
    {
        auto node = parseOr();
        // A complete expression followed by anything but End, e.g. a = 1 b, is an error.
        if (node && m_tok.type != Lexer::End)
            fail(QStringLiteral("多餘的文字: %1").arg(m_tok.text));
        // A recorded error discards the tree, including a lexer error that the parse went on past.
        return m_error.isEmpty() ? std::move(node) : nullptr;
    }
    QString error() const { return m_error; }

private:
    Lexer m_lex;
    Lexer::Tok m_tok;
    QString m_error;

    void advance()
    {
        m_tok = m_lex.next();
        if (m_tok.type == Lexer::Bad)
            fail(m_tok.text);
    }
    // Keeps only the first message, the one nearest where parsing went wrong; later failures
    // caused by it are dropped.
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }

    // Left-associative: a or b or c builds Or(Or(a,b),c). A null side means an error has already
    // been recorded.
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (left && isKeyword(m_tok, "or")) {
            advance();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::Or;
            node->children.push_back(std::move(left));
            node->children.push_back(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (left && isKeyword(m_tok, "and")) {
            advance();
            auto right = parseNot();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::And;
            node->children.push_back(std::move(left));
            node->children.push_back(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    // NOT is a prefix operator and recursive, so not not a nests two Not nodes.
    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword(m_tok, "not")) {
            advance();
            auto inner = parseNot();
            if (!inner)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->children.push_back(std::move(inner));
            return node;
        }
        return parsePrimary();
    }

    // Reads one value, optionally after a leading '-'; only a number accepts the sign.
    bool parseOperand(Node::Operand *out)
    {
        bool negative = false;
        if (m_tok.type == Lexer::Op && m_tok.text == QLatin1String("-")) {
            negative = true;
            advance();
        }
        switch (m_tok.type) {
        case Lexer::Number: {
            bool ok = false;
            const double d = m_tok.text.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("數字不正確: %1").arg(m_tok.text));
                return false;
            }
            out->literal = negative ? -d : d;
            out->numeric = true;
            break;
        }
        case Lexer::Text:
            // A sign before a text, field or null sets nothing here and is left for the check
            // below, which rejects it.
            if (negative)
                break;
            out->literal = m_tok.text;
            out->folded = m_tok.text.toCaseFolded();
            break;
        case Lexer::Word:
            if (negative)
                break;
            // NULL yields a null literal with an empty field.
            if (isKeyword(m_tok, "null")) {
                out->literal = QVariant();
                break;
            }
            out->field = m_tok.text;
            break;
        default:
            fail(QStringLiteral("缺少比較的值"));
            return false;
        }
        // After a sign only a number sets the literal, so a null literal with no field means
        // something else followed the sign.
        if (negative && out->literal.isNull() && out->field.isEmpty()) {
            fail(QStringLiteral("負號後面必須是數字"));
            return false;
        }
        advance();
        return true;
    }

    // Parses either a parenthesized expression or one predicate: an operand, an optional NOT, then
    // LIKE, IN (...), IS [NOT] NULL, or a comparison operator and a second operand.
    std::unique_ptr<Node> parsePrimary()
    {
        // Stops early when the lexer has already reported a Bad token.
        if (!m_error.isEmpty())
            return nullptr;
        if (m_tok.type == Lexer::LParen) {
            advance();
            auto inner = parseOr();
            if (!inner)
                return nullptr;
            if (m_tok.type != Lexer::RParen) {
                fail(QStringLiteral("缺少右括號"));
                return nullptr;
            }
            advance();
            return inner;
        }
        auto node = std::make_unique<Node>();
        Node::Operand left;
        if (!parseOperand(&left))
            return nullptr;
        node->operands.push_back(left);

        // a not like b and a not in (...) are accepted; NOT before IS or before a comparison
        // operator reaches the error below.
        bool negate = false;
        if (isKeyword(m_tok, "not")) {
            negate = true;
            advance();
        }
        if (isKeyword(m_tok, "like")) {
            advance();
            node->kind = Node::Like;
        } else if (isKeyword(m_tok, "in")) {
            advance();
            node->kind = Node::In;
            if (m_tok.type != Lexer::LParen) {
                fail(QStringLiteral("IN 後面缺少括號"));
                return nullptr;
            }
            advance();
            // Reads comma-separated items until ')'; an empty list () fails, because parseOperand
            // needs a value.
            for (;;) {
                Node::Operand item;
                if (!parseOperand(&item))
                    return nullptr;
                node->operands.push_back(item);
                if (m_tok.type == Lexer::Comma) {
                    advance();
                    continue;
                }
                if (m_tok.type != Lexer::RParen) {
                    fail(QStringLiteral("缺少右括號"));
                    return nullptr;
                }
                advance();
                break;
            }
            node->negate = negate;
            return node;
        } else if (!negate && isKeyword(m_tok, "is")) {
            advance();
            if (isKeyword(m_tok, "not")) {
                node->negate = true;
                advance();
            }
            if (!isKeyword(m_tok, "null")) {
                fail(QStringLiteral("IS 後面必須是 NULL"));
                return nullptr;
            }
            advance();
            node->kind = Node::IsNull;
            return node;
        } else if (!negate && m_tok.type == Lexer::Op && m_tok.text != QLatin1String("-")) {
            node->kind = Node::Compare;
            node->op = m_tok.text;
            advance();
        } else {
            fail(QStringLiteral("缺少比較運算子"));
            return nullptr;
        }
        // Only Like can reach here with negate set; for Compare it is always false.
        node->negate = negate;
        Node::Operand right;
        if (!parseOperand(&right))
            return nullptr;
        node->operands.push_back(right);
        return node;
    }
};

// Walks the tree depth first, each node's own operands before its children, so names come in order
// of appearance; a field used twice is listed twice.
void collectNames(const Node *node, QStringList *names)
{
    for (const auto &op : node->operands) {
        if (!op.field.isEmpty())
            names->append(op.field);
    }
    for (const auto &child : node->children)
        collectNames(child.get(), names);
}

// Asks resolve for each field operand's index and lets it set numeric; stops at the first unknown
// name, so operands visited after it stay unbound.
bool bindNode(Node *node, const std::function<int(const QString &, bool *)> &resolve, QString *error)
{
    for (auto &op : node->operands) {
        if (op.field.isEmpty())
            continue;
        op.index = resolve(op.field, &op.numeric);
        if (op.index < 0) {
            if (error)
                *error = QStringLiteral("篩選條件的欄位不存在: %1").arg(op.field);
            return false;
        }
    }
    for (auto &child : node->children) {
        if (!bindNode(child.get(), resolve, error))
            return false;
    }
    return true;
}

// Literals carry their own value; fields are read through the row accessor by their bound index.
QVariant operandValue(const Node::Operand &op, const std::function<QVariant(int)> &value)
{
    return op.field.isEmpty() ? op.literal : value(op.index);
}

// IS NULL treats an empty string the same as a null value.
bool isNullish(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Or and And short-circuit through the C++ operators, so the right child is not evaluated when the
// left already decides.
bool evalNode(const Node *node, const std::function<QVariant(int)> &value)
{
    switch (node->kind) {
    case Node::Or:
        return evalNode(node->children[0].get(), value) || evalNode(node->children[1].get(), value);
    case Node::And:
        return evalNode(node->children[0].get(), value) && evalNode(node->children[1].get(), value);
    case Node::Not:
        return !evalNode(node->children[0].get(), value);
    case Node::IsNull: {
        const bool isNull = isNullish(operandValue(node->operands[0], value));
        return node->negate ? !isNull : isNull;
    }
    case Node::Like: {
        const auto &l = node->operands[0];
        const auto &r = node->operands[1];
        const QVariant lv = operandValue(l, value);
        const QVariant rv = operandValue(r, value);
        bool match = false;
        // A null on either side makes LIKE false, and so NOT LIKE true.
        if (!lv.isNull() && !rv.isNull()) {
            // Both sides are case-folded, so matching ignores case; a literal pattern uses the
            // text folded at parse.
            const QString pattern = r.field.isEmpty() ? r.folded : rv.toString().toCaseFolded();
            match = likeMatch(lv.toString().toCaseFolded(), pattern);
        }
        return node->negate ? !match : match;
    }
    case Node::In: {
        const auto &l = node->operands[0];
        const QVariant lv = operandValue(l, value);
        bool found = false;
        // Stops at the first equal item. When the comparison is numeric and the left value is
        // null, no item matches, whatever compareValues returns.
        for (size_t i = 1; i < node->operands.size() && !found; ++i) {
            const auto &item = node->operands[i];
            const bool numeric = l.numeric || item.numeric;
            found = compareValues(lv, operandValue(item, value), numeric) == 0 && !(numeric && lv.isNull());
        }
        return node->negate ? !found : found;
    }
    case Node::Compare: {
        const auto &l = node->operands[0];
        const auto &r = node->operands[1];
        const QVariant lv = operandValue(l, value);
        const QVariant rv = operandValue(r, value);
        const bool numeric = l.numeric || r.numeric;
        // A missing number compares with nothing; a missing text is ''.
        if (numeric && (lv.isNull() || rv.isNull()))
            return false;
        int c;
        // Both sides must convert to numbers; if either fails, every operator gives false, <>
        // included.
        if (numeric) {
            bool okL = false, okR = false;
            const double x = toNumber(lv, &okL);
            const double y = toNumber(rv, &okR);
            if (!okL || !okR)
                return false;
            c = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            // Texts go through compareText on their string forms.
            c = compareText(lv.toString(), rv.toString());
        }
        const QString &op = node->op;
        bool result;
        // Anything not matched by the first five tests is '>=', the only other operator text the
        // lexer produces.
        if (op == QLatin1String("="))
            result = c == 0;
        else if (op == QLatin1String("<>"))
            result = c != 0;
        else if (op == QLatin1String("<"))
            result = c < 0;
        else if (op == QLatin1String(">"))
            result = c > 0;
        else if (op == QLatin1String("<="))
            result = c <= 0;
        else
            result = c >= 0;
        return node->negate ? !result : result;
    }
    }
    return false;
}

} // namespace

FilterExpr::FilterExpr() = default;
FilterExpr::~FilterExpr() = default;

// On failure the message wraps the full input text together with the parser's first error.
std::unique_ptr<FilterExpr> FilterExpr::parse(const QString &text, QString *error)
{
    Parser parser(text);
    auto root = parser.parseAll();
    if (!root) {
        if (error)
            *error = QStringLiteral("篩選條件不正確: %1 (%2)").arg(text, parser.error());
        return nullptr;
    }
    auto expr = std::make_unique<FilterExpr>();
    expr->m_root = std::move(root);
    return expr;
}

// Empty for a FilterExpr that has no root.
QStringList FilterExpr::fieldNames() const
{
    QStringList names;
    if (m_root)
        collectNames(m_root.get(), &names);
    return names;
}

// False without a root; otherwise stops at the first unknown field, with error set by bindNode.
bool FilterExpr::bind(const std::function<int(const QString &, bool *)> &resolve, QString *error)
{
    return m_root && bindNode(m_root.get(), resolve, error);
}

// A FilterExpr without a root matches no row.
bool FilterExpr::evaluate(const std::function<QVariant(int)> &value) const
{
    return m_root && evalNode(m_root.get(), value);
}

} // namespace qdb
