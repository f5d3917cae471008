/*
 * Turns a semicolon-separated text of key=value pairs, such as "host=h;port=5432;dbname=d", into
 * PostgreSQL connection parameters.
 */
#pragma once

// A PostgreSQL server named in the test command's form
// ("host=..;port=..;user=..;password=..;database=..").

#include <QString>

#include "platform/db/connection.h"

namespace qbench {

inline qdb::ConnectionParams serverParams(const QString &text)
{
    qdb::ConnectionParams p;
    p.engine = qdb::Engine::PostgreSQL;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The key is the text before the first '=', trimmed and lower-cased, so "Host = h"
        // matches. The value is everything after that '=', so a password holding '=' stays whole.
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        // Unknown keys are skipped, and a port that is not a number becomes 0.
        if (key == QLatin1String("host"))
            p.host = value;
        else if (key == QLatin1String("port"))
            p.port = value.toInt();
        else if (key == QLatin1String("user"))
            p.user = value;
        else if (key == QLatin1String("password"))
            p.password = value;
        else if (key == QLatin1String("database") || key == QLatin1String("dbname"))
            p.database = value;
    }
    // This is set whatever the text held, even when it is empty.
    p.valid = true;
    return p;
}

} // namespace qbench
