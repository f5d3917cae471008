/*
 * Builds the journal's report definition and registers its window under "flist3F". The
 * definition's run step reopens the shown dataset on a query of `fincd` for the main company, with
 * a bound for each date and voucher-number filter, sorted by date, number, debit side descending
 * and line. Both voucher-number filters are filled from the voucher search dialog, and the window
 * is a VoucherLineReport built from this definition.
 */
#include "ledger/journalreport.h"

#include "common/globals.h"
#include "ledger/vouchersearchdialog.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(JournalReport, "flist3F");

namespace quelt {
namespace {

// The value list grows in step with the SQL text, with main_comp first for the company
// placeholder, so each added condition's value lands in its placeholder's position.
ReportResult runJournal(qdb::Connection &, const ReportInput &in, qdb::Dataset &shown)
{
    QString sql = QStringLiteral("select * from fincd where comp = ?");
    QVariantList values{main_comp};
    addCondition(sql, values, QStringLiteral("find_dat >="), in.date(QStringLiteral("cda")));
    addCondition(sql, values, QStringLiteral("find_dat <="), in.date(QStringLiteral("cdb")));
    addCondition(sql, values, QStringLiteral("find_no >="), in.text(QStringLiteral("acct1")));
    addCondition(sql, values, QStringLiteral("find_no <="), in.text(QStringLiteral("acct2")));
    // A side left NULL is 0 here, or PostgreSQL would put it first.
    sql += QStringLiteral(" order by find_dat, find_no, coalesce(find_tdec, 0) desc, find_sn");
    // A failed reopen becomes a failed report carrying the dataset's message; a default
    // ReportResult adds no print sources of its own.
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

// Cancelling the search dialog gives no value, so nothing is chosen; otherwise the chosen
// voucher's number becomes the filter text.
std::optional<QString> pickVoucherNumber(QWidget *owner, const ReportInput &)
{
    const std::optional<ChosenVoucher> chosen = VoucherSearchDialog::pick(owner);
    if (!chosen)
        return std::nullopt;
    return chosen->number;
}

} // namespace

ReportDefinition journalDefinition()
{
    ReportDefinition d(QStringLiteral("flist3F"), QStringLiteral("日記帳"), QStringLiteral("日記帳"),
                       QStringLiteral("flist3"));
    d.filters = {
        ReportFilter(FilterRole::DateFrom, QStringLiteral("傳票日期"), QStringLiteral("cda")).startSet(),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("cdb")).startSet(),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("傳票範圍"), QStringLiteral("acct1"))
            .pickedWith(pickVoucherNumber),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("acct2")).pickedWith(pickVoucherNumber),
    };
    d.columns = voucherLineColumns();
    d.companySource = QStringLiteral("frDBDataSet2");
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("B:C");
    d.run = runJournal;
    return d;
}

} // namespace quelt

// The window adds nothing to the base report: all its behaviour comes from the definition built
// above.
JournalReport::JournalReport(QWidget *owner) : VoucherLineReport(quelt::journalDefinition(), false, owner) {}
