#pragma once

// Tests print to a PDF file instead of through the printer dialog.

#include <QPrinter>
#include <QString>

#include "platform/report/export.h"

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

} // namespace qtest
