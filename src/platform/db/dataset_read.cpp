#include "platform/db/dataset_p.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/db/dialect.h"
#include "platform/db/log.h"
#include "platform/db/postgreslibrary.h"
#include "platform/db/serverstatements.h"
#include "platform/db/sqlitelibrary.h"

namespace qdb {

// ---------------------------------------------------------------- column types

int typeFromDeclared(const QString &declared)
{
    const QString t = declared.toLower();
    if (t.isEmpty())
        return -1;
    if (t.contains(QLatin1String("int")))
        return int(FieldType::Integer);
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("clob")) || t.contains(QLatin1String("text"))
        || t.contains(QLatin1String("date")) || t.contains(QLatin1String("time")))
        return int(FieldType::String);
    if (t.contains(QLatin1String("blob")) || t.contains(QLatin1String("bytea")) || t.contains(QLatin1String("binary")))
        return int(FieldType::Blob);
    if (t.contains(QLatin1String("bool")) || t == QLatin1String("bit"))
        return int(FieldType::Boolean);
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) || t.contains(QLatin1String("doub"))
        || t.contains(QLatin1String("dec")) || t.contains(QLatin1String("num")) || t.contains(QLatin1String("money")))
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

// ---------------------------------------------------------------- row sources

namespace {

// A value of this meta type is in the form a field of this type keeps.
bool fitsType(FieldType type, int t)
{
    return (type == FieldType::String && t == QMetaType::QString)
           || (type == FieldType::Float && t == QMetaType::Double)
           || (type == FieldType::Integer && t == QMetaType::LongLong)
           || (type == FieldType::Blob && t == QMetaType::QByteArray)
           || (type == FieldType::Boolean && t == QMetaType::Bool);
}

} // namespace

// The result of a dataset's query, column by column and row by row.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString tableName(int column) const = 0; // "" when not a table column
    virtual int metaTypeId(int column) const = 0;    // as the driver reports the column
    virtual bool next() = 0;                         // false at the end or on failure
    /// Appends the current row's values, each in the form its column's
    /// field keeps where that is known (see expect()).
    virtual void readRow(Values &values) = 0;
    virtual bool failed() const = 0;
    /// How the database keeps a value written to the column (see
    /// StoredForm), with the scale of a Rounded one: as held on SQLite.
    virtual StoredForm storedForm(int column, int *scale) const
    {
        Q_UNUSED(column);
        Q_UNUSED(scale);
        return StoredForm::AsHeld;
    }
    /// PostgreSQL's type of the column (its oid); 0 on SQLite.
    virtual quint32 serverType(int column) const
    {
        Q_UNUSED(column);
        return 0;
    }
    /// The type the column's field keeps, known before the rows are read.
    void expect(int column, FieldType type)
    {
        m_expected.resize(size_t(columnCount()), -1);
        m_expected[size_t(column)] = int(type);
    }

protected:
    // The field type of each column, -1 where the values themselves decide.
    std::vector<int> m_expected;

    /// A read value turned into its column's form (SQLite gives 5 for 5.0
    /// in a decimal column, PostgreSQL a QDate for a date).
    void fit(int column, QVariant &v) const
    {
        const int expected = m_expected.empty() ? -1 : m_expected[size_t(column)];
        if (expected < 0 || v.isNull())
            return;
        const FieldType type = FieldType(expected);
        if (fitsType(type, v.typeId()))
            return;
        QVariant out;
        if (convertTo(type, v, &out))
            v = std::move(out);
    }
};

namespace {

// Through the Qt driver: every engine, read forward. The columns' tables
// come from `tables` where given (a forward read of PostgreSQL's leaves them
// out of its record).
class QueryRowSource : public RowSource {
public:
    /// `server`: the driver's PostgreSQL result, which describes the columns.
    QueryRowSource(QSqlQuery &query, QStringList tables, const PGresult *server = nullptr,
                   const detail::PostgresLibrary *pq = nullptr)
        : m_query(query), m_record(query.record()), m_tables(std::move(tables)), m_server(server), m_pq(pq)
    {}
    int columnCount() const override { return m_record.count(); }
    QString columnName(int column) const override { return m_record.field(column).name(); }
    QString tableName(int column) const override
    {
        return column < m_tables.size() ? m_tables.at(column) : m_record.field(column).tableName();
    }
    int metaTypeId(int column) const override { return m_record.field(column).metaType().id(); }
    bool next() override { return m_query.next(); }
    void readRow(Values &values) override
    {
        const int n = columnCount();
        for (int i = 0; i < n; ++i) {
            QVariant v = m_query.value(i);
            // a null of any type is kept as the untyped null
            if (v.isNull()) {
                values.emplace_back();
                continue;
            }
            fit(i, v);
            values.push_back(std::move(v));
        }
    }
    // A read cut off (the server's session lost mid-way) ends as the end of
    // the rows does, with the driver's error set.
    bool failed() const override { return m_query.lastError().isValid(); }
    StoredForm storedForm(int column, int *scale) const override
    {
        if (m_query.driver() && m_query.driver()->dbmsType() != QSqlDriver::PostgreSQL)
            return StoredForm::AsHeld;
        if (!m_server || !m_pq)
            return StoredForm::Unforeseen;
        return detail::storedForm(m_pq->ftype(m_server, column), m_pq->fmod(m_server, column), scale);
    }
    quint32 serverType(int column) const override { return m_server && m_pq ? m_pq->ftype(m_server, column) : 0; }

private:
    QSqlQuery &m_query;
    QSqlRecord m_record;
    QStringList m_tables;
    const PGresult *m_server;
    const detail::PostgresLibrary *m_pq;
};

// Each column's last text: one equal to the one above it in the same column
// shares that one's storage, decoded into the store's text block when there
// is one.
class ColumnTexts {
public:
    void resize(int columns)
    {
        m_last.resize(size_t(columns));
        m_lastRaw.resize(size_t(columns));
    }

    const QString &text(int column, const char *utf8, size_t size, RowStore *store)
    {
        std::string &raw = m_lastRaw[size_t(column)];
        QString &last = m_last[size_t(column)];
        // An empty text is '' (not a null QString), as the Qt drivers read it.
        if (last.isNull() || raw.size() != size || std::memcmp(raw.data(), utf8, size) != 0) {
            raw.assign(utf8, size);
            if (store)
                last = store->text(utf8, qsizetype(size));
            else
                last = size ? QString::fromUtf8(utf8, qsizetype(size)) : QString(QLatin1String(""));
        }
        return last;
    }

private:
    std::vector<QString> m_last;
    std::vector<std::string> m_lastRaw;
};

// The double nearest the number PostgreSQL wrote as `text` (NaN and
// Infinity included), as the Qt driver reads it; false when it is none.
// Up to 15 digits with at most 22 after the point (every amount) take one
// exact division, each operand being exact in a double; others go to
// std::from_chars.
bool readDouble(const char *text, const char *end, double *number)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *at = text;
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    quint64 digits = 0;
    int count = 0, scale = -1;
    for (; at != end; ++at) {
        const unsigned digit = unsigned(*at - '0');
        if (digit < 10) {
            digits = digits * 10 + digit;
            ++count;
            if (scale >= 0)
                ++scale;
        } else if (*at == '.' && scale < 0) {
            scale = 0;
        } else {
            break;
        }
    }
    if (at == end && count > 0 && count <= 15 && scale <= 22) {
        const double whole = double(digits);
        const double value = scale > 0 ? whole / kPowersOfTen[scale] : whole;
        *number = negative ? -value : value;
        return true;
    }
    return std::from_chars(text, end, *number).ec == std::errc();
}

// PostgreSQL's rows read through libpq on the connection's session, one
// result a row as the server sends them: texts decoded straight into the
// store, numbers, whole numbers and booleans read from their text, so that
// reading a row allocates nothing. Every value is the one the Qt driver
// reads (dates, times and bytes made by the same calls), in its column's form.
// With `versions`, the statement's last column is each row's version: no
// field's, it goes there as its text.
class ServerRowSource : public RowSource {
public:
    ServerRowSource(detail::ServerStatements &server, const detail::PostgresLibrary &pq,
                    std::vector<std::string> *versions = nullptr)
        : m_server(server), m_pq(pq), m_versions(versions)
    {
        const PGresult *columns = server.readResult();
        const int n = m_pq.nfields(columns) - (versions ? 1 : 0);
        for (int i = 0; i < n; ++i) {
            m_names << QString::fromUtf8(m_pq.fname(columns, i));
            m_kinds.push_back(kindOf(m_pq.ftype(columns, i)));
            m_tables.push_back(m_pq.ftable(columns, i));
            int scale = 0;
            m_types.push_back(m_pq.ftype(columns, i));
            m_forms.push_back({detail::storedForm(m_types.back(), m_pq.fmod(columns, i), &scale), scale});
        }
        m_texts.resize(n);
    }

    int columnCount() const override { return int(m_kinds.size()); }
    QString columnName(int column) const override { return m_names.at(column); }
    QString tableName(int) const override { return {}; } // named from tables() once read
    int metaTypeId(int column) const override
    {
        static constexpr int kMetaTypes[] = {QMetaType::QString, QMetaType::LongLong,   QMetaType::Double,
                                             QMetaType::Bool,    QMetaType::QByteArray, QMetaType::QDate,
                                             QMetaType::QTime,   QMetaType::QDateTime};
        return kMetaTypes[int(m_kinds[size_t(column)])];
    }
    bool next() override { return m_server.nextRow(); }
    bool failed() const override { return m_server.readFailed(); }
    /// The table (its oid, 0 for none) each column comes from.
    const std::vector<quint32> &tables() const { return m_tables; }
    StoredForm storedForm(int column, int *scale) const override
    {
        *scale = m_forms[size_t(column)].second;
        return m_forms[size_t(column)].first;
    }
    quint32 serverType(int column) const override { return m_types[size_t(column)]; }

    void readRow(Values &values) override
    {
        const PGresult *row = m_server.readResult();
        const int n = columnCount();
        m_expected.resize(size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            // only an empty value may be NULL
            const int length = m_pq.getlength(row, 0, i);
            if (length == 0 && m_pq.getisnull(row, 0, i)) {
                values.emplace_back();
                continue;
            }
            const char *text = m_pq.getvalue(row, 0, i);
            const char *end = text + length;
            FieldType made = FieldType::String;
            switch (m_kinds[size_t(i)]) {
            case Kind::Text:
                values.emplace_back(m_texts.text(i, text, size_t(length), values.get_allocator().store()));
                break;
            case Kind::Integer: {
                qint64 number = 0;
                if (std::from_chars(text, end, number).ec != std::errc()) {
                    values.emplace_back();
                    continue;
                }
                values.emplace_back(number);
                made = FieldType::Integer;
                break;
            }
            case Kind::Number: {
                double number = 0;
                if (!readDouble(text, end, &number)) {
                    values.emplace_back();
                    continue;
                }
                values.emplace_back(number);
                made = FieldType::Float;
                break;
            }
            case Kind::Boolean:
                values.emplace_back(*text == 't');
                made = FieldType::Boolean;
                break;
            default:
                appendOther(i, otherValue(m_kinds[size_t(i)], text), values);
                continue;
            }
            const int expected = m_expected[size_t(i)];
            if (expected >= 0 && expected != int(made))
                fit(i, values.back());
        }
        if (m_versions)
            m_versions->emplace_back(m_pq.getvalue(row, 0, n), size_t(m_pq.getlength(row, 0, n)));
    }

private:
    // How a column's values are read, by PostgreSQL's type of it as the Qt
    // driver tells them apart (in the order of metaTypeId()).
    enum class Kind { Text, Integer, Number, Boolean, Bytes, Date, Time, DateTime };

    static Kind kindOf(Oid type)
    {
        // the types' numbers are fixed in PostgreSQL's catalogue
        switch (type) {
        case 16: // bool
            return Kind::Boolean;
        case 20: // int8
        case 21: // int2
        case 23: // int4
        case 24: // regproc
        case 26: // oid
        case 28: // xid
        case 29: // cid
            return Kind::Integer;
        case 700:  // float4
        case 701:  // float8
        case 1700: // numeric
            return Kind::Number;
        case 17: // bytea
            return Kind::Bytes;
        case 702:  // abstime
        case 703:  // reltime
        case 1082: // date
            return Kind::Date;
        case 1083: // time
        case 1266: // timetz
            return Kind::Time;
        case 1114: // timestamp
        case 1184: // timestamptz
            return Kind::DateTime;
        default:
            return Kind::Text;
        }
    }

    // A value of a kind the driver reads through Qt's own types.
    QVariant otherValue(Kind kind, const char *text) const
    {
        switch (kind) {
        case Kind::Bytes: {
            size_t size = 0;
            unsigned char *bytes = m_pq.unescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
            QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
            m_pq.freemem(bytes);
            return out;
        }
        case Kind::Date:
            return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
        case Kind::Time:
            return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        default:
            return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toLocalTime();
        }
    }

    void appendOther(int column, QVariant v, Values &values) const
    {
        if (v.isNull()) {
            values.emplace_back();
            return;
        }
        fit(column, v);
        values.push_back(std::move(v));
    }

    detail::ServerStatements &m_server;
    const detail::PostgresLibrary &m_pq;
    std::vector<std::string> *m_versions;
    QStringList m_names;
    std::vector<Kind> m_kinds;
    std::vector<quint32> m_tables;
    std::vector<std::pair<StoredForm, int>> m_forms;
    std::vector<quint32> m_types;
    ColumnTexts m_texts;
};

// Straight from SQLite on the connection's own handle, giving the values
// the Qt driver gives (64-bit integers, doubles, texts, byte arrays) without
// its per-row copies. Anything it does not handle (a value type it
// cannot bind, a failed statement) is left to the Qt driver, which reports
// failures the usual way.
class SqliteRowSource : public RowSource {
public:
    ~SqliteRowSource() override
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
    }

    bool prepare(Connection &connection, const QString &sql, const QVariantList &values)
    {
        sqlite3 *db = detail::sqliteHandle(connection);
        if (!db)
            return false;
        const QByteArray text = adaptSql(Engine::SQLite, sql).toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK || !m_stmt
            || sqlite3_stmt_readonly(m_stmt) == 0 || sqlite3_bind_parameter_count(m_stmt) != values.size())
            return false;
        for (int i = 0; i < values.size(); ++i) {
            if (!bind(i + 1, values.at(i)))
                return false;
        }
        const int n = sqlite3_column_count(m_stmt);
        m_names.reserve(n);
        m_tables.reserve(n);
        for (int i = 0; i < n; ++i) {
            // as the Qt driver names them: no quotes, no table prefix
            QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i)).remove(QLatin1Char('"'));
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0)
                name = name.mid(dot + 1);
            m_names << name;
            m_tables << QString::fromUtf8(sqlite3_column_table_name(m_stmt, i)).remove(QLatin1Char('"'));
        }
        m_texts.resize(n);
        return true;
    }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int column) const override { return m_names.at(column); }
    QString tableName(int column) const override { return m_tables.at(column); }
    int metaTypeId(int) const override { return QMetaType::UnknownType; }

    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_failed = rc != SQLITE_DONE;
        return false;
    }

    void readRow(Values &values) override
    {
        const int n = columnCount();
        m_expected.resize(size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            // Each value is made in place in the form its field keeps; only
            // one of another type goes through fit().
            const int expected = m_expected[size_t(i)];
            int made = -1;
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                // a whole number in a decimal column: the double it reads as
                if (expected == int(FieldType::Float)) {
                    values.emplace_back(double(sqlite3_column_int64(m_stmt, i)));
                    continue;
                }
                values.emplace_back(qint64(sqlite3_column_int64(m_stmt, i)));
                made = int(FieldType::Integer);
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(m_stmt, i));
                made = int(FieldType::Float);
                break;
            case SQLITE_NULL:
                values.emplace_back();
                continue;
            case SQLITE_BLOB: {
                const int size = sqlite3_column_bytes(m_stmt, i);
                values.emplace_back(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), size));
                made = int(FieldType::Blob);
                break;
            }
            default:
                values.emplace_back(text(i, values.get_allocator().store()));
                made = int(FieldType::String);
            }
            if (expected >= 0 && made != expected)
                fit(i, values.back());
        }
    }

    bool failed() const override { return m_failed; }

private:
    // The column's text (sqlite3_column_text before sqlite3_column_bytes:
    // the size is then that of the UTF-8 form).
    const QString &text(int column, RowStore *store)
    {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return m_texts.text(column, text, size_t(sqlite3_column_bytes(m_stmt, column)), store);
    }

    bool bind(int index, const QVariant &v) { return detail::bindSqliteValue(m_stmt, index, v); }

    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_names;
    QStringList m_tables;
    ColumnTexts m_texts;
    bool m_failed = false;
};

} // namespace

// ---------------------------------------------------------------- reading

bool Dataset::open()
{
    if (d->active)
        close();
    if (!d->conn || !d->conn->isOpen()) {
        d->lastError = QStringLiteral("資料庫尚未連線");
        return false;
    }
    d->morePages = false;
    const int limit = d->pageKeys.isEmpty() ? 0 : d->pageSize;
    if (!d->runQuery(d->pageSql(false, limit), d->params, &Private::readRows))
        return false;
    d->pageRead(d->rows.size(), limit);
    return d->opened();
}

namespace {

// `sql` reading also each row's version (`xmin`) as its last column, for a
// plain statement of one table ("select [top N] * from <table> where ...",
// in any order); empty for any other.
QString versionedStatement(const QString &sql)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^select (top \d+ )?\* from ([a-z_][a-z0-9_]*) (where .*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression more(QStringLiteral(R"(\b(join|select|from|group|union)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch statement = plain.match(sql.trimmed());
    if (!statement.hasMatch() || more.match(statement.captured(3)).hasMatch())
        return QString();
    return QStringLiteral("select %1*, xmin from %2 %3")
        .arg(statement.captured(1), statement.captured(2), statement.captured(3));
}

// The versions of rows as storedVersionsRead() gives them: sorted by their
// text, bytewise, joined by commas.
QString joinedVersions(std::vector<std::string> &versions)
{
    std::sort(versions.begin(), versions.end());
    std::string joined;
    for (const std::string &version : versions) {
        if (!joined.empty())
            joined += ',';
        joined += version;
    }
    return QString::fromLatin1(joined.data(), qsizetype(joined.size()));
}

} // namespace

bool Dataset::Private::runQuery(const QString &text, const QVariantList &values, bool (Private::*read)(RowSource &))
{
    versionsRead.reset();
    const Engine engine = conn->engine();
    if (engine == Engine::SQLite) {
        SqliteRowSource direct;
        if (direct.prepare(*conn, text, values) && (this->*read)(direct))
            return true;
    }
    if (const detail::PostgresLibrary *pq = engine == Engine::PostgreSQL ? detail::postgresLibrary() : nullptr) {
        bool failed = false;
        // A whole read's rows come with their versions, in the same statement.
        const QString versioned = readsVersions && read != &Private::appendRows ? versionedStatement(text) : QString();
        std::vector<std::string> versions;
        if (detail::ServerStatements *server =
                detail::startServerRead(*conn, versioned.isEmpty() ? text : versioned, values, &failed)) {
            ServerRowSource source(*server, *pq, versioned.isEmpty() ? nullptr : &versions);
            const bool ok = (this->*read)(source);
            const QSqlError failure = source.failed() ? server->lastError() : QSqlError();
            detail::endServerRead(*conn);
            if (!readEnded(ok, failure, source.tables(), read))
                return false;
            if (!versioned.isEmpty())
                versionsRead.emplace(qint64(versions.size()), joinedVersions(versions));
            return true;
        }
        if (failed) {
            lastError = conn->lastError();
            return false;
        }
    }
    // Through the Qt driver: read once from the first row to the last,
    // forward, so that the PostgreSQL driver hands the rows over as they
    // come instead of holding the whole result first.
    QSqlQuery query(conn->database());
    query.setForwardOnly(true);
    std::vector<quint32> tables;
    bool ok = false;
    const bool selected = conn->select(query, text, values, [&] {
        // The columns' tables and kinds, from the result's description.
        const bool server = engine == Engine::PostgreSQL;
        if (server)
            tables = detail::resultTables(query.result()->handle());
        QueryRowSource source(query, QStringList(qsizetype(tables.size()), QString()),
                              server ? detail::driverResult(query.result()->handle()) : nullptr,
                              server ? detail::postgresLibrary() : nullptr);
        ok = (this->*read)(source);
    });
    query.finish();
    // A read cut off is told by select(), as every read is.
    if (!selected) {
        lastError = conn->lastError();
        return false;
    }
    return readEnded(ok, QSqlError(), tables, read);
}

bool Dataset::Private::readEnded(bool ok, const QSqlError &failure, const std::vector<quint32> &tables,
                                 bool (Private::*read)(RowSource &))
{
    if (!ok) {
        lastError = detail::readStopped(*conn, failure);
        return false;
    }
    // The columns' tables by name: only the first read of a statement asks
    // the server, once the rows are in.
    if (!tables.empty() && read == &Private::readRows) {
        const QStringList names = detail::serverTableNames(*conn, tables);
        for (qsizetype i = 0; i < names.size() && size_t(i) < fields.size(); ++i)
            fields[size_t(i)]->m_origin = names.at(i);
    }
    return true;
}

QString Dataset::Private::pageSql(bool after, int limit) const
{
    if (pageKeys.isEmpty())
        return sql;
    const QString keys = pageKeys.join(QStringLiteral(", "));
    QString text = QStringLiteral("select * from (%1) paged").arg(sql);
    if (after)
        text += QStringLiteral(" where (%1) > (%2)")
                    .arg(keys, QStringList(pageKeys.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    text += QStringLiteral(" order by ") + keys;
    if (limit > 0)
        text += QStringLiteral(" limit ") + QString::number(limit);
    return text;
}

void Dataset::Private::pageRead(size_t read, int limit)
{
    morePages = limit > 0 && read >= size_t(limit);
    if (pageKeys.isEmpty() || read == 0 || rows.empty())
        return;
    lastKey.clear();
    for (const QString &key : pageKeys) {
        const int at = indexOf(key);
        lastKey << (at >= 0 ? rows.back()->values[size_t(at)] : QVariant());
    }
}

bool Dataset::canFetchMore() const
{
    return d->active && d->morePages;
}

int Dataset::fetchMore()
{
    return canFetchMore() && d->checkBrowseMode() ? d->fetchPage(d->pageSize) : 0;
}

bool Dataset::fetchAll()
{
    if (!canFetchMore())
        return d->active;
    if (!d->checkBrowseMode())
        return false;
    d->fetchPage(0);
    return !d->morePages;
}

int Dataset::Private::fetchPage(int limit)
{
    const size_t before = rows.size();
    lastError.clear();
    if (!runQuery(pageSql(true, limit), params + lastKey, &Private::appendRows)) {
        if (lastError.isEmpty())
            lastError = conn->lastError();
        return 0;
    }
    pageRead(rows.size() - before, limit);
    const int added = int(rows.size() - before);
    if (added == 0)
        return 0;
    if (filtered || !sortKeys.empty()) {
        rebuildView();
    } else {
        // Behind the rows shown: the current row and its place stay.
        for (size_t r = before; r < rows.size(); ++r)
            view.push_back(rows[r].get());
        viewChanged();
        appended = added;
    }
    notify(DatasetChange::RowsChanged);
    appended = 0;
    return added;
}

int Dataset::appendedRows() const
{
    return d->appended;
}

void Dataset::setKeyPaging(const QStringList &keys)
{
    d->pageKeys = keys;
}

QStringList Dataset::pageKeys() const
{
    return d->pageKeys;
}

void Dataset::setPageSize(int rows)
{
    d->pageSize = std::max(rows, 1);
}

int Dataset::pageSize() const
{
    return d->pageSize;
}

bool Dataset::Private::takeRows(RowSource &source, RowStore &in, std::vector<RowPtr> &into)
{
    const size_t width = fields.size();
    const RowAllocator<QVariant> inStore(&in);
    while (source.next()) {
        // The row and then its values, one after the other in the store.
        RowPtr row(new (in.allocate(sizeof(Row))) Row{0, Values(inStore), {}});
        row->stored = true;
        row->id = nextRowId++;
        row->values.reserve(width);
        source.readRow(row->values);
        row->values.resize(width); // calculated and lookup fields: null
        into.push_back(std::move(row));
    }
    return !source.failed();
}

void Dataset::Private::clearRows()
{
    keptVersions.reset();
    versionsRead.reset();
    rows.clear();
    store.reset();
}

bool Dataset::Private::appendRows(RowSource &source)
{
    keptVersions.reset();
    const int n = source.columnCount();
    if (n > int(fields.size()))
        return false;
    // The first page settled each column's type.
    for (int i = 0; i < n; ++i)
        source.expect(i, fields[size_t(i)]->m_type);
    std::vector<RowPtr> page;
    if (!takeRows(source, store, page))
        return false;
    const bool calculated = hasCalc();
    for (auto &row : page) {
        if (calculated)
            calc(row->values);
        rows.push_back(std::move(row));
    }
    return true;
}

bool Dataset::Private::readRows(RowSource &source)
{
    Private *const d = this;
    const Engine engine = d->conn->engine();
    const int n = source.columnCount();

    // data fields of this query, reusing the Field objects of the same name
    std::vector<std::unique_ptr<Field>> old;
    old.swap(d->fields);
    d->fieldsChanged();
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
                f->m_dataset = q;
                return f;
            }
        }
        return nullptr;
    };
    std::vector<int> declared(n, -1);
    for (int i = 0; i < n; ++i) {
        const QString columnName = source.columnName(i);
        std::unique_ptr<Field> f = take(columnName);
        if (!f) {
            f = std::make_unique<Field>();
            f->m_dataset = q;
            f->m_kind = FieldKind::Data;
        }
        f->m_name = columnName;
        f->m_origin = source.tableName(i);
        f->m_stored = source.storedForm(i, &f->m_scale);
        f->m_serverType = source.serverType(i);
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
            type = typeFromMeta(source.metaTypeId(i));
        }
        declared[i] = type;
        f->m_type = type >= 0 ? FieldType(type) : FieldType::String;
        d->fields.push_back(std::move(f));
    }
    for (auto &f : old) {
        if (!f)
            continue;
        if (f->m_kind == FieldKind::Data) {
            f->m_dataset = nullptr; // detached: reads give null
            d->retired.push_back(std::move(f));
        } else {
            f->m_index = int(d->fields.size());
            d->fields.push_back(std::move(f));
        }
    }
    d->fieldsChanged(); // whatever was looked up while they were gathered

    // values are kept in the field's form, converted row by row while reading
    for (int i = 0; i < n; ++i) {
        if (declared[i] >= 0)
            source.expect(i, d->fields[i]->m_type);
    }
    d->view.clear();
    d->clearRows();
    if (!takeRows(source, d->store, d->rows)) {
        d->clearRows();
        return false;
    }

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
        // Text when the values are mixed, of another type or all empty.
        f.m_type = FieldType::String;
        if (!anyOther && !(anyBlob && (anyDouble || anyInt))) {
            if (anyBlob)
                f.m_type = FieldType::Blob;
            else if (anyDouble)
                f.m_type = FieldType::Float;
            else if (anyInt)
                f.m_type = FieldType::Integer;
        }
        const FieldType type = f.m_type;
        for (auto &row : d->rows) {
            QVariant &v = row->values[i];
            if (!v.isNull() && !fitsType(type, v.typeId())) {
                QVariant out;
                if (convertTo(type, v, &out))
                    v = std::move(out);
            }
        }
    }

    return true;
}

bool Dataset::Private::opened()
{
    Private *const d = this;
    d->active = true;
    d->state = DatasetState::Browse;
    d->calcAll();
    d->filterBound = false;
    d->filterTried = false;
    d->resolveSort();
    d->cur = -1;
    d->rebuildView();
    d->lastError.clear();
    if (q->afterOpen)
        q->afterOpen(*q);
    d->notify(DatasetChange::Opened);
    d->scrolled();
    return true;
}

void Dataset::close()
{
    d->morePages = false;
    if (!d->active)
        return;
    d->active = false;
    d->state = DatasetState::Inactive;
    d->editRow = nullptr;
    d->buffer.clear();
    d->modified = false;
    d->view.clear();
    d->clearRows();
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

bool Dataset::Private::readFresh(RowSource &source)
{
    // A read through the driver after the direct one failed starts afresh.
    fresh->rows.clear();
    const int n = source.columnCount();
    const auto sameField = [this, &source](int i) {
        const Field &f = *fields[size_t(i)];
        return f.m_kind == FieldKind::Data && f.m_name.compare(source.columnName(i), Qt::CaseInsensitive) == 0;
    };
    bool same = n <= int(fields.size()) && (n == int(fields.size()) || fields[size_t(n)]->m_kind != FieldKind::Data);
    for (int i = 0; same && i < n; ++i)
        same = sameField(i);
    if (!same) {
        fresh->otherColumns = true;
        return true;
    }
    for (int i = 0; i < n; ++i)
        source.expect(i, fields[size_t(i)]->m_type);
    return takeRows(source, fresh->store, fresh->rows);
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
    d->fieldsChanged();
    d->clearRows();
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
