#include "ledger/openitemledgerreport.h"

#include <cmath>
#include <map>
#include <tuple>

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

/// Counterpart, account and name: what a grid row, its opening and its lines share.
using OpenItemKey = std::tuple<QString, QString, QString>;

QStringList amountTexts(const OpenItemAmounts &a)
{
    return {QString::number(a.setUp), QString::number(a.offset), QString::number(a.net())};
}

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

/// Before a print: this login's rows of the openings (one per grid row) and
/// the lines, only for accounts in the chart.
Result writeOpenItems(qdb::Connection &db, const ReportInput &in)
{
    const OpenItemQuery q = openItemQuery(in);
    bool ok = false;
    std::map<QString, QString> sides; // the chart: account -> normal side
    for (const QVariantList &r :
         db.rows(QStringLiteral("select acct_4, acct_side from acct where comp = ?"), {main_comp}, &ok))
        sides[r.value(0).toString()] = r.value(1).toString();
    if (!ok)
        return Result::refused(db.lastError());

    std::map<OpenItemKey, std::pair<double, double>> openings;
    if (!q.from.isEmpty()) {
        for (const QVariantList &r :
             db.rows(QStringLiteral("select %1, sum(find_tdec), sum(find_tcre)").arg(kKeyColumns) + q.common
                         + QStringLiteral(" and find_dat < ?") + kGroups,
                     q.commonValues + QVariantList{q.from}, &ok))
            openings[{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}] = {r.value(3).toDouble(),
                                                                                               r.value(4).toDouble()};
        if (!ok)
            return Result::refused(db.lastError());
    }

    std::vector<QStringList> lineRows;
    for (const QVariantList &r :
         db.rows(QStringLiteral("select %1, coalesce(find_dat, ''), coalesce(find_pre, ''), find_no, find_tdec, "
                                "find_tcre")
                         .arg(kKeyColumns)
                     + q.range + q.order + QStringLiteral(", 4, 6, find_sn"),
                 q.rangeValues, &ok)) {
        const auto side = sides.find(r.value(1).toString());
        if (side == sides.end())
            continue; // an account missing from the chart has no lines
        lineRows.push_back(QStringList{r.value(1).toString(), r.value(2).toString(), r.value(0).toString(),
                                       r.value(3).toString(), r.value(4).toString(), r.value(5).toString()}
                           + amountTexts(openItemAmounts(side->second, r.value(6).toDouble(), r.value(7).toDouble())));
    }
    if (!ok)
        return Result::refused(db.lastError());

    const std::vector<QVariantList> summary = db.rows(summarySql(q), q.rangeValues, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<QStringList> openingRows;
    for (const QVariantList &r : summary) {
        const auto side = sides.find(r.value(1).toString());
        if (side == sides.end())
            continue;
        const auto opening = openings.find({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
        const OpenItemAmounts amounts =
            opening == openings.end() ? OpenItemAmounts{}
                                      : openItemAmounts(side->second, opening->second.first, opening->second.second);
        openingRows.push_back(QStringList{r.value(1).toString(), r.value(2).toString(), r.value(0).toString()}
                              + amountTexts(amounts));
    }

    ScratchRows heads(db, QStringLiteral("report1"), kOpenItemKey);
    ScratchRows lines(db, QStringLiteral("report2"), kOpenItemKey);
    qdb::Transaction transaction(db);
    if (!lines.clear()
        || !lines.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P09"), QStringLiteral("P03"),
                          QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07"),
                          QStringLiteral("P08")},
                         lineRows)
        || !heads.clear()
        || !heads.append({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P09"), QStringLiteral("P06"),
                          QStringLiteral("P07"), QStringLiteral("P08")},
                         openingRows)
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
