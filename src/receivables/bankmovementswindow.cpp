/*
 * Report window that shows bankMovementsDefinition() and is registered under the program code
 * "clist4F".
 */
#include "receivables/bankmovementswindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(BankMovementsWindow, "clist4F");

BankMovementsWindow::BankMovementsWindow(QWidget *owner) : ReportWindow(quelt::bankMovementsDefinition(), owner) {}
