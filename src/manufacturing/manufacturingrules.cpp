/*
 * Holds the manufacturing checks that work without a window. They read an order's department, tell
 * whether a line has stored components, and build the outstanding-components query with its
 * values. Before a slip that takes from orders is saved, `checkTakenFromOrders` checks each part
 * the slip takes. On PostgreSQL it first locks the cited order headers in sorted order. For each
 * part with a positive quantity on the slip, `outstandingNow` gives the ordered quantity less what
 * other slips took. The save is refused when other slips cut that figure below what the slip was
 * built with and the slip wants more than is left.
 */
#include "manufacturing/manufacturingrules.h"

#include "common/dbread.h"

#include <set>

namespace quelt::manufacturing {

QString orderDepartment(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number)
{
    // When no header matches, the invalid value's `toString` gives an empty department.
    return connection
        .scalar(QStringLiteral("select stock_part from indus_m where comp = ? and stock_type = ? and stock_no = ?"),
                {comp, kind, number})
        .toString();
}

Expected<bool> storedComponents(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number, const QString &itemNo)
{
    const QVariant count = connection.scalar(QStringLiteral("select count(*) from stock_itembom where comp = ? "
                                                            "and stock_type = ? and stock_no = ? and item_no = ?"),
                                             {comp, kind, number, itemNo});
    // `count(*)` always yields a row, so an invalid value means the query failed; the connection's
    // last error becomes the refusal.
    if (!count.isValid())
        return Result::refused(connection.lastError());
    return count.toInt() > 0;
}

QString outstandingComponentsStatement(const ComponentFilter &filter, QVariantList &values)
{
    // The values must follow the placeholders: the subquery's kind, then the company and order
    // kind, then each filter below in the order its clause is added.
    values << filter.callerKind << filter.comp << filter.orderKind;
    // `item_q2` is the component quantity less the `callerKind` lines citing the same order,
    // component and parent: 10 with lines of 3 and 4 gives 3. With a date or party filter set, a
    // component whose header is missing drops out, since the null comparison fails.
    QString sql = QStringLiteral(
        "select b.stock_type as stock_type, m.stock_date as stock_date, b.stock_no as stock_no, "
        "m.stock_ip as stock_ip, b.item_ano as item_ano, b.item_no as item_no, b.item_name as item_name, "
        "b.item_ps as item_ps, b.item_q as item_q, "
        "coalesce(b.item_q, 0) - coalesce((select sum(s.item_q) from stock_item s where s.comp = b.comp "
        "and s.srec_type = b.stock_type and s.srec_no = b.stock_no and s.item_no = b.item_ano "
        "and s.indus_no = b.item_no and s.stock_type = ?), 0) as item_q2 "
        "from stock_itembom b left join indus_m m on (m.stock_no = b.stock_no and m.comp = b.comp "
        "and m.stock_type = b.stock_type) where b.comp = ? and b.stock_type = ?");
    // An empty bound adds no clause and no value.
    if (!filter.dateFrom.isEmpty()) {
        sql += QStringLiteral(" and m.stock_date >= ?");
        values << filter.dateFrom;
    }
    if (!filter.dateTo.isEmpty()) {
        sql += QStringLiteral(" and m.stock_date <= ?");
        values << filter.dateTo;
    }
    if (!filter.party.isEmpty()) {
        sql += QStringLiteral(" and m.stock_ip = ?");
        values << filter.party;
    }
    return sql + QStringLiteral(" order by b.stock_no, b.item_no, b.item_ano");
}

namespace {

// What is outstanding of `part` now, less what slips other than `number` of
// `slipKind` took.
Expected<double> outstandingNow(qdb::Connection &connection, const QString &comp, const QString &slipKind,
                                const QString &number, const TakenFromOrder &part)
{
    // A whole line matches colour and size with null taken as empty; a component matches its
    // number in `item_ano` and its parent in `item_no`.
    const QString ordered =
        part.wholeLine ? QStringLiteral("select sum(item_q) from indus_item where comp = ? and stock_type = ? "
                                        "and stock_no = ? and item_no = ? and coalesce(item_sp, '') = coalesce(?, '') "
                                        "and coalesce(item_sp1, '') = coalesce(?, '')")
                       : QStringLiteral("select sum(item_q) from stock_itembom where comp = ? and stock_type = ? "
                                        "and stock_no = ? and item_ano = ? and item_no = ?");
    // A receipt's order line counts every slip citing it, a component the
    // slips of the same kind under the same parent.
    const QString took =
        part.wholeLine
            ? QStringLiteral("select sum(item_q) from stock_item where comp = ? and srec_type = ? "
                             "and srec_no = ? and item_no = ? and coalesce(item_sp, '') = coalesce(?, '') "
                             "and coalesce(item_sp1, '') = coalesce(?, '') and not (stock_type = ? and stock_no = ?)")
            : QStringLiteral("select sum(item_q) from stock_item where comp = ? and srec_type = ? "
                             "and srec_no = ? and item_no = ? and indus_no = ? "
                             "and stock_type = ? and stock_no <> ?");
    // Each query takes the key once, and `took` then needs the slip kind and number. For a
    // component that is five values, then five, then two, matching the twelve placeholders.
    const QVariantList key = part.wholeLine
                                 ? QVariantList{comp, part.orderKind, part.orderNo, part.item, part.colour, part.size}
                                 : QVariantList{comp, part.orderKind, part.orderNo, part.item, part.parent};
    // A select without a table always returns one row, and coalesce turns missing sums into 0: 10
    // ordered and 6 taken gives 4.
    const auto left =
        readRows(connection, QStringLiteral("select coalesce((%1), 0) - coalesce((%2), 0)").arg(ordered, took),
                 key + key + QVariantList{slipKind, number}, QStringLiteral("製令資料讀取失敗"));
    if (!left)
        return left.result();
    return storedNumber(left->front().value(0));
}

} // namespace

Result checkTakenFromOrders(qdb::Connection &connection, const QString &comp, const QString &slipKind,
                            const QString &number, const std::vector<TakenFromOrder> &taken,
                            const std::function<double(const TakenFromOrder &)> &onSlip)
{
    // The orders' headers one after the other in one order for every save:
    // a second slip taking from the same orders waits here and then counts
    // the first.
    std::set<std::pair<QString, QString>> orders;
    // A pair taken by several parts is locked once.
    for (const TakenFromOrder &part : taken)
        orders.insert({part.orderKind, part.orderNo});
    // On other engines no rows are locked before the checks.
    if (connection.engine() == qdb::Engine::PostgreSQL) {
        for (const auto &[kind, order] : orders) {
            const auto held = readRows(connection,
                                       QStringLiteral("select stock_no from indus_m where comp = ? and stock_type = ? "
                                                      "and stock_no = ? for update"),
                                       {comp, kind, order}, QStringLiteral("製令資料讀取失敗"));
            // A failed lock ends the check before any part is looked at.
            if (!held)
                return held.result();
        }
    }
    for (const TakenFromOrder &part : taken) {
        // Parts the slip takes nothing or less than nothing of are skipped without a read.
        const double wanted = onSlip(part);
        if (wanted <= 0)
            continue;
        const Expected<double> left = outstandingNow(connection, comp, slipKind, number, part);
        if (!left)
            return left.result();
        // Both conditions must hold. Built with 8 outstanding, now 5 left: wanting 6 is refused,
        // wanting 5 passes. If 8 are still left, wanting 9 passes, because no other slip cut it.
        if (*left < part.outstanding && wanted > *left) {
            const QString what = part.wholeLine ? QStringLiteral("產品 %1").arg(part.item)
                                                : QStringLiteral("成品 %1 的元件 %2").arg(part.parent, part.item);
            return Result::refused(QStringLiteral("%1 %2 %3 已由其他單據轉入，未結數量只剩 %4，請重新轉入!")
                                       .arg(part.orderKind, part.orderNo, what)
                                       .arg(*left));
        }
    }
    // Reached only when no part was refused.
    return {};
}

} // namespace quelt::manufacturing
