#pragma once

// Document lines are numbered in `stock_sn` as text: the editors write
// "001", "002", while an imported web-shop order keeps the shop's "1" to
// "12". Ordered as text those come out 1, 10, 11, 2; by length first, then
// text, both kinds come out in number order.

#include <QString>

namespace quelt {

/// The ordering term for line numbers, "length(stock_sn), stock_sn", or
/// with `table` "length(table.stock_sn), table.stock_sn".
QString lineNumberOrder(const QString &table = {});

} // namespace quelt
