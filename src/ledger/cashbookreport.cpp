/*
 * Builds the cash book report "flist4F" and the window that shows it. The run function reads the
 * cash account's voucher lines from `fincd`. It first sums every line before the from-date into an
 * opening balance. It then lists the lines in the date range, each with a running balance that
 * starts from that opening, and hands the opening to the layout as "tcash1".
 */
#include "ledger/cashbookreport.h"

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "ledger/voucherlinereport.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CashBookReport, "flist4F");

namespace quelt {
namespace {

ReportResult runCashBook(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // A blank from-date matches no earlier line, so the opening stays 0.
    const QString from = in.date(QStringLiteral("cda"));
    // A side a transfer left NULL counts as 0 (a NULL would drop the line).
    const QString change = QStringLiteral("coalesce(find_tdec, 0) - coalesce(find_tcre, 0)");
    bool ok = false;
    const std::vector<QVariantList> before = db.rows(
        QStringLiteral("select sum(%1) from fincd where comp = ? and find_dat < ? and find_acct = ?").arg(change),
        {main_comp, from, kCashAccount}, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());
    const double opening = before.empty() ? 0 : before.front().value(0).toDouble();

    const QString order = QStringLiteral("find_dat, find_no, find_sn");
    // The window sum runs in the same date, number and line order as the rows. With an opening of
    // 1000 and lines of +500 then -200, the balances read 1500 and then 1300.
    QString sql = QStringLiteral("select fincd.*, cast(? as double precision) + sum(%1) over (order by %2 rows between "
                                 "unbounded preceding and current row) as cash_balance from fincd where comp = ?")
                      .arg(change, order);
    // The values must follow the placeholders in text order: the opening in the select list first,
    // then the company, then any date bounds, then the account.
    QVariantList values{opening, main_comp};
    addCondition(sql, values, QStringLiteral("find_dat >="), from);
    addCondition(sql, values, QStringLiteral("find_dat <="), in.date(QStringLiteral("cdb")));
    sql += QStringLiteral(" and find_acct = ? order by ") + order;
    values << kCashAccount;
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    result.variables.insert(QStringLiteral("tcash1"), postedNumberText(opening));
    return result;
}

} // namespace

ReportDefinition cashBookDefinition()
{
    ReportDefinition d(QStringLiteral("flist4F"), QStringLiteral("現金簿"), QStringLiteral("現金簿"),
                       QStringLiteral("flist4"));
    d.filters = {
        ReportFilter(FilterRole::DateFrom, QStringLiteral("傳票日期"), QStringLiteral("cda")).startSet(),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("cdb")).startSet(),
    };
    d.columns = voucherLineColumns();
    // The running balance is appended after the shared voucher-line columns and comes from the
    // query's `cash_balance` alias.
    d.columns << ReportColumn(QStringLiteral("cash_balance"), QStringLiteral("現金餘額"), 100, ColumnType::Amount);
    d.companySource = QStringLiteral("frDBDataSet2");
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("B:C");
    d.run = runCashBook;
    return d;
}

} // namespace quelt

CashBookReport::CashBookReport(QWidget *owner) : ReportWindow(quelt::cashBookDefinition(), owner) {}
