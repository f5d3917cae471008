#pragma once

// What the consignment reports share: the two consignment kinds with their
// returns and parties, the filter panel of party range and warehouse list
// (every company's warehouses, as the consignment reports list them), the
// bounds those filters set on `stock_item` lines, and the totals per party,
// product, colour and size with the returns of the period.

#include <QList>
#include <QString>
#include <QVariantList>

#include "documents/posting.h"
#include "reports/reportdefinition.h"

namespace quelt {

/// One consignment kind as the reports read it.
struct ConsignmentReportSide {
    QString kind;       ///< "寄賣" or "託售"
    QString returnKind; ///< "歸還" or "託售歸還"
    QString partyType;  ///< "C" or "S"
    bool out() const { return kind == QStringLiteral("寄賣"); }
};
/// The side of "寄賣" (consignment out) or "託售" (consignment in).
ConsignmentReportSide consignmentReportSide(const QString &kind);

/// "對象範圍" .. "到" ("cus1", "cus2") through the party picker of the kind's parties.
QList<ReportFilter> consignmentPartyFilters(const ConsignmentReportSide &side);
/// "倉庫" ("store"): every `store_no` of every company, blank to start.
ReportFilter consignmentWarehouseFilter();
/// The panel of the totals: "日期範圍" .. "到" ("date1", "date2", mask
/// "!9999/99/99;1;_", the to-date today, a blank date setting no bound, a
/// calendar day for the from-date filling both), the parties and the
/// warehouse.
QList<ReportFilter> consignmentPeriodFilters(const ConsignmentReportSide &side);

/// Appends the panel's bounds on lines: the dates of the filter (as the
/// panel made them), the party range "cus1".."cus2" and the warehouse
/// "store"; `prefix` qualifies the columns.
void addConsignmentBounds(QString &sql, QVariantList &values, const ReportInput &in, const QString &prefix = QString());
/// The same bounds as the documents a recount covers.
posting::ConsignmentScope consignmentScope(const ReportInput &in);

/// The lines of the kind inside the panel's bounds totalled per party,
/// product, colour and size (`stock_ip`, `item_no`, `item_name`, `item_sp`,
/// `item_sp1`, `item_q` consigned, `item_q2` sold or bought), with
/// `stock_num` the quantity returned in the period by that party of that
/// product, colour and size (whatever consignment document the return
/// cites, in any warehouse); ordered by party, product, size and colour.
/// The name is one of the product's names on those lines, not a key.
QString consignmentTotalsSql(const ConsignmentReportSide &side, const ReportInput &in, QVariantList &values);

} // namespace quelt
