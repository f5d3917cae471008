/*
 * Turns the menu table into the main window's menu bar and carries out each item's rule. The top
 * menus are added empty with only their captions, and their items are filled in once, on whichever
 * comes first: the bar's first paint, a top menu about to open, or a lookup through
 * findMenuAction. A property on the bar keeps a second fill from adding the items again. Each
 * item's action calls runMenuEntry, which picks by the entry's rule between openWindow, a modal
 * dialog after a rights and print check, a separate window, or an outside tool.
 */
#include "shell/menu.h"

#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/homepage.h"
#include "shell/databasesettingsdialog.h"
#include "shell/mainwindow.h"
#include "shell/menutable.h"
#include "shell/onlineuserswindow.h"
#include "shell/placeholder.h"
#include "shell/plugin.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

namespace quelt {

namespace {

// Writes the entry's hand-over text into the global the window reads when it is made;
// documentPrintRule does this itself because it opens its dialog without a WindowRequest.
void storeHandOver(const MenuEntry &e)
{
    switch (e.handOver) {
    case HandOver::None:
        break;
    case HandOver::StockType:
        main_stock_type = e.handOverText();
        break;
    case HandOver::CusinputType:
        main_cusinput_type = e.handOverText();
        break;
    }
}

// Reads the print flag that checkRights sets, so both callers run checkRights first and only reach
// this when the rights row was found.
bool refuseWithoutPrintRight()
{
    if (main_u_ptint)
        return false;
    qui::messageBox(QStringLiteral("沒有權限!"), QStringLiteral("操作錯誤"), QMessageBox::Critical);
    return true;
}

// The program code is always set from the entry, so the rights check runs unless that code is
// empty; rightsCheck stays Menu.
WindowRequest requestOf(const MenuEntry &e, bool modal)
{
    WindowRequest r{e.formName(), e.programCode()};
    r.modal = modal;
    if (e.handOver == HandOver::StockType)
        r.stockType = e.handOverText();
    else if (e.handOver == HandOver::CusinputType)
        r.cusinputType = e.handOverText();
    return r;
}

void openChildRule(MainWindow &form, const MenuEntry &e)
{
    form.openWindow(requestOf(e, false));
}

// main_u_prog must be set before checkRights, which reads it; clearing main_stock_no makes the
// dialog start on no particular record. This path skips the window limit and the window bar.
void documentPrintRule(MainWindow &form, const MenuEntry &e)
{
    main_u_prog = e.programCode();
    storeHandOver(e);
    if (!form.checkRights() || refuseWithoutPrintRight())
        return;
    main_stock_no.clear();
    showModalWindow(createWindowOrPlaceholder(e.formName(), &form, true));
}

void printDialogRule(MainWindow &form, const MenuEntry &e)
{
    main_u_prog = e.programCode();
    if (!form.checkRights() || refuseWithoutPrintRight())
        return;
    showModalWindow(createWindowOrPlaceholder(e.formName(), &form, true));
    // The label dialogs may have opened windows of their own; the template
    // print cannot.
    if (e.formName() != QLatin1String("excelrep"))
        form.updateWindowBar();
}

void limitedDialogRule(MainWindow &form, const MenuEntry &e)
{
    form.openWindow(requestOf(e, true));
}

// A name registered as Modal is shown as a dialog; any other name gets a new top-level window on
// every choice, outside the MDI area and so not on the window bar.
void plainRule(MainWindow &form, const MenuEntry &e)
{
    const QString name = e.formName();
    const WindowInfo *info = findWindowByName(name);
    if (info && info->kind == WindowKind::Modal) {
        showModalWindow(createWindowOrPlaceholder(name, &form, true));
        return;
    }
    // The online list: a new ordinary window beside the main window on
    // every choice.
    QWidget *w = createWindowOrPlaceholder(name, &form, false);
    // Qt::Window keeps it a separate window while the form stays its parent, so it is freed on
    // close or with the main window.
    w->setParent(&form, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

// An item name not listed here does nothing.
void toolRule(MainWindow &form, const MenuEntry &e)
{
    const QString item = e.itemName();
    if (item == QLatin1String("N63"))
        startToolProgram(QStringLiteral("weblink.exe"), QStringLiteral("網站資料拋轉"));
    else if (item == QLatin1String("N64"))
        startToolProgram(QStringLiteral("linkacct.exe"), QStringLiteral("財務拋轉"));
    else if (item == QLatin1String("N109"))
        startToolProgram(QStringLiteral("trandata.exe"), QStringLiteral("資料傳輸"));
    else if (item == QLatin1String("N113"))
        runBackup();
    else if (item == QLatin1String("N213"))
        openSmsWizard(&form, Connections::instance()->main);
    else if (item == QLatin1String("N57"))
        openManuals();
}

} // namespace

void runMenuEntry(MainWindow &form, const MenuEntry &e)
{
    // Submenus and separators get no action in fillMainMenu, so these cases only return.
    switch (e.rule) {
    case MenuRule::Submenu:
    case MenuRule::Separator:
        return;
    case MenuRule::Child:
        openChildRule(form, e);
        return;
    case MenuRule::DocumentPrint:
        documentPrintRule(form, e);
        return;
    case MenuRule::PrintDialog:
        printDialogRule(form, e);
        return;
    case MenuRule::LimitedDialog:
        limitedDialogRule(form, e);
        return;
    case MenuRule::Plain:
        plainRule(form, e);
        return;
    case MenuRule::Tool:
        toolRule(form, e);
        return;
    }
}

namespace {

const char *const kFilledProperty = "quelt_menusFilled";

// The seventeen top-level menus, empty: the captions the bar shows.
void addTopMenus(MainWindow &form)
{
    QMenuBar *bar = form.mainMenuBar();
    // A shown bar lays all its menus out again at each one added; hidden, once.
    const bool shown = bar->isVisible();
    if (shown)
        bar->hide();
    for (const TopMenu &top : mainTopMenus()) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(top.caption));
        menu->setObjectName(QString::fromUtf8(top.item));
        menu->menuAction()->setObjectName(QString::fromUtf8(top.item));
        // Opening any top menu before the first paint fills all of them.
        QObject::connect(menu, &QMenu::aboutToShow, &form, [&form] { fillMainMenu(form); });
    }
    if (shown)
        bar->show();
}

// Fills the top-level menus once the main window has been painted the first
// time, unless a menu opened or an item was looked up before.
class FillAfterFirstPaint : public QObject {
public:
    // Parented to the form, so it is freed with the form even if the bar is never painted.
    explicit FillAfterFirstPaint(MainWindow &form) : QObject(&form), m_form(form)
    {
        form.mainMenuBar()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removing the filter at once means only the first paint schedules a fill; the zero
            // timer runs it after the paint has finished, and returning false lets the paint
            // through.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                fillMainMenu(m_form);
                deleteLater();
            });
        }
        return false;
    }

private:
    MainWindow &m_form;
};

} // namespace

void fillMainMenu(MainWindow &form)
{
    QMenuBar *bar = form.mainMenuBar();
    // All three triggers call this, so the property makes every call after the first return at
    // once.
    if (bar->property(kFilledProperty).toBool())
        return;
    bar->setProperty(kFilledProperty, true);
    QHash<QString, QMenu *> menus;
    for (const TopMenu &top : mainTopMenus())
        if (QMenu *menu = bar->findChild<QMenu *>(QString::fromUtf8(top.item), Qt::FindDirectChildrenOnly))
            menus.insert(menu->objectName(), menu);
    for (const MenuEntry &e : mainMenuEntries()) {
        // An entry is placed only if its parent is a top menu or a submenu entry seen earlier, so
        // a submenu must come before its items in the table; others are skipped.
        QMenu *parent = menus.value(QString::fromUtf8(e.parent));
        if (!parent)
            continue;
        if (e.rule == MenuRule::Separator) {
            parent->addSeparator()->setObjectName(e.itemName());
        } else if (e.rule == MenuRule::Submenu) {
            QMenu *sub = parent->addMenu(e.captionText());
            sub->setObjectName(e.itemName());
            sub->menuAction()->setObjectName(e.itemName());
            menus.insert(e.itemName(), sub);
        } else {
            QAction *action = parent->addAction(e.captionText());
            action->setObjectName(e.itemName());
            // The action keeps a pointer into the entry table, so that table must outlive the
            // menu.
            const MenuEntry *entry = &e;
            QObject::connect(action, &QAction::triggered, &form, [&form, entry] { runMenuEntry(form, *entry); });
        }
    }
}

// Fills at once, without waiting for the first paint.
void buildMainMenu(MainWindow &form)
{
    addTopMenus(form);
    fillMainMenu(form);
}

QAction *findMenuAction(MainWindow &form, const QString &item)
{
    // Fills first so that a lookup made before the first paint still finds the item; with several
    // matches the first is returned.
    fillMainMenu(form);
    const QList<QAction *> actions = form.mainMenuBar()->findChildren<QAction *>(item);
    return actions.isEmpty() ? nullptr : actions.first();
}

void installMainMenu(MainWindow &form)
{
    // The items wait until the window has been painted: only the captions
    // are seen before a menu opens.
    addTopMenus(form);
    new FillAfterFirstPaint(form);
    // The table menus are built after the top menus exist, and the home page is opened last.
    buildTableMenus(form, Connections::instance()->main);
    openHomePage(form);
}

} // namespace quelt

// The shell's own windows of the menu's plain rule, so that every opener
// finds them by their Name.
QUELT_REGISTER_WINDOW(DatabaseSettingsDialog, "frmSetup");
QUELT_REGISTER_WINDOW(OnlineUsersWindow, "onlineuser");
