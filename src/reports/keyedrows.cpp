#include "reports/keyedrows.h"

#include "platform/db/dataset.h"

namespace quelt {
namespace {

QString keyText(const QVariantList &key)
{
    QStringList texts;
    texts.reserve(key.size());
    for (const QVariant &value : key)
        texts << value.toString();
    return texts.join(QChar(0x1f));
}

} // namespace

Expected<std::shared_ptr<KeyedRows>> KeyedRows::read(qdb::Connection &db, const QString &sql,
                                                     const QVariantList &values, const QStringList &keys)
{
    auto rows = std::make_unique<qdb::Dataset>(&db);
    rows->setSql(sql);
    rows->setParams(values);
    if (!rows->open() || !rows->fetchAll())
        return Result::refused(rows->lastError());
    for (const QString &key : keys)
        if (!rows->findField(key))
            return Result::refused(QStringLiteral("欄位 %1 不存在").arg(key));
    return std::make_shared<KeyedRows>(std::move(rows), keys);
}

std::shared_ptr<KeyedRows> KeyedRows::rowPerKey(const KeyedRows &keysOf, const KeyedRows &rows,
                                                const QVariant &missing)
{
    std::vector<int> keyFields;
    for (const QString &key : keysOf.m_keys)
        keyFields.push_back(rows.fieldIndex(key));
    std::vector<QVariantList> values;
    values.reserve(keysOf.m_order.size());
    for (const QVariantList &key : keysOf.m_order) {
        const auto found = rows.m_ranges.constFind(keyText(key));
        QVariantList row;
        for (int field = 0; field < rows.m_fields.size(); ++field) {
            const auto keyField = std::find(keyFields.begin(), keyFields.end(), field);
            if (found != rows.m_ranges.cend())
                row << rows.at(found->first, field);
            else if (keyField != keyFields.end())
                row << key.value(int(keyField - keyFields.begin()));
            else
                row << missing;
        }
        values.push_back(std::move(row));
    }
    return std::make_shared<KeyedRows>(rows.m_fields, keysOf.m_keys, std::move(values));
}

KeyedRows::KeyedRows(std::unique_ptr<qdb::Dataset> rows, const QStringList &keys)
    : m_rows(std::move(rows)), m_fields(m_rows->fieldNames()), m_keys(keys)
{
    index();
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
    const int count = m_rows ? m_rows->recordCount() : int(m_values.size());
    QString previous;
    for (int row = 0; row < count; ++row) {
        QVariantList key;
        key.reserve(qsizetype(keyFields.size()));
        for (const int field : keyFields)
            key << at(row, field);
        QString text = keyText(key);
        if (row > 0 && text == previous) {
            ++m_ranges[text].second;
            continue;
        }
        m_ranges.insert(text, {row, 1});
        m_order.push_back(std::move(key));
        previous = std::move(text);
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
    if (field < 0 || field >= m_fields.size())
        return {};
    if (!m_rows)
        return m_values[size_t(index)].value(field);
    if (m_rows->recNo() != index + 1)
        m_rows->setRecNo(index + 1);
    return m_rows->field(field).value();
}

QVariant KeyedRows::value(int row, int field) const
{
    if (row < 0 || row >= m_shown.second)
        return {};
    return at(m_shown.first + row, field);
}

QString KeyedRows::displayFormat(int field) const
{
    return m_rows && field >= 0 && field < m_rows->fieldCount() ? m_rows->field(field).displayFormat() : QString();
}

Expected<std::map<QString, std::shared_ptr<KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources)
{
    std::map<QString, std::shared_ptr<KeyedRows>> read;
    for (const ReportResult::PrintSource &source : sources) {
        if (source.keys.isEmpty())
            continue;
        Expected<std::shared_ptr<KeyedRows>> rows =
            KeyedRows::read(db, source.sql, source.values, source.keys.split(u';'));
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
