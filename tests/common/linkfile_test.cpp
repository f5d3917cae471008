#include "common/linkfile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "support/testdb.h"

namespace {

struct SplitCase {
    const char *name;
    QByteArray line;
    QStringList pieces;
};

const SplitCase kSplitCases[] = {
    {"well formed", "1,srv,quelt,sa,pw,.\\image\\,.\\database\\,",
     {"1,", "srv,", "quelt,", "sa,", "pw,", ".\\image\\,", ".\\database\\,"}},
    {"empty field joins the next piece", "1,srv,quelt,sa,,.\\image\\,.\\database\\,",
     {"1,", "srv,", "quelt,", "sa,", ",.\\image\\,", ".\\database\\,"}},
    {"no final comma", "1,srv,quelt,sa,pw,pic,path",
     {"1,", "srv,", "quelt,", "sa,", "pw,", "pic,", "path"}},
    {"trailing commas stay on the last piece", "1,s,d,u,p,pic,path,,,",
     {"1,", "s,", "d,", "u,", "p,", "pic,", "path,,,"}},
    {"leading comma", ",1,s,d,u,p,pic,path,",
     {",1,", "s,", "d,", "u,", "p,", "pic,", "path,"}},
    {"quoted commas do not split", "1,s,d,u,'a,b',pic,path,",
     {"1,", "s,", "d,", "u,", "'a,b',", "pic,", "path,"}},
    {"unclosed quote merges the rest", "1,s,d,u,it's,pic,path,",
     {"1,", "s,", "d,", "u,", "it's,pic,path,"}},
    {"double quote", "1,\"s,x\",d,u,p,pic,path,",
     {"1,", "\"s,x\",", "d,", "u,", "p,", "pic,", "path,"}},
    {"Big5 text", QByteArray("1,s,d,u,p,\xB9\xCF\xA4\xF9,path,"),
     {"1,", "s,", "d,", "u,", "p,", QStringLiteral("圖片,"), "path,"}},
    {"Big5 trail byte is a backslash", QByteArray("1,s,d,u,p,\\\xB3\\,path,"),
     {"1,", "s,", "d,", "u,", "p,", QStringLiteral("\\許,"), "path,"}},
    {"lead byte swallows the comma after it", QByteArray("1,s,d,u,p\xA4,pic,path,"),
     {"1,", "s,", "d,", "u,", QStringLiteral("p\uFFFD,pic,"), "path,"}},
    {"UTF-8 text", QByteArray("1,s,d,u,p,圖片,path,"),
     {"1,", "s,", "d,", "u,", "p,", QStringLiteral("圖片,"), "path,"}},
    {"empty line", "", {}},
    {"only commas", ",,,", {",,,"}},
};

TEST(LinkFile, SplitsTheLine)
{
    for (const auto &c : kSplitCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quelt::splitLinkLine(c.line), c.pieces);
    }
}

TEST(LinkFile, ReadsSevenFields)
{
    quelt::LinkFields f;
    QString error;
    ASSERT_TRUE(quelt::readLinkFields("1,srv,quelt,sa, pw ,.\\image\\,.\\database\\,", &f, &error));
    EXPECT_EQ(f.kind, QStringLiteral("1"));
    EXPECT_EQ(f.server, QStringLiteral("srv"));
    EXPECT_EQ(f.database, QStringLiteral("quelt"));
    EXPECT_EQ(f.user, QStringLiteral("sa"));
    EXPECT_EQ(f.password, QStringLiteral(" pw "));
    EXPECT_EQ(f.picPath, QStringLiteral(".\\image\\"));
    EXPECT_EQ(f.mdbPath, QStringLiteral(".\\database\\"));

    // without the final comma the last field loses its last real character
    ASSERT_TRUE(quelt::readLinkFields("2,s,d,u,p,pic,.\\database\\", &f, &error));
    EXPECT_EQ(f.mdbPath, QStringLiteral(".\\database"));

    // a leading comma makes the kind ",1"
    ASSERT_TRUE(quelt::readLinkFields(",1,s,d,u,p,pic,path,", &f, &error));
    EXPECT_EQ(f.kind, QStringLiteral(",1"));
    EXPECT_TRUE(quelt::buildConnectionString(f.kind, f.server, f.database, f.user, f.password, f.mdbPath).isEmpty());

    // an empty password leaves six pieces: the line cannot be read
    EXPECT_FALSE(quelt::readLinkFields("1,srv,quelt,sa,,pic,path,", &f, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(quelt::readLinkFields("", &f, &error));
}

TEST(LinkFile, ReadsTheFirstLineOfTheFile)
{
    const QString dir = qtest::tempDir();
    const QString path = QDir(dir).filePath(QStringLiteral("link.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2,s,d,u,p,.\\image\\,.\\database\\,\r\nsecond,line\r\n");
    file.close();
    quelt::LinkFields f;
    QByteArray raw;
    QString error;
    ASSERT_TRUE(quelt::readLinkFile(path, &f, &error, &raw)) << error.toStdString();
    EXPECT_EQ(raw, QByteArray("2,s,d,u,p,.\\image\\,.\\database\\,"));
    EXPECT_EQ(f.mdbPath, QStringLiteral(".\\database\\"));
    EXPECT_FALSE(quelt::readLinkFile(QDir(dir).filePath(QStringLiteral("none.txt")), &f, &error));
    EXPECT_FALSE(error.isEmpty());
}

struct BuildCase {
    const char *name;
    const char *kind;
    const char *password;
    const char *mdbPath;
    const char *expected;
};

const BuildCase kBuildCases[] = {
    {"server with password", "1", "P", "",
     "Provider=SQLOLEDB.1;Password=P;Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
    {"server without password", "1", "", "",
     "Provider=SQLOLEDB.1;Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
    {"blanks around the password stay", "1", " P ", "",
     "Provider=SQLOLEDB.1;Password= P ;Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
    {"a password of blanks is none", "1", "   ", "",
     "Provider=SQLOLEDB.1;Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
    {"desktop file", "2", "whatever", ".\\database\\",
     "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=harbinex;User ID=admin;"
     "Data Source=.\\database\\basedb.mdb;Persist Security Info=True"},
    {"other kind", "3", "P", ".\\database\\", ""},
};

TEST(LinkFile, BuildsTheConnectionString)
{
    for (const auto &c : kBuildCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quelt::buildConnectionString(QString::fromUtf8(c.kind), QStringLiteral("S"), QStringLiteral("D"),
                                               QStringLiteral("U"), QString::fromUtf8(c.password),
                                               QString::fromUtf8(c.mdbPath))
                      .toStdString(),
                  c.expected);
    }
}

TEST(LinkFile, TheConnectionStringsOpenTheRightEngine)
{
    const auto server = qdb::parseConnectionString(quelt::buildConnectionString(
        QStringLiteral("1"), QStringLiteral("db1,5433"), QStringLiteral("quelt"), QStringLiteral("sa"),
        QStringLiteral("pw"), QString()));
    ASSERT_TRUE(server.valid);
    EXPECT_EQ(server.engine, qdb::Engine::PostgreSQL);
    EXPECT_EQ(server.host, QStringLiteral("db1"));
    EXPECT_EQ(server.port, 5433);
    EXPECT_EQ(server.user, QStringLiteral("sa"));
    EXPECT_EQ(server.password, QStringLiteral("pw"));

    const auto desktop = qdb::parseConnectionString(
        quelt::buildConnectionString(QStringLiteral("2"), {}, {}, {}, {}, QStringLiteral(".\\database\\")),
        QStringLiteral("/opt/quelt"));
    ASSERT_TRUE(desktop.valid);
    EXPECT_EQ(desktop.engine, qdb::Engine::SQLite);
    EXPECT_EQ(desktop.path, QStringLiteral("/opt/quelt/database/basedb.db"));
}

} // namespace
