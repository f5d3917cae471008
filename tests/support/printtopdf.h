#pragma once

// Tests print to a PDF file instead of through the printer dialog.

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QString>

#include "common/globals.h"
#include "platform/report/export.h"
#include "support/testdb.h"

#include <initializer_list>

namespace qtest {

/// Every print that would show the printer dialog writes `path` instead.
inline void printToPdf(const QString &path)
{
    qrep::setPrintDialogHook([path](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

#ifdef QUELT_SOURCE_DIR
/// Copies rep/<layout> of the source tree, for each of `layouts`, into the
/// program folder's rep/ (made when missing); false when one could not be
/// copied.
inline bool copyLayouts(std::initializer_list<const char *> layouts)
{
    const QDir app(main_app_path);
    if (!app.mkpath(QStringLiteral("rep")))
        return false;
    for (const char *layout : layouts) {
        const QString copy = app.filePath(QStringLiteral("rep/") + QLatin1String(layout));
        QFile::remove(copy);
        if (!QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/") + QLatin1String(layout), copy))
            return false;
    }
    return true;
}

/// The program folder (main_app_path) made a temporary folder holding
/// rep/<layout> copied from the source tree, every print going to the file
/// `pdfName` there (removed first); returns that file's path, empty when the
/// layout could not be copied.
inline QString printLayoutToPdf(const QString &layout, const QString &pdfName)
{
    main_app_path = tempDir();
    const QDir app(main_app_path);
    const QString copy = app.filePath(QStringLiteral("rep/") + layout);
    QFile::remove(copy);
    if (!app.mkpath(QStringLiteral("rep")) || !QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/") + layout, copy))
        return {};
    const QString pdf = app.filePath(pdfName);
    QFile::remove(pdf);
    printToPdf(pdf);
    return pdf;
}
#endif

} // namespace qtest
