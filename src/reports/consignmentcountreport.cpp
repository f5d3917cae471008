/*
 * Builds the 寄賣盤點表 and 託售盤點表 count reports from one definition function whose side comes from the
 * kind string. The run reads per-row totals from consignmentTotalsSql and computes what remains.
 * It then stores each row in report1 under the kind plus 盤點 and reopens the grid on those rows.
 * Each kind is registered under its own window name through a registrar that builds the window
 * with that kind.
 */
#include "reports/consignmentcountreport.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/consignmentreportside.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

namespace {

// 寄賣 opens as stocklist9_3 and 託售 as stocklist91_3, the same names that consignmentCountDefinition
// gives the two definitions.
const quelt::WindowRegistrar consignedOut("stocklist9_3", [](QWidget *owner) -> QWidget * {
    return new ConsignmentCountReport(QStringLiteral("寄賣"), owner);
});
const quelt::WindowRegistrar consignedIn("stocklist91_3", [](QWidget *owner) -> QWidget * {
    return new ConsignmentCountReport(QStringLiteral("託售"), owner);
});

} // namespace

namespace quelt {
namespace {

ReportResult runConsignmentCount(const ConsignmentReportSide &side, qdb::Connection &db, const ReportInput &in,
                                 qdb::Dataset &rows)
{
    QVariantList values;
    const QString totals = consignmentTotalsSql(side, in, values);
    // ok starts true and is checked after the loop, since db.rows runs once for the loop and
    // reports a failure through it.
    bool ok = true;
    std::vector<QStringList> counted;
    for (const QVariantList &row : db.rows(totals, values, &ok, qdb::Prepare::ForValues)) {
        const double consigned = storedNumber(row.value(5));
        const double sold = storedNumber(row.value(6));
        const double returned = storedNumber(row.value(7));
        // What is left with the party: 10 consigned, 3 sold and 2 returned leave 5; the result can
        // go below zero.
        const double remainder = consigned - sold - returned;
        // Each quantity is stored twice, as text in P03, P04, P05 and P08 and again in F01 to F04.
        // The party, product, name, colour and size from columns 0 to 4 go into P01, P02, P09, P06
        // and P07.
        counted.push_back({row.value(0).toString(), row.value(1).toString(), plainNumber(consigned), plainNumber(sold),
                           plainNumber(returned), row.value(3).toString(), row.value(4).toString(),
                           plainNumber(remainder), row.value(2).toString(), plainNumber(consigned), plainNumber(sold),
                           plainNumber(returned), plainNumber(remainder)});
    }
    if (!ok)
        return ReportResult::failed(db.lastError());

    // Prefixing the key with the kind keeps the 寄賣 and 託售 scratch rows apart.
    ScratchRows scratch(db, QStringLiteral("report1"), side.kind + QStringLiteral("盤點"));
    qdb::Transaction transaction(db);
    if (!scratch.clear()
        || !scratch.append({"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "F01", "F02", "F03", "F04"},
                           counted)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());
    if (const Result opened = reopen(rows,
                                     QStringLiteral("select * from report1 where ") + scratch.ownerCondition()
                                         + QStringLiteral(" order by qrowid"),
                                     scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());

    ReportResult result;
    // The layout gets the kind as stocktype and always gets prtdetail as false.
    result.variables.insert(QStringLiteral("stocktype"), side.kind);
    result.variables.insert(QStringLiteral("prtdetail"), false);
    return result;
}

} // namespace

ReportDefinition consignmentCountDefinition(const QString &kind)
{
    const ConsignmentReportSide side = consignmentReportSide(kind);
    const QString caption = side.out() ? QStringLiteral("寄賣盤點表") : QStringLiteral("託售盤點表");
    ReportDefinition d(side.out() ? QStringLiteral("stocklist9_3") : QStringLiteral("stocklist91_3"), caption, caption,
                       QStringLiteral("list9-3"));
    d.filters = consignmentPeriodFilters(side);
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("對象編號"), 80},
        {QStringLiteral("P02"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("P09"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("P06"), QStringLiteral("顏色"), 60},
        {QStringLiteral("P07"), QStringLiteral("尺寸"), 60},
        {QStringLiteral("P03"), side.out() ? QStringLiteral("寄賣數量") : QStringLiteral("託售數量"), 80},
        {QStringLiteral("P04"), side.out() ? QStringLiteral("銷貨數量") : QStringLiteral("進貨數量"), 80},
        {QStringLiteral("P05"), QStringLiteral("歸還數量"), 80},
        {QStringLiteral("P08"), QStringLiteral("剩餘數量"), 80},
    };
    d.exportedColumns = 9;
    d.textColumns = QStringLiteral("B:C");
    d.askToPrint = false;
    // The lambda holds its own copy of side, so the definition still knows its side after this
    // function returns.
    d.run = [side](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runConsignmentCount(side, db, in, rows);
    };
    return d;
}

} // namespace quelt

ConsignmentCountReport::ConsignmentCountReport(const QString &kind, QWidget *owner)
    : ReportWindow(quelt::consignmentCountDefinition(kind), owner)
{}
