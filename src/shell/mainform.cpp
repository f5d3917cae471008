/*
 * Builds and runs the main window, a fixed-size frame whose child windows sit in an MDI area above
 * a bar with one button per child. Construction lays out the area, the bar, the timer and the
 * datasets on DataModule1's connection. FormCreate must run next: it shows the login dialog
 * modally, reads the login back from the settings key, and fills the user name, the company and
 * the parameter globals. Callers then open windows through checkchild or checkchild1, Checkright,
 * openChild and MainMDIspeedButtonCheck, which share main_form_name, main_u_prog and the rights
 * globals. Every three seconds the timer writes this computer's row in userlogin.
 */
#include "shell/mainform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "platform/sys/settings.h"
#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/base.h"
#include "shell/datamodule.h"
#include "shell/tlogin.h"

// Set by the constructor, and cleared by the destructor only while it still points at that window.
TMainForm *MainForm = nullptr;
std::function<void(TMainForm &)> TMainForm::onMainFormReady;

namespace {

// checkchild refuses a ninth child. main_bar_forms also holds eight names, and rebuildBar leaves
// the name slot empty for any child past the eighth.
constexpr int kMaxChildren = 8;
// The bar's fixed height; its buttons are 4 pixels shorter, 26 high.
constexpr int kBarHeight = 30;

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent),
      userQuery1(&DataModule1->CUSConnection1),
      compQuery(&DataModule1->CUSConnection1),
      syssetQuery(&DataModule1->CUSConnection1),
      userQuery(&DataModule1->CUSConnection1),
      qryMainMenu(&DataModule1->CUSConnection1),
      qryMainMenu1(&DataModule1->CUSConnection1),
      qryDetailItem(&DataModule1->CUSConnection1),
      qrySubItem(&DataModule1->CUSConnection1),
      userloginQuery(&DataModule1->CUSConnection1)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(qui::applicationTitle());
    // Minimize only: no close box, no maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowMinimizeButtonHint);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(qui::bgr(0xC0DCC0));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *bar = new QFrame(central);
    bar->setObjectName(QStringLiteral("pnlSpeedBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setFixedHeight(kBarHeight);
    qui::setBackground(bar, 0xC0DCC0);
    // rebuildBar, barButtons and SpeedButtonClick all work on this frame's direct QToolButton
    // children.
    pnlSpeedBar = bar;
    layout->addWidget(m_mdi, 1);
    layout->addWidget(bar);
    setCentralWidget(central);
    qui::setBackground(this, 0xC0DCC0);

    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // No menus exist yet, so this fixes the size at 1019 by 679. showEvent runs it again once the
    // menus are in.
    fitClientArea();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is only started by FormCreate, so no login row is written before the login.
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // These are only starting statements: each method that opens a dataset sets its own filtered
    // statement and parameters first.
    userQuery1.setSql(QStringLiteral("select * from account"));
    compQuery.setSql(QStringLiteral("select * from company"));
    syssetQuery.setSql(QStringLiteral("select * from sysset"));
    userQuery.setSql(QStringLiteral("select * from acctright"));
    for (qdb::Dataset *d : {&qryMainMenu, &qryMainMenu1, &qryDetailItem, &qrySubItem})
        d->setSql(QStringLiteral("select * from sampleright"));
    userloginQuery.setSql(QStringLiteral("select * from userlogin"));
    userloginQuery.setCachedUpdates(false);   // the login record is written at once
}

TMainForm::~TMainForm()
{
    // Child windows go first, while the datasets they may read still exist.
    m_destroying = true;
    // Deleting a sub-window emits destroyed and so calls childReleased. m_destroying, set just
    // above, makes it return before it touches the bar or the settings.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        delete sub;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    main_title_color = 0xF0CAA6;
    main_label_color = 0xF0CAA6;
    main_panel_color = 0xC0DCC0;
    main_app_path = QDir::currentPath();

    m_login = new TTlogin(this);
    // Blocks until the dialog closes. The code below runs even when quit was requested; the caller
    // tests quitRequested().
    qui::execModal(*m_login);
    m_quitRequested = m_login->quitRequested();

    // A successful login writes these keys. Otherwise they keep whatever the settings held before.
    main_comp = qsys::readSetting(QStringLiteral("comp"));
    main_user_no = qsys::readSetting(QStringLiteral("user"));
    main_user_store = qsys::readSetting(QStringLiteral("store"));

    // The first tick comes three seconds later. getlocalname uses main_user_name, which is filled
    // just below.
    Timer1->start();

    userQuery1.close();
    userQuery1.setSql(QStringLiteral("select * from account\nwhere user_no =?\n and comp =?"));
    userQuery1.setParams({main_user_no, main_comp});
    main_user_name.clear();
    // A failed or empty read leaves main_user_name empty, and the login record is then keyed by an
    // empty account.
    if (qui::openOrReport(userQuery1) && !userQuery1.isEmpty())
        main_user_name = userQuery1.fieldByName(QStringLiteral("user_name")).asString();

    compQuery.close();
    compQuery.setSql(QStringLiteral("select * from company\nwhere comp_name =?"));
    compQuery.setParams({main_comp});
    // The company is matched by comp_name against main_comp. A failure is only reported.
    qui::openOrReport(compQuery);

    loadParameters();
}

void TMainForm::loadParameters()
{
    syssetQuery.close();
    syssetQuery.setSql(QStringLiteral("select * from sysset\nwhere comp =?"));
    syssetQuery.setParams({main_comp});
    qui::openOrReport(syssetQuery);

    // A key without its row leaves its globals empty (S003 excepted), as
    // for a company without any parameter rows.
    auto row = [this](const char *key) {
        // locate moves the cursor, so col must be read right after row for the same key. When the
        // open failed, the dataset is inactive and every key counts as missing.
        return syssetQuery.isActive()
            && syssetQuery.locate(QStringLiteral("sysno"), {QString::fromLatin1(key)});
    };
    auto col = [this](const char *name) {
        return syssetQuery.fieldByName(QLatin1String(name)).asString();
    };
    // Both targets are cleared first, so a value from an earlier call never survives a missing
    // row.
    auto take = [&](const char *key, QString *fromSet2, QString *fromSet1) {
        fromSet2->clear();
        fromSet1->clear();
        if (row(key)) {
            *fromSet2 = col("sysset2");
            *fromSet1 = col("sysset1");
        }
    };
    take("C001", &main_qty_fmt, &main_qty_mask);
    take("C002", &main_price_fmt, &main_price_mask);
    take("C003", &main_amt_fmt, &main_amt_mask);
    auto one = [&](const char *key, const char *column, QString *target) {
        *target = row(key) ? col(column) : QString();
    };
    one("C004", "sysset1", &main_tax_rate);
    one("C005", "sysset1", &main_cost_method);
    one("C006", "sysval", &main_no_prefix);
    one("S001", "sysval", &main_below_cost);
    one("S002", "sysval", &main_below_stock);
    // S003 alone has a default: "1" when its row is missing.
    main_price_order = row("S003") ? col("sysset1") : QStringLiteral("1");
    one("B001", "sysval", &main_item_barcode);
    one("B002", "sysval", &main_spec_barcode);

    // For example, an amount mask of "#,##0.00" gives "#,##0", while "0.00" or an empty mask gives
    // "0".
    main_fin_mask = main_amt_mask.contains(QLatin1Char('#')) ? QStringLiteral("#,##0")
                                                              : QStringLiteral("0");
}

// --- opening protocol -------------------------------------------------------

QList<QMdiSubWindow *> TMainForm::childWindows() const
{
    return qui::childWindows(*m_mdi);
}

QWidget *TMainForm::findChildForm(const QString &name) const
{
    QMdiSubWindow *sub = qui::findChildWindow(*m_mdi, name);
    return sub ? sub->widget() : nullptr;
}

bool TMainForm::checkchild()
{
    const QList<QMdiSubWindow *> children = childWindows();
    // With eight children open, a ninth request shows the message and stops.
    if (children.size() >= kMaxChildren) {
        qui::messageDlg(QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"),
                        qui::MsgType::Confirmation, QMessageBox::Ok);
        return false;
    }
    for (QMdiSubWindow *sub : children) {
        // A window of that name is already open: it comes to the front, the bar is rebuilt, and
        // false stops the caller from creating a second one.
        if (qui::childName(sub) == main_form_name) {
            sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
            MainMDIspeedButtonCheck();
            return false;
        }
    }
    return true;
}

bool TMainForm::checkchild1()
{
    for (QMdiSubWindow *sub : childWindows()) {
        if (qui::childName(sub) != main_form_name)
            continue;
        if (qui::messageBox(QStringLiteral("視窗已開啟確定要切換嗎?"), QStringLiteral("調閱確認"),
                            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No)
            != QMessageBox::Yes)
            return false;
        // The open window's own leave question: unsaved work is not thrown
        // away unasked, and No keeps it (and stops the opening).
        if (auto *base = dynamic_cast<Tbase *>(sub->widget()))
            if (!base->confirmLeave())
                return false;
        // The child may be freed while it closes. The QPointer then turns null, and deleting null
        // does nothing; otherwise the window is deleted at once.
        QPointer<QMdiSubWindow> guard(sub);
        sub->close();
        delete guard.data();   // freed now, before the caller creates the new one
    }
    // The one-second wait runs whether or not a window matched.
    delay(1);
    return true;
}

bool TMainForm::Checkright()
{
    userQuery.close();
    userQuery.setSql(QStringLiteral("select * from acctright\n"
                                    "where user_no =?\n"
                                    "and u_prog =?\n"
                                    "and comp =?"));
    // The parameter order follows the placeholders: user, program, company.
    userQuery.setParams({main_user_no, main_u_prog, main_comp});
    // A failed read is the database's error, not a missing right.
    if (!qui::openOrReport(userQuery))
        return false;
    // A missing row or a u_view of "N" refuses. Any other u_view, empty included, allows.
    if (userQuery.isEmpty()
        || userQuery.fieldByName(QStringLiteral("u_view")).asString() == QLatin1String("N")) {
        qui::messageBox(QStringLiteral("沒有權限!"), QStringLiteral("操作錯誤"),
                        QMessageBox::Critical);
        return false;
    }
    auto flag = [this](const char *column) {
        // Only an exact "Y" grants; "y", "N" and empty all give false.
        return userQuery.fieldByName(QLatin1String(column)).asString() == QLatin1String("Y");
    };
    main_u_add = flag("u_add");
    main_u_save = flag("u_save");
    main_u_delete = flag("u_delete");
    main_u_ptint = flag("u_ptint");
    main_u_lock = flag("u_lock");
    main_u_cost = flag("u_cost");
    return true;
}

void TMainForm::delay(unsigned seconds)
{
    // No wait for 0 or for 10 and above, so delay(10) returns at once.
    if (seconds == 0 || seconds >= 10)
        return;
    // A nested event loop: input, Timer1 ticks and other timers keep running during the wait.
    QEventLoop loop;
    QTimer::singleShot(int(seconds) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

QMdiSubWindow *TMainForm::openChild(QWidget *child)
{
    if (!child)
        return nullptr;
    auto *sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(child);
    sub->setObjectName(child->objectName());
    sub->setWindowTitle(child->windowTitle());
    m_mdi->addSubWindow(sub);
    // The destroyed signal keeps the bar in step when a child closes. The captured pointer is only
    // compared, never dereferenced.
    connect(sub, &QObject::destroyed, this, [this, sub] { childReleased(sub); });
    const QSize want = child->size();
    const QSize room = m_mdi->viewport()->size();
    // The child is maximised when it does not fit, or when the viewport has no size yet. Example:
    // a 600 by 400 child in a 1000 by 600 viewport becomes 608 by 430 at (196, 85).
    if (want.width() >= room.width() || want.height() >= room.height() || room.isEmpty())
        sub->showMaximized();
    else {
        // The 8 and 30 pixels allow room for the sub-window's frame and title bar.
        sub->resize(want + QSize(8, 30));
        sub->move(qMax(0, (room.width() - sub->width()) / 2),
                  qMax(0, (room.height() - sub->height()) / 2));
        sub->show();
    }
    m_mdi->setActiveSubWindow(sub);
    child->setFocus();
    return sub;
}

// --- window bar -----------------------------------------------------------

QList<QToolButton *> TMainForm::barButtons() const
{
    QList<QToolButton *> buttons;
    // The search stops at the first missing number, so it depends on rebuildBar naming the buttons
    // btn0, btn1, and so on with no gaps.
    for (int i = 0;; ++i) {
        auto *b = pnlSpeedBar->findChild<QToolButton *>(QStringLiteral("btn%1").arg(i),
                                                        Qt::FindDirectChildrenOnly);
        if (!b)
            break;
        buttons << b;
    }
    return buttons;
}

QString TMainForm::barCaption(const QString &formName, QString *barForm)
{
    qryMainMenu.close();
    qryMainMenu.setSql(QStringLiteral("select * from sampleright\nwhere form_name=?"));
    qryMainMenu.setParams({formName});
    barForm->clear();
    // Plain open() reports nothing: a failed read, like a missing row, gives an empty caption and
    // an empty form name.
    if (!qryMainMenu.open() || qryMainMenu.isEmpty())
        return {};
    qryMainMenu.first();
    *barForm = qryMainMenu.fieldByName(QStringLiteral("form_name")).asString();
    return qryMainMenu.fieldByName(QStringLiteral("u_progname")).asString();
}

void TMainForm::rebuildBar(const QList<QMdiSubWindow *> &children, int pointSize)
{
    // The old buttons are deleted at once, together with their click connections.
    for (QToolButton *b : pnlSpeedBar->findChildren<QToolButton *>(QString(),
                                                                   Qt::FindDirectChildrenOnly))
        delete b;
    main_bar_forms.fill(QString());
    for (int i = 0; i < children.size(); ++i) {
        QString form;
        const QString caption = barCaption(qui::childName(children.at(i)), &form);
        if (i < int(main_bar_forms.size()))
            main_bar_forms[size_t(i)] = form;
        auto *b = new QToolButton(pnlSpeedBar);
        b->setObjectName(QStringLiteral("btn%1").arg(i));
        b->setText(caption);
        b->setAutoRaise(true);
        QFont f = qui::mingFont(16);
        f.setPointSize(pointSize);
        b->setFont(f);
        QPalette p = b->palette();
        // The first button is drawn in the marking colour and all others in black.
        p.setColor(QPalette::ButtonText, i == 0 ? qui::bgr(0xFF0000) : QColor(Qt::black));
        b->setPalette(p);
        // Each button is 100 pixels wide: btn3 starts at x 300.
        b->setGeometry(i * 100, 0, 100, kBarHeight - 4);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButtonClick(b); });
        b->show();
    }
}

void TMainForm::MainMDIspeedButtonCheck()
{
    rebuildBar(childWindows(), 11);
}

void TMainForm::childReleased(QMdiSubWindow *sub)
{
    if (m_destroying)
        return;
    // An outside tool may ask for one rebuild to be skipped.
    if (qsys::readSetting(QStringLiteral("close")) != QLatin1String("1")) {
        QList<QMdiSubWindow *> rest;
        // The stacking order runs from bottom to top, and prepending reverses it so the top window
        // comes first. The closing window and hidden windows are left out.
        for (QMdiSubWindow *s : m_mdi->subWindowList(QMdiArea::StackingOrder))
            if (s != sub && !s->isHidden())
                rest.prepend(s);
        // Example: rest is [C, B, A] and A is active at index 2, so the list becomes [A, C, B].
        if (QMdiSubWindow *active = m_mdi->activeSubWindow(); active && active != sub) {
            const qsizetype at = rest.indexOf(active);
            if (at > 0)
                rest.move(at, 0);
        }
        rebuildBar(rest, 12);
    }
    qsys::writeSetting(QStringLiteral("close"), QStringLiteral("0"));
}

void TMainForm::SpeedButtonClick(QToolButton *button)
{
    const QList<QMdiSubWindow *> children = childWindows();
    if (children.isEmpty())
        return;
    // With one child, that child is maximised and the button colours are left as they are.
    if (children.size() == 1) {
        children.first()->showMaximized();
        return;
    }
    const QString name = button->objectName();
    // "btn3".mid(3) is "3", so k is 3. A name that is not a number gives 0.
    const int k = name.mid(3).toInt();
    const QString form = k >= 0 && k < int(main_bar_forms.size()) ? main_bar_forms[size_t(k)]
                                                                   : QString();
    const QList<QToolButton *> buttons = barButtons();
    for (int j = 0; j < children.size(); ++j) {
        // Every child with the matching name comes forward. Every button is blackened, then the
        // clicked one is marked below.
        if (!form.isEmpty() && qui::childName(children.at(j)) == form) {
            children.at(j)->showMaximized();
            m_mdi->setActiveSubWindow(children.at(j));
        }
        if (j < buttons.size()) {
            QPalette p = buttons.at(j)->palette();
            p.setColor(QPalette::ButtonText, Qt::black);
            buttons.at(j)->setPalette(p);
        }
    }
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, qui::bgr(0xFF0000));
    button->setPalette(p);
}

// --- login record ---------------------------------------------------------

void TMainForm::Timer1Timer()
{
    getlocalname();
}

void TMainForm::getlocalname()
{
    const auto host = qsys::localHost();
    if (!host)
        return;   // no network this tick: nothing written
    main_user_ip = host->ip;
    main_user_computer = host->computer;

    userloginQuery.close();
    userloginQuery.setSql(QStringLiteral("select * from userlogin\n"
                                         " where user_computer=?\n"
                                         " and user_ip=?\n"
                                         " and user_account=?"));
    // One row per computer, address and account name.
    userloginQuery.setParams({main_user_computer, main_user_ip, main_user_name});
    if (!userloginQuery.open()) {
        loginRecordFailed(userloginQuery.lastError());
        return;
    }
    // The first tick inserts the row; later ticks update the same row's date and time.
    const bool ok = userloginQuery.isEmpty() ? userloginQuery.append() : userloginQuery.edit();
    if (!ok) {
        loginRecordFailed(userloginQuery.lastError());
        return;
    }
    const QDateTime now = qsys::now();
    userloginQuery.fieldByName(QStringLiteral("user_computer")).setValue(main_user_computer);
    userloginQuery.fieldByName(QStringLiteral("user_ip")).setValue(main_user_ip);
    userloginQuery.fieldByName(QStringLiteral("user_account")).setValue(main_user_name);
    userloginQuery.fieldByName(QStringLiteral("user_date")).setValue(qsys::dateText(now.date()));
    userloginQuery.fieldByName(QStringLiteral("user_time")).setValue(qsys::timeText(now.time()));
    if (!userloginQuery.post()) {
        const QString error = userloginQuery.lastError();
        // cancel drops the unposted edit, so the next tick starts again from a fresh open.
        userloginQuery.cancel();
        loginRecordFailed(error);
        return;
    }
    // A success resets the flag, so the next failure is shown again.
    m_loginRecordFailing = false;
}

void TMainForm::loginRecordFailed(const QString &error)
{
    // Told once until a refresh succeeds again: a box every three seconds
    // (the timer runs on while a box is open) would pile up and stop all work.
    if (m_loginRecordFailing)
        return;
    m_loginRecordFailing = true;
    qui::showDataError(error);
}

void TMainForm::fitClientArea()
{
    // The client area is 1019 x 679 under the menu bar, whose height is known
    // once its menus are in.
    const int menu = menuBar()->actions().isEmpty() ? 0 : menuBar()->sizeHint().height();
    setFixedSize(1019, 679 + menu);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The menus are installed right after the window is shown.
    QTimer::singleShot(0, this, [this] { fitClientArea(); });
}

// Only window-system closes are refused. A close() called from code is accepted even without
// allowClose.
void TMainForm::closeEvent(QCloseEvent *event)
{
    // No close box: a close asked for by the window system is refused; the
    // program ends through the home page's exit (which quits, closing us).
    if (event->spontaneous() && !m_allowClose)
        event->ignore();
    else
        event->accept();
}
