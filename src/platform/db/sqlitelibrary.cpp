#include "platform/db/sqlitelibrary.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cstring>

#include "platform/db/connection.h"

namespace qdb::detail {

sqlite3 *sqliteHandle(Connection &connection)
{
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool bindSqliteValue(sqlite3_stmt *statement, int index, const QVariant &v)
{
    const int type = v.typeId();
    if (!v.isValid() || v.isNull()
        || (type == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())
        || (type == QMetaType::QByteArray && static_cast<const QByteArray *>(v.constData())->isNull()))
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (type) {
    case QMetaType::QString: {
        // the file's own encoding: no conversion inside the library
        const QByteArray text = static_cast<const QString *>(v.constData())->toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return false;
    }
}

} // namespace qdb::detail
