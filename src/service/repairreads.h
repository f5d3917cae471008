#pragma once

// The reads the repair rules share: a dataset opened anew on a statement,
// an order's rows of each kind, and the first column of a look-up as texts.

#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QStringList>

namespace quelt::repair {

/// Opens `rows` anew with `sql` and its bound `values`.
Result reopenRows(qdb::Dataset &rows, const QString &sql, const QVariantList &values);

/// The statements of an order's rows, each bound to (comp, ser_no).
QString chargesOfOrder();
QString partsOfOrder();

/// The first column of a look-up's rows, as texts in the order read.
Expected<QStringList> readTexts(qdb::Connection &db, const QString &sql, const QVariantList &values);

} // namespace quelt::repair
