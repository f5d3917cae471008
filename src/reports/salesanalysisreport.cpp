/*
 * Builds the two sales analysis reports and the window that shows them. Each definition's run
 * passes its panel input to runAnalysis, which sums the sale lines of stock_item per product (and,
 * for the spec kind, per colour and size) into the rows dataset. The two registrars map each
 * window name to a SalesAnalysisReport of the matching Kind, and its constructor picks the
 * definition. The window adds a history button that updateActions enables once a run has rows,
 * reruns the query when the charted value changes, and answers the chart variables the layout
 * reads through reportValue.
 */
#include "reports/salesanalysisreport.h"

#include "common/globals.h"
#include "lookups/documentsearchdialog.h"
#include "lookups/linehistorydialog.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar byProduct("stocklist4", [](QWidget *owner) -> QWidget * {
    return new SalesAnalysisReport(SalesAnalysisReport::Kind::ByProduct, owner);
});
const quelt::WindowRegistrar bySpec("stocklist4_1", [](QWidget *owner) -> QWidget * {
    return new SalesAnalysisReport(SalesAnalysisReport::Kind::BySpec, owner);
});

} // namespace

namespace quelt {
namespace {

const QStringList kChartTypes{QStringLiteral("柱狀圖"), QStringLiteral("圓餅圖"), QStringLiteral("折線圖")};
const QString kQuantity = QStringLiteral("數量");
const QString kAmount = QStringLiteral("金額");

// Sold quantity, amount, cost and profit from the signed line quantity
// (negative on a sale), at the line's unit price and stored unit cost.
const char *const kFigures = "sum(-1 * stock_num) as stock_num, sum(-1 * stock_num * item_p) as stock_s, "
                             "sum(-1 * coalesce(item_cost, 0) * stock_num) as stock_cost, "
                             "sum(-1 * stock_num * item_p + coalesce(item_cost, 0) * stock_num) as stock_bf";

// The figures negate each line's signed quantity. A sale line of stock_num -3 at item_p 100 with
// item_cost 60 adds 3 to stock_num, 300 to stock_s, 180 to stock_cost and 300 - 180 = 120 to
// stock_bf, while a line of positive quantity in the same group subtracts. Returns an empty
// ReportResult on success, or a failed one carrying the reopen message.
ReportResult runAnalysis(bool bySpec, const ReportInput &in, qdb::Dataset &rows)
{
    // A line without colour or size may hold null or '': one group.
    const QString keys = bySpec ? QStringLiteral("item_no, item_name, coalesce(item_sp, ''), coalesce(item_sp1, '')")
                                : QStringLiteral("item_no, item_name");
    // The select lists the same coalesced expressions as the grouping keys, so the colour and size
    // it returns match the groups.
    QString sql = QStringLiteral("select item_no, item_name, ");
    if (bySpec)
        sql += QStringLiteral("coalesce(item_sp, '') as item_sp, coalesce(item_sp1, '') as item_sp1, ");
    sql += QLatin1String(kFigures);
    // Only the per-product report carries sum5, the figure the chart plots: the amount when the
    // "value" filter reads 金額, and the quantity otherwise.
    if (!bySpec)
        sql += in.text(QStringLiteral("value")) == kAmount ? QStringLiteral(", sum(-1 * stock_num * item_p) as sum5")
                                                           : QStringLiteral(", sum(-1 * stock_num) as sum5");
    sql += QStringLiteral(" from stock_item where comp = ?");
    QVariantList values{main_comp};
    const QString numberFrom = in.text(QStringLiteral("item1")), numberTo = in.text(QStringLiteral("item2"));
    // Either document bound on its own switches to the exact sales kind. With both bounds blank,
    // the type is matched by the prefix sideOf gives for that kind, so every type sharing that
    // prefix takes part.
    if (!numberFrom.isEmpty() || !numberTo.isEmpty()) {
        // A document bound names sales: their returns drop out.
        sql += QStringLiteral(" and stock_type = ?");
        values << kSalesKind;
        addRange(sql, values, QStringLiteral("stock_no"), numberFrom, numberTo);
    } else {
        addStartsWith(sql, values, QStringLiteral("stock_type"), sideOf(kSalesKind));
    }
    addRange(sql, values, QStringLiteral("stock_ip"), in.text(QStringLiteral("cus1")), in.text(QStringLiteral("cus2")));
    // The period bounds are always added, since both date filters are marked applyAlways.
    sql += QStringLiteral(" and stock_date >= ? and stock_date <= ?");
    values << in.filter.dateFrom << in.filter.dateTo;
    // A blank warehouse adds no condition, so the lines of every warehouse count.
    if (!in.filter.warehouse.isEmpty()) {
        sql += QStringLiteral(" and stock_store = ?");
        values << in.filter.warehouse;
    }
    addRange(sql, values, QStringLiteral("item_no"), in.filter.codeFrom, in.filter.codeTo);
    // Grouping and ordering by the same keys gives one row per product (or per product, colour and
    // size) in code order.
    sql += QStringLiteral(" group by ") + keys + QStringLiteral(" order by ") + keys;
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

// Both reports share this period pair; the spec report relabels the first.
QList<ReportFilter> periodFilters()
{
    return {ReportFilter(FilterRole::DateFrom, QStringLiteral("統計期間"), QStringLiteral("date1"))
                .startSet()
                .applyAlways(),
            ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways()};
}

QList<ReportFilter> productFilters()
{
    return {ReportFilter(FilterRole::CodeFrom, QStringLiteral("產品編號"), QStringLiteral("itemno1")),
            ReportFilter(FilterRole::CodeTo, QStringLiteral("到"), QStringLiteral("itemno2"))};
}

// Cost and profit are marked asCost, so without the cost right the window neither shows nor
// exports them.
QList<ReportColumn> figureColumns()
{
    return {ReportColumn(QStringLiteral("stock_num"), QStringLiteral("實銷數量"), 80, ColumnType::Quantity),
            ReportColumn(QStringLiteral("stock_s"), QStringLiteral("實銷金額"), 90, ColumnType::Amount),
            ReportColumn(QStringLiteral("stock_cost"), QStringLiteral("銷貨成本"), 90, ColumnType::Amount).asCost(),
            ReportColumn(QStringLiteral("stock_bf"), QStringLiteral("銷貨利潤"), 90, ColumnType::Amount).asCost()};
}

// The columns and settings both reports share; each report adds its own filters, figure columns
// and run.
ReportDefinition analysisDefinition(const QString &name, const QString &caption, const QString &layout)
{
    ReportDefinition d(name, caption, caption, layout);
    d.columns = {{QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                 {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180}};
    d.companySource = QStringLiteral("frDBDataSet2");
    d.textColumns = QStringLiteral("A:B");
    return d;
}

} // namespace

ReportDefinition salesAnalysisDefinition()
{
    ReportDefinition d =
        analysisDefinition(QStringLiteral("stocklist4"), QStringLiteral("銷貨分析表"), QStringLiteral("list4"));
    ReportFilter chart(FilterRole::Choice, QStringLiteral("圖表類型"), QStringLiteral("chart"));
    chart.choices = kChartTypes;
    ReportFilter value(FilterRole::Choice, QStringLiteral("統計數值"), QStringLiteral("value"));
    value.choices = QStringList{kQuantity, kAmount};
    auto pickSale = [](QWidget *owner, const ReportInput &) -> std::optional<QString> {
        const DocumentSearch found = DocumentSearchDialog::run(owner, kSalesKind);
        return found.picked ? std::optional<QString>(found.number) : std::nullopt;
    };
    // Both document bounds open the same sales search, which fills the box with the picked number
    // and returns no value when nothing is picked.
    d.filters << periodFilters() << chart
              << ReportFilter(FilterRole::Check, QStringLiteral("列印圖表"), QStringLiteral("pgrapic"))
              << productFilters()
              << ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store")) << value
              << ReportFilter(FilterRole::PickedFrom, QStringLiteral("銷貨單號"), QStringLiteral("item1"))
                     .pickedWith(pickSale)
              << ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("item2")).pickedWith(pickSale)
              << partyRangeFilters();
    d.columns << figureColumns();
    // Six exported columns: product code and name plus the four figures. sum5 is not a definition
    // column and is not exported.
    d.exportedColumns = 6;
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) { return runAnalysis(false, in, rows); };
    return d;
}

ReportDefinition specSalesAnalysisDefinition()
{
    ReportDefinition d =
        analysisDefinition(QStringLiteral("stocklist4_1"), QStringLiteral("規格銷貨分析表"), QStringLiteral("list4_1"));
    QList<ReportFilter> period = periodFilters();
    period[0].label = QStringLiteral("期間從");
    d.filters << period << productFilters()
              << ReportFilter(FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store"))
                     .withNote(QStringLiteral("倉庫若不指定則代表查詢所有的倉庫異動"));
    d.columns << ReportColumn(QStringLiteral("item_sp"), QStringLiteral("顏色"), 70)
              << ReportColumn(QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 70) << figureColumns();
    // Eight exported columns: code, name, colour, size and the four figures.
    d.exportedColumns = 8;
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) { return runAnalysis(true, in, rows); };
    return d;
}

} // namespace quelt

SalesAnalysisReport::SalesAnalysisReport(Kind kind, QWidget *owner)
    : ReportWindow(kind == Kind::ByProduct ? quelt::salesAnalysisDefinition() : quelt::specSalesAnalysisDefinition(),
                   owner),
      m_historyButton(new QPushButton(QStringLiteral("查詢銷售明細"), client()))
{
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    // The history button goes just before the last item in the action row.
    actionRow()->insertWidget(actionRow()->count() - 1, m_historyButton);
    // The spec kind has no "value" filter, so the cast below yields nullptr and that window never
    // reruns on a change.
    connect(m_historyButton, &QPushButton::clicked, this, [this] { showHistory(); });
    // Another value to chart runs the query again.
    if (auto *value = qobject_cast<QComboBox *>(filterControl(QStringLiteral("value"))))
        connect(value, &QComboBox::currentIndexChanged, this, [this] { query(); });
    // No run has happened yet, so rows() is nullptr and this leaves the history button disabled.
    SalesAnalysisReport::updateActions();
}

void SalesAnalysisReport::showHistory()
{
    // The last run's current row decides the product. The dates and warehouse come from the panel
    // as it reads now, which may differ from the run's if they were edited since.
    qdb::Dataset *found = rows();
    if (!found || found->isEmpty())
        return;
    const quelt::ReportInput in = input();
    LineHistoryRequest request;
    request.kind = QStringLiteral("異動");
    request.itemNo = found->fieldByName(QStringLiteral("item_no")).asString();
    request.dateFrom = in.filter.dateFrom;
    request.dateTo = in.filter.dateTo;
    request.store = in.filter.warehouse;
    LineHistoryDialog::showHistory(this, request);
}

QVariant SalesAnalysisReport::reportValue(const QString &name) const
{
    if (name.compare(QLatin1String("chtyp"), Qt::CaseInsensitive) == 0) {
        // The chart type's index picks the variable, so 圓餅圖 at index 1 gives "s1"; text outside
        // the list gives an invalid QVariant.
        const qsizetype at = quelt::kChartTypes.indexOf(filterText(QStringLiteral("chart")));
        return at < 0 ? QVariant() : QVariant(QStringLiteral("s%1").arg(at));
    }
    if (name.compare(QLatin1String("chtyp2"), Qt::CaseInsensitive) == 0)
        return filterText(QStringLiteral("value")) == quelt::kAmount ? QStringLiteral("銷貨金額")
                                                                     : QStringLiteral("銷貨數量");
    return ReportWindow::reportValue(name);
}

void SalesAnalysisReport::updateActions()
{
    ReportWindow::updateActions();
    // The base pass runs first. The history button then needs an open, non-empty result, matching
    // the early return in showHistory.
    if (m_historyButton)
        m_historyButton->setEnabled(rows() && rows()->isActive() && !rows()->isEmpty());
}
