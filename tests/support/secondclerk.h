#pragma once

// A clerk's program beside another in one test: a data module of its own,
// connected to the same database, which becomes the current one, so that
// windows made from then on reach the database on a connection of their own
// while windows made before keep theirs. It must stay until every window is
// gone (declare it before them); once the last one made goes, no data module
// is current (the fixture's connection stays open for its own reads).

#include "shell/connections.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <memory>

namespace qtest {

inline std::unique_ptr<Connections> clerksProgram(const TestDatabase &database)
{
    auto program = std::make_unique<Connections>();
    EXPECT_TRUE(program->connectMain(database.connectionString())) << program->main.lastError().toStdString();
    return program;
}

} // namespace qtest
