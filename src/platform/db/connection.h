#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace qdb {

class Connection;
namespace detail {
class ServerStatements;
QStringList serverTableNames(Connection &connection, const std::vector<quint32> &oids);
ServerStatements *startServerRead(Connection &connection, const QString &sql, const QVariantList &values, bool *failed);
void endServerRead(Connection &connection);
QString readStopped(Connection &connection, const QSqlError &error);
} // namespace detail

/// lastError() of a statement that waited in vain for another clerk's
/// transaction (the file's write lock, a row lock, a deadlock); the engine's
/// own words go to the data layer's log.
inline constexpr char kHeldByAnotherClerk[] = "其他使用者正在存檔，請稍後再試!";

/// The two engines the system runs on: the desktop file is SQLite, the
/// server kind is PostgreSQL.
enum class Engine { SQLite, PostgreSQL };

/// What a connection string names, once parsed.
struct ConnectionParams {
    Engine engine = Engine::SQLite;
    QString path;     // SQLite: the database file
    QString host;     // PostgreSQL
    int port = 5432;  // PostgreSQL
    QString database; // PostgreSQL
    QString user;     // PostgreSQL
    QString password; // PostgreSQL; the desktop file has none here
    bool valid = false;
    QString error; // why the string could not be understood
};

/// Parses an OLE DB style connection string ("Provider=SQLOLEDB.1;...",
/// "Provider=Microsoft.Jet.OLEDB.4.0;...Data Source=.\database\basedb.mdb")
/// into what we open. The desktop kind maps the file name's extension
/// ".mdb" to ".db" in the same folder; relative folders are taken from
/// `baseDir` (the current directory when empty). The server kind's
/// Data Source may carry a port as "host,port" or "host:port".
ConnectionParams parseConnectionString(const QString &connectionString, const QString &baseDir = QString());

/// Whether a statement with values stays prepared for reuse. Kept
/// statements (`Reuse`, the default) stay prepared on the connection by their
/// text, across transactions, till the connection closes, loses its session
/// or changes the schema, so the same statement with other values costs one
/// round trip to the server and no parse; the least recently used goes when
/// more than a few hundred are kept. `Once` prepares for this call only
/// (a text made for one occasion). `ForValues` prepares and plans at each
/// run for that run's values, never kept: a report's sums or lines of a
/// range (dates, codes, parties), whose best plan depends on how many rows
/// the values select. PostgreSQL plans a statement kept on the session once
/// for all values from its sixth run, and for a range that plan may read and
/// sort the whole table.
enum class Prepare { Once, Reuse, ForValues };

/// One open database. Statements always take their values bound; the text
/// keeps the shape of the system's SQL and is adapted to the engine by
/// `adaptSql` (see dialect.h).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    /// Opens from an OLE DB style connection string. False with lastError()
    /// set when the string is not understood or the database cannot be
    /// reached. An SQLite file that does not exist is not created here.
    bool open(const QString &connectionString, const QString &baseDir = QString());
    bool open(const ConnectionParams &params);
    /// Opens an SQLite file, creating it when `create` is set.
    bool openSqlite(const QString &path, bool create = false);
    void close();
    bool isOpen() const;

    Engine engine() const;
    const ConnectionParams &params() const;
    QString lastError() const;
    QSqlDatabase database() const;

    /// Runs one statement with bound values (`?` placeholders, or `:name`
    /// placeholders bound in order). Returns false and sets lastError().
    bool exec(const QString &sql, const QVariantList &values = {}, Prepare prepare = Prepare::Reuse);
    /// Rows affected by the last successful exec().
    int affectedRows() const;
    /// First column of the first row, or an invalid QVariant when there is
    /// no row or the statement failed (on PostgreSQL also after that row:
    /// the server runs it to its end).
    QVariant scalar(const QString &sql, const QVariantList &values = {}, Prepare prepare = Prepare::Reuse);
    /// All rows of a query as lists of values (small look-ups only). `ok`,
    /// when given, tells a failed statement (lastError() set) from no rows.
    /// A statement that fails after its first rows fails whole: no rows.
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {}, bool *ok = nullptr,
                                   Prepare prepare = Prepare::Reuse);
    /// rows() of a short read whose values are taken as texts (keys, marks):
    /// on PostgreSQL through libpq, prepared once by its text, each value
    /// as the server's text (a null as a null), at the cost of a write's
    /// statement; elsewhere as rows().
    std::vector<QVariantList> rowsAsText(const QString &sql, const QVariantList &values, bool *ok = nullptr);
    /// Runs a script of statements separated by ';' at line ends (schema files).
    bool execScript(const QString &script);
    /// Runs an adapted query with bound values into `query`, then `read`,
    /// which takes its rows from `query` forward as they come (the
    /// PostgreSQL driver then holds no whole result). False with lastError()
    /// set when the statement fails, or when the read stopped part way: the
    /// rows read are then no result, told as rows() tells it (the lost-server
    /// sentence when the server ended the session), and an open transaction
    /// fails so that its commit refuses.
    bool select(QSqlQuery &query, const QString &sql, const QVariantList &values, const std::function<void()> &read);
    /// Runs an INSERT and gives the new row's `idColumn` (an auto-increment
    /// key such as `qrowid`): RETURNING on PostgreSQL, the last insert id on
    /// SQLite.
    bool insertReturningId(const QString &sql, const QVariantList &values, const QString &idColumn, QVariant *id,
                           Prepare prepare = Prepare::Reuse);

    /// Runs an INSERT of several rows and gives each new row's `idColumn`
    /// in the order of the rows (RETURNING on PostgreSQL; on SQLite the
    /// last insert id counted back, valid for one statement of plain rows).
    bool insertReturningIds(const QString &sql, const QVariantList &values, const QString &idColumn, int rowCount,
                            QVariantList *ids, Prepare prepare = Prepare::Reuse);

    /// Transactions may nest: only the outermost begin/commit reach the
    /// database; a rollback at any depth makes the whole transaction roll
    /// back when the outermost level ends.
    bool begin();
    /// begin(), with `first` (a statement without values: a lock the
    /// transaction's work is to wait for) run as its first statement, on
    /// PostgreSQL in the same round trip as the begin. False, nothing left
    /// open, when either fails. Inside a transaction `first` alone is run.
    bool beginWith(const QString &first);
    /// beginWith(), then `read` with `values` (a read the transaction's work
    /// decides on, after `first`'s lock), on PostgreSQL all in one round
    /// trip (each value of its rows then as the server's text). False,
    /// nothing left open, when the begin failed; else `*rows` holds the
    /// read's rows, or nullopt when the read failed (lastError(); the
    /// transaction then stays open, failed, till it ends).
    bool beginWithRead(const QString &first, const QString &read, const QVariantList &values,
                       std::optional<std::vector<QVariantList>> *rows);
    /// Runs `read` with `values` as the last statement of the transaction,
    /// on PostgreSQL in the round trip of its COMMIT, and hands its rows to
    /// `take` once the transaction committed. Only in a transaction that is
    /// no other's part (false, nothing kept, elsewhere); dropped when it
    /// rolls back. A failed read fails the commit.
    bool readAtCommit(const QString &read, const QVariantList &values,
                      std::function<void(const std::vector<QVariantList> &)> take);
    bool commit();
    void rollback();
    bool inTransaction() const;
    /// Runs `action` once the outermost transaction has committed (at once
    /// when none is open); dropped when it rolls back.
    void afterCommit(std::function<void()> action);

    /// Table and column names as the engine reports them (lower case).
    bool hasTable(const QString &table) const;
    QStringList columns(const QString &table) const;
    QStringList primaryKey(const QString &table) const;
    /// Declared column types, parallel to columns() (lower case).
    QStringList columnTypes(const QString &table) const;
    /// Forgets what was learnt about tables and the statements kept
    /// prepared (after the schema changed).
    void clearTableCache();

private:
    friend class Transaction;
    friend QStringList detail::serverTableNames(Connection &, const std::vector<quint32> &);
    friend detail::ServerStatements *detail::startServerRead(Connection &, const QString &, const QVariantList &,
                                                             bool *);
    friend void detail::endServerRead(Connection &);
    friend QString detail::readStopped(Connection &, const QSqlError &);
    // A Transaction whose begin failed: every statement is refused with the
    // reason till it ends, so that nothing of its save is written outside a
    // transaction.
    void refuseTillTransactionEnds();
    void endRefusal();

    struct Private;
    std::unique_ptr<Private> d;
};

/// Commits at commit(), rolls back when it goes out of scope uncommitted.
/// When the transaction cannot begin (another clerk holds the database past
/// the wait), the connection refuses every statement till this ends and
/// commit() fails with the reason.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    /// Begun with `first` run as its first statement (Connection::beginWith).
    Transaction(Connection &connection, const QString &first);
    /// Begun as by Connection::beginWithRead(): the read's rows are
    /// firstRead(). An empty `read` is none.
    Transaction(Connection &connection, const QString &first, const QString &read, const QVariantList &values);
    ~Transaction();
    /// The rows of the read run with the begin; nullopt when it failed or
    /// none was asked.
    const std::optional<std::vector<QVariantList>> &firstRead() const { return m_firstRead; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool commit();
    void rollback();

private:
    void endRefusal();

    Connection &m_connection;
    bool m_open = false;
    bool m_beginFailed = false;
    std::optional<std::vector<QVariantList>> m_firstRead;
};

} // namespace qdb
