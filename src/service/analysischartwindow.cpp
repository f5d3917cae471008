/*
 * Builds one chart window for four registered names. The name picks a chart source that supplies
 * the caption, the grouping choices and whether a period is offered. A control panel sits above
 * three chart views (bar, line and pie), and only the view named by the kind box is visible.
 * Counting fetches the points for the checked grouping and period from quelt::charts::chartPoints
 * and refills all three charts from that one list, so switching kind later needs no new query.
 * Printing and export both act on whichever view is visible, and do nothing when none is.
 */
#include "service/analysischartwindow.h"

#include <QBarSet>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSlice>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

namespace {

const QString kBar = QStringLiteral("長條圖");
const QString kLine = QStringLiteral("折線圖");
const QString kPie = QStringLiteral("圓餅圖");

QWidget *makeChartWindow(const char *name, QWidget *owner)
{
    // The constructor dereferences chartSource(name), so the name must be one of the known chart
    // sources.
    return new AnalysisChartWindow(QString::fromLatin1(name), owner);
}

// Each registrar is given a window name and a factory; all four build the same class and differ
// only in the name passed on.
const quelt::WindowRegistrar repairChart("canaly1", [](QWidget *owner) { return makeChartWindow("canaly1", owner); });
const quelt::WindowRegistrar salesChart("canaly2", [](QWidget *owner) { return makeChartWindow("canaly2", owner); });
const quelt::WindowRegistrar partyChart("canaly3", [](QWidget *owner) { return makeChartWindow("canaly3", owner); });
const quelt::WindowRegistrar talkChart("canaly4", [](QWidget *owner) { return makeChartWindow("canaly4", owner); });

QString chooseExportOnDesktop(QWidget *parent, const QString &suggested)
{
    // The dialog may change the working folder; it is put back.
    const QString folder = QDir::currentPath();
    // The suggested name is placed in the current folder, and the filter offers only .bmp files.
    // Cancelling yields an empty path, which exportChart treats as no export.
    QString path = QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(suggested),
                                                QStringLiteral("bmp (*.bmp)"));
    QDir::setCurrent(folder);
    return path;
}

// A colour per point, hues spread by the golden angle so that neighbours
// differ however many points there are.
QColor pointColour(int index)
{
    // Saturation and value stay fixed and only the hue moves: index 0 gives hue 0, 1 gives 137, 2
    // gives 274 and 3 gives 51 (411 mod 360).
    return QColor::fromHsv((index * 137) % 360, 200, 230);
}

QBrush barBrush(const QColor &colour)
{
    // The gradient runs horizontally in each bar's own bounding box, darker at both edges than in
    // the middle, whatever the bar's width.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, colour.darker(130));
    g.setColorAt(0.5, colour.lighter(130));
    g.setColorAt(1, colour.darker(130));
    return g;
}

// Bottom to top, light cyan to blue; the walls white.
void paintBackground(QChart *chart, bool walls)
{
    // In ObjectBoundingMode, coordinates run 0..1 over the chart, so (0,1) to (0,0) spans its full
    // height at any size.
    QLinearGradient g(0, 1, 0, 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(128, 255, 255));
    g.setColorAt(1, QColor(0, 0, 255));
    chart->setBackgroundBrush(g);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    // With walls false (the pie), the plot area is left unpainted and the gradient shows through.
    chart->setPlotAreaBackgroundVisible(walls);
    // Animation is off, so refilled points appear in place at once.
    chart->setAnimationOptions(QChart::NoAnimation);
}

// A chart of one series over a category and a value axis, without legend.
QChart *chartWithAxes(QAbstractSeries *series, QBarCategoryAxis *&categories, QValueAxis *&values)
{
    auto *chart = new QChart;
    chart->addSeries(series);
    // The axes take the chart as parent and are returned through the reference parameters; the
    // constructor keeps them so showPoints can refill them.
    categories = new QBarCategoryAxis(chart);
    values = new QValueAxis(chart);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // The series and both axes must already be in the chart before attachAxis binds them together.
    series->attachAxis(categories);
    series->attachAxis(values);
    chart->legend()->hide();
    paintBackground(chart, true);
    return chart;
}

// The category axis takes each text once: labels that repeat (two products
// of one name) are told apart by invisible marks.
QStringList categoryLabels(const QList<quelt::charts::ChartPoint> &points)
{
    // For the labels A, B, A, the third label becomes A plus one zero-width space; a fourth A
    // would get two.
    QStringList labels;
    for (const quelt::charts::ChartPoint &p : points) {
        QString label = p.label;
        while (labels.contains(label))
            label += QChar(0x200B);
        labels << label;
    }
    return labels;
}

void setValueRange(QValueAxis *axis, const QList<quelt::charts::ChartPoint> &points)
{
    // Both bounds start at zero, so the axis always includes zero. Values 3..8 give 0..8, and
    // all-negative values give low..0.
    double low = 0, high = 0;
    for (const quelt::charts::ChartPoint &p : points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    // The bounds can only be equal when the list is empty or every value is zero; adding one unit
    // then gives the range 0..1.
    if (low == high)
        high = low + 1;
    axis->setRange(low, high);
    // applyNiceNumbers may widen the range and change the tick count, so the span below is read
    // back from the axis afterwards.
    axis->applyNiceNumbers();
    // Counts and whole amounts keep whole ticks: "0.75 筆" means nothing.
    // A span of up to ten gets a tick on every unit; wider nice ranges
    // already step by whole numbers.
    const bool whole = std::all_of(points.begin(), points.end(),
                                   [](const quelt::charts::ChartPoint &p) { return p.value == std::floor(p.value); });
    // std::all_of is true for an empty list, so 0..1 gets two ticks. If the nice range for values
    // 1, 3, 7 comes out as 0..8, the span is 8 and nine ticks are set.
    if (whole) {
        axis->setLabelFormat(QStringLiteral("%.0f"));
        const double span = axis->max() - axis->min();
        if (span <= 10)
            axis->setTickCount(static_cast<int>(std::lround(span)) + 1);
    }
}

} // namespace

// The hook is static, so one assignment replaces the dialog for every window; by default it is the
// desktop dialog above.
std::function<QString(QWidget *, const QString &)> AnalysisChartWindow::chooseExportFile = chooseExportOnDesktop;

AnalysisChartWindow::AnalysisChartWindow(const QString &name, QWidget *owner)
    : RecordWindow(owner), m_source(*quelt::charts::chartSource(name))
{
    setObjectName(m_source.name);
    setWindowTitle(m_source.caption);

    auto *panel = new QWidget(client());
    qui::setBackground(panel, main_panel_color);
    auto *panelLayout = new QHBoxLayout(panel);
    m_title = new QLabel(m_source.title, panel);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    panelLayout->addWidget(m_title);

    auto *choiceBox = new QGroupBox(m_source.choiceCaption, panel);
    auto *choiceLayout = new QHBoxLayout(choiceBox);
    auto *choiceGroup = new QButtonGroup(this);
    // count() turns the checked button's position back into a grouping index, so m_choices must
    // keep the source's order.
    for (const quelt::charts::Grouping &g : m_source.groupings) {
        auto *choice = new QRadioButton(g.caption, choiceBox);
        choiceGroup->addButton(choice);
        choiceLayout->addWidget(choice);
        m_choices << choice;
    }
    // This requires at least one grouping. Because the button group is exclusive, checking the
    // first one means count() always finds exactly one checked button.
    m_choices.first()->setChecked(true);
    panelLayout->addWidget(choiceBox);

    auto *settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("圖表類別"), panel), 0, 0);
    m_kindBox = new QComboBox(panel);
    // Because the box is editable, any typed text reaches showKind, and text naming none of the
    // three kinds hides all three views.
    m_kindBox->setEditable(true);
    m_kindBox->addItems({kBar, kLine, kPie});
    settings->addWidget(m_kindBox, 0, 1);
    // Sources without a period leave m_period null, and count() checks for that before reading
    // dates.
    if (m_source.hasPeriod) {
        m_period = new DateRangeField(DateRangeField::Rule::Independent, panel);
        m_period->from()->setBlankAllowed(true);
        m_period->to()->setBlankAllowed(true);
        const QString today = qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
        // Both ends start at today, and either may be blanked.
        m_period->setRange(today, today);
        auto *periodRow = new QHBoxLayout;
        m_period->addTo(periodRow, QStringLiteral("期間從"), panel);
        settings->addLayout(periodRow, 1, 0, 1, 2);
    }
    panelLayout->addLayout(settings);
    m_countButton = new QPushButton(QStringLiteral("開始統計"), panel);
    m_printButton = new QPushButton(QStringLiteral("列印"), panel);
    m_exportButton = new QPushButton(QStringLiteral("匯出"), panel);
    for (QPushButton *b : {m_countButton, m_printButton, m_exportButton})
        panelLayout->addWidget(b);
    panelLayout->addStretch();

    // Bars: a set per point holding its value at its own place, so that
    // each bar takes its own colour.
    m_bars = new QStackedBarSeries;
    m_bars->setLabelsVisible(true);
    QChart *barChart = chartWithAxes(m_bars, m_barAxis, m_barValues);
    m_line = new QLineSeries;
    m_line->setPointsVisible(false);
    QChart *lineChart = chartWithAxes(m_line, m_lineAxis, m_lineValues);

    auto *pieChart = new QChart;
    m_pie = new QPieSeries(pieChart);
    pieChart->addSeries(m_pie);
    paintBackground(pieChart, false);

    m_barView = makeView(barChart);
    m_lineView = makeView(lineChart);
    m_pieView = makeView(pieChart);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(panel);
    for (QChartView *view : {m_barView, m_lineView, m_pieView})
        layout->addWidget(view, 1);
    // The bar view is shown first, matching the box's first item, before any points exist.
    showKind(kBar);

    connect(m_kindBox, &QComboBox::currentTextChanged, this, [this](const QString &kind) { showKind(kind); });
    connect(m_countButton, &QPushButton::clicked, this, [this] { count(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printChart(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportChart(); });
    // The print button can only follow the print right once it exists, so this runs last.
    updateActions();
}

void AnalysisChartWindow::updateActions()
{
    RecordWindow::updateActions();
    m_printButton->setEnabled(rights().print);
}

QChartView *AnalysisChartWindow::makeView(QChart *chart)
{
    auto *view = new QChartView(chart, client());
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(400, 300);
    return view;
}

QChartView *AnalysisChartWindow::visibleChart() const
{
    // isHidden is used rather than isVisible, so the chosen view counts as shown even before the
    // window itself is on screen.
    for (QChartView *view : {m_barView, m_lineView, m_pieView}) {
        if (!view->isHidden())
            return view;
    }
    return nullptr;
}

void AnalysisChartWindow::showKind(const QString &kind)
{
    m_barView->setVisible(kind == kBar);
    m_lineView->setVisible(kind == kLine);
    m_pieView->setVisible(kind == kPie);
}

void AnalysisChartWindow::count()
{
    const auto chosen =
        std::find_if(m_choices.cbegin(), m_choices.cend(), [](QRadioButton *b) { return b->isChecked(); });
    // The offset of the checked button in m_choices is the grouping index passed to chartPoints.
    const int grouping = int(chosen - m_choices.cbegin());
    const QString from = m_period ? m_period->dateFrom() : QString();
    const QString to = m_period ? m_period->dateTo() : QString();
    const quelt::Expected<QList<quelt::charts::ChartPoint>> points =
        quelt::charts::chartPoints(mainDb(), main_comp, m_source, grouping, from, to);
    // On failure the charts keep their previous points.
    if (!points) {
        qui::showDataError(points.message());
        return;
    }
    showPoints(*points);
    // This reapplies the box's current text, so the view follows the kind shown in the box.
    showKind(m_kindBox->currentText());
}

void AnalysisChartWindow::showPoints(const QList<quelt::charts::ChartPoint> &points)
{
    // The series and the category axes are all emptied first, so a count with no points leaves
    // blank charts, and the value axes fall back to 0..1.
    m_bars->clear();
    m_barAxis->clear();
    m_line->clear();
    m_lineAxis->clear();
    m_pie->clear();
    const QStringList labels = categoryLabels(points);
    m_barAxis->append(labels);
    m_lineAxis->append(labels);
    // With n points, each bar set holds n values that are zero everywhere except at its own index.
    // With three points, set 1 holds 0, v1, 0, so each category shows one bar in that set's
    // colour.
    for (int i = 0; i < points.size(); ++i) {
        const quelt::charts::ChartPoint &p = points.at(i);
        const QColor colour = pointColour(i);
        auto *set = new QBarSet(p.label);
        for (int j = 0; j < points.size(); ++j)
            set->append(j == i ? p.value : 0.0);
        set->setColor(colour);
        set->setBrush(barBrush(colour));
        set->setLabelColor(Qt::black);
        m_bars->append(set);

        // The x value is the index, which matches category positions 0..n-1. The point has to be
        // appended before setPointConfiguration can colour it with its bar's colour.
        m_line->append(i, p.value);
        m_line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, colour);

        QPieSlice *slice = m_pie->append(p.label, p.value);
        slice->setColor(colour);
        slice->setLabelVisible(true);
    }
    // Both value axes get the same range from the same points.
    setValueRange(m_barValues, points);
    setValueRange(m_lineValues, points);
}

bool AnalysisChartWindow::printChartTo(QPrinter &printer) const
{
    QChartView *view = visibleChart();
    // With no visible chart, printChartTo reports success, so printChart shows no error.
    if (!view)
        return true;
    QPainter painter;
    // begin fails when the printer cannot be opened; returning false lets printChart report it.
    if (!painter.begin(&printer))
        return false;
    // The view's on-screen size is scaled to fit the printable rect while keeping its proportions.
    // For example, an 800x600 view on a 4800x6800 page renders at 4800x3600 from the top left.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    QSize size = view->size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    // This resolves to QGraphicsView::render, which redraws the scene into the target rect rather
    // than copying screen pixels.
    view->render(&painter, QRectF(QPointF(0, 0), size));
    return painter.end();
}

void AnalysisChartWindow::printChart()
{
    // The method returns without a visible chart or without the print right, whatever the button's
    // state.
    if (!visibleChart() || !rights().print)
        return;
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        qui::messageBox(QStringLiteral("此電腦沒有預設的印表機, 無法列印!"), QStringLiteral("列印"),
                        QMessageBox::Warning);
        return;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    if (!printChartTo(printer))
        qui::messageBox(QStringLiteral("列印失敗!"), QStringLiteral("列印"), QMessageBox::Warning);
}

void AnalysisChartWindow::exportChart()
{
    QChartView *view = visibleChart();
    if (!view)
        return;
    // An empty path from the hook means the user cancelled, and nothing is written.
    const QString path = chooseExportFile(this, m_source.exportName);
    if (path.isEmpty())
        return;
    // The white fill means any area the view leaves unpainted comes out white rather than as
    // uninitialised pixels.
    QPixmap image(view->size());
    image.fill(Qt::white);
    // QWidget::render is named explicitly because QGraphicsView's render hides it. This copies the
    // widget at its on-screen size, unlike printing, which scales the scene to the page.
    view->QWidget::render(&image);
    // A failed save shows the path with native separators and stops before the open question.
    if (!image.save(path, "BMP")) {
        qui::messageBox(QStringLiteral("圖檔無法存檔: ") + QDir::toNativeSeparators(path), QStringLiteral("資料錯誤"),
                        QMessageBox::Critical);
        return;
    }
    // The question defaults to No; only Yes opens the saved bitmap through the system tool hooks.
    if (qui::messageBox(QStringLiteral("匯出完成, 是否開啟圖檔?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        quelt::sysToolHooks().openDocument(path);
}
