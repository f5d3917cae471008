#pragma once

#include <QFile>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

// The readers take a path: each input is written to one file of this
// process, overwritten run after run.
inline QString fuzzFile(const uint8_t *data, size_t size, const char *suffix)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("quelt-fuzz-%1%2").arg(getpid()).arg(QString::fromLatin1(suffix)));
    if (std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
