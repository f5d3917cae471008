#include "common/documentfilter.h"

#include "common/likepattern.h"

void DocumentFilter::addConditions(QString &sql, QVariantList &values, const QString &prefix) const
{
    if (!dateFrom.isEmpty()) {
        sql += QStringLiteral(" and %1stock_date >= ?").arg(prefix);
        values << dateFrom;
    }
    if (!dateTo.isEmpty()) {
        sql += QStringLiteral(" and %1stock_date <= ?").arg(prefix);
        values << dateTo;
    }
    if (approval == Approval::NotApproved)
        sql += QStringLiteral(" and (%1stock_lock = '' or %1stock_lock is null)").arg(prefix);
    else if (approval == Approval::Approved)
        sql += QStringLiteral(" and %1stock_lock <> ''").arg(prefix);
    if (!field.isEmpty()) {
        // The column is one of the list's own, never typed text.
        sql += QStringLiteral(" and %1%2 like ? escape '!'").arg(prefix, field);
        values << quelt::literalContainsPattern(keyword);
    }
}
