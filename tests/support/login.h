#pragma once

// The login state of the tests: the user "tester" ("測試員") of a company at
// a warehouse, prefix "R", quantities and amounts "%.0f", prices "%.2f",
// tax 5 %, every right. The trading login adds cost method "1", price order
// "2" and sales below cost and stock allowed.

#include <QString>

namespace qtest {

void logInGlobals(const QString &comp, const QString &store);
void logInToTradeGlobals(const QString &comp, const QString &store);

} // namespace qtest
