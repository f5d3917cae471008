/*
 * Turns folder texts from the link settings, written with backslashes and maybe relative, into
 * absolute local folder paths ending in '/', for pictures and attached documents.
 */
#include "master/picturefolders.h"

#include <QDir>

#include "common/globals.h"

namespace quelt {

QString localFolder(const QString &folder)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        path = QStringLiteral(".");
    // An empty main_app_path falls back to the current directory. cleanPath drops the trailing
    // separator, so it is added back.
    if (QDir::isRelativePath(path))
        path = QDir(main_app_path.isEmpty() ? QDir::currentPath() : main_app_path).filePath(path);
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString pictureFolder()
{
    return localFolder(link_pic_path);
}

QString documentsFolder()
{
    if (link_pic_path == QLatin1String(".\\image\\"))
        return localFolder(QStringLiteral("doc"));
    QString folder = link_pic_path;
    folder.replace(QStringLiteral("image"), QStringLiteral("doc"), Qt::CaseSensitive);
    return localFolder(folder);
}

} // namespace quelt
