#pragma once

// The undelivered quantities of a customer or purchase order as a report
// of the frame: its columns and a run that the order editor's tab
// "未交貨查詢" shows, and a test runs without the editor.

#include "reports/reportdefinition.h"

namespace quelt {

/// Filters "kind" (the order kind word) and "number". One row per product,
/// colour and size of the order (the name is the first line's and no part
/// of the key): `item_q` the ordered quantity and `comp` the undelivered
/// one as text, less what sales (customer orders) or purchase receipts
/// (purchase orders) citing the order delivered. An absent colour or size
/// and an empty one are the same. The rows are in memory only.
ReportDefinition undeliveredDefinition();

} // namespace quelt
