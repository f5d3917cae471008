// Data layer figures, side by side in one run:
// - reading 100,000 rows on SQLite through a dataset, through a bare Qt
//   query and through SQLite's C interface;
// - writing a 50-line document by batch update and by one prepared insert
//   in a transaction, on SQLite and (when QUELT_TEST_PG names a server, as
//   "host=..;port=..;user=..;password=..;database=..") on PostgreSQL.
// Only the write itself is timed in the write figures; the rows are put
// into the dataset with the timer paused. QUELT_BENCH_WAL=1 runs SQLite with
// the write-ahead log and normal sync instead of the program's rollback
// journal, for comparison.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "../support/benchserver.h"

namespace {

constexpr int kRows = 100000;
constexpr int kLines = 50;

const QString kCreate = QStringLiteral(
    "create table bench_stock_item (qrowid %1, comp varchar(40), "
    "stock_type varchar(10), stock_no varchar(20), stock_seq varchar(4), item_no varchar(30), "
    "item_name varchar(60), store_no varchar(10), item_q numeric(18,4), item_price numeric(18,4), "
    "item_amt numeric(18,2), stock_num numeric(18,4), rec_type varchar(1), remark varchar(100))");
const QString kInsert = QStringLiteral(
    "insert into bench_stock_item (comp, stock_type, stock_no, stock_seq, item_no, "
    "item_name, store_no, item_q, item_price, item_amt, stock_num, rec_type, remark) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QVariantList rowValues(const QString &stockNo, int i)
{
    return {QStringLiteral("公司"), QStringLiteral("銷貨"), stockNo,
            QStringLiteral("%1").arg(i % 20 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("P%1").arg(i % 977), QStringLiteral("產品 %1").arg(i % 977),
            QStringLiteral("A"), i % 13 + 1, 12.5, (i % 13 + 1) * 12.5, -(i % 13 + 1),
            QStringLiteral("S"), QString()};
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
        } else {
            if (!conn.open(qbench::serverParams(qEnvironmentVariable("QUELT_TEST_PG")))) {
                error = conn.lastError();
                return;
            }
            conn.exec(QStringLiteral("drop table if exists bench_stock_item"));
        }
        const QString rowId = engine == qdb::Engine::SQLite ? QStringLiteral("integer primary key autoincrement")
                                                            : QStringLiteral("serial primary key");
        if (!conn.exec(kCreate.arg(rowId))
            || !conn.exec(QStringLiteral("create index bench_stock_item_doc on bench_stock_item "
                                         "(comp, stock_type, stock_no, stock_seq)"))) {
            error = conn.lastError();
            return;
        }
        conn.begin();
        for (int i = 0; i < kRows; ++i) {
            conn.exec(kInsert, rowValues(QStringLiteral("S%1").arg(i / 20, 8, 10, QLatin1Char('0')), i),
                      qdb::Prepare::Reuse);
        }
        if (!conn.commit())
            error = conn.lastError();
        conn.clearTableCache();
    }

    ~Fixture()
    {
        if (conn.engine() == qdb::Engine::PostgreSQL && conn.isOpen())
            conn.exec(QStringLiteral("drop table if exists bench_stock_item"));
    }
};

Fixture &fixture(qdb::Engine engine)
{
    static std::unique_ptr<Fixture> fixtures[2];
    auto &f = fixtures[engine == qdb::Engine::SQLite ? 0 : 1];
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
            sum += q.asFloat();
        benchmark::DoNotOptimize(sum);
        if (ds.recordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through a bare Qt query, kept as lists of values.
void BM_ReadQtQuery(benchmark::State &state)
{
    Fixture &f = fixture(qdb::Engine::SQLite);
    for (auto _ : state) {
        QSqlQuery q(f.conn.database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select * from bench_stock_item where comp = ?"));
        q.bindValue(0, QStringLiteral("公司"));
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
        lines.setSql(QStringLiteral("select * from bench_stock_item where comp = ? and stock_type = ? "
                                    "and stock_no = ?"));
        lines.setParams({QStringLiteral("公司"), QStringLiteral("銷貨"), number});
        lines.open();
        for (int i = 0; i < kLines; ++i) {
            lines.append();
            const QVariantList values = rowValues(number, i);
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
        const QString number = QStringLiteral("P%1").arg(doc++);
        // the same opening statement as the program's write transactions
        QSqlQuery begin(db);
        begin.exec(engine == qdb::Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        QSqlQuery q(db);
        q.prepare(kInsert);
        for (int i = 0; i < kLines; ++i) {
            const QVariantList values = rowValues(number, i);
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

void registerAll()
{
    benchmark::RegisterBenchmark("Read100k/Dataset", BM_ReadDataset)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Read100k/QtQuery", BM_ReadQtQuery)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Read100k/SqliteC", BM_ReadSqliteC)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SortFilterLocate", BM_SortFilterLocate)->Unit(benchmark::kMillisecond);
    std::vector<std::pair<const char *, qdb::Engine>> engines{{"SQLite", qdb::Engine::SQLite}};
    if (!qEnvironmentVariableIsEmpty("QUELT_TEST_PG"))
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
    // Keep freed memory in the process: otherwise whether a run pays for
    // fresh pages depends on what ran before it, and the read figures of
    // every contender vary threefold.
    if (qEnvironmentVariableIsEmpty("QUELT_BENCH_SYSTEM_MALLOC")) {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
