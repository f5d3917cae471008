#include "platform/db/rowinserter.h"

#include "platform/db/connection.h"
#include "platform/db/sqlitelibrary.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>

namespace qdb {

namespace {

constexpr int kServerBoundValues = 65535;
constexpr int kMostRowsPerInsert = 1000;
constexpr int kMostRowsPerLibraryInsert = 100;

} // namespace

int boundValueLimit(Connection &connection)
{
    if (connection.engine() == Engine::PostgreSQL)
        return kServerBoundValues;
    if (sqlite3 *db = detail::sqliteHandle(connection))
        return sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    return 999; // the least any SQLite library binds
}

DirectStatements::~DirectStatements()
{
    for (sqlite3_stmt *statement : std::as_const(m_kept))
        sqlite3_finalize(statement);
}

DirectWrite writeDirectly(Connection &connection, const QString &sql, const QVariantList &values,
                          DirectStatements *kept)
{
    DirectWrite run;
    if (connection.engine() != Engine::SQLite || !connection.inTransaction())
        return run;
    sqlite3 *db = detail::sqliteHandle(connection);
    if (!db || std::any_of(values.begin(), values.end(), [](const QVariant &v) {
            const int type = v.typeId();
            return !v.isNull() && type != QMetaType::QString && type != QMetaType::Int && type != QMetaType::UInt
                   && type != QMetaType::LongLong && type != QMetaType::Bool && type != QMetaType::Double
                   && type != QMetaType::QByteArray;
        }))
        return run;
    run.handled = true;
    sqlite3_stmt *statement = kept ? kept->m_kept.value(sql) : nullptr;
    int rc = SQLITE_OK;
    if (!statement) {
        const QByteArray text = sql.toUtf8(); // written for the engine: nothing to adapt
        rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
        if (rc == SQLITE_OK && kept)
            kept->m_kept.insert(sql, statement);
    }
    if (rc == SQLITE_OK && sqlite3_bind_parameter_count(statement) != values.size())
        rc = SQLITE_RANGE;
    // Texts go in as UTF-8 written into one buffer of the thread's, bound
    // where they lie: no allocation and no copy a value.
    thread_local QByteArray texts;
    qsizetype textSpace = 0;
    for (const QVariant &v : values)
        if (v.typeId() == QMetaType::QString)
            textSpace += static_cast<const QString *>(v.constData())->size() * 3;
    if (texts.size() < textSpace)
        texts.resize(textSpace);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char *free = texts.data();
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const auto *text = v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
        if (text && !text->isNull()) {
            char *const end = utf8.appendToBuffer(free, *text);
            rc = sqlite3_bind_text(statement, i + 1, free, int(end - free), SQLITE_STATIC);
            free = end;
        } else if (!detail::bindSqliteValue(statement, i + 1, v)) {
            rc = SQLITE_MISMATCH;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    run.ok = rc == SQLITE_DONE;
    if (run.ok)
        run.lastRowId = sqlite3_last_insert_rowid(db);
    else
        run.error = QString::fromUtf8(sqlite3_errmsg(db));
    if (kept && kept->m_kept.value(sql) == statement) {
        // Every value is bound again by the next run (the counts match);
        // none may point into the text buffer meanwhile.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        sqlite3_finalize(statement);
    }
    return run;
}

int rowsPerInsert(Connection &connection, int columns)
{
    // SQLite pays no round trip: a shorter statement, prepared once for a
    // save and run again, costs less than a long one prepared each time.
    const int most = connection.engine() == Engine::SQLite ? kMostRowsPerLibraryInsert : kMostRowsPerInsert;
    return std::clamp(boundValueLimit(connection) / std::max(1, columns), 1, most);
}

QString multiRowInsert(const QString &singleRowInsert, int rows)
{
    const qsizetype values = singleRowInsert.lastIndexOf(QStringLiteral(" VALUES ("));
    if (values < 0 || rows < 2)
        return singleRowInsert;
    const QString tuple = QStringLiteral(", ") + singleRowInsert.mid(values + 8);
    QString sql = singleRowInsert;
    sql.reserve(singleRowInsert.size() + tuple.size() * (rows - 1));
    for (int i = 1; i < rows; ++i)
        sql += tuple;
    return sql;
}

RowInserter::RowInserter(Connection &connection, const QString &table, const QStringList &columns)
    : m_connection(connection), m_table(table)
{
    // The names as the caller's own statements write them (unquoted: the
    // server folds them to lower case).
    m_singleRow = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    m_rowsPerStatement = rowsPerInsert(connection, int(columns.size()));
}

bool RowInserter::add(const QVariantList &values)
{
    m_values += values;
    ++m_held;
    return m_held < m_rowsPerStatement || flush();
}

bool RowInserter::flush()
{
    if (m_held == 0)
        return true;
    const QString sql = multiRowInsert(m_singleRow, m_held);
    DirectWrite run = writeDirectly(m_connection, sql, m_values, &m_statements);
    if (!run.handled) {
        // Full statements are the same text each time: prepared once.
        run.ok = m_connection.exec(sql, m_values, Prepare::Reuse);
        run.error = m_connection.lastError();
    }
    if (!run.ok) {
        m_error = QStringLiteral("新增 %1 的資料失敗: %2").arg(m_table, run.error);
        return false;
    }
    m_written += m_held;
    m_held = 0;
    m_values.clear();
    return true;
}

} // namespace qdb
