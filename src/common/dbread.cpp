#include "common/dbread.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cmath>

namespace quelt {

double storedNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

Expected<std::vector<QVariantList>> readRows(qdb::Connection &connection, const QString &sql,
                                             const QVariantList &values, const QString &failure, qdb::Prepare prepare)
{
    bool ok = false;
    std::vector<QVariantList> rows = connection.rows(sql, values, &ok, prepare);
    if (!ok)
        return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
    return rows;
}

Expected<std::vector<QVariantList>> readHeldRows(qdb::Connection &connection, const QString &sql,
                                                 const QVariantList &values, const QString &failure)
{
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    return readRows(connection, server ? sql + QStringLiteral(" for update") : sql, values, failure);
}

namespace {

// The advisory lock's key of `name`.
qint64 lockKey(const QStringList &name)
{
    const QByteArray digest = QCryptographicHash::hash(
        (QStringLiteral("quelt-save") + QChar(0x1F) + name.join(QChar(0x1F))).toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

} // namespace

Result lockForSave(qdb::Connection &connection, const QStringList &name)
{
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("資料鎖定失敗: 不在交易中"));
    if (connection.engine() != qdb::Engine::PostgreSQL)
        return Result();
    if (!connection.exec(QStringLiteral("select pg_advisory_xact_lock(?)"), {lockKey(name)}))
        return Result::refused(QStringLiteral("資料鎖定失敗: ") + connection.lastError());
    return Result();
}

QString lockStatement(const qdb::Connection &connection, const QStringList &name)
{
    if (connection.engine() != qdb::Engine::PostgreSQL)
        return QString();
    return QStringLiteral("select pg_advisory_xact_lock(%1)").arg(lockKey(name));
}

namespace {

// `table`'s row of the company whose key columns hold the values bound.
QString storedRowWhere(const QString &table, const QStringList &keyColumns)
{
    QString where = QStringLiteral(" from ") + table + QStringLiteral(" where comp = ?");
    for (const QString &column : keyColumns)
        where += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
    return where;
}

} // namespace

ShownRecord storedRecord(const QStringList &lockName, const QString &table, const QStringList &keyColumns,
                         const QString &comp, const QVariantList &key)
{
    return {lockName, QStringLiteral("select comp") + storedRowWhere(table, keyColumns), QVariantList{comp} + key,
            QString()};
}

ShownRecord listLock(const QStringList &lockName)
{
    return {lockName, QStringLiteral("select 1"), {}, QString()};
}

ShownList storedRow(const qdb::Dataset &rows, const QString &table, const QStringList &keyColumns, const QString &comp,
                    const QVariantList &key)
{
    return {&rows, QStringLiteral("select *") + storedRowWhere(table, keyColumns), QVariantList{comp} + key, true};
}

Result holdAsShown(qdb::Connection &connection, const ShownRecord &record, std::initializer_list<ShownList> lists)
{
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("資料鎖定失敗: 不在交易中"));
    if (!record.lockHeld)
        if (Result locked = lockForSave(connection, record.lockName); !locked)
            return locked;
    const QString failure = QStringLiteral("資料讀取失敗");
    // Each list's digest check, and for one whose stamps are asked after a
    // second one over the stamps alone, run with the approver in one
    // statement: after the lock, so that it sees what a writer before
    // committed (a statement sees what was committed as it began).
    struct Checked {
        const ShownList *list;
        std::optional<qdb::RowsCheck> decided, stamps;
        int at = -1, stampsAt = -1; // their first column
    };
    std::vector<Checked> checks;
    QStringList joins;
    QVariantList params = record.key;
    int columns = 0;
    const auto join = [&](const std::optional<qdb::RowsCheck> &check) {
        if (!check)
            return -1;
        joins << QStringLiteral(" cross join (") + check->sql + QStringLiteral(") c") + QString::number(joins.size());
        params += check->params;
        columns += 2;
        return columns - 2;
    };
    for (const ShownList &list : lists) {
        if (!list.rows->isActive())
            continue;
        Checked c{&list, list.rows->rowsAsReadCheck(list.sql, list.params, true, list.currentOnly, list.stamps),
                  std::nullopt};
        if (list.stampsMoved != nullptr && !list.stamps.isEmpty()) {
            QStringList others = list.rows->fieldNames();
            others.removeIf([&list](const QString &name) { return list.stamps.contains(name, Qt::CaseInsensitive); });
            c.stamps = list.rows->rowsAsReadCheck(list.sql, list.params, false, list.currentOnly, others);
        }
        c.at = join(c.decided);
        c.stampsAt = join(c.stamps);
        checks.push_back(std::move(c));
    }
    QStringList selected;
    for (qsizetype i = 0; i < joins.size(); ++i)
        selected << QStringLiteral("c%1.*").arg(i);
    selected << QStringLiteral("(select count(*) from shown_record)") << QStringLiteral("shown_record.*");
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    const QString statement =
        QStringLiteral(
            "with shown_record as (%1%2) select %3 from (select 1 as one) one left join shown_record on 1 = 1")
            .arg(record.approvalSql, server ? QStringLiteral(" for update") : QString(),
                 selected.join(QStringLiteral(", ")))
        + joins.join(QString());
    const auto held = readRows(connection, statement, params, failure);
    if (!held)
        return held.result();
    if (held->empty())
        return Result::refused(failure);
    const QVariantList &told = held->front();
    if (told.value(columns).toLongLong() == 0)
        return Result::refused(kGoneMeanwhile);
    if (!record.approvedRefusal.isEmpty() && !told.value(columns + 1).toString().trimmed().isEmpty())
        return Result::refused(record.approvedRefusal);
    for (const Checked &c : checks) {
        const ShownList &list = *c.list;
        const bool decided = c.decided && c.decided->matches(told.value(c.at), told.value(c.at + 1));
        if (!decided) {
            // Told apart value by value (a value kept in another form is no
            // change), or not to be told by a digest.
            const std::optional<bool> same =
                list.rows->storesRowsAsRead(list.sql, list.params, true, list.currentOnly, list.stamps);
            if (!same)
                return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
            if (!*same)
                return Result::refused(kChangedMeanwhile);
        }
        if (list.stampsMoved)
            *list.stampsMoved = !list.stamps.isEmpty()
                                && !(c.stamps && c.stamps->matches(told.value(c.stampsAt), told.value(c.stampsAt + 1)));
    }
    return Result();
}

bool refusedAsShownNoMore(const Result &refusal)
{
    static const QStringList meanwhile{kChangedMeanwhile, kGoneMeanwhile, QStringLiteral("已審核不可以存檔!"),
                                       QStringLiteral("已審核不可以刪除!")};
    return !refusal && meanwhile.contains(refusal.message());
}

QString homeCurrency(qdb::Connection &connection, const QString &company)
{
    return connection.scalar(QStringLiteral("select comp_cur from company where comp_name = ?"), {company}).toString();
}

} // namespace quelt
