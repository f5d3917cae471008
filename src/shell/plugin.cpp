/*
 * Builds menus from the sampleright table and opens windows from shared libraries in the dll
 * folder. buildTableMenus walks three levels down from the rows whose mainitem2 is "Main", skips
 * any item name already used, and wires each item to runTableMenuItem. runTableMenuItem looks the
 * item up again and sets the global form name and program code as it passes the main window's
 * limit and rights checks. It then calls loadPluginWindow, which loads the library named by
 * class_name, asks it for the window and opens that as a child of the main window.
 */
#include "shell/plugin.h"

#include <QAction>
#include <QDir>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "shell/mainwindow.h"
#include "shell/menutable.h"
#include "shell/pluginapi.h"
#include "shell/systools.h"

namespace quelt {

namespace {

struct MenuRow {
    QString itemName;
    QString caption;
};

// One query per parent: a full build runs one for "Main", one for each top menu taken and one for
// each second-level item taken.
std::vector<MenuRow> childRows(qdb::Connection &connection, const QString &parent)
{
    std::vector<MenuRow> rows;
    // Every caption is the program name and a trailing "&", which marks no
    // access key and is not drawn.
    for (const QVariantList &r :
         connection.rows(QStringLiteral("select itemname, u_progname from sampleright where mainitem2 = ?"), {parent}))
        rows.push_back({r.value(0).toString(), r.value(1).toString() + QLatin1Char('&')});
    return rows;
}

// The main window's pointer-sized cell handed to every dll_ButtonClose;
// the program never reads it.
void *g_buttonCloseCell = nullptr;

} // namespace

QString pluginFolder()
{
    return QDir(toolFolder()).filePath(QStringLiteral("dll"));
}

int buildTableMenus(MainWindow &form, qdb::Connection &connection)
{
    QMenuBar *bar = form.mainMenuBar();
    QSet<QString> used;
    for (QObject *o : bar->findChildren<QObject *>())
        if (!o->objectName().isEmpty())
            used.insert(o->objectName());
    // The fixed menus' items count even before they are filled in.
    for (const MenuEntry &e : mainMenuEntries())
        used.insert(e.itemName());
    // A name must be usable and unique among the main window's items.
    auto takeName = [&used](const QString &name) {
        // A blank or duplicate name is skipped along with everything beneath it, because the child
        // loops run only for a name that was taken.
        if (name.trimmed().isEmpty() || used.contains(name))
            return false;
        used.insert(name);
        return true;
    };
    // form and connection are captured by reference, so the connection must outlive the menu,
    // since every click queries it.
    auto connectClick = [&form, &connection](QAction *action, const QString &name) {
        QObject::connect(action, &QAction::triggered, &form,
                         [&form, &connection, name] { runTableMenuItem(form, connection, name); });
    };

    int built = 0;
    for (const MenuRow &top : childRows(connection, QStringLiteral("Main"))) {
        if (!takeName(top.itemName))
            continue;
        QMenu *menu = bar->addMenu(top.caption);
        menu->setObjectName(top.itemName);
        menu->menuAction()->setObjectName(top.itemName);
        ++built;
        for (const MenuRow &second : childRows(connection, top.itemName)) {
            if (!takeName(second.itemName))
                continue;
            const std::vector<MenuRow> thirds = childRows(connection, second.itemName);
            QAction *action = nullptr;
            QMenu *sub = nullptr;
            // With no children, a second-level item is a plain action. With children it becomes a
            // submenu. Rows below the third level are never read.
            if (thirds.empty()) {
                action = menu->addAction(second.caption);
                connectClick(action, second.itemName);
            } else {
                // An item with children opens them, and runs its own click
                // as it opens.
                sub = menu->addMenu(second.caption);
                sub->setObjectName(second.itemName);
                action = sub->menuAction();
                const QString name = second.itemName;
                QObject::connect(sub, &QMenu::aboutToShow, &form,
                                 [&form, &connection, name] { runTableMenuItem(form, connection, name); });
            }
            action->setObjectName(second.itemName);
            ++built;
            for (const MenuRow &third : thirds) {
                if (!takeName(third.itemName))
                    continue;
                // sub is never null here, because thirds is non-empty only in the branch that made
                // the submenu.
                QAction *leaf = sub->addAction(third.caption);
                leaf->setObjectName(third.itemName);
                connectClick(leaf, third.itemName);
                ++built;
            }
        }
    }
    // Counts top menus, second-level items and leaves. For example, one menu holding two plain
    // items and a submenu of three gives 1 + 3 + 3 = 7.
    return built;
}

void runTableMenuItem(MainWindow &form, qdb::Connection &connection, const QString &itemName)
{
    // This comes before everything else, so at the limit even an empty name does nothing.
    if (form.windowLimitReached())
        return;
    if (itemName.isEmpty()) {
        form.updateWindowBar();
        return;
    }
    const auto rows = connection.rows(
        QStringLiteral("select form_name, class_name, u_progname, u_prog from sampleright where itemname = ?"),
        {itemName});
    // No row, or more than one, does nothing and shows no message.
    if (rows.size() != 1)
        return;
    const QString formName = rows[0].value(0).toString();
    const QString className = rows[0].value(1).toString();
    // Each global is set just before the check that follows it, and it keeps its new value even
    // when that check refuses.
    main_form_name = formName;
    if (!form.checkWindowLimit())
        return;
    main_u_prog = rows[0].value(3).toString();
    if (!form.checkRights())
        return;
    loadPluginWindow(form, className, formName);
    form.updateWindowBar();
}

bool loadPluginWindow(MainWindow &form, const QString &className, const QString &formName)
{
    // A name with folders in it could reach outside "dll".
    if (className.isEmpty() || className.contains(QLatin1Char('/')) || className.contains(QLatin1Char('\\'))
        || className.startsWith(QLatin1Char('.')))
        return false;
    // Never unloaded: the plug-in's window code must stay.
    auto *library = new QLibrary(QDir(pluginFolder()).filePath(className), &form);
    // A load failure frees the QLibrary and returns false. runTableMenuItem ignores the result and
    // still refreshes the window bar.
    if (!library->load()) {
        delete library;
        return false;
    }
    // Either export may be missing, and each is called only when it resolved.
    auto getChildForm = reinterpret_cast<QueltGetChildFormFn>(library->resolve("GetChildForm"));
    auto buttonClose = reinterpret_cast<QueltButtonCloseFn>(library->resolve("dll_ButtonClose"));
    void *window = nullptr;
    if (getChildForm) {
        const QByteArray name = formName.toUtf8();
        // The Name goes in as UTF-8. The library writes the window pointer into window, which
        // stays null if it writes nothing.
        getChildForm(static_cast<QWidget *>(&form), name.constData(), &window);
    }
    if (buttonClose)
        buttonClose(&g_buttonCloseCell);
    // A library that gives no window still counts as loaded: true is returned and the library
    // stays in memory as a child of form.
    if (auto *w = static_cast<QWidget *>(window)) {
        // A window without an object name is given formName.
        if (w->objectName().isEmpty())
            w->setObjectName(formName);
        form.openChild(w);
    }
    return true;
}

} // namespace quelt
