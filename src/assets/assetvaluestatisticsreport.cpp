/*
 * Builds the revaluation and devaluation statistics report's definition and the window that shows
 * it. The definition joins a listed kind filter (choices "全部" and the two kinds' words) to the
 * shared slip filters, and sets the fixed columns and a run function. The run builds a select on
 * for_re for the main company, with bound values kept in step with the SQL text. After a
 * successful open it stores the row count under "count" in the result's variables, which the
 * window's resultShown copies into its label after each run.
 */
#include "assets/assetvaluestatisticsreport.h"

#include "assets/assetreportfilters.h"
#include "assets/assetvaluerules.h"
#include "common/globals.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetValueStatisticsReport, "forbrlist_re");

namespace quelt {

namespace {

const QString kKind = QStringLiteral("re_type");
const QString kCustodian = QStringLiteral("re_care");
const QString kDepartment = QStringLiteral("re_dep");
const QString kCount = QStringLiteral("count");

} // namespace

ReportDefinition assetValueStatisticsDefinition()
{
    ReportDefinition d(QStringLiteral("forbrlist_re"), QStringLiteral("財產增減值統計"),
                       QStringLiteral("財產增減值統計"), QStringLiteral("forbrlist_re"));
    // The kind filter's field name kKind is the key the run reads back through in.text, so the two
    // must stay the same string.
    ReportFilter kind(FilterRole::Listed, QStringLiteral("異動類別"), kKind);
    kind.choices = {QStringLiteral("全部"), assets::revaluation().word, assets::devaluation().word};
    d.filters << kind.startSet() << assets::slipFilters(kCustodian, kDepartment);
    d.columns = {{QStringLiteral("re_type"), QStringLiteral("異動類別"), 80},
                 {QStringLiteral("re_data"), QStringLiteral("異動日期"), 80},
                 {QStringLiteral("re_no"), QStringLiteral("異動編號"), 100}};
    d.columns << assets::slipAssetColumns();
    d.columns << QList<ReportColumn>{
        {QStringLiteral("for_gdata"), QStringLiteral("取得日期"), 80},
        {QStringLiteral("for_get"), QStringLiteral("取得成本"), 80, ColumnType::Amount},
        {QStringLiteral("for_re"), QStringLiteral("增值累計"), 80, ColumnType::Amount},
        {QStringLiteral("for_re0"), QStringLiteral("增值金額"), 80, ColumnType::Amount},
        {QStringLiteral("for_im"), QStringLiteral("減值累計"), 80, ColumnType::Amount},
        {QStringLiteral("for_im0"), QStringLiteral("減值金額"), 80, ColumnType::Amount},
    };
    d.exportedColumns = 15;
    d.textColumns = QStringLiteral("C:D");
    d.printFromStart = true;
    // The connection argument is unused; the rows open through assets::openReportRows with the SQL
    // and the values list, which every helper below extends together.
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        const QString kind = in.text(kKind);
        if (kind.isEmpty())
            return ReportResult::failed(QStringLiteral("異動類別不可以為空!"), true);
        QString sql = QStringLiteral("select * from for_re where comp = ?");
        QVariantList values{main_comp};
        // "全部" and any other text: both kinds.
        if (kind == assets::revaluation().word || kind == assets::devaluation().word)
            assets::addEqual(sql, values, QStringLiteral("re_type"), kind);
        assets::addSlipConditions(sql, values, in, kCustodian, kDepartment, QStringLiteral("re_data"));
        sql += QStringLiteral(" order by re_no");
        ReportResult result = assets::openReportRows(rows, sql, values);
        // The count is added only on success, so after a failed run resultShown reads no "count"
        // and the label is set to empty text.
        if (result.ok())
            result.variables.insert(kCount, QString::number(rows.recordCount()));
        return result;
    };
    return d;
}

} // namespace quelt

// The count label belongs to the client area and sits in the action row between the fixed "共" and
// "筆" labels; resultShown fills it.
AssetValueStatisticsReport::AssetValueStatisticsReport(QWidget *owner)
    : ReportWindow(quelt::assetValueStatisticsDefinition(), owner), m_countLabel(new QLabel(client()))
{
    m_countLabel->setObjectName(QStringLiteral("count"));
    actionRow()->addWidget(new QLabel(QStringLiteral("共"), client()));
    actionRow()->addWidget(m_countLabel);
    actionRow()->addWidget(new QLabel(QStringLiteral("筆"), client()));
}

void AssetValueStatisticsReport::resultShown()
{
    m_countLabel->setText(result().variables.value(QStringLiteral("count")).toString());
}
