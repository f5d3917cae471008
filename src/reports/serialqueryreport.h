#pragma once

// "序號查詢" (Name "stocklist11", E11): the serial numbers of a product in
// stock now, and the documents a serial moved through, from which the sale
// or purchase document opens in its editor. It never prints; its layout
// rep/list11.frf is reached only through the designer.

#include <QPushButton>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "itemno" (product), "serial" (narrows the history only), "store";
/// "mode" (not a control) "history" for the history, else the serials in
/// stock. In stock: this login's `report1` rows of key "序號", P01 product
/// and P02 serial, one per serial whose movements (in the warehouse chosen)
/// sum above 0. History: key "序號異動", P01 date, P02 kind, P03 number, P04
/// party code, P05 party name (blank without a header), P06 product, P07
/// serial, one per serial row; a warehouse chosen is the header's.
ReportDefinition serialQueryDefinition();

} // namespace quelt

class SerialQueryReport : public ReportWindow {
public:
    explicit SerialQueryReport(QWidget *owner = nullptr);

    QPushButton *historyButton() const { return m_historyButton; }
    /// The last run listed a history (the exports and "調閱單據" offered).
    bool historyShown() const;

    quelt::ReportInput input() const override;
    void updateActions() override;

protected:
    void resultShown() override;

private:
    QPushButton *m_historyButton = nullptr;
    bool m_history = false; ///< the run under way is the history's
};
