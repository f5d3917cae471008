/*
 * Reads and writes report layouts as XML, using name tables and attribute helpers shared by both
 * directions. fromXml() streams the document: the report element must come first, page sets the
 * paper, and each band element becomes the current band. Any other known element becomes an object
 * of that band until the band's end tag. Bad numbers are noted while parsing and reported once at
 * the end, and the layout is replaced only when the whole document was read. toXml() writes most
 * values only where they differ from the default fromXml() uses for a missing attribute, and
 * load() and save() wrap the two with file access.
 */
#include "platform/report/layout.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qrep {

namespace {

struct BandName {
    BandType type;
    const char *name;
};
// One table serves both directions: bandTypeName() searches it by type and bandTypeFromName()
// searches it by name, ignoring case.
constexpr BandName kBandNames[] = {
    {BandType::ReportTitle, "reportTitle"},   {BandType::ReportSummary, "reportSummary"},
    {BandType::PageHeader, "pageHeader"},     {BandType::PageFooter, "pageFooter"},
    {BandType::ColumnHeader, "columnHeader"}, {BandType::GroupHeader, "groupHeader"},
    {BandType::GroupFooter, "groupFooter"},   {BandType::DataHeader, "dataHeader"},
    {BandType::DataFooter, "dataFooter"},     {BandType::MasterData, "masterData"},
    {BandType::DetailData, "detailData"},     {BandType::SubdetailData, "subdetailData"},
};

struct ObjectName {
    ObjectType type;
    const char *name;
};
// Object names are matched with case, because fromXml() compares them against element tags.
constexpr ObjectName kObjectNames[] = {
    {ObjectType::Text, "text"},       {ObjectType::Line, "line"},       {ObjectType::Rect, "rect"},
    {ObjectType::Picture, "picture"}, {ObjectType::Barcode, "barcode"}, {ObjectType::Chart, "chart"},
};

// An object's hAlign and vAlign index these tables: 0 is left or top, 1 is center, and 2 is right
// or bottom.
const char *const kAlign[] = {"left", "center", "right"};
const char *const kVAlign[] = {"top", "center", "bottom"};

QString num(double v)
{
    // Ten significant digits in 'g' form, so 0.26 is written as "0.26" and 210 as "210", with no
    // trailing zeros.
    return QString::number(v, 'g', 10);
}

int alignFrom(QStringView s, const char *const names[3])
{
    for (int i = 0; i < 3; ++i)
        if (s == QLatin1String(names[i]))
            return i;
    // A missing or unknown alignment reads as index 0, the first name in the table.
    return 0;
}

QString frameText(int frame)
{
    // Only exactly FrameAll is written as "all". Any other frame lists its sides in the order l,
    // t, r, b, and no frame gives empty text, which toXml() then leaves out.
    if (frame == FrameAll)
        return QStringLiteral("all");
    QString s;
    if (frame & FrameLeft)
        s += u'l';
    if (frame & FrameTop)
        s += u't';
    if (frame & FrameRight)
        s += u'r';
    if (frame & FrameBottom)
        s += u'b';
    return s;
}

int frameFrom(const QString &s)
{
    if (s == QLatin1String("all"))
        return FrameAll;
    // Each letter is looked for anywhere in the text, so "bl" and "lb" give the same frame, and
    // empty text gives 0.
    int f = 0;
    if (s.contains(u'l'))
        f |= FrameLeft;
    if (s.contains(u't'))
        f |= FrameTop;
    if (s.contains(u'r'))
        f |= FrameRight;
    if (s.contains(u'b'))
        f |= FrameBottom;
    return f;
}

bool boolAttr(const QXmlStreamAttributes &a, const char *name, bool def)
{
    const QStringView v = a.value(QLatin1String(name));
    // A missing or empty attribute gives `def`. Only "1" and "true" read as true, so "0", "yes" or
    // "True" read as false.
    if (v.isEmpty())
        return def;
    return v == u"1" || v == u"true";
}

double numAttr(const QXmlStreamAttributes &a, const char *name, double def, bool *ok)
{
    const QStringView v = a.value(QLatin1String(name));
    // A missing value keeps `def` and leaves `ok` alone. A value that does not parse also gives
    // `def`, but clears `*ok`. Nothing sets it back to true, so the caller starts it at true and
    // checks it once after parsing.
    if (v.isEmpty())
        return def;
    bool good = false;
    const double d = v.toDouble(&good);
    if (!good)
        *ok = false;
    return good ? d : def;
}

QString strAttr(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toString();
}

} // namespace

int Band::dataLevel() const
{
    // Data bands take their level from their type: master 1, detail 2, subdetail 3. Other bands
    // keep the level read from the layout.
    switch (type) {
    case BandType::MasterData:
        return 1;
    case BandType::DetailData:
        return 2;
    case BandType::SubdetailData:
        return 3;
    default:
        return level;
    }
}

bool Band::isData() const
{
    return type == BandType::MasterData || type == BandType::DetailData || type == BandType::SubdetailData;
}

QString bandTypeName(BandType type)
{
    for (const auto &b : kBandNames)
        if (b.type == type)
            return QLatin1String(b.name);
    return {};
}

bool bandTypeFromName(const QString &name, BandType *type)
{
    for (const auto &b : kBandNames)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            *type = b.type;
            return true;
        }
    return false;
}

QString objectTypeName(ObjectType type)
{
    for (const auto &o : kObjectNames)
        if (o.type == type)
            return QLatin1String(o.name);
    return {};
}

bool objectTypeFromName(const QString &name, ObjectType *type)
{
    for (const auto &o : kObjectNames)
        if (name == QLatin1String(o.name)) {
            *type = o.type;
            return true;
        }
    return false;
}

Band *Layout::findBand(const QString &name)
{
    // The first band whose name matches, ignoring case, is returned. The pointer points into
    // `bands`, so adding or removing bands can leave it dangling.
    for (Band &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

ReportObject *Layout::findObject(const QString &name, Band **band)
{
    // Bands are searched in order and the first matching object wins. `band` is filled only when
    // an object is found.
    for (Band &b : bands)
        for (ReportObject &o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (band)
                    *band = &b;
                return &o;
            }
    return nullptr;
}

QString localPath(const QString &path)
{
    QString p = path;
    // Backslashes become slashes, so a Windows-style path opens with Qt on every platform.
    p.replace(u'\\', u'/');
    return p;
}

bool Layout::load(const QString &path, QString *error)
{
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("找不到報表格式檔: ") + path;
        return false;
    }
    // The document is read into a separate layout, so a failure leaves this one unchanged.
    Layout read;
    QString why;
    if (!read.fromXml(file.readAll(), &why)) {
        if (error)
            *error = QStringLiteral("報表格式檔有誤: ") + path + QStringLiteral("\n") + why;
        return false;
    }
    // fromXml() keeps the reading layout's own empty baseDir, so the file's directory is set here
    // afterwards.
    read.baseDir = QFileInfo(file).absolutePath();
    if (read.name.isEmpty())
        read.name = QFileInfo(file).completeBaseName();
    *this = std::move(read);
    return true;
}

bool Layout::save(const QString &path, QString *error) const
{
    QFile file(localPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("無法寫入報表格式檔: ") + path;
        return false;
    }
    const QByteArray xml = toXml();
    // A short write counts as a failure, since the file would hold only part of the layout.
    if (file.write(xml) != xml.size()) {
        if (error)
            *error = QStringLiteral("無法寫入報表格式檔: ") + path;
        return false;
    }
    return true;
}

bool Layout::fromXml(const QByteArray &xml, QString *error)
{
    QXmlStreamReader r(xml);
    Layout out;
    // This stays true until some numeric attribute fails to parse. It is checked only after the
    // whole document is read.
    bool numbersOk = true;
    Band *band = nullptr;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    bool sawRoot = false;
    while (!r.atEnd()) {
        r.readNext();
        // Closing a band clears the current band, so any object after it, until the next band,
        // fails as not inside a band.
        if (r.isEndElement() && r.name() == u"band") {
            band = nullptr;
            continue;
        }
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        const QStringView tag = r.name();
        if (tag == u"report") {
            sawRoot = true;
            out.name = strAttr(a, "name");
            out.doublePass = boolAttr(a, "doublePass", false);
        } else if (!sawRoot) {
            return fail(QStringLiteral("不是報表格式檔"));
        } else if (tag == u"page") {
            PageSetup &p = out.page;
            p.width = numAttr(a, "width", p.width, &numbersOk);
            p.height = numAttr(a, "height", p.height, &numbersOk);
            p.left = numAttr(a, "left", p.left, &numbersOk);
            p.top = numAttr(a, "top", p.top, &numbersOk);
            p.right = numAttr(a, "right", p.right, &numbersOk);
            p.bottom = numAttr(a, "bottom", p.bottom, &numbersOk);
            // The paper size is checked as soon as it is read: a zero or negative width or height
            // fails here, whether it was written that way or kept from the defaults.
            if (p.width <= 0 || p.height <= 0)
                return fail(QStringLiteral("紙張大小不正確"));
        } else if (tag == u"band") {
            Band b;
            if (!bandTypeFromName(strAttr(a, "type"), &b.type))
                return fail(QStringLiteral("不明的區段種類: ") + strAttr(a, "type"));
            b.name = strAttr(a, "name");
            b.height = numAttr(a, "height", b.height, &numbersOk);
            b.dataset = strAttr(a, "dataset");
            b.link = strAttr(a, "link");
            b.condition = strAttr(a, "condition");
            b.printIf = strAttr(a, "printIf");
            b.level = int(numAttr(a, "level", 1, &numbersOk));
            b.newPage = boolAttr(a, "newPage", false);
            b.newPageAfter = boolAttr(a, "newPageAfter", false);
            b.resetPageNumbers = boolAttr(a, "resetPageNumbers", false);
            b.repeatOnNewPage = boolAttr(a, "repeat", false);
            b.printOnFirstPage = boolAttr(a, "printOnFirstPage", true);
            b.stretch = boolAttr(a, "stretch", false);
            // Fewer than one column, or an unparsable count, reads as one column.
            b.columns = std::max(1, int(numAttr(a, "columns", 1, &numbersOk)));
            b.columnWidth = numAttr(a, "columnWidth", 0, &numbersOk);
            out.bands.append(b);
            // The pointer is taken after the append, and only objects are added through it until
            // the next band element takes a new one. A later append to `bands` therefore never
            // leaves it pointing at moved memory.
            band = &out.bands.last();
        } else {
            ObjectType type;
            if (!objectTypeFromName(tag.toString(), &type))
                return fail(QStringLiteral("不明的物件: ") + tag.toString());
            if (!band)
                return fail(QStringLiteral("物件不在區段內: ") + strAttr(a, "name"));
            ReportObject o;
            o.type = type;
            o.name = strAttr(a, "name");
            // A missing position reads as 0, and a missing size as 10 wide and 5 high.
            o.rect = QRectF(numAttr(a, "x", 0, &numbersOk), numAttr(a, "y", 0, &numbersOk),
                            numAttr(a, "w", 10, &numbersOk), numAttr(a, "h", 5, &numbersOk));
            o.format = strAttr(a, "format");
            o.printIf = strAttr(a, "printIf");
            o.font.family = strAttr(a, "font");
            o.font.size = numAttr(a, "size", 10, &numbersOk);
            const QString style = strAttr(a, "style");
            // The style letters may come in any order: "ib" and "bi" both give bold italic.
            o.font.bold = style.contains(u'b');
            o.font.italic = style.contains(u'i');
            o.font.underline = style.contains(u'u');
            o.hAlign = alignFrom(a.value(QLatin1String("align")), kAlign);
            o.vAlign = alignFrom(a.value(QLatin1String("valign")), kVAlign);
            o.wordWrap = boolAttr(a, "wrap", false);
            o.stretch = boolAttr(a, "stretch", false);
            o.hideZeros = boolAttr(a, "hideZeros", false);
            o.frame = frameFrom(strAttr(a, "frame"));
            o.frameWidth = numAttr(a, "frameWidth", 0.2, &numbersOk);
            // Colors change only when their attributes are present; otherwise the object's own
            // defaults stay.
            if (a.hasAttribute(QLatin1String("color")))
                o.color = QColor(strAttr(a, "color"));
            if (a.hasAttribute(QLatin1String("fill")))
                o.fill = QColor(strAttr(a, "fill"));
            o.file = strAttr(a, "file");
            o.keepAspect = boolAttr(a, "keepAspect", true);
            o.symbology = strAttr(a, "symbology");
            o.showText = boolAttr(a, "showText", true);
            o.chartType = strAttr(a, "chartType");
            o.chartSource = strAttr(a, "source");
            o.chartCategory = strAttr(a, "category");
            o.chartValues = strAttr(a, "values");
            o.chartTitles = strAttr(a, "titles");
            o.chartTitle = strAttr(a, "title");
            if (type == ObjectType::Text || type == ObjectType::Picture || type == ObjectType::Barcode)
                o.text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            band->objects.append(o);
        }
    }
    if (r.hasError())
        return fail(QStringLiteral("第 %1 行: %2").arg(r.lineNumber()).arg(r.errorString()));
    if (!sawRoot)
        return fail(QStringLiteral("不是報表格式檔"));
    if (!numbersOk)
        return fail(QStringLiteral("數值不正確"));
    // The current baseDir is kept, so parsing new XML into a layout loaded from a file still
    // resolves against that file's directory.
    out.baseDir = baseDir;
    *this = std::move(out);
    return true;
}

QByteArray Layout::toXml() const
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    // The layout is written indented by two spaces.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    if (!name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), name);
    if (doublePass)
        w.writeAttribute(QStringLiteral("doublePass"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(page.width));
    w.writeAttribute(QStringLiteral("height"), num(page.height));
    w.writeAttribute(QStringLiteral("left"), num(page.left));
    w.writeAttribute(QStringLiteral("top"), num(page.top));
    w.writeAttribute(QStringLiteral("right"), num(page.right));
    w.writeAttribute(QStringLiteral("bottom"), num(page.bottom));
    // Empty texts are left out, and fromXml() reads a missing text as empty, so nothing is lost.
    auto attr = [&](const char *n, const QString &v) {
        if (!v.isEmpty())
            w.writeAttribute(QLatin1String(n), v);
    };
    // A flag is written only when it differs from `def`, which is the same default fromXml() uses
    // for that attribute.
    auto flag = [&](const char *n, bool v, bool def) {
        if (v != def)
            w.writeAttribute(QLatin1String(n), v ? QStringLiteral("1") : QStringLiteral("0"));
    };
    for (const Band &b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        attr("name", b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        attr("dataset", b.dataset);
        attr("link", b.link);
        attr("condition", b.condition);
        attr("printIf", b.printIf);
        // A data band's level follows from its type, so it is written only for other bands, and
        // only when it is not the default 1.
        if (!b.isData() && b.level != 1)
            w.writeAttribute(QStringLiteral("level"), QString::number(b.level));
        flag("newPage", b.newPage, false);
        flag("newPageAfter", b.newPageAfter, false);
        flag("resetPageNumbers", b.resetPageNumbers, false);
        flag("repeat", b.repeatOnNewPage, false);
        flag("printOnFirstPage", b.printOnFirstPage, true);
        flag("stretch", b.stretch, false);
        if (b.columns > 1)
            w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
        if (b.columnWidth > 0)
            w.writeAttribute(QStringLiteral("columnWidth"), num(b.columnWidth));
        for (const ReportObject &o : b.objects) {
            w.writeStartElement(objectTypeName(o.type));
            attr("name", o.name);
            w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
            w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
            w.writeAttribute(QStringLiteral("w"), num(o.rect.width()));
            w.writeAttribute(QStringLiteral("h"), num(o.rect.height()));
            // Font, style, alignment, wrap, stretch, hideZeros and format are written only for
            // text objects, although fromXml() reads them for every object type.
            if (o.type == ObjectType::Text) {
                attr("font", o.font.family);
                if (o.font.size != 10)
                    w.writeAttribute(QStringLiteral("size"), num(o.font.size));
                QString style;
                if (o.font.bold)
                    style += u'b';
                if (o.font.italic)
                    style += u'i';
                if (o.font.underline)
                    style += u'u';
                attr("style", style);
                // The modulo keeps the index inside the three-entry table.
                if (o.hAlign)
                    w.writeAttribute(QStringLiteral("align"), QLatin1String(kAlign[o.hAlign % 3]));
                if (o.vAlign)
                    w.writeAttribute(QStringLiteral("valign"), QLatin1String(kVAlign[o.vAlign % 3]));
                flag("wrap", o.wordWrap, false);
                flag("stretch", o.stretch, false);
                flag("hideZeros", o.hideZeros, false);
                attr("format", o.format);
            }
            attr("printIf", o.printIf);
            attr("frame", frameText(o.frame));
            // The width is written only for a framed object whose width differs from the 0.2 that
            // fromXml() gives by default.
            if (o.frame && o.frameWidth != 0.2)
                w.writeAttribute(QStringLiteral("frameWidth"), num(o.frameWidth));
            // Black is treated as the default color and left out. A fill is written only when it
            // is a valid color.
            if (o.color != QColor(Qt::black))
                w.writeAttribute(QStringLiteral("color"), o.color.name());
            if (o.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fill.name());
            if (o.type == ObjectType::Picture) {
                attr("file", o.file);
                flag("keepAspect", o.keepAspect, true);
            }
            if (o.type == ObjectType::Barcode) {
                attr("symbology", o.symbology);
                flag("showText", o.showText, true);
            }
            if (o.type == ObjectType::Chart) {
                attr("chartType", o.chartType);
                attr("source", o.chartSource);
                attr("category", o.chartCategory);
                attr("values", o.chartValues);
                attr("titles", o.chartTitles);
                attr("title", o.chartTitle);
            }
            // writeCharacters() escapes markup characters, so the text reads back unchanged as
            // element text.
            if (!o.text.isEmpty())
                w.writeCharacters(o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

Layout letterheadLayout()
{
    // 13 and 8 pixel font heights at 96 dpi.
    Layout l;
    l.name = QStringLiteral("comp");
    // The objects below are 60 wide, each spanning the full page width.
    l.page = PageSetup{60, 10, 0, 0, 0, 0};
    Band b;
    // A title band: the fields are read at the company row the window stands on.
    b.type = BandType::ReportTitle;
    b.name = QStringLiteral("ReportTitle1");
    b.height = 10;
    // Each line spans the full width at its given top. valign 1 centers the text vertically and 0
    // keeps it at the top.
    auto line = [](const char *name, double top, double height, double size, int valign, const QString &text) {
        ReportObject o;
        o.name = QLatin1String(name);
        o.rect = QRectF(0, top, 60, height);
        o.font.family = QStringLiteral("新細明體");
        o.font.size = size;
        o.vAlign = valign;
        o.text = text;
        return o;
    };
    // The texts are templates: each bracketed part is a qualified field reference, so the three
    // lines show a title, an address, and a phone and fax line from a single source.
    b.objects.append(line("companyTitle", 0.26, 4, 9.75, 1, QStringLiteral("[frxDBDataset1.\"comp_title\"]")));
    b.objects.append(line("companyAddress", 4.53, 3, 6, 0, QStringLiteral("[frxDBDataset1.\"comp_add\"]")));
    b.objects.append(line("companyPhone", 7.59, 3, 6, 1,
                          QStringLiteral("TEL:[frxDBDataset1.\"comp_tel\"] / FAX:[frxDBDataset1.\"comp_fax\"]")));
    l.bands.append(b);
    return l;
}

} // namespace qrep
