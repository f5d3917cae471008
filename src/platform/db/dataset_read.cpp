#include "platform/db/dataset_p.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <utility>


namespace qdb {

// ---------------------------------------------------------------- column types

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

// ---------------------------------------------------------------- reading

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

} // namespace qdb
