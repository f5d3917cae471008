/*
 * Shared repair reads: reopening a dataset on a new statement with its bound values, the fixed
 * statements for an order's charge and part rows, and a look-up's first column collected as texts.
 */
#include "service/repairreads.h"

#include "common/dbread.h"

namespace quelt::repair {

Result reopenRows(qdb::Dataset &rows, const QString &sql, const QVariantList &values)
{
    // Closing first lets a dataset that is already open on another statement take the new one.
    rows.close();
    rows.setSql(sql);
    rows.setParams(values);
    if (!rows.open())
        return Result::refused(rows.lastError());
    return {};
}

QString chargesOfOrder()
{
    return QStringLiteral("select * from service_item where comp = ? and ser_no = ? order by sn, qrowid");
}

QString partsOfOrder()
{
    return QStringLiteral("select * from stock_item where comp = ? and stock_no = ? and stock_type = '維修'"
                          " order by stock_sn");
}

Expected<QStringList> readTexts(qdb::Connection &db, const QString &sql, const QVariantList &values)
{
    const Expected<std::vector<QVariantList>> rows = readRows(db, sql, values, QString());
    if (!rows)
        return rows.result();
    QStringList texts;
    for (const QVariantList &row : *rows)
        texts << row.value(0).toString();
    return texts;
}

} // namespace quelt::repair
