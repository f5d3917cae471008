#pragma once

// What is still open on the manufacturing orders, one report a Name:
//
//   "manuflist1"    PR01  代工未交  processing-order lines not yet delivered by sales ("銷貨")
//   "manuflist1_1"  PR02  託工未交  subcontract-order lines not yet received by purchases ("進貨")
//   "manuflist2"    PR03  未領料統計  components of an order's products not yet issued ("領料")
//   "manuflist3"    PR04  未入庫統計  order output not yet received into stock ("入庫")
//
// A citing line names the order by `srec_type` and `srec_no`. What citing
// lines took of a product (of a component under one parent, `indus_no`) is
// taken from the order's rows of it in their order, so no quantity counts
// twice; the open quantity is held in single precision and only rows with
// something open are listed, as this login's `report1` rows of the key (the
// kind, or the kind followed by "領料" or "入庫"), printed through
// rep/mlist1.frf .. rep/mlist3.frf. "調閱單據" opens the order of a row in its
// editor ("indus", "indus_2", "indus_3").

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt::manufacturing {

enum class Outstanding { Undelivered, Unissued, Unreceived };

/// `kind`: "代工" or "託工" for the undelivered report (the window's own);
/// ignored by the other two, which offer the three kinds. Filters "kind",
/// "date1"/"date2" (document dates, today), "sdate1"/"sdate2" (due dates,
/// blank), "cus1"/"cus2"; a blank date sets no bound. Rows: P01..P10 as
/// text (see the window's columns), `order_kind` the order's kind.
ReportDefinition outstandingDefinition(Outstanding report, const QString &kind = QString());

/// The filters the manufacturing reports share: the kind box (a change of
/// an offered kind forgets the run), the document dates starting today and
/// the party range of the kind's parties.
QList<ReportFilter> kindDateAndPartyFilters(const QStringList &kinds);
/// The editors "調閱單據" opens the orders and slips in, by kind.
QHash<QString, std::pair<QString, QString>> orderAndSlipEditors();
/// The rows of a run: this login's `report1` rows of the scratch key, in
/// the order written, with `order_kind` the kind they list.
ReportResult openScratchRows(qdb::Connection &db, const QString &key, const QString &kind,
                             const std::vector<QStringList> &rows, qdb::Dataset &out);

} // namespace quelt::manufacturing

class OutstandingQuantityReport final : public ReportWindow {
public:
    OutstandingQuantityReport(quelt::manufacturing::Outstanding report, const QString &kind, QWidget *owner = nullptr);
};
