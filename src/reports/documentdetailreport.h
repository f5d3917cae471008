#pragma once

// The documents of one side of trade, one row per header of `stock_m`:
// "銷貨明細-對象別" (Name "stocklist3", E03) sorted by party,
// "銷貨明細-業務別" ("stocklist3_2", E032) and the receivables or payables
// summary "帳款彙總" ("stocklist5", F06) sorted by salesperson, date and
// party. One run; each Name's row of a table of differences gives its
// defaults, columns, order, layout (rep/list3, list32, list5) and exports.
// The layout prints each document's lines under it when asked ("dprt" or
// "rep") and makes every total itself.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters: "kind" ("銷貨": sales with their returns, "進貨": purchases with
/// theirs), "date1" and "date2" (always applied: a blank to-date lists
/// nothing, a blank from-date every date up to the to-date), "store"
/// (not on "stocklist5"), "cus1" and "cus2" (party range), "cash1"
/// (currency: required on the two detail lists, blank on the summary
/// for every currency), "sale1" and "sale2" (salesperson range), and
/// the check box "dprt" or "rep". Ranges compare in byte order. The layout
/// reads the lines of the row it prints as "frDBDataSet2".
ReportDefinition documentDetailDefinition(const QString &name);

} // namespace quelt

class DocumentDetailReport : public ReportWindow {
public:
    /// `name`: "stocklist3", "stocklist3_2" or "stocklist5".
    explicit DocumentDetailReport(const QString &name, QWidget *owner = nullptr);
};
