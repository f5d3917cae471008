#pragma once

// What every window that edits a company's currencies (`cuery`) writes the
// same way: a new currency starts at rate 1 with no decimals, and its
// rounding pattern `cuery_for` follows the decimals; and what the windows
// that store amounts read of a currency.

#include <QString>
#include <QVariant>

#include "common/result.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt {

/// The rounding pattern of a currency with `decimals`: "%.0f" .. "%.4f".
QString currencyPattern(int decimals);
/// A new currency row of `comp`: rate 1, decimals 0, pattern "%.0f".
void startCurrencyRow(qdb::Dataset &currencies, const QString &comp);
/// `cuery_for` of the current row from its `cuery_dec`.
void applyCurrencyDecimals(qdb::Dataset &currencies);
/// A typed rate: a number above 0, else "匯率必須大於0!".
Result checkCurrencyRate(const QString &typed, double *rate);

/// `cuery_for`, the rounding pattern of currency `currency` of `comp`;
/// empty without a currency.
QString storedCurrencyPattern(qdb::Connection &db, const QString &comp, const QString &currency);
/// `cuery_for2`, the display format of currency `currency` of `comp`; empty
/// without a currency.
QString currencyDisplayFormat(qdb::Connection &db, const QString &comp, const QString &currency);
/// What a movement stores of its currency: the rate `cuery_num` and the
/// pattern `cuery_for`; both null for an unknown currency.
struct CurrencyTerms {
    QVariant rate;
    QVariant pattern;
};
CurrencyTerms currencyTerms(qdb::Connection &db, const QString &comp, const QString &currency);

} // namespace quelt
