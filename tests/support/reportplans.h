#pragma once

// The check that reports read their ranges planned for each run's values:
// a statement kept prepared on a PostgreSQL session is served from its
// sixth run by one plan for all values, which for a range may read and sort
// a whole table. Header only: the report frame is linked by the tests that
// use it, not by the support library.

#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "reports/reportdefinition.h"
#include "support/testdb.h"

namespace qtest {

/// A report to run with its input, named for a failure.
struct ReportRun {
    const char *name;
    quelt::ReportDefinition definition;
    quelt::ReportInput in;
};

/// Runs each report on `db`, and what its print writes first; after each,
/// no statement reading one of `tables` stays prepared on the session.
inline void expectRangesPlannedForTheirValues(qdb::Connection &db, const std::vector<ReportRun> &runs,
                                              const QStringList &tables)
{
    for (const ReportRun &run : runs) {
        SCOPED_TRACE(run.name);
        qdb::Dataset rows(&db);
        const quelt::ReportResult result = run.definition.run(db, run.in, rows);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        if (run.definition.beforePrint) {
            const quelt::Result written = run.definition.beforePrint(db, run.in);
            ASSERT_TRUE(written.ok()) << written.message().toStdString();
        }
        EXPECT_EQ(keptStatementsReading(db, tables), std::vector<std::string>());
    }
}

} // namespace qtest
