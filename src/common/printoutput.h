#pragma once

// What the printing and exporting dialogs share: the folder their files go
// to and the number masks every layout may read.

#include <QString>
#include <QVariant>

namespace quelt {

/// `fileName` in the program folder's "temp", the folder made when missing.
QString outputFilePath(const QString &fileName);

/// The layouts' number masks by variable name (lower case): "sfor1" the
/// amount mask, "qfor1" the quantity mask, "pfor1" the price mask; an
/// invalid value for any other name.
QVariant numberMaskValue(const QString &name);

} // namespace quelt
