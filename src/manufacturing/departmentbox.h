#pragma once

// The production department box of the production order and the material
// slips: "生產部門" as `stock_part`, chosen from the company's departments.

#include <QWidget>

namespace qdb {
class Dataset;
}
namespace qui {
class DBLookupComboBox;
}

namespace quelt::manufacturing {

/// Opens `list` on the company's departments (`catlog` "part", by name) and
/// returns a box in `area` that writes the chosen name to `header`'s
/// `stock_part`.
qui::DBLookupComboBox *makeDepartmentBox(QWidget *area, qdb::Dataset &list, qdb::Dataset &header);

} // namespace quelt::manufacturing
