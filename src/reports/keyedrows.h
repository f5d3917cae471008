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

    KeyedRows(const QStringList &fields, const QStringList &keys, std::vector<QVariantList> values);
    ~KeyedRows() override;
    KeyedRows(const KeyedRows &) = delete;
    KeyedRows &operator=(const KeyedRows &) = delete;

    /// From now on a key these rows lack but `keysOf` holds shows one row
    /// made of the key and `missing` in the other fields.
    void rowForEachKeyOf(std::shared_ptr<const KeyedRows> keysOf, const QVariant &missing);
    /// Shows the rows whose key fields hold `key` (compared as texts);
    /// none when no row does.
    void show(const QVariantList &key);
    /// From now on moving to a row of these shows in `detail` the rows of
    /// that row's values of the detail's key fields.
    void addDetail(std::shared_ptr<KeyedRows> detail);

    int rowCount() const override { return m_shown.second; }
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;
    void moveTo(int row) override;

private:
    /// The value of `field` in row `index` (0-based) of every row.
    QVariant at(int index, int field) const;
    /// Notes each key's rows, the rows being in the order of their keys.
    void index();

    std::vector<QVariantList> m_values;
    QStringList m_fields;
    QStringList m_keys;
    /// Each key's first row (0-based) and count.
    QHash<QString, std::pair<int, int>> m_ranges;
    std::pair<int, int> m_shown{0, 0};
    std::shared_ptr<const KeyedRows> m_keysOf;
    QVariant m_missing;
    std::vector<int> m_keyFieldsOf; ///< by field: its index in `m_keysOf`, -1 when no key
    int m_made = -1;                ///< the row of `m_keysOf` a made row shows the key of
    std::vector<std::shared_ptr<KeyedRows>> m_details;
};

/// The sources of a run's print read once (PrintSource::readOnce), by
/// name; those of `rowPerKeyOf` give a row to each key of the source they
/// name, those of `detailOf` follow the rows of the one they name.
Expected<std::map<QString, std::shared_ptr<KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources);

} // namespace quelt
