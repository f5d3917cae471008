/*
 * Returns the current global amount, quantity and price masks to layouts, read at each call, so a
 * changed setting shows on the next print.
 */
#include "common/printoutput.h"

#include "common/globals.h"

namespace quelt {

QVariant numberMaskValue(const QString &name)
{
    if (name == QLatin1String("sfor1"))
        return main_amt_mask;
    if (name == QLatin1String("qfor1"))
        return main_qty_mask;
    if (name == QLatin1String("pfor1"))
        return main_price_mask;
    return {};
}

} // namespace quelt
