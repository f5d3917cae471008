#pragma once

// What the asset windows share: the data module's main connection and
// today's date as the windows stamp it, and the register's list columns,
// whose first sixteen the asset lookup shows too.

#include <QString>

#include <vector>

#include "platform/db/connection.h"
#include "platform/ui/dbgrid.h"

namespace quelt::assets {

qdb::Connection &mainDb();
/// Today, "yyyy/MM/dd".
QString todayText();
/// The register's 28 list columns, from `for_no` to `for_memo`.
const std::vector<qui::GridColumn> &registerColumns();

} // namespace quelt::assets
