#pragma once

#include "platform/office/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qoffice {

/// The file a window's ".xls" export name becomes: the workbook is written in
/// the .xlsx format, so "匯出檔案.xls" is written as "匯出檔案.xlsx". Other
/// names are kept.
QString spreadsheetFileName(const QString &xlsName);

/// Reads a column range such as "A:B" or "E" into 1-based first and last
/// column numbers; false when it is not one.
bool parseColumnRange(const QString &range, int *first, int *last);

/// True when `text` is a plain decimal number that reads back to itself
/// ("12", "-3.5", "0.25"; not "007", "1,000" or "1e3"), so it can be stored
/// as a number without losing anything.
bool isPlainNumber(const QString &text);

/// Writes an .xlsx workbook. Rows and columns count from 1, as the
/// spreadsheet shows them. The file appears when close() succeeds; until
/// then an older file of that name stays.
class XlsxWriter {
public:
    explicit XlsxWriter(const QString &path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    bool open();
    /// Adds a sheet and makes it the one written to; open() adds none.
    bool addSheet(const QString &name = QStringLiteral("Sheet1"));
    /// Columns first..last take the text format "@": their cells are written
    /// as text, so codes keep leading zeros.
    void setTextColumns(int first, int last);
    void setColumnWidth(int column, double width);
    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value);
    /// Writes a value given as text: a plain number becomes a number unless
    /// the column is a text column; anything else stays text.
    void writeValue(int row, int column, const QString &text);
    bool close();
    /// Drops the workbook without writing it.
    void discard();
    QString error() const { return m_error; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_error;
};

/// A list export: the header in row 1 and one row per record from row 2,
/// with the columns in `textColumns` ("A:B") written as text. `progress` is
/// told of each row and may stop the export, leaving an older file as it
/// was.
Result exportSheet(const QString &path, const QStringList &header, const QList<QStringList> &rows,
                   const QString &textColumns = QString(), const Progress &progress = {},
                   const QString &sheetName = QStringLiteral("Sheet1"));

} // namespace qoffice
