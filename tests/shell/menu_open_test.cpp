// Choosing every item of the main menu under a user with and without
// rights: the window that opens (or its placeholder), its Name and caption,
// the hand-over values, and the refusals with their one message.

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "menu_fixture.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"

using quelt::MenuEntry;
using quelt::MenuRule;

namespace {

// The rules whose choice ends in a window or dialog named by the entry's formName; submenus,
// separators and other rules are left out of the opening tests.
bool opensWindow(const MenuEntry &e)
{
    return e.rule == MenuRule::Child || e.rule == MenuRule::DocumentPrint || e.rule == MenuRule::PrintDialog
           || e.rule == MenuRule::LimitedDialog;
}

bool isModal(const MenuEntry &e)
{
    // The subset shown as a modal dialog; these are caught by MessageScript's onModal handler and
    // never become MDI children.
    return e.rule == MenuRule::DocumentPrint || e.rule == MenuRule::PrintDialog || e.rule == MenuRule::LimitedDialog;
}

QString caption(const MenuEntry &e)
{
    // The lookup result is dereferenced unchecked, so every entry passed in must have a window
    // table row; its caption is held as UTF-8 bytes.
    return QString::fromUtf8(quelt::findWindowByName(e.formName())->caption);
}

/// Closes the visible online-user windows beside the main window; how many.
int closeOnlineUsers()
{
    // Online-user windows are top-level, not MDI children, so childNames cannot see them; counting
    // the visible ones tells how many a choice opened, and closing them keeps later cases from
    // seeing them.
    int shown = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("onlineuser") && w->isVisible()) {
            ++shown;
            w->close();
        }
    }
    return shown;
}

} // namespace

class MenuOpen : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The menu is built on the window that the base SetUp has already created and shown.
        quelt::buildMainMenu(form());
    }
};

TEST_P(MenuOpen, EveryLeafIsReachableFromTheMenuBar)
{
    // Walk the built menus as a user would.
    QSet<QString> reachable;
    // Declared as std::function so the lambda can call itself for nested menus; leaf actions are
    // recorded by objectName, separators skipped.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator())
                reachable.insert(a->objectName());
        }
    };
    int tops = 0;
    // Every top-level menu-bar action must carry a menu; the count of 17 pins the number of top
    // menus.
    for (QAction *a : form().mainMenuBar()->actions()) {
        ASSERT_NE(a->menu(), nullptr);
        walk(a->menu());
        ++tops;
    }
    EXPECT_EQ(tops, 17);
    for (const MenuEntry &e : quelt::mainMenuEntries()) {
        // Submenu and separator entries have no action of their own; each other entry must be
        // reachable by walking, found by name, captioned with captionText, enabled and visible.
        if (e.rule == MenuRule::Submenu || e.rule == MenuRule::Separator)
            continue;
        EXPECT_TRUE(reachable.contains(e.itemName())) << e.item;
        QAction *a = quelt::findMenuAction(form(), e.itemName());
        ASSERT_NE(a, nullptr) << e.item;
        EXPECT_EQ(a->text(), e.captionText());
        EXPECT_TRUE(a->isEnabled() && a->isVisible());
    }
}

TEST_P(MenuOpen, WithRightsEveryItemOpensItsWindowWithItsHandOver)
{
    grantAll();
    qui::MessageScript script;
    for (const MenuEntry &e : quelt::mainMenuEntries()) {
        if (!opensWindow(e))
            continue;
        SCOPED_TRACE(e.item);
        // Sentinels set before each choice show what the choice writes: both hand-over globals
        // must be overwritten with the entry's value, and the document number must be cleared or
        // kept.
        main_stock_type = QStringLiteral("x");
        main_cusinput_type = QStringLiteral("x");
        main_stock_no = QStringLiteral("R1150101001");
        QString modalName, modalTitle, stockNoSeen = QStringLiteral("unset");
        if (isModal(e)) {
            // The handler records the dialog's name and title and the document number as seen
            // while the dialog is up, and answers with 0.
            script.onModal([&](QDialog &d) {
                modalName = d.objectName();
                modalTitle = d.windowTitle();
                stockNoSeen = main_stock_no;
                return 0;
            });
        }
        quelt::findMenuAction(form(), e.itemName())->trigger();

        EXPECT_EQ(main_u_prog, e.programCode());
        if (e.handOver == quelt::HandOver::StockType) {
            EXPECT_EQ(main_stock_type, e.handOverText());
        }
        if (e.handOver == quelt::HandOver::CusinputType) {
            EXPECT_EQ(main_cusinput_type, e.handOverText());
        }
        if (isModal(e)) {
            EXPECT_EQ(modalName, e.formName());
            EXPECT_EQ(modalTitle, caption(e));
            EXPECT_TRUE(childNames().isEmpty());
            // Print items start with no document number; the others leave it.
            EXPECT_EQ(stockNoSeen, e.rule == MenuRule::DocumentPrint ? QString() : QStringLiteral("R1150101001"));
        } else {
            // A non-modal choice must leave exactly one child, carrying the entry's caption,
            // recorded in main_form_name and as the registry's latest instance, and still showing
            // the placeholder notice.
            ASSERT_EQ(childNames(), QStringList{e.formName()});
            QWidget *w = form().findChildWindow(e.formName());
            EXPECT_EQ(w->windowTitle(), caption(e));
            EXPECT_EQ(main_form_name, e.formName());
            EXPECT_EQ(quelt::WindowRegistry::instance().lastInstance(e.formName()), w);
            auto *notice = w->findChild<QLabel *>(QStringLiteral("notice"));
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text(), quelt::placeholderText(caption(e)));
            EXPECT_EQ(main_stock_no, QStringLiteral("R1150101001"));
        }
        // With rights granted no choice may raise a message box; the last text is printed on
        // failure.
        EXPECT_TRUE(script.messages().empty()) << script.lastText().toStdString();
        // Each entry starts with no children open, so the eight-window limit is never reached in
        // this loop.
        closeChildren();
    }
}

TEST_P(MenuOpen, WithoutRightsNothingOpens)
{
    struct Case {
        const char *name;
        bool rowExists;
        const char *view;
    };
    // Two ways of lacking the view right: no row at all, or a row with u_view "N"; the delete
    // clears rows left by the previous case.
    const Case cases[] = {{"no rights row", false, "Y"}, {"view right N", true, "N"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from acctright"));
        if (c.rowExists)
            grantAll(QString::fromLatin1(c.view));
        for (const MenuEntry &e : quelt::mainMenuEntries()) {
            if (!opensWindow(e))
                continue;
            SCOPED_TRACE(e.item);
            qui::MessageScript script;
            quelt::findMenuAction(form(), e.itemName())->trigger();
            // Each refusal is exactly one critical message with fixed text and caption, with no
            // dialog and no child window.
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_EQ(script.lastText(), QStringLiteral("沒有權限!"));
            EXPECT_EQ(script.lastCaption(), QStringLiteral("操作錯誤"));
            EXPECT_EQ(script.messages()[0].icon, QMessageBox::Critical);
            EXPECT_EQ(script.modalCount(), 0);
            EXPECT_TRUE(childNames().isEmpty());
        }
    }
}

TEST_P(MenuOpen, ViewRightWithoutPrintRight)
{
    // An empty view right lets the window open; print items want "Y".
    grantAll(QString(), QStringLiteral("y"));
    for (const MenuEntry &e : quelt::mainMenuEntries()) {
        if (!opensWindow(e))
            continue;
        SCOPED_TRACE(e.item);
        qui::MessageScript script;
        quelt::findMenuAction(form(), e.itemName())->trigger();
        const bool printRule = e.rule == MenuRule::DocumentPrint || e.rule == MenuRule::PrintDialog;
        if (printRule) {
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_EQ(script.lastText(), QStringLiteral("沒有權限!"));
            EXPECT_EQ(script.lastCaption(), QStringLiteral("操作錯誤"));
            EXPECT_EQ(script.messages()[0].icon, QMessageBox::Critical);
            EXPECT_EQ(script.modalCount(), 0);
        } else {
            EXPECT_TRUE(script.messages().empty());
            // A LimitedDialog entry opens one modal; the other non-print rules open none.
            EXPECT_EQ(script.modalCount(), e.rule == MenuRule::LimitedDialog ? 1 : 0);
        }
        // The print flag stays false after every choice, since no row holds "Y" for printing.
        EXPECT_FALSE(main_u_ptint);
        closeChildren();
    }
}

TEST_P(MenuOpen, ChoosingAnOpenWindowAgainBringsItForward)
{
    // D01 and D02 are the codes of N19 and N20, which open "stock" and "stock_2".
    grant(QStringLiteral("D01"));
    grant(QStringLiteral("D02"));
    QAction *sale = quelt::findMenuAction(form(), QStringLiteral("N19"));
    sale->trigger();
    quelt::findMenuAction(form(), QStringLiteral("N20"))->trigger();
    QWidget *first = form().findChildWindow(QStringLiteral("stock"));
    // Overwriting the first bar name with "stale" shows whether the next choice rebuilds the bar.
    form().barNames()[0] = QStringLiteral("stale");
    // Choosing N19 again must not open a third child: the same "stock" object comes back maximized
    // and first in the bar.
    sale->trigger();
    settle();
    EXPECT_EQ(childNames(), (QStringList{QStringLiteral("stock"), QStringLiteral("stock_2")}));
    EXPECT_EQ(form().findChildWindow(QStringLiteral("stock")), first);
    EXPECT_TRUE(qui::subWindowOf(first)->isMaximized());
    // The window bar is rebuilt, the window brought forward first.
    EXPECT_EQ(form().barNames()[0], QStringLiteral("stock"));
}

TEST_P(MenuOpen, WhichItemsRebuildTheWindowBar)
{
    grantAll();
    // "stock_2" stays open through all cases, so the bar always has a first name to compare with
    // "stale".
    quelt::findMenuAction(form(), QStringLiteral("N20"))->trigger();
    struct Case {
        const char *item;
        bool rebuilds;
    };
    const Case cases[] = {
        {"N21", true},     // child
        {"N79", false},    // document print
        {"N70", true},     // customer labels
        {"N71", true},     // product labels
        {"EXCEL1", false}, // template print
        {"N271", true},    // asset labels
        {"N120", false},   // database settings
        {"N58", false},    // online users
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        qui::MessageScript script;
        form().barNames()[0] = QStringLiteral("stale");
        quelt::findMenuAction(form(), QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(form().barNames()[0] != QLatin1String("stale"), c.rebuilds);
        // After each case online-user windows and every child but "stock_2" are closed, so the
        // next case starts from the same bar.
        closeOnlineUsers();
        for (QMdiSubWindow *sub : form().childWindows())
            if (qui::childName(sub) != QLatin1String("stock_2"))
                sub->close();
        settle();
    }
}

TEST_P(MenuOpen, TwoMenusOfOneWindowShareItsInstance)
{
    struct Case {
        const char *first, *second, *name, *code;
    };
    // Each pair of items opens one window under one code; the second choice must reuse the first
    // instance, with no message.
    const Case cases[] = {
        {"N103", "N11", "stocklist5", "F06"},
        {"N53", "N93", "service", "M02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        grant(QString::fromLatin1(c.code));
        qui::MessageScript script;
        quelt::findMenuAction(form(), QString::fromLatin1(c.first))->trigger();
        QWidget *w = form().findChildWindow(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        quelt::findMenuAction(form(), QString::fromLatin1(c.second))->trigger();
        settle();
        EXPECT_EQ(childNames(), QStringList{QString::fromLatin1(c.name)});
        EXPECT_EQ(form().findChildWindow(QString::fromLatin1(c.name)), w);
        EXPECT_EQ(main_u_prog, QString::fromLatin1(c.code));
        EXPECT_TRUE(script.messages().empty());
        closeChildren();
    }
}

// The receipt and payment statistics: the receivables menu opens them under
// F07, the statistics menu under F06; each item asks for its own right.
TEST_P(MenuOpen, ReceiptStatisticsOpenUnderTheCodeOfTheirMenu)
{
    struct Case {
        const char *granted, *opens, *refuses;
    };
    // Only one code is granted per case: with F07, N132 opens and N133 is refused; with F06 the
    // reverse. Both open acctlist4 and main_u_prog takes the granted code.
    const Case cases[] = {{"F07", "N132", "N133"}, {"F06", "N133", "N132"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.granted);
        db().exec(QStringLiteral("delete from acctright"));
        grant(QString::fromLatin1(c.granted));
        qui::MessageScript script;
        quelt::findMenuAction(form(), QString::fromLatin1(c.refuses))->trigger();
        EXPECT_EQ(script.lastText(), QStringLiteral("沒有權限!"));
        EXPECT_TRUE(childNames().isEmpty());
        // Clearing the refusal message lets the later check cover only the opening choice.
        script.clear();
        quelt::findMenuAction(form(), QString::fromLatin1(c.opens))->trigger();
        settle();
        EXPECT_EQ(childNames(), QStringList{QStringLiteral("acctlist4")});
        EXPECT_EQ(main_u_prog, QString::fromLatin1(c.granted));
        EXPECT_TRUE(script.messages().empty());
        closeChildren();
    }
}

TEST_P(MenuOpen, EightWindowsRefuseChildrenButNotDialogs)
{
    grantAll();
    openEight();
    // The eight names are kept to check that no refused choice changes them.
    const QStringList open = childNames();
    struct Case {
        const char *item;
        bool refused;
    };
    const Case cases[] = {
        {"N19", true},     // child
        {"N271", true},    // limited dialog
        {"N79", false},    // document print
        {"N70", false},    // label print dialog
        {"EXCEL1", false}, // template print
        {"N120", false},   // database settings
        {"N58", false},    // online users, an ordinary window
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        qui::MessageScript script;
        quelt::findMenuAction(form(), QString::fromLatin1(c.item))->trigger();
        // Child and LimitedDialog entries get the limit message and no dialog; N58 opens a
        // top-level window without a message; the other modal rules show one dialog.
        if (c.refused) {
            EXPECT_EQ(script.lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
            EXPECT_EQ(script.modalCount(), 0);
        } else if (qstrcmp(c.item, "N58") == 0) {
            EXPECT_TRUE(script.messages().empty());
            EXPECT_EQ(closeOnlineUsers(), 1);
        } else {
            EXPECT_EQ(script.modalCount(), 1);
        }
        settle();
        EXPECT_EQ(childNames().size(), 8);
    }
    // One of the open windows chosen again: the limit, not brought forward.
    qui::MessageScript script;
    const MenuEntry *e = nullptr;
    // The loop keeps the last Child entry whose window was the last one opened.
    for (const MenuEntry &m : quelt::mainMenuEntries())
        if (m.rule == MenuRule::Child && m.formName() == open.last())
            e = &m;
    ASSERT_NE(e, nullptr);
    // Even a window already open is refused at eight instead of being brought forward, and the
    // child list stays as it was.
    quelt::runMenuEntry(form(), *e);
    EXPECT_EQ(script.lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
    EXPECT_EQ(childNames(), open);
}

TEST_P(MenuOpen, OnlineUsersOpenAnewOnEveryChoice)
{
    // No rights are granted: each choice opens a new top-level window and no MDI child, so two
    // choices leave two visible.
    QAction *online = quelt::findMenuAction(form(), QStringLiteral("N58"));
    online->trigger();
    online->trigger();
    EXPECT_TRUE(childNames().isEmpty());
    EXPECT_EQ(closeOnlineUsers(), 2);
}

TEST_P(MenuOpen, ARegisteredWindowReplacesItsPlaceholder)
{
    grant(QStringLiteral("E07"));
    auto &registry = quelt::WindowRegistry::instance();
    // add must succeed for stocklist7 to be built by this factory instead of as a placeholder.
    ASSERT_TRUE(registry.add(QStringLiteral("stocklist7"), [](QWidget *owner) {
        auto *w = new QLabel(QStringLiteral("real"), owner);
        w->setWindowTitle(QStringLiteral("客戶廠商明細"));
        return w;
    }));
    // N32 opens stocklist7 under E07, the code granted above.
    quelt::findMenuAction(form(), QStringLiteral("N32"))->trigger();
    // Removing the entry keeps the shared registry unchanged for later tests; the window already
    // made stays open.
    registry.remove(QStringLiteral("stocklist7"));
    auto *w = qobject_cast<QLabel *>(form().findChildWindow(QStringLiteral("stocklist7")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text(), QStringLiteral("real"));
}

QUELT_INSTANTIATE_ENGINES(MenuOpen);
