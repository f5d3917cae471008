#pragma once

// "進出料明細表" (Name "manuflist4", PR05): the lines of the material
// receipts ("進料", from customers) or issues ("出料", to subcontractors) of
// the document dates and party range, by product and slip number, each with
// its party's name and the order it cites ("代工-<number>", "-" for none),
// quantities as entered. This login's `report1` rows of the kind followed
// by "進出料", printed through rep/mlist4.frf; "調閱單據" opens the slip
// ("manuf" or "manuf_1").

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt::manufacturing {

/// Filters "kind" ("進料" first, "出料"), "date1"/"date2" (today; blank: no
/// bound), "cus1"/"cus2". Rows: P02 product, P03 name, P04 party, P05 its
/// name, P06 slip, P07 quantity through the pattern, P08 source.
ReportDefinition materialMovementDefinition();

} // namespace quelt::manufacturing

class MaterialMovementReport final : public ReportWindow {
public:
    explicit MaterialMovementReport(QWidget *owner = nullptr);
};
