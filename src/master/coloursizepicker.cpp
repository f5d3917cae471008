/*
 * Shows one product's colours and sizes side by side so that a document line can take one of each.
 * The static pick stores the product number and name in the file-level globals before it builds
 * the dialog, because the constructor reads them for the label and for both queries. Both lists
 * are opened with cached updates, so a value typed over a row stays in memory and is never written
 * back. Leaving by the button or the close box posts any pending edit and accepts, and choice then
 * reads the current row of each list.
 */
#include "master/coloursizepicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ColourSizePicker, "shitype");

// Read by the constructor, so each must be set before a picker is built.
QString shitype_item_no;
QString shitype_item_name;

namespace {

// Loads one product's rows of `table` (item_type1 or item_type2) for the current company, ordered
// by `sn`; a failed open is reported and leaves the list closed.
void openTypes(qdb::Dataset &list, const QString &table)
{
    list.setCachedUpdates(true); // typed values are never written
    list.setSql(QStringLiteral("select * from %1 where item_no = ? and comp = ? order by sn").arg(table));
    list.setParams({shitype_item_no, main_comp});
    if (!list.open())
        qui::showDataError(list.lastError());
}

// The grid stays editable so that a value can be typed over a row; that value is what choice later
// hands back.
void prepareGrid(qui::DBGrid *grid, qdb::Dataset *list, const QString &title)
{
    grid->setReadOnly(false);
    grid->setAutoAppend(false);
    grid->setColumns({{QStringLiteral("item_type"), title, 150}});
    grid->setDataset(list);
}

} // namespace

ColourSizePicker::ColourSizePicker(QWidget *owner)
    : SearchDialog(owner), m_colours(&Connections::instance()->main), m_sizes(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shitype"));
    setWindowTitle(QStringLiteral("選取規格"));
    resize(420, 380);
    keywordEdit()->hide();
    searchButton()->hide();
    leaveButton()->setText(QStringLiteral("選取"));
    leaveButton()->setGeometry(width() - 84, 8, 60, 26); // at the right edge, as in the wider dialogs
    m_colours.setName(QStringLiteral("colours"));
    m_sizes.setName(QStringLiteral("sizes"));

    m_productLabel =
        new QLabel(QStringLiteral("(") + shitype_item_no + QStringLiteral(")") + shitype_item_name, client());
    m_productLabel->setObjectName(QStringLiteral("productLabel"));
    m_colourGrid = new StripedGrid(client());
    m_colourGrid->setObjectName(QStringLiteral("colourGrid"));
    m_sizeGrid = new StripedGrid(client());
    m_sizeGrid->setObjectName(QStringLiteral("sizeGrid"));
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_colourGrid);
    grids->addWidget(m_sizeGrid);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(m_productLabel);
    layout->addLayout(grids, 1);

    // The queries need the datasets named and the globals set; both are done above or by pick.
    openTypes(m_colours, QStringLiteral("item_type1"));
    openTypes(m_sizes, QStringLiteral("item_type2"));
    prepareGrid(m_colourGrid->grid(), &m_colours, QStringLiteral("顏色"));
    prepareGrid(m_sizeGrid->grid(), &m_sizes, QStringLiteral("尺寸"));
}

void ColourSizePicker::leave()
{
    // A value still being typed counts, in memory only.
    for (qdb::Dataset *list : {&m_colours, &m_sizes}) {
        if (list->isActive() && list->isEditing())
            list->post();
    }
    QDialog::accept();
}

// The close box goes the same way as "選取", so the dialog is always accepted and a choice is always
// read.
void ColourSizePicker::reject()
{
    leave();
}

// An edit still open is posted again here, so a caller that skips leave still gets the typed
// value. Each optional stays empty when its list is closed (failed open) or has no rows; otherwise
// it holds the current row's `item_type`.
ColourSizePicker::Choice ColourSizePicker::choice()
{
    Choice c;
    for (qdb::Dataset *list : {&m_colours, &m_sizes}) {
        if (list->isActive() && list->isEditing())
            list->post();
    }
    if (m_colours.isActive() && !m_colours.isEmpty())
        c.colour = m_colours.fieldByName(QStringLiteral("item_type")).asString();
    if (m_sizes.isActive() && !m_sizes.isEmpty())
        c.size = m_sizes.fieldByName(QStringLiteral("item_type")).asString();
    return c;
}

ColourSizePicker::Choice ColourSizePicker::pick(QWidget *owner, const QString &itemNo, const QString &itemName)
{
    // The globals have to be set before the constructor runs, because it reads them.
    shitype_item_no = itemNo;
    shitype_item_name = itemName;
    ColourSizePicker picker(owner);
    qui::execModal(picker);
    return picker.choice();
}
