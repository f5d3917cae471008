#pragma once

// The fixed main menu as data: every top-level menu, submenu, separator and
// leaf item in menu order, with the window each leaf opens, its program
// code, its hand-over value and the rule it follows when chosen. The menu
// bar is built from this table and the tests check it item by item.

#include <QString>

#include <vector>

namespace quelt {

/// How a leaf item opens what it opens.
enum class MenuRule {
    Submenu, // holds the items whose parent it is
    Separator,
    Child,         // window limit, rights, child window, window bar
    DocumentPrint, // rights, print right, empty main_stock_no, modal print dialog
    PrintDialog,   // rights, print right, modal dialog (labels, template print)
    LimitedDialog, // window limit, rights, modal dialog, window bar
    Plain,         // no code and no checks
    Tool           // outside programs, manuals, SMS wizard
};

/// Which hand-over variable a leaf item fills before opening its window.
enum class HandOver { None, StockType, CusinputType };

/// How a window is shown once created.
enum class WindowKind { Child, Modal, Plain };

struct TopMenu {
    const char *item;    // item name, "N13"
    const char *caption; // with its "&"
};

struct MenuEntry {
    const char *item;    // item name, "N19"
    const char *parent;  // top-level menu or submenu item
    const char *caption; // with its "&"; empty for separators
    const char *code;    // program code; empty when none
    HandOver handOver;
    const char *handOverValue; // kind word or "C"/"S"
    const char *window;        // the window's Name, "stock"; empty for submenus, separators, most tools
    MenuRule rule;

    QString itemName() const { return QString::fromUtf8(item); }
    QString captionText() const { return QString::fromUtf8(caption); }
    QString programCode() const { return QString::fromUtf8(code); }
    QString handOverText() const { return QString::fromUtf8(handOverValue); }
    /// The window's Name.
    QString formName() const;
};

struct WindowInfo {
    const char *name;    // the window's Name, "stock"
    const char *caption; // window caption, "銷貨單"
    WindowKind kind;
};

/// The seventeen top-level menus in menu-bar order.
const std::vector<TopMenu> &mainTopMenus();
/// Every entry under them, in menu order (children follow their parent).
const std::vector<MenuEntry> &mainMenuEntries();
/// The entry of an item name, or nullptr.
const MenuEntry *findMenuEntry(const QString &item);
/// Every window the menu opens, once each, in menu order.
const std::vector<WindowInfo> &menuWindows();
/// The window of a Name ("stock", "Tproduct"), or nullptr.
const WindowInfo *findWindowByName(const QString &formName);

} // namespace quelt
