/*
 * Registers the cheque list report under "clist1F" and keeps its status filter matched to the
 * chosen kind.
 */
#include "receivables/chequelistwindow.h"

#include <QComboBox>

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ChequeListWindow, "clist1F");

ChequeListWindow::ChequeListWindow(QWidget *owner)
    : ChequeKindReportWindow(quelt::chequeListDefinition(), QStringLiteral("cdc"), owner)
{
    // Fills the status list once for the starting kind, since only a user's choice runs
    // chooseKind.
    ChequeListWindow::kindChosen();
}

void ChequeListWindow::kindChosen()
{
    auto *statuses = static_cast<QComboBox *>(filterControl(QStringLiteral("cde")));
    statuses->clear();
    statuses->addItems(quelt::chequeListStatuses(kind()));
    // No index and empty text leave no status from the previous kind selected.
    statuses->setCurrentIndex(-1);
    statuses->setCurrentText(QString());
}
