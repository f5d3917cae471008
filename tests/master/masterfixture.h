#pragma once

// A fresh database on each engine with the data module connected to it, the
// company "測試公司" logged in with every right, the clock fixed on
// 2024/05/17, a zip-code file made from the shipped rows, and the message
// service scripted.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "support/testdb.h"

class MasterTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    qdb::Connection &db() { return m_dm->main; }
    qdb::Connection &zipDb() { return m_dm->zipcodeFile; }
    /// Runs a statement; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    void zipExec(const QString &sql, const QVariantList &values = {});
    int count(const QString &sql, const QVariantList &values = {});
    /// The values of one column, in the order read.
    QStringList column(const QString &sql, const QVariantList &values = {});

    /// Text and caption of the last message box.
    QString lastText() const { return script->lastText(); }
    QString lastCaption() const { return script->lastCaption(); }

    std::unique_ptr<qtest::TestDatabase> m_db;
    std::unique_ptr<Connections> m_dm;
    std::unique_ptr<qui::MessageScript> script;
};

/// The company every test works in.
inline const QString kComp = QStringLiteral("測試公司");
