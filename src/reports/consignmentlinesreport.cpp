/*
 * Builds the two consignment-lines windows from one definition per kind and registers each under
 * its Name. The run lists every consignment line of the kind inside the filters, with the total
 * returned against that line joined on in SQL. It also hands the layout a second query, which the
 * print reads again for each current row. The window picks the detailed layout from the "detail"
 * tick and enables opening a document only while lines are listed.
 */
#include "reports/consignmentlinesreport.h"

#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/consignmentreportside.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

namespace {

// Each Name builds the same window class; the two registrations differ only in the kind word they
// pass on.
const quelt::WindowRegistrar consignedOut("stocklist9", [](QWidget *owner) -> QWidget * {
    return new ConsignmentLinesReport(QStringLiteral("寄賣"), owner);
});
const quelt::WindowRegistrar consignedIn("stocklist91", [](QWidget *owner) -> QWidget * {
    return new ConsignmentLinesReport(QStringLiteral("託售"), owner);
});

// Used in place of the definition's "list9" layout whenever "detail" is ticked.
const QString DetailLayout = QStringLiteral("list9-1");

} // namespace

namespace quelt {
namespace {

ReportResult runConsignmentLines(const ConsignmentReportSide &side, qdb::Connection &, const ReportInput &in,
                                 qdb::Dataset &rows)
{
    // What came back against each document, product, colour and size.
    const QString returned =
        QStringLiteral("select srec_no, item_no, coalesce(item_sp, '') as item_sp, coalesce(item_sp1, '') as "
                       "item_sp1, sum(coalesce(item_q, 0)) as item_q from stock_item where comp = ? and srec_type = ? "
                       "and stock_type = ? group by srec_no, item_no, coalesce(item_sp, ''), coalesce(item_sp1, '')");
    // The values follow the placeholders as they sit in the final text. The returns subquery
    // (comp, srec_type = kind, stock_type = return kind) is pasted into the from clause, ahead of
    // the outer where (comp, stock_type = kind), and the bounds come after both.
    QVariantList values{main_comp, side.kind, side.returnKind, main_comp, side.kind};
    // Returns join on the cited document number with product, colour and size. Both sides coalesce
    // a null colour or size to '', so a line with no colour meets the returns with no colour. A
    // line with no return gets 0.
    QString sql = QStringLiteral(
                      "select l.comp, l.stock_type, l.stock_no, l.stock_sn, l.stock_date, l.stock_ip, l.stock_store, "
                      "l.item_no, l.item_name, l.item_sp, l.item_sp1, l.item_q, l.item_q2, l.item_p, "
                      "coalesce(r.item_q, 0) as stock_num from stock_item l left join (%1) r on r.srec_no = l.stock_no "
                      "and r.item_no = l.item_no and r.item_sp = coalesce(l.item_sp, '') "
                      "and r.item_sp1 = coalesce(l.item_sp1, '') where l.comp = ? and l.stock_type = ?")
                      .arg(returned);
    // The "l." prefix puts the date, party and warehouse bounds on the consignment lines only; the
    // returns subquery carries no date bound.
    addConsignmentBounds(sql, values, in, QStringLiteral("l."));
    addRange(sql, values, QStringLiteral("l.item_no"), in.filter.codeFrom, in.filter.codeTo);
    sql += QStringLiteral(" order by l.stock_ip, l.stock_date, l.item_no, l.item_sp, l.item_sp1, l.stock_no, "
                          "l.stock_sn");
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());

    // The layout gets the kind as "stocktype". In the print query below, the company fills the
    // first of seven placeholders, and the listed fields of the current row fill the other six in
    // order: stock_type feeds srec_type, stock_no feeds srec_no, then come product, colour, size
    // and party.
    ReportResult result;
    result.variables.insert(QStringLiteral("stocktype"), side.kind);
    // The lines citing the current row's line: returns and sales or purchases alike.
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet2"),
         QStringLiteral("select stock_type, stock_no, stock_date, stock_ip, item_no, item_name, item_sp, item_sp1, "
                        "item_q from stock_item where comp = ? and srec_type = ? and srec_no = ? and item_no = ? "
                        "and coalesce(item_sp, '') = coalesce(?, '') and coalesce(item_sp1, '') = coalesce(?, '') "
                        "and stock_ip = ? order by stock_date, stock_type, stock_no, stock_sn"),
         {main_comp},
         QStringLiteral("stock_type;stock_no;item_no;item_sp;item_sp1;stock_ip")});
    return result;
}

} // namespace

// Everything that depends on the kind comes from the side: the Name, the captions and the two
// quantity titles. Any kind other than "託售" yields the "寄賣" window.
ReportDefinition consignmentLinesDefinition(const QString &kind)
{
    const ConsignmentReportSide side = consignmentReportSide(kind);
    ReportDefinition d(side.out() ? QStringLiteral("stocklist9") : QStringLiteral("stocklist91"),
                       side.out() ? QStringLiteral("寄賣未還") : QStringLiteral("託售未還"),
                       side.out() ? QStringLiteral("寄賣未還統計") : QStringLiteral("託售未還統計"),
                       QStringLiteral("list9"));
    // applyAlways keeps both dates in force even when they are blank, and startSet presets the
    // to-date when the window opens.
    d.filters
        << ReportFilter(FilterRole::DateFrom, QStringLiteral("日期範圍"), QStringLiteral("date1")).applyAlways()
        << ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways()
        << consignmentPartyFilters(side)
        << ReportFilter(FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("item1"))
        << ReportFilter(FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("item2"))
        << consignmentWarehouseFilter()
        << ReportFilter(FilterRole::Check, QStringLiteral("列印歸還明細"), QStringLiteral("detail"));
    d.columns = {
        {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 80},
        {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
        {QStringLiteral("stock_no"), QStringLiteral("單號"), 100},
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("item_q"), side.out() ? QStringLiteral("寄賣數量") : QStringLiteral("託售數量"), 80,
         ColumnType::Quantity},
        {QStringLiteral("item_q2"), side.out() ? QStringLiteral("已銷數量") : QStringLiteral("已進數量"), 80,
         ColumnType::Quantity},
        {QStringLiteral("stock_num"), QStringLiteral("歸還數量"), 80, ColumnType::Quantity},
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 60},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 60},
    };
    // All ten columns export. The letters D:E cover the fourth and fifth columns, item_no and
    // item_name.
    d.exportedColumns = 10;
    d.textColumns = QStringLiteral("D:E");
    // These name the row fields that identify a line's document for "調閱單據".
    d.documentKindField = QStringLiteral("stock_type");
    d.documentNumberField = QStringLiteral("stock_no");
    // Both kinds open in the consignment editor under its one Name and code.
    d.documentEditorName = QStringLiteral("bstock");
    d.documentEditorCode = QStringLiteral("D05");
    d.documentKeepsOpenEditor = true;
    // The side is captured by value, so the run keeps its kind after the definition is gone.
    d.run = [side](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runConsignmentLines(side, db, in, rows);
    };
    return d;
}

} // namespace quelt

ConsignmentLinesReport::ConsignmentLinesReport(const QString &kind, QWidget *owner)
    : ReportWindow(quelt::consignmentLinesDefinition(kind), owner)
{
    // The qualified call runs this class's rule at once, so the open button starts disabled until
    // a run lists lines.
    ConsignmentLinesReport::updateActions();
}

QString ConsignmentLinesReport::currentLayout() const
{
    // Any non-empty text in "detail" selects list9-1; otherwise the definition's own layout is
    // used.
    return filterText(QStringLiteral("detail")).isEmpty() ? ReportWindow::currentLayout() : DetailLayout;
}

void ConsignmentLinesReport::updateActions()
{
    // The base runs first so that this rule has the last word on the open button. rows() is tested
    // before use because it may be null.
    ReportWindow::updateActions();
    if (QPushButton *open = openDocumentButton())
        open->setEnabled(rows() && rows()->isActive() && !rows()->isEmpty());
}
