#pragma once

// A fresh database on each engine, the data module connected to it, the
// settings key in a scratch file, a fixed clock and host, and the message
// service scripted.

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "support/testdb.h"

class MainWindow;

class ShellTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    qdb::Connection &db() { return m_db->connection(); }
    qtest::TestDatabase &testDb() { return *m_db; }
    /// Runs a statement on the test's own connection; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    /// A main window whose login is answered with `password` and "登入".
    std::unique_ptr<MainWindow> loggedInMain(const QString &password = QString());

    std::unique_ptr<qtest::TestDatabase> m_db;
    std::unique_ptr<Connections> m_dm;
    std::unique_ptr<qui::MessageScript> script;
    QString m_scratch;
    QString m_oldDir;
};
