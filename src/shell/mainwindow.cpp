#include "shell/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "platform/sys/settings.h"
#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/recordwindow.h"
#include "shell/connections.h"
#include "shell/outputfile.h"
#include "shell/placeholder.h"
#include "shell/systools.h"
#include "shell/logindialog.h"
#include "shell/menutable.h"

MainWindow *MainWindow::s_instance = nullptr;
std::function<void(MainWindow &)> MainWindow::onReady;

namespace {

constexpr int kMaxChildren = 8;
constexpr int kBarHeight = 30;

/// This computer's name and address into the login state; false without a network.
bool takeLocalHost()
{
    const auto host = qsys::localHost();
    if (!host)
        return false;
    main_user_ip = host->ip;
    main_user_computer = host->computer;
    return true;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_account(&Connections::instance()->main), m_company(&Connections::instance()->main),
      m_parameters(&Connections::instance()->main), m_rights(&Connections::instance()->main),
      m_barCaptions(&Connections::instance()->main), m_loginRecord(&Connections::instance()->main)
{
    s_instance = this;
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(qui::applicationTitle());
    // Minimize only: no close box, no maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);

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
    bar->setObjectName(QStringLiteral("windowBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setFixedHeight(kBarHeight);
    qui::setBackground(bar, 0xC0DCC0);
    m_windowBar = bar;
    layout->addWidget(m_mdi, 1);
    layout->addWidget(bar);
    setCentralWidget(central);
    qui::setBackground(this, 0xC0DCC0);

    menuBar()->setObjectName(QStringLiteral("mainMenu"));
    // Seventeen menus fit the fixed width only with a narrower padding.
    menuBar()->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 2px 3px; margin: 0px; }"));
    fitScreen();

    m_loginRecordTimer = new QTimer(this);
    m_loginRecordTimer->setObjectName(QStringLiteral("loginRecordTimer"));
    m_loginRecordTimer->setInterval(3000);
    connect(m_loginRecordTimer, &QTimer::timeout, this, [this] { refreshLoginRecord(); });

    m_account.setSql(QStringLiteral("select * from account"));
    m_company.setSql(QStringLiteral("select * from company"));
    m_parameters.setSql(QStringLiteral("select * from sysset"));
    m_rights.setSql(QStringLiteral("select * from acctright"));
    m_barCaptions.setSql(QStringLiteral("select * from sampleright"));
    m_loginRecord.setSql(QStringLiteral("select * from userlogin"));
    m_loginRecord.setCachedUpdates(false); // the login record is written at once
}

MainWindow::~MainWindow()
{
    // Child windows go first, while the datasets they may read still exist.
    m_destroying = true;
    // A closed sub-window waiting for its deferred delete is not listed, and
    // goes later with QWidget's destructor: it must not call back into a
    // main window that is no longer one.
    for (QMdiSubWindow *sub : m_mdi->findChildren<QMdiSubWindow *>())
        disconnect(sub, nullptr, this, nullptr);
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        delete sub;
    if (s_instance == this)
        s_instance = nullptr;
}

void MainWindow::logIn()
{
    main_title_color = 0xF0CAA6;
    main_label_color = 0xF0CAA6;
    main_panel_color = 0xC0DCC0;
    main_app_path = QDir::currentPath();

    m_login = new LoginDialog(this);
    qui::execModal(*m_login);
    m_quitRequested = m_login->quitRequested();

    main_comp = qsys::readSetting(QStringLiteral("comp"));
    main_user_no = qsys::readSetting(QStringLiteral("user"));
    main_user_store = qsys::readSetting(QStringLiteral("store"));

    // Rows written before the first refresh carry this computer too.
    takeLocalHost();
    m_loginRecordTimer->start();

    m_account.close();
    m_account.setSql(QStringLiteral("select * from account\nwhere user_no =?\n and comp =?"));
    m_account.setParams({main_user_no, main_comp});
    main_user_name.clear();
    if (qui::openOrReport(m_account) && !m_account.isEmpty())
        main_user_name = m_account.fieldByName(QStringLiteral("user_name")).asString();

    m_company.close();
    m_company.setSql(QStringLiteral("select * from company\nwhere comp_name =?"));
    m_company.setParams({main_comp});
    qui::openOrReport(m_company);

    loadParameters();
}

void MainWindow::loadParameters()
{
    m_parameters.close();
    m_parameters.setSql(QStringLiteral("select * from sysset\nwhere comp =?"));
    m_parameters.setParams({main_comp});
    qui::openOrReport(m_parameters);

    // A key without its row leaves its globals empty (S003 excepted), as
    // for a company without any parameter rows.
    auto row = [this](const char *key) {
        return m_parameters.isActive() && m_parameters.locate(QStringLiteral("sysno"), {QString::fromLatin1(key)});
    };
    auto col = [this](const char *name) { return m_parameters.fieldByName(QLatin1String(name)).asString(); };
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
    main_price_order = row("S003") ? col("sysset1") : QStringLiteral("1");
    one("B001", "sysval", &main_item_barcode);
    one("B002", "sysval", &main_spec_barcode);

    main_fin_mask = main_amt_mask.contains(QLatin1Char('#')) ? QStringLiteral("#,##0") : QStringLiteral("0");
}

// --- opening protocol -------------------------------------------------------

QList<QMdiSubWindow *> MainWindow::childWindows() const
{
    return qui::childWindows(*m_mdi);
}

QWidget *MainWindow::findChildWindow(const QString &name) const
{
    QMdiSubWindow *sub = qui::findChildWindow(*m_mdi, name);
    return sub ? sub->widget() : nullptr;
}

bool MainWindow::windowLimitReached() const
{
    if (childWindows().size() < kMaxChildren)
        return false;
    // A refusal, not a question: a warning with its one button.
    qui::messageDlg(QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"), qui::MsgType::Warning, QMessageBox::Ok);
    return true;
}

bool MainWindow::checkWindowLimit()
{
    if (windowLimitReached())
        return false;
    for (QMdiSubWindow *sub : childWindows()) {
        if (qui::childName(sub) == main_form_name) {
            sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
            updateWindowBar();
            return false;
        }
    }
    return true;
}

bool MainWindow::replaceOpenWindow()
{
    for (QMdiSubWindow *sub : childWindows()) {
        if (qui::childName(sub) != main_form_name)
            continue;
        if (qui::messageBox(QStringLiteral("視窗已開啟確定要切換嗎?"), QStringLiteral("調閱確認"), QMessageBox::Warning,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return false;
        // The open window's own leave question: unsaved work is not thrown
        // away unasked, and No keeps it (and stops the opening).
        QPointer<QMdiSubWindow> guard(sub);
        if (auto *base = dynamic_cast<RecordWindow *>(sub->widget())) {
            if (!base->closeWindow())
                return false;
        } else {
            sub->close();
        }
        delete guard.data(); // freed now, before the caller creates the new one
    }
    delay(1);
    return true;
}

bool MainWindow::checkRights(quelt::RightsCheck check)
{
    const bool homePage = check == quelt::RightsCheck::HomePage;
    m_rights.close();
    m_rights.setSql(QStringLiteral("select * from acctright\n"
                                   "where user_no =?\n"
                                   "and u_prog =?\n"
                                   "and comp =?"));
    m_rights.setParams({homePage ? login_user_no : main_user_no, main_u_prog, main_comp});
    // A failed read is the database's error, not a missing right.
    if (!qui::openOrReport(m_rights))
        return false;
    if (m_rights.isEmpty() || m_rights.fieldByName(QStringLiteral("u_view")).asString() == QLatin1String("N")) {
        if (homePage)
            qui::messageDlg(QStringLiteral("\n\r沒有權限!"), qui::MsgType::Confirmation, QMessageBox::Ok);
        else
            qui::messageBox(QStringLiteral("沒有權限!"), QStringLiteral("操作錯誤"), QMessageBox::Critical);
        return false;
    }
    auto flag = [this](const char *column) {
        return m_rights.fieldByName(QLatin1String(column)).asString() == QLatin1String("Y");
    };
    main_u_add = flag("u_add");
    main_u_save = flag("u_save");
    main_u_delete = flag("u_delete");
    main_u_ptint = flag("u_ptint");
    main_u_lock = flag("u_lock");
    main_u_cost = flag("u_cost");
    return true;
}

void MainWindow::delay(unsigned seconds)
{
    if (seconds == 0 || seconds >= 10)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(seconds) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

QMdiSubWindow *MainWindow::openChild(QWidget *child)
{
    if (!child)
        return nullptr;
    auto *sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(child);
    sub->setObjectName(child->objectName());
    sub->setWindowTitle(child->windowTitle());
    m_mdi->addSubWindow(sub);
    connect(sub, &QObject::destroyed, this, [this, sub] { childReleased(sub); });
    const QSize want = child->size();
    const QSize room = m_mdi->viewport()->size();
    if (want.width() >= room.width() || want.height() >= room.height() || room.isEmpty())
        sub->showMaximized();
    else {
        sub->resize(want + QSize(8, 30));
        sub->move(qMax(0, (room.width() - sub->width()) / 2), qMax(0, (room.height() - sub->height()) / 2));
        sub->show();
    }
    m_mdi->setActiveSubWindow(sub);
    child->setFocus();
    return sub;
}

QWidget *MainWindow::openWindow(const quelt::WindowRequest &request)
{
    main_form_name = request.name;
    if (!(request.replace ? replaceOpenWindow() : checkWindowLimit()))
        return nullptr;
    if (request.stockType)
        main_stock_type = *request.stockType;
    if (request.cusinputType)
        main_cusinput_type = *request.cusinputType;
    if (request.stockNo)
        main_stock_no = *request.stockNo;
    if (!request.programCode.isEmpty()) {
        main_u_prog = request.programCode;
        if (!checkRights(request.rightsCheck))
            return nullptr;
    }
    QWidget *window = quelt::createWindowOrPlaceholder(request.name, this, request.modal);
    if (request.modal) {
        quelt::showModalWindow(window);
        updateWindowBar();
        return nullptr;
    }
    openChild(window);
    updateWindowBar();
    return window;
}

// --- window bar -----------------------------------------------------------

QList<QToolButton *> MainWindow::barButtons() const
{
    QList<QToolButton *> buttons;
    for (int i = 0;; ++i) {
        auto *b = m_windowBar->findChild<QToolButton *>(QStringLiteral("btn%1").arg(i), Qt::FindDirectChildrenOnly);
        if (!b)
            break;
        buttons << b;
    }
    return buttons;
}

QString MainWindow::barCaption(const QString &formName, QString *barForm)
{
    // A window of the menu is named by the menu's caption for it, which is
    // its own caption, whatever the rights templates of an older database say.
    if (const quelt::WindowInfo *info = quelt::findWindowByName(formName)) {
        *barForm = formName;
        return QString::fromUtf8(info->caption);
    }
    m_barCaptions.close();
    m_barCaptions.setSql(QStringLiteral("select * from sampleright\nwhere form_name=?"));
    m_barCaptions.setParams({formName});
    barForm->clear();
    if (!m_barCaptions.open() || m_barCaptions.isEmpty())
        return {};
    m_barCaptions.first();
    *barForm = m_barCaptions.fieldByName(QStringLiteral("form_name")).asString();
    return m_barCaptions.fieldByName(QStringLiteral("u_progname")).asString();
}

void MainWindow::rebuildBar(const QList<QMdiSubWindow *> &children, int pointSize)
{
    for (QToolButton *b : m_windowBar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        delete b;
    m_barNames.fill(QString());
    for (int i = 0; i < children.size(); ++i) {
        QString form;
        const QString caption = barCaption(qui::childName(children.at(i)), &form);
        if (i < int(m_barNames.size()))
            m_barNames[size_t(i)] = form;
        auto *b = new QToolButton(m_windowBar);
        b->setObjectName(QStringLiteral("btn%1").arg(i));
        b->setText(caption);
        b->setAutoRaise(true);
        QFont f = qui::mingFont(16);
        f.setPointSize(pointSize);
        b->setFont(f);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, i == 0 ? qui::bgr(0xFF0000) : QColor(Qt::black));
        b->setPalette(p);
        b->setGeometry(i * 100, 0, 100, kBarHeight - 4);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, b] { windowBarButtonClicked(b); });
        b->show();
    }
}

void MainWindow::updateWindowBar()
{
    rebuildBar(childWindows(), 11);
}

void MainWindow::childReleased(QMdiSubWindow *sub)
{
    if (m_destroying)
        return;
    // An outside tool may ask for one rebuild to be skipped.
    if (qsys::readSetting(QStringLiteral("close")) != QLatin1String("1")) {
        QList<QMdiSubWindow *> rest;
        for (QMdiSubWindow *s : m_mdi->subWindowList(QMdiArea::StackingOrder))
            if (s != sub && !s->isHidden())
                rest.prepend(s);
        if (QMdiSubWindow *active = m_mdi->activeSubWindow(); active && active != sub) {
            const qsizetype at = rest.indexOf(active);
            if (at > 0)
                rest.move(at, 0);
        }
        rebuildBar(rest, 12);
    }
    qsys::writeSetting(QStringLiteral("close"), QStringLiteral("0"));
}

void MainWindow::windowBarButtonClicked(QToolButton *button)
{
    const QList<QMdiSubWindow *> children = childWindows();
    if (children.isEmpty())
        return;
    if (children.size() == 1) {
        children.first()->showMaximized();
        return;
    }
    const QString name = button->objectName();
    const int k = name.mid(3).toInt();
    const QString form = k >= 0 && k < int(m_barNames.size()) ? m_barNames[size_t(k)] : QString();
    const QList<QToolButton *> buttons = barButtons();
    for (int j = 0; j < children.size(); ++j) {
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

bool MainWindow::confirmLeaveAll()
{
    for (QMdiSubWindow *sub : childWindows())
        if (auto *window = dynamic_cast<RecordWindow *>(sub->widget()))
            if (!window->confirmLeave())
                return false;
    return true;
}

void MainWindow::showHomePage()
{
    for (QMdiSubWindow *sub : childWindows()) {
        if (!main_home_form.isEmpty() && qui::childName(sub) == main_home_form) {
            sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
            // The bar marks the window in front: the home page now.
            updateWindowBar();
            return;
        }
    }
}

// --- login record ---------------------------------------------------------

void MainWindow::refreshLoginRecord()
{
    if (!takeLocalHost())
        return; // no network this tick: nothing written

    m_loginRecord.close();
    m_loginRecord.setSql(QStringLiteral("select * from userlogin\n"
                                        " where user_computer=?\n"
                                        " and user_ip=?\n"
                                        " and user_account=?"));
    m_loginRecord.setParams({main_user_computer, main_user_ip, main_user_name});
    if (!m_loginRecord.open()) {
        loginRecordFailed(m_loginRecord.lastError());
        return;
    }
    const bool ok = m_loginRecord.isEmpty() ? m_loginRecord.append() : m_loginRecord.edit();
    if (!ok) {
        loginRecordFailed(m_loginRecord.lastError());
        return;
    }
    const QDateTime now = qsys::now();
    m_loginRecord.fieldByName(QStringLiteral("user_computer")).setValue(main_user_computer);
    m_loginRecord.fieldByName(QStringLiteral("user_ip")).setValue(main_user_ip);
    m_loginRecord.fieldByName(QStringLiteral("user_account")).setValue(main_user_name);
    m_loginRecord.fieldByName(QStringLiteral("user_date")).setValue(qsys::dateText(now.date()));
    m_loginRecord.fieldByName(QStringLiteral("user_time")).setValue(qsys::timeText(now.time()));
    if (!m_loginRecord.post()) {
        const QString error = m_loginRecord.lastError();
        m_loginRecord.cancel();
        loginRecordFailed(error);
        return;
    }
    m_loginRecordFailing = false;
}

void MainWindow::loginRecordFailed(const QString &error)
{
    // Told once until a refresh succeeds again: a box every three seconds
    // (the timer runs on while a box is open) would pile up and stop all work.
    if (m_loginRecordFailing)
        return;
    m_loginRecordFailing = true;
    qui::showDataError(error);
}

void MainWindow::fitScreen()
{
    // The window opens maximised, so that every menu and a document's totals
    // show; it keeps a client area of 1019 x 679 where the screen has room.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize least(1019, 679);
    setMinimumSize(shown ? least.boundedTo(shown->availableGeometry().size()) : least);
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && !m_destroying)
        keepFocusPath();
    const bool handled = QMainWindow::event(event);
    // Sent before the window system's activation gives the focus back.
    if (event->type() == QEvent::WindowActivate && !m_destroying)
        restoreFocus();
    return handled;
}

void MainWindow::keepFocusPath()
{
    m_focusPath.clear();
    for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
        m_focusPath << w;
}

void MainWindow::restoreFocus()
{
    // A control freed or hidden while the window was inactive (a cell's
    // editor closed under a message box) leaves the window nothing to give
    // the focus back to; it would go to the first control of the tab chain,
    // which may lie in another child window (the home page, opened first),
    // and that child would come in front of the one the user works in. The
    // nearest control still shown of those that held the focus takes it.
    const QWidget *kept = focusWidget();
    const QList<QPointer<QWidget>> path = std::exchange(m_focusPath, {});
    if (kept && kept->isVisible())
        return;
    QMdiSubWindow *front = childWindows().value(0);
    for (const QPointer<QWidget> &w : path) {
        if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus
            && (!front || front->isAncestorOf(w))) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    if (front)
        front->setFocus(Qt::ActiveWindowFocusReason); // the child gives it to a control of its own
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The close box runs the program's exit; the window closes itself only
    // once the program has ended.
    if (m_allowClose) {
        event->accept();
        return;
    }
    event->ignore();
    exitProgram();
}

bool MainWindow::exitProgram()
{
    const bool leave = qui::messageBox(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"),
                                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                           == QMessageBox::Yes
                       && confirmLeaveAll();
    if (!leave)
        return false;
    // A refresh after the delete would put the row back.
    m_loginRecordTimer->stop();
    qdb::Connection &db = Connections::instance()->main;
    if (!db.exec(QStringLiteral("delete from userlogin where user_computer = ? and user_ip = ?"),
                 {main_user_computer, main_user_ip}))
        qui::messageBox(QStringLiteral("無法刪除本機的登入記錄：%1").arg(db.lastError()), QStringLiteral("資料錯誤"),
                        QMessageBox::Critical);
    // Files of the output folder only; its subfolders stay.
    const QDir temp(quelt::outputFolder());
    const QFileInfoList files = temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : files)
        QFile::remove(fi.absoluteFilePath());
    quelt::sysToolHooks().endProgram();
    return true;
}
