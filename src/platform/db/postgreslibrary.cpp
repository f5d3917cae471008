#include "platform/db/postgreslibrary.h"

#include "platform/sys/sharedlibrary.h"

namespace qdb::detail {

namespace {

// libpq's functions, resolved in the library the Qt driver has loaded for
// its sessions: opening it again only finds it.
// Optional: without them each statement goes on its own.
bool resolvePipeline(void *library, PostgresLibrary &pq)
{
    PostgresLibrary pipeline;
    if (qsys::resolveFunction(library, "PQenterPipelineMode", &pipeline.enterPipelineMode)
        && qsys::resolveFunction(library, "PQexitPipelineMode", &pipeline.exitPipelineMode)
        && qsys::resolveFunction(library, "PQpipelineSync", &pipeline.pipelineSync)
        && qsys::resolveFunction(library, "PQsendQueryPrepared", &pipeline.sendQueryPrepared)) {
        pq.enterPipelineMode = pipeline.enterPipelineMode;
        pq.exitPipelineMode = pipeline.exitPipelineMode;
        pq.pipelineSync = pipeline.pipelineSync;
        pq.sendQueryPrepared = pipeline.sendQueryPrepared;
    }
    return true;
}

bool resolveLibpq(void *library, PostgresLibrary &pq)
{
    return qsys::resolveFunction(library, "PQprepare", &pq.prepare)
           && qsys::resolveFunction(library, "PQexecPrepared", &pq.execPrepared)
           && qsys::resolveFunction(library, "PQexecParams", &pq.execParams)
           && qsys::resolveFunction(library, "PQsendQueryParams", &pq.sendQueryParams)
           && qsys::resolveFunction(library, "PQsetSingleRowMode", &pq.setSingleRowMode)
           && qsys::resolveFunction(library, "PQgetResult", &pq.getResult)
           && qsys::resolveFunction(library, "PQconsumeInput", &pq.consumeInput)
           && qsys::resolveFunction(library, "PQisBusy", &pq.isBusy)
           && qsys::resolveFunction(library, "PQexec", &pq.exec)
           && qsys::resolveFunction(library, "PQresultStatus", &pq.resultStatus)
           && qsys::resolveFunction(library, "PQresultErrorField", &pq.resultErrorField)
           && qsys::resolveFunction(library, "PQerrorMessage", &pq.errorMessage)
           && qsys::resolveFunction(library, "PQcmdTuples", &pq.cmdTuples)
           && qsys::resolveFunction(library, "PQcmdStatus", &pq.cmdStatus)
           && qsys::resolveFunction(library, "PQntuples", &pq.ntuples)
           && qsys::resolveFunction(library, "PQgetvalue", &pq.getvalue)
           && qsys::resolveFunction(library, "PQgetlength", &pq.getlength)
           && qsys::resolveFunction(library, "PQgetisnull", &pq.getisnull)
           && qsys::resolveFunction(library, "PQclear", &pq.clear)
           && qsys::resolveFunction(library, "PQtransactionStatus", &pq.transactionStatus)
           && qsys::resolveFunction(library, "PQnfields", &pq.nfields)
           && qsys::resolveFunction(library, "PQftable", &pq.ftable)
           && qsys::resolveFunction(library, "PQftype", &pq.ftype) && qsys::resolveFunction(library, "PQfmod", &pq.fmod)
           && qsys::resolveFunction(library, "PQfname", &pq.fname)
           && qsys::resolveFunction(library, "PQunescapeBytea", &pq.unescapeBytea)
           && qsys::resolveFunction(library, "PQfreemem", &pq.freemem) && resolvePipeline(library, pq);
}

} // namespace

const PostgresLibrary *postgresLibrary()
{
    static const PostgresLibrary *const loaded = qsys::loadLibrary("libpq.so.5", resolveLibpq);
    return loaded;
}

StoredForm storedForm(unsigned type, int modifier, int *scale)
{
    // the types' numbers are fixed in PostgreSQL's catalogue
    switch (type) {
    case 16:   // bool
    case 17:   // bytea
    case 20:   // int8
    case 21:   // int2
    case 23:   // int4
    case 25:   // text
    case 701:  // float8: a double sent as its shortest text is kept whole
    case 1043: // varchar
        return StoredForm::AsHeld;
    case 1700: // numeric: rounded to the scale of its modifier, if any
        if (modifier < 4)
            return StoredForm::AsHeld;
        *scale = ((((modifier - 4) & 0x7ff) ^ 1024) - 1024); // 11 bits, signed
        return StoredForm::Rounded;
    default: // float4, blank-padded text, dates, times, types of their own
        return StoredForm::Unforeseen;
    }
}

const PGresult *driverResult(const QVariant &handle)
{
    // The Qt driver's result handle holds its PGresult (named by its struct).
    if (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0)
        return nullptr;
    return *static_cast<const PGresult *const *>(handle.constData());
}

} // namespace qdb::detail
