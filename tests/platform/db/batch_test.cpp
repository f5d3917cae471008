/*
 * Tests, run once for every database engine the suite is instantiated with, of Dataset's
 * cached-update saving: posts, appends and removes stay in memory until updateBatch or
 * qdb::updateBatches writes them. A failed write leaves both the tables and the pending changes as
 * they were. Each test gets the schema and seed rows from SetUp, opens datasets on the one shared
 * connection through open, and checks stored rows with queries on that same connection. Further
 * cases cover key edits, cancelBatch, immediate mode, outer transactions, joined columns, lost
 * server sessions and write rights. Rows and tableRows render whole tables as text so gtest can
 * compare and print them exactly.
 */
#include "platform/db/dataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

#include "dbtest.h"
#include "support/testdb.h"

namespace {

using qdb::Dataset;

// Fixture parameterised on qdb::Engine; GetParam picks the engine for the database, the row-id
// column syntax and engine-specific branches in the tests.
class BatchTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    // Seeds the state every test counts on: doc_m holds D1 with total 100, doc_item holds P1 (qty
    // 1) and P2 (qty 2) under D1 with empty remarks, and tag holds T1. Sums such as 3 = 1 + 2 and
    // counts such as 2 lines come from here.
    void SetUp() override
    {
        // A new database per test, so no test sees another's rows.
        db = std::make_unique<qtest::TestDatabase>(GetParam(), false);
        // doc_item has no primary key; its row-id column definition comes from dbtest::rowIdColumn
        // for the engine, and the tests address that column as qrowid.
        const QString ddl[] = {
            QStringLiteral("create table doc_m (doc_no varchar(12) primary key, cus_name varchar(40), "
                           "total numeric(18,2))"),
            QStringLiteral("create table doc_item (%1, doc_no varchar(12), item_no varchar(20), "
                           "qty numeric(18,4), remark varchar(40))")
                .arg(dbtest::rowIdColumn(GetParam())),
            QStringLiteral("create table tag (tag_no varchar(10) primary key, tag_name varchar(20))"),
        };
        // An ASSERT failing inside SetUp returns from SetUp, and gtest then does not run the test
        // body.
        for (const QString &sql : ddl)
            ASSERT_TRUE(conn().exec(sql)) << conn().lastError().toStdString();
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into doc_m values ('D1', '甲公司', 100)")));
        // qrowid is left out of the column list so the database assigns each seed line its id.
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into doc_item (doc_no, item_no, qty, remark) "
                                               "values ('D1', 'P1', 1, ''), ('D1', 'P2', 2, '')")));
        ASSERT_TRUE(conn().exec(QStringLiteral("insert into tag values ('T1', 'first')")));
    }
    // Every dataset, query helper and Transaction uses this one connection, which is why a
    // caller's Transaction also covers dataset writes.
    qdb::Connection &conn() { return db->connection(); }
    // Returns the single value of a query, binding v to its ? placeholders in order.
    QVariant one(const QString &sql, const QVariantList &v = {}) { return conn().scalar(sql, v); }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A failed open is recorded and the dataset is still returned.
    std::unique_ptr<Dataset> open(const QString &sql)
    {
        auto ds = std::make_unique<Dataset>(&conn());
        ds->setSql(sql);
        EXPECT_TRUE(ds->open()) << ds->lastError().toStdString();
        return ds;
    }

    std::unique_ptr<qtest::TestDatabase> db;
};

// In cached mode post changes only memory: the table keeps 100 until updateBatch, which writes and
// clears the pending state.
TEST_P(BatchTest, ChangesStayInMemoryUntilWritten)
{
    auto head = open(QStringLiteral("select * from doc_m where doc_no = 'D1'"));
    head->edit();
    head->fieldByName(QStringLiteral("total")).setValue(250);
    ASSERT_TRUE(head->post());
    EXPECT_TRUE(head->hasPendingChanges());
    // Read on the same connection as the dataset, so an unsent write would already show here.
    EXPECT_EQ(one(QStringLiteral("select total from doc_m")).toDouble(), 100.0);
    ASSERT_TRUE(head->updateBatch()) << head->lastError().toStdString();
    EXPECT_FALSE(head->hasPendingChanges());
    EXPECT_EQ(one(QStringLiteral("select total from doc_m")).toDouble(), 250.0);
    ASSERT_TRUE(head->updateBatch()); // nothing left to write
}

// Three datasets are saved as one unit. The new tag repeats T1, so the whole save must fail, write
// nothing, close its transaction and keep every change pending. After the key is changed, the same
// call writes all three.
TEST_P(BatchTest, NothingIsWrittenWhenOneRowFailsAndAllCanBeSavedAfterTheFix)
{
    auto head = open(QStringLiteral("select * from doc_m"));
    auto lines = open(QStringLiteral("select * from doc_item where doc_no = 'D1' order by item_no"));
    auto tags = open(QStringLiteral("select * from tag"));

    head->append();
    head->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D2"));
    head->fieldByName(QStringLiteral("cus_name")).setValue(QStringLiteral("乙公司"));
    head->post();
    lines->first();
    lines->edit();
    lines->fieldByName(QStringLiteral("qty")).setValue(5);
    lines->post();
    lines->append();
    lines->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D2"));
    lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("P9"));
    lines->post();
    tags->append();
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T1")); // duplicate key
    tags->post();

    QString error;
    // updateBatches fills error with the failure text instead of each caller reading lastError.
    EXPECT_FALSE(qdb::updateBatches(conn(), {head.get(), lines.get(), tags.get()}, &error));
    EXPECT_FALSE(error.isEmpty());
    // No transaction may be left open after a failed save, or later statements on the connection
    // would run inside it.
    EXPECT_FALSE(conn().inTransaction());
    // Counts are still the seed's: the head and line changes in the same call are absent too, not
    // only the tag.
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_m")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_item")).toInt(), 2);
    EXPECT_EQ(one(QStringLiteral("select qty from doc_item where item_no = 'P1'")).toDouble(), 1.0);
    EXPECT_TRUE(head->hasPendingChanges());
    EXPECT_TRUE(lines->hasPendingChanges());
    EXPECT_TRUE(tags->hasPendingChanges());

    // Editing the pending insert changes the key of a row that is not yet stored; it is still
    // written as an insert.
    tags->edit();
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T2"));
    tags->post();
    ASSERT_TRUE(qdb::updateBatches(conn(), {head.get(), lines.get(), tags.get()}, &error)) << error.toStdString();
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_m where doc_no = 'D2'")).toInt(), 1);
    // 3 = the two seeded lines plus the new P9; P1 now has qty 5 from the edit.
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_item")).toInt(), 3);
    EXPECT_EQ(one(QStringLiteral("select qty from doc_item where item_no = 'P1'")).toDouble(), 5.0);
    EXPECT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 2);
    EXPECT_FALSE(head->hasPendingChanges() || lines->hasPendingChanges() || tags->hasPendingChanges());
}

// An update finds its row by the key as read and sets only the columns changed in memory, so a
// column another session changed meanwhile survives.
TEST_P(BatchTest, UpdatesWriteChangedColumnsByTheOriginalKey)
{
    auto head = open(QStringLiteral("select * from doc_m"));
    // someone else changes another column meanwhile
    auto other = db->connectAgain();
    ASSERT_TRUE(other->exec(QStringLiteral("update doc_m set cus_name = 'other' where doc_no = 'D1'")));
    head->edit();
    head->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D9"));
    head->fieldByName(QStringLiteral("total")).setValue(7);
    head->post();
    // The row is found by its key as read, D1, even though the post changed the key to D9.
    ASSERT_TRUE(head->updateBatch()) << head->lastError().toStdString();
    const auto rows = conn().rows(QStringLiteral("select doc_no, cus_name, total from doc_m"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("D9"));
    // cus_name was not changed in memory, so the update does not write it and the other session's
    // value stays.
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("other"));
    EXPECT_EQ(rows[0][2].toDouble(), 7.0);

    // a row that has gone meanwhile is reported, and the change is kept
    ASSERT_TRUE(other->exec(QStringLiteral("delete from doc_m")));
    // The row is now gone from the table, so the update matches no row. updateBatch must report
    // that as a failure rather than succeed silently, and the edit stays pending.
    head->edit();
    head->fieldByName(QStringLiteral("total")).setValue(8);
    head->post();
    EXPECT_FALSE(head->updateBatch());
    EXPECT_FALSE(head->lastError().isEmpty());
    EXPECT_TRUE(head->hasPendingChanges());
}

// doc_item rows have no key of their own: the hidden qrowid is read back after an insert and then
// used to find rows for updates and deletes.
TEST_P(BatchTest, HiddenRowIdRowsAreInsertedEditedAndDeleted)
{
    auto lines = open(QStringLiteral("select * from doc_item order by item_no"));
    // The field reference is kept across updateBatch and reads whichever row is current, here the
    // newly appended one.
    auto &rowId = lines->fieldByName(QStringLiteral("qrowid"));
    EXPECT_FALSE(rowId.isVisible());

    lines->append();
    lines->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D1"));
    lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("P3"));
    lines->post();
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    // After updateBatch the id the database assigned is in the row in memory, so a positive value
    // shows it was read back.
    const qint64 newId = rowId.asInteger();
    EXPECT_GT(newId, 0);
    EXPECT_EQ(one(QStringLiteral("select item_no from doc_item where qrowid = ?"), {newId}).toString(),
              QStringLiteral("P3"));
    // empty text is stored as '' and a missing number as NULL
    EXPECT_EQ(
        one(QStringLiteral("select count(*) from doc_item where remark = '' and qty is null and qrowid = ?"), {newId})
            .toInt(),
        1);

    // edit the new row and delete another, both by their row id
    lines->edit();
    // The current row is still the new P3, so this edit is written by its fresh qrowid.
    lines->fieldByName(QStringLiteral("qty")).setValue(3);
    lines->post();
    // Ordered by item_no, the first row is P1; P3 sorts after P2.
    lines->first();
    ASSERT_EQ(lines->fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P1"));
    lines->remove();
    // One save carries an update and a delete, both addressed by qrowid.
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    const auto rows = conn().rows(QStringLiteral("select item_no, qty from doc_item order by item_no"));
    // 2 = three lines minus the deleted P1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("P2"));
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("P3"));
    EXPECT_EQ(rows[1][1].toDouble(), 3.0);
}

TEST_P(BatchTest, ManyNewRowsOfMixedShapesKeepTheirOwnRowIds)
{
    // 250 rows: runs of one shape longer and shorter than one statement
    // takes on the server, a row without quantity between them.
    auto lines = open(QStringLiteral("select * from doc_item where doc_no = 'D9'"));
    // 250 appends of one shape, except row 120, which has no qty and so forms an insert of a
    // different shape between the runs.
    for (int i = 0; i < 250; ++i) {
        lines->append();
        lines->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D9"));
        lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("N%1").arg(i));
        if (i != 120)
            lines->fieldByName(QStringLiteral("qty")).setValue(i);
        lines->post();
    }
    // The rows go to the table and their ids are read back into memory.
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    int checked = 0;
    // Walks the dataset in append order; each qrowid must find exactly its own stored row, and
    // only the 121st row, index 120, may hold a NULL qty.
    for (lines->first(); !lines->eof(); lines->next(), ++checked) {
        const auto stored = conn().rows(QStringLiteral("select item_no, qty from doc_item where qrowid = ?"),
                                        {lines->fieldByName(QStringLiteral("qrowid")).asInteger()});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0].toString(), lines->fieldByName(QStringLiteral("item_no")).asString());
        EXPECT_EQ(stored[0][1].isNull(), checked == 120);
    }
    EXPECT_EQ(checked, 250);
    // No row is written twice or dropped: exactly 250 lines exist under D9.
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_item where doc_no = 'D9'")).toInt(), 250);
}

TEST_P(BatchTest, NewRowsKeepEveryTextAndNumberExactly)
{
    // Rows that go to the server together travel as one array per column:
    // quotes, backslashes, braces, commas, NULL-looking text, empty text and
    // fractions must come back as written.
    const QString texts[] = {QStringLiteral("a\"b"),  QStringLiteral("c\\d\\"), QStringLiteral("{e,f}"),
                             QStringLiteral("NULL"),  QStringLiteral(""),       QStringLiteral(" 前後 "),
                             QStringLiteral("g'h\nj")};
    // Every value fits qty's four decimal places, so the column rounds none of them, and
    // EXPECT_DOUBLE_EQ tolerates the tiny binary error of values like 0.1.
    const double quantities[] = {0.1, -2.5, 1e6 + 0.0625, 3, 1234.5678, 0, 7.25};
    auto lines = open(QStringLiteral("select * from doc_item where doc_no = 'D8'"));
    // Seven new rows, each pairing one tricky text with one quantity.
    for (int i = 0; i < 7; ++i) {
        lines->append();
        lines->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D8"));
        lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("N%1").arg(i));
        lines->fieldByName(QStringLiteral("qty")).setValue(quantities[i]);
        lines->fieldByName(QStringLiteral("remark")).setValue(texts[i]);
        lines->post();
    }
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    // Single-digit names N0..N6 sort in the same order as i, so stored[i] pairs with texts[i].
    const auto stored =
        conn().rows(QStringLiteral("select item_no, qty, remark from doc_item where doc_no = 'D8' order by item_no"));
    ASSERT_EQ(stored.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[size_t(i)][0].toString(), QStringLiteral("N%1").arg(i));
        EXPECT_DOUBLE_EQ(stored[size_t(i)][1].toDouble(), quantities[i]);
        // Empty text must come back as '' and the text NULL as the string, never as a database
        // NULL.
        EXPECT_FALSE(stored[size_t(i)][2].isNull());
        EXPECT_EQ(stored[size_t(i)][2].toString(), texts[i]);
    }
}

// cancelBatch drops an update, a delete and an insert together and restores the two rows as read;
// the save after it then writes nothing.
TEST_P(BatchTest, CancelBatchRestoresTheRowsAsRead)
{
    auto lines = open(QStringLiteral("select * from doc_item order by item_no"));
    lines->first();
    lines->edit();
    lines->fieldByName(QStringLiteral("qty")).setValue(50);
    lines->post();
    lines->next();
    // Removes P2, the second row.
    lines->remove();
    lines->append();
    lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("P7"));
    lines->post();
    lines->cancelBatch();
    EXPECT_FALSE(lines->hasPendingChanges());
    // 2: P2 is back and the appended P7 is gone.
    EXPECT_EQ(lines->recordCount(), 2);
    lines->first();
    // P1 shows its qty as read, 1, not the edited 50.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("qty")).asDouble(), 1.0);
    ASSERT_TRUE(lines->updateBatch());
    // 3 = 1 + 2, the seeded quantities, so the cancelled changes were never sent.
    EXPECT_EQ(one(QStringLiteral("select sum(qty) from doc_item")).toDouble(), 3.0);
}

// With cached updates off, post and remove write at once. A failed post keeps the row in Insert
// state with its values so the user can correct it and post again.
TEST_P(BatchTest, ImmediateModeWritesAtPostAndKeepsTheEditOnFailure)
{
    auto tags = open(QStringLiteral("select * from tag"));
    tags->setCachedUpdates(false);
    tags->append();
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T1"));
    // T1 already exists, so the immediate insert fails at post.
    EXPECT_FALSE(tags->post());
    EXPECT_FALSE(tags->lastError().isEmpty());
    EXPECT_EQ(tags->state(), qdb::DatasetState::Insert);
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T5"));
    ASSERT_TRUE(tags->post()) << tags->lastError().toStdString();
    // 2 = seeded T1 plus T5; nothing is left pending because the write happened at post.
    EXPECT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 2);
    EXPECT_FALSE(tags->hasPendingChanges());
    // remove writes the delete at once as well, bringing the count back to 1.
    ASSERT_TRUE(tags->locate(QStringLiteral("tag_no"), {QStringLiteral("T1")}));
    ASSERT_TRUE(tags->remove());
    EXPECT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 1);
}

// Inside a caller's Transaction updateBatch succeeds, but its write becomes final only if that
// transaction commits. Leaving the scope without commit undoes the write, and the test expects the
// change still pending.
TEST_P(BatchTest, NestedUpdateIsAcceptedOnlyWhenTheOuterTransactionCommits)
{
    auto head = open(QStringLiteral("select * from doc_m"));
    head->edit();
    head->fieldByName(QStringLiteral("total")).setValue(1);
    head->post();
    {
        qdb::Transaction t(conn());
        // Succeeds although nothing is final while the outer transaction is open.
        ASSERT_TRUE(head->updateBatch());
        // the caller gives up: nothing stored, the change still pending
    }
    // The Transaction left its scope without commit, so the table still shows 100.
    EXPECT_EQ(one(QStringLiteral("select total from doc_m")).toDouble(), 100.0);
    EXPECT_TRUE(head->hasPendingChanges());
    {
        qdb::Transaction t(conn());
        ASSERT_TRUE(head->updateBatch());
        // Only after this commit is the total stored and the dataset clear of pending changes.
        ASSERT_TRUE(t.commit());
    }
    EXPECT_EQ(one(QStringLiteral("select total from doc_m")).toDouble(), 1.0);
    EXPECT_FALSE(head->hasPendingChanges());
}

// The dataset's query joins doc_m, yet saves go only to doc_item. A column taken from the joined
// table, even one aliased to a doc_item column name, is written nowhere.
TEST_P(BatchTest, JoinedColumnsAreNotWrittenToTheUpdateTable)
{
    // "remark" here comes from doc_m, not from doc_item's own remark
    auto lines = open(QStringLiteral("select a.qrowid, a.doc_no, a.item_no, a.qty, b.cus_name as remark "
                                     "from doc_item a join doc_m b on b.doc_no = a.doc_no order by a.item_no"));
    // The update table is worked out from the query's own table, not from the joined one.
    EXPECT_EQ(lines->updateTable(), QStringLiteral("doc_item"));
    // A numeric(18,4) column is read as a floating-point field.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("qty")).type(), qdb::FieldType::Float); // numeric(18,4)
    lines->first();
    lines->edit();
    lines->fieldByName(QStringLiteral("remark")).setValue(QStringLiteral("x"));
    lines->fieldByName(QStringLiteral("qty")).setValue(4);
    lines->post();
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    // qty 4 reached doc_item while its remark stayed ''; the 'x' set on the joined column was not
    // written.
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_item where qty = 4 and remark = ''")).toInt(), 1);
    // doc_m's cus_name is unchanged as well.
    EXPECT_EQ(one(QStringLiteral("select cus_name from doc_m")).toString(), QStringLiteral("甲公司"));
}

// Sort and filter given to a closed dataset take effect when it opens.
TEST_P(BatchTest, SortAndFilterSetBeforeOpeningApplyOnOpen)
{
    Dataset lines(&conn());
    lines.setSql(QStringLiteral("select * from doc_item"));
    lines.setSort(QStringLiteral("item_no desc"));
    // setFilter reports success through its return value, which is checked before filtering is
    // turned on.
    ASSERT_TRUE(lines.setFilter(QStringLiteral("qty >= 1")));
    lines.setFiltered(true);
    ASSERT_TRUE(lines.open());
    lines.first();
    // item_no desc puts P2 first, and both lines pass qty >= 1, so the count stays 2.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("P2"));
    EXPECT_EQ(lines.recordCount(), 2);
}

// Edits of keyed rows that must reach the table as the user sees them:
// each case changes the tags T1..T3 in memory, saves, and lists the table.
TEST_P(BatchTest, KeyEditsInsertsAndDeletesBeforeSavingAreWrittenAsSeen)
{
    // Three tags T1..T3. Each case runs in a Transaction that is never committed, so the table
    // returns to these three rows before the next case.
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into tag values ('T2', 'second'), ('T3', 'third')")));
    // A case names a change made in memory and the tag_no:tag_name rows expected after saving it.
    struct Case {
        const char *name;
        std::function<void(Dataset &)> change;
        QStringList stored;
    };
    // Sets a text field from a UTF-8 literal.
    auto set = [](Dataset &ds, const char *field, const char *value) {
        ds.fieldByName(QString::fromUtf8(field)).setValue(QString::fromUtf8(value));
    };
    // An ASSERT inside a lambda returns only from the lambda, so a failed locate marks the test
    // failed but the case still runs on.
    auto go = [](Dataset &ds, const char *tag) {
        ASSERT_TRUE(ds.locate(QStringLiteral("tag_no"), {QString::fromUtf8(tag)}));
    };
    const Case cases[] = {
        {"key edited, then the row deleted: the row as read goes",
         [&](Dataset &ds) {
             // The key is changed to T9 and the row then removed: the delete must use T1, the key
             // as read, since T9 was never stored.
             go(ds, "T1");
             ds.edit();
             set(ds, "tag_no", "T9");
             ds.post();
             ds.remove();
         },
         {"T2:second", "T3:third"}},
        {"key edited and a new row given the old key",
         [&](Dataset &ds) {
             // The renamed T1 and a new row keyed T1 must both land. That works only if the row is
             // renamed to T9 before the new T1 is inserted, or the primary key would clash.
             go(ds, "T1");
             ds.edit();
             set(ds, "tag_no", "T9");
             ds.post();
             ds.append();
             set(ds, "tag_no", "T1");
             set(ds, "tag_name", "new");
             ds.post();
         },
         {"T1:new", "T2:second", "T3:third", "T9:first"}},
        {"a row deleted and its key given to another row",
         [&](Dataset &ds) {
             // T2 is deleted and T3 renamed to T2: the delete must run before the rename for the
             // key to be free.
             go(ds, "T2");
             ds.remove();
             go(ds, "T3");
             ds.edit();
             set(ds, "tag_no", "T2");
             ds.post();
         },
         {"T1:first", "T2:third"}},
        {"inserted, edited and deleted before saving: nothing written",
         [&](Dataset &ds) {
             // A row inserted, edited and removed before any save leaves nothing to write.
             ds.append();
             set(ds, "tag_no", "T5");
             ds.post();
             ds.edit();
             set(ds, "tag_name", "five");
             ds.post();
             ds.remove();
         },
         {"T1:first", "T2:second", "T3:third"}},
        {"edited without posting, then deleted: deleted by its stored key",
         [&](Dataset &ds) {
             // remove on a row in Edit state drops the unposted edit, so the delete uses T3, not
             // T7.
             go(ds, "T3");
             ds.edit();
             set(ds, "tag_no", "T7");
             ds.remove();
         },
         {"T1:first", "T2:second"}},
        {"key edited twice: the first key finds the row",
         [&](Dataset &ds) {
             // Two posted key edits of one row: the update still finds it by T2, the key as read,
             // and writes the latest key, T6.
             go(ds, "T2");
             ds.edit();
             set(ds, "tag_no", "T8");
             ds.post();
             ds.edit();
             set(ds, "tag_no", "T6");
             ds.post();
         },
         {"T1:first", "T3:third", "T6:second"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The Transaction leaves its scope without commit, undoing this case's writes.
            qdb::Transaction t(conn()); // every case starts from the same rows
            auto tags = open(QStringLiteral("select * from tag order by tag_no"));
            c.change(*tags);
            // Joins the open transaction, so the rows listed next are visible to this connection
            // only until rollback.
            ASSERT_TRUE(tags->updateBatch()) << tags->lastError().toStdString();
            QStringList stored;
            for (const auto &row : conn().rows(QStringLiteral("select tag_no, tag_name from tag order by tag_no")))
                stored << row[0].toString() + QLatin1Char(':') + row[1].toString();
            EXPECT_EQ(stored, c.stored);
            // Under the open transaction the changes stay pending after updateBatch; acceptBatch
            // marks them done without writing anything.
            tags->acceptBatch();
            EXPECT_FALSE(tags->hasPendingChanges());
        }
        // After rollback the table is back to its three tags for the next case.
        ASSERT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 3);
    }
}

// cancelBatch must bring back the order the rows were read in, even after an insert in the middle,
// a delete, a key edit and a change of sort.
TEST_P(BatchTest, CancelBatchRestoresReadOrderAfterInsertsDeletesAndKeyEdits)
{
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into tag values ('T2', 'second'), ('T3', 'third')")));
    // Descending, the rows read as T3, T2, T1.
    auto tags = open(QStringLiteral("select * from tag order by tag_no desc"));
    // Walks the dataset from the first row and returns its keys; it moves the current row.
    auto order = [&]() {
        QStringList out;
        for (tags->first(); !tags->eof(); tags->next())
            out << tags->fieldByName(QStringLiteral("tag_no")).asString();
        return out;
    };
    ASSERT_EQ(order(), QStringList({"T3", "T2", "T1"}));
    // Record numbers start at 1, so record 2 is T2 and insert places T4 before it.
    tags->setRecNo(2);
    tags->insert(); // before T2
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T4"));
    tags->post();
    tags->first();
    // T4 went in at position 2, so the first row is still T3, which is removed.
    tags->remove();
    // The last row is T1, renamed to T0.
    tags->last();
    tags->edit();
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T0"));
    tags->post();
    // Sorted ascending, the rows are T0, T2 and T4: T3 removed, T1 renamed, T4 inserted.
    tags->setSort(QStringLiteral("tag_no"));
    ASSERT_EQ(order(), QStringList({"T0", "T2", "T4"}));
    // The sort is cleared before cancelling, so the order checked afterwards is the dataset's own.
    tags->setSort(QString());
    tags->cancelBatch();
    EXPECT_EQ(order(), QStringList({"T3", "T2", "T1"}));
    EXPECT_FALSE(tags->hasPendingChanges());
    // Nothing is pending, so the save writes nothing and the table keeps its three tags.
    ASSERT_TRUE(tags->updateBatch());
    EXPECT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 3);
}

// The server ends our session (restart, network, administrator): the next
// read and the next save work again without restarting the program, and a
// save cut off half-way is reported as not written.
// Rows of a table as "a|b|c" texts in key order, for exact comparisons.
struct Rows : QStringList {
    using QStringList::QStringList;
    // Not explicit, so a QStringList converts to Rows and brace lists like Rows({...}) build
    // expected values.
    Rows(const QStringList &list) : QStringList(list) {}
};
// gtest finds PrintTo by argument-dependent lookup in this namespace and uses it to show a failing
// Rows as a comma-separated list.
void PrintTo(const Rows &rows, std::ostream *os)
{
    *os << rows.join(QStringLiteral(", ")).toStdString();
}

// Each row becomes its cells joined by '|', with NULL shown as <null>, so NULL and empty text stay
// distinguishable; "N0|Q3|<null>|" is an unset qty followed by an empty remark.
Rows tableRows(qdb::Connection &c, const QString &sql)
{
    Rows out;
    for (const QVariantList &row : c.rows(sql)) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

TEST_P(BatchTest, ReusedStatementsWriteExactlyTheRowsOfAMixedBatch)
{
    // more documents' rows than the two read: inserts of two shapes (a
    // missing number leaves its column out), updates of different columns,
    // deletes by row id; on two tables, saved twice on one connection
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString doc = QStringLiteral("N%1").arg(round);
        auto head = open(QStringLiteral("select * from doc_m order by doc_no"));
        auto lines = open(QStringLiteral("select * from doc_item order by qrowid"));
        head->append();
        head->fieldByName(QStringLiteral("doc_no")).setValue(doc);
        // Round 0 stores total 10 for N0, round 1 stores 11 for N1.
        head->fieldByName(QStringLiteral("total")).setValue(10 + round);
        head->post();
        // Ordered by doc_no, D1 comes first, so each round renames D1's customer and round 1's
        // value is the one kept.
        head->first(); // D1
        head->edit();
        head->fieldByName(QStringLiteral("cus_name")).setValue(QStringLiteral("丙%1").arg(round));
        head->post();
        for (int i = 1; i <= 6; ++i) {
            lines->append();
            lines->fieldByName(QStringLiteral("doc_no")).setValue(doc);
            lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("Q%1").arg(i));
            // Q3 and Q6 get no qty, giving a second insert shape without that column; they show as
            // <null> in the expected rows.
            if (i % 3 != 0)
                lines->fieldByName(QStringLiteral("qty")).setValue(i);
            lines->post();
        }
        lines->first(); // P1 (round 0) or the first line left of round 0
        lines->edit();
        lines->fieldByName(QStringLiteral("qty")).setValue(100 + round);
        lines->post();
        lines->next();
        lines->edit();
        lines->fieldByName(QStringLiteral("remark")).setValue(QStringLiteral("r%1").arg(round));
        lines->post();
        // The third row in round 0 is the just-appended Q1, so removing it means it is never
        // inserted. In round 1 it is N0's stored Q2, deleted by its row id.
        lines->next();
        lines->remove();
        // Without an error pointer, any failure text is read from each dataset's lastError.
        ASSERT_TRUE(qdb::updateBatches(conn(), {head.get(), lines.get()}))
            << head->lastError().toStdString() << lines->lastError().toStdString();
        EXPECT_FALSE(head->hasPendingChanges());
        EXPECT_FALSE(lines->hasPendingChanges());
    }
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select doc_no, cus_name, total from doc_m order by doc_no")),
              Rows({"D1|丙1|100", "N0||10", "N1||11"}));
    // round 0: P1 qty 100, P2 remark r0, N0's Q1 deleted; round 1: P1 qty
    // 101, P2 remark r1, N0's Q2 deleted
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select doc_no, item_no, qty, remark from doc_item "
                                               "order by doc_no, item_no")),
              Rows({"D1|P1|101|", "D1|P2|2|r1", "N0|Q3|<null>|", "N0|Q4|4|", "N0|Q5|5|", "N0|Q6|<null>|", "N1|Q1|1|",
                    "N1|Q2|2|", "N1|Q3|<null>|", "N1|Q4|4|", "N1|Q5|5|", "N1|Q6|<null>|"}));
}

// Three ways of giving a text an empty value must all store ''. They are an empty value read back
// from the table, a null QString, and an untouched seeded remark.
TEST_P(BatchTest, EmptyTextReadBackIsWrittenAsEmptyTextNeverNull)
{
    // an empty text read from the database and copied into another row
    // (or written back) stays '' on both engines
    auto lines = open(QStringLiteral("select * from doc_item order by qrowid"));
    // Holds the empty remark exactly as it came from the database.
    const QVariant readRemark = lines->fieldByName(QStringLiteral("remark")).value();
    EXPECT_TRUE(readRemark.toString().isEmpty());
    lines->append();
    lines->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D1"));
    lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("P3"));
    // The new row P3 gets that read-back value as its remark.
    lines->fieldByName(QStringLiteral("remark")).setValue(readRemark);
    lines->post();
    lines->first();
    lines->edit();
    // QVariant(QString()) holds a null QString, and the test expects it stored as '' rather than
    // NULL.
    lines->fieldByName(QStringLiteral("remark")).setValue(QVariant(QString()));
    lines->post();
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_item where remark is null")).toInt(), 0);
    // 3 = P1 set to the null string, P2 untouched and the new P3.
    EXPECT_EQ(one(QStringLiteral("select count(*) from doc_item where remark = ''")).toInt(), 3);
}

TEST_P(BatchTest, NewRowsCrossingStatementsKeepRowIdsAndFireTheirTriggersOnce)
{
    // 2,345 rows of one shape go as several statements of many rows on both
    // engines: each keeps its own row id and a trigger counts every row.
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    // A one-row counter that the trigger increments for each inserted line.
    ASSERT_TRUE(conn().exec(QStringLiteral("create table tally (n integer)")));
    ASSERT_TRUE(conn().exec(QStringLiteral("insert into tally values (0)")));
    const QString trigger = server ? QStringLiteral("create function count_line() returns trigger as $$ begin "
                                                    "update tally set n = n + 1; return new; end $$ language plpgsql")
                                   : QStringLiteral("create trigger count_line after insert on doc_item "
                                                    "begin update tally set n = n + 1; end");
    ASSERT_TRUE(conn().exec(trigger)) << conn().lastError().toStdString();
    if (server) {
        ASSERT_TRUE(conn().exec(QStringLiteral("create trigger count_line after insert on doc_item "
                                               "for each row execute function count_line()")));
    }
    // 2,345 new rows, enough to span several insert statements.
    constexpr int count = 2345;
    auto lines = open(QStringLiteral("select * from doc_item where doc_no = 'D7'"));
    for (int i = 0; i < count; ++i) {
        lines->append();
        lines->fieldByName(QStringLiteral("doc_no")).setValue(QStringLiteral("D7"));
        lines->fieldByName(QStringLiteral("item_no")).setValue(QStringLiteral("N%1").arg(i));
        lines->fieldByName(QStringLiteral("qty")).setValue(i);
        lines->post();
    }
    ASSERT_TRUE(lines->updateBatch()) << lines->lastError().toStdString();
    // The counter equals 2,345, so each row fired the insert trigger exactly once.
    EXPECT_EQ(one(QStringLiteral("select n from tally")).toInt(), count);
    // Maps each stored qrowid to its item_no; 2,345 entries means every row got a distinct id.
    std::map<qint64, QString> stored;
    for (const QVariantList &row :
         conn().rows(QStringLiteral("select qrowid, item_no from doc_item where doc_no = 'D7'")))
        stored[row[0].toLongLong()] = row[1].toString();
    ASSERT_EQ(stored.size(), size_t(count));
    int checked = 0;
    // A qrowid not stored would make operator[] insert an empty name and fail the comparison.
    for (lines->first(); !lines->eof(); lines->next(), ++checked)
        EXPECT_EQ(stored[lines->fieldByName(QStringLiteral("qrowid")).asInteger()],
                  lines->fieldByName(QStringLiteral("item_no")).asString());
    EXPECT_EQ(checked, count);
}

TEST_P(BatchTest, ARowFailingInALaterStatementWritesNothingAndIsNamed)
{
    // the 1,700th of 2,500 new tags repeats a stored key: the second
    // statement of many rows fails after the first went in
    auto tags = open(QStringLiteral("select * from tag order by tag_no"));
    // Row 1700 reuses T1, which is already stored.
    for (int i = 1; i <= 2500; ++i) {
        tags->append();
        tags->fieldByName(QStringLiteral("tag_no"))
            .setValue(i == 1700 ? QStringLiteral("T1") : QStringLiteral("N%1").arg(i));
        tags->fieldByName(QStringLiteral("tag_name")).setValue(QStringLiteral("new"));
        tags->post();
    }
    EXPECT_FALSE(tags->updateBatch());
    const QString error = tags->lastError();
    // The message names the failing row by its position 1700 and by its key value, in the
    // message's own wording.
    EXPECT_TRUE(error.contains(QStringLiteral("第 1700 筆"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("tag_no = T1"))) << error.toStdString();
    // The rows already sent by the earlier statement were undone with the transaction, which is no
    // longer open.
    EXPECT_FALSE(conn().inTransaction());
    // Only the seeded T1 remains.
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select * from tag order by tag_no")), Rows({"T1|first"}));
    EXPECT_TRUE(tags->hasPendingChanges());

    // Locating on tag_no and tag_name together finds the new T1 (tag_name new), not the stored one
    // (tag_name first).
    ASSERT_TRUE(tags->locate(QStringLiteral("tag_no;tag_name"), {QStringLiteral("T1"), QStringLiteral("new")}));
    tags->edit();
    // N1700 follows the naming of every other new row.
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("N1700"));
    tags->post();
    ASSERT_TRUE(tags->updateBatch()) << tags->lastError().toStdString();
    // 2501 = the seeded T1 plus 2,500 new tags.
    EXPECT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 2501);
}

TEST_P(BatchTest, AFailedRowOfReusedStatementsKeepsEveryChangePending)
{
    auto tags = open(QStringLiteral("select * from tag order by tag_no"));
    auto lines = open(QStringLiteral("select * from doc_item order by qrowid"));
    lines->first();
    lines->edit();
    lines->fieldByName(QStringLiteral("qty")).setValue(7);
    lines->post();
    // the fourth insert of one shape repeats a key: it fails on a statement
    // already run three times in the transaction
    const char *keys[] = {"T2", "T3", "T4", "T1", "T5"};
    for (const char *key : keys) {
        tags->append();
        tags->fieldByName(QStringLiteral("tag_no")).setValue(QString::fromLatin1(key));
        tags->fieldByName(QStringLiteral("tag_name")).setValue(QStringLiteral("new"));
        tags->post();
    }
    // Snapshots of both tables before the save, compared after it fails.
    const Rows tagsBefore = tableRows(conn(), QStringLiteral("select * from tag order by tag_no"));
    const Rows linesBefore = tableRows(conn(), QStringLiteral("select item_no, qty from doc_item order by item_no"));
    QString error;
    EXPECT_FALSE(qdb::updateBatches(conn(), {lines.get(), tags.get()}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(lines->hasPendingChanges());
    EXPECT_TRUE(tags->hasPendingChanges());
    // Both tables match their snapshots: even the line edit, saved in the same call, left no
    // trace.
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select * from tag order by tag_no")), tagsBefore);
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select item_no, qty from doc_item order by item_no")), linesBefore);

    // the connection goes on working; after the fix everything is written once
    ASSERT_TRUE(tags->locate(QStringLiteral("tag_no;tag_name"), {QStringLiteral("T1"), QStringLiteral("new")}));
    tags->edit();
    tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T6"));
    tags->post();
    // The same connection saves both datasets after the failure, each change exactly once.
    ASSERT_TRUE(qdb::updateBatches(conn(), {lines.get(), tags.get()}, &error)) << error.toStdString();
    // T1 keeps its stored name; the renamed new row is T6.
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select * from tag order by tag_no")),
              Rows({"T1|first", "T2|new", "T3|new", "T4|new", "T5|new", "T6|new"}));
    // P1 carries the qty 7 that was pending through the failed save.
    EXPECT_EQ(tableRows(conn(), QStringLiteral("select item_no, qty from doc_item order by item_no")),
              Rows({"P1|7", "P2|2"}));
}

// Ends this connection's server session at chosen moments and checks that reading, saving and
// plain statements recover.
TEST_P(BatchTest, ALostServerConnectionIsOpenedAgain)
{
    // Only the server engine has a session that can be ended from outside.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file has no connection to lose";
    // A second connection, needed because a session cannot usefully be ended by a command sent
    // over itself.
    auto other = db->connectAgain();
    auto kill = [&]() {
        // pg_backend_pid, read over conn, identifies its server process; pg_terminate_backend, run
        // from the other connection, ends that process.
        const QVariant pid = one(QStringLiteral("select pg_backend_pid()"));
        ASSERT_TRUE(other->exec(QStringLiteral("select pg_terminate_backend(?)"), {pid}))
            << other->lastError().toStdString();
    };

    // The first use after the kill must open a new session and read the row.
    kill();
    auto head = open(QStringLiteral("select * from doc_m"));
    ASSERT_TRUE(head->isActive());
    EXPECT_EQ(head->recordCount(), 1);

    // The session is ended again before the save, which still has to succeed and be visible to the
    // other connection.
    kill();
    head->edit();
    head->fieldByName(QStringLiteral("total")).setValue(300);
    head->post();
    ASSERT_TRUE(head->updateBatch()) << head->lastError().toStdString();
    EXPECT_EQ(other->scalar(QStringLiteral("select total from doc_m")).toDouble(), 300.0);

    head->edit();
    head->fieldByName(QStringLiteral("total")).setValue(400);
    head->post();
    {
        // Here the session ends inside a caller's transaction. The save and the commit both fail,
        // nothing is stored, and the change stays pending for the next save outside any
        // transaction.
        qdb::Transaction t(conn());
        kill();
        EXPECT_FALSE(head->updateBatch());
        EXPECT_FALSE(t.commit());
    }
    // The ended session left no transaction on the connection.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(head->hasPendingChanges());
    EXPECT_EQ(other->scalar(QStringLiteral("select total from doc_m")).toDouble(), 300.0);
    ASSERT_TRUE(head->updateBatch()) << head->lastError().toStdString();
    EXPECT_EQ(other->scalar(QStringLiteral("select total from doc_m")).toDouble(), 400.0);

    // a write outside any transaction is not sent twice; its message says why
    kill();
    // This exec is sent while the session is already gone, so it fails instead of being sent
    // again.
    EXPECT_FALSE(conn().exec(QStringLiteral("update doc_m set total = 1")));
    EXPECT_TRUE(conn().lastError().startsWith(QStringLiteral("與資料庫伺服器的連線中斷")))
        << conn().lastError().toStdString();
    // The next statement runs on a reopened session.
    EXPECT_TRUE(conn().exec(QStringLiteral("update doc_m set total = 1")));
}

// The rights a window hands down: each refusal leaves rows and state as they
// were, and what is allowed still works.
TEST_P(BatchTest, WriteRightsRefuseWhatTheyDoNotGrant)
{
    struct Case {
        const char *name;
        // Built from a brace list of three flags in the order append, modify, remove, as the cases
        // show; {} grants all three.
        qdb::WriteRights rights;
        bool append, editStored, removeStored;
    } cases[] = {
        {"view only", qdb::WriteRights::none(), false, false, false},
        {"add", {true, false, false}, true, false, false},
        {"save", {false, true, false}, false, true, false},
        {"delete", {false, false, true}, false, false, true},
        {"all", {}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto tags = open(QStringLiteral("select * from tag"));
        tags->setWriteRights(c.rights);
        EXPECT_EQ(tags->canAppend(), c.append);
        EXPECT_EQ(tags->canModify(), c.editStored);
        EXPECT_EQ(tags->canRemove(), c.removeStored);
        // Without the modify right edit returns false and the dataset stays in Browse.
        EXPECT_EQ(tags->edit(), c.editStored);
        EXPECT_EQ(tags->state(), c.editStored ? qdb::DatasetState::Edit : qdb::DatasetState::Browse);
        tags->cancel();
        // Removing the only row drops the count to 0 when allowed.
        EXPECT_EQ(tags->remove(), c.removeStored);
        EXPECT_EQ(tags->recordCount(), c.removeStored ? 0 : 1);
        // Brings back any removed row, so append below starts from the one stored tag.
        tags->cancelBatch();
        EXPECT_EQ(tags->append(), c.append);
        // 2 = the stored T1 plus the appended row.
        EXPECT_EQ(tags->recordCount(), c.append ? 2 : 1);
        if (!c.append) {
            EXPECT_EQ(tags->lastError(), QStringLiteral("沒有權限!"));
            EXPECT_EQ(tags->state(), qdb::DatasetState::Browse);
            continue;
        }
        // A new row not yet written changes under the add right alone.
        tags->fieldByName(QStringLiteral("tag_no")).setValue(QStringLiteral("T2"));
        ASSERT_TRUE(tags->post());
        // Even under the add right alone the current row can be modified, because it is the
        // unsaved new row.
        EXPECT_TRUE(tags->canModify());
        EXPECT_TRUE(tags->edit());
        ASSERT_TRUE(tags->post());
        // Writing the new row needs only the add right.
        ASSERT_TRUE(tags->updateBatch()) << tags->lastError().toStdString();
        EXPECT_EQ(one(QStringLiteral("select count(*) from tag")).toInt(), 2);
        // Removes the new tag outside the dataset so the next case starts with T1 alone.
        ASSERT_TRUE(conn().exec(QStringLiteral("delete from tag where tag_no = 'T2'")));
    }
}

// Rights applied after a change was posted are also checked when saving, so a pending update is
// not written under rights lacking modify.
TEST_P(BatchTest, PendingChangesTheRightsForbidAreNotWritten)
{
    auto tags = open(QStringLiteral("select * from tag"));
    ASSERT_TRUE(tags->edit());
    tags->fieldByName(QStringLiteral("tag_name")).setValue(QStringLiteral("changed"));
    ASSERT_TRUE(tags->post());
    // Append and remove are granted, modify is not.
    tags->setWriteRights({true, false, true});
    EXPECT_FALSE(tags->updateBatch());
    // The refusal writes nothing, keeps the change pending and sets the same message as a refused
    // edit.
    EXPECT_EQ(tags->lastError(), QStringLiteral("沒有權限!"));
    EXPECT_TRUE(tags->hasPendingChanges());
    EXPECT_EQ(one(QStringLiteral("select tag_name from tag")).toString(), QStringLiteral("first"));
    {
        // A write the caller allows under a right of its own.
        const qdb::RightsBypass approval(*tags);
        ASSERT_TRUE(tags->updateBatch()) << tags->lastError().toStdString();
    }
    EXPECT_EQ(one(QStringLiteral("select tag_name from tag")).toString(), QStringLiteral("changed"));
    // With the bypass gone the rights apply again, so edit is refused.
    EXPECT_FALSE(tags->edit());
}

// A dataset with no connection, whose fields are defined in memory, ignores write rights entirely.
TEST_P(BatchTest, DatasetsInMemoryAreNeverRefused)
{
    // Built without a connection; defineField and createDataset give it one integer column.
    Dataset rows;
    rows.defineField(QStringLiteral("n"), qdb::FieldType::Integer);
    rows.createDataset();
    rows.setWriteRights(qdb::WriteRights::none());
    EXPECT_TRUE(rows.append());
    EXPECT_TRUE(rows.post());
    EXPECT_TRUE(rows.edit());
}

// Instantiates every test of the fixture once for each engine.
QUELT_INSTANTIATE_ENGINES(BatchTest);

} // namespace
