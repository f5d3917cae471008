/*
 * Registers the open-balance summary under "acctlist6" on the account reports' window.
 */
#include "receivables/openbalancesummarywindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(OpenBalanceSummaryWindow, "acctlist6");

OpenBalanceSummaryWindow::OpenBalanceSummaryWindow(QWidget *owner)
    : AccountReportWindow(quelt::openBalanceSummaryDefinition(), owner)
{}
