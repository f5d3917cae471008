#pragma once

// The editors that open a document from the document lists of the party
// and product windows: a kind's registered Name and program code come from
// the kind table (common/dockind.h). The consignment editors ("託售",
// "託售歸還") belong to the window that opened them and close with it.

#include <QString>

namespace quelt {

class OwnedWindows;

/// The editor that opens a document of a kind.
struct DocumentEditor {
    QString stockType;   // "銷貨"
    QString formName;    // "stock"
    QString programCode; // "D01"
    bool ownedByOpener;  // closes with the window that opened it
};
/// The editor of a `stock_type`, or nullptr for a kind the lists never show.
const DocumentEditor *documentEditorFor(const QString &stockType);

/// Opens document `stockNo` of kind `stockType` in its editor (under the
/// main window's rights check); an editor owned by its opener joins `owned`.
/// Nothing happens for a kind without an editor. An open editor of the kind
/// is asked about replacing its document, or with `replace` false brought
/// forward unchanged.
void openDocumentEditor(const QString &stockType, const QString &stockNo, OwnedWindows &owned, bool replace = true);

} // namespace quelt
