#pragma once

// "年度銷售統計" (Name "stocklist12", E12): per customer ("銷貨") or supplier
// ("進貨") the net amount of each of twelve accounting months from a
// from-date, documents in the date range counted under their accounting
// month (`stock_acctmon`) at their own rate, returns against their side.
// The grid shows party, accounting month and amount as the database sums
// them; rep/list12.frf prints per party its month rows (zero where nothing
// was booked, months outside the keys left out) under the party's total.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The month keys ("yyyy/mm") of a from- and to-date ("yyyy/MM/dd"): the
/// from-date's month and the eleven after it, each only while the to-date
/// is later than that day.
QStringList yearlyMonthKeys(const QDate &from, const QDate &to);

/// Filters "kind" ("銷貨" or "進貨"), "date1" and "date2" (both required
/// valid dates, refused before anything is written), "cus1" and "cus2".
/// The run writes this login's `report1` rows of key "年度銷貨": P01 party,
/// P02 month key, P03 the amount as a plain number, F01 the amount, F02 the
/// party's total over the keys, one row per party and key.
ReportDefinition yearlyStatisticsDefinition();

} // namespace quelt

class YearlyStatisticsReport : public ReportWindow {
public:
    /// The from-date starts on the first of the month twelve months back.
    explicit YearlyStatisticsReport(QWidget *owner = nullptr);

    /// "title": the kind.
    QVariant reportValue(const QString &name) const override;
};
