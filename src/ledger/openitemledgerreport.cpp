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

ReportResult runOpenItems(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    // The grid is the one aggregate; the openings and lines the layout
    // reads are written only before a print.
    const OpenItemQuery q = openItemQuery(in);
    if (const Result opened = reopen(shown, summarySql(q), q.rangeValues); !opened)
        return ReportResult::failed(opened.message());

    const ScratchRows heads(db, QStringLiteral("report1"), kOpenItemKey);
    const ScratchRows lines(db, QStringLiteral("report2"), kOpenItemKey);
    ReportResult result;
    result.layout = q.byAccount ? QStringLiteral("flist11_2") : QStringLiteral("flist11");
    // The current grid row's opening and lines, also while the layout walks the rows.
    const QString current = QStringLiteral(" and P01 = ? and P02 = ? and P09 = ?");
    const QString keptOn = QStringLiteral("find_acc;find_name;find_obj");
    result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                   QStringLiteral("select * from report1 where ") + heads.ownerCondition() + current,
                                   heads.ownerValues(), keptOn});
    result.printSources.push_back({QStringLiteral("frDBDataSet3"),
                                   QStringLiteral("select * from report2 where ") + lines.ownerCondition() + current
                                       + QStringLiteral(" order by P03, P05, qrowid"),
                                   lines.ownerValues(), keptOn});
    return result;
}

/// An amount rounded to a whole number with halves to even as a 64-bit
/// integer, as roundHalfEven does: PostgreSQL's cast rounds so; SQLite's
/// truncates, so the halves are settled by the fraction left.
QString wholeSql(qdb::Engine engine, const QString &amount)
{
    if (engine == qdb::Engine::PostgreSQL)
        return QStringLiteral("cast(%1 as bigint)").arg(amount);
    return QStringLiteral("(cast(%1 as integer) + case when %1 - cast(%1 as integer) > 0.5 then 1 "
                          "when %1 - cast(%1 as integer) < -0.5 then -1 "
                          "when abs(%1 - cast(%1 as integer)) = 0.5 then cast(%1 as integer) % 2 else 0 end)")
        .arg(amount);
}

/// The select list of set-up, offset and net as text from the whole debit
/// `debit` and credit `credit` of an account of side `acct_side`.
QString amountTextsSql(const QString &debit, const QString &credit)
{
    return QStringLiteral("cast(case when acct_side = '貸' then %2 else %1 end as text), "
                          "cast(case when acct_side = '貸' then %1 else %2 end as text), "
                          "cast(case when acct_side = '貸' then %2 - %1 else %1 - %2 end as text)")
        .arg(debit, credit);
}

/// Before a print: this login's rows of the openings (one per grid row) and
/// the lines, only for accounts in the chart, written by the database
/// itself so that no line crosses the connection.
Result writeOpenItems(qdb::Connection &db, const ReportInput &in)
{
    const OpenItemQuery q = openItemQuery(in);
    const QString keyOrder =
        q.byAccount ? QStringLiteral("find_acc, find_obj, find_name") : QStringLiteral("find_obj, find_acc, find_name");
    const QString chart = QStringLiteral(" join acct on acct.comp = ? and acct.acct_4 = ");

    // The lines in the order of the print's ties (date, number, then the
    // row id): the order they are written in.
    const QString lineSource =
        QStringLiteral("from (select %1, coalesce(find_dat, '') as find_dat, coalesce(find_pre, '') as find_pre, "
                       "find_no, find_sn, %2 as debit, %3 as credit")
            .arg(kKeyColumns, wholeSql(db.engine(), QStringLiteral("coalesce(find_tdec, 0)")),
                 wholeSql(db.engine(), QStringLiteral("coalesce(find_tcre, 0)")))
        + q.range + QStringLiteral(") item") + chart + QStringLiteral("item.find_acc order by ") + keyOrder
        + QStringLiteral(", find_dat, find_no, find_sn");
    const QString lineColumns = QStringLiteral("item.find_acc, item.find_name, item.find_obj, find_dat, find_pre, "
                                               "find_no, ")
                                + amountTextsSql(QStringLiteral("debit"), QStringLiteral("credit"));

    // One opening per grid row: the sums before the from-date (none with a
    // blank from-date).
    QString headSource = QStringLiteral("from (select %1").arg(kKeyColumns) + q.range + kGroups
                         + QStringLiteral(") head") + chart + QStringLiteral("head.find_acc");
    QVariantList headValues = q.rangeValues + QVariantList{main_comp};
    QString debit = QStringLiteral("0"), credit = QStringLiteral("0");
    if (!q.from.isEmpty()) {
        headSource +=
            QStringLiteral(" left join (select %1, sum(find_tdec) as debit, sum(find_tcre) as credit").arg(kKeyColumns)
            + q.common + QStringLiteral(" and find_dat < ?") + kGroups
            + QStringLiteral(") opening on opening.find_obj = head.find_obj and opening.find_acc = "
                             "head.find_acc and opening.find_name = head.find_name");
        headValues += q.commonValues + QVariantList{q.from};
        debit = wholeSql(db.engine(), QStringLiteral("coalesce(opening.debit, 0)"));
        credit = wholeSql(db.engine(), QStringLiteral("coalesce(opening.credit, 0)"));
    }
    headSource += QStringLiteral(" order by head.") + keyOrder.split(QStringLiteral(", ")).join(u", head.");
    const QString headColumns =
        QStringLiteral("head.find_acc, head.find_name, head.find_obj, ") + amountTextsSql(debit, credit);

    ScratchRows heads(db, QStringLiteral("report1"), kOpenItemKey);
    ScratchRows lines(db, QStringLiteral("report2"), kOpenItemKey);
    qdb::Transaction transaction(db);
    if (!lines.clear()
        || !lines.appendSelected({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P09"),
                                  QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                                  QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")},
                                 lineColumns, lineSource, q.rangeValues + QVariantList{main_comp})
        || !heads.clear()
        || !heads.appendSelected({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P09"),
                                  QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")},
                                 headColumns, headSource, headValues)
        || !transaction.commit())
        return Result::refused(db.lastError());
    return {};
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
    d.beforePrint = writeOpenItems;
    return d;
}

} // namespace quelt

OpenItemLedgerReport::OpenItemLedgerReport(QWidget *owner) : ReportWindow(quelt::openItemLedgerDefinition(), owner) {}
