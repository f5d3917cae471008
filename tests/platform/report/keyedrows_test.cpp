// Rows read once and shown a key at a time: the rows of the key asked for in
// the order held (also when the key comes back after others), none for a
// key not held, a made row for a key another source holds, the rows of a
// detail following the row its master moves to, and a layout walking them.

#include "reporttest.h"

#include "platform/db/dataset.h"
#include "platform/report/keyedrows.h"
#include "support/testdb.h"

using qrep::KeyedRows;

namespace {

// Key fields for the first test are the first and third columns, so a row is found by account and
// counterpart. The lines use p01 while the key says P01, and keyBy still succeeds, so field names
// match regardless of case.
const QStringList kKeys = {QStringLiteral("P01"), QStringLiteral("P09")};

/// The shown rows' fields `fields`, each row joined by "|".
QString shown(const KeyedRows &rows, const QStringList &fields)
{
    QStringList texts;
    // rowCount and valueOf count only the rows now shown, so this text changes after each show or
    // moveTo. Rows are joined by '/', and an empty string means no row is shown.
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList values;
        for (const QString &field : fields)
            values << rows.valueOf(row, field).toString();
        texts << values.join(u'|');
    }
    return texts.join(u'/');
}

// The test fails with the set's own error if keyBy refuses a field. A shared pointer is returned
// because addDetail, rowForEachKeyOf and addSource each take one.
std::shared_ptr<KeyedRows> keyed(const QStringList &fields, std::vector<QVariantList> rows, const QStringList &keys)
{
    auto keyedRows = std::make_shared<KeyedRows>(fields, std::move(rows));
    EXPECT_TRUE(keyedRows->keyBy(keys)) << keyedRows->lastError().toStdString();
    return keyedRows;
}

} // namespace

TEST(KeyedRows, ShowsTheRowsOfTheKeyAndMakesARowForAKeyOfAnother)
{
    // Lines ordered by key (an account under two counterparts, one
    // counterpart twice); openings of one key only.
    auto lines = keyed({QStringLiteral("p01"), QStringLiteral("P03"), QStringLiteral("P09")},
                       {{"1142", "2024/01/02", "C1"},
                        {"1142", "2024/01/05", "C1"},
                        {"1142", "2024/01/03", "C2"},
                        {"2144", "2024/01/04", "C1"}},
                       kKeys);
    auto openings = keyed({QStringLiteral("P01"), QStringLiteral("P06"), QStringLiteral("P09")},
                          {{"1142", "700", "C2"}, {"9999", "5", "C9"}}, kKeys);
    // For each key the lines hold that the openings lack, the openings show a made row built from
    // the key fields with 0 in the remaining field. So 1142/C1 has no opening yet shows 1142|0|C1.
    // 9999/C9, held only by the openings, still shows its own row.
    openings->rowForEachKeyOf(lines, QStringLiteral("0"));
    const QStringList lineFields = {QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("P09")};
    const QStringList openingFields = {QStringLiteral("P01"), QStringLiteral("P06"), QStringLiteral("P09")};
    // Once keyed, a set shows no rows until show is called.
    EXPECT_EQ(lines->rowCount(), 0) << "keyed rows show nothing before a key is asked for";
    struct Case {
        QVariantList key;
        const char *lines, *opening;
    } cases[] = {
        {{"1142", "C1"}, "1142|2024/01/02|C1/1142|2024/01/05|C1", "1142|0|C1"},
        {{"1142", "C2"}, "1142|2024/01/03|C2", "1142|700|C2"},
        {{"2144", "C1"}, "2144|2024/01/04|C1", "2144|0|C1"},
        {{"9999", "C9"}, "", "9999|5|C9"}, // an opening without lines still shows when asked
        {{"3000", "C1"}, "", ""},
        {{"1142", ""}, "", ""},
    };
    // A key held by neither set shows nothing. So does a key with an empty counterpart, because no
    // line holds an empty counterpart and so no row is made for it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.value(0).toString().toStdString() + " " + c.key.value(1).toString().toStdString());
        lines->show(c.key);
        openings->show(c.key);
        EXPECT_EQ(shown(*lines, lineFields).toStdString(), c.lines);
        EXPECT_EQ(shown(*openings, openingFields).toStdString(), c.opening);
    }
}

TEST(KeyedRows, AKeyThatComesBackShowsAllItsRowsInTheOrderHeld)
{
    // A document's lines in line order, keyed by the product they were
    // assembled under: that product's components are not next to each other.
    auto components = keyed({QStringLiteral("stock_no"), QStringLiteral("indus_no"), QStringLiteral("item_no")},
                            {{"S1", "", "A"},
                             {"S1", "K1", "B"},
                             {"S1", "", "C"},
                             {"S1", "K1", "D"},
                             {"S2", "K1", "E"},
                             {"S1", "K2", "F"},
                             {"S1", "K1", "G"}},
                            {QStringLiteral("stock_no"), QStringLiteral("indus_no")});
    // Rows stay in their read order within a key even when other keys come between them. S1/K1
    // sits at the second, fourth and seventh rows and gives B/D/G. An empty indus_no is a key
    // value of its own and gives A/C. S2 with an empty indus_no matches nothing.
    const struct {
        QVariantList key;
        const char *items;
    } cases[] = {
        {{"S1", "K1"}, "B/D/G"}, {{"S1", ""}, "A/C"}, {{"S1", "K2"}, "F"}, {{"S2", "K1"}, "E"}, {{"S2", ""}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        components->show(c.key);
        EXPECT_EQ(shown(*components, {QStringLiteral("item_no")}), QString::fromUtf8(c.items));
    }
}

TEST(KeyedRows, AMasterWithoutKeysShowsAllItsRowsAndMovingShowsTheDetailsOfTheRow)
{
    // This set is never keyed, so it shows every row from the start.
    auto products =
        std::make_shared<KeyedRows>(QStringList{QStringLiteral("P01"), QStringLiteral("P04")},
                                    std::vector<QVariantList>{{"A001", "10"}, {"B001", "0"}, {"C001", "0"}});
    auto lines = keyed({QStringLiteral("p01"), QStringLiteral("P05")}, {{"A001", "S1"}, {"A001", "P2"}, {"B001", "S2"}},
                       {QStringLiteral("P01")});
    // Without a field list, the detail takes its key values from the master's fields of the same
    // names as its own key fields, here P01.
    products->addDetail(lines);
    EXPECT_EQ(shown(*products, {QStringLiteral("P01")}), QStringLiteral("A001/B001/C001"));
    // Showing an empty key on an unkeyed set keeps all of its rows.
    products->show({});
    EXPECT_EQ(shown(*products, {QStringLiteral("P01")}), QStringLiteral("A001/B001/C001"));
    const struct {
        int row;
        const char *lines;
    } cases[] = {{0, "S1/P2"}, {1, "S2"}, {2, ""}, {0, "S1/P2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        products->moveTo(c.row);
        EXPECT_EQ(products->currentRow(), c.row);
        EXPECT_EQ(shown(*lines, {QStringLiteral("P05")}), QString::fromUtf8(c.lines));
    }
}

TEST(KeyedRows, ADetailFollowsOtherFieldsAndShowsNothingUnderItUntilItsBandMoves)
{
    // Documents, their lines (keyed by number) and warehouse (their
    // stock_store is the store's store_no), each line's product.
    auto documents = std::make_shared<KeyedRows>(QStringList{QStringLiteral("stock_no"), QStringLiteral("stock_store")},
                                                 std::vector<QVariantList>{{"S1", "W1"}, {"S2", "W2"}});
    auto lines = keyed({QStringLiteral("stock_no"), QStringLiteral("item_no")}, {{"S1", "P1"}, {"S2", "P2"}},
                       {QStringLiteral("stock_no")});
    auto stores = keyed({QStringLiteral("store_no"), QStringLiteral("store_name")}, {{"W1", "北"}, {"W2", "南"}},
                        {QStringLiteral("store_no")});
    auto products = keyed({QStringLiteral("item_no"), QStringLiteral("item_name")}, {{"P1", "一"}, {"P2", "二"}},
                          {QStringLiteral("item_no")});
    // The listed master fields supply the detail key in order. A document's stock_store value is
    // therefore looked up as a store_no, though the names differ.
    documents->addDetail(lines, {QStringLiteral("stock_no")});
    documents->addDetail(stores, {QStringLiteral("stock_store")});
    // Products hang under lines, so they follow the line row, not the document row.
    lines->addDetail(products);

    documents->beginRun(); // a run starts at the first document
    // The first level of details follows document 0 at once; the second level stays empty until
    // lines moves.
    EXPECT_EQ(shown(*lines, {QStringLiteral("item_no")}), QStringLiteral("P1"));
    EXPECT_EQ(shown(*stores, {QStringLiteral("store_name")}), QStringLiteral("北"));
    EXPECT_EQ(products->rowCount(), 0);
    // Moving a line shows the product for that line's item_no.
    lines->moveTo(0);
    EXPECT_EQ(shown(*products, {QStringLiteral("item_name")}), QStringLiteral("一"));
    // Moving the document shows the new document's lines and store again, and empties products,
    // since no line has been moved to yet.
    documents->moveTo(1);
    EXPECT_EQ(shown(*lines, {QStringLiteral("item_no")}), QStringLiteral("P2"));
    EXPECT_EQ(shown(*stores, {QStringLiteral("store_name")}), QStringLiteral("南"));
    EXPECT_EQ(products->rowCount(), 0) << "the earlier document's product stays out";
    documents->moveTo(5); // no such row: the details stay
    EXPECT_EQ(shown(*lines, {QStringLiteral("item_no")}), QStringLiteral("P2"));
    // showNothing empties the master together with its details.
    documents->showNothing();
    EXPECT_EQ(documents->rowCount(), 0);
    EXPECT_EQ(lines->rowCount(), 0);
}

TEST(KeyedRows, ALayoutWalksAMasterAndItsDetailsTheSameInEveryRun)
{
    auto documents = std::make_shared<KeyedRows>(QStringList{QStringLiteral("stock_no")},
                                                 std::vector<QVariantList>{{"S1"}, {"S2"}, {"S3"}});
    auto lines = keyed({QStringLiteral("stock_no"), QStringLiteral("item_no")},
                       {{"S1", "P1"}, {"S1", "P2"}, {"S2", "P1"}}, {QStringLiteral("stock_no")});
    auto products = keyed({QStringLiteral("item_no"), QStringLiteral("item_name")}, {{"P1", "一"}, {"P2", "二"}},
                          {QStringLiteral("item_no")});
    documents->addDetail(lines);
    lines->addDetail(products);
    // The master band prints STOCK_NO, matched regardless of case. The detail band prints each
    // line and looks the product name up through frDBDataSet3, which the chain lines to products
    // moves to the matching product.
    const char *xml = R"(<report>
      <page width="210" height="297"/>
      <band type="masterData" name="M" height="6" dataset="frDBDataSet1">
        <text x="0" y="0" w="40" h="5">[STOCK_NO]</text>
      </band>
      <band type="detailData" name="L" height="6" dataset="frDBDataSet2">
        <text x="10" y="0" w="40" h="5">[item_no]</text>
        <text x="50" y="0" w="40" h="5">[frDBDataSet3."item_name"]</text>
      </band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("frDBDataSet1"), documents);
    rep.addSource(QStringLiteral("frDBDataSet2"), lines);
    rep.addSource(QStringLiteral("frDBDataSet3"), products);
    // S3 has no lines, so only its number prints.
    const QStringList printed{"S1", "P1", "一", "P2", "二", "S2", "P1", "一", "S3"};
    // Two prepare calls must print the same texts. Positions or shown keys left over from the
    // first walk must not change the second.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
        EXPECT_EQ(reptest::texts(rep.document().pages[0]), printed);
    }
}

namespace {

// Runs each read test once for each engine the macro instantiates.
class KeyedRowsRead : public ::testing::TestWithParam<qdb::Engine> {};
QUELT_INSTANTIATE_ENGINES(KeyedRowsRead);

} // namespace

TEST_P(KeyedRowsRead, HoldsTheRowsOfAStatementAsEachRowFinishesThemAndRefusesWhatFails)
{
    qtest::TestDatabase db(GetParam(), false);
    KeyedRows rows;
    // The one placeholder gets 3, so the row with n = 4 is left out. The callback rewrites each
    // row before it is held, so n is held as text such as #1.
    ASSERT_TRUE(rows.read(db.connection(),
                          QStringLiteral("select k, n from (select 'B' as k, 1 as n union all select 'A', 2 "
                                         "union all select 'B', 3 union all select 'C', 4) t where n <= ? order by n"),
                          {3}, [](QVariantList &row) { row[1] = QStringLiteral("#%1").arg(row[1].toInt()); }))
        << rows.lastError().toStdString();
    EXPECT_EQ(rows.fieldNames().join(u','), QStringLiteral("k,n"));
    // Rows are held in the statement's order, and K finds field k, so field names match regardless
    // of case.
    EXPECT_EQ(shown(rows, {QStringLiteral("K"), QStringLiteral("n")}), QStringLiteral("B|#1/A|#2/B|#3"));
    ASSERT_TRUE(rows.keyBy({QStringLiteral("k")}));
    rows.show({QStringLiteral("B")});
    EXPECT_EQ(shown(rows, {QStringLiteral("n")}), QStringLiteral("#1/#3"));

    // A key naming a missing field is refused with a message naming that field.
    EXPECT_FALSE(rows.keyBy({QStringLiteral("k"), QStringLiteral("nowhere")}));
    EXPECT_EQ(rows.lastError(), QStringLiteral("欄位 nowhere 不存在"));
    EXPECT_FALSE(rows.read(db.connection(), QStringLiteral("select k from nowhere_table"), {}));
    EXPECT_FALSE(rows.lastError().isEmpty());
    // A failed read drops the rows an earlier read held.
    EXPECT_EQ(rows.rowCount(), 0) << "a failed read holds nothing";
}

// A read cut off after rows of its own holds nothing and says why in the
// system's words (on the server: its session ended part way), and fails the
// transaction it runs in, so that what was written before is not stored.
TEST_P(KeyedRowsRead, AReadCutOffPartWayHoldsNothingAndFailsItsTransaction)
{
    qtest::TestDatabase db(GetParam(), false);
    qdb::Connection &c = db.connection();
    ASSERT_TRUE(c.exec(QStringLiteral("create table note (note_no varchar(10))"))) << c.lastError().toStdString();
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    // On PostgreSQL the statement ends its own session at row 30000 of 60000. On the other engine
    // abs overflows at row 5000 of 10000. Either way, rows have come back before the failure.
    const QString cutOff =
        server ? QStringLiteral("select x, case when x = 30000 then pg_terminate_backend(pg_backend_pid()) end "
                                "from generate_series(1, 60000) x")
               : QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 10000) "
                                "select abs(case when x = 5000 then -9223372036854775808 else x end) from n");
    // On the other engine the message ends with the system's own overflow text.
    const QString told = server ? QStringLiteral("與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次")
                                : QStringLiteral("資料沒有讀完: integer overflow");
    KeyedRows rows;
    EXPECT_FALSE(rows.read(c, cutOff, {}));
    EXPECT_EQ(rows.lastError(), told);
    EXPECT_EQ(rows.rowCount(), 0);

    // The same failure inside a transaction must cancel it: commit fails, and the note inserted
    // before the read does not survive.
    ASSERT_TRUE(c.begin()) << c.lastError().toStdString();
    ASSERT_TRUE(c.exec(QStringLiteral("insert into note (note_no) values ('A')"))) << c.lastError().toStdString();
    EXPECT_FALSE(rows.read(c, cutOff, {}));
    EXPECT_EQ(rows.lastError(), told);
    EXPECT_FALSE(c.commit());
    EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("交易已取消, 資料未寫入"))) << c.lastError().toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from note")).toInt(), 0);
}

TEST(KeyedRows, CopiesADatasetsRowsAsTheyStandAndLeavesItsPositionAlone)
{
    qdb::Dataset documents;
    documents.defineField(QStringLiteral("stock_no"), qdb::FieldType::String, 20);
    documents.defineField(QStringLiteral("stock_total"), qdb::FieldType::Float);
    documents.createDataset();
    for (const auto &[no, total] : {std::pair{"S1", 1.5}, {"S2", 20.0}, {"S3", 3.0}}) {
        ASSERT_TRUE(documents.append());
        documents.field(0).setValue(QString::fromLatin1(no));
        documents.field(1).setValue(total);
        ASSERT_TRUE(documents.post());
    }
    // The filter hides S2 and the record number is set to 2. copy must take only the rows the
    // filter lets through, keep stock_total as a float, and leave recNo where it was.
    documents.setFilterFunction(
        [](const qdb::Dataset &d) { return d.fieldByName(QStringLiteral("stock_no")).asString() != "S2"; });
    documents.setFiltered(true);
    documents.setRecNo(2);

    KeyedRows rows;
    rows.copy(documents);
    EXPECT_EQ(shown(rows, {QStringLiteral("stock_no"), QStringLiteral("stock_total")}), QStringLiteral("S1|1.5/S3|3"));
    // The second held row's total stays a double, which is why it prints as 3, not 3.0.
    EXPECT_EQ(rows.value(1, 1).typeId(), QMetaType::Double);
    EXPECT_EQ(documents.recNo(), 2);

    // The same rows under another key.
    KeyedRows again;
    // copyRows takes another set's held rows. Keying the copy leaves the source unkeyed and still
    // showing both rows.
    again.copyRows(rows);
    ASSERT_TRUE(again.keyBy({QStringLiteral("stock_no")}));
    again.show({QStringLiteral("S3")});
    EXPECT_EQ(shown(again, {QStringLiteral("stock_total")}), QStringLiteral("3"));
    EXPECT_EQ(rows.rowCount(), 2);
}
