/*
 * Writes the shared login globals that the code under test reads. The base login sets the user,
 * company, warehouse, number prefix, formats, tax rate and rights; the trading login runs it first
 * and then adds cost and price settings.
 */
#include "support/login.h"

#include "common/globals.h"

namespace qtest {

void logInGlobals(const QString &comp, const QString &store)
{
    main_comp = comp;
    main_user_no = QStringLiteral("tester");
    main_user_name = QStringLiteral("測試員");
    main_user_store = store;
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = QStringLiteral("%.0f");
    main_price_fmt = QStringLiteral("%.2f");
    main_amt_fmt = QStringLiteral("%.0f");
    main_tax_rate = QStringLiteral("0.05");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = main_u_lock = main_u_cost = true;
}

void logInToTradeGlobals(const QString &comp, const QString &store)
{
    // Runs first, so the trading settings are added to a complete base login.
    logInGlobals(comp, store);
    main_cost_method = QStringLiteral("1");
    main_price_order = QStringLiteral("2");
    main_below_cost = QStringLiteral("Y");
    main_below_stock = QStringLiteral("Y");
}

} // namespace qtest
