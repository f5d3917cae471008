/*
 * Keeps a read-once copy of a query's or a dataset's rows and shows a subset of them to a report
 * through the DataSource interface. copy fills the rows and the lower-case field index, then shows
 * every row. groupBy buckets row indexes by a key built from chosen columns and shows nothing
 * until showGroup picks a bucket. rowCount and value work on the shown list, so a row number is a
 * position within the current group. moveTo reports moves to shown rows through onMove, so
 * dependent sources can switch to their own groups.
 */
#include "printing/printrows.h"

#include "platform/db/dataset.h"

namespace quelt {

namespace {
// The separator follows every key part, so ["ab", ""] and ["a", "b"] build different keys.
constexpr QChar KeySeparator(0x1f);
}

bool PrintRows::read(qdb::Connection &connection, const QString &sql, const QVariantList &values, QString *error)
{
    qdb::Dataset rows(&connection);
    rows.setSql(sql);
    rows.setParams(values);
    if (!rows.open()) {
        if (error)
            *error = rows.lastError();
        return false;
    }
    copy(rows);
    return true;
}

void PrintRows::copy(const qdb::Dataset &dataset)
{
    m_fields = dataset.fieldNames();
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].toLower(), i);
    m_rows.clear();
    // An inactive dataset gives no rows. The dataset's records are numbered from 1, so r runs from
    // 1 to n.
    const int n = dataset.isActive() ? dataset.recordCount() : 0;
    m_rows.reserve(n);
    for (int r = 1; r <= n; ++r) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (const QString &f : m_fields)
            row.append(dataset.valueAt(r, f));
        m_rows.append(std::move(row));
    }
    m_grouped = false;
    m_groups.clear();
    m_shown.clear();
    for (int r = 0; r < m_rows.size(); ++r)
        m_shown.append(r);
    m_current = 0;
}

void PrintRows::groupBy(const QStringList &fields)
{
    m_groupColumns.clear();
    for (const QString &f : fields)
        m_groupColumns.append(m_index.value(f.toLower(), -1));
    m_groups.clear();
    for (int r = 0; r < m_rows.size(); ++r)
        m_groups[keyOf(m_rows[r])].append(r);
    m_grouped = true;
    // After grouping nothing shows until showGroup names a key.
    showNothing();
}

void PrintRows::showGroup(const QStringList &key)
{
    // When not grouped, the shown rows stay as they are and only the position resets. A key with
    // no bucket shows no rows.
    m_shown = m_grouped ? m_groups.value(keyOf(key)) : m_shown;
    m_current = 0;
}

void PrintRows::showNothing()
{
    m_shown.clear();
    m_current = 0;
}

QString PrintRows::valueOf(int row, const QString &field) const
{
    return value(row, fieldIndex(field)).toString();
}

QString PrintRows::keyOf(const QVariantList &row) const
{
    QString key;
    for (int c : m_groupColumns) {
        if (c >= 0)
            key += row.value(c).toString();
        key += KeySeparator;
    }
    return key;
}

QString PrintRows::keyOf(const QStringList &key) const
{
    QString out;
    for (const QString &k : key) {
        out += k;
        out += KeySeparator;
    }
    return out;
}

int PrintRows::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant PrintRows::value(int row, int field) const
{
    // Any out-of-range row or field gives an invalid QVariant; the row is mapped through m_shown
    // to the stored row.
    if (row < 0 || row >= m_shown.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[m_shown[row]].value(field);
}

void PrintRows::moveTo(int row)
{
    // The position is stored even when it is out of range, but onMove fires only for a shown row.
    m_current = row;
    if (onMove && row >= 0 && row < m_shown.size())
        onMove(row);
}

void PrintRows::beginRun()
{
    // Every run starts from the first row, so the sources under it show its group.
    if (!m_shown.isEmpty())
        moveTo(0);
}

} // namespace quelt
