#pragma once

// The login state a benchmark runs under: its company and warehouse, the
// user "測", the number prefix "R" and two decimals for quantities, prices
// and amounts.

#include <QString>

#include "common/globals.h"

namespace qbench {

inline void logIn(const QString &comp, const QString &store)
{
    main_comp = comp;
    main_user_name = QStringLiteral("測");
    main_user_store = store;
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = main_price_fmt = main_amt_fmt = QStringLiteral("%.2f");
}

} // namespace qbench
