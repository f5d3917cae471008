#pragma once

// What the repair tests share: a text from a UTF-8 literal, and typing into
// a field as a bound control does.

#include <QString>

#include "platform/db/dataset.h"

namespace repairtest {

inline QString text(const char *s)
{
    return QString::fromUtf8(s);
}

/// The row into edit, then the text through the field's rules.
inline bool typeField(qdb::Dataset &ds, const char *name, const QString &value)
{
    if (!ds.isEditing())
        ds.edit();
    return ds.fieldByName(QLatin1String(name)).setText(value);
}

} // namespace repairtest
