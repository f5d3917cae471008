#pragma once

// The running stock balance (`stock_balance`): the sum of the movement lines'
// `stock_num` per company, product and warehouse, kept by the database's
// triggers on `stock_item` inside every writing transaction. The cost rule
// and the stock checks read it instead of summing a product's history, so
// they cost the same at any history size.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelt::stockbalance {

/// The stock of a product in all warehouses, or in `store` when it is not
/// null; nullopt when the read fails. Summed from the lines in a database
/// made before the balance.
std::optional<double> onHand(qdb::Connection &connection, const QString &comp, const QString &itemNo,
                             const QString &store = QString());

/// Holds the running balance of `products` in `store` till the writing
/// transaction ends, so that no other clerk's movement of them in that
/// warehouse commits before it and what is read next includes every one
/// committed before: on PostgreSQL a missing balance row is made (0, which
/// counts as none) and each is locked, in product order, as the document
/// saves lock theirs; SQLite's writer holds the whole file from the start.
/// Refused outside a transaction.
Result hold(qdb::Connection &connection, const QString &comp, const QString &store, QStringList products);

/// A product and warehouse whose kept balance is not the sum of its lines.
struct Difference {
    QString comp;
    QString itemNo;
    QString store;
    double kept = 0;
    double summed = 0;
};

/// Compares the kept balance with the sum of the lines (in one reading
/// transaction); differences of rounding noise (a millionth) do not count.
/// Refused when a read fails.
Expected<std::vector<Difference>> check(qdb::Connection &connection);

/// Refills the balance from the lines in one transaction, with other
/// writers of the lines held off on the server.
Result rebuild(qdb::Connection &connection);

} // namespace quelt::stockbalance
