#pragma once

// The consignment return statistics: "寄賣歸還統計" (Name "stocklist9_2",
// E13) and "託售歸還統計" ("stocklist91_2", E16) total the consignment lines
// of the kind per party, product, colour and size (consigned, sold or
// bought out of them, returned in the period), and write this login's
// movement rows (`report1`, key the kind word + "異動": the consignment
// lines, the returns and the lines citing the kind) that rep/list9-2.frf
// prints under each total ("是否列印明細"). "過帳" recounts the sold (bought)
// quantity of every consignment document inside the filters through the
// one sold-quantity rule of consignment documents, in one transaction.

#include <QPushButton>

#include "common/result.h"
#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// `kind`: "寄賣" or "託售". Filters "date1", "date2" (a blank date sets no
/// bound), "cus1", "cus2", "store", "prtdetail". Print source
/// "frDBDataSet2": this login's movement rows of the current total (P01
/// kind, P02 product, P03 colour, P04 size, P05 party, P06 number, P07
/// quantity as plain text, P08 date, F01 the quantity).
ReportDefinition consignmentReturnStatisticsDefinition(const QString &kind);

/// "過帳": the sold (bought) quantities and stock movements of the `kind`
/// documents inside the panel's dates, party range and warehouse recounted
/// from the sales (purchases) citing them, whatever their date, all in one
/// transaction: a failure leaves every line as it was.
Result postSoldQuantities(qdb::Connection &db, const QString &kind, const ReportInput &in);

} // namespace quelt

class ConsignmentReturnStatisticsReport : public ReportWindow {
public:
    /// `kind`: "寄賣" or "託售".
    explicit ConsignmentReturnStatisticsReport(const QString &kind, QWidget *owner = nullptr);

    QPushButton *postButton() const { return m_postButton; }
    /// "過帳": the recount over the panel's filters, then "完成"; it
    /// rewrites stored lines, under the save right.
    void post();
    /// "過帳" follows the save right.
    void updateActions() override;

private:
    QString m_kind;
    QPushButton *m_postButton = nullptr;
};
