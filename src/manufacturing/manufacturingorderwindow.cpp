#include "manufacturing/manufacturingorderwindow.h"

#include "common/globals.h"
#include "common/linerules.h"
#include "documents/documenteditor.h"
#include "manufacturing/manufacturingrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per kind of the family.
const bool registeredManufacturingKinds = [] {
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Manufacturing)) {
        const QString name = kind->formName;
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<ManufacturingOrderWindow>(owner, name);
        });
    }
    return true;
}();

const quelt::DocKind &kindFor(const QString &formName)
{
    if (!quelt::findDocKindByName(formName))
        return *quelt::editorKinds(quelt::EditorFamily::Manufacturing).front();
    return quelt::kindForWindow(formName, main_stock_type);
}

} // namespace

ManufacturingOrderWindow::ManufacturingOrderWindow(QWidget *owner, const QString &formName)
    : OrderWindow(owner, formName, kindFor(formName))
{
    Q_UNUSED(registeredManufacturingKinds);
}

void ManufacturingOrderWindow::buildEditor()
{
    OrderWindow::buildEditor();
    // A line without a product stays until the next line is asked for (the
    // guard) or the totals drop it.
    lines().afterPost = nullptr;
    lines().beforeInsert = [this](qdb::Dataset &rows) { return mayAddLine(rows); };
}

bool ManufacturingOrderWindow::mayAddLine(qdb::Dataset &rows)
{
    if (busy() || rows.isEmpty() || !rows.fieldByName(QStringLiteral("item_no")).asString().isEmpty()
        || rows.recordCount() <= 2)
        return true;
    quelt::editor::showNotice(quelt::Notice::refusal(QStringLiteral("產品編號不可以為空!")));
    rows.remove();
    recomputeTotals();
    updateActions();
    return false;
}

void ManufacturingOrderWindow::pickProducts()
{
    if (!lines().isActive() || !session().hasDocument())
        return;
    setColourSizeChoice(true);
    addPickedLines({.listOrder = true, .skipProductsOnLines = true, .stopAtRefused = true});
}

bool ManufacturingOrderWindow::typeLineValue(const char *column, const QString &text)
{
    if (QLatin1String(column) != QLatin1String("item_dis"))
        return OrderWindow::typeLineValue(column, text);
    // The price from the list price through "%.1f"; the percent then follows
    // the price (a list price of 0 keeps the price and gives 0).
    quelt::LineValues line = quelt::readLine(lines());
    const quelt::Notice notice = quelt::typeDiscount(line, session().lineRules(), text);
    quelt::editor::showNotice(notice);
    if (notice.refused())
        return false;
    return quelt::writeLine(lines(), line);
}

bool ManufacturingOrderWindow::lineHasComponents()
{
    const QString product = lines().fieldByName(QStringLiteral("item_no")).asString();
    if (product.isEmpty())
        return false;
    // Those shown, saved or not, and those stored under the order.
    qdb::Dataset &parts = components();
    if (parts.isActive())
        for (int row = 1; row <= parts.recordCount(); ++row)
            if (parts.valueAt(row, QStringLiteral("item_no")).toString() == product
                && !parts.valueAt(row, QStringLiteral("item_ano")).toString().isEmpty())
                return true;
    if (session().isNew())
        return false;
    const quelt::Expected<bool> stored =
        quelt::manufacturing::storedComponents(mainDb(), main_comp, kind().word, session().number(), product);
    if (!stored) {
        tell(stored.result());
        return true;
    }
    return *stored;
}

void ManufacturingOrderWindow::removeLine()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    if (lineHasComponents()) {
        quelt::editor::showNotice(quelt::Notice::refusal(QStringLiteral("產品料件不為空無法刪除!")));
        return;
    }
    OrderWindow::removeLine();
}
