#pragma once

// Rules of the manufacturing orders ("代工", "託工", "製令") that read the database
// and need no window.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace quelt::manufacturing {

/// Whether the stored order `number` of `kind` keeps components
/// (`stock_itembom`) under the line product `itemNo`; refused when they
/// cannot be read.
Expected<bool> storedComponents(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number, const QString &itemNo);

/// The production department (`stock_part`) of the stored order `number`
/// of `kind`; empty when it has none or cannot be read.
QString orderDepartment(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number);

/// What the outstanding-component list ("tranrec3") is read for.
struct ComponentFilter {
    QString comp;
    QString callerKind;              ///< the slip kind whose stored lines have taken components
    QString orderKind;               ///< "代工", "託工" or "製令"
    QString dateFrom, dateTo, party; ///< empty: no bound
};
/// The statement listing the orders' component rows, each with `item_q2` =
/// its quantity less the stored lines of the calling kind that cite its
/// order, component and parent, by order, parent and component; its values
/// are appended to `values`.
QString outstandingComponentsStatement(const ComponentFilter &filter, QVariantList &values);

/// A part of an order taken over into a slip, with its outstanding quantity
/// as the picker showed it then: a component (`parent` the order line's
/// product) or, for a production receipt, an order line (`wholeLine`, with
/// its colour and size).
struct TakenFromOrder {
    QString orderKind, orderNo;
    QString parent;
    QString item;
    QString colour, size;
    bool wholeLine = false;
    double outstanding = 0;
};

/// Tested in the save's transaction of slip `number` of `slipKind`, with the
/// orders held: refused, naming the order, the part and what is left, when
/// another slip took part of what was outstanding since it was taken over
/// and the slip's lines citing it (`onSlip`) are more than what is left.
/// Quantities typed above what was outstanding without such a slip in
/// between stay allowed.
Result checkTakenFromOrders(qdb::Connection &connection, const QString &comp, const QString &slipKind,
                            const QString &number, const std::vector<TakenFromOrder> &taken,
                            const std::function<double(const TakenFromOrder &)> &onSlip);

} // namespace quelt::manufacturing
