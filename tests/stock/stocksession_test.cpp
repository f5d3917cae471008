// The stock kinds through the document session, without a window:
// adjustments move stock by the signed quantity, a transfer writes its
// mirror rows and the serials entering the to-warehouse in the save's
// transaction and refuses what would break it, a count's difference and its
// total, deletes with their serial rows, and a failed save leaving nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documentsession.h"
#include "platform/sys/clock.h"
#include "support/builders.h"
#include "support/login.h"
#include "support/testdb.h"

using quelt::DocumentSession;

namespace {

// The company and the two warehouses SetUp stores; kStore is also the warehouse logged into, so
// documents without a warehouse of their own move stock there.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");
const QString kShop = QStringLiteral("門市");

// One line to append: item and book quantity, plus the counted quantity, which append writes to
// item_q2 only for kinds whose stockLines is Count and otherwise ignores.
struct StockLine {
    const char *item;
    double quantity;
    double counted = 0; // counts only
};

} // namespace

// Parameterised by database engine: QUELT_INSTANTIATE_ENGINES runs every test once per engine,
// each on a fresh TestDatabase.
class StockSessionTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        // Globals are reset and the clock fixed before the database opens and the login runs, so
        // the document numbers the tests expect come out the same on every run.
        quelt::resetGlobals();
        qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
        m_db = std::make_unique<qtest::TestDatabase>(GetParam());
        qtest::logInToTradeGlobals(kComp, kStore);
        // Only NT$ at rate 1 is stored here, replacing the Company builder's default currency
        // list.
        qtest::Company(kComp).currencies({{QStringLiteral("NT$"), 1}}).store(db());
        qtest::Warehouse(kStore).store(db(), kComp);
        qtest::Warehouse(kShop).store(db(), kComp);
        // Both products share the same name and a cost of 10; only their numbers differ.
        for (const char *item : {"A001", "A002"})
            qtest::Product(QString::fromUtf8(item)).name(QStringLiteral("螺絲")).cost(10).store(db(), kComp);
    }
    void TearDown() override
    {
        // The database goes first, then the clock and globals, the reverse of SetUp's order.
        m_db.reset();
        qsys::clearFixedNow();
        quelt::resetGlobals();
    }

    qdb::Connection &db() { return m_db->connection(); }
    void exec(const char *sql, const QVariantList &values = {})
    {
        // ASSERT_TRUE in a void helper only ends the helper, not the calling test; the message
        // carries the SQL and the connection's last error.
        ASSERT_TRUE(db().exec(QString::fromUtf8(sql), values)) << sql << ": " << db().lastError().toStdString();
    }
    double number(const char *sql, const QVariantList &values = {})
    {
        return db().scalar(QString::fromUtf8(sql), values).toDouble();
    }
    double onHand(const char *item, const QString &store)
    {
        return number("select coalesce(sum(stock_num), 0) from stock_item where item_no = ? and stock_store = ?",
                      {QString::fromUtf8(item), store});
    }

    // Opens a new document of the kind named by word and appends the lines; findDocKind's result
    // is dereferenced unchecked, so word must name a known kind.
    std::unique_ptr<DocumentSession> start(const QString &word, const std::vector<StockLine> &lines,
                                           const QString &from = QString())
    {
        auto s = std::make_unique<DocumentSession>(db(), *quelt::findDocKind(word));
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
        // value.
        EXPECT_TRUE(s->addNew().ok());
        // An empty from leaves stock_store1 as addNew set it, which the refused-transfer cases use
        // for a missing from-warehouse.
        if (!from.isEmpty())
            s->header().fieldByName(QStringLiteral("stock_store1")).setValue(from);
        append(*s, lines);
        return s;
    }
    void append(DocumentSession &s, const std::vector<StockLine> &lines)
    {
        const bool count = s.kind().stockLines == quelt::StockLines::Count;
        for (const StockLine &l : lines) {
            ASSERT_TRUE(s.lines().append());
            s.lines().fieldByName(QStringLiteral("item_no")).setValue(QString::fromUtf8(l.item));
            s.lines().fieldByName(QStringLiteral("item_q")).setValue(l.quantity);
            // Every line is priced at 10; tests that check value edit item_p afterwards.
            s.lines().fieldByName(QStringLiteral("item_p")).setValue(10.0);
            if (count)
                s.lines().fieldByName(QStringLiteral("item_q2")).setValue(l.counted);
            // Each line is posted before the next append, so every StockLine becomes its own
            // record.
            ASSERT_TRUE(s.lines().post());
        }
    }

    std::unique_ptr<qtest::TestDatabase> m_db;
};

// Lines of +5, -3 and 0 land as on-hand 5 and -3 in the logged-in warehouse; the 0 line moves
// nothing but is still stored, and the header's stock_sale holds the logged-in user.
TEST_P(StockSessionTest, AnAdjustmentMovesStockBySignedQuantityWithoutParty)
{
    auto s = start(quelt::kind::stockAdjustment, {{"A001", 5}, {"A002", -3}, {"A001", 0}});
    const DocumentSession::Saved saved = s->save();
    ASSERT_TRUE(saved.result.ok()) << saved.result.message().toStdString();
    EXPECT_EQ(saved.number, QStringLiteral("R1130517001"));
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), 5);
    EXPECT_DOUBLE_EQ(onHand("A002", kStore), -3);
    EXPECT_EQ(s->lines().recordCount(), 3); // negative and zero lines are shown and kept
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_sale from stock_m")).toString(), main_user_name);
}

// A transfer from kStore to kShop stores the typed line in the to-warehouse and a negated mirror
// row in the from-warehouse, and the area typed as stock_area1 lands on the from-warehouse row as
// stock_area.
TEST_P(StockSessionTest, ATransferStoresMirrorsAndTwinSerialsAndAReSaveReplacesThem)
{
    auto s = start(quelt::kind::stockTransfer, {{"A001", 5}}, kStore);
    s->header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
    s->lines().first();
    s->lines().edit();
    s->lines().fieldByName(QStringLiteral("stock_area1")).setValue(QStringLiteral("B1"));
    s->lines().post();
    ASSERT_TRUE(s->save().result.ok());
    const QString saved = s->number();
    EXPECT_DOUBLE_EQ(onHand("A001", kShop), 5);
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), -5);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select stock_area from stock_item where stock_store = ?"), {kStore}).toString(),
        QStringLiteral("B1"));
    // Both rows share one stock_sn: one distinct value, while count(*) below is 2.
    EXPECT_EQ(number("select count(distinct stock_sn) from stock_item"), 1);
    EXPECT_EQ(s->lines().recordCount(), 1); // the mirror stays hidden
    EXPECT_EQ(s->lines().fieldByName(QStringLiteral("stock_store")).asString(), kShop);

    // Serials leaving the from-warehouse, entered after the first save.
    for (const char *serial : {"A1", "A2"})
        exec("insert into stock_itemsn (comp, stock_type, stock_no, item_no, sn, item_sn, stock_store, stock_num, "
             "stock_q, "
             "stock_date) values (?, '轉貨出倉', ?, 'A001', ?, ?, ?, -1, 1, '2024/05/17')",
             {kComp, saved, QString::fromUtf8(serial).right(1).rightJustified(2, u'0'), QString::fromUtf8(serial),
              kStore});
    // Re-saved at 7 and then 8, each save must replace the rows of the one before: on-hand goes to
    // +7/-7 then +8/-8, stock_item keeps exactly 2 rows, and the serials A1 and A2 (sn 01 and 02,
    // the last character padded to two digits) get exactly two incoming rows in kShop, never
    // duplicated.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        s->lines().edit();
        s->lines().fieldByName(QStringLiteral("item_q")).setValue(7.0 + save);
        s->lines().post();
        ASSERT_TRUE(s->save().result.ok());
        EXPECT_DOUBLE_EQ(onHand("A001", kShop), 7 + save);
        EXPECT_DOUBLE_EQ(onHand("A001", kStore), -7 - save);
        EXPECT_EQ(number("select count(*) from stock_item"), 2);
        EXPECT_EQ(number("select count(*) from stock_itemsn where stock_type = '轉貨入倉' and stock_store = ? "
                         "and stock_num = 1",
                         {kShop}),
                  2);
    }
    // The delete takes both warehouses' rows and both serial kinds.
    ASSERT_TRUE(s->remove().ok());
    // The delete removed both warehouses' rows, the outgoing and incoming serial rows, and the
    // header.
    EXPECT_EQ(number("select count(*) from stock_item"), 0);
    EXPECT_EQ(number("select count(*) from stock_itemsn"), 0);
    EXPECT_EQ(number("select count(*) from stock_m"), 0);
}

// Each case must be refused with its own message before anything is written; a quantity of 0 and
// one of -2 share the same message.
TEST_P(StockSessionTest, ATransferIsRefusedWhenItWouldNotMoveGoods)
{
    struct Case {
        const char *name;
        QString from;
        double quantity;
        const char *message;
    } cases[] = {
        {"no from-warehouse", QString(), 5, "轉出倉庫不可以為空!"},
        {"same warehouses", kShop, 5, "轉出倉庫與轉入倉庫不可以相同!"},
        {"quantity 0", kStore, 0, "轉貨數量必須大於0!"},
        {"negative quantity", kStore, -2, "轉貨數量必須大於0!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The to-warehouse is set to kShop after start, so the same-warehouses case passes kShop
        // as the from-warehouse.
        auto s = start(quelt::kind::stockTransfer, {{"A001", c.quantity}}, c.from);
        s->header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
        const DocumentSession::Saved saved = s->save();
        EXPECT_EQ(saved.result.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(number("select count(*) from stock_m"), 0);
        // After a refusal the session is still new and keeps the typed line, so the clerk can
        // correct and save again.
        EXPECT_TRUE(s->isNew());
        EXPECT_EQ(s->lines().recordCount(), 1); // what was typed stays
    }
}

// Only the adjustment's own serial rows are deleted: a row of another stock_type under the same
// stock_no survives, and on-hand returns to 0 once the +2 line is gone.
TEST_P(StockSessionTest, DeletingAnAdjustmentTakesItsSerialRows)
{
    auto s = start(quelt::kind::stockAdjustment, {{"A001", 2}});
    ASSERT_TRUE(s->save().result.ok());
    exec("insert into stock_itemsn (comp, stock_type, stock_no, item_no, sn, item_sn, stock_num) "
         "values (?, '庫存調整', ?, 'A001', '01', 'X1', 1)",
         {kComp, s->number()});
    exec("insert into stock_itemsn (comp, stock_type, stock_no, item_no, sn, item_sn, stock_num) "
         "values (?, '銷貨', ?, 'A001', '01', 'X1', -1)",
         {kComp, s->number()});
    ASSERT_TRUE(s->remove().ok());
    EXPECT_EQ(number("select count(*) from stock_itemsn where stock_type = '庫存調整'"), 0);
    EXPECT_EQ(number("select count(*) from stock_itemsn where stock_type = '銷貨'"), 1); // another kind's
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), 0);
}

// A count moves stock by counted minus book: A001 from 10 to 8 gives -2, A002 from 0 to 3 gives
// +3, and the 0/0 line gives 0 but is still stored, so stock_item holds 3 rows.
TEST_P(StockSessionTest, ACountStoresTheDifferenceAndItsValueInSinglePrecision)
{
    auto s = start(quelt::kind::stockCount, {{"A001", 10, 8}, {"A002", 0, 3}});
    // Book 0 and counted 0 is a line too.
    append(*s, {{"A001", 0, 0}});
    // The first two lines are repriced to 100 and 50; the third keeps 10, but with a difference of
    // 0 it adds nothing to the total.
    s->lines().first();
    s->lines().edit();
    s->lines().fieldByName(QStringLiteral("item_p")).setValue(100.0);
    s->lines().post();
    s->lines().next();
    s->lines().edit();
    s->lines().fieldByName(QStringLiteral("item_p")).setValue(50.0);
    s->lines().post();
    ASSERT_TRUE(s->save().result.ok());
    EXPECT_DOUBLE_EQ(number("select stock_total from stock_m"), -50); // -2 x 100 + 3 x 50
    EXPECT_EQ(number("select count(*) from stock_item"), 3);
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), -2);
    EXPECT_DOUBLE_EQ(onHand("A002", kStore), 3);

    // Summed in single precision, then through the amount pattern.
    main_amt_fmt = QStringLiteral("%.2f");
    // Differences of 3 and 1 at price 1234567.89: float cannot hold that price exactly, so the
    // single-precision sum widened to double is expected, and EXPECT_NE shows it really differs
    // from the exact 4938271.56.
    auto big = start(quelt::kind::stockCount, {{"A001", 0, 3}, {"A002", 0, 1}});
    for (big->lines().first(); !big->lines().eof(); big->lines().next()) {
        big->lines().edit();
        big->lines().fieldByName(QStringLiteral("item_p")).setValue(1234567.89);
        big->lines().post();
    }
    // recomputeTotals refreshes the header's stock_total without saving, so the check reads the
    // header field and not stock_m.
    ASSERT_TRUE(big->recomputeTotals());
    const float single = 3.0f * 1234567.89f + 1.0f * 1234567.89f;
    EXPECT_DOUBLE_EQ(big->header().fieldByName(QStringLiteral("stock_total")).asDouble(), double(single));
    EXPECT_NE(double(single), 4938271.56);
}

// typeDate on a saved count gives it a number for the new day, and the next save moves the
// document: still one stock_m row, with stock_item's stock_no and stock_date following.
TEST_P(StockSessionTest, ACountGivenANewDateWhileEditedIsSavedUnderANewNumber)
{
    auto s = start(quelt::kind::stockCount, {{"A001", 10, 8}});
    ASSERT_TRUE(s->save().result.ok());
    EXPECT_EQ(s->number(), QStringLiteral("R1130517001"));
    s->header().edit();
    ASSERT_TRUE(s->typeDate(QStringLiteral("2024/05/20")).ok());
    EXPECT_EQ(s->number(), QStringLiteral("R1130520001"));
    ASSERT_TRUE(s->save().result.ok());
    EXPECT_EQ(number("select count(*) from stock_m"), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_no from stock_item")).toString(), QStringLiteral("R1130520001"));
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_date from stock_item")).toString(),
              QStringLiteral("2024/05/20"));
    // An adjustment keeps its date.
    auto a = start(quelt::kind::stockAdjustment, {{"A001", 1}});
    ASSERT_TRUE(a->save().result.ok());
    a->header().edit();
    // For an adjustment the same call on a saved document returns a failed result.
    EXPECT_FALSE(a->typeDate(QStringLiteral("2024/05/20")).ok());
}

// After a good first save, a second save fails in afterWrite and must roll back: the +5/-5 and the
// two rows stay, while the session keeps the typed 9.
TEST_P(StockSessionTest, ASaveFailingHalfWayLeavesTheDatabaseAsItWas)
{
    auto s = start(quelt::kind::stockTransfer, {{"A001", 5}}, kStore);
    s->header().fieldByName(QStringLiteral("stock_store")).setValue(kShop);
    ASSERT_TRUE(s->save().result.ok());
    s->lines().edit();
    s->lines().fieldByName(QStringLiteral("item_q")).setValue(9.0);
    s->lines().post();
    // Returning refused from afterWrite fails the save with that message.
    s->afterWrite = [] { return quelt::Result::refused(QStringLiteral("磁碟已滿")); };
    EXPECT_EQ(s->save().result.message(), QStringLiteral("磁碟已滿"));
    EXPECT_DOUBLE_EQ(onHand("A001", kShop), 5);
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), -5);
    EXPECT_EQ(number("select count(*) from stock_item"), 2);
    EXPECT_DOUBLE_EQ(s->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 9); // kept as typed
    // With afterWrite still failing, remove is refused as well and deletes nothing.
    EXPECT_FALSE(s->remove().ok());
    EXPECT_EQ(number("select count(*) from stock_item"), 2);
    EXPECT_EQ(number("select count(*) from stock_m"), 1);
}

// Another document already holds the number the session would take; save moves to the next free
// one, reports renumbered, and the lines are stored under that number.
TEST_P(StockSessionTest, ATakenNumberIsReplacedAtSave)
{
    auto s = start(quelt::kind::stockAdjustment, {{"A001", 1}});
    qtest::Document(quelt::kind::stockAdjustment, QStringLiteral("R1130517001"))
        .line(QStringLiteral("A002"), 1, 0)
        .store(db(), kComp);
    const DocumentSession::Saved saved = s->save();
    ASSERT_TRUE(saved.result.ok());
    EXPECT_TRUE(saved.renumbered);
    EXPECT_EQ(saved.number, QStringLiteral("R1130517002"));
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_no from stock_item where item_no = 'A001'")).toString(),
              QStringLiteral("R1130517002"));
}

QUELT_INSTANTIATE_ENGINES(StockSessionTest);
