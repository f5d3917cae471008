#pragma once

// "財產目錄表" (Name "forlist", FT06): the company's assets acquired in a
// date range, of one state or all, sorted by number, place or department,
// each order printed through its own layout (rep/forlist.frf,
// rep/forlist1.frf, rep/forlist2.frf); a sort text of none of them lists
// nothing and prints nothing. The toolbar's "搜尋" lists the assets whose
// number, name, category, keepers, state or place contain the text.

#include <optional>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// A sort choice of the register list: the column it orders by and the
/// layout it prints.
struct AssetListOrder {
    QString column; ///< for_no, for_add or for_dep
    QString layout; ///< forlist, forlist1 or forlist2
};
/// The order of "財產編號", "存放地點" or "保管部門"; nothing for another text.
std::optional<AssetListOrder> assetListOrder(const QString &choice);

/// The text a run takes as the toolbar's search ("search"): when present,
/// the run lists the assets containing it whatever the filters.
const QString &assetListSearch();
/// The report.
ReportDefinition assetListDefinition();

} // namespace quelt

class AssetListReport final : public ReportWindow {
public:
    explicit AssetListReport(QWidget *owner = nullptr);

    /// The sort box's layout when printed; none for an unknown sort.
    QString currentLayout() const override;
    /// The toolbar's "搜尋": the assets containing `text`, without the
    /// print question.
    void search(const QString &text) override;
    void updateActions() override;
};
