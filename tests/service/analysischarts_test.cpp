// The analysis charts: each source's points per grouping as tables of
// cases without a window (the period, returns lowering sales, an unused
// repair item at 0, another company's rows never counted, an empty
// source), and the window offscreen: a point per value on the bar, line
// and pie series each in its own colour, the chart kind, printing and the
// saved bitmap.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QValueAxis>

#include <QBarSet>
#include <QPieSlice>

#include <cmath>

#include "common/globals.h"
#include "marketingfixture.h"
#include "service/analysischarts.h"
#include "service/analysischartwindow.h"
#include "support/builders.h"
#include "support/testdb.h"

namespace quelt::charts {
// Points in failure messages as label=value.
void PrintTo(const ChartPoint &p, std::ostream *out)
{
    *out << p.label.toStdString() << '=' << p.value;
}
} // namespace quelt::charts

namespace {

using quelt::charts::ChartPoint;
using Points = QList<ChartPoint>;

// Another company, whose rows are stored beside the marketing company's and must never be counted.
const QString kOther = QStringLiteral("其他公司");

class AnalysisChartTest : public MarketingTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        // Taken here, not at static start-up: the program's chooser may not exist yet then.
        chooseExport = AnalysisChartWindow::chooseExportFile;
        // R001 in May with two screen replacements and one cleaning, and R002 in January with one
        // reinstall. The other company reuses R001 with an item the marketing company never has.
        storeRepair(kMarketingComp, QStringLiteral("R001"), QStringLiteral("2024/05/10"), QStringLiteral("甲公司"),
                    {{"更換螢幕", "硬體"}, {"更換螢幕", "硬體"}, {"清潔", "保養"}});
        storeRepair(kMarketingComp, QStringLiteral("R002"), QStringLiteral("2024/01/05"), QStringLiteral("乙商行"),
                    {{"系統重灌", "軟體"}});
        storeRepair(kOther, QStringLiteral("R001"), QStringLiteral("2024/05/10"), QStringLiteral("甲公司"),
                    {{"更換螢幕", "硬體"}, {"外部項目", "硬體"}});

        const auto product = [this](const char *number, const char *name, const char *cat, const char *cat1) {
            ASSERT_TRUE(qtest::Product(QString::fromLatin1(number))
                            .name(QString::fromUtf8(name))
                            .category(QString::fromUtf8(cat))
                            .set(QStringLiteral("item_cat1"), QString::fromUtf8(cat1))
                            .store(db(), kMarketingComp));
        };
        // P1 in category A and P2 in B, both in sub-category a1. No P9 is stored.
        product("P1", "產品一", "A", "a1");
        product("P2", "產品二", "B", "a1");
        const auto document = [](const char *kind, const char *number, const char *date, const char *party,
                                 const char *name) {
            return qtest::Document(QString::fromUtf8(kind), QString::fromLatin1(number))
                .date(QString::fromLatin1(date))
                .party(QString::fromLatin1(party), QString::fromUtf8(name));
        };
        const auto store = [this](const qtest::Document &d, const QString &comp) { ASSERT_TRUE(d.store(db(), comp)); };
        // In May, P1 sells 10×100 = 1000 and P2 1×50 = 50, and the return of 2×100 brings P1 to
        // 800. D003 is in April, D004 sells the unknown P9 for 30, D005 is a purchase, and the
        // other company's D001 must add nothing.
        store(document("銷貨", "D001", "2024/05/10", "C001", "甲公司")
                  .line(QStringLiteral("P1"), 10, 100)
                  .line(QStringLiteral("P2"), 1, 50),
              kMarketingComp);
        store(document("銷貨退回", "D002", "2024/05/12", "C001", "甲公司").line(QStringLiteral("P1"), 2, 100),
              kMarketingComp);
        store(document("銷貨", "D003", "2024/04/01", "C002", "乙商行").line(QStringLiteral("P1"), 1, 999),
              kMarketingComp);
        store(document("銷貨", "D004", "2024/05/20", "C002", "乙商行").line(QStringLiteral("P9"), 1, 30),
              kMarketingComp);
        store(document("進貨", "D005", "2024/05/15", "S001", "丙供應").line(QStringLiteral("P1"), 5, 10),
              kMarketingComp);
        store(document("銷貨", "D001", "2024/05/10", "C001", "甲公司").line(QStringLiteral("P1"), 1, 7777), kOther);

        // Gives the parties' rows of cushis their names, so that talks can be grouped by party
        // name.
        for (const auto &[party, name] : {std::pair{"C001", "甲公司"}, {"C002", "乙商行"}, {"S001", "丙供應"}})
            exec(QStringLiteral("update cushis set cus_name = ? where cus_no = ?"),
                 {QString::fromUtf8(name), QString::fromLatin1(party)});
        // The other company's talk under the name 甲公司 must not raise that name's count.
        exec(QStringLiteral("insert into cushis (comp, cus_type, cus_no, cus_name, his_type) values (?, 'C', 'C009', "
                            "'甲公司', '拜訪')"),
             {kOther});
    }

    void TearDown() override
    {
        AnalysisChartWindow::chooseExportFile = chooseExport;
        MarketingTest::TearDown();
    }

    // One order header and one item row per pair. A repeated pair is a separate row and counts
    // twice.
    void storeRepair(const QString &comp, const QString &number, const QString &date, const QString &party,
                     std::initializer_list<std::pair<const char *, const char *>> items)
    {
        exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date, ser_name) values (?, ?, ?, ?)"),
             {comp, number, date, party});
        for (const auto &[name, category] : items)
            exec(QStringLiteral("insert into service_item (comp, ser_no, item_name, item_cat) values (?, ?, ?, ?)"),
                 {comp, number, QString::fromUtf8(name), QString::fromUtf8(category)});
    }

    // Empty bounds give an open period. On a failed read the message is reported and an empty list
    // returned, so the comparison fails with readable output.
    Points points(const QString &company, const char *source, int grouping, const QString &from = {},
                  const QString &to = {})
    {
        const quelt::charts::ChartSource *s = quelt::charts::chartSource(QString::fromLatin1(source));
        EXPECT_NE(s, nullptr);
        const quelt::Expected<Points> read = quelt::charts::chartPoints(db(), company, *s, grouping, from, to);
        EXPECT_TRUE(read.ok()) << read.message().toStdString();
        return read ? *read : Points{};
    }

    std::function<QString(QWidget *, const QString &)> chooseExport;
};

ChartPoint point(const char *label, double value)
{
    return {QString::fromUtf8(label), value};
}

TEST_P(AnalysisChartTest, EachSourceGivesAPointPerDistinctValue)
{
    const QString may1 = QStringLiteral("2024/05/01"), may31 = QStringLiteral("2024/05/31");
    struct Case {
        const char *name;
        const char *source;
        int grouping;
        QString from, to;
        Points expected;
    };
    // Repairs in May: 更換螢幕 2 and 清潔 1, while 系統重灌 is listed with 0 because its order is in
    // January. With the period open it counts 1. Sales in May: P1 800, P2 50, and P9 30 under an
    // empty name. The open period adds D003's 999 to 乙商行, giving 30 + 999 = 1029.
    const Case cases[] = {
        {"repair items: one used outside the period gives 0",
         "canaly1",
         0,
         may1,
         may31,
         {point("更換螢幕", 2), point("清潔", 1), point("系統重灌", 0)}},
        {"repair items: an open period counts every order",
         "canaly1",
         0,
         {},
         {},
         {point("更換螢幕", 2), point("清潔", 1), point("系統重灌", 1)}},
        {"repair categories", "canaly1", 1, may1, may31, {point("保養", 1), point("硬體", 2), point("軟體", 0)}},
        {"repair parties", "canaly1", 2, may1, may31, {point("乙商行", 0), point("甲公司", 3)}},
        {"sales by product: the return lowers it, a missing product unnamed",
         "canaly2",
         0,
         may1,
         may31,
         {point("產品一", 800), point("產品二", 50), point("", 30)}},
        {"sales by main category", "canaly2", 1, may1, may31, {point("", 30), point("A", 800), point("B", 50)}},
        {"sales by sub-category", "canaly2", 2, may1, may31, {point("", 30), point("a1", 850)}},
        {"sales by customer", "canaly2", 3, may1, may31, {point("乙商行", 30), point("甲公司", 850)}},
        {"sales of an open period", "canaly2", 3, {}, {}, {point("乙商行", 1029), point("甲公司", 850)}},
        {"party kinds: C and S", "canaly3", 0, {}, {}, {point("C", 3), point("S", 1)}},
        {"party areas", "canaly3", 1, {}, {}, {point("中區", 1), point("北區", 3)}},
        {"party trades, none counted together",
         "canaly3",
         2,
         {},
         {},
         {point("", 2), point("電子", 1), point("食品", 1)}},
        {"talks by party name",
         "canaly4",
         0,
         {},
         {},
         {point("", 1), point("丙供應", 1), point("乙商行", 1), point("甲公司", 2)}},
        {"talks by kind", "canaly4", 1, {}, {}, {point("拜訪", 3), point("電話", 2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(points(kMarketingComp, c.source, c.grouping, c.from, c.to), c.expected);
    }
}

// The sums of a period are planned for the values of each reading: on a
// PostgreSQL session none of them stays prepared, where from its sixth
// reading one plan made for any values would serve every period.
TEST_P(AnalysisChartTest, PeriodSumsArePlannedForTheValuesOfEachReading)
{
    // Only a PostgreSQL session is checked, because only there can a statement stay prepared.
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    for (const QString &name : quelt::charts::chartNames()) {
        const quelt::charts::ChartSource *s = quelt::charts::chartSource(name);
        for (int g = 0; g < s->groupings.size(); ++g) {
            SCOPED_TRACE(QString(name + QLatin1Char(' ') + s->groupings.at(g).caption).toStdString());
            // Each source and grouping is read over May. Afterwards no kept statement may read any
            // of the listed tables.
            points(kMarketingComp, name.toLatin1().constData(), g, QStringLiteral("2024/05/01"),
                   QStringLiteral("2024/05/31"));
            EXPECT_EQ(qtest::keptStatementsReading(db(), {QStringLiteral("service_item"), QStringLiteral("stock_item"),
                                                          QStringLiteral("stock_m"), QStringLiteral("custom"),
                                                          QStringLiteral("cushis")}),
                      std::vector<std::string>());
        }
    }
}

TEST_P(AnalysisChartTest, AnEmptySourceGivesNoPoints)
{
    for (const QString &name : quelt::charts::chartNames()) {
        const quelt::charts::ChartSource *s = quelt::charts::chartSource(name);
        for (int g = 0; g < s->groupings.size(); ++g) {
            SCOPED_TRACE(QString(name + QLatin1Char(' ') + s->groupings.at(g).caption).toStdString());
            // This company has no rows, so every source and grouping yields no points over an open
            // period.
            EXPECT_TRUE(points(QStringLiteral("空公司"), name.toLatin1().constData(), g).isEmpty());
        }
    }
}

TEST_P(AnalysisChartTest, TheWindowDrawsEachPointInItsOwnColourOnEveryChart)
{
    AnalysisChartWindow w(QStringLiteral("canaly2"));
    EXPECT_EQ(w.objectName(), QStringLiteral("canaly2"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("銷售分析圖表"));
    // Four groupings, the first chosen, and a period starting today.
    ASSERT_EQ(w.choices().size(), 4);
    EXPECT_TRUE(w.choices().at(0)->isChecked());
    ASSERT_NE(w.period(), nullptr);
    EXPECT_EQ(w.period()->dateFrom(), QStringLiteral("2024/05/17")); // today
    w.period()->setRange(QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31"));
    w.countButton()->click();
    EXPECT_TRUE(script->messages().empty());

    ASSERT_EQ(w.bars()->count(), 3);
    QSet<QRgb> colours;
    const QList<double> values{800, 50, 30};
    // One bar set per point, holding its value only at its own position and 0 at the others. This
    // lets each bar take a colour of its own, compared by the second stop of its gradient.
    for (int i = 0; i < 3; ++i) {
        QBarSet *set = w.bars()->barSets().at(i);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(set->at(j), i == j ? values.at(i) : 0.0);
        colours.insert(set->brush().gradient()->stops().at(1).second.rgb());
    }
    EXPECT_EQ(colours.size(), 3);
    EXPECT_EQ(w.bars()->barSets().at(1)->label(), QStringLiteral("產品二"));
    ASSERT_EQ(w.line()->count(), 3);
    EXPECT_EQ(w.line()->at(2).y(), 30);
    ASSERT_EQ(w.pie()->count(), 3);
    EXPECT_EQ(w.pie()->slices().at(0)->label(), QStringLiteral("產品一"));
    EXPECT_EQ(w.pie()->slices().at(0)->value(), 800);
    EXPECT_NE(w.pie()->slices().at(0)->color(), w.pie()->slices().at(1)->color());

    // The chart kind: one visible at a time, none for another text.
    struct Kind {
        const char *text;
        QChartView *shown;
    };
    // The edit text picks the one visible chart. A text that names no chart shows none.
    for (const Kind &k : {Kind{"折線圖", w.lineView()}, Kind{"圓餅圖", w.pieView()}, Kind{"甜甜圈", nullptr},
                          Kind{"長條圖", w.barView()}}) {
        SCOPED_TRACE(k.text);
        w.kindBox()->setEditText(QString::fromUtf8(k.text));
        EXPECT_EQ(w.visibleChart(), k.shown);
    }

    // Grouped again by customer: the series hold only the new points.
    w.choices().at(3)->setChecked(true);
    w.countButton()->click();
    EXPECT_EQ(w.bars()->count(), 2);
    EXPECT_EQ(w.pie()->count(), 2);
    EXPECT_EQ(w.line()->count(), 2);
}

TEST_P(AnalysisChartTest, CountsAreDrawnOnWholeTicks)
{
    // Parties by kind give C 3 and S 1.
    AnalysisChartWindow w(QStringLiteral("canaly3")); // parties by kind: 3 and 1
    w.countButton()->click();
    for (QChartView *view : {w.barView(), w.lineView()}) {
        const QList<QAbstractAxis *> axes = view->chart()->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        auto *axis = qobject_cast<QValueAxis *>(axes.first());
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->labelFormat(), QStringLiteral("%.0f"));
        // The distance between ticks. For example, 0 to 3 with 4 ticks gives 1, and it must be a
        // whole number.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        // The top of the axis reaches the largest count.
        EXPECT_GE(axis->max(), 3);
        EXPECT_EQ(step, std::floor(step)) << "a tick between whole counts";
    }
}

TEST_P(AnalysisChartTest, AnEmptySourceDrawsEmptyChartsWithoutAMessage)
{
    exec(QStringLiteral("delete from cushis"));
    AnalysisChartWindow w(QStringLiteral("canaly4"));
    // This source has no period selector.
    EXPECT_EQ(w.period(), nullptr);
    EXPECT_EQ(w.title()->text(), QStringLiteral("客戶洽談統計分析圖表"));
    w.countButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(w.bars()->count(), 0);
    EXPECT_EQ(w.line()->count(), 0);
    EXPECT_EQ(w.pie()->count(), 0);
}

TEST_P(AnalysisChartTest, TheVisibleChartIsSavedAsABitmapOfItsSizeAndPrinted)
{
    AnalysisChartWindow w(QStringLiteral("canaly3"));
    // Shown at a set size, so the saved bitmap has a known size to compare with.
    w.resize(900, 700);
    w.show();
    w.countButton()->click();

    QString offered;
    QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("圖.bmp"));
    // Records the suggested name and returns the temporary path.
    AnalysisChartWindow::chooseExportFile = [&](QWidget *, const QString &suggested) {
        offered = suggested;
        return path;
    };
    // The question after the export is answered Yes, so the file is opened. The question's default
    // button must still be No.
    script->answer(QMessageBox::Yes);
    w.exportButton()->click();
    EXPECT_EQ(offered, QStringLiteral("客戶統計圖.bmp"));
    EXPECT_EQ(lastText(), QStringLiteral("匯出完成, 是否開啟圖檔?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("離開確認"));
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    EXPECT_EQ(opened, QStringList{path});
    const QImage image(path, "BMP");
    ASSERT_FALSE(image.isNull());
    // The bitmap has the size of the bar view, the chart shown after counting.
    EXPECT_EQ(image.size(), w.barView()->size());

    // A cancelled choice does nothing.
    script->clear();
    // An empty path stands for a cancelled choice, and then nothing is written or asked.
    AnalysisChartWindow::chooseExportFile = [](QWidget *, const QString &) { return QString(); };
    w.exportButton()->click();
    EXPECT_TRUE(script->messages().empty());

    // Without a default printer the print is refused with a message.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        w.printButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("此電腦沒有預設的印表機, 無法列印!"));
    }

    // To a printer: a page of the chart.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(qtest::tempDir()).filePath(QStringLiteral("chart.pdf")));
    EXPECT_TRUE(w.printChartTo(printer));
    // More than 1000 bytes shows that a page was drawn into the PDF.
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 1000);
}

QUELT_INSTANTIATE_ENGINES(AnalysisChartTest);

} // namespace
