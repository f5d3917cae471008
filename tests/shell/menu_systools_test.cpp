// The system tools: outside programs from the program folder, the backup
// that ends the system, the manuals, and the SMS hand-over that empties
// only this login's recipients.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "menu_fixture.h"

namespace {

// Writes a small shell script; only the owner-execute bit is added when asked. The ASSERT returns
// from this helper only, not from the test.
void makeFile(const QString &path, bool executable)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class MenuTools : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        quelt::buildMainMenu(form());
        // The hooks record program starts, document opens and the end of the program instead of
        // doing them; the fixture resets them before and after each test.
        auto &hooks = quelt::sysToolHooks();
        hooks.startProgram = [this](const QString &path) {
            started << QFileInfo(path).fileName();
            return true;
        };
        hooks.openDocument = [this](const QString &path) {
            opened << QFileInfo(path).fileName();
            return true;
        };
        hooks.endProgram = [this] { ++ended; };
    }

    void choose(const char *item) { quelt::findMenuAction(form(), QString::fromLatin1(item))->trigger(); }

    QStringList started, opened;
    int ended = 0;
};

TEST_P(MenuTools, OutsideProgramsStartFromTheProgramFolderOrSayTheyAreMissing)
{
    struct Case {
        const char *item, *program;
    };
    // Each program passes three stages: absent, a non-executable file at the bare name, then an
    // executable with ".exe" added.
    const Case cases[] = {{"N63", "weblink"}, {"N64", "linkacct"}, {"N109", "trandata"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const QString path = QDir(main_app_path).filePath(QString::fromLatin1(c.program));
        {
            qui::MessageScript script;
            started.clear();
            choose(c.item);
            // The first two stages start nothing and give one message each; only the executable is
            // started, under its full file name.
            EXPECT_TRUE(started.isEmpty());
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_TRUE(script.lastText().contains(QStringLiteral("尚未安裝")));
        }
        // A file that cannot run counts as missing.
        makeFile(path, false);
        {
            qui::MessageScript script;
            choose(c.item);
            EXPECT_TRUE(started.isEmpty());
            EXPECT_EQ(script.messages().size(), 1u);
        }
        QFile::remove(path);
        makeFile(path + QStringLiteral(".exe"), true);
        {
            qui::MessageScript script;
            choose(c.item);
            EXPECT_EQ(started, QStringList{QString::fromLatin1(c.program) + QStringLiteral(".exe")});
            EXPECT_TRUE(script.messages().empty());
        }
        // No outside program ends the system.
        EXPECT_EQ(ended, 0);
    }
}

TEST_P(MenuTools, BackupEndsTheSystemOnlyWhenItStarted)
{
    {
        qui::MessageScript script;
        choose("N113");
        // Without a backup program the system keeps running and a missing-program message is
        // shown.
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(script.lastText().contains(QStringLiteral("尚未安裝")));
    }
    // An executable named plain "backup", without ".exe", is started, and endProgram is called
    // exactly once.
    makeFile(QDir(main_app_path).filePath(QStringLiteral("backup")), true);
    ASSERT_TRUE(db().exec(QStringLiteral("insert into userlogin (user_computer, user_ip, user_account) "
                                         "values ('PC-1', '10.0.0.1', 'tester')")));
    qui::MessageScript script;
    choose("N113");
    EXPECT_EQ(started, QStringList{QStringLiteral("backup")});
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(script.messages().empty());
    // Nothing is cleaned up: the login record stays.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from userlogin")).toInt(), 1);
}

TEST_P(MenuTools, ManualsOpenInOrderAndMissingOnesAreSkipped)
{
    qui::MessageScript script;
    choose("N57");
    EXPECT_TRUE(opened.isEmpty());
    // The manual list has four entries; with none present nothing opens and no message is shown.
    const QStringList manuals = quelt::manualFiles();
    ASSERT_EQ(manuals.size(), 4);
    EXPECT_EQ(manuals.first(), QStringLiteral("說明手冊.doc"));
    EXPECT_EQ(manuals.last(), QStringLiteral("財務說明手冊.doc"));
    // Manuals 3 and 1 are made in reverse order, yet they open in list order, [1] before [3].
    makeFile(QDir(main_app_path).filePath(manuals[3]), false);
    makeFile(QDir(main_app_path).filePath(manuals[1]), false);
    choose("N57");
    EXPECT_EQ(opened, (QStringList{manuals[1], manuals[3]}));
    for (const QString &m : manuals)
        makeFile(QDir(main_app_path).filePath(m), false);
    opened.clear();
    choose("N57");
    EXPECT_EQ(opened, manuals);
    EXPECT_TRUE(script.messages().empty());
}

TEST_P(MenuTools, SmsWizardEmptiesOnlyThisLoginsRecipients)
{
    // Three ptemp rows: this user on this host, this user on another host, another user on this
    // host; only the first belongs to this login.
    main_user_computer = QStringLiteral("PC-1");
    auto add = [this](const QString &user, const QString &host, const QString &who) {
        ASSERT_TRUE(db().exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01) "
                                             "values (?, ?, ?, ?, '0912345678')"),
                              {main_comp, user, host, who}));
    };
    add(QStringLiteral("tester"), QStringLiteral("PC-1"), QStringLiteral("mine"));
    add(QStringLiteral("tester"), QStringLiteral("PC-2"), QStringLiteral("my other login"));
    add(QStringLiteral("other"), QStringLiteral("PC-1"), QStringLiteral("another user"));
    // Filling eight slots shows the SMS item still opens its dialog at the limit.
    openEight(); // needs no rights and no free window slot
    qui::MessageScript script;
    QString shown;
    int rowsWhileShown = -1;
    script.onModal([&](QDialog &d) {
        shown = d.objectName();
        // Counting this login's rows while the dialog is up shows that they are deleted before it
        // is shown.
        rowsWhileShown = db().scalar(QStringLiteral("select count(*) from ptemp where account = 'tester' "
                                                    "and login_host = 'PC-1'"))
                             .toInt();
        return 0;
    });
    choose("N213");
    EXPECT_EQ(shown, QStringLiteral("send_sms"));
    EXPECT_EQ(rowsWhileShown, 0);
    QStringList left;
    // Ordered by P00, the two surviving rows come back in a fixed order for comparison.
    for (const QVariantList &r : db().rows(QStringLiteral("select P00 from ptemp order by P00")))
        left << r.value(0).toString();
    EXPECT_EQ(left, (QStringList{QStringLiteral("another user"), QStringLiteral("my other login")}));
    EXPECT_TRUE(script.messages().empty());
}

QUELT_INSTANTIATE_ENGINES(MenuTools);
