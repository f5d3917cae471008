/*
 * Sets up each test, once per database engine parameter, with a fresh test database, a main
 * connection to it and a shown main window, then fills the login globals so the menu code sees a
 * logged-in user. Tests write rights rows into acctright with grant or grantAll, choose menu
 * entries, and call settle after closing windows so deferred deletions have run before counting
 * children. TearDown releases the window first and settles before dropping the connection and the
 * database. openEight fills the window area to exactly eight child windows for the limit tests.
 */
#pragma once

// A logged-in main window on a fresh database for the menu, home page,
// tools and plug-in tests: user "tester" of company "測試公司", rights
// granted per code by the test.

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

#include "common/globals.h"
#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "shell/systools.h"
#include "support/testdb.h"

class MenuFixture : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        // Globals and tool hooks are reset before anything is built, so values set by an earlier
        // test (login fields, hooks replaced by MenuTools) cannot leak into this one.
        quelt::resetGlobals();
        quelt::resetSysToolHooks();
        m_db = std::make_unique<qtest::TestDatabase>(GetParam());
        m_dm = std::make_unique<Connections>();
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_dm->connectMain(m_db->connectionString()));
        m_form = std::make_unique<MainWindow>();
        m_form->resize(1280, 900);
        m_form->show();
        main_comp = QStringLiteral("測試公司");
        main_user_no = QStringLiteral("tester");
        login_user_no = main_user_no;
        main_app_path = qtest::tempDir();
    }

    void TearDown() override
    {
        // The window goes first and its deferred deletions are flushed while the connection and
        // database still exist; only then are those released.
        m_form.reset();
        settle();
        m_dm.reset();
        m_db.reset();
        quelt::resetSysToolHooks();
    }

    qdb::Connection &db() { return m_dm->main; }
    MainWindow &form() { return *m_form; }

    /// One rights row of tester for a code.
    void grant(const QString &code, const QString &view = QStringLiteral("Y"),
               const QString &print = QStringLiteral("Y"), const QString &user = QStringLiteral("tester"))
    {
        // Deleting first keeps one row per company, user and code, so a later grant replaces an
        // earlier one: grant("D01") then grant("D01", "N") leaves a single row with u_view "N".
        ASSERT_TRUE(db().exec(QStringLiteral("delete from acctright where comp = ? and user_no = ? and u_prog = ?"),
                              {main_comp, user, code}));
        // Only the view and print rights (u_view, u_ptint) vary; add, delete, save and lock are
        // always "Y" and cost always "N". The streamed error text is printed only when the insert
        // fails.
        ASSERT_TRUE(db().exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, "
                                             "u_add, u_delete, u_save, u_ptint, u_lock, u_cost) "
                                             "values (?, ?, ?, '', ?, 'Y', 'Y', 'Y', ?, 'Y', 'N')"),
                              {main_comp, user, code, view, print}))
            << db().lastError().toStdString();
    }

    /// Rights rows for every code of the menu.
    void grantAll(const QString &view = QStringLiteral("Y"), const QString &print = QStringLiteral("Y"))
    {
        // The set drops codes shared by several entries so each code is granted once; entries
        // without a program code are skipped.
        QSet<QString> codes;
        for (const quelt::MenuEntry &e : quelt::mainMenuEntries())
            if (!e.programCode().isEmpty())
                codes.insert(e.programCode());
        for (const QString &code : codes)
            grant(code, view, print);
    }

    /// Lets released windows go.
    static void settle()
    {
        // The first pass deletes objects already queued; processEvents lets close handling queue
        // more deleteLater calls, which the second pass then deletes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void closeChildren()
    {
        // Closing only queues the deletion; settle makes the windows actually disappear before
        // childNames or childCount is read.
        for (QMdiSubWindow *sub : form().childWindows())
            sub->close();
        settle();
    }

    QStringList childNames()
    {
        QStringList names;
        for (QMdiSubWindow *sub : form().childWindows())
            names << qui::childName(sub);
        return names;
    }

    /// Opens child windows of the menu until eight are open.
    void openEight()
    {
        for (const quelt::MenuEntry &e : quelt::mainMenuEntries()) {
            // Only Child entries count toward the eight, and once eight are open the remaining
            // entries are passed over.
            if (e.rule != quelt::MenuRule::Child || form().childCount() >= 8)
                continue;
            // An entry whose window is already open would only bring it forward, not add a ninth
            // slot toward eight, so it is skipped.
            if (childNames().contains(e.formName()))
                continue;
            grant(e.programCode(), QStringLiteral("Y"), QStringLiteral("Y"), main_user_no);
            quelt::runMenuEntry(form(), e);
            settle();
        }
        settle();
        // Fails if the menu offers fewer than eight distinct child windows.
        ASSERT_EQ(form().childCount(), 8);
    }

private:
    std::unique_ptr<qtest::TestDatabase> m_db;
    std::unique_ptr<Connections> m_dm;
    std::unique_ptr<MainWindow> m_form;
};
