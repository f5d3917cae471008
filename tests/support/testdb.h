#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace qtest {

/// The engines the database tests run on: SQLite always, PostgreSQL when the
/// test command has started a server (QUELT_TEST_PG="host=..;port=..;
/// user=..;password=..;database=..").
std::vector<qdb::Engine> testEngines();
/// "SQLite" or "PostgreSQL", for parameterised test names.
std::string engineName(qdb::Engine engine);

/// A fresh database of its own for one test, with the whole schema and the
/// delivered rows (or empty when `withSchema` is false); dropped again when
/// it goes. On PostgreSQL it is a new database copied from a template made
/// once per schema version; on SQLite a copy of a template file.
class TestDatabase {
public:
    explicit TestDatabase(qdb::Engine engine, bool withSchema = true);
    ~TestDatabase();
    qdb::Connection &connection() { return *m_connection; }
    qdb::Engine engine() const { return m_engine; }
    /// A connection string of the system's own kind that opens this same
    /// database (for code under test that opens its own connection).
    QString connectionString() const;
    /// A second, independent connection to the same database.
    std::unique_ptr<qdb::Connection> connectAgain() const;

private:
    qdb::Engine m_engine;
    QString m_name; // database name (PostgreSQL) or file path (SQLite)
    std::unique_ptr<qdb::Connection> m_connection;
};

/// The statements kept prepared on `connection`'s PostgreSQL session that
/// read one of `tables` (named after "from" or "join"), as UTF-8 so that a
/// failure prints them; none on SQLite, whose planner takes each run's
/// values itself.
std::vector<std::string> keptStatementsReading(qdb::Connection &connection, const QStringList &tables);

/// A scratch folder removed at the end of the test.
QString tempDir();

} // namespace qtest

/// Parameterise a fixture over testEngines():
///   class MyTest : public ::testing::TestWithParam<qdb::Engine> {};
///   QUELT_INSTANTIATE_ENGINES(MyTest);
#define QUELT_INSTANTIATE_ENGINES(Fixture)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::ValuesIn(qtest::testEngines()),                              \
                             [](const auto &info) { return qtest::engineName(info.param); })
