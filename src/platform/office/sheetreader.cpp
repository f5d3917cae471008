#include "platform/office/sheetreader.h"

#include "platform/office/csv.h"
#include "platform/office/zipfile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <freexl.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace qoffice {

QString cellText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double v = value.toDouble();
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return value.toString();
    }
}

QVariant Sheet::value(int row, int column) const
{
    if (row < 1 || row > rows.size())
        return {};
    const QList<SheetCell> &cells = rows.at(row - 1);
    const auto it = std::lower_bound(cells.cbegin(), cells.cend(), column,
                                     [](const SheetCell &cell, int c) { return cell.column < c; });
    if (it == cells.cend() || it->column != column)
        return {};
    return it->value;
}

QString Sheet::text(int row, int column) const
{
    return cellText(value(row, column));
}

int Sheet::columnOf(const QString &title) const
{
    if (rows.isEmpty())
        return 0;
    const QString wanted = title.trimmed();
    for (int c = 1; c <= columnCount; ++c) {
        if (text(1, c).trimmed() == wanted)
            return c;
    }
    return 0;
}

namespace {

enum class Kind { Unknown, Xlsx, Xls };

Kind kindOf(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = openFailedMessage(path, file.errorString());
        return Kind::Unknown;
    }
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Kind::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Kind::Xls;
    *error = openFailedMessage(path, QStringLiteral("不是 Excel 活頁簿檔案"));
    return Kind::Unknown;
}

QString badWorkbook(const QString &path, const QString &detail = QString())
{
    return openFailedMessage(path, detail.isEmpty() ? QStringLiteral("活頁簿內容損壞或格式不符") : detail);
}

QString missingSheet(const QString &path, const QString &name)
{
    return openFailedMessage(path, QStringLiteral("找不到工作表 %1").arg(name));
}

int pickSheet(const QStringList &names, const QString &wanted)
{
    if (wanted.isEmpty())
        return names.isEmpty() ? -1 : 0;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Puts each row's cells in column order (a later value for the same cell
// wins) and drops blank rows at the end: a sheet may claim a far larger
// size than it fills.
void finishRows(Sheet *sheet)
{
    const auto before = [](const SheetCell &a, const SheetCell &b) { return a.column < b.column; };
    sheet->columnCount = 0;
    for (QList<SheetCell> &row : sheet->rows) {
        const bool ordered = std::adjacent_find(row.cbegin(), row.cend(), [](const SheetCell &a, const SheetCell &b) {
                                 return a.column >= b.column;
                             }) == row.cend();
        if (!ordered) {
            std::stable_sort(row.begin(), row.end(), before);
            QList<SheetCell> unique;
            for (const SheetCell &cell : std::as_const(row)) {
                if (!unique.isEmpty() && unique.last().column == cell.column)
                    unique.last() = cell;
                else
                    unique.append(cell);
            }
            row = unique;
        }
        if (!row.isEmpty())
            sheet->columnCount = qMax(sheet->columnCount, row.last().column);
    }
    while (!sheet->rows.isEmpty() && sheet->rows.last().isEmpty())
        sheet->rows.removeLast();
}

// ---- .xls through freexl ----

// freexl 1.0.x trusts the compound-file header and the record lengths of a
// workbook; a forged file can make it read past its buffers. Files it gets
// are first held to a size limit and a header that agrees with the file.
constexpr qint64 kXlsFileLimit = 256 * detail::kMegabyte;
// The widest sheet the .xls format holds.
constexpr unsigned int kXlsMaxRows = 65536;
constexpr unsigned int kXlsMaxColumns = 256;

quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Empty when the compound-file header is sound; else why not.
QString checkCompoundHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const qint64 size = file.size();
    if (size > kXlsFileLimit)
        return QStringLiteral("檔案超過 %1 MB，不是可讀入的活頁簿").arg(kXlsFileLimit / detail::kMegabyte);
    const QByteArray h = file.read(512);
    const QString damaged = QStringLiteral("活頁簿內容損壞或格式不符");
    if (h.size() < 512)
        return damaged;
    const quint16 major = le16(h, 0x1A);
    const quint16 shift = le16(h, 0x1E);
    if (le16(h, 0x1C) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12))
        || le16(h, 0x20) != 6 || le32(h, 0x38) != 4096)
        return damaged;
    const qint64 sectorSize = qint64(1) << shift;
    const qint64 sectors = (size - sectorSize) / sectorSize + ((size - sectorSize) % sectorSize ? 1 : 0);
    if (sectors < 1)
        return damaged;
    constexpr quint32 endOfChain = 0xFFFFFFFE;
    constexpr quint32 freeSector = 0xFFFFFFFF;
    auto inFile = [&](quint32 sector) { return qint64(sector) < sectors; };
    const quint32 fatSectors = le32(h, 0x2C);
    if (fatSectors < 1 || fatSectors > sectors || !inFile(le32(h, 0x30)))
        return damaged;
    const quint32 miniFat = le32(h, 0x3C);
    if (le32(h, 0x40) > sectors || (miniFat != endOfChain && !inFile(miniFat)))
        return damaged;
    const quint32 difat = le32(h, 0x44);
    const quint32 difatSectors = le32(h, 0x48);
    if (difatSectors > sectors || (fatSectors > 109 && difat != endOfChain && !inFile(difat))
        || (fatSectors > 109 && difatSectors == 0))
        return damaged;
    for (quint32 i = 0; i < 109; ++i) {
        const quint32 sector = le32(h, 0x4C + int(i) * 4);
        if (i < fatSectors ? !inFile(sector) : (sector != freeSector && !inFile(sector)))
            return damaged;
    }
    return {};
}

class XlsFile {
public:
    ~XlsFile()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

// `infoOnly` reads the names without loading any cells.
Result openXls(const QString &path, XlsFile *xls, QStringList *names, bool infoOnly = false)
{
    if (const QString why = checkCompoundHeader(path); !why.isEmpty())
        return Result::failure(badWorkbook(path, why));
    const QByteArray name = QFile::encodeName(path);
    const int rc = infoOnly ? freexl_open_info(name.constData(), &xls->handle)
                            : freexl_open(name.constData(), &xls->handle);
    if (rc != FREEXL_OK) {
        if (rc == FREEXL_BIFF_OBFUSCATED)
            return Result::failure(badWorkbook(path, QStringLiteral("活頁簿有密碼保護")));
        return Result::failure(badWorkbook(path));
    }
    unsigned int count = 0;
    if (freexl_get_info(xls->handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 0xFFFF)
        return Result::failure(badWorkbook(path));
    for (unsigned int i = 0; i < count; ++i) {
        const char *sheetName = nullptr;
        if (freexl_get_worksheet_name(xls->handle, static_cast<unsigned short>(i), &sheetName) != FREEXL_OK)
            return Result::failure(badWorkbook(path));
        names->append(QString::fromUtf8(sheetName ? sheetName : ""));
    }
    return Result::success();
}

Result readXls(const QString &path, const QString &wanted, Sheet *sheet, const Progress &progress)
{
    XlsFile xls;
    QStringList names;
    Result result = openXls(path, &xls, &names);
    if (!result)
        return result;
    const int index = pickSheet(names, wanted);
    if (index < 0)
        return Result::failure(missingSheet(path, wanted));
    if (freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        return Result::failure(badWorkbook(path));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK || rows > kXlsMaxRows
        || columns > kXlsMaxColumns)
        return Result::failure(badWorkbook(path));
    sheet->name = names.at(index);
    sheet->rows.clear();
    for (unsigned int r = 0; r < rows; ++r) {
        QList<SheetCell> cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, r, c, &cell) != FREEXL_OK)
                continue;
            QVariant value;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                value = double(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = cell.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                value = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                value = QDate::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd"));
                break;
            case FREEXL_CELL_DATETIME:
                value = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                              QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                break;
            case FREEXL_CELL_TIME:
                value = QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("hh:mm:ss"));
                break;
            default:
                break;
            }
            if (value.isValid())
                cells.append({int(c) + 1, value});
        }
        sheet->rows.append(cells);
        if (progress && (r + 1) % 100 == 0 && !progress(int(r + 1), int(rows)))
            return Result::stopped();
    }
    finishRows(sheet);
    return Result::success();
}

// ---- .xlsx through libzip and pugixml ----

QString decodeEscapes(const QString &text)
{
    // Control characters are stored as _xHHHH_.
    if (!text.contains(QStringLiteral("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString richText(const pugi::xml_node &si)
{
    // Plain <t>, or runs <r><t>; phonetic hints <rPh> are not part of it.
    QString text;
    for (pugi::xml_node child : si.children()) {
        const std::string_view name = child.name();
        if (name == "t")
            text += QString::fromUtf8(child.text().get());
        else if (name == "r")
            text += QString::fromUtf8(child.child("t").text().get());
    }
    return decodeEscapes(text);
}

bool isDateFormatCode(const QString &code)
{
    // A format shows a date when it has y, m or d outside quotes and
    // brackets (not counting the [Red] style colour words).
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (bracket && c == u']')
            bracket = false;
        else if (!quoted && !bracket && c == u'\\')
            ++i;
        else if (!quoted && !bracket && (c == u'y' || c == u'Y' || c == u'd' || c == u'D'))
            return true;
    }
    return false;
}

QString columnName(int column)
{
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}

bool parseCellRef(const char *ref, int *row, int *column)
{
    int col = 0;
    const char *p = ref;
    while (*p >= 'A' && *p <= 'Z') {
        col = col * 26 + (*p - 'A' + 1);
        ++p;
        if (col > 16384)
            return false;
    }
    int r = 0;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        ++p;
        if (r > 1048576)
            return false;
    }
    if (*p != 0 || col == 0 || r == 0)
        return false;
    *row = r;
    *column = col;
    return true;
}

QVariant serialToDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    const double fraction = serial - double(days);
    const QDate date = base.addDays(days);
    if (fraction < 1e-9)
        return date;
    const int seconds = int(std::lround(fraction * 86400.0));
    return QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

struct XlsxBook {
    detail::ZipReader zip;
    QStringList names;
    QStringList sheetPaths;
    QString sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    QStringList sharedStrings;
    // Why the shared strings could not be read; only a cell that needs them
    // fails the read.
    QString sharedStringsProblem;
    QList<bool> dateStyles;
    bool date1904 = false;
};

// Empty when the part was read; else why not, in the user's words.
QString loadXml(const detail::ZipReader &zip, const QString &name, pugi::xml_document *doc,
                qint64 limit = detail::kSmallPartLimit)
{
    QByteArray data;
    const auto status = zip.read(name, &data, limit);
    if (status != detail::ZipReader::ReadStatus::Ok)
        return detail::ZipReader::reason(status, name, limit);
    if (!doc->load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata_single))
        return QStringLiteral("%1 內容損壞").arg(name);
    return {};
}

void loadSharedStrings(XlsxBook *book)
{
    const QString &name = book->sharedStringsPath;
    if (!book->zip.contains(name)) {
        book->sharedStringsProblem = QStringLiteral("活頁簿缺少共用字串表 %1").arg(name);
        return;
    }
    pugi::xml_document strings;
    book->sharedStringsProblem = loadXml(book->zip, name, &strings, detail::kSharedStringsLimit);
    if (!book->sharedStringsProblem.isEmpty())
        return;
    const pugi::xml_node sst = strings.child("sst");
    if (!sst) {
        book->sharedStringsProblem = QStringLiteral("%1 內容損壞").arg(name);
        return;
    }
    for (pugi::xml_node si : sst.children("si"))
        book->sharedStrings.append(richText(si));
}

QString resolveTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    path.replace(QStringLiteral("/./"), QStringLiteral("/"));
    return path;
}

Result openXlsx(const QString &path, XlsxBook *book)
{
    QString reason;
    if (!book->zip.open(path, &reason))
        return Result::failure(openFailedMessage(path, reason));
    pugi::xml_document workbook;
    pugi::xml_document rels;
    for (const auto &[name, doc] : {std::pair{QStringLiteral("xl/workbook.xml"), &workbook},
                                    std::pair{QStringLiteral("xl/_rels/workbook.xml.rels"), &rels}}) {
        if (const QString why = loadXml(book->zip, name, doc); !why.isEmpty())
            return Result::failure(badWorkbook(path, book->zip.contains(name) ? why : QString()));
    }
    QHash<QString, QString> targets;
    for (pugi::xml_node rel : rels.child("Relationships").children("Relationship")) {
        const QString target = resolveTarget(QString::fromUtf8(rel.attribute("Target").value()));
        targets.insert(QString::fromUtf8(rel.attribute("Id").value()), target);
        if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(QStringLiteral("/sharedStrings")))
            book->sharedStringsPath = target;
    }
    const pugi::xml_node wb = workbook.child("workbook");
    const QString pr = QString::fromUtf8(wb.child("workbookPr").attribute("date1904").value());
    book->date1904 = pr == u"1" || pr == u"true";
    for (pugi::xml_node s : wb.child("sheets").children("sheet")) {
        book->names.append(QString::fromUtf8(s.attribute("name").value()));
        book->sheetPaths.append(targets.value(QString::fromUtf8(s.attribute("r:id").value())));
    }

    pugi::xml_document styles;
    if (loadXml(book->zip, QStringLiteral("xl/styles.xml"), &styles).isEmpty()) {
        QHash<int, bool> custom;
        for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            custom.insert(f.attribute("numFmtId").as_int(),
                          isDateFormatCode(QString::fromUtf8(f.attribute("formatCode").value())));
        for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
            const int id = xf.attribute("numFmtId").as_int();
            const bool builtinDate = (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36)
                                     || (id >= 50 && id <= 58);
            book->dateStyles.append(custom.contains(id) ? custom.value(id) : builtinDate);
        }
    }
    return Result::success();
}

Result readXlsx(const QString &path, const QString &wanted, Sheet *sheet, const Progress &progress)
{
    XlsxBook book;
    Result result = openXlsx(path, &book);
    if (!result)
        return result;
    const int index = pickSheet(book.names, wanted);
    if (index < 0)
        return Result::failure(missingSheet(path, wanted));
    pugi::xml_document doc;
    const QString sheetPath = book.sheetPaths.at(index);
    if (const QString why = loadXml(book.zip, sheetPath, &doc, detail::kWorksheetLimit); !why.isEmpty())
        return Result::failure(badWorkbook(path, book.zip.contains(sheetPath) ? why : QString()));
    loadSharedStrings(&book);
    sheet->name = book.names.at(index);
    sheet->rows.clear();

    int nextRow = 1;
    int done = 0;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
        if (progress && ++done % 100 == 0 && !progress(done, 0))
            return Result::stopped();
        int rowNumber = row.attribute("r").as_int(nextRow);
        if (rowNumber < nextRow || rowNumber > 1048576)
            rowNumber = nextRow;
        nextRow = rowNumber + 1;
        while (sheet->rows.size() < rowNumber)
            sheet->rows.append(QList<SheetCell>());
        QList<SheetCell> &cells = sheet->rows[rowNumber - 1];
        int nextColumn = 1;
        for (pugi::xml_node c : row.children("c")) {
            int r = rowNumber;
            int column = nextColumn;
            if (const char *ref = c.attribute("r").value(); *ref)
                parseCellRef(ref, &r, &column);
            nextColumn = column + 1;
            const std::string_view type = c.attribute("t").value();
            const char *v = c.child("v").text().get();
            QVariant value;
            if (type == "s" && *v) {
                // A text the workbook has lost is refused, not read as blank.
                const QString cell = QStringLiteral("%1%2").arg(columnName(column)).arg(rowNumber);
                if (!book.sharedStringsProblem.isEmpty())
                    return Result::failure(badWorkbook(
                        path, book.sharedStringsProblem + QStringLiteral("，儲存格 %1 的文字無法讀出").arg(cell)));
                bool ok = false;
                const int i = QString::fromLatin1(v).trimmed().toInt(&ok);
                if (!ok || i < 0 || i >= book.sharedStrings.size())
                    return Result::failure(badWorkbook(
                        path, QStringLiteral("儲存格 %1 指向不存在的共用字串，活頁簿內容損壞").arg(cell)));
                value = book.sharedStrings.at(i);
            } else if (type == "inlineStr") {
                value = richText(c.child("is"));
            } else if (type == "str" || type == "e") {
                value = decodeEscapes(QString::fromUtf8(v));
            } else if (type == "b") {
                value = QString::fromLatin1(v) == u"1";
            } else if (type == "d") {
                value = QDateTime::fromString(QString::fromLatin1(v), Qt::ISODate);
            } else if (*v) {
                bool ok = false;
                const double number = QString::fromLatin1(v).toDouble(&ok);
                if (ok) {
                    const int style = c.attribute("s").as_int(0);
                    const bool isDate = style >= 0 && style < book.dateStyles.size() && book.dateStyles.at(style);
                    value = isDate ? serialToDate(number, book.date1904) : QVariant(number);
                }
            }
            if (value.isValid())
                cells.append({column, value});
        }
    }
    finishRows(sheet);
    return Result::success();
}

} // namespace

Result sheetNames(const QString &path, QStringList *names)
{
    QString error;
    switch (kindOf(path, &error)) {
    case Kind::Xlsx: {
        XlsxBook book;
        Result result = openXlsx(path, &book);
        if (result)
            *names = book.names;
        return result;
    }
    case Kind::Xls: {
        XlsFile xls;
        return openXls(path, &xls, names, true);
    }
    default:
        return Result::failure(error);
    }
}

Result readSheet(const QString &path, const QString &sheetName, Sheet *sheet, const Progress &progress)
{
    QString error;
    switch (kindOf(path, &error)) {
    case Kind::Xlsx:
        return readXlsx(path, sheetName, sheet, progress);
    case Kind::Xls:
        return readXls(path, sheetName, sheet, progress);
    default:
        return Result::failure(error);
    }
}

} // namespace qoffice
