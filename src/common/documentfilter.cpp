/*
 * Turns a DocumentFilter into SQL " and ..." conditions, appending each placeholder to the
 * statement and its value to the list in the same order, so the two stay aligned. An empty value
 * adds neither text nor value. addConditions covers the date range, approval, keyword and then the
 * place conditions, while addPlaceConditions covers only the product range, warehouse and
 * location.
 */
#include "common/documentfilter.h"

#include "common/likepattern.h"

namespace {

// Adds one condition, or nothing when the value is empty: column "item_no", ">=" and "A1" append "
// and item_no >= ?" and the value "A1".
void addBound(QString &sql, QVariantList &values, const QString &column, const char *comparison, const QString &value)
{
    if (value.isEmpty())
        return;
    sql += QStringLiteral(" and %1 %2 ?").arg(column, QLatin1String(comparison));
    values << value;
}

} // namespace

void quelt::addRange(QString &sql, QVariantList &values, const QString &column, const QString &from, const QString &to)
{
    addBound(sql, values, column, ">=", from);
    addBound(sql, values, column, "<=", to);
}

void DocumentFilter::addConditions(QString &sql, QVariantList &values, const QString &prefix) const
{
    quelt::addRange(sql, values, prefix + QStringLiteral("stock_date"), dateFrom, dateTo);
    // Not approved counts an empty or null lock; Any adds no condition.
    if (approval == Approval::NotApproved)
        sql += QStringLiteral(" and (%1stock_lock = '' or %1stock_lock is null)").arg(prefix);
    else if (approval == Approval::Approved)
        sql += QStringLiteral(" and %1stock_lock <> ''").arg(prefix);
    if (!field.isEmpty()) {
        // The column is one of the list's own, never typed text.
        sql += QStringLiteral(" and %1%2 like ? escape '!'").arg(prefix, field);
        // With a field but an empty keyword the pattern is "%%", which matches every non-null
        // value of the column.
        values << quelt::literalContainsPattern(keyword);
    }
    addPlaceConditions(sql, values, prefix);
}

void DocumentFilter::addPlaceConditions(QString &sql, QVariantList &values, const QString &prefix) const
{
    quelt::addRange(sql, values, prefix + QStringLiteral("item_no"), codeFrom, codeTo);
    addBound(sql, values, prefix + QStringLiteral("stock_store"), "=", warehouse);
    addBound(sql, values, prefix + QStringLiteral("stock_area"), "=", location);
}
