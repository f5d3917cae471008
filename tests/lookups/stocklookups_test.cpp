// The stock lookup per warehouse, colour and size and per warehouse, and
// the batch lookup with its choice.

#include "common/globals.h"
#include "lookupfixture.h"
#include "lookups/batchpicker.h"
#include "lookups/stocklookupdialog.h"
#include "shell/windowregistry.h"
#include "support/dialogscript.h"

// Fixture for the stock and batch lookups: movement stores one stock line, seedStock fills a fixed
// set of them, and rowsOf reads any dataset in an order-free form so the expected lists do not
// depend on the database engine.
class StockLookupTest : public LookupTest {
protected:
    // Stores one 進貨 line whose signed quantity moves stock; the defaults make it a stock line
    // (record type S) of A001 with no batch, and each parameter varies one thing a lookup must
    // filter on.
    void movement(const char *number, const char *store, const char *colour, const char *size, double quantity,
                  const char *batch = "", const char *recType = "S", const char *item = "A001",
                  const QString &comp = QString())
    {
        StoredLine l;
        l.kind = QStringLiteral("進貨");
        l.number = QString::fromLatin1(number);
        l.store = QString::fromUtf8(store);
        l.colour = QString::fromUtf8(colour);
        l.size = QString::fromUtf8(size);
        l.quantity = quantity;
        l.batch = QString::fromUtf8(batch);
        l.recType = QString::fromLatin1(recType);
        l.item = QString::fromLatin1(item);
        l.comp = comp;
        storeLine(l);
    }
    // Worked sums the tests expect: 總倉 紅 M is 10 − 3 + 50 = 57, because D6 is an order, D8 is
    // another item and D9 is another company; 總倉 藍 is 4 − 4 = 0; 分倉 紅 M is 2. The batches in 總倉
    // are L01 10 − 3 = 7, L02 4 and L03 −4, and D7 has no batch.
    void seedStock()
    {
        movement("D1", "總倉", "紅", "M", 10, "L01");
        movement("D2", "總倉", "紅", "M", -3, "L01"); // a sale lowers the sum
        movement("D3", "總倉", "藍", "", 4, "L02");
        movement("D4", "總倉", "藍", "", -4, "L03"); // a batch at -4
        movement("D5", "分倉", "紅", "M", 2, "L01");
        movement("D6", "總倉", "紅", "M", 100, "L09", "O"); // an order never counts
        movement("D7", "總倉", "紅", "M", 50, "");          // no batch
        movement("D8", "總倉", "紅", "M", 70, "L01", "S", "A002");
        movement("D9", "總倉", "紅", "M", 80, "L01", "S", "A001", QStringLiteral("別家公司"));
    }
    /// The rows as "a|b|c", sorted (the engines may order Chinese texts apart).
    static QStringList rowsOf(qdb::Dataset &ds, std::initializer_list<const char *> fields)
    {
        // Records are read by 1-based number from 1 to recordCount, each joined as "a|b|c", and
        // the whole list is sorted before it is returned.
        QStringList rows;
        for (int i = 1; i <= ds.recordCount(); ++i) {
            QStringList cells;
            for (const char *f : fields)
                cells << ds.valueAt(i, QLatin1String(f)).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }
};

TEST_P(StockLookupTest, StockPerWarehouseColourAndSizeThenPerWarehouse)
{
    seedStock();
    StockLookupDialog dialog(nullptr, QStringLiteral("A001"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("庫存查詢"));
    EXPECT_TRUE(dialog.warehouseTotalsButton()->isVisibleTo(&dialog));
    // The 總倉 藍 row stays in the list even though its sum is 0, and its empty size shows as an
    // empty last cell.
    EXPECT_EQ(rowsOf(dialog.stock(), {"stock_store", "stock_qty", "item_sp", "item_sp1"}),
              (QStringList{"分倉|2|紅|M", "總倉|0|藍|", "總倉|57|紅|M"}));
    const QStringList titles{"倉庫", "數量", "顏色", "尺寸"};
    const int widths[] = {100, 50, 50, 50};
    ASSERT_EQ(dialog.grid()->gridColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialog.grid()->gridColumn(i).title, titles.at(i));
        EXPECT_EQ(dialog.grid()->gridColumn(i).width, widths[i]);
    }

    // Per warehouse, 總倉 adds its colour rows, 57 + 0 = 57; the grid drops to two columns and the
    // quantity column widens to 100.
    dialog.warehouseTotalsButton()->click();
    EXPECT_EQ(rowsOf(dialog.stock(), {"stock_store", "stock_qty"}), (QStringList{"分倉|2", "總倉|57"}));
    ASSERT_EQ(dialog.grid()->gridColumnCount(), 2);
    EXPECT_EQ(dialog.grid()->gridColumn(1).width, 100);

    // A product without movements: an empty list.
    StockLookupDialog none(nullptr, QStringLiteral("A999"));
    // A product with no movements still gives an active dataset with no records rather than an
    // inactive one.
    EXPECT_TRUE(none.stock().isActive());
    EXPECT_EQ(none.stock().recordCount(), 0);
}

TEST_P(StockLookupTest, OpenedByNameForTheHandedOverProduct)
{
    seedStock();
    // The product is handed over in main_item_no, and the registry builds the window from its
    // name; A002 has only D8, so the only row is 總倉 at 70.
    main_item_no = QStringLiteral("A002");
    std::unique_ptr<QWidget> w(quelt::WindowRegistry::instance().create(QStringLiteral("checkstock"), nullptr));
    auto *dialog = dynamic_cast<StockLookupDialog *>(w.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rowsOf(dialog->stock(), {"stock_store", "stock_qty"}), (QStringList{"總倉|70"}));
}

TEST_P(StockLookupTest, BatchLookupListsOnlyBatchedLinesOfTheWarehouse)
{
    seedStock();
    // Only batched lines of this warehouse are listed: D5 in 分倉, the unbatched D7, the order D6
    // and the lines of another item or company are all left out.
    BatchPicker picker(nullptr, QStringLiteral("A001"), kStore);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("批號查詢"));
    EXPECT_EQ(rowsOf(picker.batches(), {"stock_store", "item_part", "stock_num"}),
              (QStringList{"總倉|L01|7", "總倉|L02|4", "總倉|L03|-4"}));
    // The current record's quantity shows with one decimal place.
    EXPECT_EQ(picker.batches().fieldByName("stock_num").displayText(), QStringLiteral("7.0"));
    EXPECT_EQ(picker.grid()->gridColumn(0).title, QStringLiteral("倉庫"));
    EXPECT_EQ(picker.grid()->gridColumn(1).title, QStringLiteral("庫存數量"));
    EXPECT_EQ(picker.grid()->gridColumn(2).title, QStringLiteral("批號"));
}

TEST_P(StockLookupTest, BatchChoiceAndTheWaysOut)
{
    seedStock();
    const struct {
        const char *name;
        const char *item;
        std::function<void(BatchPicker &)> act;
        const char *ok;
        std::optional<QString> batch;
    } cases[] = {
        {"選取 on the second row", "A001",
         [](BatchPicker &p) {
             p.batches().setRecNo(2);
             p.chooseButton()->click();
         },
         "Y", QStringLiteral("L02")},
        {"double click", "A001",
         [](BatchPicker &p) {
             p.batches().setRecNo(3);
             p.grid()->onDoubleClicked();
         },
         "Y", QStringLiteral("L03")},
        {"離開", "A001", [](BatchPicker &p) { p.leaveButton()->click(); }, "N", std::nullopt},
        {"close box", "A001", [](BatchPicker &p) { static_cast<QDialog &>(p).reject(); }, "N", std::nullopt},
        // A choice on an empty list: "Y", but no batch for the caller's line.
        {"選取 on an empty list", "A999", [](BatchPicker &p) { p.chooseButton()->click(); }, "Y", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset to "Y" before every case, so the cases that expect "N" prove that leaving the
        // picker writes it.
        checkstock2_ok = QStringLiteral("Y"); // an earlier choice never counts
        // The script answers the picker's modal when pick opens it; the checks inside show that
        // the product and warehouse are already in the hand-over globals by then.
        qtest::onDialog<BatchPicker>(*script, [&](BatchPicker &p) {
            EXPECT_EQ(main_item_no, QString::fromLatin1(c.item));
            EXPECT_EQ(main_stock_store, kStore);
            c.act(p);
            return 0;
        });
        // pick returns the batch of the chosen row, or nullopt when the picker is left or closed,
        // or when the list is empty.
        EXPECT_EQ(BatchPicker::pick(nullptr, QString::fromLatin1(c.item), kStore), c.batch);
        EXPECT_EQ(checkstock2_ok, QString::fromLatin1(c.ok));
    }
}

QUELT_INSTANTIATE_ENGINES(StockLookupTest);
