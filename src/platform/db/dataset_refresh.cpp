// Rows held set against the rows stored: whether the database still holds
// them (a digest of each row, compared where the rows are), and the rows
// read again in place. See refreshRows() and holdsStoredRows().

#include "platform/db/dataset_p.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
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

// On the server each row is digested as PostgreSQL sends a record of its
// values in binary (record_send): the number of values, then each value's
// type, length (-1 for none) and bytes; a text in UTF-8, a whole number and
// a real in their width, a truth as 1 byte, bytes as they are. The rows'
// bytes, sorted, make one md5: one call a row, cheap to plan and to run.
// A column whose type the read told (text, whole numbers, doubles, truths,
// bytes) goes as it is, where `exact` is asked; others are cast to the form
// of their field's type first, a text with '' made null (null and '' one).
struct DigestForm {
    quint32 type;               // the oid sent
    int width;                  // a number's bytes; 0: a text's or bytes' own length
    const char *cast = nullptr; // none: the column as it is
};

// `type` the field's, `oid` the column's as the read told it.
DigestForm digestForm(FieldType type, quint32 oid, bool exact)
{
    if (exact) {
        switch (oid) {
        case 25:   // text
        case 1043: // varchar
            if (type == FieldType::String)
                return {oid, 0};
            break;
        case 21: // int2
        case 23: // int4
        case 20: // int8
            if (type == FieldType::Integer)
                return {oid, oid == 21 ? 2 : oid == 23 ? 4 : 8};
            break;
        case 701: // float8
            if (type == FieldType::Float)
                return {oid, 8};
            break;
        case 16: // bool
            if (type == FieldType::Boolean)
                return {oid, 1};
            break;
        case 17: // bytea
            if (type == FieldType::Blob)
                return {oid, 0};
            break;
        default:
            break;
        }
    }
    switch (type) {
    case FieldType::String:
        return {25, 0, "text"};
    case FieldType::Float:
        return {701, 8, "float8"};
    case FieldType::Integer:
        return {20, 8, "int8"};
    case FieldType::Boolean:
        return {16, 1, "bool"};
    case FieldType::Blob:
        return {17, 0, "bytea"};
    }
    return {25, 0, "text"};
}

QString serverValue(const QString &column, const DigestForm &form)
{
    if (!form.cast)
        return column;
    const QString cast = column + QStringLiteral("::") + QLatin1String(form.cast);
    return form.type == 25 ? u"nullif(" + cast + u", '')" : cast;
}

void appendWord(std::string &row, quint32 word)
{
    const quint32 big = qToBigEndian(word);
    row.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// The bytes the server sends of a value held in a field of `type`, as
// `form` digests it, added to `row`; false for a value not in its field's
// form.
bool appendServerBytes(std::string &row, const QVariant &value, FieldType type, const DigestForm &form)
{
    appendWord(row, form.type);
    const bool merged = form.cast && form.type == 25; // '' as null
    const QString *text =
        value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData()) : nullptr;
    if (value.isNull() || (text && (text->isNull() || (merged && text->isEmpty())))) {
        appendWord(row, quint32(-1));
        return true;
    }
    const auto appendNumber = [&row, &form](quint64 bits) {
        appendWord(row, quint32(form.width));
        for (int shift = (form.width - 1) * 8; shift >= 0; shift -= 8)
            row += char((bits >> shift) & 0xff);
    };
    switch (type) {
    case FieldType::String: {
        if (!text)
            return false;
        // UTF-8, as the server converts the text
        const size_t at = row.size();
        appendWord(row, 0);
        const auto *unit = reinterpret_cast<const char16_t *>(text->utf16());
        const char16_t *const end = unit + text->size();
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
        const quint32 big = qToBigEndian(quint32(row.size() - at - 4));
        std::memcpy(row.data() + at, &big, sizeof big);
        return true;
    }
    case FieldType::Float: {
        if (value.typeId() != QMetaType::Double)
            return false;
        quint64 bits = 0;
        std::memcpy(&bits, value.constData(), sizeof bits);
        appendNumber(bits);
        return true;
    }
    case FieldType::Integer: {
        if (value.typeId() != QMetaType::LongLong)
            return false;
        const qint64 number = *static_cast<const qint64 *>(value.constData());
        if (form.width < 8 && (number >> (form.width * 8 - 1)) != 0 && (number >> (form.width * 8 - 1)) != -1)
            return false; // beyond its column: never read so
        appendNumber(quint64(number));
        return true;
    }
    case FieldType::Boolean:
        if (value.typeId() != QMetaType::Bool)
            return false;
        appendNumber(*static_cast<const bool *>(value.constData()) ? 1 : 0);
        return true;
    case FieldType::Blob: {
        if (value.typeId() != QMetaType::QByteArray)
            return false;
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        appendWord(row, quint32(bytes.size()));
        row.append(bytes.constData(), size_t(bytes.size()));
        return true;
    }
    }
    return false;
}

// `number` as PostgreSQL keeps it in a numeric column of `scale` decimal
// places when it is sent as its shortest text (as the data layer sends it):
// that text rounded half away from zero, then read back as the nearest
// double, as a read takes it.
double roundedToScale(double number, int scale)
{
    if (!std::isfinite(number))
        return number;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::scientific);
    const std::string_view shown(text, size_t(written.ptr - text));
    // [-]d[.ddd]e±x: the digits and the power of ten of the last one
    const size_t e = shown.find('e');
    std::string digits;
    for (char c : shown.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    std::from_chars(shown.data() + e + 1 + (shown[e + 1] == '+' ? 1 : 0), shown.data() + shown.size(), exponent);
    const int last = exponent - int(digits.size()) + 1;
    const int drop = -scale - last; // digits beyond the scale
    if (drop <= 0)
        return number; // kept whole
    std::string kept;
    if (drop <= int(digits.size())) {
        kept = digits.substr(0, digits.size() - size_t(drop));
        if (digits[digits.size() - size_t(drop)] >= '5') {
            // carried into the digits kept
            int i = int(kept.size()) - 1;
            for (; i >= 0 && kept[size_t(i)] == '9'; --i)
                kept[size_t(i)] = '0';
            if (i >= 0)
                ++kept[size_t(i)];
            else
                kept.insert(kept.begin(), '1');
        }
    }
    if (kept.empty() || kept.find_first_not_of('0') == std::string::npos)
        return 0; // the server keeps no negative zero
    const std::string value = (number < 0 ? "-" : "") + kept + 'e' + std::to_string(-scale);
    double out = 0;
    std::from_chars(value.data(), value.data() + value.size(), out);
    return out;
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
        d->versionsRead.reset();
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
    d->keptVersions.reset();
    d->store.swap(fresh->store);
    d->rows = std::move(fresh->rows);
    d->calcAll();
    d->pageRead(d->rows.size(), limit);
    d->rebuildView(-1);
    d->notify(DatasetChange::RowsChanged);
    d->scrolled();
    return true;
}

bool RowsCheck::matches(const QVariant &storedCount, const QVariant &storedDigest) const
{
    return storedCount.toLongLong() == count && (count == 0 || storedDigest.toString() == digest.toString());
}

// The check whether the rows `sql` selects are, as stored now, `held` (each
// row's values, data fields first), the fields named in `leftOut` left out:
// their digest is made where the rows are and set against the same digest
// of `held`. `hold`: PostgreSQL locks the rows read till the transaction
// ends. `exact`: the values as their columns keep them, where the read told
// how (a null and '' then differ; tell them apart value by value). nullopt
// for a value not in its field's form.
std::optional<RowsCheck> Dataset::Private::digestCheck(const std::vector<const Values *> &held, const QString &sql,
                                                       const QVariantList &params, bool hold,
                                                       const QStringList &leftOut, bool exact) const
{
    std::vector<const Field *> checked;
    for (const auto &f : fields)
        if (f->m_kind == FieldKind::Data && !leftOut.contains(f->m_name, Qt::CaseInsensitive))
            checked.push_back(f.get());
    const bool server = conn->engine() == Engine::PostgreSQL;
    std::vector<DigestForm> forms;
    bool asTheyAre = leftOut.isEmpty();
    if (server)
        for (const Field *f : checked) {
            forms.push_back(digestForm(f->m_type, f->m_serverType, exact));
            asTheyAre = asTheyAre && !forms.back().cast;
        }
    // On the server no held row needs no digest, one no order.
    const int shape = !server ? 3 : int(std::min<size_t>(held.size(), 2));
    const QString key =
        QString::number(shape) + (hold ? u'h' : u'-') + (exact ? u'e' : u'-') + leftOut.join(u',') + u'\x1f' + sql;
    if (checkStatements.size() >= 64 && !checkStatements.contains(key))
        checkStatements.clear();
    QString &statement = checkStatements[key];
    if (statement.isEmpty()) {
        QStringList columns;
        for (size_t i = 0; i < checked.size(); ++i)
            columns << (server ? serverValue(quoteName(checked[i]->m_name), forms[i]) : quoteName(checked[i]->m_name));
        const QString selected = heldStatement(sql, hold, conn->engine());
        if (!server)
            statement = QStringLiteral("select count(*), coalesce(quelt_rows_digest(%1), 0) from (%2) held")
                            .arg(columns.join(QStringLiteral(", ")), selected);
        else if (shape == 0)
            statement = QStringLiteral("select count(*), null from (%1) held").arg(selected);
        else
            statement = QStringLiteral("select count(*), md5(string_agg(bytes, ''::bytea%1)) from "
                                       "(select record_send(%2) as bytes from (%3) held) digested")
                            .arg(shape == 1 ? QString() : QStringLiteral(" order by bytes"),
                                 asTheyAre ? QStringLiteral("held")
                                           : QStringLiteral("row(%1)").arg(columns.join(QStringLiteral(", "))),
                                 selected);
    }
    RowsCheck check;
    check.sql = statement;
    check.params = params;
    check.count = qint64(held.size());
    if (!server) {
        detail::RowsDigest digest;
        for (const Values *row : held) {
            for (const Field *f : checked)
                if (!digest.add((*row)[size_t(f->m_index)]))
                    return std::nullopt;
            digest.endRow();
        }
        check.digest = digest.value();
        return check;
    }
    std::vector<std::string> rows;
    rows.reserve(held.size());
    for (const Values *row : held) {
        std::string bytes;
        bytes.reserve(checked.size() * 16);
        appendWord(bytes, quint32(checked.size()));
        for (size_t i = 0; i < checked.size(); ++i)
            if (!appendServerBytes(bytes, (*row)[size_t(checked[i]->m_index)], checked[i]->m_type, forms[i]))
                return std::nullopt;
        rows.push_back(std::move(bytes));
    }
    // bytea sorts as its bytes, unsigned, a shorter one first where the
    // longer begins with it: as std::string compares
    std::sort(rows.begin(), rows.end());
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (const std::string &row : rows)
        md5.addData(QByteArrayView(row.data(), qsizetype(row.size())));
    check.digest = QString::fromLatin1(md5.result().toHex());
    return check;
}

std::optional<bool> Dataset::Private::storedDigestMatches(const std::vector<const Values *> &held, const QString &sql,
                                                          const QVariantList &params, bool hold,
                                                          const QStringList &leftOut, bool exact) const
{
    const std::optional<RowsCheck> check = digestCheck(held, sql, params, hold, leftOut, exact);
    if (!check)
        return std::nullopt;
    bool ok = false;
    const std::vector<QVariantList> stored = conn->rows(check->sql, check->params, &ok);
    if (!ok || stored.size() != 1)
        return std::nullopt;
    return check->matches(stored.front().value(0), stored.front().value(1));
}

std::optional<bool> Dataset::holdsStoredRows(const QString &sql, const QVariantList &params) const
{
    if (!d->active || !d->conn || !d->conn->isOpen() || d->editing() || hasPendingChanges())
        return std::nullopt;
    std::vector<const Values *> held;
    held.reserve(d->rows.size());
    for (const RowPtr &row : d->rows)
        held.push_back(&row->values);
    return d->storedDigestMatches(held, sql, params, false, {}, false);
}

// The rows as read: a changed row's values before its change, a removed
// one still; rows added were never read. `currentOnly`: the current record
// alone.
std::vector<const Values *> Dataset::Private::rowsAsRead(bool currentOnly) const
{
    std::vector<const Values *> read;
    read.reserve(rows.size());
    const Row *current = editRow ? editRow : cur >= 0 && cur < int(view.size()) ? view[cur] : nullptr;
    for (const RowPtr &row : rows)
        if (row->status != RowStatus::Inserted && (!currentOnly || row.get() == current))
            read.push_back(row->original ? row->original.get() : &row->values);
    return read;
}

std::optional<RowsCheck> Dataset::rowsAsReadCheck(const QString &sql, const QVariantList &params, bool hold,
                                                  bool currentOnly, const QStringList &leftOut) const
{
    if (!d->active || !d->conn || !d->conn->isOpen() || (d->morePages && !currentOnly))
        return std::nullopt;
    return d->digestCheck(d->rowsAsRead(currentOnly), sql, params, hold, leftOut, true);
}

std::optional<bool> Dataset::storesRowsAsRead(const QString &sql, const QVariantList &params, bool hold,
                                              bool currentOnly, const QStringList &leftOut) const
{
    if (!d->active || !d->conn || !d->conn->isOpen() || (d->morePages && !currentOnly))
        return std::nullopt;
    const std::vector<const Values *> read = d->rowsAsRead(currentOnly);
    if (const std::optional<bool> same = d->storedDigestMatches(read, sql, params, hold, leftOut, true); same && *same)
        return true;
    // Told apart value by value: a value the database keeps in another form
    // than the one read (a number kept as text) is no change.
    std::vector<qsizetype> checked;
    for (const auto &f : d->fields)
        if (f->m_kind == FieldKind::Data && !leftOut.contains(f->m_name, Qt::CaseInsensitive))
            checked.push_back(f->m_index);
    bool ok = false;
    std::vector<QVariantList> stored = d->conn->rows(heldStatement(sql, hold, d->conn->engine()), params, &ok);
    if (!ok)
        return std::nullopt;
    if (stored.size() != read.size())
        return false;
    std::vector<QVariantList> held;
    held.reserve(read.size());
    for (const Values *row : read)
        held.emplace_back(row->begin(), row->begin() + qsizetype(dataFieldCount(d->fields)));
    // In one order on both sides: a statement without an order may give
    // the rows in another.
    const auto before = [&checked](const QVariantList &a, const QVariantList &b) {
        for (const qsizetype i : checked)
            if (const int c = compareValues(a.value(i), b.value(i), false); c != 0)
                return c < 0;
        return false;
    };
    std::sort(stored.begin(), stored.end(), before);
    std::sort(held.begin(), held.end(), before);
    for (size_t r = 0; r < held.size(); ++r)
        for (const qsizetype i : checked)
            if (!sameStored(held[r].value(i), stored[r].value(i)))
                return false;
    return true;
}

std::optional<RowsCheck> Dataset::storedVersionsRead(const QString &sql, const QVariantList &params, bool hold) const
{
    if (!d->conn || d->conn->engine() != Engine::PostgreSQL)
        return std::nullopt;
    if (!d->versionsStatement || d->versionsStatement->sql != sql) {
        // One table's rows, by a condition alone: the versions are its rows'.
        static const QRegularExpression plain(QStringLiteral(R"(^select \* from ([a-z_][a-z0-9_]*) (where .*)$)"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression more(QStringLiteral(R"(\b(join|select|order|group|limit|union|offset)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        Private::VersionsStatement made{sql, {}, {}};
        const QRegularExpressionMatch statement = plain.match(sql.trimmed());
        if (statement.hasMatch() && !more.match(statement.captured(2)).hasMatch()) {
            const QString read = QStringLiteral("select count(*), string_agg(xmin::text, ',' order by xmin::text "
                                                "collate \"C\") from (select xmin from %1 %2) versions");
            made.free = read.arg(statement.captured(1), statement.captured(2));
            made.held = read.arg(statement.captured(1), heldStatement(statement.captured(2), true, Engine::PostgreSQL));
        }
        d->versionsStatement = std::move(made);
    }
    const QString &statement = hold ? d->versionsStatement->held : d->versionsStatement->free;
    if (statement.isEmpty())
        return std::nullopt;
    RowsCheck read;
    read.sql = statement;
    read.params = params;
    return read;
}

void Dataset::keepStoredVersions(const QString &sql, const QVariantList &params, const QVariant &count,
                                 const QVariant &versions) const
{
    d->keptVersions.reset();
    if (!d->active || d->editing() || hasPendingChanges() || d->morePages
        || count.toLongLong() != qint64(d->rows.size()))
        return;
    d->keptVersions = Private::KeptVersions{sql, params, count.toLongLong(), versions.toString()};
}

void Dataset::setReadsVersions(bool read)
{
    d->readsVersions = read;
}

bool Dataset::keepVersionsRead(const QString &sql, const QVariantList &params) const
{
    if (!d->versionsRead) {
        d->keptVersions.reset();
        return false;
    }
    keepStoredVersions(sql, params, d->versionsRead->first, d->versionsRead->second);
    return d->keptVersions.has_value();
}

bool Dataset::keepsVersions() const
{
    return d->keptVersions.has_value();
}

std::optional<std::pair<qint64, QString>> Dataset::keptVersions(const QString &sql, const QVariantList &params) const
{
    const auto &kept = d->keptVersions;
    if (!kept || kept->sql != sql || kept->params != params)
        return std::nullopt;
    return std::make_pair(kept->count, kept->versions);
}

std::optional<RowsCheck> Dataset::versionsAsReadCheck(const QString &sql, const QVariantList &params, bool hold,
                                                      bool currentOnly) const
{
    const auto &kept = d->keptVersions;
    if (!kept || kept->sql != sql || kept->params != params || (currentOnly && kept->count != 1))
        return std::nullopt;
    std::optional<RowsCheck> check = storedVersionsRead(sql, params, hold);
    if (check) {
        check->count = kept->count;
        check->digest = kept->versions;
    }
    return check;
}

bool Dataset::takeStoredForm()
{
    if (!d->active || d->editing() || hasPendingChanges())
        return false;
    const size_t data = dataFieldCount(d->fields);
    std::vector<const Field *> rounded;
    for (size_t i = 0; i < data; ++i) {
        const Field *f = d->fields[i].get();
        if (f->m_stored == StoredForm::Unforeseen)
            return false;
        if (f->m_stored == StoredForm::Rounded && f->m_type == FieldType::Float)
            rounded.push_back(f);
    }
    bool changed = false;
    for (const RowPtr &row : d->rows)
        for (const Field *f : rounded) {
            QVariant &value = row->values[size_t(f->m_index)];
            if (value.typeId() != QMetaType::Double)
                continue;
            const double held = *static_cast<const double *>(value.constData());
            const double stored = roundedToScale(held, f->m_scale);
            if (std::bit_cast<quint64>(held) != std::bit_cast<quint64>(stored)) {
                value = stored;
                changed = true;
            }
        }
    if (changed) {
        d->calcAll();
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
    return true;
}

} // namespace qdb
