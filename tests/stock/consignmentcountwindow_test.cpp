// The consignment count window offscreen, for both Names: a new sheet,
// the party through the picker with its previous count, load-all and its
// refusal, the save, review locking save, delete and load and opening the
// conversions, a converted sheet's book loaded again without its own
// documents, the stock lookup, the calendar, printing and the designer.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "lookups/documentsearchdialog.h"
#include "lookups/stocklookupdialog.h"
#include "master/datefield.h"
#include "master/partypicker.h"
#include "platform/ui/dbcontrols.h"
#include "platform/db/dataset.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "platform/ui/dbgrid.h"
#include "shell/recordtoolbar.h"
#include "stock/consignmentcountwindow.h"
#include "support/pickerinput.h"
#include "support/printtopdf.h"
#include "support/sessiontest.h"
#include "support/typing.h"

namespace {

// Tests drive ConsignmentCountWindow offscreen against a session database that SetUp seeds with
// one warehouse, two products, one customer and one supplier. Most tests run both sheet kinds in
// turn inside one fixture instance, setting main_stock_type to the kind's word before each window
// is built. The helpers storePlacement and countedSheet give each step a known book: a placement
// of A001 and, where needed, a saved sheet counting part of it. Each modal dialog is answered by a
// handler registered on script before the click that opens it, and the window's messages are read
// back through lastText and lastCaption.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

} // namespace

class ConsignmentCountWindowTest : public qtest::SessionTest {
protected:
    // Each ASSERT_TRUE here stops SetUp at the first failed store, so a test never runs against a
    // partly seeded book.
    void SetUp() override
    {
        SessionTest::SetUp();
        logIn(kComp, kStore);
        ASSERT_TRUE(qtest::Warehouse(kStore).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                        .name(QStringLiteral("襯衫"))
                        .listPrice(100)
                        .cost(60)
                        .store(db(), kComp));
        // A002's cost of 120 is the price a picked line takes when no placement holds the product,
        // as the first test checks.
        ASSERT_TRUE(qtest::Product(QStringLiteral("A002"))
                        .name(QStringLiteral("長褲"))
                        .listPrice(200)
                        .cost(120)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001")).fullName(QStringLiteral("甲客")).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("S001")).fullName(QStringLiteral("甲廠")).store(db(), kComp));
    }

    // A001 5 placed with (held for) the party on 2024/05/01 at 90.
    bool storePlacement(const QString &kind, const QString &party)
    {
        // The document number is the party code plus a fixed suffix, so the customer and supplier
        // placements stored in one test never collide.
        return qtest::Document(kind, party + QStringLiteral("1130501001"))
            .date(QStringLiteral("2024/05/01"))
            .party(party)
            .line(qtest::Line(QStringLiteral("A001"), 5, 90))
            .store(db(), kComp);
    }

    // A sheet of the party at 2024/05/17 holding A001 5 (placed at 90), counted 3, saved.
    void countedSheet(ConsignmentCountWindow &window, const QString &party)
    {
        // takeParty sets the party directly, skipping the picker that the first test drives
        // through the party button.
        window.takeParty(party, QStringLiteral("對象"));
        window.loadAllButton()->click();
        // A failed ASSERT inside this void helper only returns from the helper, so a caller keeps
        // going unless it wraps the call in ASSERT_NO_FATAL_FAILURE, as the concurrent-save test
        // does.
        ASSERT_EQ(window.sheet().lines().recordCount(), 1);
        // On the single loaded line this counts 3 of the 5 placed, leaving a difference of 2 for
        // the conversions to act on.
        window.sheet().setCounted(3);
        window.toolbar()->saveButton()->click();
        ASSERT_FALSE(window.sheet().isNew());
    }
};

namespace {

// One row per sheet kind: the sheet's word, the placement kind it counts, the party code, the
// expected title of grid column 7, and the caption of the differences-conversion button.
struct KindCase {
    const char *word, *placed, *party, *q2Title, *convertCaption, *firstKind;
};
// The customer row pairs with C001 and the supplier row with S001, the two parties SetUp stores.
const KindCase kKinds[] = {
    {"寄賣盤點", "寄賣", "C001", "本期寄賣", "盤點轉銷貨", "銷貨"},
    {"託售盤點", "託售", "S001", "本期託售", "盤點轉進貨", "進貨"},
};

} // namespace

TEST_P(ConsignmentCountWindowTest, ASheetIsCountedSavedAndReviewed)
{
    struct Case {
        const char *word, *placed, *party, *q2Title;
    } cases[] = {
        {"寄賣盤點", "寄賣", "C001", "本期寄賣"},
        {"託售盤點", "託售", "S001", "本期託售"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const QString party = QString::fromUtf8(c.party);
        ASSERT_TRUE(storePlacement(QString::fromUtf8(c.placed), party));
        main_stock_type = QString::fromUtf8(c.word);
        ConsignmentCountWindow window;
        // Column 7's title follows the kind, so a window built before main_stock_type is set would
        // show the wrong heading.
        EXPECT_EQ(window.lineGrid()->gridColumn(7).title, QString::fromUtf8(c.q2Title));
        // No sheet of the kind yet: a new one, numbered by today.
        ASSERT_TRUE(window.sheet().isNew());
        EXPECT_EQ(window.sheet().number(), QStringLiteral("R1130517001"));
        window.loadAllButton()->click();
        // With no party chosen, load-all refuses with a message and adds no lines.
        EXPECT_EQ(lastText(), QStringLiteral("客戶編號不可以為空!"));

        // The handler must be registered before the party button is clicked, because the picker
        // runs modally inside that click and the test cannot reach it afterwards.
        qtest::onDialog<PartyPicker>(*script, [&](PartyPicker &picker) {
            EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {party}));
            picker.choose();
            return 0;
        });
        window.partyButton()->click();
        qdb::Dataset &header = window.sheet().header();
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_ip")).asString(), party);
        // With no earlier sheet for this party, the previous-count field holds the placeholder
        // minimum date.
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_date1")).asString(), QStringLiteral("0001/01/01"));

        // A count date typed before the previous count takes the previous
        // count's, and the new sheet its number.
        header.edit();
        // Setting stock_date1 by hand stands for an earlier count, so that the typed date below
        // falls before it and gets clamped.
        header.fieldByName(QStringLiteral("stock_date1")).setValue(QStringLiteral("2024/05/10"));
        qtest::typeInto(window.dateField()->edit(), QStringLiteral("20240502"));
        ASSERT_TRUE(window.dateField()->commit());
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_date")).asString(), QStringLiteral("2024/05/10"));
        EXPECT_EQ(window.sheet().number(), QStringLiteral("R1130510001"));
        // The previous count goes back to the placeholder so the real count date can be typed
        // unclamped, which restores the sheet's number to the one expected at the save.
        header.fieldByName(QStringLiteral("stock_date1")).setValue(QStringLiteral("0001/01/01"));
        qtest::typeInto(window.dateField()->edit(), QStringLiteral("20240517"));
        ASSERT_TRUE(window.dateField()->commit());

        // The first load brings the one placed product: a single A001 line with item_q4 of 5, the
        // quantity held.
        window.loadAllButton()->click();
        ASSERT_EQ(window.sheet().lines().recordCount(), 1);
        EXPECT_DOUBLE_EQ(window.sheet().lines().fieldByName(QStringLiteral("item_q4")).asDouble(), 5);
        // A second load onto a sheet that already has lines is refused rather than duplicating
        // them.
        window.loadAllButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("已有產品不可以再載入!"));

        // Picked: A001 is on the sheet already, A002 held by nobody comes once at cost.
        qtest::chooseProducts(*script, window.pickProductsButton(), {1, 2});
        ASSERT_EQ(window.sheet().lines().recordCount(), 2);
        window.sheet().lines().last();
        EXPECT_EQ(window.sheet().lines().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A002"));
        EXPECT_DOUBLE_EQ(window.sheet().lines().fieldByName(QStringLiteral("item_p")).asDouble(), 120);

        ASSERT_TRUE(window.toolbar()->saveButton()->isEnabled());
        window.toolbar()->saveButton()->click();
        EXPECT_FALSE(window.sheet().isNew());
        // Both lines are written to stock_item2 under the sheet's type and number.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item2 where stock_type = ? and stock_no = ?"),
                        {main_stock_type, QStringLiteral("R1130517001")}),
                  2);

        // Reviewing disables save, delete and load-all but enables withdraw, so the window offers
        // no path that edits a reviewed sheet.
        ASSERT_TRUE(window.toolbar()->approveButton()->isEnabled());
        window.toolbar()->approveButton()->click();
        EXPECT_TRUE(window.sheet().isReviewed());
        EXPECT_FALSE(window.toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(window.toolbar()->deleteButton()->isEnabled());
        EXPECT_FALSE(window.loadAllButton()->isEnabled());
        EXPECT_TRUE(window.toolbar()->withdrawButton()->isEnabled());

        // A new sheet given up; the saved one found through the search.
        window.toolbar()->addButton()->click();
        ASSERT_TRUE(window.sheet().isNew());
        // Number search stays disabled while a new, unsaved sheet is open.
        EXPECT_FALSE(window.numberSearchButton()->isEnabled());
        // Cancelling the new sheet brings back the saved sheet rather than leaving the window
        // empty.
        window.toolbar()->cancelButton()->click();
        ASSERT_FALSE(window.sheet().isNew());
        // The search dialog picks the saved sheet by number, and the window reloads it with both
        // lines.
        qtest::onDialog<DocumentSearchDialog>(*script, [](DocumentSearchDialog &search) {
            EXPECT_TRUE(search.documents().locate(QStringLiteral("stock_no"), {QStringLiteral("R1130517001")}));
            search.pickCurrent();
            return 0;
        });
        window.numberSearchButton()->click();
        EXPECT_EQ(window.sheet().number(), QStringLiteral("R1130517001"));
        EXPECT_EQ(window.sheet().lines().recordCount(), 2);
    }
}

TEST_P(ConsignmentCountWindowTest, AReviewedSheetIsConvertedOnceEachWay)
{
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.word);
        const QString party = QString::fromUtf8(c.party);
        ASSERT_TRUE(storePlacement(QString::fromUtf8(c.placed), party));
        main_stock_type = QString::fromUtf8(c.word);
        ConsignmentCountWindow window;
        // The differences button's caption follows the kind, read before any sheet is saved.
        EXPECT_EQ(window.convertDifferencesButton()->text(), QString::fromUtf8(c.convertCaption));
        countedSheet(window, party);
        // Closed until reviewed, and each says so.
        for (QPushButton *b : {window.convertDifferencesButton(), window.convertReturnsButton()}) {
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->toolTip(), QStringLiteral("審核後才可以拋轉"));
        }

        // "庫存查詢" of the current line's product.
        QString looked;
        // The handler accepts any modal dialog, checks it is a StockLookupDialog, and reads
        // main_item_no while that dialog is open, which is where the window's current product is
        // visible.
        script->onModal([&looked](QDialog &d) {
            EXPECT_NE(dynamic_cast<StockLookupDialog *>(&d), nullptr);
            looked = main_item_no;
            return 0;
        });
        window.stockLookupButton()->click();
        EXPECT_EQ(looked, QStringLiteral("A001"));

        window.toolbar()->approveButton()->click();
        ASSERT_TRUE(window.sheet().isReviewed());
        EXPECT_TRUE(window.convertDifferencesButton()->isEnabled());
        EXPECT_TRUE(window.convertReturnsButton()->isEnabled());
        // Review also makes the line grid read-only.
        EXPECT_TRUE(window.lineGrid()->isReadOnly());

        EXPECT_TRUE(window.convertDifferencesButton()->toolTip().isEmpty());
        // The conversions write documents: without the add right neither is
        // offered, and their action writes nothing.
        quelt::Rights withoutAdd = quelt::Rights::all();
        withoutAdd.add = false;
        const int lines = count(QStringLiteral("select count(*) from stock_item"));
        window.setRights(withoutAdd);
        for (QPushButton *convert : {window.convertDifferencesButton(), window.convertReturnsButton()}) {
            EXPECT_FALSE(convert->isEnabled());
            // Emitting clicked directly bypasses the disabled state, so the unchanged stock_item
            // count checks that the conversion slot itself refuses without the add right, not just
            // the button.
            Q_EMIT convert->clicked(false);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item")), lines);
        window.setRights(quelt::Rights::all());

        window.convertDifferencesButton()->click();
        EXPECT_TRUE(lastText().startsWith(QStringLiteral("拋轉完成! 單號:"))) << lastText().toStdString();
        EXPECT_EQ(lastCaption(), QStringLiteral("資料拋轉"));
        const QString done = lastText();
        // The differences conversion writes 2 stock_item rows that point back to the sheet through
        // srec_type and srec_no.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where srec_type = ? and srec_no = ?"),
                        {main_stock_type, window.sheet().number()}),
                  2);
        // A second click does not convert again.
        window.convertDifferencesButton()->click();
        // The same documents named again, the sale (purchase) first.
        EXPECT_EQ(lastText(), QStringLiteral("已經拋轉過, 單號:") + done.mid(QStringLiteral("拋轉完成! 單號:").size()));
        window.convertReturnsButton()->click();
        EXPECT_TRUE(lastText().startsWith(QStringLiteral("拋轉完成! 單號:"))) << lastText().toStdString();

        // Withdrawn, the conversions close again.
        window.toolbar()->withdrawButton()->click();
        // Withdrawing the review closes the conversions again and reopens the grid for editing.
        EXPECT_FALSE(window.convertDifferencesButton()->isEnabled());
        EXPECT_FALSE(window.lineGrid()->isReadOnly());
    }
}

// A sheet counting 3 of the 5 the party held is reviewed and converted both
// ways, then withdrawn. Its line taken off, 載入全部產品 takes the book again
// without the sheet's own documents: 本期存貨 is the 5 held at the count
// date (those documents leave nothing), 本期歸還 0; counted 3 by keys, the
// sheet stores the 2 its documents sold.
TEST_P(ConsignmentCountWindowTest, ABookLoadedAgainOnAConvertedSheetLeavesOutItsOwnDocuments)
{
    // QTest::mouseClick does nothing on a disabled button, so the assertion turns a silently
    // skipped click into a visible failure naming the button's text.
    auto click = [](QAbstractButton *button) {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.word);
        const QString party = QString::fromUtf8(c.party);
        ASSERT_TRUE(storePlacement(QString::fromUtf8(c.placed), party));
        main_stock_type = QString::fromUtf8(c.word);
        ConsignmentCountWindow window;
        // Focus is put in the line grid before any sheet work, and the count typed later is
        // entered through that grid.
        qtest::focusGridOf(window, window.lineGrid());
        countedSheet(window, party);
        click(window.toolbar()->approveButton());
        click(window.convertDifferencesButton());
        click(window.convertReturnsButton());
        // Three rows in all: the 2 the differences conversion writes under the sheet's type, plus
        // what the returns conversion writes, counted across both the sheet's type and the
        // placement kind with "結清" appended.
        ASSERT_EQ(count(QStringLiteral("select count(*) from stock_item where srec_no = ? and srec_type in (?, ?)"),
                        {window.sheet().number(), main_stock_type,
                         QString(QString::fromUtf8(c.placed) + QStringLiteral("結清"))}),
                  3);
        // The sheet is withdrawn so its lines can be edited again while the converted documents
        // stay in the book.
        click(window.toolbar()->withdrawButton());

        click(window.removeLineButton());
        ASSERT_EQ(window.sheet().lines().recordCount(), 0);
        click(window.loadAllButton());
        qdb::Dataset &lines = window.sheet().lines();
        ASSERT_EQ(lines.recordCount(), 1) << lastText().toStdString();
        // The loaded quantities hang together: item_q4 of 5 is item_q1 0 plus item_q2 5 less
        // item_q3 0, so the converted documents took nothing away from what is held.
        EXPECT_EQ(qtest::valuesOf(lines, "item_q1"), QStringList{"0"});
        EXPECT_EQ(qtest::valuesOf(lines, "item_q2"), QStringList{"5"});
        EXPECT_EQ(qtest::valuesOf(lines, "item_q3"), QStringList{"0"});
        EXPECT_EQ(qtest::valuesOf(lines, "item_q4"), QStringList{"5"});
        // The count is typed into the grid cell from the first key and committed with Tab, not set
        // on the dataset, so the grid's own edit path is what stores it.
        ASSERT_TRUE(qtest::typeIntoCell(window.lineGrid(), 0, "item_q5", QStringLiteral("3"),
                                        qtest::CellOpening::FirstKey, Qt::Key_Tab));
        click(window.toolbar()->saveButton());
        // The stored difference is item_q4 less item_q5: 5 minus 3 gives item_q6 of 2.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item2 where stock_type = ? and stock_no = ? "
                                       "and item_q4 = 5 and item_q5 = 3 and item_q6 = 2"),
                        {main_stock_type, window.sheet().number()}),
                  1)
            << lastText().toStdString();
    }
}

TEST_P(ConsignmentCountWindowTest, TheCalendarTakesADateNotBeforeThePreviousCount)
{
    main_stock_type = QStringLiteral("寄賣盤點");
    ConsignmentCountWindow window;
    window.takeParty(QStringLiteral("C001"), QStringLiteral("甲客"));
    qdb::Dataset &header = window.sheet().header();
    // The header must be put into edit before a field value can be set.
    header.edit();
    header.fieldByName(QStringLiteral("stock_date1")).setValue(QStringLiteral("2024/05/10"));
    // The first chosen date falls before the previous count and comes back clamped to it, with the
    // number following; the second falls after it and is kept as chosen, with its own number.
    struct Case {
        QDate chosen;
        const char *date, *number;
    } cases[] = {
        {QDate(2024, 5, 2), "2024/05/10", "R1130510001"},
        {QDate(2024, 5, 15), "2024/05/15", "R1130515001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        // The calendar is opened through its button before a date is chosen, as a user would do.
        window.dateField()->calendarButton()->click();
        window.dateField()->calendar()->choose(c.chosen);
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_date")).asString(), QString::fromUtf8(c.date));
        EXPECT_EQ(window.sheet().number(), QString::fromUtf8(c.number));
    }
}

TEST_P(ConsignmentCountWindowTest, TheSheetIsPrintedThroughItsLayoutAndTheTitleOpensItInTheDesigner)
{
    // The helper returns the path the layout's printout goes to, and an empty path means the PDF
    // redirection could not be set up.
    const QString pdf = qtest::printLayoutToPdf(QStringLiteral("bstock3.frf"), QStringLiteral("count.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    const QDir app(main_app_path);
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.word);
        // The file is removed for each kind so the %PDF check below only passes on this
        // iteration's printout.
        QFile::remove(pdf);
        const QString party = QString::fromUtf8(c.party);
        ASSERT_TRUE(storePlacement(QString::fromUtf8(c.placed), party));
        main_stock_type = QString::fromUtf8(c.word);
        ConsignmentCountWindow window;
        countedSheet(window, party);
        ASSERT_TRUE(window.toolbar()->printButton()->isEnabled());
        // The preview opens modally on print; the handler prints from it, which writes the PDF,
        // and then closes it.
        script->onModal([](QDialog &preview) {
            static_cast<qrep::PreviewWindow &>(preview).print();
            return 0;
        });
        window.toolbar()->printButton()->click();
        // The sheet fits on one page, which shows the kind's title, number, party, column-7
        // heading, product and the placement price of 90 rather than the list price.
        ASSERT_EQ(window.report().document().pageCount(), 1);
        const QString page = window.report().document().pages[0].text();
        for (const QString &shown : QStringList{QString::fromUtf8(c.word) + QStringLiteral("單"),
                                                QStringLiteral("R1130517001"), party, QString::fromUtf8(c.q2Title),
                                                QStringLiteral("A001"), QStringLiteral("襯衫"), QStringLiteral("90")})
            EXPECT_TRUE(page.contains(shown)) << shown.toStdString() << " in " << page.toStdString();
        QFile printed(pdf);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(printed.read(4) == "%PDF");

        QString designed;
        script->onModal([&designed](QDialog &d) {
            if (auto *designer = dynamic_cast<qrep::DesignerWindow *>(&d))
                designed = designer->path();
            return 0;
        });
        // A button release alone on the title label opens the designer; no press event is sent
        // first.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window.titleLabel(), &release);
        // The designer is opened on the same layout file under the application's rep folder,
        // compared by QFileInfo so path spelling does not matter.
        EXPECT_EQ(QFileInfo(designed), QFileInfo(app.filePath(QStringLiteral("rep/bstock3.frf"))));
    }
}

// Clerk B, through the sheet on a connection of its own, counts 4 where
// clerk A's window shows 3; A types a memo and clicks 存檔. A is told that
// another clerk changed the sheet, nothing of A is stored, and A's window
// shows B's count and the difference that goes with it; typed again, A's
// memo is stored beside B's count. A sheet B reviews meanwhile is not saved
// over.
TEST_P(ConsignmentCountWindowTest, ASaveOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    const KindCase &k = kKinds[0];
    const QString party = QString::fromUtf8(k.party);
    ASSERT_TRUE(storePlacement(QString::fromUtf8(k.placed), party));
    main_stock_type = QString::fromUtf8(k.word);
    ConsignmentCountWindow window;
    ASSERT_NO_FATAL_FAILURE(countedSheet(window, party));
    const QString number = window.sheet().number();

    // Clerk B uses a second connection to the same database, so its save is a separate change the
    // window did not make.
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    quelt::stock::ConsignmentCountSheet clerkB(*other, window.sheet().kind());
    ASSERT_TRUE(clerkB.openNumber(number));
    clerkB.setCounted(4);
    ASSERT_TRUE(clerkB.save());

    // The memo editor is found by its object name, and the test fails at once if it is missing
    // rather than dereferencing null.
    auto *memo = window.findChild<QLineEdit *>(QStringLiteral("memoEdit"));
    ASSERT_NE(memo, nullptr);
    window.resize(1200, 700);
    // The window is shown and made active so the key and mouse events below reach its widgets.
    static_cast<QWidget &>(window).show();
    QApplication::setActiveWindow(&window);
    // Ctrl+A selects any memo already typed, so each call replaces it with "recounted"; Tab
    // commits the edit, and clearing the script makes lastText report only this save.
    const auto typeMemoAndSave = [&] {
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(memo, QStringLiteral("recounted"));
        QTest::keyClick(memo, Qt::Key_Tab);
        script->clear();
        QTest::mouseClick(window.toolbar()->saveButton(), Qt::LeftButton);
    };
    const QVariantList key{kComp, QString::fromUtf8(k.word), number};
    const auto storedMemo = [&] {
        return scalar(QStringLiteral("select stock_memo1 from stock_m2 where comp = ? and stock_type = ? and "
                                     "stock_no = ?"),
                      key)
            .toString();
    };
    // Checks that the single stored line's count is B's 4, that the grid's count and difference
    // cells match the stored values, and that the memo box shows the stored memo.
    const auto expectShownAsStored = [&] {
        const std::vector<QVariantList> stored = db().rows(
            QStringLiteral(
                "select item_q5, item_q6 from stock_item2 where comp = ? and stock_type = ? and stock_no = ?"),
            key);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_DOUBLE_EQ(stored[0].value(0).toDouble(), 4);
        qui::DBGrid *grid = window.lineGrid();
        ASSERT_EQ(grid->model()->rowCount(), 1);
        int column = 0;
        for (const char *field : {"item_q5", "item_q6"})
            EXPECT_DOUBLE_EQ(grid->model()->index(0, qtest::gridColumnOf(grid, field)).data().toString().toDouble(),
                             stored[0].value(column++).toDouble())
                << field;
        EXPECT_EQ(memo->text(), storedMemo());
    };

    // The first save is refused: no memo is stored, and the window has reloaded B's count of 4
    // with its difference.
    typeMemoAndSave();
    EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(storedMemo(), QString());
    expectShownAsStored();

    // After the reload the window holds B's version, so the same typing saves without a message
    // and stores the memo beside B's count.
    typeMemoAndSave();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(storedMemo(), QStringLiteral("recounted"));
    expectShownAsStored();

    // B reviews the sheet meanwhile; A's " again" is appended to the memo without Ctrl+A, and the
    // save is refused with the stored memo left as it was.
    ASSERT_TRUE(clerkB.openNumber(number));
    ASSERT_TRUE(clerkB.review(true));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral(" again"));
    QTest::keyClick(memo, Qt::Key_Tab);
    script->clear();
    QTest::mouseClick(window.toolbar()->saveButton(), Qt::LeftButton);
    EXPECT_EQ(lastText(), QStringLiteral("已審核不可以存檔!"));
    EXPECT_EQ(storedMemo(), QStringLiteral("recounted"));
    // The refusal also brings the window's sheet to the reviewed state B set.
    EXPECT_TRUE(window.sheet().isReviewed());
}

// Each test runs once per database engine the project instantiates.
QUELT_INSTANTIATE_ENGINES(ConsignmentCountWindowTest);
