/*
 * Builds the definition of the change statistics report and opens a report window on it. The
 * definition pairs filters on the slips' after-value custodian and department with a query over
 * the company's change slips. That query is narrowed by the same filter keys and by the change
 * date, then sorted by asset and slip number. It shows the slip number and date, followed by the
 * shared asset columns.
 */
#include "assets/assetchangestatisticsreport.h"

#include "assets/assetreportfilters.h"
#include "common/globals.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetChangeStatisticsReport, "forbrlist_change");

namespace quelt {

namespace {

// slipFilters and addSlipConditions are given the same pair of keys, so each filter's value
// reaches its condition.
const QString kCustodian = QStringLiteral("change_care");
const QString kDepartment = QStringLiteral("change_dep");

} // namespace

ReportDefinition assetChangeStatisticsDefinition()
{
    ReportDefinition d(QStringLiteral("forbrlist_change"), QStringLiteral("財產異動統計"),
                       QStringLiteral("財產異動統計"), QStringLiteral("forchange"));
    d.filters = assets::slipFilters(kCustodian, kDepartment);
    d.columns = {{QStringLiteral("change_no"), QStringLiteral("異動編號"), 100},
                 {QStringLiteral("change_data"), QStringLiteral("異動日期"), 80}};
    d.columns << assets::slipAssetColumns();
    // Only the first eight columns go to the export, and spreadsheet columns A and B, the slip
    // number and date, are marked as text.
    d.exportedColumns = 8;
    d.textColumns = QStringLiteral("A:B");
    d.printFromStart = true;
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        // Every slip column: the layout prints the before-values too.
        QString sql = QStringLiteral("select * from for_change where comp = ?");
        QVariantList values{main_comp};
        assets::addSlipConditions(sql, values, in, kCustodian, kDepartment, QStringLiteral("change_data"));
        // Sorting by asset and then by slip number keeps each asset's slips together in numbering
        // order.
        sql += QStringLiteral(" order by for_no, change_no");
        return assets::openReportRows(rows, sql, values);
    };
    return d;
}

} // namespace quelt

AssetChangeStatisticsReport::AssetChangeStatisticsReport(QWidget *owner)
    : ReportWindow(quelt::assetChangeStatisticsDefinition(), owner)
{}
