// The book stock of a warehouse and the barcode terminal's file, without a
// window: sums by product, colour and size, bin and date; the groups a
// transfer can take; the records of the file and what they add to a count.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/globals.h"
#include "platform/db/dataset.h"
#include "platform/office/textcodec.h"
#include "platform/sys/clock.h"
#include "stock/stockbook.h"
#include "support/builders.h"
#include "support/login.h"
#include "support/testdb.h"

namespace stock = quelt::stock;

namespace {

const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");
// The same pattern is passed to loadTerminalFile, so a single record and an accumulated sum are
// bounded by one range.
const QString kQuantityPattern = QStringLiteral("%.2f"); // quantities below 10^13

} // namespace

// The fixture is parameterised by database engine. Each test gets a fresh database with the same
// seeded movements.
class StockBookTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        quelt::resetGlobals();
        // The fixed clock falls on the scope's date, 2024/05/17. The document dated 2024/05/20
        // therefore falls after it and counts only when a scope reaches that date.
        qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
        m_db = std::make_unique<qtest::TestDatabase>(GetParam());
        qtest::logInToTradeGlobals(kComp, kStore);
        qtest::Warehouse(kStore).store(db(), kComp);
        // A001 in two colours and two bins; A002 sold below 0; A003 at 0;
        // a later movement and another warehouse that do not count.
        using qtest::Line;
        // As of 2024/05/17 in kStore, this gives A001 red 6 and blue 4 (10 in all), A002 -2 and
        // A003 1-1=0. The 9 of A001 in 門市 and the later 50 fall outside the scope.
        qtest::Document(QStringLiteral("庫存調整"), QStringLiteral("R1130501001"))
            .date(QStringLiteral("2024/05/01"))
            .line(Line(QStringLiteral("A001"), 6, 0).colour(QStringLiteral("紅")).movement(6))
            .line(Line(QStringLiteral("A001"), 4, 0).colour(QStringLiteral("藍")).movement(4))
            .line(Line(QStringLiteral("A002"), -2, 0).movement(-2))
            .line(Line(QStringLiteral("A003"), 1, 0).movement(1))
            .line(Line(QStringLiteral("A003"), -1, 0).movement(-1))
            .line(Line(QStringLiteral("A001"), 9, 0).movement(9).warehouse(QStringLiteral("門市")))
            .store(db(), kComp);
        qtest::Document(QStringLiteral("庫存調整"), QStringLiteral("R1130520001"))
            .date(QStringLiteral("2024/05/20"))
            .line(Line(QStringLiteral("A001"), 50, 0).movement(50))
            .store(db(), kComp);
        // Only the blue A001 row moves into bin B1. Red stays without a bin, which is why the
        // transfer groups split 6 and 4.
        exec("update stock_item set stock_area = 'B1' where item_sp = '藍'");
    }
    void TearDown() override
    {
        // The database is dropped before the clock and globals are reset, so no database work
        // outlives the state it was built on.
        m_db.reset();
        qsys::clearFixedNow();
        quelt::resetGlobals();
    }
    qdb::Connection &db() { return m_db->connection(); }
    void exec(const char *sql) { ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << db().lastError().toStdString(); }
    // The scope sets only company, warehouse and date. Colour and size grouping, bin and product
    // keep their defaults, which read the whole warehouse by product.
    stock::StockScope scope() const
    {
        stock::StockScope s;
        s.comp = kComp;
        s.store = kStore;
        s.date = QStringLiteral("2024/05/17");
        return s;
    }

    std::unique_ptr<qtest::TestDatabase> m_db;
};

namespace {

// Each group is written as item/colour/size/bin=quantity. For example, red A001 without size or
// bin reads "A001/紅//=6".
QStringList describe(const std::vector<stock::StockGroup> &groups)
{
    QStringList out;
    for (const stock::StockGroup &g : groups)
        out << QStringLiteral("%1/%2/%3/%4=%5").arg(g.itemNo, g.colour, g.size, g.area).arg(g.quantity);
    return out;
}

} // namespace

TEST_P(StockBookTest, BookStockByProductColourSizeBinAndDate)
{
    struct Case {
        const char *name;
        bool byColourSize;
        QString area;
        QString itemNo;
        QStringList expected;
    } cases[] = {
        {"by product", false, {}, {}, {"A001///=10", "A002///=-2", "A003///=0"}},
        {"by colour and size", true, {}, {}, {"A001/紅//=6", "A001/藍//=4", "A002///=-2", "A003///=0"}},
        {"one bin", false, QStringLiteral("B1"), {}, {"A001///=4"}},
        {"one product", true, {}, QStringLiteral("A001"), {"A001/紅//=6", "A001/藍//=4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stock::StockScope s = scope();
        s.byColourSize = c.byColourSize;
        s.area = c.area;
        s.itemNo = c.itemNo;
        const auto groups = stock::bookStock(db(), s);
        ASSERT_TRUE(groups);
        EXPECT_EQ(describe(*groups), c.expected);
    }
}

// A count's book read, then a movement saved before the count is: which
// movements move the book read (by product or by colour and size, of a bin,
// a warehouse, up to the count date as saved) and refuse the save.
TEST_P(StockBookTest, AMovementMeanwhileRefusesTheCountWhoseBookItMoved)
{
    struct Movement {
        const char *item;
        const char *colour;
        double quantity;
    };
    struct Case {
        const char *name;
        const char *item;
        bool byColourSize;
        QString area;
        QString store;
        std::vector<Movement> moves;
        QString moveDate;
        QString moveStore;
        QString savedDate; ///< the count's date at the save
        bool moved;
    } cases[] = {
        {"a colour of a product read by colour",
         "A001",
         true,
         {},
         kStore,
         {{"A001", "藍", 1}},
         "2024/05/10",
         kStore,
         "2024/05/17",
         true},
        {"a product read whole",
         "A001",
         false,
         {},
         kStore,
         {{"A001", "紅", -1}},
         "2024/05/10",
         kStore,
         "2024/05/17",
         true},
        {"colours netting to nothing, read whole",
         "A001",
         false,
         {},
         kStore,
         {{"A001", "紅", -1}, {"A001", "藍", 1}},
         "2024/05/10",
         kStore,
         "2024/05/17",
         false},
        {"colours netting to nothing, read by colour",
         "A001",
         true,
         {},
         kStore,
         {{"A001", "紅", -1}, {"A001", "藍", 1}},
         "2024/05/10",
         kStore,
         "2024/05/17",
         true},
        {"after the count date",
         "A001",
         true,
         {},
         kStore,
         {{"A001", "紅", 1}},
         "2024/05/18",
         kStore,
         "2024/05/17",
         false},
        {"in another warehouse",
         "A001",
         true,
         {},
         kStore,
         {{"A001", "紅", 1}},
         "2024/05/10",
         "門市",
         "2024/05/17",
         false},
        {"outside the bin read",
         "A001",
         true,
         "B1",
         kStore,
         {{"A001", "紅", 1}},
         "2024/05/10",
         kStore,
         "2024/05/17",
         false},
        {"of another product", "A001", true, {}, kStore, {{"A002", "", 1}}, "2024/05/10", kStore, "2024/05/17", false},
        {"the first of a product",
         "A002",
         false,
         {},
         "門市",
         {{"A002", "", 1}},
         "2024/05/10",
         "門市",
         "2024/05/17",
         true},
        {"passed by the count's new date", "A001", false, {}, kStore, {}, "2024/05/10", kStore, "2024/05/20", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The transaction is never committed, so each case's movement is rolled back at the end of
        // its loop pass. Every case then starts from the seeded data.
        qdb::Transaction undone(db()); // never committed
        stock::StockScope s = scope();
        s.itemNo = QString::fromUtf8(c.item);
        s.byColourSize = c.byColourSize;
        s.area = c.area;
        s.store = c.store;
        const auto groups = stock::bookStock(db(), s);
        ASSERT_TRUE(groups);
        qtest::Document move(QStringLiteral("庫存調整"), QStringLiteral("R1130510001"));
        move.date(c.moveDate);
        // Every line of the case's movement goes into the case's warehouse, with its own colour
        // and signed quantity.
        for (const Movement &m : c.moves)
            move.line(qtest::Line(QString::fromUtf8(m.item), m.quantity, 0)
                          .colour(QString::fromUtf8(m.colour))
                          .movement(m.quantity)
                          .warehouse(c.moveStore));
        // A case with no movement stores no document. Only the changed count date can then move
        // the book.
        if (!c.moves.empty()) {
            ASSERT_TRUE(move.store(db(), kComp));
        }
        // The book read pairs the scope with the groups read. Only the scope's date is replaced,
        // which stands for a count date changed before the save.
        stock::BookRead read{s, *groups};
        read.scope.date = c.savedDate;
        const quelt::Result checked = stock::recheckBooks(db(), {read});
        // The recheck reads again and compares. Red -1 and blue +1 leave A001 read whole at 10, so
        // the case passes. Read by colour, both groups differ, so the save is refused and the
        // message names the product.
        EXPECT_EQ(checked.ok(), !c.moved) << checked.message().toStdString();
        if (c.moved) {
            EXPECT_EQ(checked.message(), QStringLiteral("帳面數在載入後已有異動，請刪除這些產品後重新選擇產品再盤點: ")
                                             + QString::fromUtf8(c.item));
        }
    }
}

TEST_P(StockBookTest, ATransferTakesTheGroupsAboveZeroByBin)
{
    // Only groups above zero, split by bin, can move. A002 at -2 and A003 at 0 drop out, and
    // A001's colours merge within each bin: 6 without a bin, 4 in B1.
    const auto groups = stock::transferableStock(db(), scope());
    ASSERT_TRUE(groups);
    EXPECT_EQ(describe(*groups), (QStringList{"A001///=6", "A001///B1=4"}));
}

TEST(TerminalRecordTest, RecordsAreSplitAtCommasOutsideQuotes)
{
    struct Case {
        const char *record;
        QStringList fields;
        const char *error; // empty: a record
    } cases[] = {
        {"W1,0,A001,3", {"W1", "0", "A001", "3"}, ""},
        {"W1,,,B2,A001,2.5", {"W1", "B2", "A001", "2.5"}, ""},
        {"W1,'B,1',\"A,01\",4", {"W1", "'B,1'", "\"A,01\"", "4"}, ""},
        {"W1,0,A001,-12345678901.5", {"W1", "0", "A001", "-12345678901.5"}, ""},
        {"W1,0,A001", {}, "第 7 筆盤點機資料格式錯誤: W1,0,A001"},
        {"W1,0,A001,三", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,三"},
        // No finite number within the quantity pattern ("%.2f": below 10^13).
        {"W1,0,A001,nan", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,nan"},
        {"W1,0,A001,inf", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,inf"},
        {"W1,0,A001,-inf", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,-inf"},
        {"W1,0,A001,1e308", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,1e308"},
        {"W1,0,A001,1e400", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,1e400"},
        {"W1,0,A001,10000000000000", {}, "第 7 筆盤點機數量錯誤: W1,0,A001,10000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        // The 7 is the record's number, which appears in each message.
        const auto record = stock::parseTerminalRecord(QString::fromUtf8(c.record), 7, QStringLiteral("%.2f"));
        // A parsed record carries an empty message, so success compares equal to the empty
        // expected error.
        EXPECT_EQ(record.message(), QString::fromUtf8(c.error));
        if (record) {
            EXPECT_EQ(record->fields, c.fields);
        }
        EXPECT_EQ(record.ok(), QByteArray(c.error).isEmpty());
    }
}

TEST_P(StockBookTest, ATerminalFileAddsToCountedQuantitiesAndListsTheMissing)
{
    qdb::Dataset lines(&db());
    // The condition 1 = 0 opens stock_item's columns with no rows. Cached updates keep every edit
    // in memory, so nothing is written to the table.
    lines.setSql(QStringLiteral("select * from stock_item where 1 = 0"));
    lines.setCachedUpdates(true);
    ASSERT_TRUE(lines.open());
    auto add = [&lines](const char *item, const char *area, double book, std::optional<double> counted) {
        lines.append();
        lines.fieldByName(QStringLiteral("item_no")).setValue(QString::fromUtf8(item));
        lines.fieldByName(QStringLiteral("stock_area")).setValue(QString::fromUtf8(area));
        lines.fieldByName(QStringLiteral("item_q")).setValue(book);
        if (counted)
            lines.fieldByName(QStringLiteral("item_q2")).setValue(*counted);
        lines.post();
    };
    // The rows are 1 to 3 in this order. Row 1 is A001 with book 10 and count 0, row 2 is 螺絲 in B1
    // with book 2 and no count, and row 3 is a second A001 with book 1.
    add("A001", "", 10, 0.0);
    add("螺絲", "B1", 2, std::nullopt);
    add("A001", "", 1, 0.0); // a second line of A001 (another colour): records go to the first

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("count.txt"));
    const QString errorPath = dir.filePath(QStringLiteral("error.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written in Big5, the encoding the loader reads it in. Records with bin 0 land on
    // lines with an empty bin, as row 1 shows.
    file.write(qoffice::encodeText(QStringLiteral("W1,0,A001,3\r\nW1,0,A001,4\r\nW2,0,A001,100\r\n"
                                                  "W1,B9,螺絲,5\r\nW1,B1,螺絲,2\r\nW1,0,A009,1\r\n"),
                                   qoffice::Encoding::Big5));
    file.close();
    int told = 0;
    // Only W1's records count; W2's 100 is skipped. The callback runs once per record with no
    // matching line, here A009.
    stock::TerminalLoad load = stock::loadTerminalFile(lines, path, errorPath, QStringLiteral("W1"), kQuantityPattern,
                                                       [&told](const stock::TerminalRecord &) { ++told; });
    ASSERT_TRUE(load.completed) << load.error.toStdString();
    EXPECT_EQ(load.missing, QStringList{QStringLiteral("W1,0,A009,1")});
    EXPECT_EQ(told, 1);
    QFile errors(errorPath);
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    // Each unmatched record is written to the error file as it appeared, ending in CRLF.
    EXPECT_EQ(errors.readAll(), QByteArray("W1,0,A009,1\r\n"));
    errors.close();
    auto counted = [&lines](int row) {
        lines.setRecNo(row);
        return std::make_pair(lines.fieldByName(QStringLiteral("item_q2")).asDouble(),
                              lines.fieldByName(QStringLiteral("stock_num")).asDouble());
    };
    // Row 1 sums 3+4=7. stock_num is the counted quantity minus the book, 7-10=-3.
    EXPECT_EQ(counted(1), std::make_pair(7.0, -3.0));
    // 螺絲's B9 record matches no line of that bin and is not reported missing. Its B1 record gives
    // 2, and 2-2 leaves stock_num at 0.
    EXPECT_EQ(counted(2), std::make_pair(2.0, 0.0)); // the other bin's record ignored
    EXPECT_EQ(counted(3).first, 0.0);

    // A bad record stops the load naming it, and nothing of the file is
    // loaded: records before it included, the error file as it was.
    struct Refused {
        const char *name;
        QByteArray file;
        const char *error;
    } refusals[] = {
        {"three fields", "W1,0,A001,7\r\nW1,0,A009,1\r\nW1,0,A001\r\n", "第 3 筆盤點機資料格式錯誤: W1,0,A001"},
        {"nan", "W1,0,A001,7\r\n\r\nW1,0,A001,nan\r\n", "第 3 筆盤點機數量錯誤: W1,0,A001,nan"},
        {"inf", "W1,0,A001,inf\r\n", "第 1 筆盤點機數量錯誤: W1,0,A001,inf"},
        {"-inf", "W1,0,A001,7\nW1,0,A001,-inf\n", "第 2 筆盤點機數量錯誤: W1,0,A001,-inf"},
        {"1e308 twice", "W1,0,A001,1e308\r\nW1,0,A001,1e308\r\n", "第 1 筆盤點機數量錯誤: W1,0,A001,1e308"},
        {"a sum beyond the pattern", "W1,0,A001,6e12\r\nW1,0,A001,7\r\nW1,0,A001,4e12\r\n",
         "第 3 筆盤點機數量累計超出範圍: W1,0,A001,4e12"},
    };
    for (const Refused &r : refusals) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(r.file);
        file.close();
        told = 0;
        load = stock::loadTerminalFile(lines, path, errorPath, QStringLiteral("W1"), kQuantityPattern,
                                       [&told](const stock::TerminalRecord &) { ++told; });
        EXPECT_FALSE(load.completed);
        EXPECT_EQ(load.error, QString::fromUtf8(r.error));
        // A refused load changes nothing. Row 1 keeps 7 and -3, no record is reported missing, and
        // the error file keeps the 13 bytes of "W1,0,A009,1\r\n" from the first load.
        EXPECT_EQ(counted(1), std::make_pair(7.0, -3.0));
        EXPECT_EQ(told, 0);
        EXPECT_EQ(QFileInfo(errorPath).size(), 13); // the last load's "W1,0,A009,1"
        // After a refusal the dataset is still open and no row is left in edit mode.
        EXPECT_TRUE(lines.isActive() && !lines.isEditing());
    }
    // Loaded again the counts double.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("W1,0,A001,7\r\n");
    file.close();
    // A successful load adds to what is there: 7+7=14. It truncates the error file to 0 bytes
    // because no record is missing.
    load = stock::loadTerminalFile(lines, path, errorPath, QStringLiteral("W1"), kQuantityPattern);
    ASSERT_TRUE(load.completed) << load.error.toStdString();
    EXPECT_EQ(counted(1).first, 14.0);
    EXPECT_EQ(QFileInfo(errorPath).size(), 0);
    // The file can be removed because the load has closed it. Loading a file that is not there
    // then fails.
    EXPECT_TRUE(QFile::remove(path)); // closed
    load = stock::loadTerminalFile(lines, path, errorPath, QStringLiteral("W1"), kQuantityPattern);
    EXPECT_FALSE(load.completed);
}

QUELT_INSTANTIATE_ENGINES(StockBookTest);
