// Product searches over 100,000 products, as the pickers and the product
// window run them: the bounded opening list and keyword searches. SQLite
// always; PostgreSQL too when QUELT_BENCH_PG names a server in the form of
// QUELT_TEST_PG ("host=..;port=..;user=..;password=..;database=.."), in a
// database "quelt_bench" made afresh on it.

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/schema.h"
#include "../support/benchserver.h"

#include <memory>

namespace {

constexpr int kProducts = 100000;
const QString kComp = QStringLiteral("公司");

bool makeProducts(qdb::Connection &conn)
{
    QFile file(QStringLiteral(QUELT_SOURCE_DIR "/database/schema/04-products.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const qdb::ScriptStatement &s : qdb::splitSqlScript(QString::fromUtf8(file.readAll()))) {
        if (!conn.exec(qdb::mapSchemaTypes(conn.engine(), s.text)))
            return false;
    }
    conn.begin();
    constexpr int kBatch = 500;
    for (int start = 0; start < kProducts; start += kBatch) {
        QString sql = QStringLiteral("insert into item (comp, item_no, item_name, item_cat, item_cat1, item_ps, "
                                     "item_p0, item_open) values ");
        QVariantList values;
        for (int i = start; i < start + kBatch; ++i) {
            sql += i == start ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?)");
            values << kComp << QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'))
                   << QStringLiteral("產品 %1 號螺絲").arg(i) << QStringLiteral("大類%1").arg(i % 40)
                   << QStringLiteral("小類%1").arg(i % 300) << QStringLiteral("個") << 10.0 + i % 97
                   << (i % 10 == 0 ? QStringLiteral("N") : QStringLiteral("Y"));
        }
        if (!conn.exec(sql, values)) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit();
}

struct Database {
    QTemporaryDir dir;
    qdb::Connection conn;
    bool ok = false;
};

std::unique_ptr<Database> sqliteDatabase()
{
    auto db = std::make_unique<Database>();
    db->ok = db->conn.openSqlite(db->dir.filePath(QStringLiteral("basedb.db")), true) && makeProducts(db->conn);
    return db;
}

std::unique_ptr<Database> postgresDatabase()
{
    const QByteArray server = qgetenv("QUELT_BENCH_PG");
    if (server.isEmpty())
        return nullptr;
    qdb::ConnectionParams p = qbench::serverParams(QString::fromUtf8(server));
    auto db = std::make_unique<Database>();
    if (!db->conn.open(p))
        return db;
    db->conn.exec(QStringLiteral("drop database if exists quelt_bench"));
    db->conn.exec(QStringLiteral("create database quelt_bench"));
    db->conn.close();
    p.database = QStringLiteral("quelt_bench");
    db->ok = db->conn.open(p) && makeProducts(db->conn);
    return db;
}

Database *database(qdb::Engine engine)
{
    static std::unique_ptr<Database> sqlite = sqliteDatabase();
    static std::unique_ptr<Database> postgres = postgresDatabase();
    Database *db = engine == qdb::Engine::SQLite ? sqlite.get() : postgres.get();
    return db && db->ok ? db : nullptr;
}

void runQuery(benchmark::State &state, qdb::Engine engine, const QString &sql, const QVariantList &params,
              int expectedRows)
{
    Database *db = database(engine);
    if (!db) {
        state.SkipWithError("no database for this engine");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        qdb::Dataset ds(&db->conn);
        ds.setSql(sql);
        ds.setParams(params);
        if (!ds.open()) {
            state.SkipWithError(ds.lastError().toStdString().c_str());
            return;
        }
        rows = ds.recordCount();
    }
    state.counters["rows"] = rows;
    if (expectedRows >= 0 && rows != expectedRows)
        state.SkipWithError("unexpected row count");
}

const QString kPickerFields = QStringLiteral("item_no, item_name, item_label, item_cat, item_cat1, item_p0, item_ps");

// The product picker's opening list: the first 1000 on sale.
void BM_PickerOpeningList(benchmark::State &state, qdb::Engine engine)
{
    runQuery(state, engine,
             QStringLiteral("select top 1000 %1 from item where comp = ? and item_open = 'Y' order by item_no").arg(kPickerFields),
             {kComp}, 1000);
}

// A keyword in the product name, as the picker's "搜尋" runs it.
void BM_PickerKeywordSearch(benchmark::State &state, qdb::Engine engine)
{
    runQuery(state, engine,
             QStringLiteral("select %1 from item where comp = ? and item_open = 'Y' and item_name like ? order by item_no")
                 .arg(kPickerFields),
             {kComp, QStringLiteral("%產品 4321%")}, -1);
}

// The product window's search over number, name and both categories.
void BM_WindowSearch(benchmark::State &state, qdb::Engine engine)
{
    runQuery(state, engine,
             QStringLiteral("select * from item where comp = ? and (item_no like ? or item_name like ? or item_cat like ? "
                            "or item_cat1 like ?) order by item_no"),
             {kComp, QStringLiteral("%98765%"), QStringLiteral("%98765%"), QStringLiteral("%98765%"),
              QStringLiteral("%98765%")},
             -1);
}

BENCHMARK_CAPTURE(BM_PickerOpeningList, SQLite, qdb::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerKeywordSearch, SQLite, qdb::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowSearch, SQLite, qdb::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerOpeningList, PostgreSQL, qdb::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerKeywordSearch, PostgreSQL, qdb::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowSearch, PostgreSQL, qdb::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace
