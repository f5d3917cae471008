#pragma once

#include <QLoggingCategory>

namespace qdb {

/// The data layer's messages. Critical ones are programming errors (an
/// unknown field name or number); the test programs fail on them.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

} // namespace qdb
