/*
 * Export helpers over exportOutputFile. finishExport turns a qoffice::Result into the service's
 * Result, refusing with the writer's error, and sets the error caption. exportList writes a
 * spreadsheet, exportCsvList a Big5 comma-separated file; exportFilePath builds the file name.
 */
#include "master/listexport.h"

#include <QFileInfo>

#include "platform/office/csv.h"
#include "platform/office/xlsxwriter.h"
#include "shell/outputfile.h"

namespace quelt {
namespace {

// Said only once the file is on disk; only that file is opened.
bool finishExport(const QString &path, const std::function<qoffice::Result(const QString &part)> &write)
{
    ExportNotice notice;
    notice.errorCaption = QStringLiteral("資料輸出發送");
    return exportOutputFile(
        path,
        [&write](const QString &part) {
            const qoffice::Result written = write(part);
            return written.ok ? Result() : Result::refused(written.error);
        },
        notice);
}

} // namespace

QString exportFilePath(const QString &title, const QString &xlsName)
{
    // Example: a blank title takes the base name of the file name qoffice gives for xlsName, and
    // its suffix sets the extension.
    const QFileInfo written(qoffice::spreadsheetFileName(xlsName));
    return exportFilePathFor(title.trimmed().isEmpty() ? written.completeBaseName() : title, written.suffix());
}

QString exportFilePath(const QString &xlsName)
{
    return exportFilePath(QFileInfo(xlsName).completeBaseName(), xlsName);
}

void exportList(QWidget *, const QString &path, const QStringList &header, const QList<QStringList> &rows,
                const QString &textColumns)
{
    finishExport(path, [&](const QString &part) { return qoffice::exportSheet(part, header, rows, textColumns); });
}

void exportCsvList(QWidget *, const QString &path, const QStringList &header, const QList<QStringList> &rows)
{
    // Big5 without a byte order mark, with a separator after the last value of each line.
    qoffice::CsvOptions options;
    options.encoding = qoffice::Encoding::Big5;
    options.byteOrderMark = false;
    options.trailingSeparator = true;
    finishExport(path, [&](const QString &part) { return qoffice::writeCsv(part, header, rows, options); });
}

} // namespace quelt
