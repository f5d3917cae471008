#pragma once

// Row numbers of the detail lists, given in list order at every save.

#include <QString>

namespace qdb {
class Dataset;
}

namespace quelt {

/// "01", "02", ... "09", "10", ... into the text field `field` of every row.
void numberRowsAsText(qdb::Dataset &dataset, const QString &field);
/// 1, 2, 3, ... into the number field `field` of every row.
void numberRowsAsInteger(qdb::Dataset &dataset, const QString &field);

} // namespace quelt
