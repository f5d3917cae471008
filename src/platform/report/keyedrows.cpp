/*
 * Holds the rows of a query or dataset in memory and shows one key's slice of them at a time to
 * the report engine. hold() replaces the rows and drops the keys, the details and the made-row
 * source. keyBy() groups the rows by key text through index(), which notes each key's first
 * position and row count and, when a key's rows are split apart, a reordering in m_order. show()
 * picks one key's range. moveTo() on a master passes its current row's key to each detail's
 * show(). value() reads through that order, or builds one row from another source for a key only
 * that source holds.
 */
#include "platform/report/keyedrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace qrep {
namespace {

/// The texts of `values`' fields `fields`, joined by a separator no key holds.
QString keyText(const QVariantList &values, const std::vector<int> &fields)
{
    // Fields "a" and "bc" join as a, 0x1f, bc, which differs from "ab" and "c". An index past the
    // end of `values` gives an empty QVariant, read as empty text.
    QString text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += QChar(0x1f);
        text += values.value(fields[i]).toString();
    }
    return text;
}

} // namespace

KeyedRows::KeyedRows(const QStringList &fields, std::vector<QVariantList> rows)
{
    hold(fields, std::move(rows));
}

KeyedRows::~KeyedRows() = default;

bool KeyedRows::read(qdb::Connection &db, const QString &sql, const QVariantList &values,
                     const std::function<void(QVariantList &row)> &eachRow)
{
    // The rows are read once, front to back, so the query need not keep the rows already passed.
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    QStringList fields;
    std::vector<QVariantList> rows;
    // The field names come from the record of the executed query. Each row's values are taken by
    // position in that order, and `eachRow` may change a row before it is stored.
    const bool read = db.select(query, sql, values, [&] {
        const QSqlRecord record = query.record();
        for (int field = 0; field < record.count(); ++field)
            fields << record.fieldName(field);
        while (query.next()) {
            QVariantList row;
            row.reserve(fields.size());
            for (int field = 0; field < fields.size(); ++field)
                row << query.value(field);
            if (eachRow)
                eachRow(row);
            rows.push_back(std::move(row));
        }
    });
    // Rows read before a failure are dropped with the rest. The source then holds no fields and no
    // rows, so rowCount() is 0.
    if (!read) {
        m_error = db.lastError();
        hold({}, {});
        return false;
    }
    hold(fields, std::move(rows));
    return true;
}

void KeyedRows::copy(const qdb::Dataset &dataset)
{
    const QStringList fields = dataset.fieldNames();
    // An inactive dataset gives its field names and no rows. Dataset records are numbered from 1.
    const int count = dataset.isActive() ? dataset.recordCount() : 0;
    std::vector<QVariantList> rows;
    rows.reserve(size_t(count));
    for (int recNo = 1; recNo <= count; ++recNo) {
        QVariantList row;
        row.reserve(fields.size());
        for (const QString &field : fields)
            row << dataset.valueAt(recNo, field);
        rows.push_back(std::move(row));
    }
    hold(fields, std::move(rows));
}

void KeyedRows::copyRows(const KeyedRows &other)
{
    // other.m_rows is a const member, so passing it to hold()'s by-value parameter copies every
    // row, and `other` keeps its own.
    hold(other.m_fields, other.m_rows);
}

void KeyedRows::hold(const QStringList &fields, std::vector<QVariantList> rows)
{
    m_fields = fields;
    m_fieldIndex.clear();
    for (int field = 0; field < fields.size(); ++field)
        if (const QString name = fields.at(field).toLower(); !m_fieldIndex.contains(name))
            m_fieldIndex.insert(name, field);
    m_rows = std::move(rows);
    m_keys.clear();
    m_keyFields.clear();
    // A made-row source and the details belong to the old rows, so they are dropped;
    // rowForEachKeyOf() and addDetail() must be called again after new rows are held.
    m_keysOf.reset();
    m_details.clear();
    // With the key fields cleared, index() shows every row.
    index();
}

bool KeyedRows::keyBy(const QStringList &fields)
{
    // Every name is resolved before anything changes, so a missing field leaves the previous keys
    // and the shown rows as they were.
    std::vector<int> keyFields;
    for (const QString &key : fields) {
        const int field = fieldIndex(key);
        if (field < 0) {
            m_error = QStringLiteral("欄位 %1 不存在").arg(key);
            return false;
        }
        keyFields.push_back(field);
    }
    m_keys = fields;
    m_keyFields = std::move(keyFields);
    // Once keyed, index() ends by showing nothing; rows appear only after show() or a master's
    // moveTo().
    index();
    return true;
}

void KeyedRows::index()
{
    m_ranges.clear();
    m_order.clear();
    // Unkeyed rows need no ranges and no order: every row is shown as held.
    if (m_keyFields.empty()) {
        showRange(0, int(m_rows.size()));
        return;
    }
    // Rows read in the order of their keys: a row with the key of the one
    // before it only counts, and a key's text is made once.
    const auto sameKey = [&](std::size_t row) {
        for (const int field : m_keyFields)
            if (m_rows[row].value(field) != m_rows[row - 1].value(field))
                return false;
        return true;
    };
    bool scattered = false;
    std::pair<int, int> *range = nullptr;
    // A row that starts a new run is looked up by its key text. A count of 0 means the key is new,
    // and its first row is noted. A count above 0 means the key came back after another key.
    // sameKey() compares values, but the ranges go by text, so two differing values with equal
    // text also count as a key coming back.
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (row > 0 && sameKey(row)) {
            ++range->second;
            continue;
        }
        range = &m_ranges[keyText(m_rows[row], m_keyFields)];
        if (range->second == 0)
            range->first = int(row);
        else
            scattered = true;
        ++range->second;
    }
    if (scattered) {
        // A key that came back after others: its rows are gathered behind
        // its first, in the order held.
        std::vector<int> firstOf(m_rows.size());
        // For keys A, B, A in rows 0, 1, 2, the ranges are A {0, 2} and B {1, 1}, and firstOf is
        // [0, 1, 0]. The sort below gives the order [0, 2, 1], so A's rows sit at positions 0 and
        // 1 and B's row at position 2.
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            firstOf[row] =
                row > 0 && sameKey(row) ? firstOf[row - 1] : m_ranges.value(keyText(m_rows[row], m_keyFields)).first;
        m_order.resize(m_rows.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        // The stable sort keeps the held order inside each key and orders the keys by their first
        // row.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return firstOf[a] < firstOf[b]; });
        std::vector<int> positionOf(m_rows.size());
        for (std::size_t position = 0; position < m_order.size(); ++position)
            positionOf[size_t(m_order[position])] = int(position);
        // Each range's first is still a row index. The key's first row leads its group, so its
        // position is where the group starts in m_order: B's row 1 becomes position 2.
        for (std::pair<int, int> &keyRange : m_ranges)
            keyRange.first = positionOf[size_t(keyRange.first)];
    }
    showNothing();
}

void KeyedRows::showRange(int first, int count)
{
    m_shownFirst = first;
    m_shownCount = count;
    // Any made row is dropped. The details show nothing, because the row that chose their key is
    // no longer current.
    m_current = 0;
    m_made = -1;
    for (const Detail &detail : m_details)
        detail.rows->showNothing();
}

void KeyedRows::showNothing()
{
    showRange(0, 0);
}

void KeyedRows::show(const QVariantList &key)
{
    if (m_keyFields.empty()) {
        showRange(0, int(m_rows.size()));
        return;
    }
    std::vector<int> fields(size_t(key.size()));
    std::iota(fields.begin(), fields.end(), 0);
    const QString text = keyText(key, fields);
    // A key not held gives the range {0, 0}, so nothing is shown.
    const std::pair<int, int> range = m_ranges.value(text, {0, 0});
    showRange(range.first, range.second);
    // other.first is a position in the key order of `m_keysOf`, which value() reads through that
    // source's own at(). The one shown row then stands for the key.
    if (range.second == 0 && m_keysOf) {
        const std::pair<int, int> other = m_keysOf->m_ranges.value(text, {0, 0});
        if (other.second > 0) {
            m_shownCount = 1;
            m_made = other.first;
        }
    }
}

void KeyedRows::rowForEachKeyOf(std::shared_ptr<const KeyedRows> keysOf, const QVariant &missing)
{
    // The map is indexed by this source's fields, and fields that are not keys stay -1 and read
    // `missing`. It is built from the key fields set now, so keyBy() must be called first.
    m_keyFieldsOf.assign(size_t(m_fields.size()), -1);
    for (const int field : m_keyFields)
        m_keyFieldsOf[size_t(field)] = keysOf->fieldIndex(m_fields.at(field));
    m_keysOf = std::move(keysOf);
    m_missing = missing;
}

void KeyedRows::addDetail(std::shared_ptr<KeyedRows> detail, const QStringList &fields)
{
    Detail added{std::move(detail), {}};
    // By default the detail's key names are used, looked up among this source's fields. A name
    // missing here maps to -1, and that key value reads as empty.
    for (const QString &field : fields.isEmpty() ? added.rows->m_keys : fields)
        added.fields.push_back(fieldIndex(field));
    m_details.push_back(std::move(added));
}

void KeyedRows::moveTo(int row)
{
    m_current = row;
    // The current row is kept even when it is out of range, but the details move only for a shown
    // row.
    if (row < 0 || row >= m_shownCount)
        return;
    for (const Detail &detail : m_details) {
        QVariantList key;
        key.reserve(qsizetype(detail.fields.size()));
        for (const int field : detail.fields)
            key << value(row, field);
        detail.rows->show(key);
    }
}

void KeyedRows::beginRun()
{
    if (m_shownCount > 0)
        moveTo(0);
}

QVariant KeyedRows::at(int position, int field) const
{
    // m_order is empty unless some key's rows were split, and then positions equal row indexes.
    return m_rows[size_t(m_order.empty() ? position : m_order[size_t(position)])].value(field);
}

QVariant KeyedRows::value(int row, int field) const
{
    // A row or field out of range gives an invalid QVariant.
    if (row < 0 || row >= m_shownCount || field < 0 || field >= m_fields.size())
        return {};
    if (m_made < 0)
        return at(m_shownFirst + row, field);
    const int keyField = m_keyFieldsOf[size_t(field)];
    // A made row exists only at row 0. Its key fields read the key from `m_keysOf` at the noted
    // position, and every other field reads `m_missing`.
    return keyField < 0 ? m_missing : m_keysOf->at(m_made, keyField);
}

} // namespace qrep
