/*
 * Turns failed reads into refusals and takes named transaction locks. Before a write, it decides
 * again whether a record and its lists are still stored as a window showed them. holdAsShown()
 * takes the lock, then ShownHold builds one statement joining the record's approver row with every
 * list's check, and decide() reads its single row. writeDecided() wraps that decision and the
 * dataset writes in one transaction. WrittenVersions reads the lists' stored versions as the
 * transaction commits and gives them to the datasets afterwards, so the next hold compares
 * versions.
 */
#include "common/dbread.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelt {

double storedNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A failed conversion, NaN and infinity all read as 0.
    return ok && std::isfinite(d) ? d : 0;
}

Expected<std::vector<QVariantList>> readRows(qdb::Connection &connection, const QString &sql,
                                             const QVariantList &values, const QString &failure, qdb::Prepare prepare)
{
    bool ok = false;
    std::vector<QVariantList> rows = connection.rows(sql, values, &ok, prepare);
    // The refusal is `failure`, a newline, then the connection's last error.
    if (!ok)
        return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
    return rows;
}

Expected<std::vector<QVariantList>> readHeldRows(qdb::Connection &connection, const QString &sql,
                                                 const QVariantList &values, const QString &failure)
{
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    // Only PostgreSQL gets the clause, appended to the end of `sql`; on other engines the
    // statement runs unchanged.
    return readRows(connection, server ? sql + QStringLiteral(" for update") : sql, values, failure);
}

namespace {

// The advisory lock's key of `name`.
qint64 lockKey(const QStringList &name)
{
    // The key is a SHA-256 over a fixed prefix and the name's parts, joined by 0x1F so that
    // {"a","bc"} and {"ab","c"} differ. Its first 8 bytes, read big-endian, become the signed
    // 64-bit key, so every client derives the same key for the same name.
    const QByteArray digest = QCryptographicHash::hash(
        (QStringLiteral("quelt-save") + QChar(0x1F) + name.join(QChar(0x1F))).toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

} // namespace

Result lockForSave(qdb::Connection &connection, const QStringList &name)
{
    // The transaction check comes before the engine check, so a call outside a transaction is
    // refused on every engine.
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("資料鎖定失敗: 不在交易中"));
    // Off PostgreSQL the call succeeds with no statement.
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
    // The key is written into the text rather than bound, so the statement can run as given at the
    // transaction's begin.
    return QStringLiteral("select pg_advisory_xact_lock(%1)").arg(lockKey(name));
}

namespace {

// `table`'s row of the company whose key columns hold the values bound.
QString storedRowWhere(const QString &table, const QStringList &keyColumns)
{
    // Builds one placeholder for `comp` and one per key column, bound in that order: for `cuery`
    // with {"cuery_no"} it gives " from cuery where comp = ? and cuery_no = ?".
    QString where = QStringLiteral(" from ") + table + QStringLiteral(" where comp = ?");
    for (const QString &column : keyColumns)
        where += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
    return where;
}

} // namespace

ShownRecord storedRecord(const QStringList &lockName, const QString &table, const QStringList &keyColumns,
                         const QString &comp, const QVariantList &key)
{
    // The approver column selected is `comp`. The approval refusal is left empty, so decide()
    // never reads it, and only the row count tells whether the row is gone.
    return {lockName, QStringLiteral("select comp") + storedRowWhere(table, keyColumns), QVariantList{comp} + key,
            QString()};
}

ShownRecord listLock(const QStringList &lockName)
{
    // "select 1" always yields one row, so the count decide() reads is 1 and the record is never
    // gone.
    return {lockName, QStringLiteral("select 1"), {}, QString()};
}

ShownList storedRow(const qdb::Dataset &rows, const QString &table, const QStringList &keyColumns, const QString &comp,
                    const QVariantList &key)
{
    // `currentOnly` is true, so only the dataset's current record is set against the stored row.
    return {&rows, QStringLiteral("select *") + storedRowWhere(table, keyColumns), QVariantList{comp} + key, true};
}

Result holdAsShown(qdb::Connection &connection, const ShownRecord &record, std::initializer_list<ShownList> lists)
{
    return holdAsShown(connection, record, std::vector<ShownList>(lists));
}

Result holdAsShown(qdb::Connection &connection, const ShownRecord &record, const std::vector<ShownList> &lists)
{
    if (!connection.inTransaction())
        return Result::refused(QStringLiteral("資料鎖定失敗: 不在交易中"));
    // A transaction begun with lockStatement() already holds the lock, so the second round trip is
    // skipped.
    if (!record.lockHeld)
        if (Result locked = lockForSave(connection, record.lockName); !locked)
            return locked;
    // The hold is built and run only after the lock, so its statement sees what an earlier holder
    // of the lock committed.
    const ShownHold hold(connection, record, lists);
    bool ok = false;
    std::vector<QVariantList> held = connection.rows(hold.sql(), hold.params(), &ok);
    // A failed read is passed as nullopt, so decide() refuses with the connection's error.
    return hold.decide(connection, ok ? std::optional(std::move(held)) : std::nullopt);
}

Result writeDecided(qdb::Connection &connection, const std::function<Result()> &decide,
                    const std::vector<qdb::Dataset *> &datasets)
{
    // The decision runs inside the transaction, so its lock and held rows last until the commit or
    // rollback.
    qdb::Transaction transaction(connection);
    Result written = decide();
    QString error;
    // Datasets are written only when the decision agreed; a failed batch write's message becomes
    // the refusal.
    if (written && !datasets.empty() && !qdb::updateBatches(connection, datasets, &error))
        written = Result::refused(error);
    if (written && !transaction.commit())
        written = Result::refused(connection.lastError());
    // Any refusal, whether from the decision, the write or the commit, rolls everything back.
    if (!written)
        transaction.rollback();
    return written;
}

// Each list's check (its versions, or its digest and for one whose stamps
// are asked a second one over the stamps alone) run with the approver in
// one statement: after the lock, so that it sees what a writer before
// committed (a statement sees what was committed as it began).
ShownHold::ShownHold(const qdb::Connection &connection, ShownRecord record, std::vector<ShownList> lists)
    : m_record(std::move(record)), m_lists(std::move(lists))
{
    QStringList joins;
    // Parameters start with the record's key, since the shown_record clause's placeholders come
    // first; each joined check then appends its own, in join order.
    m_params = m_record.key;
    // Each check joined as c0, c1, … adds two columns, which are later handed to its matches().
    // The lambda returns the index of the first of them, or -1 when there is no check.
    const auto join = [&](const std::optional<qdb::RowsCheck> &check) {
        if (!check)
            return -1;
        joins << QStringLiteral(" cross join (") + check->sql + QStringLiteral(") c") + QString::number(joins.size());
        m_params += check->params;
        m_columns += 2;
        return m_columns - 2;
    };
    for (const ShownList &list : m_lists) {
        if (!list.rows->isActive())
            continue;
        // Versions unmoved tell the stamps unmoved too.
        if (auto versions = list.rows->versionsAsReadCheck(list.sql, list.params, true, list.currentOnly)) {
            Checked c{&list, std::move(versions), std::nullopt};
            c.byVersions = true;
            c.at = join(c.decided);
            m_checks.push_back(std::move(c));
            continue;
        }
        Checked c{&list, list.rows->rowsAsReadCheck(list.sql, list.params, true, list.currentOnly, list.stamps),
                  std::nullopt};
        // A stamp digest is built only when the caller asked for stampsMoved and named stamps.
        // Every other field is left out, so this digest covers the stamps alone.
        if (list.stampsMoved != nullptr && !list.stamps.isEmpty()) {
            QStringList others = list.rows->fieldNames();
            others.removeIf([&list](const QString &name) { return list.stamps.contains(name, Qt::CaseInsensitive); });
            c.stamps = list.rows->rowsAsReadCheck(list.sql, list.params, false, list.currentOnly, others);
        }
        c.at = join(c.decided);
        c.stampsAt = join(c.stamps);
        m_checks.push_back(std::move(c));
    }
    QStringList selected;
    for (qsizetype i = 0; i < joins.size(); ++i)
        selected << QStringLiteral("c%1.*").arg(i);
    // After the check columns come the approver row's count, at index m_columns, and its first
    // column, at m_columns + 1.
    selected << QStringLiteral("(select count(*) from shown_record)") << QStringLiteral("shown_record.*");
    const bool server = connection.engine() == qdb::Engine::PostgreSQL;
    // shown_record is left-joined to a one-row select, so the statement returns one row even when
    // the record is gone, with a count of 0. On PostgreSQL the approver row is locked with "for
    // update".
    m_sql = QStringLiteral(
                "with shown_record as (%1%2) select %3 from (select 1 as one) one left join shown_record on 1 = 1")
                .arg(m_record.approvalSql, server ? QStringLiteral(" for update") : QString(),
                     selected.join(QStringLiteral(", ")))
            + joins.join(QString());
}

Result ShownHold::decide(qdb::Connection &connection, const std::optional<std::vector<QVariantList>> &rows,
                         std::vector<const qdb::Dataset *> *unmoved) const
{
    const QString failure = QStringLiteral("資料讀取失敗");
    if (!rows)
        return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
    // No row at all is refused without a database message.
    if (rows->empty())
        return Result::refused(failure);
    const QVariantList &told = rows->front();
    if (told.value(m_columns).toLongLong() == 0)
        return Result::refused(kGoneMeanwhile);
    // The approver is looked at only when a refusal for it is set; a blank or whitespace value
    // counts as not approved.
    if (!m_record.approvedRefusal.isEmpty() && !told.value(m_columns + 1).toString().trimmed().isEmpty())
        return Result::refused(m_record.approvedRefusal);
    for (const Checked &c : m_checks) {
        const ShownList &list = *c.list;
        const bool decided = c.decided && c.decided->matches(told.value(c.at), told.value(c.at + 1));
        // Versions that match show both values and stamps unchanged, so the stamps are reported
        // unmoved and the dataset is listed in `unmoved`.
        if (decided && c.byVersions) {
            if (list.stampsMoved)
                *list.stampsMoved = false;
            if (unmoved)
                unmoved->push_back(list.rows);
            continue;
        }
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
        // With stamps named, a stamp digest that differs, or one that could not be built, reports
        // the stamps as moved.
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
    // Matching goes by message text, so only these four refusals count; a result that succeeded
    // never does.
    return !refusal && meanwhile.contains(refusal.message());
}

QString homeCurrency(qdb::Connection &connection, const QString &company)
{
    // The company is matched on `comp_name`; no row gives an empty string.
    return connection.scalar(QStringLiteral("select comp_cur from company where comp_name = ?"), {company}).toString();
}

void WrittenVersions::carry(const ShownList &list)
{
    // Carried only when the dataset keeps versions for this statement.
    if (const auto kept = list.rows->keptVersions(list.sql, list.params))
        m_carried.push_back({list.rows, list.sql, list.params, kept->first, kept->second});
}

void WrittenVersions::read(qdb::Connection &connection, const std::vector<ShownList> &lists)
{
    // Earlier reads are dropped, and the carried lists are taken out so that a later read() starts
    // afresh.
    m_read.clear();
    std::vector<Read> carried = std::exchange(m_carried, {});
    // A list counts as carried only when its dataset, statement and parameters all equal those of
    // a carried entry.
    const auto isCarried = [&carried](const ShownList &list) {
        return std::any_of(carried.begin(), carried.end(), [&list](const Read &c) {
            return c.rows == list.rows && c.sql == list.sql && c.params == list.params;
        });
    };
    QStringList joins;
    QVariantList params;
    std::vector<Read> read;
    for (const ShownList &list : lists) {
        if (!list.rows->isActive() || isCarried(list))
            continue;
        const std::optional<qdb::RowsCheck> versions = list.rows->storedVersionsRead(list.sql, list.params, false);
        if (!versions)
            continue;
        // Each versions read is joined as v0, v1, … into one select, giving one row with two
        // values per list: the count, then the versions.
        joins << QStringLiteral("(") + versions->sql + QStringLiteral(") v") + QString::number(joins.size());
        params += versions->params;
        read.push_back({list.rows, list.sql, list.params, {}, {}});
    }
    // With nothing to read, no commit read is asked for, and the carried lists are dropped too,
    // since they are kept only along with that read.
    if (read.empty())
        return;
    QStringList selected;
    for (qsizetype i = 0; i < joins.size(); ++i)
        selected << QStringLiteral("v%1.*").arg(i);
    connection.readAtCommit(
        QStringLiteral("select ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" from ")
            + joins.join(QStringLiteral(" cross join ")),
        params,
        [this, read = std::move(read), carried = std::move(carried)](const std::vector<QVariantList> &stored) mutable {
            // Any result other than exactly one row leaves m_read empty, so keep() then does
            // nothing.
            if (stored.size() != 1)
                return;
            const QVariantList &row = stored.front();
            qsizetype at = 0;
            for (Read &list : read) {
                list.count = row.value(at++);
                list.versions = row.value(at++);
            }
            m_read = std::move(read);
            m_read.insert(m_read.end(), carried.begin(), carried.end());
        });
}

void WrittenVersions::keep()
{
    // Each dataset gets the count and versions read for its statement; the clear makes a second
    // keep() a no-op.
    for (const Read &read : m_read)
        read.rows->keepStoredVersions(read.sql, read.params, read.count, read.versions);
    m_read.clear();
}

} // namespace quelt
