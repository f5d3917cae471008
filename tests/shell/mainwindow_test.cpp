// The main window: the login state read after the login, the opening
// protocol (window limit, single instance, rights, replacing a window), the
// window bar following opens and closes, and the login record.

#include <QEventLoop>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "platform/sys/settings.h"
#include "shell/recordwindow.h"
#include "shell/mainwindow.h"
#include "shell/homepage.h"
#include "shell/logindialog.h"
#include "shellfixture.h"

namespace {

// An unparented plain widget. Its object name is what the window bar and the repeat check go by.
QWidget *namedWindow(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    w->resize(300, 200);
    return w;
}

// Deletes widgets queued with deleteLater first, so a closed window is really gone before the next
// check counts children.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class MainFormTest : public ShellTest {
protected:
    // Opens a window the way a menu item does; false when refused.
    bool open(MainWindow &m, const QString &name, const QString &prog)
    {
        // Set before the limit check, because that check also refuses a name already open or
        // brings it forward.
        main_form_name = name;
        if (!m.checkWindowLimit())
            return false;
        // Set only after the limit check passes, because checkRights reads main_u_prog.
        main_u_prog = prog;
        if (!m.checkRights())
            return false;
        m.openChild(namedWindow(name));
        // The bar is rebuilt explicitly after each open, since the tests never run the event loop
        // here.
        m.updateWindowBar();
        return true;
    }
    QStringList barCaptions(MainWindow &m)
    {
        QStringList out;
        // Captions in bar order, which puts the active window first.
        for (QToolButton *b : m.barButtons())
            out << b->text();
        return out;
    }
};

TEST_P(MainFormTest, LoginStateFromTheDeliveredCompany)
{
    auto m = loggedInMain();
    EXPECT_FALSE(m->quitRequested());
    EXPECT_EQ(main_comp, QStringLiteral("範例公司"));
    EXPECT_EQ(main_user_no, QStringLiteral("admin"));
    EXPECT_EQ(main_user_store, QStringLiteral("總公司"));
    EXPECT_EQ(main_user_name, QStringLiteral("管理者"));
    EXPECT_EQ(main_app_path, QDir::currentPath());
    // Each global is held by reference next to its expected text, so one loop checks them all and
    // the streamed text names any that fail.
    struct {
        const QString &value;
        const char *expected;
    } state[] = {
        {main_qty_fmt, "%.0f"},   {main_qty_mask, "0"},     {main_price_fmt, "%.0f"}, {main_price_mask, "0"},
        {main_amt_fmt, "%.0f"},   {main_amt_mask, "0"},     {main_tax_rate, "0.05"},  {main_cost_method, "1"},
        {main_no_prefix, "R"},    {main_below_cost, "N"},   {main_below_stock, "N"},  {main_price_order, "1"},
        {main_item_barcode, "0"}, {main_spec_barcode, "0"}, {main_fin_mask, "0"},
    };
    for (const auto &s : state)
        EXPECT_EQ(s.value, QString::fromUtf8(s.expected)) << s.expected;
    // The colours are compared as unsigned integers.
    EXPECT_EQ(main_title_color, 0xF0CAA6u);
    EXPECT_EQ(main_panel_color, 0xC0DCC0u);
    EXPECT_TRUE(m->company().isActive());
    EXPECT_EQ(m->company().fieldByName(QStringLiteral("comp_name")).asString(), main_comp);
    EXPECT_TRUE(m->loginRecordTimer()->isActive());
    EXPECT_EQ(m->loginRecordTimer()->interval(), 3000);
}

TEST_P(MainFormTest, ParametersEdgeCases)
{
    {
        SCOPED_TRACE("amount mask with # and S003 removed");
        // A C003 mask of #,##0.00 becomes a fin mask of #,##0, with the decimal part dropped.
        exec(QStringLiteral("update sysset set sysset1 = ? where sysno = 'C003'"), {QStringLiteral("#,##0.00")});
        exec(QStringLiteral("update sysset set sysset1 = ? where sysno = 'S003'"), {QStringLiteral("2")});
        auto m = loggedInMain();
        EXPECT_EQ(main_fin_mask, QStringLiteral("#,##0"));
        EXPECT_EQ(main_price_order, QStringLiteral("2"));
        // The S003 row is deleted at the end of this block, and the next block relies on that when
        // it logs in again.
        exec(QStringLiteral("delete from sysset where sysno = 'S003'"));
    }
    {
        SCOPED_TRACE("S003 missing");
        auto m = loggedInMain();
        // A missing S003 row falls back to a price order of 1, and the other parameters still
        // load.
        EXPECT_EQ(main_price_order, QStringLiteral("1"));
        EXPECT_EQ(main_tax_rate, QStringLiteral("0.05"));
    }
    {
        SCOPED_TRACE("a company without parameter rows");
        // With no parameter rows at all, the listed globals come out empty, while price order and
        // fin mask still take 1 and 0.
        exec(QStringLiteral("delete from sysset"));
        auto m = loggedInMain();
        for (const QString *s :
             {&main_qty_fmt, &main_qty_mask, &main_price_fmt, &main_amt_mask, &main_tax_rate, &main_cost_method,
              &main_no_prefix, &main_below_cost, &main_below_stock, &main_item_barcode, &main_spec_barcode})
            EXPECT_TRUE(s->isEmpty());
        EXPECT_EQ(main_price_order, QStringLiteral("1"));
        EXPECT_EQ(main_fin_mask, QStringLiteral("0"));
    }
}

TEST_P(MainFormTest, LeavingTheLoginStillReadsTheLastLogin)
{
    qsys::writeSetting(QStringLiteral("user"), QStringLiteral("admin"));
    qsys::writeSetting(QStringLiteral("comp"), QStringLiteral("範例公司"));
    qsys::writeSetting(QStringLiteral("store"), QStringLiteral("總公司"));
    MainWindow m;
    // onModal replaces the modal run: the handler quits the dialog and returns its result, as exec
    // would.
    script->onModal([](QDialog &d) {
        static_cast<LoginDialog &>(d).quit();
        return d.result();
    });
    m.logIn();
    // Quitting sets quitRequested, yet the saved company and user are still loaded. login_user_no
    // stays empty.
    EXPECT_TRUE(m.quitRequested());
    EXPECT_EQ(main_comp, QStringLiteral("範例公司"));
    EXPECT_EQ(main_user_name, QStringLiteral("管理者"));
    EXPECT_TRUE(login_user_no.isEmpty());
}

TEST_P(MainFormTest, EightWindowsAtMostAndOneOfEach)
{
    auto m = loggedInMain();
    // Eight distinct names, all opened under the same right, A01.
    const char *names[] = {"sysset", "Taccount", "storebase", "custype",
                           "expset", "cusinput", "Tproduct",  "cusinput_2"};
    for (const char *n : names)
        ASSERT_TRUE(open(*m, QString::fromLatin1(n), QStringLiteral("A01")));
    EXPECT_EQ(m->childCount(), 8);
    EXPECT_TRUE(script->messages().empty());

    // A ninth, or any of the eight again: the limit message, nothing brought forward.
    for (const char *n : {"catlog", "sysset"}) {
        SCOPED_TRACE(n);
        script->clear();
        EXPECT_FALSE(open(*m, QString::fromLatin1(n), QStringLiteral("A01")));
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastText(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"));
        EXPECT_EQ(script->messages().back().kind, qui::MessageRecord::Kind::Dialog);
        // A refusal with one button: a warning, not a question.
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Warning);
        // Only OK is offered, so the dialog informs rather than asks.
        EXPECT_EQ(script->messages().back().buttons, QMessageBox::Ok);
        EXPECT_EQ(m->childCount(), 8);
    }

    // Under the limit an open window is brought forward instead of a second one.
    m->childWindows().first()->close();
    // Lets the closed window be deleted, so it no longer counts toward the limit.
    settle();
    script->clear();
    // false without any message: the open Taccount is activated and maximised instead, and the
    // count stays at 7.
    EXPECT_FALSE(open(*m, QStringLiteral("Taccount"), QStringLiteral("A02")));
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(qui::childName(m->mdiArea()->activeSubWindow()), QStringLiteral("Taccount"));
    EXPECT_TRUE(m->mdiArea()->activeSubWindow()->isMaximized());
    EXPECT_EQ(m->childCount(), 7);
}

// The main window takes the screen's room, and the home page, maximised in
// it, grows and shrinks with the window.
TEST_P(MainFormTest, OpensMaximisedAndTheHomePageGrowsWithIt)
{
    auto m = loggedInMain();
    m->show();
    // Events are processed so the maximised state and its geometry are applied before the checks.
    settle();
    EXPECT_TRUE(m->isMaximized());
    ASSERT_NE(m->screen(), nullptr);
    // frameGeometry includes the title bar, which is why it can equal the screen's available area.
    EXPECT_EQ(m->frameGeometry(), m->screen()->availableGeometry());

    HomePage *home = quelt::openHomePage(*m);
    QMdiSubWindow *sub = qui::subWindowOf(home);
    ASSERT_NE(sub, nullptr);
    for (const QSize size : {QSize(1400, 900), QSize(1100, 720)}) {
        SCOPED_TRACE(size.width());
        // The state is cleared first, because a resize of a maximised window would not take the
        // given size.
        m->setWindowState(Qt::WindowNoState);
        m->resize(size);
        settle();
        EXPECT_EQ(m->size(), size);
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(sub->size(), m->mdiArea()->viewport()->size());
        // The home page stays within 40 px of the window width, leaving room for frame and
        // margins.
        EXPECT_GE(home->width(), size.width() - 40);
    }
}

TEST_P(MainFormTest, RightsDecideWhetherAWindowOpens)
{
    auto m = loggedInMain();
    // X01 has u_view N, so it is refused despite its add and save rights.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_save) "
                        "values ('範例公司', 'admin', 'X01', 'N', 'Y', 'Y')"));
    // X02 has an empty u_view and still opens, so in these cases only N refuses. Its other flags
    // are checked after the loop.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_save, "
                        "u_delete, u_ptint, u_lock, u_cost) "
                        "values ('範例公司', 'admin', 'X02', '', 'y', 'Y', 'N', 'Y', '', 'Y')"));
    struct Case {
        const char *prog;
        bool opens;
    } cases[] = {{"NOROW", false}, {"X01", false}, {"X02", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prog);
        script->clear();
        main_u_prog = QString::fromLatin1(c.prog);
        EXPECT_EQ(m->checkRights(), c.opens);
        if (!c.opens) {
            ASSERT_EQ(script->messages().size(), 1u);
            EXPECT_EQ(script->lastText(), QStringLiteral("沒有權限!"));
            EXPECT_EQ(script->lastCaption(), QStringLiteral("操作錯誤"));
            EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
        }
    }
    // "y" is not "Y": no add right; the others as stored.
    EXPECT_FALSE(main_u_add);
    EXPECT_TRUE(main_u_save);
    EXPECT_FALSE(main_u_delete);
    EXPECT_TRUE(main_u_ptint);
    EXPECT_FALSE(main_u_lock);
    EXPECT_TRUE(main_u_cost);

    // Another user of the company without any rights row.
    main_user_no = QStringLiteral("nobody");
    main_u_prog = QStringLiteral("A01");
    script->clear();
    EXPECT_FALSE(m->checkRights());
    EXPECT_EQ(script->lastText(), QStringLiteral("沒有權限!"));
}

TEST_P(MainFormTest, WindowBarFollowsOpensAndCloses)
{
    auto m = loggedInMain();
    ASSERT_TRUE(open(*m, QStringLiteral("sysset"), QStringLiteral("A01")));
    ASSERT_TRUE(open(*m, QStringLiteral("storebase"), QStringLiteral("A03")));
    // An unknown name opens but gets an empty caption.
    ASSERT_TRUE(open(*m, QStringLiteral("nosuchform"), QStringLiteral("A01")));
    // The active window first, captions from sampleright; none for an unknown Name.
    EXPECT_EQ(barCaptions(*m), (QStringList{QString(), QStringLiteral("倉庫設定"), QStringLiteral("基本設定")}));
    // Buttons come in reverse opening order, so the most recent window, which is also the active
    // one, is first.
    auto buttons = m->barButtons();
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("btn0"));
    EXPECT_EQ(buttons[0]->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_EQ(buttons[1]->palette().color(QPalette::ButtonText), QColor(Qt::black));
    // Size 11 applies with three buttons, and the third button sits at x = 200.
    EXPECT_EQ(buttons[1]->font().pointSize(), 11);
    EXPECT_EQ(buttons[2]->x(), 200);
    EXPECT_EQ(m->barNames()[1], QStringLiteral("storebase"));

    // A click brings its window forward and turns blue.
    m->windowBarButtonClicked(buttons[2]);
    EXPECT_EQ(qui::childName(m->mdiArea()->activeSubWindow()), QStringLiteral("sysset"));
    EXPECT_EQ(buttons[2]->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_EQ(buttons[0]->palette().color(QPalette::ButtonText), QColor(Qt::black));

    // Closing the active window: its button goes, captions at size 12.
    m->mdiArea()->activeSubWindow()->close();
    settle();
    buttons = m->barButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(barCaptions(*m).contains(QStringLiteral("基本設定")));
    EXPECT_EQ(buttons[0]->font().pointSize(), 12);
    EXPECT_EQ(buttons[0]->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("close")), QStringLiteral("0"));

    // The outside "close" = "1" skips exactly one rebuild.
    qsys::writeSetting(QStringLiteral("close"), QStringLiteral("1"));
    m->childWindows().first()->close();
    settle();
    EXPECT_EQ(m->barButtons().size(), 2);
    EXPECT_EQ(qsys::readSetting(QStringLiteral("close")), QStringLiteral("0"));
    // An explicit rebuild then shows the single remaining button, at size 11.
    m->updateWindowBar();
    EXPECT_EQ(m->barButtons().size(), 1);
    EXPECT_EQ(m->barButtons()[0]->font().pointSize(), 11);
}

namespace {

// A child window with a dataset whose unsaved edit makes leaving ask.
class EditingWindow : public RecordWindow {
public:
    // Named stock, with one string field of length 20. watchForLeave ties leaving the window to
    // this dataset's unsaved state.
    explicit EditingWindow(QWidget *owner) : RecordWindow(owner)
    {
        setObjectName(QStringLiteral("stock"));
        rows.defineField(QStringLiteral("stock_no"), qdb::FieldType::String, 20);
        rows.createDataset();
        watchForLeave(&rows);
    }
    qdb::Dataset rows;
};

} // namespace

TEST_P(MainFormTest, ReplacingAnOpenWindowAsksAndKeepsUnsavedWork)
{
    auto m = loggedInMain();
    // The name of the open window, so replaceOpenWindow finds it.
    main_form_name = QStringLiteral("stock");
    auto *w = new EditingWindow(m.get());
    // QPointer turns null once the widget is deleted, which shows whether replacing freed it.
    QPointer<QWidget> guard(w);
    m->openChild(w);
    // An appended row that is never posted leaves the dataset with unsaved work.
    w->rows.append(); // unsaved

    // The steps run in sequence on one window. The first two keep it open and unsaved, so the
    // third still meets both questions.
    struct Step {
        const char *name;
        std::vector<QMessageBox::StandardButton> answers;
        bool proceeds;
        std::vector<const char *> texts;
    } steps[] = {
        {"No to the switch", {QMessageBox::No}, false, {"視窗已開啟確定要切換嗎?"}},
        {"Yes, then No to leaving",
         {QMessageBox::Yes, QMessageBox::No},
         false,
         {"視窗已開啟確定要切換嗎?", "尚未存檔確定要離開嗎?"}},
        {"Yes and Yes",
         {QMessageBox::Yes, QMessageBox::Yes},
         true,
         {"視窗已開啟確定要切換嗎?", "尚未存檔確定要離開嗎?"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        script->clear();
        for (auto a : s.answers)
            script->answer(a);
        EXPECT_EQ(m->replaceOpenWindow(), s.proceeds);
        ASSERT_EQ(script->messages().size(), s.texts.size());
        for (size_t i = 0; i < s.texts.size(); ++i)
            EXPECT_EQ(script->messages()[i].text, QString::fromUtf8(s.texts[i]));
        EXPECT_EQ(script->messages()[0].caption, QStringLiteral("調閱確認"));
        // The first question defaults to No, so pressing Enter keeps the open window.
        EXPECT_EQ(script->messages()[0].defaultButton, QMessageBox::No);
        // The old window is already deleted when replaceOpenWindow returns true.
        EXPECT_EQ(guard.isNull(), s.proceeds); // freed before the new one is made
    }
    // Replacing only frees the old window and opens nothing in its place.
    EXPECT_EQ(m->childCount(), 0);

    // Nothing unsaved: Yes replaces the window without a second question.
    auto *clean = new EditingWindow(m.get());
    QPointer<QWidget> cleanGuard(clean);
    m->openChild(clean);
    script->clear();
    script->answer(QMessageBox::Yes);
    EXPECT_TRUE(m->replaceOpenWindow());
    EXPECT_EQ(script->messages().size(), 1u);
    EXPECT_TRUE(cleanGuard.isNull());
}

TEST_P(MainFormTest, DatabaseErrorsAreReportedNotTakenForRefusals)
{
    auto m = loggedInMain();
    struct Case {
        const char *name;
        std::function<bool()> action; // false: the caller stops
    } cases[] = {
        {"rights check",
         [&] {
             main_u_prog = QStringLiteral("A01");
             return m->checkRights();
         }},
        {"login check",
         [&] {
             LoginDialog login;
             script->clear(); // the lists of the dialog report too
             login.companyBox()->setEditText(QStringLiteral("範例公司"));
             login.userBox()->setEditText(QStringLiteral("admin"));
             login.logIn();
             return login.loggedIn();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With the main connection closed, each action must fail with exactly the data layer's
        // message.
        m_dm->main.close();
        script->clear();
        EXPECT_FALSE(c.action());
        ASSERT_EQ(script->messages().size(), 1u);
        // The data layer's own text, not "沒有權限!" or "公司選擇錯誤!".
        EXPECT_EQ(script->lastText(), QStringLiteral("資料庫尚未連線"));
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
        // Reconnected before the next case, so its dialog can read its lists. ASSERT stops the
        // loop if reconnecting fails.
        ASSERT_TRUE(m_dm->connectMain(m_db->connectionString()));
    }
}

TEST_P(MainFormTest, LoginRecordFailureIsToldOncePerOutage)
{
    auto m = loggedInMain();
    // The timer is stopped, so only the explicit calls below refresh.
    m->loginRecordTimer()->stop();
    script->clear();
    m_dm->main.close();
    // Three failing refreshes during one outage raise a single message.
    for (int tick = 0; tick < 3; ++tick)
        m->refreshLoginRecord();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));

    // Back again: the row is written, and a later outage is told again.
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString()));
    // A successful refresh writes the row without a message and ends the outage, so the next
    // failure is reported again.
    m->refreshLoginRecord();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from userlogin")).toInt(), 1);
    EXPECT_EQ(script->messages().size(), 1u);
    m_dm->main.close();
    m->refreshLoginRecord();
    EXPECT_EQ(script->messages().size(), 2u);
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString()));
}

// Rows a window writes in the first seconds carry this computer.
TEST_P(MainFormTest, TheComputerIsKnownFromTheLogin)
{
    auto m = loggedInMain();
    // The timer is stopped at once, so these values come from the login itself, before any tick.
    m->loginRecordTimer()->stop();
    EXPECT_EQ(main_user_computer, QStringLiteral("PC-1"));
    EXPECT_EQ(main_user_ip, QStringLiteral("10.1.2.3"));
}

TEST_P(MainFormTest, LoginRecordRefreshedByTheTimer)
{
    auto m = loggedInMain();
    // A 10 ms interval makes the first tick arrive quickly.
    m->loginRecordTimer()->setInterval(10);
    QEventLoop loop;
    // Queued: the tick's own refresh runs before the loop ends.
    QObject::connect(m->loginRecordTimer(), &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Runs until the first tick's quit is delivered, after that tick's refresh.
    loop.exec();
    auto rows = db().rows(QStringLiteral("select user_date, user_time, user_computer, user_ip, "
                                         "user_account from userlogin"));
    ASSERT_EQ(rows.size(), 1u);
    // The date and time come from the clock fixed through qsys, stored with slashes and as
    // hours:minutes:seconds.
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("2026/05/06"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("07:08:09"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("PC-1"));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("10.1.2.3"));
    // user_account holds the user's name, not the user number.
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("管理者"));
    EXPECT_EQ(main_user_ip, QStringLiteral("10.1.2.3"));
    m->loginRecordTimer()->stop();

    // The next refresh updates the same row; another user gets a row of his own.
    qsys::setFixedNow(QDateTime(QDate(2026, 5, 7), QTime(8, 0, 0)));
    m->refreshLoginRecord();
    main_user_name = QStringLiteral("二號");
    m->refreshLoginRecord();
    rows = db().rows(QStringLiteral("select user_date, user_account from userlogin "
                                    "order by user_account"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("2026/05/07"));

    // No network: nothing written.
    qsys::setHostOverride(std::nullopt);
    main_user_name = QStringLiteral("三號");
    m->refreshLoginRecord();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from userlogin")).toInt(), 2);
}

// Instantiates MainFormTest's parameterised tests, which otherwise would not run.
QUELT_INSTANTIATE_ENGINES(MainFormTest);
