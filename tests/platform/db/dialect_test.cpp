/*
 * Table-driven tests for two functions: qdb::adaptSql, which rewrites one SQL statement for SQLite
 * or PostgreSQL, and qdb::parseConnectionString, which turns a provider-style connection string
 * plus a base directory into an engine with either a file path or a host, port, database and
 * credentials. Each test loops over a constant case array and tags failures with the case name. No
 * state is shared between cases.
 */
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <gtest/gtest.h>

namespace {

// One rewrite example: the input statement and the exact expected output for each engine. The
// outputs are compared as std::string, so spacing and letter case must match exactly.
struct DialectCase {
    const char *name;
    const char *sql;
    const char *sqlite;
    const char *postgres;
};

// These rows fix the rules. TOP n, also after DISTINCT, inside a sub-query or written as TOP (n),
// becomes "limit n" placed before the closing parenthesis or semicolon. isnull becomes coalesce
// only when a parenthesis follows. LIKE becomes ILIKE only for PostgreSQL, and ESCAPE '' is added
// unless a || concatenation follows. Text inside single quotes, including doubled quotes, is never
// changed.
const DialectCase kDialectCases[] = {
    {"plain", "select * from item where comp = ?", "select * from item where comp = ?",
     "select * from item where comp = ?"},
    {"top", "select top 1 stock_no from stock_m where comp = ? order by stock_no desc",
     "select stock_no from stock_m where comp = ? order by stock_no desc limit 1",
     "select stock_no from stock_m where comp = ? order by stock_no desc limit 1"},
    {"top distinct", "SELECT DISTINCT TOP 20 cus_no FROM custom", "SELECT DISTINCT cus_no FROM custom limit 20",
     "SELECT DISTINCT cus_no FROM custom limit 20"},
    {"top in sub-query", "select a from t where b = (select top 1 b from u order by c) and d = 1",
     "select a from t where b = (select b from u order by c limit 1) and d = 1",
     "select a from t where b = (select b from u order by c limit 1) and d = 1"},
    {"top before semicolon", "select top 5 a from t;", "select a from t limit 5;", "select a from t limit 5;"},
    {"like", "select * from custom where cus_name like ?", "select * from custom where cus_name like ?",
     "select * from custom where cus_name ILIKE ? ESCAPE ''"},
    {"not like with literal", "where a not like '%x%' and b = 1", "where a not like '%x%' and b = 1",
     "where a not ILIKE '%x%' ESCAPE '' and b = 1"},
    {"like with concatenation", "where a like ? || '%'", "where a like ? || '%'", "where a ILIKE ? || '%'"},
    {"isnull", "select isnull(sum(stock_num), 0) from stock_item", "select coalesce(sum(stock_num), 0) from stock_item",
     "select coalesce(sum(stock_num), 0) from stock_item"},
    {"column called isnull", "select isnull from t", "select isnull from t", "select isnull from t"},
    {"quoted text untouched", "select 'select top 1 like isnull(' from t where x like 'top 2'",
     "select 'select top 1 like isnull(' from t where x like 'top 2'",
     "select 'select top 1 like isnull(' from t where x ILIKE 'top 2' ESCAPE ''"},
    {"doubled quote", "select 'it''s like' from t", "select 'it''s like' from t", "select 'it''s like' from t"},
    {"top in brackets", "select top (3) a from t", "select a from t limit 3", "select a from t limit 3"},
};

TEST(Dialect, AdaptsPerEngine)
{
    for (const auto &c : kDialectCases) {
        // Without this trace, a failure inside the loop would not show which row produced it.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qdb::adaptSql(qdb::Engine::SQLite, QString::fromUtf8(c.sql)).toStdString(), c.sqlite);
        EXPECT_EQ(qdb::adaptSql(qdb::Engine::PostgreSQL, QString::fromUtf8(c.sql)).toStdString(), c.postgres);
    }
}

// pathOrHost is checked against path for SQLite rows and against host otherwise. Port, database,
// user and password are only checked for valid PostgreSQL rows.
struct ConnCase {
    const char *name;
    const char *text;
    const char *base;
    bool valid;
    qdb::Engine engine;
    const char *pathOrHost;
    int port;
    const char *database;
    const char *user;
    const char *password;
};

const ConnCase kConnCases[] = {
    {"server",
     "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;;User ID=sa;Initial Catalog=quelt;Data Source=dbhost;",
     "", true, qdb::Engine::PostgreSQL, "dbhost", 5432, "quelt", "sa", "pw"},
    {"server with port",
     "Provider=SQLOLEDB.1;Persist Security Info=True;;User ID=u;Initial Catalog=d;Data Source=10.0.0.5,6543;", "", true,
     qdb::Engine::PostgreSQL, "10.0.0.5", 6543, "d", "u", ""},
    {"server with instance", "Provider=SQLOLEDB.1;User ID=u;Initial Catalog=d;Data Source=srv\\SQLEXPRESS;", "", true,
     qdb::Engine::PostgreSQL, "srv", 5432, "d", "u", ""},
    {"quoted values",
     "Provider=SQLOLEDB.1;Password=\"a;\"\"b\"\"'c\";User ID= 'it''s' ;Initial Catalog=\"d\";Data Source=h;", "", true,
     qdb::Engine::PostgreSQL, "h", 5432, "d", "it's", "a;\"b\"'c"},
    {"bad port", "Provider=SQLOLEDB.1;User ID=u;Initial Catalog=d;Data Source=srv,x;", "", false,
     qdb::Engine::PostgreSQL, "", 0, "", "", ""},
    {"desktop relative",
     "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=harbinex;User ID=admin;Data "
     "Source=.\\database\\basedb.mdb;Persist Security Info=True",
     "/opt/quelt", true, qdb::Engine::SQLite, "/opt/quelt/database/basedb.db", 0, "", "", ""},
    {"zip code file",
     "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=.\\database\\zipcode.mdb;Persist Security Info=True",
     "/opt/quelt/", true, qdb::Engine::SQLite, "/opt/quelt/database/zipcode.db", 0, "", "", ""},
    {"desktop absolute", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/data/basedb.mdb", "/x", true,
     qdb::Engine::SQLite, "/srv/data/basedb.db", 0, "", "", ""},
    {"empty", "", "", false, qdb::Engine::SQLite, "", 0, "", "", ""},
    {"unknown provider", "Provider=Oracle;Data Source=x", "", false, qdb::Engine::SQLite, "", 0, "", "", ""},
};

TEST(ConnectionString, Parses)
{
    for (const auto &c : kConnCases) {
        SCOPED_TRACE(c.name);
        const auto p = qdb::parseConnectionString(QString::fromUtf8(c.text), QString::fromUtf8(c.base));
        // ASSERT returns from the whole test on a mismatch, so later cases are skipped. The
        // streamed error text explains an unexpected rejection.
        ASSERT_EQ(p.valid, c.valid) << p.error.toStdString();
        if (!c.valid) {
            // Each rejected input must still report a non-empty error message; no other field is
            // checked for it.
            EXPECT_FALSE(p.error.isEmpty());
            continue;
        }
        EXPECT_EQ(p.engine, c.engine);
        if (c.engine == qdb::Engine::SQLite) {
            EXPECT_EQ(p.path.toStdString(), c.pathOrHost);
        } else {
            EXPECT_EQ(p.host.toStdString(), c.pathOrHost);
            EXPECT_EQ(p.port, c.port);
            EXPECT_EQ(p.database.toStdString(), c.database);
            EXPECT_EQ(p.user.toStdString(), c.user);
            EXPECT_EQ(p.password.toStdString(), c.password);
        }
    }
}

} // namespace
