// Posting documents against a history of movement lines, each case on a
// database of its own history size (made once per size and engine, analysed
// after loading), so the cases run in any order and a filtered run measures
// what the name says.
//   Post/<engine>/<kind>/<lines>/<history>: a sale or a purchase receipt
//   (moving-average cost rule) of 5 or 50 lines saved and then deleted
//   through the document session, against 10,000, 100,000 or 1,000,000
//   earlier lines of 1,000 products (save_ms and delete_ms, one transaction
//   each).
//   Journal/SQLite/<journal mode>/<synchronous>/<kind>/5/<history>: the same
//   save and delete of a 5-line document with the file's rollback journal
//   kept as DELETE, TRUNCATE or PERSIST and synchronous FULL or NORMAL (the
//   modes a file in a shared network folder can use; no WAL).
//   Lines/<engine>/<Batch|Prepared>: the 50 lines of a document written by
//   the data layer's batch beside one prepared insert of the same rows in a
//   transaction (the raw baseline), into stock_item at 100,000 lines.
//   Editor/<engine>/...: the sale and purchase editor's save and delete of
//   the same documents, and the new-goods receipt (10 new products), at
//   100,000 lines.
//   Editor/<engine>/AddLine200: one product line added to a sale of 200
//   lines in the shown editor (the line grid laid out as on screen), at
//   100,000 lines; the line is taken away again untimed. Beside it its
//   floor, AddLine200/NoGrid: the same with the line grid showing nothing.
//   Editor/<engine>/Save200: a stored sale of 200 lines in the shown
//   editor, a quantity typed on its 150th line (untimed), then saved and
//   painted; beside it Save200/NoGrid, the same save with the line grid
//   showing nothing (the floor). cpu_ms: this thread's CPU of the timed
//   part (a PostgreSQL server's own work is not in it).
//   Assembly/<engine>/<kind>/40/1000000: an assembly or disassembly of 4
//   finished lines with 9 components each, saved and deleted through the
//   session under the moving average (the cost rule over the entering
//   lines inside the save's transaction), at 1,000,000 lines.
//   Check/<engine>/Sale/<lines>: a sale of 5, 50 or 200 lines saved new,
//   saved again after one quantity changed, and deleted through the
//   document session, at 100,000 lines, beside its floor: the same rounds
//   of a session that decides nothing again on what was shown, taking turns
//   with it (medians save_ms, edit_ms, delete_ms, floor_*, their *_ratio;
//   first_*: the sessions' first round).
//   Check/<engine>/OpenedSale/<lines>: the same sale stored, then saved with
//   a memo typed, saved with one quantity changed and deleted, each step on
//   the sale read again as a window opens it, beside the floor's same
//   rounds (counters as Check's; open_*: the reads before the steps).
//   Holds/<engine>/NewSale/200: a new sale of 200 lines and more (one line
//   more each round, so that its count of products is new to the
//   connection) saved and deleted through the document session, at
//   100,000 lines, beside the same save holding none of the products,
//   party and warehouse it names (counters as Check's: save_ms,
//   floor_save_ms, save_ratio).
//   OnHand/<engine>/...: the stock of one product from the running balance
//   and from the lines, and of all products, at 1,000,000 lines.
// SQLite always; PostgreSQL too when QUELT_BENCH_PG names a scratch server
// database (see bench/support/benchdatabase.h); each history size gets a
// database of its own beside it. With QUELT_BENCH_KEEP naming a folder the
// SQLite histories are kept there (h<lines>.db) and the server's are kept
// too, and a later run reuses what an earlier one seeded: seed once on
// other cores, then time.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/dockind.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "documents/documentsession.h"
#include "documents/newgoodsreceiptwindow.h"
#include "documents/tradedocumentwindow.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "../support/benchdatabase.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/recordtoolbar.h"

namespace {

const QString kComp = QStringLiteral("公司");
const QString kStore = QStringLiteral("總倉");
constexpr int kProducts = 1000;

QString product(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Movement lines spread over the products, one document per 50 lines, a
// third of them receipts; several rows per statement.
bool seedLines(qdb::Connection &conn, int count)
{
    constexpr int kBatch = 500;
    if (!conn.begin())
        return false;
    for (int start = 0; start < count; start += kBatch) {
        QString sql = QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, "
                                     "item_no, item_q, item_p, item_cost, stock_num, stock_store, rec_type, stock_ip) "
                                     "values ");
        QVariantList values;
        for (int i = start; i < std::min(count, start + kBatch); ++i) {
            const bool receipt = i % 3 == 0;
            sql += QStringLiteral("(?, ?, ?, ?, '2020/01/01', ?, 1, 10, 10, ?, ?, 'S', ?)");
            if (i + 1 < std::min(count, start + kBatch))
                sql += QLatin1Char(',');
            values << kComp << (receipt ? QStringLiteral("進貨") : QStringLiteral("銷貨"))
                   << QStringLiteral("H%1").arg(i / 50, 7, 10, QLatin1Char('0'))
                   << QStringLiteral("%1").arg(i % 50 + 1, 3, 10, QLatin1Char('0')) << product(i % kProducts)
                   << (receipt ? 2.0 : -1.0) << kStore << (receipt ? QStringLiteral("S001") : QStringLiteral("C001"));
        }
        if (!conn.exec(sql, values)) {
            conn.rollback();
            return false;
        }
    }
    return conn.commit();
}

bool seedMasters(qdb::Connection &conn)
{
    conn.exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {kComp, kStore});
    conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name) values (?, 'C', 'C001', '客')"),
              {kComp});
    conn.exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name) values (?, 'S', 'S001', '商')"),
              {kComp});
    conn.begin();
    for (int i = 0; i < kProducts; ++i)
        conn.exec(QStringLiteral("insert into item (comp, item_no, item_name, item_p0, item_cost, item_open) "
                                 "values (?, ?, '品', 100, 10, 'Y')"),
                  {kComp, product(i)}, qdb::Prepare::Reuse);
    return conn.commit();
}

struct History {
    QString connectionString;
    std::unique_ptr<QTemporaryDir> dir;
    bool ready = false;
};

// Where the SQLite history of `lines` is kept between runs; empty when
// QUELT_BENCH_KEEP is not set.
QString keptFile(int lines)
{
    const QString keep = qEnvironmentVariable("QUELT_BENCH_KEEP");
    return keep.isEmpty() ? QString() : QStringLiteral("%1/h%2.db").arg(keep).arg(lines);
}

// True when the database `connectionString` names already holds the
// seeded history of `lines` (made by an earlier run that kept it).
bool seededBefore(const QString &connectionString, int lines)
{
    qdb::Connection conn;
    return conn.open(connectionString)
           && conn.scalar(QStringLiteral("select count(*) from stock_item where stock_date = '2020/01/01'")).toInt()
                  == lines;
}

// The database of `lines` history lines on that engine, made on first use;
// nullptr (the benchmark skipped) when it cannot be.
History *history(benchmark::State &state, bool pg, int lines)
{
    static std::map<std::pair<bool, int>, History> made;
    const auto key = std::make_pair(pg, lines);
    const bool first = !made.count(key);
    History &h = made[key];
    if (first) {
        QString server;
        if (pg) {
            server = qbench::benchServer();
            if (server.isEmpty()) {
                state.SkipWithError("QUELT_BENCH_PG not set");
                return nullptr;
            }
            server = qbench::serverDatabase(server, QStringLiteral("h%1").arg(lines));
        }
        const QString kept = pg ? QString() : keptFile(lines);
        const QString keptString = pg ? server : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + kept;
        const bool keeping = !qEnvironmentVariableIsEmpty("QUELT_BENCH_KEEP");
        if (keeping && (pg || QFile::exists(kept)) && seededBefore(keptString, lines)) {
            h.connectionString = keptString;
            h.ready = true;
        } else {
            qdb::Connection conn;
            h.connectionString = qbench::openBenchDatabase(conn, server, h.dir, kept);
            h.ready = !h.connectionString.isEmpty() && seedMasters(conn) && seedLines(conn, lines)
                      && conn.exec(QStringLiteral("analyze"));
        }
    }
    if (!h.ready) {
        state.SkipWithError("no database");
        return nullptr;
    }
    return &h;
}

void login()
{
    main_comp = kComp;
    main_user_name = QStringLiteral("測");
    main_user_store = kStore;
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = main_price_fmt = main_amt_fmt = QStringLiteral("%.2f");
    main_tax_rate = QStringLiteral("0.05");
    main_cost_method = QStringLiteral("2");
    main_price_order = QStringLiteral("2");
    main_below_cost = main_below_stock = QStringLiteral("Y");
    main_u_add = main_u_save = main_u_delete = main_u_lock = main_u_cost = true;
}

struct Timings {
    double saveSeconds = 0;
    double deleteSeconds = 0;
    int rounds = 0;

    // Times one round's save and delete; the iteration's time is both.
    template <class Save, class Delete>
    void round(benchmark::State &state, Save save, Delete remove)
    {
        const auto start = std::chrono::steady_clock::now();
        save();
        const auto saved = std::chrono::steady_clock::now();
        remove();
        const auto deleted = std::chrono::steady_clock::now();
        saveSeconds += std::chrono::duration<double>(saved - start).count();
        deleteSeconds += std::chrono::duration<double>(deleted - saved).count();
        state.SetIterationTime(std::chrono::duration<double>(deleted - start).count());
        ++rounds;
    }
    void report(benchmark::State &state, int lineCount) const
    {
        if (rounds == 0)
            return;
        state.counters["save_ms"] = saveSeconds * 1000 / rounds;
        state.counters["delete_ms"] = deleteSeconds * 1000 / rounds;
        state.counters["save_ms_per_line"] = saveSeconds * 1000 / rounds / lineCount;
    }
};

// ---------------------------------------------------------------- posting

// Logged in and connected to the database of `historyLines`; false (the
// benchmark skipped) when it cannot be.
bool connectHistory(benchmark::State &state, bool pg, int historyLines, qdb::Connection &conn)
{
    History *h = history(state, pg, historyLines);
    if (!h)
        return false;
    login();
    if (!conn.open(h->connectionString)) {
        state.SkipWithError("cannot connect");
        return false;
    }
    return true;
}

// `count` lines typed into the session's document: price 12, quantity 3.
void appendLines(quelt::DocumentSession &session, int count)
{
    for (int i = 0; i < count; ++i) {
        session.lines().append();
        quelt::LineValues line = quelt::readLine(session.lines());
        line.item_no = product(i * 7 % kProducts);
        line.item_name = QStringLiteral("品");
        line.listPrice = 100;
        quelt::typePrice(line, session.lineRules(), QStringLiteral("12"));
        quelt::typeQuantity(line, session.lineRules(), QStringLiteral("3"));
        quelt::writeLine(session.lines(), line);
        session.lines().post();
    }
}

// `journalMode` and `synchronous`: the SQLite file's pragmas of those
// names, set on the connection first; the connection's own when null.
void post(benchmark::State &state, bool pg, const char *formName, int lineCount, int historyLines,
          const char *journalMode, const char *synchronous)
{
    qdb::Connection conn;
    if (!connectHistory(state, pg, historyLines, conn))
        return;
    if (journalMode
        && (!conn.scalar(QStringLiteral("pragma journal_mode = %1").arg(QLatin1String(journalMode))).isValid()
            || !conn.exec(QStringLiteral("pragma synchronous = %1").arg(QLatin1String(synchronous))))) {
        state.SkipWithError(conn.lastError().toStdString().c_str());
        return;
    }
    const quelt::DocKind &kind = *quelt::findDocKindByName(QString::fromLatin1(formName));
    const QString party = kind.partyType == QLatin1String("S") ? QStringLiteral("S001") : QStringLiteral("C001");
    quelt::DocumentSession session(conn, kind);
    Timings t;
    for (auto _ : state) {
        if (!session.addNew()) {
            state.SkipWithError("new document refused");
            return;
        }
        session.header().fieldByName(QStringLiteral("stock_ip")).setValue(party);
        appendLines(session, lineCount);
        bool ok = true;
        t.round(
            state, [&] { ok = bool(session.save().result); }, [&] { ok = ok && bool(session.remove()); });
        if (!ok) {
            state.SkipWithError("save or delete failed");
            return;
        }
    }
    t.report(state, lineCount);
}

// The middle of `values` (the mean of the two middle ones); 0 for none.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// One session's rounds on a sale of `lineCount` lines: a new sale saved,
// one of its quantities changed and saved again, and the sale deleted, each
// timed (seconds of each round, by step).
struct SaleRounds {
    quelt::DocumentSession session;
    int lineCount;
    std::array<std::vector<double>, 3> seconds;

    SaleRounds(qdb::Connection &conn, int lines)
        : session(conn, *quelt::findDocKindByName(QStringLiteral("stock"))), lineCount(lines)
    {}
    void becomeFloor() { session.benchmarkFloorWithoutCheck = true; }

    using Steps = std::vector<std::pair<const char *, const std::vector<double> *>>;
    Steps steps() const { return {{"save", &seconds[0]}, {"edit", &seconds[1]}, {"delete", &seconds[2]}}; }

    // One round; false when a step failed.
    bool round()
    {
        if (!session.addNew())
            return false;
        session.header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
        appendLines(session, lineCount);
        bool ok = true;
        const auto timed = [this, &ok](size_t step, auto work) {
            const auto start = std::chrono::steady_clock::now();
            ok = ok && work();
            seconds[step].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        };
        timed(0, [&] { return bool(session.save().result); });
        // untimed: a quantity typed on the middle line
        session.lines().setRecNo(lineCount / 2 + 1);
        quelt::LineValues line = quelt::readLine(session.lines());
        session.lines().edit();
        quelt::typeQuantity(line, session.lineRules(), QString::number(4 + seconds[0].size() % 3));
        quelt::writeLine(session.lines(), line);
        session.lines().post();
        timed(1, [&] { return bool(session.save().result); });
        timed(2, [&] { return bool(session.remove()); });
        return ok;
    }
};

// One session's rounds on a stored sale of `lineCount` lines as a window
// opens it: the sale saved new (untimed), then before each step read again
// as a window reads it (openNumber, timed apart), and saved with a memo
// typed on its header, saved with one quantity changed, deleted (seconds of
// each round, by step; those of the reads).
struct OpenedSaleRounds {
    quelt::DocumentSession session;
    int lineCount;
    std::array<std::vector<double>, 3> seconds;
    std::vector<double> opens;

    OpenedSaleRounds(qdb::Connection &conn, int lines)
        : session(conn, *quelt::findDocKindByName(QStringLiteral("stock"))), lineCount(lines)
    {}
    void becomeFloor() { session.benchmarkFloorWithoutCheck = true; }

    SaleRounds::Steps steps() const
    {
        return {{"save", &seconds[0]}, {"edit", &seconds[1]}, {"delete", &seconds[2]}, {"open", &opens}};
    }

    bool round()
    {
        if (!session.addNew())
            return false;
        session.header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
        appendLines(session, lineCount);
        const quelt::DocumentSession::Saved saved = session.save();
        if (!saved.result)
            return false;
        const QString number = saved.number;
        bool ok = true;
        const auto timed = [&ok](std::vector<double> &into, auto work) {
            const auto start = std::chrono::steady_clock::now();
            ok = ok && work();
            into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        };
        const auto opened = [&] { timed(opens, [&] { return session.openNumber(number); }); };
        opened();
        // untimed: a memo typed on the header
        session.header().edit();
        session.header().fieldByName(QStringLiteral("stock_memo1")).setValue(QString::number(opens.size()));
        session.header().post();
        timed(seconds[0], [&] { return bool(session.save().result); });
        opened();
        // untimed: a quantity typed on the middle line
        session.lines().setRecNo(lineCount / 2 + 1);
        quelt::LineValues line = quelt::readLine(session.lines());
        session.lines().edit();
        quelt::typeQuantity(line, session.lineRules(), QString::number(4 + seconds[0].size() % 3));
        quelt::writeLine(session.lines(), line);
        session.lines().post();
        timed(seconds[1], [&] { return bool(session.save().result); });
        opened();
        timed(seconds[2], [&] { return bool(session.remove()); });
        return ok;
    }
};

// A new sale of about `lineCount` lines saved (timed) and deleted
// (untimed), each round with one line more than the last, so that every
// save's count of products is new to the connection.
struct NewSaleRounds {
    quelt::DocumentSession session;
    int lineCount;
    std::array<std::vector<double>, 1> seconds;

    NewSaleRounds(qdb::Connection &conn, int lines)
        : session(conn, *quelt::findDocKindByName(QStringLiteral("stock"))), lineCount(lines)
    {}
    void becomeFloor() { session.benchmarkFloorWithoutHolds = true; }

    SaleRounds::Steps steps() const { return {{"save", &seconds[0]}}; }

    bool round()
    {
        if (!session.addNew())
            return false;
        session.header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
        appendLines(session, lineCount + int(seconds[0].size()));
        const auto start = std::chrono::steady_clock::now();
        const bool saved = bool(session.save().result);
        seconds[0].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return saved && session.remove();
    }
};

// The rounds of a checked session (SaleRounds, OpenedSaleRounds;
// NewSaleRounds with its holds) beside the same rounds of the session's
// floor (becomeFloor(): the same work without deciding again on what was
// shown; without the holds). The two take turns, round by round, so that both
// see the same machine, and share one connection, so that both see the same
// server process. Counters for each step the rounds time (steps()): its
// median in ms (save_ms, edit_ms, delete_ms, open_ms; floor_*), the ratio
// of the medians (*_ratio), and the session's first round (first_*, its
// statements not yet prepared; first_floor_*).
template <class Rounds>
void besideTheFloor(benchmark::State &state, bool pg, int lineCount)
{
    qdb::Connection conn;
    if (!connectHistory(state, pg, 100000, conn))
        return;
    Rounds checked(conn, lineCount), floor(conn, lineCount);
    floor.becomeFloor();
    for (auto _ : state) {
        const bool floorFirst = checked.seconds[0].size() % 2;
        if ((floorFirst && !floor.round()) || !checked.round() || (!floorFirst && !floor.round())) {
            state.SkipWithError("save, edit or delete failed");
            return;
        }
        double roundSeconds = 0;
        for (const std::vector<double> &step : checked.seconds)
            roundSeconds += step.back();
        state.SetIterationTime(roundSeconds);
    }
    const auto mine = checked.steps(), without = floor.steps();
    for (size_t i = 0; i < mine.size(); ++i) {
        const std::string name = mine[i].first;
        const std::vector<double> &m = *mine[i].second, &w = *without[i].second;
        state.counters[name + "_ms"] = median(m) * 1000;
        state.counters["floor_" + name + "_ms"] = median(w) * 1000;
        state.counters[name + "_ratio"] = median(w) > 0 ? median(m) / median(w) : 0;
        state.counters["first_" + name + "_ms"] = m.front() * 1000;
        state.counters["first_floor_" + name + "_ms"] = w.front() * 1000;
    }
}

// 4 finished products, each from 9 components of its own.
void assembly(benchmark::State &state, bool pg, const char *word)
{
    qdb::Connection conn;
    if (!connectHistory(state, pg, 1000000, conn))
        return;
    quelt::DocumentSession session(conn, *quelt::findDocKind(QString::fromUtf8(word)));
    Timings t;
    auto put = [](qdb::Dataset &rows, const QString &item, const QString &owner, double quantity) {
        rows.append();
        rows.fieldByName(QStringLiteral("item_no")).setValue(item);
        rows.fieldByName(QStringLiteral("item_q")).setValue(quantity);
        rows.fieldByName(QStringLiteral("item_cost")).setValue(12.0);
        if (!owner.isEmpty())
            rows.fieldByName(QStringLiteral("indus_no")).setValue(owner);
        rows.post();
    };
    for (auto _ : state) {
        if (!session.addNew()) {
            state.SkipWithError("new document refused");
            return;
        }
        session.header().fieldByName(QStringLiteral("stock_store1")).setValue(QStringLiteral("零件倉"));
        for (int f = 0; f < 4; ++f) {
            const QString finished = product(900 + f);
            put(session.lines(), finished, QString(), 2);
            for (int c = 0; c < 9; ++c)
                put(session.partLines(), product(f * 9 + c), finished, 3);
        }
        bool ok = true;
        t.round(
            state, [&] { ok = bool(session.save().result); }, [&] { ok = ok && bool(session.remove()); });
        if (!ok) {
            state.SkipWithError("save or delete failed");
            return;
        }
    }
    t.report(state, 40);
}

// ---------------------------------------------------------------- line writes

// The values of a document's lines as the session stamps them.
std::vector<std::pair<QString, QVariant>> lineValues(const QString &number, int i)
{
    return {{QStringLiteral("comp"), kComp},
            {QStringLiteral("stock_type"), QStringLiteral("銷貨")},
            {QStringLiteral("stock_no"), number},
            {QStringLiteral("stock_sn"), QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'))},
            {QStringLiteral("rec_type"), QStringLiteral("S")},
            {QStringLiteral("stock_date"), QStringLiteral("2024/05/17")},
            {QStringLiteral("stock_ip"), QStringLiteral("C001")},
            {QStringLiteral("stock_store"), kStore},
            {QStringLiteral("item_no"), product(i * 7 % kProducts)},
            {QStringLiteral("item_name"), QStringLiteral("品")},
            {QStringLiteral("item_q"), 3.0},
            {QStringLiteral("item_p0"), 100.0},
            {QStringLiteral("item_p"), 12.0},
            {QStringLiteral("item_s"), 36.0},
            {QStringLiteral("stock_num"), -3.0},
            {QStringLiteral("stock_acct"), 36.0},
            {QStringLiteral("item_cost"), 10.0},
            {QStringLiteral("item_cash"), QStringLiteral("NT$")},
            {QStringLiteral("item_cash1"), QStringLiteral("1")}};
}

// Each round writes 50 lines (timed) and removes them again (not timed).
void lineWrites(benchmark::State &state, bool pg, bool batch)
{
    History *h = history(state, pg, 100000);
    if (!h)
        return;
    qdb::Connection conn;
    if (!conn.open(h->connectionString)) {
        state.SkipWithError("cannot connect");
        return;
    }
    constexpr int kLines = 50;
    const QString number = QStringLiteral("W1");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<std::pair<QString, QVariant>>> rows;
        rows.reserve(kLines);
        for (int i = 0; i < kLines; ++i)
            rows.push_back(lineValues(number, i));
        qdb::Dataset lines(&conn);
        QSqlQuery insert(conn.database());
        QStringList columns, marks;
        for (const auto &[column, value] : rows.front()) {
            columns << column;
            marks << QStringLiteral("?");
        }
        if (batch) {
            lines.setSql(QStringLiteral("select * from stock_item where stock_no = ? and stock_type = ? and comp = ? "
                                        "order by stock_sn"));
            lines.setParams({number, QStringLiteral("銷貨"), kComp});
            lines.setCachedUpdates(true);
            lines.open();
            for (const auto &row : rows) {
                lines.append();
                for (const auto &[column, value] : row)
                    lines.fieldByName(column).setValue(value);
                lines.post();
            }
        }
        state.ResumeTiming();
        bool ok = true;
        if (batch) {
            QString error;
            ok = qdb::updateBatches(conn, {&lines}, &error);
        } else {
            qdb::Transaction transaction(conn);
            insert.prepare(QStringLiteral("insert into stock_item (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            for (const auto &row : rows) {
                int c = 0;
                for (const auto &[column, value] : row)
                    insert.bindValue(c++, value);
                ok = ok && insert.exec();
            }
            insert.finish();
            ok = ok && transaction.commit();
        }
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("write failed");
        conn.exec(QStringLiteral("delete from stock_item where stock_no = ? and comp = ?"), {number, kComp});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// ---------------------------------------------------------------- the editor

// Each round: a new document for `party` with the lines `fill` adds, saved
// and deleted again through the editor.
template <class Fill>
void editorRounds(benchmark::State &state, TradeDocumentWindow &w, qui::MessageScript &script, const QString &party,
                  int lineCount, Fill fill)
{
    Timings t;
    for (auto _ : state) {
        if (w.mode() != TradeDocumentWindow::Mode::Add)
            w.addRecord();
        w.header().fieldByName(QStringLiteral("stock_ip")).setText(party);
        fill();
        t.round(
            state, [&] { w.save(); },
            [&] {
                script.answer(QMessageBox::Yes);
                w.deleteRecord();
            });
    }
    t.report(state, lineCount);
}

// What an editor case runs in: the data module on the history of 100,000
// lines, logged in, with `kind` handed over, and a script answering boxes.
struct EditorSetting {
    Connections dm;
    qui::MessageScript script;
};

std::unique_ptr<EditorSetting> editorSetting(benchmark::State &state, bool pg, const QString &kind)
{
    History *h = history(state, pg, 100000);
    if (!h)
        return nullptr;
    login();
    auto setting = std::make_unique<EditorSetting>();
    setting->dm.connectMain(h->connectionString);
    main_stock_type = kind;
    return setting;
}

void editor(benchmark::State &state, bool pg, const QString &kind, const QString &name, int lineCount)
{
    const auto setting = editorSetting(state, pg, kind);
    if (!setting)
        return;
    TradeDocumentWindow w(nullptr, name);
    w.setUp();
    const QString party = kind == QStringLiteral("進貨") ? QStringLiteral("S001") : QStringLiteral("C001");
    editorRounds(state, w, setting->script, party, lineCount, [&] {
        for (int i = 0; i < lineCount; ++i)
            w.addLine(product(i * 7 % kProducts));
    });
}

// This thread's CPU time in seconds: the client's share of a case, whatever
// else the shared machine runs.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wall and CPU time of the timed parts of a case's rounds.
struct Stopwatch {
    double cpuSeconds = 0;
    int rounds = 0;

    template <class Work>
    void time(benchmark::State &state, Work work)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        work();
        cpuSeconds += threadCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++rounds;
    }
    void report(benchmark::State &state) const
    {
        if (rounds > 0)
            state.counters["cpu_ms"] = cpuSeconds * 1000 / rounds;
    }
};

constexpr int kLongDocument = 200;

// The sale editor shown as on screen. With `gridShown` false its line grid
// shows nothing (the floor: what the same work costs without the grid).
void showEditor(TradeDocumentWindow &w, bool gridShown)
{
    w.setUp();
    if (!gridShown)
        w.lineGrid()->setDataset(nullptr);
    w.resize(1200, 800);
    w.show();
    QCoreApplication::processEvents();
}

void addLineToLongDocument(benchmark::State &state, bool pg, bool gridShown)
{
    const auto setting = editorSetting(state, pg, QStringLiteral("銷貨"));
    if (!setting)
        return;
    TradeDocumentWindow w(nullptr, QStringLiteral("stock"));
    showEditor(w, gridShown);
    if (w.mode() != TradeDocumentWindow::Mode::Add)
        w.addRecord();
    w.header().fieldByName(QStringLiteral("stock_ip")).setText(QStringLiteral("C001"));
    for (int i = 0; i < kLongDocument; ++i)
        w.addLine(product(i * 7 % kProducts));
    QCoreApplication::processEvents();
    int i = 0;
    Stopwatch watch;
    for (auto _ : state) {
        watch.time(state, [&] {
            w.addLine(product(i++ % kProducts));
            QCoreApplication::processEvents();
        });
        w.lines().last();
        w.lines().remove();
        QCoreApplication::processEvents();
    }
    watch.report(state);
    setting->script.answer(QMessageBox::Yes);
    w.cancelEdits();
}

// A stored sale of 200 lines, saved through the session; its number.
QString storeLongSale(qdb::Connection &conn)
{
    quelt::DocumentSession session(conn, *quelt::findDocKindByName(QStringLiteral("stock")));
    if (!session.addNew())
        return {};
    session.header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
    appendLines(session, kLongDocument);
    const quelt::DocumentSession::Saved saved = session.save();
    return saved.result ? saved.number : QString();
}

// Each round types a quantity on the 150th line of the stored sale (not
// timed), then saves it and lets the window paint (timed). The sale is
// deleted again at the end.
void saveLongDocument(benchmark::State &state, bool pg, bool gridShown)
{
    const auto setting = editorSetting(state, pg, QStringLiteral("銷貨"));
    if (!setting)
        return;
    main_stock_no = storeLongSale(mainDb());
    if (main_stock_no.isEmpty()) {
        state.SkipWithError("the sale was not stored");
        return;
    }
    TradeDocumentWindow w(nullptr, QStringLiteral("stock"));
    showEditor(w, gridShown);
    if (w.lines().recordCount() != kLongDocument) {
        state.SkipWithError("the stored sale did not open");
        return;
    }
    int round = 0;
    Stopwatch watch;
    bool ok = true;
    for (auto _ : state) {
        w.lines().setRecNo(150);
        w.lines().edit();
        w.lines().fieldByName(QStringLiteral("item_q")).setText(QString::number(2 + round++ % 3));
        w.lines().post();
        QCoreApplication::processEvents();
        watch.time(state, [&] {
            w.save();
            QCoreApplication::processEvents();
        });
        ok = ok && !w.session().linesEditing();
    }
    watch.report(state);
    if (!ok)
        state.SkipWithError("a save failed");
    setting->script.answer(QMessageBox::Yes);
    w.deleteRecord();
}

void receipt(benchmark::State &state, bool pg)
{
    const auto setting = editorSetting(state, pg, QStringLiteral("進貨"));
    if (!setting)
        return;
    NewGoodsReceiptWindow w(nullptr);
    w.setUp();
    constexpr int kLines = 50, kNew = 10;
    static int round = 0;
    editorRounds(state, w, setting->script, QStringLiteral("S001"), kLines, [&] {
        ++round;
        for (int i = 0; i < kLines; ++i) {
            // Products the company lacks get numbers no earlier round used.
            w.addLine(i < kNew ? QStringLiteral("N%1-%2").arg(round).arg(i) : product(i * 7 % kProducts));
        }
    });
}

// ---------------------------------------------------------------- stock on hand

enum class OnHandRead { Balance, Lines, AllProducts };

void onHand(benchmark::State &state, bool pg, OnHandRead read)
{
    History *h = history(state, pg, 1000000);
    if (!h)
        return;
    qdb::Connection conn;
    conn.open(h->connectionString);
    int i = 0;
    for (auto _ : state) {
        switch (read) {
        case OnHandRead::Balance:
            benchmark::DoNotOptimize(
                conn.scalar(QStringLiteral("select sum(stock_num) from stock_balance where comp = ? and item_no = ?"),
                            {kComp, product(i++ % kProducts)}));
            break;
        case OnHandRead::Lines:
            benchmark::DoNotOptimize(
                conn.scalar(QStringLiteral("select sum(stock_num) from stock_item where comp = ? and item_no = ?"),
                            {kComp, product(i++ % kProducts)}));
            break;
        case OnHandRead::AllProducts:
            benchmark::DoNotOptimize(conn.rows(
                QStringLiteral("select item_no, sum(stock_num) from stock_item where comp = ? group by item_no"),
                {kComp}));
            break;
        }
    }
}

void registerAll()
{
    for (const bool pg : {false, true}) {
        const std::string engine = pg ? "PostgreSQL" : "SQLite";
        for (const int historyLines : {10000, 100000, 1000000})
            for (const auto &[kindName, formName] : {std::pair{"Sale", "stock"}, std::pair{"Purchase", "stock_3"}})
                for (const int lineCount : {5, 50})
                    benchmark::RegisterBenchmark(("Post/" + engine + "/" + kindName + "/" + std::to_string(lineCount)
                                                  + "/" + std::to_string(historyLines))
                                                     .c_str(),
                                                 post, pg, formName, lineCount, historyLines, nullptr, nullptr)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(lineCount == 5 ? 50 : 20);
        for (const int lineCount : {5, 50, 200})
            benchmark::RegisterBenchmark(("Check/" + engine + "/Sale/" + std::to_string(lineCount)).c_str(),
                                         besideTheFloor<SaleRounds>, pg, lineCount)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(lineCount == 5 ? 50 : 20);
        for (const int lineCount : {5, 50, 200})
            benchmark::RegisterBenchmark(("Check/" + engine + "/OpenedSale/" + std::to_string(lineCount)).c_str(),
                                         besideTheFloor<OpenedSaleRounds>, pg, lineCount)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(lineCount == 5 ? 50 : 20);
        benchmark::RegisterBenchmark(("Holds/" + engine + "/NewSale/200").c_str(), besideTheFloor<NewSaleRounds>, pg,
                                     200)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30);
        for (const int historyLines : {10000, 100000, 1000000})
            for (const char *mode : {"DELETE", "TRUNCATE", "PERSIST"})
                for (const char *sync : {"FULL", "NORMAL"})
                    if (!pg)
                        benchmark::RegisterBenchmark(("Journal/SQLite/" + std::string(mode) + "/" + sync + "/Sale/5/"
                                                      + std::to_string(historyLines))
                                                         .c_str(),
                                                     post, false, "stock", 5, historyLines, mode, sync)
                            ->UseManualTime()
                            ->Unit(benchmark::kMillisecond)
                            ->Iterations(30);
        for (const bool batch : {true, false})
            benchmark::RegisterBenchmark(("Lines/" + engine + (batch ? "/Batch" : "/Prepared")).c_str(), lineWrites, pg,
                                         batch)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
        const auto editorCase = [&](const char *name, const char *kind, const char *formName, int lineCount) {
            benchmark::RegisterBenchmark(("Editor/" + engine + "/" + name).c_str(), editor, pg, QString::fromUtf8(kind),
                                         QString::fromLatin1(formName), lineCount)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(lineCount == 5 ? 50 : 20);
        };
        editorCase("Purchase50", "進貨", "stock_3", 50);
        editorCase("Sale50", "銷貨", "stock", 50);
        editorCase("Sale5", "銷貨", "stock", 5);
        for (const bool gridShown : {true, false}) {
            const std::string floor = gridShown ? "" : "/NoGrid";
            benchmark::RegisterBenchmark(("Editor/" + engine + "/AddLine200" + floor).c_str(), addLineToLongDocument,
                                         pg, gridShown)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
            benchmark::RegisterBenchmark(("Editor/" + engine + "/Save200" + floor).c_str(), saveLongDocument, pg,
                                         gridShown)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        }
        benchmark::RegisterBenchmark(("Editor/" + engine + "/NewGoods50").c_str(), receipt, pg)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        for (const auto &[name, word] : {std::pair{"Assembly", "組合"}, std::pair{"Disassembly", "拆解"}})
            benchmark::RegisterBenchmark(("Assembly/" + engine + "/" + name + "/40/1000000").c_str(), assembly, pg,
                                         word)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        for (const auto &[name, read] :
             {std::pair{"OneProductFromBalance", OnHandRead::Balance},
              std::pair{"OneProductFromLines", OnHandRead::Lines}, std::pair{"AllProducts", OnHandRead::AllProducts}})
            benchmark::RegisterBenchmark(("OnHand/" + engine + "/" + name).c_str(), onHand, pg, read)
                ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = (registerAll(), true);

} // namespace
