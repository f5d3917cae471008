/*
 * Runs the voucher check: runVoucherCheck reads the company's `fincd` lines dated within the
 * chosen range and either sums local debit and credit per voucher number and date, keeping only
 * the pairs that differ, or counts per voucher the lines missing account, parent account or name.
 * The findings replace this login's `report2` rows under Key and are read back into the shown
 * dataset, ordered by voucher number and date. The window hides the generic query button; each
 * check button stores its check in m_check and then queries, and input() hands that check to the
 * run.
 */
#include "ledger/vouchercheckreport.h"

#include <cmath>

#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/monthlyposting.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "reports/reportrunner.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(VoucherCheckReport, "shfinf");

namespace quelt {
namespace {

const QString Key = QStringLiteral("傳票檢查");

ReportResult runVoucherCheck(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // Any text other than "lines", including the empty text before a button was pressed, runs the
    // balance check.
    const bool balance = in.text(QStringLiteral("check")) != QLatin1String("lines");
    // The period: the lines dated within it (either end open when blank).
    QString period;
    // The company binds the leading "comp = ?"; values travels with period so whatever the range
    // adds is bound after it.
    QVariantList values{main_comp};
    addRange(period, values, QStringLiteral("find_dat"), in.date(QStringLiteral("cda")),
             in.date(QStringLiteral("cdb")));
    bool ok = false;
    std::vector<QStringList> rows;
    QStringList columns;
    if (balance) {
        columns = {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04")};
        // A side stored without a value counts as 0.
        for (const QVariantList &r : db.rows(
                 QStringLiteral("select find_no, find_dat, sum(coalesce(find_tdec, 0)), sum(coalesce(find_tcre, 0)) "
                                "from fincd where comp = ?")
                     + period + QStringLiteral(" group by find_no, find_dat order by find_no, find_dat"),
                 values, &ok, qdb::Prepare::ForValues)) {
            const double debit = r.value(2).toDouble(), credit = r.value(3).toDouble();
            // Sums within half a cent count as balanced, so rounding noise from adding many lines
            // is not reported: 1000.001 against 1000.004 is skipped, 1000 against 999.99 is
            // listed.
            if (std::abs(debit - credit) < 0.005)
                continue;
            // The sums are printed as whole numbers, so a listed voucher off by 0.01 can show two
            // equal-looking amounts.
            rows.push_back({scratchText(r.value(0)), scratchText(r.value(1)), fmtText(QStringLiteral("%.0f"), debit),
                            fmtText(QStringLiteral("%.0f"), credit)});
        }
    } else {
        columns = {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P09")};
        // Grouped by voucher number only, with the earliest line date as P02; coalesce makes a
        // null account, parent or name count like an empty one.
        for (const QVariantList &r :
             db.rows(QStringLiteral("select find_no, min(find_dat), count(*) from fincd where comp = ?") + period
                         + QStringLiteral(" and (coalesce(find_acct, '') = '' or coalesce(find_acc, '') = '' or "
                                          "coalesce(find_name, '') = '') group by find_no order by find_no"),
                     values, &ok, qdb::Prepare::ForValues))
            rows.push_back({scratchText(r.value(0)), scratchText(r.value(1)), QString::number(r.value(2).toInt())});
    }
    // Tested only after the rows were gathered; on failure `report2` is not touched yet, so the
    // previous findings stay.
    if (!ok)
        return ReportResult::failed(db.lastError());
    ScratchRows scratch(db, QStringLiteral("report2"), Key);
    qdb::Transaction transaction(db);
    // The steps short-circuit in order: a failed clear skips the append, and a failed append skips
    // the commit.
    if (!scratch.clear() || !scratch.append(columns, rows) || !transaction.commit())
        return ReportResult::failed(db.lastError());
    // The same ScratchRows supplies the owner condition and values, so only this login's rows
    // under Key are shown.
    if (const Result opened = reopen(shown,
                                     QStringLiteral("select * from report2 where ") + scratch.ownerCondition()
                                         + QStringLiteral(" order by P01, P02"),
                                     scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // Each check hides the other's columns: balance hides the count P09, lines hides the sums P03
    // and P04.
    if (balance)
        result.hiddenFields << QStringLiteral("P09");
    else
        result.hiddenFields << QStringLiteral("P03") << QStringLiteral("P04");
    return result;
}

} // namespace

ReportDefinition voucherCheckDefinition()
{
    ReportDefinition d(QStringLiteral("shfinf"), QStringLiteral("傳票檢查"), QStringLiteral("傳票檢查"));
    d.columns = {
        {QStringLiteral("P02"), QStringLiteral("傳票日期"), 80},
        {QStringLiteral("P01"), QStringLiteral("傳票編號"), 100},
        {QStringLiteral("P03"), QStringLiteral("借方金額"), 100},
        {QStringLiteral("P04"), QStringLiteral("貸方金額"), 100},
        {QStringLiteral("P09"), QStringLiteral("筆數"), 50},
    };
    d.filters = {
        ReportFilter(FilterRole::DateFrom, QStringLiteral("傳票日期"), QStringLiteral("cda"))
            .fillsToo(QStringLiteral("cdb")),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("cdb")),
    };
    d.askToPrint = false;
    // The runner calls this with the window's input, which carries "check" from input().
    d.run = runVoucherCheck;
    return d;
}

} // namespace quelt

VoucherCheckReport::VoucherCheckReport(QWidget *owner) : ReportWindow(quelt::voucherCheckDefinition(), owner)
{
    // Runs start only from the two check buttons, so m_check is always set before query() runs.
    queryButton()->hide();
    m_balanceButton = new QPushButton(QStringLiteral("借貸不平檢查"), client());
    m_linesButton = new QPushButton(QStringLiteral("科目異常檢查"), client());
    m_openVoucherButton = new QPushButton(QStringLiteral("調閱傳票"), client());
    actionRow()->insertWidget(0, m_balanceButton);
    actionRow()->insertWidget(1, m_linesButton);
    actionRow()->insertWidget(2, m_openVoucherButton);
    connect(m_balanceButton, &QPushButton::clicked, this, [this] { runCheck(QStringLiteral("balance")); });
    connect(m_linesButton, &QPushButton::clicked, this, [this] { runCheck(QStringLiteral("lines")); });
    connect(m_openVoucherButton, &QPushButton::clicked, this, [this] { openVoucher(); });
    // A double click on a row opens its voucher, like "調閱傳票".
    grid()->onDoubleClicked = [this] { openVoucher(); };
    // Opening shows an empty list: this login's earlier findings go.
    if (!quelt::ScratchRows(mainDb(), QStringLiteral("report2"), quelt::Key).clear())
        qui::showDataError(mainDb().lastError());
}

quelt::ReportInput VoucherCheckReport::input() const
{
    quelt::ReportInput in = ReportWindow::input();
    // The base filters plus the check chosen by the last button; runVoucherCheck reads it with
    // in.text("check").
    in.texts.insert(QStringLiteral("check"), m_check);
    return in;
}

void VoucherCheckReport::runCheck(const QString &check)
{
    m_check = check;
    query();
}

void VoucherCheckReport::openVoucher()
{
    qdb::Dataset *listed = rows();
    // Nothing happens on an empty list or without a main window.
    if (!listed || listed->isEmpty() || !MainWindow::instance())
        return;
    // The current row's voucher number (P01) is handed to voucher entry as its stockNo.
    MainWindow::instance()->openWindow({.name = QStringLiteral("fincF"),
                                        .programCode = QStringLiteral("AC04"),
                                        .replace = true,
                                        .stockNo = listed->fieldByName(QStringLiteral("P01")).asString()});
}
