/*
 * Defines the register list report and its window. The definition offers an acquisition-date
 * range, a state and a sort choice. Its run opens fortune rows in one of two ways: for a toolbar
 * search, which ignores every filter, or for the filters, ordered by the sort's column. The window
 * turns the toolbar's search into a run whose input carries the search key. It reads the same sort
 * text to pick the printed layout.
 */
#include "assets/assetlistreport.h"

#include "assets/assetreportfilters.h"
#include "assets/assetrules.h"
#include "common/globals.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetListReport, "forlist");

namespace quelt {

namespace {

// The sort box: its text is the layout's "add".
const QString kSort = assets::kPlaceBox;
} // namespace

// search() inserts this key and the run tests for it, both through this one function, so the two
// always use the same string.
const QString &assetListSearch()
{
    static const QString text = QStringLiteral("search");
    return text;
}

// Only an exact text matches: "存放地點" gives for_add and forlist1, and any other text, empty
// included, gives no order.
std::optional<AssetListOrder> assetListOrder(const QString &choice)
{
    if (choice == QStringLiteral("財產編號"))
        return AssetListOrder{QStringLiteral("for_no"), QStringLiteral("forlist")};
    if (choice == QStringLiteral("存放地點"))
        return AssetListOrder{QStringLiteral("for_add"), QStringLiteral("forlist1")};
    if (choice == QStringLiteral("保管部門"))
        return AssetListOrder{QStringLiteral("for_dep"), QStringLiteral("forlist2")};
    return std::nullopt;
}

ReportDefinition assetListDefinition()
{
    ReportDefinition d(QStringLiteral("forlist"), QStringLiteral("財產目錄表"), QStringLiteral("財產目錄表"),
                       QStringLiteral("forlist"));
    d.filters = assets::dateRangeFilters(QStringLiteral("取得日期"));
    d.filters << assets::stateFilter();
    ReportFilter sort(FilterRole::Listed, QStringLiteral("排序"), kSort);
    sort.choices = {QStringLiteral("財產編號"), QStringLiteral("存放地點"), QStringLiteral("保管部門")};
    d.filters << sort.startSet();
    d.columns = {
        {QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
        {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 140},
        {QStringLiteral("for_gdata"), QStringLiteral("取得日期"), 80},
        {QStringLiteral("for_add"), QStringLiteral("存放地點"), 90},
        {QStringLiteral("for_ps"), QStringLiteral("單位"), 50},
        {QStringLiteral("for_tal"), QStringLiteral("數量"), 50, ColumnType::Quantity},
        {QStringLiteral("for_care"), QStringLiteral("保管人"), 70},
        {QStringLiteral("for_dep"), QStringLiteral("保管部門"), 80},
        {QStringLiteral("for_get"), QStringLiteral("取得成本"), 80, ColumnType::Amount},
        {QStringLiteral("for_save"), QStringLiteral("預留殘值"), 80, ColumnType::Amount},
        {QStringLiteral("for_re"), QStringLiteral("增值累計"), 80, ColumnType::Amount},
        {QStringLiteral("for_im"), QStringLiteral("減值累計"), 80, ColumnType::Amount},
    };
    d.exportedColumns = 12;
    d.textColumns = QStringLiteral("A:B");
    d.printFromStart = true;
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        // A search skips the date, state and sort filters entirely and takes assetLookup's number
        // order.
        if (in.texts.contains(assetListSearch())) {
            const assets::Statement found = assets::assetLookup(main_comp, in.text(assetListSearch()));
            return assets::openReportRows(rows, found.sql, found.params);
        }
        // Every register column: the layouts print more than the grid shows.
        QString sql = QStringLiteral("select * from fortune where comp = ?");
        QVariantList values{main_comp};
        const std::optional<AssetListOrder> order = assetListOrder(in.text(kSort));
        // An unknown sort opens the same columns with a condition that no row meets, so the grid
        // empties instead of the run failing.
        if (!order)
            return assets::openReportRows(rows, sql + QStringLiteral(" and 1 = 0"), values);
        assets::addEqual(sql, values, QStringLiteral("for_state"), in.text(assets::kStateBox));
        addRange(sql, values, QStringLiteral("for_gdata"), in.date(assets::kFromDate), in.date(assets::kToDate));
        // A place or department sort adds for_no as the second key, e.g. "order by for_dep,
        // for_no", so rows sharing a department appear in number order.
        sql += QStringLiteral(" order by ") + order->column;
        if (order->column != QStringLiteral("for_no"))
            sql += QStringLiteral(", for_no");
        return assets::openReportRows(rows, sql, values);
    };
    return d;
}

} // namespace quelt

AssetListReport::AssetListReport(QWidget *owner) : ReportWindow(quelt::assetListDefinition(), owner)
{
    AssetListReport::updateActions();
}

// Reads the sort text through kPlaceBox, the variable the sort box uses, and maps it with the same
// table the run uses.
QString AssetListReport::currentLayout() const
{
    const std::optional<quelt::AssetListOrder> order = quelt::assetListOrder(filterText(quelt::assets::kPlaceBox));
    return order ? order->layout : QString();
}

void AssetListReport::search(const QString &text)
{
    quelt::ReportInput in = input();
    in.texts.insert(quelt::assetListSearch(), text);
    runQuery(in, false);
}

// The base sets the actions first; the search edit and the search button are then enabled whatever
// the base decided.
void AssetListReport::updateActions()
{
    ReportWindow::updateActions();
    toolbar()->searchEdit()->setEnabled(true);
    toolbar()->searchButton()->setEnabled(true);
}
