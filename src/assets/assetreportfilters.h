#pragma once

// What the asset reports share: the filter boxes of the register and its
// slips (acquisition or change dates, asset number, custodian and
// department with their lookups, state and place) and the conditions they
// add to a statement. Each non-empty box is one equality; a date box that
// is blank sets no bound, any other text is compared as typed.

#include <QList>
#include <QString>
#include <QVariantList>

#include "reports/reportdefinition.h"

namespace quelt::assets {

/// The variables of the date boxes ("data1", "data2") and of the asset,
/// state and place boxes ("for_no", "state", "add").
inline const QString kFromDate = QStringLiteral("data1");
inline const QString kToDate = QStringLiteral("data2");
inline const QString kAssetBox = QStringLiteral("for_no");
inline const QString kStateBox = QStringLiteral("state");
inline const QString kPlaceBox = QStringLiteral("add");

/// `label` from-date and "至" to-date; a day chosen for the from-date also
/// fills the to-date.
QList<ReportFilter> dateRangeFilters(const QString &label);
/// "目前狀況": the asset states, any text may be typed, empty = all.
ReportFilter stateFilter();

/// The filters of a slip report: "財產編號", "保管人" and "保管部門" with
/// "瀏覽" (the asset lookup and the keeper dialogs; the custodian and
/// department boxes under the layouts' names `custodian` and `department`),
/// state, "存放地點" (the company's places, `catlog` of "dep") and the
/// "異動日期" range.
QList<ReportFilter> slipFilters(const QString &custodian, const QString &department);
/// The asset columns of a slip report: number, name, custodian,
/// department, state and place as the slip holds them.
QList<ReportColumn> slipAssetColumns();

/// Appends " and <column> = ?" when `text` is not empty.
void addEqual(QString &sql, QVariantList &values, const QString &column, const QString &text);
/// The conditions of a slip report: the asset, custodian, department,
/// state and place boxes on the slip's own columns and the date range on
/// `dateColumn`.
void addSlipConditions(QString &sql, QVariantList &values, const ReportInput &in, const QString &custodian,
                       const QString &department, const QString &dateColumn);
/// Opens `rows` with the statement; a failure as the run's error.
ReportResult openReportRows(qdb::Dataset &rows, const QString &sql, const QVariantList &values);

} // namespace quelt::assets
