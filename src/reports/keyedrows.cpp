#include "reports/keyedrows.h"

#include <algorithm>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/connection.h"

namespace quelt {
namespace {

QString keyText(const QVariantList &key)
{
    QString text;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (i > 0)
            text += QChar(0x1f);
        text += key.at(i).toString();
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
        if (eachRow)
            eachRow(row);
        rows.push_back(std::move(row));
    }
    if (query.lastError().isValid())
        return Result::refused(query.lastError().text());
    for (const QString &key : keys)
        if (!fields.contains(key, Qt::CaseInsensitive))
            return Result::refused(QStringLiteral("欄位 %1 不存在").arg(key));
    return std::make_shared<KeyedRows>(fields, keys, std::move(rows));
}

std::shared_ptr<KeyedRows> KeyedRows::rowPerKey(const KeyedRows &keysOf, const KeyedRows &rows,
                                                const QVariant &missing)
{
    std::vector<int> keyFields; // of `rows`, in the order of `keysOf`'s keys
    std::vector<int> ownKeyFields;
    for (const QString &key : keysOf.m_keys) {
        keyFields.push_back(rows.fieldIndex(key));
        ownKeyFields.push_back(keysOf.fieldIndex(key));
    }
    std::vector<QVariantList> values;
    values.reserve(keysOf.m_order.size());
    for (const auto &[text, first] : keysOf.m_order) {
        const auto found = rows.m_ranges.constFind(text);
        if (found != rows.m_ranges.cend()) {
            values.push_back(rows.m_values[size_t(found->first)]);
            continue;
        }
        QVariantList row;
        for (int field = 0; field < rows.m_fields.size(); ++field) {
            const auto keyField = std::find(keyFields.begin(), keyFields.end(), field);
            row << (keyField == keyFields.end()
                        ? missing
                        : keysOf.at(first, ownKeyFields[size_t(keyField - keyFields.begin())]));
        }
        values.push_back(std::move(row));
    }
    return std::make_shared<KeyedRows>(rows.m_fields, keysOf.m_keys, std::move(values));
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
    m_ranges.reserve(qsizetype(m_values.size()));
    const auto sameKey = [&](size_t row, size_t other) {
        for (const int field : keyFields)
            if (m_values[row].value(field) != m_values[other].value(field))
                return false;
        return true;
    };
    for (size_t row = 0; row < m_values.size(); ++row) {
        if (row > 0 && sameKey(row, row - 1)) {
            ++m_ranges[m_order.back().first].second;
            continue;
        }
        QVariantList key;
        for (const int field : keyFields)
            key << m_values[row].value(field);
        QString text = keyText(key);
        m_ranges.insert(text, {int(row), 1});
        m_order.emplace_back(std::move(text), int(row));
    }
}

void KeyedRows::show(const QVariantList &key)
{
    m_shown = m_ranges.value(keyText(key), {0, 0});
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
    if (row < 0 || row >= m_shown.second)
        return {};
    return at(m_shown.first + row, field);
}

Expected<std::map<QString, std::shared_ptr<KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources)
{
    std::map<QString, std::shared_ptr<KeyedRows>> read;
    for (const ReportResult::PrintSource &source : sources) {
        if (source.keys.isEmpty())
            continue;
        Expected<std::shared_ptr<KeyedRows>> rows =
            KeyedRows::read(db, source.sql, source.values, source.keys.split(u';'), source.eachRow);
        if (!rows)
            return Result::refused(rows.message());
        read[source.name] = *rows;
    }
    for (const ReportResult::PrintSource &source : sources)
        if (!source.rowPerKeyOf.isEmpty()) {
            const auto keysOf = read.find(source.rowPerKeyOf);
            if (keysOf == read.end() || !read.count(source.name))
                return Result::refused(QStringLiteral("資料來源 %1 不存在").arg(source.rowPerKeyOf));
            read[source.name] = KeyedRows::rowPerKey(*keysOf->second, *read[source.name], source.missing);
        }
    return read;
}

} // namespace quelt
