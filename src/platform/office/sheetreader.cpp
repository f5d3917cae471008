/*
 * Reads sheets from .xlsx and .xls workbooks into Sheet values or hands them on row by row. Public
 * calls first check the file's leading bytes, then take one of two paths. For .xlsx, the workbook,
 * relationships, styles and shared strings are loaded into an XlsxBook, and the chosen worksheet
 * is inflated in a stream and fed to WorksheetParser. For .xls, a separate quelt-xlsread process
 * is run under a deadline and byte limit, and its reply is parsed line by line. Both paths end in
 * finishRows or a row sink, so each row's cells are in ascending column order.
 */
#include "platform/office/sheetreader.h"

#include "platform/office/csv.h"
#include "platform/office/xlsreply.h"
#include "platform/office/xmlpullscanner.h"
#include "platform/office/zipfile.h"

#include <QDate>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace qoffice {

// Integral doubles below 1e15 print without a fraction: 12.0 gives "12" and 3.5 gives "3.5".
// Larger, fractional or non-finite values use the shortest round-tripping form.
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
    // Rows are 1-based, so row 0 or a row past the end gives an invalid QVariant and never touches
    // `rows`.
    if (row < 1 || row > rows.size())
        return {};
    return rowValue(rows.at(row - 1), column);
}

QVariant rowValue(const QList<SheetCell> &cells, int column)
{
    // Binary search, so `cells` must be sorted by column with no repeats; orderCells keeps that
    // invariant for every row stored or handed on.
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
    // Returns the first matching column, scanning 1..columnCount; a title found twice gives the
    // leftmost.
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
    // Only the first eight bytes decide the kind, whatever the file name; a file shorter than that
    // matches neither and is refused.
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

// Puts each row's cells in column order (a later value for the same cell
// wins) and drops blank rows at the end: a sheet may claim a far larger
// size than it fills.
void orderCells(QList<SheetCell> &row);

void finishRows(Sheet *sheet)
{
    // columnCount is rebuilt from scratch: after ordering, a row's last cell holds its highest
    // column, so the maximum of those is the widest column.
    sheet->columnCount = 0;
    for (QList<SheetCell> &row : sheet->rows) {
        orderCells(row);
        if (!row.isEmpty())
            sheet->columnCount = qMax(sheet->columnCount, row.last().column);
    }
    // Rows are padded with empty lists to keep row numbers aligned, so only trailing empty rows
    // can be dropped here.
    while (!sheet->rows.isEmpty() && sheet->rows.last().isEmpty())
        sheet->rows.removeLast();
}

// ---- .xls through quelt-xlsread ----

QString xlsReaderProgram()
{
    // Lookup order: an explicit setup value, then the QUELT_XLSREAD environment variable, then a
    // program beside the running executable.
    const detail::XlsReaderSetup &setup = detail::xlsReaderSetup();
    if (!setup.program.isEmpty())
        return setup.program;
    if (QString program = qEnvironmentVariable("QUELT_XLSREAD"); !program.isEmpty())
        return program;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quelt-xlsread"));
}

QString refusalReason(detail::XlsRefusal refusal)
{
    switch (refusal) {
    case detail::XlsRefusal::Protected:
        return QStringLiteral("活頁簿有密碼保護");
    case detail::XlsRefusal::TooLarge:
        return QStringLiteral("檔案超過 256 MB，不是可讀入的活頁簿");
    case detail::XlsRefusal::Unreadable:
        return QStringLiteral("檔案無法讀取");
    // Any other refusal gives an empty reason, which badWorkbook turns into its generic
    // damaged-workbook message.
    default:
        return QString();
    }
}

// Runs quelt-xlsread on `path` and takes its reply: the names, and with
// `wanted` the sheet it names. freexl may crash, hang or be subverted by a
// forged file, so it runs apart, in limited time, and its reply is checked
// line by line; nothing is handed back unless the whole reply is sound.
Result readXlsApart(const QString &path, const QString *wanted, QStringList *names, Sheet *sheet,
                    const Progress &progress)
{
    const detail::XlsReaderSetup &setup = detail::xlsReaderSetup();
    const QString program = xlsReaderProgram();
    const QString programName = QFileInfo(program).fileName();
    const QFileInfo programFile(program);
    if (!programFile.isFile() || !programFile.isExecutable())
        return Result::failure(openFailedMessage(
            path, QStringLiteral("找不到讀取 .xls 活頁簿所需的程式 %1，請重新安裝本系統").arg(programName)));

    QProcess helper;
    helper.setProgram(programFile.absoluteFilePath());
    helper.setArguments(wanted ? QStringList{QStringLiteral("--sheet"), *wanted, path}
                               : QStringList{QStringLiteral("--names"), path});
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // One deadline covers starting the helper and reading its whole reply; waits below are cut to
    // what remains of it.
    const QDeadlineTimer deadline(setup.timeoutMs);
    helper.start(QIODevice::ReadOnly);
    if (!helper.waitForStarted(int(qMax<qint64>(deadline.remainingTime(), 1))))
        return Result::failure(
            openFailedMessage(path, QStringLiteral("無法啟動讀取 .xls 活頁簿所需的程式 %1").arg(programName)));

    // Every failure after the helper starts kills it and waits, so no child process outlives this
    // call.
    const auto failed = [&](const QString &reason) {
        helper.kill();
        helper.waitForFinished();
        return Result::failure(openFailedMessage(path, reason));
    };
    const QString garbled = QStringLiteral("讀取 .xls 活頁簿的程式傳回無法辨識的內容，檔案可能損壞或遭竄改");
    detail::XlsReplyParser reply(wanted);
    QByteArray pending;
    qint64 total = 0;
    int reported = 0;
    for (;;) {
        // The state is sampled before reading, so output written just before the helper exited is
        // still drained in this same pass before the loop breaks.
        const bool ended = helper.state() == QProcess::NotRunning;
        const QByteArray chunk = helper.readAll();
        total += chunk.size();
        // The limit counts all bytes received, not just buffered ones, so an endless stream of
        // short valid lines still fails.
        if (total > setup.replyLimit)
            return failed(QStringLiteral("活頁簿的內容過大，檔案可能損壞或遭竄改"));
        pending += chunk;
        qsizetype start = 0;
        // Each complete line goes to the parser; `start` ends up just past the last line feed so
        // only a partial line stays in `pending`.
        for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0; start = end + 1) {
            if (!reply.takeLine(QByteArrayView(pending).sliced(start, end - start)))
                return failed(garbled);
            // Heard by the hundred rows, however the reply arrives.
            if (progress && reply.lastRow() >= reported + 100) {
                // Rounded down to a hundred: if lastRow jumps from 0 to 250 in one chunk, progress
                // hears 200 once, and next hears at 300 or more.
                reported = reply.lastRow() / 100 * 100;
                if (!progress(reported, reply.declaredRows())) {
                    helper.kill();
                    helper.waitForFinished();
                    return Result::stopped();
                }
            }
        }
        pending.remove(0, start);
        // A partial line longer than the per-line limit cannot become valid, so it fails now
        // rather than growing until the reply limit.
        if (pending.size() > detail::kXlsReplyLineLimit)
            return failed(garbled);
        if (ended)
            break;
        if (deadline.hasExpired())
            return failed(QStringLiteral("讀取 .xls 活頁簿超過 %1 秒仍未完成，檔案可能損壞或遭竄改")
                              .arg((setup.timeoutMs + 999) / 1000));
        // Waits at most a second at a time so the loop rechecks the helper's state and the
        // deadline even when no output arrives.
        helper.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000))));
    }
    // Checks run in order: a crash or non-zero exit, then a trailing partial line or incomplete
    // reply, then a refusal, then a missing sheet; only then are results written back.
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return Result::failure(
            openFailedMessage(path, QStringLiteral("讀取 .xls 活頁簿的程式異常結束，檔案可能損壞或遭竄改")));
    if (!pending.isEmpty() || !reply.finished())
        return Result::failure(openFailedMessage(path, garbled));
    if (reply.refusal() != detail::XlsRefusal::None)
        return Result::failure(badWorkbook(path, refusalReason(reply.refusal())));
    if (reply.missingSheet())
        return Result::failure(missingSheet(path, *wanted));
    if (names)
        *names = reply.names();
    if (sheet) {
        Sheet &read = reply.sheet();
        finishRows(&read);
        *sheet = std::move(read);
    }
    return Result::success();
}

// ---- .xlsx through libzip and pugixml ----

QString decodeEscapes(const QString &text)
{
    // Control characters are stored as _xHHHH_.
    if (!text.contains(QStringLiteral("_x")))
        return text;
    // Only an exact four-hex-digit escape is replaced; text like "_x12_" stays as it is. For
    // example, "a_x0009_b" becomes "a", a tab, "b".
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
    // Only direct <t> children and the <t> of each <r> run count; other children such as <rPh> or
    // formatting are skipped.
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
    // Quotes toggle, so a quoted "d" is literal; a backslash skips the next character. For
    // example, "[Red]0.00" is not a date because its "d" is inside brackets, while "yyyy/mm/dd" is
    // one at its first "y".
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
    // Bijective base 26: column 28 takes 'A' + 27 % 26 = 'B', then (28 - 1) / 26 = 1 gives 'A', so
    // the name is "AB".
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}

bool parseCellRef(QByteArrayView ref, int *row, int *column)
{
    int col = 0;
    qsizetype i = 0;
    // Only uppercase letters followed by digits are accepted. "AB12" gives column 1*26+2 = 28 and
    // row 12. A lowercase ref, a trailing character, a missing part or a value over the limits
    // fails and leaves the outputs untouched.
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
        col = col * 26 + (ref[i] - 'A' + 1);
        if (col > 16384)
            return false;
    }
    int r = 0;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) {
        r = r * 10 + (ref[i] - '0');
        if (r > 1048576)
            return false;
    }
    if (i != ref.size() || col == 0 || r == 0)
        return false;
    *row = r;
    *column = col;
    return true;
}

QVariant serialToDate(double serial, bool date1904)
{
    // Values that are negative, non-finite or beyond the accepted range stay as plain numbers
    // instead of becoming dates.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The whole part counts days from the base and the fraction is the time of day: 45000.5 gives
    // base plus 45000 days at 43200 seconds, 12:00:00. A fraction under 1e-9 gives a bare QDate.
    const qint64 days = qint64(std::floor(serial));
    const double fraction = serial - double(days);
    const QDate date = base.addDays(days);
    if (fraction < 1e-9)
        return date;
    const int seconds = int(std::lround(fraction * 86400.0));
    return QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

// Holds what openXlsx learns about a workbook and keeps the zip open for the worksheet stream.
// names and sheetPaths run in parallel by sheet index. dateStyles is indexed by a cell's style
// number, in cellXfs order.
struct XlsxBook {
    detail::ZipReader zip;
    QStringList names;
    QStringList sheetPaths;
    QString sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    QString sheetPath; // of the sheet being read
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
    // Parts larger than `limit` are refused by the zip reader, and its status becomes the
    // user-facing reason.
    const auto status = zip.read(name, &data, limit);
    if (status != detail::ZipReader::ReadStatus::Ok)
        return detail::ZipReader::reason(status, name, limit);
    // A cell's value is kept in its element, not in a node of its own: a
    // worksheet of a million cells holds a million fewer nodes.
    if (!doc->load_buffer(data.constData(), size_t(data.size()),
                          pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata))
        return QStringLiteral("%1 內容損壞").arg(name);
    return {};
}

void loadSharedStrings(XlsxBook *book)
{
    const QString &name = book->sharedStringsPath;
    // A missing or broken string table is recorded rather than returned, so a sheet that uses no
    // shared strings still reads.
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
    // Targets are relative to "xl/" unless rooted: "/xl/worksheets/sheet1.xml" loses its slash,
    // and "./worksheets/sheet1.xml" becomes "xl/./worksheets/sheet1.xml" and then
    // "xl/worksheets/sheet1.xml".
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
        // Both parts are required. A part that exists but cannot be read gives its specific
        // reason, while a missing part gives the generic damaged-workbook message.
        if (const QString why = loadXml(book->zip, name, doc); !why.isEmpty())
            return Result::failure(badWorkbook(path, book->zip.contains(name) ? why : QString()));
    }
    QHash<QString, QString> targets;
    for (pugi::xml_node rel : rels.child("Relationships").children("Relationship")) {
        const QString target = resolveTarget(QString::fromUtf8(rel.attribute("Target").value()));
        targets.insert(QString::fromUtf8(rel.attribute("Id").value()), target);
        // A shared-strings relationship overrides the default path, which is used only when the
        // workbook declares none.
        if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(QStringLiteral("/sharedStrings")))
            book->sharedStringsPath = target;
    }
    const pugi::xml_node wb = workbook.child("workbook");
    const QString pr = QString::fromUtf8(wb.child("workbookPr").attribute("date1904").value());
    book->date1904 = pr == u"1" || pr == u"true";
    for (pugi::xml_node s : wb.child("sheets").children("sheet")) {
        book->names.append(QString::fromUtf8(s.attribute("name").value()));
        // A sheet whose r:id has no relationship gets an empty path, which later fails the
        // contains check in readXlsxRows.
        book->sheetPaths.append(targets.value(QString::fromUtf8(s.attribute("r:id").value())));
    }

    pugi::xml_document styles;
    // Styles are optional: if they cannot be read, dateStyles stays empty and no number is treated
    // as a date.
    if (loadXml(book->zip, QStringLiteral("xl/styles.xml"), &styles).isEmpty()) {
        QHash<int, bool> custom;
        for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            custom.insert(f.attribute("numFmtId").as_int(),
                          isDateFormatCode(QString::fromUtf8(f.attribute("formatCode").value())));
        for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
            const int id = xf.attribute("numFmtId").as_int();
            const bool builtinDate =
                (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
            // A custom format with the same id overrides the built-in date list, so the workbook's
            // own format code decides.
            book->dateStyles.append(custom.contains(id) ? custom.value(id) : builtinDate);
        }
    }
    return Result::success();
}

// Puts a row's cells in column order, a later value for the same cell
// winning.
void orderCells(QList<SheetCell> &row)
{
    // Fast path: a row already strictly ascending, as well-formed sheets give, is left untouched.
    const bool ordered = std::adjacent_find(row.cbegin(), row.cend(),
                                            [](const SheetCell &a, const SheetCell &b) { return a.column >= b.column; })
                         == row.cend();
    if (ordered)
        return;
    // Stable sort keeps arrival order among equal columns, so the loop below keeps the last one.
    // Columns 3, 1, 3 become 1 and then the second 3.
    std::stable_sort(row.begin(), row.end(),
                     [](const SheetCell &a, const SheetCell &b) { return a.column < b.column; });
    QList<SheetCell> unique;
    for (const SheetCell &cell : std::as_const(row)) {
        if (!unique.isEmpty() && unique.last().column == cell.column)
            unique.last() = cell;
        else
            unique.append(cell);
    }
    row = unique;
}

// A worksheet's rows as its bytes arrive: a pull scanner that holds one
// row, whatever the sheet's size. Each filled row goes to the sink in
// ascending order; a row numbered before the last goes after it, as it came.
class WorksheetParser {
public:
    // Keeps references to the path, book, sink and progress, so the parser must not outlive the
    // caller's objects.
    WorksheetParser(const QString &path, const XlsxBook &book, const SheetRowSink &take, const Progress &progress)
        : m_path(path), m_book(book), m_take(take), m_progress(progress)
    {}

    // Parses what has come so far; false when the read ends here (failed
    // or stopped).
    bool feed(QByteArrayView bytes)
    {
        m_xml.feed(bytes);
        return parse();
    }
    // After the last bytes: the document must be whole.
    bool finish()
    {
        m_xml.finish();
        return parse();
    }
    const Result &result() const { return m_result; }

private:
    enum class Text { None, Value, Inline };
    enum class Type { Number, Shared, Inline, Text, Boolean, Date };
    using Scanner = detail::XmlPullScanner;

    bool parse()
    {
        for (;;) {
            // Drains every token available; NeedMore means the scanner needs more bytes, and text
            // split across feeds keeps accumulating in m_value or m_inline.
            switch (m_xml.next()) {
            case Scanner::Token::StartElement:
                startElement(m_xml.name());
                break;
            case Scanner::Token::EndElement:
                if (!endElement(m_xml.name()))
                    return false;
                break;
            case Scanner::Token::Text:
                if (m_text == Text::Value)
                    m_value += m_xml.text();
                else if (m_text == Text::Inline)
                    m_inline += m_xml.text();
                break;
            case Scanner::Token::NeedMore:
            case Scanner::Token::End:
                return true;
            case Scanner::Token::Error:
                m_result = Result::failure(badWorkbook(m_path, QStringLiteral("%1 內容損壞").arg(m_book.sheetPath)));
                return false;
            }
        }
    }

    QByteArrayView attribute(std::string_view name) const
    {
        const std::string_view value = m_xml.attribute(name);
        return QByteArrayView(value.data(), qsizetype(value.size()));
    }

    static Type typeOf(QByteArrayView t)
    {
        if (t == "s")
            return Type::Shared;
        if (t == "inlineStr")
            return Type::Inline;
        if (t == "str" || t == "e")
            return Type::Text;
        if (t == "b")
            return Type::Boolean;
        if (t == "d")
            return Type::Date;
        return Type::Number;
    }

    void startElement(std::string_view name)
    {
        // Everything before <sheetData>, such as column widths and views, is ignored.
        if (name == "sheetData") {
            m_inSheetData = true;
        } else if (!m_inSheetData) {
            return;
        } else if (name == "row") {
            bool ok = false;
            int number = attribute("r").toInt(&ok);
            // A missing, unreadable, out-of-range or backward row number takes the next number
            // instead. After row 5, a row marked 3 becomes row 6, keeping numbers ascending for
            // the sink.
            if (!ok || number < m_nextRow || number > 1048576)
                number = m_nextRow;
            m_row = number;
            m_nextRow = number + 1;
            m_nextColumn = 1;
            m_cells.clear();
        } else if (name == "c") {
            int row = m_row;
            m_column = m_nextColumn;
            // A cell without a usable reference takes the column after the previous cell, since
            // parseCellRef leaves m_column unchanged when it fails.
            if (const QByteArrayView ref = attribute("r"); !ref.isEmpty())
                parseCellRef(ref, &row, &m_column);
            m_nextColumn = m_column + 1;
            m_type = typeOf(attribute("t"));
            // A missing style attribute parses as 0, the default style.
            m_style = attribute("s").toInt();
            m_value.clear();
            m_inline.clear();
            m_inlineString = false;
        } else if (name == "v") {
            m_text = Text::Value;
        } else if (name == "is") {
            m_inlineString = true;
        } else if (name == "rPh") {
            m_phonetic = true; // a reading hint, not part of the text
        } else if (name == "t" && m_inlineString && !m_phonetic) {
            m_text = Text::Inline;
        }
    }

    bool endElement(std::string_view name)
    {
        if (name == "v" || name == "t") {
            m_text = Text::None;
        } else if (name == "rPh") {
            m_phonetic = false;
        } else if (name == "is") {
            m_inlineString = false;
        } else if (name == "c" && m_inSheetData) {
            QVariant value;
            if (!cellValue(&value))
                return false;
            // Blank cells give an invalid value and are not stored, so a row holds only filled
            // cells.
            if (value.isValid())
                m_cells.append({m_column, value});
        } else if (name == "row" && m_inSheetData) {
            // Every row counts toward progress, including empty ones, reported every hundredth
            // with total 0 as the total is unknown while streaming.
            if (m_progress && ++m_rowsRead % 100 == 0 && !m_progress(m_rowsRead, 0))
                return stop();
            // Rows with no filled cells are never handed to the sink.
            if (m_cells.isEmpty())
                return true;
            orderCells(m_cells);
            if (!m_take(m_row, m_cells))
                return stop();
        } else if (name == "sheetData") {
            m_inSheetData = false;
        }
        return true;
    }

    bool stop()
    {
        m_result = Result::stopped();
        return false;
    }

    static QString text(const std::string &utf8) { return decodeEscapes(QString::fromUtf8(utf8)); }

    // The value of the cell just read (an invalid one when blank); false,
    // with the reason, when it names a text the workbook does not have.
    bool cellValue(QVariant *value)
    {
        const QByteArrayView v(m_value);
        switch (m_type) {
        case Type::Shared: {
            // A shared-string cell with no value is blank and is accepted even when the string
            // table is unusable.
            if (v.isEmpty())
                break;
            // A text the workbook has lost is refused, not read as blank;
            // the cell is named only then (a sheet has millions).
            const auto cell = [this] { return QStringLiteral("%1%2").arg(columnName(m_column)).arg(m_row); };
            if (!m_book.sharedStringsProblem.isEmpty()) {
                m_result = Result::failure(badWorkbook(
                    m_path, m_book.sharedStringsProblem + QStringLiteral("，儲存格 %1 的文字無法讀出").arg(cell())));
                return false;
            }
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= m_book.sharedStrings.size()) {
                m_result = Result::failure(
                    badWorkbook(m_path, QStringLiteral("儲存格 %1 指向不存在的共用字串，活頁簿內容損壞").arg(cell())));
                return false;
            }
            *value = m_book.sharedStrings.at(i);
            break;
        }
        case Type::Inline:
            *value = text(m_inline);
            break;
        case Type::Text:
            *value = text(m_value);
            break;
        case Type::Boolean:
            *value = v == "1";
            break;
        case Type::Date:
            *value = QDateTime::fromString(QString::fromUtf8(v), Qt::ISODate);
            break;
        case Type::Number:
            // An empty or unparsable number leaves the value invalid, so the cell counts as blank.
            if (!v.isEmpty()) {
                bool ok = false;
                const double number = v.toDouble(&ok);
                if (ok) {
                    // The style must index a known cellXfs entry marked as a date; otherwise the
                    // number stays a double.
                    const bool isDate =
                        m_style >= 0 && m_style < m_book.dateStyles.size() && m_book.dateStyles.at(m_style);
                    *value = isDate ? serialToDate(number, m_book.date1904) : QVariant(number);
                }
            }
            break;
        }
        return true;
    }

    const QString &m_path;
    const XlsxBook &m_book;
    const SheetRowSink &m_take;
    const Progress &m_progress;
    Scanner m_xml;
    Result m_result = Result::success();
    bool m_inSheetData = false;
    int m_rowsRead = 0;
    // m_nextRow is one past the last row number used, so a row without a usable number continues
    // the sequence.
    int m_row = 0, m_nextRow = 1;
    QList<SheetCell> m_cells;
    int m_column = 0, m_nextColumn = 1, m_style = 0;
    Type m_type = Type::Number;
    // Cell text is kept as raw bytes and converted only once the cell closes, so multi-byte
    // characters split across chunks stay intact.
    std::string m_value, m_inline; // UTF-8, as parsed
    Text m_text = Text::None;
    bool m_inlineString = false, m_phonetic = false;
};

Result readXlsxRows(const QString &path, const QString &wanted, QString *name, const SheetRowSink &take,
                    const Progress &progress)
{
    XlsxBook book;
    Result result = openXlsx(path, &book);
    if (!result)
        return result;
    // detail::pickSheet returns a negative index when no sheet matches the name, which becomes a
    // missing-sheet failure.
    const int index = detail::pickSheet(book.names, wanted);
    if (index < 0)
        return Result::failure(missingSheet(path, wanted));
    book.sheetPath = book.sheetPaths.at(index);
    if (!book.zip.contains(book.sheetPath))
        return Result::failure(badWorkbook(path));
    // Shared strings load only after the sheet has been found, so a wrong sheet name fails before
    // the potentially large table is read.
    loadSharedStrings(&book);
    if (name)
        *name = book.names.at(index);
    WorksheetParser parser(path, book, take, progress);
    bool parsed = true;
    // The callback's false stops inflation at once. `parsed` records it so the parser's own
    // reason, a failure or a stop, takes priority over the stream's status.
    const auto status = book.zip.stream(book.sheetPath, detail::kStreamedWorksheetLimit, [&](QByteArrayView bytes) {
        parsed = parser.feed(bytes);
        return parsed;
    });
    if (!parsed)
        return parser.result();
    if (status != detail::ZipReader::ReadStatus::Ok)
        return Result::failure(
            badWorkbook(path, detail::ZipReader::reason(status, book.sheetPath, detail::kStreamedWorksheetLimit)));
    // finish catches a worksheet cut off mid-element, which no feed call could report.
    if (!parser.finish())
        return parser.result();
    return Result::success();
}

// The whole sheet, gathered from its rows.
Result readXlsx(const QString &path, const QString &wanted, Sheet *sheet, const Progress &progress)
{
    sheet->rows.clear();
    Result result = readXlsxRows(
        path, wanted, &sheet->name,
        [sheet](int row, const QList<SheetCell> &cells) {
            // Empty lists fill the gaps so rows[r - 1] is row r. After row 1, row 4 adds two empty
            // rows and then appends its cells. This relies on the parser's ascending row order.
            while (sheet->rows.size() < row - 1)
                sheet->rows.append(QList<SheetCell>());
            sheet->rows.append(cells);
            return true;
        },
        progress);
    if (result)
        finishRows(sheet);
    return result;
}

} // namespace

Result sheetNames(const QString &path, QStringList *names)
{
    QString error;
    switch (kindOf(path, &error)) {
    case Kind::Xlsx: {
        // Only the workbook, relationships and styles are read here; no worksheet or shared
        // strings are touched.
        XlsxBook book;
        Result result = openXlsx(path, &book);
        if (result)
            *names = book.names;
        return result;
    }
    case Kind::Xls:
        // The helper runs with --names and no progress; sheet is null so no rows are kept.
        return readXlsApart(path, nullptr, names, nullptr, {});
    default:
        return Result::failure(error);
    }
}

Result readSheetRows(const QString &path, const QString &sheetName, const SheetRowSink &take, const Progress &progress)
{
    QString error;
    switch (kindOf(path, &error)) {
    case Kind::Xlsx:
        return readXlsxRows(path, sheetName, nullptr, take, progress);
    case Kind::Xls: {
        // A .xls sheet is small (65,536 rows at most): read whole, then handed on.
        Sheet sheet;
        Result read = readXlsApart(path, &sheetName, nullptr, &sheet, progress);
        if (!read)
            return read;
        // Stored rows are 0-based, so the sink gets r + 1. Padding rows are skipped, matching the
        // .xlsx path, which hands on only filled rows.
        for (int r = 0; r < sheet.rowCount(); ++r)
            if (!sheet.rows.at(r).isEmpty() && !take(r + 1, sheet.rows.at(r)))
                return Result::stopped();
        return read;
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
        // Rows are finished inside readXlsApart, so the .xls path needs no separate finishRows
        // call here.
        return readXlsApart(path, &sheetName, nullptr, sheet, progress);
    default:
        return Result::failure(error);
    }
}

} // namespace qoffice
