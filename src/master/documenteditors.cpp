/*
 * Maps a document kind word to the editor window that opens it. The mapping is built once from the
 * kind table and then looked up. openDocumentEditor turns the mapping into a window request for
 * the main window. If the kind's editor is owned by its opener, it adds the opened window to the
 * caller's owned set.
 */
#include "master/documenteditors.h"

#include "common/dockind.h"
#include "master/ownedwindows.h"

#include <vector>
#include "shell/mainwindow.h"

namespace quelt {

namespace {

const DocumentEditor *documentEditorIn(const std::vector<DocumentEditor> &editors, const QString &stockType)
{
    for (const DocumentEditor &e : editors) {
        if (e.stockType == stockType)
            return &e;
    }
    return nullptr;
}

} // namespace

const DocumentEditor *documentEditorFor(const QString &stockType)
{
    // Built on the first call only; later changes to docKinds are not seen.
    static const std::vector<DocumentEditor> editors = [] {
        std::vector<DocumentEditor> out;
        for (const DocKind &k : docKinds()) {
            // The first row of a word is its editor ("進貨": "stock_3").
            if (k.formName.isEmpty() || documentEditorIn(out, k.word))
                continue;
            const bool owned = k.word == kind::consignIn || k.word == kind::consignInReturn;
            out.push_back({k.word, k.formName, k.progCode, owned});
        }
        return out;
    }();
    return documentEditorIn(editors, stockType);
}

void openDocumentEditor(const QString &stockType, const QString &stockNo, OwnedWindows &owned, bool replace)
{
    const DocumentEditor *editor = documentEditorFor(stockType);
    MainWindow *main = MainWindow::instance();
    // With no editor for the kind, or no main window, nothing opens and `owned` is left unchanged.
    if (!editor || !main)
        return;
    WindowRequest request;
    request.name = editor->formName;
    request.programCode = editor->programCode;
    request.replace = replace;
    request.stockType = stockType;
    request.stockNo = stockNo;
    QWidget *window = main->openWindow(request);
    // Only a window actually returned, for example one not refused by the rights check, is added
    // to `owned`.
    if (window && editor->ownedByOpener)
        owned.add(window);
}

} // namespace quelt
