/*
 * Reads, locks, checks and refills the running stock balance against the movement lines in
 * `stock_item`. onHand() reads the balance table, or sums the lines when that table does not exist
 * yet. hold() must run inside a writer's transaction; on PostgreSQL it makes any missing balance
 * rows and locks them in sorted product order. check() and rebuild() both group the lines by
 * kLineGroups, so the sums they produce fall on the same keys as the balance rows. check()
 * compares the two in memory, while rebuild() replaces the whole table in one transaction.
 */
#include "common/stockbalance.h"

#include "common/dbread.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

namespace quelt::stockbalance {

namespace {

// The lines grouped as the triggers count them.
const char *const kLineGroups = " from stock_item where comp is not null and item_no is not null "
                                "group by comp, item_no, coalesce(stock_store, '')";

using Key = std::tuple<QString, QString, QString>;

// Lets a (company, product, warehouse) tuple key an unordered_map by hashing all three strings
// with seed 0.
struct KeyHash {
    size_t operator()(const Key &k) const { return qHashMulti(0, std::get<0>(k), std::get<1>(k), std::get<2>(k)); }
};

// The refusal carries whatever the engine last reported, so it must be called right after the
// statement that failed.
Result fail(qdb::Connection &connection)
{
    return Result::refused(connection.lastError());
}

} // namespace

std::optional<double> onHand(qdb::Connection &connection, const QString &comp, const QString &itemNo,
                             const QString &store)
{
    // A database made before the balance sums its lines until
    // `quelt-mkdb --stock-balance` adds it.
    const bool kept = connection.hasTable(QStringLiteral("stock_balance"));
    // A null `store` sums every warehouse of the product, while an empty but non-null one is still
    // bound and matches only rows stored with ''.
    QString sql = QStringLiteral("select sum(stock_num) from %1 where comp = ? and item_no = ?")
                      .arg(kept ? QLatin1String("stock_balance") : QLatin1String("stock_item"));
    QVariantList values{comp, itemNo};
    if (!store.isNull()) {
        sql += QStringLiteral(" and stock_store = ?");
        values << store;
    }
    // Any failure of the read turns into nullopt, so a caller cannot confuse a failed read with a
    // stock of zero.
    bool ok = false;
    const std::vector<QVariantList> rows = connection.rows(sql, values, &ok);
    if (!ok)
        return std::nullopt;
    return rows.empty() ? 0.0 : storedNumber(rows.front().value(0));
}

Result hold(qdb::Connection &connection, const QString &comp, const QString &store, QStringList products)
{
    // The row locks taken below last only until the transaction ends, so outside a transaction
    // they would hold nothing.
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("資料鎖定失敗: 不在交易中"));
    // SQLite's writer already holds the whole file, and an empty product list has nothing to lock;
    // both count as done.
    if (connection.engine() != qdb::Engine::PostgreSQL || products.isEmpty())
        return Result();
    // Sorting makes every clerk lock the same products in the same order. Dropping duplicates
    // keeps each key to one placeholder.
    products.sort();
    products.removeDuplicates();
    // A few hundred products a statement, far below the bound-value limit.
    constexpr qsizetype kChunk = 500;
    // Chunks of 500: for 1200 products that is 500, 500 and 200. Each chunk binds 3n values for
    // the insert and n + 2 values for the select (1500 and 502 for a full chunk).
    for (qsizetype from = 0; from < products.size(); from += kChunk) {
        const QStringList chunk = products.mid(from, kChunk);
        const int n = int(chunk.size());
        QVariantList made;
        QVariantList locked{comp, store};
        for (const QString &product : chunk) {
            made << comp << product << store;
            locked << product;
        }
        // A row another clerk is making meanwhile is waited for, then left as it is.
        if (!connection.exec(QStringLiteral("insert into stock_balance (comp, item_no, stock_store, stock_num) values ")
                                 + QStringLiteral("(?, ?, ?, 0), ").repeated(n - 1)
                                 + QStringLiteral("(?, ?, ?, 0) on conflict (comp, item_no, stock_store) do nothing"),
                             made))
            return fail(connection);
        bool ok = false;
        // The rows are read only to lock them: `for update` keeps them till the transaction ends,
        // and `order by item_no` takes the locks in sorted order.
        connection.rows(
            QStringLiteral("select 1 from stock_balance where comp = ? and stock_store = ? and item_no in (")
                + QStringLiteral("?, ").repeated(n - 1) + QStringLiteral("?) order by item_no for update"),
            locked, &ok);
        if (!ok)
            return fail(connection);
    }
    return Result();
}

Expected<std::vector<Difference>> check(qdb::Connection &connection)
{
    // Both reads below run inside this one transaction.
    qdb::Transaction reading(connection);
    bool ok = false;
    const std::vector<QVariantList> kept =
        connection.rows(QStringLiteral("select comp, item_no, stock_store, stock_num from stock_balance"), {}, &ok);
    if (!ok)
        return fail(connection);
    const std::vector<QVariantList> summed = connection.rows(
        QStringLiteral("select comp, item_no, coalesce(stock_store, ''), sum(stock_num)") + QLatin1String(kLineGroups),
        {}, &ok);
    if (!ok)
        return fail(connection);
    // Each key maps to (kept, summed). A key found on only one side keeps 0.0 for the other, so a
    // balance row with no lines is compared with 0. So is a group of lines that has no balance
    // row.
    std::unordered_map<Key, std::pair<double, double>, KeyHash> both;
    for (const QVariantList &r : kept)
        both[{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}].first = storedNumber(r.value(3));
    for (const QVariantList &r : summed)
        both[{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}].second = storedNumber(r.value(3));
    std::vector<Difference> out;
    for (const auto &[key, values] : both) {
        const auto [keptValue, summedValue] = values;
        // The tolerance is relative to the sum, with a floor of 1. For a sum of 1000 a gap above
        // 0.001 counts; for a sum of 0.5 a gap above 0.000001 counts.
        if (std::abs(keptValue - summedValue) > 1e-6 * std::max(1.0, std::abs(summedValue)))
            out.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), keptValue, summedValue});
    }
    // The map's order is arbitrary, so the differences are sorted by company, product and
    // warehouse to give a stable report.
    std::sort(out.begin(), out.end(), [](const Difference &a, const Difference &b) {
        return std::tie(a.comp, a.itemNo, a.store) < std::tie(b.comp, b.itemNo, b.store);
    });
    return out;
}

Result rebuild(qdb::Connection &connection)
{
    // The delete and the refill commit together, so other readers never see the table half
    // refilled.
    qdb::Transaction transaction(connection);
    // On the server a writer's trigger would add to rows being replaced.
    if (connection.engine() == qdb::Engine::PostgreSQL
        && !connection.exec(QStringLiteral("lock table stock_item in share mode")))
        return fail(connection);
    // The rows are regrouped exactly as check() sums them. The outer coalesce stores 0 for a group
    // whose `stock_num` values are all null.
    if (!connection.exec(QStringLiteral("delete from stock_balance"))
        || !connection.exec(
            QStringLiteral("insert into stock_balance (comp, item_no, stock_store, stock_num) "
                           "select comp, item_no, coalesce(stock_store, ''), coalesce(sum(stock_num), 0)")
            + QLatin1String(kLineGroups))
        || !transaction.commit())
        return fail(connection);
    return Result();
}

} // namespace quelt::stockbalance
