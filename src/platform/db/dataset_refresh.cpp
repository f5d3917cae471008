// Rows held set against the rows stored: whether the database still holds
// them (a digest of each row, compared where the rows are), and the rows
// read again in place. See refreshRows() and holdsStoredRows().

#include "platform/db/dataset_p.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/db/sqlitelibrary.h"
#include "platform/db/values.h"

namespace qdb {

namespace {

// The same value, as read: each takes its field's form, so a differing type
// is a differing value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const int type = a.typeId();
    if (type != b.typeId())
        return false;
    switch (type) {
    case QMetaType::Double:
        return *static_cast<const double *>(a.constData()) == *static_cast<const double *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qint64 *>(a.constData()) == *static_cast<const qint64 *>(b.constData());
    case QMetaType::QString:
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    default:
        return a == b;
    }
}

// ---------------------------------------------------------------- the server's digest

// On the server each row is digested as the md5 of its values' bytes one
// after the other, each after its length (NULL and '' as one mark): a text
// in UTF-8, a real as its 8 bytes, a whole number as 8, bytes as they are.
// The digests of the rows, sorted, make the digest of the rows.
QString serverValueBytes(const QString &column, FieldType type)
{
    QString bytes;
    switch (type) {
    case FieldType::String:
        bytes = u"convert_to(nullif(" + column + u"::text, ''), 'UTF8')";
        break;
    case FieldType::Float:
        bytes = u"float8send(" + column + u"::float8)";
        break;
    case FieldType::Integer:
        bytes = u"int8send(" + column + u"::int8)";
        break;
    case FieldType::Boolean:
        bytes = u"int8send(" + column + u"::int::int8)";
        break;
    case FieldType::Blob:
        bytes = column;
        break;
    }
    return u"coalesce(int4send(length(" + bytes + u")) || " + bytes + u", decode('ffffffff', 'hex'))";
}

// The bytes the server digests of a value held in a field of `type`, added
// to `row`; false for a value not in its field's form.
bool appendServerBytes(std::string &row, const QVariant &value, FieldType type)
{
    const auto appendSize = [&row](size_t at, quint32 size) {
        const quint32 big = qToBigEndian(size);
        std::memcpy(row.data() + at, &big, sizeof big);
    };
    const auto append8 = [&row, &appendSize](quint64 bits) {
        const size_t at = row.size();
        row.resize(at + 12);
        appendSize(at, 8);
        const quint64 big = qToBigEndian(bits);
        std::memcpy(row.data() + at + 4, &big, sizeof big);
    };
    if (isNullText(value) || (type == FieldType::String && value.toString().isEmpty())) {
        row.append(4, '\xff');
        return true;
    }
    const size_t at = row.size();
    switch (type) {
    case FieldType::String: {
        if (value.typeId() != QMetaType::QString)
            return false;
        // UTF-8, as the server converts the text
        row.append(4, '\0');
        const QString &text = *static_cast<const QString *>(value.constData());
        const auto *unit = reinterpret_cast<const char16_t *>(text.utf16());
        const char16_t *const end = unit + text.size();
        for (; unit != end; ++unit) {
            char32_t code = *unit;
            if (QChar::isHighSurrogate(*unit) && unit + 1 != end && QChar::isLowSurrogate(unit[1])) {
                code = QChar::surrogateToUcs4(unit[0], unit[1]);
                ++unit;
            }
            if (code < 0x80) {
                row += char(code);
            } else if (code < 0x800) {
                row += char(0xc0 | (code >> 6));
                row += char(0x80 | (code & 0x3f));
            } else if (code < 0x10000) {
                row += char(0xe0 | (code >> 12));
                row += char(0x80 | ((code >> 6) & 0x3f));
                row += char(0x80 | (code & 0x3f));
            } else {
                row += char(0xf0 | (code >> 18));
                row += char(0x80 | ((code >> 12) & 0x3f));
                row += char(0x80 | ((code >> 6) & 0x3f));
                row += char(0x80 | (code & 0x3f));
            }
        }
        appendSize(at, quint32(row.size() - at - 4));
        return true;
    }
    case FieldType::Float: {
        if (value.typeId() != QMetaType::Double)
            return false;
        quint64 bits = 0;
        std::memcpy(&bits, value.constData(), sizeof bits);
        append8(bits);
        return true;
    }
    case FieldType::Integer:
        if (value.typeId() != QMetaType::LongLong)
            return false;
        append8(quint64(*static_cast<const qint64 *>(value.constData())));
        return true;
    case FieldType::Boolean:
        if (value.typeId() != QMetaType::Bool)
            return false;
        append8(*static_cast<const bool *>(value.constData()) ? 1 : 0);
        return true;
    case FieldType::Blob: {
        if (value.typeId() != QMetaType::QByteArray)
            return false;
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        row.append(4, '\0');
        appendSize(at, quint32(bytes.size()));
        row.append(bytes.constData(), size_t(bytes.size()));
        return true;
    }
    }
    return false;
}

// The data fields lead the fields: how many there are.
size_t dataFieldCount(const std::vector<std::unique_ptr<Field>> &fields)
{
    size_t data = 0;
    while (data < fields.size() && fields[data]->kind() == FieldKind::Data)
        ++data;
    return data;
}

// `sql` as read inside a save: held till its transaction ends on the server
// (SQLite's transaction holds the file already).
QString heldStatement(const QString &sql, bool hold, Engine engine)
{
    return hold && engine == Engine::PostgreSQL ? sql + QStringLiteral(" for update") : sql;
}

} // namespace

bool Dataset::Private::sameRows(const std::vector<RowPtr> &read) const
{
    if (read.size() != rows.size())
        return false;
    const size_t data = dataFieldCount(fields);
    for (size_t r = 0; r < rows.size(); ++r) {
        const Values &held = rows[r]->values;
        const Values &now = read[r]->values;
        for (size_t i = 0; i < data; ++i)
            if (!sameValue(held[i], now[i]))
                return false;
    }
    return true;
}

bool Dataset::refreshRows(bool *changed)
{
    if (changed)
        *changed = false;
    if (!d->active || d->editing() || hasPendingChanges()) {
        d->lastError = QStringLiteral("資料尚未存檔, 無法重新讀取");
        return false;
    }
    if (!d->conn || !d->conn->isOpen()) {
        d->lastError = QStringLiteral("資料庫尚未連線");
        return false;
    }
    const int limit = d->pageKeys.isEmpty() ? 0 : d->pageSize;
    d->fresh = std::make_unique<Private::FreshRows>();
    const bool read = d->runQuery(d->pageSql(false, limit), d->params, &Private::readFresh);
    const std::unique_ptr<Private::FreshRows> fresh = std::move(d->fresh);
    if (!read)
        return false;
    if (fresh->otherColumns) {
        d->lastError = QStringLiteral("查詢的欄位已變更, 無法重新讀取");
        return false;
    }
    d->lastError.clear();
    if (d->sameRows(fresh->rows))
        return true;
    if (changed)
        *changed = true;
    // The rows held go, then the store they were carved from (with `fresh`).
    d->view.clear();
    d->rows.clear();
    d->store.swap(fresh->store);
    d->rows = std::move(fresh->rows);
    d->calcAll();
    d->pageRead(d->rows.size(), limit);
    d->rebuildView(-1);
    d->notify(DatasetChange::RowsChanged);
    d->scrolled();
    return true;
}

// Whether the rows `sql` selects are, as stored now, `held` (each row's
// values, data fields first): their digest is made where the rows are and
// set against the same digest of `held`. `hold`: PostgreSQL locks the rows
// read till the transaction ends. nullopt for a value not in its field's
// form, or when the statement fails.
std::optional<bool> Dataset::Private::storedDigestMatches(const std::vector<const Values *> &held, const QString &sql,
                                                          const QVariantList &params, bool hold) const
{
    std::vector<const Field *> data;
    QStringList columns;
    for (const auto &f : fields)
        if (f->m_kind == FieldKind::Data) {
            data.push_back(f.get());
            columns << quoteName(f->m_name);
        }
    const bool server = conn->engine() == Engine::PostgreSQL;
    const QString selected = heldStatement(sql, hold, conn->engine());
    QString statement;
    QVariant heldCount, heldDigest;
    if (!server) {
        detail::RowsDigest digest;
        for (const Values *row : held) {
            for (size_t i = 0; i < data.size(); ++i)
                if (!digest.add((*row)[i]))
                    return std::nullopt;
            digest.endRow();
        }
        statement = QStringLiteral("select count(*), coalesce(quelt_rows_digest(%1), 0) from (%2) held")
                        .arg(columns.join(QStringLiteral(", ")), selected);
        heldCount = digest.rows();
        heldDigest = digest.value();
    } else {
        QStringList digests;
        digests.reserve(qsizetype(held.size()));
        QStringList bytes;
        for (size_t i = 0; i < data.size(); ++i)
            bytes << serverValueBytes(columns.at(qsizetype(i)), data[i]->m_type);
        std::string rowBytes;
        for (const Values *row : held) {
            rowBytes.clear();
            for (size_t i = 0; i < data.size(); ++i)
                if (!appendServerBytes(rowBytes, (*row)[i], data[i]->m_type))
                    return std::nullopt;
            const QByteArrayView view(rowBytes.data(), qsizetype(rowBytes.size()));
            digests << QString::fromLatin1(QCryptographicHash::hash(view, QCryptographicHash::Md5).toHex());
        }
        digests.sort();
        statement = QStringLiteral("select count(*), string_agg(digest, '' order by digest collate \"C\") from "
                                   "(select md5(%1) as digest from (%2) held) digests")
                        .arg(bytes.join(QStringLiteral(" || ")), selected);
        heldCount = qint64(held.size());
        heldDigest = digests.join(QString());
    }
    bool ok = false;
    const std::vector<QVariantList> stored = conn->rows(statement, params, &ok);
    if (!ok || stored.size() != 1)
        return std::nullopt;
    const QVariantList &told = stored.front();
    return told.value(0).toLongLong() == heldCount.toLongLong() && told.value(1).toString() == heldDigest.toString();
}

std::optional<bool> Dataset::holdsStoredRows(const QString &sql, const QVariantList &params) const
{
    if (!d->active || !d->conn || !d->conn->isOpen() || d->editing() || hasPendingChanges())
        return std::nullopt;
    std::vector<const Values *> held;
    held.reserve(d->rows.size());
    for (const RowPtr &row : d->rows)
        held.push_back(&row->values);
    return d->storedDigestMatches(held, sql, params, false);
}

std::optional<bool> Dataset::storesRowsAsRead(const QString &sql, const QVariantList &params, bool hold,
                                              bool currentOnly) const
{
    if (!d->active || !d->conn || !d->conn->isOpen() || (d->morePages && !currentOnly))
        return std::nullopt;
    // The rows as read: a changed row's values before its change, a removed
    // one still; rows added were never read.
    std::vector<const Values *> read;
    read.reserve(d->rows.size());
    const Row *current = d->editRow                                    ? d->editRow
                         : d->cur >= 0 && d->cur < int(d->view.size()) ? d->view[d->cur]
                                                                       : nullptr;
    for (const RowPtr &row : d->rows)
        if (row->status != RowStatus::Inserted && (!currentOnly || row.get() == current))
            read.push_back(row->original ? row->original.get() : &row->values);
    if (const std::optional<bool> same = d->storedDigestMatches(read, sql, params, hold); same && *same)
        return true;
    // Told apart value by value: a value the database keeps in another form
    // than the one read (a number kept as text) is no change.
    const size_t data = dataFieldCount(d->fields);
    bool ok = false;
    std::vector<QVariantList> stored = d->conn->rows(heldStatement(sql, hold, d->conn->engine()), params, &ok);
    if (!ok)
        return std::nullopt;
    if (stored.size() != read.size())
        return false;
    std::vector<QVariantList> held;
    held.reserve(read.size());
    for (const Values *row : read)
        held.emplace_back(row->begin(), row->begin() + qsizetype(data));
    // In one order on both sides: a statement without an order may give
    // the rows in another.
    const auto before = [data](const QVariantList &a, const QVariantList &b) {
        for (qsizetype i = 0; i < qsizetype(data); ++i)
            if (const int c = compareValues(a.value(i), b.value(i), false); c != 0)
                return c < 0;
        return false;
    };
    std::sort(stored.begin(), stored.end(), before);
    std::sort(held.begin(), held.end(), before);
    for (size_t r = 0; r < held.size(); ++r)
        for (qsizetype i = 0; i < qsizetype(data); ++i)
            if (!sameStored(held[r].value(i), stored[r].value(i)))
                return false;
    return true;
}

} // namespace qdb
