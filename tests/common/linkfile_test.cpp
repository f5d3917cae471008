/*
 * Tests the link file, a single text line of seven comma-ended fields: kind, server, database,
 * user, password, picture path and database path. splitLinkLine cuts the line into pieces and
 * readLinkFields turns them into LinkFields. linkLine and writeLinkFile write the fields back.
 * buildConnectionString turns them into a connection string, and qdb::parseConnectionString maps
 * that to an engine with its parameters. Failures come back as results that test false and carry a
 * non-empty message. A local key=value parser checks that awkward typed values survive writing,
 * reading and the connection string.
 */
#include "common/linkfile.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "support/testdb.h"

namespace {

// One raw line with the pieces expected from it; each piece keeps the comma that ended it.
struct SplitCase {
    const char *name;
    QByteArray line;
    QStringList pieces;
};

// A piece ends at a comma outside quotes. The comma of an empty field joins the next piece, so the
// line gives six pieces. Once seven pieces are found, the rest stays on the last one. Single or
// double quotes protect commas, and an unclosed quote runs to the end. Multi-byte text is decoded
// before splitting, so a byte that belongs to a character is never taken as a separator. A lead
// byte before a comma swallows that comma and decodes to U+FFFD.
const SplitCase kSplitCases[] = {
    {"well formed",
     "1,srv,quelt,sa,pw,.\\image\\,.\\database\\,",
     {"1,", "srv,", "quelt,", "sa,", "pw,", ".\\image\\,", ".\\database\\,"}},
    {"empty field joins the next piece",
     "1,srv,quelt,sa,,.\\image\\,.\\database\\,",
     {"1,", "srv,", "quelt,", "sa,", ",.\\image\\,", ".\\database\\,"}},
    {"no final comma", "1,srv,quelt,sa,pw,pic,path", {"1,", "srv,", "quelt,", "sa,", "pw,", "pic,", "path"}},
    {"trailing commas stay on the last piece",
     "1,s,d,u,p,pic,path,,,",
     {"1,", "s,", "d,", "u,", "p,", "pic,", "path,,,"}},
    {"leading comma", ",1,s,d,u,p,pic,path,", {",1,", "s,", "d,", "u,", "p,", "pic,", "path,"}},
    {"quoted commas do not split", "1,s,d,u,'a,b',pic,path,", {"1,", "s,", "d,", "u,", "'a,b',", "pic,", "path,"}},
    {"unclosed quote merges the rest", "1,s,d,u,it's,pic,path,", {"1,", "s,", "d,", "u,", "it's,pic,path,"}},
    {"double quote", "1,\"s,x\",d,u,p,pic,path,", {"1,", "\"s,x\",", "d,", "u,", "p,", "pic,", "path,"}},
    {"Big5 text",
     QByteArray("1,s,d,u,p,\xB9\xCF\xA4\xF9,path,"),
     {"1,", "s,", "d,", "u,", "p,", QStringLiteral("圖片,"), "path,"}},
    {"Big5 trail byte is a backslash",
     QByteArray("1,s,d,u,p,\\\xB3\\,path,"),
     {"1,", "s,", "d,", "u,", "p,", QStringLiteral("\\許,"), "path,"}},
    {"lead byte swallows the comma after it",
     QByteArray("1,s,d,u,p\xA4,pic,path,"),
     {"1,", "s,", "d,", "u,", QStringLiteral("p\uFFFD,pic,"), "path,"}},
    {"UTF-8 text",
     QByteArray("1,s,d,u,p,圖片,path,"),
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

// Seven pieces are required, and each field is its piece minus its last character. Blanks inside a
// field, such as " pw ", are kept.
TEST(LinkFile, ReadsSevenFields)
{
    auto read = quelt::readLinkFields("1,srv,quelt,sa, pw ,.\\image\\,.\\database\\,");
    ASSERT_TRUE(read);
    quelt::LinkFields f = *read;
    EXPECT_EQ(f.kind, QStringLiteral("1"));
    EXPECT_EQ(f.server, QStringLiteral("srv"));
    EXPECT_EQ(f.database, QStringLiteral("quelt"));
    EXPECT_EQ(f.user, QStringLiteral("sa"));
    EXPECT_EQ(f.password, QStringLiteral(" pw "));
    EXPECT_EQ(f.picPath, QStringLiteral(".\\image\\"));
    EXPECT_EQ(f.mdbPath, QStringLiteral(".\\database\\"));

    // without the final comma the last field loses its last real character
    read = quelt::readLinkFields("2,s,d,u,p,pic,.\\database\\");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mdbPath, QStringLiteral(".\\database"));

    // a leading comma makes the kind ",1"
    read = quelt::readLinkFields(",1,s,d,u,p,pic,path,");
    ASSERT_TRUE(read);
    f = *read;
    EXPECT_EQ(f.kind, QStringLiteral(",1"));
    // ",1" is no known kind, so no connection string is built.
    EXPECT_TRUE(quelt::buildConnectionString(f.kind, f.server, f.database, f.user, f.password, f.mdbPath).isEmpty());

    // an empty password leaves six pieces: the line cannot be read
    read = quelt::readLinkFields("1,srv,quelt,sa,,pic,path,");
    EXPECT_FALSE(read);
    EXPECT_FALSE(read.message().isEmpty());
    EXPECT_FALSE(quelt::readLinkFields(""));
}

TEST(LinkFile, ReadsTheFirstLineOfTheFile)
{
    const QString dir = qtest::tempDir();
    const QString path = QDir(dir).filePath(QStringLiteral("link.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2,s,d,u,p,.\\image\\,.\\database\\,\r\nsecond,line\r\n");
    file.close();
    // Only the first line's bytes are returned, without its CRLF.
    const auto raw = quelt::readLinkLine(path);
    ASSERT_TRUE(raw) << raw.message().toStdString();
    EXPECT_EQ(*raw, QByteArray("2,s,d,u,p,.\\image\\,.\\database\\,"));
    const auto f = quelt::readLinkFile(path);
    ASSERT_TRUE(f) << f.message().toStdString();
    EXPECT_EQ(f->mdbPath, QStringLiteral(".\\database\\"));
    const auto none = quelt::readLinkFile(QDir(dir).filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.message().isEmpty());
}

// The other fields are fixed at S, D and U, so only the kind, password and database path vary.
struct BuildCase {
    const char *name;
    const char *kind;
    const char *password;
    const char *mdbPath;
    const char *expected;
};

// Kind "1" builds a server string. Password appears only when the password is not all blanks, and
// it is quoted when it has blanks at either end. Kind "2" ignores the server fields and the typed
// password and appends the file name to mdbPath. Any other kind gives an empty string.
const BuildCase kBuildCases[] = {
    {"server with password", "1", "P", "",
     "Provider=SQLOLEDB.1;Password=P;Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
    {"server without password", "1", "", "",
     "Provider=SQLOLEDB.1;Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
    {"blanks around the password stay, quoted", "1", " P ", "",
     "Provider=SQLOLEDB.1;Password=\" P \";Persist Security Info=True;;User ID=U;Initial Catalog=D;Data Source=S;"},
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

// Kind "1" opens PostgreSQL, and the Data Source "db1,5433" is split into host and port. Kind "2"
// opens SQLite: the backslash path is resolved under the base folder given, and the file ends in
// .db.
TEST(LinkFile, TheConnectionStringsOpenTheRightEngine)
{
    const auto server = qdb::parseConnectionString(
        quelt::buildConnectionString(QStringLiteral("1"), QStringLiteral("db1,5433"), QStringLiteral("quelt"),
                                     QStringLiteral("sa"), QStringLiteral("pw"), QString()));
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

// The server field's port, in the forms a link line may give it: the
// quoted "host,port" the settings dialog writes, host:port, or none.
TEST(LinkFile, TheServerFieldCarriesItsPort)
{
    struct Case {
        const char *name;
        QByteArray line;
        QString host;
        int port;
        QString database;
    } cases[] = {
        {"quoted host and port", "1,\"127.0.0.1,41781\",quelt,sa,pw,.\\image\\,.\\database\\,",
         QStringLiteral("127.0.0.1"), 41781, QStringLiteral("quelt")},
        {"host:port", "1,127.0.0.1:41781,quelt,sa,pw,.\\image\\,.\\database\\,", QStringLiteral("127.0.0.1"), 41781,
         QStringLiteral("quelt")},
        {"no port", "1,db1,quelt,sa,pw,.\\image\\,.\\database\\,", QStringLiteral("db1"), 5432,
         QStringLiteral("quelt")},
        // a bare comma ends the field: the port becomes the database
        {"bare comma shifts the fields", "1,127.0.0.1,41781,quelt,sa,pw,.\\image\\,.\\database\\,",
         QStringLiteral("127.0.0.1"), 5432, QStringLiteral("41781")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = quelt::readLinkFields(c.line);
        ASSERT_TRUE(f);
        // With no port in the server field the default of 5432 is used.
        const auto params = qdb::parseConnectionString(
            quelt::buildConnectionString(f->kind, f->server, f->database, f->user, f->password, f->mdbPath));
        ASSERT_TRUE(params.valid) << params.error.toStdString();
        EXPECT_EQ(params.host, c.host);
        EXPECT_EQ(params.port, c.port);
        EXPECT_EQ(params.database, c.database);
    }
}

// A connection string read by the rules of its kind: key=value pairs split
// at ';' outside quotes; a value in double or single quotes, the quote
// doubled inside, is taken without them; other values are trimmed.
QHash<QString, QString> readConnectionString(const QString &text)
{
    QHash<QString, QString> pairs;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        // Semicolons and blanks between pairs are skipped.
        if (text.at(i) == QLatin1Char(';') || text.at(i) == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        const int eq = int(text.indexOf(QLatin1Char('='), i));
        // Once no '=' is left, parsing stops and the text after it is dropped.
        if (eq < 0)
            break;
        // Keys are trimmed and lowercased, so "User ID" is looked up as "user id".
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && text.at(j) == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j++);
            while (j < n) {
                if (text.at(j) == quote) {
                    // A doubled quote inside stands for one quote: "say ""hi""" gives say "hi".
                    if (j + 1 < n && text.at(j + 1) == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            // Anything after the closing quote, up to the next ';', is ignored.
            while (j < n && text.at(j) != QLatin1Char(';'))
                ++j;
        } else {
            const int end = int(text.indexOf(QLatin1Char(';'), j));
            // An unquoted value runs to the next ';' or to the end, and is trimmed.
            value = text.mid(j, (end < 0 ? n : end) - j).trimmed();
            j = end < 0 ? n : end;
        }
        // Pairs with an empty key are dropped; a repeated key keeps its last value, because
        // QHash::insert replaces.
        if (!key.isEmpty())
            pairs.insert(key, value);
        // j rests on the ';' or at the end, so +1 moves past it.
        i = j + 1;
    }
    return pairs;
}

// Awkward values typed into the settings dialog: written to the link line,
// read back and put into the connection string, each comes out as typed.
const char *const kAwkwardValues[] = {
    "a,b", "a;b", "it's",        "say \"hi\"", "  lead",    "trail  ", "' and \" both", "\"\"", "'",
    "\"",  ",",   ",lead comma", "a,,b",       "中文,密碼", "=;=",     "x\"\"y",        "p\\w",
};

// Each value is used as both database and password. It is written by linkLine and read back
// unchanged. buildConnectionString then quotes it so the parser above recovers it. The server
// "db1,5433" has to survive the same trip with its comma.
TEST(LinkFile, AwkwardValuesSurviveTheLinkLine)
{
    for (const char *raw : kAwkwardValues) {
        const QString value = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        quelt::LinkFields f;
        f.kind = QStringLiteral("1");
        f.server = QStringLiteral("db1,5433");
        f.database = value;
        f.user = QStringLiteral("sa");
        f.password = value;
        f.picPath = QString(); // an empty field no longer shifts the others
        f.mdbPath = QStringLiteral(".\\database\\");
        const QString line = quelt::linkLine(f);
        const auto read = quelt::readLinkFields(line.toUtf8());
        ASSERT_TRUE(read) << line.toStdString();
        const quelt::LinkFields &back = *read;
        EXPECT_EQ(back.password, value) << line.toStdString();
        EXPECT_EQ(back.database, value);
        EXPECT_EQ(back.server, f.server);
        EXPECT_EQ(back.user, f.user);
        EXPECT_EQ(back.picPath, QString());
        EXPECT_EQ(back.mdbPath, f.mdbPath);

        const QString cs =
            quelt::buildConnectionString(back.kind, back.server, back.database, back.user, back.password, back.mdbPath);
        const QHash<QString, QString> pairs = readConnectionString(cs);
        EXPECT_EQ(pairs.value(QStringLiteral("password")), value) << cs.toStdString();
        EXPECT_EQ(pairs.value(QStringLiteral("initial catalog")), value) << cs.toStdString();
        EXPECT_EQ(pairs.value(QStringLiteral("user id")), QStringLiteral("sa"));
        EXPECT_EQ(pairs.value(QStringLiteral("data source")), QStringLiteral("db1,5433"));
    }
    // plain fields are written as they stand
    quelt::LinkFields plain{QStringLiteral("2"),
                            QStringLiteral("s"),
                            QStringLiteral("d"),
                            QStringLiteral("u"),
                            QStringLiteral("harbinex"),
                            QStringLiteral(".\\image\\"),
                            QStringLiteral(".\\database\\")};
    // Fields that need no quoting are written bare, each followed by a comma.
    EXPECT_EQ(quelt::linkLine(plain), QStringLiteral("2,s,d,u,harbinex,.\\image\\,.\\database\\,"));
    // a quoted field of an older file that is not ours stays as it stands
    const auto f = quelt::readLinkFields("1,s,d,u,'a,b',\"a\"b\"c\",path,");
    ASSERT_TRUE(f);
    // The quotes stay part of the value.
    EXPECT_EQ(f->password, QStringLiteral("'a,b'"));
    EXPECT_EQ(f->picPath, QStringLiteral("\"a\"b\"c\""));
}

// Each password has to reach parseConnectionString's result exactly as typed, whatever quotes,
// separators or blanks it holds.
TEST(LinkFile, PasswordsReachTheServerParameters)
{
    for (const char *raw : {"a,b", "a;b", "it's", "say \"hi\"", "it's \"both\"; ok", "  lead", "trail  ", "中文,密碼",
                            "p\\w", "x=y", "\"", "';'"}) {
        SCOPED_TRACE(raw);
        const QString value = QString::fromUtf8(raw);
        const auto params = qdb::parseConnectionString(quelt::buildConnectionString(
            QStringLiteral("1"), QStringLiteral("db1"), QStringLiteral("quelt"), QStringLiteral("sa"), value, {}));
        ASSERT_TRUE(params.valid);
        EXPECT_EQ(params.password, value);
    }
}

// Group and other read bits are added to an existing file first. writeLinkFile must clear them and
// leave the owner able to read.
TEST(LinkFile, WritesTheFileForItsOwnerOnly)
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("link.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("2,s,d,u,p,pic,path,\r\n");
    old.close();
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    quelt::LinkFields f{QStringLiteral("1"),
                        QStringLiteral("srv"),
                        QStringLiteral("quelt"),
                        QStringLiteral("sa"),
                        QStringLiteral("it's a,b"),
                        QString(),
                        QStringLiteral(".\\database\\")};
    const quelt::Result written = quelt::writeLinkFile(path, f);
    ASSERT_TRUE(written) << written.message().toStdString();
    EXPECT_EQ(
        QFile::permissions(path)
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    const auto raw = quelt::readLinkLine(path);
    ASSERT_TRUE(raw) << raw.message().toStdString();
    // The password is quoted because it holds a comma and an apostrophe. The empty picture path is
    // written as "" so it still takes a field.
    EXPECT_EQ(*raw, QByteArray("1,srv,quelt,sa,\"it's a,b\",\"\",.\\database\\,"));
    const auto back = quelt::readLinkFile(path);
    ASSERT_TRUE(back) << back.message().toStdString();
    EXPECT_EQ(back->password, f.password);
    EXPECT_EQ(back->picPath, QString());
    // a folder that cannot be written keeps nothing half-done and says why
    const quelt::Result refused =
        quelt::writeLinkFile(QDir(qtest::tempDir()).filePath(QStringLiteral("none/link.txt")), f);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.message().isEmpty());
}

} // namespace
