#pragma once

// What every window that edits a company's currencies (`cuery`) writes the
// same way: a new currency starts at rate 1 with no decimals, and its
// rounding pattern `cuery_for` follows the decimals.

#include <QString>

#include "common/result.h"

namespace qdb {
class Dataset;
}

namespace quelt {

/// The rounding pattern of a currency with `decimals`: "%.0f" .. "%.4f".
QString currencyPattern(int decimals);
/// A new currency row of `comp`: rate 1, decimals 0, pattern "%.0f".
void startCurrencyRow(qdb::Dataset &currencies, const QString &comp);
/// `cuery_for` of the current row from its `cuery_dec`.
void applyCurrencyDecimals(qdb::Dataset &currencies);
/// A typed rate: a number above 0, else "匯率必須大於0!".
Result checkCurrencyRate(const QString &typed, double *rate);

} // namespace quelt
