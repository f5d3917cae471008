#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3_stmt;

namespace qdb {

class Connection;

/// How many values one statement may bind on the connection's engine: the
/// server's 65,535, or the limit of the linked SQLite library.
int boundValueLimit(Connection &connection);

/// How many rows of `columns` values one insert statement takes: within
/// the engine's bound-value limit and at most 1,000 on the server (a longer
/// statement parses slower than it saves), 100 on SQLite (where the
/// statement is kept prepared and run again).
int rowsPerInsert(Connection &connection, int columns);

/// `singleRowInsert` ("INSERT INTO t (a, b) VALUES (?, ?)") for `rows` rows:
/// its VALUES tuple repeated.
QString multiRowInsert(const QString &singleRowInsert, int rows);

/// What a statement run on SQLite through the library itself did.
struct DirectWrite {
    bool handled = false; // false: a value the library does not bind here; run it the usual way
    bool ok = false;
    qint64 lastRowId = 0;
    QString error;
};

/// SQLite statements kept prepared by their text for one piece of work (a
/// save, an import) and let go when it ends: a statement of a thousand
/// rows costs more to prepare than to run.
class DirectStatements {
public:
    DirectStatements() = default;
    ~DirectStatements();
    DirectStatements(const DirectStatements &) = delete;
    DirectStatements &operator=(const DirectStatements &) = delete;

private:
    friend DirectWrite writeDirectly(Connection &, const QString &, const QVariantList &, DirectStatements *);
    QHash<QString, sqlite3_stmt *> m_kept;
};

/// Runs a statement that writes (written for SQLite, with no word to
/// adapt), inside the connection's SQLite transaction, through the library
/// itself: the Qt driver binds each value in time growing with the
/// statement's count of values, which a statement of many rows pays for
/// every value. Not handled on the server, outside a transaction, or for
/// values other than text, numbers and bytes. With `kept` the prepared
/// statement stays there for the next run of the same text.
DirectWrite writeDirectly(Connection &connection, const QString &sql, const QVariantList &values,
                          DirectStatements *kept = nullptr);

/// Inserts rows of one shape into a table, as many rows a statement as the
/// engine binds, inside the caller's transaction; memory holds one
/// statement's rows, never the whole import.
class RowInserter {
public:
    RowInserter(Connection &connection, const QString &table, const QStringList &columns);
    /// Adds a row of one value a column; writes a statement when it is full.
    bool add(const QVariantList &values);
    /// Writes the rows still held.
    bool flush();
    /// The rows written so far.
    int written() const { return m_written; }
    /// Why the last write failed, naming the table.
    QString lastError() const { return m_error; }

private:
    Connection &m_connection;
    QString m_table;
    QString m_singleRow;
    int m_rowsPerStatement = 1;
    int m_held = 0;
    int m_written = 0;
    QVariantList m_values;
    QString m_error;
    DirectStatements m_statements;
};

} // namespace qdb
