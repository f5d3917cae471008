// The sale and purchase editor driven as a user drives it: opening each
// kind, a new document, the party, lines through the product picker,
// totals and the button states (what every editor does alike is the shared
// editor suite's: support/editorsuite.h).

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "common/globals.h"
#include "documentfixture.h"
#include "master/warehousebox.h"
#include "platform/ui/mdi.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/recordtoolbar.h"
#include "shell/windowregistry.h"
#include "support/typing.h"

using Editor = TradeDocumentWindow;

// Adds nothing to the document fixture; the derived name gives this suite its own instance for the
// engine instantiation at the end of the file.
class EditorTest : public DocumentTest {};

TEST_P(EditorTest, FourNamesOpenTheirKindsAndANewDocumentStartsWhenNoneExists)
{
    // Each case pairs a registry name with the kind that must be set before creation, the caption
    // the window and its title label show, the party side C or S the window puts into
    // main_cus_type, and the open-amount caption its footer must carry.
    struct Case {
        const char *name, *kind, *caption, *party, *open; // open: the open amount's caption
    } cases[] = {{"stock", "銷貨", "銷貨單", "C", "未收"},
                 {"stock_2", "銷貨退回", "銷退單", "C", "未收"},
                 {"stock_3", "進貨", "進貨單", "S", "未付"},
                 {"stock_4", "進貨退回", "進退單", "S", "未付"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is a global that the created window reads, so it changes before each create;
        // the window's own kind() must then match it.
        main_stock_type = QString::fromUtf8(c.kind);
        // The registry is called with no parent, so the unique_ptr alone owns the window and
        // destroys it at the end of each pass.
        std::unique_ptr<QWidget> made(quelt::WindowRegistry::instance().create(QString::fromUtf8(c.name), nullptr));
        // dynamic_cast yields null if the registry made another widget type, and the ASSERT then
        // stops this case.
        auto *w = dynamic_cast<Editor *>(made.get());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromUtf8(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->title()->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->kind().word, QString::fromUtf8(c.kind));
        // Creation sets main_cus_type to the kind's party side: C for both sales kinds, S for both
        // purchase kinds.
        EXPECT_EQ(main_cus_type, QString::fromUtf8(c.party));
        // With no stored document of the kind, the window starts a new one in Add mode, filled
        // with the defaults checked below.
        EXPECT_EQ(w->mode(), Editor::Mode::Add);
        qdb::Dataset &h = w->header();
        // The clock stands at 2024/05/17, so the date is that day and the number is R, then 113
        // (2024 − 1911), 05, 17, then 001, the first sequence of the day.
        EXPECT_EQ(h.fieldByName("stock_date").asString(), QStringLiteral("2024/05/17"));
        EXPECT_EQ(h.fieldByName("stock_no").asString(), QStringLiteral("R1130517001"));
        EXPECT_EQ(h.fieldByName("stock_invtype").asString(), QStringLiteral("免稅"));
        EXPECT_EQ(h.fieldByName("stock_store").asString(), kStore);
        EXPECT_EQ(h.fieldByName("stock_cash").asString(), QStringLiteral("NT$"));
        EXPECT_DOUBLE_EQ(h.fieldByName("stock_rate").asDouble(), 0.05);
        EXPECT_EQ(h.fieldByName("acct_no").asString(), QStringLiteral("未結"));
        // In Add mode save and the party buttons are on, while add and document search stay off
        // until the new document is saved.
        EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(w->toolbar()->addButton()->isEnabled());
        EXPECT_FALSE(w->documentSearchButton()->isEnabled());
        EXPECT_TRUE(w->partySearchButton()->isEnabled());
        EXPECT_TRUE(w->walkInButton()->isEnabled());
        // The footer's labels are gathered as texts so the open-amount caption can be looked for
        // among all of them.
        QStringList footer;
        for (const QLabel *label : w->footerArea()->findChildren<QLabel *>())
            footer << label->text();
        EXPECT_TRUE(footer.contains(QString::fromUtf8(c.open))) << footer.join(u' ').toStdString();
        // c.party[0] picks the other side's caption: a sale footer must not show the purchase
        // caption, and the reverse.
        EXPECT_FALSE(footer.contains(QString::fromUtf8(c.party[0] == 'C' ? "未付" : "未收")));
    }
}

TEST_P(EditorTest, SaleWithCustomerPickedLinesAndTotalsIsSavedAndStockFalls)
{
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 20, 10, 1);
    auto w = openEditor(QStringLiteral("銷貨"));
    pickParty(*w, 1); // C001: level 2, tax "外加"
    qdb::Dataset &h = w->header();
    // Picking the party copies its code, name, tax kind and price level into the header, and the
    // tax kind box follows the header field.
    EXPECT_EQ(h.fieldByName("stock_ip").asString(), QStringLiteral("C001"));
    EXPECT_EQ(h.fieldByName("stock_name").asString(), QStringLiteral("大同五金行"));
    EXPECT_EQ(h.fieldByName("stock_invtype").asString(), QStringLiteral("外加"));
    EXPECT_EQ(w->taxKindBox()->currentText(), QStringLiteral("外加"));
    EXPECT_EQ(h.fieldByName("stock_cuslevel").asString(), QStringLiteral("2"));

    // One line is added per picked row, each priced at the customer's level with quantity 1.
    pickProducts(*w, {1, 2});
    qdb::Dataset &l = w->lines();
    ASSERT_EQ(l.recordCount(), 2);
    l.first();
    EXPECT_EQ(l.fieldByName("item_no").asString(), QStringLiteral("A001"));
    EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), 90); // level 2 price
    EXPECT_DOUBLE_EQ(l.fieldByName("item_q").asDouble(), 1);
    // A sale moves stock out, so a line of quantity 1 carries −1 in stock_num.
    EXPECT_DOUBLE_EQ(l.fieldByName("stock_num").asDouble(), -1);
    // Committing the quantity recomputes the line amount: 3 × 90 = 270.
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(l.fieldByName("item_s").asDouble(), 270);
    // recomputeTotals is called after the line edits so the header sums are current before they
    // are read.
    w->recomputeTotals();
    // The second line, A002 at quantity 1, adds 45: 270 + 45 = 315.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_sum").asDouble(), 270 + 45);
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_text").asDouble(), 16); // 315 x 0.05 = 15.75
    // Total is the sum plus the rounded tax: 315 + 16 = 331.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_total").asDouble(), 331);

    // Saving must raise no message; it switches to Save mode and writes the header and two lines
    // numbered 001 and 002.
    w->toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    EXPECT_EQ(w->mode(), Editor::Mode::Save);
    EXPECT_EQ(count("select count(*) from stock_m where comp = ? and stock_type = '銷貨' and stock_no = 'R1130517001'",
                    {kComp}),
              1);
    EXPECT_EQ(column("select stock_sn from stock_item where stock_no = 'R1130517001' order by stock_sn"),
              (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    // A001 counts the 20 received on 2024/05/01 less the 3 sold, which gives 17; A002 was never
    // received, so selling 1 leaves −1.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 17);
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A002")), -1);
    EXPECT_DOUBLE_EQ(scalar("select stock_total from stock_m where stock_no = 'R1130517001'").toDouble(), 331);
    // The open amount stock_ar equals the whole total, and stock_save holds the login's user name.
    EXPECT_DOUBLE_EQ(scalar("select stock_ar from stock_m where stock_no = 'R1130517001'").toDouble(), 331);
    EXPECT_EQ(scalar("select stock_save from stock_m where stock_no = 'R1130517001'").toString(),
              QStringLiteral("測試員"));
    // After saving, add and delete are on and save is off until the document changes again.
    EXPECT_TRUE(w->toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(w->toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled());

    // The next new sale takes the next number of the day.
    w->toolbar()->addButton()->click();
    // The date is unchanged, so only the day's sequence moves from 001 to 002; the new document
    // starts with no lines.
    EXPECT_EQ(h.fieldByName("stock_no").asString(), QStringLiteral("R1130517002"));
    EXPECT_TRUE(w->lines().isEmpty());
}

// A product entered on a line takes the customer's last price and its bin
// and safety stock in the warehouse chosen at that moment (all read with the
// product in one statement).
TEST_P(EditorTest, AnEnteredProductTakesTheLastPriceAndTheChosenWarehousesBin)
{
    main_price_order = QStringLiteral("1"); // the party's last price first
    main_below_stock = QStringLiteral("N"); // warn below the safety stock
    const QString shop = QStringLiteral("門市");
    qtest::Warehouse(shop).store(db(), kComp);
    // A001 gets a bin in each warehouse: A-1 with safety stock 5 in kStore, B-2 with no safety
    // stock in the shop.
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, area, item_stock) "
                        "values (?, 'A001', ?, 'A-1', 5), (?, 'A001', ?, 'B-2', null)"),
         {kComp, kStore, kComp, shop});
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 20, 10, 1);
    // An earlier sale of A001 to C001 at 77 gives the customer a last price that differs from its
    // level price.
    qtest::Document(QStringLiteral("銷貨"), QStringLiteral("R1130502001"))
        .date(QStringLiteral("2024/05/02"))
        .party(QStringLiteral("C001"))
        .warehouse(kStore)
        .line(qtest::Line(QStringLiteral("A001"), 1, 77).set(QStringLiteral("item_cash1"), QStringLiteral("1")))
        .store(db(), kComp);

    auto w = openEditor(QStringLiteral("銷貨"));
    // add is clicked so the product is entered into a fresh document rather than the stored sale.
    w->toolbar()->addButton()->click();
    pickParty(*w, 1); // C001
    qdb::Dataset &l = w->lines();
    // typeProduct enters A001 on the current line; with main_price_order "1" the price is C001's
    // last price 77, and the bin is read for the warehouse now in the header.
    ASSERT_TRUE(qtest::typeProduct(l, QStringLiteral("A001")));
    EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), 77);
    EXPECT_EQ(l.fieldByName("stock_area").asString(), QStringLiteral("A-1"));
    // 19 on hand after the sale of 1: 16 more leave 3, below the safety stock of 5.
    script->clear();
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("16")));
    // The warning comes when the quantity is committed, not when the product is entered.
    EXPECT_EQ(script->lastText(), QStringLiteral("產品庫存不足或低於安全存量!"));

    WarehouseBox *warehouses = w->warehouseBox();
    const int at = warehouses->findText(shop);
    ASSERT_GE(at, 0);
    warehouses->setCurrentIndex(at);
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice, so
    // the signal is emitted here to run the window's warehouse handler.
    Q_EMIT warehouses->activated(at);
    // The handler writes the chosen warehouse into the header before the product is entered again.
    ASSERT_EQ(w->header().fieldByName("stock_store").asString(), shop);
    ASSERT_TRUE(qtest::typeProduct(l, QStringLiteral("A001")));
    // Entering the product again reads the bin of the newly chosen warehouse; the price stays the
    // customer's last price, which does not depend on the warehouse.
    EXPECT_EQ(l.fieldByName("stock_area").asString(), QStringLiteral("B-2"));
    EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), 77);
}

// A message raised from inside a cell's commit closes the cell's editor under
// the box. Once the window system gives the main window its activation back,
// the sale stays in front of the home page and the next click on "存檔"
// saves it.
TEST_P(EditorTest, AWarningFromALineCellLeavesTheSaleInFrontAndItsSaveStoresIt)
{
    main_below_stock = QStringLiteral("N"); // warn below the safety stock
    // A rights row for program 'D01' with every flag 'Y' is stored for the login before the main
    // window is built.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_delete, u_save, "
                        "u_ptint, u_lock, u_cost) values (?, ?, 'D01', '', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"),
         {kComp, main_user_no});
    // Nothing received: the stock of A001 is below zero.
    qtest::Document(QStringLiteral("銷貨"), QStringLiteral("R1130517001"))
        .party(QStringLiteral("C001"))
        .warehouse(kStore)
        .line(qtest::Line(QStringLiteral("A001"), 2, 100).movement(-2))
        .store(db(), kComp);

    // The whole main window is built and shown so that menus, MDI activation and focus behave as
    // they do in a session.
    auto form = std::make_unique<MainWindow>();
    form->resize(1280, 900);
    form->show();
    form->activateWindow();
    quelt::installMainMenu(*form); // the home page first, as after a login
    QCoreApplication::processEvents();
    // 進出貨 > 銷貨單 with the mouse.
    QMenuBar *bar = form->mainMenuBar();
    QAction *trade = bar->findChild<QAction *>(QStringLiteral("N1"));
    ASSERT_NE(trade, nullptr);
    // Clicking the menu bar item opens its menu, which must be visible before its entry can be
    // clicked by position.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(trade).center());
    QMenu *menu = trade->menu();
    ASSERT_TRUE(menu->isVisible());
    QAction *sale = quelt::findMenuAction(*form, QStringLiteral("N19"));
    ASSERT_NE(sale, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sale).center());
    QCoreApplication::processEvents();
    // The menu entry opens the sale editor as an MDI child named "stock", which must be the active
    // subwindow and show the stored R1130517001.
    auto *w = dynamic_cast<TradeDocumentWindow *>(form->findChildWindow(QStringLiteral("stock")));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(qui::childName(form->mdiArea()->activeSubWindow()), QStringLiteral("stock"));
    ASSERT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517001"));

    script->clear();
    // The scripted box handler clicks OK, so the modal warning closes as a user would close it.
    script->onBox([](QMessageBox &box) { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); });
    // F2 opens the quantity cell's editor; committing 5 raises the stock warning from inside the
    // commit, exactly once.
    ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), 0, "item_q", QStringLiteral("5"), qtest::CellOpening::F2));
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(script->lastText(), QStringLiteral("產品庫存不足或低於安全存量!"));
    // The freed editor goes with the event loop; then the window system
    // gives the main window back its activation (the offscreen platform
    // does not: done here as a desktop does).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    form->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(qui::childName(form->mdiArea()->activeSubWindow()).toStdString(), "stock");
    // After reactivation the main window's title must not contain "[精靈]", and keyboard focus must
    // be inside the sale window.
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("[精靈]"))) << form->windowTitle().toStdString();
    EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget()));

    // 存檔 clicked where it shows: the click goes to whatever is in front there.
    QToolButton *save = w->toolbar()->saveButton();
    // The button's centre is mapped through global coordinates into the main window so childAt
    // returns whatever widget is on top there; a leftover editor or page in front would be
    // returned instead of the button.
    const QPoint at = form->mapFromGlobal(save->mapToGlobal(save->rect().center()));
    QWidget *under = form->childAt(at);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under, save);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(form.get(), at));
    // The save adds no message to the one warning already counted, switches to Save mode and
    // stores the quantity 5.
    EXPECT_EQ(script->messages().size(), 1u) << script->lastText().toStdString();
    EXPECT_EQ(w->mode(), Editor::Mode::Save);
    EXPECT_EQ(column("select item_q from stock_item where comp = ? and stock_no = 'R1130517001'", {kComp}),
              QStringList{QStringLiteral("5")});
}

TEST_P(EditorTest, NumberFollowsTheDate)
{
    auto w = openEditor(QStringLiteral("銷貨"));
    // Choosing a date through the calendar rewrites the date, the accounting month and the number,
    // whose date part becomes 1130603.
    w->calendar()->choose(QDate(2024, 6, 3));
    EXPECT_EQ(w->header().fieldByName("stock_date").asString(), QStringLiteral("2024/06/03"));
    EXPECT_EQ(w->header().fieldByName("stock_acctmon").asString(), QStringLiteral("2024/06"));
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130603001"));
    // A date that is no date is told and today taken instead.
    EXPECT_FALSE(w->header().fieldByName("stock_date").setText(QStringLiteral("2024/13/45")));
    EXPECT_EQ(script->lastText(), QStringLiteral("日期格式錯誤"));
    EXPECT_EQ(w->header().fieldByName("stock_date").asString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130517001"));
    // A new document takes a typed number as it is.
    EXPECT_TRUE(w->header().fieldByName("stock_no").setText(QStringLiteral("X001")));
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("X001"));
}

TEST_P(EditorTest, PartyChoicesByCodeAndWalkIn)
{
    auto w = openEditor(QStringLiteral("銷貨"));
    qdb::Dataset &h = w->header();
    // The code is checked against the kind's side: S001 is a supplier, so a sale refuses it with
    // the message and caption below.
    EXPECT_FALSE(h.fieldByName("stock_ip").setText(QStringLiteral("S001"))); // a supplier is no customer
    EXPECT_EQ(script->lastText(), QStringLiteral("編號錯誤!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("C002"))); // empty cus_text keeps 免稅
    EXPECT_EQ(h.fieldByName("stock_invtype").asString(), QStringLiteral("免稅"));
    EXPECT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("C001")));
    // The walk-in button puts the fixed code 000 and its name into the header and sets the
    // salesperson to the login's user name, leaving the phone taken from C001.
    w->walkInButton()->click();
    EXPECT_EQ(h.fieldByName("stock_ip").asString(), QStringLiteral("000"));
    EXPECT_EQ(h.fieldByName("stock_name").asString(), QStringLiteral("一般門市客人"));
    EXPECT_EQ(h.fieldByName("stock_sale").asString(), QStringLiteral("測試員"));
    EXPECT_EQ(h.fieldByName("stock_tel1").asString(), QStringLiteral("02-1234")); // kept
}

TEST_P(EditorTest, AnEmptyTaxRateTakesTheCompanyRate)
{
    // C003 has the external tax kind but a null rate; C004 carries its own rate of 0.1.
    qtest::Party::customer(QStringLiteral("C003"))
        .name(QStringLiteral("無稅率"))
        .level(QString())
        .tax(QStringLiteral("外加"))
        .set(QStringLiteral("cus_rate"), QVariant())
        .store(db(), kComp);
    qtest::Party::customer(QStringLiteral("C004"))
        .name(QStringLiteral("一成"))
        .level(QString())
        .tax(QStringLiteral("外加"), 0.1)
        .store(db(), kComp);
    auto w = openEditor(QStringLiteral("銷貨"));
    qdb::Dataset &h = w->header();
    ASSERT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("C003")));
    // A null party rate leaves the header rate null rather than copying the company rate into it.
    EXPECT_TRUE(h.fieldByName("stock_rate").isNull());
    pickProducts(*w, {1});
    typeLine(*w, "item_p", QStringLiteral("100"));
    typeLine(*w, "item_q", QStringLiteral("10"));
    w->recomputeTotals();
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_text").asDouble(), 50); // 1,000 x the company's 0.05
    // A party's own rate, then the rate box cleared: the company's again.
    ASSERT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("C004")));
    // Changing the party recomputes the tax at once: 1,000 × 0.1 = 100.
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_text").asDouble(), 100);
    // Clearing the rate box and leaving it sets the header rate back to null and recomputes with
    // the company's 0.05.
    qtest::typeInto(w->taxRateEdit(), QString());
    qtest::leave(w->taxRateEdit());
    EXPECT_TRUE(h.fieldByName("stock_rate").isNull());
    EXPECT_DOUBLE_EQ(h.fieldByName("stock_text").asDouble(), 50);
    w->toolbar()->saveButton()->click();
    // The saved header keeps the null rate together with the tax of 50 taken from the company
    // rate.
    EXPECT_TRUE(scalar("select stock_rate from stock_m where stock_no = 'R1130517001'").isNull());
    EXPECT_DOUBLE_EQ(scalar("select stock_text from stock_m where stock_no = 'R1130517001'").toDouble(), 50);
}

TEST_P(EditorTest, ATypedTotalRepricesEveryLine)
{
    // A supplier with the external tax kind gives both purchase kinds the same tax kind that C001
    // gives the sales kinds.
    qtest::Party::supplier(QStringLiteral("S002"))
        .name(QStringLiteral("外加廠"))
        .tax(QStringLiteral("外加"))
        .store(db(), kComp);
    // Every kind is run, so repricing must work alike for sales, purchases and their returns.
    for (const char *kind : {"銷貨", "銷貨退回", "進貨", "進貨退回"}) {
        SCOPED_TRACE(kind);
        auto w = openEditor(QString::fromUtf8(kind));
        qdb::Dataset &h = w->header();
        ASSERT_TRUE(
            h.fieldByName("stock_ip")
                .setText(w->kind().partyType == QLatin1String("S") ? QStringLiteral("S002") : QStringLiteral("C001")));
        ASSERT_EQ(h.fieldByName("stock_invtype").asString(), QStringLiteral("外加"));
        // A total of 0 cannot be scaled: told, nothing changes.
        qtest::typeInto(w->totalEdit(), QStringLiteral("500"));
        qtest::leave(w->totalEdit());
        EXPECT_EQ(script->lastText(), QStringLiteral("總計為0,無法依總計換算單價!"));
        EXPECT_DOUBLE_EQ(h.fieldByName("stock_total").asDouble(), 0);

        pickProducts(*w, {1, 2});
        qdb::Dataset &l = w->lines();
        l.first();
        typeLine(*w, "item_p", QStringLiteral("500"));
        typeLine(*w, "item_q", QStringLiteral("1"));
        l.next();
        typeLine(*w, "item_p", QStringLiteral("226"));
        typeLine(*w, "item_q", QStringLiteral("2"));
        w->recomputeTotals();
        ASSERT_DOUBLE_EQ(h.fieldByName("stock_total").asDouble(), 1000); // 952 + 48

        // The typed 2,000 against the computed 1,000 gives a ratio of 2: prices become 1000 and
        // 452, amounts 1000 and 904.
        qtest::typeInto(w->totalEdit(), QStringLiteral("2,000"));
        qtest::leave(w->totalEdit());
        const double prices[] = {1000, 452}, amounts[] = {1000, 904};
        int i = 0;
        for (l.first(); !l.eof(); l.next(), ++i) {
            EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), prices[i]);
            EXPECT_DOUBLE_EQ(l.fieldByName("item_s").asDouble(), amounts[i]);
        }
        // The tax on 1904 is 95.2, rounded to 95, so the total comes to 1999.
        EXPECT_DOUBLE_EQ(h.fieldByName("stock_sum").asDouble(), 1904);
        EXPECT_DOUBLE_EQ(h.fieldByName("stock_total").asDouble(), 1999); // computed, not the typed 2000
    }
}

TEST_P(EditorTest, SaveRefusesWithoutPartyOrWarehouse)
{
    auto w = openEditor(QStringLiteral("銷貨"));
    // The party is checked before the warehouse: with both missing, only the party message shows.
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("客戶編號不可以為空!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C001"));
    // setValue with an empty string clears the warehouse while the party is valid, so the
    // warehouse check is reached.
    w->header().fieldByName("stock_store").setValue(QStringLiteral(""));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("倉庫不可以為空!"));
    // Neither refused save writes a header, and the window stays in Add mode.
    EXPECT_EQ(count("select count(*) from stock_m"), 0);
    EXPECT_EQ(w->mode(), Editor::Mode::Add);
}

TEST_P(EditorTest, RightsKeptByTheWindowDecideTheButtons)
{
    // A stored sale makes the window open an existing document, on which delete and approve can
    // act.
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"),
                  QStringLiteral("A001"), 1, 100, -1);
    // Each case sets the add, delete and lock rights before the editor is opened.
    struct Case {
        bool add, remove, approve;
    } cases[] = {{true, false, false}, {false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.add);
        main_u_add = c.add;
        main_u_delete = c.remove;
        main_u_lock = c.approve;
        auto w = openEditor(QStringLiteral("銷貨"));
        main_u_add = main_u_delete = main_u_lock = true; // read once, at the opening
        // updateActions recomputes the button states after the globals changed; they must still
        // follow the rights read when the window opened.
        w->updateActions();
        EXPECT_EQ(w->toolbar()->addButton()->isEnabled(), c.add);
        EXPECT_EQ(w->toolbar()->deleteButton()->isEnabled(), c.remove);
        EXPECT_EQ(w->toolbar()->approveButton()->isEnabled(), c.approve);
    }
}

// Runs every test of the suite once per database engine.
QUELT_INSTANTIATE_ENGINES(EditorTest);
