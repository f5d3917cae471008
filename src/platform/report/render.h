#pragma once

#include "platform/report/document.h"

#include <QImage>

#include <memory>

class QPainter;

namespace qrep {

/// How page text is drawn.
enum class TextDrawing {
    /// Each text shaped once and drawn in glyph runs gathered per font and
    /// colour, flushed before anything else is drawn and at the page end.
    GlyphRuns,
    /// Each text on its own through QPainter::drawText: the reference the
    /// glyph runs are checked against.
    PerItem,
};

/// Paints prepared pages, keeping what they share (fonts, shaped texts) from
/// one page to the next: an export paints all its pages with one.
class PagePainter {
public:
    explicit PagePainter(TextDrawing drawing = TextDrawing::GlyphRuns);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;
    /// Paints `page` with `dotsPerMm` device dots per millimetre, its
    /// top-left corner at `origin` (device dots).
    void paint(QPainter &painter, const RenderPage &page, double dotsPerMm, QPointF origin = QPointF());

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Paints a prepared page with `dotsPerMm` device dots per millimetre, its
/// top-left corner at `origin` (device dots). Works on any paint device:
/// widgets, images, PDF writers and printers.
void paintPage(QPainter &painter, const RenderPage &page, double dotsPerMm, QPointF origin = QPointF());
/// The page as a white picture at `dpi`.
QImage pageImage(const RenderPage &page, double dpi);
/// Where the text of a text item lands on its page (millimetres): laid out in
/// its cell as painting lays it out, by its alignment, wrapped when the item
/// wraps. It may stick out of the cell, where painting cuts it. Empty for an
/// item without text.
QRectF textExtent(const RenderItem &item);
/// A chart drawn into `target` (device dots).
void paintChart(QPainter &painter, const ChartData &chart, const QRectF &target);

} // namespace qrep
