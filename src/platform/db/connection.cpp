#include "platform/db/connection.h"

#include <algorithm>
#include <optional>

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStorageInfo>

#include "platform/db/dialect.h"
#include "platform/db/freedmemory.h"
#include "platform/db/log.h"
#include "platform/db/serverstatements.h"
#include "platform/db/sqlitelibrary.h"

namespace qdb {

namespace {

// What one connection keeps prepared at most.
constexpr int kKeptStatements = 256;

// Another clerk's transaction holds what the statement needs: the file's
// write lock past the busy timeout (SQLite "busy" or "locked", whose codes
// are short numbers), a row lock past the lock timeout, a deadlock or a
// serialization failure (PostgreSQL SQLSTATEs).
bool heldByAnotherClerk(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return true;
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    if (numeric && code.size() < 5 && ((sqliteCode & 0xff) == 5 || (sqliteCode & 0xff) == 6))
        return true;
    return error.databaseText().contains(QLatin1String("database is locked"))
           || error.databaseText().contains(QLatin1String("database table is locked"));
}

QString errorText(const QSqlError &error)
{
    if (heldByAnotherClerk(error)) {
        // the engine's words go to the log; the clerk is told what happened
        qCWarning(lcDb, "waited for another transaction: %s (%s)", qPrintable(error.databaseText().trimmed()),
                  qPrintable(error.nativeErrorCode()));
        return QString::fromUtf8(kHeldByAnotherClerk);
    }
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("資料庫錯誤");
    return text;
}

// Why a read stopped part way: the rows read are not all there are, so the
// clerk is told and none of them is taken as the result. The server ending
// the session (an administrator, a restart, the network) has no code of a
// statement's failure, or one of classes 08 and 57P.
QString readFailure(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const bool lost = code.isEmpty() || code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"));
    qCWarning(lcDb, "a read stopped part way: %s (%s)", qPrintable(error.text().trimmed()), qPrintable(code));
    return lost ? QStringLiteral("與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次")
                : QStringLiteral("資料沒有讀完: %1").arg(errorText(error));
}

// The row ids RETURNING gave, in the order the rows went in: they come from
// one sequence.
void putReturnedIds(std::vector<qlonglong> &taken, int rowCount, QVariantList *ids)
{
    ids->clear();
    std::sort(taken.begin(), taken.end());
    for (const qlonglong id : taken)
        ids->append(id);
    if (taken.empty() && rowCount == 1)
        ids->append(QVariant());
}

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("qdb_%1").arg(counter.fetchAndAddOrdered(1) + 1);
}

// "key=value;key=value": keys compared without case and with blanks trimmed;
// a value may be quoted with " or ', inside which ';' is plain and the quote
// doubled stands for itself (how connection strings quote passwords).
QHash<QString, QString> splitPairs(const QString &text)
{
    QHash<QString, QString> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a part without '=' is skipped
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < n && text.at(j).isSpace())
            ++j;
        QString value;
        const QChar quote = j < n ? text.at(j) : QChar();
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            qsizetype k = j + 1;
            bool closed = false;
            while (k < n) {
                if (text.at(k) == quote) {
                    if (k + 1 < n && text.at(k + 1) == quote) {
                        value += quote;
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                value += text.at(k++);
            }
            if (closed) {
                const qsizetype end = text.indexOf(QLatin1Char(';'), k);
                i = end < 0 ? n : end + 1;
            } else { // no closing quote: the rest of the part as it stands
                const qsizetype end = text.indexOf(QLatin1Char(';'), j);
                value = text.mid(j, (end < 0 ? n : end) - j).trimmed();
                i = end < 0 ? n : end + 1;
            }
        } else {
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(eq + 1, end - eq - 1).trimmed();
            i = end + 1;
        }
        if (!key.isEmpty())
            pairs.insert(key, value);
    }
    return pairs;
}

struct TableInfo {
    QStringList columns;
    QStringList types;
    QStringList primaryKey;
};

} // namespace

ConnectionParams parseConnectionString(const QString &connectionString, const QString &baseDir)
{
    ConnectionParams p;
    if (connectionString.trimmed().isEmpty()) {
        p.error = QStringLiteral("連線字串是空的");
        return p;
    }
    const QHash<QString, QString> pairs = splitPairs(connectionString);
    const QString provider = pairs.value(QStringLiteral("provider")).toLower();
    const QString source = pairs.value(QStringLiteral("data source")).trimmed();

    const bool server = provider.contains(QLatin1String("sqloledb")) || provider.contains(QLatin1String("sqlncli"))
                        || provider.contains(QLatin1String("msoledbsql"))
                        || provider.contains(QLatin1String("sqlserver"));
    const bool desktop = provider.contains(QLatin1String("jet")) || provider.contains(QLatin1String("ace"))
                         || (provider.isEmpty()
                             && (source.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
                                 || source.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)));

    if (server) {
        p.engine = Engine::PostgreSQL;
        QString host = source;
        // "host\instance" names a server instance; only the host counts here.
        const int slash = host.indexOf(QLatin1Char('\\'));
        if (slash >= 0)
            host = host.left(slash);
        int sep = host.lastIndexOf(QLatin1Char(','));
        if (sep < 0)
            sep = host.lastIndexOf(QLatin1Char(':'));
        if (sep >= 0) {
            bool ok = false;
            const int port = host.mid(sep + 1).trimmed().toInt(&ok);
            if (!ok || port <= 0 || port > 65535) {
                p.error = QStringLiteral("伺服器位址的連接埠不正確: %1").arg(source);
                return p;
            }
            p.port = port;
            host = host.left(sep);
        }
        p.host = host.trimmed();
        if (p.host.isEmpty() || p.host == QLatin1String("."))
            p.host = QStringLiteral("127.0.0.1");
        p.database = pairs.value(QStringLiteral("initial catalog"), pairs.value(QStringLiteral("database")));
        p.user = pairs.value(QStringLiteral("user id"), pairs.value(QStringLiteral("uid")));
        p.password = pairs.value(QStringLiteral("password"), pairs.value(QStringLiteral("pwd")));
        if (p.database.isEmpty()) {
            p.error = QStringLiteral("連線字串沒有指定資料庫名稱");
            return p;
        }
        p.valid = true;
        return p;
    }
    if (desktop) {
        p.engine = Engine::SQLite;
        if (source.isEmpty()) {
            p.error = QStringLiteral("連線字串沒有指定資料庫檔案");
            return p;
        }
        QString path = source;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
            path = path.left(path.size() - 4) + QStringLiteral(".db");
        if (QFileInfo(path).isRelative()) {
            const QString base =
                baseDir.isEmpty() ? QDir::currentPath() : QString(baseDir).replace(QLatin1Char('\\'), QLatin1Char('/'));
            path = QDir(base).filePath(path);
        }
        p.path = QDir::cleanPath(path);
        p.valid = true;
        return p;
    }
    p.error = QStringLiteral("無法識別的資料庫連線字串");
    return p;
}

// Whether a file lives on a network file system (a shared folder).
static bool onNetworkFolder(const QString &path)
{
    const QByteArray type = QStorageInfo(QFileInfo(path).absolutePath()).fileSystemType().toLower();
    static const char *const network[] = {"nfs",        "nfs4", "cifs", "smb",   "smbfs", "smb2",       "smb3",
                                          "fuse.sshfs", "9p",   "afs",  "ncpfs", "davfs", "fuse.davfs2"};
    for (const char *name : network) {
        if (type == name)
            return true;
    }
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

struct Connection::Private {
    QString name = uniqueConnectionName();
    QSqlDatabase db;
    ConnectionParams params;
    QString lastError;
    int affected = 0;
    int depth = 0;
    bool rollbackOnly = false;
    std::vector<std::function<void()>> onCommit;
    // The read the transaction's COMMIT goes with (readAtCommit()).
    struct ReadAtCommit {
        QString sql;
        QVariantList values;
        std::function<void(const std::vector<QVariantList> &)> take;
    };
    std::optional<ReadAtCommit> atCommit;
    QHash<QString, TableInfo> tables;
    // PostgreSQL tables by oid, as the columns of a result name them.
    QHash<quint32, QString> tableNames;
    // PostgreSQL refuses to free a failed prepared statement until the
    // aborted transaction has ended; such statements wait here till then.
    std::vector<QSqlQuery> parked;
    std::vector<std::shared_ptr<QSqlQuery>> parkedKept;
    // Statements kept prepared on the connection by their adapted text
    // (see Prepare::Reuse), each with the tick of its last use.
    struct Kept {
        std::shared_ptr<QSqlQuery> query;
        quint64 used = 0;
    };
    QHash<QString, Kept> kept;
    quint64 tick = 0;
    // On PostgreSQL the statements with values that libpq takes directly.
    detail::ServerStatements server;
    // Statements as the engine takes them, by their text: a save or an
    // import runs the same statements many times.
    QHash<QString, QString> adapted;
    Engine adaptedFor = Engine::SQLite;
    // A statement failed inside the open transaction: PostgreSQL has aborted
    // it, so committing would quietly roll back; we refuse on both engines.
    bool failedInTransaction = false;
    bool opened = false; // open() succeeded and close() has not been called
    // Transactions whose begin failed, still in scope: their statements are
    // refused with `beginFailure` rather than written one by one outside a
    // transaction.
    int failedBegins = 0;
    QString beginFailure;

    QString adapt(Engine engine, const QString &sql)
    {
        if (engine != adaptedFor) {
            adapted.clear();
            adaptedFor = engine;
        }
        const auto hit = adapted.constFind(sql);
        if (hit != adapted.constEnd())
            return *hit;
        if (adapted.size() >= 1024)
            adapted.clear();
        QString text = adaptSql(engine, sql);
        adapted.insert(sql, text);
        return text;
    }

    bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
    {
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            if (ok) {
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values.at(i));
                ok = q.exec();
            }
        }
        if (!ok) {
            lastError = errorText(q.lastError());
            if (depth > 0) {
                failedInTransaction = true;
                if (params.engine == Engine::PostgreSQL && !values.isEmpty())
                    parked.push_back(q);
            }
        }
        return ok;
    }

    void endTransaction(const QString &sql)
    {
        raw(sql);
        transactionEnded();
    }

    void transactionEnded()
    {
        parked.clear();
        parkedKept.clear();
        failedInTransaction = false;
    }

    // A read that stopped part way (`error`, the driver's) fails as a whole,
    // and fails the open transaction, which PostgreSQL has aborted.
    void readStopped(const QSqlError &error)
    {
        lastError = readFailure(error);
        if (depth > 0)
            failedInTransaction = true;
    }

    // A kept statement let go: PostgreSQL frees it on the server, which an
    // aborted transaction refuses, so inside one it waits till the end.
    void release(const std::shared_ptr<QSqlQuery> &q)
    {
        if (depth > 0 && params.engine == Engine::PostgreSQL)
            parkedKept.push_back(q);
    }

    void forgetKept()
    {
        for (const Kept &k : std::as_const(kept))
            release(k.query);
        kept.clear();
        server.forget();
    }

    // A statement without values as it stands; `answer`, when given, takes
    // the server's command tag ("COMMIT", or "ROLLBACK" for a COMMIT of an
    // aborted transaction), whichever way the statement went.
    bool raw(const QString &sql, QByteArray *answer = nullptr)
    {
        switch (server.command(sql)) {
        case detail::ServerStatements::Outcome::Done:
            if (answer)
                *answer = server.commandTag();
            return true;
        case detail::ServerStatements::Outcome::Failed:
            lastError = errorText(server.lastError());
            return false;
        case detail::ServerStatements::Outcome::NotTaken:
            break;
        }
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            lastError = errorText(q.lastError());
            return false;
        }
        if (answer)
            *answer = detail::commandTag(q.result()->handle());
        return true;
    }

    // What every PostgreSQL session of ours needs before the first statement.
    bool startSession()
    {
        return raw(QStringLiteral("SET standard_conforming_strings = on"))
               && raw(QStringLiteral("SET client_encoding = 'UTF8'"));
    }

    // Opens the PostgreSQL session again after the server ended ours
    // (restart, network, administrator), so that the program goes on
    // working without a restart.
    bool reconnect()
    {
        kept.clear();
        parked.clear();
        parkedKept.clear();
        server.detach();
        db.close();
        if (!db.open() || !startSession()) {
            lastError = QStringLiteral("與資料庫伺服器的連線中斷, 無法重新連線: %1").arg(errorText(db.lastError()));
            return false;
        }
        server.attach(db);
        return true;
    }

    // After a failure outside a transaction: true when the session had been
    // lost and a new one is open. Inside a transaction the work already sent
    // is gone with the session, so the transaction must fail as a whole.
    bool reconnectIfLost()
    {
        if (params.engine != Engine::PostgreSQL || depth > 0 || !opened)
            return false;
        const QString failure = lastError;
        if (db.isOpen()) {
            QSqlQuery probe(db);
            if (probe.exec(QStringLiteral("select 1")))
                return false; // the session is fine; the statement was wrong
        }
        if (!reconnect())
            return false;
        lastError = QStringLiteral("與資料庫伺服器的連線中斷, 已重新連線, 請再操作一次: %1").arg(failure);
        return true;
    }

    // Before a statement: false with the reason when none can be run now.
    bool ready()
    {
        if (failedBegins > 0) {
            lastError = beginFailure;
            return false;
        }
        if (!opened) {
            lastError = QStringLiteral("資料庫尚未連線");
            return false;
        }
        if (db.isOpen())
            return true;
        if (params.engine == Engine::PostgreSQL && depth == 0)
            return reconnect();
        lastError = QStringLiteral("與資料庫伺服器的連線中斷");
        if (depth > 0)
            failedInTransaction = true;
        return false;
    }

    // After a failure outside a transaction: whether the session had been
    // lost, a new one is open and the statement only reads, so that it runs
    // once more (a write might have reached the server).
    bool runsAgainOnANewSession(const QString &sql)
    {
        if (!reconnectIfLost())
            return false;
        static const QRegularExpression read(QStringLiteral("^\\s*(select|with)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        return read.match(sql).hasMatch();
    }

    // run(), once more on a new session when the connection was lost and
    // the statement only reads.
    bool execute(QSqlQuery &q, const QString &sql, const QVariantList &values)
    {
        if (run(q, sql, values))
            return true;
        if (!runsAgainOnANewSession(sql))
            return false;
        const bool forwardOnly = q.isForwardOnly();
        const QSql::NumericalPrecisionPolicy precision = q.numericalPrecisionPolicy();
        q = QSqlQuery(db);
        q.setForwardOnly(forwardOnly);
        q.setNumericalPrecisionPolicy(precision);
        return run(q, sql, values);
    }

    // A statement to run: the kept one of that text (`*prepared`: it only
    // needs its values), a new one kept from now on, or one for this call.
    std::shared_ptr<QSqlQuery> statement(const QString &sql, const QVariantList &values, Prepare prepare,
                                         bool *prepared)
    {
        *prepared = false;
        auto it = prepare == Prepare::Reuse && !values.isEmpty() ? kept.find(sql) : kept.end();
        if (it != kept.end()) {
            it->used = ++tick;
            *prepared = true;
            return it->query;
        }
        auto q = std::make_shared<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (prepare != Prepare::Reuse || values.isEmpty())
            return q;
        if (kept.size() >= kKeptStatements) {
            auto oldest = kept.begin();
            for (auto k = kept.begin(); k != kept.end(); ++k)
                if (k->used < oldest->used)
                    oldest = k;
            release(oldest->query);
            kept.erase(oldest);
        }
        kept.insert(sql, Kept{q, ++tick});
        return q;
    }

    // run() for a statement that may be prepared already. A kept statement
    // that fails outside a transaction is let go; when the session had been
    // lost, a read runs once more on the new one (see execute()).
    bool runStatement(std::shared_ptr<QSqlQuery> &q, bool prepared, const QString &sql, const QVariantList &values)
    {
        if (!prepared) {
            if (execute(*q, sql, values))
                return true;
            // not kept when its first run failed (on PostgreSQL run() has
            // parked a copy till the transaction ends)
            kept.remove(sql);
            return false;
        }
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, values.at(i));
        if (q->exec())
            return true;
        lastError = errorText(q->lastError());
        if (depth > 0) {
            failedInTransaction = true;
            return false;
        }
        kept.remove(sql);
        if (!runsAgainOnANewSession(sql))
            return false;
        q = std::make_shared<QSqlQuery>(db);
        q->setForwardOnly(true);
        return run(*q, sql, values);
    }

    // A statement through libpq on PostgreSQL (see serverstatements.h), sent
    // by `send(inTransaction)`: nullopt when it is not taken there and the
    // Qt driver is to run it. Failures are handled as runStatement() does.
    template <class Send>
    std::optional<bool> onServer(const QString &sql, Send send)
    {
        using Outcome = detail::ServerStatements::Outcome;
        Outcome outcome = send(depth > 0);
        if (outcome == Outcome::NotTaken)
            return std::nullopt;
        if (outcome == Outcome::Failed) {
            lastError = errorText(server.lastError());
            if (depth > 0) {
                failedInTransaction = true;
                return false;
            }
            if (!runsAgainOnANewSession(sql))
                return false;
            outcome = send(false);
            if (outcome == Outcome::Failed)
                lastError = errorText(server.lastError());
            if (outcome != Outcome::Done)
                return false;
        }
        return true;
    }

    // A statement with values through libpq on PostgreSQL: nullopt when the
    // Qt driver is to run it.
    std::optional<bool> runOnServer(const QString &sql, const QVariantList &values, Prepare prepare,
                                    std::vector<qlonglong> *ids = nullptr)
    {
        const bool keep = prepare == Prepare::Reuse;
        const std::optional<bool> done =
            onServer(sql, [&](bool inTransaction) { return server.run(sql, values, keep, inTransaction, ids); });
        if (done.value_or(false))
            affected = server.affectedRows();
        return done;
    }

    // A statement that changes tables: what was learnt of them goes.
    void schemaMayChange(const QString &sql)
    {
        static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (ddl.match(sql).hasMatch()) {
            forgetKept();
        }
    }

    const TableInfo *info(const QString &table);
};

const TableInfo *Connection::Private::info(const QString &table)
{
    const QString key = table.trimmed().toLower();
    auto it = tables.constFind(key);
    if (it != tables.constEnd())
        return &it.value();
    if (key.isEmpty() || !ready())
        return nullptr;
    TableInfo t;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (params.engine == Engine::SQLite) {
        q.prepare(QStringLiteral("select name, lower(type), pk from pragma_table_info(?) order by cid"));
        q.bindValue(0, key);
        if (!q.exec())
            return nullptr;
        std::vector<std::pair<int, QString>> pk;
        while (q.next()) {
            t.columns << q.value(0).toString();
            t.types << q.value(1).toString();
            if (q.value(2).toInt() > 0)
                pk.emplace_back(q.value(2).toInt(), q.value(0).toString());
        }
        std::sort(pk.begin(), pk.end());
        for (const auto &k : pk)
            t.primaryKey << k.second;
    } else {
        q.prepare(QStringLiteral("select column_name, lower(data_type) from information_schema.columns "
                                 "where table_schema = current_schema() and table_name = ? order by ordinal_position"));
        q.bindValue(0, key);
        if (!q.exec())
            return nullptr;
        while (q.next()) {
            t.columns << q.value(0).toString();
            t.types << q.value(1).toString();
        }
        QSqlQuery k(db);
        k.setForwardOnly(true);
        k.prepare(
            QStringLiteral("select kcu.column_name from information_schema.table_constraints tc "
                           "join information_schema.key_column_usage kcu on kcu.constraint_name = tc.constraint_name "
                           "and kcu.table_schema = tc.table_schema and kcu.table_name = tc.table_name "
                           "where tc.constraint_type = 'PRIMARY KEY' and tc.table_schema = current_schema() "
                           "and tc.table_name = ? order by kcu.ordinal_position"));
        k.bindValue(0, key);
        if (k.exec()) {
            while (k.next())
                t.primaryKey << k.value(0).toString();
        }
    }
    if (t.columns.isEmpty())
        return nullptr; // not cached: the table may be made later
    return &tables.insert(key, t).value();
}

Connection::Connection() : d(std::make_unique<Private>())
{
    // What a read frees stays for the next read (freedmemory.h).
    keepFreedMemory();
}

Connection::~Connection()
{
    close();
}

bool Connection::open(const QString &connectionString, const QString &baseDir)
{
    const ConnectionParams p = parseConnectionString(connectionString, baseDir);
    if (!p.valid) {
        close();
        d->params = p;
        d->lastError = p.error;
        return false;
    }
    return open(p);
}

bool Connection::open(const ConnectionParams &params)
{
    close();
    d->params = params;
    if (!params.valid) {
        d->lastError = params.error.isEmpty() ? QStringLiteral("連線設定不正確") : params.error;
        return false;
    }
    if (params.engine == Engine::SQLite) {
        if (!QFileInfo::exists(params.path)) {
            d->lastError = QStringLiteral("找不到資料庫檔案: %1").arg(QDir::toNativeSeparators(params.path));
            return false;
        }
        return openSqlite(params.path, false);
    }
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name);
    d->db.setHostName(params.host);
    d->db.setPort(params.port);
    d->db.setDatabaseName(params.database);
    d->db.setUserName(params.user);
    d->db.setPassword(params.password);
    d->db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!d->db.open()) {
        d->lastError = QStringLiteral("無法連線到資料庫伺服器: %1").arg(errorText(d->db.lastError()));
        close();
        return false;
    }
    if (!d->startSession()) {
        close();
        return false;
    }
    d->server.attach(d->db);
    d->opened = true;
    return true;
}

bool Connection::openSqlite(const QString &path, bool create)
{
    close();
    d->params.engine = Engine::SQLite;
    d->params.path = path;
    d->params.valid = true;
    if (!create && !QFileInfo::exists(path)) {
        d->lastError = QStringLiteral("找不到資料庫檔案: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
    d->db.setDatabaseName(path);
    // Several windows and users share the file: wait for a writer rather
    // than failing at once.
    d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!d->db.open()) {
        d->lastError = QStringLiteral("無法開啟資料庫檔案: %1").arg(errorText(d->db.lastError()));
        close();
        return false;
    }
    // The rollback journal (not WAL) keeps the file usable from a shared
    // network folder, where WAL's shared memory does not work. A 64 MB page
    // cache holds the tables a session scans; on a local disk the file is
    // also read through a memory map (no copy per page), which a network
    // folder cannot be trusted with.
    if (!d->raw(QStringLiteral("PRAGMA foreign_keys = OFF")) || !d->raw(QStringLiteral("PRAGMA cache_size = -65536"))
        || !d->raw(onNetworkFolder(path) ? QStringLiteral("PRAGMA mmap_size = 0")
                                         : QStringLiteral("PRAGMA mmap_size = 268435456"))) {
        close();
        return false;
    }
    // Datasets ask the file whether their rows are still those stored.
    if (!detail::registerRowsDigest(detail::sqliteHandle(*this))) {
        d->lastError = QStringLiteral("無法開啟資料庫檔案: %1").arg(path);
        close();
        return false;
    }
    d->opened = true;
    return true;
}

void Connection::close()
{
    if (d->db.isValid()) {
        if (d->db.isOpen()) {
            if (d->depth > 0)
                d->endTransaction(QStringLiteral("ROLLBACK"));
            d->kept.clear();
            d->parked.clear();
            d->parkedKept.clear();
            d->server.detach();
            d->db.close();
        }
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
    }
    d->opened = false;
    d->depth = 0;
    d->rollbackOnly = false;
    d->onCommit.clear();
    d->atCommit.reset();
    d->tables.clear();
}

bool Connection::isOpen() const
{
    return d->opened && d->db.isValid();
}

Engine Connection::engine() const
{
    return d->params.engine;
}

const ConnectionParams &Connection::params() const
{
    return d->params;
}

QString Connection::lastError() const
{
    return d->lastError;
}

QSqlDatabase Connection::database() const
{
    return d->db;
}

bool Connection::exec(const QString &sql, const QVariantList &values, Prepare prepare)
{
    if (!d->ready())
        return false;
    const QString text = d->adapt(engine(), sql);
    if (values.isEmpty())
        d->schemaMayChange(text);
    else if (const std::optional<bool> done = d->runOnServer(text, values, prepare))
        return *done;
    bool prepared;
    auto q = d->statement(text, values, prepare, &prepared);
    if (!d->runStatement(q, prepared, text, values))
        return false;
    d->affected = q->numRowsAffected();
    q->finish();
    return true;
}

int Connection::affectedRows() const
{
    return d->affected;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &values, Prepare prepare)
{
    if (!d->ready())
        return {};
    const QString text = d->adapt(engine(), sql);
    bool prepared;
    auto q = d->statement(text, values, prepare, &prepared);
    if (!d->runStatement(q, prepared, text, values))
        return {};
    QVariant value;
    if (q->next())
        value = q->value(0);
    // The server runs the statement to its end whatever is read of it: a
    // failure after the first row fails it (and the transaction) there.
    if (engine() == Engine::PostgreSQL)
        while (q->next()) {
        }
    if (q->lastError().isValid()) {
        d->readStopped(q->lastError());
        value.clear();
    }
    q->finish(); // a kept statement must not hold the file's read lock
    return value;
}

std::vector<QVariantList> Connection::rows(const QString &sql, const QVariantList &values, bool *ok, Prepare prepare)
{
    std::vector<QVariantList> result;
    if (ok)
        *ok = false;
    if (!d->ready())
        return result;
    const QString text = d->adapt(engine(), sql);
    bool prepared;
    auto q = d->statement(text, values, prepare, &prepared);
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!d->runStatement(q, prepared, text, values))
        return result;
    const int n = q->record().count();
    while (q->next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q->value(i);
        result.push_back(std::move(row));
    }
    if (q->lastError().isValid()) {
        d->readStopped(q->lastError());
        result.clear();
    } else if (ok) {
        *ok = true;
    }
    q->finish();
    return result;
}

std::vector<QVariantList> Connection::rowsAsText(const QString &sql, const QVariantList &values, bool *ok)
{
    if (ok)
        *ok = false;
    if (!d->ready())
        return {};
    if (engine() == Engine::PostgreSQL && !values.isEmpty()) {
        const QString text = d->adapt(engine(), sql);
        std::vector<QVariantList> taken;
        const std::optional<bool> done = d->onServer(text, [&](bool inTransaction) {
            return d->server.run(text, values, true, inTransaction, nullptr, &taken);
        });
        if (done) {
            if (!*done)
                return {};
            if (ok)
                *ok = true;
            return taken;
        }
    }
    return rows(sql, values, ok);
}

bool Connection::select(QSqlQuery &query, const QString &sql, const QVariantList &values,
                        const std::function<void()> &read)
{
    if (!d->ready())
        return false;
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!d->execute(query, d->adapt(engine(), sql), values))
        return false;
    read();
    if (query.lastError().isValid()) {
        d->readStopped(query.lastError());
        return false;
    }
    return true;
}

bool Connection::insertReturningId(const QString &sql, const QVariantList &values, const QString &idColumn,
                                   QVariant *id, Prepare prepare)
{
    QVariantList ids;
    if (!insertReturningIds(sql, values, idColumn, 1, &ids, prepare))
        return false;
    if (id)
        *id = ids.value(0);
    return true;
}

bool Connection::insertReturningIds(const QString &sql, const QVariantList &values, const QString &idColumn,
                                    int rowCount, QVariantList *ids, Prepare prepare)
{
    if (!d->ready())
        return false;
    bool prepared;
    const bool pg = engine() == Engine::PostgreSQL;
    const QString text = pg ? sql + QStringLiteral(" RETURNING \"%1\"").arg(idColumn.toLower()) : sql;
    if (pg) {
        std::vector<qlonglong> taken;
        if (const std::optional<bool> done = d->runOnServer(text, values, prepare, &taken)) {
            if (!*done)
                return false;
            d->affected = rowCount;
            putReturnedIds(taken, rowCount, ids);
            return ids->size() == rowCount;
        }
    }
    auto q = d->statement(text, values, prepare, &prepared);
    if (!d->runStatement(q, prepared, text, values))
        return false;
    d->affected = pg ? rowCount : q->numRowsAffected();
    ids->clear();
    if (pg) {
        std::vector<qlonglong> taken;
        while (q->next())
            taken.push_back(q->value(0).toLongLong());
        putReturnedIds(taken, rowCount, ids);
    } else {
        const QVariant lastId = q->lastInsertId();
        if (!lastId.isValid() && rowCount == 1) {
            ids->append(QVariant());
        } else {
            const qlonglong last = lastId.toLongLong();
            for (int i = rowCount - 1; i >= 0; --i)
                ids->append(last - i);
        }
    }
    q->finish();
    return ids->size() == rowCount;
}

bool Connection::execScript(const QString &script)
{
    if (!d->ready())
        return false;
    d->forgetKept();
    QString statement;
    const QStringList lines = script.split(QLatin1Char('\n'));
    auto flush = [&]() {
        const QString text = statement.trimmed();
        statement.clear();
        if (text.isEmpty() || text == QLatin1String(";"))
            return true;
        QSqlQuery q(d->db);
        q.setForwardOnly(true);
        if (!q.exec(text)) {
            d->lastError = errorText(q.lastError()) + QStringLiteral("\n") + text.left(300);
            return false;
        }
        return true;
    };
    for (const QString &line : lines) {
        statement += line;
        statement += QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';')) && !flush())
            return false;
    }
    return flush();
}

bool Connection::begin()
{
    if (!d->ready())
        return false;
    if (d->depth == 0) {
        // SQLite: take the write lock at once so two writers wait on the busy
        // timeout instead of deadlocking when both upgrade a read lock.
        const QString sql = engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
        // a session lost while the program stood idle is renewed here, before
        // anything of the transaction has been sent
        if (!d->raw(sql) && !(d->reconnectIfLost() && d->raw(sql)))
            return false;
        d->rollbackOnly = false;
        d->failedInTransaction = false;
    }
    ++d->depth;
    return true;
}

bool Connection::beginWith(const QString &first)
{
    if (first.isEmpty())
        return begin();
    if (!d->ready())
        return false;
    using Outcome = detail::ServerStatements::Outcome;
    const Outcome sent = d->depth == 0 && engine() == Engine::PostgreSQL
                             ? d->server.command(QStringLiteral("BEGIN; ") + first)
                             : Outcome::NotTaken;
    if (sent == Outcome::NotTaken) {
        if (!begin())
            return false;
        if (exec(first))
            return true;
        const QString error = d->lastError;
        rollback();
        d->lastError = error;
        return false;
    }
    if (sent == Outcome::Failed) {
        // The begin may have gone through and `first` failed: nothing stays
        // open. A session lost while the program stood idle is renewed and
        // the transaction begun on the new one.
        const QString error = errorText(d->server.lastError());
        if (d->raw(QStringLiteral("ROLLBACK"))) {
            d->lastError = error;
            return false;
        }
        d->lastError = error;
        if (!d->reconnectIfLost() || !d->raw(QStringLiteral("BEGIN; ") + first))
            return false;
    }
    d->rollbackOnly = false;
    d->failedInTransaction = false;
    ++d->depth;
    return true;
}

bool Connection::beginWithRead(const QString &first, const QString &read, const QVariantList &values,
                               std::optional<std::vector<QVariantList>> *rows)
{
    rows->reset();
    if (read.isEmpty())
        return beginWith(first);
    if (!d->ready())
        return false;
    if (d->depth == 0 && engine() == Engine::PostgreSQL && !first.isEmpty()) {
        using Outcome = detail::ServerStatements::Outcome;
        std::vector<QVariantList> taken;
        const Outcome sent = d->server.pipeline(
            {{QStringLiteral("BEGIN"), {}, false}, {first, {}, false}, {d->adapt(engine(), read), values, true}}, 2,
            &taken);
        using Status = detail::ServerStatements::Status;
        const Status status = d->server.transactionStatus();
        const bool begun = sent == Outcome::Done || d->server.failedStep() == 2;
        if (sent == Outcome::Failed && !begun) {
            // The begin or the lock failed: nothing stays open. A session
            // lost meanwhile is renewed by the begin on its own below.
            const QString error = errorText(d->server.lastError());
            if (status == Status::InTransaction || status == Status::Failed) {
                d->raw(QStringLiteral("ROLLBACK"));
                d->lastError = error;
                return false;
            }
        } else if (sent != Outcome::NotTaken) {
            const QString error = errorText(d->server.lastError());
            d->rollbackOnly = false;
            d->failedInTransaction = sent == Outcome::Failed;
            ++d->depth;
            if (sent == Outcome::Done)
                *rows = std::move(taken);
            else
                d->lastError = error;
            return true;
        }
    }
    if (!beginWith(first))
        return false;
    bool ok = false;
    std::vector<QVariantList> taken = this->rows(read, values, &ok);
    if (ok)
        *rows = std::move(taken);
    return true;
}

bool Connection::readAtCommit(const QString &read, const QVariantList &values,
                              std::function<void(const std::vector<QVariantList> &)> take)
{
    if (d->depth != 1 || d->atCommit)
        return false;
    d->atCommit = Private::ReadAtCommit{read, values, std::move(take)};
    return true;
}

bool Connection::commit()
{
    if (d->depth == 0) {
        d->lastError = QStringLiteral("沒有進行中的交易");
        return false;
    }
    if (--d->depth > 0)
        return !d->rollbackOnly;
    std::vector<std::function<void()>> actions;
    actions.swap(d->onCommit);
    std::optional<Private::ReadAtCommit> atCommit;
    atCommit.swap(d->atCommit);
    if (d->rollbackOnly || d->failedInTransaction) {
        const QString error = d->lastError;
        d->endTransaction(QStringLiteral("ROLLBACK"));
        d->rollbackOnly = false;
        d->lastError = error.isEmpty() ? QStringLiteral("交易已取消, 資料未寫入")
                                       : QStringLiteral("交易已取消, 資料未寫入: ") + error;
        return false;
    }
    QByteArray answer;
    std::vector<QVariantList> read;
    bool committed = false;
    if (atCommit && engine() == Engine::PostgreSQL) {
        using Outcome = detail::ServerStatements::Outcome;
        const Outcome sent = d->server.pipeline(
            {{d->adapt(engine(), atCommit->sql), atCommit->values, true}, {QStringLiteral("COMMIT"), {}, false}}, 0,
            &read);
        if (sent == Outcome::Failed) {
            const QString error = errorText(d->server.lastError());
            d->endTransaction(QStringLiteral("ROLLBACK"));
            d->lastError = QStringLiteral("交易已取消, 資料未寫入: ") + error;
            return false;
        }
        committed = sent == Outcome::Done;
        if (committed)
            answer = d->server.commandTag();
    }
    if (atCommit && !committed) {
        bool ok = false;
        ++d->depth; // still inside the transaction
        read = rows(atCommit->sql, atCommit->values, &ok);
        --d->depth;
        if (!ok) {
            const QString error = d->lastError;
            d->endTransaction(QStringLiteral("ROLLBACK"));
            d->lastError = QStringLiteral("交易已取消, 資料未寫入: ") + error;
            return false;
        }
    }
    if (!committed && !d->raw(QStringLiteral("COMMIT"), &answer)) {
        const QString error = d->lastError;
        d->endTransaction(QStringLiteral("ROLLBACK"));
        d->lastError = error;
        return false;
    }
    // PostgreSQL ends an aborted transaction this way, without an error:
    // a statement failed that the data layer did not see fail (a caller's
    // own read through select(), rows left unread).
    if (answer == "ROLLBACK") {
        d->transactionEnded();
        d->lastError = QStringLiteral("交易已取消, 資料未寫入");
        return false;
    }
    d->parked.clear();
    d->parkedKept.clear();
    if (atCommit)
        atCommit->take(read);
    for (auto &action : actions)
        action();
    return true;
}

void Connection::rollback()
{
    if (d->depth == 0)
        return;
    d->rollbackOnly = true;
    if (--d->depth > 0)
        return;
    d->onCommit.clear();
    d->atCommit.reset();
    const QString error = d->lastError;
    d->endTransaction(QStringLiteral("ROLLBACK"));
    d->lastError = error; // the reason for the rollback matters more
    d->rollbackOnly = false;
}

bool Connection::inTransaction() const
{
    return d->depth > 0;
}

void Connection::afterCommit(std::function<void()> action)
{
    if (d->depth == 0)
        action();
    else
        d->onCommit.push_back(std::move(action));
}

bool Connection::hasTable(const QString &table) const
{
    return d->info(table) != nullptr;
}

QStringList Connection::columns(const QString &table) const
{
    const TableInfo *t = d->info(table);
    return t ? t->columns : QStringList();
}

QStringList Connection::primaryKey(const QString &table) const
{
    const TableInfo *t = d->info(table);
    return t ? t->primaryKey : QStringList();
}

QStringList Connection::columnTypes(const QString &table) const
{
    const TableInfo *t = d->info(table);
    return t ? t->types : QStringList();
}

void Connection::clearTableCache()
{
    d->tables.clear();
    d->tableNames.clear();
    d->forgetKept();
}

QStringList detail::serverTableNames(Connection &connection, const std::vector<quint32> &oids)
{
    QHash<quint32, QString> &known = connection.d->tableNames;
    QStringList missing;
    for (const quint32 oid : oids)
        if (oid != 0 && !known.contains(oid) && !missing.contains(QString::number(oid)))
            missing << QString::number(oid);
    if (!missing.isEmpty()) {
        // the oids are numbers the server gave
        bool ok = false;
        const std::vector<QVariantList> named =
            connection.rows(QStringLiteral("select cast(oid as bigint), relname from pg_class where oid in (%1)")
                                .arg(missing.join(QLatin1Char(','))),
                            {}, &ok, Prepare::Once);
        if (!ok)
            return {};
        for (const QVariantList &row : named)
            known.insert(quint32(row.value(0).toLongLong()), row.value(1).toString());
    }
    QStringList names;
    for (const quint32 oid : oids)
        names << (oid != 0 ? known.value(oid) : QString());
    return names;
}

detail::ServerStatements *detail::startServerRead(Connection &connection, const QString &sql,
                                                  const QVariantList &values, bool *failed)
{
    Connection::Private &d = *connection.d;
    *failed = false;
    if (connection.engine() != Engine::PostgreSQL)
        return nullptr;
    if (!d.ready()) {
        *failed = true;
        return nullptr;
    }
    const QString text = d.adapt(Engine::PostgreSQL, sql);
    const std::optional<bool> started = d.onServer(text, [&](bool) { return d.server.startRead(text, values); });
    if (!started)
        return nullptr;
    *failed = !*started;
    return *started ? &d.server : nullptr;
}

void detail::endServerRead(Connection &connection)
{
    connection.d->server.endRead();
}

QString detail::readStopped(Connection &connection, const QSqlError &error)
{
    connection.d->readStopped(error);
    return connection.d->lastError;
}

void Connection::refuseTillTransactionEnds()
{
    if (d->failedBegins++ == 0)
        d->beginFailure = d->lastError;
}

void Connection::endRefusal()
{
    d->failedBegins = std::max(0, d->failedBegins - 1);
}

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_open = m_connection.begin();
    m_beginFailed = !m_open;
    if (m_beginFailed)
        m_connection.refuseTillTransactionEnds();
}

Transaction::Transaction(Connection &connection, const QString &first) : m_connection(connection)
{
    m_open = m_connection.beginWith(first);
    m_beginFailed = !m_open;
    if (m_beginFailed)
        m_connection.refuseTillTransactionEnds();
}

Transaction::Transaction(Connection &connection, const QString &first, const QString &read, const QVariantList &values)
    : m_connection(connection)
{
    m_open = m_connection.beginWithRead(first, read, values, &m_firstRead);
    m_beginFailed = !m_open;
    if (m_beginFailed)
        m_connection.refuseTillTransactionEnds();
}

Transaction::~Transaction()
{
    if (m_open)
        m_connection.rollback();
    endRefusal();
}

bool Transaction::commit()
{
    endRefusal();
    if (!m_open)
        return false;
    m_open = false;
    return m_connection.commit();
}

void Transaction::rollback()
{
    endRefusal();
    if (!m_open)
        return;
    m_open = false;
    m_connection.rollback();
}

void Transaction::endRefusal()
{
    if (!m_beginFailed)
        return;
    m_beginFailed = false;
    m_connection.endRefusal();
}

} // namespace qdb
