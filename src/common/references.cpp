#include "common/references.h"

#include "common/dbread.h"

#include <QSet>

namespace quelt {

Result decideUnreferenced(qdb::Connection &connection, const QString &rowSql, const QVariantList &rowValues,
                          const std::vector<Referrers> &guards)
{
    const QString failure = QStringLiteral("資料讀取失敗");
    const auto row = readHeldRows(connection, rowSql, rowValues, failure);
    if (!row)
        return row.result();
    if (row->empty())
        return Result::refused(kGoneMeanwhile);
    for (const Referrers &guard : guards) {
        const auto count = readRows(connection, guard.countSql, guard.values, failure);
        if (!count)
            return count.result();
        if (!count->empty() && storedNumber(count->front().value(0)) > 0)
            return Result::refused(guard.refusal);
    }
    return {};
}

Expected<std::vector<QStringList>> holdReferenced(qdb::Connection &connection, const QString &comp,
                                                  const std::vector<Referenced> &references)
{
    std::vector<QStringList> missing(references.size());
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    QStringList parts;
    QVariantList values;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const Referenced &reference = references[i];
        if (reference.keys.isEmpty())
            continue;
        const QString rows =
            QStringLiteral("select %1 k from %2 where comp = ? and %1 in (?%3)")
                .arg(reference.column, reference.table, QStringLiteral(", ?").repeated(int(reference.keys.size()) - 1));
        parts << (server ? QStringLiteral("select %1, k from (%2 for key share) r%1").arg(i).arg(rows)
                         : QStringLiteral("select %1, k from (%2) r%1").arg(i).arg(rows));
        values << comp;
        for (const QString &key : reference.keys)
            values << key;
    }
    if (parts.isEmpty())
        return missing;
    const auto found =
        readRows(connection, parts.join(QStringLiteral(" union all ")), values, QStringLiteral("資料讀取失敗"));
    if (!found)
        return found.result();
    std::vector<QSet<QString>> stored(references.size());
    for (const QVariantList &row : *found) {
        const qsizetype at = row.value(0).toLongLong();
        if (at >= 0 && at < qsizetype(stored.size()))
            stored[std::size_t(at)].insert(row.value(1).toString());
    }
    for (std::size_t i = 0; i < references.size(); ++i)
        for (const QString &key : references[i].keys)
            if (!stored[i].contains(key) && !missing[i].contains(key))
                missing[i] << key;
    return missing;
}

} // namespace quelt
