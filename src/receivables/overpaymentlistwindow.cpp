/*
 * Registers the window for the name "acctlist5" and builds it as an account-report window around
 * overpaymentListDefinition().
 */
#include "receivables/overpaymentlistwindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(OverpaymentListWindow, "acctlist5");

OverpaymentListWindow::OverpaymentListWindow(QWidget *owner)
    : AccountReportWindow(quelt::overpaymentListDefinition(), owner)
{}
