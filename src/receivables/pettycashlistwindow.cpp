/*
 * Registers "clist3F" as a plain report window over pettyCashListDefinition().
 */
#include "receivables/pettycashlistwindow.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(PettyCashListWindow, "clist3F");

PettyCashListWindow::PettyCashListWindow(QWidget *owner) : ReportWindow(quelt::pettyCashListDefinition(), owner) {}
