// Suggested purchasing ("order_po2"): stock shortfalls against zero or the
// safety stock, per warehouse or all, by product or by colour and size, and
// their conversion without source documents, on both engines.

#include "orderfixture.h"

#include <QApplication>
#include <QKeyEvent>

#include "master/productpicker.h"
#include "orders/suggestedpurchasewindow.h"
#include "support/dialogscript.h"

namespace {

// The fixture sets up two warehouses and six products, with P4 not open. Stock moves, including
// one rec_type 'O' row and colour rows for P6, are added along with safety stocks for P3 and P5.
class SuggestedPurchaseTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        // The current computer name is set before any window is built.
        main_user_computer = QStringLiteral("PC1");
        exec(QStringLiteral("insert into store (comp, store_no) values (?, 'W1')"), {kComp});
        exec(QStringLiteral("insert into store (comp, store_no) values (?, 'W2')"), {kComp});
        const struct {
            const char *item, *open;
        } products[] = {{"P1", "Y"}, {"P2", "Y"}, {"P3", "Y"}, {"P4", "N"}, {"P5", "Y"}, {"P6", "Y"}};
        for (const auto &p : products)
            exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_open) "
                                "values (?, ?, ?, '個', 50, ?)"),
                 {kComp, QString::fromLatin1(p.item), QString(QStringLiteral("品") + QString::fromLatin1(p.item)),
                  QString::fromLatin1(p.open)});
        const struct {
            const char *item, *store, *colour;
            double quantity;
            const char *recType;
        } moves[] = {{"P1", "W1", "", 3, "S"},    {"P1", "W2", "", -5, "S"},  {"P2", "W1", "", 2, "S"},
                     {"P2", "W1", "", -2, "S"},   {"P3", "W1", "", 10, "S"},  {"P4", "W1", "", -3, "S"},
                     {"P6", "W1", "紅", -2, "S"}, {"P6", "W1", "藍", 5, "S"}, {"P3", "W1", "", -50, "O"}};
        for (const auto &m : moves)
            exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_store, item_no, item_sp, "
                                "item_sp1, stock_num, rec_type) values (?, '進貨', 'X', ?, ?, ?, '', ?, ?)"),
                 {kComp, QString::fromLatin1(m.store), QString::fromLatin1(m.item), QString::fromUtf8(m.colour),
                  m.quantity, QString::fromLatin1(m.recType)});
        const struct {
            const char *item, *store;
            double safety;
        } safeties[] = {{"P3", "W1", 12}, {"P3", "W2", 1}, {"P5", "W1", 5}};
        for (const auto &s : safeties)
            exec(QStringLiteral("insert into item_store (comp, item_no, store_no, item_stock) values (?, ?, ?, ?)"),
                 {kComp, QString::fromLatin1(s.item), QString::fromLatin1(s.store), s.safety});
    }

    /// The listed rows as "item colour:missing".
    static QStringList listed(SuggestedPurchaseWindow &w)
    {
        // Walks the list from first to eof. item_sp is empty without the colour breakdown, so rows
        // read like "P1:2".
        QStringList rows;
        for (w.list().first(); !w.list().eof(); w.list().next())
            rows << QStringLiteral("%1%2:%3").arg(w.list().fieldByName(QStringLiteral("item_no")).asString(),
                                                  w.list().fieldByName(QStringLiteral("item_sp")).asString(),
                                                  w.list().fieldByName(QStringLiteral("item_q2")).asString());
        return rows;
    }
};

TEST_P(SuggestedPurchaseTest, ListsShortfallsByBasisWarehouseAndColour)
{
    // Expected rows, per case: P2 at zero stock is listed with 0 missing. P1 drops out for W1
    // alone, where it has 3. With the safety basis, P3 lacks 13 − 10 = 3 over all warehouses and
    // 12 − 10 = 2 in W1.
    const struct {
        const char *basis, *warehouse;
        bool colours;
        const char *rows;
    } cases[] = {
        {"庫存不足", "", false, "P1:2 P2:0"},       {"庫存不足", "W1", false, "P2:0"},
        {"庫存不足", "", true, "P1:2 P2:0 P6紅:2"}, {"低於安全存量", "", false, "P1:2 P2:0 P3:3"},
        {"低於安全存量", "W1", false, "P2:0 P3:2"},
    };
    SuggestedPurchaseWindow w;
    EXPECT_EQ(w.basisBox()->currentText(), QStringLiteral("庫存不足"));
    EXPECT_FALSE(w.colourSizeBox()->isChecked());
    EXPECT_EQ(w.warehouseBox()->currentText(), QString());
    // The warehouse box holds three entries: the empty "all" and the two warehouses.
    EXPECT_EQ(w.warehouseBox()->count(), 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.basis) + " " + c.warehouse + (c.colours ? " colours" : ""));
        w.basisBox()->setCurrentText(QString::fromUtf8(c.basis));
        w.colourSizeBox()->setChecked(c.colours);
        w.warehouseBox()->setCurrentText(QString::fromLatin1(c.warehouse));
        w.queryButton()->click();
        EXPECT_EQ(listed(w).join(QLatin1Char(' ')), QString::fromUtf8(c.rows));
        // The safety column is shown only for the safety basis, and the colour column only when
        // the breakdown is on.
        const int safetyColumn = 5, colourColumn = 3;
        EXPECT_EQ(w.listGrid()->gridColumn(safetyColumn).visible,
                  QString::fromUtf8(c.basis) == QStringLiteral("低於安全存量"));
        EXPECT_EQ(w.listGrid()->gridColumn(colourColumn).visible, c.colours);
    }
    // The stock and the threshold are kept beside the missing quantity.
    ASSERT_TRUE(w.list().locate(QStringLiteral("item_no"), {QStringLiteral("P3")}));
    EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_q")).asDouble(), 10.0);
    EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_s")).asDouble(), 12.0);
    EXPECT_DOUBLE_EQ(w.list().fieldByName(QStringLiteral("item_p0")).asDouble(), 50.0);
}

TEST_P(SuggestedPurchaseTest, TheBasisSwitchesTheColourBreakdown)
{
    SuggestedPurchaseWindow w;
    w.basisBox()->setCurrentText(QStringLiteral("低於安全存量"));
    // Choosing the safety basis hides and unchecks the colour breakdown. Switching back to
    // shortfall shows and checks it.
    EXPECT_TRUE(w.colourSizeBox()->isHidden());
    EXPECT_FALSE(w.colourSizeBox()->isChecked());
    w.basisBox()->setCurrentText(QStringLiteral("庫存不足"));
    EXPECT_FALSE(w.colourSizeBox()->isHidden());
    EXPECT_TRUE(w.colourSizeBox()->isChecked());
}

TEST_P(SuggestedPurchaseTest, BrowsingBesideTheFirstFieldGivesARangeOfOne)
{
    SuggestedPurchaseWindow w;
    // The picker hook locates P1. A key press on its grid returns that row, so the dialog closes
    // without being shown.
    qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("item_no"), {QStringLiteral("P1")}));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(picker.listGrid(), &key);
        return 0;
    });
    w.browseFromButton()->click();
    // A pick beside the first field fills both ends of the range, so the query lists P1 alone.
    EXPECT_EQ(w.fromProductEdit()->text(), QStringLiteral("P1"));
    EXPECT_EQ(w.toProductEdit()->text(), QStringLiteral("P1"));
    w.queryButton()->click();
    EXPECT_EQ(listed(w).join(QLatin1Char(' ')), QStringLiteral("P1:2"));
}

TEST_P(SuggestedPurchaseTest, ConvertsWithoutSourceOrStamps)
{
    // Only P1 gets a supplier quote, from S001 at 20 NT$ per unit.
    exec(QStringLiteral("insert into item_sup (comp, item_no, item_ps, cus_no, cus_name, cus_main, item_p, item_cash) "
                        "values (?, 'P1', '個', 'S001', '永豐', 'Y', 20, 'NT$')"),
         {kComp});
    SuggestedPurchaseWindow w;
    // The query reports that P2 has no quote for its unit, and P2 stays without a supplier.
    w.queryButton()->click();
    // P2 has no quote: the message, and it stays without supplier.
    EXPECT_EQ(script->lastText(), QStringLiteral("廠商無此單位報價!\nP2 品P2 (個)"));
    // Conversion writes one purchase order, holding P1 only: quantity 2 at 20, amount 40. Source
    // type and number stay empty.
    w.convertButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 1 張採購單：R1130517001"));
    const auto lines = db().rows(QStringLiteral(
        "select stock_no, item_no, item_q, item_s, coalesce(srec_type, ''), coalesce(srec_no, '') from stock_item "
        "where stock_type = '採購'"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][1].toString(), QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(lines[0][2].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(lines[0][3].toDouble(), 40.0);
    EXPECT_EQ(lines[0][4].toString(), QString());
    EXPECT_EQ(lines[0][5].toString(), QString());
    // 內含 for S001: 40 / 1.05.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_sum from stock_m where stock_type = '採購'")).toDouble(),
                     38.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_text from stock_m where stock_type = '採購'")).toDouble(),
                     2.0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stock_item where srec_no2 <> ''")).toInt(), 0);
    // The converted row shows its purchase order; P2 (quantity 0) is gone.
    EXPECT_EQ(w.list().recordCount(), 1);
    EXPECT_EQ(w.list().fieldByName(QStringLiteral("srec_no")).asString(), lines[0][0].toString());
}

} // namespace

// Runs every test of this fixture once per database engine.
QUELT_INSTANTIATE_ENGINES(SuggestedPurchaseTest);
