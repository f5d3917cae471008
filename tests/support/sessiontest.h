#pragma once

// What the subsystems' window fixtures share: a fresh database on the
// parameter's engine with the data module connected to it, the globals
// reset, the clock fixed on 2024/05/17 09:00 and the message service
// scripted. A fixture derives from it, calls SetUp() first and TearDown()
// last, and adds its login and rows.

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "support/builders.h"
#include "support/testdb.h"

namespace qdb {
class Dataset;
}

namespace qtest {

class SessionTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    qdb::Connection &db() { return m_dm->main; }
    /// Runs a statement; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    int count(const QString &sql, const QVariantList &values = {});
    /// The values of one column, in the order read.
    QStringList column(const QString &sql, const QVariantList &values = {});

    /// Text and caption of the last message box.
    QString lastText() const { return script->lastText(); }
    QString lastCaption() const { return script->lastCaption(); }

    /// The login "tester" ("測試員") of `comp` at the warehouse `store`:
    /// prefix "R", quantities and amounts "%.0f", prices "%.2f", tax 5%,
    /// every right.
    void logIn(const QString &comp, const QString &store);
    /// logIn() with the trading settings of the sale and purchase tests:
    /// cost method "1", price order "2", sales below cost and stock allowed.
    void logInToTrade(const QString &comp, const QString &store);
    /// The company row of `comp` (currency NT$) and its two currencies,
    /// NT$ at 1 and US$ at 30.
    void storeCompany(const QString &comp);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connections> m_dm;
    std::unique_ptr<qui::MessageScript> script;
};

/// The values of one field over every row of a dataset, in list order.
QStringList valuesOf(qdb::Dataset &dataset, const char *field);
/// Each row of a dataset, the given fields joined by "|", in list order;
/// none when it is not open.
QStringList rowsOf(const qdb::Dataset &dataset, const QStringList &fields);
/// Row `row` (1-based) of a dataset with `field` set to `value`, posted, as
/// a grid edit leaves it.
void editRow(qdb::Dataset &dataset, int row, const QString &field, const QVariant &value);

} // namespace qtest
