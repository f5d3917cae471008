#pragma once

// Rules of the manufacturing orders ("代工", "託工", "製令") that read the database
// and need no window.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QVariantList>

namespace quelt::manufacturing {

/// Whether the stored order `number` of `kind` keeps components
/// (`stock_itembom`) under the line product `itemNo`; refused when they
/// cannot be read.
Expected<bool> storedComponents(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number, const QString &itemNo);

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

} // namespace quelt::manufacturing
