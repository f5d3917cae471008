/*
 * Fills in an .xlsx template. open loads the workbook, its relationships, its content types, the
 * chosen worksheet and that sheet's drawing into pugixml documents. setText, setNumber, setValue
 * and copyRows then edit them in memory, and save serialises the changed parts into a rewritten
 * copy of the zip. Each editing call and save first checks loaded, so they do nothing, or fail,
 * until open has succeeded. Private keeps rows, an ordered map from row number to its row element,
 * which places new rows in ascending order, and lastRow, the highest row seen, which save uses to
 * stretch the print area. Shared formulas are expanded at open so that cells can be overwritten
 * and rows copied one by one.
 */
#include "platform/office/xlsxtemplate.h"

#include "platform/office/csv.h"
#include "platform/office/xlsxwriter.h"
#include "platform/office/zipfile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <map>
#include <sstream>

namespace qoffice {

namespace {

// Base 26 with no zero digit. For 28: (27 % 26) = 1 gives B and 27 / 26 = 1; then 0 gives A, so
// the result is "AB". Zero or a negative column gives an empty string.
QString columnLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

QString cellName(int row, int column)
{
    return columnLetters(column) + QString::number(row);
}

// The inverse of columnLetters: "AB" gives 1 * 26 + 2 = 28. Callers pass only uppercase letters,
// as the regular expressions guarantee.
int columnNumber(const QString &letters)
{
    int c = 0;
    for (QChar ch : letters)
        c = c * 26 + (ch.unicode() - u'A' + 1);
    return c;
}

// Accepts $ markers and up to three letters, up to 18278 for ZZZ, with no upper bound check. A row
// of 0, or one too large for int (which toInt turns into 0), is refused.
bool splitRef(const QString &ref, int *row, int *column)
{
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]+)$"));
    const QRegularExpressionMatch m = cell.match(ref);
    if (!m.hasMatch())
        return false;
    *column = columnNumber(m.captured(1));
    *row = m.captured(2).toInt();
    return *row > 0;
}

// Moves the relative references of a formula by rows and columns, as a
// spreadsheet does when cells are copied; text in quotes is left alone.
QString shiftFormula(const QString &formula, int rows, int columns)
{
    // The lookahead rejects a match followed by a digit, a letter, _ or (. So "LOG10(" is a
    // function call and "A1B" is a name, and neither is treated as a reference.
    static const QRegularExpression ref(QStringLiteral("(\\$?)([A-Z]{1,3})(\\$?)([0-9]+)(?![0-9A-Za-z_(])"));
    QString out;
    // After splitting on quotes, odd pieces lie inside string literals and are copied untouched. A
    // doubled quote inside a literal only adds an empty even piece.
    const QStringList pieces = formula.split(u'"');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += u'"';
        if (i % 2 == 1) {
            out += pieces.at(i);
            continue;
        }
        const QString &piece = pieces.at(i);
        qsizetype last = 0;
        for (auto it = ref.globalMatch(piece); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Part of a longer name, not a reference.
            const qsizetype s = m.capturedStart();
            // A letter, digit or _ before the match means it ends a longer name, as A1 does in
            // "tblA1".
            if (s > 0 && (piece.at(s - 1).isLetterOrNumber() || piece.at(s - 1) == u'_'))
                continue;
            out += piece.mid(last, s - last);
            // Only parts without $ move. Shifting "A$1" by 2 rows and 1 column gives "B$1", and a
            // result below 1 is held at 1, so "A1" moved up 3 rows stays "A1".
            const int column = columnNumber(m.captured(2)) + (m.captured(1).isEmpty() ? columns : 0);
            const int row = m.captured(4).toInt() + (m.captured(3).isEmpty() ? rows : 0);
            out += m.captured(1) + columnLetters(qMax(1, column)) + m.captured(3) + QString::number(qMax(1, row));
            last = m.capturedEnd();
        }
        out += piece.mid(last);
    }
    return out;
}

// The order in which a worksheet's elements must stand.
const char *const worksheetOrder[] = {"sheetPr",
                                      "dimension",
                                      "sheetViews",
                                      "sheetFormatPr",
                                      "cols",
                                      "sheetData",
                                      "sheetCalcPr",
                                      "sheetProtection",
                                      "protectedRanges",
                                      "scenarios",
                                      "autoFilter",
                                      "sortState",
                                      "dataConsolidate",
                                      "customSheetViews",
                                      "mergeCells",
                                      "phoneticPr",
                                      "conditionalFormatting",
                                      "dataValidations",
                                      "hyperlinks",
                                      "printOptions",
                                      "pageMargins",
                                      "pageSetup",
                                      "headerFooter",
                                      "rowBreaks",
                                      "colBreaks",
                                      "customProperties",
                                      "cellWatches",
                                      "ignoredErrors",
                                      "smartTags",
                                      "drawing",
                                      "legacyDrawing",
                                      "legacyDrawingHF",
                                      "picture",
                                      "oleObjects",
                                      "controls",
                                      "webPublishItems",
                                      "tableParts",
                                      "extLst"};

// Names not in the list sort after every known one.
int orderOf(std::string_view name)
{
    for (int i = 0; i < int(std::size(worksheetOrder)); ++i) {
        if (name == worksheetOrder[i])
            return i;
    }
    return int(std::size(worksheetOrder));
}

// Returns the existing child or inserts a new one before the first element that must come later.
// For example, rowBreaks goes before drawing, which keeps the worksheet's element order valid.
pugi::xml_node childInOrder(pugi::xml_node worksheet, const char *name)
{
    if (pugi::xml_node existing = worksheet.child(name))
        return existing;
    const int wanted = orderOf(name);
    for (pugi::xml_node child : worksheet.children()) {
        if (child.type() == pugi::node_element && orderOf(child.name()) > wanted)
            return worksheet.insert_child_before(name, child);
    }
    return worksheet.append_child(name);
}

// Raw format adds no indentation, so text whitespace is written back as it was loaded.
QByteArray saveXml(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// For "xl/worksheets/sheet1.xml" this gives "xl/worksheets/_rels/sheet1.xml.rels".
QString relsPathOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A leading slash means a path from the zip root. Otherwise the target is resolved from base's
// folder: base "xl/worksheets/sheet1.xml" with target "../drawings/drawing1.xml" gives
// "xl/drawings/drawing1.xml".
QString resolve(const QString &base, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = base.left(base.lastIndexOf(u'/')).split(u'/');
    for (const QString &piece : target.split(u'/')) {
        if (piece == u"..")
            parts.removeLast();
        else if (piece != u".")
            parts.append(piece);
    }
    return parts.join(u'/');
}

} // namespace

struct XlsxTemplate::Private {
    QString templatePath;
    QString sheetPath;
    // Position of the chosen sheet among the workbook's sheet elements, which save matches against
    // a print area's localSheetId.
    int sheetIndex = 0;
    QString drawingPath;
    pugi::xml_document sheet;
    pugi::xml_document drawing;
    pugi::xml_document workbook;
    pugi::xml_document workbookRels;
    pugi::xml_document contentTypes;
    bool hasCalcChain = false;
    // Kept in step with sheetData's row elements so that new rows can be placed by the next higher
    // row number.
    std::map<int, pugi::xml_node> rows;
    int lastRow = 0;
    bool loaded = false;

    pugi::xml_node sheetData() { return sheet.child("worksheet").child("sheetData"); }

    // A missing row is inserted before the next higher indexed row. With rows 2 and 5 present,
    // row(3) lands before 5; past the last row it is appended.
    pugi::xml_node row(int r)
    {
        auto it = rows.find(r);
        if (it != rows.end())
            return it->second;
        auto next = rows.upper_bound(r);
        pugi::xml_node node =
            next == rows.end() ? sheetData().append_child("row") : sheetData().insert_child_before("row", next->second);
        node.append_attribute("r") = r;
        rows.emplace(r, node);
        lastRow = qMax(lastRow, r);
        return node;
    }

    // Cells are kept in column order: a new cell goes before the first one with a higher column.
    // Cells whose reference does not parse are passed over.
    pugi::xml_node cell(int r, int c)
    {
        pugi::xml_node rowNode = row(r);
        for (pugi::xml_node existing : rowNode.children("c")) {
            int er = 0;
            int ec = 0;
            if (!splitRef(QString::fromLatin1(existing.attribute("r").value()), &er, &ec))
                continue;
            if (ec == c)
                return existing;
            if (ec > c) {
                pugi::xml_node node = rowNode.insert_child_before("c", existing);
                node.append_attribute("r") = cellName(r, c).toLatin1().constData();
                return node;
            }
        }
        pugi::xml_node node = rowNode.append_child("c");
        node.append_attribute("r") = cellName(r, c).toLatin1().constData();
        return node;
    }

    // A formula filled down is stored once, with the cells below pointing
    // at it; each cell gets its own formula so that any can be overwritten
    // or copied on its own.
    void expandSharedFormulas()
    {
        struct Master {
            QString formula;
            int row = 0;
            int column = 0;
        };
        // Keyed by the shared index si. Masters are all gathered first, so followers resolve
        // whatever order they appear in.
        QHash<QString, Master> masters;
        QList<pugi::xml_node> followers;
        for (auto &[r, rowNode] : rows) {
            for (pugi::xml_node c : rowNode.children("c")) {
                pugi::xml_node f = c.child("f");
                if (!f || std::string_view(f.attribute("t").value()) != "shared")
                    continue;
                const QString text = QString::fromUtf8(f.text().get());
                // A shared formula with text is the master; dropping t, si and ref turns it into a
                // plain formula in place.
                if (!text.isEmpty()) {
                    int mr = 0;
                    int mc = 0;
                    splitRef(QString::fromLatin1(c.attribute("r").value()), &mr, &mc);
                    masters.insert(QString::fromLatin1(f.attribute("si").value()), {text, mr, mc});
                    f.remove_attribute("t");
                    f.remove_attribute("si");
                    f.remove_attribute("ref");
                } else {
                    followers.append(c);
                }
            }
        }
        for (pugi::xml_node c : followers) {
            pugi::xml_node f = c.child("f");
            const auto it = masters.constFind(QString::fromLatin1(f.attribute("si").value()));
            int r = 0;
            int col = 0;
            // A follower whose master or own reference is unknown loses its formula element.
            if (it == masters.cend() || !splitRef(QString::fromLatin1(c.attribute("r").value()), &r, &col)) {
                c.remove_child(f);
                continue;
            }
            f.remove_attribute("t");
            f.remove_attribute("si");
            // With master C2 holding "A2+B2", follower C5 is shifted 3 rows and gets "A5+B5".
            f.text().set(shiftFormula(it->formula, r - it->row, col - it->column).toUtf8().constData());
        }
    }

    // Empties a cell but keeps its style.
    pugi::xml_node clearCell(int r, int c)
    {
        // Removes every child (value, formula, inline text) and the type, while other attributes
        // of the cell stay.
        pugi::xml_node node = cell(r, c);
        while (pugi::xml_node child = node.first_child())
            node.remove_child(child);
        node.remove_attribute("t");
        return node;
    }
};

XlsxTemplate::XlsxTemplate() : d(std::make_unique<Private>()) {}

XlsxTemplate::~XlsxTemplate() = default;

Result XlsxTemplate::open(const QString &templatePath, const QString &sheetName)
{
    // A fresh Private on each open, so a failed open leaves loaded false and no earlier state
    // behind.
    d = std::make_unique<Private>();
    d->templatePath = templatePath;
    if (!QFile::exists(templatePath))
        return Result::failure(openFailedMessage(templatePath, QStringLiteral("檔案不存在")));
    detail::ZipReader zip;
    QString reason;
    const QString notXlsx = QStringLiteral("範本須為 Excel 2007 以後的活頁簿 (.xlsx)");
    if (!zip.open(templatePath, &reason))
        return Result::failure(openFailedMessage(templatePath, notXlsx));
    // A member too large to be a template's is reported as such rather
    // than as a foreign file.
    QString tooLarge;
    // A part refused for size records its reason for refuse(). parse_ws_pcdata keeps text made
    // only of spaces.
    auto load = [&](const QString &name, pugi::xml_document *doc, qint64 limit = detail::kSmallPartLimit) {
        QByteArray data;
        const auto status = zip.read(name, &data, limit);
        if (status == detail::ZipReader::ReadStatus::TooLarge)
            tooLarge = detail::ZipReader::reason(status, name, limit);
        return status == detail::ZipReader::ReadStatus::Ok
               && doc->load_buffer(data.constData(), size_t(data.size()),
                                   pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata);
    };
    auto refuse = [&] {
        return Result::failure(openFailedMessage(templatePath, tooLarge.isEmpty() ? notXlsx : tooLarge));
    };
    pugi::xml_document &rels = d->workbookRels;
    if (!load(QStringLiteral("xl/workbook.xml"), &d->workbook)
        || !load(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)
        || !load(QStringLiteral("[Content_Types].xml"), &d->contentTypes))
        return refuse();
    // Only the part's presence is noted here; save drops the part and its references.
    d->hasCalcChain = zip.contains(QStringLiteral("xl/calcChain.xml"));

    QHash<QString, QString> targets;
    // Maps each relationship id to a zip path resolved against the workbook part.
    for (pugi::xml_node rel : rels.child("Relationships").children("Relationship"))
        targets.insert(QString::fromUtf8(rel.attribute("Id").value()),
                       resolve(QStringLiteral("xl/workbook.xml"), QString::fromUtf8(rel.attribute("Target").value())));
    int index = 0;
    int chosen = -1;
    QString firstPath;
    for (pugi::xml_node s : d->workbook.child("workbook").child("sheets").children("sheet")) {
        const QString path = targets.value(QString::fromUtf8(s.attribute("r:id").value()));
        if (index == 0)
            firstPath = path;
        // The first case-insensitive name match is chosen; an empty or unmatched name falls back
        // to the first sheet.
        if (chosen < 0 && !sheetName.isEmpty()
            && QString::fromUtf8(s.attribute("name").value()).compare(sheetName, Qt::CaseInsensitive) == 0) {
            chosen = index;
            d->sheetPath = path;
        }
        ++index;
    }
    if (chosen < 0) {
        chosen = 0;
        d->sheetPath = firstPath;
    }
    d->sheetIndex = chosen;
    // The sheet must resolve to a path, load within kWorksheetLimit and hold sheetData.
    if (d->sheetPath.isEmpty() || !load(d->sheetPath, &d->sheet, detail::kWorksheetLimit) || !d->sheetData())
        return refuse();

    for (pugi::xml_node r : d->sheetData().children("row")) {
        // Rows without a positive r are not indexed, so row() and copyRows never find them.
        const int n = r.attribute("r").as_int();
        if (n > 0) {
            d->rows.emplace(n, r);
            d->lastRow = qMax(d->lastRow, n);
        }
    }

    // Runs after indexing, because it walks rows.
    d->expandSharedFormulas();

    // The sheet's pictures, so that copied rows take theirs along.
    pugi::xml_document sheetRels;
    // A drawing is loaded only when the sheet's relationships name it. If the drawing fails to
    // load, drawingPath is cleared and save leaves that part as it is.
    if (pugi::xml_node drawing = d->sheet.child("worksheet").child("drawing");
        drawing && load(relsPathOf(d->sheetPath), &sheetRels)) {
        const QString id = QString::fromUtf8(drawing.attribute("r:id").value());
        for (pugi::xml_node rel : sheetRels.child("Relationships").children("Relationship")) {
            if (QString::fromUtf8(rel.attribute("Id").value()) == id)
                d->drawingPath = resolve(d->sheetPath, QString::fromUtf8(rel.attribute("Target").value()));
        }
        if (!d->drawingPath.isEmpty() && !load(d->drawingPath, &d->drawing))
            d->drawingPath.clear();
    }
    d->loaded = true;
    return Result::success();
}

namespace {

// The largest sheet a spreadsheet program opens.
bool onSheet(int row, int column)
{
    // 1,048,576 rows by 16,384 columns.
    return row >= 1 && row <= 1048576 && column >= 1 && column <= 16384;
}

} // namespace

// Empty text leaves the cell cleared. Characters below space other than tab and LF are dropped.
// Inline strings need no shared string table, and xml:space="preserve" keeps leading and trailing
// spaces.
void XlsxTemplate::setText(int row, int column, const QString &text)
{
    if (!d->loaded || !onSheet(row, column))
        return;
    pugi::xml_node c = d->clearCell(row, column);
    if (text.isEmpty())
        return;
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = c.append_child("is").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    QString clean;
    for (QChar ch : text) {
        if (ch.unicode() >= 0x20 || ch == u'\t' || ch == u'\n')
            clean += ch;
    }
    t.text().set(clean.toUtf8().constData());
}

void XlsxTemplate::setNumber(int row, int column, double value)
{
    if (!d->loaded || !onSheet(row, column))
        return;
    pugi::xml_node c = d->clearCell(row, column);
    // clearCell removed the type attribute, so the value is read as a number.
    c.append_child("v").text().set(value);
}

void XlsxTemplate::setValue(int row, int column, const QString &text)
{
    // Text that isPlainNumber accepts is stored as a number; anything else is stored as text.
    if (isPlainNumber(text))
        setNumber(row, column, text.toDouble());
    else
        setText(row, column, text);
}

// Copies rows first..last so that first lands on target. For example, rows 3 to 5 copied to 10
// give an offset of 7 and rows 10 to 12. Target must lie past last, so source and copy never
// overlap, and the whole copy must fit on the sheet. A lastColumn above 0 leaves out cells to its
// right.
void XlsxTemplate::copyRows(int first, int last, int target, int lastColumn)
{
    if (!d->loaded || first < 1 || last < first || target <= last || !onSheet(target + (last - first), 1))
        return;
    const int offset = target - first;
    d->lastRow = qMax(d->lastRow, last + offset);
    for (int r = first; r <= last; ++r) {
        auto it = d->rows.find(r);
        // A source row with no row element is skipped, and whatever stands at its target stays.
        if (it == d->rows.end())
            continue;
        // Drop what stands at the target, then put the copy there.
        if (auto old = d->rows.find(r + offset); old != d->rows.end()) {
            d->sheetData().remove_child(old->second);
            d->rows.erase(old);
        }
        // Inserted before the next higher row so that sheetData stays in ascending order.
        auto next = d->rows.upper_bound(r + offset);
        pugi::xml_node copy = next == d->rows.end() ? d->sheetData().append_copy(it->second)
                                                    : d->sheetData().insert_copy_before(it->second, next->second);
        copy.attribute("r").set_value(r + offset);
        d->rows.emplace(r + offset, copy);
        d->lastRow = qMax(d->lastRow, r + offset);
        QList<pugi::xml_node> drop;
        for (pugi::xml_node c : copy.children("c")) {
            int cr = 0;
            int cc = 0;
            if (!splitRef(QString::fromLatin1(c.attribute("r").value()), &cr, &cc))
                continue;
            if (lastColumn > 0 && cc > lastColumn) {
                drop.append(c);
                continue;
            }
            c.attribute("r").set_value(cellName(r + offset, cc).toLatin1().constData());
            if (pugi::xml_node f = c.child("f")) {
                // Formulas move by the row offset only. The cached value belonged to the source
                // row and is dropped; the fullCalcOnLoad flag that save sets recomputes it.
                f.text().set(shiftFormula(QString::fromUtf8(f.text().get()), offset, 0).toUtf8().constData());
                c.remove_child("v");
            }
        }
        for (pugi::xml_node c : drop)
            copy.remove_child(c);
        // spans may no longer match once cells have been dropped.
        copy.remove_attribute("spans");
    }

    pugi::xml_node worksheet = d->sheet.child("worksheet");
    // Merged cells inside the block.
    if (pugi::xml_node merges = worksheet.child("mergeCells")) {
        QList<QString> added;
        for (pugi::xml_node m : merges.children("mergeCell")) {
            const QStringList ends = QString::fromLatin1(m.attribute("ref").value()).split(u':');
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (ends.size() != 2 || !splitRef(ends.at(0), &r1, &c1) || !splitRef(ends.at(1), &r2, &c2))
                continue;
            // Only merges lying wholly in the copied rows, and within lastColumn when it is set,
            // are copied. They are gathered first so the loop never meets its own additions.
            if (r1 >= first && r2 <= last && (lastColumn == 0 || c2 <= lastColumn))
                added.append(cellName(r1 + offset, c1) + u':' + cellName(r2 + offset, c2));
        }
        for (const QString &ref : added)
            merges.append_child("mergeCell").append_attribute("ref") = ref.toLatin1().constData();
        merges.remove_attribute("count");
        merges.append_attribute("count") =
            int(std::distance(merges.children("mergeCell").begin(), merges.children("mergeCell").end()));
    }

    // A page break before the copy.
    pugi::xml_node breaks = childInOrder(worksheet, "rowBreaks");
    // The break's id is target - 1, placing it between that row and the copy. Each call adds one
    // break and sets both counts to the new total.
    pugi::xml_node brk = breaks.append_child("brk");
    brk.append_attribute("id") = target - 1;
    brk.append_attribute("max") = 16383;
    brk.append_attribute("man") = 1;
    const int count = int(std::distance(breaks.children("brk").begin(), breaks.children("brk").end()));
    breaks.remove_attribute("count");
    breaks.remove_attribute("manualBreakCount");
    breaks.append_attribute("count") = count;
    breaks.append_attribute("manualBreakCount") = count;

    // Pictures anchored inside the block (anchor rows count from 0).
    if (pugi::xml_node root = d->drawing.document_element()) {
        unsigned maxId = 0;
        // Copied pictures take ids past the largest in use, so no two share one.
        for (pugi::xpath_node n : root.select_nodes(".//xdr:cNvPr"))
            maxId = qMax(maxId, n.node().attribute("id").as_uint());
        QList<pugi::xml_node> anchors;
        for (pugi::xml_node a : root.children()) {
            const std::string_view name = a.name();
            if (name != "xdr:twoCellAnchor" && name != "xdr:oneCellAnchor")
                continue;
            // A missing row gives -1 + 1 = 0, which lies outside any block, since first is at
            // least 1.
            const int fromRow = a.child("xdr:from").child("xdr:row").text().as_int(-1) + 1;
            if (fromRow >= first && fromRow <= last)
                anchors.append(a);
        }
        // Anchors are gathered before copying so that appended copies are not matched again.
        for (pugi::xml_node a : anchors) {
            pugi::xml_node copy = root.append_copy(a);
            for (const char *end : {"xdr:from", "xdr:to"}) {
                if (pugi::xml_node rowNode = copy.child(end).child("xdr:row"))
                    rowNode.text().set(rowNode.text().as_int() + offset);
            }
            for (pugi::xpath_node n : copy.select_nodes(".//xdr:cNvPr"))
                n.node().attribute("id").set_value(++maxId);
        }
    }
}

Result XlsxTemplate::save(const QString &outputPath)
{
    if (!d->loaded)
        return Result::failure(openFailedMessage(d->templatePath, QString()));
    pugi::xml_node worksheet = d->sheet.child("worksheet");
    if (pugi::xml_node dim = worksheet.child("dimension"))
        worksheet.remove_child(dim); // stale after filling; readers do without it

    // Let formulas of the template recompute when the workbook is opened.
    pugi::xml_node wb = d->workbook.child("workbook");
    pugi::xml_node calc = wb.child("calcPr");
    if (!calc) {
        // calcPr goes after definedNames, or else after sheets.
        pugi::xml_node after = wb.child("definedNames") ? wb.child("definedNames") : wb.child("sheets");
        calc = after ? wb.insert_child_after("calcPr", after) : wb.append_child("calcPr");
    }
    // An existing fullCalcOnLoad value is left as it is.
    if (!calc.attribute("fullCalcOnLoad"))
        calc.append_attribute("fullCalcOnLoad") = 1;

    // A print area of the sheet grows to the last row written.
    for (pugi::xml_node name : wb.child("definedNames").children("definedName")) {
        if (std::string_view(name.attribute("name").value()) != "_xlnm.Print_Area"
            || name.attribute("localSheetId").as_int(-1) != d->sheetIndex)
            continue;
        // Captures everything before the end row. "Sheet1!$A$1:$F$20" with lastRow 35 becomes
        // "Sheet1!$A$1:$F$35"; an area is only ever grown, never shrunk.
        static const QRegularExpression area(QStringLiteral("^(.*!\\$?[A-Z]+\\$?[0-9]+:\\$?[A-Z]+\\$?)([0-9]+)$"));
        const QRegularExpressionMatch m = area.match(QString::fromUtf8(name.text().get()));
        if (m.hasMatch() && m.captured(2).toInt() < d->lastRow)
            name.text().set((m.captured(1) + QString::number(d->lastRow)).toUtf8().constData());
    }

    QMap<QString, QByteArray> replaced;
    QSet<QString> removed;
    if (d->hasCalcChain) {
        // The calculation chain names formula cells that may be gone now;
        // the spreadsheet program rebuilds it.
        removed.insert(QStringLiteral("xl/calcChain.xml"));
        pugi::xml_node rels = d->workbookRels.child("Relationships");
        // next is taken before removal, since a removed node has no siblings to step to.
        for (pugi::xml_node rel = rels.first_child(); rel;) {
            pugi::xml_node next = rel.next_sibling();
            if (QString::fromUtf8(rel.attribute("Target").value()).endsWith(QStringLiteral("calcChain.xml")))
                rels.remove_child(rel);
            rel = next;
        }
        pugi::xml_node types = d->contentTypes.child("Types");
        for (pugi::xml_node o = types.first_child(); o;) {
            pugi::xml_node next = o.next_sibling();
            if (std::string_view(o.attribute("PartName").value()) == "/xl/calcChain.xml")
                types.remove_child(o);
            o = next;
        }
        replaced.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), saveXml(d->workbookRels));
        replaced.insert(QStringLiteral("[Content_Types].xml"), saveXml(d->contentTypes));
    }
    // The sheet and the workbook are always rewritten; relationships and content types are
    // rewritten only when the calculation chain is dropped.
    replaced.insert(d->sheetPath, saveXml(d->sheet));
    replaced.insert(QStringLiteral("xl/workbook.xml"), saveXml(d->workbook));
    if (!d->drawingPath.isEmpty())
        replaced.insert(d->drawingPath, saveXml(d->drawing));
    QString error;
    // The template path, the output path and both part sets go to detail::rewriteZip; its error
    // text is added to the message.
    if (!detail::rewriteZip(d->templatePath, outputPath, replaced, removed, &error))
        return Result::failure(QStringLiteral("無法寫入檔案 %1\n%2").arg(outputPath, error));
    return Result::success();
}

} // namespace qoffice
