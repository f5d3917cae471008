#pragma once

#include "platform/office/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qoffice {

/// A filled cell of a sheet row: its 1-based column and its value.
struct SheetCell {
    int column = 0;
    QVariant value;
};

/// One sheet read from a workbook. Cells hold a QString, a double, a QDate,
/// a QDateTime or a bool (an empty QVariant when blank). `rows[0]` is the
/// sheet's row 1 and holds only its filled cells, by column, so that a far
/// column ("XFD") costs one cell and not every cell before it;
/// `columnCount` is the last filled column of the widest row.
struct Sheet {
    QString name;
    int columnCount = 0;
    QList<QList<SheetCell>> rows;

    int rowCount() const { return int(rows.size()); }
    /// The cell at a 1-based row and column, empty outside the sheet.
    QVariant value(int row, int column) const;
    /// The cell as text: numbers in their shortest form ("12", "3.5"),
    /// dates "yyyy/MM/dd", date-times "yyyy/MM/dd hh:mm:ss".
    QString text(int row, int column) const;
    /// The 1-based column whose row-1 title is `title` (blanks around titles
    /// ignored), or 0.
    int columnOf(const QString &title) const;
};

/// The value of a row's cell at a 1-based column (the row's cells in column
/// order), empty when blank.
QVariant rowValue(const QList<SheetCell> &cells, int column);

/// The text form of a cell value, as Sheet::text gives it.
QString cellText(const QVariant &value);

/// The names of the sheets of an .xlsx or .xls workbook, in order.
Result sheetNames(const QString &path, QStringList *names);

/// Reads one sheet of an .xlsx or .xls workbook (told apart by their
/// contents, not by the file name). The sheet name is matched without regard
/// to case ("sheet1" finds "Sheet1"); an empty name reads the first sheet.
/// `progress` hears the rows read so far (and the total when known) and may
/// stop the read.
Result readSheet(const QString &path, const QString &sheetName, Sheet *sheet, const Progress &progress = {});

/// Hears a sheet's filled rows as they are read: the 1-based row number and
/// its filled cells in column order. False stops the read.
using SheetRowSink = std::function<bool(int row, const QList<SheetCell> &cells)>;

/// Reads one sheet as readSheet does, handing each filled row to `take` in
/// ascending order instead of keeping the sheet: an .xlsx worksheet is
/// inflated and parsed as it streams, so memory follows one row and the
/// workbook's shared strings, not the sheet. Stopped when `take` says so.
Result readSheetRows(const QString &path, const QString &sheetName, const SheetRowSink &take,
                     const Progress &progress = {});

} // namespace qoffice
