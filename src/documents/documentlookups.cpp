/*
 * Builds a default set of lookup functions, each wrapping one dialog, and keeps one shared set
 * that callers can replace or reset. The shared set is a function-local static filled from
 * defaults() on first use. resetDocumentLookups assigns a fresh default set over it, so references
 * to it taken earlier stay valid. openHandOverDialog asks the window registry for the named
 * window, falls back to a placeholder dialog when none is created, and shows the result modally.
 */
#include "documents/documentlookups.h"

#include "common/globals.h"
#include "lookups/batchpicker.h"
#include "lookups/documentsearchdialog.h"
#include "imports/orderimportdialog.h"
#include "lookups/serialentrydialog.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"

namespace quelt {
namespace {

DocumentLookups defaults()
{
    DocumentLookups d;
    d.searchDocument = [](QWidget *owner, const QString &kind) -> std::optional<QString> {
        const DocumentSearch found = DocumentSearchDialog::run(owner, kind);
        // A pick with an empty number counts as no pick, so callers get either a non-empty number
        // or nothing.
        if (!found.picked || found.number.isEmpty())
            return std::nullopt;
        return found.number;
    };
    d.chooseBatch = [](QWidget *owner, const QString &itemNo, const QString &store) -> std::optional<QString> {
        return BatchPicker::pick(owner, itemNo, store);
    };
    d.editSerials = [](QWidget *owner, const SerialRequest &line) {
        SerialEntryDialog::editSerials(
            owner, {line.stockNo, line.stockType, line.itemNo, line.quantity, line.stockDate, line.store});
        // The global main_stock_no is cleared after every serial edit, whatever the dialog did.
        main_stock_no.clear();
    };
    d.importLines = [](QWidget *owner, const QString &kind) -> std::optional<QString> {
        return OrderImportDialog::run(owner, kind);
    };
    return d;
}

} // namespace

DocumentLookups &documentLookups()
{
    static DocumentLookups lookups = defaults();
    return lookups;
}

void resetDocumentLookups()
{
    documentLookups() = defaults();
}

void openHandOverDialog(const QString &formName, const QString &caption, QWidget *owner)
{
    QWidget *w = WindowRegistry::instance().create(formName, owner);
    if (!w) {
        w = new PlaceholderDialog(formName, caption, owner);
        WindowRegistry::instance().setLastInstance(formName, w);
    }
    showModalWindow(w);
}

} // namespace quelt
