#include "ledger/openitemledgerreport.h"

#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/monthlyposting.h"
#include "ledger/voucherlinereport.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(OpenItemLedgerReport, "flist11F");

namespace quelt {
namespace {

const QString ByCounterpart = QStringLiteral("對象別");
const QString ByAccount = QStringLiteral("會計科目別");

/// What the filters select: the lines of the range with a counterpart, in the
/// kind's order.
struct OpenItemQuery {
    bool byAccount = false;
    QString from;
    QString common; ///< the company, counterpart and accounts
    QVariantList commonValues;
    QString range; ///< also the dates
    QVariantList rangeValues;
    QString order;
};

OpenItemQuery openItemQuery(const ReportInput &in)
{
    OpenItemQuery q;
    q.from = in.date(QStringLiteral("cda"));
    q.common = QStringLiteral(" from fincd where comp = ? and find_obj <> ''");
    q.commonValues = {main_comp};
    addRange(q.common, q.commonValues, QStringLiteral("find_acc"), in.text(QStringLiteral("acct1")),
             in.text(QStringLiteral("acct2")));
    q.range = q.common;
    q.rangeValues = q.commonValues;
    addRange(q.range, q.rangeValues, QStringLiteral("find_dat"), q.from, in.date(QStringLiteral("cdb")));
    q.byAccount = in.text(QStringLiteral("port_typ")) == ByAccount;
    q.order = q.byAccount ? QStringLiteral(" order by 2, 1, 3") : QStringLiteral(" order by 1, 2, 3");
    return q;
}

const QString kKeyColumns = QStringLiteral("coalesce(find_obj, '') as find_obj, coalesce(find_acc, '') as find_acc, "
                                           "coalesce(find_name, '') as find_name");
const QString kGroups = QStringLiteral(" group by coalesce(find_obj, ''), coalesce(find_acc, ''), "
                                       "coalesce(find_name, '')");

/// The grid's statement: one row per counterpart, account and name of the range.
QString summarySql(const OpenItemQuery &q)
{
    return QStringLiteral("select %1, comp, coalesce(sum(find_tdec), 0) as find_dec, "
                          "coalesce(sum(find_tcre), 0) as find_cre")
               .arg(kKeyColumns)
           + q.range + kGroups + QStringLiteral(", comp") + q.order;
}

const QString kChart = QStringLiteral(" join acct on acct.comp = ? and acct.acct_4 = ");

/// Turns a row's local debit, credit and account side at `first` and the
/// two after it into the texts of set-up, offset and net (P06..P08),
/// rounded in the program as openItemAmounts does.
std::function<void(QVariantList &row)> amountTextsAt(int first)
{
    return [first](QVariantList &row) {
        const OpenItemAmounts amounts = openItemAmounts(row.value(first + 2).toString(), row.value(first).toDouble(),
                                                        row.value(first + 1).toDouble());
        row[first] = QString::number(amounts.setUp);
        row[first + 1] = QString::number(amounts.offset);
        row[first + 2] = QString::number(amounts.net());
    };
}

/// The print's lines, only for accounts in the chart: P01 account, P02
/// name, P03 date, P04 summary, P05 number, P06..P08 the line's set-up,
/// offset and net, P09 counterpart; by counterpart, account and name, then
/// date, number and line.
ReportResult::PrintSource linesSource(const OpenItemQuery &q, const QString &keyOrder)
{
    const QString sql =
        QStringLiteral("select item.find_acc as P01, item.find_name as P02, find_dat as P03, find_pre as P04, "
                       "find_no as P05, debit as P06, credit as P07, acct_side as P08, item.find_obj as P09 "
                       "from (select %1, coalesce(find_dat, '') as find_dat, coalesce(find_pre, '') as find_pre, "
                       "find_no, find_sn, find_tdec as debit, find_tcre as credit")
            .arg(kKeyColumns)
        + q.range + QStringLiteral(") item") + kChart + QStringLiteral("item.find_acc order by ") + keyOrder
        + QStringLiteral(", find_dat, find_no, find_sn");
    ReportResult::PrintSource source{QStringLiteral("frDBDataSet3"), sql, q.rangeValues + QVariantList{main_comp}};
    source.eachRow = amountTextsAt(5);
    return source;
}

/// The print's openings of the keys with lines before the from-date (none
/// with a blank one), only for accounts in the chart: P01, P02 and P09 as
/// the lines, P06..P08 the sums' set-up, offset and net. Each key of the
/// lines shows its opening, or 0.
ReportResult::PrintSource openingsSource(const OpenItemQuery &q)
{
    const QString sql =
        QStringLiteral("select opening.find_acc as P01, opening.find_name as P02, debit as P06, credit as P07, "
                       "acct_side as P08, opening.find_obj as P09 from (select %1, sum(find_tdec) as debit, "
                       "sum(find_tcre) as credit")
            .arg(kKeyColumns)
        + q.common + QStringLiteral(" and find_dat < ?") + kGroups + QStringLiteral(") opening") + kChart
        + QStringLiteral("opening.find_acc");
    ReportResult::PrintSource source{QStringLiteral("frDBDataSet2"), sql,
                                     q.commonValues + QVariantList{q.from, main_comp}};
    source.rowPerKeyOf = QStringLiteral("frDBDataSet3");
    source.missing = QStringLiteral("0");
    source.eachRow = amountTextsAt(2);
    return source;
}

ReportResult runOpenItems(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // The grid is the one aggregate; the lines and the openings the layout
    // reads are each read once when printing and shown a grid row at a
    // time: the lines' keys are the grid's rows in the chart.
    const OpenItemQuery q = openItemQuery(in);
    if (const Result opened = reopen(shown, summarySql(q), q.rangeValues); !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    result.layout = q.byAccount ? QStringLiteral("flist11_2") : QStringLiteral("flist11");
    const QString keyOrder =
        q.byAccount ? QStringLiteral("find_acc, find_obj, find_name") : QStringLiteral("find_obj, find_acc, find_name");
    for (ReportResult::PrintSource source : {openingsSource(q), linesSource(q, keyOrder)}) {
        source.keptOn = QStringLiteral("find_acc;find_name;find_obj");
        source.keys = QStringLiteral("P01;P02;P09");
        result.printSources.push_back(std::move(source));
    }
    return result;
}

} // namespace

OpenItemAmounts openItemAmounts(const QString &side, double debit, double credit)
{
    const auto whole = [](double value) { return static_cast<qint64>(roundHalfEven(value)); };
    if (side == QStringLiteral("貸"))
        return {whole(credit), whole(debit)};
    return {whole(debit), whole(credit)};
}

ReportDefinition openItemLedgerDefinition()
{
    ReportDefinition d(QStringLiteral("flist11F"), QStringLiteral("立沖帳明細表"), QStringLiteral("立沖帳明細表"),
                       QStringLiteral("flist11"));
    const CodePicker picker = accountCodePicker();
    ReportFilter kind(FilterRole::Choice, QStringLiteral("類別"), QStringLiteral("port_typ"));
    kind.choices = {ByCounterpart, ByAccount};
    d.filters = {
        ReportFilter(FilterRole::DateFrom, QStringLiteral("日期"), QStringLiteral("cda"))
            .fillsToo(QStringLiteral("cdb")),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("cdb")),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("會計科目"), QStringLiteral("acct1")).pickedWith(picker),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("acct2")).pickedWith(picker),
        kind,
    };
    d.columns = {
        {QStringLiteral("find_obj"), QStringLiteral("對象"), 90},
        {QStringLiteral("find_acc"), QStringLiteral("科目"), 80},
        {QStringLiteral("find_name"), QStringLiteral("科目名稱"), 140},
        {QStringLiteral("find_dec"), QStringLiteral("借方"), 110, ColumnType::Amount},
        {QStringLiteral("find_cre"), QStringLiteral("貸方"), 110, ColumnType::Amount},
    };
    d.companySource = QStringLiteral("frDBDataSet4");
    d.exportedColumns = 5;
    d.textColumns = QStringLiteral("B:C");
    d.run = runOpenItems;
    return d;
}

} // namespace quelt

OpenItemLedgerReport::OpenItemLedgerReport(QWidget *owner) : ReportWindow(quelt::openItemLedgerDefinition(), owner) {}
