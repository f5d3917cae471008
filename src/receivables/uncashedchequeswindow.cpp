/*
 * Registers the 未兌現明細表 window as "clist2F" on the cheque-kind report window, with kind "cde".
 */
#include "receivables/uncashedchequeswindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(UncashedChequesWindow, "clist2F");

UncashedChequesWindow::UncashedChequesWindow(QWidget *owner)
    : ChequeKindReportWindow(quelt::uncashedChequesDefinition(), QStringLiteral("cde"), owner)
{}
