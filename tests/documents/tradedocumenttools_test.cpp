// The editor's line and header tools: components, batch and serials, the
// merge of equal lines, the keyboard flow, contacts and carriers, the web
// map, labels, the invoice and the imports.

#include <QKeyEvent>

#include "common/globals.h"
#include "documentfixture.h"
#include "documents/documentlookups.h"
#include "master/carrierpicker.h"
#include "master/contactpicker.h"
#include "master/productbrowser.h"
#include "printing/sizesheetdialog.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"
#include "support/secondclerk.h"
#include "support/typing.h"

// Exercises the sale editor's line and header tools against sales built by savedSale: components,
// merging, the Enter key, lookups, pickers, the map link, labels, the invoice, printing and
// imports. savedSale opens the "銷貨" editor, switches to adding if it opened on a stored sale, and
// picks party row 2. It then adds each product row with its quantity and saves. Tests replace
// functions in quelt::documentLookups() with lambdas that capture their locals, so TearDown resets
// them before the base teardown. Dialogs are answered by handlers registered on script before the
// click that opens them.
class ToolTest : public DocumentTest {
protected:
    void TearDown() override
    {
        quelt::resetDocumentLookups();
        DocumentTest::TearDown();
    }
    /// A saved sale to C002 ("免稅") of these products (browser rows) and quantities.
    std::unique_ptr<TradeDocumentWindow> savedSale(const std::vector<std::pair<int, const char *>> &lines)
    {
        auto w = openEditor(QStringLiteral("銷貨"));
        // The editor opens on the latest sale once there is one.
        if (w->mode() != TradeDocumentWindow::Mode::Add)
            w->toolbar()->addButton()->click();
        // Party browser row 2 is C002, whose tax type is "免稅"; the invoice test depends on this.
        pickParty(*w, 2);
        for (const auto &[row, quantity] : lines) {
            // Each product is picked on its own, and lines().last() moves to the line just added,
            // so typeLine sets that line's quantity rather than an earlier one's.
            pickProducts(*w, {row});
            w->lines().last();
            EXPECT_TRUE(typeLine(*w, "item_q", QString::fromUtf8(quantity)));
        }
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(w->mode(), TradeDocumentWindow::Mode::Save);
        return w;
    }
    QString number(TradeDocumentWindow &w) { return w.header().fieldByName("stock_no").asString(); }
};

TEST_P(ToolTest, ComponentsComeFromTheBillTimesTheQuantityAndAreSavedInOrder)
{
    // The bill lists A001 among its own components; loading must skip that row.
    exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q) values "
                        "(?, 'A001', 'A002', '螺帽', 2), (?, 'A001', 'A003', '墊片', 0.5), "
                        "(?, 'A001', 'A001', '螺絲', 1)"),
         {kComp, kComp, kComp});
    // A quantity of 3 scales the bill: 2 × 3 = 6 for A002 and 0.5 × 3 = 1.5 for A003.
    auto w = savedSale({{1, "3"}});
    EXPECT_FALSE(w->componentArea()->isVisibleTo(w.get()));
    w->componentsButton()->click();
    EXPECT_TRUE(w->componentArea()->isVisibleTo(w.get()));
    EXPECT_EQ(w->componentsButton()->text(), QStringLiteral("關閉組合"));
    EXPECT_TRUE(w->loadComponentsButton()->isEnabled());
    w->loadComponentsButton()->click();
    qdb::Dataset &c = w->components();
    ASSERT_EQ(c.recordCount(), 2); // the assembly itself is skipped
    c.first();
    EXPECT_EQ(c.fieldByName("item_ano").asString(), QStringLiteral("A002"));
    EXPECT_DOUBLE_EQ(c.fieldByName("item_q").asDouble(), 6);
    c.next();
    EXPECT_DOUBLE_EQ(c.fieldByName("item_q").asDouble(), 1.5);
    // A second load adds nothing when the list already holds the bill's components.
    w->loadComponentsButton()->click();
    EXPECT_EQ(c.recordCount(), 2); // nothing twice

    // Rows are written with two-digit sn values in list order, under this sale's kind and company.
    w->saveComponentsButton()->click();
    EXPECT_EQ(column("select sn from stock_itembom where stock_no = ? and item_no = 'A001' order by sn", {number(*w)}),
              (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(count("select count(*) from stock_itembom where stock_no = ? and stock_type = '銷貨' and comp = ?",
                    {number(*w), kComp}),
              2);

    // A component picked by hand, and an emptied list written as empty.
    qtest::onDialog<ProductBrowser>(*script, [](ProductBrowser &browser) {
        // Row 1 is the assembly A001, so choosing it is skipped and the count stays at 2.
        browser.listGrid()->setRowSelected(1, true); // the assembly: skipped
        browser.chooseButton()->click();
        return 0;
    });
    w->componentGrid()->onEditButtonClick(0);
    EXPECT_EQ(c.recordCount(), 2);
    // Removing both rows and saving deletes the stored rows, so an empty list is stored as no rows
    // at all.
    w->removeComponentButton()->click();
    w->removeComponentButton()->click();
    w->saveComponentsButton()->click();
    EXPECT_EQ(count("select count(*) from stock_itembom where stock_no = ?", {number(*w)}), 0);

    // Components are written on a saved document only.
    typeLine(*w, "item_q", QStringLiteral("4"));
    // Typing a quantity puts the document back into editing, and the component save must not be
    // offered while the header is being edited.
    EXPECT_FALSE(w->saveComponentsButton()->isEnabled() && w->header().isEditing());
}

TEST_P(ToolTest, ElevenComponentsAreNumberedWithTwoDigits)
{
    for (int i = 1; i <= 11; ++i) {
        // arg pads i to three digits, so i = 11 gives "B011".
        const QString item = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
        exec(QStringLiteral("insert into item (comp, item_no, item_name) values (?, ?, ?)"), {kComp, item, item});
        exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q) values "
                            "(?, 'A001', ?, ?, 1)"),
             {kComp, item, item});
    }
    auto w = savedSale({{1, "1"}});
    w->componentsButton()->click();
    w->loadComponentsButton()->click();
    w->saveComponentsButton()->click();
    // Two-digit padding keeps text order equal to list order, so "10" and "11" sort after "09".
    EXPECT_EQ(column("select sn from stock_itembom where stock_no = ? order by sn", {number(*w)}).join(','),
              QStringLiteral("01,02,03,04,05,06,07,08,09,10,11"));
}

// Two clerks' editors, each on a connection of its own, show a stored sale
// whose line lists A002 x 1, A003 x 2 and B001 x 3. Clerk A removes A002 and
// saves the list (01 A003 x 2, 02 B001 x 3); clerk B, still showing the old
// list, types 9 as A003's quantity and clicks the list's 存檔: B is told
// that another clerk changed it, A's list stays stored and B's window shows
// it. Typed again, B's 9 is stored in A's list.
TEST_P(ToolTest, AComponentListSavedOverAnotherClerksNewerListIsRefusedAndShowsIt)
{
    // B001 is stored as a product so the bill's third component names an existing item.
    qtest::Product(QStringLiteral("B001")).name(QStringLiteral("彈簧")).store(db(), kComp);
    exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q) values "
                        "(?, 'A001', 'A002', '螺帽', 1), (?, 'A001', 'A003', '墊片', 2), "
                        "(?, 'A001', 'B001', '彈簧', 3)"),
         {kComp, kComp, kComp});
    const QStringList fields{QStringLiteral("sn"), QStringLiteral("item_ano"), QStringLiteral("item_q")};
    // programB is created only after A's first save, so the editor opened after it works on a
    // different connection, as checked below.
    const std::unique_ptr<Connections> programA = qtest::clerksProgram(*m_db);
    std::unique_ptr<Connections> programB;
    auto a = savedSale({{1, "1"}});
    const QString no = number(*a);
    // Reads this sale's A001 component rows from the database as "sn|item_ano|item_q".
    // QString::number prints a stored 2 as "2".
    const auto stored = [&] {
        QStringList rows;
        for (const QVariantList &r : db().rows(QStringLiteral("select sn, item_ano, item_q from stock_itembom where "
                                                              "comp = ? and stock_type = ? and stock_no = ? and "
                                                              "item_no = 'A001' order by sn"),
                                               {kComp, a->kind().word, no}))
            rows << r.value(0).toString() + u'|' + r.value(1).toString() + u'|'
                        + QString::number(r.value(2).toDouble());
        return rows;
    };
    const auto shown = [&](TradeDocumentWindow &w) {
        QStringList rows;
        for (const QString &row : qtest::rowsOf(w.components(), fields)) {
            QStringList values = row.split(u'|');
            values[2] = QString::number(values[2].toDouble());
            rows << values.join(u'|');
        }
        return rows;
    };
    // The script's record is cleared before each click, so lastText and messages reflect only that
    // click.
    const auto click = [&](TradeDocumentWindow &w, QAbstractButton *button) {
        QApplication::setActiveWindow(&w);
        script->clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    qtest::focusGridOf(*a, a->lineGrid());
    click(*a, a->componentsButton());
    click(*a, a->loadComponentsButton());
    click(*a, a->saveComponentsButton());
    // The first save numbers the bill's rows 01 to 03 in bill order.
    ASSERT_EQ(stored(), (QStringList{"01|A002|1", "02|A003|2", "03|B001|3"})) << lastText().toStdString();

    programB = qtest::clerksProgram(*m_db);
    auto b = openEditor(QStringLiteral("銷貨"));
    ASSERT_EQ(number(*b), no);
    ASSERT_NE(b->components().connection(), a->components().connection());
    qtest::focusGridOf(*b, b->lineGrid());
    click(*b, b->componentsButton());
    ASSERT_EQ(shown(*b), stored());

    QApplication::setActiveWindow(a.get());
    // Row 0 of A's list is A002, the row removed next.
    ASSERT_NO_FATAL_FAILURE(qtest::clickCell(a->componentGrid(), 0, "item_ano"));
    click(*a, a->removeComponentButton());
    click(*a, a->saveComponentsButton());
    // No message means A's save went through, and the list is renumbered without A002.
    ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    const QStringList storedByA{"01|A003|2", "02|B001|3"};
    ASSERT_EQ(stored(), storedByA);

    QApplication::setActiveWindow(b.get());
    // In B's old list, row 1 is still A003.
    ASSERT_TRUE(qtest::typeIntoCell(b->componentGrid(), 1, "item_q", QStringLiteral("9")));
    click(*b, b->saveComponentsButton());
    // B's save is refused because A stored a newer list. B's window is reloaded with A's list, and
    // its edit is dropped.
    EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(stored(), storedByA);
    EXPECT_EQ(shown(*b), storedByA);
    EXPECT_FALSE(b->components().hasPendingChanges());

    QApplication::setActiveWindow(b.get());
    // After the reload A003 is row 0, so B types 9 there again, and this time the save goes
    // through.
    ASSERT_TRUE(qtest::typeIntoCell(b->componentGrid(), 0, "item_q", QStringLiteral("9")));
    click(*b, b->saveComponentsButton());
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(stored(), (QStringList{"01|A003|9", "02|B001|3"}));
    EXPECT_EQ(shown(*b), stored());
}

TEST_P(ToolTest, MergeJoinsLinesThatAgreeInEverythingTheyCarryAndKeepsLinks)
{
    // Four A001 lines with quantities 2, 3, 5 and 1.
    auto w = savedSale({{1, "2"}, {1, "3"}, {1, "5"}, {1, "1"}});
    const QString no = number(*w);
    // The fourth line at 90; the first three cite an order.
    exec(QStringLiteral("update stock_item set item_p = 90, item_s = 90 where stock_no = ? and stock_sn = '004'"),
         {no});
    exec(QStringLiteral("update stock_item set srec_type = '訂購', srec_no = 'O001' where stock_no = ? "
                        "and stock_sn <> '004'"),
         {no});
    // The lines were changed through SQL, so the editor reloads them before merging.
    w->reload();
    EXPECT_TRUE(w->mergeButton()->isEnabled());
    w->mergeButton()->click();
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    const auto rows = db().rows(QStringLiteral("select stock_sn, item_q, item_p, item_s, srec_no, stock_num "
                                               "from stock_item where stock_no = ? order by stock_sn"),
                                {no});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows[0].value(2).toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows[0].value(3).toDouble(), 1000);
    EXPECT_EQ(rows[0].value(4).toString(), QStringLiteral("O001"));
    EXPECT_DOUBLE_EQ(rows[0].value(5).toDouble(), -10);
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("002"));
    EXPECT_DOUBLE_EQ(rows[1].value(1).toDouble(), 1);
    EXPECT_DOUBLE_EQ(rows[1].value(2).toDouble(), 90);
    EXPECT_EQ(rows[1].value(4).toString(), QString());
    // The header total is recomputed after the merge: 1000 + 90 = 1090.
    EXPECT_DOUBLE_EQ(scalar("select stock_total from stock_m where stock_no = ?", {no}).toDouble(), 1090);
    // Stock on hand falls by everything sold: 10 + 1 = 11.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), -11);
    EXPECT_EQ(w->lines().recordCount(), 2);
}

TEST_P(ToolTest, MergeWaitsForPendingChangesApprovalAndTheRight)
{
    auto w = savedSale({{1, "2"}, {1, "3"}});
    EXPECT_TRUE(w->mergeButton()->isEnabled());
    // A typed quantity leaves pending changes, which turn merge off.
    typeLine(*w, "item_q", QStringLiteral("4"));
    EXPECT_FALSE(w->mergeButton()->isEnabled());
    w->toolbar()->cancelButton()->click();
    w->reload();
    // After a cancel and reload merge is available again, but an approved document turns it off.
    w->toolbar()->approveButton()->click();
    EXPECT_FALSE(w->mergeButton()->isEnabled());
}

TEST_P(ToolTest, EnterMovesOnAndAfterTheProductStartsANewLine)
{
    auto w = savedSale({{1, "2"}});
    qui::DBGrid *grid = w->lineGrid();
    int productColumn = -1, quantityColumn = -1;
    // Columns are looked up by field name, so the test doesn't rely on column positions.
    for (int i = 0; i < grid->gridColumnCount(); ++i) {
        if (grid->gridColumn(i).fieldName == QLatin1String("item_no"))
            productColumn = i;
        if (grid->gridColumn(i).fieldName == QLatin1String("item_q"))
            quantityColumn = i;
    }
    // Enter on the quantity moves to the next column without adding a line.
    grid->setSelectedColumn(quantityColumn);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(grid->onKeyPress(&enter));
    EXPECT_EQ(grid->selectedColumn(), quantityColumn + 1);
    EXPECT_EQ(w->lines().recordCount(), 1);
    // Enter on the product column adds a line and keeps the product column selected.
    grid->setSelectedColumn(productColumn);
    EXPECT_TRUE(grid->onKeyPress(&enter));
    EXPECT_EQ(w->lines().recordCount(), 2);
    EXPECT_EQ(grid->selectedColumn(), productColumn);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // Other keys are not handled by the grid's handler, which reports this by returning false.
    EXPECT_FALSE(grid->onKeyPress(&other));
}

TEST_P(ToolTest, BatchAndSerialsAreHandedToTheirLookups)
{
    auto w = savedSale({{1, "2"}});
    EXPECT_TRUE(w->batchButton()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->batchButton()->isEnabled());
    QString askedItem, askedStore;
    std::optional<QString> answer;
    // The replaced chooseBatch records what it was asked and returns answer; an empty answer
    // stands for leaving the lookup without a choice.
    quelt::documentLookups().chooseBatch = [&](QWidget *, const QString &item, const QString &store) {
        askedItem = item;
        askedStore = store;
        return answer;
    };
    // Without a choice, item_part stays empty and the line is not put into editing.
    w->batchButton()->click(); // left without a choice
    EXPECT_EQ(askedItem, QStringLiteral("A001"));
    EXPECT_EQ(askedStore, kStore);
    EXPECT_EQ(w->lines().fieldByName("item_part").asString(), QString());
    EXPECT_FALSE(w->lines().isEditing());
    answer = QStringLiteral("L0501");
    w->batchButton()->click();
    EXPECT_EQ(w->lines().fieldByName("item_part").asString(), QStringLiteral("L0501"));

    // The batch is saved before the serial lookup is tried.
    w->toolbar()->saveButton()->click();
    quelt::SerialRequest asked;
    // main_stock_no must carry the line's document number while editSerials runs.
    quelt::documentLookups().editSerials = [&](QWidget *, const quelt::SerialRequest &line) {
        asked = line;
        EXPECT_EQ(main_stock_no, line.stockNo);
    };
    // The lines get a different warehouse, but the request still carries the header's kStore, as
    // checked below.
    exec(QStringLiteral("update stock_item set stock_store = '分倉' where stock_no = ?"), {number(*w)});
    w->reload();
    w->serialButton()->click();
    EXPECT_EQ(asked.stockNo, number(*w));
    EXPECT_EQ(asked.stockType, QStringLiteral("銷貨"));
    EXPECT_EQ(asked.itemNo, QStringLiteral("A001"));
    EXPECT_EQ(asked.quantity, QStringLiteral("2"));
    EXPECT_EQ(asked.stockDate, QStringLiteral("2024/05/17"));
    EXPECT_EQ(asked.store, kStore); // the header's warehouse
    // main_stock_no is emptied again after the lookup returns.
    EXPECT_TRUE(main_stock_no.isEmpty());

    // A new line turns both off until the document is shown again.
    pickProducts(*w, {2});
    EXPECT_FALSE(w->batchButton()->isEnabled());
    EXPECT_FALSE(w->serialButton()->isEnabled());

    // The purchase editor does not show the batch button at all.
    auto purchase = openEditor(QStringLiteral("進貨"));
    EXPECT_FALSE(purchase->batchButton()->isVisibleTo(purchase.get()));
}

TEST_P(ToolTest, CarrierLeftWithoutAChoiceChangesNothing)
{
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp, drive_name, drive_tel) "
                        "values (?, '01', '大榮', '王司機', '02-555')"),
         {kComp});
    auto w = savedSale({{1, "1"}});
    // Leaving the picker must not put the header into editing or fill any carrier field.
    script->onModal([](QDialog &d) {
        static_cast<CarrierPicker &>(d).leaveButton()->click();
        return 0;
    });
    w->carrierButton()->click();
    EXPECT_FALSE(w->header().isEditing());
    EXPECT_EQ(w->header().fieldByName("stock_express").asString(), QString());
    qtest::onDialog<CarrierPicker>(*script, [](CarrierPicker &p) {
        // An empty search lists the stored carrier, and chooseCurrent fills its company, phone and
        // driver into three header fields.
        p.search(QString());
        p.chooseCurrent();
        return 0;
    });
    w->carrierButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_express").asString(), QStringLiteral("大榮"));
    EXPECT_EQ(w->header().fieldByName("stock_extel").asString(), QStringLiteral("02-555"));
    EXPECT_EQ(w->header().fieldByName("stock_exatt").asString(), QStringLiteral("王司機"));
}

TEST_P(ToolTest, WebMapAddressIsPercentEncodedUtf8)
{
    auto w = savedSale({{1, "1"}});
    QString opened;
    // Replacing openAddress captures the URL instead of opening it; returning true reports the
    // open as done.
    w->openAddress = [&opened](const QString &url) {
        opened = url;
        return true;
    };
    w->header().edit();
    w->header().fieldByName("stock_add1").setValue(QStringLiteral("台北市 信義路 5&6號"));
    w->mapButton()->click();
    // The address is sent as percent-encoded UTF-8. Spaces become %20, and the "&" becomes %26 so
    // it cannot split the query.
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/maps?f=q&hl=zh-TW&geocode=&q=%E5%8F%B0%E5%8C%97%E5%B8%82%20"
                                               "%E4%BF%A1%E7%BE%A9%E8%B7%AF%205%266%E8%99%9F&ie=UTF")))
        << opened.toStdString();
    // An empty address still opens the map, with an empty q parameter.
    w->header().fieldByName("stock_add1").setValue(QString());
    w->mapButton()->click();
    EXPECT_TRUE(opened.endsWith(QStringLiteral("&q=&ie=UTF"))) << opened.toStdString();
}

TEST_P(ToolTest, LabelQueueHoldsOneRowPerLineOfThisLoginOnly)
{
    // The login is account main_user_no on "pc1"; the other account's row on "pc2" must survive.
    main_user_computer = QStringLiteral("pc1");
    exec(QStringLiteral(
             "insert into ptemp (comp, account, login_host, P00, P02) values (?, 'other', 'pc2', 'O', 'KEEP')"),
         {kComp});
    // An old row of this login is replaced rather than kept.
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P02) values (?, ?, 'pc1', 'O', 'OLD')"),
         {kComp, main_user_no});
    // Three lines of different products, so each column's order can be checked.
    auto w = savedSale({{1, "2"}, {2, "1"}, {3, "5"}});
    const int modals = script->modalCount();
    w->labelsButton()->click();
    EXPECT_EQ(script->modalCount(), modals + 1);
    // One row per line in line order: P01 holds the quantity, P02 the product and P04 the price
    // with two decimals.
    EXPECT_EQ(column("select P01 from ptemp where account = ? order by qrowid", {main_user_no}),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5")}));
    EXPECT_EQ(column("select P02 from ptemp where account = ? order by qrowid", {main_user_no}),
              (QStringList{QStringLiteral("A001"), QStringLiteral("A002"), QStringLiteral("A003")}));
    EXPECT_EQ(column("select P04 from ptemp where account = ? order by qrowid", {main_user_no}),
              (QStringList{QStringLiteral("100.00"), QStringLiteral("50.00"), QStringLiteral("8.00")}));
    EXPECT_EQ(column("select P02 from ptemp where account = 'other'"), QStringList{QStringLiteral("KEEP")});
}

TEST_P(ToolTest, InvoiceIsRefusedWithoutTaxAndOpensOtherwise)
{
    // The sale is to C002, which is "免稅", so the invoice is refused with an error and no dialog
    // opens.
    auto w = savedSale({{1, "1"}});
    const int modals = script->modalCount();
    EXPECT_TRUE(w->invoiceButton()->isEnabled());
    w->invoiceButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("稅別為免稅無法開立!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->modalCount(), modals);

    // With the tax type "外加", the same button opens one dialog and hands over the sale's kind and
    // number.
    exec(QStringLiteral("update stock_m set stock_invtype = '外加' where stock_no = ?"), {number(*w)});
    w->reload();
    w->invoiceButton()->click();
    EXPECT_EQ(script->modalCount(), modals + 1);
    EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));
    EXPECT_EQ(main_stock_no, number(*w));
}

TEST_P(ToolTest, PrintingAndImportsHandTheDocumentOver)
{
    auto w = savedSale({{1, "1"}});
    const QString shown = number(*w);
    const int modals = script->modalCount();
    // The size sheet reads the kind and number when it is made and empties
    // the number afterwards.
    QString sheetTitle;
    // Records the size sheet's title when that dialog is shown; every other dialog closes with 0.
    script->onModal([&sheetTitle](QDialog &d) {
        if (auto *sheet = dynamic_cast<SizeSheetDialog *>(&d))
            sheetTitle = sheet->title();
        return 0;
    });
    w->printSizeSheet();
    EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));
    EXPECT_EQ(sheetTitle, QStringLiteral("銷貨單"));
    // The size sheet has emptied main_stock_no by the time printSizeSheet returns.
    EXPECT_TRUE(main_stock_no.isEmpty());
    script->onModal([](QDialog &) { return 0; });
    w->printDocument();
    EXPECT_EQ(main_stock_no, shown);
    // Two dialogs were shown: the size sheet and the document print.
    EXPECT_EQ(script->modalCount(), modals + 2);

    // An import that names no document leaves the document shown.
    std::optional<QString> imported;
    // importLines returns the number of the document to show; an empty optional leaves the editor
    // where it is.
    quelt::documentLookups().importLines = [&imported](QWidget *, const QString &) { return imported; };
    w->importButton()->click();
    EXPECT_EQ(number(*w), shown);
    auto second = savedSale({{2, "1"}});
    imported = number(*second);
    // An import that names the second sale moves the editor to that sale.
    w->importButton()->click();
    EXPECT_EQ(number(*w), *imported);
}

TEST_P(ToolTest, CalendarsFillTheAccountMonthAndTheInvoiceDate)
{
    auto w = savedSale({{1, "1"}});
    // The month is stored as "yyyy/MM", and the invoice date in full; the document date is left
    // untouched.
    w->accountMonthButton()->click();
    w->calendar()->choose(QDate(2024, 6, 2));
    EXPECT_EQ(w->header().fieldByName("stock_acctmon").asString(), QStringLiteral("2024/06"));
    w->invoiceDateButton()->click();
    w->calendar()->choose(QDate(2024, 6, 3));
    EXPECT_EQ(w->header().fieldByName("stock_invdate").asString(), QStringLiteral("2024/06/03"));
    EXPECT_EQ(w->header().fieldByName("stock_date").asString(), QStringLiteral("2024/05/17"));
    // Filling either field puts the header into editing, so save becomes available.
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
}

QUELT_INSTANTIATE_ENGINES(ToolTest);

TEST_P(ToolTest, ComponentRowBeingTypedAsksBeforeTheLineChanges)
{
    auto w = savedSale({{1, "1"}, {2, "1"}});
    w->lines().first();
    w->componentsButton()->click();
    qdb::Dataset &c = w->components();
    // A component row is appended and left being typed, without a save.
    c.append();
    c.fieldByName("item_ano").setValue(QStringLiteral("A003"));
    // Answering No keeps the line on A001 and the component row still being edited.
    script->answer(QMessageBox::No);
    w->lines().next();
    EXPECT_EQ(script->lastText(), QStringLiteral("零件明細尚未存檔喔!確定要離開嗎?"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(w->lines().fieldByName("item_no").asString(), QStringLiteral("A001"));
    EXPECT_TRUE(c.isEditing());
    // Answering Yes moves to A002, and the unsaved row is dropped with the old line's list.
    script->answer(QMessageBox::Yes);
    w->lines().next();
    EXPECT_EQ(w->lines().fieldByName("item_no").asString(), QStringLiteral("A002"));
    EXPECT_TRUE(c.isEmpty());
}

TEST_P(ToolTest, MergeLeavesLinesThatDifferInWhatTheyCarry)
{
    auto w = savedSale({{1, "2"}, {1, "3"}});
    const QString no = number(*w);
    struct Case {
        const char *name, *column, *value;
    } cases[] = {{"batch", "item_part", "L1"},
                 {"remark", "item_memo", "急件"},
                 {"bin", "stock_area", "B2"},
                 {"source", "srec_no", "O009"},
                 {"allowance", "item_ms", "5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("update stock_item set %1 = ? where stock_no = ? and stock_sn = '002'")
                 .arg(QLatin1String(c.column)),
             {QString::fromUtf8(c.value), no});
        w->reload();
        w->mergeButton()->click();
        EXPECT_EQ(count("select count(*) from stock_item where stock_no = ?", {no}), 2);
        // All five columns are reset after each case, so the next case differs in its own column
        // alone.
        exec(QStringLiteral("update stock_item set item_part = '', item_memo = '', stock_area = '', srec_no = '', "
                            "item_ms = 0 where stock_no = ?"),
             {no});
    }
    w->reload();
    // Once the lines agree again, merge joins them into one.
    w->mergeButton()->click();
    EXPECT_EQ(count("select count(*) from stock_item where stock_no = ?", {no}), 1);
}

TEST_P(ToolTest, ContactPickersFillTheHeaderOnlyAfterAChoice)
{
    // One C002 contact with a name, phone, address, tax number and title to pick from.
    exec(QStringLiteral("insert into cusatt (comp, cus_type, cus_no, att_type, sn, att_name, att_tel, att_add, "
                        "att_invo, att_ivname) values (?, 'C', 'C002', '', '01', '林小姐', '03-111', '桃園市', "
                        "'12345678', '小明商店股份有限公司')"),
         {kComp});
    auto w = savedSale({{1, "1"}});
    // Each button fills several header fields, so there is one case per field checked.
    struct Case {
        const char *name;
        QPushButton *button;
        const char *field, *value;
    } cases[] = {{"delivery", w->deliveryContactButton(), "stock_add1", "桃園市"},
                 {"delivery receiver", w->deliveryContactButton(), "stock_reatt", "林小姐"},
                 {"invoice", w->invoiceTitleButton(), "stock_title", "小明商店股份有限公司"},
                 {"invoice number", w->invoiceTitleButton(), "stock_invname", "12345678"},
                 {"contact", w->contactButton(), "stock_att", "林小姐"},
                 {"contact phone", w->contactButton(), "stock_tel1", "03-111"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelling and reloading makes each case start from the stored header rather than from
        // the previous case's fill.
        w->toolbar()->cancelButton()->click();
        w->reload();
        const QString before = w->header().fieldByName(QLatin1String(c.field)).asString();
        // Leaving the picker keeps the header unchanged and out of editing.
        script->onModal([](QDialog &d) {
            static_cast<ContactPicker &>(d).leaveButton()->click();
            return 0;
        });
        c.button->click();
        EXPECT_FALSE(w->header().isEditing());
        EXPECT_EQ(w->header().fieldByName(QLatin1String(c.field)).asString(), before);
        qtest::onDialog<ContactPicker>(*script, [](ContactPicker &p) {
            // The picker lists C002's one contact.
            EXPECT_EQ(p.rows().recordCount(), 1);
            p.chooseCurrent();
            return 0;
        });
        c.button->click();
        EXPECT_EQ(w->header().fieldByName(QLatin1String(c.field)).asString(), QString::fromUtf8(c.value));
    }
}

TEST_P(ToolTest, LookupsReceiveTheLineAndTheParty)
{
    auto w = savedSale({{2, "1"}});
    const int modals = script->modalCount();
    // The globals are cleared first so the checks prove the buttons set them.
    main_item_no.clear();
    w->stockButton()->click();
    EXPECT_EQ(main_item_no, QStringLiteral("A002"));
    main_stock_type.clear();
    // The transactions lookup receives the kind, the line's product and the header's party.
    w->transactionsButton()->click();
    EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));
    EXPECT_EQ(main_item_no, QStringLiteral("A002"));
    EXPECT_EQ(main_ref_no, QStringLiteral("C002"));
    EXPECT_EQ(script->modalCount(), modals + 2);

    // "顏色尺寸" hides both columns, and shows them again.
    qui::DBGrid *grid = w->lineGrid();
    // Reports a column's visibility by field name; a field with no column counts as hidden.
    auto shown = [grid](const char *field) {
        for (int i = 0; i < grid->gridColumnCount(); ++i) {
            if (grid->gridColumn(i).fieldName == QLatin1String(field))
                return grid->gridColumn(i).visible;
        }
        return false;
    };
    EXPECT_TRUE(shown("item_sp"));
    // The button toggles item_sp and item_sp1 together.
    w->colourSizeButton()->click();
    EXPECT_FALSE(shown("item_sp"));
    EXPECT_FALSE(shown("item_sp1"));
    w->colourSizeButton()->click();
    EXPECT_TRUE(shown("item_sp1"));
}
