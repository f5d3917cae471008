/*
 * Keeps deletes and writes from running against rows that are gone or still in use. The decide
 * functions first read that the row exists, then refuse when any guard's count is above zero.
 * ReferenceHold builds one union statement once. For each Referenced entry it returns the asked
 * keys that still exist, with key-share locks on PostgreSQL. missing() compares those rows with
 * the asked keys. run executes the statement, and runWith also performs a write, in the same
 * statement on PostgreSQL. refuseGone turns any missing key into the gone-meanwhile refusal.
 */
#include "common/references.h"

#include "common/dbread.h"
#include "platform/db/dialect.h"

#include <QSet>

#include <algorithm>

namespace quelt {

Result refuseReferenced(qdb::Connection &connection, const std::vector<Referrers> &guards)
{
    // Guards run in order: the first with a count above 0 refuses and later ones are not read. A
    // read error is returned as it is, and an empty result counts as unreferenced.
    for (const Referrers &guard : guards) {
        const auto count = readRows(connection, guard.countSql, guard.values, QStringLiteral("資料讀取失敗"));
        if (!count)
            return count.result();
        if (!count->empty() && storedNumber(count->front().value(0)) > 0)
            return Result::refused(guard.refusal);
    }
    return {};
}

Result decideUnreferenced(qdb::Connection &connection, const QString &rowSql, const QVariantList &rowValues,
                          const std::vector<Referrers> &guards)
{
    const auto row = readHeldRows(connection, rowSql, rowValues, QStringLiteral("資料讀取失敗"));
    if (!row)
        return row.result();
    // A row that has disappeared is refused before any guard is counted.
    if (row->empty())
        return Result::refused(kGoneMeanwhile);
    return refuseReferenced(connection, guards);
}

Result decideProductUnreferenced(qdb::Connection &connection, const QString &comp, const QString &product)
{
    return decideUnreferenced(connection, QStringLiteral("select item_no from item where comp = ? and item_no = ?"),
                              {comp, product},
                              {{QStringLiteral("select count(*) from stock_item where comp = ? and item_no = ?"),
                                {comp, product},
                                QStringLiteral("已有單據不可刪除!")}});
}

Result deleteProductRows(qdb::Connection &connection, const QString &comp, const QString &product)
{
    // Dependent tables come before item. The first failing delete stops the loop with the
    // connection's error, and the tables before it have already been deleted from.
    for (const char *table : {"item_bom", "item_spec", "item_type1", "item_type2", "item_store", "item"})
        if (!connection.exec(
                QStringLiteral("delete from %1 where comp = ? and item_no = ?").arg(QString::fromLatin1(table)),
                {comp, product}))
            return Result::refused(connection.lastError());
    return {};
}

Result decidePartyUnreferenced(qdb::Connection &connection, const QString &comp, const QString &party,
                               const QString &kind)
{
    return decideUnreferenced(
        connection, QStringLiteral("select cus_no from custom where comp = ? and cus_no = ? and cus_type = ?"),
        {comp, party, kind},
        {{QStringLiteral("select count(*) from stock_m where comp = ? and stock_ip = ?"),
          {comp, party},
          QStringLiteral("已有交易不可刪除!")}});
}

Result decideWarehouseUnreferenced(qdb::Connection &connection, const QString &comp, const QString &store)
{
    return decideUnreferenced(connection, QStringLiteral("select store_no from store where comp = ? and store_no = ?"),
                              {comp, store},
                              {{QStringLiteral("select count(*) from stock_m where comp = ? and stock_store = ?"),
                                {comp, store},
                                QStringLiteral("已有單據不可刪除!")}});
}

ReferenceHold::ReferenceHold(const qdb::Connection &connection, const QString &comp, std::vector<Referenced> references)
    : m_references(std::move(references))
{
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    QStringList parts;
    for (std::size_t i = 0; i < m_references.size(); ++i) {
        Referenced &reference = m_references[i];
        // Duplicate and null keys are dropped. An entry left without keys adds no part but keeps
        // its index, so the results stay aligned with m_references.
        reference.keys.removeDuplicates();
        reference.keys.removeAll(QString());
        if (reference.keys.isEmpty())
            continue;
        // The keys as one value on the server: one statement text, planned
        // once, for any number of them.
        const qdb::KeyList keys = qdb::keysIn(connection.engine(), reference.column, reference.keys);
        QString rows = QStringLiteral("select %1 k from %2 where comp = ? and %3")
                           .arg(reference.column, reference.table, keys.sql);
        m_params << comp;
        m_params += keys.values;
        // Keys returned by the named subquery are left out of the existence check. The second part
        // then returns them as found. For example, with keys A and B where named yields B, only A
        // must exist in the table.
        if (!reference.named.isEmpty()) {
            rows += QStringLiteral(" and %1 not in (select n.k from (%2) n where n.k is not null)")
                        .arg(reference.column, reference.named);
            // Named values are added once for the not-in filter here and again for the second
            // part, following the order of the placeholders.
            m_params += reference.namedValues;
        }
        const QString index = QString::number(i);
        // Each row is tagged with its entry's index, so missing() can give it back to the right
        // entry.
        parts << QStringLiteral("select %1, k from (%2%3) r%1")
                     .arg(index, rows, server ? QStringLiteral(" for key share") : QString());
        if (!reference.named.isEmpty()) {
            parts << QStringLiteral("select %1, k from (%2) s%1").arg(index, reference.named);
            m_params += reference.namedValues;
        }
    }
    m_sql = parts.join(QStringLiteral(" union all "));
}

std::vector<QStringList> ReferenceHold::missing(const std::vector<QVariantList> &rows) const
{
    std::vector<QSet<QString>> found(m_references.size());
    for (const QVariantList &row : rows) {
        // Rows whose index is outside the entries are ignored.
        const qint64 at = row.value(0).toLongLong();
        if (at >= 0 && at < qint64(found.size()))
            found[std::size_t(at)].insert(row.value(1).toString());
    }
    std::vector<QStringList> missing(m_references.size());
    for (std::size_t i = 0; i < m_references.size(); ++i)
        for (const QString &key : m_references[i].keys)
            if (!found[i].contains(key))
                missing[i] << key;
    return missing;
}

Expected<std::vector<QStringList>> ReferenceHold::run(qdb::Connection &connection) const
{
    // With no keys anywhere, no statement runs and every entry has nothing missing.
    if (m_sql.isEmpty())
        return std::vector<QStringList>(m_references.size());
    bool ok = false;
    const std::vector<QVariantList> found = connection.rowsAsText(m_sql, m_params, &ok);
    if (!ok)
        return Result::refused(QStringLiteral("資料讀取失敗\n") + connection.lastError());
    return missing(found);
}

Expected<std::vector<QStringList>> ReferenceHold::runWith(qdb::Connection &connection, const QString &write,
                                                          const QVariantList &writeValues) const
{
    // Without the server, or with nothing to check, the check runs first. The write follows only
    // when the read succeeded, even if keys are missing, and those missing keys are returned to
    // the caller.
    if (m_sql.isEmpty() || connection.engine() != qdb::Engine::PostgreSQL) {
        auto missing = run(connection);
        if (missing && !connection.exec(write, writeValues))
            return Result::refused(connection.lastError());
        return missing;
    }
    bool ok = false;
    // The write runs as a common table expression of the same statement, so its values come before
    // the hold's values.
    const std::vector<QVariantList> found = connection.rowsAsText(
        QStringLiteral("with written as (") + write + QStringLiteral(") ") + m_sql, writeValues + m_params, &ok);
    if (!ok)
        return Result::refused(connection.lastError());
    return missing(found);
}

Expected<std::vector<QStringList>> holdReferenced(qdb::Connection &connection, const QString &comp,
                                                  const std::vector<Referenced> &references)
{
    return ReferenceHold(connection, comp, references).run(connection);
}

Result refuseGone(const std::vector<QStringList> &missing)
{
    // An empty list, or lists that are all empty, pass.
    const bool found =
        std::all_of(missing.begin(), missing.end(), [](const QStringList &keys) { return keys.isEmpty(); });
    return found ? Result() : Result::refused(kGoneMeanwhile);
}

} // namespace quelt
