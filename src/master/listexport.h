#pragma once

// The spreadsheet and comma-separated exports of the lists (parties,
// products, price setting, the report windows), written through the output
// file service (shell/outputfile.h): "轉檔完成!" is said only once the file is
// whole on disk, and then the desktop opens that file and no other.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace quelt {

/// `xlsName` in the output folder, with the extension of the workbook
/// format written.
QString exportFilePath(const QString &xlsName);

/// Writes `header` and `rows` to `path` under a wait cursor on `window`,
/// the cells of `textColumns` ("A:B", "E:F") stored as text so that codes
/// keep their leading zeros; then says so and opens the file. A failed
/// write is said with its reason and nothing opens.
void exportList(QWidget *window, const QString &path, const QStringList &header, const QList<QStringList> &rows,
                const QString &textColumns = QStringLiteral("A:B"));

/// The same as a comma-separated file in Big5 with CR LF line ends and a
/// comma after every value (the shape spreadsheet programs of the region
/// read); a value holding a comma, a quote or a line break is quoted.
void exportCsvList(QWidget *window, const QString &path, const QStringList &header, const QList<QStringList> &rows);

} // namespace quelt
