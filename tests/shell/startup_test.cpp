// Start-up from link.txt, and the database settings dialog.

#include <QFile>
#include <QtTest/QTest>

#include "common/globals.h"
#include "shell/databasesettingsdialog.h"
#include "shellfixture.h"
#include "support/dialogscript.h"

namespace {

// An empty array both when the file can't be opened and when it is empty, so tests compare against
// it either way.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes to link.txt in the current folder, the test's scratch folder. An ASSERT failure here only
// returns from this helper; the calling test goes on.
void writeLink(const QByteArray &line)
{
    QFile f(QStringLiteral("link.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(line);
}

} // namespace

class StartupTest : public ShellTest {
protected:
    // Tests count the ends of the program; the real one comes back after.
    void TearDown() override
    {
        // Tests swap endProgram for a counter; this puts back the quitting one before the base
        // teardown.
        DatabaseSettingsDialog::endProgram = [] { QCoreApplication::quit(); };
        ShellTest::TearDown();
    }

    // The link fields that reach this test's database: the desktop kind
    // needs the file as database/basedb.db under the current folder.
    struct Link {
        QString kind, server, database, user, password, mdbPath;
    };
    // For SQLite it copies the test database to database/basedb.db and returns kind "2" with fixed
    // server fields. Any other engine returns kind "1" with "host:port" as the server.
    Link linkToTestDatabase()
    {
        const qdb::ConnectionParams p = qdb::parseConnectionString(testDb().connectionString());
        if (GetParam() == qdb::Engine::SQLite) {
            // Moves committed pages from the write-ahead log into the main file, so the copy holds
            // the rows the test database holds, such as the company row.
            db().exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
            QDir().mkpath(QStringLiteral("database"));
            // QFile::copy does not overwrite, so any earlier copy is removed first.
            QFile::remove(QStringLiteral("database/basedb.db"));
            EXPECT_TRUE(QFile::copy(p.path, QStringLiteral("database/basedb.db")));
            return {QStringLiteral("2"),     QStringLiteral("(local)"), QStringLiteral("quelt"),
                    QStringLiteral("admin"), QStringLiteral("x"),       QStringLiteral(".\\database\\")};
        }
        return {QStringLiteral("1"), p.host + QLatin1Char(':') + QString::number(p.port),
                p.database,          p.user,
                p.password,          QStringLiteral(".\\database\\")};
    }
    // A desktop file at database/basedb.db on either engine: what a failed
    // server link could fall to.
    void desktopFileInPlace()
    {
        // An existing file, such as the copy made by linkToTestDatabase, is kept as it is.
        if (QFile::exists(QStringLiteral("database/basedb.db")))
            return;
        QDir().mkpath(QStringLiteral("database"));
        qdb::Connection desktop;
        EXPECT_TRUE(desktop.openSqlite(QDir::current().absoluteFilePath(QStringLiteral("database/basedb.db")), true));
    }
    // Types the link into the settings dialog, with the picture folder ".\image\".
    void fillDialog(DatabaseSettingsDialog &s, const Link &l)
    {
        // Kind "1" shows as SQL; any other kind is typed as Access.
        s.kindBox()->setEditText(l.kind == QLatin1String("1") ? QStringLiteral("SQL") : QStringLiteral("Access"));
        s.serverEdit()->setText(l.server);
        s.databaseEdit()->setText(l.database);
        s.userEdit()->setText(l.user);
        s.passwordEdit()->setText(l.password);
        s.pictureFolderEdit()->setText(QStringLiteral(".\\image\\"));
        s.fileFolderEdit()->setText(l.mdbPath);
    }
    QByteArray lineOf(const Link &l)
    {
        // Fields in file order: kind, server, database, user, password, picture folder, database
        // folder, then a trailing comma and CRLF. For SQLite this gives
        // "2,(local),quelt,admin,x,.\image\,.\database\," and CRLF.
        return (l.kind + ',' + l.server + ',' + l.database + ',' + l.user + ',' + l.password + ",.\\image\\,"
                + l.mdbPath + ",\r\n")
            .toUtf8();
    }
};

// A link to the test database opens both connections and copies the link fields into the link
// globals, with no message and no dialog.
TEST_P(StartupTest, GoodLinkConnectsBothConnections)
{
    const Link l = linkToTestDatabase();
    writeLink(lineOf(l));
    Connections dm;
    EXPECT_EQ(dm.start(), Connections::StartResult::Connected) << dm.main.lastError().toStdString();
    EXPECT_TRUE(dm.main.isOpen());
    EXPECT_TRUE(dm.scratch().isOpen()) << dm.scratch().lastError().toStdString();
    EXPECT_EQ(link_kind, l.kind);
    EXPECT_EQ(link_server, l.server);
    EXPECT_EQ(link_pic_path, QStringLiteral(".\\image\\"));
    EXPECT_EQ(link_mdb_path, l.mdbPath);
    // The desktop file always opens with its fixed password.
    EXPECT_EQ(link_password, l.kind == QLatin1String("2") ? QStringLiteral("harbinex") : l.password);
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(script->modalCount(), 0);
    // The one company row comes from the fresh database.
    EXPECT_EQ(dm.main.scalar(QStringLiteral("select count(*) from company")).toInt(), 1);
}

TEST_P(StartupTest, UnreadableOrUnknownLinkFallsBack)
{
    if (GetParam() != qdb::Engine::SQLite)
        GTEST_SKIP() << "the fallback is the desktop file";
    struct Case {
        const char *name;
        const char *line;      // nullptr: no link.txt
        bool defaultFileThere; // database/basedb.db exists
        int messages;          // the read error
        Connections::StartResult result;
    } cases[] = {
        {"missing file, no default database", nullptr, false, 1, Connections::StartResult::NoDatabase},
        {"missing file, default database present", nullptr, true, 1, Connections::StartResult::Connected},
        {"empty password merges fields: six pieces", "1,srv,db,sa,,.\\image\\,.\\database\\,\r\n", true, 1,
         Connections::StartResult::Connected},
        {"unknown kind opens the settings", "3,srv,db,sa,pw,.\\image\\,.\\database\\,\r\n", true, 0,
         Connections::StartResult::NoDatabase},
        {"line starting with a comma", ",2,srv,db,sa,pw,.\\image\\,.\\database\\,\r\n", true, 0,
         Connections::StartResult::NoDatabase},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with neither file, so nothing carries over from the previous case.
        QFile::remove(QStringLiteral("link.txt"));
        QFile::remove(QStringLiteral("database/basedb.db"));
        // Called only to put the database copy at database/basedb.db; the returned link is not
        // used.
        if (c.defaultFileThere)
            linkToTestDatabase();
        if (c.line)
            writeLink(c.line);
        script->clear();
        Connections dm;
        EXPECT_EQ(dm.start(), c.result);
        EXPECT_EQ(int(script->messages().size()), c.messages);
        // The settings dialog is shown exactly when nothing could be opened.
        EXPECT_EQ(script->modalCount(), c.result == Connections::StartResult::Connected ? 0 : 1);
    }
}

// Start with a link it cannot use opens the settings dialog. Saving there makes start return
// SettingsSaved and calls endProgram once, and link.txt is rewritten with the dialog's fields.
TEST_P(StartupTest, SavedSettingsEndTheProgramAtOnce)
{
    const Link l = linkToTestDatabase();
    // Kind "3" makes start open the settings; the "old" fields are loaded into the dialog.
    writeLink("3,old,old,old,old,.\\image\\,.\\database\\,\r\n");
    int ends = 0;
    DatabaseSettingsDialog::endProgram = [&] { ++ends; };
    // Runs when start shows the settings dialog; the returned value stands as the dialog's result.
    qtest::onDialog<DatabaseSettingsDialog>(*script, [&](DatabaseSettingsDialog &s) {
        EXPECT_EQ(s.serverEdit()->text(), QStringLiteral("old")); // fields 2 to 7 read back
        fillDialog(s, l);
        s.confirm();
        return s.result();
    });
    Connections dm;
    EXPECT_EQ(dm.start(), Connections::StartResult::SettingsSaved);
    EXPECT_EQ(ends, 1);
    // For kind "2" the file gets the fixed password, not the typed "x".
    const QString pw = l.kind == QLatin1String("2") ? QStringLiteral("harbinex") : l.password;
    EXPECT_EQ(readFile(QStringLiteral("link.txt")), (l.kind + ',' + l.server + ',' + l.database + ',' + l.user + ','
                                                     + pw + ",.\\image\\," + l.mdbPath + ",\r\n")
                                                        .toUtf8());
}

// confirm refuses an empty server, database or user with one plain message each, and refuses a
// link that doesn't open. None of these cases saves, rewrites link.txt or ends the program.
TEST_P(StartupTest, SettingsDialogChecksBeforeSaving)
{
    const Link l = linkToTestDatabase();
    writeLink(lineOf(l));
    const QByteArray before = readFile(QStringLiteral("link.txt"));
    int ends = 0;
    DatabaseSettingsDialog::endProgram = [&] { ++ends; };

    struct Case {
        const char *name;
        const char *e1, *e2, *e3;
        const char *message;
    } missing[] = {
        {"no server", "", "db", "sa", "伺服器名稱或位址資料未輸入!請在做確認"},
        {"no database", "srv", "", "sa", "資料庫名稱資料未輸入!請在做確認"},
        {"no user", "srv", "db", "", "資料庫使用者資料未輸入!請在做確認"},
    };
    // Each case gets a new dialog with only the three checked fields set.
    for (const Case &c : missing) {
        SCOPED_TRACE(c.name);
        DatabaseSettingsDialog s;
        s.serverEdit()->setText(QString::fromUtf8(c.e1));
        s.databaseEdit()->setText(QString::fromUtf8(c.e2));
        s.userEdit()->setText(QString::fromUtf8(c.e3));
        script->clear();
        s.confirm();
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(script->messages().back().kind, qui::MessageRecord::Kind::Plain);
        EXPECT_FALSE(s.saved());
    }

    {
        SCOPED_TRACE("a link that does not connect");
        DatabaseSettingsDialog s;
        // the kind the file says
        EXPECT_EQ(s.kindBox()->currentText(),
                  l.kind == QLatin1String("1") ? QStringLiteral("SQL") : QStringLiteral("Access"));
        // Access with a folder that has no database file cannot open.
        s.kindBox()->setEditText(QStringLiteral("Access"));
        s.fileFolderEdit()->setText(QStringLiteral(".\\nowhere\\"));
        script->clear();
        s.confirm();
        EXPECT_EQ(script->lastText(), QStringLiteral("資料庫連結錯誤請重新輸入"));
        EXPECT_FALSE(s.saved());
        // The failed confirm left link.txt byte for byte as before.
        EXPECT_EQ(readFile(QStringLiteral("link.txt")), before);
    }
    {
        SCOPED_TRACE("a kind typed in lower case keeps the kind read at start");
        link_kind = QStringLiteral("7");
        DatabaseSettingsDialog s;
        s.kindBox()->setEditText(QStringLiteral("sql"));
        s.confirm();
        // The kind set before the dialog opened is still there, so the lower-case text chose no
        // kind.
        EXPECT_EQ(link_kind, QStringLiteral("7"));
        EXPECT_EQ(script->lastText(), QStringLiteral("資料庫連結錯誤請重新輸入"));
    }
    EXPECT_EQ(ends, 0);
}

// A link that fails at start, corrected in the settings by keys and saved
// by a click: the saved link keeps its kind, and the next start reads it
// and opens this engine's database (the server for a server link, not the
// desktop file beside it).
TEST_P(StartupTest, ALinkCorrectedInTheSettingsKeepsItsKindAtTheNextStart)
{
    const Link l = linkToTestDatabase();
    const bool server = l.kind == QLatin1String("1");
    const qdb::ConnectionParams p = qdb::parseConnectionString(testDb().connectionString());
    // The server's right port behind a wrong one, in the quoted form the
    // dialog writes; the desktop file behind a wrong folder.
    const QString rightServer = p.host + QLatin1Char(',') + QString::number(p.port);
    // Server link: the right host with port 1, quoted as the dialog writes it. Desktop link: a
    // folder with no database file.
    const QByteArray wrong = server ? ("1,\"" + p.host + ",1\"," + l.database + ',' + l.user + ',' + l.password
                                       + ",.\\image\\,.\\database\\,\r\n")
                                          .toUtf8()
                                    : QByteArray("2,(local),quelt,admin,x,.\\image\\,.\\nowhere\\,\r\n");
    writeLink(wrong);
    // The desktop file exists in both cases, so a server start that opened it instead of the
    // server would show in the checks below.
    desktopFileInPlace();
    int ends = 0;
    DatabaseSettingsDialog::endProgram = [&] { ++ends; };
    qtest::onDialog<DatabaseSettingsDialog>(*script, [&](DatabaseSettingsDialog &s) {
        s.show();
        QApplication::setActiveWindow(&s);
        EXPECT_EQ(s.kindBox()->currentText(), server ? QStringLiteral("SQL") : QStringLiteral("Access"));
        // End then Backspace drops the "1" after the comma, and typing p.port after "host," gives
        // rightServer.
        if (server) { // only the port is corrected
            QTest::mouseClick(s.serverEdit(), Qt::LeftButton);
            QTest::keyClick(s.serverEdit(), Qt::Key_End);
            QTest::keyClick(s.serverEdit(), Qt::Key_Backspace);
            QTest::keyClicks(s.serverEdit(), QString::number(p.port));
            EXPECT_EQ(s.serverEdit()->text(), rightServer);
        } else {
            QTest::mouseClick(s.fileFolderEdit(), Qt::LeftButton);
            // Ctrl+A selects the old folder, so the typed text replaces it.
            QTest::keyClick(s.fileFolderEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(s.fileFolderEdit(), QStringLiteral(".\\database\\"));
        }
        QTest::mouseClick(s.confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(s.saved()) << script->lastText().toStdString();
        return s.result();
    });
    {
        // Scoped so this Connections is gone before the next start.
        Connections failing;
        EXPECT_EQ(failing.start(), Connections::StartResult::SettingsSaved);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();

    const QByteArray saved = readFile(QStringLiteral("link.txt"));
    // The saved server link keeps the quotes around "host,port".
    EXPECT_TRUE(saved.startsWith(server ? ("1,\"" + rightServer + "\",").toUtf8() : QByteArray("2,")))
        << saved.toStdString();
    Connections next;
    ASSERT_EQ(next.start(), Connections::StartResult::Connected) << next.main.lastError().toStdString();
    EXPECT_EQ(link_kind, l.kind);
    EXPECT_EQ(next.main.params().engine, GetParam());
    if (server)
        EXPECT_EQ(next.main.scalar(QStringLiteral("select current_database()")).toString(), p.database);
    else
        EXPECT_EQ(next.main.params().path, QDir::current().absoluteFilePath(QStringLiteral("database/basedb.db")));
    EXPECT_EQ(next.main.scalar(QStringLiteral("select count(*) from company")).toInt(), 1);
}

// A server link that still fails is refused, though the desktop file is
// there to be opened: 確定 tests the kind the box shows, and link.txt
// keeps the server link.
TEST_P(StartupTest, AServerLinkThatFailsIsNotSavedAsTheDesktopFile)
{
    linkToTestDatabase();
    desktopFileInPlace();
    // Port 1 on the local host, which this link does not reach.
    const QByteArray link("1,\"127.0.0.1,1\",quelt,quelt,quelt,.\\image\\,.\\database\\,\r\n");
    writeLink(link);
    int ends = 0;
    DatabaseSettingsDialog::endProgram = [&] { ++ends; };
    qtest::onDialog<DatabaseSettingsDialog>(*script, [&](DatabaseSettingsDialog &s) {
        s.show();
        QApplication::setActiveWindow(&s);
        EXPECT_EQ(s.kindBox()->currentText(), QStringLiteral("SQL"));
        EXPECT_EQ(s.serverEdit()->text(), QStringLiteral("127.0.0.1,1"));
        QTest::mouseClick(s.confirmButton(), Qt::LeftButton);
        EXPECT_EQ(script->lastText(), QStringLiteral("資料庫連結錯誤請重新輸入"));
        EXPECT_FALSE(s.saved());
        // The dialog closes unsaved, so start ends with NoDatabase.
        return int(QDialog::Rejected); // left by its close box
    });
    Connections dm;
    EXPECT_EQ(dm.start(), Connections::StartResult::NoDatabase);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(link_kind, QStringLiteral("1"));
    // link.txt still holds the server link unchanged.
    EXPECT_EQ(readFile(QStringLiteral("link.txt")), link);
}

// A kind the box doesn't know leaves its text empty, and confirm then refuses with the link error
// without saving.
TEST_P(StartupTest, AnUnknownKindLeavesTheKindBoxEmpty)
{
    linkToTestDatabase();
    writeLink("3,srv,db,sa,pw,.\\image\\,.\\database\\,\r\n");
    // Set by hand because this dialog is built without a start to read the file.
    link_kind = QStringLiteral("3");
    int ends = 0;
    DatabaseSettingsDialog::endProgram = [&] { ++ends; };
    DatabaseSettingsDialog s;
    EXPECT_EQ(s.kindBox()->currentText(), QString());
    s.confirm(); // no kind chosen: nothing to test
    EXPECT_EQ(script->lastText(), QStringLiteral("資料庫連結錯誤請重新輸入"));
    EXPECT_FALSE(s.saved());
    EXPECT_EQ(ends, 0);
}

TEST_P(StartupTest, UnwritableLinkFileIsToldAndTheProgramGoesOn)
{
    const Link l = linkToTestDatabase();
    QFile::remove(QStringLiteral("link.txt"));
    // A folder named link.txt makes opening it for writing fail.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("link.txt"))); // cannot be written as a file
    int ends = 0;
    DatabaseSettingsDialog::endProgram = [&] { ++ends; };
    DatabaseSettingsDialog s(nullptr, false);
    fillDialog(s, l);
    s.confirm();
    ASSERT_EQ(script->messages().size(), 1u);
    // Only the start is checked; the message can carry more after it.
    EXPECT_TRUE(script->lastText().startsWith(QStringLiteral("無法寫入資料庫連結檔 link.txt!")));
    EXPECT_FALSE(s.saved());
    EXPECT_EQ(ends, 0);
    // Removes the folder, which is still empty.
    QDir().rmdir(QStringLiteral("link.txt"));
}

QUELT_INSTANTIATE_ENGINES(StartupTest);
