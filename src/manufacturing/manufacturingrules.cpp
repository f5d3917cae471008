#include "manufacturing/manufacturingrules.h"

namespace quelt::manufacturing {

Expected<bool> storedComponents(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number, const QString &itemNo)
{
    const QVariant count = connection.scalar(QStringLiteral("select count(*) from stock_itembom where comp = ? "
                                                            "and stock_type = ? and stock_no = ? and item_no = ?"),
                                             {comp, kind, number, itemNo});
    if (!count.isValid())
        return Result::refused(connection.lastError());
    return count.toInt() > 0;
}

QString outstandingComponentsStatement(const ComponentFilter &filter, QVariantList &values)
{
    values << filter.callerKind << filter.comp << filter.orderKind;
    QString sql = QStringLiteral(
        "select b.stock_type as stock_type, m.stock_date as stock_date, b.stock_no as stock_no, "
        "m.stock_ip as stock_ip, b.item_ano as item_ano, b.item_no as item_no, b.item_name as item_name, "
        "b.item_ps as item_ps, b.item_q as item_q, "
        "coalesce(b.item_q, 0) - coalesce((select sum(s.item_q) from stock_item s where s.comp = b.comp "
        "and s.srec_type = b.stock_type and s.srec_no = b.stock_no and s.item_no = b.item_ano "
        "and s.indus_no = b.item_no and s.stock_type = ?), 0) as item_q2 "
        "from stock_itembom b left join indus_m m on (m.stock_no = b.stock_no and m.comp = b.comp "
        "and m.stock_type = b.stock_type) where b.comp = ? and b.stock_type = ?");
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

} // namespace quelt::manufacturing
