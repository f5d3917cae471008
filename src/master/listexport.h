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

/// An export's own file in the output folder: `title`, the time to the
/// second and the extension of the format written for `xlsName`
/// ("庫存現量表" and "匯出檔案.xls" give "庫存現量表_20261213-153000.xlsx").
QString exportFilePath(const QString &title, const QString &xlsName);
/// The same titled by the base name of `xlsName`.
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
