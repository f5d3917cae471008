// The ledgers and statements over the voucher lines of 2023
// (QUELT_BENCH_LINES lines, 1,000,000 unless given) of the delivered first
// company: its chart grown to 294 accounts (every line on one of its
// seven-digit accounts), four-line balanced vouchers entered in date order
// over every day of the year in three departments, three lines in ten with
// one of 2,000 counterparts, cash-flow settings on every twentieth account;
// the twelve months posted and the year closed by the program's own posting
// and closing (13 periods).
//
// Each case runs as "查詢" makes it and, in the same iteration on the same
// connection, its floor: the aggregate and line statements the report
// cannot do without, run bare through the connection. The time shown is the
// report's; the counters give the floor and the ratio. One case times the
// runs from the tenth on one connection, where PostgreSQL would serve a
// statement kept on the session by one plan for all values.
// SQLite always; PostgreSQL when QUELT_BENCH_PG names a scratch database.
// The process keeps the memory a read frees as the program does (the data
// layer sets it with its first connection, qdb::keepFreedMemory): the reads
// to the last line find the pages of the read before them.

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>

#include "common/globals.h"
#include "ledger/accountanalysisreport.h"
#include "ledger/balancesheetreport.h"
#include "ledger/cashbookreport.h"
#include "ledger/cashflowreport.h"
#include "ledger/incomestatementreport.h"
#include "ledger/journalreport.h"
#include "ledger/ledgerreport.h"
#include "ledger/monthlyposting.h"
#include "ledger/openitemledgerreport.h"
#include "ledger/trialbalancereport.h"
#include "ledger/yearendclosing.h"
#include "platform/db/dataset.h"
#include "reports/reportrunner.h"
#include "../support/benchdatabase.h"
#include "../support/benchreport.h"

namespace {

const QString kComp = QStringLiteral("範例公司");
constexpr int kAccounts = 294;
/// The parent accounts the one-account general ledger lists: one at the
/// front of the chart, and one far into it, after about half the lines.
const QString kParent = QStringLiteral("1141");
const QString kLaterParent = QStringLiteral("4111");

/// Rounds of each case: QUELT_BENCH_ROUNDS, 3 unless given.
int rounds()
{
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_ROUNDS");
    return asked > 0 ? asked : 3;
}

int lineCount()
{
    const int asked = qEnvironmentVariableIntValue("QUELT_BENCH_LINES");
    return asked > 0 ? asked : 1000000;
}

/// Seven-digit accounts under the delivered parents (001, 002, ... of each
/// in turn) until the chart holds kAccounts; numbered from 0 in
/// `bench_account` for the lines to pick from.
bool seedChart(qdb::Connection &db)
{
    bool ok = false;
    const std::vector<QVariantList> parents =
        db.rows(QStringLiteral("select acct_1, acct_2, acct_4, acct_CN, acct_side, acct_exty from acct "
                               "where comp = ? and acct_3 = acct_4 order by acct_4"),
                {kComp}, &ok);
    const int held = db.scalar(QStringLiteral("select count(*) from acct where comp = ?"), {kComp}).toInt();
    if (!ok || parents.empty()
        || !db.exec(QStringLiteral("create table bench_account (n integer primary key, acc text, acct text, name "
                                   "text)")))
        return false;
    QStringList accounts;
    QVariantList values;
    for (int k = 1; held + accounts.size() < kAccounts && k < 100; ++k)
        for (const QVariantList &p : parents) {
            if (held + accounts.size() >= kAccounts)
                break;
            const QString code = p.value(2).toString() + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
            if (db.scalar(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = ?"), {kComp, code})
                    .toInt()
                > 0)
                continue;
            accounts << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, '否', '否')");
            values << kComp << p.value(0) << p.value(1) << p.value(2) << code
                   << QString(p.value(3).toString() + QString::number(k)) << p.value(4) << p.value(5);
        }
    return db.exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_side, "
                                  "acct_exty, acct_stop, acct_rep) values ")
                       + accounts.join(QStringLiteral(", ")),
                   values)
           && db.exec(QStringLiteral("insert into bench_account (n, acc, acct, name) select row_number() over "
                                     "(order by acct_4) - 1, acct_4, acct_3, acct_CN from acct where comp = ? "
                                     "and acct_4 <> acct_3"),
                      {kComp});
}

/// Four lines a voucher: two debits and two credits of the same amounts.
bool seedLines(qdb::Connection &db)
{
    const bool pg = db.engine() == qdb::Engine::PostgreSQL;
    const int vouchers = lineCount() / 4;
    const int accounts = db.scalar(QStringLiteral("select count(*) from bench_account")).toInt();
    const QString day = QStringLiteral("(i / 4 * 365 / %1)").arg(vouchers);
    const QString date = pg ? QStringLiteral("to_char(date '2023-01-01' + %1, 'YYYY/MM/DD')").arg(day)
                            : QStringLiteral("strftime('%Y/%m/%d', '2023-01-01', '+' || %1 || ' days')").arg(day);
    const QString amount = QStringLiteral("(100 + ((i / 4) * 13 + (i % 2) * 17) % 9000)");
    return db.exec(
               QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                              "insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, "
                              "find_name, find_pre, find_dec, find_tdec, find_cre, find_tcre, find_dep, find_obj, "
                              "find_cur, find_num) "
                              "select ?, 'F' || cast(100000000 + i / 4 as text), i % 4 + 1, d, substr(d, 1, 7), "
                              "a.acc, a.acct, a.name, '摘要', "
                              "case when i % 4 < 2 then %2 else 0 end, case when i % 4 < 2 then %2 else 0 end, "
                              "case when i % 4 >= 2 then %2 else 0 end, case when i % 4 >= 2 then %2 else 0 end, "
                              "case (i / 4) % 3 when 0 then '' when 1 then '業務' else '管理' end, "
                              "case when i % 10 < 3 then 'C' || cast(1000 + (i / 7) % 2000 as text) else '' end, "
                              "'NT$', 1 "
                              "from (select i, %3 as d from n) lines join bench_account a on a.n = (i * 37 + i / 4 * "
                              "11) % %4")
                   .arg(QString::number(vouchers * 4 - 1), amount, date, QString::number(accounts)),
               {kComp})
           && db.exec(QStringLiteral("insert into fincm (comp, finm_no, finm_dat, finm_type, finm_cur, finm_num, "
                                     "finm_deb, finm_dcou, finm_cre, finm_ccou, finm_user) "
                                     "select comp, find_no, min(find_dat), '轉帳傳票', 'NT$', 1, sum(find_tdec), "
                                     "sum(find_tdec), sum(find_tcre), sum(find_tcre), 'bench' from fincd "
                                     "where comp = ? group by comp, find_no"),
                      {kComp});
}

/// The twelve months posted and the year closed.
bool postAndClose(qdb::Connection &db)
{
    for (int m = 1; m <= 12; ++m)
        if (!quelt::postMonth(db, kComp, QStringLiteral("2023/%1").arg(m, 2, 10, QLatin1Char('0'))).ok())
            return false;
    const quelt::Expected<std::vector<quelt::VoucherLine>> lines = quelt::buildClosingLines(db, kComp, 2023);
    if (!lines)
        return false;
    quelt::Voucher closing = quelt::newClosingVoucher(kComp, 2023, QStringLiteral("bench"));
    closing.lines = *lines;
    closing.enteredOn = QStringLiteral("2023/12/31");
    return quelt::saveClosing(db, closing).ok();
}

/// The cash-flow settings: every twentieth account, the groups and signs in turn.
bool seedCashFlowSettings(qdb::Connection &db)
{
    return db.exec(QStringLiteral("insert into cflow (comp, cflow_type, cflow_acct, cflow_acctname, cflow_add) "
                                  "select ?, case n / 20 % 3 when 0 then ? when 1 then ? else ? end, acc, name, "
                                  "case when n / 20 % 2 = 0 then ? else ? end from bench_account where n % 20 = 0"),
                   {kComp, quelt::kCashFlowGroups.value(0), quelt::kCashFlowGroups.value(1),
                    quelt::kCashFlowGroups.value(2), quelt::kAddition, quelt::kDeduction});
}

bool seed(qdb::Connection &db)
{
    QElapsedTimer timer;
    timer.start();
    {
        qdb::Transaction transaction(db);
        if (!seedChart(db) || !seedLines(db) || !seedCashFlowSettings(db) || !transaction.commit())
            return false;
    }
    const bool ok = postAndClose(db) && db.exec(QStringLiteral("analyze"));
    fprintf(stderr, "seeded %d lines in %.1f s\n", lineCount(), static_cast<double>(timer.elapsed()) / 1000);
    return ok;
}

qdb::Connection *open(benchmark::State &state, bool pg, qdb::Connection &db)
{
    qbench::BenchTarget *target = qbench::benchTarget(state, pg, seed, QStringLiteral("ledgers_%1").arg(lineCount()));
    if (!target)
        return nullptr;
    if (!db.open(target->connectionString)) {
        state.SkipWithError("cannot open");
        return nullptr;
    }
    main_comp = kComp;
    main_user_no = QStringLiteral("bench");
    return &db;
}

quelt::ReportInput filters(std::initializer_list<std::pair<const char *, QString>> texts)
{
    quelt::ReportInput in;
    for (const auto &[name, value] : texts) {
        in.texts.insert(QLatin1String(name), value);
        in.dates.insert(QLatin1String(name), value);
    }
    return in;
}

using qbench::Statement;
using qbench::Then;

/// Runs the report and its floor on the seeded database (qbench::measure).
void measure(benchmark::State &state, bool pg, const quelt::ReportDefinition &definition, const quelt::ReportInput &in,
             const std::vector<Statement> &floor, Then then = Then::Nothing)
{
    qdb::Connection db;
    if (open(state, pg, db))
        qbench::measure(state, db, definition, in, floor, then);
}

/// The ledger's floor: the openings of every account up to the to-date and
/// the lines of the range in the grid's order.
std::vector<Statement> ledgerFloor(bool general, const QString &from, const QString &to, const QString &parent)
{
    const QString account = general ? QStringLiteral("find_acct") : QStringLiteral("find_acc");
    const QString groups = general ? account : QStringLiteral("find_acc, find_name");
    QString bound;
    QVariantList bounds;
    if (!parent.isEmpty()) {
        bound = QStringLiteral(" and find_acct >= ? and find_acct <= ?");
        bounds << parent << parent;
    }
    return {
        {QStringLiteral("select %1, sum(case when find_dat < ? then find_tdec end), sum(case when find_dat < ? then "
                        "find_tcre end) from fincd where comp = ?%2 and find_dat <= ? group by %1 order by %1")
             .arg(groups, bound),
         QVariantList{from, from, kComp} + bounds + QVariantList{to}},
        {QStringLiteral("select find_dat, find_no, find_acc, find_name, find_pre, find_tdec, find_tcre, find_temp "
                        "from fincd where comp = ?%1 and find_dat >= ? and find_dat <= ? "
                        "order by find_acc, find_dat, find_no, find_sn")
             .arg(bound),
         QVariantList{kComp} + bounds + QVariantList{from, to}},
    };
}

const QString kFrom = QStringLiteral("2023/01/01"), kTo = QStringLiteral("2023/12/31");

void subsidiaryLedgerOfTheYear(benchmark::State &state, bool pg)
{
    measure(state, pg, quelt::ledgerDefinition(quelt::LedgerKind::Subsidiary), filters({{"cda", kFrom}, {"cdb", kTo}}),
            ledgerFloor(false, kFrom, kTo, QString()));
}

/// The subsidiary ledger of the year from its tenth run on one connection
/// (nine untimed first; PostgreSQL plans a statement kept on the session for
/// all values from its sixth run), to its first page. Floor: its openings
/// and the statement of its first page, bare: each planned for its values.
void subsidiaryLedgerOnItsTenthRun(benchmark::State &state, bool pg)
{
    qdb::Connection db;
    if (!open(state, pg, db))
        return;
    QString lines = QStringLiteral(" from fincd where comp = ?");
    QVariantList lineValues{kComp};
    quelt::addLikelyRange(db, lines, lineValues, QStringLiteral("find_dat"), kFrom, kTo);
    const Statement firstPage{
        QStringLiteral("select * from (select find_dat, find_no, find_acc, find_name, find_pre, find_tdec, find_tcre, "
                       "find_temp, find_sn%1) paged order by find_acc, find_dat, find_no, find_sn limit 250")
            .arg(lines),
        lineValues};
    qbench::measure(
        state, db, quelt::ledgerDefinition(quelt::LedgerKind::Subsidiary), filters({{"cda", kFrom}, {"cdb", kTo}}),
        {ledgerFloor(false, kFrom, kTo, QString()).front(), firstPage}, Then::Nothing, {9, qdb::Prepare::ForValues});
}

/// The subsidiary ledger of the year and its grid read to the last line.
void subsidiaryLedgerToTheLastLine(benchmark::State &state, bool pg)
{
    measure(state, pg, quelt::ledgerDefinition(quelt::LedgerKind::Subsidiary), filters({{"cda", kFrom}, {"cdb", kTo}}),
            ledgerFloor(false, kFrom, kTo, QString()), Then::ReadToTheEnd);
}

void generalLedgerOfTheYear(benchmark::State &state, bool pg)
{
    measure(state, pg, quelt::ledgerDefinition(quelt::LedgerKind::General), filters({{"cda", kFrom}, {"cdb", kTo}}),
            ledgerFloor(true, kFrom, kTo, QString()));
}

/// The general ledger of the year and its grid read to the last line.
void generalLedgerToTheLastLine(benchmark::State &state, bool pg)
{
    measure(state, pg, quelt::ledgerDefinition(quelt::LedgerKind::General), filters({{"cda", kFrom}, {"cdb", kTo}}),
            ledgerFloor(true, kFrom, kTo, QString()), Then::ReadToTheEnd);
}

/// The general ledger of one parent for the year.
void generalLedgerOfParent(benchmark::State &state, bool pg, const QString &parent, Then then = Then::Nothing)
{
    measure(state, pg, quelt::ledgerDefinition(quelt::LedgerKind::General),
            filters({{"cda", kFrom}, {"cdb", kTo}, {"acct1", parent}, {"acct2", parent}}),
            ledgerFloor(true, kFrom, kTo, parent), then);
}

void generalLedgerOfOneAccount(benchmark::State &state, bool pg)
{
    generalLedgerOfParent(state, pg, kParent);
}

/// The same read to the last line.
void generalLedgerOfOneAccountToTheLastLine(benchmark::State &state, bool pg)
{
    generalLedgerOfParent(state, pg, kParent, Then::ReadToTheEnd);
}

void generalLedgerOfALaterAccount(benchmark::State &state, bool pg)
{
    generalLedgerOfParent(state, pg, kLaterParent);
}

void generalLedgerOfALaterAccountToTheLastLine(benchmark::State &state, bool pg)
{
    generalLedgerOfParent(state, pg, kLaterParent, Then::ReadToTheEnd);
}

void journalOfAMonth(benchmark::State &state, bool pg)
{
    const QString from = QStringLiteral("2023/06/01"), to = QStringLiteral("2023/06/30");
    measure(state, pg, quelt::journalDefinition(), filters({{"cda", from}, {"cdb", to}}),
            {{QStringLiteral("select * from fincd where comp = ? and find_dat >= ? and find_dat <= ? "
                             "order by find_dat, find_no, coalesce(find_tdec, 0) desc, find_sn"),
              {kComp, from, to}}});
}

void cashBookOfTheYear(benchmark::State &state, bool pg)
{
    const QString change = QStringLiteral("coalesce(find_tdec, 0) - coalesce(find_tcre, 0)");
    const QString order = QStringLiteral("find_dat, find_no, find_sn");
    measure(state, pg, quelt::cashBookDefinition(), filters({{"cda", kFrom}, {"cdb", kTo}}),
            {{QStringLiteral("select sum(%1) from fincd where comp = ? and find_dat < ? and find_acct = ?").arg(change),
              {kComp, kFrom, quelt::kCashAccount}},
             {QStringLiteral("select fincd.*, cast(? as double precision) + sum(%1) over (order by %2 rows between "
                             "unbounded preceding and current row) as cash_balance from fincd where comp = ? "
                             "and find_dat >= ? and find_dat <= ? and find_acct = ? order by %2")
                  .arg(change, order),
              {0, kComp, kFrom, kTo, quelt::kCashAccount}}});
}

/// The open-item ledger's grid: the range's sums per counterpart, account and name.
const Statement kOpenItemSums{
    QStringLiteral("select coalesce(find_obj, ''), coalesce(find_acc, ''), coalesce(find_name, ''), comp, "
                   "coalesce(sum(find_tdec), 0), coalesce(sum(find_tcre), 0) from fincd where comp = ? "
                   "and find_obj <> '' and find_dat >= ? and find_dat <= ? group by coalesce(find_obj, ''), "
                   "coalesce(find_acc, ''), coalesce(find_name, ''), comp order by 1, 2, 3"),
    {kComp, kFrom, kTo}};

quelt::ReportInput openItemFilters()
{
    quelt::ReportInput in = filters({{"cda", kFrom}, {"cdb", kTo}});
    in.texts.insert(QStringLiteral("port_typ"), QStringLiteral("對象別"));
    return in;
}

void openItemLedgerOfTheYear(benchmark::State &state, bool pg)
{
    measure(state, pg, quelt::openItemLedgerDefinition(), openItemFilters(), {kOpenItemSums});
}

/// The run and what a print reads first: the openings and every
/// counterpart line besides the grid's sums.
void openItemLedgerPrintedOfTheYear(benchmark::State &state, bool pg)
{
    measure(state, pg, quelt::openItemLedgerDefinition(), openItemFilters(),
            {kOpenItemSums,
             {QStringLiteral("select find_obj, find_acc, find_name, sum(find_tdec), sum(find_tcre) from fincd "
                             "where comp = ? and find_obj <> '' and find_dat < ? group by find_obj, find_acc, "
                             "find_name"),
              {kComp, kFrom}},
             {QStringLiteral("select find_obj, find_acc, find_name, find_dat, find_pre, find_no, find_tdec, "
                             "find_tcre from fincd where comp = ? and find_obj <> '' and find_dat >= ? "
                             "and find_dat <= ? order by find_obj, find_acc, find_name, find_dat, find_no, find_sn"),
              {kComp, kFrom, kTo}}},
            Then::Print);
}

/// The trial balance's sums of the range per `groups`, as it reads them.
Statement trialSums(const QString &groups, const QString &from, const QString &fromMonth, const QString &toMonth)
{
    const QString inRange = QStringLiteral("case when finpos.finp_dat >= ? then %1 end");
    return {QStringLiteral("select %1, sum(%2), sum(%3), sum(%4), sum(%5), sum(finpos.finp_dec), sum(finpos.finp_cre) "
                           "from %6 where finpos.comp = ? and finpos.finp_dat <= ? and finpos.finp_temp = ? "
                           "group by %1 order by %1")
                .arg(groups, inRange.arg(QStringLiteral("finpos.finp_dec")),
                     inRange.arg(QStringLiteral("finpos.finp_dcou")), inRange.arg(QStringLiteral("finpos.finp_cre")),
                     inRange.arg(QStringLiteral("finpos.finp_ccou")), from),
            {fromMonth, fromMonth, fromMonth, fromMonth, kComp, toMonth, quelt::kPostedKind}};
}

void trialBalanceOfTheYear(benchmark::State &state, bool pg)
{
    const QString from = QStringLiteral("2023/01"), to = QStringLiteral("2023/12");
    measure(state, pg, quelt::trialBalanceDefinition(), filters({{"cda", from}, {"cdb", to}}),
            {trialSums(QStringLiteral("finpos.finp_acc, finpos.finp_accN, finpos.finp_acct"), QStringLiteral("finpos"),
                       from, to),
             trialSums(QStringLiteral("finpos.finp_acct, acct.acct_CN"),
                       QStringLiteral("finpos left join acct on (acct.comp = finpos.comp and acct.acct_4 = "
                                      "finpos.finp_acct)"),
                       from, to)});
}

void balanceSheetOfDecember(benchmark::State &state, bool pg)
{
    const QString month = QStringLiteral("2023/12");
    measure(state, pg, quelt::balanceSheetDefinition(QStringLiteral("一般")), filters({{"cdb", month}}),
            {{QStringLiteral("select p.finp_acc, p.finp_accCN, p.finp_side, p.finp_acct1, p.finp_acct2, p.finp_accN, "
                             "p.finp_acct, sum(p.finp_dec), sum(p.finp_cre), max(a.acct_rep) from finpos p "
                             "left join acct a on (a.comp = p.comp and a.acct_4 = p.finp_acc) "
                             "where p.comp = ? and p.finp_dat <= ? and p.finp_acct < '4000000' and p.finp_acct <> ? "
                             "and p.finp_temp = ? group by p.finp_acc, p.finp_accN, p.finp_acct, p.finp_acct1, "
                             "p.finp_acct2, p.finp_side, p.finp_accCN order by p.finp_acct, p.finp_acc"),
              {kComp, month, quelt::kCurrentResultAccount, quelt::kPostedKind}},
             {QStringLiteral("select sum(p.finp_dec), sum(p.finp_cre) from finpos p where p.comp = ? "
                             "and p.finp_dat >= ? and p.finp_dat <= ? and p.finp_acct >= '4000' and p.finp_temp = ? "
                             "group by p.finp_accN, p.finp_acct, p.finp_side"),
              {kComp, QStringLiteral("2023/01"), month, quelt::kPostedKind}}});
}

void incomeStatementOfTheYear(benchmark::State &state, bool pg)
{
    const QString from = QStringLiteral("2023/01"), to = QStringLiteral("2023/12");
    measure(state, pg, quelt::incomeStatementDefinition(QStringLiteral("一般")), filters({{"cda", from}, {"cdb", to}}),
            {{QStringLiteral("select finp_acc, finp_accN, finp_acct1, finp_acct2, finp_side, finp_accCN, "
                             "sum(case when finp_dat >= ? then finp_dec end), sum(case when finp_dat >= ? then "
                             "finp_cre end), sum(case when finp_dat >= ? then finp_dec end), sum(case when finp_dat "
                             ">= ? then finp_cre end), count(case when finp_dat >= ? then 1 end) from finpos "
                             "where comp = ? and finp_dat >= ? and finp_dat <= ? and finp_temp = ? "
                             "and finp_acct >= '4000' group by finp_acc, finp_accN, finp_acct1, finp_acct2, "
                             "finp_side, finp_accCN order by finp_acct1, finp_acct2, finp_acc, finp_accN"),
              {from, from, from, from, from, kComp, from, to, quelt::kPostedKind}}});
}

/// An analysis of the year: the sums of its classes per account and name.
void analysisOfTheYear(benchmark::State &state, bool pg, const char *word)
{
    const quelt::AnalysisKind &kind = *quelt::AnalysisKind::byWord(QString::fromUtf8(word));
    const QString from = QStringLiteral("2023/01"), to = QStringLiteral("2023/12");
    QVariantList values{kComp};
    for (const QString &c : kind.classes)
        values << c;
    values << from << to;
    measure(state, pg, quelt::accountAnalysisDefinition(kind), filters({{"cda", from}, {"cdb", to}}),
            {{QStringLiteral("select finp_acc, finp_accN, sum(finp_dec), sum(finp_cre) from finpos where comp = ? "
                             "and finp_acct1 in (%1) and finp_dat >= ? and finp_dat <= ? group by finp_acc, "
                             "finp_accN order by finp_acc, finp_accN")
                  .arg(QStringList(kind.classes.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
              values}});
}

void incomeAnalysisOfTheYear(benchmark::State &state, bool pg)
{
    analysisOfTheYear(state, pg, "收入分析");
}

void costAnalysisOfTheYear(benchmark::State &state, bool pg)
{
    analysisOfTheYear(state, pg, "成本分析");
}

void expenseAnalysisOfTheYear(benchmark::State &state, bool pg)
{
    analysisOfTheYear(state, pg, "費用分析");
}

/// The cash-flow statement of the year: the result's sums, the settings it
/// lists and the set accounts' movements.
void cashFlowOfTheYear(benchmark::State &state, bool pg)
{
    const QString from = QStringLiteral("2023/01"), to = QStringLiteral("2023/12");
    measure(state, pg, quelt::cashFlowDefinition(), filters({{"cda", from}, {"cdb", to}}),
            {{QStringLiteral("select sum(finp_dec), sum(finp_cre) from finpos where comp = ? and finp_dat <= ? "
                             "and finp_acct >= '4000' and finp_temp = ? group by comp, finp_accN, finp_acct, "
                             "finp_side"),
              {kComp, to, quelt::kPostedKind}},
             {QStringLiteral("select cflow_type, cflow_acct, cflow_acctname, cflow_add, cflow_add1 from cflow "
                             "where comp = ? order by cflow_type, cflow_acct, qrowid"),
              {kComp}},
             {QStringLiteral("select finp_acc, sum(finp_dec), sum(finp_cre) from finpos where comp = ? and finp_acc "
                             "in (select cflow_acct from cflow where comp = ?) and finp_dat >= ? and finp_dat <= ? "
                             "group by finp_acc"),
              {kComp, kComp, from, to}}});
}

#define LEDGER_BENCH(name)                                                                                             \
    void BM_##name##_SQLite(benchmark::State &state)                                                                   \
    {                                                                                                                  \
        name(state, false);                                                                                            \
    }                                                                                                                  \
    void BM_##name##_PostgreSQL(benchmark::State &state)                                                               \
    {                                                                                                                  \
        name(state, true);                                                                                             \
    }                                                                                                                  \
    BENCHMARK(BM_##name##_SQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rounds());               \
    BENCHMARK(BM_##name##_PostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rounds())

LEDGER_BENCH(subsidiaryLedgerOfTheYear);
LEDGER_BENCH(subsidiaryLedgerOnItsTenthRun);
LEDGER_BENCH(subsidiaryLedgerToTheLastLine);
LEDGER_BENCH(generalLedgerOfTheYear);
LEDGER_BENCH(generalLedgerToTheLastLine);
LEDGER_BENCH(generalLedgerOfOneAccount);
LEDGER_BENCH(generalLedgerOfOneAccountToTheLastLine);
LEDGER_BENCH(generalLedgerOfALaterAccount);
LEDGER_BENCH(generalLedgerOfALaterAccountToTheLastLine);
LEDGER_BENCH(journalOfAMonth);
LEDGER_BENCH(cashBookOfTheYear);
LEDGER_BENCH(openItemLedgerOfTheYear);
LEDGER_BENCH(openItemLedgerPrintedOfTheYear);
LEDGER_BENCH(trialBalanceOfTheYear);
LEDGER_BENCH(balanceSheetOfDecember);
LEDGER_BENCH(incomeStatementOfTheYear);
LEDGER_BENCH(incomeAnalysisOfTheYear);
LEDGER_BENCH(costAnalysisOfTheYear);
LEDGER_BENCH(expenseAnalysisOfTheYear);
LEDGER_BENCH(cashFlowOfTheYear);

} // namespace
