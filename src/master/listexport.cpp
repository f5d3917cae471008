#include "master/listexport.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "common/globals.h"
#include "platform/office/xlsxwriter.h"
#include "platform/ui/messages.h"
#include "shell/systools.h"

namespace quelt {

QString exportFilePath(const QString &xlsName)
{
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    return QDir(folder).filePath(QStringLiteral("temp/") + qoffice::spreadsheetFileName(xlsName));
}

void exportList(QWidget *window, const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    window->setCursor(Qt::WaitCursor);
    const qoffice::Result result = qoffice::exportSheet(path, header, rows, QStringLiteral("A:B"));
    window->unsetCursor();
    if (!result.ok) {
        qui::messageBox(result.error, QStringLiteral("資料輸出發送"), QMessageBox::Critical);
        return;
    }
    // Said only once the workbook is on disk.
    qui::messageBox(QStringLiteral("轉檔完成!"), QStringLiteral("資料輸出發送"), QMessageBox::Information);
    sysToolHooks().openDocument(path);
}

} // namespace quelt
