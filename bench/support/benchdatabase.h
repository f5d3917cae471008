#pragma once

// A fresh database for a benchmark: an SQLite file in a new temporary
// folder, or the PostgreSQL database a connection string names, emptied
// first; the schema and delivered rows of database/ applied. Each target
// defines QUELT_SOURCE_DIR.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/schema.h"

namespace qbench {

/// The scratch server database QUELT_BENCH_PG names, as a connection string
/// of the server kind ("Provider=SQLOLEDB.1;Password=..;User ID=..;
/// Initial Catalog=..;Data Source=host,port;"); empty when not set.
inline QString benchServer()
{
    return qEnvironmentVariable("QUELT_BENCH_PG");
}

/// A database named after the one `server` names plus "_" and `suffix`, on
/// the same server, made when missing: for a benchmark that needs several
/// databases at once (one per history size).
inline QString serverDatabase(const QString &server, const QString &suffix)
{
    qdb::ConnectionParams p = qdb::parseConnectionString(server);
    const QString name = p.database + QLatin1Char('_') + suffix;
    qdb::Connection admin;
    if (admin.open(p)
        && admin.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toInt() == 0)
        admin.exec(QStringLiteral("create database \"%1\"").arg(name));
    QString out = server;
    static const QRegularExpression catalog(QStringLiteral("Initial Catalog=[^;]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    return out.replace(catalog, QStringLiteral("Initial Catalog=") + name);
}

/// Opens the database on `conn` (an SQLite file when `pg` is empty: at
/// `sqlitePath`, made anew, or else in a temporary folder `dir` then keeps)
/// and returns the connection string windows open it by, or an empty text
/// when it could not be made.
inline QString openBenchDatabase(qdb::Connection &conn, const QString &pg, std::unique_ptr<QTemporaryDir> &dir,
                                 const QString &sqlitePath = {})
{
    QString connectionString;
    if (pg.isEmpty()) {
        QString path = sqlitePath;
        if (path.isEmpty()) {
            dir = std::make_unique<QTemporaryDir>();
            // QUELT_BENCH_KEEP: the file stays for a look at its plans afterwards.
            if (qEnvironmentVariableIsSet("QUELT_BENCH_KEEP")) {
                dir->setAutoRemove(false);
                fprintf(stderr, "database kept in %s\n", qPrintable(dir->path()));
            }
            path = dir->filePath(QStringLiteral("basedb.db"));
        } else {
            QFile::remove(path);
        }
        if (!conn.openSqlite(path, true))
            return {};
        connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    } else {
        if (!conn.open(pg))
            return {};
        conn.exec(QStringLiteral("drop schema public cascade"));
        conn.exec(QStringLiteral("create schema public"));
        conn.clearTableCache();
        connectionString = pg;
    }
    QString error;
    if (!qdb::createDatabase(conn, QStringLiteral(QUELT_SOURCE_DIR "/database"), &error))
        return {};
    return connectionString;
}

/// A benchmark program's database on one engine, made once for the run.
struct BenchTarget {
    QString connectionString;
    std::unique_ptr<QTemporaryDir> dir;
    bool ready = false;
};

/// True when the database `connectionString` names holds a finished seed
/// (the table `bench_seeded` that keptTarget writes last).
inline bool seededBefore(const QString &connectionString)
{
    qdb::Connection conn;
    return conn.open(connectionString) && conn.hasTable(QStringLiteral("bench_seeded"));
}

/// The run's database on SQLite or (`pg`) on the server, made and filled by
/// `seed` on first use (one seed per program). Skips the benchmark and
/// returns nullptr when the server is not named or the database could not
/// be made. With `kept` (a name for the seed, its size included) and
/// QUELT_BENCH_KEEP naming a folder, the SQLite file `kept`.db there and the
/// server database "<name>_`kept`" are seeded once and reused by later runs,
/// so that a long seed stays out of a timed session.
inline BenchTarget *benchTarget(benchmark::State &state, bool pg, bool (*seed)(qdb::Connection &),
                                const QString &kept = {})
{
    static BenchTarget targets[2];
    static bool tried[2] = {false, false};
    const QString server = benchServer();
    if (pg && server.isEmpty()) {
        state.SkipWithError("QUELT_BENCH_PG not set");
        return nullptr;
    }
    BenchTarget &t = targets[pg];
    if (!tried[pg]) {
        tried[pg] = true;
        const QString keep = qEnvironmentVariable("QUELT_BENCH_KEEP");
        const bool keeping = !kept.isEmpty() && !keep.isEmpty();
        const QString keptServer = keeping && pg ? serverDatabase(server, kept) : server;
        const QString keptFile = keeping && !pg ? QStringLiteral("%1/%2.db").arg(keep, kept) : QString();
        const QString keptString =
            pg ? keptServer : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + keptFile;
        if (keeping && (pg || QFile::exists(keptFile)) && seededBefore(keptString)) {
            t.connectionString = keptString;
            t.ready = true;
        } else {
            qdb::Connection conn;
            t.connectionString = openBenchDatabase(conn, pg ? keptServer : QString(), t.dir, keptFile);
            t.ready = !t.connectionString.isEmpty() && seed(conn)
                      && (!keeping || conn.exec(QStringLiteral("create table bench_seeded (done integer)")));
        }
    }
    if (!t.ready) {
        state.SkipWithError("no database");
        return nullptr;
    }
    return &t;
}

} // namespace qbench
