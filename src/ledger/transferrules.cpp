/*
 * Reads and copies the per-company transfer rules stored in finset. readTransferRules returns one
 * rule kind's rules sorted by code, readTransferRuleKinds lists the distinct fmc01c/fmc03c pairs,
 * and copyTransferRules replaces one company's rules with another's inside a transaction. Read
 * failures return readRows's result unchanged.
 */
#include "ledger/transferrules.h"

#include "common/dbread.h"

#include <algorithm>

namespace quelt {

Expected<std::vector<TransferRule>> readTransferRules(qdb::Connection &connection, const QString &comp,
                                                      const QString &ruleKind)
{
    // Rows come in qrowid order so that rules sharing a code keep that order after the stable
    // sort.
    const auto rows = readRows(connection,
                               QStringLiteral("select fmc02c, fmc05c, fmc04c, fmc07c from finset "
                                              "where comp = ? and fmc01c = ? order by qrowid"),
                               {comp, ruleKind}, QStringLiteral("轉入設定讀取失敗"));
    if (!rows)
        return rows.result();
    std::vector<TransferRule> rules;
    // Columns are taken by position: fmc02c, fmc05c, fmc04c, fmc07c fill the rule's four fields in
    // that order.
    for (const QVariantList &row : *rows)
        rules.push_back(
            {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()});
    // Text order in code, the same on every engine and collation.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const TransferRule &a, const TransferRule &b) { return a.code < b.code; });
    return rules;
}

Expected<std::vector<TransferRuleKind>> readTransferRuleKinds(qdb::Connection &connection, const QString &comp)
{
    // Grouping on both columns gives one entry per pair, ordered by kind, then by fmc03c.
    const auto rows = readRows(connection,
                               QStringLiteral("select fmc01c, fmc03c from finset where comp = ? "
                                              "group by fmc01c, fmc03c order by fmc01c, fmc03c"),
                               {comp}, QStringLiteral("轉入設定讀取失敗"));
    if (!rows)
        return rows.result();
    std::vector<TransferRuleKind> kinds;
    for (const QVariantList &row : *rows)
        kinds.push_back({row.value(0).toString(), row.value(1).toString()});
    return kinds;
}

Result copyTransferRules(qdb::Connection &connection, const QString &source, const QString &comp)
{
    const QString columns = QStringLiteral("fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c, fmc08f");
    qdb::Transaction transaction(connection);
    // An invalid variant marks a failed count, not an empty source.
    const QVariant found = connection.scalar(QStringLiteral("select count(*) from finset where comp = ?"), {source});
    if (!found.isValid())
        return Result::refused(connection.lastError());
    // A source with no rows leaves the target's rules untouched and counts as success.
    if (found.toLongLong() == 0)
        return Result();
    // The count includes rows with empty fmc02c, but the insert skips them, so a source holding
    // only such rows still empties the target; commit runs only after both statements succeed.
    if (!connection.exec(QStringLiteral("delete from finset where comp = ?"), {comp})
        || !connection.exec(QStringLiteral("insert into finset (comp, %1) select ?, %1 from finset "
                                           "where comp = ? and fmc02c <> '' order by qrowid")
                                .arg(columns),
                            {comp, source})
        || !transaction.commit())
        return Result::refused(connection.lastError());
    return Result();
}

} // namespace quelt
