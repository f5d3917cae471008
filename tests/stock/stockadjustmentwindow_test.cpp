// The adjustment and transfer editor ("storemg1", "storemg1_1") driven
// offscreen: a kind without documents opens into a new one, adjustments by
// signed quantity, a transfer showing only its to-rows, the load of the
// from-warehouse's stock, refusals, review, delete, and the real search and
// print dialogs on the kind and number shown.

#include <QPushButton>

#include "common/globals.h"
#include "documents/documentlookups.h"
#include "master/warehousebox.h"
#include "printing/documentprintdialog.h"
#include "lookups/documentsearchdialog.h"
#include "shell/recordtoolbar.h"
#include "stock/stockadjustmentwindow.h"
#include "stockfixture.h"
#include "support/celltyping.h"

class StockAdjustmentTest : public StockTest {
protected:
    std::unique_ptr<StockAdjustmentWindow> openAdjustment()
    {
        // The same StockAdjustmentWindow class serves both kinds. The form name and kind passed
        // here choose which one opens: "storemg1" gives the adjustment and "storemg1_1" gives the
        // transfer.
        return open<StockAdjustmentWindow>("storemg1", quelt::kind::stockAdjustment);
    }
    std::unique_ptr<StockAdjustmentWindow> openTransfer()
    {
        return open<StockAdjustmentWindow>("storemg1_1", quelt::kind::stockTransfer);
    }
    /// A new transfer from "總倉" into "門市".
    std::unique_ptr<StockAdjustmentWindow> newTransfer()
    {
        // stock_store is the to-warehouse and stock_store1 is the from-warehouse. The later checks
        // bear this out: the lines carry kShop, and the serial request names kStore as the
        // warehouse the goods leave.
        auto w = openTransfer();
        w->header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
        w->header().fieldByName(QStringLiteral("stock_store1")).setValue(kStore);
        return w;
    }
};

// Both kinds start with no stored document, so each opens on a new, unsaved one. Its number is the
// first of the fixed day, ending in 001.
TEST_P(StockAdjustmentTest, EachNameOpensItsKindAndAKindWithoutDocumentsStartsANewOne)
{
    struct Case {
        const char *formName;
        QString kind;
        const char *warehouseLabel;
        bool transfer;
    } cases[] = {{"storemg1", quelt::kind::stockAdjustment, "調整倉庫", false},
                 {"storemg1_1", quelt::kind::stockTransfer, "轉入倉庫", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formName);
        auto w = open<StockAdjustmentWindow>(c.formName, c.kind);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), c.kind);
        EXPECT_EQ(w->kind().word, c.kind);
        EXPECT_TRUE(w->session().isNew());
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130517001"));
        EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_sale")).asString(), main_user_name);
        // Only the transfer builds a from-warehouse box and a load-stock button. For the
        // adjustment both accessors return null, which these two checks compare against
        // c.transfer.
        EXPECT_EQ(w->fromWarehouseBox() != nullptr, c.transfer);
        EXPECT_EQ(w->loadStockButton() != nullptr, c.transfer);
        EXPECT_EQ(w->partyField(), nullptr);
        // A new document can be saved but not added to. The add button only comes on once a
        // document exists.
        EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(w->toolbar()->addButton()->isEnabled());
        // The label check passes if any label in the header area carries the kind's warehouse
        // caption. Their order does not matter.
        bool labelled = false;
        for (QLabel *l : w->headerArea()->findChildren<QLabel *>())
            labelled = labelled || l->text() == QString::fromUtf8(c.warehouseLabel);
        EXPECT_TRUE(labelled);
    }
}

TEST_P(StockAdjustmentTest, AdjustmentLinesMoveStockByTheSignedQuantity)
{
    auto w = openAdjustment();
    // Picking products fills one line each. The first line takes the product's cost into item_p
    // and starts with quantity 1 and movement 1.
    pickProducts(*w, {1, 2});
    ASSERT_EQ(w->lines().recordCount(), 2);
    w->lines().first();
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_p")).asDouble(), 10); // the cost
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("stock_num")).asDouble(), 1);
    // The typed sign carries through to the movement. After the save, A001 in kStore stands at -3.
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("-3")));
    w->lines().next();
    // No number is refused and the quantity stays; 0 is typed as 0.
    EXPECT_FALSE(typeLine(*w, "item_q", QStringLiteral("abc")));
    EXPECT_EQ(lastText(), QStringLiteral("輸入格式錯誤"));
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 1);
    EXPECT_TRUE(typeLine(*w, "item_q", QStringLiteral("0")));
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    // The zero line is still stored. stock_item holds two rows, but A002's stock is unchanged at
    // 0.
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), -3);
    EXPECT_DOUBLE_EQ(onHand("A002", kStore), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item")), 2);
    // A typed product number that does not exist is told and leaves no line.
    w->toolbar()->addButton()->click();
    ASSERT_TRUE(w->lines().append());
    EXPECT_FALSE(w->lines().fieldByName(QStringLiteral("item_no")).setText(QStringLiteral("NONE")));
    EXPECT_EQ(lastText(), QStringLiteral("產品編號錯誤!"));
    w->lines().post();
    EXPECT_EQ(w->lines().recordCount(), 0);
}

TEST_P(StockAdjustmentTest, ATransferShowsOnlyItsToRowsAndLoadsTheFromWarehouseStock)
{
    using qtest::Line;
    // This stored adjustment puts A001 at 8, A002 at -1 and A003 at 5 into the default warehouse.
    // The load step then reads these amounts back as the from-warehouse's stock.
    qtest::Document(quelt::kind::stockAdjustment, QStringLiteral("R1130501001"))
        .date(QStringLiteral("2024/05/01"))
        .line(Line(QStringLiteral("A001"), 8, 0).movement(8))
        .line(Line(QStringLiteral("A002"), -1, 0).movement(-1))
        .line(Line(QStringLiteral("A003"), 5, 0).movement(5))
        .store(db(), kComp);
    // Moving A003's rows into bin B1 lets the load show that the bin travels with the goods, in
    // the stock_area1 column.
    exec(QStringLiteral("update stock_item set stock_area = 'B1' where item_no = 'A003'"));
    auto w = newTransfer();
    w->loadStockButton()->click();
    // A002 stands at -1, so the load leaves it out. Only groups above zero become lines.
    ASSERT_EQ(qtest::valuesOf(w->lines(), "item_no"), (QStringList{"A001", "A003"})); // stock above 0 only
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), (QStringList{"8", "5"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "stock_area1"), (QStringList{"", "B1"}));
    // A second load is refused once lines exist, and the two lines stay as they were. This
    // prevents double-counting the from-warehouse's stock.
    w->loadStockButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("已有產品不可以再載入!"));
    EXPECT_EQ(w->lines().recordCount(), 2);
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    // All 8 of A001 leave kStore and arrive in kShop.
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), 0);
    EXPECT_DOUBLE_EQ(onHand("A001", kShop), 8);
    // The bin read at load time is stored on the kStore row of the saved transfer.
    EXPECT_EQ(scalar(QStringLiteral("select stock_area from stock_item where item_no = 'A003' and stock_type = ? "
                                    "and stock_store = ?"),
                     {quelt::kind::stockTransfer, kStore})
                  .toString(),
              QStringLiteral("B1"));
    // stock_item holds rows for both warehouses, yet the window shows only the two lines whose
    // stock_store is the to-warehouse.
    EXPECT_EQ(w->lines().recordCount(), 2);
    EXPECT_EQ(qtest::valuesOf(w->lines(), "stock_store"), (QStringList{kShop, kShop}));
    // Warehouses of a stored transfer stay.
    EXPECT_FALSE(w->warehouseBox()->isEnabled());
    EXPECT_FALSE(w->fromWarehouseBox()->isEnabled());
}

TEST_P(StockAdjustmentTest, TransferRefusalsKeepWhatWasTyped)
{
    // openTransfer leaves stock_store1 empty, so the first save stops on the missing
    // from-warehouse. The refusals then come one at a time: same warehouses, then quantity 0.
    auto w = openTransfer();
    pickProducts(*w, {1});
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("轉出倉庫不可以為空!"));
    w->header()
        .fieldByName(QStringLiteral("stock_store1"))
        .setValue(w->header().fieldByName(QStringLiteral("stock_store")).value());
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("轉出倉庫與轉入倉庫不可以相同!"));
    w->header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
    typeLine(*w, "item_q", QStringLiteral("0"));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("轉貨數量必須大於0!"));
    // None of the refused saves wrote a header. The document stays new and keeps its typed line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
    EXPECT_TRUE(w->session().isNew());
    EXPECT_EQ(w->lines().recordCount(), 1);
}

TEST_P(StockAdjustmentTest, ATransferQuantityThatIsNoFiniteNumberIsRefusedAsTyped)
{
    auto w = newTransfer();
    pickProducts(*w, {1});
    // Here the quantity is typed through the grid's cell editor, not set on the field. This
    // exercises the path a user takes.
    ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), "item_q", QStringLiteral("4")));
    ASSERT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 4);
    for (const QString &typed : qtest::unreadableNumbers()) {
        SCOPED_TRACE(typed.toStdString());
        // Clearing the script before each entry means lastText reports only this entry's message.
        script->clear();
        ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), "item_q", typed));
        EXPECT_EQ(lastText(), QStringLiteral("輸入格式錯誤"));
        // A refused entry leaves both the quantity and the derived movement at 4.
        EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 4);
        EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("stock_num")).asDouble(), 4);
    }
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    // One saved transfer line gives +4 in kShop and -4 in kStore. It is stored as two rows, each
    // with magnitude 4.
    EXPECT_DOUBLE_EQ(onHand("A001", kShop), 4);
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), -4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where abs(item_q) = 4 and abs(stock_num) = 4")), 2);
}

TEST_P(StockAdjustmentTest, ReviewLocksSaveAndDeleteAndTheDeleteTakesBothWarehousesAndSerials)
{
    auto w = newTransfer();
    pickProducts(*w, {1});
    typeLine(*w, "item_q", QStringLiteral("5"));
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew());
    const QString number = w->session().number();
    // Batch and serials on a saved line only.
    EXPECT_TRUE(w->serialButton()->isEnabled());
    quelt::SerialRequest asked;
    // The serial hook is swapped for a capture of the request and reset right after the click.
    // This way later code gets the default lookup.
    quelt::documentLookups().editSerials = [&asked](QWidget *, const quelt::SerialRequest &line) { asked = line; };
    w->serialButton()->click();
    quelt::resetDocumentLookups();
    EXPECT_EQ(asked.stockType, quelt::kind::stockTransfer);
    EXPECT_EQ(asked.store, kStore); // the goods leave the from-warehouse
    EXPECT_EQ(asked.stockNo, number);
    // This seeds a serial row on the outgoing side. Saving the line again then creates exactly one
    // matching incoming-side serial row.
    exec(QStringLiteral(
             "insert into stock_itemsn (comp, stock_type, stock_no, item_no, sn, item_sn, stock_store, stock_num) "
             "values (?, '轉貨出倉', ?, 'A001', '01', 'S1', ?, -1)"),
         {kComp, number, kStore});
    typeLine(*w, "item_memo", QStringLiteral("改"));
    EXPECT_FALSE(w->serialButton()->isEnabled());
    EXPECT_FALSE(w->batchButton()->isEnabled());
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn where stock_type = '轉貨入倉'")), 1);

    // An approved document can neither be saved nor deleted until it is withdrawn.
    w->toolbar()->approveButton()->click();
    EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w->toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(w->toolbar()->withdrawButton()->isEnabled());
    w->toolbar()->withdrawButton()->click();
    // The Yes answer is queued before the click, so the delete's confirmation box is answered.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    // Deleting clears the rows of both warehouses, the serial rows and the header. With no
    // document left, the window opens a new one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);
    EXPECT_TRUE(w->session().isNew()); // none left: a new one
}

TEST_P(StockAdjustmentTest, BrowseAndPrintOpenTheRealDialogsOnTheKindAndNumberShown)
{
    qtest::Document(quelt::kind::stockTransfer, QStringLiteral("R1130501001"))
        .date(QStringLiteral("2024/05/01"))
        .warehouse(kShop)
        .line(qtest::Line(QStringLiteral("A001"), 2, 0).movement(2))
        .store(db(), kComp);
    qtest::Document(quelt::kind::stockTransfer, QStringLiteral("R1130502001"))
        .date(QStringLiteral("2024/05/02"))
        .warehouse(kShop)
        .line(qtest::Line(QStringLiteral("A001"), 3, 0).movement(3))
        .store(db(), kComp);
    auto w = openTransfer();
    // Of the two stored transfers, the window opens on the later number.
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130502001"));
    QString searched;
    // The callback runs when the search dialog goes modal. It records the kind the dialog
    // searches, picks the first listed document, and returns 0 as the dialog's result. Picking the
    // first leads the window to R1130501001, so the list starts with the older document.
    script->onModal([&searched](QDialog &d) {
        auto &search = dynamic_cast<DocumentSearchDialog &>(d);
        searched = search.kind();
        search.documents().first();
        search.pickCurrent();
        return 0;
    });
    w->documentSearchButton()->click();
    EXPECT_EQ(searched, quelt::kind::stockTransfer);
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130501001"));
    QString printed;
    QStringList listed;
    // The print dialog is only inspected, not driven. The test records its kind and the numbers it
    // lists, then closes it with result 0.
    script->onModal([&](QDialog &d) {
        auto &print = dynamic_cast<DocumentPrintDialog &>(d);
        printed = print.kind();
        listed = qtest::valuesOf(print.documents(), "stock_no");
        return 0;
    });
    w->toolbar()->printButton()->click();
    EXPECT_EQ(printed, quelt::kind::stockTransfer);
    EXPECT_TRUE(listed.contains(QStringLiteral("R1130501001")));
}

TEST_P(StockAdjustmentTest, ASavedTransferPrintsItsShownLinesAndBothWarehouses)
{
    auto w = newTransfer();
    pickProducts(*w, {1});
    typeLine(*w, "item_q", QStringLiteral("5"));
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew());
    // printed returns the kind and the text rendered for the shown document.
    const auto [kind, text] = printed(*w);
    EXPECT_EQ(kind, quelt::kind::stockTransfer);
    EXPECT_TRUE(text.contains(w->session().number())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("轉出倉庫:總倉"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("螺絲")));
    // Only the shown to-rows are printed. The from-warehouse's negative row of the same line does
    // not appear, so "-5" is absent.
    EXPECT_FALSE(text.contains(QStringLiteral("-5"))) << text.toStdString(); // no mirror line
}

QUELT_INSTANTIATE_ENGINES(StockAdjustmentTest);
