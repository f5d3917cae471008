/*
 * Writes and reads rows of the company's currency table `cuery`. A new row gets rate 1, no
 * decimals and the matching pattern, and any edit of `cuery_dec` derives `cuery_for` again through
 * currencyPattern(). A typed rate is checked before it is stored. Lookups of the stored pattern,
 * display format and rate each go by company and currency code.
 */
#include "common/currencyrows.h"

#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace quelt {

QString currencyPattern(int decimals)
{
    // The pattern comes from the shared decimals rule, so a currency rounds by the same rule as
    // the other amounts that use decimalsRule().
    return decimalsRule(decimals, false).pattern;
}

void startCurrencyRow(qdb::Dataset &currencies, const QString &comp)
{
    currencies.fieldByName(QStringLiteral("comp")).setAsString(comp);
    currencies.fieldByName(QStringLiteral("cuery_num")).setAsDouble(1);
    currencies.fieldByName(QStringLiteral("cuery_dec")).setAsInteger(0);
    // The pattern is taken from currencyPattern(0) rather than written out, so a new row holds
    // exactly what applyCurrencyDecimals() would derive for its 0 decimals.
    currencies.fieldByName(QStringLiteral("cuery_for")).setAsString(currencyPattern(0));
}

void applyCurrencyDecimals(qdb::Dataset &currencies)
{
    const int decimals = int(currencies.fieldByName(QStringLiteral("cuery_dec")).asInteger());
    currencies.fieldByName(QStringLiteral("cuery_for")).setAsString(currencyPattern(decimals));
}

Result checkCurrencyRate(const QString &typed, double *rate)
{
    bool ok = false;
    const double value = typedNumber(typed, &ok, true);
    // `!(value > 0)` refuses zero, negatives and NaN alike, since any comparison with NaN is
    // false; on refusal `*rate` is left untouched.
    if (!ok || !(value > 0))
        return Result::refused(QStringLiteral("匯率必須大於0!"));
    *rate = value;
    return {};
}

QString storedCurrencyPattern(qdb::Connection &db, const QString &comp, const QString &currency)
{
    // A blank code returns at once, with no query.
    if (currency.isEmpty())
        return {};
    return db.scalar(QStringLiteral("select cuery_for from cuery where comp = ? and cuery_no = ?"), {comp, currency})
        .toString();
}

QString currencyDisplayFormat(qdb::Connection &db, const QString &comp, const QString &currency)
{
    if (currency.isEmpty())
        return {};
    return db.scalar(QStringLiteral("select cuery_for2 from cuery where comp = ? and cuery_no = ?"), {comp, currency})
        .toString();
}

CurrencyTerms currencyTerms(qdb::Connection &db, const QString &comp, const QString &currency)
{
    const auto rows = db.rows(QStringLiteral("select cuery_num, cuery_for from cuery where comp = ? and cuery_no = ?"),
                              {comp, currency});
    // An unknown currency gives default terms, with both QVariants invalid.
    if (rows.empty())
        return {};
    return {rows.front().value(0), rows.front().value(1)};
}

} // namespace quelt
