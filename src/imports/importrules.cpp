/*
 * Holds the steps the imports share: a per-import product cache, reads of many keys in chunks,
 * setting row fields by name, the company check on writes, a currency's rate, and the unit price
 * and discount of an imported line. The cache is filled in bulk by preload() through readByKeys(),
 * or one number at a time by find(). Both record a missing product as an empty entry, so a number
 * found or missing is not read again. A failed read keeps the connection's message in m_error.
 */
#include "imports/importrules.h"

#include <QStringList>

#include "common/globals.h"
#include "common/linerules.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace quelt {

ImportProductCache::ImportProductCache(qdb::Connection &conn, const QString &comp) : m_conn(conn), m_comp(comp) {}

namespace {

ImportedProduct productOf(const QVariantList &r)
{
    // Columns are taken by position (name, unit, list price); preload() selects item_no fourth so
    // that this helper fits both queries.
    return ImportedProduct{r.value(0).toString(), r.value(1).toString(), r.value(2)};
}

} // namespace

bool ImportProductCache::preload(const QSet<QString> &itemNos)
{
    const bool read = readByKeys(
        m_conn,
        QStringLiteral("select item_name, item_ps, item_p0, item_no from item "
                       "where comp = ? and item_no in (%1)"),
        {m_comp}, itemNos, [this](const QVariantList &r) { m_known.insert(r.value(3).toString(), productOf(r)); });
    if (!read) {
        m_error = m_conn.lastError();
        return false;
    }
    // Numbers the read did not return are stored as known misses, so find() answers them without a
    // query.
    for (const QString &itemNo : itemNos)
        if (!m_known.contains(itemNo))
            m_known.insert(itemNo, std::nullopt);
    return true;
}

std::optional<ImportedProduct> ImportProductCache::find(const QString &itemNo)
{
    const auto known = m_known.constFind(itemNo);
    // A cached miss also returns nullopt; failed() tells it apart from a failed read.
    if (known != m_known.constEnd())
        return *known;
    bool ok = false;
    const auto rows = m_conn.rows(QStringLiteral("select item_name, item_ps, item_p0 from item "
                                                 "where comp = ? and item_no = ?"),
                                  {m_comp, itemNo}, &ok);
    // A failed read is not cached, so the next find() of that number queries again.
    if (!ok) {
        m_error = m_conn.lastError();
        return std::nullopt;
    }
    std::optional<ImportedProduct> product;
    if (!rows.empty())
        product = productOf(rows.front());
    m_known.insert(itemNo, product);
    return product;
}

void setFields(qdb::Dataset &row, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    for (const auto &[name, value] : values)
        row.fieldByName(QLatin1String(name)).setValue(value);
}

Result writesForLogin(const QString &comp)
{
    // The comparison is exact, so any other text, including a different case or extra spaces, is
    // refused.
    if (comp == main_comp)
        return Result();
    return Result::refused(QStringLiteral("只能寫入登入公司「%1」的單據, 不能寫入「%2」!").arg(main_comp, comp));
}

bool readByKeys(qdb::Connection &conn, const QString &select, const QVariantList &fixed, const QSet<QString> &keys,
                const std::function<void(const QVariantList &)> &take)
{
    const QStringList list(keys.begin(), keys.end());
    // Each statement carries at most 200 keys: 450 keys run as chunks of 200, 200 and 50.
    constexpr int kChunk = 200;
    for (qsizetype from = 0; from < list.size(); from += kChunk) {
        const QStringList part = list.mid(from, kChunk);
        QVariantList values = fixed;
        for (const QString &key : part)
            values << emptyText(key);
        const QStringList marks(part.size(), QStringLiteral("?"));
        bool ok = false;
        // `select` must contain exactly one %1, which arg() fills with the chunk's marks, e.g. "?,
        // ?, ?" for three keys. A failure stops the loop, but rows of earlier chunks have already
        // gone to `take`.
        const auto rows = conn.rows(select.arg(marks.join(QStringLiteral(", "))), values, &ok);
        if (!ok)
            return false;
        for (const QVariantList &row : rows)
            take(row);
    }
    // An empty key set runs no statement and returns true.
    return true;
}

QVariant importCurrencyRate(qdb::Connection &conn, const QString &comp, const QString &currency, bool *ok)
{
    const auto rows =
        conn.rows(QStringLiteral("select cuery_num from cuery where comp = ? and cuery_no = ?"), {comp, currency}, ok);
    // A missing currency gives an invalid QVariant, not 0.
    if (rows.empty())
        return {};
    return rows.front().value(0);
}

double importedUnitPrice(double subtotal, double quantity, const QString &pattern)
{
    if (quantity == 0)
        return 0;
    // Subtotal 100 over quantity 3 gives 33.333…, which roundFmt then rounds as the pattern says.
    return roundFmt(pattern, subtotal / quantity);
}

qint64 importedDiscount(double unitPrice, double listPrice)
{
    if (listPrice == 0)
        return 0;
    // A unit price of 80 against a list price of 100 gives 80. The "%.0f" pattern rounds to a
    // whole percent before the qint64 conversion.
    return qint64(roundFmt(QStringLiteral("%.0f"), unitPrice / listPrice * 100));
}

} // namespace quelt
