/*
 * Builds the three cashier report definitions and the scratch-table writers their prints depend
 * on. Each run opens the report's rows from the filter values. Before printing, the bank-movements
 * report rewrites this login's `ptemp` rows with opening balances, and the funds forecast rewrites
 * `ptemp` with pending cheques and `ptemp1` with bank balances; each rewrite is committed as one
 * transaction. The print sources then select those scratch rows through ScratchRows' owner
 * condition, with P00 holding the company and P01 the bank. bankSums and replaceScratch are shared
 * by both writers.
 */
#include "receivables/cashierreports.h"

#include "common/globals.h"
#include "platform/db/connection.h"
#include "receivables/chequerules.h"
#include "reports/reportrunner.h"
#include "shell/connections.h"

namespace quelt {
namespace {

// Settings shared by all three definitions: the cashier title colour, printing offered from the
// start, and columns B to C exported as text.
ReportDefinition cashierReport(const QString &name, const QString &caption, const QString &layout)
{
    ReportDefinition d(name, caption, caption, layout);
    d.titleColor = kCashierTitleColor;
    d.printFromStart = true;
    d.textColumns = QStringLiteral("B:C");
    return d;
}

// The layout's currency row is the company's `cuery` row, selected by the value of
// `currencyField`, which is passed as the fourth member in the same way bankScratch passes its
// bank field.
ReportResult::PrintSource currencyRow(const QString &name, const QString &currencyField)
{
    return {name, QStringLiteral("select * from cuery where comp = ? and cuery_no = ?"), {main_comp}, currencyField};
}

// Each bank's movements summed per company and bank, "0" instead of the sum
// when no day bounds them (`bounded` false).
Expected<std::vector<QStringList>> bankSums(qdb::Connection &db, const QString &sql, const QVariantList &values,
                                            bool bounded)
{
    // The caller's SQL must select comp, bank and sum in that order and end with its where clause,
    // because the grouping and ordering are appended here.
    bool ok = false;
    const std::vector<QVariantList> sums =
        db.rows(sql + QStringLiteral(" group by comp, cop_bid order by cop_bid"), values, &ok, qdb::Prepare::ForValues);
    // On a failed query nothing is written; the Expected carries the database error back to the
    // caller.
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<QStringList> rows;
    rows.reserve(sums.size());
    for (const QVariantList &sum : sums)
        rows.push_back({sum.value(0).toString(), sum.value(1).toString(),
                        bounded ? plainNumberText(sum.value(2).toDouble()) : QStringLiteral("0")});
    return rows;
}

Result replaceScratch(qdb::Connection &db, const QString &table, const QStringList &columns,
                      const std::vector<QStringList> &rows)
{
    ScratchRows scratch(db, table);
    // A failure in either the clear or the append returns before the caller's transaction is
    // committed.
    if (!scratch.clear() || !scratch.append(columns, rows))
        return Result::refused(scratch.lastError());
    return {};
}

// Company, bank and balance: the three values each bankSums row carries, in the same order.
const QStringList BalanceColumns{QStringLiteral("P00"), QStringLiteral("P01"), QStringLiteral("P02")};

ReportResult runPettyCash(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    const QString from = in.date(QStringLiteral("cda"));
    // Worked example: earlier rows of 1500.4 and -200 sum to 1300.4, which qRound64 turns into a
    // carried balance ("tol") of 1300.
    qint64 carried = 0;
    if (!from.isEmpty()) {
        bool ok = false;
        const std::vector<QVariantList> sum =
            db.rows(QStringLiteral("select sum(cash_lamou) from cash where comp = ? and cash_date < ?"),
                    {main_comp, from}, &ok, qdb::Prepare::ForValues);
        if (!ok)
            return ReportResult::failed(db.lastError());
        // With no earlier rows the result is empty or its sum is null, and both cases give 0.
        carried = sum.empty() ? 0 : qRound64(sum.front().value(0).toDouble());
    }
    QString sql = QStringLiteral("select * from cash where comp = ?");
    QVariantList values{main_comp};
    addRange(sql, values, QStringLiteral("cash_date"), from, in.date(QStringLiteral("cdb")));
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by cash_date, cash_no"), values); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    result.variables.insert(QStringLiteral("tol"), carried);
    return result;
}

// The connection goes unused because the rows are reopened through the dataset itself.
ReportResult runBankMovements(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    QString sql = QStringLiteral("select * from cash_op where comp = ?");
    QVariantList values{main_comp};
    addRange(sql, values, QStringLiteral("cop_dat"), in.date(QStringLiteral("cda")), in.date(QStringLiteral("cdb")));
    addRange(sql, values, QStringLiteral("cop_bid"), in.text(QStringLiteral("cdc")), in.text(QStringLiteral("cdd")));
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by cop_bid, cop_dat, cop_no"), values); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // The layout reads the current bank's opening balance from "frDBDataSet2", from the P02 rows
    // that writeOpeningBalances writes in beforePrint.
    result.printSources.push_back(
        bankScratch(QStringLiteral("frDBDataSet2"), QStringLiteral("ptemp"), QStringLiteral("cop_bid")));
    result.printSources.push_back(currencyRow(QStringLiteral("frDBDataSet3"), QStringLiteral("cop_cur")));
    return result;
}

Result writeForecastFrom(qdb::Connection &db, const ReportInput &in)
{
    return writeForecast(db, in.date(QStringLiteral("cda")), in.text(QStringLiteral("cdb")),
                         in.text(QStringLiteral("cdc")));
}

ReportResult runFundsForecast(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows)
{
    // The forecast is written before the banks are opened, so the scratch rows exist even for a
    // run that is not printed; beforePrint writes them again before each print.
    if (const Result written = writeForecastFrom(db, in); !written)
        return ReportResult::failed(written.message());
    QString sql = QStringLiteral("select * from bank where comp = ?");
    QVariantList values{main_comp};
    addRange(sql, values, QStringLiteral("bank_no"), in.text(QStringLiteral("cdb")), in.text(QStringLiteral("cdc")));
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by bank_no"), values); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // Every bank's cheques: the layout links them to their bank.
    const ScratchRows cheques(db, QStringLiteral("ptemp"));
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet2"),
         QStringLiteral("select * from ptemp where %1 and P00 = ? order by qrowid").arg(cheques.ownerCondition()),
         cheques.ownerValues() << main_comp});
    result.printSources.push_back(
        bankScratch(QStringLiteral("frDBDataSet3"), QStringLiteral("ptemp1"), QStringLiteral("bank_no")));
    result.printSources.push_back(currencyRow(QStringLiteral("frDBDataSet4"), QStringLiteral("bank_cur")));
    result.variables.insert(QStringLiteral("T1"), QStringLiteral("銀行資金預估表"));
    return result;
}

} // namespace

ReportResult::PrintSource bankScratch(const QString &name, const QString &table, const QString &bankField)
{
    // Scratch rows are read on the main connection, whichever connection the run used. The owner
    // values, with the company appended for P00, name this login's rows, and P01 is matched
    // against `bankField` of the layout's current row.
    const ScratchRows scratch(mainDb(), table);
    return {name,
            QStringLiteral("select * from %1 where %2 and P00 = ? and P01 = ? order by qrowid")
                .arg(table, scratch.ownerCondition()),
            scratch.ownerValues() << main_comp, bankField};
}

Result writeOpeningBalances(qdb::Connection &db, const QString &from)
{
    QString sql = QStringLiteral("select comp, cop_bid, sum(cop_lamou) from cash_op where comp = ?");
    QVariantList values{main_comp};
    if (!from.isEmpty()) {
        sql += QStringLiteral(" and cop_dat < ?"); // the from-date itself is the period's
        values << from;
    }
    // Without a from-date nothing precedes the period, so every bank with movements is listed with
    // an opening balance of "0".
    const Expected<std::vector<QStringList>> balances = bankSums(db, sql, values, !from.isEmpty());
    if (!balances)
        return balances.result();
    // The clear and append are committed together; a refusal from replaceScratch returns before
    // the commit.
    qdb::Transaction transaction(db);
    if (Result replaced = replaceScratch(db, QStringLiteral("ptemp"), BalanceColumns, *balances); !replaced)
        return replaced;
    return transaction.commit() ? Result() : Result::refused(db.lastError());
}

Result writeForecast(qdb::Connection &db, const QString &day, const QString &bankFrom, const QString &bankTo)
{
    // The cheques kept are received cheques out for collection, and issued cheques not yet
    // processed or already collected by the payee. The sort uses ch_dat1 and ch_no2, although
    // neither column is selected.
    QString chequeSql = QStringLiteral(
        "select ch_type, ch_no, ch_dat2, ch_dat4, ch_cur, ch_amou, ch_att, ch_cbid, ch_nbid from che where comp = ? "
        "and ((ch_type = ? and ch_stat = ?) or (ch_type = ? and ch_stat in (?, ?)))");
    QVariantList chequeValues{main_comp,        cheque::kReceivable,      QStringLiteral("託收"),
                              cheque::kPayable, QStringLiteral("未處理"), QStringLiteral("票被領取")};
    // There is only an upper bound, so every matching cheque due on or before the day is kept,
    // however old; a blank day adds no bound.
    addRange(chequeSql, chequeValues, QStringLiteral("ch_dat2"), QString(), day);
    bool ok = false;
    const std::vector<QVariantList> cheques =
        db.rows(chequeSql + QStringLiteral(" order by ch_dat1, ch_no2"), chequeValues, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<QStringList> chequeRows;
    chequeRows.reserve(cheques.size());
    for (const QVariantList &c : cheques) {
        // Received: into the collecting bank; issued: out of the drawee bank.
        const bool received = c.value(0).toString() == cheque::kReceivable;
        const double amount = c.value(5).toDouble();
        // The columns are P00 company, P01 bank, P02 type, P03 number, P04 ch_dat2, P05 ch_dat4,
        // P06 currency, P07 signed amount and P08 ch_att.
        chequeRows.push_back({main_comp, c.value(received ? 7 : 8).toString(), c.value(0).toString(),
                              c.value(1).toString(), c.value(2).toString(), c.value(3).toString(),
                              c.value(4).toString(), plainNumberText(received ? amount : -amount),
                              c.value(6).toString()});
    }

    QString balanceSql = QStringLiteral("select comp, cop_bid, sum(cop_lamou) from cash_op where comp = ?");
    QVariantList balanceValues{main_comp};
    addRange(balanceSql, balanceValues, QStringLiteral("cop_dat"), QString(), day); // the day itself counts
    // The bank range limits only the balances; the cheque rows above cover every bank.
    addRange(balanceSql, balanceValues, QStringLiteral("cop_bid"), bankFrom, bankTo);
    const Expected<std::vector<QStringList>> balances = bankSums(db, balanceSql, balanceValues, !day.isEmpty());
    if (!balances)
        return balances.result();

    // Cheques and balances are committed together, so a print reads both from the same run.
    qdb::Transaction transaction(db);
    const QStringList chequeColumns{QStringLiteral("P00"), QStringLiteral("P01"), QStringLiteral("P02"),
                                    QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                                    QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")};
    if (Result replaced = replaceScratch(db, QStringLiteral("ptemp"), chequeColumns, chequeRows); !replaced)
        return replaced;
    if (Result replaced = replaceScratch(db, QStringLiteral("ptemp1"), BalanceColumns, *balances); !replaced)
        return replaced;
    return transaction.commit() ? Result() : Result::refused(db.lastError());
}

ReportDefinition pettyCashListDefinition()
{
    ReportDefinition d =
        cashierReport(QStringLiteral("clist3F"), QStringLiteral("零用金明細表"), QStringLiteral("elist3"));
    d.filters = dateRangeFilters(QStringLiteral("查詢期間"), QStringLiteral("cda"), QStringLiteral("cdb"));
    d.columns = {
        {QStringLiteral("cash_date"), QStringLiteral("日期"), 100},
        {QStringLiteral("cash_no"), QStringLiteral("單號"), 100},
        {QStringLiteral("cash_type"), QStringLiteral("類別"), 100},
        {QStringLiteral("cash_item"), QStringLiteral("內容"), 303},
        {QStringLiteral("cash_lamou"), QStringLiteral("異動金額"), 100, ColumnType::Amount},
        ReportColumn(QStringLiteral("cash_memo"), QStringLiteral("備註"), 100).hidden(),
        ReportColumn(QStringLiteral("cash_user"), QStringLiteral("登錄人"), 60).hidden(),
        ReportColumn(QStringLiteral("cash_name"), QStringLiteral("對象名稱"), 100).hidden(),
        ReportColumn(QStringLiteral("cash_ip"), QStringLiteral("對象編號"), 60).hidden(),
        ReportColumn(QStringLiteral("cash_money"), QStringLiteral("金額"), 100, ColumnType::Amount).hidden(),
    };
    d.exportedColumns = 6;
    d.run = runPettyCash;
    return d;
}

ReportDefinition bankMovementsDefinition()
{
    ReportDefinition d =
        cashierReport(QStringLiteral("clist4F"), QStringLiteral("銀行往來明細表"), QStringLiteral("elist4"));
    d.printNeedsRows = true;
    d.filters = dateRangeFilters(QStringLiteral("查詢期間"), QStringLiteral("cda"), QStringLiteral("cdb"));
    d.filters << bankRangeFilters(QStringLiteral("銀行"), QStringLiteral("cdc"), QStringLiteral("cdd"));
    const QString currency = QStringLiteral("cop_cur");
    d.columns = {
        {QStringLiteral("cop_dat"), QStringLiteral("日期"), 100},
        {QStringLiteral("cop_no"), QStringLiteral("管理編號"), 100},
        {QStringLiteral("cop_type"), QStringLiteral("類別"), 125},
        {QStringLiteral("cop_bid"), QStringLiteral("銀行編號"), 76},
        {QStringLiteral("cop_bname"), QStringLiteral("銀行名稱"), 178},
        {QStringLiteral("cop_bacc"), QStringLiteral("銀行帳號"), 205},
        {currency, QStringLiteral("幣別"), 60},
        {QStringLiteral("cop_num"), QStringLiteral("匯率"), 60},
        ReportColumn(QStringLiteral("cop_lamou"), QStringLiteral("異動金額"), 100).inCurrencyOf(currency),
        ReportColumn(QStringLiteral("cop_amou"), QStringLiteral("金額"), 100).inCurrencyOf(currency).hidden(),
        ReportColumn(QStringLiteral("cop_user"), QStringLiteral("登錄人"), 60).hidden(),
        ReportColumn(QStringLiteral("cop_dat2"), QStringLiteral("登錄日期"), 80).hidden(),
        ReportColumn(QStringLiteral("cop_memo"), QStringLiteral("備註"), 100).hidden(),
    };
    d.exportedColumns = 9;
    d.run = runBankMovements;
    d.beforePrint = [](qdb::Connection &db, const ReportInput &in) {
        return writeOpeningBalances(db, in.date(QStringLiteral("cda")));
    };
    return d;
}

ReportDefinition fundsForecastDefinition()
{
    ReportDefinition d =
        cashierReport(QStringLiteral("clist6F"), QStringLiteral("銀行資金預估表"), QStringLiteral("elist6"));
    d.printNeedsRows = true;
    d.filters << ReportFilter(FilterRole::DateTo, QStringLiteral("預估基準日"), QStringLiteral("cda"))
                     .withMask(QStringLiteral("!9999/99/99;1;_"))
                     .startSet();
    d.filters << bankRangeFilters(QStringLiteral("銀行編號"), QStringLiteral("cdb"), QStringLiteral("cdc"));
    d.columns = {
        {QStringLiteral("bank_type"), QStringLiteral("存款類別"), 100},
        {QStringLiteral("bank_no"), QStringLiteral("銀行編號"), 77},
        {QStringLiteral("bank_name"), QStringLiteral("銀行名稱"), 207},
        {QStringLiteral("bank_acc"), QStringLiteral("帳號"), 202},
        {QStringLiteral("bank_cur"), QStringLiteral("幣別"), 51},
    };
    d.run = runFundsForecast;
    d.beforePrint = writeForecastFrom;
    return d;
}

} // namespace quelt
