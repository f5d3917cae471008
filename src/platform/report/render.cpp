/*
 * Paints rendered report pages onto any QPainter and measures text objects as painting would.
 * Geometry comes in millimetres and is turned into device dots by a scale k and an origin; items
 * are painted in band and item order, so later items cover earlier ones. A plain one-line text is
 * shaped once, cached in two generations, and queued as glyphs batched by raw font and colour; the
 * queue is flushed before anything else is drawn, so fills, lines and pictures stay above earlier
 * text. Other texts go straight through drawText, while barcodes and charts are drawn from data
 * computed beforehand. paintPage and pageImage are the entry points for screen and images.
 */
#include "platform/report/render.h"

#include <QChart>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGraphicsScene>
#include <QHash>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QRawFont>
#include <QTextLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qrep {

// Returns the requested family when it is installed and is not already a fallback, followed by
// both fallbacks; an empty family gives only the fallbacks. Each name's answer, including a miss,
// is kept, so the font database is asked once per name.
QStringList fontFamilies(const QString &family)
{
    static const QStringList fallbacks = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC")};
    static QHash<QString, QStringList> known; // painting asks for every text
    auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    QStringList out;
    // Families of the old layouts that this computer lacks are skipped, so
    // that fontconfig cannot substitute a face with Simplified forms.
    if (!family.isEmpty() && !fallbacks.contains(family) && QFontDatabase::hasFamily(family))
        out.append(family);
    out += fallbacks;
    known.insert(family, out);
    return out;
}

// The source name is lowercased before lookup, so each page's row map is keyed in lower case;
// indexes come out ascending.
QList<int> Document::pagesOf(const QString &source, int row) const
{
    QList<int> out;
    const QString key = source.toLower();
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].rows.value(key).contains(row))
            out.append(i);
    return out;
}

// Text of every non-empty text item, in band and item order, one per line; find searches this.
QString RenderPage::text() const
{
    QStringList lines;
    for (const RenderBand &b : bands)
        for (const RenderItem &it : b.items)
            if (it.type == ObjectType::Text && !it.text.isEmpty())
                lines.append(it.text);
    return lines.join(u'\n');
}

// Data of each barcode whose encoder reported an error, every distinct value once, in page order.
QStringList Document::unencodedBarcodes() const
{
    QStringList out;
    for (const RenderPage &page : pages)
        for (const RenderBand &b : page.bands)
            for (const RenderItem &it : b.items)
                if (it.type == ObjectType::Barcode && it.barcode && !it.barcode->error.isEmpty()
                    && !out.contains(it.barcode->data))
                    out.append(it.barcode->data);
    return out;
}

namespace {

// The point size is scaled so the text measures fs.size points on paper on any device. For 10 pt
// at 10 dots/mm on a 96 dpi device: 10 x 10 x 25.4 / 96, about 26.5 pt; without a device 96 dpi is
// assumed; the floor is 0.5 pt.
QFont fontFor(const FontSpec &fs, double dotsPerMm, const QPaintDevice *device)
{
    QFont f;
    f.setFamilies(fontFamilies(fs.family));
    // Point size relative to the device, so the text is fs.size points on paper.
    const double deviceDpi = device ? device->logicalDpiY() : 96;
    f.setPointSizeF(std::max(0.5, fs.size * dotsPerMm * 25.4 / deviceDpi));
    f.setBold(fs.bold);
    f.setItalic(fs.italic);
    f.setUnderline(fs.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws nothing without frame bits, otherwise one line per set side; the pen is at least 0.5 dot,
// and 0.2 mm at 10 dots/mm is 2 dots.
void paintFrame(QPainter &p, const RenderItem &it, const QRectF &r, double dotsPerMm)
{
    if (!it.frame)
        return;
    QPen pen(it.color);
    pen.setWidthF(std::max(0.5, it.frameWidth * dotsPerMm));
    p.setPen(pen);
    if (it.frame & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (it.frame & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (it.frame & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (it.frame & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Bars and label positions are fractions of the item's rectangle: a bar starting at 0.1 in a 50 mm
// rectangle at 10 dots/mm starts 50 dots in. A label's size is a fraction of the height and sets
// the pixel size; align 1 puts its left edge at x, 2 its right edge, anything else centres it.
void paintBarcode(QPainter &p, const BarcodeData &b, const QRectF &r, const QColor &color, double dotsPerMm,
                  const QPaintDevice *device)
{
    if (!b.error.isEmpty()) {
        // What the symbology cannot encode prints as the text itself, never
        // the encoder's message.
        FontSpec plain;
        plain.size = 10;
        p.setFont(fontFor(plain, dotsPerMm, device));
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, b.data);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QRectF &bar : b.bars)
        p.drawRect(QRectF(r.left() + bar.left() * r.width(), r.top() + bar.top() * r.height(), bar.width() * r.width(),
                          bar.height() * r.height()));
    p.setBrush(Qt::NoBrush);
    p.setPen(color);
    for (const auto &l : b.labels) {
        FontSpec small;
        small.size = 8;
        QFont f = fontFor(small, dotsPerMm, device);
        f.setPixelSize(std::max(1, int(std::lround(l.size * r.height()))));
        p.setFont(f);
        const QFontMetricsF fm(f, const_cast<QPaintDevice *>(device));
        const double w = fm.horizontalAdvance(l.text);
        const double x = r.left() + l.pos.x() * r.width();
        const double y = r.top() + l.pos.y() * r.height();
        const double left = l.align == 1 ? x : (l.align == 2 ? x - w : x - w / 2);
        p.drawText(QPointF(left, y), l.text);
    }
}

} // namespace

// Builds a throwaway scene that owns the chart. A pie uses only the first series, naming slices by
// category index (missing ones empty); line and bar charts make one series or set per value list,
// titled by index.
void paintChart(QPainter &painter, const ChartData &data, const QRectF &target)
{
    QGraphicsScene scene;
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    if (!data.title.isEmpty())
        chart->setTitle(data.title);
    QFont font;
    font.setFamilies(fontFamilies(QString()));
    font.setPointSizeF(8);
    chart->setTitleFont(font);
    chart->legend()->setFont(font);
    auto title = [&](int i) { return i < data.seriesTitles.size() ? data.seriesTitles[i] : QString(); };
    if (data.type == QLatin1String("pie")) {
        auto *series = new QPieSeries;
        const QList<double> values = data.series.value(0);
        for (int i = 0; i < values.size(); ++i)
            series->append(data.categories.value(i), values[i]);
        chart->addSeries(series);
    } else if (data.type == QLatin1String("line")) {
        auto *axisX = new QBarCategoryAxis;
        axisX->append(data.categories);
        axisX->setLabelsFont(font);
        auto *axisY = new QValueAxis;
        axisY->setLabelsFont(font);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        // The line chart's value axis starts at 0..1 and only widens, so it always includes zero.
        double lo = 0, hi = 1;
        for (int s = 0; s < data.series.size(); ++s) {
            auto *series = new QLineSeries;
            series->setName(title(s));
            for (int i = 0; i < data.series[s].size(); ++i) {
                series->append(i, data.series[s][i]);
                lo = std::min(lo, data.series[s][i]);
                hi = std::max(hi, data.series[s][i]);
            }
            chart->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        }
        axisY->setRange(lo, hi);
    } else {
        auto *series = new QBarSeries;
        for (int s = 0; s < data.series.size(); ++s) {
            auto *set = new QBarSet(title(s));
            for (double v : data.series[s])
                *set << v;
            series->append(set);
        }
        chart->addSeries(series);
        auto *axisX = new QBarCategoryAxis;
        axisX->append(data.categories);
        axisX->setLabelsFont(font);
        chart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        auto *axisY = new QValueAxis;
        axisY->setLabelsFont(font);
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
    }
    // The legend shows only for a pie or more than one series.
    chart->legend()->setVisible(data.series.size() > 1 || data.type == QLatin1String("pie"));
    scene.addItem(chart);
    // Lay the chart out at about screen resolution, then scale it into place.
    const QSizeF logical(std::max(50.0, target.width()), std::max(40.0, target.height()));
    const double k = std::max(1.0, logical.width() / 600.0);
    chart->resize(logical / k);
    scene.setSceneRect(QRectF(QPointF(0, 0), logical / k));
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

namespace {

// The same style at the same scale and device DPI maps to one font id in the painter's table.
struct FontKey {
    FontSpec style;
    double dotsPerMm = 0;
    int dpiX = 0, dpiY = 0;
    bool operator==(const FontKey &) const = default;
};

size_t qHash(const FontKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.style.family, key.style.size, key.style.bold, key.style.italic, key.style.underline,
                      key.dotsPerMm, key.dpiX, key.dpiY);
}

// Shaped text is cached per font id and exact string.
struct ShapeKey {
    int font = 0;
    QString text;
    bool operator==(const ShapeKey &) const = default;
};

size_t qHash(const ShapeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text);
}

// A text laid out as one line, as drawText lays out a line that does not
// wrap: its glyph runs (left to right, one font each) from the line's
// top-left corner, its width, height and the bounds of its glyph outlines.
struct ShapedText {
    QList<QGlyphRun> runs;
    double width = 0;   // natural width, what alignment uses
    double advance = 0; // where the pen ends
    double height = 0;  // ascent and descent
    QRectF outline;
};

// Texts the glyph runs leave to drawText: several lines, tabs, '&', layouts
// of mixed direction, spaces at either end and decorations.
bool drawnAsLayout(const RenderItem &it)
{
    // Wrapping needs line breaking and underline is a decoration, both of which only drawText
    // provides. The text is never empty here because paintText returns early on empty text.
    if (it.wordWrap || it.font.underline)
        return true;
    const QString &t = it.text;
    if (t.front().isSpace() || t.back().isSpace())
        return true;
    for (QChar c : t) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\t':
        case u'&':
        case 0x9c:
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return true;
        default:
            break;
        }
        // Any right-to-left character or explicit direction control sends the text to drawText.
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Text is placed in 1/64 of a device dot, cut towards zero as QFixed cuts.
double onTextGrid(double v)
{
    return int(v * 64) / 64.0;
}

} // namespace

// Keeps the font table, the shape cache and the queued glyph batches between paint calls on one
// PagePainter.
class PagePainter::Private {
public:
    explicit Private(TextDrawing drawing) : drawing(drawing) {}

    const QFont &font(const FontSpec &style, double k, const QPaintDevice *device, int *id);
    const ShapedText &shape(int fontId, const QString &text, const QPaintDevice *device);
    void paintText(QPainter &p, const RenderItem &it, const QRectF &r, double k);
    void addRuns(const ShapedText &shaped, QPointF origin, const QColor &color);
    void flush(QPainter &p);

    TextDrawing drawing;

private:
    static constexpr qsizetype kGeneration = 2048;
    QHash<FontKey, int> m_fontIds;
    QList<QFont> m_fonts;
    // Two generations: the older is dropped when the newer fills up, what is
    // still in use having moved over.
    QHash<ShapeKey, ShapedText> m_shaped, m_older;
    struct Batch {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Batch> m_batches;
};

// The key includes the device's DPI, 0 without a device. The returned reference points into
// m_fonts and holds only until a later call adds a font.
const QFont &PagePainter::Private::font(const FontSpec &style, double k, const QPaintDevice *device, int *id)
{
    const FontKey key{style, k, device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
    auto found = m_fontIds.constFind(key);
    if (found == m_fontIds.constEnd()) {
        m_fonts.append(fontFor(style, k, device));
        found = m_fontIds.insert(key, int(m_fonts.size() - 1));
    }
    *id = *found;
    return m_fonts[*found];
}

// Looks first in the newer generation, then copies from the older one, else lays the text out as
// one left-to-right line at the origin. The outline is the union of every glyph's non-empty
// bounding box at its position. When the newer generation reaches 2048 entries it replaces the
// older one. The returned reference holds only until the next call.
const ShapedText &PagePainter::Private::shape(int fontId, const QString &text, const QPaintDevice *device)
{
    ShapeKey key{fontId, text};
    auto found = m_shaped.constFind(key);
    if (found != m_shaped.constEnd())
        return *found;
    ShapedText shaped;
    auto older = m_older.constFind(key);
    if (older != m_older.constEnd()) {
        shaped = *older;
    } else {
        QTextLayout layout(text, m_fonts[fontId], device);
        QTextOption option(Qt::AlignLeft);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        shaped.width = line.naturalTextWidth();
        shaped.advance = line.horizontalAdvance();
        shaped.height = line.ascent() + line.descent();
        shaped.runs = layout.glyphRuns();
        for (const QGlyphRun &run : shaped.runs) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const QRectF box = raw.boundingRect(glyphs[i]);
                if (!box.isEmpty())
                    shaped.outline |= box.translated(positions[i]);
            }
        }
    }
    if (m_shaped.size() >= kGeneration) {
        m_older = std::move(m_shaped);
        m_shaped.clear();
    }
    return *m_shaped.emplace(key, std::move(shaped));
}

// Each run joins the batch with an equal raw font and colour, or starts a new one; its positions
// are shifted by origin into device coordinates.
void PagePainter::Private::addRuns(const ShapedText &shaped, QPointF origin, const QColor &color)
{
    for (const QGlyphRun &run : shaped.runs) {
        const QRawFont raw = run.rawFont();
        auto batch = std::find_if(m_batches.begin(), m_batches.end(),
                                  [&](const Batch &b) { return b.color == color && b.font == raw; });
        if (batch == m_batches.end())
            batch = m_batches.insert(m_batches.end(), Batch{raw, color, {}, {}});
        batch->glyphs += run.glyphIndexes();
        for (const QPointF &at : run.positions())
            batch->positions.append(at + origin);
    }
}

// One drawGlyphRun per batch, in the order the batches were created, then the queue is emptied.
void PagePainter::Private::flush(QPainter &p)
{
    for (Batch &b : m_batches) {
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        p.setPen(b.color);
        p.drawGlyphRun(QPointF(), run);
    }
    m_batches.clear();
}

void PagePainter::Private::paintText(QPainter &p, const RenderItem &it, const QRectF &cell, double k)
{
    if (it.text.isEmpty())
        return;
    // 0.2 mm of padding on the left and right: 2 dots at 10 dots/mm.
    const double pad = 0.2 * k;
    const QRectF r = cell.adjusted(pad, 0, -pad, 0);
    int fontId = 0;
    const QFont &f = font(it.font, k, p.device(), &fontId);
    if (drawing == TextDrawing::PerItem || drawnAsLayout(it)) {
        // Queued glyphs are drawn first, so texts painted earlier stay beneath this one.
        flush(p);
        p.setFont(f);
        p.setPen(it.color);
        int flags = it.hAlign == 1 ? Qt::AlignHCenter : (it.hAlign == 2 ? Qt::AlignRight : Qt::AlignLeft);
        flags |= it.vAlign == 1 ? Qt::AlignVCenter : (it.vAlign == 2 ? Qt::AlignBottom : Qt::AlignTop);
        if (it.wordWrap)
            flags |= Qt::TextWordWrap;
        p.drawText(r, flags, it.text);
        return;
    }
    // Placed as drawText places a line: aligned by its natural width and
    // height, drawn from where its pen starts.
    const ShapedText &shaped = shape(fontId, it.text, p.device());
    // Alignment uses the natural width and height, while the pen starts from the advance: in a
    // 50-dot-high cell a 20-dot line centred vertically has yoff 15.
    const double yoff =
        it.vAlign == 2 ? r.height() - shaped.height : (it.vAlign == 1 ? (r.height() - shaped.height) / 2 : 0);
    const double boundsX =
        it.hAlign == 2 ? r.width() - shaped.width : (it.hAlign == 1 ? (r.width() - shaped.width) / 2 : 0);
    const double penX =
        it.hAlign == 2 ? r.width() - shaped.advance : (it.hAlign == 1 ? (r.width() - shaped.advance) / 2 : 0);
    const QPointF origin(onTextGrid(r.x() + penX), onTextGrid(r.y() + yoff));
    const QRectF bounds(r.x() + boundsX, r.y() + yoff, shaped.width, shaped.height);
    // Either test is enough: a line whose ascent-and-descent box overflows a short cell still
    // joins the batch when its glyph outlines lie inside.
    if (r.contains(bounds) || r.contains(shaped.outline.translated(origin))) {
        addRuns(shaped, origin, it.color);
        return;
    }
    // Glyphs that leave the cell are cut at its edges.
    flush(p);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    addRuns(shaped, origin, it.color);
    flush(p);
    p.restore();
}

// Returns millimetres in the same frame as item.rect, or an empty rectangle for non-text or empty
// text. 3780 dots a metre is about 96 dpi; with item x = 5 mm the cell starts at 50 + 2 = 52 dots,
// and the result is divided back by 10.
QRectF textExtent(const RenderItem &item)
{
    if (item.type != ObjectType::Text || item.text.isEmpty())
        return {};
    // Measured at 10 dots a millimetre on a 96 dpi picture, as a page is painted.
    constexpr double k = 10;
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    const QFont f = fontFor(item.font, k, &device);
    const QFontMetricsF metrics(f, &device);
    const double pad = 0.2 * k;
    const QRectF cell(item.rect.x() * k + pad, item.rect.y() * k, item.rect.width() * k - 2 * pad,
                      item.rect.height() * k);
    int flags = item.hAlign == 1 ? Qt::AlignHCenter : (item.hAlign == 2 ? Qt::AlignRight : Qt::AlignLeft);
    flags |= item.vAlign == 1 ? Qt::AlignVCenter : (item.vAlign == 2 ? Qt::AlignBottom : Qt::AlignTop);
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    const QRectF laid = metrics.boundingRect(cell, flags, item.text);
    return {laid.x() / k, laid.y() / k, laid.width() / k, laid.height() / k};
}

PagePainter::PagePainter(TextDrawing drawing) : d(std::make_unique<Private>(drawing)) {}
PagePainter::~PagePainter() = default;

// Millimetres become dots as origin + mm x k: x = 20 mm at k = 4 with origin 12 lands at 92. save
// and restore keep the render hints and pens from leaking to the caller.
void PagePainter::paint(QPainter &p, const RenderPage &page, double k, QPointF origin)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPaintDevice *device = p.device();
    auto toDev = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.x() * k, origin.y() + mm.y() * k, mm.width() * k, mm.height() * k);
    };
    for (const RenderBand &band : page.bands) {
        for (const RenderItem &it : band.items) {
            const QRectF r = toDev(it.rect);
            // Text waiting in glyph runs goes first when anything else is drawn.
            if (it.type != ObjectType::Text || it.fill.isValid())
                d->flush(p);
            // Lines take no fill; every other filled item gets its rectangle filled beneath its
            // content.
            if (it.fill.isValid() && it.type != ObjectType::Line)
                p.fillRect(r, it.fill);
            switch (it.type) {
            case ObjectType::Text:
                d->paintText(p, it, r, k);
                if (it.frame) {
                    d->flush(p);
                    paintFrame(p, it, r, k);
                }
                break;
            case ObjectType::Line: {
                QPen pen(it.color);
                pen.setWidthF(std::max(0.5, it.frameWidth * k));
                p.setPen(pen);
                // A horizontal line is a rectangle of zero height, drawn corner to corner.
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            }
            case ObjectType::Rect: {
                // A rectangle always draws all four sides, whatever its frame bits say.
                RenderItem framed = it;
                framed.frame = FrameAll;
                paintFrame(p, framed, r, k);
                break;
            }
            case ObjectType::Picture: {
                if (!it.image.isNull()) {
                    QRectF target = r;
                    // A 400 x 200 image in a 100 x 100 cell is scaled to 100 x 50 and centred,
                    // starting 25 dots down.
                    if (it.keepAspect) {
                        const QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                        target = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(),
                                        s.height());
                    }
                    p.drawImage(target, it.image);
                }
                paintFrame(p, it, r, k);
                break;
            }
            case ObjectType::Barcode:
                if (it.barcode)
                    paintBarcode(p, *it.barcode, r, it.color, k, device);
                break;
            case ObjectType::Chart:
                if (it.chart)
                    paintChart(p, *it.chart, r);
                paintFrame(p, it, r, k);
                break;
            }
        }
    }
    // The last queued glyphs are drawn before the painter state is restored.
    d->flush(p);
    p.restore();
}

void paintPage(QPainter &p, const RenderPage &page, double k, QPointF origin)
{
    // A fresh painter on each call, so caches and batches last for this one page only.
    PagePainter(TextDrawing::GlyphRuns).paint(p, page, k, origin);
}

QImage pageImage(const RenderPage &page, double dpi)
{
    // DPI is limited to 10..1200. An A4 page at 300 dpi has k = 11.81 dots/mm and becomes 2480 x
    // 3508 pixels; the dots per metre are set so fontFor scales text by this same DPI.
    dpi = std::clamp(dpi, 10.0, 1200.0);
    const double k = dpi / 25.4;
    const QSize size(std::max(1, int(std::lround(page.size.width() * k))),
                     std::max(1, int(std::lround(page.size.height() * k))));
    QImage img(size, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, k);
    p.end();
    return img;
}

} // namespace qrep
