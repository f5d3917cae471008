// The base windows: the Alt keys and Enter of RecordWindow, the home button, the
// dialog base's Enter, the colours of the list frame and the online list.

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>

#include "common/globals.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"
#include "shell/mainwindow.h"
#include "shell/onlineuserswindow.h"
#include "shell/searchdialog.h"
#include "shellfixture.h"

namespace {

// Counts which record action a key reaches: each of the seven overrides only appends one word to
// calls. The two line edits on the client give Enter somewhere to move between.
class CountingWindow : public RecordWindow {
public:
    explicit CountingWindow(QWidget *owner = nullptr) : RecordWindow(owner)
    {
        // The frame's child name is taken from this object name, which is how the home-button test
        // tells this window's frame from the home page's.
        setObjectName(QStringLiteral("counting"));
        first = new QLineEdit(client());
        second = new QLineEdit(client());
        second->move(0, 30);
    }
    void addRecord() override { calls << "insert"; }
    void deleteRecord() override { calls << "delete"; }
    void save() override { calls << "post"; }
    void cancelEdits() override { calls << "cancel"; }
    void print() override { calls << "print"; }
    void nextRecord() override { calls << "next"; }
    void previousRecord() override { calls << "prior"; }
    // Actions in the order they ran; each test clears it before the key it checks.
    QStringList calls;
    QLineEdit *first, *second;
};

// A plain widget whose object name is the one the home-button test puts in main_home_form, so
// goHome has a frame with that name to find.
QWidget *namedHome()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("flowimageF1"));
    return w;
}

// Sends one KeyPress (no release) synchronously to target, so the window's handler has run by the
// time press returns and the test can check its effect at once.
void press(QWidget *target, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &e);
}

} // namespace

class BaseTest : public ShellTest {};

// Alt+A, D, S and C reach insert, delete, post and cancel while their buttons are enabled. Alt+P,
// N and V give nothing because those buttons start disabled, and so do Ctrl+Alt+S and a plain S.
TEST_P(BaseTest, AltKeysPressEnabledButtons)
{
    auto *w = new CountingWindow;
    // QPointer turns null once the window is deleted, which is how the end of the test sees Alt+X
    // free it.
    QPointer<CountingWindow> guard(w);
    w->show();
    QApplication::setActiveWindow(w);
    w->first->setFocus();
    // Print, next and previous start disabled in the base.
    EXPECT_FALSE(w->toolbar()->printButton()->isEnabled());
    // One row per key: the key code, its modifiers and the single word expected in calls.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char *call; // nullptr: nothing runs
    } cases[] = {
        {Qt::Key_A, Qt::AltModifier, "insert"}, {Qt::Key_D, Qt::AltModifier, "delete"},
        {Qt::Key_S, Qt::AltModifier, "post"},   {Qt::Key_C, Qt::AltModifier, "cancel"},
        {Qt::Key_P, Qt::AltModifier, nullptr},  {Qt::Key_N, Qt::AltModifier, nullptr},
        {Qt::Key_V, Qt::AltModifier, nullptr},  {Qt::Key_S, Qt::AltModifier | Qt::ControlModifier, nullptr},
        {Qt::Key_S, Qt::NoModifier, nullptr},
    };
    for (const Case &c : cases) {
        // Traces the key code, so a failing row names its key.
        SCOPED_TRACE(c.key);
        w->calls.clear();
        press(w->first, c.key, c.mods);
        EXPECT_EQ(w->calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList{});
    }
    // The same Alt+S that gave "post" above now gives nothing: the key follows the button's
    // enabled state, not just the key code.
    w->toolbar()->saveButton()->setEnabled(false);
    w->calls.clear();
    press(w->first, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(w->calls.isEmpty());
    // Enabling the button turns Alt+N from nothing into "next".
    w->toolbar()->nextButton()->setEnabled(true);
    press(w->first, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(w->calls, QStringList{QStringLiteral("next")});

    // Alt+X leaves even with the exit button disabled; the window frees itself.
    w->toolbar()->exitButton()->setEnabled(false);
    press(w->first, Qt::Key_X, Qt::AltModifier);
    // The window frees itself by a posted deferred delete; flushing DeferredDelete for all objects
    // makes it happen before the QPointer check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// leave asks its question only when the watched dataset holds an unposted row. No keeps the window
// open, Yes closes it, and the question's default button is No.
TEST_P(BaseTest, ExitAsksTheLeaveQuestionOnlyForUnsavedWork)
{
    struct Case {
        const char *name;
        bool unsaved;
        QMessageBox::StandardButton answer;
        bool leaves;
        size_t questions;
    } cases[] = {
        {"nothing unsaved", false, QMessageBox::NoButton, true, 0},
        {"unsaved, No", true, QMessageBox::No, false, 1},
        {"unsaved, Yes", true, QMessageBox::Yes, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh one-field dataset for each case; an append with no post is what counts as
        // unsaved work.
        qdb::Dataset rows;
        rows.defineField(QStringLiteral("no"), qdb::FieldType::String, 5);
        rows.createDataset();
        QPointer<CountingWindow> w = new CountingWindow;
        // Ties this dataset to the check that leave makes before closing.
        w->watchForLeave(&rows);
        w->show();
        if (c.unsaved)
            rows.append();
        script->clear();
        // The first case scripts no answer at all: a question there would show up as one message
        // instead of the expected zero.
        if (c.answer != QMessageBox::NoButton)
            script->answer(c.answer);
        w->leave();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.isNull(), c.leaves);
        ASSERT_EQ(script->messages().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(script->lastText(), QStringLiteral("尚未存檔確定要離開嗎?"));
            EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
        }
        // Deletes the window left open by the No case; where it already closed, data() is null and
        // deleting null does nothing.
        delete w.data();
    }
}

// Enter acts like Tab: first goes to second, and from the last client edit focus wraps to the
// toolbar's search edit.
TEST_P(BaseTest, EnterMovesToTheNextControlAndWraps)
{
    CountingWindow w;
    // The window lives on the stack, so closing must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    w.first->setFocus();
    press(w.first, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.second);
    press(w.second, Qt::Key_Return, Qt::NoModifier);
    // The toolbar's search box comes first in tab order.
    EXPECT_EQ(QApplication::focusWidget(), w.toolbar()->searchEdit());
}

// goHome activates the frame whose child name equals main_home_form and maximises it. Both leave
// and a plain close remove the window's MDI frame, leaving only the home page.
TEST_P(BaseTest, ChildWindowClosesWithItsFrameAndHomeButtonFindsTheHomePage)
{
    auto m = loggedInMain();
    auto *home = namedHome();
    m->openChild(home);
    main_home_form = QStringLiteral("flowimageF1");
    auto *w = new CountingWindow(m.get());
    QPointer<QMdiSubWindow> frame = m->openChild(w);
    // Opening a child makes its frame the active subwindow.
    EXPECT_EQ(qui::childName(m->mdiArea()->activeSubWindow()), QStringLiteral("counting"));
    w->goHome();
    EXPECT_EQ(qui::childName(m->mdiArea()->activeSubWindow()), QStringLiteral("flowimageF1"));
    EXPECT_TRUE(m->mdiArea()->activeSubWindow()->isMaximized());
    w->leave();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    // Only the home page's frame is left.
    EXPECT_EQ(m->childCount(), 1);

    // A window that closes itself takes its frame along.
    auto *w2 = new CountingWindow(m.get());
    QPointer<QMdiSubWindow> frame2 = m->openChild(w2);
    w2->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame2.isNull());
    EXPECT_EQ(m->childCount(), 1);
}

// The dialog base opens at 700 by 452. Enter in the keyword box calls search with its text and
// keeps focus there, Enter elsewhere moves on without searching, and the leave button hides the
// dialog.
TEST_P(BaseTest, DialogBaseEnterSearchesAndLeave)
{
    // A local subclass that records each keyword passed to search.
    struct Dialog : SearchDialog {
        QStringList searched;
        void search(const QString &keyword) override { searched << keyword; }
    } d;
    // A second control, so there is a place for Enter other than the keyword box.
    auto *other = new QLineEdit(d.client());
    EXPECT_EQ(d.size(), QSize(700, 452));
    d.show();
    QApplication::setActiveWindow(&d);
    // Enter in the keyword box runs the search and stays there.
    d.keywordEdit()->setText(QStringLiteral("大榮"));
    d.keywordEdit()->setFocus();
    press(d.keywordEdit(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(d.searched, QStringList{QStringLiteral("大榮")});
    EXPECT_EQ(QApplication::focusWidget(), d.keywordEdit());
    // Elsewhere Enter moves to the next control.
    other->setFocus();
    press(other, Qt::Key_Return, Qt::NoModifier);
    EXPECT_NE(QApplication::focusWidget(), other);
    EXPECT_EQ(d.searched.size(), 1);
    EXPECT_TRUE(d.isVisible());
    d.leaveButton()->click();
    EXPECT_FALSE(d.isVisible()); // hidden, still there for the caller
}

// With three rows and row 0 current, the current row paints blue with white text, row 1 white with
// black text and row 2 light green with black. Once the grid has focus, the selected cell of the
// current row paints white with blue text.
TEST_P(BaseTest, GridFrameColours)
{
    qdb::Dataset rows;
    rows.defineField(QStringLiteral("no"), qdb::FieldType::String, 5);
    rows.createDataset();
    // Rows hold "0", "1" and "2", each appended and posted.
    for (int i = 0; i < 3; ++i) {
        rows.append();
        rows.fieldByName(QStringLiteral("no")).setValue(QString::number(i));
        rows.post();
    }
    // Makes row 0 the current row for the colour checks below.
    rows.first();
    StripedGrid frame;
    frame.grid()->setDataset(&rows);
    frame.resize(300, 200);
    // Takes the grid's paint info for one cell, lets paintCell choose its colours and returns the
    // pair as (background, foreground).
    auto colours = [&](int row, int column = 0) {
        qui::CellPaint c = frame.grid()->paintInfo(row, column);
        StripedGrid::paintCell(c);
        return std::pair(c.background, c.foreground);
    };
    const QColor green(0xDD, 0xFC, 0xCD), blue(0x00, 0x44, 0xFF);
    EXPECT_EQ(colours(0), std::pair(blue, QColor(Qt::white))); // current row, not green
    EXPECT_EQ(colours(1), std::pair(QColor(Qt::white), QColor(Qt::black)));
    EXPECT_EQ(colours(2), std::pair(green, QColor(Qt::black)));
    // The focused cell: white with blue text.
    frame.show();
    QApplication::setActiveWindow(&frame);
    frame.grid()->setFocus();
    frame.grid()->setSelectedColumn(0);
    EXPECT_EQ(colours(0), std::pair(QColor(Qt::white), blue));
    EXPECT_EQ(frame.grid()->isReadOnly(), true);
}

// Both login rows are listed even though their dates differ, in five columns. Column 3's header is
// checked, and the close button hides the window.
TEST_P(BaseTest, OnlineListShowsEveryRow)
{
    exec(QStringLiteral("insert into userlogin (user_date, user_time, user_computer, user_ip, "
                        "user_account) values ('2026/01/01', '08:00:00', 'A', '1.1.1.1', '甲')"));
    exec(QStringLiteral("insert into userlogin (user_date, user_time, user_computer, user_ip, "
                        "user_account) values ('2025/12/31', '17:00:00', 'B', '2.2.2.2', '乙')"));
    OnlineUsersWindow list;
    EXPECT_EQ(list.windowTitle(), QStringLiteral("線上人數"));
    auto *model = list.grid()->model();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("網路位置"));
    list.closeButton()->click();
    EXPECT_FALSE(list.isVisible());
}

QUELT_INSTANTIATE_ENGINES(BaseTest);

// Enter in an editable combo box still moves on in tab order rather than staying in its text.
TEST_P(BaseTest, EnterLeavesAnEditableComboBox)
{
    CountingWindow w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *combo = new QComboBox(w.client());
    combo->setEditable(true);
    // Tab order first, combo, second, so the control after the combo is second.
    QWidget::setTabOrder(w.first, combo);
    QWidget::setTabOrder(combo, w.second);
    w.show();
    QApplication::setActiveWindow(&w);
    combo->setFocus();
    // The key goes to whichever widget holds focus after setFocus, the same path a real keystroke
    // takes.
    press(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.second);
}
