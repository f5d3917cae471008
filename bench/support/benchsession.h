#pragma once

// The session of a printing benchmark: a scratch program folder holding the
// layouts of rep/, a fresh SQLite database, the data module connected to it
// and message boxes scripted. Each target defines QUELT_SOURCE_DIR.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "benchdatabase.h"

namespace qbench {

struct BenchSession {
    QTemporaryDir folder;
    std::unique_ptr<QTemporaryDir> databaseDir;
    Connections dm;
    qui::MessageScript script;
    bool connected = false;

    /// `seed` fills the database before the data module connects to it.
    explicit BenchSession(bool (*seed)(qdb::Connection &) = nullptr)
    {
        main_app_path = folder.path();
        QDir app(main_app_path);
        app.mkpath(QStringLiteral("rep"));
        const QDir rep(QStringLiteral(QUELT_SOURCE_DIR "/rep"));
        for (const QString &file : rep.entryList({QStringLiteral("*.frf")}, QDir::Files))
            QFile::copy(rep.filePath(file), app.filePath(QStringLiteral("rep/") + file));
        QString connectionString;
        {
            qdb::Connection conn;
            connectionString = openBenchDatabase(conn, QString(), databaseDir);
            if (connectionString.isEmpty() || (seed && !seed(conn)))
                return;
        }
        connected = dm.connectMain(connectionString);
    }
};

} // namespace qbench
