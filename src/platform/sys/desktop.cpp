/*
 * Opens files and addresses through QDesktopServices and starts programs detached through
 * QProcess. Program names are resolved first by findProgram, which tries each name form against
 * the current and application folders, then the PATH.
 */
#include "platform/sys/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qsys {

bool shellOpen(const QString &fileOrUrl)
{
    const QUrl asUrl(fileOrUrl, QUrl::StrictMode);
    if (asUrl.isValid() && asUrl.scheme().size() > 1) // "C:" is no scheme
        return QDesktopServices::openUrl(asUrl);
    QString path = fileOrUrl;
    // Backslashes are turned into slashes so that Windows-style paths can be checked as files.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString findProgram(const QString &program)
{
    QString name = program;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList candidates{name};
    // "tool.exe" is also tried as "tool".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidates << name.left(name.size() - 4);
    const QStringList folders{QDir::currentPath(), QCoreApplication::applicationDirPath()};
    for (const QString &c : candidates) {
        const QFileInfo direct(c);
        // An absolute name is checked only where it points.
        if (direct.isAbsolute()) {
            if (direct.isFile() && direct.isExecutable())
                return direct.absoluteFilePath();
            continue;
        }
        for (const QString &folder : folders) {
            const QFileInfo fi(QDir(folder).filePath(c));
            if (fi.isFile() && fi.isExecutable())
                return fi.absoluteFilePath();
        }
        // Only names without a folder part are searched on the PATH.
        if (!c.contains(QLatin1Char('/'))) {
            const QString onPath = QStandardPaths::findExecutable(c);
            if (!onPath.isEmpty())
                return onPath;
        }
    }
    return {};
}

bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    // An empty working folder means the current folder.
    return QProcess::startDetached(path, arguments, workingDir.isEmpty() ? QDir::currentPath() : workingDir);
}

} // namespace qsys
