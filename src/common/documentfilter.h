#pragma once

// The conditions of a document search or a report as values, so that a
// search, a document session browsing within its selection and the report
// runners add them to their own statements with bound values.

#include <QString>
#include <QVariantList>

/// The conditions of one search or report run, as values. Rendered with
/// bound values by addConditions(); an empty value sets no condition. The
/// keyword matches anywhere in the column, without regard to case, with
/// "%", "_" and quotes taken literally.
struct DocumentFilter {
    enum class Approval { Any, Approved, NotApproved };

    QString dateFrom; ///< "yyyy/mm/dd"; empty: open
    QString dateTo;   ///< "yyyy/mm/dd"; empty: open
    Approval approval = Approval::Any;
    QString field; ///< the column searched (one of the list's own); empty: no keyword condition
    QString keyword;
    QString codeFrom;  ///< lowest product number (`item_no`); empty: open
    QString codeTo;    ///< highest product number; empty: open
    QString warehouse; ///< `stock_store` equal to it; empty: every warehouse
    QString location;  ///< `stock_area` equal to it; empty: every location

    /// Appends " and ..." conditions for this filter with their values.
    /// `prefix` qualifies the columns ("stock_m.").
    void addConditions(QString &sql, QVariantList &values, const QString &prefix = QString()) const;
    /// Only the product range and the warehouse and location (no dates,
    /// approval or keyword): the conditions of an opening balance or a
    /// stock sum at a date, which bound the date themselves.
    void addPlaceConditions(QString &sql, QVariantList &values, const QString &prefix = QString()) const;
    bool operator==(const DocumentFilter &other) const = default;
};

namespace quelt {

/// Appends " and <column> >= ?" and " and <column> <= ?" for the ends
/// given (an empty end sets no bound). Texts compare in byte order on both
/// engines, so a range of Chinese names runs by code point.
void addRange(QString &sql, QVariantList &values, const QString &column, const QString &from, const QString &to);

} // namespace quelt
