#pragma once

#include "platform/office/result.h"

#include <QString>

#include <memory>

namespace qoffice {

/// Fills a copy of a template workbook (.xlsx): cells are written into one
/// sheet, keeping the template's cell styles, and a block of rows can be
/// repeated further down (with its merged cells, formulas and pictures) for
/// further pages. Rows and columns count from 1, as the spreadsheet shows
/// them.
class XlsxTemplate {
public:
    XlsxTemplate();
    ~XlsxTemplate();
    XlsxTemplate(const XlsxTemplate &) = delete;
    XlsxTemplate &operator=(const XlsxTemplate &) = delete;

    /// Reads the template and chooses the sheet named `sheetName` (any case;
    /// the first sheet when empty or not found).
    Result open(const QString &templatePath, const QString &sheetName = QString());

    void setText(int row, int column, const QString &text);
    void setNumber(int row, int column, double value);
    /// A plain number (see isPlainNumber) is written as a number, anything
    /// else as text.
    void setValue(int row, int column, const QString &text);

    /// Copies rows first..last (columns up to `lastColumn`, all when 0) so
    /// that row `first` lands on `target`, with a page break before the copy.
    void copyRows(int first, int last, int target, int lastColumn = 0);

    /// Writes the filled workbook; the template itself is not changed.
    Result save(const QString &outputPath);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qoffice
