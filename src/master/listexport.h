#pragma once

// The spreadsheet exports of the master lists (parties, products, price
// setting): the workbook goes under temp/ in the program folder, the first
// two columns written as text; "轉檔完成!" is said only once it is on disk,
// and then the desktop opens it.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace quelt {

/// temp/`xlsName` in the program folder (the current folder while that is
/// not known), with the extension of the workbook format written.
QString exportFilePath(const QString &xlsName);

/// Writes `header` and `rows` to `path` under a wait cursor on `window`,
/// then says so and opens the file; a failed write is said with its reason
/// and nothing opens.
void exportList(QWidget *window, const QString &path, const QStringList &header, const QList<QStringList> &rows);

} // namespace quelt
