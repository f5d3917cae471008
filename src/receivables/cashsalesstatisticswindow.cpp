/*
 * Registers the cash sales statistics window under acctlist7 and gives its report the built-in
 * layout.
 */
#include "receivables/cashsalesstatisticswindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CashSalesStatisticsWindow, "acctlist7");

CashSalesStatisticsWindow::CashSalesStatisticsWindow(QWidget *owner)
    : AccountReportWindow(quelt::cashSalesStatisticsDefinition(), owner)
{
    report().setLayout(quelt::cashSalesStatisticsLayout());
}
