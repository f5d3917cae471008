/*
 * Keeps a query's rows in memory as typed fields, with a current row, an edit buffer and a state
 * (browse, edit, insert) that controls and callbacks follow. A row is changed in three steps:
 * edit() or insert()/append() copies its values into the buffer, Field::setValue() converts and
 * checks each value into that buffer, and post() moves the buffer onto the row, writing it at once
 * through writeRows() unless the dataset is cached; cancel() drops the buffer instead. Calculated
 * fields are filled by onCalcFields through a redirected value list, and lookup fields read
 * another dataset through a cache that the source's generation counter invalidates. Listeners hear
 * every change unless disableControls() holds them back, and Subscription removes a listener only
 * while the dataset still lives.
 */
#include "platform/db/dataset_p.h"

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
#include <utility>

#include "platform/db/format.h"
#include "platform/db/log.h"
#include "platform/db/values.h"

namespace qdb {

// Warnings about refused values and unknown fields go to this category.
Q_LOGGING_CATEGORY(lcDb, "quelt.db")

// ---------------------------------------------------------------- helpers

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
        // A blank text empties a number field instead of failing it.
        if (in.typeId() == QMetaType::QString && in.toString().trimmed().isEmpty()) {
            *out = QVariant();
            return true;
        }
        bool ok = false;
        const double d = toNumber(in, &ok);
        // The bound lies just under the qint64 limit (about 9.22e18), so llround() cannot
        // overflow.
        if (!ok || std::fabs(d) > 9.2e18)
            return false;
        *out = qint64(std::llround(d));
        return true;
    }
    case FieldType::Float: {
        // A finite double is kept as it is; an infinite one goes through toNumber() below.
        if (in.typeId() == QMetaType::Double && std::isfinite(in.toDouble())) {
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
            // Trimmed and lowered first, so " Yes " and "T" give true; any other text, "no" or "0"
            // among them, gives false.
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

// Whether two values would store the same, which post() uses to tell whether a row changed: a null
// and an empty text count as equal, numbers are compared as doubles (qint64 5 equals 5.0), bytes
// are compared when either side is a byte array, and anything else as text.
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

// ---------------------------------------------------------------- Dataset::Private

void Dataset::Private::notify(DatasetChange change, Field *field)
{
    // While controls are disabled nothing is sent; an open or close is only remembered, so that
    // enableControlsAfterRowChanges() announces a reopen instead of a row change.
    if (disabled > 0) {
        if (change == DatasetChange::Opened || change == DatasetChange::Closed)
            reopenedWhileDisabled = true;
        return;
    }
    // A listener may remove itself or others, or destroy the dataset:
    // each is looked up again before it is called, and its function is
    // held while it runs.
    std::vector<int> ids;
    ids.reserve(listeners.size());
    for (const auto &entry : listeners)
        ids.push_back(entry.first);
    // `alive` expires when the dataset is destroyed, which a listener may do; the loop stops
    // before touching it again.
    std::weak_ptr<int> guard = alive;
    Dataset *self = q;
    for (int id : ids) {
        if (guard.expired())
            return;
        const auto it = listeners.find(id);
        if (it == listeners.end())
            continue;
        // The copy of the shared pointer keeps this listener's function alive even when it removes
        // itself while running.
        const std::shared_ptr<Listener> listener = it->second;
        (*listener)(*self, change, field);
    }
}

// afterScroll runs before the listeners, and neither runs while controls are disabled.
void Dataset::Private::scrolled()
{
    if (disabled > 0)
        return;
    if (q->afterScroll)
        q->afterScroll(*q);
    notify(DatasetChange::Scrolled);
}

// Name look-up blind to case. The index is built on first use while it is empty, keyed by the
// lowered name; when two fields share a name, the first one keeps the key.
int Dataset::Private::indexOf(const QString &fieldName) const
{
    // Saves and imports look fields up by name for every row.
    if (fieldIndex.isEmpty()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString key = fields[i]->m_name.toLower();
            if (!fieldIndex.contains(key))
                fieldIndex.insert(key, int(i));
        }
    }
    // Most names come in lower case already: no lowered copy for them.
    auto hit = fieldIndex.constFind(fieldName);
    if (hit == fieldIndex.constEnd())
        hit = fieldIndex.constFind(fieldName.toLower());
    if (hit != fieldIndex.constEnd())
        return *hit;
    // Names that neither the name as given nor its lowered form finds are compared field by field,
    // blind to case.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->m_name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Look-up for string literals, cached by the literal's address, so that the same call site finds
// its field in one hash step.
int Dataset::Private::indexOf(QLatin1StringView fieldName) const
{
    // The name as the field spells it is the common case, and a much
    // cheaper test than one blind to case.
    const auto hit = literalIndex.find(fieldName.data());
    // The cached index is checked against the field list, which may have changed since; a stale
    // entry falls through to the full look-up and is overwritten.
    if (hit != literalIndex.end() && hit->second < int(fields.size())) {
        const QString &name = fields[hit->second]->m_name;
        if (name == fieldName || name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return hit->second;
    }
    const int i = indexOf(QString(fieldName));
    if (i >= 0)
        literalIndex[fieldName.data()] = i;
    return i;
}

// Calculation runs only when both an onCalcFields handler and at least one calculated field exist.
bool Dataset::Private::hasCalc() const
{
    if (!q->onCalcFields)
        return false;
    for (const auto &f : fields) {
        if (f->m_kind == FieldKind::Calculated)
            return true;
    }
    return false;
}

// Fills the calculated values of `values`: they are cleared first, then `override` sends
// Field::value() reads and Field::setValue() writes of onCalcFields to this list instead of the
// current row.
void Dataset::Private::calc(Values &values)
{
    if (values.size() < fields.size())
        values.resize(fields.size());
    for (const auto &f : fields) {
        if (f->m_kind == FieldKind::Calculated)
            values[f->m_index] = QVariant();
    }
    // The previous redirection is saved and put back, so a calculation started inside another one
    // leaves the outer one intact.
    Values *saved = override;
    const bool savedCalc = inCalc;
    override = &values;
    inCalc = true;
    q->onCalcFields(*q);
    override = saved;
    inCalc = savedCalc;
}

void Dataset::Private::calcAll()
{
    if (!hasCalc())
        return;
    // Deleted rows kept for a later write are not calculated.
    for (auto &row : rows) {
        if (!row->deleted)
            calc(row->values);
    }
}

// Ends any edit before another row operation: a changed buffer is posted, and false is returned
// when that fails; an unchanged one is cancelled, which removes a new row nobody filled.
bool Dataset::Private::checkBrowseMode()
{
    if (!editing())
        return true;
    if (modified)
        return q->post();
    q->cancel();
    return true;
}

void Dataset::Private::removeFromRows(Row *row)
{
    // from the end: a cancelled new row is most often the last one
    const auto it = std::find_if(rows.rbegin(), rows.rend(), [row](const RowPtr &r) { return r.get() == row; });
    if (it != rows.rend())
        rows.erase(std::next(it).base());
}

// Listeners hear StateChanged only when the state really changes.
void Dataset::Private::setState(DatasetState s)
{
    if (state == s)
        return;
    state = s;
    notify(DatasetChange::StateChanged);
}

// A new field's index is its position in the list; every row and an open edit buffer grow by one
// value so that the index stays valid everywhere.
Field *Dataset::Private::newField(const QString &n, FieldType type, FieldKind kind)
{
    auto f = std::make_unique<Field>();
    f->m_dataset = q;
    f->m_name = n;
    f->m_type = type;
    f->m_kind = kind;
    f->m_index = int(fields.size());
    fields.push_back(std::move(f));
    fieldsChanged();
    for (auto &row : rows)
        row->values.resize(fields.size());
    if (editing())
        buffer.resize(fields.size());
    return fields.back().get();
}

// Starts a new row either at the end or before the current row. The steps go in order: refuse
// without add rights, end a pending edit, ask beforeInsert, then place the row.
bool Dataset::Private::startInsert(bool append)
{
    if (!active)
        return false;
    if (!mayAdd())
        return refused();
    if (!checkBrowseMode())
        return false;
    if (q->beforeInsert && !q->beforeInsert(*q))
        return false;
    auto row = newRow();
    row->id = nextRowId++;
    row->values.resize(fields.size());
    row->status = RowStatus::Inserted;
    // A provisional row is one that cancel() removes again; post() clears the flag.
    row->provisional = true;
    Row *raw = row.get();
    if (append || view.empty() || cur < 0) {
        rows.push_back(std::move(row));
        view.push_back(raw);
        cur = int(view.size()) - 1;
    } else {
        // The new row goes before the current one in both `rows` and `view`; `cur` keeps its
        // number and so now points at the new row.
        Row *before = view[cur];
        auto it = std::find_if(rows.begin(), rows.end(), [before](const RowPtr &r) { return r.get() == before; });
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
    // Cleared after onNewRecord, so defaults it sets do not count as the user's change, and an
    // untouched new row is cancelled instead of posted by checkBrowseMode().
    modified = false;
    if (hasCalc())
        calc(buffer);
    // RowsChanged goes out before StateChanged, because the state was set directly without
    // notifying.
    notify(DatasetChange::RowsChanged);
    notify(DatasetChange::StateChanged);
    if (q->afterInsert)
        q->afterInsert(*q);
    scrolled();
    return true;
}

// Value of a lookup field: this row's key field is looked up among the rows of the other dataset's
// view, and the result field of the first match is returned, or an invalid value when anything is
// missing.
QVariant Dataset::Private::lookupValue(const Field &f)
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
    // One cache per lookup field, rebuilt whenever the source dataset or its generation changes,
    // so a post, delete or append there invalidates it.
    if (cache.source != &src || cache.generation != src.d->generation) {
        cache.byKey.clear();
        cache.source = &src;
        cache.generation = src.d->generation;
        for (const Row *row : src.d->view) {
            const QVariant &k = row->values[keyIdx];
            // Numbers are keyed as text with 17 significant digits, so a key held as the integer 5
            // matches one held as 5.0; the first row with a key wins.
            const QString text = isNumeric(k) ? QString::number(k.toDouble(), 'g', 17) : k.toString();
            if (!cache.byKey.contains(text))
                cache.byKey.insert(text, row);
        }
    }
    const QString text = isNumeric(key) ? QString::number(key.toDouble(), 'g', 17) : key.toString();
    const Row *row = cache.byKey.value(text);
    return row ? row->values[resIdx] : QVariant();
}

// ---------------------------------------------------------------- Field, Dataset, listeners

QVariant Field::value() const
{
    // A field with no dataset, such as the placeholder returned for an unknown name, has no value.
    if (!m_dataset)
        return {};
    auto &d = *m_dataset->d;
    if (m_kind == FieldKind::Lookup)
        return d.lookupValue(*this);
    // A field's index past the values held gives no value instead of reading out of range.
    const Values *values = d.currentValues();
    if (!values || m_index < 0 || m_index >= int(values->size()))
        return {};
    return (*values)[m_index];
}

bool Field::isNull() const
{
    const QVariant v = value();
    // An empty text counts as null, as it does in sameStored().
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    // Doubles as 15 significant digits and booleans as "True"/"False"; everything else goes
    // through QVariant's own text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

double Field::asDouble() const
{
    return toNumber(value());
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    // Whole numbers are taken as they are; anything else is rounded, and a value beyond about
    // ±9.2e18 gives 0.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const double d = toNumber(v);
    return std::fabs(d) < 9.2e18 ? qint64(std::llround(d)) : 0;
}

bool Field::asBoolean() const
{
    // Texts follow convertTo()'s rules, so "yes" reads true, where QVariant::toBool() would read
    // it false.
    QVariant out;
    convertTo(FieldType::Boolean, value(), &out);
    return out.toBool();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

// Checks run in order: conversion to the field's type (a failure is logged and changes nothing),
// the calculation redirect, the field's kind, the edit state, read-only, then onValidate with the
// converted value.
bool Field::setValue(const QVariant &newValue)
{
    if (!m_dataset)
        return false;
    auto &d = *m_dataset->d;
    QVariant v;
    if (!convertTo(m_type, newValue, &v)) {
        qCWarning(lcDb, "'%s' is not a valid value for field %s", qPrintable(newValue.toString()), qPrintable(m_name));
        return false;
    }
    // While a calculation runs, only onCalcFields may write, and only to calculated fields; the
    // value goes into the row being calculated.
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
    // Only the buffer changes; the row gets the value at post().
    d.buffer[m_index] = v;
    d.modified = true;
    if (onChange)
        onChange(*this);
    // Calculated fields are refreshed after every change, so a listener of FieldChanged sees them
    // already updated.
    if (d.hasCalc())
        d.calc(d.buffer);
    d.notify(DatasetChange::FieldChanged, this);
    return true;
}

// onGetText decides the text when set; otherwise numbers use the display format when there is one,
// integers print whole, and a blob shows only a marker.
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
            return formatFloat(m_displayFormat, asDouble());
        if (m_type == FieldType::Integer)
            return QString::number(asInteger());
        return formatFloat(QString(), asDouble());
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

Dataset::Dataset(Connection *connection) : d(std::make_unique<Private>())
{
    d->q = this;
    d->conn = connection;
    // The placeholder returned for an unknown field number or name.
    d->nullField = std::make_unique<Field>();
}

Dataset::~Dataset()
{
    // The context objects may outlive the dataset: their destroyed signals must no longer reach
    // removeListener() on it.
    for (const auto &binding : d->contextBindings)
        QObject::disconnect(binding.second);
}

void Dataset::setConnection(Connection *connection)
{
    d->conn = connection;
    d->fieldsChanged();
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
    d->fieldsChanged();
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

int Dataset::fieldCount() const
{
    return int(d->fields.size());
}

Field &Dataset::field(int index) const
{
    if (index < 0 || index >= int(d->fields.size())) {
        // Out of range logs, then returns the placeholder reset to a fresh Field, so that a value
        // written to it before is gone.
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

Field *Dataset::findField(QLatin1StringView name) const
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

Field &Dataset::fieldByName(QLatin1StringView name) const
{
    if (Field *f = findField(name))
        return *f;
    // The QString overload logs the missing name.
    return fieldByName(QString(name));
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
    // An existing field of that name is returned as it is, whatever its kind.
    if (Field *f = findField(name))
        return *f;
    Field *f = d->newField(name, type, FieldKind::Calculated);
    // Rows already loaded get their calculated values at once.
    if (d->active)
        d->calcAll();
    return *f;
}

Field &Dataset::addLookupField(const QString &name, FieldType type, const QString &keyField, Dataset *lookupDataset,
                               const QString &lookupKeyField, const QString &lookupResultField)
{
    // An existing field of the name is reused and rewired; a lookup field is always read-only.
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

namespace {

// A value as convertTo() would leave it: no conversion needed.
bool holdsItsType(FieldType type, const QVariant &v)
{
    // An invalid value already is convertTo()'s null; a typed null is not and goes through
    // conversion. Booleans and blobs are always converted.
    if (!v.isValid())
        return true;
    if (v.isNull())
        return false; // a null of a type reads as no value at all
    switch (type) {
    case FieldType::String:
        return v.typeId() == QMetaType::QString;
    case FieldType::Integer:
        return v.typeId() == QMetaType::LongLong;
    case FieldType::Float:
        return v.typeId() == QMetaType::Double && std::isfinite(v.toDouble());
    default:
        return false;
    }
}

} // namespace

// Whether appendRow() can stand in for insert(), setValue() and post(): appendRow() runs none of
// these handlers, and it writes nothing, so only a cached dataset writes its rows later.
bool Dataset::takesWholeRows() const
{
    if (!d->cached || onCalcFields || beforeInsert || afterInsert || beforePost || afterPost)
        return false;
    return std::all_of(d->fields.begin(), d->fields.end(), [](const std::unique_ptr<Field> &f) {
        return f->m_kind == FieldKind::Data && !f->onChange && !f->onValidate;
    });
}

// Adds a whole row of values at the end in one step, without the edit buffer or edit state; the
// values must come in field order, one per field, and each is converted to its field's type.
bool Dataset::appendRow(std::vector<QVariant> values)
{
    if (!d->active)
        return false;
    if (!d->mayAdd())
        return d->refused();
    if (!d->checkBrowseMode())
        return false;
    if (values.size() != d->fields.size()) {
        d->lastError = QStringLiteral("%1: 新資料列有 %2 個值, 欄位有 %3 個")
                           .arg(d->label())
                           .arg(values.size())
                           .arg(d->fields.size());
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (holdsItsType(d->fields[i]->m_type, values[i]))
            continue;
        QVariant converted;
        if (!convertTo(d->fields[i]->m_type, values[i], &converted)) {
            d->lastError = QStringLiteral("欄位 %1 的值「%2」格式錯誤").arg(d->fields[i]->m_name, values[i].toString());
            return false;
        }
        values[i] = std::move(converted);
    }
    auto row = newRow();
    row->id = d->nextRowId++;
    // The values are moved, not copied, into the row.
    row->values.assign(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    row->status = RowStatus::Inserted;
    Row *raw = row.get();
    d->rows.push_back(std::move(row));
    d->view.push_back(raw);
    d->cur = int(d->view.size()) - 1;
    d->viewChanged();
    d->bof = d->eof = false;
    // The generation rises so that lookup caches reading this dataset are rebuilt.
    ++d->generation;
    d->notify(DatasetChange::RowsChanged);
    d->scrolled();
    return true;
}

bool Dataset::insert()
{
    return d->startInsert(false);
}

// Edit on an empty dataset starts an insert instead; calling it while already editing keeps the
// current buffer.
bool Dataset::edit()
{
    if (!d->active)
        return false;
    if (d->editing())
        return true;
    if (d->view.empty())
        return insert();
    if (!d->mayChange(d->view[d->cur]))
        return d->refused();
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

// Moves the edit buffer onto the row. On a dataset that is not cached it writes the row at once
// and puts back the old values, status and original copy when that write fails, leaving the edit
// open.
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
    // (a cached dataset writes later: nothing to undo here)
    Values oldValues;
    if (!d->cached)
        oldValues = row->values;
    const RowStatus oldStatus = row->status;
    const bool hadOriginal = bool(row->original);

    // A cached dataset writes nothing now: the edit buffer, emptied below,
    // is moved rather than copied.
    auto takeBuffer = [this, row]() {
        if (d->cached)
            row->values = std::move(d->buffer);
        else
            row->values = d->buffer;
    };
    if (inserting) {
        takeBuffer();
        row->provisional = false;
        row->status = RowStatus::Inserted;
    } else {
        // Only a stored row that was unchanged turns modified: a new or
        // already modified one stays as it is, changed or not.
        bool changed = false;
        // The comparison runs only while the row is still unchanged; only data fields count.
        for (size_t i = 0; row->status == RowStatus::Unchanged && i < d->fields.size(); ++i) {
            if (d->fields[i]->m_kind == FieldKind::Data && !sameStored(row->values[i], d->buffer[i])) {
                changed = true;
                break;
            }
        }
        if (changed) {
            if (row->status == RowStatus::Unchanged) {
                // The values before the first change are kept, and kept through later changes too,
                // for the write to find the stored row.
                if (!row->original)
                    row->original = std::make_unique<Values>(row->values);
                row->status = RowStatus::Modified;
            }
        }
        takeBuffer();
    }
    if (d->hasCalc())
        d->calc(row->values);

    if (!d->cached) {
        // acceptRow() follows only a successful write.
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
    // The generation rises so that lookup caches reading this dataset are rebuilt.
    ++d->generation;
    d->setState(DatasetState::Browse);
    d->notify(DatasetChange::RowsChanged);
    if (afterPost)
        afterPost(*this);
    return true;
}

bool Dataset::finishEdit()
{
    return d->checkBrowseMode();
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
        // The inserted row is most often the current one; otherwise it is searched for in the
        // view.
        auto it = d->cur >= 0 && d->cur < int(d->view.size()) && d->view[d->cur] == row
                      ? d->view.begin() + d->cur
                      : std::find(d->view.begin(), d->view.end(), row);
        if (it != d->view.end())
            d->view.erase(it);
        // This destroys the row, so `row` is not used after it.
        d->removeFromRows(row);
        d->viewChanged();
        // The current row moves back when the last row went; e.g. three rows with the third
        // cancelled leaves `cur` at 1, its second row.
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
    // A row still being inserted is only cancelled, as it was never written.
    if (d->state == DatasetState::Insert) {
        cancel();
        return true;
    }
    if (d->view.empty() || d->cur < 0)
        return false;
    if (!d->mayRemove(d->view[d->cur]))
        return d->refused();
    if (beforeDelete && !beforeDelete(*this))
        return false;
    // A pending edit of the row is dropped without posting.
    if (d->state == DatasetState::Edit) {
        d->editRow = nullptr;
        d->buffer.clear();
        d->modified = false;
        d->state = DatasetState::Browse;
    }
    Row *row = d->view[d->cur];
    // On a cached dataset the row stays in `rows`, marked deleted, for the later write; it only
    // leaves the view.
    row->deleted = true;
    if (!d->cached) {
        // A failed write keeps the row; listeners hear StateChanged to refresh what they show.
        if (!d->writeRows({row})) {
            row->deleted = false;
            d->notify(DatasetChange::StateChanged);
            return false;
        }
        d->acceptRow(row);
    }
    d->view.erase(d->view.begin() + d->cur);
    d->viewChanged();
    // Deleting the last row moves the current row back one; e.g. with three rows and `cur` 2,
    // `cur` becomes 1.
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

void Dataset::setWriteRights(const WriteRights &rights)
{
    // Equal rights change nothing and send nothing.
    if (d->rights == rights)
        return;
    d->rights = rights;
    // Controls take up what they may now change.
    d->notify(DatasetChange::StateChanged);
}

WriteRights Dataset::writeRights() const
{
    return d->rights;
}

bool Dataset::canAppend() const
{
    return d->active && d->mayAdd();
}

bool Dataset::canModify() const
{
    if (!d->active)
        return false;
    if (d->editing())
        return d->editRow ? d->mayChange(d->editRow) : true;
    // With no current row, an edit would start an insert, so adding decides.
    if (d->view.empty() || d->cur < 0)
        return d->mayAdd();
    return d->mayChange(d->view[d->cur]);
}

// `recNo` counts rows from 1.
bool Dataset::canModifyAt(int recNo) const
{
    if (!d->active || recNo < 1 || recNo > int(d->view.size()))
        return false;
    const Row *row = d->view[recNo - 1];
    // The row being edited is judged as canModify() judges it.
    return d->editing() && row == d->editRow ? canModify() : d->mayChange(row);
}

bool Dataset::canRemove() const
{
    if (!d->active || d->view.empty() || d->cur < 0)
        return false;
    // A row being inserted can always be removed, since remove() only cancels it.
    return d->state == DatasetState::Insert || d->mayRemove(d->view[d->cur]);
}

// Counts up and down, so bypasses may nest; the count is what mayAdd() and the other right checks
// see.
RightsBypass::RightsBypass(Dataset &dataset) : m_dataset(dataset)
{
    ++m_dataset.d->bypass;
}

RightsBypass::~RightsBypass()
{
    --m_dataset.d->bypass;
}

int Dataset::addListener(Listener listener)
{
    const int id = d->nextListener++;
    // Ids only grow, so a removed id is never given again; the function is shared so notify() can
    // hold it while it runs.
    d->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

int Dataset::addListener(QObject *context, Listener listener)
{
    const int id = addListener(std::move(listener));
    if (context) {
        // The listener goes away when its context object is destroyed; the connection is kept to
        // be broken by removeListener() or the destructor.
        d->contextBindings.emplace(
            id, QObject::connect(context, &QObject::destroyed, [this, id]() { removeListener(id); }));
    }
    return id;
}

Subscription Dataset::subscribe(Listener listener)
{
    const int id = addListener(std::move(listener));
    // The subscription watches `alive` to know whether the dataset still exists when it ends.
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
{}

Subscription::~Subscription()
{
    reset();
}

// The moved-from subscription is left empty, so its destructor removes nothing.
Subscription::Subscription(Subscription &&other) noexcept
    : m_dataset(std::exchange(other.m_dataset, nullptr)), m_alive(std::move(other.m_alive)),
      m_id(std::exchange(other.m_id, 0))
{}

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
    // A dataset already destroyed is not touched.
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

// Counts, so disable and enable calls must pair; notify() and scrolled() are silent while the
// count is above zero.
void Dataset::disableControls()
{
    ++d->disabled;
}

void Dataset::enableControls()
{
    if (d->disabled == 0)
        return;
    // Only the last enable speaks: it announces an open or close so controls reload everything.
    if (--d->disabled == 0) {
        d->reopenedWhileDisabled = false;
        d->notify(d->active ? DatasetChange::Opened : DatasetChange::Closed);
    }
}

// Ends the last disable with a row change instead of a full reload, when nothing reopened or
// closed the dataset meanwhile; an inner level or a closed dataset falls back to enableControls().
void Dataset::enableControlsAfterRowChanges()
{
    if (d->disabled == 0)
        return;
    if (d->disabled > 1 || !d->active) {
        enableControls();
        return;
    }
    // The count is cleared before notifying, so listeners and afterScroll run with controls
    // enabled.
    d->disabled = 0;
    d->notify(std::exchange(d->reopenedWhileDisabled, false) ? DatasetChange::Opened : DatasetChange::RowsChanged);
    d->scrolled();
}

bool Dataset::controlsDisabled() const
{
    return d->disabled > 0;
}

} // namespace qdb
