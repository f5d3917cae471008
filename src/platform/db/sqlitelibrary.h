#pragma once

// What the data layer does with the SQLite library itself, past the Qt
// driver: reads of many rows and inserts of many rows go this way.

#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace qdb {

class Connection;

namespace detail {

/// The library's handle of `connection`; nullptr when it is not SQLite.
sqlite3 *sqliteHandle(Connection &connection);

/// Binds `v` to parameter `index` as the Qt driver would (text as UTF-8);
/// false for what only the driver binds (dates and the like).
bool bindSqliteValue(sqlite3_stmt *statement, int index, const QVariant &v);

/// A digest of rows that comes out the same whether the rows are SQLite's
/// values or a dataset's: NULL and empty text alike, a whole number alike
/// as an integer or a real, a text by its characters; the rows in any
/// order. Rows that differ in anything else give another digest (but for
/// a chance of 1 in 2^64).
class RowsDigest {
public:
    void add(sqlite3_value *value);
    /// False for a value of a kind SQLite does not keep (a date, a list).
    bool add(const QVariant &value);
    /// The values added since the row before make one row.
    void endRow();
    qint64 rows() const { return m_rows; }
    /// 0 for no rows.
    qint64 value() const { return qint64(m_sum); }

private:
    void mix(quint64 word) { m_row = (m_row ^ word) * 0x100000001b3ULL; }
    void addNumber(double number);
    void addWhole(qint64 number);

    quint64 m_row = 0xcbf29ce484222325ULL;
    quint64 m_sum = 0;
    qint64 m_rows = 0;
};

/// Makes the aggregate quelt_rows_digest(column, ...) known to `db`: the
/// RowsDigest of the rows it runs over (NULL for none).
bool registerRowsDigest(sqlite3 *db);

} // namespace detail
} // namespace qdb
