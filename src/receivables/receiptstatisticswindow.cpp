/*
 * Registers the window for the name "acctlist4" and builds it as an account-report window around
 * receiptStatisticsDefinition().
 */
#include "receivables/receiptstatisticswindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ReceiptStatisticsWindow, "acctlist4");

ReceiptStatisticsWindow::ReceiptStatisticsWindow(QWidget *owner)
    : AccountReportWindow(quelt::receiptStatisticsDefinition(), owner)
{}
