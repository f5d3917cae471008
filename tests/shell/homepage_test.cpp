// The picture home page: its pictures and their hover and pressed states,
// opening windows under its own checks by login_user_no, the exit, and the
// close box that only minimizes it.

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include "menu_fixture.h"
#include "shell/recordwindow.h"
#include "shell/homepagedrawing.h"
#include "shell/homepage.h"

namespace {

// Writes into folder/fpic the background, the pressed exit picture exit1.jpg, and three files for
// every entry of kFlowPictures, named by flowPictureFile(number, state). An ASSERT_TRUE failure
// here returns only from this helper, not from the SetUp that calls it.
void drawPictures(const QString &folder)
{
    // mkpath creates fpic if it is absent; the QDir built next then points inside it.
    QDir(folder).mkpath(QStringLiteral("fpic"));
    const QDir fpic(QDir(folder).filePath(QStringLiteral("fpic")));
    ASSERT_TRUE(quelt::drawFlowBackground().save(fpic.filePath(QStringLiteral("backup.jpg"))));
    ASSERT_TRUE(quelt::drawFlowExit(true).save(fpic.filePath(QStringLiteral("exit1.jpg"))));
    // The tests below tie state 1 to the normal picture, 2 to hover and 3 to pressed: stock shows
    // dsb401, then dsb402 on hover, and stock_2 shows dsb503 once pressed.
    for (const quelt::FlowPicture &p : quelt::kFlowPictures)
        for (int state = 1; state <= 3; ++state)
            ASSERT_TRUE(quelt::drawFlowTile(p, state).save(fpic.filePath(quelt::flowPictureFile(p.number, state))));
}

// Builds a mouse event at the widget-local point (10,10) with its matching global point, and
// delivers it synchronously through sendEvent. For a move the held buttons are NoButton; for a
// press or release they are the given button.
void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF pos(10, 10);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, type == QEvent::MouseMove ? Qt::NoButton : button,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Fixture for the home page tests. SetUp draws every picture into the program folder and replaces
// the openDocument and endProgram hooks, so tests record what would be opened and count program
// ends instead of doing either. The page itself opens only when a test first asks for it.
class FlowImage : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        drawPictures(main_app_path);
        // Both lambdas capture this, so they write into this fixture's opened list and ended
        // count.
        quelt::sysToolHooks().openDocument = [this](const QString &path) {
            opened << path;
            return true;
        };
        quelt::sysToolHooks().endProgram = [this] { ++ended; };
    }

    // Opens the page through quelt::openHomePage on the first call and caches the pointer, so
    // later calls return the same page. Because opening waits for this call, a test can remove a
    // file or drop a table first and see the effect at opening.
    HomePage *page()
    {
        if (!m_page)
            m_page = quelt::openHomePage(form());
        return m_page;
    }

    // Paths handed to the openDocument hook, in call order.
    QStringList opened;
    // Number of times the endProgram hook ran.
    int ended = 0;

private:
    HomePage *m_page = nullptr;
};

TEST_P(FlowImage, OpensMaximizedWithEveryPictureInItsNormalState)
{
    // The script exists before page() is called, so any message raised while the page opens is
    // captured.
    qui::MessageScript script;
    HomePage *p = page();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(main_home_form, QStringLiteral("flowimageF1"));
    EXPECT_EQ(childNames(), QStringList{QStringLiteral("flowimageF1")});
    EXPECT_EQ(p->windowTitle(), QStringLiteral("精靈"));
    EXPECT_TRUE(qui::subWindowOf(p)->isMaximized());
    EXPECT_EQ(p->shownFile(QStringLiteral("background")), QStringLiteral("backup.jpg"));
    for (const quelt::FlowPicture &info : quelt::kFlowPictures) {
        SCOPED_TRACE(info.window);
        auto *pic = p->picture(QString::fromUtf8(info.window));
        ASSERT_NE(pic, nullptr);
        // Every picture is 70 by 70 at the left and top given in its kFlowPictures entry.
        EXPECT_EQ(pic->geometry(), QRect(info.left, info.top, 70, 70));
        EXPECT_EQ(p->shownFile(QString::fromUtf8(info.window)), quelt::flowPictureFile(info.number, 1));
    }
    EXPECT_EQ(p->exitPicture()->geometry(), QRect(920, 16, 89, 41));
}

TEST_P(FlowImage, PicturesAreDecodedOnceThePageHasBeenPainted)
{
    HomePage *p = page();
    // Right after opening, nothing is decoded yet: the background and the stock picture both have
    // null pixmaps.
    EXPECT_TRUE(p->background()->pixmap().isNull());
    EXPECT_TRUE(p->picture(QStringLiteral("stock"))->pixmap().isNull());
    auto *sale = p->picture(QStringLiteral("stock"));
    sendMouse(sale, QEvent::MouseMove, Qt::NoButton); // hovered before the decoding
    // grab() paints the page, which triggers the decoding; settle() then runs before anything is
    // checked.
    p->grab();
    settle();
    EXPECT_FALSE(p->background()->pixmap().isNull());
    for (const quelt::FlowPicture &info : quelt::kFlowPictures) {
        SCOPED_TRACE(info.window);
        EXPECT_FALSE(p->picture(QString::fromUtf8(info.window))->pixmap().isNull());
    }
    // The hover sent before the decoding is not lost: stock shows its hover file once the pictures
    // are loaded.
    EXPECT_EQ(p->shownFile(QStringLiteral("stock")), QStringLiteral("dsb402.jpg"));
    // The decoded background has the size of fpic/backup.jpg read straight from disk.
    EXPECT_EQ(p->background()->pixmap().size(),
              QPixmap(QDir(main_app_path).filePath(QStringLiteral("fpic/backup.jpg"))).size());
}

TEST_P(FlowImage, TheExitPictureIsTheBuildsDrawing)
{
    // The build drew it where the program is built; the page shows those
    // pixels rather than drawing it at every start.
    const QImage drawn = quelt::drawFlowExit(false).convertToFormat(QImage::Format_RGB32);
    // Both sides are converted to RGB32 so that only the pixels are compared, not the image
    // format.
    EXPECT_EQ(quelt::builtInExitPicture(), drawn);
    HomePage *p = page();
    EXPECT_EQ(p->exitPicture()->pixmap().toImage().convertToFormat(QImage::Format_RGB32), drawn);
    p->pressExit();
    // Pressing switches the exit picture to exit1.jpg, drawn into fpic by drawPictures with
    // drawFlowExit(true).
    EXPECT_EQ(p->shownFile(QStringLiteral("exit")), QStringLiteral("exit1.jpg"));
}

TEST_P(FlowImage, HoverAndPressedImages)
{
    HomePage *p = page();
    auto *sale = p->picture(QStringLiteral("stock"));
    auto *ret = p->picture(QStringLiteral("stock_2"));
    sendMouse(sale, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(p->shownFile(QStringLiteral("stock")), QStringLiteral("dsb402.jpg"));
    // The hover key for stock is "sb4".
    EXPECT_EQ(p->hoverKey(), QStringLiteral("sb4"));
    sendMouse(ret, QEvent::MouseMove, Qt::NoButton);
    // Hovering a second picture puts the first one back to its normal file, dsb401, so at most one
    // picture shows its hover state here.
    EXPECT_EQ(p->shownFile(QStringLiteral("stock")), QStringLiteral("dsb401.jpg"));
    EXPECT_EQ(p->shownFile(QStringLiteral("stock_2")), QStringLiteral("dsb502.jpg"));
    // Leaving for the background changes nothing.
    sendMouse(p->background(), QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(p->shownFile(QStringLiteral("stock_2")), QStringLiteral("dsb502.jpg"));
    p->pressPicture(ret);
    // Pressing changes only the last digit of the file name, from 2 to 3.
    EXPECT_EQ(p->shownFile(QStringLiteral("stock_2")), QStringLiteral("dsb503.jpg"));
    p->pressExit();
    EXPECT_EQ(p->shownFile(QStringLiteral("exit")), QStringLiteral("exit1.jpg"));
}

TEST_P(FlowImage, PicturesOpenTheirWindowsAsTheMenuDoes)
{
    HomePage *p = page();
    // Each pass grants only the code of its own picture and expects exactly two children. The
    // window is closed and settled at the end of the pass, so the next pass starts again with the
    // home page alone.
    for (const quelt::FlowPicture &info : quelt::kFlowPictures) {
        SCOPED_TRACE(info.window);
        grant(QString::fromUtf8(info.code));
        // Cleared so that a value left by an earlier picture cannot satisfy the hand-over checks
        // below.
        main_stock_type.clear();
        main_cusinput_type.clear();
        qui::MessageScript script;
        p->openPictureWindow(p->picture(QString::fromUtf8(info.window)));
        const QString name = QString::fromUtf8(info.window);
        EXPECT_TRUE(script.messages().empty());
        ASSERT_EQ(childNames().size(), 2);
        EXPECT_EQ(childNames().first(), name);
        EXPECT_EQ(form().findChildWindow(name)->windowTitle(), QString::fromUtf8(info.caption));
        EXPECT_EQ(main_u_prog, QString::fromUtf8(info.code));
        if (info.handOver == quelt::HandOver::StockType) {
            EXPECT_EQ(main_stock_type, QString::fromUtf8(info.handOverValue));
        }
        if (info.handOver == quelt::HandOver::CusinputType) {
            EXPECT_EQ(main_cusinput_type, QString::fromUtf8(info.handOverValue));
        }
        // The menu item of the same window agrees on Name, code and kind.
        bool agrees = false;
        // Searches the Child entries of mainMenuEntries for one with the same form name, program
        // code and hand-over text. A picture whose window differs from its menu item in any of the
        // three fails here.
        for (const quelt::MenuEntry &e : quelt::mainMenuEntries())
            if (e.rule == quelt::MenuRule::Child && e.formName() == name && e.programCode() == main_u_prog
                && e.handOverText() == QString::fromUtf8(info.handOverValue))
                agrees = true;
        EXPECT_TRUE(agrees);
        qui::subWindowOf(form().findChildWindow(name))->close();
        settle();
    }
}

TEST_P(FlowImage, RefusalsOfThePageAndOfTheMenu)
{
    HomePage *p = page();
    auto *sale = p->picture(QStringLiteral("stock"));
    // The page's own rights box: a confirmation dialog with OK.
    for (const char *view : {"", "N"}) {
        SCOPED_TRACE(view);
        if (*view)
            grant(QStringLiteral("D01"), QString::fromLatin1(view));
        qui::MessageScript script;
        p->openPictureWindow(sale);
        ASSERT_EQ(script.messages().size(), 1u);
        // The page's text starts with "\n\r", and its caption is the standard Confirmation
        // caption.
        EXPECT_EQ(script.lastText(), QStringLiteral("\n\r沒有權限!"));
        EXPECT_EQ(script.lastCaption(), qui::standardCaption(qui::MsgType::Confirmation));
        EXPECT_EQ(script.messages().back().buttons, QMessageBox::Ok);
        EXPECT_EQ(childNames().size(), 1);
    }
    // The menu keeps its own box.
    {
        qui::MessageScript script;
        main_form_name = QStringLiteral("stock");
        main_u_prog = QStringLiteral("D01");
        // checkRights is called directly with main_form_name and main_u_prog set. Its refusal has
        // no leading "\n\r" and has its own caption.
        EXPECT_FALSE(form().checkRights());
        EXPECT_EQ(script.lastText(), QStringLiteral("沒有權限!"));
        EXPECT_EQ(script.lastCaption(), QStringLiteral("操作錯誤"));
    }
    grant(QStringLiteral("D01"));
    p->openPictureWindow(sale);
    QWidget *first = form().findChildWindow(QStringLiteral("stock"));
    // Overwrites the first bar name so that the check below proves the second open rebuilt the
    // bar.
    form().barNames()[0] = QStringLiteral("stale");
    p->openPictureWindow(sale);
    settle();
    EXPECT_EQ(childNames().size(), 2);
    // Opening the same picture again brings back the existing window, maximized, rather than
    // creating a second one.
    EXPECT_EQ(form().findChildWindow(QStringLiteral("stock")), first);
    EXPECT_TRUE(qui::subWindowOf(first)->isMaximized());
    // As from the menu, the window bar is rebuilt.
    EXPECT_EQ(form().barNames()[0], QStringLiteral("stock"));

    closeChildren();
    // With the children closed and openEight() run, fincF is refused with the maximum-module
    // message, and no window of that name is created.
    openEight();
    qui::MessageScript script;
    p->openPictureWindow(p->picture(QStringLiteral("fincF")));
    EXPECT_EQ(script.lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
    EXPECT_EQ(form().findChildWindow(QStringLiteral("fincF")), nullptr);
}

TEST_P(FlowImage, ExitAsksThenClearsThisComputersLoginAndTempFiles)
{
    main_user_computer = QStringLiteral("PC-1");
    main_user_ip = QStringLiteral("10.0.0.1");
    // Two login rows share one IP and differ only by computer. Only the PC-1 row matches
    // main_user_computer.
    for (const char *pc : {"PC-1", "PC-2"})
        ASSERT_TRUE(db().exec(QStringLiteral("insert into userlogin (user_date, user_time, user_computer, user_ip, "
                                             "user_account) values ('2026/12/12', '10:00:00', ?, ?, 'tester')"),
                              {QString::fromLatin1(pc), main_user_ip}));
    // The output folder is the program folder's temp, wherever the current folder is.
    const QDir cwd = QDir::current();
    const QString savedProgramFolder = main_app_path;
    const QString scratch = qtest::tempDir();
    // Both main_app_path and the current folder point at scratch. That is why the relative
    // "temp/..." paths checked below name the same files as the program folder's temp.
    main_app_path = scratch;
    QDir::setCurrent(scratch);
    QDir(scratch).mkpath(QStringLiteral("temp/keep"));
    // Two files sit directly in temp and one in a subfolder, so the test can show that only the
    // files directly in temp are removed.
    for (const char *f : {"temp/a.xls", "temp/b.rtf", "temp/keep/c.txt"}) {
        QFile file(QDir(scratch).filePath(QString::fromLatin1(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    HomePage *p = page();
    // Counts every row of userlogin, whatever its computer.
    auto logins = [this] { return db().scalar(QStringLiteral("select count(*) from userlogin")).toInt(); };
    {
        qui::MessageScript script;
        // Answering No leaves everything as it was: no end, both login rows and the temp files all
        // remain.
        script.answer(QMessageBox::No);
        p->exitProgram();
        ASSERT_EQ(script.messages().size(), 1u);
        const qui::MessageRecord &m = script.messages()[0];
        EXPECT_EQ(m.text, QStringLiteral("確定要離開嗎?"));
        EXPECT_EQ(m.caption, QStringLiteral("離開確認"));
        EXPECT_EQ(m.icon, QMessageBox::Warning);
        // The question is a warning whose default button is No.
        EXPECT_EQ(m.defaultButton, QMessageBox::No);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(logins(), 2);
        EXPECT_TRUE(QFile::exists(QStringLiteral("temp/a.xls")));
    }
    qui::MessageScript script;
    script.answer(QMessageBox::Yes);
    p->exitProgram();
    EXPECT_EQ(ended, 1);
    // After Yes, only the row of the other computer remains, the program has ended once, and
    // temp/keep/c.txt survives.
    EXPECT_EQ(db().scalar(QStringLiteral("select user_computer from userlogin")).toString(), QStringLiteral("PC-2"));
    EXPECT_EQ(logins(), 1);
    EXPECT_FALSE(QFile::exists(QStringLiteral("temp/a.xls")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("temp/b.rtf")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("temp/keep/c.txt")));
    // Restores the current folder and program folder that the test changed.
    QDir::setCurrent(cwd.path());
    main_app_path = savedProgramFolder;
}

TEST_P(FlowImage, ExitEndsEvenWhenTheLoginRecordCannotBeDeleted)
{
    // With the table gone, deleting the login record fails.
    ASSERT_TRUE(db().exec(QStringLiteral("drop table userlogin")));
    HomePage *p = page();
    qui::MessageScript script;
    script.answer(QMessageBox::Yes);
    p->exitProgram();
    // Two messages are expected: the exit question, then the data error. The hook still counts one
    // end.
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("無法刪除本機的登入記錄")));
    EXPECT_EQ(script.lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(ended, 1);
}

TEST_P(FlowImage, TheMainWindowsCloseBoxRunsTheExit)
{
    // Opens the page; closing the main window then asks the same exit question the page uses.
    page();
    {
        qui::MessageScript script;
        script.answer(QMessageBox::No);
        form().close();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastText(), QStringLiteral("確定要離開嗎?"));
        EXPECT_EQ(ended, 0);
    }
    qui::MessageScript script;
    script.answer(QMessageBox::Yes);
    form().close();
    EXPECT_EQ(ended, 1);
}

TEST_P(FlowImage, ClosingOnlyMinimizesAndTheHelpAreasOpenPages)
{
    HomePage *p = page();
    QMdiSubWindow *sub = qui::subWindowOf(p);
    // Closing the page's subwindow only minimizes it: the page stays the only child.
    sub->close();
    settle();
    EXPECT_EQ(childNames(), QStringList{QStringLiteral("flowimageF1")});
    EXPECT_TRUE(sub->isMinimized());
    // The home button of any window brings the one page back maximized.
    auto *editor = new RecordWindow(&form());
    editor->setObjectName(QStringLiteral("someeditor"));
    form().openChild(editor);
    // The home button of any child window, here a RecordWindow, brings back the same page
    // maximized. It stays a single instance and becomes the first child name again.
    editor->toolbar()->homeButton()->click();
    settle();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(childNames().count(QStringLiteral("flowimageF1")), 1);
    EXPECT_EQ(childNames().first(), QStringLiteral("flowimageF1"));
    const QDir cwd = QDir::current();
    const QString scratch = qtest::tempDir();
    // Only the current folder moves to scratch here, not main_app_path. The help lookup below
    // succeeds once fteach/plenvohelp.htm exists under it.
    QDir::setCurrent(scratch);
    {
        // No help page beside the program: said so, nothing opened.
        qui::MessageScript script;
        p->helpLink()->click();
        EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("找不到說明檔")));
        EXPECT_TRUE(opened.isEmpty());
    }
    // An empty file is enough for the help link to open it.
    QDir(scratch).mkpath(QStringLiteral("fteach"));
    QFile help(QDir(scratch).filePath(QStringLiteral("fteach/plenvohelp.htm")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    p->helpLink()->click();
    p->websiteLink()->click();
    p->forumLink()->click();
    // The current folder is restored before the assertions, so a failing ASSERT_EQ cannot leave it
    // changed for later tests.
    QDir::setCurrent(cwd.path());
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("fteach/plenvohelp.htm")));
    // The website and forum links open the URLs held in HomePage::homePageUrl and
    // HomePage::forumUrl, in click order after the help page.
    EXPECT_EQ(opened[1], HomePage::homePageUrl);
    EXPECT_EQ(opened[2], HomePage::forumUrl);
}

TEST_P(FlowImage, AMissingHoverPictureIsReportedOnceAndThePictureStillOpens)
{
    HomePage *p = page();
    // The hover file is removed after the page has opened, so only hovering finds it missing.
    QFile::remove(QDir(main_app_path).filePath(QStringLiteral("fpic/dsb402.jpg")));
    auto *sale = p->picture(QStringLiteral("stock"));
    qui::MessageScript script;
    for (int i = 0; i < 3; ++i)
        sendMouse(sale, QEvent::MouseMove, Qt::NoButton);
    // Three hovers raise a single message that names the missing file.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("dsb402.jpg")));
    grant(QStringLiteral("D01"));
    // A real press and release, rather than openPictureWindow, opens stock with the D01 right. No
    // further message appears.
    sendMouse(sale, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(sale, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_NE(form().findChildWindow(QStringLiteral("stock")), nullptr);
}

TEST_P(FlowImage, AMissingPictureIsReportedAndThePageStays)
{
    // Removing the normal stock file before opening gives one message at opening. The page still
    // opens with its background.
    QFile::remove(QDir(main_app_path).filePath(QStringLiteral("fpic/dsb401.jpg")));
    qui::MessageScript script;
    HomePage *p = page();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("dsb401.jpg")));
    EXPECT_EQ(childNames(), QStringList{QStringLiteral("flowimageF1")});
    EXPECT_EQ(p->shownFile(QStringLiteral("background")), QStringLiteral("backup.jpg"));
}

TEST_P(FlowImage, InstalledWithTheMenusAfterLogin)
{
    // onReady is set, called by hand, then reset to nullptr so that later tests do not install the
    // menus again.
    MainWindow::onReady = quelt::installMainMenu;
    MainWindow::onReady(form());
    MainWindow::onReady = nullptr;
    // The installed bar has 17 top-level actions, and the home page is opened as the only child.
    // Its bar button carries the page title.
    EXPECT_EQ(form().mainMenuBar()->actions().size(), 17);
    EXPECT_EQ(childNames(), QStringList{QStringLiteral("flowimageF1")});
    ASSERT_EQ(form().barButtons().size(), 1);
    EXPECT_EQ(form().barButtons().first()->text(), QStringLiteral("精靈"));
}

// The fixed menus' items are filled in after the first paint; a menu opened
// before has them all the same.
class InstalledMenus : public FlowImage {
protected:
    // Installs the main menu on the fixture's form the same way the login path would, then unhooks
    // onReady.
    void install()
    {
        MainWindow::onReady = quelt::installMainMenu;
        MainWindow::onReady(form());
        MainWindow::onReady = nullptr;
    }

    QMenuBar *bar() { return form().mainMenuBar(); }

    /// How many of the fixed leaf items the bar holds.
    int leavesFound()
    {
        int found = 0;
        for (const quelt::MenuEntry &e : quelt::mainMenuEntries())
            if (e.rule != quelt::MenuRule::Submenu && e.rule != quelt::MenuRule::Separator)
                found += int(bar()->findChildren<QAction *>(e.itemName()).size());
        return found;
    }

    // Counts the leaf entries in the static list only; it does not look at the bar.
    static int leaves()
    {
        int count = 0;
        for (const quelt::MenuEntry &e : quelt::mainMenuEntries())
            count += e.rule != quelt::MenuRule::Submenu && e.rule != quelt::MenuRule::Separator ? 1 : 0;
        return count;
    }
};

TEST_P(InstalledMenus, AMenuClickedOpensWithItsItems)
{
    install();
    QAction *first = bar()->actions().first();
    // Right after install, the first menu has no actions yet.
    ASSERT_TRUE(first->menu()->actions().isEmpty()); // not yet painted
    // Clicks the centre of the first menu's geometry on the bar, so the menu opens and must fill
    // itself before showing.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->actionGeometry(first).center());
    QMenu *menu = first->menu();
    ASSERT_TRUE(menu->isVisible());
    QStringList shown;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            shown << a->text();
    // The expected captions come from entries whose parent is this menu's object name, in list
    // order. Separators are dropped, matching the filter on the shown side.
    QStringList expected;
    for (const quelt::MenuEntry &e : quelt::mainMenuEntries())
        if (QString::fromUtf8(e.parent) == menu->objectName() && e.rule != quelt::MenuRule::Separator)
            expected << e.captionText();
    // Guards against passing on two empty lists.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(shown, expected);
    menu->close();
}

TEST_P(InstalledMenus, EveryItemIsThereOnceTheWindowIsPainted)
{
    install();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    // Polls up to 100 times, 10 ms apart, until every leaf item appears after the window has been
    // exposed.
    for (int i = 0; i < 100 && leavesFound() < leaves(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(leavesFound(), leaves());
    settle();
    // After settle() the count is unchanged, so a later pass adds no second copy of any item.
    EXPECT_EQ(leavesFound(), leaves()); // filled once
}

TEST_P(InstalledMenus, ATableMenuCannotTakeTheNameOfAnItemNotYetFilledIn)
{
    // Adds a database row with itemname N19 under mainitem2 'Main' and the caption 重複.
    ASSERT_TRUE(db().exec(QStringLiteral("insert into sampleright (mainitem, mainitem2, itemname, u_prog, u_progname, "
                                         "class_name, form_name) values ('', 'Main', 'N19', '', '重複', '', '')")));
    install();
    EXPECT_EQ(bar()->actions().size(), 17);
    QAction *sale = quelt::findMenuAction(form(), QStringLiteral("N19"));
    ASSERT_NE(sale, nullptr);
    // The N19 action keeps its fixed caption, and it is the only action of that name on the bar,
    // so the table row neither renamed it nor added a second.
    EXPECT_NE(sale->text(), QStringLiteral("重複"));
    EXPECT_EQ(bar()->findChildren<QAction *>(QStringLiteral("N19")).size(), 1);
}

// InstalledMenus inherits FlowImage's SetUp, so its tests also get the drawn pictures and the
// replaced hooks.
QUELT_INSTANTIATE_ENGINES(FlowImage);
QUELT_INSTANTIATE_ENGINES(InstalledMenus);
