#pragma once

// The table-driven menus and their plug-in windows. Rows of `sampleright`
// whose `mainitem2` is "Main" become menus of the menu bar after the fixed
// ones; rows whose `mainitem2` names such an item become its items, down to
// three levels. Choosing an item checks the window limit and the rights and
// loads the plug-in library named in `class_name` from the folder "dll"
// (interface in pluginapi.h). The delivered database has no such rows.

#include <QString>

class QAction;
class MainWindow;

namespace qdb {
class Connection;
}

namespace quelt {

/// Appends the table-driven menus; returns the number of items built.
/// Rows with an empty or already used item name are skipped (a bad row
/// must not stop the start-up).
int buildTableMenus(MainWindow &form, qdb::Connection &connection);

/// The click of a table-driven item (also runs as a second-level item's
/// submenu opens).
void runTableMenuItem(MainWindow &form, qdb::Connection &connection, const QString &itemName);

/// The folder plug-ins are loaded from: "dll" under the program folder.
QString pluginFolder();

/// Loads a plug-in library and runs its GetChildForm and dll_ButtonClose;
/// a window it hands back is shown as a child window. False when the
/// library cannot be loaded (silently).
bool loadPluginWindow(MainWindow &form, const QString &className, const QString &formName);

} // namespace quelt
