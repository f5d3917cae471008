/*
 * Tests the database schema layer. It covers the SQL script splitter, the per-engine type mapping,
 * the rows and shape of a newly made database, the zipcode database, how createDatabase fails, and
 * the create and upgrade modes of the external mkdb tool. declaredTables() parses the schema
 * folder's create table statements into ordered column lists, and the table tests compare those
 * lists with what each engine reports. Parameterised suites run once per engine given by
 * QUELT_INSTANTIATE_ENGINES. Tool tests start the QUELT_MKDB binary through mkdb(); those that
 * change an existing database first close the test's connection and afterwards read through
 * connectAgain().
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "support/testdb.h"

namespace {

// Root folder passed to createDatabase, createZipcodeDatabase and the tool's --schema option;
// declaredTables() also reads its schema subfolder directly.
const QString kDatabaseDir = QStringLiteral(QUELT_SOURCE_DIR "/database");
// Name of the first company the seed rows create; most queries below filter by it or compare with
// it.
const QString kComp = QStringLiteral("範例公司");

// Every table the windows rely on.
const QStringList kTables = {
    "company",        "sysset",       "account",         "acctright",    "sampleright", "cuery",      "userlogin",
    "custom",         "cusatt",       "cushis",          "store",        "catlog",      "driver",     "driver_cost",
    "board",          "item",         "item_type1",      "item_type2",   "item_store",  "item_spec",  "item_sup",
    "item_def",       "item_ps",      "item_bom",        "stock_m",      "stock_item",  "acct_stock", "stock_itembom",
    "stock_itemspec", "stock_itemsn", "rec_doc",         "indus_m",      "indus_item",  "ptemp",      "ptemp1",
    "report1",        "report2",      "trantmp",         "acct_over",    "service_m",   "report",     "inv_set",
    "inv_m",          "inv",          "stock_balance",   "acc_type",     "acct",        "fincm",      "fincd",
    "acct_m",         "acct_check",   "acct_bank",       "service_ar",   "finsam_m",    "finsam_d",   "finsam_p",
    "not_bank",       "bank",         "cash_op",         "cash",         "che",         "che_det",    "che_dep",
    "finpos",         "finset",       "stock_m2",        "stock_item2",  "cflow",       "fortune",    "dep",
    "care",           "for_brlist",   "for_brlist_item", "for_change",   "mail_m",      "mail_cus",   "sms",
    "schedule",       "service_item", "service_his",     "service_list", "for_re",      "active_m",   "active_list",
    "social"};

// One column as parsed from a create table statement, reduced to what the tests compare: its name,
// a normalised type and whether it must be given on insert.
struct DeclaredColumn {
    QString name; // lower case
    // Any other type keeps the first word after the column name exactly as written, case included,
    // so only a column written as lower-case "text" counts as text in the default-value test.
    QString type; // "text", "double precision", "integer", "qrowid"
    // Set by a plain substring search of everything after the column name.
    bool notNull = false;
};
using DeclaredTables = std::map<QString, std::vector<DeclaredColumn>>;

// The tables as the schema files declare them.
DeclaredTables declaredTables()
{
    // Keyed by lower-cased table name. A table declared in two statements appends both column
    // lists to the same entry, because operator[] returns the existing vector.
    DeclaredTables tables;
    // DotMatchesEverything lets the greedy (.*) span the whole multi-line column list up to the
    // statement's final ")". The pattern is case-sensitive, so only statements written as
    // lower-case "create table" are read.
    static const QRegularExpression head(QStringLiteral("^create table (\\w+) \\((.*)\\)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QDir dir(kDatabaseDir + QStringLiteral("/schema"));
    // Files are read in name order, so tables declared in several files keep a stable column
    // order.
    for (const QString &name : dir.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // An unreadable file is skipped silently; its tables then fail the find in
        // HasEveryTableAsDeclared rather than failing here.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // splitSqlScript drops each statement's terminating semicolon, which is what lets the
        // regex's ")$" anchor match.
        for (const qdb::ScriptStatement &s : qdb::splitSqlScript(QString::fromUtf8(file.readAll()))) {
            const auto m = head.match(s.text);
            if (!m.hasMatch())
                continue;
            auto &columns = tables[m.captured(1).toLower()];
            // Each column must sit on its own line. For "(\n  x text default '',\n  y double
            // precision not null,\n  primary key (x)\n)" the lines give an empty one (skipped), x
            // with type text and notNull false, y with type double precision and notNull true, and
            // the primary key line (skipped).
            for (QString line : m.captured(2).split(QLatin1Char('\n'))) {
                line = line.trimmed();
                if (line.endsWith(QLatin1Char(',')))
                    line.chop(1);
                if (line.isEmpty() || line.startsWith(QLatin1String("primary key")))
                    continue;
                DeclaredColumn c;
                // The name is the first space-separated word; trimmed() has already removed the
                // indentation.
                c.name = line.section(QLatin1Char(' '), 0, 0).toLower();
                const QString rest = line.section(QLatin1Char(' '), 1);
                // QROWID and any type beginning with "double" are matched by prefix, because the
                // latter is two words. Any other type keeps its first word, so "integer not null"
                // yields "integer".
                c.type = rest.startsWith(QLatin1String("QROWID"))   ? QStringLiteral("qrowid")
                         : rest.startsWith(QLatin1String("double")) ? QStringLiteral("double precision")
                                                                    : rest.section(QLatin1Char(' '), 0, 0);
                c.notNull = rest.contains(QLatin1String("not null"));
                columns.push_back(c);
            }
        }
    }
    return tables;
}

// Takes the list by value and returns a lower-cased copy, so names reported by either engine
// compare with the lower-cased declared names.
QStringList lower(QStringList list)
{
    for (QString &s : list)
        s = s.toLower();
    return list;
}

// ---------------------------------------------------------------- splitting

TEST(SchemaScript, SplitsStatementsAtLineEnds)
{
    // Each case pairs the expected statement texts with the 1-based line on which each statement's
    // text starts; the two lists run in parallel.
    struct Case {
        const char *name;
        QString script;
        QStringList texts;
        QList<int> lines;
    };
    // The expected texts show the splitter's rules. The terminating semicolon is dropped. A "--"
    // comment outside quotes is removed, but the rest of its line stays, trailing space included.
    // A semicolon ends a statement only when nothing but a comment or whitespace follows it on
    // that line. Single quotes, doubled quotes, $$ bodies and trigger begin…end bodies hide
    // semicolons and dashes. The reported line skips leading comments and blanks, giving 3 in the
    // second case.
    const Case cases[] = {
        {"two statements",
         "create table a (x text);\ncreate table b (y text);\n",
         {"create table a (x text)", "create table b (y text)"},
         {1, 2}},
        {"comment lines dropped",
         "-- heading\n\ncreate table a (\n  x text -- why\n);\n",
         {"create table a (\n  x text \n)"},
         {3}},
        {"semicolon inside quotes", "insert into t values ('a;\nb');\n", {"insert into t values ('a;\nb')"}, {1}},
        {"dashes inside quotes", "insert into t values ('--x');\n", {"insert into t values ('--x')"}, {1}},
        {"doubled quote", "insert into t values ('it''s; -- so');\n", {"insert into t values ('it''s; -- so')"}, {1}},
        {"comment after the end", "select 1; -- done\nselect 2;\n", {"select 1", "select 2"}, {1, 2}},
        {"semicolon inside a line", "select 1; select 2\n;\n", {"select 1; select 2"}, {1}},
        {"last statement without semicolon", "select 1;\r\nselect 2\r\n", {"select 1", "select 2"}, {1, 2}},
        {"nothing but comments", "-- a\n-- b\n", {}, {}},
        {"dollar-quoted body",
         "create function f() returns void as $$\nbegin\n  perform 1;\nend\n$$;\nselect 1;\n",
         {"create function f() returns void as $$\nbegin\n  perform 1;\nend\n$$", "select 1"},
         {1, 6}},
        {"trigger body",
         "create trigger t after insert on a\nbegin\n  insert into b values (1);\nend;\nselect 1;\n",
         {"create trigger t after insert on a\nbegin\n  insert into b values (1);\nend", "select 1"},
         {1, 5}},
        {"trigger without body",
         "create trigger t after insert on a\nfor each row execute function f();\nselect 1;\n",
         {"create trigger t after insert on a\nfor each row execute function f()", "select 1"},
         {1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The size check is an ASSERT, so a length mismatch ends the case before got[i] could
        // index past either list.
        const QList<qdb::ScriptStatement> got = qdb::splitSqlScript(c.script);
        ASSERT_EQ(got.size(), c.texts.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text.toStdString(), c.texts[i].toStdString());
            EXPECT_EQ(got[i].line, c.lines[i]);
        }
    }
}

TEST(SchemaScript, MapsPortableTypesOutsideQuotes)
{
    // The DDL contains QROWID and blob inside a quoted default as well as outside it. Only the
    // unquoted ones are rewritten: SQLite gets an autoincrement integer key and keeps blob, while
    // PostgreSQL gets an identity bigint, bytea, and collate "C" on the text column.
    const QString ddl = QStringLiteral("create table t (qrowid QROWID, pic blob, note text default 'QROWID blob')");
    EXPECT_EQ(qdb::mapSchemaTypes(qdb::Engine::SQLite, ddl).toStdString(),
              "create table t (qrowid integer primary key autoincrement, pic blob, note text default 'QROWID blob')");
    EXPECT_EQ(qdb::mapSchemaTypes(qdb::Engine::PostgreSQL, ddl).toStdString(),
              "create table t (qrowid bigint generated by default as identity primary key, pic bytea, "
              "note text collate \"C\" default 'QROWID blob')");
    // only table columns take the collation
    EXPECT_EQ(qdb::mapSchemaTypes(qdb::Engine::PostgreSQL, QStringLiteral("insert into t (note) values ('text')"))
                  .toStdString(),
              "insert into t (note) values ('text')");
}

// ------------------------------------------------------------ the new database

class NewDatabase : public ::testing::TestWithParam<qdb::Engine> {};

// The one-argument TestDatabase already holds the schema and seed rows, as these queries rely on.
// Tests below that pass false get a database they fill themselves.
TEST_P(NewDatabase, HoldsTheFirstCompany)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();

    auto company = c.rows("select comp_name, comp_cur, comp_K, comp_title from company");
    // Exactly one company row; comp_title reads back as an empty string rather than null.
    ASSERT_EQ(company.size(), 1u);
    EXPECT_EQ(company[0][0].toString(), kComp);
    EXPECT_EQ(company[0][1].toString(), "NT$");
    EXPECT_DOUBLE_EQ(company[0][2].toDouble(), 1.0);
    EXPECT_EQ(company[0][3].toString(), "");

    // Exactly one user is seeded, so every later query for admin's rows sees only that user.
    auto users = c.rows("select comp, user_no, user_name, user_pas, user_store from account");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0][0].toString(), kComp);
    EXPECT_EQ(users[0][1].toString(), "admin");
    EXPECT_EQ(users[0][2].toString(), "管理者");
    // the empty password, stored as its hash
    EXPECT_TRUE(users[0][3].toString().startsWith("$argon2id$"));
    EXPECT_EQ(users[0][4].toString(), "總公司");

    // The login offers admin under the warehouse it finds in store.
    EXPECT_EQ(c.scalar("select count(*) from store s join account a on a.comp = s.comp "
                       "and a.user_store = s.store_no where s.comp = ? and a.user_no = 'admin'",
                       {kComp})
                  .toInt(),
              1);
    // With exactly one store, the join above is matching the only warehouse there is.
    EXPECT_EQ(c.scalar("select count(*) from store").toInt(), 1);

    // The single currency row has zero decimals, which matches the "%.0f" format it carries.
    auto currency = c.rows("select comp, cuery_no, cuery_num, cuery_dec, cuery_for, cuery_for2 from cuery");
    ASSERT_EQ(currency.size(), 1u);
    EXPECT_EQ(currency[0][0].toString(), kComp);
    EXPECT_EQ(currency[0][1].toString(), "NT$");
    EXPECT_DOUBLE_EQ(currency[0][2].toDouble(), 1.0);
    EXPECT_EQ(currency[0][3].toInt(), 0);
    EXPECT_EQ(currency[0][4].toString(), "%.0f");
    EXPECT_EQ(currency[0][5].toString(), "0");
}

// Each expected row is looked up by company and sysno, and sysmemo must read back as empty for all
// of them.
TEST_P(NewDatabase, HoldsTheSixteenParameters)
{
    qtest::TestDatabase db(GetParam());
    struct Row {
        const char *sysno, *sysname, *sysval, *sysset1, *sysset2, *sysshow;
    };
    const Row expected[] = {
        {"C001", "數量小數", "0", "0", "%.0f", "Y"}, {"C002", "單價小數", "0", "0", "%.0f", "Y"},
        {"C003", "金額小數", "0", "0", "%.0f", "Y"}, {"C004", "稅金", "0.05", "0.05", "", "Y"},
        {"C005", "成本", "1", "1", "", "Y"},         {"C006", "單別代號", "R", "R", "", "Y"},
        {"P007", "倉儲", "Y", "Y", "", "Y"},         {"S001", "可否低於成本", "N", "", "", "N"},
        {"S002", "可否低於庫存", "N", "", "", "N"},  {"S003", "價格載入次序", "Y", "1", "", "N"},
        {"B001", "產品條碼", "0", "", "", "N"},      {"B002", "規格條碼", "0", "", "", "N"},
        {"U001", "產品資料傳輸", "Y", "", "", "Y"},  {"U002", "客戶廠商傳輸", "Y", "", "", "Y"},
        {"U003", "庫存單據傳輸", "Y", "", "", "Y"},  {"U004", "帳款單據傳輸", "Y", "", "", "Y"},
    };
    // The total must equal the sixteen listed rows, so the seed adds no parameter beyond them.
    EXPECT_EQ(db.connection().scalar("select count(*) from sysset").toInt(), 16);
    for (const Row &r : expected) {
        SCOPED_TRACE(r.sysno);
        auto rows = db.connection().rows(
            "select sysname, sysval, sysset1, sysset2, sysshow, sysmemo from sysset where comp = ? and sysno = ?",
            {kComp, QString::fromUtf8(r.sysno)});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), QString::fromUtf8(r.sysname));
        EXPECT_EQ(rows[0][1].toString(), QString::fromUtf8(r.sysval));
        EXPECT_EQ(rows[0][2].toString(), QString::fromUtf8(r.sysset1));
        EXPECT_EQ(rows[0][3].toString(), QString::fromUtf8(r.sysset2));
        EXPECT_EQ(rows[0][4].toString(), QString::fromUtf8(r.sysshow));
        EXPECT_EQ(rows[0][5].toString(), "");
    }
    // The parameters page lists eleven of them.
    EXPECT_EQ(db.connection().scalar("select count(*) from sysset where sysshow = 'Y'").toInt(), 11);
}

// Checks that admin holds one acctright row per sampleright template, and that each row carries
// the template's values.
TEST_P(NewDatabase, GivesAdminOneRightsRowPerTemplate)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const int templates = c.scalar("select count(*) from sampleright").toInt();
    ASSERT_GT(templates, 0);
    // Distinct u_prog equals the row count, so u_prog identifies a template, and the join below
    // can match each rights row to exactly one template.
    EXPECT_EQ(c.scalar("select count(distinct u_prog) from sampleright").toInt(), templates);
    EXPECT_EQ(c.scalar("select count(*) from acctright where comp = ? and user_no = 'admin'", {kComp}).toInt(),
              templates);
    // Each rights row carries its template's name and flags.
    EXPECT_EQ(c.scalar("select count(*) from acctright a join sampleright s on s.u_prog = a.u_prog "
                       "where a.u_progname = s.u_progname and a.u_view = s.u_view and a.u_add = s.u_add "
                       "and a.u_delete = s.u_delete and a.u_save = s.u_save and a.u_ptint = s.u_ptint "
                       "and a.u_lock = s.u_lock and a.u_cost = s.u_cost")
                  .toInt(),
              templates);
}

TEST_P(NewDatabase, HasEveryTableAsDeclared)
{
    qtest::TestDatabase db(GetParam());
    // Parsed once and shared by the per-table checks and the closing count.
    const DeclaredTables declared = declaredTables();
    for (const QString &table : kTables) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(db.connection().hasTable(table));
        auto it = declared.find(table);
        ASSERT_NE(it, declared.end());
        QStringList names;
        for (const DeclaredColumn &col : it->second)
            names << col.name;
        // QStringList equality is ordered, so the engine must report columns in the order the
        // schema declares them.
        EXPECT_EQ(lower(db.connection().columns(table)), names);
    }
    // Every listed table was found among the declared ones, so equal sizes mean the schema
    // declares no table that the list lacks, provided the list holds no duplicates.
    EXPECT_EQ(declared.size(), size_t(kTables.size())) << "a table is missing from the list";
    // stock_m is keyed by company, type and number; stock_item by its row id alone.
    EXPECT_EQ(lower(db.connection().primaryKey("stock_m")), QStringList({"comp", "stock_type", "stock_no"}));
    EXPECT_EQ(lower(db.connection().primaryKey("stock_item")), QStringList({"qrowid"}));
    // texts sort by their bytes whatever the server's locale (SQLite always does)
    if (GetParam() == qdb::Engine::PostgreSQL) {
        // coalesce turns a null collation_name, meaning the column takes the database default,
        // into '' so that such columns are counted too. Zero means every text column uses the C
        // collation.
        EXPECT_EQ(db.connection()
                      .scalar("select count(*) from information_schema.columns "
                              "where table_schema = current_schema() and data_type = 'text' "
                              "and coalesce(collation_name, '') <> 'C'")
                      .toInt(),
                  0);
    }
}

// For each declared table, this empties the table and inserts rows that give only the not-null
// columns. It then checks that each other text column reads back as '' and that qrowid values are
// present and distinct.
TEST_P(NewDatabase, TextColumnsDefaultToEmptyAndRowIdsAreGiven)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const DeclaredTables declared = declaredTables();
    for (const auto &[table, columns] : declared) {
        SCOPED_TRACE(table.toStdString());
        // Seed rows are deleted first so that the counts below see only the rows inserted here.
        ASSERT_TRUE(c.exec(QStringLiteral("delete from %1").arg(table)));
        // Only the key columns are given; everything else takes its default.
        QStringList given, marks;
        QVariantList values;
        bool hasRowId = false;
        for (const DeclaredColumn &col : columns) {
            hasRowId |= col.type == QLatin1String("qrowid");
            if (col.notNull) {
                given << col.name;
                marks << "?";
                // Every not-null column gets the same placeholder string, whatever its declared
                // type.
                values << QStringLiteral("鍵");
            }
        }
        // A qrowid table gets two identical inserts. Its key is the row id alone, so both must be
        // accepted, and the distinct count at the end proves each got its own id. Other tables get
        // one row, so a key made of the given columns is never repeated.
        for (int n = 0; n < (hasRowId ? 2 : 1); ++n) {
            const QString sql =
                given.isEmpty()
                    ? QStringLiteral("insert into %1 default values").arg(table)
                    : QStringLiteral("insert into %1 (%2) values (%3)").arg(table, given.join(", "), marks.join(", "));
            ASSERT_TRUE(c.exec(sql, values)) << c.lastError().toStdString();
        }
        QStringList where;
        // The where clause lists the given columns in the same order as values, so one values list
        // binds both the insert and these counts.
        for (const QString &g : given)
            where << g + " = ?";
        for (const DeclaredColumn &col : columns) {
            if (col.type != QLatin1String("text") || col.notNull)
                continue;
            SCOPED_TRACE(col.name.toStdString());
            // For a table with not-null comp and store_no and a nullable text note, this runs
            // "select count(*) from t where note = '' and comp = ? and store_no = ?", which must
            // return 1.
            const QString sql =
                QStringLiteral("select count(*) from %1 where %2 = ''%3")
                    .arg(table, col.name, where.isEmpty() ? QString() : QString(" and " + where.join(" and ")));
            EXPECT_EQ(c.scalar(sql, values).toInt(), hasRowId ? 2 : 1);
        }
        if (hasRowId) {
            // Distinct non-null ids must equal all rows, so no row lacks an id and no two share
            // one.
            EXPECT_EQ(
                c.scalar(QStringLiteral("select count(distinct qrowid) from %1 where qrowid is not null").arg(table))
                    .toInt(),
                c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt());
        }
    }
}

TEST_P(NewDatabase, ZipcodeFileHasEveryCityAndDistrict)
{
    // Passing false gives an empty database; only the ZIPCODE table created next is queried.
    qtest::TestDatabase db(GetParam(), false);
    QString error;
    ASSERT_TRUE(qdb::createZipcodeDatabase(db.connection(), kDatabaseDir, &error)) << error.toStdString();
    qdb::Connection &c = db.connection();
    EXPECT_EQ(c.scalar("select count(distinct CITY) from ZIPCODE").toInt(), 22);
    EXPECT_EQ(c.scalar("select count(*) from ZIPCODE").toInt(), 368);
    // The count of city and area pairs equals the row count, so no pair appears twice: each
    // district has a single row.
    EXPECT_EQ(c.scalar("select count(*) from (select CITY, AREA from ZIPCODE group by CITY, AREA) t").toInt(), 368);
    struct Known {
        const char *city, *area, *zip;
    };
    const Known known[] = {
        {"臺北市", "中正區", "100"}, {"高雄市", "鳳山區", "830"}, {"金門縣", "金城鎮", "893"},
        {"連江縣", "南竿鄉", "209"}, {"新北市", "板橋區", "220"}, {"臺中市", "西屯區", "407"},
        {"臺南市", "中西區", "700"}, {"新竹市", "香山區", "300"}, {"嘉義市", "西區", "600"},
        {"花蓮縣", "富里鄉", "983"}, {"臺東縣", "達仁鄉", "966"}, {"澎湖縣", "馬公市", "880"},
        {"屏東縣", "恆春鎮", "946"}, {"桃園市", "蘆竹區", "338"}, {"基隆市", "七堵區", "206"},
    };
    for (const Known &k : known) {
        SCOPED_TRACE(k.area);
        auto rows = c.rows("select ZIP, ROAD, NUM from ZIPCODE where CITY = ? and AREA = ?",
                           {QString::fromUtf8(k.city), QString::fromUtf8(k.area)});
        // One row per known district, with the road and number columns empty.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), QString::fromUtf8(k.zip));
        EXPECT_EQ(rows[0][1].toString(), "");
        EXPECT_EQ(rows[0][2].toString(), "");
    }
    // The wizard's first list: every city once.
    EXPECT_EQ(c.rows("select distinct CITY from ZIPCODE").size(), 22u);
}

// A failing statement names its file and line, and nothing of the run stays.
TEST_P(NewDatabase, FailureNamesTheStatementAndLeavesNothing)
{
    // Builds a throwaway schema folder whose rows file fails on its second statement. The whole
    // run must then be undone, including the table the schema step created.
    qtest::TestDatabase db(GetParam(), false);
    const QString dir = qtest::tempDir();
    QDir().mkpath(dir + "/schema");
    QDir().mkpath(dir + "/rows");
    auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(dir + "/schema/01-a.sql", "-- first\ncreate table a (qrowid QROWID, x text default '');\n");
    write(dir + "/rows/10-a.sql", "insert into a (x) values ('一');\n\ninsert into nosuch (x)\n values ('二');\n");
    QString error;
    EXPECT_FALSE(qdb::createDatabase(db.connection(), dir, &error));
    EXPECT_TRUE(error.contains("10-a.sql")) << error.toStdString();
    EXPECT_TRUE(error.contains("第 3 行")) << error.toStdString();
    EXPECT_TRUE(error.contains("nosuch")) << error.toStdString();
    // Table a created by the schema step is gone, so the schema step is undone along with the
    // rows.
    EXPECT_FALSE(db.connection().hasTable("a"));

    error.clear();
    // A folder that does not exist must fail with the expected not-found message.
    EXPECT_FALSE(qdb::createDatabase(db.connection(), dir + "/nothing", &error));
    EXPECT_TRUE(error.contains("找不到")) << error.toStdString();
}

// Runs every NewDatabase test once for each engine the macro provides.
QUELT_INSTANTIATE_ENGINES(NewDatabase);

// The same tables and columns on both engines.
TEST(SchemaEngines, SameColumnsOnBothEngines)
{
    // Needs at least two engines. The front engine's lists are stored during the first pass and
    // compared against on later passes, which relies on the loop visiting engines.front() first.
    const auto engines = qtest::testEngines();
    if (engines.size() < 2)
        GTEST_SKIP() << "PostgreSQL is not running (QUELT_TEST_PG not set)";
    std::map<QString, QStringList> first;
    for (qdb::Engine engine : engines) {
        qtest::TestDatabase db(engine);
        for (const QString &table : kTables) {
            const QStringList cols = lower(db.connection().columns(table));
            if (engine == engines.front())
                first[table] = cols;
            else
                EXPECT_EQ(cols, first[table]) << table.toStdString();
        }
    }
}

// ------------------------------------------------------------ the tool

struct ToolRun {
    // The tool's exit code, or -1 when it timed out or did not exit normally.
    int code;
    // Standard output and standard error, merged by the process channel mode.
    QString output;
};

// Starts the tool and waits at most 120000 ms, two minutes. The merged output is read only after
// the process has finished.
ToolRun mkdb(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELT_MKDB), args);
    if (!p.waitForFinished(120000))
        return {-1, "timeout"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

TEST(SchemaTool, MakesFilesAndNeverOverwrites)
{
    const QString dir = qtest::tempDir();
    const QString mainDb = dir + "/database/basedb.db";
    const QString zipDb = dir + "/database/zipcode.db";

    // The main and zipcode files are made by separate runs into the same database subfolder.
    ToolRun r = mkdb({"--main", mainDb, "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    r = mkdb({"--zipcode", zipDb, "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    {
        qdb::Connection c;
        ASSERT_TRUE(c.openSqlite(mainDb));
        EXPECT_EQ(c.scalar("select comp_name from company").toString(), kComp);
        // Adds a second store to the single seeded one. The count of 2 later shows that the
        // refused second run did not recreate the file.
        c.exec("insert into store (comp, store_no) values (?, ?)", {kComp, "第二倉"});
    }
    {
        qdb::Connection c;
        ASSERT_TRUE(c.openSqlite(zipDb));
        EXPECT_EQ(c.scalar("select ZIP from ZIPCODE where AREA = ?", {"南竿鄉"}).toString(), "209");
    }

    // A second run leaves the existing file as it is.
    r = mkdb({"--main", mainDb, "--schema", kDatabaseDir});
    // A second run against an existing file must fail with the expected message and leave the data
    // untouched.
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.output.contains("已存在")) << r.output.toStdString();
    {
        qdb::Connection c;
        ASSERT_TRUE(c.openSqlite(mainDb));
        EXPECT_EQ(c.scalar("select count(*) from store").toInt(), 2);
    }

    // A wrong schema folder fails and leaves no file behind.
    r = mkdb({"--main", dir + "/other.db", "--schema", dir + "/nothing"});
    EXPECT_NE(r.code, 0);
    // A failed run must not leave a partly made file behind.
    EXPECT_FALSE(QFileInfo::exists(dir + "/other.db"));

    // Running with no arguments must also fail.
    r = mkdb({});
    EXPECT_NE(r.code, 0);
}

class SchemaToolDb : public ::testing::TestWithParam<qdb::Engine> {};
QUELT_INSTANTIATE_ENGINES(SchemaToolDb);

TEST_P(SchemaToolDb, AddsTheStockBalanceToAnOlderDatabaseAndRebuildsIt)
{
    // Rebuilds the state of a database from before the stock balance existed. The tool must then
    // create the table and triggers, and compute balances from the existing lines.
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    // A database made before the balance: lines, no table, no triggers.
    for (const char *sql : {"drop trigger stock_item_balance_insert", "drop trigger stock_item_balance_delete",
                            "drop trigger stock_item_balance_update", "drop table stock_balance"}) {
        // PostgreSQL's drop trigger needs the table the trigger belongs to; SQLite's form takes
        // only the trigger name.
        const QString statement = GetParam() == qdb::Engine::PostgreSQL && QByteArray(sql).contains("trigger")
                                      ? QString::fromUtf8(sql) + " on stock_item"
                                      : QString::fromUtf8(sql);
        ASSERT_TRUE(c.exec(statement)) << c.lastError().toStdString();
    }
    if (GetParam() == qdb::Engine::PostgreSQL) {
        // On PostgreSQL the trigger function is a separate object; it can only be dropped once the
        // triggers using it are gone.
        ASSERT_TRUE(c.exec("drop function stock_item_balance()"));
    }
    const char *line = "insert into stock_item (comp, item_no, stock_store, stock_num) values (?, 'A001', ?, ?)";
    // The main store's lines sum to 5 + (−2) = 3, and the other store holds 4.
    ASSERT_TRUE(c.exec(line, {kComp, "總倉", 5}));
    ASSERT_TRUE(c.exec(line, {kComp, "總倉", -2}));
    ASSERT_TRUE(c.exec(line, {kComp, "分倉", 4}));
    // The test's connection is closed before the tool opens the database; later reads go through
    // connectAgain().
    c.close();

    ToolRun r = mkdb({"--stock-balance", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    auto again = db.connectAgain();
    EXPECT_EQ(again->scalar("select stock_num from stock_balance where item_no = 'A001' and stock_store = ?", {"總倉"})
                  .toDouble(),
              3);
    // The triggers keep it from now on; a wrong balance is named and rebuilt.
    ASSERT_TRUE(again->exec(line, {kComp, "分倉", 1}));
    // Corrupts the main store's balance to 0 so that the next tool run must report the mismatch,
    // showing the stored 0 against the lines' 3, and rebuild it.
    ASSERT_TRUE(again->exec("update stock_balance set stock_num = 0 where stock_store = ?", {"總倉"}));
    r = mkdb({"--stock-balance", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("A001 總倉: 結餘 0, 明細合計 3")) << r.output.toStdString();
    // After the rebuild the main store is back at 3 and the other store holds 5, for 8 in all.
    EXPECT_EQ(again->scalar("select sum(stock_num) from stock_balance where item_no = 'A001'").toDouble(), 8);
}

// Simulates an older update trigger that keeps nothing. The tool must report the resulting wrong
// balance and replace the trigger.
TEST_P(SchemaToolDb, TheStockBalanceUpgradeReplacesTheTriggersOfAnOlderDatabase)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    // A database whose update trigger is an older one that keeps nothing.
    ASSERT_TRUE(c.exec(server ? "drop trigger stock_item_balance_update on stock_item"
                              : "drop trigger stock_item_balance_update"));
    if (server) {
        ASSERT_TRUE(c.exec("create function stock_item_balance_older() returns trigger language plpgsql as "
                           "$$ begin return null; end $$"));
        ASSERT_TRUE(c.exec("create trigger stock_item_balance_update after update on stock_item for each row "
                           "execute function stock_item_balance_older()"));
    }
    const char *line =
        "insert into stock_item (comp, stock_no, item_no, stock_store, stock_num) values (?, ?, 'A001', ?, ?)";
    // The insert trigger still works, so the main store's balance becomes 5 + 2 = 7.
    ASSERT_TRUE(c.exec(line, {kComp, "T1", "總倉", 5}));
    ASSERT_TRUE(c.exec(line, {kComp, "T1", "總倉", 2}));
    // Both lines become 1, so the lines total 2, but the inert update trigger leaves the balance
    // at 7. The tool must report that difference.
    ASSERT_TRUE(c.exec("update stock_item set stock_num = 1 where stock_no = 'T1'"));
    c.close();

    const ToolRun r = mkdb({"--stock-balance", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("A001 總倉: 結餘 7, 明細合計 2")) << r.output.toStdString();
    auto again = db.connectAgain();
    // The update of both lines in one statement now moves the balance.
    ASSERT_TRUE(again->exec("update stock_item set stock_store = '分倉', stock_num = 4 where stock_no = 'T1'"));
    EXPECT_EQ(again->scalar("select stock_num from stock_balance where item_no = 'A001' and stock_store = ?", {"分倉"})
                  .toDouble(),
              8);
    EXPECT_EQ(again->scalar("select stock_num from stock_balance where item_no = 'A001' and stock_store = ?", {"總倉"})
                  .toDouble(),
              0);
    // Applied twice, the triggers are there once.
    ASSERT_EQ(mkdb({"--stock-balance", db.connectionString(), "--schema", kDatabaseDir}).code, 0);
    // Before the delete the balance sums to 8. A trigger installed twice would subtract twice and
    // give −8 instead of 0.
    ASSERT_TRUE(again->exec("delete from stock_item where stock_no = 'T1'"));
    EXPECT_EQ(again->scalar("select sum(stock_num) from stock_balance where item_no = 'A001'").toDouble(), 0);
}

// Simulates a database from before the current stock indexes. The tool must redefine
// stock_item_onhand per engine, restore stock_item_movement, and on PostgreSQL set the table's
// fillfactor.
TEST_P(SchemaToolDb, TheStockBalanceUpgradeGivesTheLinesTheCurrentStockIndexes)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    // Made before: the stock index holds the quantity, and pages are filled whole.
    ASSERT_TRUE(c.exec("drop index stock_item_onhand"));
    // The older onhand index includes stock_num, so on PostgreSQL every quantity change would
    // touch an index.
    ASSERT_TRUE(c.exec("create index stock_item_onhand on stock_item (comp, item_no, stock_store, stock_num)"));
    ASSERT_TRUE(c.exec("drop index stock_item_movement")); // made before the movement list's index
    if (server) {
        // Restores PostgreSQL's default fillfactor, so the tool must be the one that sets 70.
        ASSERT_TRUE(c.exec("alter table stock_item reset (fillfactor)"));
    }
    c.close();

    const ToolRun r = mkdb({"--stock-balance", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    auto again = db.connectAgain();
    const QString definition =
        again
            ->scalar(server ? "select indexdef from pg_indexes where indexname = 'stock_item_onhand'"
                            : "select sql from sqlite_master where name = 'stock_item_onhand'")
            .toString();
    // SQLite answers the sums from the index; the server keeps quantities out of it.
    EXPECT_TRUE(definition.contains("(comp, item_no, stock_store" + QString(server ? ")" : ", stock_num)")))
        << definition.toStdString();
    EXPECT_EQ(again
                  ->scalar(server ? "select count(*) from pg_indexes where indexname = 'stock_item_movement'"
                                  : "select count(*) from sqlite_master where name = 'stock_item_movement'")
                  .toInt(),
              1);
    // The remaining checks use PostgreSQL statistics and table options, so SQLite stops here.
    if (!server)
        return;
    EXPECT_EQ(
        again->scalar("select array_to_string(reloptions, ',') from pg_class where relname = 'stock_item'").toString(),
        QStringLiteral("fillfactor=70"));

    // Lines written now: a change of one document's quantities in one
    // statement touches no index, and the balance follows every change.
    constexpr int kDocuments = 10, kLines = 20;
    // generate_series(0, 199) gives 200 lines. The i / 20 part makes documents T0–T9 of 20 lines
    // each, i % 20 padded to three digits gives each line's number, and i % 7 spreads the lines
    // over items A0–A6. Every line has quantity 1.
    ASSERT_TRUE(again->exec("insert into stock_item (comp, stock_no, stock_sn, item_no, stock_store, stock_num) "
                            "select ?, 'T' || (i / ?), lpad(cast(i % ? as text), 3, '0'), 'A' || (i % 7), ?, 1 "
                            "from generate_series(0, ?) as i",
                            {kComp, kLines, kLines, "總倉", kDocuments * kLines - 1}));
    // Counts HOT updates of stock_item within the current transaction. That is why each update
    // below is wrapped in a transaction and measured as the difference from a count taken inside
    // it.
    const char *const hotUpdates = "select pg_stat_get_xact_tuples_hot_updated('stock_item'::regclass)";
    // Updates documents 0, 3, 6 and 9; each must HOT-update all 20 of its lines, which requires
    // that no indexed column changes and that the page has room.
    for (int document = 0; document < kDocuments; document += 3) {
        qdb::Transaction transaction(*again);
        const int before = again->scalar(hotUpdates).toInt();
        ASSERT_TRUE(again->exec("update stock_item set stock_num = stock_num + 1 where stock_no = ?",
                                {QStringLiteral("T%1").arg(document)}));
        EXPECT_EQ(again->scalar(hotUpdates).toInt() - before, kLines) << "document " << document;
        ASSERT_TRUE(transaction.commit());
    }
    // 200 lines of 1 plus 4 documents × 20 lines raised by 1 give 280, which is (10 + 4) × 20.
    EXPECT_EQ(again->scalar("select sum(stock_num) from stock_balance where stock_store = ?", {"總倉"}).toDouble(),
              (kDocuments + 4) * kLines);
    const ToolRun checked = mkdb({"--stock-balance", db.connectionString(), "--schema", kDatabaseDir});
    // A tool run now finds zero mismatched balances, so the triggers tracked every bulk update.
    EXPECT_TRUE(checked.output.contains("不符 0 筆")) << checked.output.toStdString();
}

// Sets up two companies for the ledger upgrade. The first lacks the 0004–0006 rules apart from its
// own D1 0005 rule; the second has only one D1 rule and a chart without the cash account. Ledger
// rows with null amounts must be zeroed.
TEST_P(SchemaToolDb, TheLedgerUpgradeAddsTheMissingRulesAndZeroesAmountsWithoutValue)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    const QString older = QStringLiteral("舊公司");
    // The first company as made before the rules for charges and settled
    // amounts, one sale rule of its own kept; a second company whose chart
    // has no cash account.
    ASSERT_TRUE(c.exec("delete from finset where fmc07c in ('0004', '0005', '0006')"));
    ASSERT_TRUE(c.exec("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc07c) values "
                       "(?, 'D1', '4111', '銷貨', 'C', '銷貨收入', '0005')",
                       {kComp}));
    ASSERT_TRUE(c.exec("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc07c) values "
                       "(?, 'D1', '1142', '銷售', 'D', '應收帳款', '0001')",
                       {older}));
    // The second company's chart holds only the two accounts copied from the first company, so any
    // delivered rule that names another account cannot be added for it.
    for (const char *account : {"1142", "4111"})
        ASSERT_TRUE(c.exec("insert into acct (comp, acct_4, acct_CN) select ?, acct_4, acct_CN from acct "
                           "where comp = ? and acct_4 = ?",
                           {older, kComp, account}));
    // A voucher line, a header and a posted sum of before, without values.
    ASSERT_TRUE(c.exec("insert into fincd (comp, find_no, find_sn, find_acc, find_dec, find_tdec) "
                       "values (?, 'F240517001', 1, '1142', 100, 100)",
                       {kComp}));
    ASSERT_TRUE(
        c.exec("insert into fincm (comp, finm_no, finm_deb, finm_dcou) values (?, 'F240517001', 100, 1)", {kComp}));
    ASSERT_TRUE(
        c.exec("insert into finpos (comp, finp_dat, finp_acc, finp_cre) values (?, '2024/05', '4111', 100)", {kComp}));
    // Made before the general ledger's index and the ledgers' line order.
    ASSERT_TRUE(c.exec("drop index fincd_parent"));
    ASSERT_TRUE(c.exec("drop index fincd_ledger"));
    ASSERT_TRUE(c.exec("drop index fincd_openings"));
    // The older single-purpose index that the tool must drop, because its columns lead the new
    // ledger index.
    ASSERT_TRUE(c.exec("create index fincd_account on fincd (comp, find_acc)"));
    c.close();

    ToolRun r = mkdb({"--ledger", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    // The tool names the rule it skipped because the account is missing from that company's chart.
    EXPECT_TRUE(r.output.contains("舊公司 D1 代號 0005: 會計科目 1101 不在科目表中，未加入")) << r.output.toStdString();
    auto again = db.connectAgain();
    // Returns each rule as one '|'-joined string, ordered by kind, code and account, so that the
    // list comparisons are stable.
    auto rules = [&again](const QString &comp) {
        QStringList out;
        for (const QVariantList &row :
             again->rows("select fmc01c, fmc07c, fmc02c, fmc04c, fmc03c, fmc05c from finset where comp = ? "
                         "and fmc07c in ('0004', '0005', '0006') order by fmc01c, fmc07c, fmc02c",
                         {comp})) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << cell.toString();
            out << cells.join(u'|');
        }
        return out;
    };
    // The company's own 0005 stays and keeps the delivered one out.
    EXPECT_EQ(rules(kComp), QStringList({"D1|0004|4111|C|銷貨|銷貨收入", "D1|0005|4111|C|銷貨|銷貨收入",
                                         "D1|0006|1142|C|銷貨|應收帳款", "D2|0004|4171|D|銷貨退回|銷貨退回",
                                         "D2|0005|1101|D|銷貨退回|庫存現金", "D2|0006|1142|C|銷貨退回|應收帳款",
                                         "D3|0004|5121|D|進貨|進貨", "D3|0005|1101|C|進貨|庫存現金",
                                         "D3|0006|2144|D|進貨|應付帳款", "D4|0004|5123|C|進貨退回|進貨退出",
                                         "D4|0005|1101|C|進貨退回|庫存現金", "D4|0006|2144|D|進貨退回|應付帳款"}));
    // The second company gains only D1 rules, the one kind it already had. They carry the name
    // text of its existing D1 rule, and 0005 is absent because its account is not in that chart.
    EXPECT_EQ(rules(older), QStringList({"D1|0004|4111|C|銷售|銷貨收入", "D1|0006|1142|C|銷售|應收帳款"}));
    // Each seeded row now reads 0 in the columns that were null, while given amounts such as
    // find_dec 100 stay.
    EXPECT_EQ(
        again->scalar("select count(*) from fincd where find_cre = 0 and find_tcre = 0 and find_dec = 100").toInt(), 1);
    EXPECT_EQ(again->scalar("select count(*) from fincm where finm_cre = 0 and finm_ccou = 0").toInt(), 1);
    EXPECT_EQ(
        again->scalar("select count(*) from finpos where finp_dec = 0 and finp_dcou = 0 and finp_ccou = 0").toInt(), 1);

    // Counts indexes with the given name in the engine's catalog; 1 means present and 0 absent.
    const auto indexes = [&again](const char *name) {
        return again
            ->scalar(again->engine() == qdb::Engine::PostgreSQL
                         ? QStringLiteral("select count(*) from pg_indexes where indexname = ?")
                         : QStringLiteral("select count(*) from sqlite_master where name = ?"),
                     {QString::fromLatin1(name)})
            .toInt();
    };
    EXPECT_EQ(indexes("fincd_parent"), 1);
    EXPECT_EQ(indexes("fincd_ledger"), 1);
    EXPECT_EQ(indexes("fincd_openings"), 1);
    EXPECT_EQ(indexes("fincd_account"), 0); // its columns lead the ledgers' index

    // A second run adds nothing.
    r = mkdb({"--ledger", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    // The run report states zero rules added and zero amounts zeroed.
    EXPECT_TRUE(r.output.contains("加入轉入設定 0 筆，空白金額改為 0 共 0 處")) << r.output.toStdString();
}

// On PostgreSQL the tool fills only an empty database. A second run against the filled one must
// fail and leave the sixteen parameter rows as they were, not doubled.
TEST(SchemaTool, FillsAnEmptyServerDatabaseOnly)
{
    const auto engines = qtest::testEngines();
    if (std::find(engines.begin(), engines.end(), qdb::Engine::PostgreSQL) == engines.end())
        GTEST_SKIP() << "PostgreSQL is not running (QUELT_TEST_PG not set)";
    // Passing false gives an empty server database for the tool to fill.
    qtest::TestDatabase db(qdb::Engine::PostgreSQL, false);
    ToolRun r = mkdb({"--pg", db.connectionString(), "--schema", kDatabaseDir});
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    auto again = db.connectAgain();
    EXPECT_EQ(again->scalar("select count(*) from sysset").toInt(), 16);

    r = mkdb({"--pg", db.connectionString(), "--schema", kDatabaseDir});
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(again->scalar("select count(*) from sysset").toInt(), 16);
}

} // namespace
