#pragma once

// "財產異動統計" (Name "forbrlist_change", FT08): the company's change slips
// by asset, chosen on their after-values (the new custodian, department,
// state and place) and the change date; printed through rep/forchange.frf
// with the before-values beside them.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

ReportDefinition assetChangeStatisticsDefinition();

} // namespace quelt

class AssetChangeStatisticsReport final : public ReportWindow {
public:
    explicit AssetChangeStatisticsReport(QWidget *owner = nullptr);
};
