#pragma once

// The number masks every layout may read.

#include <QString>
#include <QVariant>

namespace quelt {

/// The layouts' number masks by variable name (lower case): "sfor1" the
/// amount mask, "qfor1" the quantity mask, "pfor1" the price mask; an
/// invalid value for any other name.
QVariant numberMaskValue(const QString &name);

} // namespace quelt
