#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qrep {

/// A parsed expression of a layout: field and variable references
/// (`name`, `source."field"`, `[name]`), numbers, 'texts', arithmetic,
/// comparisons, and/or/not, function calls and the aggregates
/// Sum/Count/Avg/Min/Max(expression [, 'band']).
struct ExprNode {
    enum Kind { Literal, Reference, Call, Unary, Binary, Aggregate };
    Kind kind = Literal;
    QVariant value; // Literal
    QString source; // Reference: the source name, empty when unqualified
    QString name;   // Reference: field or variable; Call/Aggregate: upper-case name
    QString op;     // Unary/Binary
    std::vector<std::unique_ptr<ExprNode>> args;
    QString band; // Aggregate: the data band it sums over (empty: the nearest)
    // Left for the engine: a resolved reference, valid for one run.
    mutable const void *cacheKey = nullptr;
    mutable int cacheField = -1;
    mutable qint64 cacheRun = -1;
    int id = -1;    // Aggregate: index given by the engine
    int height = 1; // levels of the tree from this node down, bounded by the parser
};

/// The deepest tree and the most nested brackets, calls and signs a layout
/// expression may hold: the parser, the evaluation and the clean-up all
/// descend the tree, and a forged layout must not exhaust the stack.
constexpr int kMaxExpressionHeight = 500;
constexpr int kMaxExpressionNesting = 100;

/// Answers references and aggregates while an expression is evaluated.
class Resolver {
public:
    virtual ~Resolver() = default;
    virtual QVariant reference(const ExprNode &node) = 0;
    virtual QVariant aggregate(const ExprNode &node) = 0;
};

std::unique_ptr<ExprNode> parseExpression(const QString &text, QString *error = nullptr);
QVariant evaluate(const ExprNode &node, Resolver &resolver);
/// Calls `visit` on every node of the tree.
void walkExpression(const ExprNode &node, const std::function<void(const ExprNode &)> &visit);

/// Text with [expression] parts, as text objects hold it.
struct TextTemplate {
    struct Part {
        QString literal;
        std::unique_ptr<ExprNode> expr; // null for a literal part
    };
    std::vector<Part> parts;
    bool isSingleExpression() const { return parts.size() == 1 && parts[0].expr; }
};
bool parseTemplate(const QString &text, TextTemplate *out, QString *error = nullptr);

/// A number through a display pattern ("0.00", "#,##0", "#,##0.00;(#,##0.00);-"),
/// halves rounded away from zero; an empty pattern gives the shortest exact text.
QString formatNumber(const QString &pattern, double value);
/// A value as a text object shows it: numbers through `format`, dates through
/// a date pattern ("yyyy/mm/dd"), everything else as text.
QString formatValue(const QVariant &value, const QString &format = {});
bool isNumeric(const QVariant &value);
bool truthOf(const QVariant &value);

} // namespace qrep
