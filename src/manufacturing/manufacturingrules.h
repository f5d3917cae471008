#pragma once

// Rules of the manufacturing orders ("代工", "託工") that read the database
// and need no window.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

namespace quelt::manufacturing {

/// Whether the stored order `number` of `kind` keeps components
/// (`stock_itembom`) under the line product `itemNo`; refused when they
/// cannot be read.
Expected<bool> storedComponents(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number, const QString &itemNo);

} // namespace quelt::manufacturing
