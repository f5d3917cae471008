#pragma once

// "財產折舊統計表" (Name "forbrlist_item", FT07): the lines of one
// depreciation slip, chosen through the slip lookup, in asset order; printed
// through rep/forbrlist.frf and exported with the hidden "已攤期數" among
// the 13 columns. A slip chosen in the lookup is listed at once; an empty
// slip number runs nothing.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The report: the slip number box with its lookup; the slip's lines.
ReportDefinition depreciationStatisticsDefinition();

} // namespace quelt

class DepreciationStatisticsReport final : public ReportWindow {
public:
    explicit DepreciationStatisticsReport(QWidget *owner = nullptr);

    /// "查詢": nothing while no slip number is given.
    bool query() override;
};
