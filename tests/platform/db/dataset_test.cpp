/*
 * Runs the dataset class against each database engine the fixture is instantiated for, and also as
 * an in-memory dataset built from defined fields. The fixture creates a four-row goods table and
 * opens a dataset on it ordered by item_no. Its column helper reads one field across the visible
 * rows and leaves the current row where it was. The engine tests cover navigation, filters, client
 * sorting, locate, bookmarks, edit events, listeners and subscriptions, paged reads, and read
 * errors inside transactions. They also cover the digest and row-version checks that tell whether
 * the rows a dataset holds are still those stored. The last two tests use a dataset with no
 * connection, whose rows exist only in memory.
 */
#include "platform/db/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <functional>
#include <limits>

#include "dbtest.h"
#include "platform/db/values.h"
#include "support/datalayercheck.h"
#include "support/testdb.h"

namespace {

using qdb::Dataset;
using qdb::FieldType;

// Parameterised by engine, so each TEST_P body runs once for every engine
// QUELT_INSTANTIATE_ENGINES lists. Both db and ds are built again in SetUp for each run, so no
// test sees another test's dataset object.
class DatasetTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    // A fatal assertion here stops the test before its body runs, so every body may assume the
    // table, its four rows and an open ds. The rows cover upper- and lower-case keys, a zero
    // amount, a negative amount, a CJK name, an empty name and a NULL count; the filter, sort and
    // locate cases below depend on those values.
    void SetUp() override
    {
        db = std::make_unique<qtest::TestDatabase>(GetParam(), false);
        auto &c = db->connection();
        ASSERT_TRUE(c.exec(QStringLiteral("create table goods (item_no varchar(20) primary key, "
                                          "item_name varchar(60), item_q numeric(18,4), cnt integer)")));
        // q and cnt are QVariant so that one row can carry a NULL count (b02) beside numbers of
        // different kinds (5.5, 0, -3, 12).
        struct R {
            const char *no;
            const char *name;
            QVariant q;
            QVariant cnt;
        };
        const R rows[] = {
            {"A01", "Apple", 5.5, 1},
            {"a02", "apple pie", 0, 2},
            {"B01", "中文品名", -3, 10},
            {"b02", "", 12, QVariant()},
        };
        // Each row is bound through placeholders, so the empty name and the CJK text need no
        // quoting in SQL; on failure the connection's last error is added to the assertion
        // message.
        for (const auto &r : rows)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into goods values (?, ?, ?, ?)"),
                               {QString::fromUtf8(r.no), QString::fromUtf8(r.name), r.q, r.cnt}))
                << c.lastError().toStdString();
        // ds borrows the connection through a raw pointer, while db owns it, so db must outlive
        // ds.
        ds = std::make_unique<Dataset>(&c);
        // With this order by, the tests expect the rows as read to be A01, B01, a02, b02:
        // upper-case keys before lower-case ones. The empty-sort case and the record numbers used
        // below rely on that order.
        ds->setSql(QStringLiteral("select * from goods order by item_no"));
        ASSERT_TRUE(ds->open()) << ds->lastError().toStdString();
    }

    // Walks the rows in the dataset's current order, with any sort and filter applied, and
    // collects one field's text per row. It then returns to the row it started on, so a caller can
    // compare key orders without losing its position.
    QStringList column(const char *name)
    {
        QStringList out;
        // Taken before the walk, because first/next move the current row and the loop ends at eof;
        // without it the caller would be left past the last row.
        const auto b = ds->bookmark();
        // Controls are disabled for the walk so listeners do not hear one scroll per row. The row
        // is restored while they are still off.
        ds->disableControls();
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(QString::fromUtf8(name)).asString();
        ds->gotoBookmark(b);
        ds->enableControls();
        return out;
    }

    std::unique_ptr<qtest::TestDatabase> db;
    std::unique_ptr<Dataset> ds;
};

// Field lookup ignores case (ITEM_NO, Cnt). numeric(18,4) maps to Float and integer maps to
// Integer. findField returns null for an unknown name, while fieldByName on an unknown name fails
// the test.
TEST_P(DatasetTest, FieldsByNameWithTheirTypes)
{
    EXPECT_EQ(ds->fieldCount(), 4);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ITEM_NO")).type(), FieldType::String);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_q")).type(), FieldType::Float);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("Cnt")).type(), FieldType::Integer);
    EXPECT_EQ(ds->findField(QStringLiteral("nothing")), nullptr);
    ds->first();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_q")).asDouble(), 5.5);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cnt")).asInteger(), 1);

    // computed columns, also when their first value is NULL
    Dataset sums(&db->connection());
    // The where clause matches no row, yet the aggregates still yield exactly one row. sum and max
    // are NULL there, and the test expects them to read as 0.0 and an empty QString; count reads
    // 0. The fields must be found even though their first value is NULL.
    sums.setSql(QStringLiteral("select sum(item_q) as total, count(*) as n, max(item_name) as top_name "
                               "from goods where item_no = 'none'"));
    ASSERT_TRUE(sums.open()) << sums.lastError().toStdString();
    EXPECT_EQ(sums.recordCount(), 1);
    EXPECT_TRUE(sums.fieldByName(QStringLiteral("total")).isNull());
    EXPECT_EQ(sums.fieldByName(QStringLiteral("total")).asDouble(), 0.0);
    EXPECT_EQ(sums.fieldByName(QStringLiteral("N")).asInteger(), 0);
    EXPECT_EQ(sums.fieldByName(QStringLiteral("top_name")).asString(), QString());

    // Setting new SQL and opening again reuses the same dataset. Over all four rows the sum is 5.5
    // + 0 + (-3) + 12 = 14.5; EXPECT_DOUBLE_EQ allows for the numeric column arriving as a double.
    sums.setSql(QStringLiteral("select sum(item_q) as total from goods"));
    ASSERT_TRUE(sums.open());
    EXPECT_DOUBLE_EQ(sums.fieldByName(QStringLiteral("total")).asDouble(), 14.5);
}

// For both the Float column item_q and the Integer column cnt, every value in the list must be
// refused by setValue and by setText. After each refusal the field keeps the value it had before.
// The list mixes NaN and infinity as text and as doubles, the out-of-range text 1e400 and
// non-numeric text.
TEST_P(DatasetTest, ANumberFieldRefusesWhatIsNoFiniteNumberAndKeepsItsValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    const QVariant refused[] = {QStringLiteral("NaN"),
                                QStringLiteral("nan"),
                                QStringLiteral("inf"),
                                QStringLiteral("-inf"),
                                QStringLiteral("1e400"),
                                QStringLiteral("abc"),
                                QStringLiteral("\uFF11\uFF12"),
                                std::nan(""),
                                inf,
                                -inf};
    ds->first();
    // The field setters work only in Edit or Insert state; a later test shows setValue returning
    // false in Browse state.
    ASSERT_TRUE(ds->edit());
    for (const char *name : {"item_q", "cnt"}) {
        qdb::Field &field = ds->fieldByName(QLatin1String(name));
        const QVariant before = field.value();
        for (const QVariant &value : refused) {
            // Two fields times ten values give twenty pairs, and the trace names the pair behind
            // any failing expectation.
            SCOPED_TRACE(std::string(name) + " <- " + value.toString().toStdString());
            EXPECT_FALSE(field.setValue(value));
            EXPECT_FALSE(field.setText(value.toString()));
            EXPECT_EQ(field.value(), before);
        }
    }
    // Text with a group separator is accepted: 1,234.5 reads as 1234.5. The refusals above are
    // therefore about values that are not finite numbers, not about the number's format.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("item_q")).setText(QStringLiteral("1,234.5")));
    ASSERT_TRUE(ds->post()) << ds->lastError().toStdString();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_q")).asDouble(), 1234.5);
    // cnt still reads 1 after the post because every attempt to change it was refused.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cnt")).asInteger(), 1);
    // A non-finite value read from elsewhere reads as no number.
    EXPECT_EQ(qdb::toNumber(QVariant(inf)), 0);
    // qdb::toNumber gives 0 for infinity, and for NaN it reports failure through ok, in line with
    // the refusals a field makes.
    bool ok = true;
    qdb::toNumber(QVariant(std::nan("")), &ok);
    EXPECT_FALSE(ok);
}

// Navigates the four fixture rows in item_no order and checks bof, eof and recNo at each step,
// then does the same on an empty result.
TEST_P(DatasetTest, Navigation)
{
    EXPECT_EQ(ds->recordCount(), 4);
    ds->first();
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->recNo(), 1);
    int seen = 0;
    for (ds->first(); !ds->eof(); ds->next())
        ++seen;
    EXPECT_EQ(seen, 4);
    // After a first/next walk ends at eof, recNo still reads 4: eof does not push the record
    // number past the last row.
    EXPECT_EQ(ds->recNo(), 4);
    // last() on this dataset also sets eof, and prior() from there clears it at record 3.
    ds->last();
    EXPECT_TRUE(ds->eof());
    ds->prior();
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_FALSE(ds->eof());
    // From record 3 a move of -10 can go back only two rows, to record 1. moveBy returns the
    // distance actually moved, -2, and bof is then set.
    EXPECT_EQ(ds->moveBy(-10), -2);
    EXPECT_TRUE(ds->bof());
    // Record 3 in item_no order is a02. setRecNo(9) is beyond the four rows and returns false.
    EXPECT_TRUE(ds->setRecNo(3));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("a02"));
    EXPECT_FALSE(ds->setRecNo(9));
    // valueAt reads record 4 (b02) by number without a move.
    EXPECT_EQ(ds->valueAt(4, QStringLiteral("item_no")).toString(), QStringLiteral("b02"));

    // A result with no rows still opens. It is empty, with bof and eof both set and recNo 0 rather
    // than 1.
    Dataset empty(&db->connection());
    empty.setSql(QStringLiteral("select * from goods where 1 = 0"));
    ASSERT_TRUE(empty.open());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
}

// Each filter is parsed by setFilter, takes effect only while filtering is on, and turning it off
// brings back all four rows. The expected lists follow the item_no sort, where upper-case keys
// come first. For example, not (item_q > 0) and cnt >= 2 keeps a02 (0, 2) and B01 (-3, 10), listed
// as B01 then a02.
TEST_P(DatasetTest, FilterSwitchesOnAndOff)
{
    struct Case {
        const char *filter;
        QStringList items;
    };
    // like 'APP%' matches both Apple and apple pie, so like ignores case here. cnt is null matches
    // only b02. The range >= -3.0 and < 1 keeps B01 (-3) and a02 (0).
    const Case cases[] = {
        {"item_q > 0", {"A01", "b02"}},
        {"item_name like 'APP%'", {"A01", "a02"}},
        {"item_name like '%中文%'", {"B01"}},
        {"not (item_q > 0) and cnt >= 2", {"B01", "a02"}},
        {"item_no = 'A01' or item_no = 'B01'", {"A01", "B01"}},
        {"item_name = ''", {"b02"}},
        {"cnt is null", {"b02"}},
        {"item_q <> 0 and item_no in ('A01', 'b02')", {"A01", "b02"}},
        {"item_q >= -3.0 and item_q < 1", {"B01", "a02"}},
    };
    // Sorting by item_no fixes the order in which the column helper reports the rows that pass,
    // whatever the order the filter sees them in.
    ds->setSort(QStringLiteral("item_no"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_TRUE(ds->setFilter(QString::fromUtf8(c.filter))) << ds->lastError().toStdString();
        ds->setFiltered(true);
        EXPECT_EQ(column("item_no"), c.items);
        ds->setFiltered(false);
        EXPECT_EQ(ds->recordCount(), 4);
    }
    // A filter that ends after an operator, and one naming an unknown field, both make setFilter
    // return false.
    EXPECT_FALSE(ds->setFilter(QStringLiteral("item_q > ")));
    EXPECT_FALSE(ds->setFilter(QStringLiteral("nothing = 1")));

    // Clearing the filter text leaves the filter function as the only criterion. It keeps rows
    // whose cnt is 10; b02's NULL count reads as 0 through asInteger, so only B01 passes.
    ds->setFilter(QString());
    ds->setFilterFunction([](const Dataset &d) { return d.fieldByName(QStringLiteral("cnt")).asInteger() == 10; });
    ds->setFiltered(true);
    EXPECT_EQ(column("item_no"), QStringList{QStringLiteral("B01")});
}

// Every case starts on record 4 (b02). A miss must leave the cursor there, which is why not-found
// cases expect b02. Options are written {ignore case, partial}, as the case names show.
TEST_P(DatasetTest, LocateWithAndWithoutCase)
{
    struct Case {
        const char *name;
        const char *fields;
        QVariantList values;
        qdb::LocateOptions options;
        const char *found; // nullptr: not found
    };
    // Several fields are separated by ';' with one value each. The number case finds item_q -3
    // from an int value. Partial matching compares a prefix: apple p finds apple pie but not
    // Apple.
    const Case cases[] = {
        {"exact", "item_no", {QStringLiteral("B01")}, {}, "B01"},
        {"exact misses case", "item_name", {QStringLiteral("APPLE")}, {}, nullptr},
        {"case-insensitive", "item_name", {QStringLiteral("APPLE")}, {true, false}, "A01"},
        {"partial", "item_name", {QStringLiteral("apple p")}, {false, true}, "a02"},
        {"partial without case", "item_name", {QStringLiteral("APPLE P")}, {true, true}, "a02"},
        {"two fields", "item_no;cnt", {QStringLiteral("a02"), 2}, {}, "a02"},
        {"number", "item_q", {-3}, {}, "B01"},
        {"Chinese", "item_name", {QStringLiteral("中文")}, {true, true}, "B01"},
        {"not there", "item_no", {QStringLiteral("ZZZ")}, {true, true}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ds->setRecNo(4);
        const bool found = ds->locate(QString::fromUtf8(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("item_no")).asString().toStdString(), c.found ? c.found : "b02");
    }
}

// The bookmark is taken on B01 and then tested across a sort, a filter and a delete.
TEST_P(DatasetTest, BookmarksSurviveSortAndFilter)
{
    ASSERT_TRUE(ds->locate(QStringLiteral("item_no"), {QStringLiteral("B01")}));
    const auto mark = ds->bookmark();
    // Sorted by item_q descending, the order is b02 12, A01 5.5, a02 0, B01 -3, so the bookmarked
    // B01 becomes record 4. The bookmark follows the row, not its position.
    ds->setSort(QStringLiteral("item_q desc"));
    ds->first();
    EXPECT_TRUE(ds->gotoBookmark(mark));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("B01"));
    EXPECT_EQ(ds->recNo(), 4);

    ds->setFilter(QStringLiteral("item_q > 0"));
    // The filter item_q > 0 hides B01, so the bookmark is invalid only while filtering is on;
    // turning the filter off makes it valid again.
    ds->setFiltered(true);
    EXPECT_FALSE(ds->bookmarkValid(mark));
    EXPECT_FALSE(ds->gotoBookmark(mark));
    ds->setFiltered(false);
    EXPECT_TRUE(ds->bookmarkValid(mark));
    ASSERT_TRUE(ds->gotoBookmark(mark));
    // Deleting the bookmarked row invalidates the bookmark for good, and InvalidBookmark is never
    // valid.
    ASSERT_TRUE(ds->remove());
    EXPECT_FALSE(ds->bookmarkValid(mark));
    EXPECT_FALSE(ds->bookmarkValid(qdb::InvalidBookmark));
}

// Sorting is done by the dataset on the rows it holds. Each case sorts the same open dataset
// again, so no case depends on the one before it. Field names and DESC match without regard to
// case.
TEST_P(DatasetTest, ClientSortOrdersNumbersTextsAndNulls)
{
    struct Case {
        const char *sort;
        QStringList items;
    };
    const Case cases[] = {
        {"cnt", {"b02", "A01", "a02", "B01"}}, // null first, 1 < 2 < 10
        {"cnt desc", {"B01", "a02", "A01", "b02"}},     {"item_q", {"B01", "a02", "A01", "b02"}},
        {"item_name", {"b02", "A01", "a02", "B01"}}, // '' first, 'A' < 'a' < '中'
        {"ITEM_NO DESC", {"b02", "a02", "B01", "A01"}}, {"", {"A01", "B01", "a02", "b02"}}, // the order as read
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sort);
        ds->setSort(QString::fromUtf8(c.sort));
        EXPECT_EQ(column("item_no"), c.items);
    }
}

// onSetText takes over text input and can veto it. onValidate checks a value however it arrives,
// from setText or from setValue. name has no onValidate, and q has no onSetText, so q's text goes
// through the default conversion before onValidate sees it.
TEST_P(DatasetTest, SetTextRefusalKeepsTheOldValue)
{
    auto &name = ds->fieldByName(QStringLiteral("item_name"));
    name.onSetText = [](qdb::Field &f, const QString &text) {
        if (text == QLatin1String("bad"))
            return false;
        return f.setValue(text.toUpper());
    };
    auto &q = ds->fieldByName(QStringLiteral("item_q"));
    q.onValidate = [](qdb::Field &, const QVariant &v) { return v.isNull() || v.toDouble() >= 0; };

    ds->first();
    EXPECT_FALSE(name.setText(QStringLiteral("x"))); // not editing
    ASSERT_TRUE(ds->edit());
    // The veto returns false before setValue is reached, so the value stays Apple and the record
    // is not marked modified.
    EXPECT_FALSE(name.setText(QStringLiteral("bad")));
    EXPECT_EQ(name.asString(), QStringLiteral("Apple"));
    EXPECT_FALSE(ds->modified());
    // An accepted text passes through the hook's toUpper before it is stored.
    EXPECT_TRUE(name.setText(QStringLiteral("pear")));
    EXPECT_EQ(name.asString(), QStringLiteral("PEAR"));

    // -1 parses but fails onValidate; abc does not parse at all. Either way q keeps 5.5, and only
    // the grouped text 1,234.5 gets through.
    EXPECT_FALSE(q.setText(QStringLiteral("-1")));
    EXPECT_FALSE(q.setText(QStringLiteral("abc")));
    EXPECT_EQ(q.asDouble(), 5.5);
    EXPECT_TRUE(q.setText(QStringLiteral("1,234.5")));
    EXPECT_EQ(q.asDouble(), 1234.5);
    EXPECT_TRUE(ds->post());
    EXPECT_EQ(name.asString(), QStringLiteral("PEAR"));
}

// The before* hooks return bool and can veto an action. The log records every hook in order:
// insert runs beforeInsert, onNewRecord and afterInsert. The first post is vetoed while allowPost
// is false, so beforePost appears twice. Cancelling an append gives only afterCancel, and remove
// gives beforeDelete and then afterDelete.
TEST_P(DatasetTest, EventsRunInOrderAndCanAbort)
{
    std::vector<std::string> log;
    bool allowPost = false;
    ds->beforeInsert = [&](Dataset &) {
        log.push_back("beforeInsert");
        return true;
    };
    ds->onNewRecord = [&](Dataset &d) {
        log.push_back("onNewRecord");
        // Values set in onNewRecord act as defaults: they fill the row but leave it unmodified, as
        // the check after append shows.
        d.fieldByName(QStringLiteral("cnt")).setValue(7);
        d.fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("new"));
    };
    ds->afterInsert = [&](Dataset &) { log.push_back("afterInsert"); };
    ds->beforePost = [&](Dataset &) {
        log.push_back("beforePost");
        return allowPost;
    };
    ds->afterPost = [&](Dataset &) { log.push_back("afterPost"); };
    ds->afterCancel = [&](Dataset &) { log.push_back("afterCancel"); };
    ds->beforeDelete = [&](Dataset &) {
        log.push_back("beforeDelete");
        return true;
    };
    ds->afterDelete = [&](Dataset &) { log.push_back("afterDelete"); };

    ASSERT_TRUE(ds->append());
    EXPECT_EQ(ds->state(), qdb::DatasetState::Insert);
    EXPECT_FALSE(ds->modified()); // defaults are not an edit
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cnt")).asInteger(), 7);
    // The appended row counts at once, giving five rows while the state is still Insert.
    EXPECT_EQ(ds->recordCount(), 5);
    ds->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("N01"));
    // A vetoed post keeps the Insert state and the typed values, so the retry posts the same row
    // with N01 and the default name.
    EXPECT_FALSE(ds->post());
    EXPECT_EQ(ds->state(), qdb::DatasetState::Insert);
    allowPost = true;
    EXPECT_TRUE(ds->post());
    EXPECT_EQ(ds->state(), qdb::DatasetState::Browse);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_name")).asString(), QStringLiteral("new"));

    ASSERT_TRUE(ds->append());
    // Cancelling the second append drops its row, so the count stays 5. remove then deletes the
    // current row, bringing the count back to 4.
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 5);
    ASSERT_TRUE(ds->remove());
    EXPECT_EQ(ds->recordCount(), 4);

    const std::vector<std::string> expected = {"beforeInsert", "onNewRecord", "afterInsert",  "beforePost",
                                               "beforePost",   "afterPost",   "beforeInsert", "onNewRecord",
                                               "afterInsert",  "afterCancel", "beforeDelete", "afterDelete"};
    EXPECT_EQ(log, expected);

    // moving away posts a changed record
    ds->first();
    // A change typed into the first row is left unposted before the cursor moves.
    ds->edit();
    ds->fieldByName(QStringLiteral("cnt")).setValue(99);
    ds->next();
    EXPECT_EQ(ds->state(), qdb::DatasetState::Browse);
    // The 99 read back after returning to the first row shows that the change made by next() was
    // posted and not thrown away.
    ds->first();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cnt")).asInteger(), 99);
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("cnt")).setValue(1)); // browse state
}

// Record 2 in item_no order is B01. insert puts the new row before it rather than at the end, and
// after the post it keeps record number 2: A01, X, B01, a02, b02.
TEST_P(DatasetTest, InsertGoesBeforeTheCurrentRow)
{
    ds->setRecNo(2);
    ASSERT_TRUE(ds->insert());
    ds->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("X"));
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(column("item_no"), (QStringList{"A01", "X", "B01", "a02", "b02"}));
}

// A display format applies a number pattern, so 5.5 with #,##0.00 shows as 5.50. Once onGetText is
// set it takes precedence and builds the text from asString, giving <5.5>.
TEST_P(DatasetTest, DisplayFormatsCalculatedAndLookupFields)
{
    auto &q = ds->fieldByName(QStringLiteral("item_q"));
    q.setDisplayFormat(QStringLiteral("#,##0.00"));
    ds->first();
    EXPECT_EQ(q.displayText(), QStringLiteral("5.50"));
    q.onGetText = [](const qdb::Field &f) { return QStringLiteral("<%1>").arg(f.asString()); };
    EXPECT_EQ(q.displayText(), QStringLiteral("<5.5>"));

    // names is the lookup source; it must be open before lines reads its lookup values.
    Dataset names(&db->connection());
    names.setSql(QStringLiteral("select item_no, item_name from goods"));
    ASSERT_TRUE(names.open());

    Dataset lines(&db->connection());
    lines.setSql(QStringLiteral("select item_no, item_q, cnt from goods order by item_no"));
    // Calculated and lookup fields are added before open and follow the three selected columns,
    // making five fields. The lookup matches lines.item_no against names.ITEM_NO, whose case
    // differs, and shows names.item_name.
    auto &total = lines.addCalculatedField(QStringLiteral("total"), FieldType::Float);
    lines.addLookupField(QStringLiteral("name"), FieldType::String, QStringLiteral("item_no"), &names,
                         QStringLiteral("ITEM_NO"), QStringLiteral("item_name"));
    // onCalcFields sets total = item_q * cnt. On the first row that is 5.5 * 1 = 5.5. After cnt is
    // set to 4 during the edit it is worked out again at once: 5.5 * 4 = 22.
    lines.onCalcFields = [](Dataset &d) {
        d.fieldByName(QStringLiteral("total"))
            .setValue(d.fieldByName(QStringLiteral("item_q")).asDouble()
                      * d.fieldByName(QStringLiteral("cnt")).asDouble());
    };
    ASSERT_TRUE(lines.open());
    EXPECT_EQ(lines.fieldCount(), 5);
    lines.first();
    EXPECT_EQ(total.asDouble(), 5.5);
    EXPECT_EQ(lines.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Apple"));
    // valueAt also reads lookup values of other rows. Record 2 in item_no order is B01, whose name
    // is the CJK text.
    EXPECT_EQ(lines.valueAt(2, QStringLiteral("name")).toString(), QStringLiteral("中文品名"));
    lines.edit();
    lines.fieldByName(QStringLiteral("cnt")).setValue(4);
    EXPECT_EQ(total.asDouble(), 22.0);
    // Changing the key field while editing refreshes the lookup at once, to a02's name.
    lines.fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("a02"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("apple pie"));
    EXPECT_FALSE(total.setValue(1)); // only onCalcFields writes it

    // a click on a lookup column's title sorts by what it shows
    lines.cancel();
    // The cancel restores A01's values. Sorting by the lookup field then orders by the shown names
    // descending: the CJK name, apple pie, Apple, and b02's empty name last.
    lines.setSort(QStringLiteral("name desc"));
    QStringList shown;
    for (lines.first(); !lines.eof(); lines.next())
        shown << lines.fieldByName(QStringLiteral("name")).asString();
    EXPECT_EQ(shown, QStringList({"中文品名", "apple pie", "Apple", ""}));
}

// addListener returns an id for removeListener. While controls are disabled nothing is heard.
// enableControls then reports a single Opened, not the scroll, edit and cancel made meanwhile.
// After the listener is removed, navigation is no longer heard.
TEST_P(DatasetTest, ListenersHearChangesUnlessDisabled)
{
    std::vector<qdb::DatasetChange> heard;
    const int id = ds->addListener([&](Dataset &, qdb::DatasetChange c, qdb::Field *) { heard.push_back(c); });
    ds->next();
    EXPECT_EQ(heard.back(), qdb::DatasetChange::Scrolled);
    heard.clear();
    ds->disableControls();
    ds->next();
    ds->edit();
    EXPECT_TRUE(heard.empty());
    ds->cancel();
    ds->enableControls();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], qdb::DatasetChange::Opened);
    ds->removeListener(id);
    ds->next();
    EXPECT_EQ(heard.size(), 1u);
}

// After changes to the rows alone the controls hear that and the current
// record (afterScroll too), not a fresh opening; a dataset opened again
// meanwhile is told it was opened.
TEST_P(DatasetTest, ControlsTurnedOnAfterRowChangesHearRowsAndTheCurrentRecord)
{
    // afterScroll is counted apart from the listener to show that the catch-up after enabling runs
    // the hook once.
    std::vector<qdb::DatasetChange> heard;
    int scrolled = 0;
    ds->afterScroll = [&](Dataset &) { ++scrolled; };
    const qdb::Subscription listening =
        ds->subscribe([&](Dataset &, qdb::DatasetChange c, qdb::Field *) { heard.push_back(c); });
    struct Case {
        const char *name;
        bool reopen;
        qdb::DatasetChange told;
    } cases[] = {{"rows changed", false, qdb::DatasetChange::RowsChanged},
                 {"opened again", true, qdb::DatasetChange::Opened}};
    // In both cases the last row is edited and posted and the cursor goes back to record 1 while
    // controls are off. enableControlsAfterRowChanges then reports the case's change followed by
    // Scrolled, runs afterScroll once and leaves record 1 current.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        scrolled = 0;
        ds->disableControls();
        if (c.reopen) {
            ds->close();
            ASSERT_TRUE(ds->open());
        }
        ds->last();
        ds->edit();
        ds->fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("changed"));
        ds->post();
        ds->first();
        EXPECT_TRUE(heard.empty());
        ds->enableControlsAfterRowChanges();
        EXPECT_EQ(heard, (std::vector<qdb::DatasetChange>{c.told, qdb::DatasetChange::Scrolled}));
        EXPECT_EQ(scrolled, 1);
        EXPECT_EQ(ds->recNo(), 1);
        EXPECT_FALSE(ds->controlsDisabled());
    }
    // Turned off twice, told once the last turns them on.
    heard.clear();
    // Disabling nests: after two disables the first enable leaves controls disabled and silent,
    // and only the second reports RowsChanged and Scrolled.
    ds->disableControls();
    ds->disableControls();
    ds->enableControlsAfterRowChanges();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(ds->controlsDisabled());
    ds->enableControlsAfterRowChanges();
    EXPECT_EQ(heard, (std::vector<qdb::DatasetChange>{qdb::DatasetChange::RowsChanged, qdb::DatasetChange::Scrolled}));
    // Cleared because the hook captures this test's locals by reference and would otherwise stay
    // on ds after the body returns.
    ds->afterScroll = nullptr;
}

// A Subscription holds its listener for as long as it is active. Each step below is one
// navigation, so the count grows by one for each live listener; when the scope ends every holder
// is gone, and prior() goes unheard.
TEST_P(DatasetTest, SubscriptionEndsWithItsHolder)
{
    int heard = 0;
    const auto count = [&](Dataset &, qdb::DatasetChange, qdb::Field *) { ++heard; };
    {
        qdb::Subscription first = ds->subscribe(count);
        EXPECT_TRUE(first.isActive());
        ds->next();
        EXPECT_EQ(heard, 1);
        // moved: the listener stays registered once, with the new holder
        qdb::Subscription moved = std::move(first);
        // The moved-from holder turns inactive, and the listener is still registered once, now
        // under the new holder.
        EXPECT_FALSE(first.isActive());
        EXPECT_TRUE(moved.isActive());
        ds->next();
        EXPECT_EQ(heard, 2);
        // other briefly holds a second listener. The move assignment drops it, so the next move is
        // heard once, not twice.
        qdb::Subscription other = ds->subscribe(count);
        other = std::move(moved); // drops the listener `other` held
        ds->next();
        EXPECT_EQ(heard, 3);
    }
    ds->prior();
    EXPECT_EQ(heard, 3);

    qdb::Subscription held = ds->subscribe(count);
    // reset ends the subscription early, just as destroying its holder would.
    held.reset();
    EXPECT_FALSE(held.isActive());
    ds->next();
    EXPECT_EQ(heard, 3);
}

// The dataset is destroyed while a subscription to it is still held. The subscription must notice
// that, turn inactive, and then ignore reset and its own destructor.
TEST_P(DatasetTest, SubscriptionOutlivingItsDatasetIsInert)
{
    int heard = 0;
    auto other = std::make_unique<Dataset>(&db->connection());
    other->setSql(QStringLiteral("select * from goods"));
    ASSERT_TRUE(other->open());
    qdb::Subscription sub = other->subscribe([&](Dataset &, qdb::DatasetChange, qdb::Field *) { ++heard; });
    other.reset();
    EXPECT_FALSE(sub.isActive());
    sub.reset(); // and its destructor: nothing to remove, no crash
}

// A listener bound to a QObject context is removed when that object is destroyed. addListener
// returns a positive id for it, and after the context is gone navigation is no longer counted.
TEST_P(DatasetTest, ContextBoundListenerEndsWithItsContext)
{
    int heard = 0;
    auto context = std::make_unique<QObject>();
    const int id = ds->addListener(context.get(), [&](Dataset &, qdb::DatasetChange, qdb::Field *) { ++heard; });
    EXPECT_GT(id, 0);
    ds->next();
    EXPECT_EQ(heard, 1);
    context.reset();
    ds->next();
    EXPECT_EQ(heard, 1);

    // removed by id before the context goes, and a context outliving its dataset
    auto later = std::make_unique<QObject>();
    const int again = ds->addListener(later.get(), [&](Dataset &, qdb::DatasetChange, qdb::Field *) { ++heard; });
    // Removing by id first means the context's later destruction has nothing left to remove.
    ds->removeListener(again);
    ds->next();
    EXPECT_EQ(heard, 1);
    ds->addListener(later.get(), [&](Dataset &, qdb::DatasetChange, qdb::Field *) { ++heard; });
    // The dataset goes before the context here, so destroying the context afterwards must not
    // reach the dataset or call the listener.
    ds.reset();
    later.reset();
    EXPECT_EQ(heard, 1);
}

// The first listener resets second from inside its callback before second's turn comes, so the
// notification skips it and only 1 is recorded.
TEST_P(DatasetTest, ListenerRemovedDuringANotificationIsNotCalled)
{
    std::vector<int> calls;
    qdb::Subscription second;
    qdb::Subscription first = ds->subscribe([&](Dataset &, qdb::DatasetChange, qdb::Field *) {
        calls.push_back(1);
        second.reset(); // e.g. a control that closes another
    });
    second = ds->subscribe([&](Dataset &, qdb::DatasetChange, qdb::Field *) { calls.push_back(2); });
    ds->next();
    EXPECT_EQ(calls, std::vector<int>({1}));

    // a listener that removes itself
    calls.clear();
    // The self-removing listener runs on the first next() after the first listener, giving 1 and
    // 3, then resets its own subscription. On the second next() only the first listener runs,
    // giving {1, 3, 1}.
    qdb::Subscription self;
    self = ds->subscribe([&](Dataset &, qdb::DatasetChange, qdb::Field *) {
        calls.push_back(3);
        self.reset();
    });
    ds->next();
    ds->next();
    EXPECT_EQ(calls, std::vector<int>({1, 3, 1}));
}

// EXPECT_NONFATAL_FAILURE takes no local variables: the case runs through these.
Dataset *g_checked = nullptr;
// Each case's lambda is copied here so that the macro's statement can call it without naming a
// local.
std::function<void()> g_misuse;

// Each misuse must report exactly one non-fatal test failure whose message contains the given
// text. The misuses are an unknown name read or written, a field number out of range, and an
// unknown field given to sort, locate or valueAt.
TEST_P(DatasetTest, MisspeltFieldNameFailsTheTest)
{
    g_checked = ds.get();
    ds->first();
    ASSERT_TRUE(ds->edit());
    const struct {
        const char *what;
        std::function<void()> misuse;
        const char *message;
    } cases[] = {
        {"text set by a misspelt name",
         [] { g_checked->fieldByName(QStringLiteral("item_nme")).setText(QStringLiteral("x")); },
         "has no field item_nme"},
        {"value read by a misspelt name", [] { (void)g_checked->fieldByName(QStringLiteral("cnt_")).asInteger(); },
         "has no field cnt_"},
        {"field number out of range", [] { (void)g_checked->field(99).asString(); }, "has no field number 99"},
        {"sort by an unknown field", [] { g_checked->setSort(QStringLiteral("item_nme desc")); },
         "cannot sort by unknown field item_nme"},
        {"locate by an unknown field",
         [] { (void)g_checked->locate(QStringLiteral("item_nme"), {QStringLiteral("Apple")}); },
         "has no field item_nme"},
        {"value of another row by an unknown field", [] { (void)g_checked->valueAt(1, QStringLiteral("qty")); },
         "has no field qty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        g_misuse = c.misuse;
        EXPECT_NONFATAL_FAILURE(g_misuse(), c.message);
    }
    // The globals are cleared so that no stale pointer to this test's dataset is left behind.
    g_misuse = nullptr;
    g_checked = nullptr;
    // Clearing the sort undoes anything the failed sort case may have left set.
    ds->setSort(QString());

    // Collected instead of failing, the misspelt write still reaches no field.
    ds->first();
    ASSERT_TRUE(ds->edit());
    {
        // While the collector lives, the same error is gathered into its messages instead of
        // failing the test. The write still returns false and reaches no field, so ITEM_NAME reads
        // Apple afterwards.
        qtest::DataLayerErrorCollector errors;
        EXPECT_FALSE(ds->fieldByName(QStringLiteral("item_nme")).setText(QStringLiteral("changed")));
        ASSERT_EQ(errors.messages().size(), 1);
        EXPECT_TRUE(errors.messages()[0].contains(QStringLiteral("item_nme")));
    }
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ITEM_NAME")).asString(), QStringLiteral("Apple"));
    ds->cancel();
}

TEST_P(DatasetTest, ValuesReadTheSameWhicheverWayTheRowsAreFetched)
{
    // On SQLite rows are read straight from the engine unless a parameter
    // needs the driver (a date); both ways must give the same fields and values.
    auto &c = db->connection();
    // Only the bytes column's type differs by engine: blob for SQLite, bytea otherwise.
    ASSERT_TRUE(c.exec(QStringLiteral("create table mixed (k integer primary key, code varchar(10), "
                                      "amount numeric(18,2), cnt integer, data %1, note text)")
                           .arg(c.engine() == qdb::Engine::SQLite ? QStringLiteral("blob") : QStringLiteral("bytea"))));
    const QVariantList rows[] = {
        {1, QStringLiteral("AB"), 5, 3, QByteArray("\x01\x02", 2), QStringLiteral("中文")},
        {2, QStringLiteral("AB"), 5.25, QVariant(), QVariant(), QStringLiteral("中文")},
        {3, QStringLiteral("AC"), QVariant(), 7, QByteArray(""), QString()},
        {4, QStringLiteral(""), -1, 0, QByteArray("x"), QStringLiteral("中")},
    };
    for (const auto &r : rows)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into mixed values (?, ?, ?, ?, ?, ?)"), r))
            << c.lastError().toStdString();
    // The cast parameter only has to be non-null, so every row qualifies whatever is bound. The
    // statement also has a table alias, a computed column and a double-quoted alias, so names and
    // types are compared for those too.
    const QString sql = QStringLiteral(
        "select m.k, m.code, m.amount, m.cnt, m.data, m.note, m.amount * 2 as twice, "
        "m.code || 'x' as \"tagged\" from mixed m where cast(? as varchar(20)) is not null order by m.k");
    Dataset direct(&c), driver(&c);
    direct.setSql(sql);
    // An int keeps the direct path and a QDate sends the read through the driver, as the comment
    // above describes; the two datasets are otherwise the same.
    direct.setParams({1});
    driver.setSql(sql);
    driver.setParams({QDate(2024, 1, 2)});
    ASSERT_TRUE(direct.open()) << direct.lastError().toStdString();
    ASSERT_TRUE(driver.open()) << driver.lastError().toStdString();
    ASSERT_EQ(direct.fieldNames(), driver.fieldNames());
    EXPECT_EQ(direct.fieldNames(), QStringList({"k", "code", "amount", "cnt", "data", "note", "twice", "tagged"}));
    ASSERT_EQ(direct.recordCount(), 4);
    ASSERT_EQ(driver.recordCount(), 4);
    // Each field of each row is compared by type id as well as by value, so a path that returned
    // text where the other returned a number would fail even if the texts agreed.
    for (int f = 0; f < direct.fieldCount(); ++f) {
        SCOPED_TRACE(direct.field(f).name().toStdString());
        EXPECT_EQ(direct.field(f).type(), driver.field(f).type());
        for (int r = 1; r <= 4; ++r) {
            SCOPED_TRACE(r);
            const QVariant a = direct.valueAt(r, direct.field(f).name());
            const QVariant b = driver.valueAt(r, driver.field(f).name());
            EXPECT_EQ(a.typeId(), b.typeId());
            EXPECT_EQ(a, b);
        }
    }
    direct.first();
    // amount is numeric(18,2) yet reads as a double on the direct path.
    EXPECT_EQ(direct.fieldByName(QStringLiteral("amount")).value().typeId(), QMetaType::Double);
    EXPECT_EQ(direct.fieldByName(QStringLiteral("note")).asString(), QStringLiteral("中文"));
    direct.next();
    EXPECT_EQ(direct.fieldByName(QStringLiteral("note")).asString(), QStringLiteral("中文"));
    direct.last();
    EXPECT_EQ(direct.fieldByName(QStringLiteral("note")).asString(), QStringLiteral("中"));
    // Row 4's code is the empty string, so code || 'x' gives just x.
    EXPECT_EQ(direct.fieldByName(QStringLiteral("tagged")).asString(), QStringLiteral("x"));

    // a failing statement is told the same way
    Dataset wrong(&c);
    // The statement names a column that does not exist, so it fails at open and leaves a non-empty
    // error, on either path.
    wrong.setSql(QStringLiteral("select nothing from mixed where k = ?"));
    wrong.setParams({1});
    EXPECT_FALSE(wrong.open());
    EXPECT_FALSE(wrong.lastError().isEmpty());
}

// Every kind of value reads back as it was stored, on either engine: NULL
// apart from '', texts in any script, whole numbers exact to 64 bits,
// decimals as the double nearest them, booleans, bytes, and dates as the
// system's text. Each case is a row of its own with only its column set.
TEST_P(DatasetTest, EveryKindOfValueReadsAsStored)
{
    auto &c = db->connection();
    // The server-only cases and the char padding depend on this flag; SQLite runs the rest.
    const bool pg = c.engine() == qdb::Engine::PostgreSQL;
    ASSERT_TRUE(
        c.exec(QStringLiteral("create table kinds (k integer primary key, t text, v varchar(20), ch char(4), "
                              "i integer, b bigint, s smallint, n numeric(18,4), u numeric, d double precision, "
                              "r real, f boolean, y %1, dt date, ts timestamp, tz timestamptz, tm time)")
                   .arg(pg ? QStringLiteral("bytea") : QStringLiteral("blob"))))
        << c.lastError().toStdString();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        const char *column;
        QVariant stored;   // bound, or with `expression` the SQL stored
        QVariant expected; // as read: its type and value
        const char *expression = nullptr;
        bool serverOnly = false; // a value only the server has
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81");
    const QString longText = QString(300, u'長') + QStringLiteral("end");
    // The timestamptz case expects the UTC instant converted to the local zone and formatted the
    // way timestamps read, so it holds in any time zone the test runs in.
    const QString utcShown = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                 .toLocalTime()
                                 .toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    // The expected values fix how each kind reads: integer columns as qint64, decimals and doubles
    // as double, booleans as bool, bytes as QByteArray, and dates and times as QString. On
    // PostgreSQL char(4) comes back padded with spaces to four characters. Cases with an
    // expression store SQL text instead of a bound value.
    const Case cases[] = {
        {"text", "t", QStringLiteral("plain"), QStringLiteral("plain")},
        {"empty text", "t", QStringLiteral(""), QStringLiteral("")},
        {"null text", "t", QVariant(), QVariant()},
        {"text in any script", "t", emoji, emoji},
        {"long text", "t", longText, longText},
        {"text of quotes, tabs and lines", "t", QStringLiteral("a'b\"c\\d\te\nf"), QStringLiteral("a'b\"c\\d\te\nf")},
        {"byte order mark kept", "t",
         QString::fromUtf8("\xEF\xBB\xBF"
                           "bom"),
         QString::fromUtf8("\xEF\xBB\xBF"
                           "bom")},
        {"varchar", "v", QStringLiteral("品名"), QStringLiteral("品名")},
        {"char padded by the server", "ch", QStringLiteral("ab"), pg ? QStringLiteral("ab  ") : QStringLiteral("ab")},
        {"integer", "i", -2147483647, qint64(-2147483647)},
        {"zero", "i", 0, qint64(0)},
        {"null integer", "i", QVariant(), QVariant()},
        {"bigint beyond a double's digits", "b", qint64(9007199254740993), qint64(9007199254740993)},
        {"largest bigint", "b", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {"smallest bigint", "b", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
        {"smallint", "s", -32768, qint64(-32768)},
        {"amount", "n", 12.5, 12.5},
        {"tenth", "n", 0.1, 0.1},
        {"small negative", "n", -0.0001, -0.0001},
        {"eighteen digits", "n", 12345678901234.5678, 12345678901234.5678},
        {"whole amount", "n", 42, 42.0},
        {"null amount", "n", QVariant(), QVariant()},
        {"thirty places", "u", 1e-30, 1e-30},
        {"thirty digits", "u", 123456789012345678901234567890.0, 123456789012345678901234567890.0},
        {"double", "d", 0.1, 0.1},
        {"huge double", "d", 1e300, 1e300},
        {"tiny double", "d", -1.5e-300, -1.5e-300},
        {"real", "r", 3.25, 3.25},
        {"true", "f", true, true},
        {"false", "f", false, false},
        {"null boolean", "f", QVariant(), QVariant()},
        {"bytes", "y", QByteArray("\x00\x01\xff\x7f", 4), QByteArray("\x00\x01\xff\x7f", 4)},
        {"no bytes", "y", QByteArray(""), QByteArray("")},
        {"null bytes", "y", QVariant(), QVariant()},
        {"numeric NaN", "u", {}, nan, "cast('NaN' as numeric)", true},
        {"double NaN", "d", {}, nan, "cast('NaN' as double precision)", true},
        {"infinity", "d", {}, inf, "cast('Infinity' as double precision)", true},
        {"minus infinity", "d", {}, -inf, "cast('-Infinity' as double precision)", true},
        {"decimal written by the server", "n", {}, 12345678901234.5678, "12345678901234.5678", true},
        {"date", "dt", {}, QStringLiteral("2024/01/02"), "date '2024-01-02'", true},
        {"timestamp", "ts", {}, QStringLiteral("2024/01/02 03:04:05"), "timestamp '2024-01-02 03:04:05'", true},
        {"timestamp with time zone, in the clerk's", "tz", {}, utcShown, "timestamptz '2024-01-02 03:04:05+00'", true},
        {"time", "tm", {}, QStringLiteral("03:04:05.000"), "time '03:04:05'", true},
        {"bytes written by the server", "y", {}, QByteArray("a\0\xff", 3), "decode('6100ff', 'hex')", true},
    };
    // k numbers only the rows actually inserted, skipping server-only cases on SQLite. The read
    // loop below skips the same cases in the same order, so the current row always belongs to the
    // current case.
    int k = 0;
    for (const Case &one : cases) {
        if (one.serverOnly && !pg)
            continue;
        ++k;
        // An expression takes the placeholder's place in the SQL, and then the bound list holds
        // only the key.
        const QString value = one.expression ? QString::fromLatin1(one.expression) : QStringLiteral("?");
        QVariantList values{k};
        if (!one.expression)
            values << one.stored;
        ASSERT_TRUE(c.exec(
            QStringLiteral("insert into kinds (k, %1) values (?, %2)").arg(QLatin1String(one.column), value), values))
            << one.name << ": " << c.lastError().toStdString();
    }
    Dataset read(&c);
    // The parameter keeps every row (k > 0) while the read still goes through a bound statement.
    read.setSql(QStringLiteral("select * from kinds where k > ? order by k"));
    read.setParams({0});
    ASSERT_TRUE(read.open()) << read.lastError().toStdString();
    ASSERT_EQ(read.recordCount(), k);
    read.first();
    for (const Case &one : cases) {
        if (one.serverOnly && !pg)
            continue;
        SCOPED_TRACE(one.name);
        // Field 0 is k. Every other column of the row must be NULL except the case's own, which
        // shows that each row set only the column named.
        for (int f = 1; f < read.fieldCount(); ++f) {
            const QVariant v = read.field(f).value();
            if (read.field(f).name() != QLatin1String(one.column)) {
                EXPECT_TRUE(v.isNull()) << read.field(f).name().toStdString();
                continue;
            }
            EXPECT_EQ(v.typeId(), one.expected.typeId()) << v.typeName();
            EXPECT_EQ(v.isNull(), one.expected.isNull());
            // NaN never equals itself, so NaN cases are checked with isnan instead of ==.
            if (one.expected.typeId() == QMetaType::Double && std::isnan(one.expected.toDouble())) {
                EXPECT_TRUE(std::isnan(v.toDouble()));
            } else {
                EXPECT_EQ(v, one.expected) << v.toString().toStdString();
            }
            // A string result must not be a null QString, which keeps an empty text apart from
            // NULL.
            if (one.expected.typeId() == QMetaType::QString) {
                EXPECT_FALSE(v.toString().isNull());
            }
        }
        read.next();
    }
}

// A list read a page at a time by its key: the pages together are the
// rows a full read gives, in its order, and a fetch appends behind the
// current row without moving it.
TEST_P(DatasetTest, PagesByKeyGiveTheRowsOfAFullRead)
{
    // Seven more rows, C0 to C6, make eleven, and requery reads them into ds for the reference
    // list.
    auto &c = db->connection();
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into goods values (?, ?, ?, ?)"),
                           {QStringLiteral("C%1").arg(i), QStringLiteral("more"), i, i % 2}));
    ASSERT_TRUE(ds->requery());
    const QStringList full = column("item_no");
    ASSERT_EQ(full.size(), 11);

    Dataset paged(&c);
    // Key paging orders by item_no and reads three rows per statement. The reference list from ds
    // is ordered by item_no as well, so the pages put together must equal it.
    paged.setKeyPaging({QStringLiteral("item_no")});
    paged.setPageSize(3);
    paged.setSql(QStringLiteral("select item_no, item_q from goods where item_name <> ?"));
    paged.setParams({QStringLiteral("none")});
    ASSERT_TRUE(paged.open()) << paged.lastError().toStdString();
    EXPECT_EQ(paged.recordCount(), 3);
    EXPECT_TRUE(paged.canFetchMore());
    EXPECT_EQ(paged.fieldByName(QStringLiteral("item_q")).type(), FieldType::Float);
    // The cursor is put on record 2 to show that fetchMore appends rows without moving it.
    paged.setRecNo(2);
    int told = 0;
    // appendedRows is read inside the RowsChanged notification, where it is 3; after fetchMore
    // returns it reads 0.
    qdb::Subscription listening = paged.subscribe([&told](Dataset &ds, qdb::DatasetChange change, qdb::Field *) {
        if (change == qdb::DatasetChange::RowsChanged)
            told = ds.appendedRows();
    });
    EXPECT_EQ(paged.fetchMore(), 3);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(paged.appendedRows(), 0);
    EXPECT_EQ(paged.recNo(), 2);
    EXPECT_EQ(paged.recordCount(), 6);

    // Walking on reads on; the last page is short and ends the fetching.
    QStringList walked;
    // Walking past the sixth row reads further pages: 3 + 3 + 3 + 2 = 11. The short last page
    // clears canFetchMore, and fetchMore then returns 0.
    for (paged.first(); !paged.eof(); paged.next())
        walked << paged.fieldByName(QStringLiteral("item_no")).asString();
    EXPECT_EQ(walked, full);
    EXPECT_FALSE(paged.canFetchMore());
    EXPECT_EQ(paged.fetchMore(), 0);

    // last() goes to the query's last row, not the last one read.
    ASSERT_TRUE(paged.open());
    EXPECT_EQ(paged.recordCount(), 3);
    paged.last();
    EXPECT_EQ(paged.recordCount(), 11);
    EXPECT_EQ(paged.fieldByName(QStringLiteral("item_no")).asString(), full.back());
    EXPECT_FALSE(paged.canFetchMore());
}

// Between pages no read is left open: another clerk saves at once, and a
// row he adds behind the last one read comes with the next page.
TEST_P(DatasetTest, NoReadStaysOpenBetweenPages)
{
    // Pages of two rows keyed by item_no; the first page holds A01 and B01.
    Dataset paged(&db->connection());
    paged.setKeyPaging({QStringLiteral("item_no")});
    paged.setPageSize(2);
    paged.setSql(QStringLiteral("select item_no from goods"));
    ASSERT_TRUE(paged.open()) << paged.lastError().toStdString();
    ASSERT_EQ(paged.recordCount(), 2); // A01, B01

    // A second connection inserts Z01 and commits while paged holds only its first page. Z01 sorts
    // after B01 and before a02 in key order, so it lies in the unread part and must appear among
    // the rows fetchAll brings.
    std::unique_ptr<qdb::Connection> other = db->connectAgain();
    {
        qdb::Transaction transaction(*other);
        ASSERT_TRUE(other->exec(QStringLiteral("insert into goods (item_no, item_name) values ('Z01', 'new')")))
            << other->lastError().toStdString();
        ASSERT_TRUE(transaction.commit()) << other->lastError().toStdString();
    }
    ASSERT_TRUE(paged.fetchAll()) << paged.lastError().toStdString();
    QStringList read;
    for (paged.first(); !paged.eof(); paged.next())
        read << paged.fieldByName(QStringLiteral("item_no")).asString();
    EXPECT_EQ(read, (QStringList{QStringLiteral("A01"), QStringLiteral("B01"), QStringLiteral("Z01"),
                                 QStringLiteral("a02"), QStringLiteral("b02")}));
}

// Read texts lie side by side in blocks the dataset shares with its copies
// of them: a text taken out stays whole after the dataset went, and a change
// to it (or to a copy) changes no other row.
TEST_P(DatasetTest, TextsTakenOutOfARowOutliveTheDatasetAndChangeAlone)
{
    auto &c = db->connection();
    // A recursive CTE inserts 3000 rows N1 to N3000, with cnt and the number in the name both
    // equal to i. Ordering by cnt therefore puts name number i in record i, which the loop after
    // the reset checks.
    ASSERT_TRUE(c.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                      "insert into goods (item_no, item_name, item_q, cnt) select 'N' || cast(i as "
                                      "varchar(10)), '品名第' || cast(i as varchar(10)) || '號 name', i, i from n")))
        << c.lastError().toStdString();
    auto read = std::make_unique<Dataset>(&c);
    read->setSql(QStringLiteral("select item_no, item_name from goods where item_no like 'N%' order by cnt"));
    ASSERT_TRUE(read->open()) << read->lastError().toStdString();
    ASSERT_EQ(read->recordCount(), 3000);
    QStringList names;
    for (read->first(); !read->eof(); read->next())
        names << read->fieldByName(QStringLiteral("item_name")).asString();
    read->setRecNo(1500);
    // alone is taken from record 1500 before the dataset is destroyed.
    QString alone = read->fieldByName(QStringLiteral("item_name")).asString();
    // changed is a copy of the eighth name. Writing to it, first a character and then an appended
    // text, must leave names.at(7) as it was.
    QString changed = names.at(7);
    changed[0] = u'改';
    changed += QStringLiteral("!");
    // Destroying the dataset here must leave every text already taken out intact.
    read.reset();

    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(names.at(i), QStringLiteral("品名第%1號 name").arg(i + 1)) << i;
    EXPECT_EQ(changed, QStringLiteral("改名第8號 name!"));
    names.clear();
    // Now the only holder of its block: growing it writes nowhere else.
    alone += QStringLiteral("，加長");
    // Every character is in the Basic Multilingual Plane, so the QString length equals the
    // wide-string length whatever the size of wchar_t. The length check therefore shows the
    // appended text landed whole.
    EXPECT_EQ(alone, QStringLiteral("品名第1500號 name，加長"));
    EXPECT_EQ(alone.size(), qsizetype(std::wcslen(L"品名第1500號 name，加長")));
}

// A read the server cut off part way (its session ended while the rows
// came) fails and says so: no part of the rows is shown as the result, and
// the next read goes through on a new session.
TEST_P(DatasetTest, AReadCutOffByALostConnectionShowsNoRows)
{
    // Only PostgreSQL has a session that can end while rows are still arriving.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file has no connection to lose";
    Dataset cut(&db->connection());
    // At row 30000 of 60000 the statement ends its own session with pg_terminate_backend on its
    // own pid, so the connection drops halfway through the result. The 50-character pad adds to
    // the size of each row.
    cut.setSql(QStringLiteral("select i, repeat('x', 50) as pad, case when i = 30000 then "
                              "pg_terminate_backend(pg_backend_pid()) end as ended from generate_series(1, 60000) i"));
    EXPECT_FALSE(cut.open());
    // The error is this fixed message, not the server's text. The dataset stays closed and holds
    // no rows.
    EXPECT_EQ(cut.lastError(), QStringLiteral("與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次"));
    EXPECT_FALSE(cut.isActive());
    EXPECT_EQ(cut.recordCount(), 0);

    // The fixture's dataset reads again on the same connection object, which shows that the
    // following read goes through.
    ASSERT_TRUE(ds->requery()) << ds->lastError().toStdString();
    EXPECT_EQ(ds->recordCount(), 4);
}

// A dataset's read that fails inside a transaction fails the transaction,
// whichever way the rows come (on the server straight, or through the Qt
// driver, which takes a text with a dollar-quoted string, and a value of a
// kind only it sends: such a statement the server computes whole before
// its first row; on the file straight and then through the driver): the
// row written before it is not stored.
TEST_P(DatasetTest, AReadFailingPartWayFailsTheOpenTransaction)
{
    // error is matched as a regular expression, so the anchors ^ and $ control whether extra text
    // may follow.
    struct Case {
        const char *name;
        QString sql;
        QVariantList params;
        QString error; // a pattern of lastError()
    };
    const QString partWay = QStringLiteral("^資料沒有讀完: ERROR: +division by zero");
    const QString lost = QStringLiteral("^與資料庫伺服器的連線中斷, 資料沒有讀完, 請再查詢一次$");
    const QString division =
        QStringLiteral("select x, 1 / (x - 5000) as share from generate_series(1, 10000) x where %1");
    // The division statement fails at x = 5000 of 10000 and the ended statement at x = 30000 of
    // 60000, both part way through. The %1 slot chooses the path: a bound parameter, a
    // dollar-quoted literal, or a bound bool.
    const QString ended = QStringLiteral("select x, case when x = 30000 then pg_terminate_backend(pg_backend_pid()) "
                                         "end as ended from generate_series(1, 60000) x where %1");
    const QString dollarQuoted = QStringLiteral("$$a$$ = 'a'");
    std::vector<Case> cases;
    if (GetParam() == qdb::Engine::PostgreSQL)
        cases = {{"a division by zero, read straight", division.arg(QStringLiteral("x > ?")), {0}, partWay},
                 {"a division by zero, through the Qt driver", division.arg(dollarQuoted), {}, partWay},
                 {"a division by zero, prepared by the Qt driver",
                  division.arg(QLatin1Char('?')),
                  {true},
                  QStringLiteral("^ERROR: +division by zero")},
                 {"the session ended, through the Qt driver", ended.arg(dollarQuoted), {}, lost}};
    else
        cases = {{"an overflow at row 5,000",
                  QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 10000) "
                                 "select x, abs(case when x = 5000 then -9223372036854775808 else x end) as share "
                                 "from n where x > ?"),
                  {0},
                  QStringLiteral("^資料沒有讀完: integer overflow")}};
    auto &c = db->connection();
    // other sees only committed data, so its count of Z01 shows whether the insert was stored.
    const auto other = db->connectAgain();
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        // Each case begins a transaction, writes Z01 and then fails the read. The commit must fail
        // with the fixed message prefix, and other must find no Z01, so every case starts without
        // that row.
        ASSERT_TRUE(c.begin()) << c.lastError().toStdString();
        ASSERT_TRUE(c.exec(QStringLiteral("insert into goods (item_no) values ('Z01')")));
        Dataset shares(&c);
        shares.setSql(cs.sql);
        shares.setParams(cs.params);
        EXPECT_FALSE(shares.open());
        EXPECT_TRUE(shares.lastError().contains(QRegularExpression(cs.error))) << shares.lastError().toStdString();
        EXPECT_EQ(shares.recordCount(), 0);
        EXPECT_FALSE(c.commit());
        EXPECT_TRUE(c.lastError().startsWith(QStringLiteral("交易已取消, 資料未寫入"))) << c.lastError().toStdString();
        EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from goods where item_no = 'Z01'")).toInt(), 0);
    }
}

// requery runs the statement again and keeps the position by record number, not by key. Record 3
// is a02, whose name was changed in the database meanwhile.
TEST_P(DatasetTest, RequeryKeepsTheRecordNumber)
{
    ds->setRecNo(3);
    db->connection().exec(QStringLiteral("update goods set item_name = 'changed' where item_no = 'a02'"));
    ASSERT_TRUE(ds->requery());
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_name")).asString(), QStringLiteral("changed"));
}

// Another connection changes what a dataset shows (or nothing): the
// database tells from a digest of its rows whether the dataset still holds
// them, and the rows read again in place are those stored, the fields kept
// and the controls told the rows changed (nothing when none did).
TEST_P(DatasetTest, RowsReadAgainInPlaceAreThoseStoredNow)
{
    auto &c = db->connection();
    ASSERT_TRUE(c.exec(QStringLiteral("create table kinds (k integer primary key, code varchar(10), amount "
                                      "numeric(18,4), cnt integer, data %1, note text)")
                           .arg(c.engine() == qdb::Engine::SQLite ? QStringLiteral("blob") : QStringLiteral("bytea"))));
    // The change comes through a second connection, so the dataset learns of it only through
    // holdsStoredRows and refreshRows.
    const std::unique_ptr<qdb::Connection> other = db->connectAgain();
    // Null and '' are one to the file, as to a save.
    const auto sameShown = [](const QVariant &a, const QVariant &b) {
        // A NULL and an empty text count as the same when a refreshed row is compared with a fresh
        // read.
        const auto blank = [](const QVariant &v) { return v.isNull() || v.toString().isEmpty(); };
        return (blank(a) && blank(b)) || a == b;
    };
    struct Case {
        const char *name, *change;
        QVariantList values;
        // false for every real change. It is true for no change and for an empty text made NULL,
        // which the digest does not tell apart.
        bool held; // as the file tells it
    } cases[] = {{"nothing", nullptr, {}, true},
                 {"a text", "update kinds set note = ? where k = 1", {QStringLiteral("中文品名")}, false},
                 {"a character beyond the first plane",
                  "update kinds set note = ? where k = 2",
                  {QStringLiteral("𠀋品")},
                  false},
                 {"a fraction", "update kinds set amount = 5.2501 where k = 2", {}, false},
                 {"a whole number", "update kinds set cnt = 8 where k = 1", {}, false},
                 {"a null filled", "update kinds set cnt = 0 where k = 2", {}, false},
                 {"bytes", "update kinds set data = ? where k = 4", {QByteArray("y")}, false},
                 {"an empty text made null", "update kinds set code = null where k = 4", {}, true},
                 {"a row added", "insert into kinds (k, code) values (9, 'Z')", {}, false},
                 {"a row removed", "delete from kinds where k = 3", {}, false}};
    // Each case rebuilds the four rows, opens shown and moves to its last row, lets other make the
    // change, and then asks holdsStoredRows with the same SQL minus its order by.
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_TRUE(c.exec(QStringLiteral("delete from kinds")));
        const QVariantList rows[] = {
            {1, QStringLiteral("AB"), 5, 3, QByteArray("\x01\x02", 2), QStringLiteral("中文")},
            {2, QStringLiteral("AB"), 5.25, QVariant(), QVariant(), QStringLiteral("𠀋")},
            {3, QStringLiteral("AC"), -1e-7, -7, QByteArray(""), QString()},
            {4, QStringLiteral(""), 1e13, 0, QByteArray("x"), QStringLiteral("中")},
        };
        for (const auto &r : rows)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into kinds values (?, ?, ?, ?, ?, ?)"), r))
                << c.lastError().toStdString();
        const QString sql = QStringLiteral("select * from kinds");
        Dataset shown(&c);
        shown.setSql(sql + QStringLiteral(" order by k"));
        ASSERT_TRUE(shown.open()) << shown.lastError().toStdString();
        // The field's address is kept to show that refreshRows replaces row values but not the
        // Field objects.
        const qdb::Field *note = &shown.fieldByName(QStringLiteral("note"));
        shown.last();
        if (cs.change) {
            ASSERT_TRUE(other->exec(QString::fromUtf8(cs.change), cs.values)) << other->lastError().toStdString();
        }
        EXPECT_EQ(shown.holdsStoredRows(sql, {}), std::optional<bool>(cs.held));

        using Heard = std::vector<qdb::DatasetChange>;
        Heard heard;
        const qdb::Subscription listening =
            shown.subscribe([&heard](Dataset &, qdb::DatasetChange change, qdb::Field *) { heard.push_back(change); });
        bool changed = false;
        // changed follows cs.change, not cs.held. An empty text made NULL counts as a change here
        // even though the digest still matched.
        ASSERT_TRUE(shown.refreshRows(&changed)) << shown.lastError().toStdString();
        EXPECT_EQ(changed, cs.change != nullptr);
        const Heard rowsChanged{qdb::DatasetChange::RowsChanged, qdb::DatasetChange::Scrolled};
        EXPECT_EQ(heard, changed ? rowsChanged : Heard());
        EXPECT_EQ(&shown.fieldByName(QStringLiteral("note")), note);
        Dataset read(&c);
        read.setSql(sql + QStringLiteral(" order by k"));
        ASSERT_TRUE(read.open());
        ASSERT_EQ(shown.recordCount(), read.recordCount());
        for (int r = 1; r <= read.recordCount(); ++r)
            for (const QString &field : read.fieldNames())
                EXPECT_TRUE(sameShown(shown.valueAt(r, field), read.valueAt(r, field)))
                    << r << " " << field.toStdString();
        EXPECT_EQ(shown.holdsStoredRows(sql, {}), std::optional<bool>(true));
        // After a change the cursor goes to record 1. With none it stays on the last record, where
        // last() put it.
        EXPECT_EQ(shown.recNo(), changed ? 1 : read.recordCount());
    }
}

// Rows with changes not yet written are neither compared nor read again.
TEST_P(DatasetTest, RowsWithChangesToWriteAreNotReadAgain)
{
    // With cached updates the post keeps the edit in the dataset unwritten. holdsStoredRows then
    // answers nothing (nullopt) and refreshRows refuses, so the typed value is not overwritten.
    ds->setCachedUpdates(true);
    ds->edit();
    ds->fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("typed"));
    ds->post();
    EXPECT_EQ(ds->holdsStoredRows(QStringLiteral("select * from goods"), {}), std::nullopt);
    EXPECT_FALSE(ds->refreshRows());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("item_name")).asString(), QStringLiteral("typed"));
}

// A dataset with changes waiting to be written is set against the rows
// stored as it read them: its own changes are none, another connection's
// change, removal or addition is one, on the row this dataset changed too.
TEST_P(DatasetTest, RowsAsReadAreSetAgainstTheRowsStoredNow)
{
    auto &c = db->connection();
    const std::unique_ptr<qdb::Connection> other = db->connectAgain();
    const QString sql = QStringLiteral("select * from goods");
    // The cases include one that updates a02, a row this dataset removed but the database still
    // holds as read, and one that changes B01, which the dataset left unchanged. Both count as
    // changes.
    struct Case {
        const char *name, *change;
        bool stored; // the rows as read are those stored
    } cases[] = {{"nothing", nullptr, true},
                 {"the row changed here", "update goods set item_q = 6 where item_no = 'A01'", false},
                 {"the row removed here", "update goods set cnt = 3 where item_no = 'a02'", false},
                 {"a row left as read", "update goods set item_name = 'pie' where item_no = 'B01'", false},
                 {"a row added", "insert into goods values ('C01', 'x', 1, 1)", false},
                 {"a row removed", "delete from goods where item_no = 'b02'", false},
                 {"an empty text made null", "update goods set item_name = null where item_no = 'b02'", true}};
    // Each case first puts the table back to the fixture's four rows, undoing the previous case's
    // change by other.
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_TRUE(c.exec(QStringLiteral("delete from goods where item_no = 'C01'")));
        ASSERT_TRUE(c.exec(QStringLiteral("update goods set item_q = 5.5, cnt = 1, item_name = 'Apple' where "
                                          "item_no = 'A01'")));
        ASSERT_TRUE(c.exec(QStringLiteral("update goods set cnt = 2 where item_no = 'a02'")));
        ASSERT_TRUE(c.exec(QStringLiteral("update goods set item_name = '中文品名' where item_no = 'B01'")));
        ASSERT_TRUE(c.exec(QStringLiteral("delete from goods where item_no = 'b02'")));
        ASSERT_TRUE(c.exec(QStringLiteral("insert into goods values ('b02', '', 12, null)")));
        Dataset shown(&c);
        shown.setSql(sql + QStringLiteral(" order by item_no"));
        shown.setCachedUpdates(true);
        ASSERT_TRUE(shown.open());
        // Changes of its own: a row edited, one removed, one added.
        ASSERT_TRUE(shown.locate(QStringLiteral("item_no"), {QStringLiteral("A01")}));
        ASSERT_TRUE(shown.edit());
        shown.fieldByName(QStringLiteral("item_q")).setValue(9.0);
        ASSERT_TRUE(shown.post());
        ASSERT_TRUE(shown.locate(QStringLiteral("item_no"), {QStringLiteral("a02")}));
        ASSERT_TRUE(shown.remove());
        ASSERT_TRUE(shown.append());
        shown.fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("D01"));
        ASSERT_TRUE(shown.post());
        if (cs.change) {
            ASSERT_TRUE(other->exec(QString::fromUtf8(cs.change))) << other->lastError().toStdString();
        }
        // The check runs inside a transaction that is rolled back. The pending changes survive it.
        qdb::Transaction held(c);
        EXPECT_EQ(shown.storesRowsAsRead(sql, {}, true), std::optional<bool>(cs.stored));
        held.rollback();
        EXPECT_TRUE(shown.hasPendingChanges());
    }
    // The text x stored in a blob column gives a digest that differs from the bytes read, but the
    // comparison against the rows as read finds no change.
    if (c.engine() == qdb::Engine::SQLite) {
        // Bytes the file keeps as a text: another form, no change.
        ASSERT_TRUE(c.exec(QStringLiteral("create table kept (k integer primary key, data blob)")));
        ASSERT_TRUE(c.exec(QStringLiteral("insert into kept values (1, 'x')")));
        Dataset shown(&c);
        shown.setSql(QStringLiteral("select * from kept"));
        ASSERT_TRUE(shown.open());
        EXPECT_EQ(shown.holdsStoredRows(QStringLiteral("select * from kept"), {}), std::optional<bool>(false));
        EXPECT_EQ(shown.storesRowsAsRead(QStringLiteral("select * from kept"), {}, false), std::optional<bool>(true));
    }
}

// Numbers written to decimal columns are held, once written and accepted,
// in the form the database keeps them (PostgreSQL rounds the text sent to a
// column's scale, half away from zero), so the rows held are those stored
// without a read: value for value those a read gives, the digest alike.
TEST_P(DatasetTest, WrittenRowsTakeTheFormTheirColumnsKeep)
{
    auto &c = db->connection();
    ASSERT_TRUE(c.exec(QStringLiteral("create table amounts (k integer primary key, cents numeric(18,2), "
                                      "fourth numeric(10,4), whole numeric(12,0), free numeric, real8 "
                                      "double precision, note varchar(10))")));
    const QString sql = QStringLiteral("select * from amounts");
    Dataset shown(&c);
    shown.setSql(sql + QStringLiteral(" order by k"));
    shown.setCachedUpdates(true);
    ASSERT_TRUE(shown.open()) << shown.lastError().toStdString();
    // The numbers sit on rounding edges. At scale 2, 1.005 becomes 1.01 and -0.125 becomes -0.13
    // (rows 1 and 3); at scale 0, 99999.995 becomes 100000 (row 9). 1.0 / 3 has no exact decimal
    // form.
    const double numbers[] = {1.005, 2.675, -0.125, 1e-7, 123456.785, 0.5, -1.994999, 1.0 / 3, 99999.995, -0.004, 0};
    int k = 0;
    for (const double number : numbers) {
        ASSERT_TRUE(shown.append());
        shown.fieldByName(QStringLiteral("k")).setValue(++k);
        for (const char *column : {"cents", "fourth", "whole", "free", "real8"})
            shown.fieldByName(QString::fromLatin1(column)).setValue(number);
        // note holds the text QString::number gives for the same number.
        shown.fieldByName(QStringLiteral("note")).setValue(QString::number(number));
        ASSERT_TRUE(shown.post());
    }
    // updateBatch writes the cached rows. takeStoredForm then turns the held values into the form
    // each column stores, so a fresh read matches them value for value and the digest agrees.
    ASSERT_TRUE(shown.updateBatch()) << shown.lastError().toStdString();
    ASSERT_TRUE(shown.takeStoredForm());
    Dataset read(&c);
    read.setSql(sql + QStringLiteral(" order by k"));
    ASSERT_TRUE(read.open());
    ASSERT_EQ(shown.recordCount(), read.recordCount());
    for (int r = 1; r <= read.recordCount(); ++r)
        for (const QString &field : read.fieldNames())
            EXPECT_EQ(shown.valueAt(r, field), read.valueAt(r, field)) << r << " " << field.toStdString();
    EXPECT_EQ(shown.holdsStoredRows(sql, {}), std::optional<bool>(true));
    if (c.engine() == qdb::Engine::PostgreSQL) {
        EXPECT_EQ(shown.valueAt(1, QStringLiteral("cents")).toDouble(), 1.01);
        EXPECT_EQ(shown.valueAt(3, QStringLiteral("cents")).toDouble(), -0.13);
        EXPECT_EQ(shown.valueAt(9, QStringLiteral("whole")).toDouble(), 100000);
    }
}

// On PostgreSQL the rows a dataset wrote keep the versions read as the
// last statement of the writing transaction: set against them, rows
// unchanged match, and any write of another clerk since, the same values
// written again too, does not. A read or write of the rows lets the
// versions go; a statement of more than one table has none.
TEST_P(DatasetTest, RowsWrittenKeepTheirVersionsTillAnotherClerkWritesThem)
{
    auto &c = db->connection();
    const std::unique_ptr<qdb::Connection> other = db->connectAgain();
    const QString sql = QStringLiteral("select * from goods where cnt > ?");
    const QVariantList params{0};
    Dataset shown(&c);
    shown.setSql(sql + QStringLiteral(" order by item_no"));
    shown.setParams(params);
    shown.setCachedUpdates(true);
    ASSERT_TRUE(shown.open());
    // The returned check is a statement and its parameters; run at commit, it reads the rows'
    // versions. SQLite gives none.
    const std::optional<qdb::RowsCheck> read = shown.storedVersionsRead(sql, params, false);
    if (c.engine() == qdb::Engine::SQLite) {
        EXPECT_FALSE(read.has_value());
        return;
    }
    ASSERT_TRUE(read.has_value());
    // The test expects no check for a join, and none for a statement that selects item_no alone.
    EXPECT_FALSE(
        shown.storedVersionsRead(QStringLiteral("select * from goods g join goods h on g.cnt = h.cnt"), {}, false));
    EXPECT_FALSE(shown.storedVersionsRead(QStringLiteral("select item_no from goods where cnt > ?"), params, false));
    EXPECT_FALSE(shown.versionsAsReadCheck(sql, params, true).has_value()); // none kept yet

    // Written in a transaction whose commit reads the versions.
    const auto write = [&] {
        // Adds 1 to A01's item_q and writes the batch in a transaction. The versions are read at
        // commit through readAtCommit, and then the batch is accepted. The single result row's two
        // values are kept as the versions for sql and params.
        ASSERT_TRUE(shown.locate(QStringLiteral("item_no"), {QStringLiteral("A01")}));
        ASSERT_TRUE(shown.edit());
        shown.fieldByName(QStringLiteral("item_q"))
            .setValue(shown.fieldByName(QStringLiteral("item_q")).asDouble() + 1);
        ASSERT_TRUE(shown.post());
        std::vector<QVariantList> versions;
        qdb::Transaction transaction(c);
        ASSERT_TRUE(shown.writeBatch());
        ASSERT_TRUE(c.readAtCommit(read->sql, read->params,
                                   [&versions](const std::vector<QVariantList> &rows) { versions = rows; }));
        ASSERT_TRUE(transaction.commit());
        shown.acceptBatch();
        ASSERT_EQ(versions.size(), 1U);
        shown.keepStoredVersions(sql, params, versions.front().value(0), versions.front().value(1));
    };
    // Builds the versions check, runs its statement on c in a transaction that is rolled back, and
    // compares the first row's two values. nullopt means no versions are kept.
    const auto matches = [&]() -> std::optional<bool> {
        const std::optional<qdb::RowsCheck> check = shown.versionsAsReadCheck(sql, params, true);
        if (!check)
            return std::nullopt;
        qdb::Transaction held(c);
        const std::vector<QVariantList> stored = c.rows(check->sql, check->params);
        held.rollback();
        return !stored.empty() && check->matches(stored.front().value(0), stored.front().value(1));
    };
    struct Case {
        const char *name, *change;
        std::optional<bool> matched;
        // The case that changes b02 still matches, because b02's NULL cnt fails cnt > 0 and puts
        // it outside the list. Writing the same values again still breaks the match, because any
        // write changes the versions.
        bool readOtherRows; // read again, the rows held are others: none kept
    } cases[] = {{"nothing", nullptr, true, false},
                 {"another row of the list", "update goods set item_name = 'pie' where item_no = 'a02'", false, true},
                 {"the same values again", "update goods set item_q = item_q where item_no = 'A01'", false, false},
                 {"a row added", "insert into goods values ('C01', 'x', 1, 1)", false, true},
                 {"a row of the list removed", "delete from goods where item_no = 'B01'", false, true},
                 {"a row of another list", "update goods set item_name = 'n' where item_no = 'b02'", true, false}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        write();
        EXPECT_EQ(matches(), std::optional<bool>(true));
        if (cs.change) {
            ASSERT_TRUE(other->exec(QString::fromUtf8(cs.change))) << other->lastError().toStdString();
        }
        EXPECT_EQ(matches(), cs.matched);
        // After refreshRows, if the rows read are not those written, the kept versions are dropped
        // (nullopt); otherwise the earlier answer holds.
        ASSERT_TRUE(shown.refreshRows());
        EXPECT_EQ(matches(), cs.readOtherRows ? std::nullopt : cs.matched);
        // C01 is removed and B01 restored so that every case starts from the same rows.
        ASSERT_TRUE(other->exec(QStringLiteral("delete from goods where item_no = 'C01'")));
        ASSERT_TRUE(other->exec(QStringLiteral("insert into goods select 'B01', '中文品名', -3, 10 where not exists "
                                               "(select 1 from goods where item_no = 'B01')")));
        ASSERT_TRUE(shown.refreshRows());
    }
    write();
    ASSERT_TRUE(shown.edit());
    shown.fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("typed"));
    ASSERT_TRUE(shown.post());
    EXPECT_EQ(matches(), std::optional<bool>(true)); // a change waiting: the rows as read still match
    ASSERT_TRUE(shown.writeBatch());
    EXPECT_EQ(matches(), std::nullopt); // written: versions unknown till read at a commit
}

// On PostgreSQL a dataset that reads its rows' versions with them (in the
// same statement, no field of its own) keeps them for a statement that
// selects the same rows: set against them, rows unchanged or only locked
// match, and any write of another clerk since the read, the same values
// written again too, does not. One row read by its order ("top 1") is kept
// for its key. A page of rows, a statement of more than one table or a
// write keeps none; SQLite reads none.
TEST_P(DatasetTest, RowsReadKeepTheirVersionsTillAnotherClerkWritesThem)
{
    auto &c = db->connection();
    const std::unique_ptr<qdb::Connection> other = db->connectAgain();
    const QString sql = QStringLiteral("select * from goods where cnt > ?");
    const QVariantList params{0};
    Dataset shown(&c);
    shown.setSql(sql + QStringLiteral(" order by item_no"));
    shown.setParams(params);
    shown.setCachedUpdates(true);
    // Versions are read with the rows, in the same statement, without adding a field.
    shown.setReadsVersions(true);
    const auto matches = [&](const Dataset &rows, const QString &statement, const QVariantList &values,
                             bool currentOnly) -> std::optional<bool> {
        const std::optional<qdb::RowsCheck> check = rows.versionsAsReadCheck(statement, values, true, currentOnly);
        if (!check)
            return std::nullopt;
        qdb::Transaction held(c);
        const std::vector<QVariantList> stored = c.rows(check->sql, check->params);
        held.rollback();
        return !stored.empty() && check->matches(stored.front().value(0), stored.front().value(1));
    };
    ASSERT_TRUE(shown.open());
    const bool server = c.engine() == qdb::Engine::PostgreSQL;
    // keepVersionsRead succeeds only on PostgreSQL. The field names stay four, and three rows pass
    // cnt > 0: A01, a02 and B01.
    EXPECT_EQ(shown.keepVersionsRead(sql, params), server);
    EXPECT_EQ(shown.fieldNames(), (QStringList{"item_no", "item_name", "item_q", "cnt"}));
    EXPECT_EQ(shown.recordCount(), 3);
    if (!server) {
        EXPECT_EQ(matches(shown, sql, params, false), std::nullopt);
        return;
    }
    Dataset header(&c);
    // header reads the one row with the highest cnt, B01 with cnt 10, and keeps its versions under
    // the by-key statement.
    header.setSql(QStringLiteral("select top 1 * from goods where cnt > ? order by cnt desc"));
    header.setParams(params);
    header.setReadsVersions(true);
    const QString byKey = QStringLiteral("select * from goods where item_no = ?");
    const QVariantList key{QStringLiteral("B01")};

    struct Case {
        const char *name, *change;
        // Changing a02 leaves the header's B01 matching. Taking row locks with for update is not
        // counted as a write.
        bool listMatched, headerMatched;
    } cases[] = {
        {"nothing", nullptr, true, true},
        {"a row of the list changed", "update goods set item_name = 'pie' where item_no = 'a02'", false, true},
        {"the same values again", "update goods set item_q = item_q where item_no = 'B01'", false, false},
        {"a row added", "insert into goods values ('C01', 'x', 1, 1)", false, true},
        {"a row of the list removed", "delete from goods where item_no = 'B01'", false, false},
        {"a row of another list", "update goods set item_name = 'n' where item_no = 'b02'", true, true},
        {"the rows locked", "select * from goods for update", true, true},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_TRUE(shown.refreshRows());
        ASSERT_TRUE(shown.keepVersionsRead(sql, params));
        ASSERT_TRUE(header.open());
        ASSERT_EQ(header.fieldByName(QStringLiteral("item_no")).asString(), key.front().toString());
        ASSERT_TRUE(header.keepVersionsRead(byKey, key));
        EXPECT_EQ(matches(shown, sql, params, false), std::optional<bool>(true));
        EXPECT_EQ(matches(header, byKey, key, true), std::optional<bool>(true));
        if (cs.change) {
            ASSERT_TRUE(other->exec(QString::fromUtf8(cs.change))) << other->lastError().toStdString();
        }
        EXPECT_EQ(matches(shown, sql, params, false), std::optional<bool>(cs.listMatched));
        EXPECT_EQ(matches(header, byKey, key, true), std::optional<bool>(cs.headerMatched));
        // Read again, the rows held are those stored, their versions with them.
        ASSERT_TRUE(shown.refreshRows());
        EXPECT_TRUE(shown.keepVersionsRead(sql, params));
        EXPECT_EQ(matches(shown, sql, params, false), std::optional<bool>(true));
        ASSERT_TRUE(other->exec(QStringLiteral("delete from goods where item_no = 'C01'")));
        ASSERT_TRUE(other->exec(QStringLiteral("insert into goods select 'B01', '中文品名', -3, 10 where not exists "
                                               "(select 1 from goods where item_no = 'B01')")));
    }
    // Kept for a statement of other rows than those read (a row more,
    // another key), they never match.
    ASSERT_TRUE(shown.refreshRows());
    // more also selects b02 (cnt NULL). Versions kept for it give no answer for sql, and for more
    // they never match, since b02 was not among the rows read.
    const QString more = QStringLiteral("select * from goods where cnt > ? or cnt is null");
    ASSERT_TRUE(shown.keepVersionsRead(more, params));
    EXPECT_EQ(matches(shown, sql, params, false), std::nullopt);
    EXPECT_EQ(matches(shown, more, params, false), std::optional<bool>(false));
    ASSERT_TRUE(header.open());
    // A01 is not the row header read, so versions kept under A01's key cannot match.
    ASSERT_TRUE(header.keepVersionsRead(byKey, {QStringLiteral("A01")}));
    EXPECT_EQ(matches(header, byKey, {QStringLiteral("A01")}, true), std::optional<bool>(false));
    // None read: a page of rows, a statement of two tables, a write since.
    Dataset paged(&c);
    // A paged dataset, a join, a pending edit and a written batch each keep no versions; at the
    // end keepsVersions is false.
    paged.setSql(sql);
    paged.setParams(params);
    paged.setKeyPaging({QStringLiteral("item_no")});
    paged.setReadsVersions(true);
    ASSERT_TRUE(paged.open());
    EXPECT_FALSE(paged.keepVersionsRead(sql, params));
    Dataset joined(&c);
    joined.setSql(QStringLiteral("select g.* from goods g join goods h on g.item_no = h.item_no where g.cnt > ?"));
    joined.setParams(params);
    joined.setReadsVersions(true);
    ASSERT_TRUE(joined.open());
    EXPECT_FALSE(joined.keepVersionsRead(sql, params));
    ASSERT_TRUE(shown.refreshRows());
    ASSERT_TRUE(shown.edit());
    shown.fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("typed"));
    ASSERT_TRUE(shown.post());
    EXPECT_FALSE(shown.keepVersionsRead(sql, params)); // a change waiting
    ASSERT_TRUE(shown.writeBatch());
    shown.acceptBatch();
    EXPECT_FALSE(shown.keepVersionsRead(sql, params)); // written: not the versions read
    EXPECT_FALSE(shown.keepsVersions());
}

// Instantiates every TEST_P of the fixture for each engine this macro names.
QUELT_INSTANTIATE_ENGINES(DatasetTest);

// A dataset with no connection holds rows in memory once its fields are defined and createDataset
// is called. Sorted by amt descending the order is 3, 2, 1, so the first amt is 3.0 and the last
// code is 1.
TEST(MemoryDataset, DefinedFieldsHoldRows)
{
    Dataset ds;
    ds.defineField(QStringLiteral("code"), FieldType::String, 10);
    ds.defineField(QStringLiteral("amt"), FieldType::Float);
    ds.createDataset();
    ASSERT_TRUE(ds.isActive());
    const double amounts[] = {3, 1, 2};
    for (double a : amounts) {
        ASSERT_TRUE(ds.append());
        ds.fieldByName(QStringLiteral("code")).setValue(QString::number(a));
        ds.fieldByName(QStringLiteral("amt")).setValue(a);
        ASSERT_TRUE(ds.post());
    }
    ds.setSort(QStringLiteral("amt desc"));
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("amt")).asDouble(), 3.0);
    ds.last();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("code")).asString(), QStringLiteral("1"));
}

// Locate and bookmarks after the rows moved under them.
TEST(MemoryDataset, LocateAndBookmarksFollowEditsAndDeletes)
{
    Dataset ds;
    ds.defineField(QStringLiteral("code"), FieldType::String);
    ds.createDataset();
    for (const char *code : {"A", "B", "C", "D", "E"}) {
        ds.append();
        ds.fieldByName(QStringLiteral("code")).setValue(QString::fromUtf8(code));
        ds.post();
    }
    auto code = [&]() { return ds.fieldByName(QStringLiteral("code")).asString(); };

    // a value typed but not yet posted is found: locate posts first
    ds.setRecNo(2);
    // Record 2 holds B, edited to X and not posted before locate runs.
    ds.edit();
    ds.fieldByName(QStringLiteral("code")).setValue(QStringLiteral("X"));
    // The found row is the edited one, record 2, and no row holds B any more.
    EXPECT_TRUE(ds.locate(QStringLiteral("code"), {QStringLiteral("X")}));
    EXPECT_EQ(ds.state(), qdb::DatasetState::Browse);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.locate(QStringLiteral("code"), {QStringLiteral("B")}));

    // bookmarks stay right while rows before them go, looked up once or often
    ds.setRecNo(4);
    // d marks D on record 4; a marks A, which is then deleted.
    const qdb::Bookmark d = ds.bookmark();
    ds.first();
    const qdb::Bookmark a = ds.bookmark();
    // Deleting A moves D from record 4 to 3. The loop checks that repeated lookups keep finding D
    // at record 3 while a stays invalid.
    ASSERT_TRUE(ds.remove());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(ds.bookmarkValid(a));
        ASSERT_TRUE(ds.gotoBookmark(d));
        EXPECT_EQ(code(), QStringLiteral("D"));
        EXPECT_EQ(ds.recNo(), 3);
    }
    // a new row cancelled by going to a bookmark
    ds.first();
    // The new row is not posted, and going to the bookmark cancels it, so four rows remain and D
    // is current.
    ds.insert();
    ASSERT_TRUE(ds.gotoBookmark(d));
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(code(), QStringLiteral("D"));
}

} // namespace
