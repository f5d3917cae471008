/*
 * Hosts a RepairCatalogue in a record window whose grid edits the catalogue's dataset directly.
 * The toolbar actions call open, addRow, save and writePending. After each action, updateActions
 * derives the button states from the dataset's state. The category column's pick list is read from
 * the stored categories at startup and after each save, so categories saved earlier become
 * choices.
 */
#include "service/repaircataloguewindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(RepairCatalogueWindow, "service_base");

RepairCatalogueWindow::RepairCatalogueWindow(QWidget *owner)
    : RecordWindow(owner), m_catalogue(Connections::instance()->main)
{
    setObjectName(QStringLiteral("service_base"));
    setWindowTitle(QStringLiteral("維修資料設定"));
    m_title = quelt::titleBand(QStringLiteral("維修項目資料設定"), client());

    m_grid = new qui::DBGrid(client());
    m_grid->setObjectName(QStringLiteral("catalogueGrid"));
    m_grid->setReadOnly(false);
    m_grid->setEnterMovesColumn(true);
    // Only the category column is a pick column. Its list starts empty here and is filled by
    // loadCategories.
    m_grid->setColumns({qui::GridColumn::picked(QStringLiteral("item_cat"), QStringLiteral("服務類別"), 140, {}),
                        {QStringLiteral("item_name"), QStringLiteral("服務內容"), 240},
                        {QStringLiteral("item_p"), QStringLiteral("金額"), 90}});
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);

    toolbar()->printButton()->setEnabled(false);
    // An open failure is reported, but the window is still built and bound to the dataset as it
    // stands.
    if (const quelt::Result opened = m_catalogue.open(); !opened)
        quelt::dataError(opened.message());
    m_grid->setDataset(&m_catalogue.rows());
    loadCategories();
    // The dataset is registered as the primary one only after the grid and pick list are set up.
    setPrimaryDataset(&m_catalogue.rows(), m_grid, CancelScope::AllPending);
}

void RepairCatalogueWindow::loadCategories()
{
    const quelt::Expected<QStringList> categories =
        quelt::repair::catalogueCategories(Connections::instance()->main, main_comp);
    // A failed read clears the pick list rather than keeping the previous one.
    m_grid->column(0).pickList = categories ? *categories : QStringList();
}

void RepairCatalogueWindow::search(const QString &text)
{
    // When dropUnsavedWork returns false, the search does not run and the current list with its
    // pending edits stays.
    if (!dropUnsavedWork())
        return;
    if (const quelt::Result opened = m_catalogue.open(text); !opened)
        quelt::dataError(opened.message());
    updateActions();
}

void RepairCatalogueWindow::addRecord()
{
    m_catalogue.addRow();
    focusFirstEditableCell();
    updateActions();
}

void RepairCatalogueWindow::deleteRecord()
{
    qdb::Dataset &rows = m_catalogue.rows();
    // An empty list or a "no" answer removes nothing.
    if (!rows.isEmpty()
        && qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        rows.remove();
    // Whatever the answer, what is pending is written.
    if (const quelt::Result written = m_catalogue.writePending(); !written)
        saveFailed(written.message());
    updateActions();
}

void RepairCatalogueWindow::save()
{
    if (const quelt::Result saved = m_catalogue.save(); !saved)
        saveFailed(saved.message());
    // The categories are reloaded even after a failed save.
    loadCategories();
    updateActions();
}

void RepairCatalogueWindow::updateActions()
{
    RecordToolbar *bar = toolbar();
    const qdb::Dataset &rows = m_catalogue.rows();
    const bool browsing = rows.state() == qdb::DatasetState::Browse;
    // Navigation is offered only while browsing. recNo is 1-based, so on row 1 of 3 "previous" is
    // off and "next" is on.
    bar->previousButton()->setEnabled(browsing && rows.recNo() > 1);
    bar->nextButton()->setEnabled(browsing && rows.recNo() < rows.recordCount());
    bar->addButton()->setEnabled(rights().add && rows.isActive());
    // A row that is still being inserted cannot be deleted, and neither can anything on an empty
    // list.
    bar->deleteButton()->setEnabled(rights().remove && rows.state() != qdb::DatasetState::Insert && !rows.isEmpty());
    bar->saveButton()->setEnabled(
        offersSave(rows.state() == qdb::DatasetState::Insert, rows.isEditing() || rows.hasPendingChanges()));
    // Cancel stays enabled in every state.
    bar->cancelButton()->setEnabled(true);
    bar->printButton()->setEnabled(false);
    bar->approveButton()->setEnabled(false);
    bar->withdrawButton()->setEnabled(false);
}

bool RepairCatalogueWindow::confirmLeave()
{
    // When isEditing is false, the window closes without asking, even if posted changes are still
    // pending in the cached dataset.
    if (!m_catalogue.rows().isEditing())
        return true;
    return qui::confirm(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning);
}
