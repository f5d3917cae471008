#include "platform/db/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/db/filterexpr.h"
#include "platform/db/format.h"
#include "platform/db/log.h"
#include "platform/db/values.h"

namespace qdb {

Q_LOGGING_CATEGORY(lcDb, "quelt.db")

namespace {

const QString kRowIdColumn = QStringLiteral("qrowid");

enum class RowStatus { Unchanged, Modified, Inserted };

struct Row {
    qint64 id = 0;
    std::vector<QVariant> values;
    // The values as read, kept from the first change until the batch is
    // accepted: the WHERE of an update or delete uses their key.
    std::unique_ptr<std::vector<QVariant>> original;
    // Inserted also marks a row that is not (or no longer) in the database.
    RowStatus status = RowStatus::Unchanged;
    bool deleted = false;
    bool provisional = false;  // appended or inserted, not yet posted
};

// A row whose change the next batch must write.
bool isPending(const Row &row)
{
    if (row.provisional)
        return false;
    return row.deleted ? row.status != RowStatus::Inserted : row.status != RowStatus::Unchanged;
}

bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float;
}

// The field type a declared SQLite column type stands for (its affinity),
// or -1 when nothing is declared.
int typeFromDeclared(const QString &declared)
{
    const QString t = declared.toLower();
    if (t.isEmpty())
        return -1;
    if (t.contains(QLatin1String("int")))
        return int(FieldType::Integer);
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("clob"))
        || t.contains(QLatin1String("text")) || t.contains(QLatin1String("date"))
        || t.contains(QLatin1String("time")))
        return int(FieldType::String);
    if (t.contains(QLatin1String("blob")) || t.contains(QLatin1String("bytea"))
        || t.contains(QLatin1String("binary")))
        return int(FieldType::Blob);
    if (t.contains(QLatin1String("bool")) || t == QLatin1String("bit"))
        return int(FieldType::Boolean);
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa"))
        || t.contains(QLatin1String("doub")) || t.contains(QLatin1String("dec"))
        || t.contains(QLatin1String("num")) || t.contains(QLatin1String("money")))
        return int(FieldType::Float);
    return int(FieldType::String);
}

bool isTextColumnType(const QString &declared)
{
    const QString t = declared.toLower();
    return t.isEmpty() || t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))
           || t.contains(QLatin1String("clob"));
}

int typeFromMeta(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return int(FieldType::Integer);
    case QMetaType::Double:
    case QMetaType::Float:
        return int(FieldType::Float);
    case QMetaType::Bool:
        return int(FieldType::Boolean);
    case QMetaType::QByteArray:
        return int(FieldType::Blob);
    case QMetaType::QString:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return int(FieldType::String);
    default:
        return -1;
    }
}

// A value in the form the field's type keeps it; false when it cannot be.
bool convertTo(FieldType type, const QVariant &in, QVariant *out)
{
    if (in.isNull()) {
        *out = QVariant();
        return true;
    }
    switch (type) {
    case FieldType::String:
        switch (in.typeId()) {
        case QMetaType::QString:
            *out = in;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            *out = QString::number(in.toDouble(), 'g', 15);
            break;
        case QMetaType::QDate:
            *out = in.toDate().toString(QStringLiteral("yyyy/MM/dd"));
            break;
        case QMetaType::QDateTime:
            *out = in.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
            break;
        default:
            *out = in.toString();
        }
        return true;
    case FieldType::Integer: {
        if (in.typeId() == QMetaType::LongLong) {
            *out = in;
            return true;
        }
        if (in.typeId() == QMetaType::QString && in.toString().trimmed().isEmpty()) {
            *out = QVariant();
            return true;
        }
        bool ok = false;
        const double d = toNumber(in, &ok);
        if (!ok || std::fabs(d) > 9.2e18)
            return false;
        *out = qint64(std::llround(d));
        return true;
    }
    case FieldType::Float: {
        if (in.typeId() == QMetaType::Double) {
            *out = in;
            return true;
        }
        if (in.typeId() == QMetaType::QString && in.toString().trimmed().isEmpty()) {
            *out = QVariant();
            return true;
        }
        bool ok = false;
        const double d = toNumber(in, &ok);
        if (!ok)
            return false;
        *out = d;
        return true;
    }
    case FieldType::Boolean:
        if (in.typeId() == QMetaType::QString) {
            const QString t = in.toString().trimmed().toLower();
            *out = t == QLatin1String("y") || t == QLatin1String("true") || t == QLatin1String("1")
                   || t == QLatin1String("t") || t == QLatin1String("yes");
        } else {
            *out = in.toBool();
        }
        return true;
    case FieldType::Blob:
        *out = in.toByteArray();
        return true;
    }
    return false;
}

// Equal as stored: null and '' are the same text.
bool sameStored(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bn = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (an || bn)
        return an == bn;
    if (isNumeric(a) && isNumeric(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

QString quoteName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The first table after FROM at the outer level of a select.
QString firstTableOf(const QString &sql)
{
    int depth = 0;
    const int n = sql.size();
    int i = 0;
    bool expectTable = false;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('(')) {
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
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')
                             || sql.at(i) == QLatin1Char('.')))
                ++i;
            const QString word = sql.mid(start, i - start);
            if (depth == 0 && expectTable) {
                const int dot = word.lastIndexOf(QLatin1Char('.'));
                return dot >= 0 ? word.mid(dot + 1) : word;
            }
            if (depth == 0 && word.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0)
                expectTable = true;
            continue;
        }
        ++i;
    }
    return {};
}

} // namespace

struct Dataset::Private {
    Dataset *q = nullptr;
    Connection *conn = nullptr;
    QString name, sql, lastError;
    QVariantList params;

    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> retired;  // fields a re-read query no longer has
    std::unique_ptr<Field> nullField;

    std::vector<std::unique_ptr<Row>> rows;  // read order
    std::vector<Row *> view;                 // visible order
    int cur = -1;
    bool bof = true, eof = true;
    DatasetState state = DatasetState::Inactive;
    bool active = false;

    std::vector<QVariant> buffer;  // the record being edited or inserted
    Row *editRow = nullptr;
    bool modified = false;

    QString filterText;
    std::unique_ptr<FilterExpr> filterExpr;
    bool filterBound = false;
    bool filterTried = false;   // bound (or failed to) for the current fields
    std::function<bool(const Dataset &)> filterFn;
    bool filtered = false;

    QString sortText;
    std::vector<std::pair<int, bool>> sortKeys;  // field index, descending

    bool cached = true;
    QString updateTable;
    QStringList keyFields;

    std::map<int, std::shared_ptr<Listener>> listeners;
    // Listeners bound to a context object: its destroyed() removes them.
    std::map<int, QMetaObject::Connection> contextBindings;
    int nextListener = 1;
    int disabled = 0;

    qint64 nextRowId = 1;
    // Bookmark -> position in view, built on the second look-up after a
    // change: a loop that deletes and returns to a bookmark pays one scan,
    // not a rebuilt index of every row, per turn.
    mutable std::unordered_map<qint64, int> pos;
    mutable bool posValid = false;
    mutable bool scannedSinceChange = false;

    // While set, fields read (and calculated fields write) these values:
    // onCalcFields and the filter function see one row at a time.
    std::vector<QVariant> *override = nullptr;
    bool inCalc = false;
    quint64 generation = 0;

    struct LookupCache {
        quint64 generation = ~quint64(0);
        const Dataset *source = nullptr;
        QHash<QString, const Row *> byKey;
    };
    mutable std::unordered_map<const Field *, LookupCache> lookupCaches;

    std::shared_ptr<int> alive = std::make_shared<int>(0);

    bool editing() const { return state == DatasetState::Edit || state == DatasetState::Insert; }

    // "dataset goods" in messages, or "dataset" when it has no name.
    QString label() const
    {
        return name.isEmpty() ? QStringLiteral("dataset") : QStringLiteral("dataset ") + name;
    }

    std::vector<QVariant> *currentValues()
    {
        if (override)
            return override;
        if (editing())
            return &buffer;
        if (cur >= 0 && cur < int(view.size()))
            return &view[cur]->values;
        return nullptr;
    }

    void notify(DatasetChange change, Field *field = nullptr)
    {
        if (disabled > 0)
            return;
        // A listener may remove itself or others, or destroy the dataset:
        // each is looked up again before it is called, and its function is
        // held while it runs.
        std::vector<int> ids;
        ids.reserve(listeners.size());
        for (const auto &entry : listeners)
            ids.push_back(entry.first);
        std::weak_ptr<int> guard = alive;
        Dataset *self = q;
        for (int id : ids) {
            if (guard.expired())
                return;
            const auto it = listeners.find(id);
            if (it == listeners.end())
                continue;
            const std::shared_ptr<Listener> listener = it->second;
            (*listener)(*self, change, field);
        }
    }

    void scrolled()
    {
        if (disabled > 0)
            return;
        if (q->afterScroll)
            q->afterScroll(*q);
        notify(DatasetChange::Scrolled);
    }

    void viewChanged()
    {
        posValid = false;
        scannedSinceChange = false;
        ++generation;
    }

    // The position of a row in view, or -1 when it is not visible.
    int positionOf(qint64 id) const
    {
        if (!posValid && !scannedSinceChange) {
            scannedSinceChange = true;
            const auto it = std::find_if(view.begin(), view.end(), [id](const Row *r) { return r->id == id; });
            return it == view.end() ? -1 : int(it - view.begin());
        }
        if (!posValid) {
            pos.clear();
            pos.reserve(view.size());
            for (int i = 0; i < int(view.size()); ++i)
                pos.emplace(view[i]->id, i);
            posValid = true;
        }
        const auto it = pos.find(id);
        return it == pos.end() ? -1 : it->second;
    }

    int indexOf(const QString &fieldName) const
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i]->m_name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    bool hasCalc() const
    {
        if (!q->onCalcFields)
            return false;
        for (const auto &f : fields) {
            if (f->m_kind == FieldKind::Calculated)
                return true;
        }
        return false;
    }

    void calc(std::vector<QVariant> &values)
    {
        if (values.size() < fields.size())
            values.resize(fields.size());
        for (const auto &f : fields) {
            if (f->m_kind == FieldKind::Calculated)
                values[f->m_index] = QVariant();
        }
        std::vector<QVariant> *saved = override;
        const bool savedCalc = inCalc;
        override = &values;
        inCalc = true;
        q->onCalcFields(*q);
        override = saved;
        inCalc = savedCalc;
    }

    void calcAll()
    {
        if (!hasCalc())
            return;
        for (auto &row : rows) {
            if (!row->deleted)
                calc(row->values);
        }
    }

    bool accepts(Row *row)
    {
        if (!filtered)
            return true;
        if (filterExpr) {
            if (!filterTried)
                bindFilter();
            if (filterBound) {
                const bool ok = filterExpr->evaluate([&](int index) { return valueIn(row, index); });
                if (!ok)
                    return false;
            }
        }
        if (filterFn) {
            std::vector<QVariant> *saved = override;
            override = &row->values;
            const bool ok = filterFn(*q);
            override = saved;
            if (!ok)
                return false;
        }
        return true;
    }

    bool bindFilter()
    {
        filterBound = false;
        filterTried = true;
        if (!filterExpr)
            return false;
        QString error;
        filterBound = filterExpr->bind(
            [this](const QString &n, bool *numeric) {
                int i = indexOf(n);
                if (i < 0 && n.contains(QLatin1Char('.')))
                    i = indexOf(n.mid(n.lastIndexOf(QLatin1Char('.')) + 1));
                if (i >= 0)
                    *numeric = isNumericType(fields[i]->m_type);
                return i;
            },
            &error);
        if (!filterBound) {
            lastError = error;
            qCWarning(lcDb, "%s", qPrintable(error));
        }
        return filterBound;
    }

    // A field's value in one row; a lookup field is looked up for that row.
    QVariant valueIn(Row *row, int index)
    {
        const Field *f = fields[index].get();
        if (f->m_kind == FieldKind::Lookup) {
            std::vector<QVariant> *saved = override;
            override = &row->values;
            QVariant v = f->value();
            override = saved;
            return v;
        }
        return index < int(row->values.size()) ? row->values[index] : QVariant();
    }

    void sortView()
    {
        if (sortKeys.empty())
            return;
        const std::vector<std::pair<int, bool>> keys = sortKeys;
        std::vector<bool> numeric;
        // lookup columns are looked up once per row, not once per comparison
        std::unordered_map<const Row *, std::vector<QVariant>> looked;
        for (size_t i = 0; i < keys.size(); ++i) {
            const Field &f = *fields[keys[i].first];
            numeric.push_back(isNumericType(f.m_type));
            if (f.m_kind != FieldKind::Lookup)
                continue;
            for (Row *row : view) {
                auto &values = looked[row];
                values.resize(keys.size());
                values[i] = valueIn(row, keys[i].first);
            }
        }
        std::stable_sort(view.begin(), view.end(), [&](const Row *a, const Row *b) {
            for (size_t i = 0; i < keys.size(); ++i) {
                const int idx = keys[i].first;
                static const QVariant none;
                const bool lookup = fields[idx]->m_kind == FieldKind::Lookup;
                const QVariant &va = lookup ? looked.at(a)[i] : idx < int(a->values.size()) ? a->values[idx] : none;
                const QVariant &vb = lookup ? looked.at(b)[i] : idx < int(b->values.size()) ? b->values[idx] : none;
                const int c = compareValues(va, vb, numeric[i]);
                if (c != 0)
                    return keys[i].second ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // The sort text's columns as field indexes (again after each open, since
    // a re-read query may order its columns differently).
    void resolveSort()
    {
        sortKeys.clear();
        const QStringList parts = sortText.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            if (words.isEmpty() || words[0].isEmpty())
                continue;
            QString fieldName = words[0];
            if (fieldName.startsWith(QLatin1Char('[')) && fieldName.endsWith(QLatin1Char(']')))
                fieldName = fieldName.mid(1, fieldName.size() - 2);
            const int idx = indexOf(fieldName);
            if (idx < 0) {
                qCCritical(lcDb, "%s cannot sort by unknown field %s", qPrintable(label()), qPrintable(fieldName));
                continue;
            }
            const bool desc = words.size() > 1
                              && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            sortKeys.emplace_back(idx, desc);
        }
    }

    // Rebuilds the visible rows; keeps the current row when it stays visible.
    void rebuildView()
    {
        const qint64 keep = (cur >= 0 && cur < int(view.size())) ? view[cur]->id : -1;
        view.clear();
        view.reserve(rows.size());
        for (auto &row : rows) {
            if (!row->deleted && accepts(row.get()))
                view.push_back(row.get());
        }
        sortView();
        viewChanged();
        cur = view.empty() ? -1 : 0;
        if (keep >= 0) {
            const int at = positionOf(keep);
            if (at >= 0)
                cur = at;
        }
        bof = cur <= 0;
        eof = view.empty();
    }

    // Leaves edit or insert state before moving: a changed record is
    // posted, an unchanged one cancelled. False when the post was refused.
    bool checkBrowseMode()
    {
        if (!editing())
            return true;
        if (modified)
            return q->post();
        q->cancel();
        return true;
    }

    void removeFromRows(Row *row)
    {
        // from the end: a cancelled new row is most often the last one
        const auto it = std::find_if(rows.rbegin(), rows.rend(),
                                     [row](const std::unique_ptr<Row> &r) { return r.get() == row; });
        if (it != rows.rend())
            rows.erase(std::next(it).base());
    }

    void setState(DatasetState s)
    {
        if (state == s)
            return;
        state = s;
        notify(DatasetChange::StateChanged);
    }

    Field *newField(const QString &n, FieldType type, FieldKind kind)
    {
        auto f = std::make_unique<Field>();
        f->m_dataset = q;
        f->m_name = n;
        f->m_type = type;
        f->m_kind = kind;
        f->m_index = int(fields.size());
        fields.push_back(std::move(f));
        for (auto &row : rows)
            row->values.resize(fields.size());
        if (editing())
            buffer.resize(fields.size());
        return fields.back().get();
    }

    // --- writing
    struct TableMeta {
        QString table;
        QHash<QString, QString> columns;  // lower name -> name as reported
        QHash<QString, QString> types;    // lower name -> declared type
        QStringList keys;                 // field names
        bool rowId = false;
    };

    bool tableMeta(TableMeta *meta, bool needKeys)
    {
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
        QStringList keys = keyFields;
        if (keys.isEmpty())
            keys = conn->primaryKey(meta->table);
        if (keys.isEmpty() && meta->rowId)
            keys << kRowIdColumn;
        if (keys.isEmpty()) {
            lastError = QStringLiteral("資料表 %1 沒有主鍵, 無法更新或刪除資料").arg(meta->table);
            return false;
        }
        for (const QString &k : keys) {
            if (indexOf(k) < 0) {
                lastError = QStringLiteral("更新 %1 需要的鍵值欄位 %2 不在查詢結果中").arg(meta->table, k);
                return false;
            }
        }
        meta->keys = keys;
        return true;
    }

    // Whether a field is written to the table, and the column it goes to.
    QString columnFor(const TableMeta &meta, const Field *f) const
    {
        if (f->m_kind != FieldKind::Data)
            return {};
        if (!f->m_origin.isEmpty() && f->m_origin.compare(meta.table, Qt::CaseInsensitive) != 0)
            return {};
        return meta.columns.value(f->m_name.toLower());
    }

    QVariant bindValue(const TableMeta &meta, const QString &column, const QVariant &v) const
    {
        // Empty text is stored as '' (never NULL), as the windows expect.
        if (v.isNull() && isTextColumnType(meta.types.value(column.toLower())))
            return QString(QLatin1String(""));
        return v;
    }

    bool whereKeys(const TableMeta &meta, const std::vector<QVariant> &values, QString *where,
                   QVariantList *binds)
    {
        QStringList parts;
        for (const QString &k : meta.keys) {
            const int idx = indexOf(k);
            const QString column = meta.columns.value(k.toLower(), k);
            const QVariant v = idx < int(values.size()) ? values[idx] : QVariant();
            if (v.isNull() && !isTextColumnType(meta.types.value(column.toLower()))) {
                parts << quoteName(column) + QStringLiteral(" IS NULL");
            } else {
                parts << quoteName(column) + QStringLiteral(" = ?");
                binds->append(bindValue(meta, column, v));
            }
        }
        *where = parts.join(QStringLiteral(" AND "));
        return true;
    }

    bool writeDelete(const TableMeta &meta, Row *row)
    {
        QString where;
        QVariantList binds;
        whereKeys(meta, row->original ? *row->original : row->values, &where, &binds);
        if (!conn->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(meta.table), where), binds)) {
            lastError = QStringLiteral("刪除 %1 的資料失敗: %2").arg(meta.table, conn->lastError());
            return false;
        }
        return true;
    }

    bool writeUpdate(const TableMeta &meta, Row *row)
    {
        const std::vector<QVariant> &orig = row->original ? *row->original : row->values;
        QStringList sets;
        QVariantList binds;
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
        }
        if (sets.isEmpty())
            return true;
        QString where;
        whereKeys(meta, orig, &where, &binds);
        if (!conn->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoteName(meta.table), sets.join(QStringLiteral(", ")), where),
                        binds)) {
            lastError = QStringLiteral("更新 %1 的資料失敗: %2").arg(meta.table, conn->lastError());
            return false;
        }
        if (conn->affectedRows() == 0) {
            lastError = QStringLiteral("找不到要更新的 %1 資料, 可能已被其他使用者修改或刪除").arg(meta.table);
            return false;
        }
        return true;
    }

    bool writeInsert(const TableMeta &meta, Row *row)
    {
        QStringList cols, marks;
        QVariantList binds;
        for (const auto &f : fields) {
            const QString column = columnFor(meta, f.get());
            if (column.isEmpty())
                continue;
            if (meta.rowId && column.compare(kRowIdColumn, Qt::CaseInsensitive) == 0)
                continue;  // the engine numbers it
            const QVariant &v = row->values[f->m_index];
            // a missing number takes the column's default
            if (v.isNull() && !isTextColumnType(meta.types.value(column.toLower())))
                continue;
            cols << quoteName(column);
            marks << QStringLiteral("?");
            binds << bindValue(meta, column, v);
        }
        QString sql;
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(meta.table));
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteName(meta.table), cols.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        bool ok;
        if (meta.rowId) {
            QVariant id;
            ok = conn->insertReturningId(sql, binds, meta.columns.value(kRowIdColumn), &id);
            const int idx = indexOf(kRowIdColumn);
            if (ok && idx >= 0)
                row->values[idx] = id.isNull() ? QVariant() : QVariant(id.toLongLong());
        } else {
            ok = conn->exec(sql, binds);
        }
        if (!ok) {
            lastError = QStringLiteral("新增 %1 的資料失敗: %2").arg(meta.table, conn->lastError());
            return false;
        }
        return true;
    }

    // Writes the given rows' pending changes in one (possibly nested)
    // transaction: deletes, then updates, then inserts.
    bool writeRows(const std::vector<Row *> &list)
    {
        std::vector<Row *> deletes, updates, inserts;
        for (Row *row : list) {
            if (row->provisional)
                continue;
            if (row->deleted) {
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
        TableMeta meta;
        if (!tableMeta(&meta, !deletes.empty() || !updates.empty()))
            return false;
        if (!conn->begin()) {
            lastError = conn->lastError();
            return false;
        }
        bool ok = true;
        for (Row *row : deletes)
            ok = ok && writeDelete(meta, row);
        for (Row *row : updates)
            ok = ok && writeUpdate(meta, row);
        for (Row *row : inserts)
            ok = ok && writeInsert(meta, row);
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

    void acceptRow(Row *row)
    {
        row->original.reset();
        if (row->deleted)
            row->status = RowStatus::Inserted;  // gone from the database too
        else
            row->status = RowStatus::Unchanged;
    }

    std::vector<Row *> pendingRows() const
    {
        std::vector<Row *> list;
        for (const auto &row : rows) {
            if (isPending(*row))
                list.push_back(row.get());
        }
        return list;
    }

    // Runs `accept` once the caller's transaction (if any) has committed,
    // unless this dataset is gone by then.
    void acceptWhenCommitted(Connection &connection, const std::function<void()> &accept)
    {
        std::weak_ptr<int> guard = alive;
        connection.afterCommit([guard, accept]() {
            if (guard.lock())
                accept();
        });
    }

    bool startInsert(bool append)
    {
        if (!active)
            return false;
        if (!checkBrowseMode())
            return false;
        if (q->beforeInsert && !q->beforeInsert(*q))
            return false;
        auto row = std::make_unique<Row>();
        row->id = nextRowId++;
        row->values.resize(fields.size());
        row->status = RowStatus::Inserted;
        row->provisional = true;
        Row *raw = row.get();
        if (append || view.empty() || cur < 0) {
            rows.push_back(std::move(row));
            view.push_back(raw);
            cur = int(view.size()) - 1;
        } else {
            Row *before = view[cur];
            auto it = std::find_if(rows.begin(), rows.end(),
                                   [before](const std::unique_ptr<Row> &r) { return r.get() == before; });
            rows.insert(it, std::move(row));
            view.insert(view.begin() + cur, raw);
        }
        viewChanged();
        editRow = raw;
        buffer = raw->values;
        bof = eof = false;
        state = DatasetState::Insert;
        if (q->onNewRecord)
            q->onNewRecord(*q);
        modified = false;
        if (hasCalc())
            calc(buffer);
        notify(DatasetChange::RowsChanged);
        notify(DatasetChange::StateChanged);
        if (q->afterInsert)
            q->afterInsert(*q);
        scrolled();
        return true;
    }

    QVariant lookupValue(const Field &f)
    {
        if (!f.lookupDataset || !f.lookupDataset->isActive())
            return {};
        Field *own = q->findField(f.lookupKeyFieldOwn);
        if (!own)
            return {};
        const QVariant key = own->value();
        if (key.isNull())
            return {};
        const Dataset &src = *f.lookupDataset;
        const int keyIdx = src.d->indexOf(f.lookupKeyField);
        const int resIdx = src.d->indexOf(f.lookupResultField);
        if (keyIdx < 0 || resIdx < 0)
            return {};
        LookupCache &cache = lookupCaches[&f];
        if (cache.source != &src || cache.generation != src.d->generation) {
            cache.byKey.clear();
            cache.source = &src;
            cache.generation = src.d->generation;
            for (const Row *row : src.d->view) {
                const QVariant &k = row->values[keyIdx];
                const QString text = isNumeric(k) ? QString::number(k.toDouble(), 'g', 17) : k.toString();
                if (!cache.byKey.contains(text))
                    cache.byKey.insert(text, row);
            }
        }
        const QString text = isNumeric(key) ? QString::number(key.toDouble(), 'g', 17) : key.toString();
        const Row *row = cache.byKey.value(text);
        return row ? row->values[resIdx] : QVariant();
    }
};

// ---------------------------------------------------------------- Field

QVariant Field::value() const
{
    if (!m_dataset)
        return {};
    auto &d = *m_dataset->d;
    if (m_kind == FieldKind::Lookup)
        return d.lookupValue(*this);
    const std::vector<QVariant> *values = d.currentValues();
    if (!values || m_index < 0 || m_index >= int(values->size()))
        return {};
    return (*values)[m_index];
}

bool Field::isNull() const
{
    const QVariant v = value();
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

double Field::asFloat() const
{
    return toNumber(value());
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const double d = toNumber(v);
    return std::fabs(d) < 9.2e18 ? qint64(std::llround(d)) : 0;
}

bool Field::asBoolean() const
{
    QVariant out;
    convertTo(FieldType::Boolean, value(), &out);
    return out.toBool();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

bool Field::setValue(const QVariant &newValue)
{
    if (!m_dataset)
        return false;
    auto &d = *m_dataset->d;
    QVariant v;
    if (!convertTo(m_type, newValue, &v)) {
        qCWarning(lcDb, "'%s' is not a valid value for field %s", qPrintable(newValue.toString()),
                 qPrintable(m_name));
        return false;
    }
    if (d.override) {
        // only onCalcFields writes while a row is being looked at
        if (!d.inCalc || m_kind != FieldKind::Calculated)
            return false;
        (*d.override)[m_index] = v;
        return true;
    }
    if (m_kind != FieldKind::Data)
        return false;
    if (!d.editing()) {
        qCWarning(lcDb, "%s.%s set outside edit or insert state", qPrintable(d.name), qPrintable(m_name));
        return false;
    }
    if (m_readOnly)
        return false;
    if (onValidate && !onValidate(*this, v))
        return false;
    d.buffer[m_index] = v;
    d.modified = true;
    if (onChange)
        onChange(*this);
    if (d.hasCalc())
        d.calc(d.buffer);
    d.notify(DatasetChange::FieldChanged, this);
    return true;
}

QString Field::displayText() const
{
    if (onGetText)
        return onGetText(*this);
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
        if (!m_displayFormat.isEmpty())
            return formatFloat(m_displayFormat, asFloat());
        if (m_type == FieldType::Integer)
            return QString::number(asInteger());
        return formatFloat(QString(), asFloat());
    case FieldType::Boolean:
        return asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QStringLiteral("(Blob)");
    case FieldType::String:
        break;
    }
    return asString();
}

bool Field::setText(const QString &text)
{
    if (onSetText)
        return onSetText(*this, text);
    return setValue(text);
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(Connection *connection) : d(std::make_unique<Private>())
{
    d->q = this;
    d->conn = connection;
    d->nullField = std::make_unique<Field>();
}

Dataset::~Dataset()
{
    for (const auto &binding : d->contextBindings)
        QObject::disconnect(binding.second);
}

void Dataset::setConnection(Connection *connection)
{
    d->conn = connection;
}

Connection *Dataset::connection() const
{
    return d->conn;
}

void Dataset::setName(const QString &name)
{
    d->name = name;
}

QString Dataset::name() const
{
    return d->name;
}

void Dataset::setSql(const QString &sql)
{
    d->sql = sql;
}

QString Dataset::sql() const
{
    return d->sql;
}

void Dataset::setParams(const QVariantList &values)
{
    d->params = values;
}

QVariantList Dataset::params() const
{
    return d->params;
}

bool Dataset::open()
{
    if (d->active)
        close();
    if (!d->conn || !d->conn->isOpen()) {
        d->lastError = QStringLiteral("資料庫尚未連線");
        return false;
    }
    const Engine engine = d->conn->engine();
    QSqlQuery query(d->conn->database());
    // PostgreSQL only names a column's table on a scrollable result.
    query.setForwardOnly(engine == Engine::SQLite);
    if (!d->conn->select(query, d->sql, d->params)) {
        d->lastError = d->conn->lastError();
        return false;
    }
    const QSqlRecord record = query.record();
    const int n = record.count();

    // data fields of this query, reusing the Field objects of the same name
    std::vector<std::unique_ptr<Field>> old;
    old.swap(d->fields);
    // a window keeps references to fields and their handlers across re-reads
    auto take = [&](const QString &fieldName) -> std::unique_ptr<Field> {
        for (auto &f : old) {
            if (f && f->m_kind == FieldKind::Data && f->m_name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return std::move(f);
        }
        for (auto it = d->retired.begin(); it != d->retired.end(); ++it) {
            if ((*it)->m_name.compare(fieldName, Qt::CaseInsensitive) == 0) {
                std::unique_ptr<Field> f = std::move(*it);
                d->retired.erase(it);
                f->m_dataset = this;
                return f;
            }
        }
        return nullptr;
    };
    std::vector<int> declared(n, -1);
    for (int i = 0; i < n; ++i) {
        const QSqlField sf = record.field(i);
        std::unique_ptr<Field> f = take(sf.name());
        if (!f) {
            f = std::make_unique<Field>();
            f->m_dataset = this;
            f->m_kind = FieldKind::Data;
        }
        f->m_name = sf.name();
        f->m_origin = sf.tableName();
        f->m_index = i;
        if (f->m_name.compare(kRowIdColumn, Qt::CaseInsensitive) == 0)
            f->m_visible = false;
        int type = -1;
        if (engine == Engine::SQLite) {
            // Qt reads only a few declared names; the table's own declaration
            // tells decimal and text columns apart.
            if (!f->m_origin.isEmpty()) {
                const QStringList cols = d->conn->columns(f->m_origin);
                int at = -1;
                for (int c = 0; c < cols.size() && at < 0; ++c) {
                    if (cols[c].compare(f->m_name, Qt::CaseInsensitive) == 0)
                        at = c;
                }
                if (at >= 0)
                    type = typeFromDeclared(d->conn->columnTypes(f->m_origin).value(at));
            }
        } else {
            type = typeFromMeta(sf.metaType().id());
        }
        declared[i] = type;
        f->m_type = type >= 0 ? FieldType(type) : FieldType::String;
        d->fields.push_back(std::move(f));
    }
    for (auto &f : old) {
        if (!f)
            continue;
        if (f->m_kind == FieldKind::Data) {
            f->m_dataset = nullptr;  // detached: reads give null
            d->retired.push_back(std::move(f));
        } else {
            f->m_index = int(d->fields.size());
            d->fields.push_back(std::move(f));
        }
    }

    // values are kept in the field's form (SQLite gives 5 for 5.0 in a
    // decimal column, PostgreSQL a QDate for a date), converted row by row
    // while reading
    auto fits = [](FieldType type, int t) {
        return (type == FieldType::String && t == QMetaType::QString)
               || (type == FieldType::Float && t == QMetaType::Double)
               || (type == FieldType::Integer && t == QMetaType::LongLong)
               || (type == FieldType::Blob && t == QMetaType::QByteArray)
               || (type == FieldType::Boolean && t == QMetaType::Bool);
    };
    std::vector<FieldType> types(n);
    for (int i = 0; i < n; ++i)
        types[i] = d->fields[i]->m_type;
    const size_t width = d->fields.size();
    d->rows.clear();
    d->view.clear();
    while (query.next()) {
        auto row = std::make_unique<Row>();
        row->id = d->nextRowId++;
        row->values.resize(width);
        for (int i = 0; i < n; ++i) {
            QVariant v = query.value(i);
            if (v.isNull())
                continue;
            if (declared[i] >= 0 && !fits(types[i], v.typeId())) {
                QVariant out;
                if (convertTo(types[i], v, &out))
                    v = std::move(out);
            }
            row->values[i] = std::move(v);
        }
        d->rows.push_back(std::move(row));
    }
    query.finish();

    // SQLite columns without a declaration (expressions) take their type
    // from the values they hold.
    for (int i = 0; i < n; ++i) {
        if (declared[i] >= 0)
            continue;
        Field &f = *d->fields[i];
        bool anyDouble = false, anyInt = false, anyBlob = false, anyOther = false;
        for (const auto &row : d->rows) {
            const QVariant &v = row->values[i];
            if (v.isNull())
                continue;
            const int t = v.typeId();
            if (t == QMetaType::Double)
                anyDouble = true;
            else if (t == QMetaType::LongLong || t == QMetaType::Int)
                anyInt = true;
            else if (t == QMetaType::QByteArray)
                anyBlob = true;
            else
                anyOther = true;
            if (anyOther)
                break;
        }
        if (anyOther || (anyBlob && (anyDouble || anyInt)))
            f.m_type = FieldType::String;
        else if (anyBlob)
            f.m_type = FieldType::Blob;
        else if (anyDouble)
            f.m_type = FieldType::Float;
        else if (anyInt)
            f.m_type = FieldType::Integer;
        else
            f.m_type = FieldType::String;
        const FieldType type = f.m_type;
        for (auto &row : d->rows) {
            QVariant &v = row->values[i];
            if (!v.isNull() && !fits(type, v.typeId())) {
                QVariant out;
                if (convertTo(type, v, &out))
                    v = std::move(out);
            }
        }
    }

    d->active = true;
    d->state = DatasetState::Browse;
    d->calcAll();
    d->filterBound = false;
    d->filterTried = false;
    d->resolveSort();
    d->cur = -1;
    d->rebuildView();
    d->lastError.clear();
    if (afterOpen)
        afterOpen(*this);
    d->notify(DatasetChange::Opened);
    d->scrolled();
    return true;
}

void Dataset::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->state = DatasetState::Inactive;
    d->editRow = nullptr;
    d->buffer.clear();
    d->modified = false;
    d->view.clear();
    d->rows.clear();
    d->cur = -1;
    d->bof = d->eof = true;
    d->viewChanged();
    if (afterClose)
        afterClose(*this);
    d->notify(DatasetChange::Closed);
}

bool Dataset::requery()
{
    const int at = recNo();
    if (!open())
        return false;
    if (at > 0 && !d->view.empty()) {
        d->cur = std::min(at, int(d->view.size())) - 1;
        d->bof = d->cur == 0;
        d->eof = false;
        d->scrolled();
    }
    return true;
}

bool Dataset::isActive() const
{
    return d->active;
}

QString Dataset::lastError() const
{
    return d->lastError;
}

Field &Dataset::defineField(const QString &name, FieldType type, int size)
{
    if (Field *f = findField(name))
        return *f;
    Field *f = d->newField(name, type, FieldKind::Data);
    f->m_size = size;
    if (name.compare(kRowIdColumn, Qt::CaseInsensitive) == 0)
        f->m_visible = false;
    return *f;
}

void Dataset::createDataset()
{
    if (d->active)
        close();
    // data fields first, then calculated and lookup ones
    std::stable_partition(d->fields.begin(), d->fields.end(),
                          [](const std::unique_ptr<Field> &f) { return f->m_kind == FieldKind::Data; });
    for (size_t i = 0; i < d->fields.size(); ++i)
        d->fields[i]->m_index = int(i);
    d->rows.clear();
    d->active = true;
    d->state = DatasetState::Browse;
    d->filterTried = false;
    d->resolveSort();
    d->cur = -1;
    d->rebuildView();
    if (afterOpen)
        afterOpen(*this);
    d->notify(DatasetChange::Opened);
    d->scrolled();
}

int Dataset::fieldCount() const
{
    return int(d->fields.size());
}

Field &Dataset::field(int index) const
{
    if (index < 0 || index >= int(d->fields.size())) {
        qCCritical(lcDb, "%s has no field number %d", qPrintable(d->label()), index);
        *d->nullField = Field();
        return *d->nullField;
    }
    return *d->fields[index];
}

Field *Dataset::findField(const QString &name) const
{
    const int i = d->indexOf(name);
    return i >= 0 ? d->fields[i].get() : nullptr;
}

Field &Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    qCCritical(lcDb, "%s has no field %s", qPrintable(d->label()), qPrintable(name));
    *d->nullField = Field();
    return *d->nullField;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const auto &f : d->fields)
        names << f->m_name;
    return names;
}

Field &Dataset::addCalculatedField(const QString &name, FieldType type)
{
    if (Field *f = findField(name))
        return *f;
    Field *f = d->newField(name, type, FieldKind::Calculated);
    if (d->active)
        d->calcAll();
    return *f;
}

Field &Dataset::addLookupField(const QString &name, FieldType type, const QString &keyField,
                               Dataset *lookupDataset, const QString &lookupKeyField,
                               const QString &lookupResultField)
{
    Field *f = findField(name);
    if (!f)
        f = d->newField(name, type, FieldKind::Lookup);
    f->lookupKeyFieldOwn = keyField;
    f->lookupDataset = lookupDataset;
    f->lookupKeyField = lookupKeyField;
    f->lookupResultField = lookupResultField;
    f->m_readOnly = true;
    return *f;
}

int Dataset::recordCount() const
{
    return int(d->view.size());
}

bool Dataset::isEmpty() const
{
    return d->view.empty();
}

int Dataset::recNo() const
{
    return d->cur < 0 ? 0 : d->cur + 1;
}

bool Dataset::setRecNo(int recNo)
{
    if (!d->active || recNo < 1 || recNo > int(d->view.size()))
        return false;
    if (!d->checkBrowseMode())
        return false;
    d->cur = recNo - 1;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

bool Dataset::bof() const
{
    return d->bof;
}

bool Dataset::eof() const
{
    return d->eof;
}

void Dataset::first()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->scrolled();
}

void Dataset::last()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    d->cur = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    d->scrolled();
}

void Dataset::next()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    if (d->cur + 1 < int(d->view.size())) {
        ++d->cur;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->eof = true;
    }
}

void Dataset::prior()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    if (d->cur > 0) {
        --d->cur;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->bof = true;
    }
}

int Dataset::moveBy(int distance)
{
    if (!d->active || d->view.empty() || distance == 0 || !d->checkBrowseMode())
        return 0;
    const int target = std::clamp(d->cur + distance, 0, int(d->view.size()) - 1);
    const int moved = target - d->cur;
    d->cur = target;
    d->bof = distance < 0 && moved != distance;
    d->eof = distance > 0 && moved != distance;
    if (moved != 0)
        d->scrolled();
    return moved;
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    if (!d->active || !d->checkBrowseMode())
        return false;
    const QStringList names = fields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != values.size())
        return false;
    struct Key {
        int index;
        bool numeric;
        QVariant value;
        QString text;
    };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const int idx = d->indexOf(names[i].trimmed());
        if (idx < 0) {
            qCCritical(lcDb, "%s has no field %s", qPrintable(d->label()), qPrintable(names[i]));
            return false;
        }
        const bool numeric = isNumericType(d->fields[idx]->m_type);
        QString text = values[i].toString();
        if (options.caseInsensitive)
            text = text.toCaseFolded();
        keys.push_back({idx, numeric, values[i], text});
    }
    const bool textual = options.caseInsensitive || options.partialKey;
    for (int r = 0; r < int(d->view.size()); ++r) {
        const Row *row = d->view[r];
        bool match = true;
        for (const Key &k : keys) {
            const QVariant &v = row->values[k.index];
            if (k.value.isNull()) {
                match = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
            } else if (textual && !k.numeric) {
                QString t = v.toString();
                if (options.caseInsensitive)
                    t = t.toCaseFolded();
                match = options.partialKey ? t.startsWith(k.text) : t == k.text;
            } else {
                match = !v.isNull() && compareValues(v, k.value, k.numeric) == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            d->cur = r;
            d->bof = d->eof = false;
            d->scrolled();
            return true;
        }
    }
    return false;
}

Bookmark Dataset::bookmark() const
{
    if (d->cur < 0 || d->cur >= int(d->view.size()))
        return InvalidBookmark;
    return d->view[d->cur]->id;
}

bool Dataset::gotoBookmark(Bookmark bookmark)
{
    if (!d->active)
        return false;
    int at = d->positionOf(bookmark);
    if (at < 0 || !d->checkBrowseMode())
        return false;
    if (at >= int(d->view.size()) || d->view[at]->id != bookmark) {
        at = d->positionOf(bookmark);  // a cancelled new row moved the rest
        if (at < 0)
            return false;
    }
    d->cur = at;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

bool Dataset::bookmarkValid(Bookmark bookmark) const
{
    if (!d->active || bookmark == InvalidBookmark)
        return false;
    return d->positionOf(bookmark) >= 0;
}

QVariant Dataset::valueAt(int recNo, const QString &fieldName) const
{
    if (recNo < 1 || recNo > int(d->view.size()))
        return {};
    const int idx = d->indexOf(fieldName);
    if (idx < 0) {
        qCCritical(lcDb, "%s has no field %s", qPrintable(d->label()), qPrintable(fieldName));
        return {};
    }
    Row *row = d->view[recNo - 1];
    if (row == d->editRow && d->editing() && d->fields[idx]->m_kind != FieldKind::Lookup)
        return d->buffer[idx];
    return d->valueIn(row, idx);
}

DatasetState Dataset::state() const
{
    return d->state;
}

bool Dataset::isEditing() const
{
    return d->editing();
}

bool Dataset::append()
{
    return d->startInsert(true);
}

bool Dataset::insert()
{
    return d->startInsert(false);
}

bool Dataset::edit()
{
    if (!d->active)
        return false;
    if (d->editing())
        return true;
    if (d->view.empty())
        return insert();
    if (beforeEdit && !beforeEdit(*this))
        return false;
    d->editRow = d->view[d->cur];
    d->buffer = d->editRow->values;
    d->modified = false;
    d->setState(DatasetState::Edit);
    if (afterEdit)
        afterEdit(*this);
    return true;
}

bool Dataset::post()
{
    if (!d->active)
        return false;
    if (!d->editing())
        return true;
    if (beforePost && !beforePost(*this))
        return false;
    Row *row = d->editRow;
    const bool inserting = d->state == DatasetState::Insert;

    // keep what is needed to undo the change when an immediate write fails
    std::vector<QVariant> oldValues = row->values;
    const RowStatus oldStatus = row->status;
    const bool hadOriginal = bool(row->original);

    if (inserting) {
        row->values = d->buffer;
        row->provisional = false;
        row->status = RowStatus::Inserted;
    } else {
        bool changed = false;
        for (size_t i = 0; i < d->fields.size(); ++i) {
            if (d->fields[i]->m_kind == FieldKind::Data && !sameStored(row->values[i], d->buffer[i])) {
                changed = true;
                break;
            }
        }
        if (changed) {
            if (row->status == RowStatus::Unchanged) {
                if (!row->original)
                    row->original = std::make_unique<std::vector<QVariant>>(row->values);
                row->status = RowStatus::Modified;
            }
        }
        row->values = d->buffer;
    }
    if (d->hasCalc())
        d->calc(row->values);

    if (!d->cached) {
        if (!d->writeRows({row})) {
            row->values = std::move(oldValues);
            row->status = oldStatus;
            if (inserting)
                row->provisional = true;
            if (!hadOriginal)
                row->original.reset();
            return false;
        }
        d->acceptRow(row);
    }
    d->editRow = nullptr;
    d->modified = false;
    d->buffer.clear();
    ++d->generation;
    d->setState(DatasetState::Browse);
    d->notify(DatasetChange::RowsChanged);
    if (afterPost)
        afterPost(*this);
    return true;
}

void Dataset::cancel()
{
    if (!d->editing())
        return;
    const bool inserting = d->state == DatasetState::Insert;
    Row *row = d->editRow;
    d->editRow = nullptr;
    d->buffer.clear();
    d->modified = false;
    if (inserting) {
        auto it = d->cur >= 0 && d->cur < int(d->view.size()) && d->view[d->cur] == row
                      ? d->view.begin() + d->cur
                      : std::find(d->view.begin(), d->view.end(), row);
        if (it != d->view.end())
            d->view.erase(it);
        d->removeFromRows(row);
        d->viewChanged();
        if (d->cur >= int(d->view.size()))
            d->cur = int(d->view.size()) - 1;
        d->bof = d->cur <= 0;
        d->eof = d->view.empty();
    }
    d->setState(DatasetState::Browse);
    if (inserting)
        d->notify(DatasetChange::RowsChanged);
    if (afterCancel)
        afterCancel(*this);
    if (inserting)
        d->scrolled();
}

bool Dataset::remove()
{
    if (!d->active)
        return false;
    if (d->state == DatasetState::Insert) {
        cancel();
        return true;
    }
    if (d->view.empty() || d->cur < 0)
        return false;
    if (beforeDelete && !beforeDelete(*this))
        return false;
    if (d->state == DatasetState::Edit) {
        d->editRow = nullptr;
        d->buffer.clear();
        d->modified = false;
        d->state = DatasetState::Browse;
    }
    Row *row = d->view[d->cur];
    row->deleted = true;
    if (!d->cached) {
        if (!d->writeRows({row})) {
            row->deleted = false;
            d->notify(DatasetChange::StateChanged);
            return false;
        }
        d->acceptRow(row);
    }
    d->view.erase(d->view.begin() + d->cur);
    d->viewChanged();
    if (d->cur >= int(d->view.size()))
        d->cur = int(d->view.size()) - 1;
    d->bof = d->cur <= 0;
    d->eof = d->view.empty();
    d->notify(DatasetChange::StateChanged);
    d->notify(DatasetChange::RowsChanged);
    if (afterDelete)
        afterDelete(*this);
    d->scrolled();
    return true;
}

bool Dataset::modified() const
{
    return d->editing() && d->modified;
}

bool Dataset::setFilter(const QString &expression)
{
    if (expression.trimmed().isEmpty()) {
        d->filterExpr.reset();
        d->filterText.clear();
    } else {
        QString error;
        auto expr = FilterExpr::parse(expression, &error);
        if (!expr) {
            d->lastError = error;
            return false;
        }
        d->filterExpr = std::move(expr);
        d->filterText = expression;
        d->filterBound = false;
        d->filterTried = false;
        if (d->active && !d->bindFilter()) {
            d->filterExpr.reset();
            d->filterText.clear();
            return false;
        }
    }
    if (d->active && d->filtered) {
        if (!d->checkBrowseMode())
            return false;
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
    return true;
}

QString Dataset::filter() const
{
    return d->filterText;
}

void Dataset::setFilterFunction(std::function<bool(const Dataset &)> accept)
{
    d->filterFn = std::move(accept);
    if (d->active && d->filtered && d->checkBrowseMode()) {
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
}

void Dataset::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    if (d->active && !d->checkBrowseMode())
        return;
    d->filtered = on;
    if (d->active) {
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
}

bool Dataset::filtered() const
{
    return d->filtered;
}

void Dataset::setSort(const QString &sort)
{
    if (d->active && !d->checkBrowseMode())
        return;
    d->sortText = sort;
    if (d->active) {
        d->resolveSort();
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
}

QString Dataset::sort() const
{
    return d->sortText;
}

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
}

QString Dataset::updateTable() const
{
    return d->updateTable.isEmpty() ? firstTableOf(d->sql) : d->updateTable;
}

void Dataset::setKeyFields(const QStringList &fields)
{
    d->keyFields = fields;
}

QStringList Dataset::keyFields() const
{
    return d->keyFields;
}

bool Dataset::hasPendingChanges() const
{
    if (d->editing() && d->modified)
        return true;
    // windows ask this on every button refresh: stop at the first change
    return std::any_of(d->rows.begin(), d->rows.end(),
                       [](const std::unique_ptr<Row> &row) { return isPending(*row); });
}

bool Dataset::writeBatch()
{
    if (!d->active)
        return true;
    if (d->editing() && !post())
        return false;
    return d->writeRows(d->pendingRows());
}

void Dataset::acceptBatch()
{
    auto &rows = d->rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::unique_ptr<Row> &r) { return r->deleted; }),
               rows.end());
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
    d->acceptWhenCommitted(*d->conn, [this]() { acceptBatch(); });
    return true;
}

void Dataset::cancelBatch()
{
    if (!d->active)
        return;
    cancel();
    auto &rows = d->rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::unique_ptr<Row> &r) { return r->status == RowStatus::Inserted; }),
               rows.end());
    for (auto &row : rows) {
        if (row->original)
            row->values = *row->original;
        row->original.reset();
        row->status = RowStatus::Unchanged;
        row->deleted = false;
    }
    d->calcAll();
    d->rebuildView();
    d->notify(DatasetChange::RowsChanged);
    d->scrolled();
}

int Dataset::addListener(Listener listener)
{
    const int id = d->nextListener++;
    d->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

int Dataset::addListener(QObject *context, Listener listener)
{
    const int id = addListener(std::move(listener));
    if (context) {
        d->contextBindings.emplace(
            id, QObject::connect(context, &QObject::destroyed, [this, id]() { removeListener(id); }));
    }
    return id;
}

Subscription Dataset::subscribe(Listener listener)
{
    const int id = addListener(std::move(listener));
    return Subscription(this, d->alive, id);
}

void Dataset::removeListener(int id)
{
    d->listeners.erase(id);
    const auto binding = d->contextBindings.find(id);
    if (binding != d->contextBindings.end()) {
        QObject::disconnect(binding->second);
        d->contextBindings.erase(binding);
    }
}

Subscription::Subscription(Dataset *dataset, std::weak_ptr<int> alive, int id)
    : m_dataset(dataset), m_alive(std::move(alive)), m_id(id)
{
}

Subscription::~Subscription()
{
    reset();
}

Subscription::Subscription(Subscription &&other) noexcept
    : m_dataset(std::exchange(other.m_dataset, nullptr)),
      m_alive(std::move(other.m_alive)),
      m_id(std::exchange(other.m_id, 0))
{
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        reset();
        m_dataset = std::exchange(other.m_dataset, nullptr);
        m_alive = std::move(other.m_alive);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void Subscription::reset()
{
    if (m_dataset && !m_alive.expired())
        m_dataset->removeListener(m_id);
    m_dataset = nullptr;
    m_alive.reset();
    m_id = 0;
}

bool Subscription::isActive() const
{
    return m_dataset && !m_alive.expired();
}

void Dataset::disableControls()
{
    ++d->disabled;
}

void Dataset::enableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled == 0)
        d->notify(d->active ? DatasetChange::Opened : DatasetChange::Closed);
}

bool Dataset::controlsDisabled() const
{
    return d->disabled > 0;
}

bool updateBatches(Connection &connection, const std::vector<Dataset *> &datasets, QString *error)
{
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
    for (Dataset *ds : datasets)
        ds->d->acceptWhenCommitted(connection, [ds]() { ds->acceptBatch(); });
    return true;
}

} // namespace qdb
