#pragma once

// The lookups of the document output subsystem that the sale and purchase
// editor and its pickers hand work to: the document search ("shrec"), the
// batch lookup ("checkstock2"), the serial-number dialog ("checkitemsn")
// and the spreadsheet order import ("excel_stock"). Each is a replaceable
// function (tests install stand-ins); the defaults are the real dialogs.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quelt {

/// What the serial-number dialog is told about the document line.
struct SerialRequest {
    QString stockNo, stockType, itemNo;
    QString quantity; // the line's quantity as text
    QString stockDate;
    QString store; // the document's warehouse (not the line's)
};

struct DocumentLookups {
    /// The document search of a kind: the number chosen, or nothing.
    std::function<std::optional<QString>(QWidget *owner, const QString &kind)> searchDocument;
    /// The batch lookup of a product in a warehouse: the batch chosen.
    std::function<std::optional<QString>(QWidget *owner, const QString &itemNo, const QString &store)> chooseBatch;
    /// The serial numbers of a document line.
    std::function<void(QWidget *owner, const SerialRequest &line)> editSerials;
    /// The spreadsheet import of a kind: the number of the document to
    /// show afterwards, or nothing.
    std::function<std::optional<QString>(QWidget *owner, const QString &kind)> importLines;
};

/// The lookups in use (defaults: the dialogs).
DocumentLookups &documentLookups();
/// Back to the defaults (tests).
void resetDocumentLookups();

/// Opens a modal hand-over dialog by its Name, or its placeholder with
/// this caption when the Name has no window yet, and frees it afterwards.
void openHandOverDialog(const QString &formName, const QString &caption, QWidget *owner);

} // namespace quelt
