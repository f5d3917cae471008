#pragma once

// The consignment lines with what was sold (bought) out of them and what
// came back: "寄賣未還" (Name "stocklist9", E09) lists the lines of "寄賣"
// documents, "託售未還" ("stocklist91", E15) those of "託售". Each line shows
// its consigned quantity, the sold or bought quantity kept on it, and in
// `stock_num` (in the result only, never written) the returns citing its
// document with its product, colour and size, whatever their date. Every
// line of the kind inside the filters is listed, fully sold ones too.
// rep/list9.frf prints the lines, rep/list9-1.frf ("列印歸還明細") each with
// the lines citing it; "調閱單據" opens the document in the consignment
// editor ("bstock", D05) of its kind.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// `kind`: "寄賣" or "託售". Filters "date1", "date2" (line dates, always
/// applied: a blank to-date lists nothing), "cus1", "cus2" (parties),
/// "item1", "item2" (products), "store", "detail" (print the citing lines).
/// Print source "frDBDataSet2": the lines citing the current row's
/// document with its product, colour, size and party.
ReportDefinition consignmentLinesDefinition(const QString &kind);

} // namespace quelt

class ConsignmentLinesReport : public ReportWindow {
public:
    /// `kind`: "寄賣" or "託售".
    explicit ConsignmentLinesReport(const QString &kind, QWidget *owner = nullptr);

    /// rep/list9-1 with "列印歸還明細" ticked, else rep/list9.
    QString currentLayout() const override;
    /// "調閱單據" only with a listed line.
    void updateActions() override;
};
