#pragma once

// The program folder of a benchmark that prints: a scratch folder holding
// the layouts of rep/. Each target defines QUELT_SOURCE_DIR.

#include <QDir>
#include <QFile>
#include <QString>

#include "common/globals.h"

namespace qbench {

/// Makes `path` the program folder (main_app_path) and copies the layouts
/// into its rep/.
inline void useProgramFolder(const QString &path)
{
    main_app_path = path;
    QDir app(main_app_path);
    app.mkpath(QStringLiteral("rep"));
    const QDir rep(QStringLiteral(QUELT_SOURCE_DIR "/rep"));
    for (const QString &file : rep.entryList({QStringLiteral("*.frf")}, QDir::Files))
        QFile::copy(rep.filePath(file), app.filePath(QStringLiteral("rep/") + file));
}

} // namespace qbench
