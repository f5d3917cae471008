#pragma once

// "財產增減值統計" (Name "forbrlist_re", FT09): the company's revaluation and
// devaluation slips in number order, of one kind or both ("全部"), chosen on
// the values copied onto each slip and the slip date; the count shows
// between "共" and "筆" and prints through rep/forbrlist_re.frf as "count".
// An empty kind box is refused with "異動類別不可以為空!".

#include <QLabel>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

ReportDefinition assetValueStatisticsDefinition();

} // namespace quelt

class AssetValueStatisticsReport final : public ReportWindow {
public:
    explicit AssetValueStatisticsReport(QWidget *owner = nullptr);

    /// The row count between "共" and "筆".
    QLabel *countLabel() const { return m_countLabel; }

protected:
    void resultShown() override;

private:
    QLabel *m_countLabel;
};
