#pragma once

#include <QString>

class QIODevice;

namespace qoffice::detail {

/// Reads the .xls workbook at `path` through freexl and writes the reply of
/// quelt-xlsread (see xlsreply.h) to `out`: the sheet names and, when
/// `wanted` is given, the cells of the sheet it names (the first when empty).
/// Runs only inside quelt-xlsread (and the fuzzer): freexl may crash on a
/// forged file. False when `out` could not be written.
bool writeXlsReply(const QString &path, const QString *wanted, QIODevice *out);

} // namespace qoffice::detail
