/*
 * Defines the depreciation statistics report and the window that runs it. The definition's one
 * filter is the slip number, which the slip lookup fills in. Its run step opens that slip's lines
 * for the current company through assets::openSlipLines. The window lists the slip as soon as the
 * lookup's browse button is clicked, and it refuses to query while the number box is blank.
 */
#include "assets/depreciationstatisticsreport.h"

#include "assets/depreciationrules.h"
#include "assets/depreciationslippicker.h"
#include "common/globals.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(DepreciationStatisticsReport, "forbrlist_item");

namespace quelt {

namespace {

// The filter key is shared by the filter and the run step; the window looks up the same field by
// the same literal.
const QString kSlipNumber = QStringLiteral("brlist_no");

} // namespace

ReportDefinition depreciationStatisticsDefinition()
{
    ReportDefinition d(QStringLiteral("forbrlist_item"), QStringLiteral("財產折舊統計表"),
                       QStringLiteral("財產折舊統計表"), QStringLiteral("forbrlist"));
    d.filters << ReportFilter(FilterRole::PickedFrom, QStringLiteral("折舊編號"), kSlipNumber)
                     .pickedWith(
                         [](QWidget *owner, const ReportInput &) { return DepreciationSlipPicker::pick(owner); });
    // Built apart so it can be marked hidden; it stays in the column list, which holds 13 entries,
    // matching exportedColumns.
    ReportColumn done{QStringLiteral("for_odata"), QStringLiteral("已攤期數"), 70, ColumnType::Quantity};
    done.shown = false;
    d.columns = {
        {QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
        {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 140},
        {QStringLiteral("for_ps"), QStringLiteral("單位"), 50},
        {QStringLiteral("for_tal"), QStringLiteral("數量"), 50, ColumnType::Quantity},
        {QStringLiteral("for_gdata"), QStringLiteral("取得日期"), 80},
        {QStringLiteral("for_get"), QStringLiteral("取得成本"), 80, ColumnType::Amount},
        {QStringLiteral("for_save"), QStringLiteral("預留殘值"), 80, ColumnType::Amount},
        {QStringLiteral("for_xr"), QStringLiteral("前期累計折舊"), 90, ColumnType::Amount},
        {QStringLiteral("for_nc"), QStringLiteral("前期未攤提"), 90, ColumnType::Amount},
        {QStringLiteral("for_br"), QStringLiteral("本期折舊"), 80, ColumnType::Amount},
        done,
        {QStringLiteral("for_time"), QStringLiteral("應攤期數"), 70, ColumnType::Quantity},
        {QStringLiteral("for_count1"), QStringLiteral("攤提期數"), 70, ColumnType::Quantity},
    };
    d.exportedColumns = 13;
    // Marks the first three columns, asset number, name and unit, as text.
    d.textColumns = QStringLiteral("A:C");
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        // The number is trimmed before the lines are opened. A failure's message becomes the
        // report's failure; otherwise a default ReportResult is returned.
        if (const Result opened = assets::openSlipLines(rows, main_comp, in.text(kSlipNumber).trimmed()); !opened)
            return ReportResult::failed(opened.message());
        return ReportResult();
    };
    return d;
}

} // namespace quelt

DepreciationStatisticsReport::DepreciationStatisticsReport(QWidget *owner)
    : ReportWindow(quelt::depreciationStatisticsDefinition(), owner)
{
    // The lookup's slip is listed at once (after the frame has put it in the box).
    if (QPushButton *browse = browseButton(QStringLiteral("brlist_no")))
        connect(browse, &QPushButton::clicked, this, [this] { query(); });
}

bool DepreciationStatisticsReport::query()
{
    // A blank or all-space number returns false without reaching the base query, so no slip is
    // opened with an empty number.
    if (filterText(QStringLiteral("brlist_no")).trimmed().isEmpty())
        return false;
    return ReportWindow::query();
}
