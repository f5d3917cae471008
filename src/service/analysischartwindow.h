#pragma once

// The analysis charts, one window registered under four Names, each its
// source (analysischarts.h): "canaly1" repair items (L01), "canaly2" sales
// (L02), "canaly3" customer data (L03), "canaly4" customer contacts (L04).
// "開始統計" puts one point per distinct value of the chosen grouping into a
// bar, a line and a pie chart, each point its own colour; "圖表類別" shows
// one of them (none for a text that names none). "列印" prints the visible
// chart on the default printer and "匯出" saves it as a bitmap. The charts
// are drawn flat.

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QRadioButton>

#include <QBarCategoryAxis>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <functional>

#include "master/daterangefield.h"
#include "service/analysischarts.h"
#include "shell/recordwindow.h"

class QPrinter;

class AnalysisChartWindow final : public RecordWindow {
public:
    /// `name` is one of quelt::charts::chartNames().
    AnalysisChartWindow(const QString &name, QWidget *owner = nullptr);

    const quelt::charts::ChartSource &source() const { return m_source; }
    QLabel *title() const { return m_title; }
    /// The grouping choices, in the source's order.
    const QList<QRadioButton *> &choices() const { return m_choices; }
    QComboBox *kindBox() const { return m_kindBox; }
    /// The period; nullptr for the sources without one.
    DateRangeField *period() const { return m_period; }
    QPushButton *countButton() const { return m_countButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *exportButton() const { return m_exportButton; }

    QChartView *barView() const { return m_barView; }
    QChartView *lineView() const { return m_lineView; }
    QChartView *pieView() const { return m_pieView; }
    /// The bar chart's series: a set per point, its value at its own place.
    QStackedBarSeries *bars() const { return m_bars; }
    QLineSeries *line() const { return m_line; }
    QPieSeries *pie() const { return m_pie; }
    /// The chart shown; nullptr when none is.
    QChartView *visibleChart() const;

    /// "開始統計": the points of the chosen grouping into the three charts.
    void count();
    /// "圖表類別": "長條圖", "折線圖" or "圓餅圖"; any other text shows none.
    void showKind(const QString &kind);
    /// "列印": the visible chart on the default printer (with the print right).
    void printChart();
    /// "列印" follows the print right.
    void updateActions() override;
    /// The visible chart on a page of `printer`; false when it could not print.
    bool printChartTo(QPrinter &printer) const;
    /// "匯出": the visible chart as a bitmap where the user chooses.
    void exportChart();

    /// The desktop's save dialog, offered the suggested name (tests put
    /// their own choice here); empty when cancelled.
    static std::function<QString(QWidget *parent, const QString &suggested)> chooseExportFile;

private:
    QChartView *makeView(QChart *chart);
    void showPoints(const QList<quelt::charts::ChartPoint> &points);

    const quelt::charts::ChartSource m_source;
    QLabel *m_title;
    QList<QRadioButton *> m_choices;
    QComboBox *m_kindBox;
    DateRangeField *m_period = nullptr;
    QPushButton *m_countButton, *m_printButton, *m_exportButton;
    QChartView *m_barView, *m_lineView, *m_pieView;
    QStackedBarSeries *m_bars;
    QBarCategoryAxis *m_barAxis;
    QValueAxis *m_barValues;
    QLineSeries *m_line;
    QBarCategoryAxis *m_lineAxis;
    QValueAxis *m_lineValues;
    QPieSeries *m_pie;
};
