#pragma once

// Rows read once and shown to a layout a key at a time: the lines of the
// document or grid row being printed, the components of the line being
// printed, without a statement per key and without a scratch copy of the
// rows. A source hears its band move to one of its rows and shows that
// row's rows in the sources under it, as linked datasets would.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/report/datasource.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace qrep {

class KeyedRows final : public DataSource {
public:
    explicit KeyedRows(const QStringList &fields = {}, std::vector<QVariantList> rows = {});
    ~KeyedRows() override;
    KeyedRows(const KeyedRows &) = delete;
    KeyedRows &operator=(const KeyedRows &) = delete;

    /// Holds every row of `sql` with `values` as the driver gives it, each
    /// passed to `eachRow` when given. False with lastError(), nothing held.
    bool read(qdb::Connection &db, const QString &sql, const QVariantList &values,
              const std::function<void(QVariantList &row)> &eachRow = {});
    /// Holds the rows of `dataset` as they stand, typed as its fields, in its
    /// order (removed rows stay out); its position is left alone.
    void copy(const qdb::Dataset &dataset);
    /// Holds the rows `other` holds.
    void copyRows(const KeyedRows &other);
    QString lastError() const { return m_error; }

    /// Keys the rows by `fields` (compared as texts): show() then shows
    /// the rows of one key in the order held, and none until then. Without
    /// keys, as after holding rows, every row is shown. False with
    /// lastError() when a field is missing.
    [[nodiscard]] bool keyBy(const QStringList &fields);
    /// Shows the rows of `key`, one value per key field (every row when
    /// unkeyed); the sources under these show nothing until a band moves.
    void show(const QVariantList &key);
    void showNothing();
    /// From now on a key these rows lack but `keysOf` holds shows one row
    /// made of the key and `missing` in the other fields.
    void rowForEachKeyOf(std::shared_ptr<const KeyedRows> keysOf, const QVariant &missing);
    /// From now on moving to a row of these shows in `detail` the rows of
    /// that row's values of `fields` (by default the detail's key fields).
    void addDetail(std::shared_ptr<KeyedRows> detail, const QStringList &fields = {});

    QVariant valueOf(int row, const QString &field) const { return value(row, fieldIndex(field)); }

    int rowCount() const override { return m_shownCount; }
    int fieldIndex(const QString &name) const override { return m_fieldIndex.value(name.toLower(), -1); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void moveTo(int row) override;
    /// Every run starts from the first row, so the sources under it show its rows.
    void beginRun() override;

private:
    struct Detail {
        std::shared_ptr<KeyedRows> rows;
        std::vector<int> fields; ///< this source's fields holding the detail's key
    };

    /// Holds `rows` of `fields`, unkeyed, with no detail and no made row.
    void hold(const QStringList &fields, std::vector<QVariantList> rows);
    /// The value of `field` in the row at `position` of the keyed order.
    QVariant at(int position, int field) const;
    /// Notes each key's rows, gathering those of a key that comes back
    /// after other keys.
    void index();
    void showRange(int first, int count);

    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; ///< by name in lower case; the first of equal names
    std::vector<QVariantList> m_rows;
    QString m_error;
    QStringList m_keys;
    std::vector<int> m_keyFields;
    /// The rows in key order, when some key's rows do not follow each other.
    std::vector<int> m_order;
    /// Each key's first position in the key order and its count of rows.
    QHash<QString, std::pair<int, int>> m_ranges;
    int m_shownFirst = 0;
    int m_shownCount = 0;
    int m_current = 0;
    std::shared_ptr<const KeyedRows> m_keysOf;
    QVariant m_missing;
    std::vector<int> m_keyFieldsOf; ///< by field: its index in `m_keysOf`, -1 when no key
    int m_made = -1;                ///< the position in `m_keysOf` a made row shows the key of
    std::vector<Detail> m_details;
};

} // namespace qrep
