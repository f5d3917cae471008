/*
 * Builds an ORDER BY term that sorts line numbers by length, then text, optionally qualified by a
 * table.
 */
#include "common/linenumberorder.h"

namespace quelt {

QString lineNumberOrder(const QString &table)
{
    const QString column = table.isEmpty() ? QStringLiteral("stock_sn") : table + QStringLiteral(".stock_sn");
    // With "stock_d" this gives "length(stock_d.stock_sn), stock_d.stock_sn".
    return QStringLiteral("length(%1), %1").arg(column);
}

} // namespace quelt
