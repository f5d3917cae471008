#pragma once

// libpq's functions as the data layer calls them, taken at the first
// PostgreSQL session from the library the Qt driver has loaded (never
// linked). Internal to the data layer: the statements it sends itself
// (serverstatements.h) and the rows it reads from the driver's results
// (dataset_read.cpp).

#include <QVariant>

#include "platform/db/dataset.h"

#include <libpq-fe.h>

namespace qdb::detail {

struct PostgresLibrary {
    decltype(&::PQprepare) prepare = nullptr;
    decltype(&::PQexecPrepared) execPrepared = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQsendQueryParams) sendQueryParams = nullptr;
    decltype(&::PQsetSingleRowMode) setSingleRowMode = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQconsumeInput) consumeInput = nullptr;
    decltype(&::PQisBusy) isBusy = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
    decltype(&::PQcmdStatus) cmdStatus = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQftable) ftable = nullptr;
    decltype(&::PQftype) ftype = nullptr;
    decltype(&::PQfmod) fmod = nullptr;
    decltype(&::PQfname) fname = nullptr;
    decltype(&::PQunescapeBytea) unescapeBytea = nullptr;
    decltype(&::PQfreemem) freemem = nullptr;
    // Statements sent together (libpq 14 and later); null where the
    // library has none.
    decltype(&::PQenterPipelineMode) enterPipelineMode = nullptr;
    decltype(&::PQexitPipelineMode) exitPipelineMode = nullptr;
    decltype(&::PQpipelineSync) pipelineSync = nullptr;
    decltype(&::PQsendQueryPrepared) sendQueryPrepared = nullptr;
};

/// libpq's functions; null when the library or one of them cannot be had.
const PostgresLibrary *postgresLibrary();

/// How PostgreSQL keeps a value written to a column of `type` (an oid)
/// with modifier `modifier` (PQfmod), and for a numeric column of a scale
/// that scale.
StoredForm storedForm(unsigned type, int modifier, int *scale);

/// The PGresult a Qt driver's result handle (QSqlResult::handle()) holds,
/// or null when it holds none.
const PGresult *driverResult(const QVariant &handle);

} // namespace qdb::detail
