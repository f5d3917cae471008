#pragma once

#include "platform/report/layout.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace qrep {

/// A chart's data, drawn when the page is painted (so it stays vector in PDF).
struct ChartData {
    QString type; // "bar", "line", "pie"
    QString title;
    QStringList categories;
    QStringList seriesTitles;
    QList<QList<double>> series;
};

/// Bars of a barcode in the item's own unit square (0..1 in x and y), with
/// the human-readable text under them.
struct BarcodeData {
    QList<QRectF> bars;
    struct Label {
        QPointF pos;
        double size;
        QString text;
        int align;
    };
    QList<Label> labels; // positions and sizes in the same unit square (y) / (x)
    double aspect = 1;   // zint's width / height
    QString data;        // the text encoded
    QString error;       // what zint said when the data cannot be encoded
};

/// One thing placed on a prepared page; geometry in millimetres of the page.
struct RenderItem {
    // Small members first: a long report holds hundreds of thousands of items.
    ObjectType type = ObjectType::Text;
    int hAlign = 0, vAlign = 0;
    int frame = FrameNone;
    bool wordWrap = false;
    bool keepAspect = true;
    QRectF rect;
    QString text;
    QVariant value; // a text of one expression: its value (spreadsheet cells)
    QString format;
    FontSpec font;
    double frameWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    QImage image;
    std::shared_ptr<const BarcodeData> barcode;
    std::shared_ptr<const ChartData> chart;
};

/// A band as it landed on a page: spreadsheet and RTF exports read rows from it.
struct RenderBand {
    BandType type = BandType::MasterData;
    QString name;
    QRectF rect;
    QList<RenderItem> items;
};

struct RenderPage {
    QSizeF size; // mm
    QList<RenderBand> bands;
    /// The rows printed on the page: for every source a band was running
    /// over (name in lower case), its 0-based row numbers in order.
    QHash<QString, QList<int>> rows;
    /// Every text of the page in reading order, one item per line (tests, search).
    QString text() const;
};

/// A prepared report: its pages, ready for preview, printing and export.
struct Document {
    QList<RenderPage> pages;
    QString title;
    int pageCount() const { return int(pages.size()); }
    /// The pages (0-based) that print a row of a source or anything under
    /// it, so that a document is paired with its own pages however many
    /// it fills.
    QList<int> pagesOf(const QString &source, int row) const;
    /// The texts of barcodes the symbology could not encode (each once, in
    /// page order); they print as plain text.
    QStringList unencodedBarcodes() const;
};

/// The fonts text is drawn with: the object's own family first, then a Latin
/// face for digits and Latin letters, then a Traditional-Chinese face.
QStringList fontFamilies(const QString &family);

} // namespace qrep
