// The editor on purchase returns ("進貨退回", "stock_4"): what the kind
// decides (suppliers only, signs, controls, prices, cost on every save, no
// sale checks, negative payments) and the tools it hands over to.

#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStackedWidget>

#include "common/globals.h"
#include "documentfixture.h"
#include "documents/documentcopypicker.h"
#include "documents/documentlookups.h"
#include "master/addresswizard.h"
#include "printing/documentprintdialog.h"
#include "lookups/linehistorydialog.h"
#include "printing/productlabeldialog.h"
#include "printing/sizesheetdialog.h"
#include "receivables/settlementwindow.h"
#include "shell/mainwindow.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"

// Fixture for the purchase-return editor. Every test gets a second supplier, S002, and the
// document lookup hooks are reset afterwards because some tests replace chooseBatch and
// editSerials.
class PurchaseReturnTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // S002 has cus_type 'S', so the editor accepts it as a party. Its cus_fname is what the
        // header shows once its code is typed.
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_rate) "
                            "values (?, 'S', 'S002', '大華', '大華實業', 0.05)"),
             {kComp});
    }
    void TearDown() override
    {
        // Runs before the base TearDown so that hooks installed by a test are dropped. Those hooks
        // are lambdas that may capture the test's locals by reference.
        quelt::resetDocumentLookups();
        DocumentTest::TearDown();
    }

    /// Sets a line column as typed and reads the line back.
    double line(TradeDocumentWindow &w, const char *column) { return w.lines().fieldByName(column).asDouble(); }
    double stored(const char *sql, const QString &number)
    {
        // Binds the document number as the query's only parameter and reads the first value as a
        // double.
        return scalar(QString::fromUtf8(sql), {number}).toDouble();
    }
    // Opens the editor by the kind word through the fixture's openEditor, so the kind decides the
    // form.
    std::unique_ptr<TradeDocumentWindow> openReturn() { return openEditor(QString::fromUtf8("進貨退回")); }

    /// A saved purchase return to S001 of one line of A001 at `price`.
    QString saveReturn(TradeDocumentWindow &w, double quantity, double price)
    {
        // Takes the first supplier in the party search, then the first product, then types the
        // quantity and price before saving.
        pickParty(w, 1);
        pickProducts(w, {1});
        EXPECT_TRUE(typeLine(w, "item_q", QString::number(quantity)));
        EXPECT_TRUE(typeLine(w, "item_p", QString::number(price)));
        w.toolbar()->saveButton()->click();
        // A save that raises any message box fails here, and the last message text is printed.
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        EXPECT_EQ(w.mode(), TradeDocumentWindow::Mode::Save);
        // The number is read from the header after the save, once the save has assigned it.
        return w.header().fieldByName("stock_no").asString();
    }

    // Gives the tester every right on the program except u_lock. The settlement test grants D04
    // and F03 before the editor and the payables window open.
    void grant(const char *program)
    {
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')"),
             {kComp, QString::fromLatin1(program)});
    }
};

TEST_P(PurchaseReturnTest, SettlementOpensThePayablesWindowOnItAndClosesWithTheReturn)
{
    // The editor runs as an MDI child of a MainWindow, so the settlement window it opens can be
    // found among the same children.
    MainWindow form;
    form.resize(1280, 900);
    grant("D04");
    grant("F03");
    // The kind word is put in main_stock_type before create, which is given only the form name
    // "stock_4".
    main_stock_type = QString::fromUtf8("進貨退回");
    auto *w = DocumentEditorWindow::create<TradeDocumentWindow>(&form, QStringLiteral("stock_4"));
    form.openChild(w);
    const QString number = saveReturn(*w, 5, 100);
    // Links the saved return to settlement F1130520001 with -200. The loop then adds that
    // settlement and a later one, F1130521001, so the window must open the linked one, not the
    // latest.
    exec(QStringLiteral("insert into acct_stock (comp, stock_no, stock_type, acct_type, acct_no, acct_date, stock_re) "
                        "values (?, ?, '進貨退回', '應付', 'F1130520001', '2024/05/20', -200)"),
         {kComp, number});
    for (const char *settlement : {"F1130520001", "F1130521001"})
        exec(QStringLiteral(
                 "insert into acct_m (comp, acct_type, acct_no, acct_date) values (?, '應付', ?, '2024/05/20')"),
             {kComp, QString::fromLatin1(settlement)});
    // Reload re-reads the document so that the new acct_stock row appears as its one settlement
    // and the button becomes enabled.
    w->reload();
    ASSERT_EQ(w->settlements().recordCount(), 1);
    ASSERT_TRUE(w->openSettlementButton()->isEnabled());

    w->openSettlementButton()->click();
    // The payables window is found by its object name, acctlist2_1.
    QWidget *settlement = form.findChildWindow(QStringLiteral("acctlist2_1"));
    ASSERT_NE(settlement, nullptr);
    EXPECT_EQ(settlement->windowTitle(), QString::fromUtf8("應付結帳"));
    auto *shown = dynamic_cast<SettlementWindow *>(settlement);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->session().number(), QStringLiteral("F1130520001")) << "not the last one, the one handed over";
    // After opening, the globals show the hand-over used up: main_stock_no is empty, and
    // main_stock_type and main_u_prog now hold the payables kind and F03.
    EXPECT_TRUE(main_stock_no.isEmpty()) << "the window used the hand-over up";
    EXPECT_EQ(main_stock_type, QString::fromUtf8("應付"));
    EXPECT_EQ(main_u_prog, QStringLiteral("F03"));
    // The editor kept its own kind.
    EXPECT_EQ(w->kind().word, QString::fromUtf8("進貨退回"));

    // A second press brings the open one forward instead of a second window.
    w->openSettlementButton()->click();
    // Counts the MDI children whose widget is named acctlist2_1. Each bool comparison adds 0 or 1.
    int open = 0;
    for (QMdiSubWindow *child : form.childWindows())
        open += child->widget() && child->widget()->objectName() == QStringLiteral("acctlist2_1");
    EXPECT_EQ(open, 1);

    w->toolbar()->exitButton()->click();
    // Flushes deferred deletes so that closed windows are really gone before findChildWindow
    // looks. Exiting the editor also removes the settlement window it opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("stock_4")), nullptr);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("acctlist2_1")), nullptr);
}

TEST_P(PurchaseReturnTest, OnlySuppliersAreTakenAndTheKindSetsSignsAndSide)
{
    auto w = openReturn();
    // The kind fixes the form name, the title and main_cus_type "S". It also fills the header with
    // acct_type ap, acct_style -1 and rec_type S.
    EXPECT_EQ(w->objectName(), QStringLiteral("stock_4"));
    EXPECT_EQ(w->title()->text(), QString::fromUtf8("進退單"));
    EXPECT_EQ(main_cus_type, QStringLiteral("S"));
    qdb::Dataset &h = w->header();
    EXPECT_EQ(h.fieldByName("stock_type").asString(), QString::fromUtf8("進貨退回"));
    EXPECT_EQ(h.fieldByName("acct_type").asString(), QStringLiteral("ap"));
    EXPECT_EQ(h.fieldByName("acct_style").asString(), QStringLiteral("-1"));
    EXPECT_EQ(h.fieldByName("rec_type").asString(), QStringLiteral("S"));

    // A customer's code is refused and the header keeps what it had.
    EXPECT_FALSE(h.fieldByName("stock_ip").setText(QStringLiteral("C001")));
    EXPECT_EQ(script->lastText(), QString::fromUtf8("編號錯誤!"));
    EXPECT_EQ(script->lastCaption(), QString::fromUtf8("資料錯誤"));
    EXPECT_EQ(h.fieldByName("stock_ip").asString(), QString());
    // A supplier's code is taken, and the supplier's full name fills stock_name.
    EXPECT_TRUE(h.fieldByName("stock_ip").setText(QStringLiteral("S002")));
    EXPECT_EQ(h.fieldByName("stock_name").asString(), QString::fromUtf8("大華實業"));
    // The party search offers suppliers: its first row is S001.
    pickParty(*w, 1);
    EXPECT_EQ(h.fieldByName("stock_ip").asString(), QStringLiteral("S001"));
}

TEST_P(PurchaseReturnTest, AReturnLineAndItsDocumentAreStoredWithNegativeMovementAndMoney)
{
    auto w = openReturn();
    const QString number = saveReturn(*w, 5, 100);
    // Each query appends this shared where clause, and stored binds the number to it.
    const QString line = QStringLiteral(" from stock_item where stock_no = ? and stock_type = '進貨退回'");
    // With 5 at 100, item_q and item_s stay positive (5 and 500). stock_num and stock_acct carry
    // the return's sign (-5 and -500), and item_cost takes the price, 100.
    EXPECT_DOUBLE_EQ(stored(("select item_q" + line).toUtf8(), number), 5);
    EXPECT_DOUBLE_EQ(stored(("select item_s" + line).toUtf8(), number), 500);
    EXPECT_DOUBLE_EQ(stored(("select stock_num" + line).toUtf8(), number), -5);
    EXPECT_DOUBLE_EQ(stored(("select stock_acct" + line).toUtf8(), number), -500);
    EXPECT_DOUBLE_EQ(stored(("select item_cost" + line).toUtf8(), number), 100);
    const QString header = QStringLiteral(" from stock_m where stock_no = ? and stock_type = '進貨退回'");
    // The header keeps a positive total of 500. Its signed amount and open amount are both -500,
    // and acct_no stays 未結 until a settlement takes it.
    EXPECT_DOUBLE_EQ(stored(("select stock_total" + header).toUtf8(), number), 500);
    EXPECT_DOUBLE_EQ(stored(("select stock_acct" + header).toUtf8(), number), -500);
    EXPECT_DOUBLE_EQ(stored(("select stock_ar" + header).toUtf8(), number), -500);
    EXPECT_EQ(scalar(("select acct_style" + header), {number}).toString(), QStringLiteral("-1"));
    EXPECT_EQ(scalar(("select acct_type" + header), {number}).toString(), QStringLiteral("ap"));
    EXPECT_EQ(scalar(("select acct_no" + header), {number}).toString(), QString::fromUtf8("未結"));
    // Returning 5 with nothing bought leaves -5 on hand.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), -5);
}

TEST_P(PurchaseReturnTest, ControlsOfTheKind)
{
    // Adds two RT categories and one of type A. The category box checked later holds only the two
    // RT ones.
    for (const char *category : {"退瑕疵品", "退多送"})
        exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'RT', ?)"),
             {kComp, QString::fromUtf8(category)});
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'A', '現金')"), {kComp});
    auto w = openReturn();
    // Shown on its page: the pages not in front are hidden as a whole.
    auto shown = [&w](QWidget *widget) {
        if (!widget)
            return false;
        for (QWidget *page = widget; page && page != w.get(); page = page->parentWidget()) {
            if (qobject_cast<QStackedWidget *>(page->parentWidget()))
                return widget->isVisibleTo(page);
        }
        return widget->isVisibleTo(w.get());
    };
    // Looks a control up by object name. An absent control comes back null, and shown() treats
    // null as hidden.
    auto byName = [&w](const char *name) { return w->findChild<QWidget *>(QLatin1String(name)); };
    // The batch comes from stock; the receiver group is there.
    EXPECT_TRUE(shown(w->batchButton()));
    EXPECT_TRUE(shown(w->receiverGroup()));
    // No invoice, no tax number or invoice title, no transfer-in.
    EXPECT_FALSE(shown(w->invoiceButton()));
    EXPECT_FALSE(shown(w->invoiceTitleButton()));
    EXPECT_FALSE(shown(byName("taxNumberEdit")));
    EXPECT_FALSE(shown(byName("invoiceTitleEdit")));
    EXPECT_FALSE(shown(w->transferInButton()));
    EXPECT_EQ(w->paymentsHeading()->text(), QString::fromUtf8("收款查詢"));
    // Every optional tool of the editor.
    for (QWidget *tool : std::initializer_list<QWidget *>{
             w->descriptionButton(), w->labelsButton(), w->importButton(), w->freightImportButton(), w->mergeButton(),
             w->colourSizeButton(), w->componentsButton(), w->serialButton(), w->copyButton(), w->walkInButton(),
             w->taxRateEdit(), w->categoryBox(), w->addressWizardButton(), w->deliveryAddressWizardButton(),
             w->openSettlementButton()}) {
        // The trace names the tool whose check fails.
        SCOPED_TRACE(tool->objectName().toStdString());
        EXPECT_TRUE(shown(tool));
    }
    // Columns: batch read only (chosen from stock), colour and size shown,
    // the cost with the cost right.
    qui::DBGrid *grid = w->lineGrid();
    // Among the grid's columns, item_part must be read only, and the colour, size, cost and
    // item_q2 columns must be visible.
    for (int i = 0; i < grid->gridColumnCount(); ++i) {
        const QString field = grid->gridColumn(i).fieldName;
        SCOPED_TRACE(field.toStdString());
        if (field == QStringLiteral("item_part")) {
            EXPECT_TRUE(grid->gridColumn(i).readOnly);
        }
        if (field == QStringLiteral("item_sp") || field == QStringLiteral("item_sp1")
            || field == QStringLiteral("item_cost") || field == QStringLiteral("item_H")
            || field == QStringLiteral("item_K") || field == QStringLiteral("item_q2")) {
            EXPECT_TRUE(grid->gridColumn(i).visible);
        }
    }
    // With main_u_cost false, an editor opened afterwards hides item_cost. The first editor keeps
    // the columns it was opened with.
    main_u_cost = false;
    auto withoutCost = openReturn();
    for (int i = 0; i < withoutCost->lineGrid()->gridColumnCount(); ++i) {
        if (withoutCost->lineGrid()->gridColumn(i).fieldName == QStringLiteral("item_cost")) {
            EXPECT_FALSE(withoutCost->lineGrid()->gridColumn(i).visible);
        }
    }
    // The tax rate shows two decimals.
    EXPECT_EQ(w->taxRateEdit()->text(), QStringLiteral("0.05"));
    // "類別": the document categories of the company, chosen into the header.
    qui::DBComboBox *categories = w->categoryBox();
    // The box holds only the RT categories. activated is emitted by hand because setCurrentIndex
    // alone does not emit it. Choosing index 1 writes 退瑕疵品 into stock_rectype.
    ASSERT_EQ(categories->count(), 2);
    EXPECT_EQ(categories->itemText(0), QString::fromUtf8("退多送"));
    categories->setCurrentIndex(1);
    Q_EMIT categories->activated(1);
    EXPECT_EQ(w->header().fieldByName("stock_rectype").asString(), QString::fromUtf8("退瑕疵品"));
}

TEST_P(PurchaseReturnTest, PricesComeFromEarlierReturnsToTheSupplierOrFromCost)
{
    // Price order "1" is the rule under which the supplier's earlier return price comes first.
    main_price_order = QStringLiteral("1");
    // Promotions and level prices are for sales only.
    exec(QStringLiteral("update item set item_pts = 'Y', item_pt = 3 where comp = ? and item_no = 'A001'"), {kComp});
    // A purchase to S001 at 70 is no return history.
    storeDocument(QString::fromUtf8("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 20, 70, 1);
    // The purchase's lines are given S001, so only their kind keeps them out of the return
    // history.
    exec(QStringLiteral("update stock_item set stock_ip = 'S001', item_cash1 = '1' where stock_no = 'R1130501001'"));
    auto earlier = openReturn();
    saveReturn(*earlier, 1, 90); // to S001 at rate 1
    // That save made 90 the cost (the last-price rule); the cost is 10 again.
    exec(QStringLiteral("update item set item_cost = 10 where comp = ? and item_no = 'A001'"), {kComp});

    // Each case opens a fresh editor under one price order, party and rate, adds A001, and checks
    // the new line's price.
    struct Case {
        const char *order, *party, *rate;
        double price;
    } cases[] = {
        {"1", "S001", "1", 90}, // the earlier return's price
        {"1", "S001", "2", 45}, // converted by the rates
        {"1", "S002", "1", 10}, // no return to S002: the cost
        {"1", "S002", "2", 5},  // the cost over the rate
        {"1", "000", "1", 10},  // the walk-in party never takes history
        {"2", "S001", "1", 10}, // "2": the cost whatever the history
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.party + " " + c.rate);
        main_price_order = QString::fromUtf8(c.order);
        auto w = openReturn();
        w->toolbar()->addButton()->click();
        ASSERT_EQ(w->mode(), TradeDocumentWindow::Mode::Add);
        // The party "000" stands for pressing the walk-in button instead of typing a code.
        if (QString::fromUtf8(c.party) == QStringLiteral("000"))
            w->walkInButton()->click();
        else
            ASSERT_TRUE(w->header().fieldByName("stock_ip").setText(QString::fromUtf8(c.party)));
        ASSERT_TRUE(w->header().fieldByName("stock_cash1").setText(QString::fromUtf8(c.rate)));
        ASSERT_TRUE(w->addLine(QStringLiteral("A001")));
        // Worked through the cases: 90 at rate 2 gives 45, and the cost of 10 at rate 2 gives 5.
        // item_p0 is 100 over the rate, so 100 at rate 1 and 50 at rate 2, in every case.
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), c.price);
        EXPECT_DOUBLE_EQ(line(*w, "item_cost"), c.price); // the return price is the line's cost
        EXPECT_DOUBLE_EQ(line(*w, "item_p0"), 100 / QString::fromUtf8(c.rate).toDouble());
        // A new line has quantity 1, so its signed amount is just the negative price.
        EXPECT_DOUBLE_EQ(line(*w, "stock_acct"), -c.price);
        w->toolbar()->cancelButton()->click();
    }
}

TEST_P(PurchaseReturnTest, SignedLineAmountFollowsTheLineRightAfterEntryAndAfterEachChange)
{
    // The signed amount is the line amount's, from the entry on: 12.5 in
    // whole money is 13, with cents it stays 12.5.
    struct Case {
        const char *amountPattern;
        double atEntry;
    } cases[] = {{"%.0f", -13}, {"%.2f", -12.5}};
    // Each pass resets A003's cost to 12.5 and clears the messages, so the second pattern starts
    // from the same state as the first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amountPattern);
        exec(QStringLiteral("update item set item_cost = 12.5 where comp = ? and item_no = 'A003'"), {kComp});
        script->clear();
        main_amt_fmt = QString::fromUtf8(c.amountPattern);
        auto w = openReturn();
        ASSERT_TRUE(w->header().fieldByName("stock_ip").setText(QStringLiteral("S001")));
        ASSERT_TRUE(w->addLine(QStringLiteral("A003")));
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), 12.5);
        // A new line starts at quantity 1. stock_num is -1, and stock_acct is minus the amount as
        // rounded by the pattern, so -13 in whole money and -12.5 with cents.
        EXPECT_DOUBLE_EQ(line(*w, "stock_num"), -1);
        EXPECT_DOUBLE_EQ(line(*w, "stock_acct"), c.atEntry);
        EXPECT_DOUBLE_EQ(line(*w, "stock_acct"), -line(*w, "item_s"));
        struct Change {
            const char *column, *typed;
            double acct;
        } changes[] = {{"item_q", "4", -50}, {"item_p", "20", -80}, {"item_ms", "2", -72}};
        for (const Change &change : changes) {
            SCOPED_TRACE(change.column);
            ASSERT_TRUE(typeLine(*w, change.column, QString::fromUtf8(change.typed)));
            EXPECT_DOUBLE_EQ(line(*w, "stock_acct"), change.acct);
            // stock_num stays -4 through the price and item_ms changes.
            EXPECT_DOUBLE_EQ(line(*w, "stock_num"), -4);
        }
        // The saved line keeps the -72 that the grid showed.
        w->toolbar()->saveButton()->click();
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_acct from stock_item where stock_type = '進貨退回' "
                                               "and stock_no = ?"),
                                {w->header().fieldByName("stock_no").asString()})
                             .toDouble(),
                         -72);
        // Answering Yes before the delete means each pass leaves no return behind for the next.
        script->answer(QMessageBox::Yes);
        w->toolbar()->deleteButton()->click();
    }
}

TEST_P(PurchaseReturnTest, ProductCostFollowsEverySaveUnderBothRules)
{
    // 10 on hand, bought at 100.
    auto stock = [this] {
        storeDocument(QString::fromUtf8("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                      QStringLiteral("A001"), 10, 100, 1);
        exec(QStringLiteral("update item set item_cost = 100 where comp = ? and item_no = 'A001'"), {kComp});
    };
    struct Case {
        const char *method;
        double quantity, price, saved, resaved, deleted;
    } cases[] = {
        // The last price: the return's price, even below what was paid.
        {"1", 2, 80, 80, 80, 100},
        // The moving average: (10 x 100 - 2 x 80) / (10 - 2) = 105, and a
        // re-save takes its own stored lines out first.
        {"2", 2, 80, 105, 105, 100},
        // Everything on hand returned: no average exists, the cost stays;
        // the deletion brings the 10 back at the return's price.
        {"2", 10, 80, 100, 100, 80},
    };
    // Each case saves a return, saves again after a memo change, and then deletes it, checking the
    // product cost after every step.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.quantity));
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from stock_m"));
        stock();
        script->clear();
        main_cost_method = QString::fromUtf8(c.method);
        auto w = openReturn();
        // When the editor does not open in Add mode, Add is pressed before the return is entered.
        if (w->mode() != TradeDocumentWindow::Mode::Add)
            w->toolbar()->addButton()->click();
        saveReturn(*w, c.quantity, c.price);
        EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), c.saved);
        // Editing the first line's memo gives the second save something to write, so the cost rule
        // runs again on the stored lines.
        w->lines().first();
        ASSERT_TRUE(typeLine(*w, "item_memo", QString::fromUtf8("再存")));
        w->toolbar()->saveButton()->click();
        EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), c.resaved);
        script->answer(QMessageBox::Yes);
        w->toolbar()->deleteButton()->click();
        EXPECT_EQ(count("select count(*) from stock_m where stock_type = '進貨退回'"), 0);
        EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), c.deleted);
    }
}

TEST_P(PurchaseReturnTest, ARemovedLineSetsNoCostUnderTheLastPriceRule)
{
    main_cost_method = QStringLiteral("1");
    storeDocument(QString::fromUtf8("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A002"), 10, 20, 1);
    // Under the last-price rule, A002 was bought at 20. The return has A001 at 80 and A002 at 4,
    // so the first save sets A002's cost to 4.
    auto w = openReturn();
    pickParty(*w, 1);
    pickProducts(*w, {1, 2});
    w->lines().first();
    ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("80")));
    w->lines().last();
    ASSERT_TRUE(typeLine(*w, "item_p", QStringLiteral("4"))); // a wrong price
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A002")), 4);
    // The line is taken out again: the latest purchase sets the cost, not
    // the price of a line that no longer exists.
    w->lines().last();
    w->removeLineButton()->click();
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count("select count(*) from stock_item where stock_type = '進貨退回' and item_no = 'A002'"), 0);
    // After the line is removed and saved, A002's cost comes back to the purchase's 20, while A001
    // keeps the 80 of the remaining line.
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A002")), 20);
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 80);
}

TEST_P(PurchaseReturnTest, NoStockOrBelowCostCheckForAReturn)
{
    // The sale checks are switched on; they concern sales only.
    main_below_cost = QStringLiteral("N");
    main_below_stock = QStringLiteral("N");
    // Puts 5 of A001 in the store, so the quantity 50 exceeds it.
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, item_stock) values (?, 'A001', ?, 5)"),
         {kComp, kStore});
    auto w = openReturn();
    pickParty(*w, 1);
    pickProducts(*w, {1});
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("50"))); // nothing on hand
    EXPECT_TRUE(typeLine(*w, "item_p", QStringLiteral("1")));  // cost is 10
    EXPECT_TRUE(typeLine(*w, "item_dis", QStringLiteral("1")));
    EXPECT_TRUE(typeLine(*w, "item_s", QStringLiteral("20")));
    w->toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    // With both checks on, the save raises no message and the return leaves -50 on hand.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), -50);
    EXPECT_EQ(w->mode(), TradeDocumentWindow::Mode::Save);
}

TEST_P(PurchaseReturnTest, APaymentProposesTheNegativeOpenAmount)
{
    // Adds an account row for the tester.
    exec(QStringLiteral("insert into account (comp, user_no, user_name) values (?, 'tester', '測試員')"), {kComp});
    auto w = openReturn();
    const QString number = saveReturn(*w, 5, 100);
    EXPECT_DOUBLE_EQ(w->header().fieldByName("stock_ar").asDouble(), -500);
    // The proposed payment takes the open amount, -500, with the return's kind as both acct_type
    // and stock_type and 現金 as its way of payment.
    w->addPaymentButton()->click();
    qdb::Dataset &p = w->payments();
    ASSERT_EQ(p.recordCount(), 1);
    EXPECT_DOUBLE_EQ(p.fieldByName("stock_re").asDouble(), -500);
    EXPECT_EQ(p.fieldByName("acct_type").asString(), QString::fromUtf8("進貨退回"));
    EXPECT_EQ(p.fieldByName("stock_type").asString(), QString::fromUtf8("進貨退回"));
    EXPECT_EQ(p.fieldByName("acct_retype").asString(), QString::fromUtf8("現金"));
    // post commits the payment row in the dataset before the save stores it.
    p.post();
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(stored("select stock_re1 from stock_m where stock_type = '進貨退回' and stock_no = ?", number),
                     -500);
    // After saving, the paid amount stock_re1 is -500, the open amount drops to 0, and acct_stock
    // holds the -500.
    EXPECT_DOUBLE_EQ(stored("select stock_ar from stock_m where stock_type = '進貨退回' and stock_no = ?", number), 0);
    EXPECT_DOUBLE_EQ(stored("select stock_re from acct_stock where stock_type = '進貨退回' and stock_no = ?", number),
                     -500);
    // A refund taken blocks the deletion.
    w->toolbar()->deleteButton()->click();
    EXPECT_EQ(script->lastText(), QString::fromUtf8("已有收款記錄不可刪除!"));
}

TEST_P(PurchaseReturnTest, ToolsOpenTheirDialogsWithTheReturnHandedOver)
{
    auto w = openReturn();
    const QString number = saveReturn(*w, 2, 100);

    // "列印&單據" and "&列印尺寸單據": the print dialogs on this return.
    QString kind;
    // Each modal handler records what its dialog was given and returns 0 as the dialog's result.
    script->onModal([&kind](QDialog &d) {
        if (auto *print = dynamic_cast<DocumentPrintDialog *>(&d))
            kind = print->kind();
        return 0;
    });
    w->printDocument();
    EXPECT_EQ(kind, QString::fromUtf8("進貨退回"));
    QString title;
    script->onModal([&title](QDialog &d) {
        if (auto *sheet = dynamic_cast<SizeSheetDialog *>(&d))
            title = sheet->title();
        return 0;
    });
    w->printSizeSheet();
    EXPECT_EQ(title, QString::fromUtf8("進貨退回單"));

    // "列印標籤": the lines as label rows of this login, then the label dialog.
    int labels = -1;
    script->onModal([&labels](QDialog &d) {
        if (auto *dialog = dynamic_cast<ProductLabelDialog *>(&d))
            labels = dialog->list().recordCount();
        return 0;
    });
    w->labelsButton()->click();
    EXPECT_EQ(labels, 1);
    // The label rows are written to ptemp under the account tester, and the single line gives A001
    // in P02.
    EXPECT_EQ(column("select P02 from ptemp where account = 'tester'"), QStringList{QStringLiteral("A001")});

    // "交易查詢": the product's lines with this supplier, of every kind.
    int historyLines = -1;
    script->onModal([&historyLines](QDialog &d) {
        if (auto *history = dynamic_cast<LineHistoryDialog *>(&d))
            historyLines = history->lines().recordCount();
        return 0;
    });
    w->transactionsButton()->click();
    // The history dialog shows one line. Afterwards the globals hold the item A001 and the party
    // S001 that the tool handed over.
    EXPECT_EQ(historyLines, 1);
    EXPECT_EQ(main_stock_type, QString::fromUtf8("銷貨"));
    EXPECT_EQ(main_item_no, QStringLiteral("A001"));
    EXPECT_EQ(main_ref_no, QStringLiteral("S001"));

    // "選取批號": the line's warehouse; the batch goes into the line.
    quelt::documentLookups().chooseBatch = [](QWidget *, const QString &, const QString &store) {
        return std::optional<QString>(store == kStore ? QStringLiteral("B1") : QString());
    };
    w->batchButton()->click();
    EXPECT_EQ(w->lines().fieldByName("item_part").asString(), QStringLiteral("B1"));
    w->toolbar()->cancelButton()->click();

    // "輸入序號": the line's own kind, an outgoing one.
    quelt::SerialRequest serials;
    // editSerials copies the request so that its kind and number can be checked after the click.
    quelt::documentLookups().editSerials = [&serials](QWidget *, const quelt::SerialRequest &line) { serials = line; };
    w->serialButton()->click();
    EXPECT_EQ(serials.stockType, QString::fromUtf8("進貨退回"));
    EXPECT_EQ(serials.stockNo, number);

    // The address wizard fills either address, and nothing without a choice.
    script->onModal([](QDialog &d) {
        if (auto *wizard = dynamic_cast<AddressWizard *>(&d)) {
            wizard->addressEdit()->setPlainText(QString::fromUtf8("(100)台北市中正區"));
            wizard->confirm();
        }
        return 0;
    });
    w->deliveryAddressWizardButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_add1").asString(), QString::fromUtf8("(100)台北市中正區"));
    script->onModal([](QDialog &) { return 0; });
    w->addressWizardButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_add").asString(), QString());
}

TEST_P(PurchaseReturnTest, CopiedLinesCiteTheirSourceAndChangeNothingThere)
{
    // A receipt of 5 at 100 from S001 at rate 1.
    storeDocument(QString::fromUtf8("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 5, 100, 1);
    exec(QStringLiteral("update stock_item set stock_ip = 'S001', item_cash1 = '1', item_ms = 0, item_K = 0, "
                        "item_H = 0, item_sp = '', item_sp1 = '' where stock_no = 'R1130501001'"));
    // main_stock_ip still holds C001 from a sale elsewhere, yet the picker's party edit must come
    // up empty.
    main_stock_ip = QStringLiteral("C001"); // left by a sale elsewhere
    auto w = openReturn();
    pickParty(*w, 1);
    QString offeredParty = QStringLiteral("?");
    // The picker handler reads the offered party, queries documents of kind 進貨, selects row 1 and
    // takes it over into the return.
    qtest::onDialog<DocumentCopyPicker>(*script, [&offeredParty](DocumentCopyPicker &p) {
        offeredParty = p.partyEdit()->text();
        p.sourceKindBox()->setEditText(QString::fromUtf8("進貨"));
        p.queryButton()->click();
        p.lineGrid()->setRowSelected(1, true);
        p.takeOverButton()->click();
        return 0;
    });
    w->copyButton()->click();
    EXPECT_EQ(offeredParty, QString()); // no party handed over
    qdb::Dataset &l = w->lines();
    ASSERT_EQ(l.recordCount(), 1);
    EXPECT_DOUBLE_EQ(l.fieldByName("item_p").asDouble(), 100);
    EXPECT_DOUBLE_EQ(l.fieldByName("item_q").asDouble(), 5);
    // The copied line takes the receipt's price and quantity and turns them into the return's
    // signs: -5 and -500.
    EXPECT_DOUBLE_EQ(l.fieldByName("stock_num").asDouble(), -5);
    EXPECT_DOUBLE_EQ(l.fieldByName("stock_acct").asDouble(), -500);
    EXPECT_EQ(l.fieldByName("srec_no").asString(), QStringLiteral("R1130501001"));
    w->toolbar()->saveButton()->click();
    // The saved line cites its source by srec_no and srec_type.
    EXPECT_EQ(column("select srec_type from stock_item where stock_type = '進貨退回'"),
              QStringList{QString::fromUtf8("進貨")});
    // The receipt's line is as it was.
    EXPECT_DOUBLE_EQ(scalar("select stock_num from stock_item where stock_no = 'R1130501001'").toDouble(), 5);
    EXPECT_DOUBLE_EQ(scalar("select item_q2 from stock_item where stock_no = 'R1130501001'").toDouble(), 0);
    // The receipt's +5 and the return's -5 net to 0 on hand.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 0);
}

TEST_P(PurchaseReturnTest, RemarksComeFromTheSuppliersLatestReturn)
{
    // Both returns go to S001 with a memo naming their number. The memo that must be proposed is
    // R1130511001's.
    for (const char *n : {"R1130510001", "R1130511001"}) {
        storeDocument(QString::fromUtf8("進貨退回"), QString::fromUtf8(n), QStringLiteral("2024/05/10"),
                      QStringLiteral("A001"), 1, 10, -1);
        exec(QStringLiteral("update stock_m set stock_memo1 = ? where stock_no = ?"),
             {QVariant(QString::fromUtf8("退貨原因 ") + QString::fromUtf8(n)), QString::fromUtf8(n)});
    }
    // A purchase to the same supplier is later but of another kind.
    storeDocument(QString::fromUtf8("進貨"), QStringLiteral("R1130512001"), QStringLiteral("2024/05/12"),
                  QStringLiteral("A001"), 1, 10, 1);
    // The later purchase's memo must not be taken, since it is of another kind.
    exec(QStringLiteral("update stock_m set stock_memo1 = 'purchase' where stock_no = 'R1130512001'"));
    auto w = openReturn();
    w->toolbar()->addButton()->click();
    ASSERT_TRUE(w->header().fieldByName("stock_ip").setText(QStringLiteral("S001")));
    EXPECT_EQ(w->header().fieldByName("stock_memo1").asString(), QString::fromUtf8("退貨原因 R1130511001"));
}

TEST_P(PurchaseReturnTest, TheAverageReadsOnlyTheReturnsOwnLinesWhenASaleBearsItsNumber)
{
    main_cost_method = QStringLiteral("2");
    // 10 bought at 100 with cost 100. The sale of 2 below leaves 8 on hand, which the average
    // uses.
    storeDocument(QString::fromUtf8("進貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"),
                  QStringLiteral("A001"), 10, 100, 1);
    exec(QStringLiteral("update item set item_cost = 100 where comp = ? and item_no = 'A001'"), {kComp});
    // Today's first sale has the number today's first return will have.
    storeDocument(QString::fromUtf8("銷貨"), QStringLiteral("R1130517001"), QStringLiteral("2024/05/17"),
                  QStringLiteral("A001"), 2, 500, -1);
    auto w = openReturn();
    const QString number = saveReturn(*w, 2, 80);
    // The return gets the same number as the sale stored before it.
    EXPECT_EQ(number, QStringLiteral("R1130517001"));
    // (8 x 100 - 2 x 80) / (8 - 2) = 106.67
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 106.67);
    w->lines().first();
    ASSERT_TRUE(typeLine(*w, "item_memo", QString::fromUtf8("再存")));
    // The re-save reads only the lines of kind 進貨退回 under that number, so the sale's lines do not
    // change the average, and the cost stays 106.67.
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(productCost(QStringLiteral("A001")), 106.67);
}

// Instantiates the suite so each TEST_P runs once per parameter the macro supplies.
QUELT_INSTANTIATE_ENGINES(PurchaseReturnTest);
