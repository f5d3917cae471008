#pragma once

// Rows a document layout reads, read once for every listed document and shown
// a group at a time: the lines of the document being printed, the components
// and descriptions of the line being printed, its product row. A source
// hears the band move to one of its rows (onMove) so the sources under it
// show that row's group, as linked queries would, without a query per row.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "common/result.h"
#include "platform/report/datasource.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt {

class PrintRows : public qrep::DataSource {
public:
    /// Reads the rows of a query with bound values.
    Result read(qdb::Connection &connection, const QString &sql, const QVariantList &values);
    /// Takes the rows of a dataset as they stand, in its order (removed rows
    /// stay out); the dataset's position is left alone.
    void copy(const qdb::Dataset &dataset);

    /// Groups the rows by these fields; showGroup() then shows one group.
    /// Without grouping every row is shown.
    void groupBy(const QStringList &fields);
    void showGroup(const QStringList &key);
    /// Shows no rows (a source whose owner row has none).
    void showNothing();
    QString valueOf(int row, const QString &field) const;

    /// Runs when a band moves to a shown row (0-based).
    std::function<void(int row)> onMove;

    int rowCount() const override { return int(m_shown.size()); }
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;
    int currentRow() const override { return m_current; }
    void moveTo(int row) override;
    void beginRun() override;

private:
    QString keyOf(const QVariantList &row) const;
    QString keyOf(const QStringList &key) const;

    QStringList m_fields;
    QHash<QString, int> m_index; // field name in lower case -> column
    QList<QVariantList> m_rows;
    QList<int> m_groupColumns;
    QHash<QString, QList<int>> m_groups; // key -> rows in read order
    QList<int> m_shown;
    bool m_grouped = false;
    int m_current = 0;
};

} // namespace quelt
