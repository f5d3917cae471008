/*
 * Builds the report filters and SQL conditions that the asset reports share. The filter factories
 * pair each box's label with its variable. The picked boxes also carry a lookup that returns the
 * chosen asset number or keeper. addEqual and addSlipConditions turn each filled box into an " and
 * column = ?" clause with its bound value. openReportRows opens the rows and turns a failure into
 * the run's error.
 */
#include "assets/assetreportfilters.h"

#include "assets/assetpicker.h"
#include "assets/assetrules.h"
#include "assets/departmentcustodianpicker.h"
#include "reports/reportrunner.h"

namespace quelt::assets {

namespace {

ReportFilter placeFilter()
{
    return ReportFilter(FilterRole::Listed, QStringLiteral("存放地點"), kPlaceBox)
        .listing(QStringLiteral("select cat_name from catlog where comp = ? and cat_type = 'dep' order by cat_name"));
}

QList<ReportFilter> keeperFilters(const QString &custodian, const QString &department)
{
    // Captures the list by reference; departments() and custodians() return function-local
    // statics, so the reference outlives every filter built here.
    const auto keeper = [](const KeeperList &list) {
        return [&list](QWidget *owner, const ReportInput &) { return DepartmentCustodianPicker::pick(owner, list); };
    };
    return {
        ReportFilter(FilterRole::PickedTo, QStringLiteral("財產編號"), kAssetBox)
            .pickedWith([](QWidget *owner, const ReportInput &) -> std::optional<QString> {
                if (const std::optional<PickedAsset> asset = AssetPicker::pick(owner))
                    return asset->number;
                return std::nullopt;
            }),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("保管人"), custodian).pickedWith(keeper(custodians())),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("保管部門"), department).pickedWith(keeper(departments()))};
}

} // namespace

QList<ReportFilter> dateRangeFilters(const QString &label)
{
    return {ReportFilter(FilterRole::DateFrom, label, kFromDate).fillsToo(kToDate),
            ReportFilter(FilterRole::DateTo, QStringLiteral("至"), kToDate)};
}

ReportFilter stateFilter()
{
    ReportFilter f(FilterRole::Listed, QStringLiteral("目前狀況"), kStateBox);
    f.choices = stateWords();
    return f;
}

QList<ReportFilter> slipFilters(const QString &custodian, const QString &department)
{
    // The slip filters come in this order: asset, custodian, department, state, place, then the
    // change-date range.
    return keeperFilters(custodian, department)
           << stateFilter() << placeFilter() << dateRangeFilters(QStringLiteral("異動日期"));
}

QList<ReportColumn> slipAssetColumns()
{
    return {
        {QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
        {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 140},
        {QStringLiteral("for_care"), QStringLiteral("保管人"), 70},
        {QStringLiteral("for_dep"), QStringLiteral("保管部門"), 80},
        {QStringLiteral("for_state"), QStringLiteral("目前狀況"), 70},
        {QStringLiteral("for_add"), QStringLiteral("存放地點"), 90},
    };
}

void addEqual(QString &sql, QVariantList &values, const QString &column, const QString &text)
{
    // An empty box adds nothing and so means all; "閒置" in the state box adds " and for_state = ?"
    // with "閒置" bound.
    if (text.isEmpty())
        return;
    sql += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
    values << text;
}

void addSlipConditions(QString &sql, QVariantList &values, const ReportInput &in, const QString &custodian,
                       const QString &department, const QString &dateColumn)
{
    addEqual(sql, values, QStringLiteral("for_no"), in.text(kAssetBox));
    addEqual(sql, values, QStringLiteral("for_care"), in.text(custodian));
    addEqual(sql, values, QStringLiteral("for_dep"), in.text(department));
    addEqual(sql, values, QStringLiteral("for_state"), in.text(kStateBox));
    addEqual(sql, values, QStringLiteral("for_add"), in.text(kPlaceBox));
    addRange(sql, values, dateColumn, in.date(kFromDate), in.date(kToDate));
}

ReportResult openReportRows(qdb::Dataset &rows, const QString &sql, const QVariantList &values)
{
    // A failed reopen becomes a failed result carrying its message; success is an empty result.
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

} // namespace quelt::assets
