#pragma once

#include "platform/report/document.h"

#include <QImage>

class QPainter;

namespace qrep {

/// Paints a prepared page with `dotsPerMm` device dots per millimetre, its
/// top-left corner at `origin` (device dots). Works on any paint device:
/// widgets, images, PDF writers and printers.
void paintPage(QPainter &painter, const RenderPage &page, double dotsPerMm, QPointF origin = QPointF());
/// The page as a white picture at `dpi`.
QImage pageImage(const RenderPage &page, double dpi);
/// A chart drawn into `target` (device dots).
void paintChart(QPainter &painter, const ChartData &chart, const QRectF &target);

} // namespace qrep
