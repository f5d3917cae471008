/*
 * Supplies the pieces the consignment windows build on: a side record that maps a kind word to its
 * return kind and party type, the shared party and warehouse filters, and the SQL bounds those
 * filters place. addConsignmentBounds is reused by the lines listing, the movement rows and the
 * totals query, while consignmentScope hands the same bounds to the posting recount.
 * consignmentTotalsSql assembles the totals from two grouped subqueries and appends their values
 * in text order.
 */
#include "reports/consignmentreportside.h"

#include "common/globals.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"

namespace quelt {

ConsignmentReportSide consignmentReportSide(const QString &kind)
{
    // Only "託售" is matched. Every other word, blank included, falls to the "寄賣" side with its kind
    // normalized.
    if (kind == QStringLiteral("託售"))
        return {kind, QStringLiteral("託售歸還"), QStringLiteral("S")};
    return {QStringLiteral("寄賣"), QStringLiteral("歸還"), QStringLiteral("C")};
}

QList<ReportFilter> consignmentPartyFilters(const ConsignmentReportSide &side)
{
    QList<ReportFilter> parties = partyRangeFilters(side.partyType);
    // Only the from-filter's label changes, which relies on the range list putting that filter
    // first.
    parties.first().label = QStringLiteral("對象範圍");
    return parties;
}

ReportFilter consignmentWarehouseFilter()
{
    return ReportFilter(FilterRole::Listed, QStringLiteral("倉庫"), QStringLiteral("store"))
        .listing(QStringLiteral("select store_no from store order by comp, store_no"))
        .withNote(QStringLiteral("倉庫若不指定則代表查詢所有的倉庫庫存"));
}

QList<ReportFilter> consignmentPeriodFilters(const ConsignmentReportSide &side)
{
    const QString mask = QStringLiteral("!9999/99/99;1;_");
    return QList<ReportFilter>{ReportFilter(FilterRole::DateFrom, QStringLiteral("日期範圍"), QStringLiteral("date1"))
                                   .withMask(mask)
                                   .fillsToo(QStringLiteral("date2")),
                               ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2"))
                                   .startSet()
                                   .withMask(mask)}
           + consignmentPartyFilters(side) + QList<ReportFilter>{consignmentWarehouseFilter()};
}

void addConsignmentBounds(QString &sql, QVariantList &values, const ReportInput &in, const QString &prefix)
{
    // Values are appended in the same order as their clauses. The prefix lands on every column:
    // "l." gives "l.stock_date", "l.stock_ip" and "l.stock_store".
    addRange(sql, values, prefix + QStringLiteral("stock_date"), in.filter.dateFrom, in.filter.dateTo);
    addRange(sql, values, prefix + QStringLiteral("stock_ip"), in.text(QStringLiteral("cus1")),
             in.text(QStringLiteral("cus2")));
    // A blank warehouse adds no clause, so every warehouse counts.
    if (const QString store = in.text(QStringLiteral("store")); !store.isEmpty()) {
        sql += QStringLiteral(" and %1stock_store = ?").arg(prefix);
        values << store;
    }
}

posting::ConsignmentScope consignmentScope(const ReportInput &in)
{
    // Carries the same dates, party range and warehouse that addConsignmentBounds applies to the
    // listings.
    return {in.filter.dateFrom, in.filter.dateTo, in.text(QStringLiteral("cus1")), in.text(QStringLiteral("cus2")),
            in.text(QStringLiteral("store"))};
}

QString consignmentTotalsSql(const ConsignmentReportSide &side, const ReportInput &in, QVariantList &values)
{
    QString consigned =
        QStringLiteral("select stock_ip, item_no, max(item_name) as item_name, coalesce(item_sp, '') as item_sp, "
                       "coalesce(item_sp1, '') as item_sp1, sum(coalesce(item_q, 0)) as item_q, "
                       "sum(coalesce(item_q2, 0)) as item_q2 from stock_item where comp = ? and stock_type = ?");
    // Values fill in text order. The consigned subquery's placeholders come first because it is
    // pasted as %1, then the returns' as %2.
    values << main_comp << side.kind;
    addConsignmentBounds(consigned, values, in);
    // Grouping coalesces colour and size to '', so null and blank fall into one group and match
    // the returns grouped the same way.
    consigned += QStringLiteral(" group by stock_ip, item_no, coalesce(item_sp, ''), coalesce(item_sp1, '')");

    // Returns take the period and the party range but no warehouse.
    QString returned = QStringLiteral(
        "select stock_ip, item_no, coalesce(item_sp, '') as item_sp, coalesce(item_sp1, '') as item_sp1, "
        "sum(coalesce(item_q, 0)) as item_q from stock_item where comp = ? and stock_type = ?");
    // The return kind replaces the consignment kind here. Leaving out addConsignmentBounds is what
    // drops the warehouse bound.
    values << main_comp << side.returnKind;
    addRange(returned, values, QStringLiteral("stock_date"), in.filter.dateFrom, in.filter.dateTo);
    addRange(returned, values, QStringLiteral("stock_ip"), in.text(QStringLiteral("cus1")),
             in.text(QStringLiteral("cus2")));
    returned += QStringLiteral(" group by stock_ip, item_no, coalesce(item_sp, ''), coalesce(item_sp1, '')");

    // The left join keeps every consigned total, with 0 returned where no return matches. Returns
    // with no consigned total in the bounds drop out. Example: 10 consigned, 4 sold and 3 returned
    // in the period for one party, product, colour and size give item_q 10, item_q2 4 and
    // stock_num 3.
    return QStringLiteral("select c.stock_ip, c.item_no, c.item_name, c.item_sp, c.item_sp1, c.item_q, c.item_q2, "
                          "coalesce(r.item_q, 0) as stock_num from (%1) c left join (%2) r on r.stock_ip = c.stock_ip "
                          "and r.item_no = c.item_no and r.item_sp = c.item_sp and r.item_sp1 = c.item_sp1 "
                          "order by c.stock_ip, c.item_no, c.item_sp1, c.item_sp")
        .arg(consigned, returned);
}

} // namespace quelt
