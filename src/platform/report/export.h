#pragma once

#include "platform/report/document.h"
#include "platform/report/render.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace qrep {

// Outputs of a prepared document. Each returns false (or an empty list) with
// a message in `error` in the system's words. Paths may use either separator.
bool writePdf(const Document &doc, const QString &path, QString *error = nullptr,
              TextDrawing drawing = TextDrawing::GlyphRuns);
/// One JPEG per page: "dir/x.jpg" gives "dir/x.1.jpg", "dir/x.2.jpg", ...
QStringList writeJpegPages(const Document &doc, const QString &path, int dpi, int quality, QString *error = nullptr);
/// One JPEG per page under the names `nameOf(page)` gives (page from 1).
QStringList writeJpegPages(const Document &doc, const std::function<QString(int page)> &nameOf, int dpi, int quality,
                           QString *error = nullptr);
/// A picture as a JPEG file through libjpeg, with its resolution recorded.
bool writeJpeg(const QImage &image, const QString &path, int dpi, int quality, QString *error = nullptr);
QByteArray encodeJpeg(const QImage &image, int dpi, int quality);
bool writeRtf(const Document &doc, const QString &path, QString *error = nullptr);
/// The report's rows as a sheet: column headers once, then every data,
/// group and summary band as a row, a cell per text in left-to-right order.
bool writeXlsx(const Document &doc, const QString &path, QString *error = nullptr);
/// Prints the pages the printer's range asks for, each fitted to its paper.
bool printDocument(const Document &doc, QPrinter &printer, QString *error = nullptr);

/// Asks for printer, pages and copies; tests replace it. Returns false when
/// the user cancels.
using PrintDialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
void setPrintDialogHook(PrintDialogHook hook);
PrintDialogHook printDialogHook();
/// Asks where an export goes (`filter` like "PDF (*.pdf)"); empty = cancelled.
using SaveFileHook = std::function<QString(QWidget *parent, const QString &suggested, const QString &filter)>;
void setSaveFileHook(SaveFileHook hook);
SaveFileHook saveFileHook();

/// Messages of the report windows, through the ui layer's message service
/// (so tests answer them): a warning, and a Yes/No/Cancel question
/// (QMessageBox::StandardButton, Cancel the default).
void warn(const QString &title, const QString &text);
int ask(const QString &title, const QString &text);

} // namespace qrep
