#pragma once

// Statements with values on PostgreSQL, sent through libpq on the Qt
// driver's own session: each text prepared once, then run with its values as
// parameters, so that neither the client builds nor the server parses a
// statement text per run. libpq is not linked: its functions are taken at
// the first PostgreSQL session from the library the Qt driver has loaded.
// Transactions stay with the connection: BEGIN, COMMIT and ROLLBACK go
// through the same session whichever way the statements in between went.
// A dataset's read goes the same way, its rows taken one at a time as the
// server sends them. Internal to the data layer (connection.cpp,
// dataset_read.cpp).

#include <QByteArray>
#include <QHash>
#include <QSqlError>
#include <QString>
#include <QStringEncoder>
#include <QVariantList>

#include <vector>

class QSqlDatabase;
struct pg_conn;
struct pg_result;

namespace qdb {
class Connection;
}

namespace qdb::detail {

struct PostgresLibrary;

class ServerStatements {
public:
    ServerStatements();
    ~ServerStatements();
    ServerStatements(const ServerStatements &) = delete;
    ServerStatements &operator=(const ServerStatements &) = delete;

    /// Works on the session of `db`, an open QPSQL connection; nothing is
    /// taken (the Qt driver runs every statement) when libpq cannot be had.
    void attach(const QSqlDatabase &db);
    /// The session is gone (closed or lost): what was prepared went with it.
    void detach();

    enum class Outcome { Done, Failed, NotTaken };
    /// Runs `sql` (the engine's text with `?` placeholders) with `values`,
    /// prepared and kept by its text when `keep`. NotTaken when a value or
    /// the text is of a kind only the Qt driver sends (nothing was sent).
    /// With `firstColumn` the rows' first column is read as integers; with
    /// `texts` the rows, each value as the server's text (a null as a null).
    Outcome run(const QString &sql, const QVariantList &values, bool keep, bool inTransaction,
                std::vector<qlonglong> *firstColumn = nullptr, std::vector<QVariantList> *texts = nullptr);
    /// Runs a statement without values (BEGIN, COMMIT) as it stands.
    Outcome command(const QString &sql);

    /// One statement of pipeline(): kept prepared when `keep`.
    struct Step {
        QString sql;
        QVariantList values;
        bool keep = false;
    };
    /// Runs `steps` in order in one round trip (libpq's pipeline): the
    /// first to fail stops those after it (Failed, lastError()). The rows
    /// of step `readAt` are taken into `rows`, each value as the server's
    /// text (a null as a null); commandTag() is the last step's. NotTaken,
    /// nothing sent, where the library has no pipeline or a step is not one
    /// run() takes.
    Outcome pipeline(const std::vector<Step> &steps, size_t readAt, std::vector<QVariantList> *rows);
    /// The step of the last pipeline() that failed (steps.size() for none).
    size_t failedStep() const { return m_failedStep; }
    /// Where the session stands: no transaction, in one, in one that
    /// failed, or not known (busy, or no session).
    enum class Status { Idle, InTransaction, Failed, Unknown };
    Status transactionStatus() const;

    /// Sends the read `sql` (the engine's text with `?` placeholders) with
    /// `values`, not kept prepared: the server sends its rows as it makes
    /// them, taken here one at a time. Done with the first row (or the end)
    /// at hand; NotTaken as for run(); Failed with lastError().
    Outcome startRead(const QString &sql, const QVariantList &values);
    /// The result at hand: a row of the read (a result of that one row), or
    /// its end (no row, the columns still described).
    const pg_result *readResult() const { return m_read; }
    /// Moves to the read's next row, the first being the one at hand; false
    /// at its end or when it failed part way (readFailed(), lastError()).
    bool nextRow();
    bool readFailed() const { return m_readFailed; }
    /// Ends the read, taking in what the server still sends, so that the
    /// session takes statements again; whether it failed.
    bool endRead();
    /// The failure of the last run, as the Qt driver words it.
    QSqlError lastError() const;
    /// Rows the last run changed (or read).
    int affectedRows() const;
    /// The command tag the server answered the last command() with
    /// ("COMMIT", or "ROLLBACK" for the COMMIT of an aborted transaction).
    QByteArray commandTag() const { return m_tag; }
    /// Lets every kept statement go (the tables changed); they are freed on
    /// the server once no transaction is open.
    void forget();

private:
    struct Kept {
        QByteArray name;
        quint64 used = 0;
    };

    bool idle() const;
    void takeLastWord();
    bool encode(const QVariantList &values);
    // The name `sql` is kept prepared by, prepared now where it is not;
    // empty when it failed (Failed) or cannot be (`*taken` false).
    QByteArray keptName(const QString &sql, int values, bool *taken);
    void freeLetGo();
    Outcome finish(pg_result *result, std::vector<qlonglong> *firstColumn, std::vector<QVariantList> *texts = nullptr);
    void takeTexts(const pg_result *result, std::vector<QVariantList> *rows) const;
    void fail(pg_result *result);
    void clear(pg_result *result);
    bool readStatus(const pg_result *result) const;

    const PostgresLibrary *m_pq = nullptr;
    pg_conn *m_conn = nullptr;
    QHash<QString, Kept> m_kept;
    quint64 m_tick = 0;
    QList<QByteArray> m_letGo;
    QSqlError m_error;
    int m_affected = 0;
    QByteArray m_tag;
    size_t m_failedStep = 0;
    // The read under way: the result at hand, whether its row is yet to be
    // taken, and whether it failed.
    bool m_reading = false;
    pg_result *m_read = nullptr;
    bool m_rowAtHand = false;
    bool m_readFailed = false;
    // The values of one run, encoded into one buffer kept between runs.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_buffer;
    std::vector<qsizetype> m_offsets;
    std::vector<const char *> m_pointers;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

/// `sql` with its `?` placeholders numbered `$1`, `$2`, ... (quoted texts
/// and names left alone) as UTF-8, and their count; empty when the text
/// holds a placeholder of another kind (`:name`, `$1`).
QByteArray numberedPlaceholders(const QString &sql, int *count);

/// The table (its oid, 0 for none) each column of a Qt driver's PostgreSQL
/// result comes from, read from the result's description, which a result
/// read forward carries as well; empty when `result` (QSqlResult::handle())
/// is not one.
std::vector<quint32> resultTables(const QVariant &result);

/// The command tag of a Qt driver's PostgreSQL result (as commandTag());
/// empty when `result` (QSqlResult::handle()) is not one.
QByteArray commandTag(const QVariant &result);

/// The names of the tables `oids` stand for ("" where none), asked of the
/// server once per table and kept till the connection's table cache is
/// cleared; empty when they could not be read.
QStringList serverTableNames(Connection &connection, const std::vector<quint32> &oids);

} // namespace qdb::detail
