#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qdb {

/// A parsed filter expression ("item_q > 0 and cus_no like 'A%'"). Field
/// names are resolved to indexes by bind(); evaluate() reads a row through
/// the given accessor.
class FilterExpr {
public:
    FilterExpr();
    ~FilterExpr();
    /// Null with `error` set when the text cannot be parsed.
    static std::unique_ptr<FilterExpr> parse(const QString &text, QString *error);
    /// The field names used, in order of appearance.
    QStringList fieldNames() const;
    /// Gives each field name its index and whether it holds numbers;
    /// `resolve` returns -1 for an unknown name. False when one is unknown.
    bool bind(const std::function<int(const QString &, bool *numeric)> &resolve, QString *error);
    bool evaluate(const std::function<QVariant(int)> &value) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace qdb
