/*
 * Builds the return-statistics windows per kind, together with their "過帳" action. A run first
 * rewrites this login's movement rows in report1 under the kind's key, inside a transaction. It
 * then opens the per-party totals from consignmentTotalsSql and hands the layout a query that
 * picks each total's movement rows. "過帳" is separate from a run: it recounts sold quantities
 * through the posting module over the same filter bounds, gated by the save right.
 */
#include "reports/consignmentreturnstatisticsreport.h"

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/posting.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/consignmentreportside.h"
#include "reports/reportrunner.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar consignedOut("stocklist9_2", [](QWidget *owner) -> QWidget * {
    return new ConsignmentReturnStatisticsReport(QStringLiteral("寄賣"), owner);
});
const quelt::WindowRegistrar consignedIn("stocklist91_2", [](QWidget *owner) -> QWidget * {
    return new ConsignmentReturnStatisticsReport(QStringLiteral("託售"), owner);
});

} // namespace

namespace quelt {
namespace {

ReportResult runReturnStatistics(const ConsignmentReportSide &side, qdb::Connection &db, const ReportInput &in,
                                 qdb::Dataset &rows)
{
    // The movement lines: the consignment lines, their returns and every
    // line citing the kind.
    ScratchRows movements(db, QStringLiteral("report1"), side.kind + QStringLiteral("異動"));
    QString fromWhere = QStringLiteral("from stock_item where comp = ?");
    QVariantList values{main_comp};
    addConsignmentBounds(fromWhere, values, in);
    // The bounds come first and the three kind tests are parenthesized. The company, dates, party
    // and warehouse therefore hold for the lines citing the kind, for the kind's own lines and for
    // its returns alike.
    fromWhere += QStringLiteral(" and (srec_type = ? or stock_type = ? or stock_type = ?)");
    values << side.kind << side.kind << side.returnKind;
    {
        // Clearing and appending share one transaction. Any failure returns before the commit and
        // reports the connection's last error.
        qdb::Transaction transaction(db);
        // P01 to P08 and F01 take the selected expressions in order: kind, product, colour and
        // size ('' when null), party, number, the quantity as plain text, date, and the quantity
        // as a number.
        if (!movements.clear()
            || !movements.appendSelected({"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "F01"},
                                         QStringLiteral("stock_type, item_no, coalesce(item_sp, ''), "
                                                        "coalesce(item_sp1, ''), stock_ip, stock_no, ")
                                             + plainNumberSql(QStringLiteral("item_q"))
                                             + QStringLiteral(", stock_date, item_q"),
                                         fromWhere, values)
            || !transaction.commit())
            return ReportResult::failed(db.lastError());
    }

    // The totals keep their own value list, built in the order of their subqueries.
    QVariantList totalValues;
    const QString totals = consignmentTotalsSql(side, in, totalValues);
    if (const Result opened = reopen(rows, totals, totalValues); !opened)
        return ReportResult::failed(opened.message());

    // In the print query, the owner condition's values come first. The current total's item_no,
    // item_sp, item_sp1 and stock_ip then fill P02 to P05, and rows come by date, number, then
    // qrowid.
    ReportResult result;
    result.variables.insert(QStringLiteral("stocktype"), side.kind);
    // Each total's movement rows: this login's of the kind, by party,
    // product, colour and size.
    result.printSources.push_back(
        {QStringLiteral("frDBDataSet2"),
         QStringLiteral("select * from report1 where ") + movements.ownerCondition()
             + QStringLiteral(" and P02 = ? and P03 = coalesce(?, '') and P04 = coalesce(?, '') and P05 = ? "
                              "order by P08, P06, qrowid"),
         movements.ownerValues(), QStringLiteral("item_no;item_sp;item_sp1;stock_ip")});
    return result;
}

} // namespace

ReportDefinition consignmentReturnStatisticsDefinition(const QString &kind)
{
    // Only "託售" gets the supplier wording; the filters are the shared period panel plus the detail
    // tick.
    const ConsignmentReportSide side = consignmentReportSide(kind);
    ReportDefinition d(side.out() ? QStringLiteral("stocklist9_2") : QStringLiteral("stocklist91_2"),
                       side.out() ? QStringLiteral("寄賣歸還統計") : QStringLiteral("託售歸還統計"),
                       side.out() ? QStringLiteral("客戶寄賣歸還統計") : QStringLiteral("廠商託售歸還統計"),
                       QStringLiteral("list9-2"));
    d.filters = consignmentPeriodFilters(side);
    d.filters << ReportFilter(FilterRole::Check, QStringLiteral("是否列印明細"), QStringLiteral("prtdetail"));
    d.columns = {
        {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 80},
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("item_q"), side.out() ? QStringLiteral("寄賣數量") : QStringLiteral("託售數量"), 80,
         ColumnType::Quantity},
        {QStringLiteral("item_q2"), side.out() ? QStringLiteral("銷貨數量") : QStringLiteral("已進數量"), 80,
         ColumnType::Quantity},
        {QStringLiteral("stock_num"), QStringLiteral("歸還數量"), 80, ColumnType::Quantity},
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 60},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 60},
    };
    // All eight columns export. The letters B:C cover item_no and item_name.
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("B:C");
    d.run = [side](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runReturnStatistics(side, db, in, rows);
    };
    return d;
}

Result postSoldQuantities(qdb::Connection &db, const QString &kind, const ReportInput &in)
{
    // The kind word is normalized first, so an unknown word looks up "寄賣". A missing document kind
    // refuses with an empty message.
    const DocKind *consignment = findDocKind(consignmentReportSide(kind).kind);
    if (!consignment)
        return Result::refused(QString());
    // The recount runs inside one transaction. A refused recount returns before the commit, and a
    // failed commit reports the connection's last error.
    qdb::Transaction transaction(db);
    if (Result applied = posting::applySoldQuantities(db, main_comp, *consignment, consignmentScope(in)); !applied)
        return applied;
    return transaction.commit() ? Result() : Result::refused(db.lastError());
}

} // namespace quelt

ConsignmentReturnStatisticsReport::ConsignmentReturnStatisticsReport(const QString &kind, QWidget *owner)
    : ReportWindow(quelt::consignmentReturnStatisticsDefinition(kind), owner), m_kind(kind)
{
    m_postButton = new QPushButton(QStringLiteral("過帳"), client());
    m_postButton->setObjectName(QStringLiteral("postButton"));
    // The button goes second in the action row and follows the save right from the start.
    actionRow()->insertWidget(1, m_postButton);
    connect(m_postButton, &QPushButton::clicked, this, [this] { post(); });
    m_postButton->setEnabled(rights().save);
}

void ConsignmentReturnStatisticsReport::updateActions()
{
    ReportWindow::updateActions();
    // m_postButton is null until the constructor body creates it, so an earlier call skips it.
    if (m_postButton)
        m_postButton->setEnabled(rights().save);
}

void ConsignmentReturnStatisticsReport::post()
{
    // Checked again here because post() is public and can be called without the button.
    if (!rights().save)
        return;
    quelt::Result posted;
    {
        // The wait cursor lives only for the recount, so it is gone before either message shows.
        qui::WaitCursor wait;
        posted = quelt::postSoldQuantities(mainDb(), m_kind, input());
    }
    if (!posted) {
        qui::showDataError(posted.message());
        return;
    }
    qui::showMessage(QStringLiteral("完成"));
}
