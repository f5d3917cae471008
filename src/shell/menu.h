#pragma once

// The main window's menus: the fixed menu bar built from the menu table
// (menutable.h), each leaf running its rule, then the table-driven menus
// from `sampleright` (plugin.h), then the home page.
//
// The program's main runs it once the login is done:
//     TMainForm::onMainFormReady = quelt::installMainMenu;

#include <QAction>
#include <QString>

class TMainForm;

namespace quelt {

struct MenuEntry;

/// Builds the fixed menus and the table-driven menus into the main window's
/// menu bar and opens the home page maximized.
void installMainMenu(TMainForm &form);

/// Builds only the fixed menus (seventeen top-level menus). Each menu and
/// action carries its item name as objectName ("N19").
void buildMainMenu(TMainForm &form);

/// The action of a leaf item in a built menu bar, or nullptr.
QAction *findMenuAction(TMainForm &form, const QString &item);

/// Runs a leaf item's rule as choosing it does.
void runMenuEntry(TMainForm &form, const MenuEntry &entry);

} // namespace quelt
