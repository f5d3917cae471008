/*
 * Gives each test a database of its own, copied from a template made once per schema version. On
 * SQLite the template is a file under the system temp folder, copied into a fresh folder. On
 * PostgreSQL it is a template database, built under an advisory lock shared by all test processes
 * and cloned with create database. The schema hash names both kinds, so a changed schema file
 * leads to a new template. One admin connection per process makes and drops the PostgreSQL
 * databases, and folders from tempDir are removed after each test by the listener that
 * installTempDirCleanup registers.
 */
#include "support/testdb.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "common/result.h"
#include "platform/db/schema.h"

namespace qtest {

namespace {

// Defaults for any key missing from QUELT_TEST_PG; present tells whether the variable was set at
// all.
struct PgConfig {
    bool present = false;
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user, password, database = QStringLiteral("postgres");
};

// Parses "key=value" parts split on ';', with keys trimmed and lower-cased and unknown keys
// ignored; e.g. "host=db; PORT=5433" gives host db, port 5433, user empty, database postgres. A
// non-numeric port becomes 0 through toInt.
PgConfig pgConfig()
{
    PgConfig c;
    const QString text = qEnvironmentVariable("QUELT_TEST_PG");
    if (text.trimmed().isEmpty())
        return c;
    c.present = true;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // eq is -1 when there is no '=' and 0 when the key is empty; both parts are skipped.
        if (eq <= 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            c.host = value;
        else if (key == QLatin1String("port"))
            c.port = value.toInt();
        else if (key == QLatin1String("user"))
            c.user = value;
        else if (key == QLatin1String("password"))
            c.password = value;
        else if (key == QLatin1String("database") || key == QLatin1String("dbname"))
            c.database = value;
    }
    return c;
}

// The database is passed apart from c.database, so one config reaches both the server's own
// database and each test database.
qdb::ConnectionParams pgParams(const PgConfig &c, const QString &database)
{
    qdb::ConnectionParams p;
    p.engine = qdb::Engine::PostgreSQL;
    p.host = c.host;
    p.port = c.port;
    p.user = c.user;
    p.password = c.password;
    p.database = database;
    p.valid = true;
    return p;
}

QString databaseDir()
{
    return QStringLiteral(QUELT_SOURCE_DIR "/database");
}

// Changes whenever a schema or row file (or the code applying them) does,
// so a stale template is never reused.
QString schemaHash()
{
    // Computed once per process. The files are sorted so the hash does not depend on iteration
    // order, and each path is hashed with its content, so a renamed file changes it too. Only the
    // first 12 hex digits are kept.
    static const QString hash = [] {
        QCryptographicHash h(QCryptographicHash::Sha1);
        QStringList files;
        QDirIterator it(databaseDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files << QStringLiteral(QUELT_SOURCE_DIR "/src/platform/db/schema.cpp");
        files.sort();
        for (const QString &path : files) {
            QFile f(path);
            h.addData(path.toUtf8());
            // A file that cannot be opened contributes only its path.
            if (f.open(QIODevice::ReadOnly))
                h.addData(f.readAll());
        }
        return QString::fromLatin1(h.result().toHex().left(12));
    }();
    return hash;
}

QString uniqueSuffix()
{
    // Process id, a per-process counter and 24 random bits as six hex digits keep names apart
    // across processes and within one; e.g. pid 4120, third call, random 0x0a1b2c gives
    // "4120_3_0a1b2c".
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

// A function-local static, so adminConnection and dropAdmin share one pointer.
qdb::Connection *&adminSlot()
{
    static qdb::Connection *admin = nullptr;
    return admin;
}

void dropAdmin()
{
    delete adminSlot();
    adminSlot() = nullptr;
}

// One connection per test process to the server's own database, for making
// and dropping the test databases. Closed with the application object:
// Qt's SQL registry is gone by the time static objects are destroyed.
quelt::Expected<qdb::Connection *> adminConnection()
{
    // An open connection is reused; a closed one is reopened on the same object, and the post
    // routine is registered only when the object is first made.
    qdb::Connection *&admin = adminSlot();
    if (admin && admin->isOpen())
        return admin;
    if (!admin) {
        admin = new qdb::Connection;
        qAddPostRoutine(dropAdmin);
    }
    const PgConfig c = pgConfig();
    // On failure the object stays in the slot, so a later call tries to open it again.
    if (!admin->open(pgParams(c, c.database)))
        return quelt::Result::refused(admin->lastError());
    return admin;
}

QString quoted(const QString &name)
{
    // Double quotes make PostgreSQL take the name as written instead of folding it to lower case.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Applies the schema and delivered rows to a new, empty template database.
quelt::Result fillTemplate(const std::function<bool(qdb::Connection &)> &open)
{
    // The connection is closed on both outcomes, so no session of its own is left on the template
    // when it is renamed or cloned.
    qdb::Connection c;
    QString error;
    bool ok = open(c);
    if (!ok)
        error = c.lastError();
    else
        ok = qdb::createDatabase(c, databaseDir(), &error);
    c.close();
    if (!ok)
        return quelt::Result::refused(QStringLiteral("建立測試資料庫失敗: ") + error);
    return {};
}

// A template made once per test process: the first result, or the first
// failure, is kept for every later test.
class OnceResult {
public:
    // The mutex makes concurrent callers in one process wait for the first make(). After that its
    // result, success or failure, is returned unchanged, so a failed template is never tried
    // again.
    quelt::Expected<QString> get(const std::function<quelt::Expected<QString>()> &make)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_made)
            m_made = make();
        return *m_made;
    }

private:
    std::mutex m_mutex;
    std::optional<quelt::Expected<QString>> m_made;
};

// The template database of this schema version, made once by whichever
// test process comes first (the others wait on the advisory lock).
quelt::Expected<QString> pgTemplate()
{
    static OnceResult once;
    return once.get([]() -> quelt::Expected<QString> {
        const auto connected = adminConnection();
        if (!connected)
            return connected.result();
        qdb::Connection *admin = *connected;
        const QString hash = schemaHash();
        const QString name = QStringLiteral("quelt_tpl_") + hash;
        // The hash has 12 hex digits, so left(15) takes all of them: at most 48 bits, which fit
        // the signed 64-bit lock key. Every process with the same schema gets the same key, and
        // pg_advisory_lock blocks until the holder unlocks it.
        const qint64 key = hash.left(15).toLongLong(nullptr, 16);
        admin->scalar(QStringLiteral("select pg_advisory_lock(?)"), {key});
        const QString countSql = QStringLiteral("select count(*) from pg_database where datname = ?");
        QString result, failed;
        // Checked only after taking the lock, because another process may have finished the
        // template while this one waited.
        if (admin->scalar(countSql, {name}).toInt() > 0) {
            result = name;
        } else {
            // Built under a _build name and renamed once filled, so the final name exists only for
            // a complete template; a _build left by an interrupted run is dropped first.
            const QString build = name + QStringLiteral("_build");
            if (admin->scalar(countSql, {build}).toInt() > 0)
                admin->exec(QStringLiteral("drop database %1 with (force)").arg(quoted(build)));
            if (!admin->exec(QStringLiteral("create database %1 template template0").arg(quoted(build)))) {
                failed = admin->lastError();
            } else if (const quelt::Result filled =
                           fillTemplate([&](qdb::Connection &c) { return c.open(pgParams(pgConfig(), build)); });
                       !filled) {
                failed = filled.message();
            } else if (admin->exec(QStringLiteral("alter database %1 rename to %2").arg(quoted(build), quoted(name)))) {
                result = name;
            } else {
                failed = admin->lastError();
            }
        }
        // Unlocked on every path before returning; failed holds the error that stopped the build.
        admin->scalar(QStringLiteral("select pg_advisory_unlock(?)"), {key});
        if (result.isEmpty())
            return quelt::Result::refused(failed);
        return result;
    });
}

// The template file of this schema version; built under a temporary name
// and renamed into place, so parallel test processes never see half a file.
quelt::Expected<QString> sqliteTemplate()
{
    static OnceResult once;
    return once.get([]() -> quelt::Expected<QString> {
        // Shared across processes through the temp folder and keyed by the schema hash.
        const QString dir = QDir::tempPath() + QStringLiteral("/quelt-test-templates");
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/basedb_") + schemaHash() + QStringLiteral(".db");
        if (!QFile::exists(path)) {
            // The unique suffix keeps parallel builders from writing into one file.
            const QString build = path + QStringLiteral(".") + uniqueSuffix();
            if (const quelt::Result filled =
                    fillTemplate([&](qdb::Connection &c) { return c.openSqlite(build, true); });
                !filled) {
                QFile::remove(build);
                return filled;
            }
            // When the rename fails, the build copy is dropped and the file already at path is
            // used; path is returned either way.
            if (!QFile::rename(build, path))
                QFile::remove(build); // another process was first
        }
        return path;
    });
}

std::vector<QString> &scratchDirs()
{
    static std::vector<QString> dirs;
    return dirs;
}

// Removes every folder handed out by tempDir when each test ends, then clears the list so each is
// removed once.
class TempDirCleanup : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (const QString &dir : scratchDirs())
            QDir(dir).removeRecursively();
        scratchDirs().clear();
    }
};

} // namespace

// gtest takes ownership of the appended listener; without this call scratch folders stay behind.
void installTempDirCleanup()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirCleanup);
}

std::vector<qdb::Engine> testEngines()
{
    // SQLite is listed first, so PostgreSQL instances follow it.
    std::vector<qdb::Engine> engines{qdb::Engine::SQLite};
    if (pgConfig().present)
        engines.push_back(qdb::Engine::PostgreSQL);
    return engines;
}

std::string engineName(qdb::Engine engine)
{
    return engine == qdb::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// Errors gather in error and are reported once at the end as a non-fatal failure, so the object is
// still built and destroyed normally. On PostgreSQL m_name is set only once the database exists,
// so the destructor drops nothing otherwise.
TestDatabase::TestDatabase(qdb::Engine engine, bool withSchema)
    : m_engine(engine), m_connection(std::make_unique<qdb::Connection>())
{
    QString error;
    if (engine == qdb::Engine::SQLite) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quelt-test-XXXXXX"));
        // Kept so the folder outlives the QTemporaryDir; the destructor removes it.
        dir.setAutoRemove(false);
        m_name = dir.path() + QStringLiteral("/basedb.db");
        bool ok;
        if (withSchema) {
            const quelt::Expected<QString> tpl = sqliteTemplate();
            ok = tpl && QFile::copy(*tpl, m_name);
            if (ok)
                QFile::setPermissions(m_name, QFile::ReadOwner | QFile::WriteOwner);
            else if (!tpl)
                error = tpl.message();
            // Covers a failed copy when the template itself was fine.
            if (!ok && error.isEmpty())
                error = QStringLiteral("無法複製測試資料庫");
        } else {
            ok = true;
        }
        if (ok && !m_connection->openSqlite(m_name, true))
            error = m_connection->lastError();
    } else {
        const PgConfig c = pgConfig();
        if (!c.present) {
            ADD_FAILURE() << "QUELT_TEST_PG is not set";
            return;
        }
        const auto connected = adminConnection();
        // Without the schema, the database is cloned from template0, the server's empty template.
        const quelt::Expected<QString> tpl =
            withSchema ? pgTemplate() : quelt::Expected<QString>(QStringLiteral("template0"));
        if (!connected)
            error = connected.message();
        if (!tpl)
            error = tpl.message();
        if (connected && tpl) {
            qdb::Connection *admin = *connected;
            const QString name = QStringLiteral("quelt_t_") + uniqueSuffix();
            // strategy file_copy clones by copying the template's files rather than through the
            // write-ahead log.
            if (admin->exec(QStringLiteral("create database %1 template %2 strategy file_copy")
                                .arg(quoted(name), quoted(*tpl)))) {
                m_name = name;
                if (!m_connection->open(pgParams(c, name)))
                    error = m_connection->lastError();
            } else {
                error = admin->lastError();
            }
        }
    }
    if (!error.isEmpty())
        ADD_FAILURE() << "test database: " << error.toStdString();
}

TestDatabase::~TestDatabase()
{
    // The own connection is closed first; on PostgreSQL "with (force)" still ends any other
    // session, such as a second clerk's, before the drop. On SQLite the whole folder the
    // constructor made goes.
    m_connection->close();
    if (m_name.isEmpty())
        return;
    if (m_engine == qdb::Engine::SQLite) {
        QDir(QFileInfo(m_name).absolutePath()).removeRecursively();
    } else {
        if (const auto admin = adminConnection())
            (*admin)->exec(QStringLiteral("drop database if exists %1 with (force)").arg(quoted(m_name)));
    }
}

QString TestDatabase::connectionString() const
{
    if (m_engine == qdb::Engine::SQLite) {
        QString mdb = m_name;
        // chop(3) drops ".db", so ".../basedb.db" appears in the string as ".../basedb.mdb".
        mdb.chop(3); // ".db"
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=harbinex;"
                              "User ID=admin;Data Source=%1.mdb;Persist Security Info=True")
            .arg(mdb);
    }
    // The PostgreSQL form gives host and port as "Data Source=host,port" and the test database as
    // Initial Catalog.
    const PgConfig c = pgConfig();
    return QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;;User ID=%2;"
                          "Initial Catalog=%3;Data Source=%4,%5;")
        .arg(c.password, c.user, m_name, c.host)
        .arg(c.port);
}

std::unique_ptr<qdb::Connection> TestDatabase::connectAgain() const
{
    auto c = std::make_unique<qdb::Connection>();
    // Failure is non-fatal: the connection is returned unopened.
    if (!c->open(connectionString()))
        ADD_FAILURE() << "connect again: " << c->lastError().toStdString();
    return c;
}

std::vector<std::string> keptStatementsReading(qdb::Connection &connection, const QStringList &tables)
{
    // Only PostgreSQL sessions keep prepared statements for this to find.
    if (connection.engine() != qdb::Engine::PostgreSQL)
        return {};
    bool ok = false;
    const std::vector<QVariantList> kept =
        connection.rows(QStringLiteral("select statement from pg_prepared_statements order by prepare_time"), {}, &ok);
    EXPECT_TRUE(ok) << connection.lastError().toStdString();
    // The tables form one alternation; e.g. {stock, orders} gives
    // \b(from|join)\s+(stock|orders)\b, so "FROM stock s" matches but "from stocks" does not.
    const QRegularExpression reading(QStringLiteral("\\b(from|join)\\s+(%1)\\b").arg(tables.join(u'|')),
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> found;
    for (const QVariantList &row : kept)
        if (const QString statement = row.value(0).toString(); reading.match(statement).hasMatch())
            found.push_back(statement.toStdString());
    return found;
}

QString tempDir()
{
    // Auto-remove is off so the folder outlives this function; TempDirCleanup removes it when the
    // test ends.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quelt-scratch-XXXXXX"));
    dir.setAutoRemove(false);
    scratchDirs().push_back(dir.path());
    return dir.path();
}

} // namespace qtest
