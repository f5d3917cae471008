#pragma once

// A print source read in one statement and shown to a layout a key at a
// time: the rows of the grid's current row (its opening, its lines) without
// a statement per grid row and without a scratch copy of every row.

#include "common/result.h"
#include "platform/report/datasource.h"
#include "reports/reportdefinition.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qdb {
class Connection;
} // namespace qdb

namespace quelt {

class KeyedRows final : public qrep::DataSource {
public:
    /// Reads every row of `sql` with `values`, each passed to `eachRow`
    /// when given; the statement orders by the fields `keys`, so that the
    /// rows of one key follow each other.
    static Expected<std::shared_ptr<KeyedRows>> read(qdb::Connection &db, const QString &sql,
                                                     const QVariantList &values, const QStringList &keys,
                                                     const std::function<void(QVariantList &row)> &eachRow = {});
    /// One row for each key of `keysOf` in its order: the row of `rows` of
    /// that key, or else the key's fields and `missing` in the others.
    static std::shared_ptr<KeyedRows> rowPerKey(const KeyedRows &keysOf, const KeyedRows &rows,
                                                const QVariant &missing);

    KeyedRows(const QStringList &fields, const QStringList &keys, std::vector<QVariantList> values);
    ~KeyedRows() override;
    KeyedRows(const KeyedRows &) = delete;
    KeyedRows &operator=(const KeyedRows &) = delete;

    /// Shows the rows whose key fields hold `key` (compared as texts);
    /// none when no row does.
    void show(const QVariantList &key);

    int rowCount() const override { return m_shown.second; }
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;

private:
    /// The value of `field` in row `index` (0-based) of every row.
    QVariant at(int index, int field) const;
    /// Notes each key's rows, the rows being in the order of their keys.
    void index();

    std::vector<QVariantList> m_values;
    QStringList m_fields;
    QStringList m_keys;
    /// Each key's first row (0-based) and count; the keys in their order
    /// with their first rows.
    QHash<QString, std::pair<int, int>> m_ranges;
    std::vector<std::pair<QString, int>> m_order;
    std::pair<int, int> m_shown{0, 0};
};

/// The keyed sources of a run's print (PrintSource::keys) read, by name:
/// each once, those of `rowPerKeyOf` made from the source they name.
Expected<std::map<QString, std::shared_ptr<KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources);

} // namespace quelt
