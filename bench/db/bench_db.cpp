// Data layer figures, side by side in one run:
// - reading 100,000 rows on SQLite through a dataset, through a bare Qt
//   query and through SQLite's C interface;
// - reading the same rows on PostgreSQL (QUELT_BENCH_PG) through a dataset,
//   a bare Qt query and libpq bare (values kept, or read and dropped; the
//   rows taken one at a time as they come, or the whole result at once);
// - writing a 50-line document by batch update and by one prepared insert
//   in a transaction, on SQLite and (when QUELT_BENCH_PG names a scratch
//   server database, see bench/support/benchdatabase.h) on PostgreSQL.
// The reads have a table of their own, which no write touches, so the
// cases run in any order. Only the write itself is timed in both write
// figures; the rows and their values are made with the timer paused.
// QUELT_BENCH_WAL=1 runs SQLite with the write-ahead log and normal sync
// instead of the program's rollback journal, for comparison.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/freedmemory.h"
#include "../support/benchdatabase.h"

namespace {

constexpr int kRows = 100000;
constexpr int kLines = 50;

const QString kCreate =
    QStringLiteral("create table %2 (qrowid %1, comp varchar(40), "
                   "stock_type varchar(10), stock_no varchar(20), stock_seq varchar(4), item_no varchar(30), "
                   "item_name varchar(60), store_no varchar(10), item_q numeric(18,4), item_price numeric(18,4), "
                   "item_amt numeric(18,2), stock_num numeric(18,4), rec_type varchar(1), remark varchar(100))");
// The read table and the write table, of one shape.
const QString kReadTable = QStringLiteral("bench_stock_item");
const QString kWriteTable = QStringLiteral("bench_stock_write");
const QString kInsert =
    QStringLiteral("insert into %1 (comp, stock_type, stock_no, stock_seq, item_no, "
                   "item_name, store_no, item_q, item_price, item_amt, stock_num, rec_type, remark) "
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QVariantList rowValues(const QString &stockNo, int i)
{
    return {QStringLiteral("公司"),
            QStringLiteral("銷貨"),
            stockNo,
            QStringLiteral("%1").arg(i % 20 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("P%1").arg(i % 977),
            QStringLiteral("產品 %1").arg(i % 977),
            QStringLiteral("A"),
            i % 13 + 1,
            12.5,
            (i % 13 + 1) * 12.5,
            -(i % 13 + 1),
            QStringLiteral("S"),
            QString()};
}

struct Fixture {
    QTemporaryDir dir;
    qdb::Connection conn;
    QString error;

    explicit Fixture(qdb::Engine engine)
    {
        if (engine == qdb::Engine::SQLite) {
            conn.openSqlite(dir.filePath(QStringLiteral("basedb.db")), true);
            // for comparison only: the program keeps the rollback journal
            if (!qEnvironmentVariableIsEmpty("QUELT_BENCH_WAL")) {
                conn.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
                conn.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            }
        } else if (!conn.open(qbench::benchServer())) {
            error = conn.lastError();
            return;
        }
        const QString rowId = engine == qdb::Engine::SQLite ? QStringLiteral("integer primary key autoincrement")
                                                            : QStringLiteral("serial primary key");
        for (const QString &table : {kReadTable, kWriteTable}) {
            conn.exec(QStringLiteral("drop table if exists %1").arg(table));
            if (!conn.exec(kCreate.arg(rowId, table))
                || !conn.exec(
                    QStringLiteral("create index %1_doc on %1 (comp, stock_type, stock_no, stock_seq)").arg(table))) {
                error = conn.lastError();
                return;
            }
        }
        conn.begin();
        if (engine == qdb::Engine::SQLite) {
            for (int i = 0; i < kRows; ++i) {
                conn.exec(kInsert.arg(kReadTable),
                          rowValues(QStringLiteral("S%1").arg(i / 20, 8, 10, QLatin1Char('0')), i),
                          qdb::Prepare::Reuse);
            }
        } else {
            // the same rows in one statement on the server
            conn.exec(QStringLiteral("insert into %1 (comp, stock_type, stock_no, stock_seq, item_no, item_name, "
                                     "store_no, item_q, item_price, item_amt, stock_num, rec_type, remark) "
                                     "select '公司', '銷貨', 'S' || lpad(cast(i / 20 as text), 8, '0'), "
                                     "lpad(cast(i % 20 + 1 as text), 2, '0'), 'P' || cast(i % 977 as text), "
                                     "'產品 ' || cast(i % 977 as text), 'A', i % 13 + 1, 12.5, (i % 13 + 1) * 12.5, "
                                     "-(i % 13 + 1), 'S', null from generate_series(0, ?) i")
                          .arg(kReadTable),
                      {kRows - 1});
        }
        if (!conn.commit())
            error = conn.lastError();
        conn.exec(QStringLiteral("analyze"));
        conn.clearTableCache();
    }

    ~Fixture()
    {
        if (conn.engine() == qdb::Engine::PostgreSQL && conn.isOpen())
            for (const QString &table : {kReadTable, kWriteTable})
                conn.exec(QStringLiteral("drop table if exists %1").arg(table));
    }
};

// Made at first use, dropped by main() while Qt is still up.
std::unique_ptr<Fixture> g_fixtures[2];

Fixture &fixture(qdb::Engine engine)
{
    auto &f = g_fixtures[engine == qdb::Engine::SQLite ? 0 : 1];
    if (!f)
        f = std::make_unique<Fixture>(engine);
    return *f;
}

// ---------------------------------------------------------------- reading

void BM_ReadDataset(benchmark::State &state)
{
    Fixture &f = fixture(qdb::Engine::SQLite);
    for (auto _ : state) {
        qdb::Dataset ds(&f.conn);
        ds.setSql(QStringLiteral("select * from bench_stock_item where comp = ?"));
        ds.setParams({QStringLiteral("公司")});
        ds.open();
        double sum = 0;
        qdb::Field &q = ds.fieldByName(QStringLiteral("stock_num"));
        for (ds.first(); !ds.eof(); ds.next())
            sum += q.asDouble();
        benchmark::DoNotOptimize(sum);
        if (ds.recordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through a bare Qt query, kept as lists of values.
/// Runs a prepared Qt query and keeps every row as Qt values, as a caller
/// holding a result would.
void keepQueryRows(QSqlQuery &q, benchmark::State &state)
{
    q.exec();
    const int n = q.record().count();
    std::vector<QVariantList> rows;
    double sum = 0;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        sum += row[11].toDouble();
        rows.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(sum);
    if (rows.size() != size_t(kRows))
        state.SkipWithError("wrong row count");
}

void BM_ReadQtQuery(benchmark::State &state)
{
    Fixture &f = fixture(qdb::Engine::SQLite);
    for (auto _ : state) {
        QSqlQuery q(f.conn.database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select * from bench_stock_item where comp = ?"));
        q.bindValue(0, QStringLiteral("公司"));
        keepQueryRows(q, state);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through SQLite's C interface on the same file, kept in
// memory as native values (with the same page cache and memory map as the
// program's connections).
void BM_ReadSqliteC(benchmark::State &state)
{
    Fixture &f = fixture(qdb::Engine::SQLite);
    sqlite3 *db = nullptr;
    const QByteArray path = f.dir.filePath(QStringLiteral("basedb.db")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    QSqlQuery pragmas(f.conn.database());
    for (const char *pragma : {"cache_size", "mmap_size"}) {
        pragmas.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
        if (pragmas.next()) {
            const QByteArray set = QByteArray("PRAGMA ") + pragma + " = " + pragmas.value(0).toByteArray();
            sqlite3_exec(db, set.constData(), nullptr, nullptr, nullptr);
        }
    }
    using Cell = std::variant<std::monostate, sqlite3_int64, double, std::string>;
    const QByteArray comp = QStringLiteral("公司").toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "select * from bench_stock_item where comp = ?", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, comp.constData(), comp.size(), SQLITE_STATIC);
        const int n = sqlite3_column_count(stmt);
        std::vector<std::vector<Cell>> rows;
        double sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<Cell> row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    row.emplace_back(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default:
                    row.emplace_back(std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                                 size_t(sqlite3_column_bytes(stmt, i))));
                }
            }
            sum += sqlite3_column_double(stmt, 11);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        if (rows.size() != size_t(kRows))
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---------------------------------------------------------------- reading on the server

const char kServerRead[] = "select * from bench_stock_item where comp = $1";

/// Iterations of the server reads: QUELT_BENCH_ROUNDS, or as many as the
/// library decides. With 1 the timed read is the process's first.
benchmark::internal::Benchmark *serverRounds(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond);
    const int rounds = qEnvironmentVariableIntValue("QUELT_BENCH_ROUNDS");
    return rounds > 0 ? b->Iterations(rounds) : b;
}

/// The server fixture, or the case skipped.
Fixture *serverFixture(benchmark::State &state)
{
    if (qbench::benchServer().isEmpty()) {
        state.SkipWithError("QUELT_BENCH_PG not set");
        return nullptr;
    }
    Fixture &f = fixture(qdb::Engine::PostgreSQL);
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return nullptr;
    }
    return &f;
}

/// A libpq session of its own to the bench server.
struct LibpqSession {
    PGconn *conn = nullptr;
    LibpqSession()
    {
        const qdb::ConnectionParams p = qdb::parseConnectionString(qbench::benchServer());
        const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), db = p.database.toUtf8(),
                         user = p.user.toUtf8(), password = p.password.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
        const char *values[] = {host.constData(),     port.constData(), db.constData(), user.constData(),
                                password.constData(), "UTF8",           nullptr};
        conn = PQconnectdbParams(keys, values, 0);
    }
    ~LibpqSession() { PQfinish(conn); }
    bool ok() const { return PQstatus(conn) == CONNECTION_OK; }
};

double parsedNumber(const char *text, int length)
{
    double d = 0;
    std::from_chars(text, text + length, d);
    return d;
}

/// A server value kept as the data layer keeps it: texts as QString,
/// numbers as double or 64-bit integer, NULL as the null QVariant.
QVariant keptValue(const PGresult *r, int row, int column)
{
    if (PQgetisnull(r, row, column))
        return {};
    const char *text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (PQftype(r, column)) {
    case 20:   // int8
    case 21:   // int2
    case 23: { // int4
        qint64 n = 0;
        std::from_chars(text, text + length, n);
        return n;
    }
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return parsedNumber(text, length);
    default:
        return QString::fromUtf8(text, length);
    }
}

enum class Taken { RowByRow, Whole };

/// Runs the read through libpq and hands each result (one row each when
/// `taken` is RowByRow) to `read`; the rows seen, or -1 on a failure.
template <class Read>
int libpqRead(PGconn *conn, Taken taken, Read read)
{
    const QByteArray comp = QStringLiteral("公司").toUtf8();
    const char *values[] = {comp.constData()};
    if (!PQsendQueryParams(conn, kServerRead, 1, nullptr, values, nullptr, nullptr, 0))
        return -1;
    if (taken == Taken::RowByRow)
        PQsetSingleRowMode(conn);
    int rows = 0;
    bool failed = false;
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            read(r);
            rows += PQntuples(r);
        } else {
            failed = true;
        }
        PQclear(r);
    }
    return failed ? -1 : rows;
}

// The rows through the data layer on the server.
void BM_ReadServerDataset(benchmark::State &state)
{
    Fixture *f = serverFixture(state);
    if (!f)
        return;
    for (auto _ : state) {
        qdb::Dataset ds(&f->conn);
        ds.setSql(QStringLiteral("select * from bench_stock_item where comp = ?"));
        ds.setParams({QStringLiteral("公司")});
        if (!ds.open()) {
            state.SkipWithError(qPrintable(ds.lastError()));
            return;
        }
        double sum = 0;
        qdb::Field &q = ds.fieldByName(QStringLiteral("stock_num"));
        for (ds.first(); !ds.eof(); ds.next())
            sum += q.asDouble();
        benchmark::DoNotOptimize(sum);
        if (ds.recordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through a bare Qt query read forward, kept as lists of
// values (as Connection::rows keeps them).
void BM_ReadServerQtQuery(benchmark::State &state)
{
    Fixture *f = serverFixture(state);
    if (!f)
        return;
    for (auto _ : state) {
        QSqlQuery q(f->conn.database());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        q.prepare(QStringLiteral("select * from bench_stock_item where comp = ?"));
        q.bindValue(0, QStringLiteral("公司"));
        keepQueryRows(q, state);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through libpq bare, each value kept as a QVariant in a
// list per row.
void BM_ReadServerLibpqKept(benchmark::State &state, Taken taken)
{
    if (!serverFixture(state))
        return;
    LibpqSession session;
    if (!session.ok()) {
        state.SkipWithError(PQerrorMessage(session.conn));
        return;
    }
    for (auto _ : state) {
        std::vector<QVariantList> rows;
        double sum = 0;
        const int read = libpqRead(session.conn, taken, [&](const PGresult *r) {
            const int n = PQnfields(r);
            for (int t = 0, count = PQntuples(r); t < count; ++t) {
                QVariantList row;
                row.reserve(n);
                for (int i = 0; i < n; ++i)
                    row << keptValue(r, t, i);
                sum += row[11].toDouble();
                rows.push_back(std::move(row));
            }
        });
        benchmark::DoNotOptimize(sum);
        if (read != kRows || rows.size() != size_t(kRows))
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through libpq bare, each value read and dropped.
void BM_ReadServerLibpqDropped(benchmark::State &state, Taken taken)
{
    if (!serverFixture(state))
        return;
    LibpqSession session;
    if (!session.ok()) {
        state.SkipWithError(PQerrorMessage(session.conn));
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        qint64 bytes = 0;
        const int read = libpqRead(session.conn, taken, [&](const PGresult *r) {
            const int n = PQnfields(r);
            for (int t = 0, count = PQntuples(r); t < count; ++t) {
                for (int i = 0; i < n; ++i) {
                    if (!PQgetisnull(r, t, i))
                        bytes += PQgetlength(r, t, i) + *PQgetvalue(r, t, i);
                }
                sum += parsedNumber(PQgetvalue(r, t, 11), PQgetlength(r, t, 11));
            }
        });
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
        if (read != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortFilterLocate(benchmark::State &state)
{
    Fixture &f = fixture(qdb::Engine::SQLite);
    qdb::Dataset ds(&f.conn);
    ds.setSql(QStringLiteral("select * from bench_stock_item"));
    ds.open();
    for (auto _ : state) {
        ds.setSort(QStringLiteral("item_name, item_q desc"));
        ds.setFilter(QStringLiteral("item_q > 5 and item_no like 'P9%'"));
        ds.setFiltered(true);
        ds.locate(QStringLiteral("item_no"), {QStringLiteral("p976")}, {true, false});
        const auto mark = ds.bookmark();
        ds.setFiltered(false);
        ds.gotoBookmark(mark);
        ds.setSort(QString());
    }
}

// ---------------------------------------------------------------- writing

// The values of a document's 50 lines.
std::vector<QVariantList> documentRows(const QString &number)
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < kLines; ++i)
        rows.push_back(rowValues(number, i));
    return rows;
}

// A new document of 50 lines written by batch update (the dataset as a
// document window holds it: read by its number, lines appended).
void BM_WriteBatch(benchmark::State &state, qdb::Engine engine)
{
    Fixture &f = fixture(engine);
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    int doc = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = QStringLiteral("B%1").arg(doc++);
        qdb::Dataset lines(&f.conn);
        lines.setSql(
            QStringLiteral("select * from %1 where comp = ? and stock_type = ? and stock_no = ?").arg(kWriteTable));
        lines.setParams({QStringLiteral("公司"), QStringLiteral("銷貨"), number});
        lines.open();
        for (const QVariantList &values : documentRows(number)) {
            lines.append();
            for (int c = 0; c < values.size(); ++c)
                lines.field(c + 1).setValue(values[c]);
            lines.post();
        }
        state.ResumeTiming();
        if (!lines.updateBatch())
            state.SkipWithError(qPrintable(lines.lastError()));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The same 50 rows through one prepared insert in a transaction, straight
// through Qt.
void BM_WritePrepared(benchmark::State &state, qdb::Engine engine)
{
    Fixture &f = fixture(engine);
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    QSqlDatabase db = f.conn.database();
    int doc = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<QVariantList> rows = documentRows(QStringLiteral("P%1").arg(doc++));
        state.ResumeTiming();
        // the same opening statement as the program's write transactions
        QSqlQuery begin(db);
        begin.exec(engine == qdb::Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        QSqlQuery q(db);
        q.prepare(kInsert.arg(kWriteTable));
        for (const QVariantList &values : rows) {
            for (int c = 0; c < values.size(); ++c)
                q.bindValue(c, values[c]);
            if (!q.exec())
                state.SkipWithError(qPrintable(q.lastError().text()));
        }
        q.finish();
        QSqlQuery commit(db);
        commit.exec(QStringLiteral("COMMIT"));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// A commit of 5 rows on an SQLite file of its own under a rollback journal
// mode with full sync (WAL with normal sync for comparison): what a short
// save pays for its syncs.
void BM_Commit(benchmark::State &state, const char *journalMode)
{
    QTemporaryDir dir;
    qdb::Connection conn;
    const bool wal = QByteArray(journalMode) == "wal";
    if (!conn.openSqlite(dir.filePath(QStringLiteral("basedb.db")), true)
        || !conn.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(journalMode)))
        || !conn.exec(wal ? QStringLiteral("PRAGMA synchronous = NORMAL") : QStringLiteral("PRAGMA synchronous = FULL"))
        || !conn.exec(kCreate.arg(QStringLiteral("integer primary key autoincrement"), kWriteTable))) {
        state.SkipWithError(qPrintable(conn.lastError()));
        return;
    }
    int doc = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("C%1").arg(doc++);
        conn.begin();
        for (int i = 0; i < 5; ++i)
            conn.exec(kInsert.arg(kWriteTable), rowValues(number, i), qdb::Prepare::Reuse);
        if (!conn.commit())
            state.SkipWithError(qPrintable(conn.lastError()));
    }
}

void registerAll()
{
    for (const char *mode : {"delete", "truncate", "persist", "wal"})
        benchmark::RegisterBenchmark((std::string("Commit5/") + mode).c_str(), BM_Commit, mode)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    benchmark::RegisterBenchmark("Read100k/Dataset", BM_ReadDataset)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Read100k/QtQuery", BM_ReadQtQuery)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Read100k/SqliteC", BM_ReadSqliteC)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SortFilterLocate", BM_SortFilterLocate)->Unit(benchmark::kMillisecond);
    if (!qbench::benchServer().isEmpty()) {
        serverRounds(benchmark::RegisterBenchmark("ReadServer100k/Dataset", BM_ReadServerDataset));
        serverRounds(benchmark::RegisterBenchmark("ReadServer100k/QtQuery", BM_ReadServerQtQuery));
        for (const auto &[name, taken] : {std::pair("RowByRow", Taken::RowByRow), std::pair("Whole", Taken::Whole)}) {
            serverRounds(benchmark::RegisterBenchmark((std::string("ReadServer100k/LibpqKept/") + name).c_str(),
                                                      BM_ReadServerLibpqKept, taken));
            serverRounds(benchmark::RegisterBenchmark((std::string("ReadServer100k/LibpqDropped/") + name).c_str(),
                                                      BM_ReadServerLibpqDropped, taken));
        }
    }
    std::vector<std::pair<const char *, qdb::Engine>> engines{{"SQLite", qdb::Engine::SQLite}};
    if (!qbench::benchServer().isEmpty())
        engines.emplace_back("PostgreSQL", qdb::Engine::PostgreSQL);
    for (const auto &[name, engine] : engines) {
        benchmark::RegisterBenchmark((std::string("Write50/Batch/") + name).c_str(), BM_WriteBatch, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Write50/Prepared/") + name).c_str(), BM_WritePrepared, engine)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays in the process before any contender runs, as the
    // data layer keeps it (its first connection would set it anyway):
    // otherwise whether a run pays for fresh pages depends on what ran
    // before it, and the read figures of every contender vary threefold.
    qdb::keepFreedMemory();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &f : g_fixtures)
        f.reset();
    return 0;
}
