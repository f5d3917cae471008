/*
 * Reads a whole statement into memory and hands it to a layout one key's slice at a time. `read`
 * collects the rows, the constructor's `index` records where each key's consecutive rows start and
 * how many there are, and `show` picks one slice that `rowCount` and `value` then expose. A
 * master's `moveTo` builds each detail's key from its current row and calls `show` on that detail.
 * A source given `rowForEachKeyOf` fills an empty slice with one row made from the other source's
 * key fields. `readKeyedSources` reads every source first and links them afterwards.
 */
#include "reports/keyedrows.h"

#include <numeric>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/connection.h"

namespace quelt {
namespace {

/// The texts of `values`' fields `fields`, joined by a separator no key holds.
QString keyText(const QVariantList &values, const std::vector<int> &fields)
{
    QString text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The separator goes only between fields, so keys {"A1", "7"} give "A1", U+001F, "7", and
        // a single field gives its bare text.
        if (i > 0)
            text += QChar(0x1f);
        text += values.value(fields[i]).toString();
    }
    return text;
}

} // namespace

Expected<std::shared_ptr<KeyedRows>> KeyedRows::read(qdb::Connection &db, const QString &sql,
                                                     const QVariantList &values, const QStringList &keys,
                                                     const std::function<void(QVariantList &row)> &eachRow)
{
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!db.select(query, sql, values))
        return Result::refused(db.lastError());
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int field = 0; field < record.count(); ++field)
        fields << record.fieldName(field);
    std::vector<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int field = 0; field < fields.size(); ++field)
            row << query.value(field);
        // `eachRow` sees the row before it is stored, so whatever it changes in place is what the
        // index and the layout later see.
        if (eachRow)
            eachRow(row);
        rows.push_back(std::move(row));
    }
    // `QSqlQuery::next` also returns false on an error, which ends the loop as if the rows ran
    // out; checking afterwards keeps a partial read from passing as complete.
    if (query.lastError().isValid())
        return Result::refused(query.lastError().text());
    // Key names are checked case-insensitively, like `fieldIndex`, and only after every row has
    // been read; a missing key would leave `index` comparing invalid values.
    for (const QString &key : keys)
        if (!fields.contains(key, Qt::CaseInsensitive))
            return Result::refused(QStringLiteral("欄位 %1 不存在").arg(key));
    return std::make_shared<KeyedRows>(fields, keys, std::move(rows));
}

KeyedRows::KeyedRows(const QStringList &fields, const QStringList &keys, std::vector<QVariantList> values)
    : m_values(std::move(values)), m_fields(fields), m_keys(keys)
{
    index();
}

KeyedRows::~KeyedRows() = default;

void KeyedRows::index()
{
    std::vector<int> keyFields;
    for (const QString &key : m_keys)
        keyFields.push_back(fieldIndex(key));
    // Adjacent rows are compared as variants, while the hash is keyed by their texts.
    const auto sameKey = [&](std::size_t row) {
        for (const int field : keyFields)
            if (m_values[row].value(field) != m_values[row - 1].value(field))
                return false;
        return true;
    };
    std::pair<int, int> range{0, 0};
    // Each run of equal keys becomes one range: keys A, A, B give A → (0, 2) and B → (2, 1). A key
    // whose rows are not consecutive is inserted again, and `QHash::insert` keeps only its last
    // run, so the statement must order by the keys.
    for (std::size_t row = 0; row < m_values.size(); ++row) {
        if (row > 0 && sameKey(row)) {
            ++range.second;
            continue;
        }
        // A run is stored when the next one starts; the last run is stored after the loop.
        if (row > 0)
            m_ranges.insert(keyText(m_values[size_t(range.first)], keyFields), range);
        range = {int(row), 1};
    }
    // The count is zero here only when there are no rows at all.
    if (range.second > 0)
        m_ranges.insert(keyText(m_values[size_t(range.first)], keyFields), range);
}

void KeyedRows::rowForEachKeyOf(std::shared_ptr<const KeyedRows> keysOf, const QVariant &missing)
{
    // Non-key fields stay -1 and show `missing`; a key field that `keysOf` lacks also ends up -1
    // through its `fieldIndex`.
    m_keyFieldsOf.assign(size_t(m_fields.size()), -1);
    for (const QString &key : m_keys)
        if (const int field = fieldIndex(key); field >= 0)
            m_keyFieldsOf[size_t(field)] = keysOf->fieldIndex(key);
    m_keysOf = std::move(keysOf);
    m_missing = missing;
}

void KeyedRows::show(const QVariantList &key)
{
    std::vector<int> fields(size_t(key.size()));
    std::iota(fields.begin(), fields.end(), 0);
    const QString text = keyText(key, fields);
    // An unknown key shows no rows rather than keeping the previous key's rows.
    m_shown = m_ranges.value(text, {0, 0});
    m_made = -1;
    // The made row borrows its key fields from the first row of that key in `keysOf`. It is found
    // only when `keysOf`'s key fields render to the same text, and so appear in the same order as
    // `key`.
    if (m_shown.second == 0 && m_keysOf) {
        const std::pair<int, int> other = m_keysOf->m_ranges.value(text, {0, 0});
        if (other.second > 0) {
            m_made = other.first;
            m_shown = {0, 1};
        }
    }
}

void KeyedRows::addDetail(std::shared_ptr<KeyedRows> detail)
{
    m_details.push_back(std::move(detail));
}

void KeyedRows::moveTo(int row)
{
    // The detail's key names are looked up among this source's fields. A name this source lacks
    // gives an invalid value, which becomes an empty text in the key.
    for (const std::shared_ptr<KeyedRows> &detail : m_details) {
        QVariantList key;
        for (const QString &field : detail->m_keys)
            key << value(row, fieldIndex(field));
        detail->show(key);
    }
}

int KeyedRows::fieldIndex(const QString &name) const
{
    for (int field = 0; field < m_fields.size(); ++field)
        if (m_fields.at(field).compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return -1;
}

QVariant KeyedRows::at(int index, int field) const
{
    return m_values[size_t(index)].value(field);
}

QVariant KeyedRows::value(int row, int field) const
{
    // `row` counts from the first shown row. A row out of range, or a field that is not one of
    // these, gives an invalid value.
    if (row < 0 || row >= m_shown.second || field < 0 || field >= m_fields.size())
        return {};
    if (m_made < 0)
        return at(m_shown.first + row, field);
    const int keyField = m_keyFieldsOf[size_t(field)];
    return keyField < 0 ? m_missing : m_keysOf->at(m_made, keyField);
}

Expected<std::map<QString, std::shared_ptr<KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources)
{
    std::map<QString, std::shared_ptr<KeyedRows>> read;
    for (const ReportResult::PrintSource &source : sources) {
        // Sources that are not read once are left out, and naming one in `rowPerKeyOf` or
        // `detailOf` below is refused.
        if (!source.readOnce())
            continue;
        Expected<std::shared_ptr<KeyedRows>> rows =
            KeyedRows::read(db, source.sql, source.values, source.keys.split(u';', Qt::SkipEmptyParts), source.eachRow);
        // The first source that fails ends the whole read with its message.
        if (!rows)
            return Result::refused(rows.message());
        // A repeated source name replaces the earlier rows.
        read[source.name] = *rows;
    }
    // The links are made in later passes, so a source may name one that is listed after it.
    for (const ReportResult::PrintSource &source : sources)
        if (!source.rowPerKeyOf.isEmpty()) {
            const auto keysOf = read.find(source.rowPerKeyOf);
            if (keysOf == read.end() || !read.count(source.name))
                return Result::refused(QStringLiteral("資料來源 %1 不存在").arg(source.rowPerKeyOf));
            read[source.name]->rowForEachKeyOf(keysOf->second, source.missing);
        }
    for (const ReportResult::PrintSource &source : sources)
        if (!source.detailOf.isEmpty()) {
            const auto master = read.find(source.detailOf);
            if (master == read.end() || !read.count(source.name))
                return Result::refused(QStringLiteral("資料來源 %1 不存在").arg(source.detailOf));
            master->second->addDetail(read[source.name]);
        }
    return read;
}

} // namespace quelt
