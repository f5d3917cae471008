#include "documents/documentlookups.h"

#include "common/globals.h"
#include "output/documentsearchdialog.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"

namespace quelt {
namespace {

DocumentLookups defaults()
{
    DocumentLookups d;
    d.searchDocument = [](QWidget *owner, const QString &kind) -> std::optional<QString> {
        const DocumentSearch found = DocumentSearchDialog::run(owner, kind);
        if (!found.picked || found.number.isEmpty())
            return std::nullopt;
        return found.number;
    };
    d.chooseBatch = [](QWidget *owner, const QString &itemNo, const QString &store) -> std::optional<QString> {
        main_item_no = itemNo;
        main_stock_store = store;
        openHandOverDialog(QStringLiteral("checkstock2"), QStringLiteral("批號查詢"), owner);
        return std::nullopt;
    };
    d.editSerials = [](QWidget *owner, const SerialRequest &line) {
        main_stock_no = line.stockNo;
        main_stock_type = line.stockType;
        main_item_no = line.itemNo;
        openHandOverDialog(QStringLiteral("checkitemsn"), QStringLiteral("產品序號"), owner);
        main_stock_no.clear();
    };
    d.importLines = [](QWidget *owner, const QString &kind) -> std::optional<QString> {
        main_stock_type = kind;
        openHandOverDialog(QStringLiteral("excel_stock"), QStringLiteral("EXCEL 匯入"), owner);
        return std::nullopt;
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
