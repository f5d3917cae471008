// Data layer figures on SQLite: reading a large stock table into memory and
// saving one document by batch update.

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir dir;
    qdb::Connection conn;

    Fixture()
    {
        conn.openSqlite(dir.filePath(QStringLiteral("basedb.db")), true);
        conn.exec(QStringLiteral(
            "create table stock_item (qrowid integer primary key autoincrement, comp varchar(40), "
            "stock_type varchar(10), stock_no varchar(20), stock_seq varchar(4), item_no varchar(30), "
            "item_name varchar(60), store_no varchar(10), item_q numeric(18,4), item_price numeric(18,4), "
            "item_amt numeric(18,2), stock_num numeric(18,4), rec_type varchar(1), remark varchar(100))"));
        conn.begin();
        for (int i = 0; i < kRows; ++i) {
            conn.exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_seq, item_no, "
                                     "item_name, store_no, item_q, item_price, item_amt, stock_num, rec_type, remark) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("公司"), QStringLiteral("銷貨"), QStringLiteral("S%1").arg(i / 20, 8, 10, QLatin1Char('0')),
                       QStringLiteral("%1").arg(i % 20 + 1, 2, 10, QLatin1Char('0')),
                       QStringLiteral("P%1").arg(i % 977), QStringLiteral("產品 %1").arg(i % 977),
                       QStringLiteral("A"), i % 13 + 1, 12.5, (i % 13 + 1) * 12.5, -(i % 13 + 1),
                       QStringLiteral("S"), QString()});
        }
        conn.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadAndSum(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        qdb::Dataset ds(&f.conn);
        ds.setSql(QStringLiteral("select * from stock_item where comp = ?"));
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
BENCHMARK(BM_ReadAndSum)->Unit(benchmark::kMillisecond);

// The same read straight through Qt, for comparison with the dataset.
void BM_PlainQueryRead(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QSqlQuery q(f.conn.database());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from stock_item"));
        const int n = q.record().count();
        std::vector<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainQueryRead)->Unit(benchmark::kMillisecond);

void BM_SortFilterLocate(benchmark::State &state)
{
    Fixture &f = fixture();
    qdb::Dataset ds(&f.conn);
    ds.setSql(QStringLiteral("select * from stock_item"));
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
BENCHMARK(BM_SortFilterLocate)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State &state)
{
    Fixture &f = fixture();
    int doc = 0;
    for (auto _ : state) {
        qdb::Dataset lines(&f.conn);
        lines.setSql(QStringLiteral("select * from stock_item where stock_no = ?"));
        lines.setParams({QStringLiteral("NEW%1").arg(doc)});
        lines.open();
        for (int i = 0; i < 50; ++i) {
            lines.append();
            lines.fieldByName(QStringLiteral("comp")).setValue(QStringLiteral("公司"));
            lines.fieldByName(QStringLiteral("stock_no")).setValue(QStringLiteral("NEW%1").arg(doc));
            lines.fieldByName(QStringLiteral("stock_seq")).setValue(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            lines.fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("P%1").arg(i));
            lines.fieldByName(QStringLiteral("item_q")).setValue(i + 1);
            lines.fieldByName(QStringLiteral("stock_num")).setValue(-(i + 1));
            lines.post();
        }
        if (!lines.updateBatch())
            state.SkipWithError(qPrintable(lines.lastError()));
        ++doc;
    }
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
