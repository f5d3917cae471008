#pragma once

// What the marketing rules share: the pick lists of their windows (the
// names of `catlog` rows of one kind, "ctype" party categories, "biz",
// "area", "source", "talk", read by kind alone, as every company's lists
// serve these windows) and the reopening of a list.

#include <QString>
#include <QStringList>

#include "common/result.h"
#include "platform/db/dataset.h"

namespace quelt {

/// The names in stored order, each once; none when the read fails.
QStringList categoryNames(qdb::Connection &db, const QString &catType);

/// Opens `list` anew on `sql` with `values`; refused with the data layer's
/// message.
Result reopenList(qdb::Dataset &list, const QString &sql, const QVariantList &values = {});

} // namespace quelt
