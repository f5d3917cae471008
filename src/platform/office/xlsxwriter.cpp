/*
 * Writes .xlsx workbooks through the functions that detail::XlsxLibrary hands out, and adds
 * helpers for column letters and for telling which text can be stored as a number. XlsxWriter
 * writes into the path plus ".part" and moves that file onto the real path only when close()
 * succeeds, so a failed or stopped export leaves an older file as it was. The expected order is
 * open(), addSheet(), then column settings and writes, then close() or discard(); the destructor
 * discards. Errors from single calls are gathered in Private::check and reported once by close().
 * exportSheet runs this order for a header row and its records.
 */
#include "platform/office/xlsxwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/office/officelibraries.h"

#include <set>

namespace qoffice {

// Only a case-insensitive ".xls" ending gains an 'x': "a.XLS" becomes "a.XLSx", while "a.xlsx"
// does not end in ".xls" and is kept.
QString spreadsheetFileName(const QString &xlsName)
{
    if (xlsName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return xlsName + u'x';
    return xlsName;
}

namespace {

// Reads letters in base 26 with A as 1, so "AB" is 1*26+2 = 28, and lowercase counts the same.
// Empty text, any non-letter and anything past 16384 ("XFD") give 0; checking inside the loop also
// keeps long strings from overflowing n.
int columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
        if (n > 16384)
            return 0;
    }
    return n;
}

} // namespace

// "E" gives 5..5 and a reversed "C:A" gives 1..3; empty text and three parts fail, and *first and
// *last are left untouched on failure.
bool parseColumnRange(const QString &range, int *first, int *last)
{
    const QStringList parts = range.trimmed().split(u':');
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    const int a = columnNumber(parts.first().trimmed());
    const int b = parts.size() == 2 ? columnNumber(parts.last().trimmed()) : a;
    if (a == 0 || b == 0)
        return false;
    *first = qMin(a, b);
    *last = qMax(a, b);
    return true;
}

bool isPlainNumber(const QString &text)
{
    // An optional minus, an integer part without leading zeros of at most 15 digits, and up to 10
    // decimals, so "007", "1,000" and "1e3" are refused.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,10})?$"));
    if (!plain.match(text).hasMatch())
        return false;
    // "1.50" would come back as "1.5"; keep such text as text.
    return !(text.contains(u'.') && text.endsWith(u'0')) && text != QStringLiteral("-0");
}

// lib is null when the library could not be had, and open() then fails before anything uses it.
// textColumns holds 1-based column numbers for the current sheet only; failed and firstError keep
// just the first error.
struct XlsxWriter::Private {
    const detail::XlsxLibrary *lib = detail::XlsxLibrary::get();
    QString path;
    QString partPath;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *textFormat = nullptr;
    std::set<int> textColumns;
    bool failed = false;
    QString firstError;

    // Later errors never overwrite the first one, and writing goes on after a failure; close()
    // then reports it and drops the file.
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && !failed) {
            failed = true;
            firstError = QString::fromUtf8(lib->errorText(e));
        }
    }
};

XlsxWriter::XlsxWriter(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
    // The workbook is built under this name until close() succeeds.
    d->partPath = path + QStringLiteral(".part");
}

XlsxWriter::~XlsxWriter()
{
    // An unfinished workbook is closed and its ".part" file removed, so nothing half-written is
    // left.
    discard();
}

bool XlsxWriter::open()
{
    if (!d->lib) {
        m_error = detail::XlsxLibrary::missingText();
        return false;
    }
    // Clears a ".part" file left by an earlier run.
    QFile::remove(d->partPath);
    lxw_workbook_options options = {};
    // With constant memory off, cells may be written in any order rather than row by row.
    options.constant_memory = LXW_FALSE;
    d->workbook = d->lib->workbookNewOpt(QFile::encodeName(d->partPath).constData(), &options);
    if (!d->workbook) {
        m_error = QStringLiteral("無法建立檔案 %1").arg(QFileInfo(d->path).fileName());
        return false;
    }
    // One text format serves every sheet of this workbook.
    d->textFormat = d->lib->addFormat(d->workbook);
    d->lib->setNumFormat(d->textFormat, "@");
    return true;
}

bool XlsxWriter::addSheet(const QString &name)
{
    if (!d->workbook)
        return false;
    // An empty name passes null so the library chooses the sheet name; the UTF-8 temporary lives
    // until the call returns. Text columns are reset even when adding fails.
    d->sheet = d->lib->addWorksheet(d->workbook, name.isEmpty() ? nullptr : name.toUtf8().constData());
    d->textColumns.clear();
    if (!d->sheet) {
        m_error = QStringLiteral("工作表名稱不正確: %1").arg(name);
        return false;
    }
    return true;
}

void XlsxWriter::setTextColumns(int first, int last)
{
    // Calls without a sheet or with an empty range are ignored. The columns are also recorded so
    // that writeText gives their cells the text format.
    if (!d->sheet || first < 1 || last < first)
        return;
    for (int c = first; c <= last; ++c)
        d->textColumns.insert(c);
    d->check(d->lib->setColumn(d->sheet, lxw_col_t(first - 1), lxw_col_t(last - 1), LXW_DEF_COL_WIDTH, d->textFormat));
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    if (!d->sheet || column < 1)
        return;
    // The text format goes along again so that setting a width on a text column keeps its format.
    const bool text = d->textColumns.count(column) > 0;
    d->check(d->lib->setColumn(d->sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width,
                               text ? d->textFormat : nullptr));
}

void XlsxWriter::writeText(int row, int column, const QString &text)
{
    if (!d->sheet || row < 1 || column < 1)
        return;
    lxw_format *format = d->textColumns.count(column) ? d->textFormat : nullptr;
    // Empty text writes a blank cell only in text columns, to carry the format; elsewhere nothing
    // is written.
    if (text.isEmpty()) {
        if (format)
            d->check(d->lib->writeBlank(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), format));
        return;
    }
    // Excel keeps at most 32767 characters in a cell.
    const QByteArray utf8 = text.left(32767).toUtf8();
    d->check(d->lib->writeString(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8.constData(), format));
}

void XlsxWriter::writeNumber(int row, int column, double value)
{
    if (!d->sheet || row < 1 || column < 1)
        return;
    d->check(d->lib->writeNumber(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr));
}

void XlsxWriter::writeValue(int row, int column, const QString &text)
{
    // In text columns even "12" stays text; the row, column and sheet checks are left to the write
    // that is called.
    if (!d->textColumns.count(column) && isPlainNumber(text))
        writeNumber(row, column, text.toDouble());
    else
        writeText(row, column, text);
}

bool XlsxWriter::close()
{
    if (!d->workbook)
        return false;
    // The pointers are cleared whatever happens, so a second close() returns false.
    const lxw_error e = d->lib->close(d->workbook);
    d->workbook = nullptr;
    d->sheet = nullptr;
    // A recorded write error wins over close()'s own result.
    if (e != LXW_NO_ERROR || d->failed) {
        m_error = QStringLiteral("無法寫入檔案 %1\n%2")
                      .arg(QFileInfo(d->path).fileName(),
                           d->failed ? d->firstError : QString::fromUtf8(d->lib->errorText(e)));
        QFile::remove(d->partPath);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one is removed first; if the
    // rename then fails, the part file is removed too.
    QFile::remove(d->path);
    if (!QFile::rename(d->partPath, d->path)) {
        m_error = QStringLiteral("無法寫入檔案 %1").arg(QFileInfo(d->path).fileName());
        QFile::remove(d->partPath);
        return false;
    }
    return true;
}

void XlsxWriter::discard()
{
    if (d && d->workbook) {
        // libxlsxwriter writes the file while closing; let it, then drop it.
        d->lib->close(d->workbook);
        d->workbook = nullptr;
        d->sheet = nullptr;
        QFile::remove(d->partPath);
    }
}

// Invalid textColumns are ignored. Progress is called after each row with the rows done and the
// total, e.g. (1, 3) after the first of three; returning false discards the workbook. With no rows
// it is never called.
Result exportSheet(const QString &path, const QStringList &header, const QList<QStringList> &rows,
                   const QString &textColumns, const Progress &progress, const QString &sheetName)
{
    XlsxWriter writer(path);
    if (!writer.open() || !writer.addSheet(sheetName))
        return Result::failure(writer.error());
    int first = 0;
    int last = 0;
    if (!textColumns.isEmpty() && parseColumnRange(textColumns, &first, &last))
        writer.setTextColumns(first, last);
    for (int c = 0; c < header.size(); ++c)
        writer.writeText(1, c + 1, header.at(c));
    const int total = int(rows.size());
    for (int r = 0; r < total; ++r) {
        const QStringList &row = rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            writer.writeValue(r + 2, c + 1, row.at(c));
        if (progress && !progress(r + 1, total)) {
            writer.discard();
            return Result::stopped();
        }
    }
    if (!writer.close())
        return Result::failure(writer.error());
    return Result::success();
}

} // namespace qoffice
