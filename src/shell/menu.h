#pragma once

// The main window's menus: the fixed menu bar built from the menu table
// (menutable.h), each leaf running its rule, then the table-driven menus
// from `sampleright` (plugin.h), then the home page.
//
// The program's main runs it once the login is done:
//     MainWindow::onReady = quelt::installMainMenu;

#include <QAction>
#include <QString>

class MainWindow;

namespace quelt {

struct MenuEntry;

/// Builds the fixed menus and the table-driven menus into the main window's
/// menu bar and opens the home page maximized. The fixed menus' items are
/// filled in after the window's first paint, or before when a menu opens or
/// an item is looked up (fillMainMenu).
void installMainMenu(MainWindow &form);

/// Builds only the fixed menus (seventeen top-level menus) with their items.
/// Each menu and action carries its item name as objectName ("N19").
void buildMainMenu(MainWindow &form);

/// Fills the fixed top-level menus with their items, once.
void fillMainMenu(MainWindow &form);

/// The action of a leaf item in the menu bar, or nullptr; fills the fixed
/// menus first.
QAction *findMenuAction(MainWindow &form, const QString &item);

/// Runs a leaf item's rule as choosing it does.
void runMenuEntry(MainWindow &form, const MenuEntry &entry);

} // namespace quelt
