/*
 * Helpers for turning imported order lines into document values: a per-company product lookup that
 * remembers each item number's answer, a currency-rate read, and unit-price and discount
 * arithmetic.
 */
#include "output/importrules.h"

#include "common/numfmt.h"
#include "platform/db/connection.h"

namespace quelt {

ImportProductCache::ImportProductCache(qdb::Connection &conn, const QString &comp)
    : m_conn(conn)
    , m_comp(comp)
{
}

std::optional<ImportedProduct> ImportProductCache::find(const QString &itemNo)
{
    // A cached answer, including a remembered miss, returns without a query.
    const auto known = m_known.constFind(itemNo);
    if (known != m_known.constEnd())
        return *known;
    bool ok = false;
    const auto rows = m_conn.rows(QStringLiteral("select item_name, item_ps, item_p0 from item "
                                                 "where comp = ? and item_no = ?"),
                                  {m_comp, itemNo}, &ok);
    // A failed read is kept in m_error and is not cached, so the next call for that number reads
    // again.
    if (!ok) {
        m_error = m_conn.lastError();
        return std::nullopt;
    }
    std::optional<ImportedProduct> product;
    if (!rows.empty()) {
        const QVariantList &r = rows.front();
        product = ImportedProduct{r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble()};
    }
    // A missing product is cached as nullopt, so each missing number is queried once.
    m_known.insert(itemNo, product);
    return product;
}

QVariant importCurrencyRate(qdb::Connection &conn, const QString &comp, const QString &currency)
{
    const auto rows = conn.rows(QStringLiteral("select cuery_num from cuery where comp = ? and cuery_no = ?"),
                                {comp, currency});
    if (rows.empty())
        return {};
    return rows.front().value(0);
}

double importedUnitPrice(double subtotal, double quantity, const QString &pattern)
{
    // A zero quantity returns 0 before dividing; otherwise, for example, 100 over 3 passes 33.333…
    // to roundFmt.
    if (quantity == 0)
        return 0;
    return roundFmt(pattern, subtotal / quantity);
}

qint64 importedDiscount(double unitPrice, double listPrice)
{
    // A list price of 0 returns 0; otherwise, for example, 90 against 120 gives 75 before
    // rounding.
    if (listPrice == 0)
        return 0;
    return qint64(roundFmt(QStringLiteral("%.0f"), unitPrice / listPrice * 100));
}

} // namespace quelt
