// The editor's lookup buttons open the lookups themselves: the stock of the
// line's product, its transactions with the document's party, the batch
// lookup whose choice goes into the line, and the serial numbers of the line.

#include "common/globals.h"
#include "documentfixture.h"
#include "lookups/batchpicker.h"
#include "lookups/linehistorydialog.h"
#include "lookups/serialentrydialog.h"
#include "lookups/stocklookupdialog.h"
#include "shell/recordtoolbar.h"

// Tests the editor's stock, transactions, batch and serial buttons against a sale saved through
// the editor by savedSale. Each test registers a script->onModal handler before clicking a button.
// The handler checks the dialog's type and contents and closes it, and the test then reads what
// the click left in the line, the tables or the hand-over globals such as main_item_no,
// main_stock_type and main_ref_no.
class EditorLookupTest : public DocumentTest {
protected:
    /// A saved sale to the second customer of one line of the first product.
    std::unique_ptr<TradeDocumentWindow> savedSale(const char *quantity)
    {
        auto w = openEditor(QStringLiteral("銷貨"));
        pickParty(*w, 2);
        pickProducts(*w, {1});
        w->lines().last();
        EXPECT_TRUE(typeLine(*w, "item_q", QString::fromLatin1(quantity)));
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(w->mode(), TradeDocumentWindow::Mode::Save);
        return w;
    }
};

TEST_P(EditorLookupTest, StockAndTransactionsOfTheLine)
{
    auto w = savedSale("2");
    const QString item = w->lines().fieldByName("item_no").asString();
    const QString party = w->header().fieldByName("stock_ip").asString();
    int shown = 0;
    // Counts the dialogs shown, so the final check proves each button opened one. The sale of 2
    // shows as stock -2 for its product.
    script->onModal([&](QDialog &d) {
        ++shown;
        auto *stock = dynamic_cast<StockLookupDialog *>(&d);
        EXPECT_NE(stock, nullptr);
        if (stock) {
            EXPECT_EQ(stock->stock().recordCount(), 1);
            EXPECT_DOUBLE_EQ(stock->stock().fieldByName("stock_qty").asDouble(), -2);
        }
        return 0;
    });
    w->stockButton()->click();
    // The stock button hands the line's product over in main_item_no.
    EXPECT_EQ(main_item_no, item);

    // The history dialog lists the single saved line, carrying this document's number.
    script->onModal([&](QDialog &d) {
        ++shown;
        auto *history = dynamic_cast<LineHistoryDialog *>(&d);
        EXPECT_NE(history, nullptr);
        if (history) {
            EXPECT_EQ(history->lines().recordCount(), 1);
            EXPECT_EQ(history->lines().fieldByName("stock_no").asString(),
                      w->header().fieldByName("stock_no").asString());
        }
        return 0;
    });
    w->transactionsButton()->click();
    EXPECT_EQ(shown, 2);
    // The transactions button hands over the document kind and, in main_ref_no, the party.
    EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));
    EXPECT_EQ(main_ref_no, party);
}

TEST_P(EditorLookupTest, BatchChosenGoesIntoTheLine)
{
    auto w = savedSale("2");
    const QString item = w->lines().fieldByName("item_no").asString();
    // A 進貨 line in the same store with batch L0501 and stock_num 5 gives the batch picker its one
    // batch.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_store, item_no, "
                        "item_part, stock_num) values (?, '進貨', 'P1', '001', 'S', ?, ?, 'L0501', 5)"),
         {kComp, kStore, item});
    script->onModal([](QDialog &d) {
        auto *batches = dynamic_cast<BatchPicker *>(&d);
        EXPECT_NE(batches, nullptr);
        if (batches) {
            EXPECT_EQ(batches->batches().recordCount(), 1);
            batches->chooseButton()->click();
        }
        return 0;
    });
    w->batchButton()->click();
    EXPECT_EQ(w->lines().fieldByName("item_part").asString(), QStringLiteral("L0501"));

    // Left without a choice: the line keeps its batch.
    script->onModal([](QDialog &d) {
        // A static_cast is enough here, because the first handler already showed this dialog is a
        // BatchPicker.
        static_cast<BatchPicker &>(d).leaveButton()->click();
        return 0;
    });
    w->batchButton()->click();
    EXPECT_EQ(w->lines().fieldByName("item_part").asString(), QStringLiteral("L0501"));
}

TEST_P(EditorLookupTest, SerialsOfTheLineAreKept)
{
    auto w = savedSale("1");
    const QString number = w->header().fieldByName("stock_no").asString();
    const QString item = w->lines().fieldByName("item_no").asString();
    // Serial SN1 was received on a 進貨 with stock_num 1, so the sale can issue it.
    exec(QStringLiteral(
             "insert into stock_itemsn (comp, item_no, sn, item_sn, stock_type, stock_no, stock_date, "
             "stock_num, stock_q, stock_store) values (?, ?, '01', 'SN1', '進貨', 'P1', '2024/05/01', 1, 1, ?)"),
         {kComp, item, kStore});
    script->onModal([](QDialog &d) {
        auto *serials = dynamic_cast<SerialEntryDialog *>(&d);
        EXPECT_NE(serials, nullptr);
        if (!serials)
            return 0;
        EXPECT_EQ(serials->kind(), QStringLiteral("銷貨"));
        serials->addButton()->click();
        serials->serials().fieldByName("item_sn").setText(QStringLiteral("SN1"));
        EXPECT_TRUE(serials->save());
        serials->leaveButton()->click();
        return 0;
    });
    w->serialButton()->click();
    // The serial saved for the sale counts -1.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn where comp = ? and stock_type = '銷貨' "
                                   "and stock_no = ? and item_no = ? and item_sn = 'SN1' and stock_num = -1"),
                    {kComp, number, item}),
              1);
    // Afterwards main_stock_no is empty and checkitemsn_item_q holds the line quantity as text.
    EXPECT_TRUE(main_stock_no.isEmpty());
    EXPECT_EQ(checkitemsn_item_q, QStringLiteral("1"));
}

QUELT_INSTANTIATE_ENGINES(EditorLookupTest);
