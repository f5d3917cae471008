// The table-driven menu from `sampleright` and a plug-in window loaded
// through it from the test library in dll/.

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>

#include "menu_fixture.h"
#include "shell/plugin.h"

namespace {

// Loads the test library by path and reads its call counters. Loading a library the program
// already has open reaches the same loaded copy, so the counts include the program's calls; -1
// means the symbol could not be resolved.
int pluginCalls(int which)
{
    QLibrary lib(QStringLiteral(QUELT_TEST_PLUGIN_DIR "/dll/testplugin"));
    auto calls = reinterpret_cast<int (*)(int)>(lib.resolve("testplugin_calls"));
    return calls ? calls(which) : -1;
}

} // namespace

class PluginMenu : public MenuFixture {
protected:
    // Builds the 17 fixed top menus first, so the table menus land after them; main_app_path
    // points at the folder that holds dll/.
    void SetUp() override
    {
        MenuFixture::SetUp();
        main_app_path = QStringLiteral(QUELT_TEST_PLUGIN_DIR);
        quelt::buildMainMenu(form());
    }

    // Inserts one sampleright row: the parent goes to mainitem2, the item to itemname, the code to
    // u_prog, the caption to u_progname, and cls and formName to class_name and form_name;
    // mainitem is always ''.
    void row(const char *parent, const char *item, const char *caption, const char *cls = "", const char *formName = "",
             const char *code = "")
    {
        ASSERT_TRUE(db().exec(QStringLiteral("insert into sampleright (mainitem, mainitem2, itemname, u_prog, "
                                             "u_progname, class_name, form_name) values ('', ?, ?, ?, ?, ?, ?)"),
                              {QString::fromUtf8(parent), QString::fromUtf8(item), QString::fromUtf8(code),
                               QString::fromUtf8(caption), QString::fromUtf8(cls), QString::fromUtf8(formName)}));
    }

    // Searches all descendants of the menu bar by object name and returns null when none match.
    QAction *action(const char *item)
    {
        const auto found = form().mainMenuBar()->findChildren<QAction *>(QString::fromLatin1(item));
        return found.isEmpty() ? nullptr : found.first();
    }

    // Returns how many table items were built.
    int build() { return quelt::buildTableMenus(form(), db()); }
};

TEST_P(PluginMenu, TheDeliveredDatabaseHasNoTableMenus)
{
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(form().mainMenuBar()->actions().size(), 17);
}

TEST_P(PluginMenu, ThreeLevelsAfterTheFixedMenusAndBadRowsSkipped)
{
    row("Main", "plugtop", "外掛功能");
    row("Main", "plugempty", "空選單");
    row("plugtop", "plugitem", "外掛視窗", "testplugin", "plugwin", "Z01");
    row("plugtop", "plugsub", "子選單", "", "", "Z02");
    row("plugsub", "plugleaf", "第三層", "testplugin", "plugleaf", "Z03");
    row("plugleaf", "plugdeep", "第四層"); // deeper rows are not built
    row("plugtop", "N19", "撞名");         // the fixed menu's name
    row("plugtop", "", "無名");
    // Eight rows give five items: plugdeep is a fourth level, N19 clashes with a fixed item's
    // name, and the last row has no name.
    EXPECT_EQ(build(), 5);
    const QList<QAction *> tops = form().mainMenuBar()->actions();
    ASSERT_EQ(tops.size(), 19);
    QStringList tail;
    for (int i = 17; i < tops.size(); ++i)
        tail << tops[i]->objectName();
    // Sorted, because the test does not fix the order of the two new top menus.
    tail.sort();
    EXPECT_EQ(tail, (QStringList{QStringLiteral("plugempty"), QStringLiteral("plugtop")}));
    ASSERT_NE(action("plugitem"), nullptr);
    // Captions are the program name with "&" appended, as at every level.
    EXPECT_EQ(action("plugitem")->text(), QStringLiteral("外掛視窗&"));
    EXPECT_TRUE(form().mainMenuBar()->actions()[17]->text().endsWith(QLatin1Char('&')));
    EXPECT_EQ(action("plugleaf")->text(), QStringLiteral("第三層&"));
    ASSERT_NE(action("plugleaf"), nullptr);
    EXPECT_EQ(action("plugdeep"), nullptr);
    EXPECT_EQ(form().mainMenuBar()->findChildren<QMenu *>(QStringLiteral("plugempty")).first()->actions().size(), 0);

    // A second-level item with children runs its click as its submenu opens.
    QMenu *sub = form().mainMenuBar()->findChildren<QMenu *>(QStringLiteral("plugsub")).value(0);
    ASSERT_NE(sub, nullptr);
    qui::MessageScript script;
    // Emitting aboutToShow runs plugsub's own click: it sets the program code to Z02, and with no
    // rights granted it shows the refusal.
    QMetaObject::invokeMethod(sub, "aboutToShow");
    EXPECT_EQ(main_u_prog, QStringLiteral("Z02"));
    EXPECT_EQ(script.lastText(), QStringLiteral("沒有權限!"));
}

TEST_P(PluginMenu, AnItemLoadsItsPluginWindowUnderTheChecks)
{
    row("Main", "plugtop", "外掛功能");
    row("plugtop", "plugitem", "外掛視窗", "testplugin", "plugwin", "Z01");
    row("plugtop", "plugmissing", "不存在", "nosuchplugin", "nowin", "Z01");
    build();
    // Counters are read before each step because the library and its counts persist across tests.
    const int calls = pluginCalls(0), closes = pluginCalls(1);
    {
        // No rights: the message, and the library is not loaded.
        qui::MessageScript script;
        action("plugitem")->trigger();
        EXPECT_EQ(script.lastText(), QStringLiteral("沒有權限!"));
        EXPECT_TRUE(childNames().isEmpty());
        EXPECT_EQ(pluginCalls(0), calls);
    }
    grant(QStringLiteral("Z01"));
    {
        qui::MessageScript script;
        action("plugitem")->trigger();
        EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(childNames(), QStringList{QStringLiteral("plugwin")});
        // A granted item calls GetChildForm and dll_ButtonClose once each, and names the child
        // after form_name.
        EXPECT_EQ(pluginCalls(0), calls + 1);
        EXPECT_EQ(pluginCalls(1), closes + 1);
        EXPECT_EQ(main_u_prog, QStringLiteral("Z01"));
        // Chosen again: the open window is brought forward.
        action("plugitem")->trigger();
        EXPECT_EQ(childNames().size(), 1);
        EXPECT_EQ(pluginCalls(0), calls + 1);
    }
    {
        // A missing library is silent and opens nothing.
        qui::MessageScript script;
        action("plugmissing")->trigger();
        EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(childNames().size(), 1);
    }
}

// An unknown item name opens nothing and says nothing; with eight windows already open, the item
// is refused before the plugin is called.
TEST_P(PluginMenu, EightWindowsAndUnknownItems)
{
    row("Main", "plugtop", "外掛功能");
    row("plugtop", "plugitem", "外掛視窗", "testplugin", "plugwin", "Z01");
    build();
    grant(QStringLiteral("Z01"));
    {
        qui::MessageScript script;
        quelt::runTableMenuItem(form(), db(), QStringLiteral("nosuchitem"));
        EXPECT_TRUE(script.messages().empty());
        EXPECT_TRUE(childNames().isEmpty());
    }
    openEight();
    const int calls = pluginCalls(0);
    qui::MessageScript script;
    action("plugitem")->trigger();
    EXPECT_EQ(script.lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
    EXPECT_EQ(pluginCalls(0), calls);
}

TEST_P(PluginMenu, ALibraryNameCannotLeaveTheFolder)
{
    grant(QStringLiteral("Z01"));
    // A name that holds a path or starts with a dot is refused; a plain name in the folder loads.
    for (const char *name : {"../plugin/dll/testplugin", "/tmp/testplugin", ".hidden"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(quelt::loadPluginWindow(form(), QString::fromLatin1(name), QStringLiteral("x")));
    }
    EXPECT_TRUE(quelt::loadPluginWindow(form(), QStringLiteral("testplugin"), QStringLiteral("plugwin")));
}

QUELT_INSTANTIATE_ENGINES(PluginMenu);
