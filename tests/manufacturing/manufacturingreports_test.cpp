// Manufacturing order printing and the manufacturing reports on both engines:
// the print dialog ("indusrep") driven as a user drives it, rendering to
// text, RTF, pictures and a recording mail program; the runs of the
// outstanding-quantity reports and the material movement report as tables
// of cases without widgets; their windows offscreen (titles per kind, a kind
// change forgetting the run, exports read back, orders and slips opened).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "common/globals.h"
#include "manufacturing/manufacturingprintdialog.h"
#include "manufacturing/materialmovementreport.h"
#include "manufacturing/outstandingquantityreport.h"
#include "platform/db/dataset.h"
#include "platform/office/csv.h"
#include "platform/office/sheetreader.h"
#include "platform/report/report.h"
#include "printing/mailcompose.h"
#include "shell/mainwindow.h"
#include "shell/systools.h"
#include "support/printtopdf.h"
#include "support/reportplans.h"
#include "support/sessiontest.h"

namespace {

using quelt::manufacturing::Outstanding;

const QString kComp = QStringLiteral("測試公司");

// Converts the UTF-8 bytes of a literal, so that the Chinese kind, party and title texts compare
// equal to the strings that the code under test produces.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

/// The name every test product carries on its lines.
QString nameOf(const QString &item)
{
    // Every line written by storeOrder, storeLine, storeProductionOrder and storeComponent takes
    // its name from here. The expected rows can therefore spell each product's name as this prefix
    // plus the code, as in 品A001.
    return S("品") + item;
}

// Each test gets a logged-in session on one company and warehouse, a temporary application
// directory, and hooks that record opened files and composed mails instead of acting on them. The
// helpers below write orders and the lines that cite them straight into the kind's tables, so the
// report runs see exactly the history that each case describes.
class ManufacturingReportTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        // The hooks and the dialog's remembered run are cleared before the session starts, so
        // nothing left over from an earlier test reaches this one.
        quelt::resetSysToolHooks();
        ManufacturingPrintDialog::forgetRunState();
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        logIn(kComp, S("總倉"));
        // The masks set here decide how quantities, prices and amounts print, and the expected row
        // texts in the cases below are written against these settings.
        main_user_computer = QString();
        main_qty_mask = QStringLiteral("0");
        main_price_mask = QStringLiteral("#,##0.00");
        main_amt_mask = QStringLiteral("#,##0");

        // Layouts are copied into rep/ and pictures are read from image/ under this directory.
        // Exports and rendered pages land in temp/ here too, so every file a test checks is inside
        // the test's own temporary directory.
        main_app_path = qtest::tempDir();
        QDir app(main_app_path);
        ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
        ASSERT_TRUE(
            qtest::copyLayouts({"indus1.frf", "indus2.frf", "mlist1.frf", "mlist2.frf", "mlist3.frf", "mlist4.frf"}));
        ASSERT_TRUE(app.mkpath(QStringLiteral("image")));
        // The red 40x30 PNG is the picture of product A001, found through this picture path, so
        // the rendered orders have an image to carry.
        link_pic_path = QStringLiteral(".\\image\\");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(app.filePath(QStringLiteral("image/a001.png"))));
        // Opening a file only records its path and reports success, so a test can check which file
        // was opened without launching a viewer.
        quelt::sysToolHooks().openDocument = [this](const QString &path) {
            opened << path;
            return true;
        };
        // Each composed mail is kept in `mails` and a default Result is returned. A test can
        // install a refusing composer later to try the failure path.
        quelt::setMailComposer([this](const qnet::MailMessage &m) {
            mails.push_back(m);
            return quelt::Result();
        });
        // Printing is sent to a PDF file in the application directory, so no real printer is
        // involved.
        qtest::printToPdf(app.filePath(QStringLiteral("printed.pdf")));

        // The fixture data: one company with its title, one warehouse, customers C001 (with mail)
        // and C002 (without), supplier S001 with mail, and products A001 to A003 plus material
        // M001. Only A001 has a picture.
        ASSERT_TRUE(qtest::Company(kComp).title(S("測試股份有限公司")).store(db()));
        ASSERT_TRUE(qtest::Warehouse(S("總倉")).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001"))
                        .name(S("大同"))
                        .mail(S("c001@example.tw"))
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C002")).name(S("小明")).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("S001"))
                        .name(S("永豐"))
                        .mail(S("s001@example.tw"))
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                        .name(S("螺絲"))
                        .picture(QStringLiteral("a001.png"))
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A002")).name(S("螺帽")).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A003")).name(S("墊片")).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("M001")).name(S("鋼材")).store(db(), kComp));
    }

    void TearDown() override
    {
        // The dataset was built on db(), so it is dropped before the session it points into is
        // torn down. The hooks go back to their defaults before the base teardown, and the run
        // state is forgotten again afterwards.
        m_rows.reset();
        quelt::setMailComposer(nullptr);
        qrep::setPrintDialogHook(nullptr);
        quelt::resetSysToolHooks();
        main_user_computer = QString();
        SessionTest::TearDown();
        ManufacturingPrintDialog::forgetRunState();
    }

    /// A processing or subcontract order through the kind's own tables.
    void storeOrder(const QString &kind, const QString &number, const QString &date, const QString &party,
                    std::initializer_list<std::tuple<const char *, double, double>> lines,
                    const QString &due = QStringLiteral("2024/05/31"))
    {
        // Each order gets a short name of 簡 plus the party code and a salesperson. The long name
        // is 名稱 plus the party code. The due date in stock_date1 defaults to 2024/05/31, which the
        // due-date range case relies on.
        qtest::Document order(kind, number);
        order.date(date)
            .party(party, QString(S("名稱") + party))
            .set(QStringLiteral("stock_sname"), QString(S("簡") + party))
            .set(QStringLiteral("stock_date1"), due)
            .set(QStringLiteral("stock_sale"), S("李業務"))
            .set(QStringLiteral("stock_save"), QStringLiteral("tester"));
        // Each tuple is item, quantity and unit price. Lines keep their given order, which is why
        // I01's two A001 lines can be told apart as 10 and 8.
        for (const auto &[item, quantity, price] : lines)
            order.line(qtest::Line(QLatin1String(item), quantity, price).name(nameOf(QLatin1String(item))));
        // ASSERT inside a void helper only returns from the helper. The test goes on unless it
        // checks for fatal failures itself.
        ASSERT_TRUE(order.store(db(), kComp));
    }

    /// A production order: its header and one line in `indus_m`/`indus_item`.
    void storeProductionOrder(const QString &number, const QString &item, double quantity)
    {
        qtest::Row header;
        // The production order is built as a raw row because it has no party name or line prices.
        // stock_part carries the department that the unissued and unreceived cases show in place
        // of a party name.
        for (const auto &[column, value] :
             std::initializer_list<std::pair<const char *, QVariant>>{{"comp", kComp},
                                                                      {"stock_type", S("製令")},
                                                                      {"stock_no", number},
                                                                      {"stock_date", QStringLiteral("2024/05/13")},
                                                                      {"stock_date1", QStringLiteral("2024/05/31")},
                                                                      {"stock_ip", QStringLiteral("C001")},
                                                                      {"stock_part", S("生產部")},
                                                                      {"stock_save", QStringLiteral("tester")},
                                                                      {"stock_store", S("總倉")}})
            header.set(QLatin1String(column), value);
        ASSERT_TRUE(header.insert(db(), QStringLiteral("indus_m")));
        // The single line is always numbered 001 and carries the whole ordered quantity of the
        // product.
        exec(QStringLiteral("insert into indus_item (comp, stock_type, stock_no, stock_sn, item_no, item_name, item_q) "
                            "values (?, ?, ?, '001', ?, ?, ?)"),
             {kComp, S("製令"), number, item, nameOf(item), quantity});
    }

    void storeComponent(const QString &kind, const QString &order, const QString &parent, const QString &component,
                        double quantity)
    {
        // A bill-of-materials row ties a component and its needed quantity to one parent product
        // of one order. The unissued report compares each row against the issues recorded for that
        // same parent.
        exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, item_name, "
                            "item_q) values (?, ?, ?, ?, '01', ?, ?, ?)"),
             {kComp, kind, order, parent, component, nameOf(component), quantity});
    }

    /// A line of a stock document citing an order (`sourceKind` empty: none).
    void storeLine(const QString &kind, const QString &number, const QString &party, const QString &item,
                   double quantity, const QString &sourceKind = {}, const QString &sourceNo = {},
                   const QString &parent = {}, const QString &date = QStringLiteral("2024/05/14"))
    {
        // stock_sn comes from a counter shared by every line a test writes, so no two lines
        // collide, even when several share a slip number such as S01 or L01. The quantity goes
        // into both item_q and stock_num.
        exec(QStringLiteral(
                 "insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                 "stock_ip, stock_store, item_no, item_name, item_q, stock_num, srec_type, srec_no, indus_no) "
                 "values (?, ?, ?, ?, 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {kComp, kind, number, QString::number(++m_lineNo), date, party, S("總倉"), item, nameOf(item), quantity,
              quantity, sourceKind.isEmpty() ? QVariant() : QVariant(sourceKind),
              sourceNo.isEmpty() ? QVariant() : QVariant(sourceNo), parent});
    }

    /// The orders and their citing lines the report cases read.
    void storeOutstandingHistory()
    {
        // Two lines of A001 (10, 8) with 12 sold against them, and A002
        // over-delivered; a return citing the order counts for nothing.
        storeOrder(S("代工"), QStringLiteral("I01"), QStringLiteral("2024/05/10"), QStringLiteral("C001"),
                   {{"A001", 10, 100}, {"A002", 5, 50}, {"A001", 8, 90}});
        // With A001 lines of 10 and 8 on I01, the 4 and 8 sold here make 12. That fills the first
        // line and leaves 6 on the second. If the return of 3 below were netted, the second line
        // would show 9 instead.
        storeLine(S("銷貨"), QStringLiteral("S01"), QStringLiteral("C001"), QStringLiteral("A001"), 4, S("代工"),
                  QStringLiteral("I01"));
        storeLine(S("銷貨"), QStringLiteral("S01"), QStringLiteral("C001"), QStringLiteral("A001"), 8, S("代工"),
                  QStringLiteral("I01"));
        storeLine(S("銷貨"), QStringLiteral("S02"), QStringLiteral("C001"), QStringLiteral("A002"), 6, S("代工"),
                  QStringLiteral("I01"));
        storeLine(S("銷貨退回"), QStringLiteral("B01"), QStringLiteral("C001"), QStringLiteral("A001"), 3, S("代工"),
                  QStringLiteral("I01"));
        // Nothing delivered; 0.1 held in single precision reads "0".
        storeOrder(S("代工"), QStringLiteral("I02"), QStringLiteral("2024/05/12"), QStringLiteral("C002"),
                   {{"A002", 3, 50}, {"A003", 0.1, 7.25}}, QStringLiteral("2024/06/01"));
        storeOrder(S("代工"), QStringLiteral("I03"), QStringLiteral("2024/04/01"), QStringLiteral("C001"),
                   {{"A001", 2, 100}});
        // A receipt of 4 counts against the subcontract order, a sale does not.
        storeOrder(S("託工"), QStringLiteral("T01"), QStringLiteral("2024/05/11"), QStringLiteral("S001"),
                   {{"A001", 10, 30}});
        // The receipt of 4 against T01's 10 leaves 6. The sale of 5 citing T01 would have left 1
        // if sales counted for subcontract orders.
        storeLine(S("進貨"), QStringLiteral("G01"), QStringLiteral("S001"), QStringLiteral("A001"), 4, S("託工"),
                  QStringLiteral("T01"));
        storeLine(S("銷貨"), QStringLiteral("S03"), QStringLiteral("C001"), QStringLiteral("A001"), 5, S("託工"),
                  QStringLiteral("T01"));
        // M001 under two parents of I01: what was issued for one parent
        // never counts for the other.
        storeComponent(S("代工"), QStringLiteral("I01"), QStringLiteral("A001"), QStringLiteral("M001"), 20);
        storeComponent(S("代工"), QStringLiteral("I01"), QStringLiteral("A002"), QStringLiteral("M001"), 5);
        storeLine(S("領料"), QStringLiteral("L01"), QString(), QStringLiteral("M001"), 12, S("代工"),
                  QStringLiteral("I01"), QStringLiteral("A001"));
        storeLine(S("領料"), QStringLiteral("L01"), QString(), QStringLiteral("M001"), 5, S("代工"),
                  QStringLiteral("I01"), QStringLiteral("A002"));
        // Received into stock: all of A001, 2 of A002.
        storeLine(S("入庫"), QStringLiteral("K01"), QString(), QStringLiteral("A001"), 18, S("代工"),
                  QStringLiteral("I01"));
        storeLine(S("入庫"), QStringLiteral("K01"), QString(), QStringLiteral("A002"), 2, S("代工"),
                  QStringLiteral("I01"));
        // A production order of the department, nothing issued or received.
        storeProductionOrder(QStringLiteral("P01"), QStringLiteral("A001"), 4);
        storeComponent(S("製令"), QStringLiteral("P01"), QStringLiteral("A001"), QStringLiteral("M001"), 8);
        // Another company's order is never read.
        qtest::Document(S("代工"), QStringLiteral("I09")).line(QStringLiteral("A001"), 50, 1).store(db(), S("別家"));
    }

    void storeSlips()
    {
        // These slips are dated 2024/05/14 by default, inside the default run range of 2024/05/01
        // to 2024/05/17. N04 is dated 2024/04/30 and only shows when the range start is blank.
        // C009 is a party that was never stored, and U02 is an issue to a customer.
        storeLine(S("進料"), QStringLiteral("N02"), QStringLiteral("C001"), QStringLiteral("A002"), 3, S("代工"),
                  QStringLiteral("I01"));
        storeLine(S("進料"), QStringLiteral("N03"), QStringLiteral("C009"), QStringLiteral("A001"), 2);
        storeLine(S("進料"), QStringLiteral("N01"), QStringLiteral("C001"), QStringLiteral("A001"), 5, S("代工"),
                  QStringLiteral("I01"));
        storeLine(S("進料"), QStringLiteral("N04"), QStringLiteral("C001"), QStringLiteral("A001"), 1, {}, {}, {},
                  QStringLiteral("2024/04/30"));
        storeLine(S("出料"), QStringLiteral("U01"), QStringLiteral("S001"), QStringLiteral("M001"), 7, S("託工"),
                  QStringLiteral("T01"));
        storeLine(S("出料"), QStringLiteral("U02"), QStringLiteral("C001"), QStringLiteral("M001"), 1);
    }

    quelt::ReportResult run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input)
    {
        // Every run gets a fresh dataset that replaces the previous one, so shownRows always reads
        // the latest run only.
        m_rows = std::make_unique<qdb::Dataset>(&db());
        return definition.run(db(), input, *m_rows);
    }

    QStringList shownRows(const QStringList &fields) const
    {
        // Before any run there is no dataset, and the answer is an empty list.
        return m_rows ? qtest::rowsOf(*m_rows, fields) : QStringList();
    }

    static quelt::ReportInput input(const QString &kind,
                                    std::initializer_list<std::pair<const char *, QString>> texts = {})
    {
        quelt::ReportInput in;
        in.texts.insert(QStringLiteral("kind"), kind);
        // Every input starts with the range 2024/05/01 to 2024/05/17, which leaves out I03 (dated
        // 2024/04/01) and N04. An entry whose name contains "date", such as sdate1, goes into the
        // dates and overrides these defaults. An empty text blanks the date.
        in.dates = {{QStringLiteral("date1"), QStringLiteral("2024/05/01")},
                    {QStringLiteral("date2"), QStringLiteral("2024/05/17")}};
        for (const auto &[variable, text] : texts) {
            const QString name = QLatin1String(variable);
            if (name.contains(QStringLiteral("date")))
                in.dates.insert(name, text);
            else
                in.texts.insert(name, text);
        }
        return in;
    }

    std::unique_ptr<ManufacturingPrintDialog> openPrint(const QString &kind, const QString &number = {})
    {
        // The dialog takes the kind and the number of the calling editor from these globals when
        // it is built. An empty number means the dialog was opened without a current order.
        main_stock_type = kind;
        main_stock_no = number;
        return std::make_unique<ManufacturingPrintDialog>();
    }

    // Lists the stock_no of each document the dialog currently has listed, in the dialog's order.
    static QStringList listed(DocumentOutputDialog &d) { return qtest::valuesOf(d.documents(), "stock_no"); }

    QString appFile(const QString &relative) const { return QDir(main_app_path).filePath(relative); }

    std::unique_ptr<qdb::Dataset> m_rows;
    std::vector<qnet::MailMessage> mails;
    QStringList opened;
    int m_lineNo = 0;
};

// --- The print dialog --------------------------------------------------------

TEST_P(ManufacturingReportTest, AnEditorsPrintListsExactlyItsOrder)
{
    // I01 exists as a processing order, as a subcontract order and as a sales document. A dialog
    // opened from an editor must still list only the I01 of its own kind.
    storeOrder(S("代工"), QStringLiteral("I01"), QStringLiteral("2024/05/10"), QStringLiteral("C001"),
               {{"A001", 2, 10}});
    storeOrder(S("代工"), QStringLiteral("I02"), QStringLiteral("2024/05/10"), QStringLiteral("C001"),
               {{"A001", 2, 10}});
    storeOrder(S("託工"), QStringLiteral("I01"), QStringLiteral("2024/05/10"), QStringLiteral("S001"),
               {{"A001", 2, 10}});
    qtest::Document(S("銷貨"), QStringLiteral("I01")).store(db(), kComp);

    const struct {
        const char *kind, *title, *layout;
    } cases[] = {{"代工", "客戶代工單", "rep/indus1.frf"}, {"託工", "廠商託工單", "rep/indus1.frf"}};
    // Both kinds print through the same layout and differ only in the title label.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto d = openPrint(S(c.kind), QStringLiteral("I01"));
        EXPECT_EQ(d->objectName(), QStringLiteral("indusrep"));
        EXPECT_EQ(d->windowTitle(), S("單據列印"));
        EXPECT_EQ(d->titleLabel()->text(), S(c.title));
        EXPECT_EQ(listed(*d), QStringList{QStringLiteral("I01")});
        EXPECT_EQ(d->documents().fieldByName(QStringLiteral("stock_type")).asString(), S(c.kind));
        EXPECT_TRUE(d->previewButton()->isVisibleTo(d.get()));
        EXPECT_FALSE(d->printButton()->isVisibleTo(d.get()));
        EXPECT_TRUE(d->partyFromEdit()->isVisibleTo(d.get()));
        EXPECT_FALSE(d->amountsBox()->isVisibleTo(d.get()));
        // The preview is modal, and this answer closes it at once so the click returns.
        script->onModal([](QDialog &) { return 0; });
        d->previewButton()->click();
        EXPECT_EQ(ManufacturingPrintDialog::runState().layoutPath, QLatin1String(c.layout));
        d->reject();
        // Rejecting the dialog leaves the global order number empty.
        EXPECT_TRUE(main_stock_no.isEmpty());
    }
}

TEST_P(ManufacturingReportTest, TheFromDateCalendarAlsoSetsTheToDate)
{
    auto d = openPrint(S("代工"));
    d->dateFromButton()->click();
    // Choosing a from-date copies it into the to-date as well. Choosing a to-date afterwards
    // leaves the from-date alone.
    d->calendar()->choose(QDate(2024, 5, 3));
    EXPECT_EQ(d->dateFromEdit()->maskedText(), QStringLiteral("2024/05/03"));
    EXPECT_EQ(d->dateToEdit()->maskedText(), QStringLiteral("2024/05/03"));
    d->dateToButton()->click();
    d->calendar()->choose(QDate(2024, 5, 9));
    EXPECT_EQ(d->dateFromEdit()->maskedText(), QStringLiteral("2024/05/03"));
    EXPECT_EQ(d->dateToEdit()->maskedText(), QStringLiteral("2024/05/09"));
}

TEST_P(ManufacturingReportTest, AProductionOrderSearchIgnoresTheParty)
{
    storeProductionOrder(QStringLiteral("P01"), QStringLiteral("A001"), 4);
    storeProductionOrder(QStringLiteral("P02"), QStringLiteral("A002"), 1);
    auto d = openPrint(S("製令"));
    EXPECT_EQ(d->titleLabel()->text(), S("生產製令單"));
    for (QWidget *w : std::initializer_list<QWidget *>{d->partyLabel(), d->partyFromEdit(), d->partyToEdit(),
                                                       d->partyFromButton(), d->partyToButton()})
        EXPECT_FALSE(w->isVisibleTo(d.get()));
    // A party code typed into the hidden field has no effect. P01 and P02 both have party C001, so
    // a party filter would have listed neither.
    d->partyFromEdit()->setText(QStringLiteral("ZZZ"));
    d->searchButton()->click();
    EXPECT_EQ(listed(*d), (QStringList{QStringLiteral("P01"), QStringLiteral("P02")}));
    // Kind, date, number, clerk and department are shown; party and amounts not.
    for (int c = 0; c < 13; ++c) {
        const QString field = d->grid()->gridColumn(c).fieldName;
        const bool shown =
            QStringList{"stock_type", "stock_date", "stock_no", "stock_save", "stock_part"}.contains(field);
        EXPECT_EQ(!d->grid()->isColumnHidden(c), shown) << field.toStdString();
    }
    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    EXPECT_EQ(ManufacturingPrintDialog::runState().layoutPath, QStringLiteral("rep/indus2.frf"));
    // The two pages come from the two production orders, one page each. The department text
    // reaching the page shows that the header's stock_part is printed.
    EXPECT_EQ(d->report().pageCount(), 2);
    QString text;
    for (const auto &page : d->report().document().pages)
        text += page.text();
    EXPECT_TRUE(text.contains(S("生產部")));
}

TEST_P(ManufacturingReportTest, PreviewRtfAndPicturesGiveAPagePerOrder)
{
    for (const char *no : {"I01", "I02", "I03"})
        storeOrder(S("代工"), QLatin1String(no), QStringLiteral("2024/05/10"), QStringLiteral("C001"),
                   {{"A001", 2, 10}, {"A002", 1, 5}});
    storeComponent(S("代工"), QStringLiteral("I01"), QStringLiteral("A001"), QStringLiteral("M001"), 4);
    auto d = openPrint(S("代工"));
    // Ticking the components box makes the report value bom read Y, and M001, which is a component
    // of I01 only, appears on I01's page.
    d->componentsBox()->setChecked(true);
    d->searchButton()->click();
    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    // Three orders give three pages. The values below are the switches and texts the dialog hands
    // to the layout, checked as they stand after this preview. pichead is left unset.
    EXPECT_EQ(d->report().pageCount(), 3);
    EXPECT_EQ(d->reportValue(QStringLiteral("bom")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(d->reportValue(QStringLiteral("sp")).toString(), QStringLiteral("N"));
    EXPECT_EQ(d->reportValue(QStringLiteral("speck_prt")).toString(), QStringLiteral("0"));
    EXPECT_EQ(d->reportValue(QStringLiteral("smoney")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(d->reportValue(QStringLiteral("stock_option")).toString(), S("加扣款"));
    EXPECT_FALSE(d->reportValue(QStringLiteral("pichead")).isValid());
    const QString first = d->report().document().pages.front().text();
    for (const char *text : {"客戶代工單", "I01", "名稱C001", "品A001", "M001"})
        EXPECT_TRUE(first.contains(S(text))) << text;

    d->rtfButton()->click();
    // The RTF of the whole report is written under temp/ and opened through the recorded hook.
    const QString rtf = appFile(QStringLiteral("temp/單據.rtf"));
    ASSERT_TRUE(QFileInfo::exists(rtf));
    EXPECT_EQ(opened, QStringList{rtf});

    opened.clear();
    // The current record is moved to the second order, I02. The pictures are named after it but
    // still cover all three pages, I02_1 to I02_3 with no fourth. Only the first picture is
    // opened.
    d->documents().setRecNo(2);
    d->picturesButton()->click();
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(QFileInfo::exists(appFile(QStringLiteral("temp/I02_%1.jpg").arg(page)))) << page;
    EXPECT_FALSE(QFileInfo::exists(appFile(QStringLiteral("temp/I02_4.jpg"))));
    EXPECT_EQ(opened, QStringList{appFile(QStringLiteral("temp/I02_1.jpg"))});
}

TEST_P(ManufacturingReportTest, MailGoesOneMessagePerOrderWithItsOwnPictures)
{
    storeOrder(S("託工"), QStringLiteral("T01"), QStringLiteral("2024/05/10"), QStringLiteral("S001"),
               {{"A001", 2, 10}});
    // A customer's number on a subcontract order: no supplier, no recipient.
    storeOrder(S("託工"), QStringLiteral("T02"), QStringLiteral("2024/05/11"), QStringLiteral("C001"),
               {{"A001", 2, 10}});
    storeOrder(S("託工"), QStringLiteral("T03"), QStringLiteral("2024/05/12"), QStringLiteral("S001"),
               {{"A002", 2, 10}});
    auto d = openPrint(S("託工"));
    // Before a search nothing is listed.
    for (QPushButton *b : {d->picturesButton(), d->mailButton()}) {
        script->clear();
        b->click();
        EXPECT_EQ(script->lastText(), S("沒有選取單據!"));
        EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    }
    EXPECT_TRUE(mails.empty());

    d->searchButton()->click();
    // The current record is moved here, but mailing still sends one message per listed order, in
    // list order. The current record has no effect on mailing.
    d->documents().setRecNo(2);
    d->mailButton()->click();
    ASSERT_EQ(mails.size(), 3u);
    const struct {
        const char *number, *address;
    } expected[] = {{"T01", "s001@example.tw"}, {"T02", nullptr}, {"T03", "s001@example.tw"}};
    for (size_t i = 0; i < mails.size(); ++i) {
        SCOPED_TRACE(expected[i].number);
        const qnet::MailMessage &m = mails[i];
        EXPECT_EQ(m.subject, S("託工") + QLatin1String(expected[i].number));
        EXPECT_EQ(m.text, m.subject);
        if (expected[i].address) {
            ASSERT_EQ(m.to.size(), 1);
            EXPECT_EQ(m.to[0].address, QLatin1String(expected[i].address));
            EXPECT_EQ(m.to[0].name, S("永豐"));
        } else {
            EXPECT_TRUE(m.to.isEmpty());
        }
        ASSERT_EQ(m.attachments.size(), 1);
        // Each message attaches only the first rendered page of its own order,
        // temp/<number>_1.jpg.
        const QString picture = appFile(QStringLiteral("temp/%1_1.jpg").arg(QLatin1String(expected[i].number)));
        EXPECT_EQ(QFileInfo(m.attachments[0].path), QFileInfo(picture));
        EXPECT_TRUE(QFileInfo::exists(picture));
    }

    // A failed hand-off is told once; every order is still tried.
    int tries = 0;
    // This composer refuses every message. All three orders are still attempted, and the refusal
    // text appears once rather than once per order.
    quelt::setMailComposer([&tries](const qnet::MailMessage &) {
        ++tries;
        return quelt::Result::refused(S("無法開啟郵件程式，請自行以郵件程式寄出。"));
    });
    script->clear();
    d->mailButton()->click();
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(script->messages().size(), 1u);
}

// --- The report runs --------------------------------------------------------

TEST_P(ManufacturingReportTest, OutstandingQuantitiesOfPartialCompleteAndOverDeliveredOrders)
{
    storeOutstandingHistory();
    // Each case names the report, the kind and the input, and lists the rows expected in P01 to
    // P10 plus order_kind, joined by |. The title variable of every run must equal the case's
    // kind.
    struct Case {
        const char *name;
        Outstanding report;
        QString kind;
        quelt::ReportInput input;
        QStringList rows; // P01..P10, order_kind
    };
    const QString processing = S("代工");
    const Case cases[] = {
        {"12 delivered of lines of 10 and 8 leave 0 and 6; over-delivered A002 and the return list nothing; 0.1 reads "
         "0",
         Outstanding::Undelivered,
         processing,
         input(processing),
         {S("A001|品A001|NT$|C001|簡C001|I01|李業務|8|6|90.0|代工"),
          S("A002|品A002|NT$|C002|簡C002|I02|李業務|3|3|50.0|代工"),
          S("A003|品A003|NT$|C002|簡C002|I02|李業務|0|0|7.3|代工")}},
        {"a party range",
         Outstanding::Undelivered,
         processing,
         input(processing, {{"cus1", QStringLiteral("C002")}}),
         {S("A002|品A002|NT$|C002|簡C002|I02|李業務|3|3|50.0|代工"),
          S("A003|品A003|NT$|C002|簡C002|I02|李業務|0|0|7.3|代工")}},
        {"a due-date range",
         Outstanding::Undelivered,
         processing,
         input(processing, {{"sdate1", QStringLiteral("2024/05/31")}, {"sdate2", QStringLiteral("2024/05/31")}}),
         {S("A001|品A001|NT$|C001|簡C001|I01|李業務|8|6|90.0|代工")}},
        {"blank dates list every date",
         Outstanding::Undelivered,
         processing,
         input(processing, {{"date1", QString()}, {"date2", QString()}}),
         {S("A001|品A001|NT$|C001|簡C001|I01|李業務|8|6|90.0|代工"),
          S("A002|品A002|NT$|C002|簡C002|I02|李業務|3|3|50.0|代工"),
          S("A003|品A003|NT$|C002|簡C002|I02|李業務|0|0|7.3|代工"),
          S("A001|品A001|NT$|C001|簡C001|I03|李業務|2|2|100.0|代工")}},
        {"a subcontract order counts its receipts only",
         Outstanding::Undelivered,
         S("託工"),
         input(S("託工")),
         {S("A001|品A001|NT$|S001|簡S001|T01|李業務|10|6|30.0|託工")}},
        {"components compared per parent",
         Outstanding::Unissued,
         processing,
         input(processing),
         {S("A001|M001|品M001|C001|簡C001|I01|20|8|||代工")}},
        {"a production order's components under its department",
         Outstanding::Unissued,
         S("製令"),
         input(S("製令")),
         {S("A001|M001|品M001|C001|生產部|P01|8|8|||製令")}},
        {"output not yet received",
         Outstanding::Unreceived,
         processing,
         input(processing),
         {S("|A002|品A002|C001|簡C001|I01|5|3|||代工"), S("|A002|品A002|C002|簡C002|I02|3|3|||代工"),
          S("|A003|品A003|C002|簡C002|I02|0|0|||代工")}},
        {"a production order's output",
         Outstanding::Unreceived,
         S("製令"),
         input(S("製令")),
         {S("|A001|品A001|C001|生產部|P01|4|4|||製令")}},
    };
    const QStringList fields{"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10", "order_kind"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::manufacturing::outstandingDefinition(c.report, c.kind), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows(fields), c.rows);
        EXPECT_EQ(result.variables.value(QStringLiteral("title")).toString(), c.kind);
    }
    // The rows are this login's, under the report's key; another login's stay.
    exec(QStringLiteral("insert into report1 (comp, account, login_host, type, P01) values (?, 'other', '', ?, 'X')"),
         {kComp, S("代工入庫")});
    run(quelt::manufacturing::outstandingDefinition(Outstanding::Unreceived), input(processing));
    // The unreceived run lists three rows (I01 A002, I02 A002, I02 A003), and exactly these are
    // stored for tester.
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where comp = ? and type = ? and account = 'tester'"),
                    {kComp, S("代工入庫")}),
              3);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from report1 where type = ? and account = 'other'"), {S("代工入庫")}), 1);
}

TEST_P(ManufacturingReportTest, MaterialMovementListsLinesWithTheirPartiesAndSources)
{
    storeSlips();
    const struct {
        const char *name;
        quelt::ReportInput input;
        // Fields P02 to P08: product, name, party, party name, slip, quantity, and source as
        // kind-number, or '-' when no order is cited.
        QStringList rows; // P02..P08
    } cases[] = {
        {"receipts by product, then slip; an unknown party has no name; no source reads '-'",
         input(S("進料")),
         {S("A001|品A001|C001|大同|N01|5|代工-I01"), S("A001|品A001|C009||N03|2|-"),
          S("A002|品A002|C001|大同|N02|3|代工-I01")}},
        {"blank dates list every date",
         input(S("進料"), {{"date1", QString()}}),
         {S("A001|品A001|C001|大同|N01|5|代工-I01"), S("A001|品A001|C009||N03|2|-"), S("A001|品A001|C001|大同|N04|1|-"),
          S("A002|品A002|C001|大同|N02|3|代工-I01")}},
        {"issues name their suppliers only",
         input(S("出料")),
         {S("M001|品M001|S001|永豐|U01|7|託工-T01"), S("M001|品M001|C001||U02|1|-")}},
        {"a party range",
         input(S("出料"), {{"cus1", QStringLiteral("S001")}, {"cus2", QStringLiteral("S001")}}),
         {S("M001|品M001|S001|永豐|U01|7|託工-T01")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(quelt::manufacturing::materialMovementDefinition(), c.input);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(shownRows({"P02", "P03", "P04", "P05", "P06", "P07", "P08"}), c.rows);
    }
}

// The reports' statements that list or sum a range of slips and orders are
// planned for the values of each run: on a PostgreSQL session none of them
// stays prepared, where from its sixth run one plan made for any values
// would serve every range.
TEST_P(ManufacturingReportTest, RangeStatementsArePlannedForTheValuesOfEachRun)
{
    // The check needs a server that keeps prepared statements. On the other engine the test is
    // skipped.
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    const QString processing = S("代工");
    // Each named definition is run with its input, and the helper inspects the statements that
    // touch stock_item and stock_m.
    qtest::expectRangesPlannedForTheirValues(
        db(),
        {{"material receipts", quelt::manufacturing::materialMovementDefinition(), input(S("進料"))},
         {"undelivered", quelt::manufacturing::outstandingDefinition(Outstanding::Undelivered, processing),
          input(processing)},
         {"unissued", quelt::manufacturing::outstandingDefinition(Outstanding::Unissued, processing),
          input(processing)},
         {"unreceived", quelt::manufacturing::outstandingDefinition(Outstanding::Unreceived, processing),
          input(processing)}},
        {QStringLiteral("stock_item"), QStringLiteral("stock_m")});
}

// --- The report windows -----------------------------------------------------

TEST_P(ManufacturingReportTest, TheWindowsTitleTheirColumnsByKind)
{
    storeOutstandingHistory();
    // The two windows with a fixed kind each have their own object name, caption and title. The
    // kind filter is locked, and the party column's title follows the kind.
    const struct {
        const char *name, *caption, *title, *kind, *party;
    } fixed[] = {{"manuflist1", "代工未交", "代工未交統計表", "代工", "客戶編號"},
                 {"manuflist1_1", "託工未交", "託工未交統計表", "託工", "廠商編號"}};
    for (const auto &c : fixed) {
        SCOPED_TRACE(c.name);
        OutstandingQuantityReport w(Outstanding::Undelivered, S(c.kind));
        EXPECT_EQ(w.objectName(), QLatin1String(c.name));
        EXPECT_EQ(w.windowTitle(), S(c.caption));
        EXPECT_EQ(w.title()->text(), S(c.title));
        EXPECT_FALSE(w.filterControl(QStringLiteral("kind"))->isEnabled());
        EXPECT_EQ(w.grid()->gridColumn(2).title, S(c.party));
        // Print stays disabled until a query has produced rows.
        EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
    }

    // With no fixed kind, the window starts with the number column titled for purchase orders.
    // Each kind chosen afterwards retitles the columns.
    OutstandingQuantityReport w(Outstanding::Unissued, QString());
    EXPECT_EQ(w.objectName(), QStringLiteral("manuflist2"));
    EXPECT_EQ(w.grid()->gridColumn(5).title, S("採購單號"));
    const struct {
        const char *kind, *party, *partyName, *number;
        bool partyShown;
    } kinds[] = {{"代工", "客戶編號", "客戶名稱", "代工單號", true},
                 {"託工", "廠商編號", "廠商名稱", "託工單號", true},
                 {"製令", "廠商編號", "部門名稱", "製令單號", false}};
    // Every question the query asks is answered No, so no preview opens during these queries.
    script->answerEveryBoxWith(QMessageBox::No);
    for (const auto &c : kinds) {
        SCOPED_TRACE(c.kind);
        w.setFilterText(QStringLiteral("kind"), S(c.kind));
        // A kind change forgets the last run until the next query.
        EXPECT_EQ(w.rows(), nullptr);
        EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());
        EXPECT_FALSE(w.workbookButton()->isEnabled());
        w.queryButton()->click();
        ASSERT_NE(w.rows(), nullptr);
        EXPECT_TRUE(w.toolbar()->printButton()->isEnabled());
        EXPECT_EQ(w.grid()->gridColumn(4).title, S(c.partyName));
        EXPECT_EQ(w.grid()->gridColumn(5).title, S(c.number));
        // For production orders the party-number column is hidden, and the department name takes
        // column 4.
        EXPECT_EQ(!w.grid()->isColumnHidden(3), c.partyShown);
        if (c.partyShown) {
            EXPECT_EQ(w.grid()->gridColumn(3).title, S(c.party));
        }
    }
}

TEST_P(ManufacturingReportTest, ExportsReadBackWithHiddenColumnsBlankOrLeftOut)
{
    storeOutstandingHistory();
    // The production kind hides the party column, so the export checks below can see how a hidden
    // column is written.
    script->answerEveryBoxWith(QMessageBox::No);
    OutstandingQuantityReport w(Outstanding::Unissued, QString());
    w.setFilterText(QStringLiteral("kind"), S("製令"));
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    w.queryButton()->click();
    ASSERT_EQ(w.rows()->recordCount(), 1);

    w.workbookButton()->click();
    qoffice::Sheet sheet;
    // In the workbook the hidden column keeps its place with an empty title and value. Columns 1
    // to 8 line up with the grid.
    ASSERT_TRUE(qoffice::readSheet(w.workbookPath(), QStringLiteral("Sheet1"), &sheet).ok);
    const QStringList titles{S("母件編號"), S("零件編號"), S("產品名稱"), QString(),
                             S("部門名稱"), S("製令單號"), S("需求數量"), S("未領數量")};
    const QStringList values{"A001", "M001", S("品M001"), QString(), S("生產部"), "P01", "8", "8"};
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(sheet.text(1, c), titles[c - 1]);
        EXPECT_EQ(sheet.text(2, c), values[c - 1]);
    }

    w.csvButton()->click();
    QList<QStringList> rows;
    qoffice::CsvOptions big5;
    big5.encoding = qoffice::Encoding::Big5;
    // The CSV is written in Big5 and read back with that encoding. The hidden column is dropped
    // there, so seven fields remain per row.
    ASSERT_TRUE(qoffice::readCsv(w.csvPath(), &rows, big5).ok);
    ASSERT_EQ(rows.size(), 2);
    QStringList shownTitles = titles, shownValues = values;
    shownTitles.removeAt(3);
    shownValues.removeAt(3);
    EXPECT_EQ(rows[0].mid(0, 7), shownTitles);
    EXPECT_EQ(rows[1].mid(0, 7), shownValues);

    // The movement report exports its seven columns in grid order.
    storeSlips();
    MaterialMovementReport m;
    EXPECT_EQ(m.objectName(), QStringLiteral("manuflist4"));
    m.setFilterText(QStringLiteral("kind"), S("出料"));
    m.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    m.queryButton()->click();
    EXPECT_EQ(m.grid()->gridColumn(4).title, S("出料單號"));
    m.csvButton()->click();
    ASSERT_TRUE(qoffice::readCsv(m.csvPath(), &rows, big5).ok);
    // The header and the two issues of the default range, U01 and U02, make three rows. U01 comes
    // first.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(0, 7), (QStringList{S("產品編號"), S("產品名稱"), S("廠商編號"), S("廠商名稱"), S("出料單號"),
                                              S("出料數量"), S("來源單據")}));
    EXPECT_EQ(rows[1].mid(0, 7), (QStringList{"M001", S("品M001"), "S001", S("永豐"), "U01", "7", S("託工-T01")}));
}

TEST_P(ManufacturingReportTest, OpeningADocumentOpensItsEditorAtTheOrder)
{
    storeOutstandingHistory();
    storeSlips();
    MainWindow form;
    form.resize(1280, 900);
    script->answerEveryBoxWith(QMessageBox::No);
    // The tester user is given full rights on these program codes so that the editors can open.
    // u_lock is the only right denied.
    for (const char *code : {"P01", "P02", "P03", "P04", "P041"})
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')"),
             {kComp, QLatin1String(code)});
    struct Case {
        const char *name;
        std::function<std::unique_ptr<ReportWindow>()> make;
        const char *kind, *editor, *number;
    };
    // Each report window kind opens a named editor window for the chosen row's order or slip. The
    // first row's kind and number become the global current document.
    const Case cases[] = {
        {"processing order",
         [] { return std::make_unique<OutstandingQuantityReport>(Outstanding::Undelivered, S("代工")); }, "代工",
         "indus", "I01"},
        {"subcontract order",
         [] { return std::make_unique<OutstandingQuantityReport>(Outstanding::Undelivered, S("託工")); }, "託工",
         "indus_2", "T01"},
        {"production order",
         [] { return std::make_unique<OutstandingQuantityReport>(Outstanding::Unreceived, QString()); }, "製令",
         "indus_3", "P01"},
        {"material receipt", [] { return std::make_unique<MaterialMovementReport>(); }, "進料", "manuf", "N01"},
        {"material issue", [] { return std::make_unique<MaterialMovementReport>(); }, "出料", "manuf_1", "U01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindow> w = c.make();
        w->setFilterText(QStringLiteral("kind"), S(c.kind));
        w->setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
        // Opening a document is disabled until a query has produced rows.
        EXPECT_FALSE(w->openDocumentButton()->isEnabled());
        w->queryButton()->click();
        ASSERT_TRUE(w->openDocumentButton()->isEnabled());
        ASSERT_FALSE(w->rows()->isEmpty());
        // The first row of each run is the one expected: I01, T01, P01, N01 and U01 respectively.
        w->rows()->first();
        w->openDocumentButton()->click();
        EXPECT_NE(form.findChildWindow(QLatin1String(c.editor)), nullptr);
        EXPECT_EQ(main_stock_type, S(c.kind));
        EXPECT_EQ(main_stock_no, QLatin1String(c.number));
    }
}

TEST_P(ManufacturingReportTest, ThePrintedReportCarriesTheKindAndRows)
{
    storeOutstandingHistory();
    OutstandingQuantityReport w(Outstanding::Undelivered, S("代工"));
    w.setFilterText(QStringLiteral("date1"), QStringLiteral("2024/05/01"));
    // Answering Yes to the query's question shows the preview, and the modal hook counts it.
    // Exactly one preview is expected per query.
    script->answer(QMessageBox::Yes);
    int previews = 0;
    script->onModal([&previews](QDialog &) {
        ++previews;
        return 0;
    });
    w.queryButton()->click();
    EXPECT_EQ(previews, 1);
    QString text;
    for (const auto &page : w.report().document().pages)
        text += page.text() + u'\n';
    // The printed pages carry the company title, the report title, the range start, both listed
    // orders and the outstanding-quantity column heading.
    for (const char *expected : {"測試股份有限公司", "代工未交統計表", "2024/05/01", "I01", "I02", "未出數量"})
        EXPECT_TRUE(text.contains(S(expected))) << expected;
}

} // namespace

// Each test above is run once on each database engine.
QUELT_INSTANTIATE_ENGINES(ManufacturingReportTest);
