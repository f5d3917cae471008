/*
 * Defines the account list report and its window. accountListDefinition supplies two code filters
 * sharing one account picker, the grid columns, and runAccountList as the run. runAccountList
 * reopens the window's dataset on the company's acct rows within the code range. The window
 * changes only printing, which does nothing when no rows are shown.
 */
#include "ledger/accountlistreport.h"

#include "common/globals.h"
#include "ledger/voucherlinereport.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AccountListReport, "flist7F");

namespace quelt {
namespace {

// The connection is unused; reopen works on the shown dataset itself.
ReportResult runAccountList(qdb::Connection &, const ReportInput &in, qdb::Dataset &shown)
{
    QString sql = QStringLiteral("select * from acct where comp = ?");
    QVariantList values{main_comp};
    // Both bounds go through addCondition, so acct_4 is compared as text against each filter's
    // text.
    addCondition(sql, values, QStringLiteral("acct_4 >="), in.text(QStringLiteral("acct1")));
    addCondition(sql, values, QStringLiteral("acct_4 <="), in.text(QStringLiteral("acct2")));
    // Ordering by the class columns before acct_4 puts each parent just before its accounts.
    sql += QStringLiteral(" order by acct_1, acct_2, acct_3, acct_4");
    // A failed reopen is turned into a failed report carrying its message.
    if (const Result opened = reopen(shown, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

} // namespace

ReportDefinition accountListDefinition()
{
    ReportDefinition d(QStringLiteral("flist7F"), QStringLiteral("科目設定列表"), QStringLiteral("科目設定列表"),
                       QStringLiteral("flist7"));
    // One picker serves both filters.
    const CodePicker picker = accountCodePicker();
    d.filters = {
        ReportFilter(FilterRole::PickedTo, QStringLiteral("會計科目"), QStringLiteral("acct1")).pickedWith(picker),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("acct2")).pickedWith(picker),
    };
    d.columns = {
        {QStringLiteral("acct_4"), QStringLiteral("科目代碼"), 80},
        {QStringLiteral("acct_CN"), QStringLiteral("科目名稱"), 160},
        {QStringLiteral("acct_exty"), QStringLiteral("費用類別"), 80},
        {QStringLiteral("acct_side"), QStringLiteral("本位方"), 60},
        {QStringLiteral("acct_rep"), QStringLiteral("抵銷科目"), 60},
        {QStringLiteral("acct_stop"), QStringLiteral("是否停用"), 60},
        {QStringLiteral("acct_adate"), QStringLiteral("停用日期"), 80},
    };
    d.exportedColumns = 7;
    d.textColumns = QStringLiteral("B:C");
    d.printNeedsRows = true;
    d.run = runAccountList;
    return d;
}

} // namespace quelt

AccountListReport::AccountListReport(QWidget *owner) : ReportWindow(quelt::accountListDefinition(), owner) {}

// rows() is checked for null because there may be no dataset before the first run.
void AccountListReport::print()
{
    // The question after an empty run is still asked; Yes prints nothing.
    if (rows() && !rows()->isEmpty())
        ReportWindow::print();
}
