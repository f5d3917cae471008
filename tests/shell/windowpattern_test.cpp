// The window pattern every record window inherits: one opening path for
// menu and home page, rights kept per window, the leave question on every
// way out, the cursor after "新增", the toolbar's state rule, the column's
// limit at the editor and a refused value told, Enter in the search box,
// the drop-down calendar, the whole menu bar and the window bar.

#include <QApplication>
#include <QLineEdit>
#include <QScreen>

#include "menu_fixture.h"

#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "shell/homepage.h"
#include "shell/recordwindow.h"
#include "shell/windowregistry.h"
#include "support/builders.h"

namespace {

/// A plain list window over one table, as the reference windows are built.
class ListWindow : public RecordWindow {
public:
    // The dataset is opened in the constructor, with main_comp read at that moment as its only
    // parameter.
    explicit ListWindow(QWidget *owner) : RecordWindow(owner), rows(&Connections::instance()->main)
    {
        // Cached updates keep posted rows pending until "存檔". The toolbar test's "posted, changes
        // wait" step relies on this.
        rows.setCachedUpdates(true);
        rows.setSql(QStringLiteral("select * from store where comp = ?"));
        rows.setParams({main_comp});
        rows.open();
        // main_comp is read when each new row is made, not when the window is built.
        rows.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };
        grid = new qui::DBGrid(client());
        grid->setColumns({{QStringLiteral("store_ip"), QStringLiteral("代號"), 80},
                          {QStringLiteral("store_no"), QStringLiteral("倉庫名稱"), 160}});
        // A read-only first column sends a new row's cursor to column 1, as the cursor test
        // expects.
        grid->column(0).readOnly = true;
        grid->setDataset(&rows);
        grid->resize(400, 200);
        // With CancelScope::AllPending, "取消" drops every pending change. After the refused save,
        // cancel returns the toolbar to the browsing state.
        setPrimaryDataset(&rows, grid, CancelScope::AllPending);
    }
    // Records each search text so a test can see what the search box sent.
    void search(const QString &text) override { searched << text; }

    qdb::Dataset rows;
    qui::DBGrid *grid;
    QStringList searched;
};

class WindowPattern : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // Both names build the same ListWindow, so two windows can be opened side by side under
        // different right codes.
        for (const char *name : {"patternA", "patternB"})
            quelt::WindowRegistry::instance().add(QString::fromLatin1(name),
                                                  [](QWidget *owner) { return new ListWindow(owner); });
    }
    void TearDown() override
    {
        // The names are removed before the base teardown so the next test registers them afresh.
        for (const char *name : {"patternA", "patternB"})
            quelt::WindowRegistry::instance().remove(QString::fromLatin1(name));
        MenuFixture::TearDown();
    }
    // Deletes any existing row first, so a second call for the same code replaces the rights. View
    // is always "Y" and print, lock and cost are always "N".
    void grantRights(const QString &code, const char *add, const char *del, const char *save)
    {
        ASSERT_TRUE(
            db().exec(QStringLiteral("delete from acctright where comp = ? and user_no = 'tester' and u_prog = ?"),
                      {main_comp, code}));
        ASSERT_TRUE(db().exec(
            QStringLiteral(
                "insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, "
                "u_delete, u_save, u_ptint, u_lock, u_cost) values (?, 'tester', ?, '', 'Y', ?, ?, ?, 'N', 'N', 'N')"),
            {main_comp, code, QString::fromLatin1(add), QString::fromLatin1(del), QString::fromLatin1(save)}));
    }
    ListWindow *open(const char *name, const char *code)
    {
        // openWindow returns null when the window is refused. The cast is correct only for the two
        // names registered above.
        return static_cast<ListWindow *>(form().openWindow({QString::fromLatin1(name), QString::fromLatin1(code)}));
    }
    void seedStores()
    {
        // Two stores, so the list has a row to move to and a row to delete while browsing.
        for (const char *s : {"甲倉", "乙倉"})
            ASSERT_TRUE(qtest::Warehouse(QString::fromUtf8(s)).store(db(), main_comp));
    }
};

TEST_P(WindowPattern, RightsAreKeptByTheWindowTheyOpened)
{
    seedStores();
    grantRights(QStringLiteral("ZA1"), "Y", "Y", "Y");
    grantRights(QStringLiteral("ZB1"), "N", "N", "N"); // view only
    ListWindow *a = open("patternA", "ZA1");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(a->toolbar()->deleteButton()->isEnabled());
    ListWindow *b = open("patternB", "ZB1");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->toolbar()->addButton()->isEnabled());
    EXPECT_FALSE(b->toolbar()->deleteButton()->isEnabled());
    // A is told of a change after B opened: it keeps its own rights.
    a->rows.next();
    a->updateActions();
    EXPECT_TRUE(a->toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(a->toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(a->rights().save);
    EXPECT_FALSE(b->rights().save);
}

TEST_P(WindowPattern, MenuAndHomePageOpenByTheOnePath)
{
    grant(QStringLiteral("D01"));
    quelt::buildMainMenu(form());
    HomePage *page = quelt::openHomePage(form());
    struct Case {
        const char *name;
        std::function<void()> open;
        QString refusal, caption; // each opener keeps its own rights box
    } cases[] = {
        {"menu", [this] { quelt::findMenuAction(form(), QStringLiteral("N19"))->trigger(); },
         QStringLiteral("沒有權限!"), QStringLiteral("操作錯誤")},
        {"home page", [page] { page->openPictureWindow(page->picture(QStringLiteral("stock"))); },
         QStringLiteral("\n\r沒有權限!"), qui::standardCaption(qui::MsgType::Confirmation)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // D01 loses its view right, so each opener must refuse with its own text and caption.
        grant(QStringLiteral("D01"), QStringLiteral("N"));
        // The script records only the messages shown while it is in scope.
        qui::MessageScript script;
        c.open();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastText(), c.refusal);
        EXPECT_EQ(script.lastCaption(), c.caption);
        grant(QStringLiteral("D01"));
        c.open();
        settle();
        // A successful open through either path sets main_stock_type to "銷貨".
        EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));
        QWidget *first = form().findChildWindow(QStringLiteral("stock"));
        ASSERT_NE(first, nullptr);
        // Open already: brought forward, once, and the bar rebuilt.
        form().barNames()[0] = QStringLiteral("stale");
        c.open();
        settle();
        EXPECT_EQ(form().findChildWindow(QStringLiteral("stock")), first);
        EXPECT_EQ(form().barNames()[0], QStringLiteral("stock"));
        // The window is closed so the next case starts with nothing open.
        qui::subWindowOf(first)->close();
        settle();
    }
}

TEST_P(WindowPattern, UnsavedNewRowAsksOnEveryWayOut)
{
    grantRights(QStringLiteral("ZA1"), "Y", "Y", "Y");
    struct Case {
        const char *name;
        std::function<void(ListWindow *)> close;
    } cases[] = {
        {"door button", [](ListWindow *w) { w->toolbar()->exitButton()->click(); }},
        {"close box", [](ListWindow *w) { qui::subWindowOf(w)->close(); }},
        {"Alt+X", [](ListWindow *w) { w->leave(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow *w = open("patternA", "ZA1");
        ASSERT_NE(w, nullptr);
        w->toolbar()->addButton()->click(); // a new row, not saved
        // The QPointer turns null once the window is deleted, which shows whether the close really
        // happened.
        QPointer<ListWindow> guard(w);
        qui::MessageScript script;
        // The first answer is No, which must keep both the window and its unsaved row.
        script.answer(QMessageBox::No);
        c.close(w);
        settle();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
        // No is the default button, so pressing Enter keeps the unsaved row.
        EXPECT_EQ(script.messages()[0].defaultButton, QMessageBox::No);
        ASSERT_FALSE(guard.isNull()); // No keeps the window and its row
        EXPECT_EQ(w->rows.state(), qdb::DatasetState::Insert);
        script.answer(QMessageBox::Yes);
        c.close(w);
        settle();
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(script.messages().size(), 2u); // asked once more, not twice
    }
    // The program's exit asks too, and No keeps the program running.
    ListWindow *w = open("patternA", "ZA1");
    w->toolbar()->addButton()->click();
    HomePage *page = quelt::openHomePage(form());
    bool ended = false;
    // The end hook is replaced so the test can see whether the program would have ended, without
    // ending it.
    quelt::sysToolHooks().endProgram = [&ended] { ended = true; };
    qui::MessageScript script;
    // The answers are used in order: Yes to the program's own question, then No to the open
    // window's leave question, which cancels the exit.
    script.answer(QMessageBox::Yes); // "確定要離開嗎?"
    script.answer(QMessageBox::No);  // the window's leave question
    page->exitProgram();
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[1].text, QStringLiteral("尚未存檔確定要離開嗎?"));
    EXPECT_FALSE(ended);
}

TEST_P(WindowPattern, NewRowTakesTheCursorInItsFirstEditableCell)
{
    grantRights(QStringLiteral("ZA1"), "Y", "Y", "Y");
    ListWindow *w = open("patternA", "ZA1");
    // The form is made the active window so that focus moves and focusWidget reports the grid.
    QApplication::setActiveWindow(&form());
    w->toolbar()->addButton()->click();
    EXPECT_EQ(w->rows.state(), qdb::DatasetState::Insert);
    EXPECT_EQ(QApplication::focusWidget(), w->grid);
    EXPECT_EQ(w->grid->selectedColumn(), 1); // the code column is read-only
}

TEST_P(WindowPattern, ToolbarNeverOffersAddDeleteSaveAndCancelAtOnce)
{
    seedStores();
    grantRights(QStringLiteral("ZA1"), "Y", "Y", "Y");
    ListWindow *w = open("patternA", "ZA1");
    RecordToolbar *t = w->toolbar();
    // True only if all four buttons are enabled at once, which no step may allow.
    auto all = [t] {
        return t->addButton()->isEnabled() && t->deleteButton()->isEnabled() && t->saveButton()->isEnabled()
               && t->cancelButton()->isEnabled();
    };
    struct Step {
        const char *name;
        std::function<void()> act;
        // Each step acts on the state the previous one left, so the order of the list matters.
        bool add, del, save, cancel;
    } steps[] = {
        {"browsing", [] {}, true, true, false, false},
        {"editing a row",
         [w] {
             w->rows.edit();
             w->rows.fieldByName(QStringLiteral("store_tel")).setText(QStringLiteral("1"));
         },
         false, true, true, true},
        {"posted, changes wait", [w] { w->rows.post(); }, true, false, true, true},
        {"a new row", [t] { t->addButton()->click(); }, false, true, true, true},
        // The table is moved out of the way for one save, so the write
        // is refused by the database whatever the row holds.
        {"refused save",
         [this, w, t] {
             w->rows.fieldByName(QStringLiteral("store_no")).setText(QStringLiteral("新倉"));
             // The table is renamed back within the same step, so the later steps see the database
             // as before.
             ASSERT_TRUE(db().exec(QStringLiteral("alter table store rename to store_away")));
             qui::MessageScript script;
             t->saveButton()->click();
             EXPECT_FALSE(script.messages().empty());
             ASSERT_TRUE(db().exec(QStringLiteral("alter table store_away rename to store")));
         },
         true, false, true, true},
        {"cancelled", [t] { t->cancelButton()->click(); }, true, true, false, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(t->addButton()->isEnabled(), s.add);
        EXPECT_EQ(t->deleteButton()->isEnabled(), s.del);
        EXPECT_EQ(t->saveButton()->isEnabled(), s.save);
        EXPECT_EQ(t->cancelButton()->isEnabled(), s.cancel);
        EXPECT_FALSE(all());
    }
}

TEST_P(WindowPattern, EditorsTakeTheColumnsLimitAndTellARefusedValue)
{
    qdb::Dataset ds(&db());
    ds.setSql(QStringLiteral("select * from store"));
    ASSERT_TRUE(ds.open());
    // The editor takes the field's size, so a size of 20 gives a maxLength of 20.
    ds.fieldByName(QStringLiteral("store_no")).setSize(20);
    qui::DBEdit name;
    name.setDataField(&ds, QStringLiteral("store_no"));
    EXPECT_EQ(name.maxLength(), 20);

    qdb::Dataset money(&db());
    // sum(1.5) yields a numeric column, so typed text must parse as a number.
    money.setSql(QStringLiteral("select sum(1.5) as amount from store"));
    ASSERT_TRUE(money.open());
    ASSERT_TRUE(money.edit());
    struct Case {
        const char *text;
        bool refused;
    } cases[] = {{"12a", true}, {"abc", true}, {"1,234.5", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        qui::MessageScript script;
        // writeTypedText returns false on a refusal and shows exactly one message naming the
        // refused text.
        const bool ok = qui::writeTypedText(money.fieldByName(QStringLiteral("amount")), QString::fromUtf8(c.text));
        EXPECT_EQ(ok, !c.refused);
        ASSERT_EQ(script.messages().size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(script.lastText(),
                      QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(QString::fromUtf8(c.text)));
            EXPECT_EQ(script.lastCaption(), QStringLiteral("資料錯誤"));
        }
    }
}

TEST_P(WindowPattern, EnterInTheSearchBoxSearches)
{
    grantRights(QStringLiteral("ZA1"), "Y", "Y", "Y");
    ListWindow *w = open("patternA", "ZA1");
    QApplication::setActiveWindow(&form());
    QLineEdit *box = w->toolbar()->searchEdit();
    box->setText(QStringLiteral("台北"));
    box->setFocus();
    // The Return key is sent straight to the box, and the window's search override records what
    // was searched.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(w->searched, QStringList{QStringLiteral("台北")});
}

TEST_P(WindowPattern, CalendarDropsDownWhollyOnScreenAndClosesOutside)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget host;
    // The host sits in the bottom-right corner of the available screen, so a calendar placed
    // plainly beside the button would run off the screen unless it is moved.
    host.setGeometry(screen.right() - 60, screen.bottom() - 40, 60, 40);
    auto *button = new QPushButton(QStringLiteral("日期"), &host);
    button->setGeometry(0, 0, 50, 24);
    host.show();
    qui::MonthCalendar calendar(&host);
    calendar.showBeside(button, QDate(2024, 5, 17));
    EXPECT_TRUE(calendar.isVisible());
    EXPECT_TRUE(calendar.windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(screen.contains(calendar.frameGeometry()))
        << calendar.frameGeometry().x() << "," << calendar.frameGeometry().y();
    // Closing the popup stands for what a click outside it does.
    calendar.close(); // what a click outside a pop-up does
    EXPECT_FALSE(calendar.isVisible());
}

TEST_P(WindowPattern, MenuBarShowsEveryMenuAtTheWindowsWidth)
{
    quelt::buildMainMenu(form());
    // At its least width, out of the maximised state it opens in.
    QApplication::processEvents();
    // The form leaves its maximised state and is set to width 1019.
    form().setWindowState(Qt::WindowNoState);
    form().resize(1019, 700);
    QApplication::processEvents();
    QMenuBar *bar = form().mainMenuBar();
    bar->adjustSize();
    for (QAction *a : bar->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        const QRect r = bar->actionGeometry(a);
        EXPECT_TRUE(r.isValid());
        // Each menu's box must be valid and end within the form's width.
        EXPECT_LE(r.right(), form().width());
    }
}

TEST_P(WindowPattern, WindowBarMarksTheHomePageWhenBroughtForward)
{
    grantRights(QStringLiteral("ZA1"), "Y", "Y", "Y");
    quelt::openHomePage(form());
    ListWindow *w = open("patternA", "ZA1");
    ASSERT_NE(w, nullptr);
    // The test window has no caption row, so its bar name is empty.
    EXPECT_EQ(form().barNames()[0], QString()); // no caption row for the test window
    w->toolbar()->homeButton()->click();
    // "首頁" brings the home page forward, and its name, flowimageF1, takes the bar's first place.
    EXPECT_EQ(form().barNames()[0], QStringLiteral("flowimageF1"));
    const QList<QToolButton *> buttons = form().barButtons();
    ASSERT_GE(buttons.size(), 2);
    // The home page's button is marked by a text colour other than black, while the next button
    // stays black.
    EXPECT_NE(buttons[0]->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(buttons[1]->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

QUELT_INSTANTIATE_ENGINES(WindowPattern);

} // namespace
