/*
 * Writes a dataset's pending row changes back to one database table and runs cached batch updates.
 * writeRows sorts pending rows into deletes, updates and inserts, gets a WritePlan (column names,
 * types, keys and insert layout) from planWrites, and sends deletes, then updates, then inserts
 * within a transaction. Inserts are grouped into runs of rows that write the same columns; each
 * run goes as one statement (unnest arrays on PostgreSQL) under a savepoint, and a failed run is
 * retried row by row so the message names the row at fault. updateBatch and updateBatches wrap
 * writeBatch in a transaction and accept the rows only after the commit, through
 * acceptWhenCommitted. Changing the update table or key fields drops the cached plan.
 */
#include "platform/db/dataset_p.h"
#include "platform/db/dialect.h"
#include "platform/db/rowinserter.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>

namespace qdb {

// ---------------------------------------------------------------- helpers

namespace {

// Empty text as a text column stores it: one shared value for every row a
// batch writes.
const QVariant &emptyTextValue()
{
    // Built once on first use; insertValues and keepEmptyTexts hand out this same value rather
    // than making a new empty string for each cell.
    static const QVariant empty = QString(QLatin1String(""));
    return empty;
}

} // namespace

// Doubles any embedded double quote before wrapping, so my"col becomes "my""col".
QString quoteName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Maps a declared type, compared in lower case, to the array cast unnestSql puts on each bind: the
// integer types and numeric become numeric[], the listed types keep their name with [] added, and
// any other type gives an empty string, which makes unnestSql fall back to VALUES lists. For
// example BIGINT gives numeric[], Text gives text[], uuid gives an empty string.
QString serverArrayType(const QString &declared)
{
    const QString t = declared.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("bigint") || t == QLatin1String("smallint")
        || t == QLatin1String("numeric"))
        return QStringLiteral("numeric[]");
    static const char *const kept[] = {"text", "character varying", "character", "double precision",
                                       "real", "boolean",           "date",      "timestamp without time zone"};
    for (const char *k : kept)
        if (t == QLatin1String(k))
            return t + QStringLiteral("[]");
    return {};
}

// Returns the name after the first FROM found at bracket depth 0, with any schema prefix dropped,
// so "select * from app.orders o" gives "orders"; no FROM, or a sub-query after it, gives an empty
// string.
QString firstTableOf(const QString &sql)
{
    int depth = 0;
    const int n = sql.size();
    int i = 0;
    bool expectTable = false;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted text is skipped whole; an unclosed quote ends the scan.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('(')) {
            // FROM followed by a bracket is a derived table, which has no table to update.
            if (expectTable && depth == 0)
                return {};
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            ++i;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            // Dots stay inside the word so a qualified name like schema.table is read as one word.
            while (i < n
                   && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('.')))
                ++i;
            const QString word = sql.mid(start, i - start);
            if (depth == 0 && expectTable) {
                const int dot = word.lastIndexOf(QLatin1Char('.'));
                return dot >= 0 ? word.mid(dot + 1) : word;
            }
            // A FROM inside brackets belongs to a sub-query and is ignored.
            if (depth == 0 && word.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0)
                expectTable = true;
            continue;
        }
        ++i;
    }
    return {};
}

// ---------------------------------------------------------------- Dataset::Private

bool Dataset::Private::tableMeta(TableMeta *meta, bool needKeys)
{
    // Fills meta with the update table's columns and types keyed by lower-case name, each mapping
    // to the name as the database reports it; any failure sets lastError and returns false with
    // meta partly filled.
    if (!conn || !conn->isOpen()) {
        lastError = QStringLiteral("資料庫尚未連線");
        return false;
    }
    meta->table = q->updateTable();
    if (meta->table.isEmpty()) {
        lastError = QStringLiteral("無法判斷要更新的資料表");
        return false;
    }
    const QStringList cols = conn->columns(meta->table);
    if (cols.isEmpty()) {
        lastError = QStringLiteral("找不到資料表 %1").arg(meta->table);
        return false;
    }
    const QStringList types = conn->columnTypes(meta->table);
    for (int i = 0; i < cols.size(); ++i) {
        meta->columns.insert(cols[i].toLower(), cols[i]);
        meta->types.insert(cols[i].toLower(), types.value(i));
    }
    meta->rowId = meta->columns.contains(kRowIdColumn);
    if (!needKeys)
        return true;
    // Keys come from the explicit keyFields first, else the table's primary key, else the row id
    // column when the table has one.
    QStringList keys = keyFields;
    if (keys.isEmpty())
        keys = conn->primaryKey(meta->table);
    if (keys.isEmpty() && meta->rowId)
        keys << kRowIdColumn;
    if (keys.isEmpty()) {
        lastError = QStringLiteral("資料表 %1 沒有主鍵, 無法更新或刪除資料").arg(meta->table);
        return false;
    }
    // Each key must be a field of the query result, because whereKeys reads the key value from the
    // row by field index.
    for (const QString &k : keys) {
        if (indexOf(k) < 0) {
            lastError = QStringLiteral("更新 %1 需要的鍵值欄位 %2 不在查詢結果中").arg(meta->table, k);
            return false;
        }
    }
    meta->keys = keys;
    return true;
}

// Only Data fields whose origin is empty or names this table (case-insensitively) map to a column;
// any other field gives an empty string and is never written.
QString Dataset::Private::columnFor(const TableMeta &meta, const Field *f) const
{
    if (f->m_kind != FieldKind::Data)
        return {};
    if (!f->m_origin.isEmpty() && f->m_origin.compare(meta.table, Qt::CaseInsensitive) != 0)
        return {};
    return meta.columns.value(f->m_name.toLower());
}

QVariant Dataset::Private::bindValue(const TableMeta &meta, const QString &column, const QVariant &v) const
{
    // Empty text is stored as '' (never NULL), as the windows expect.
    if (isNullText(v) && isTextColumnType(meta.types.value(column.toLower())))
        return QString(QLatin1String(""));
    return v;
}

// Appends its binds after any already in binds, so in an UPDATE the SET values come first,
// matching the order of the placeholders.
bool Dataset::Private::whereKeys(const TableMeta &meta, const Values &values, QString *where, QVariantList *binds)
{
    QStringList parts;
    for (const QString &k : meta.keys) {
        const int idx = indexOf(k);
        // A key that is not a table column keeps its name as given.
        const QString column = meta.columns.value(k.toLower(), k);
        // A values list shorter than the field index reads as null.
        const QVariant v = idx < int(values.size()) ? values[idx] : QVariant();
        // A null key on a non-text column is matched with IS NULL, since "= NULL" matches no row;
        // on a text column the null is bound as '' through bindValue, as such cells are stored.
        if (v.isNull() && !isTextColumnType(meta.types.value(column.toLower()))) {
            parts << quoteName(column) + QStringLiteral(" IS NULL");
        } else {
            parts << quoteName(column) + QStringLiteral(" = ?");
            binds->append(bindValue(meta, column, v));
        }
    }
    *where = parts.join(QStringLiteral(" AND "));
    // Always succeeds; the result only keeps the call shape of the other writers.
    return true;
}

bool Dataset::Private::writeDelete(const TableMeta &meta, Row *row)
{
    QString where;
    QVariantList binds;
    // An edited row is found by its key values as first read, so a changed key still reaches the
    // stored row.
    whereKeys(meta, row->original ? *row->original : row->values, &where, &binds);
    if (!conn->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(meta.table), where), binds,
                    Prepare::Reuse)) {
        lastError = QStringLiteral("刪除 %1 的資料失敗: %2").arg(meta.table, conn->lastError());
        return false;
    }
    return true;
}

bool Dataset::Private::writeUpdate(const TableMeta &meta, Row *row)
{
    // Only columns whose value differs from the row as read (per sameStored) go into SET; when
    // none differ nothing is sent and the call succeeds.
    const Values &orig = row->original ? *row->original : row->values;
    QStringList sets;
    QVariantList binds;
    std::vector<int> emptyTexts; // written as '' (see bindValue), kept so in memory
    for (const auto &f : fields) {
        const QString column = columnFor(meta, f.get());
        if (column.isEmpty())
            continue;
        const QVariant &now = row->values[f->m_index];
        const QVariant was = f->m_index < int(orig.size()) ? orig[f->m_index] : QVariant();
        if (sameStored(now, was))
            continue;
        sets << quoteName(column) + QStringLiteral(" = ?");
        binds << bindValue(meta, column, now);
        if (isNullText(now) && isTextColumnType(meta.types.value(column.toLower())))
            emptyTexts.push_back(f->m_index);
    }
    if (sets.isEmpty())
        return true;
    QString where;
    // The WHERE uses the original values, appended after the SET binds.
    whereKeys(meta, orig, &where, &binds);
    if (!conn->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(quoteName(meta.table), sets.join(QStringLiteral(", ")), where),
                    binds, Prepare::Reuse)) {
        lastError = QStringLiteral("更新 %1 的資料失敗: %2").arg(meta.table, conn->lastError());
        return false;
    }
    // Zero affected rows means no stored row matched the original keys, so the write counts as
    // failed and writeRows rolls the transaction back.
    if (conn->affectedRows() == 0) {
        lastError = QStringLiteral("找不到要更新的 %1 資料, 可能已被其他使用者修改或刪除").arg(meta.table);
        return false;
    }
    // Done only after success, so the row in memory holds '' just as a reread would give.
    for (const int field : emptyTexts)
        row->values[field] = QString(QLatin1String(""));
    return true;
}

Dataset::Private::WritePlan *Dataset::Private::planWrites(bool needKeys)
{
    // The cached plan is reused when it is for the same table and either was built with keys or
    // keys are not needed; a plan built for inserts only is rebuilt once updates or deletes need
    // keys. On failure the old plan stays and nullptr is returned.
    if (writePlan && writePlan->meta.table == q->updateTable() && (writePlan->withKeys || !needKeys))
        return writePlan.get();
    auto plan = std::make_unique<WritePlan>();
    if (!tableMeta(&plan->meta, needKeys))
        return nullptr;
    plan->withKeys = needKeys;
    for (const auto &f : fields) {
        const QString column = columnFor(plan->meta, f.get());
        if (column.isEmpty())
            continue;
        if (plan->meta.rowId && column.compare(kRowIdColumn, Qt::CaseInsensitive) == 0)
            continue; // the engine numbers it
        const QString type = plan->meta.types.value(column.toLower());
        // One InsertColumn per writable field in field order: the field index, quoted column name,
        // whether the column holds text, and its array cast.
        plan->inserts.push_back({f->m_index, quoteName(column), isTextColumnType(type), serverArrayType(type)});
    }
    writePlan = std::move(plan);
    return writePlan.get();
}

Dataset::Private::InsertValues Dataset::Private::insertValues(const WritePlan &plan, const Row *row) const
{
    // written has one '0' or '1' per plan column and binds holds only the written ones in that
    // order; three columns whose second is a null number give "101" and two binds.
    InsertValues out;
    out.written = QByteArray(qsizetype(plan.inserts.size()), '0');
    out.binds.reserve(qsizetype(plan.inserts.size()));
    for (size_t i = 0; i < plan.inserts.size(); ++i) {
        const InsertColumn &c = plan.inserts[i];
        const QVariant &v = row->values[c.field];
        // a missing number takes the column's default
        if (v.isNull() && !c.text)
            continue;
        out.written[qsizetype(i)] = '1';
        // empty text is '' (see bindValue)
        out.binds << (isNullText(v) && c.text ? emptyTextValue() : v);
    }
    return out;
}

const QString &Dataset::Private::insertSql(WritePlan &plan, const QByteArray &written)
{
    // One statement is cached per written mask; a mask of all '0' gives an INSERT with DEFAULT
    // VALUES.
    QString &sql = plan.insertSql[written];
    if (sql.isEmpty()) {
        QStringList cols, marks;
        for (size_t i = 0; i < plan.inserts.size(); ++i) {
            if (written[qsizetype(i)] == '1') {
                cols << plan.inserts[i].column;
                marks << QStringLiteral("?");
            }
        }
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(plan.meta.table));
        else
            sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoteName(plan.meta.table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    return sql;
}

const QString &Dataset::Private::unnestSql(WritePlan &plan, const QByteArray &written)
{
    // Builds INSERT ... SELECT * FROM unnest(?::text[], ?::numeric[]) style text, one array bind
    // per written column, cached per mask.
    QString &sql = plan.unnestSql[written];
    if (sql.isEmpty()) {
        QStringList cols, arrays;
        for (size_t i = 0; i < plan.inserts.size(); ++i) {
            if (written[qsizetype(i)] != '1')
                continue;
            if (plan.inserts[i].arrayType.isEmpty())
                return sql; // stays empty: rows go as VALUES lists
            cols << plan.inserts[i].column;
            arrays << QStringLiteral("?::") + plan.inserts[i].arrayType;
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                  .arg(quoteName(plan.meta.table), cols.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
    }
    return sql;
}

// A text column written as '' holds '' in memory too, as a read would give.
void Dataset::Private::keepEmptyTexts(const WritePlan &plan, Row *row) const
{
    // Runs over every plan column; text columns are always written, so each one listed here went
    // into the INSERT.
    for (const InsertColumn &c : plan.inserts) {
        QVariant &v = row->values[c.field];
        if (c.text && isNullText(v))
            v = emptyTextValue();
    }
}

QString Dataset::Private::insertFailed(const TableMeta &meta, const QString &error, const Row *row,
                                       size_t position) const
{
    // Without a row it gives the table-level message used when a whole statement or savepoint
    // fails.
    if (!row)
        return QStringLiteral("新增 %1 的資料失敗: %2").arg(meta.table, error);
    // The row by its place among the new rows and by its key, as typed.
    QStringList keys;
    // The key shown is the table's primary key, leaving out the row id column and any key that is
    // not a field of the result.
    for (const QString &key : conn->primaryKey(meta.table)) {
        const int idx = indexOf(key);
        if (idx >= 0 && key.compare(kRowIdColumn, Qt::CaseInsensitive) != 0)
            keys << QStringLiteral("%1 = %2").arg(key, row->values[idx].toString());
    }
    const QString which = keys.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keys.join(QStringLiteral(", ")));
    // position is zero-based and shown one-based: position 4 reads as the fifth new row.
    return QStringLiteral("新增 %1 的第 %2 筆資料%3失敗: %4").arg(meta.table).arg(position + 1).arg(which, error);
}

bool Dataset::Private::writeInsert(WritePlan &plan, Row *row, size_t position)
{
    const TableMeta &meta = plan.meta;
    const InsertValues values = insertValues(plan, row);
    // Each row uses the statement for its own written mask.
    const QString &sql = insertSql(plan, values.written);
    bool ok;
    // With a row id column the engine assigns the id; it is read back and stored as a 64-bit
    // integer, or null when none came back.
    if (meta.rowId) {
        QVariant id;
        ok = conn->insertReturningId(sql, values.binds, meta.columns.value(kRowIdColumn), &id, Prepare::Reuse);
        const int idx = indexOf(kRowIdColumn);
        if (ok && idx >= 0)
            row->values[idx] = id.isNull() ? QVariant() : QVariant(id.toLongLong());
    } else {
        ok = conn->exec(sql, values.binds, Prepare::Reuse);
    }
    if (!ok) {
        lastError = insertFailed(meta, conn->lastError(), row, position);
        return false;
    }
    keepEmptyTexts(plan, row);
    return true;
}

QString Dataset::Private::insertRunSql(WritePlan &plan, const std::vector<InsertValues> &values, size_t at, size_t end,
                                       QVariantList *binds)
{
    // Every row in [at, end) has the same written mask, as writeInserts groups them, so the first
    // row's mask stands for the run.
    const QByteArray &written = values[at].written;
    // The server takes one array per column when every column has one and
    // no value is raw bytes; else, and on SQLite, the rows are VALUES lists.
    QString sql = conn->engine() == Engine::PostgreSQL ? unnestSql(plan, written) : QString();
    // Any raw-bytes bind in the run forces VALUES lists.
    const bool bytes =
        std::any_of(values.begin() + qsizetype(at), values.begin() + qsizetype(end), [](const InsertValues &row) {
            return std::any_of(row.binds.begin(), row.binds.end(),
                               [](const QVariant &v) { return v.typeId() == QMetaType::QByteArray; });
        });
    if (!sql.isEmpty() && !bytes) {
        // Turns the rows into one array per column: three rows of two columns give two binds, each
        // an array literal of three elements.
        const qsizetype columns = values[at].binds.size();
        for (qsizetype c = 0; c < columns; ++c) {
            QVariantList column;
            column.reserve(qsizetype(end - at));
            for (size_t i = at; i < end; ++i)
                column.append(values[i].binds.at(c));
            binds->append(serverArrayLiteral(column));
        }
        return sql;
    }
    // Otherwise the binds go row after row, matching the placeholders multiRowInsert writes for
    // end - at rows.
    binds->reserve(values[at].binds.size() * qsizetype(end - at));
    for (size_t i = at; i < end; ++i)
        *binds += values[i].binds;
    return multiRowInsert(insertSql(plan, written), int(end - at));
}

bool Dataset::Private::writeInsertRun(WritePlan &plan, const std::vector<Row *> &rows,
                                      const std::vector<InsertValues> &values, size_t at, size_t end,
                                      DirectStatements *statements)
{
    const TableMeta &meta = plan.meta;
    QVariantList binds;
    const QString sql = insertRunSql(plan, values, at, end, &binds);
    // A failed statement goes back to the savepoint and its rows go again
    // one by one, so that the message names the row at fault (on the server
    // a failed statement ends what the transaction may do).
    const QString savepoint = QStringLiteral("qdb_insert_rows");
    // Failing to set the savepoint fails the run before any row is sent.
    if (!conn->exec(QStringLiteral("SAVEPOINT ") + savepoint)) {
        lastError = insertFailed(meta, conn->lastError());
        return false;
    }
    const int rowIdIndex = meta.rowId ? indexOf(kRowIdColumn) : -1;
    QVariantList ids;
    // When writeDirectly handles the statement, ids are counted back from the last one it reports:
    // for three rows and lastRowId 50 they get 48, 49 and 50.
    DirectWrite run = writeDirectly(*conn, sql, binds, statements);
    if (run.handled) {
        // one statement numbers its rows one after another
        for (size_t i = at; run.ok && i < end; ++i)
            ids.append(run.lastRowId - qint64(end - 1 - i));
    } else if (meta.rowId) {
        run.ok =
            conn->insertReturningIds(sql, binds, meta.columns.value(kRowIdColumn), int(end - at), &ids, Prepare::Reuse);
        run.error = conn->lastError();
    } else {
        run.ok = conn->exec(sql, binds, Prepare::Reuse);
        run.error = conn->lastError();
    }
    if (run.ok && rowIdIndex >= 0)
        for (size_t i = at; i < end; ++i)
            rows[i]->values[rowIdIndex] = ids.at(qsizetype(i - at));
    if (!run.ok) {
        lastError = insertFailed(meta, run.error);
        // If returning to the savepoint fails, the run's message stands and the rows are not
        // retried.
        if (conn->exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint)) {
            const QString runFailed = lastError;
            // Each retried row passes its index among all new rows, so a failing row's message
            // names its place in the whole batch.
            for (size_t i = at; i < end; ++i)
                if (!writeInsert(plan, rows[i], i))
                    return false;
            lastError = runFailed; // every row went alone: the fault was the statement's
        }
        // Still fails when every retry succeeded, since the run's statement did fail.
        return false;
    }
    // The savepoint is released only after a successful run.
    if (!conn->exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint)) {
        lastError = insertFailed(meta, conn->lastError());
        return false;
    }
    for (size_t i = at; i < end; ++i)
        keepEmptyTexts(plan, rows[i]);
    return true;
}

bool Dataset::Private::writeInserts(WritePlan &plan, const std::vector<Row *> &rows)
{
    std::vector<InsertValues> values;
    values.reserve(rows.size());
    for (const Row *row : rows)
        values.push_back(insertValues(plan, row));
    DirectStatements statements;
    // Walks the rows in order, grouping consecutive rows with the same written mask into runs no
    // longer than rowsPerInsert allows for that column count. Masks "11", "11", "10", "11" give
    // runs of two, one and one rows.
    size_t at = 0;
    while (at < rows.size()) {
        const QByteArray &written = values[at].written;
        const size_t rowsPerStatement = size_t(rowsPerInsert(*conn, int(written.count('1'))));
        size_t end = at + 1;
        while (end < rows.size() && end - at < rowsPerStatement && values[end].written == written)
            ++end;
        // A run of one row, or rows that write no column, go through writeInsert one by one.
        if (end - at == 1 || !written.contains('1')) {
            for (size_t i = at; i < end; ++i)
                if (!writeInsert(plan, rows[i], i))
                    return false;
        } else if (!writeInsertRun(plan, rows, values, at, end, &statements)) {
            return false;
        }
        at = end;
    }
    return true;
}

bool Dataset::Private::writeRows(const std::vector<Row *> &list)
{
    keptVersions.reset();
    versionsRead.reset();
    std::vector<Row *> deletes, updates, inserts;
    for (Row *row : list) {
        // Provisional rows are never written.
        if (row->provisional)
            continue;
        // A refusal stops before anything is sent to the database.
        if (!mayWrite(row))
            return refused();
        if (row->deleted) {
            // A row both inserted and deleted was never stored, so it needs no DELETE.
            if (row->status != RowStatus::Inserted)
                deletes.push_back(row);
        } else if (row->status == RowStatus::Modified) {
            updates.push_back(row);
        } else if (row->status == RowStatus::Inserted) {
            inserts.push_back(row);
        }
    }
    if (deletes.empty() && updates.empty() && inserts.empty())
        return true;
    // Keys are needed only for deletes or updates, so a table without a key still takes inserts.
    WritePlan *plan = planWrites(!deletes.empty() || !updates.empty());
    if (!plan)
        return false;
    const TableMeta &meta = plan->meta;
    if (!conn->begin()) {
        lastError = conn->lastError();
        return false;
    }
    bool ok = true;
    // Deletes go first, then updates, then inserts; the && chain stops at the first failure, whose
    // lastError is kept.
    for (Row *row : deletes)
        ok = ok && writeDelete(meta, row);
    for (Row *row : updates)
        ok = ok && writeUpdate(meta, row);
    ok = ok && writeInserts(*plan, inserts);
    if (!ok) {
        conn->rollback();
        return false;
    }
    if (!conn->commit()) {
        lastError = conn->lastError();
        return false;
    }
    return true;
}

void Dataset::Private::acceptRow(Row *row)
{
    // A deleted row marked Inserted counts as a deleted row that was never stored, which writeRows
    // skips.
    row->original.reset();
    if (row->deleted)
        row->status = RowStatus::Inserted; // gone from the database too
    else
        row->status = RowStatus::Unchanged;
}

std::vector<Row *> Dataset::Private::pendingRows() const
{
    std::vector<Row *> list;
    for (const auto &row : rows) {
        if (isPending(*row))
            list.push_back(row.get());
    }
    return list;
}

void Dataset::Private::acceptWhenCommitted(Connection &connection, const std::function<void()> &accept)
{
    // The callback holds only a weak reference to alive, so it does nothing if alive has expired
    // by the time the commit is reported.
    std::weak_ptr<int> guard = alive;
    connection.afterCommit([guard, accept]() {
        if (guard.lock())
            accept();
    });
}

// ---------------------------------------------------------------- batch updates

void Dataset::setCachedUpdates(bool cached)
{
    d->cached = cached;
}

bool Dataset::cachedUpdates() const
{
    return d->cached;
}

void Dataset::setUpdateTable(const QString &table)
{
    d->updateTable = table;
    // The cached plan belongs to the old table, so the next write rebuilds it.
    d->writePlan.reset();
}

QString Dataset::updateTable() const
{
    // Without an explicit table, the table is read from the query text through firstTableOf.
    return d->updateTable.isEmpty() ? firstTableOf(d->sql) : d->updateTable;
}

void Dataset::setKeyFields(const QStringList &fields)
{
    d->keyFields = fields;
    // The cached plan holds the old keys, so the next write rebuilds it.
    d->writePlan.reset();
}

QStringList Dataset::keyFields() const
{
    return d->keyFields;
}

bool Dataset::hasPendingChanges() const
{
    // An edit not yet posted counts as a pending change.
    if (d->editing() && d->modified)
        return true;
    // windows ask this on every button refresh: stop at the first change
    return std::any_of(d->rows.begin(), d->rows.end(), [](const RowPtr &row) { return isPending(*row); });
}

bool Dataset::writeBatch()
{
    // An inactive dataset has nothing to write and succeeds.
    if (!d->active)
        return true;
    // An open edit is posted first so it is part of the pending rows; the rows are written but not
    // accepted here.
    if (d->editing() && !post())
        return false;
    return d->writeRows(d->pendingRows());
}

void Dataset::acceptBatch()
{
    // The rows as read are now those held: versions of any before go.
    d->keptVersions.reset();
    d->versionsRead.reset();
    auto &rows = d->rows;
    // Deleted rows leave memory; every other row except provisional ones loses its original and
    // becomes Unchanged.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const RowPtr &r) { return r->deleted; }), rows.end());
    for (auto &row : rows) {
        if (row->provisional)
            continue;
        row->original.reset();
        row->status = RowStatus::Unchanged;
    }
}

bool Dataset::updateBatch()
{
    if (!d->active)
        return true;
    if (!d->conn) {
        d->lastError = QStringLiteral("資料庫尚未連線");
        return false;
    }
    // The batch is written inside this transaction and rolled back as a whole if any row fails.
    if (!d->conn->begin()) {
        d->lastError = d->conn->lastError();
        return false;
    }
    if (!writeBatch()) {
        d->conn->rollback();
        return false;
    }
    if (!d->conn->commit()) {
        d->lastError = d->conn->lastError();
        return false;
    }
    // Acceptance runs through acceptWhenCommitted rather than directly, so it waits for the
    // connection's commit notice.
    d->acceptWhenCommitted(*d->conn, [this]() { acceptBatch(); });
    return true;
}

void Dataset::cancelBatch()
{
    if (!d->active)
        return;
    cancel();
    // The view points into the rows: it lets go of them before the new rows
    // are freed, keeping only the current row's id.
    const qint64 current = d->currentRowId();
    d->view.clear();
    auto &rows = d->rows;
    // New rows are dropped; every remaining row gets back its values as read, loses its delete
    // mark and becomes Unchanged.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const RowPtr &r) { return r->status == RowStatus::Inserted; }),
        rows.end());
    for (auto &row : rows) {
        if (row->original)
            row->values = *row->original;
        row->original.reset();
        row->status = RowStatus::Unchanged;
        row->deleted = false;
    }
    // Values are recalculated, the view is rebuilt around the saved current row id and listeners
    // are told of the change.
    d->calcAll();
    d->rebuildView(current);
    d->notify(DatasetChange::RowsChanged);
    d->scrolled();
}

bool updateBatches(Connection &connection, const std::vector<Dataset *> &datasets, QString *error)
{
    // Writes every dataset's batch in one transaction on the given connection; the first failure
    // rolls all of them back and reports that dataset's error.
    if (!connection.begin()) {
        if (error)
            *error = connection.lastError();
        return false;
    }
    for (Dataset *ds : datasets) {
        if (!ds->writeBatch()) {
            if (error)
                *error = ds->lastError();
            connection.rollback();
            return false;
        }
    }
    if (!connection.commit()) {
        if (error)
            *error = connection.lastError();
        return false;
    }
    // Each dataset is accepted only once the connection reports its commit.
    for (Dataset *ds : datasets)
        ds->d->acceptWhenCommitted(connection, [ds]() { ds->acceptBatch(); });
    return true;
}

} // namespace qdb
