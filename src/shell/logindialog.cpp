/*
 * Builds the login dialog, which picks a company, a warehouse and a user from the company and
 * account tables and checks the password. The constructor places fixed-position widgets over a
 * full-size picture. loadChoices then restores the last saved choices and fills the lists, company
 * first, because the warehouse query filters by company and the user query by both. Editing the
 * company refills warehouses and users; editing the warehouse refills only users. Border icons and
 * Escape are disabled, so the two buttons are the only ways out.
 */
#include "shell/logindialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "common/globals.h"
#include "common/password.h"
#include "platform/sys/settings.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/logindrawing.h"
#include "shell/onlineuserswindow.h"

namespace {

// The dialog's fixed size. It is set before loadChoices calls showPicture, so designPicture draws
// at exactly this size.
constexpr int kWidth = 520;
constexpr int kHeight = 330;

QComboBox *makeCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // NoInsert keeps typed text from becoming a new list item, so the lists hold only database
    // values.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setFont(qui::mingFont(16));
    return c;
}

} // namespace

LoginDialog::LoginDialog(QWidget *owner)
    : QDialog(owner), m_companies(&Connections::instance()->main), m_warehouses(&Connections::instance()->main),
      m_users(&Connections::instance()->main), m_account(&Connections::instance()->main),
      m_company(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(QStringLiteral("使用者登入"));
    // No border icons: the dialog ends only through "登入" or "離開".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);

    // Created first, so every later sibling is stacked above it as the dialog's background.
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setGeometry(0, 0, kWidth, kHeight);
    m_picture->setScaledContents(true);

    // The labels share one right-aligned column that ends at x 320 (250 + 70), 8 pixels before the
    // fields at x 328.
    auto label = [this](const QString &text, int y) {
        auto *l = new QLabel(text, this);
        l->setFont(qui::mingFont(16));
        l->setGeometry(250, y, 70, 26);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    label(QStringLiteral("公司"), 110);
    label(QStringLiteral("倉庫"), 146);
    label(QStringLiteral("帳號"), 182);
    label(QStringLiteral("密碼"), 218);

    m_companyBox = makeCombo(this, "companyBox");
    m_companyBox->setGeometry(328, 110, 170, 26);
    m_warehouseBox = makeCombo(this, "warehouseBox");
    m_warehouseBox->setGeometry(328, 146, 170, 26);
    m_userBox = makeCombo(this, "userBox");
    m_userBox->setGeometry(328, 182, 170, 26);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setGeometry(328, 218, 170, 26);
    m_passwordEdit->setFont(qui::mingFont(16));

    m_loginButton = new QPushButton(QStringLiteral("登入"), this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setGeometry(328, 266, 80, 30);
    m_quitButton = new QPushButton(QStringLiteral("離開"), this);
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    m_quitButton->setGeometry(418, 266, 80, 30);
    m_onlineUsersButton = new QPushButton(QStringLiteral("查詢線上人數"), this);
    m_onlineUsersButton->setObjectName(QStringLiteral("onlineUsersButton"));
    m_onlineUsersButton->setGeometry(20, 266, 120, 30);
    m_onlineUsersButton->hide();
    for (QPushButton *b : {m_loginButton, m_quitButton, m_onlineUsersButton}) {
        b->setFont(qui::mingFont(16));
        // With autoDefault off, a button does not take the default role when it gets focus, so 登入
        // keeps the default set below.
        b->setAutoDefault(false);
    }
    // "登入" is the default button; the button that has the focus shows it.
    m_loginButton->setDefault(true);
    setStyleSheet(QStringLiteral("QPushButton { background: #F4F4F4; border: 1px solid #7A7A7A; border-radius: 3px; }"
                                 "QPushButton:default { font-weight: bold; }"
                                 "QPushButton:focus { background: #DCEBFA; border: 2px solid #2E6DB4; }"));

    setTabOrder(m_companyBox, m_warehouseBox);
    setTabOrder(m_warehouseBox, m_userBox);
    setTabOrder(m_userBox, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_loginButton);
    setTabOrder(m_loginButton, m_quitButton);

    // Only what the user does counts as a change, not the lists being filled.
    connect(m_companyBox, &QComboBox::activated, this, [this] { companyChanged(); });
    connect(m_companyBox->lineEdit(), &QLineEdit::textEdited, this, [this] { companyChanged(); });
    connect(m_warehouseBox, &QComboBox::activated, this, [this] { warehouseChanged(); });
    connect(m_warehouseBox->lineEdit(), &QLineEdit::textEdited, this, [this] { warehouseChanged(); });
    connect(m_loginButton, &QPushButton::clicked, this, [this] { logIn(); });
    connect(m_quitButton, &QPushButton::clicked, this, [this] { quit(); });
    connect(m_onlineUsersButton, &QPushButton::clicked, this, [this] { showOnlineUsers(); });

    // Enter moves on before any child sees it.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Runs last, once the filters and connections exist. Filling lists and setting edit text by
    // code emits neither activated nor textEdited, so no change handler runs here.
    loadChoices();
}

QPixmap LoginDialog::designPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x2E, 0x6D, 0xB4));
    g.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
    p.fillRect(pm.rect(), g);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    // The translucent panel behind the fields stays 16 pixels in from the right edge: at 520 wide
    // it runs from x 236 to 504, and from y 96 to 308.
    p.drawRoundedRect(QRect(236, 96, size.width() - 252, 212), 10, 10);
    p.drawImage(quelt::kLoginTitleTopLeft, quelt::builtInLoginTitle());
    // A few stacked boxes: goods, ledgers, stock.
    const QColor boxes[] = {QColor(0xF0, 0xCA, 0xA6), QColor(0xC0, 0xDC, 0xC0), QColor(0xFF, 0xE0, 0x99)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(boxes[i]);
        p.setPen(QPen(QColor(255, 255, 255), 2));
        // Each box moves 52 right and 34 up, to (40, 230), (92, 196) and (144, 162), 90 x 60 each.
        // They overlap as a staircase, with later boxes drawn over earlier ones.
        p.drawRoundedRect(QRect(40 + i * 52, 230 - i * 34, 90, 60), 6, 6);
    }
    return pm;
}

void LoginDialog::loadChoices()
{
    // The last saved choices are shown first. Each list below falls back to its first item only
    // when its text is empty.
    m_userBox->setEditText(qsys::readSetting(QStringLiteral("user")));
    m_companyBox->setEditText(qsys::readSetting(QStringLiteral("comp")));
    m_warehouseBox->setEditText(qsys::readSetting(QStringLiteral("store")));

    showPicture();

    // Every column, so that the rows come in table order rather than key order.
    m_companies.setSql(QStringLiteral("select * from company"));
    // If the query fails the company list stays empty, itemText(0) returns an empty string, and
    // the box stays blank.
    if (qui::openOrReport(m_companies)) {
        for (m_companies.first(); !m_companies.eof(); m_companies.next())
            m_companyBox->addItem(m_companies.fieldByName(QStringLiteral("comp_name")).asString());
    }
    if (m_companyBox->currentText().isEmpty())
        m_companyBox->setEditText(m_companyBox->itemText(0));

    // This runs after the company text is settled, because its query filters by that text;
    // readUsers then uses both the company and the warehouse.
    fillStores();
    if (m_warehouseBox->currentText().isEmpty())
        m_warehouseBox->setEditText(m_warehouseBox->itemText(0));

    const QStringList users = readUsers(true);
    m_userBox->addItems(users);
    if (m_userBox->currentText().isEmpty())
        m_userBox->setEditText(m_userBox->itemText(0));
}

void LoginDialog::showPicture()
{
    // The last picture found wins; with none the design picture is drawn.
    const char *const names[] = {"fpic2/login.jpg", "mpic/login.jpg", "fpic/login.jpg", "cpic/login.jpg",
                                 "apic/login.jpg"};
    // The names are relative to the working directory. The loop returns at the first name that
    // both exists and loads, so earlier names take precedence, and a file that fails to load is
    // passed over.
    for (const char *name : names) {
        QPixmap pm;
        if (QFile::exists(QLatin1String(name)) && pm.load(QLatin1String(name))) {
            m_picture->setPixmap(pm);
            return;
        }
    }
    m_picture->setPixmap(designPicture(size()));
}

void LoginDialog::fillStores()
{
    m_warehouses.close();
    // group by lists each warehouse of the company once, in store order.
    m_warehouses.setSql(QStringLiteral("select user_store as store_no from account\n"
                                       "where comp=?\n"
                                       "group by user_store\n"
                                       "order by user_store"));
    m_warehouses.setParams({m_companyBox->currentText()});
    // The text is saved and put back after the clear and again after the fill, so a refill does
    // not lose the warehouse that was typed or restored.
    const QString keep = m_warehouseBox->currentText();
    m_warehouseBox->clear();
    m_warehouseBox->setEditText(keep);
    if (qui::openOrReport(m_warehouses)) {
        for (m_warehouses.first(); !m_warehouses.eof(); m_warehouses.next())
            m_warehouseBox->addItem(m_warehouses.fieldByName(QStringLiteral("store_no")).asString());
        m_warehouseBox->setEditText(keep);
    }
}

QStringList LoginDialog::readUsers(bool filterStore)
{
    QStringList users;
    m_users.close();
    // Returns user_no values in user_name order, or an empty list if the query fails.
    // warehouseChanged drops the warehouse filter when no company is chosen.
    if (filterStore) {
        m_users.setSql(QStringLiteral("select * from account\n"
                                      "where comp=?\n"
                                      "and user_store=?\n"
                                      " order by user_name"));
        m_users.setParams({m_companyBox->currentText(), m_warehouseBox->currentText()});
    } else {
        m_users.setSql(QStringLiteral("select * from account\n"
                                      "where comp=?\n"
                                      "order by user_name"));
        m_users.setParams({m_companyBox->currentText()});
    }
    if (qui::openOrReport(m_users))
        for (m_users.first(); !m_users.eof(); m_users.next())
            users << m_users.fieldByName(QStringLiteral("user_no")).asString();
    return users;
}

void LoginDialog::companyChanged()
{
    fillStores();
    // A new company resets the warehouse to its first store, and the users to those of that
    // company and store. With none, both boxes end up empty.
    m_warehouseBox->setEditText(m_warehouseBox->itemText(0));
    const QStringList users = readUsers(true);
    m_userBox->clear();
    m_userBox->addItems(users);
    m_userBox->setEditText(users.value(0));
}

void LoginDialog::warehouseChanged()
{
    // With no company chosen the warehouse does not narrow the list.
    const QStringList users = readUsers(!m_companyBox->currentText().isEmpty());
    m_userBox->clear();
    m_userBox->addItems(users);
    m_userBox->setEditText(users.value(0));
}

void LoginDialog::logIn()
{
    // The checks run in order: a user is given, the company row exists, an account row matches
    // company, user and warehouse, and the password passes. Each failure focuses the field to fix
    // and leaves the dialog open.
    if (m_userBox->currentText().isEmpty()) {
        qui::messageDlg(QStringLiteral("\n\r請輸入使用者名稱!"), qui::MsgType::Confirmation, QMessageBox::Ok);
        m_userBox->setFocus();
        return;
    }
    m_company.close();
    m_company.setSql(QStringLiteral("select * from company\nwhere comp_name=?"));
    m_company.setParams({m_companyBox->currentText()});
    if (!qui::openOrReport(m_company))
        return;
    if (m_company.isEmpty()) {
        qui::messageBox(QStringLiteral("公司選擇錯誤!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        m_companyBox->setFocus();
        return;
    }
    const QString wrong = QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!");
    m_account.close();
    m_account.setSql(QStringLiteral("select * from account\n"
                                    "where comp=?\n"
                                    "and user_no=?\n"
                                    "and user_store=?"));
    m_account.setParams({m_companyBox->currentText(), m_userBox->currentText(), m_warehouseBox->currentText()});
    if (!qui::openOrReport(m_account))
        return;
    if (m_account.isEmpty()) {
        qui::messageDlg(wrong, qui::MsgType::Warning, QMessageBox::Ok);
        m_passwordEdit->setFocus();
        return;
    }
    // The stored hash is verified; a plain value left by an earlier build is
    // compared exactly once and rewritten as a hash.
    if (!quelt::checkAccountPassword(
            Connections::instance()->main, m_account.fieldByName(QStringLiteral("comp")).asString(),
            m_account.fieldByName(QStringLiteral("user_no")).asString(), m_passwordEdit->text(),
            m_account.fieldByName(QStringLiteral("user_pas")).asString())) {
        qui::messageDlg(wrong, qui::MsgType::Warning, QMessageBox::Ok);
        m_passwordEdit->setFocus();
        return;
    }
    // The settings are written only after every check passes, so a failed attempt keeps the
    // previous saved choices.
    qsys::writeSetting(QStringLiteral("user"), m_userBox->currentText());
    qsys::writeSetting(QStringLiteral("comp"), m_companyBox->currentText());
    qsys::writeSetting(QStringLiteral("store"), m_warehouseBox->currentText());
    login_user_no = m_userBox->currentText();
    // Set before accept, so it is already true when exec returns to the caller.
    m_loggedIn = true;
    accept();
}

void LoginDialog::quit()
{
    // Set before reject, so a caller checking after exec can tell the user chose to leave;
    // QCoreApplication::quit then asks the event loop to end.
    m_quit = true;
    reject();
    QCoreApplication::quit();
}

void LoginDialog::showOnlineUsers()
{
    // Each click opens a new window, parented to the dialog.
    auto *list = new OnlineUsersWindow(this);
    list->show();
}

void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    // No Escape either: the dialog has no other way out than its buttons.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the password box logs in; on a button it presses it;
            // elsewhere it moves on.
            if (watched == m_passwordEdit)
                m_loginButton->click();
            else if (auto *button = qobject_cast<QPushButton *>(watched))
                button->click();
            else
                qui::focusNextInside(this);
            // Consuming the key keeps the child from acting on it, and keeps it from reaching the
            // dialog's own default-button handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
