/*
 * Reaches SQLite beneath Qt's QSQLITE driver: it fetches the raw handle, binds QVariants to
 * statements, and registers an aggregate SQL function, quelt_rows_digest. Each call of that
 * function folds one row's values into a RowsDigest and adds the row's finished hash to a sum, so
 * the order of rows does not change the result. A kind tag goes before each value. Texts are mixed
 * as code points and whole reals as integers, so the same rows give the same digest whether they
 * are read from SQLite values or from QVariants.
 */
#include "platform/db/sqlitelibrary.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include "platform/db/connection.h"

namespace qdb::detail {

sqlite3 *sqliteHandle(Connection &connection)
{
    // Null for a driver whose handle is not a sqlite3* (another engine).
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool bindSqliteValue(sqlite3_stmt *statement, int index, const QVariant &v)
{
    const int type = v.typeId();
    // An invalid or null variant, a null QString and a null QByteArray all bind SQL NULL; an
    // empty, non-null one binds an empty value.
    if (!v.isValid() || v.isNull()
        || (type == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())
        || (type == QMetaType::QByteArray && static_cast<const QByteArray *>(v.constData())->isNull()))
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (type) {
    case QMetaType::QString: {
        // the file's own encoding: no conversion inside the library
        const QByteArray text = static_cast<const QString *>(v.constData())->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is
        // destroyed when this case returns.
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    // UInt goes through toLongLong, so values above INT_MAX keep their sign; Bool binds 0 or 1.
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        // Types not listed (LongLong aside, such as Float or QDate) are refused rather than
        // converted.
        return false;
    }
}

// ---------------------------------------------------------------- rows digest

namespace {

// A tag mixed before each value keeps kinds apart: text "12" and integer 12 digest differently.
enum DigestKind : quint64 { NoValue = 1, Whole, Real, Text, Bytes, EndOfText };

// A final mix of a row, so that the sum of the rows keeps their differences.
quint64 finish(quint64 h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// The characters of UTF-8 text, as a QString's would be taken; a byte that
// starts no character is taken as itself with a mark (no QString holds it).
template <class Take>
void eachCharacter(const unsigned char *text, int size, Take take)
{
    // A lead of 110xxxxx gives 2 bytes, 1110xxxx 3, 11110xxx 4; a continuation byte or other lead
    // gives 0.
    int i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            take(lead);
            ++i;
            continue;
        }
        const int length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > size) {
            // Bit 40 lies above every code point (at most 0x10FFFF), so a marked byte cannot
            // collide with a real character; a sequence cut off at the end is marked the same way.
            take(quint64(lead) | (quint64(1) << 40));
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits. Example "é" = C3 A9: C3 & 0x1F = 3, then (3 <<
        // 6) | 0x29 = 0xE9.
        quint64 code = lead & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (text[i + k] & 0x3f);
        take(code);
        i += length;
    }
}

void digestStep(sqlite3_context *context, int count, sqlite3_value **values)
{
    // The aggregate's context holds a pointer to the digest.
    auto *digest = static_cast<RowsDigest **>(
        sqlite3_aggregate_context(context, sizeof(RowsDigest *))); // NOLINT(bugprone-sizeof-expression)
    if (!digest)
        return;
    // SQLite zeroes the context when it first allocates it, so a null pointer marks the first row.
    if (!*digest)
        *digest = new RowsDigest;
    for (int i = 0; i < count; ++i)
        (*digest)->add(values[i]);
    (*digest)->endRow();
}

void digestFinal(sqlite3_context *context)
{
    auto *digest = static_cast<RowsDigest **>(sqlite3_aggregate_context(context, 0));
    // No row ever reached the step: the aggregate returns SQL NULL.
    if (!digest || !*digest) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, (*digest)->value());
    delete *digest;
    *digest = nullptr;
}

} // namespace

void RowsDigest::addWhole(qint64 number)
{
    mix(Whole);
    mix(quint64(number));
}

void RowsDigest::addNumber(double number)
{
    // A whole number as SQLite may keep a real: as an integer.
    if (number == std::trunc(number) && std::fabs(number) < 9.2e18) {
        addWhole(qint64(number));
        return;
    }
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    mix(Real);
    mix(bits);
}

void RowsDigest::add(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        addWhole(sqlite3_value_int64(value));
        return;
    case SQLITE_FLOAT:
        addNumber(sqlite3_value_double(value));
        return;
    case SQLITE_TEXT: {
        const unsigned char *text = sqlite3_value_text(value);
        // The byte count is read after sqlite3_value_text, so it is the UTF-8 length.
        const int size = sqlite3_value_bytes(value);
        // An empty text mixes as NoValue, the same as NULL; the QVariant side does the same for an
        // empty QString.
        if (size == 0) {
            mix(NoValue);
            return;
        }
        mix(Text);
        eachCharacter(text, size, [this](quint64 code) { mix(code); });
        mix(EndOfText);
        return;
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const unsigned char *>(sqlite3_value_blob(value));
        const int size = sqlite3_value_bytes(value);
        mix(Bytes);
        // The size goes first, so the bytes of adjacent values cannot run together.
        mix(quint64(size));
        for (int i = 0; i < size; ++i)
            mix(bytes[i]);
        return;
    }
    default:
        mix(NoValue);
    }
}

bool RowsDigest::add(const QVariant &value)
{
    const void *data = value.constData();
    switch (value.typeId()) {
    // An invalid QVariant mixes as NoValue, matching SQL NULL.
    case QMetaType::UnknownType:
        mix(NoValue);
        return true;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(data);
        if (text.isEmpty()) {
            mix(NoValue);
            return true;
        }
        mix(Text);
        const auto *unit = reinterpret_cast<const char16_t *>(text.utf16());
        const char16_t *const end = unit + text.size();
        for (; unit != end; ++unit) {
            // A surrogate pair becomes one code point, as eachCharacter() gives for a 4-byte
            // sequence; a lone surrogate mixes as its unit.
            if (QChar::isHighSurrogate(*unit) && unit + 1 != end && QChar::isLowSurrogate(unit[1])) {
                mix(QChar::surrogateToUcs4(unit[0], unit[1]));
                ++unit;
            } else {
                mix(*unit);
            }
        }
        mix(EndOfText);
        return true;
    }
    case QMetaType::Double:
        addNumber(*static_cast<const double *>(data));
        return true;
    case QMetaType::LongLong:
        addWhole(*static_cast<const qint64 *>(data));
        return true;
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        // Bool mixes as 0 or 1, as bindSqliteValue() stores it.
        if (value.isNull())
            mix(NoValue);
        else if (value.typeId() == QMetaType::Float)
            addNumber(value.toDouble());
        else
            addWhole(value.toLongLong());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(data);
        mix(Bytes);
        mix(quint64(bytes.size()));
        for (const char byte : bytes)
            mix(static_cast<unsigned char>(byte));
        return true;
    }
    default:
        // False for a type with no digest form; nothing is mixed.
        return false;
    }
}

void RowsDigest::endRow()
{
    // The sum wraps modulo 2^64, and addition does not depend on order.
    m_sum += finish(m_row);
    // The next row starts from this fixed value.
    m_row = 0xcbf29ce484222325ULL;
    ++m_rows;
}

bool registerRowsDigest(sqlite3 *db)
{
    // -1 lets the function take any number of arguments; a step and a final function make it an
    // aggregate, used as quelt_rows_digest(a, b) over a query's rows.
    return db
           && sqlite3_create_function_v2(db, "quelt_rows_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         nullptr, digestStep, digestFinal, nullptr)
                  == SQLITE_OK;
}

} // namespace qdb::detail
