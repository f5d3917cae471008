/*
 * Edits the stock_itemspec lines of one product on one document, on top of RowListDialog's list
 * and grid. The document kind, number and product are copied from the main_ hand-over variables
 * when the dialog is built, so editDescriptions sets them before constructing. New rows take those
 * copies as their key. Before saving, prepareRows drops and renumbers rows; heldKey names the
 * table and the four key values.
 */
#include "master/linedescriptiondialog.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/rownumbers.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(LineDescriptionDialog, "itemspec");

// Copies taken here, so changing the globals later does not move the rows being edited.
LineDescriptionDialog::LineDescriptionDialog(QWidget *owner)
    : RowListDialog(owner, QStringLiteral("lines"), QStringLiteral("lineFrame")), m_stockType(main_stock_type),
      m_stockNo(main_stock_no), m_itemNo(main_item_no)
{
    setObjectName(QStringLiteral("itemspec"));
    setWindowTitle(QStringLiteral("產品描述"));
    m_loadButton = quelt::namedButton(client(), QStringLiteral("載入產品描述"), QStringLiteral("loadButton"));
    addOwnButton(m_loadButton);
    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadProductDescriptions(); });

    qdb::Dataset &lines = rows();
    lines.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("stock_type")).setAsString(m_stockType);
        ds.fieldByName(QStringLiteral("stock_no")).setAsString(m_stockNo);
        ds.fieldByName(QStringLiteral("item_no")).setAsString(m_itemNo);
    };
    // Parameters follow the placeholders: stock_no, stock_type, comp, item_no.
    lines.setSql(QStringLiteral("select * from stock_itemspec where stock_no = ? and stock_type = ? and comp = ?"
                                " and item_no = ? order by sn"));
    lines.setParams({m_stockNo, m_stockType, main_comp, m_itemNo});
    if (!lines.open())
        qui::showDataError(lines.lastError());

    qui::DBGrid *grid = rowGrid();
    grid->setColumns({{QStringLiteral("item_type"), QStringLiteral("類別"), 120},
                      {QStringLiteral("item_spec"), QStringLiteral("內容"), 420}});
    grid->setDataset(&lines);
}

void LineDescriptionDialog::loadProductDescriptions()
{
    if (!lines().isActive())
        return;
    // A row still being typed is posted first; if it is refused, nothing is loaded.
    if (lines().isEditing() && !lines().post())
        return;
    bool ok = false;
    // Reads the product's own lines in sn order.
    const auto rows = Connections::instance()->main.rows(
        QStringLiteral("select spec_type, spec_memo from item_spec where comp = ? and item_no = ? order by sn"),
        {main_comp, m_itemNo}, &ok);
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    // Each row is appended in that order, with spec_type as item_type and spec_memo as item_spec.
    // onNewRecord supplies the key. Clicking again appends the lines again.
    for (const QVariantList &row : rows) {
        lines().append();
        lines().fieldByName(QStringLiteral("item_type")).setValue(row.value(0).toString());
        lines().fieldByName(QStringLiteral("item_spec")).setValue(row.value(1).toString());
        lines().post();
    }
}

// Rows are dropped before numbering, so the numbers have no gaps: text, empty, text leaves two
// rows numbered first and second.
void LineDescriptionDialog::prepareRows()
{
    quelt::dropEmptyRows(rows(), QStringLiteral("item_spec"));
    quelt::numberRowsAsText(rows(), QStringLiteral("sn"));
}

QStringList LineDescriptionDialog::heldKey() const
{
    return {QStringLiteral("stock_itemspec"), main_comp, m_stockType, m_stockNo, m_itemNo};
}

void LineDescriptionDialog::editDescriptions(QWidget *owner, const QString &stockType, const QString &stockNo,
                                             const QString &itemNo)
{
    main_stock_type = stockType;
    main_stock_no = stockNo;
    main_item_no = itemNo;
    {
        LineDescriptionDialog dialog(owner);
        qui::execModal(dialog);
    }
    main_stock_no.clear();
}
