/*
 * Serves two stock movement queries over `stock_item`: one narrowed by colour and size, one by
 * batch. Each registered name builds a VariantMovementReport of its kind, and the kind chooses the
 * definition and the Narrowing. A run builds one shared condition and uses it three times: for the
 * period's rows shown in the grid, for the period's summed movement, and for the opening sum
 * before the first date. It returns the totals both as numbers and as layout variables. The window
 * adds three read-only total boxes that resultShown fills; on the colour-size kind, picking a
 * product refills the size and colour lists through productVariants.
 */
#include "reports/variantmovementreport.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/globals.h"
#include "common/linerules.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

// Opening the name "stocklist_1" builds the colour-and-size kind.
const quelt::WindowRegistrar colourSize("stocklist_1", [](QWidget *owner) -> QWidget * {
    return new VariantMovementReport(VariantMovementReport::Kind::ColourSize, owner);
});
// Opening the name "stocklist_2" builds the batch kind on the same window class.
const quelt::WindowRegistrar batch("stocklist_2", [](QWidget *owner) -> QWidget * {
    return new VariantMovementReport(VariantMovementReport::Kind::Batch, owner);
});

} // namespace

namespace quelt {
namespace {

// The file's own copy of the two kinds; each definition's run lambda passes the matching value, so
// the window's Kind never reaches the query code.
enum class Narrowing { ColourSize, Batch };

/// The product's lines (`item_no` always compared, so a blank product
/// matches no line that has one) in the warehouse, colour and size or batch
/// chosen. A blank batch keeps the lines that carry one.
void addNarrowing(QString &sql, QVariantList &values, const ReportInput &in, Narrowing narrowing)
{
    // The product condition is added before every other one, so both the period statement and the
    // opening statement are always limited to one item number.
    sql += QStringLiteral(" and item_no = ?");
    values << emptyText(in.text(QStringLiteral("itemno")));
    // An empty filter value adds neither text nor a bound value, which keeps the placeholders and
    // `values` in step. The column names come only from the literals below.
    const auto addEqual = [&](const char *column, const QString &value) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(column));
        values << value;
    };
    addEqual("stock_store", in.filter.warehouse);
    // Size is stored in `item_sp1` and colour in `item_sp`; each is compared only when its box
    // holds text.
    if (narrowing == Narrowing::ColourSize) {
        addEqual("item_sp1", in.text(QStringLiteral("size")));
        addEqual("item_sp", in.text(QStringLiteral("colour")));
    } else if (in.text(QStringLiteral("batch")).isEmpty()) {
        sql += QStringLiteral(" and item_part <> ''");
    } else {
        addEqual("item_part", in.text(QStringLiteral("batch")));
    }
}

/// Each quantity to the nearest whole number, halves to even, summed.
double wholeSum(const std::vector<QVariantList> &quantities)
{
    // Rounding happens per line before adding. For example, two lines of 0.5 each round to 0 and
    // 0, so the sum is 0, whereas rounding their plain sum of 1.0 would give 1.
    double sum = 0;
    for (const QVariantList &row : quantities)
        sum += roundHalfEven(row.value(0).toDouble());
    return sum;
}

// Builds `where` once and shares it: `period` adds the non-zero quantity and both date bounds for
// the listed rows and the movement, and the opening adds only "before the first date". So closing
// is always opening plus the lines listed.
ReportResult runVariantMovements(qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows, Narrowing narrowing)
{
    // Both dates are compared as typed: a blank first date admits every
    // earlier line, a blank last date none.
    const QString from = emptyText(in.filter.dateFrom);
    const QString to = emptyText(in.filter.dateTo);
    QString where = QStringLiteral(" from stock_item where comp = ?");
    QVariantList values{main_comp};
    addNarrowing(where, values, in, narrowing);
    // Lines with a zero quantity are left out of the list; they would add nothing to either sum.
    QString period = where + QStringLiteral(" and stock_num <> 0 and stock_date >= ? and stock_date <= ?");
    // A copy is made so that `values` keeps only the narrowing values, ready for the opening
    // statement with its single date.
    QVariantList periodValues = QVariantList(values) << from << to;
    // Both kinds select the same number of columns. The batch kind fills the tenth one with an
    // empty constant named "spare", which matches its hidden "spare" column.
    const QString spare =
        narrowing == Narrowing::ColourSize ? QStringLiteral("item_sp1") : QStringLiteral("'' as spare");
    // The grid rows come in document order (date, type, number, then line). A failed open ends the
    // run with the dataset's message, before any sum is taken.
    if (const Result opened =
            reopen(rows,
                   QStringLiteral("select stock_date, stock_store, stock_type, stock_no, item_no, item_name, "
                                  "stock_num, item_sp, item_part, %1")
                           .arg(spare)
                       + period + QStringLiteral(" order by stock_date, stock_type, stock_no, stock_sn"),
                   periodValues);
        !opened)
        return ReportResult::failed(opened.message());
    bool ok = false;
    // The movement is summed on the client from the same statement and values as the listed rows.
    // A failed read returns the connection's last error.
    const double movement =
        wholeSum(db.rows(QStringLiteral("select stock_num") + period, periodValues, &ok, qdb::Prepare::ForValues));
    if (!ok)
        return ReportResult::failed(db.lastError());
    // The opening covers every narrowed line dated before the first date, including zero-quantity
    // lines, which add nothing.
    const double opening =
        wholeSum(db.rows(QStringLiteral("select stock_num") + where + QStringLiteral(" and stock_date < ?"),
                         QVariantList(values) << from, &ok, qdb::Prepare::ForValues));
    if (!ok)
        return ReportResult::failed(db.lastError());

    ReportResult result;
    const double closing = opening + movement;
    // The totals map is what resultShown reads by the same three keys. The variables give the
    // layout the same numbers with no decimals.
    result.totals = {{QStringLiteral("opening"), opening},
                     {QStringLiteral("movement"), movement},
                     {QStringLiteral("closing"), closing}};
    result.variables = {{QStringLiteral("num1"), fmtText(QStringLiteral("%.0f"), opening)},
                        {QStringLiteral("num2"), fmtText(QStringLiteral("%.0f"), movement)},
                        {QStringLiteral("num3"), fmtText(QStringLiteral("%.0f"), closing)}};
    return result;
}

// The product filter must stay first: definitionOf wraps `filters.first()` to refill the size and
// colour lists after a pick.
QList<ReportFilter> movementFilters()
{
    return {
        productFilter(QStringLiteral("itemno")),
        ReportFilter(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1")).startSet().applyAlways(),
        ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")).startSet().applyAlways(),
        {FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store")},
    };
}

// The quantity column's type is the only difference: colour-size shows it as text, batch as a
// quantity.
QList<ReportColumn> movementColumns(ColumnType quantity)
{
    return {
        {QStringLiteral("stock_date"), QStringLiteral("單據日期"), 80},
        {QStringLiteral("stock_store"), QStringLiteral("異動倉庫"), 70},
        {QStringLiteral("stock_type"), QStringLiteral("單據類別"), 70},
        {QStringLiteral("stock_no"), QStringLiteral("單號"), 110},
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
        {QStringLiteral("stock_num"), QStringLiteral("異動數量"), 80, quantity},
    };
}

} // namespace

// The shared filters are followed by the two listed boxes that refillVariants fills. The grid
// gains colour and size columns after the shared seven.
ReportDefinition colourSizeMovementDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist_1"), QStringLiteral("顏色尺寸異動"),
                       QStringLiteral("顏色尺寸異動查詢"), QStringLiteral("list1_1"));
    d.filters = movementFilters();
    d.filters << ReportFilter{FilterRole::Listed, QStringLiteral("尺寸"), QStringLiteral("size")}
              << ReportFilter(FilterRole::Listed, QStringLiteral("顏色"), QStringLiteral("colour"))
                     .withNote(QStringLiteral("尺寸/顏色若不指定則代表查詢所有規格的異動"));
    d.columns = movementColumns(ColumnType::Text);
    d.columns << ReportColumn(QStringLiteral("item_sp"), QStringLiteral("顏色"), 70)
              << ReportColumn(QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 70);
    // Counted after the kind's own columns are appended, so every column is exported.
    d.exportedColumns = int(d.columns.size());
    d.csvName.clear();
    d.workbookFromLayout = true;
    d.workbookName = QStringLiteral("規格現量.xls");
    // The run only fixes the narrowing; the connection, input and dataset pass straight through.
    d.run = [](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runVariantMovements(db, in, rows, Narrowing::ColourSize);
    };
    return d;
}

ReportDefinition batchMovementDefinition()
{
    // Same shape as the colour-size definition: a plain batch text box instead of listed boxes,
    // and a batch column plus the hidden spare one.
    ReportDefinition d(QStringLiteral("stocklist_2"), QStringLiteral("批號異動"), QStringLiteral("批號異動查詢"),
                       QStringLiteral("list1_2"));
    d.filters = movementFilters();
    d.filters << ReportFilter{FilterRole::Text, QStringLiteral("批號"), QStringLiteral("batch")};
    d.columns = movementColumns(ColumnType::Quantity);
    d.columns << ReportColumn(QStringLiteral("item_part"), QStringLiteral("批號"), 90)
              << ReportColumn(QStringLiteral("spare"), QString(), 0).hidden();
    d.exportedColumns = int(d.columns.size());
    d.csvName.clear();
    d.workbookFromLayout = true;
    d.workbookName = QStringLiteral("批號異動.xls");
    d.run = [](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runVariantMovements(db, in, rows, Narrowing::Batch);
    };
    return d;
}

// Lists each distinct non-blank value of one column on the product's lines, sorted. The column is
// formatted into the statement, and only `item_sp1` and `item_sp` are passed in this file.
QStringList productVariants(qdb::Connection &db, const QString &itemNo, const QString &column)
{
    QStringList values;
    for (const QVariantList &row : db.rows(QStringLiteral("select distinct %1 from stock_item where comp = ? and "
                                                          "item_no = ? and %1 <> '' order by %1")
                                               .arg(column),
                                           {main_comp, itemNo}))
        values << row.value(0).toString();
    return values;
}

} // namespace quelt

namespace {

// The batch kind gets its definition unchanged. Only the colour-size kind gets a product picker
// that also refills the window's lists. `window` is captured here but used only when a pick
// happens, after the constructor has run.
quelt::ReportDefinition definitionOf(VariantMovementReport::Kind kind, VariantMovementReport *window)
{
    if (kind == VariantMovementReport::Kind::Batch)
        return quelt::batchMovementDefinition();
    quelt::ReportDefinition d = quelt::colourSizeMovementDefinition();
    // A product picked refills the size and colour lists with its own.
    quelt::CodePicker pick = d.filters.first().picker;
    // The wrapped picker still returns the picked number, so the panel fills the product box as
    // before; a cancelled pick refills nothing.
    d.filters.first().picker = [pick, window](QWidget *owner, const quelt::ReportInput &panel) {
        std::optional<QString> number = pick(owner, panel);
        if (number)
            window->refillVariants(*number);
        return number;
    };
    return d;
}

} // namespace

VariantMovementReport::VariantMovementReport(Kind kind, QWidget *owner) : ReportWindow(definitionOf(kind, this), owner)
{
    // Opens at its own size, not maximized.
    resize(900, 600);
    // Each total is a label and a read-only, right-aligned box in the action row, showing "0"
    // until the first result.
    const auto addTotal = [this](const QString &label) {
        actionRow()->addWidget(new QLabel(label, client()));
        auto *box = new QLineEdit(QStringLiteral("0"), client());
        box->setReadOnly(true);
        box->setMaximumWidth(90);
        box->setAlignment(Qt::AlignRight);
        actionRow()->addWidget(box);
        return box;
    };
    m_opening = addTotal(QStringLiteral("上期結存"));
    m_movement = addTotal(QStringLiteral("本期異動"));
    m_closing = addTotal(QStringLiteral("本期結存"));
}

// Each box is looked up by its filter variable. A missing control is skipped.
void VariantMovementReport::refillVariants(const QString &itemNo)
{
    const auto refill = [&](const char *variable, const char *column) {
        auto *box = static_cast<QComboBox *>(filterControl(QLatin1String(variable)));
        if (!box)
            return;
        box->clear();
        box->addItems(quelt::productVariants(mainDb(), itemNo, QLatin1String(column)));
        // No entry is chosen after a refill, so a new product starts with a blank size and colour,
        // which narrows nothing.
        box->setCurrentIndex(-1);
        box->setCurrentText(QString());
    };
    refill("size", "item_sp1");
    refill("colour", "item_sp");
}

// Copies the run's three totals into the boxes, with no decimals, each time a result is shown.
void VariantMovementReport::resultShown()
{
    const auto show = [this](QLineEdit *box, const char *total) {
        box->setText(quelt::fmtText(QStringLiteral("%.0f"), result().totals.value(QLatin1String(total))));
    };
    show(m_opening, "opening");
    show(m_movement, "movement");
    show(m_closing, "closing");
}
