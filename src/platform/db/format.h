#pragma once

#include <QString>

namespace qdb {

/// Formats a number with a display pattern of the kind fields and grids use:
/// "0", "0.00", "#,##0", "#,##0.0000", with optional ";"-separated sections
/// for negative and zero values; literal text in quotes passes through.
/// Rounds half away from zero at the pattern's decimals. An empty pattern
/// gives the shortest text that reads back to the same number.
QString formatFloat(const QString &pattern, double value);

} // namespace qdb
