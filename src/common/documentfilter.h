#pragma once

// The conditions of a document search as values, so that a search, a
// document session browsing within its selection and a report add them to
// their own statements with bound values.

#include <QString>
#include <QVariantList>

/// The conditions of one document search, as values. Rendered with bound
/// values by addConditions(); the keyword matches anywhere in the column,
/// without regard to case, with "%", "_" and quotes taken literally.
struct DocumentFilter {
    enum class Approval { Any, Approved, NotApproved };

    QString dateFrom;   ///< "yyyy/mm/dd"; empty: open
    QString dateTo;     ///< "yyyy/mm/dd"; empty: open
    Approval approval = Approval::Any;
    QString field;      ///< the column searched (one of the list's own); empty: no keyword condition
    QString keyword;

    /// Appends " and ..." conditions for this filter with their values.
    /// `prefix` qualifies the columns ("stock_m.").
    void addConditions(QString &sql, QVariantList &values, const QString &prefix = QString()) const;
    bool operator==(const DocumentFilter &other) const = default;
};
