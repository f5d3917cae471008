#pragma once

// The pick lists of the marketing windows: the names of `catlog` rows of
// one kind ("ctype" party categories, "biz", "area", "source", "talk"),
// read by kind alone, as every company's lists serve these windows.

#include <QString>
#include <QStringList>

#include "platform/db/connection.h"

namespace quelt {

/// The names in stored order, each once; none when the read fails.
QStringList categoryNames(qdb::Connection &db, const QString &catType);

} // namespace quelt
