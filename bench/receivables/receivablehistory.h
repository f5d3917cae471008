#pragma once

// The receivable history the account report benchmarks read: sale
// documents "S0".. of customers "C0".. dated over 2023 (seven a day-slot,
// the months turning every seven), every other one settled, and the
// customers' rows. `currency` is an SQL expression over the row number `i`.
// And the runs the benchmarks time over it.

#include <QString>

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "platform/db/connection.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace qbench {

inline bool seedReceivableHistory(qdb::Connection &conn, const QString &comp, int documents, int parties,
                                  const QString &currency = QStringLiteral("'NT$'"))
{
    const QString documentsSql =
        QStringLiteral(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
            " insert into stock_m (comp, stock_type, stock_no, rec_type, stock_date, stock_acctmon, stock_ip,"
            " stock_sname, stock_sale, stock_cash, stock_cash1, acct_type, acct_style, stock_sum, stock_text,"
            " stock_total, stock_acct, stock_re, stock_ar)"
            " select ?, '銷貨', 'S' || i, 'S',"
            " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1) || '/'"
            " || case when (i / 84) % 28 < 9 then '0' else '' end || ((i / 84) % 28 + 1),"
            " '2023/' || case when (i / 7) % 12 < 9 then '0' else '' end || ((i / 7) % 12 + 1),"
            " 'C' || (i % %2), '客' || (i % %2), '業務' || (i % 10), %3, 1, 'ar', '+', 100, 5, 105, 105,"
            " case when i % 2 = 0 then 105 else 0 end, case when i % 2 = 0 then 0 else 105 end from n")
            .arg(documents - 1)
            .arg(parties)
            .arg(currency);
    const QString partiesSql =
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
                       " insert into custom (comp, cus_type, cus_no, cus_name) select ?, 'C', 'C' || i, '客' || i "
                       "from n")
            .arg(parties - 1);
    if (!conn.begin())
        return false;
    bool ok = conn.exec(documentsSql, {comp}) && conn.exec(partiesSql, {comp});
    ok = conn.commit() && ok;
    conn.exec(QStringLiteral("analyze"));
    return ok && conn.scalar(QStringLiteral("select count(*) from stock_m")).toInt() == documents;
}

/// Times runs of `definition` for December 2023 on the receivable side,
/// logged in to `comp`, with what `in` adds (currency, check boxes).
inline void timeDecemberRuns(benchmark::State &state, bool pg, bool (*seed)(qdb::Connection &), const QString &comp,
                             const quelt::ReportDefinition &definition, quelt::ReportInput in)
{
    qdb::Connection conn;
    if (!openSeededLogin(state, pg, seed, comp, conn))
        return;
    main_amt_fmt = QStringLiteral("%.0f");
    in.texts.insert(QStringLiteral("side"), QStringLiteral("應收"));
    in.filter.dateFrom = QStringLiteral("2023/12/01");
    in.filter.dateTo = QStringLiteral("2023/12/31");
    timeReportRuns(state, conn, definition, in);
}

} // namespace qbench
