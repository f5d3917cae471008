#include "master/listexport.h"

#include <QDir>
#include <functional>
#include <QFileInfo>
#include <QWidget>

#include "common/globals.h"
#include "platform/office/csv.h"
#include "platform/office/xlsxwriter.h"
#include "platform/ui/messages.h"
#include "shell/systools.h"

namespace quelt {
namespace {

// Said only once the file is on disk; only that file is opened.
void finishExport(QWidget *window, const QString &path, const std::function<qoffice::Result()> &write)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    window->setCursor(Qt::WaitCursor);
    const qoffice::Result result = write();
    window->unsetCursor();
    if (!result.ok) {
        qui::messageBox(result.error, QStringLiteral("資料輸出發送"), QMessageBox::Critical);
        return;
    }
    qui::messageBox(QStringLiteral("轉檔完成!"), QStringLiteral("資料輸出發送"), QMessageBox::Information);
    sysToolHooks().openDocument(path);
}

} // namespace

QString exportFilePath(const QString &xlsName)
{
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    return QDir(folder).filePath(QStringLiteral("temp/") + qoffice::spreadsheetFileName(xlsName));
}

void exportList(QWidget *window, const QString &path, const QStringList &header, const QList<QStringList> &rows,
                const QString &textColumns)
{
    finishExport(window, path, [&] { return qoffice::exportSheet(path, header, rows, textColumns); });
}

void exportCsvList(QWidget *window, const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    qoffice::CsvOptions options;
    options.encoding = qoffice::Encoding::Big5;
    options.byteOrderMark = false;
    options.trailingSeparator = true;
    finishExport(window, path, [&] { return qoffice::writeCsv(path, header, rows, options); });
}

} // namespace quelt
