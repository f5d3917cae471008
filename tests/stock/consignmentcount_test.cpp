// The book side of consignment count sheets without a window, for both
// kinds: the previous count, the count date it pushes up, the balances and
// period sums of loading every product, a picked product, the product a
// line takes, and the refusals; a book another clerk's sale or purchase
// moved while the sheet was open is refused, not stored; a counted product
// deleted before the conversion, or while it writes, is never converted.

#include <gtest/gtest.h>

#include "common/dbread.h"
#include "common/globals.h"
#include "documents/documentsession.h"
#include "platform/sys/clock.h"
#include "stock/consignmentcount.h"
#include "stock/consignmentcountconversion.h"
#include "stock/consignmentcountsheet.h"
#include "support/builders.h"
#include "support/twoclerks.h"
#include "support/login.h"
#include "support/productdelete.h"
#include "support/testdb.h"
#include "tradedocument.h"

namespace stock = quelt::stock;

namespace {

// Every test stores its products, warehouse, parties and documents under this company and
// warehouse. The placement that writeHistory puts in the other warehouse is the one a scope on
// kStore must leave out.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

// Converts a UTF-8 literal. The case tables hold plain char pointers, so the kind words, party
// codes and messages pass through here before any comparison with a QString.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// One kind's party and the other party of the same kind.
struct KindCase {
    const char *word;
    const char *party;
    const char *otherParty;
};
const KindCase kKinds[] = {
    {"寄賣盤點", "C001", "C002"},
    {"託售盤點", "S001", "S002"},
};

// Renders each line as item/colour/size, then previous+placed-returned=balance, then the counted
// amount and the difference, with " no book" when hasBook is false. Size is empty throughout,
// hence the "/ " before the numbers, as in "A001/紅/ 4+2-0=6 counted 6 diff 0". In every
// expectation the difference is balance minus counted, so a picked 6 with no book reads diff -6.
QStringList describe(const std::vector<stock::CountLine> &lines)
{
    QStringList out;
    for (const stock::CountLine &l : lines) {
        out << QStringLiteral("%1/%2/%3 %4+%5-%6=%7 counted %8 diff %9%10")
                   .arg(l.itemNo, l.colour, l.size)
                   .arg(l.previous)
                   .arg(l.placed)
                   .arg(l.returned)
                   .arg(l.balance)
                   .arg(l.counted)
                   .arg(l.difference())
                   .arg(l.hasBook ? QString() : QStringLiteral(" no book"));
    }
    return out;
}

} // namespace

// Parameterised by database engine. Every TEST_P here and in the two fixtures derived from it runs
// once for each engine that QUELT_INSTANTIATE_ENGINES registers.
class ConsignmentCountTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    // Globals are reset before the clock is fixed at 2024/05/17 09:00, which is the date the scope
    // ends on. The three products differ in list price and cost so the price fallbacks can be told
    // apart: A002 is 200 by list price and 120 by cost.
    void SetUp() override
    {
        quelt::resetGlobals();
        qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
        m_db = std::make_unique<qtest::TestDatabase>(GetParam());
        qtest::logInToTradeGlobals(kComp, kStore);
        qtest::Warehouse(kStore).store(db(), kComp);
        // A fatal failure in SetUp returns from SetUp, and gtest then skips the test body, so no
        // test runs against a half-built catalogue.
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                        .name(text("襯衫"))
                        .unit(text("件"))
                        .listPrice(100)
                        .cost(60)
                        .store(db(), kComp));
        ASSERT_TRUE(
            qtest::Product(QStringLiteral("A002")).name(text("長褲")).listPrice(200).cost(120).store(db(), kComp));
        ASSERT_TRUE(
            qtest::Product(QStringLiteral("A003")).name(text("外套")).listPrice(300).cost(180).store(db(), kComp));
        // Both kinds get the same history under party codes C001/C002 and S001/S002. As a result,
        // each test that loops over the kinds expects the same numbers for both.
        for (const KindCase &k : kKinds)
            writeHistory(stock::countKind(text(k.word)), text(k.party), text(k.otherParty));
    }
    void TearDown() override
    {
        // The database is dropped before the clock and globals are cleared, the reverse of SetUp.
        m_db.reset();
        qsys::clearFixedNow();
        quelt::resetGlobals();
    }
    qdb::Connection &db() { return m_db->connection(); }

    // The same history for each kind, its numbers told apart by the kind's
    // first letter: a count on 2024/04/15; A001 red placed before and after
    // it (under another stored name after), A001 blue before only, A002
    // placed and returned on both sides, A003 placed and all returned;
    // a later placement, another warehouse and another party that do not
    // count.
    void writeHistory(const stock::CountKind &kind, const QString &party, const QString &otherParty)
    {
        using qtest::Line;
        // Document numbers begin with the kind's partyKind, so the two kinds' histories never
        // share a number. drawTwoRed later cites the first placement as partyKind + 1130401001.
        const QString p = kind.partyKind;
        // Every document built here is for `party` in the default warehouse. Only the last
        // placement is built by hand, to give it otherParty instead.
        auto doc = [&](const QString &docKind, const char *number, const char *date) {
            return qtest::Document(docKind, p + text(number)).date(text(date)).party(party);
        };
        // After the 2024/04/15 count the book is as follows. A001 red has 5-1=4 brought forward
        // plus 2 placed on 05/01, so 6. Blue has 3 brought forward. A002 has 4 brought forward, 1
        // placed and 1 returned, so 4. A003 nets 2-2=0, which loading leaves out.
        ASSERT_TRUE(doc(kind.placedKind, "1130401001", "2024/04/01")
                        .line(Line(QStringLiteral("A001"), 5, 90).colour(text("紅")))
                        .line(Line(QStringLiteral("A001"), 3, 90).colour(text("藍")))
                        .line(Line(QStringLiteral("A002"), 4, 180))
                        .line(Line(QStringLiteral("A003"), 2, 270))
                        .store(db(), kComp));
        ASSERT_TRUE(doc(kind.returnedKind, "1130410001", "2024/04/10")
                        .line(Line(QStringLiteral("A001"), 1, 90).colour(text("紅")))
                        .line(Line(QStringLiteral("A003"), 2, 270))
                        .store(db(), kComp));
        // This placement is in USD at rate 30, so A002's price of 6 becomes the 180 that
        // countProduct reports, since it is the latest A002 placement by number. The other stored
        // name on A001 red still yields one line, not two.
        ASSERT_TRUE(doc(kind.placedKind, "1130501001", "2024/05/01")
                        .currency(QStringLiteral("USD"), 30)
                        .line(Line(QStringLiteral("A001"), 2, 3).colour(text("紅")).name(text("襯衫(新)")))
                        .line(Line(QStringLiteral("A002"), 1, 6))
                        .store(db(), kComp));
        ASSERT_TRUE(doc(kind.returnedKind, "1130505001", "2024/05/05")
                        .line(Line(QStringLiteral("A002"), 1, 180))
                        .store(db(), kComp));
        // Dated 05/20, after the scope ends on 05/17, so its 10 red never reach the book. Being
        // highest by number, it is still the latest A001 placement, priced 90.
        ASSERT_TRUE(doc(kind.placedKind, "1130520001", "2024/05/20")
                        .line(Line(QStringLiteral("A001"), 10, 90).colour(text("紅")))
                        .store(db(), kComp));
        // Stored in another warehouse, so its 7 red stay outside a scope on kStore.
        ASSERT_TRUE(doc(kind.placedKind, "1130502001", "2024/05/02")
                        .warehouse(text("門市"))
                        .line(Line(QStringLiteral("A001"), 7, 90).colour(text("紅")))
                        .store(db(), kComp));
        // Built directly rather than through doc, so that otherParty owns this one placement. That
        // party gets no count sheet and no A002 placement.
        ASSERT_TRUE(qtest::Document(kind.placedKind, p + QStringLiteral("1130503001"))
                        .date(QStringLiteral("2024/05/03"))
                        .party(otherParty)
                        .line(Line(QStringLiteral("A001"), 9, 90).colour(text("紅")))
                        .store(db(), kComp));
        // A bare sheet header with no lines, written straight to stock_m2, serves as the party's
        // previous count on 2024/04/15. previousCountDate and setParty read its date, and a sheet
        // object shows it again once its own sheet is removed.
        ASSERT_TRUE(db().exec(QStringLiteral("insert into stock_m2 (comp, stock_type, stock_no, stock_date, stock_ip)"
                                             " values (?, ?, ?, ?, ?)"),
                              {kComp, kind.word, QStringLiteral("P1130415001"), QStringLiteral("2024/04/15"), party}))
            << db().lastError().toStdString();
    }

    // Scope of the default party: company, party, warehouse, previous count 2024/04/15 and count
    // date 2024/05/17. These match the history's count sheet and the fixed clock.
    stock::CountScope scope(const KindCase &k) const
    {
        return {kComp, text(k.party), kStore, QStringLiteral("2024/04/15"), QStringLiteral("2024/05/17"), QString()};
    }

    std::unique_ptr<qtest::TestDatabase> m_db;
};

TEST_P(ConsignmentCountTest, ThePreviousCountIsTheLatestSheetOfTheKindAndParty)
{
    // A later sheet of the same date wins by its number; the other kind's
    // sheets and other parties' do not count.
    const stock::CountKind &consigned = stock::countKind(text("寄賣盤點"));
    // Adds a second sheet of the 寄賣盤點 kind for C001, first dated 2024/04/15 and then moved to
    // 2024/04/20. That kind's previous count becomes 04/20, while 託售盤點, whose party S001 has only
    // the history's sheet, stays at 04/15.
    ASSERT_TRUE(db().exec(
        QStringLiteral("insert into stock_m2 (comp, stock_type, stock_no, stock_date, stock_ip)"
                       " values (?, ?, ?, ?, ?)"),
        {kComp, consigned.word, QStringLiteral("P1130415002"), QStringLiteral("2024/04/15"), QStringLiteral("C001")}));
    ASSERT_TRUE(
        db().exec(QStringLiteral("update stock_m2 set stock_date = '2024/04/20' where stock_no = 'P1130415002'")));
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.word);
        const stock::CountKind &kind = stock::countKind(text(k.word));
        const auto previous = stock::previousCountDate(db(), kind, kComp, text(k.party));
        ASSERT_TRUE(previous) << previous.message().toStdString();
        EXPECT_EQ(*previous, kind.word == consigned.word ? QStringLiteral("2024/04/20") : QStringLiteral("2024/04/15"));
        // otherParty has a placement but no sheet. The answer is still a success, carrying
        // 0001/01/01 rather than an empty date.
        const auto never = stock::previousCountDate(db(), kind, kComp, text(k.otherParty));
        ASSERT_TRUE(never);
        EXPECT_EQ(*never, QStringLiteral("0001/01/01"));
    }
}

TEST(ConsignmentCountDate, ACountDateIsNeverEarlierThanThePreviousCount)
{
    // The count date is the later of the two dates; 2024/04/01 against 2024/04/15 gives
    // 2024/04/15. An empty previous date and 0001/01/01 both leave the given date unchanged.
    struct Case {
        const char *date, *previous, *expected;
    } cases[] = {
        {"2024/05/17", "2024/04/15", "2024/05/17"}, {"2024/04/01", "2024/04/15", "2024/04/15"},
        {"2024/04/15", "2024/04/15", "2024/04/15"}, {"2024/04/01", "", "2024/04/01"},
        {"2024/04/01", "0001/01/01", "2024/04/01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " after " + c.previous);
        EXPECT_EQ(stock::countDateFrom(text(c.date), text(c.previous)), text(c.expected));
    }
}

TEST_P(ConsignmentCountTest, LoadingAllSplitsEachHeldVariantIntoItsPeriod)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.word);
        const stock::CountKind &kind = stock::countKind(text(k.word));
        // false says the sheet holds no lines yet; with true, loading is refused. Counted starts
        // equal to the balance, so every difference is 0.
        const auto lines = stock::loadAllCounts(db(), kind, scope(k), false);
        ASSERT_TRUE(lines) << lines.message().toStdString();
        // A003 was all returned; A001 red is one product under both names.
        EXPECT_EQ(describe(*lines),
                  (QStringList{text("A001/紅/ 4+2-0=6 counted 6 diff 0"), text("A001/藍/ 3+0-0=3 counted 3 diff 0"),
                               text("A002// 4+1-1=4 counted 4 diff 0")}));
    }
}

TEST_P(ConsignmentCountTest, APartyNeverCountedHasItsWholeHistoryInThePeriod)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.word);
        stock::CountScope s = scope(k);
        // With no previous count, everything before the period counts as placed. Red has 5+2=7
        // placed and 1 returned, and A002 has 4+1 placed and 1 returned. A003's 2 placed and 2
        // returned net 0, so it still drops out.
        s.previousDate = stock::neverCounted();
        const auto lines = stock::loadAllCounts(db(), stock::countKind(text(k.word)), s, false);
        ASSERT_TRUE(lines) << lines.message().toStdString();
        EXPECT_EQ(describe(*lines),
                  (QStringList{text("A001/紅/ 0+7-1=6 counted 6 diff 0"), text("A001/藍/ 0+3-0=3 counted 3 diff 0"),
                               text("A002// 0+5-1=4 counted 4 diff 0")}));
    }
}

TEST_P(ConsignmentCountTest, LoadingAllIsRefusedWithoutPartyOrWarehouseOrOnASheetWithLines)
{
    struct Case {
        const char *party, *store;
        bool hasLines;
        const char *message;
    } cases[] = {
        {"", "總倉", false, "客戶編號不可以為空!"},
        {"C001", "", false, "倉庫不可以為空!"},
        {"C001", "總倉", true, "已有產品不可以再載入!"},
    };
    // Each case breaks one condition only, so the order of the checks is not pinned down. The
    // message must match exactly.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Starts from the good scope and overrides party and warehouse, so only the case's own
        // fault differs.
        stock::CountScope s = scope(kKinds[0]);
        s.party = text(c.party);
        s.store = text(c.store);
        const auto lines = stock::loadAllCounts(db(), stock::countKind(text("寄賣盤點")), s, c.hasLines);
        EXPECT_FALSE(lines);
        EXPECT_EQ(lines.message(), text(c.message));
    }
}

TEST_P(ConsignmentCountTest, APickedProductIsCountedAsHeldOrOnceAtZero)
{
    // onSheet lists the products already on the sheet. A held product not on it gets one line per
    // held variant, counted at the held amount, with balance 0 and no book. A product already
    // listed gives nothing. A product nobody holds, even one unknown to the catalogue such as
    // A009, gives a single zero line.
    struct Case {
        const char *itemNo;
        QStringList onSheet;
        QStringList expected;
    } cases[] = {
        {"A001", {}, {"A001/紅/ 0+0-0=0 counted 6 diff -6 no book", "A001/藍/ 0+0-0=0 counted 3 diff -3 no book"}},
        {"A001", {"A002", "A001"}, {}},
        {"A003", {}, {"A003// 0+0-0=0 counted 0 diff 0 no book"}},
        {"A009", {}, {"A009// 0+0-0=0 counted 0 diff 0 no book"}},
    };
    for (const KindCase &k : kKinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.word) + " " + c.itemNo);
            const auto lines =
                stock::pickedProductCounts(db(), stock::countKind(text(k.word)), scope(k), text(c.itemNo), c.onSheet);
            ASSERT_TRUE(lines) << lines.message().toStdString();
            EXPECT_EQ(describe(*lines), c.expected);
        }
    }
}

TEST_P(ConsignmentCountTest, ALineTakesTheLatestConsignmentPriceElseListPriceOrCost)
{
    // C001's latest A001 placement is 1130520001 at 90. The latest A002 is 1130501001 at 6 USD
    // times 30 = 180 for either kind. C002 and S002 have no A002 placement, so the customer kind
    // falls back to list price 200 and the supplier kind to cost 120.
    struct Case {
        const char *word, *party, *itemNo;
        double price;
        const char *name;
    } cases[] = {
        // The latest placement by number, whatever its date; A002's was in
        // USD at 30.
        {"寄賣盤點", "C001", "A001", 90, "襯衫"},  {"寄賣盤點", "C001", "A002", 180, "長褲"},
        {"託售盤點", "S001", "A002", 180, "長褲"}, {"寄賣盤點", "C002", "A002", 200, "長褲"},
        {"託售盤點", "S002", "A002", 120, "長褲"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.party + " " + c.itemNo);
        const auto product =
            stock::countProduct(db(), stock::countKind(text(c.word)), kComp, text(c.party), text(c.itemNo));
        ASSERT_TRUE(product) << product.message().toStdString();
        EXPECT_DOUBLE_EQ(product->price, c.price);
        EXPECT_EQ(product->name, text(c.name));
    }
    // An unknown product is refused with this message rather than given a zero price.
    const auto missing = stock::countProduct(db(), stock::countKind(text("寄賣盤點")), kComp, QStringLiteral("C001"),
                                             QStringLiteral("X999"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.message(), text("產品編號錯誤!"));
}

// Runs the fixture's tests on each registered engine.
QUELT_INSTANTIATE_ENGINES(ConsignmentCountTest);

// ---------------------------------------------------------------- the sheet

class ConsignmentCountSheetTest : public ConsignmentCountTest {
protected:
    // Reads any column as text, so numbers are compared in their text form, such as q6=-2.
    static QString field(qdb::Dataset &ds, const char *name) { return ds.fieldByName(text(name)).asString(); }
};

TEST_P(ConsignmentCountSheetTest, ASheetTakesThePreviousCountLoadsCountsAndSaves)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.word);
        const stock::CountKind &kind = stock::countKind(text(k.word));
        stock::ConsignmentCountSheet sheet(db(), kind);
        ASSERT_TRUE(sheet.addNew(QStringLiteral("2024/04/01"), kStore));
        // The number carries the sheet date, 1130401 for 2024/04/01, followed by a three-digit
        // serial.
        EXPECT_EQ(sheet.number(), QStringLiteral("R1130401001"));
        // Without a party nothing loads or saves.
        EXPECT_EQ(sheet.loadAll().message(), text("客戶編號不可以為空!"));
        EXPECT_EQ(sheet.save().message(), text("客戶編號不可以為空!"));
        // The party's previous count pushes the date up and renumbers.
        ASSERT_TRUE(sheet.setParty(text(k.party), text("對象")));
        EXPECT_EQ(field(sheet.header(), "stock_date1"), QStringLiteral("2024/04/15"));
        EXPECT_EQ(field(sheet.header(), "stock_date"), QStringLiteral("2024/04/15"));
        EXPECT_EQ(sheet.number(), QStringLiteral("R1130415001"));
        // Moving the date renumbers again, to the 05/17 serial.
        ASSERT_TRUE(sheet.setDate(QStringLiteral("2024/05/17")));
        EXPECT_EQ(sheet.number(), QStringLiteral("R1130517001"));
        // The first load fills three lines: red 6, blue 3 and A002 4. The second load is refused
        // because lines now exist.
        ASSERT_TRUE(sheet.loadAll());
        EXPECT_EQ(sheet.loadAll().message(), text("已有產品不可以再載入!"));
        qdb::Dataset &lines = sheet.lines();
        ASSERT_EQ(lines.recordCount(), 3);
        // Counted less and more than the book.
        struct Count {
            int row;
            double counted, difference;
        } counts[] = {{1, 3, 3}, {2, 5, -2}};
        // setCounted acts on the current record, chosen by setRecNo counting from 1. item_q6
        // becomes book minus counted: 6-3=3 and 3-5=-2.
        for (const Count &c : counts) {
            SCOPED_TRACE(c.row);
            lines.setRecNo(c.row);
            sheet.setCounted(c.counted);
            EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("item_q6")).asDouble(), c.difference);
        }
        const auto saved = sheet.save();
        ASSERT_TRUE(saved) << saved.message().toStdString();
        // No other sheet held R1130517001, so saving keeps the number.
        EXPECT_FALSE(saved->renumbered);

        // A fresh sheet object reopens the newest sheet in the warehouse, showing the lines come
        // from storage rather than memory.
        stock::ConsignmentCountSheet again(db(), kind);
        ASSERT_TRUE(again.openLatest(kStore));
        EXPECT_EQ(again.number(), QStringLiteral("R1130517001"));
        // stock_save holds main_user_name, the logged-in user.
        EXPECT_EQ(field(again.header(), "stock_save"), main_user_name);
        QStringList read;
        for (int row = 1; row <= again.lines().recordCount(); ++row) {
            again.lines().setRecNo(row);
            read << QStringLiteral("%1 %2 %3 %4 q4=%5 q5=%6 q6=%7")
                        .arg(field(again.lines(), "stock_sn"), field(again.lines(), "item_no"),
                             field(again.lines(), "item_name"), field(again.lines(), "item_sp"),
                             field(again.lines(), "item_q4"), field(again.lines(), "item_q5"),
                             field(again.lines(), "item_q6"));
        }
        // The stored rows have serials 001 to 003, with item_q4 the book, item_q5 the counted
        // amount and item_q6 the difference. A002 was never counted, so its counted amount stayed
        // at the book.
        EXPECT_EQ(read, (QStringList{text("001 A001 襯衫 紅 q4=6 q5=3 q6=3"), text("002 A001 襯衫 藍 q4=3 q5=5 q6=-2"),
                                     text("003 A002 長褲  q4=4 q5=4 q6=0")}));
        // A picked product continues the line numbers; one on the sheet is skipped.
        ASSERT_TRUE(again.addPicked(QStringLiteral("A003"), 180));
        ASSERT_TRUE(again.addPicked(QStringLiteral("A001"), 60));
        ASSERT_EQ(again.lines().recordCount(), 4);
        again.lines().last();
        EXPECT_EQ(field(again.lines(), "stock_sn"), QStringLiteral("004"));
        EXPECT_DOUBLE_EQ(again.lines().fieldByName(QStringLiteral("item_p")).asDouble(), 180);
        EXPECT_EQ(again.addPicked(QStringLiteral("X999"), 1).message(), text("產品編號錯誤!"));
        ASSERT_TRUE(again.save());

        // Reviewed, it neither loads, saves nor goes; withdrawn, it goes whole.
        ASSERT_TRUE(again.review(true));
        EXPECT_TRUE(again.isReviewed());
        EXPECT_FALSE(again.save());
        EXPECT_FALSE(again.remove());
        ASSERT_TRUE(again.review(false));
        ASSERT_TRUE(again.remove());
        const QVariantList key{kComp, kind.word, QStringLiteral("R1130517001")};
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from stock_item2 where comp = ? and stock_type = ?"
                                             " and stock_no = ?"),
                              key)
                      .toInt(),
                  0);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from stock_m2 where comp = ? and stock_type = ?"
                                             " and stock_no = ?"),
                              key)
                      .toInt(),
                  0);
        // With its own sheet gone, the object shows P1130415001, the history's sheet.
        EXPECT_EQ(again.number(), QStringLiteral("P1130415001"));
    }
}

TEST_P(ConsignmentCountSheetTest, AProductGoneFromTheListIsLeftOutOfTheLoad)
{
    // Removes A001 straight from the item table, bypassing any delete rule, while the history
    // still names it.
    ASSERT_TRUE(db().exec(QStringLiteral("delete from item where item_no = 'A001'")));
    stock::ConsignmentCountSheet sheet(db(), stock::countKind(text("寄賣盤點")));
    ASSERT_TRUE(sheet.addNew(QStringLiteral("2024/05/17"), kStore));
    ASSERT_TRUE(sheet.setParty(QStringLiteral("C001"), text("對象")));
    // loadAll reports the unknown product yet keeps the lines it could build. Both A001 variants
    // are dropped, and A002 takes serial 001, not 003.
    EXPECT_EQ(sheet.loadAll().message(), text("產品編號錯誤!"));
    ASSERT_EQ(sheet.lines().recordCount(), 1);
    EXPECT_EQ(sheet.lines().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A002"));
    EXPECT_EQ(sheet.lines().fieldByName(QStringLiteral("stock_sn")).asString(), QStringLiteral("001"));
}

TEST_P(ConsignmentCountSheetTest, ANewSheetWhoseNumberWasTakenIsRenumbered)
{
    const stock::CountKind &kind = stock::countKind(text("寄賣盤點"));
    stock::ConsignmentCountSheet first(db(), kind);
    stock::ConsignmentCountSheet second(db(), kind);
    // Both sheets are new and take R1130517001 before either saves.
    for (stock::ConsignmentCountSheet *sheet : {&first, &second}) {
        ASSERT_TRUE(sheet->addNew(QStringLiteral("2024/05/17"), kStore));
        ASSERT_TRUE(sheet->setParty(QStringLiteral("C001"), text("對象")));
    }
    ASSERT_TRUE(first.save());
    const auto saved = second.save();
    ASSERT_TRUE(saved) << saved.message().toStdString();
    // The second save finds the number taken and stores under the next serial, reporting
    // renumbered and the new number.
    EXPECT_TRUE(saved->renumbered);
    EXPECT_EQ(saved->number, QStringLiteral("R1130517002"));
}

QUELT_INSTANTIATE_ENGINES(ConsignmentCountSheetTest);

// ---------------------------------------------------------------- the conversions

namespace {

// A kind's sheet, its party's tax and what its conversions write.
struct ConversionCase {
    // word and party pick the sheet. firstKind and secondKind name, in order, the two documents
    // the Differences way writes, and closingKind names the one the Returns way writes.
    const char *word, *party;
    const char *taxKind;
    const char *firstKind, *secondKind, *closingKind;
    QStringList differences; ///< both documents of "盤點轉銷貨"/"盤點轉進貨"
    QStringList returns;     ///< the closing return
};

} // namespace

class ConsignmentCountConversionTest : public ConsignmentCountTest {
protected:
    void SetUp() override
    {
        // Only C001 and S001 get party records: C001 with 5 % tax added and S001 with 5 %
        // included, which decides the totals in kConversions. The header's party name comes from
        // fullName.
        ConsignmentCountTest::SetUp();
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001"))
                        .fullName(text("甲客"))
                        .tax(text("外加"), 0.05)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("S001"))
                        .fullName(text("甲廠"))
                        .tax(text("內含"), 0.05)
                        .store(db(), kComp));
    }

    // A sheet of the party at 2024/05/17 loaded from the book (A001 red 6,
    // A001 blue 3, A002 4), counted as given, saved and reviewed.
    QString countedSheet(const char *word, const char *party, std::initializer_list<double> counted,
                         bool reviewed = true)
    {
        // EXPECT rather than ASSERT, because ASSERT macros only work in functions returning void.
        // Counts are set in row order as loaded: red, blue, A002.
        stock::ConsignmentCountSheet sheet(db(), stock::countKind(text(word)));
        EXPECT_TRUE(sheet.addNew(QStringLiteral("2024/05/17"), kStore));
        EXPECT_TRUE(sheet.setParty(text(party), text("對象")));
        EXPECT_TRUE(sheet.loadAll());
        int row = 0;
        for (double quantity : counted) {
            sheet.lines().setRecNo(++row);
            sheet.setCounted(quantity);
        }
        const auto saved = sheet.save();
        EXPECT_TRUE(saved) << saved.message().toStdString();
        if (reviewed) {
            EXPECT_TRUE(sheet.review(true));
        }
        return sheet.number();
    }

    // A reviewed sheet of the party at 2024/05/17 counting 2 of `itemNo`,
    // a product stored for it that no document names yet (its delete is
    // allowed), picked after the book was loaded where `loadBook`.
    QString sheetCountingNewProduct(const ConversionCase &c, const QString &itemNo, bool loadBook)
    {
        // The new product is named by no document, so the delete rule lets it go. Picked at price
        // 30 and counted 2, it is the sheet's last line. Without loadBook the sheet holds this
        // product alone, so its closing return has one line.
        EXPECT_TRUE(qtest::Product(itemNo).name(text("墊片")).listPrice(50).cost(30).store(db(), kComp));
        stock::ConsignmentCountSheet sheet(db(), stock::countKind(text(c.word)));
        EXPECT_TRUE(sheet.addNew(QStringLiteral("2024/05/17"), kStore));
        EXPECT_TRUE(sheet.setParty(text(c.party), text("對象")));
        if (loadBook) {
            EXPECT_TRUE(sheet.loadAll());
        }
        EXPECT_TRUE(sheet.addPicked(itemNo, 30));
        sheet.lines().last();
        EXPECT_EQ(sheet.lines().fieldByName(QStringLiteral("item_no")).asString(), itemNo);
        sheet.setCounted(2);
        const auto saved = sheet.save();
        EXPECT_TRUE(saved) << saved.message().toStdString();
        EXPECT_TRUE(sheet.review(true));
        return sheet.number();
    }

    // A written document as one text per row: the header, then its lines.
    QStringList document(const QString &kind, const QString &number)
    {
        // The header row comes first, then the lines by serial. The kind and number passed in open
        // the header text. Doubles go through arg(double) in its default 'g' form, printing 720
        // and 0.05 without trailing zeros.
        QStringList out;
        for (const QVariantList &h :
             db().rows(QStringLiteral("select acct_type, acct_style, stock_date, stock_acctmon, stock_ip, stock_name,"
                                      " stock_invtype, stock_rate, stock_sum, stock_text, stock_total, stock_acct,"
                                      " stock_ar, stock_save, stock_cash, stock_cash1 from stock_m"
                                      " where comp = ? and stock_type = ? and stock_no = ?"),
                       {kComp, kind, number}))
            out << QStringLiteral("%1 %2 [%3] style %4 %5 %6 %7 %8 %9 rate %10 sum %11 tax %12 total %13 acct %14"
                                  " open %15 by %16 in %17 %18")
                       .arg(kind, number, h.value(0).toString(), h.value(1).toString(), h.value(2).toString(),
                            h.value(3).toString(), h.value(4).toString(), h.value(5).toString(), h.value(6).toString())
                       .arg(h.value(7).toDouble())
                       .arg(h.value(8).toDouble())
                       .arg(h.value(9).toDouble())
                       .arg(h.value(10).toDouble())
                       .arg(h.value(11).toDouble())
                       .arg(h.value(12).toDouble())
                       .arg(h.value(13).toString(), h.value(14).toString())
                       .arg(h.value(15).toDouble());
        for (const QVariantList &l :
             db().rows(QStringLiteral(
                           "select stock_sn, item_no, item_sp, item_q, item_p, item_p0, item_dis, item_s,"
                           " stock_acct, stock_num, srec_type, srec_no, rec_type, stock_store, item_cash1"
                           " from stock_item where comp = ? and stock_type = ? and stock_no = ? order by stock_sn"),
                       {kComp, kind, number}))
            out << QStringLiteral("%1 %2/%3 q %4 p %5/%6 dis %7 s %8 acct %9 num %10 %11 %12 %13 %14 %15")
                       .arg(l.value(0).toString(), l.value(1).toString(), l.value(2).toString())
                       .arg(l.value(3).toDouble())
                       .arg(l.value(4).toDouble())
                       .arg(l.value(5).toDouble())
                       .arg(l.value(6).toDouble())
                       .arg(l.value(7).toDouble())
                       .arg(l.value(8).toDouble())
                       .arg(l.value(9).toDouble())
                       .arg(l.value(10).toString(), l.value(11).toString(), l.value(12).toString(),
                            l.value(13).toString(), l.value(14).toString());
        return out;
    }

    // Rows of stock_m and stock_item that are the documents of a sheet of
    // the kind (of the party's, of the count date) or cite it.
    int writtenFor(const stock::CountKind &kind, const QString &number)
    {
        // Adds two counts. The first counts lines that cite the sheet number under the kind's word
        // or its Returns mark. The second counts headers dated 2024/05/17 whose party is of the
        // kind's party kind. The header count ignores the sheet number, so tests that write
        // several times on that date compare differences.
        return db().scalar(
                       QStringLiteral("select count(*) from stock_item where comp = ? and srec_no = ?"
                                      " and srec_type in (?, ?)"),
                       {kComp, number, kind.word, stock::countConversionMark(kind, stock::CountConversionWay::Returns)})
                   .toInt()
               + db().scalar(QStringLiteral("select count(*) from stock_m m join custom c on c.comp = m.comp"
                                            " and c.cus_no = m.stock_ip where m.comp = ? and m.stock_date = ?"
                                            " and c.cus_type = ?"),
                             {kComp, QStringLiteral("2024/05/17"), kind.partyKind})
                     .toInt();
    }
};

namespace {

const ConversionCase kConversions[] = {
    // The customer sold A001 blue 2 at 90 and A002 3 at 180 (its latest
    // placement, in USD at 30); 720 with 5 % added.
    {"寄賣盤點",
     "C001",
     "外加",
     "銷貨",
     "歸還",
     "歸還",
     {"銷貨 R1130517001 [ar] style -1 2024/05/17 2024/05 C001 甲客 外加 rate 0.05 sum 720 tax 36 total 756 acct 756"
      " open 756 by 測試員 in NT$ 1",
      "002 A001/藍 q 2 p 90/100 dis 90 s 180 acct -180 num -2 寄賣盤點 R1130517001 S 總倉 1",
      "003 A002/ q 3 p 180/200 dis 90 s 540 acct -540 num -3 寄賣盤點 R1130517001 S 總倉 1",
      "歸還 R1130517001 [] style 1 2024/05/17 2024/05 C001 甲客 外加 rate 0.05 sum 720 tax 36 total 756 acct 756"
      " open 756 by 測試員 in NT$ 1",
      "002 A001/藍 q 2 p 90/100 dis 90 s 180 acct 180 num 2 寄賣盤點 R1130517001 S 總倉 1",
      "003 A002/ q 3 p 180/200 dis 90 s 540 acct 540 num 3 寄賣盤點 R1130517001 S 總倉 1"},
     {"歸還 R1130517002 [] style 1 2024/05/17 2024/05 C001 甲客 外加 rate 0.05 sum 810 tax 41 total 851 acct 851"
      " open 851 by 測試員 in NT$ 1",
      "001 A001/紅 q 6 p 90/100 dis 90 s 540 acct 540 num 6 寄賣結清 R1130517001 S 總倉 1",
      "002 A001/藍 q 1 p 90/100 dis 90 s 90 acct 90 num 1 寄賣結清 R1130517001 S 總倉 1",
      "003 A002/ q 1 p 180/200 dis 90 s 180 acct 180 num 1 寄賣結清 R1130517001 S 總倉 1"}},
    // The company used the same from the supplier; 720 with 5 % included.
    {"託售盤點",
     "S001",
     "內含",
     "進貨",
     "託售歸還",
     "託售歸還",
     {"進貨 R1130517001 [ap] style 1 2024/05/17 2024/05 S001 甲廠 內含 rate 0.05 sum 686 tax 34 total 720 acct 720"
      " open 720 by 測試員 in NT$ 1",
      "002 A001/藍 q 2 p 90/100 dis 90 s 180 acct 180 num 2 託售盤點 R1130517001 S 總倉 1",
      "003 A002/ q 3 p 180/200 dis 90 s 540 acct 540 num 3 託售盤點 R1130517001 S 總倉 1",
      "託售歸還 R1130517001 [] style -1 2024/05/17 2024/05 S001 甲廠 內含 rate 0.05 sum 686 tax 34 total 720"
      " acct 720 open 720 by 測試員 in NT$ 1",
      "002 A001/藍 q 2 p 90/100 dis 90 s 180 acct -180 num -2 託售盤點 R1130517001 S 總倉 1",
      "003 A002/ q 3 p 180/200 dis 90 s 540 acct -540 num -3 託售盤點 R1130517001 S 總倉 1"},
     {"託售歸還 R1130517002 [] style -1 2024/05/17 2024/05 S001 甲廠 內含 rate 0.05 sum 771 tax 39 total 810"
      " acct 810 open 810 by 測試員 in NT$ 1",
      "001 A001/紅 q 6 p 90/100 dis 90 s 540 acct -540 num -6 託售結清 R1130517001 S 總倉 1",
      "002 A001/藍 q 1 p 90/100 dis 90 s 90 acct -90 num -1 託售結清 R1130517001 S 總倉 1",
      "003 A002/ q 1 p 180/200 dis 90 s 180 acct -180 num -1 託售結清 R1130517001 S 總倉 1"}},
};

// Shorter than describe: item/colour and balance only, for what the party still holds after a
// conversion.
QStringList described(const std::vector<stock::CountLine> &lines)
{
    QStringList out;
    for (const stock::CountLine &l : lines)
        out << QStringLiteral("%1/%2 %3").arg(l.itemNo, l.colour).arg(l.balance);
    return out;
}

} // namespace

TEST_P(ConsignmentCountConversionTest, BothWaysWriteTheirDocumentsOnceAndEmptyTheConsignment)
{
    for (const ConversionCase &c : kConversions) {
        SCOPED_TRACE(c.word);
        const stock::CountKind &kind = stock::countKind(text(c.word));
        // Counted 6, 1 and 1 against books of 6, 3 and 4.
        const QString number = countedSheet(c.word, c.party, {6, 1, 1});
        ASSERT_EQ(number, QStringLiteral("R1130517001"));
        // Scope of the sheet's party; scope reads only the party code from the KindCase.
        stock::CountScope held = scope(KindCase{c.word, c.party, ""});

        // Differences writes firstKind and then secondKind, each numbered R1130517001 in its own
        // kind, and the message lists them in that order.
        const auto sold = stock::convertCount(db(), kind, number, stock::CountConversionWay::Differences);
        ASSERT_TRUE(sold) << sold.message().toStdString();
        ASSERT_EQ(sold->written.size(), 2u);
        const QString both = text(c.firstKind) + text("-R1130517001, ") + text(c.secondKind) + text("-R1130517001");
        EXPECT_EQ(sold->message(), text("拋轉完成! 單號:") + both);
        EXPECT_EQ(sold->written[0].kind, text(c.firstKind));
        EXPECT_EQ(sold->written[1].kind, text(c.secondKind));
        QStringList written = document(text(c.firstKind), sold->written[0].number);
        written << document(text(c.secondKind), sold->written[1].number);
        EXPECT_EQ(written, c.differences);
        // The warehouse's stock stands; the party holds what it did not sell (use).
        EXPECT_EQ(db().scalar(QStringLiteral("select sum(stock_num) from stock_item where comp = ? and srec_no = ?"
                                             " and srec_type = ?"),
                              {kComp, number, kind.word})
                      .toDouble(),
                  0);
        // After the pair, the party holds exactly what was counted: red 6, blue 1, A002 1.
        auto left = stock::loadAllCounts(db(), kind, held, false);
        ASSERT_TRUE(left);
        EXPECT_EQ(described(*left), (QStringList{text("A001/紅 6"), text("A001/藍 1"), text("A002/ 1")}));

        // Once each way: the second press names the documents of the first, in order.
        const auto again = stock::convertCount(db(), kind, number, stock::CountConversionWay::Differences);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->written.empty());
        ASSERT_TRUE(again->convertedBefore());
        EXPECT_EQ(again->message(), text("已經拋轉過, 單號:") + both);

        // Returns takes everything still held, after which nothing is held at all.
        const auto returned = stock::convertCount(db(), kind, number, stock::CountConversionWay::Returns);
        ASSERT_TRUE(returned) << returned.message().toStdString();
        ASSERT_EQ(returned->written.size(), 1u);
        EXPECT_EQ(returned->message(), text("拋轉完成! 單號:") + text(c.closingKind) + text("-R1130517002"));
        EXPECT_EQ(document(text(c.closingKind), returned->written[0].number), c.returns);
        left = stock::loadAllCounts(db(), kind, held, false);
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->empty()) << described(*left).join(u',').toStdString();
        const auto returnedAgain = stock::convertCount(db(), kind, number, stock::CountConversionWay::Returns);
        ASSERT_TRUE(returnedAgain);
        EXPECT_EQ(returnedAgain->message(), text("已經拋轉過, 單號:") + text(c.closingKind) + text("-R1130517002"));
    }
}

// Two clerks press "盤點轉銷貨" on one sheet at the same moment: one pair of
// documents, and the second clerk is told which document holds it.
TEST_P(ConsignmentCountConversionTest, TwoClerksConvertingOneSheetAtOnceWriteItsDocumentsOnce)
{
    const stock::CountKind &kind = stock::countKind(text("寄賣盤點"));
    const QString number = countedSheet("寄賣盤點", "C001", {6, 1, 1});
    // Company-wide stock_num is taken before and compared after, so writing a single pair leaves
    // it unchanged.
    const double before =
        db().scalar(QStringLiteral("select sum(stock_num) from stock_item where comp = ?"), {kComp}).toDouble();
    std::unique_ptr<qdb::Connection> other;
    QString secondMessage;
    // The first conversion runs on db and is held open while a second connection is made and
    // converts the same sheet. Both a success and a refusal from the second call are turned into
    // secondMessage, so the check needs only the already-converted text.
    qtest::whileHeldOpen(
        db(),
        [&] {
            const auto first = stock::convertCount(db(), kind, number, stock::CountConversionWay::Differences);
            ASSERT_TRUE(first) << first.message().toStdString();
            EXPECT_EQ(first->written.size(), 2u);
        },
        [&] { other = m_db->connectAgain(); },
        [&] {
            const auto second = stock::convertCount(*other, kind, number, stock::CountConversionWay::Differences);
            secondMessage = second ? second->message() : second.message();
            other.reset();
        });
    EXPECT_TRUE(secondMessage.startsWith(text("已經拋轉過, 單號:"))) << secondMessage.toStdString();
    // Exactly two distinct documents cite the sheet: one pair, not two.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct stock_type || stock_no) from stock_item "
                                         "where comp = ? and srec_no = ? and srec_type = ?"),
                          {kComp, number, kind.word})
                  .toInt(),
              2);
    // A sale and its return of the same quantities: stock on hand stands.
    EXPECT_EQ(db().scalar(QStringLiteral("select sum(stock_num) from stock_item where comp = ?"), {kComp}).toDouble(),
              before);
}

namespace {

// A kind's sheet and what draws on the party's consignment: a sale of the
// customer's, a purchase from the supplier.
struct DrawingCase {
    const char *word, *party, *drawingKind;
};
// The customer kind draws with a sale and the supplier kind with a purchase.
const DrawingCase kDrawings[] = {{"寄賣盤點", "C001", "銷貨"}, {"託售盤點", "S001", "進貨"}};

// Another clerk's document drawing 2 red A001 on the party's first consignment.
quelt::Result drawTwoRed(qdb::Connection &other, const DrawingCase &c)
{
    // Saves on the given connection a drawingKind document taking 2 red A001 against the first
    // placement. It cites that placement by placedKind and by the number partyKind + 1130401001
    // that writeHistory gave it. This drops red's book from 6 to 4.
    const stock::CountKind &kind = stock::countKind(text(c.word));
    return qtest::saveTradeDocument(
        other, text(c.drawingKind), text(c.party), kStore,
        {QStringLiteral("A001"), 2, text("紅"), kind.placedKind, kind.partyKind + QStringLiteral("1130401001")});
}

// The stored sheet lines of the kind: product/colour book/counted/difference.
QStringList storedSheet(qdb::Connection &db, const stock::CountKind &kind)
{
    // Every stored line of the kind across all its sheets, ordered by number and then serial. An
    // empty list means no sheet line was written.
    QStringList out;
    for (const QVariantList &row :
         db.rows(QStringLiteral("select item_no, item_sp, item_q4, item_q5, item_q6 from stock_item2"
                                " where comp = ? and stock_type = ? order by stock_no, stock_sn"),
                 {kComp, kind.word}))
        out << QStringLiteral("%1/%2 %3/%4/%5")
                   .arg(row.value(0).toString(), row.value(1).toString())
                   .arg(row.value(2).toDouble())
                   .arg(row.value(3).toDouble())
                   .arg(row.value(4).toDouble());
    return out;
}

} // namespace

// Clerk B's document drawing 2 red A001 on the consignment saves while clerk
// A, who loaded the sheet (red book 6) and counted 3, saves: A waits for it,
// finds the book moved and is refused naming the product; nothing is
// stored. Loaded again (red 4), the sheet saves, and once converted the
// party holds what was counted.
TEST_P(ConsignmentCountConversionTest, ABookADrawingMovedMeanwhileIsRefusedTillLoadedAgain)
{
    for (const DrawingCase &c : kDrawings) {
        SCOPED_TRACE(c.word);
        const stock::CountKind &kind = stock::countKind(text(c.word));
        stock::ConsignmentCountSheet sheet(db(), kind);
        ASSERT_TRUE(sheet.addNew(QStringLiteral("2024/05/17"), kStore));
        ASSERT_TRUE(sheet.setParty(text(c.party), text("對象")));
        // Loads, checks that row 1 is red with the expected book and counts it 3. A fatal failure
        // inside a lambda only leaves the lambda, hence ASSERT_NO_FATAL_FAILURE around each call.
        auto loadAndCountRedAsThree = [&sheet](double book) {
            ASSERT_TRUE(sheet.loadAll());
            sheet.lines().setRecNo(1);
            ASSERT_EQ(sheet.lines().fieldByName(QStringLiteral("item_sp")).asString(), text("紅"));
            EXPECT_DOUBLE_EQ(sheet.lines().fieldByName(QStringLiteral("item_q4")).asDouble(), book);
            sheet.setCounted(3);
        };
        ASSERT_NO_FATAL_FAILURE(loadAndCountRedAsThree(6));
        quelt::Result drawn;
        quelt::Result saved;
        // The drawing is saved on another connection while ours saves. The save must see red at 4
        // instead of the loaded 6 and refuse with a message naming A001.
        qtest::whileAnotherHoldsWrites(
            *m_db, [&drawn, &c](qdb::Connection &other) { drawn = drawTwoRed(other, c); },
            [&saved, &sheet] { saved = sheet.save().result(); });
        ASSERT_TRUE(drawn) << drawn.message().toStdString();
        EXPECT_EQ(saved.message(), text("本期存貨在載入後已有異動，請刪除明細後重新載入全部產品再盤點: A001"));
        // The refused save leaves the sheet new and stores no line.
        EXPECT_TRUE(sheet.isNew());
        EXPECT_EQ(storedSheet(db(), kind), QStringList());

        // loadAll refuses while lines exist, so all of them are removed first.
        while (!sheet.lines().isEmpty()) { // 刪除產品, line by line
            sheet.lines().first();
            sheet.lines().remove();
        }
        ASSERT_NO_FATAL_FAILURE(loadAndCountRedAsThree(4));
        const auto savedAgain = sheet.save();
        ASSERT_TRUE(savedAgain) << savedAgain.message().toStdString();
        // Red's book of 4 counted as 3 leaves a difference of 1. After conversion the party holds
        // the counted 3.
        EXPECT_EQ(storedSheet(db(), kind),
                  (QStringList{text("A001/紅 4/3/1"), text("A001/藍 3/3/0"), text("A002/ 4/4/0")}));
        ASSERT_TRUE(sheet.review(true));
        const auto converted = stock::convertCount(db(), kind, sheet.number(), stock::CountConversionWay::Differences);
        ASSERT_TRUE(converted) << converted.message().toStdString();
        const auto held = stock::loadAllCounts(db(), kind, scope(KindCase{c.word, c.party, ""}), false);
        ASSERT_TRUE(held);
        EXPECT_EQ(described(*held), (QStringList{text("A001/紅 3"), text("A001/藍 3"), text("A002/ 4")}));
    }
}

// Clerk A's sheet is being saved (its book read again and written, not yet
// committed) when clerk B's document drawing 2 red A001 on the consignment
// saves: B waits till the sheet is committed, so the sheet stores the book
// that stood.
TEST_P(ConsignmentCountConversionTest, ADrawingSavedWhileASheetIsSavedWaitsForIt)
{
    for (const DrawingCase &c : kDrawings) {
        SCOPED_TRACE(c.word);
        const stock::CountKind &kind = stock::countKind(text(c.word));
        stock::ConsignmentCountSheet sheet(db(), kind);
        ASSERT_TRUE(sheet.addNew(QStringLiteral("2024/05/17"), kStore));
        ASSERT_TRUE(sheet.setParty(text(c.party), text("對象")));
        ASSERT_TRUE(sheet.loadAll());
        sheet.lines().setRecNo(1);
        sheet.setCounted(3);
        std::unique_ptr<qdb::Connection> other;
        quelt::Result drawn;
        bool sheetSeenByDrawing = false;
        // The sheet's save runs first and is held uncommitted while a second connection saves the
        // drawing. sheetSeenByDrawing records whether that connection could already see the
        // sheet's lines once the drawing returned.
        qtest::whileHeldOpen(
            db(),
            [&] {
                const auto saved = sheet.save();
                ASSERT_TRUE(saved) << saved.message().toStdString();
            },
            [&] { other = m_db->connectAgain(); },
            [&] {
                drawn = drawTwoRed(*other, c);
                sheetSeenByDrawing = !storedSheet(*other, kind).isEmpty();
                other.reset();
            });
        ASSERT_TRUE(drawn) << drawn.message().toStdString();
        EXPECT_TRUE(sheetSeenByDrawing) << "the drawing was saved before the sheet was committed";
        // The stored book is the 6 that stood before the drawing, giving a difference of 6-3=3.
        EXPECT_EQ(storedSheet(db(), kind),
                  (QStringList{text("A001/紅 6/3/3"), text("A001/藍 3/3/0"), text("A002/ 4/4/0")}));
    }
}

TEST_P(ConsignmentCountConversionTest, NothingIsWrittenForASheetWithoutSomethingToConvert)
{
    // "+2 and -2" counts blue 5 and A002 2, for differences of -2 and +2. "more found only" leaves
    // just a negative difference on blue. "nothing counted" asks for a closing return with every
    // count at 0.
    struct Case {
        const char *name;
        std::vector<double> counted;
        stock::CountConversionWay way;
        bool reviewed;
        const char *message;
    } cases[] = {
        {"not reviewed", {6, 1, 1}, stock::CountConversionWay::Differences, false, "尚未審核不可以拋轉!"},
        {"no difference", {6, 3, 4}, stock::CountConversionWay::Differences, true, "沒有差異無法產生領料單!"},
        {"+2 and -2", {6, 5, 2}, stock::CountConversionWay::Differences, true, "沒有差異無法產生領料單!"},
        {"more found only", {6, 5, 4}, stock::CountConversionWay::Differences, true, "沒有差異無法產生領料單!"},
        {"nothing counted", {0, 0, 0}, stock::CountConversionWay::Returns, true, "沒有差異無法產生領料單!"},
    };
    for (const KindCase &k : kKinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.word) + " " + c.name);
            const stock::CountKind &kind = stock::countKind(text(k.word));
            stock::ConsignmentCountSheet sheet(db(), kind);
            ASSERT_TRUE(sheet.addNew(QStringLiteral("2024/05/17"), kStore));
            ASSERT_TRUE(sheet.setParty(text(k.party), text("對象")));
            ASSERT_TRUE(sheet.loadAll());
            for (int row = 1; row <= int(c.counted.size()); ++row) {
                sheet.lines().setRecNo(row);
                sheet.setCounted(c.counted[size_t(row - 1)]);
            }
            ASSERT_TRUE(sheet.save());
            if (c.reviewed) {
                ASSERT_TRUE(sheet.review(true));
            }
            const auto done = stock::convertCount(db(), kind, sheet.number(), c.way);
            EXPECT_FALSE(done);
            EXPECT_EQ(done.message(), text(c.message));
            EXPECT_EQ(writtenFor(kind, sheet.number()), 0);
            // review(false) must succeed even on a sheet never reviewed. Removing each sheet lets
            // the next case start from the same state.
            ASSERT_TRUE(sheet.review(false));
            ASSERT_TRUE(sheet.remove());
        }
    }
    // A number with no stored sheet is refused with the save-first message.
    const auto unknown = stock::convertCount(db(), stock::countKind(text("寄賣盤點")), QStringLiteral("R1139999001"),
                                             stock::CountConversionWay::Differences);
    EXPECT_EQ(unknown.message(), text("請先存檔!"));
}

TEST_P(ConsignmentCountConversionTest, ASecondDocumentThatFailsLeavesNothingAndARetryWritesBoth)
{
    for (const ConversionCase &c : kConversions) {
        SCOPED_TRACE(c.word);
        const stock::CountKind &kind = stock::countKind(text(c.word));
        const QString number = countedSheet(c.word, c.party, {6, 1, 1});
        stock::CountConversionOptions failing;
        QStringList seen;
        // afterDocument runs with each document's session as it is written. Refusing at secondKind
        // aborts the whole conversion with that message.
        failing.afterDocument = [&seen, &c](const quelt::DocumentSession &session) {
            seen << session.kind().word;
            return session.kind().word == text(c.secondKind) ? quelt::Result::refused(QStringLiteral("forced"))
                                                             : quelt::Result();
        };
        const auto failed = stock::convertCount(db(), kind, number, stock::CountConversionWay::Differences, failing);
        EXPECT_FALSE(failed);
        EXPECT_EQ(failed.message(), QStringLiteral("forced"));
        EXPECT_EQ(seen, (QStringList{text(c.firstKind), text(c.secondKind)}));
        // The first document was written and then undone along with the second, so nothing cites
        // the sheet.
        EXPECT_EQ(writtenFor(kind, number), 0);

        const auto retried = stock::convertCount(db(), kind, number, stock::CountConversionWay::Differences);
        ASSERT_TRUE(retried) << retried.message().toStdString();
        ASSERT_EQ(retried->written.size(), 2u);
        // The retry reuses R1130517001 for both documents, so the failed attempt consumed no
        // number.
        EXPECT_EQ(retried->written[0].number, QStringLiteral("R1130517001"));
        EXPECT_EQ(retried->written[1].number, QStringLiteral("R1130517001"));
        // Compares only the first document's two line rows, not its header.
        EXPECT_EQ(document(text(c.firstKind), retried->written[0].number).mid(1, 2), c.differences.mid(1, 2));
    }
}

TEST_P(ConsignmentCountConversionTest, AProductWithoutListPriceIsConvertedAtDiscountZero)
{
    const QString number = countedSheet("寄賣盤點", "C001", {6, 1, 1});
    // Zeroes A002's list price after the sheet was saved. The conversion still succeeds, and the
    // A002 line shows list price 0 and discount 0.
    ASSERT_TRUE(db().exec(QStringLiteral("update item set item_p0 = 0 where item_no = 'A002'")));
    const auto sold =
        stock::convertCount(db(), stock::countKind(text("寄賣盤點")), number, stock::CountConversionWay::Differences);
    ASSERT_TRUE(sold) << sold.message().toStdString();
    const QStringList sale = document(text("銷貨"), sold->written[0].number);
    // The header plus the blue and A002 lines, with A002 at index 2.
    ASSERT_EQ(sale.size(), 3);
    EXPECT_EQ(sale[2], text("003 A002/ q 3 p 180/0 dis 0 s 540 acct -540 num -3 寄賣盤點 R1130517001 S 總倉 1"));
}

// A product counted on a reviewed sheet is deleted by its delete's rule (as
// 產品資料 deletes it after 是) before the sheet's closing return: the
// conversion is refused in the system's words and writes nothing, not even
// the lines of the products still stored; the sheet stays unconverted.
TEST_P(ConsignmentCountConversionTest, AProductDeletedSinceTheSheetWasMadeRefusesTheConversion)
{
    for (const ConversionCase &c : kConversions) {
        SCOPED_TRACE(c.word);
        const stock::CountKind &kind = stock::countKind(text(c.word));
        const QString number = sheetCountingNewProduct(c, QStringLiteral("A004"), true);
        // The delete passes its rule because no document names A004 yet.
        const quelt::Result deleted = qtest::deleteProduct(db(), kComp, QStringLiteral("A004"));
        ASSERT_TRUE(deleted) << deleted.message().toStdString();

        const auto returned = stock::convertCount(db(), kind, number, stock::CountConversionWay::Returns);
        EXPECT_FALSE(returned);
        EXPECT_EQ(returned.message(), quelt::kGoneMeanwhile);
        // The refusal leaves even the red, blue and A002 lines unwritten.
        EXPECT_EQ(writtenFor(kind, number), 0);
    }
}

// On the server, the product's delete and the sheet's closing return at
// once, each on a connection of its own: the one that wrote first and has
// not yet committed makes the other wait, which then sees it.
TEST_P(ConsignmentCountConversionTest, AProductDeleteAndAConversionAtOnceWaitForEachOther)
{
    // Two writers interleaving on separate rows is exercised only on PostgreSQL.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the file from a write's start";
    // With the delete uncommitted first, the conversion waits, then finds the product gone and
    // writes nothing. With the conversion uncommitted first, the delete waits, then finds a
    // document naming the product and is refused. The product then stays, and the return header
    // and its one line are written. An expected empty message marks the side that succeeded.
    const struct {
        const char *name;
        bool deleteHeldOpen; // else the conversion is held open
        QString conversionSays, deleteSays;
        int productRows;
        int written; // the return and its line
    } cases[] = {
        {"the delete not yet committed", true, quelt::kGoneMeanwhile, QString(), 0, 0},
        {"the conversion not yet committed", false, QString(), text("已有單據不可刪除!"), 1, 2},
    };
    int made = 0;
    for (const ConversionCase &k : kConversions) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(k.word) + ", " + c.name);
            const stock::CountKind &kind = stock::countKind(text(k.word));
            // A fresh product for each run, N1 to N4, so no earlier run's documents name it.
            const QString itemNo = QStringLiteral("N%1").arg(++made);
            const QString number = sheetCountingNewProduct(k, itemNo, false);
            // writtenFor also counts headers that earlier runs wrote on the same date for the same
            // party kind, so only the change is compared.
            const int before = writtenFor(kind, number);
            quelt::Result converted;
            quelt::Result deleted;
            const auto convert = [&](qdb::Connection &connection) {
                converted = stock::convertCount(connection, kind, number, stock::CountConversionWay::Returns).result();
            };
            const auto remove = [&](qdb::Connection &connection) {
                deleted = qtest::deleteProduct(connection, kComp, itemNo);
            };
            // The first callable runs on another connection whose writes are held open while the
            // second runs on db().
            if (c.deleteHeldOpen)
                qtest::whileAnotherHoldsWrites(*m_db, remove, [&] { convert(db()); });
            else
                qtest::whileAnotherHoldsWrites(*m_db, convert, [&] { remove(db()); });
            EXPECT_EQ(converted.message(), c.conversionSays);
            EXPECT_EQ(deleted.message(), c.deleteSays);
            EXPECT_EQ(
                db().scalar(QStringLiteral("select count(*) from item where comp = ? and item_no = ?"), {kComp, itemNo})
                    .toInt(),
                c.productRows);
            EXPECT_EQ(writtenFor(kind, number) - before, c.written);
        }
    }
}

QUELT_INSTANTIATE_ENGINES(ConsignmentCountConversionTest);

TEST(ConsignmentCountConversionTotals, TaxKindsInSinglePrecision)
{
    struct Case {
        const char *taxKind;
        float lines, rate;
        const char *pattern;
        double sum, tax, total;
    } cases[] = {
        // Lines of 2 x 100 and 3 x 50.
        {"外加", 350, 0.05f, "%.2f", 350, 17.5, 367.5},
        {"內含", 350, 0.05f, "%.2f", 333.33, 16.67, 350},
        {"免稅", 350, 0.05f, "%.2f", 350, 0, 350},
        {"", 350, 0.05f, "%.2f", 350, 0, 350},
        {"其他", 350, 0.05f, "%.2f", 350, 0, 350},
        // Single precision shows past the sixth digit: 350 / 1.05 is 333.333344 as a float.
        {"內含", 350, 0.05f, "%.6f", 333.333344, 16.666656, 350},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.taxKind) + " " + c.pattern);
        // The lines' sum comes in as a float. With tax added, 350 x 0.05 = 17.5 and the total is
        // 367.5. With tax included, 350 / 1.05 gives a sum of 333.33 at two places, and the tax is
        // the rest, 16.67. Exempt, empty and any other word add no tax. At six places the float
        // error shows: 333.333344, and 350 - 333.333344 = 16.666656.
        const stock::CountConversionTotals t =
            stock::countConversionTotals(c.lines, text(c.taxKind), c.rate, text(c.pattern));
        EXPECT_DOUBLE_EQ(t.sum, c.sum);
        EXPECT_DOUBLE_EQ(t.tax, c.tax);
        EXPECT_DOUBLE_EQ(t.total, c.total);
    }
}
