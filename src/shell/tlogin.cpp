/*
 * Runs the login dialog. The company, warehouse and user boxes are filled from saved settings and
 * the database, and changing the company or warehouse refills the boxes below it. Every query uses
 * DataModule1's CUSConnection1, so that module must exist before the dialog is built. Logging in
 * looks up the company, then the account row for company, user and warehouse, and compares the
 * password; only then are the choices saved, login_user_no set and the dialog accepted. Leaving
 * sets m_quit, rejects and asks the application to quit.
 */
#include "shell/tlogin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "common/globals.h"
#include "platform/sys/settings.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/onlineuser.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 330;

QComboBox *makeCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Typed text is never added to the list, so the lists hold only what the database returned.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setFont(qui::mingFont(16));
    return c;
}

} // namespace

TTlogin::TTlogin(QWidget *owner)
    : QDialog(owner),
      ADOTable1(&DataModule1->CUSConnection1),
      ADOQuery3(&DataModule1->CUSConnection1),
      ADOQuery2(&DataModule1->CUSConnection1),
      ADOQuery1(&DataModule1->CUSConnection1),
      ADOQuery4(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("Tlogin"));
    setWindowTitle(QStringLiteral("使用者登入"));
    // No border icons: the dialog ends only through "登入" or "離開".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    // Any picture loaded later is stretched to the fixed 520 by 330 window.
    Image1->setScaledContents(true);
    Image1->setPixmap(designPicture(size()));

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

    ComboBox1 = makeCombo(this, "ComboBox1");
    ComboBox1->setGeometry(328, 110, 170, 26);
    ComboBox3 = makeCombo(this, "ComboBox3");
    ComboBox3->setGeometry(328, 146, 170, 26);
    ComboBox2 = makeCombo(this, "ComboBox2");
    ComboBox2->setGeometry(328, 182, 170, 26);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(328, 218, 170, 26);
    Edit1->setFont(qui::mingFont(16));

    SpeedButton1 = new QPushButton(QStringLiteral("登入"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(328, 266, 80, 30);
    SpeedButton2 = new QPushButton(QStringLiteral("離開"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(418, 266, 80, 30);
    SpeedButton3 = new QPushButton(QStringLiteral("查詢線上人數"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setGeometry(20, 266, 120, 30);
    SpeedButton3->hide();
    for (QPushButton *b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        b->setFont(qui::mingFont(16));
        // A focused button never becomes the dialog's default, so Enter cannot press one.
        b->setAutoDefault(false);
    }

    setTabOrder(ComboBox1, ComboBox3);
    setTabOrder(ComboBox3, ComboBox2);
    setTabOrder(ComboBox2, Edit1);
    setTabOrder(Edit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);

    // Only what the user does counts as a change, not the lists being filled.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    // activated fires only on a choice from the list and textEdited only on typing, so the
    // setEditText and addItem calls in FormCreate and the fill methods trigger neither handler.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    connect(ComboBox3->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox3Change(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });

    // Enter moves on before any child sees it.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Run last, after the handlers are connected; the Enter filter sits only on the widgets built
    // above, so widgets created later, such as an online-user window, are not covered.
    FormCreate();
}

QPixmap TTlogin::designPicture(const QSize &size)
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
    // The translucent panel behind the form: for 520 by 330 it spans x 236 to 504 and y 96 to 308,
    // covering the labels at x 250, the boxes ending at x 498 and the buttons ending at y 296.
    p.drawRoundedRect(QRect(236, 96, size.width() - 252, 212), 10, 10);
    p.setPen(Qt::white);
    QFont f = qui::mingFont(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(24, 20, size.width() - 48, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quelt"));
    p.setFont(qui::mingFont(18));
    p.drawText(QRect(24, 64, size.width() - 48, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("企業經營管理系統"));
    // A few stacked boxes: goods, ledgers, stock.
    const QColor boxes[] = {QColor(0xF0, 0xCA, 0xA6), QColor(0xC0, 0xDC, 0xC0),
                            QColor(0xFF, 0xE0, 0x99)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(boxes[i]);
        p.setPen(QPen(QColor(255, 255, 255), 2));
        // The boxes step up and to the right: tops at y 230, 196 and 162 and left edges at x 40,
        // 92 and 144, each 90 wide, so neighbours overlap.
        p.drawRoundedRect(QRect(40 + i * 52, 230 - i * 34, 90, 60), 6, 6);
    }
    return pm;
}

void TTlogin::FormCreate()
{
    // Saved choices go in before the lists are filled, so the remembered text stays even when a
    // list comes back empty.
    ComboBox2->setEditText(qsys::readSetting(QStringLiteral("user")));
    ComboBox1->setEditText(qsys::readSetting(QStringLiteral("comp")));
    ComboBox3->setEditText(qsys::readSetting(QStringLiteral("store")));

    // The last picture found wins; with none the design picture stays.
    for (const char *name : {"apic/login.jpg", "cpic/login.jpg", "fpic/login.jpg",
                             "mpic/login.jpg", "fpic2/login.jpg"}) {
        QPixmap pm;
        // Relative paths, looked up from the current working directory; a file that exists but
        // does not load is skipped.
        if (QFile::exists(QLatin1String(name)) && pm.load(QLatin1String(name)))
            Image1->setPixmap(pm);
    }

    // Every column, so that the rows come in table order rather than key order.
    ADOTable1.setSql(QStringLiteral("select * from company"));
    // On failure the company list stays empty and the saved or empty text remains.
    if (qui::openOrReport(ADOTable1)) {
        for (ADOTable1.first(); !ADOTable1.eof(); ADOTable1.next())
            ComboBox1->addItem(ADOTable1.fieldByName(QStringLiteral("comp_name")).asString());
    }
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(ComboBox1->itemText(0));

    // Stores depend on the company text and users on both, so the company must be settled first,
    // then the warehouse, then the users.
    fillStores();
    if (ComboBox3->currentText().isEmpty())
        ComboBox3->setEditText(ComboBox3->itemText(0));

    const QStringList users = readUsers(true);
    ComboBox2->addItems(users);
    if (ComboBox2->currentText().isEmpty())
        ComboBox2->setEditText(ComboBox2->itemText(0));
}

void TTlogin::fillStores()
{
    // Closing first lets the same query run again with new SQL and parameters on every company
    // change.
    ADOQuery3.close();
    ADOQuery3.setSql(QStringLiteral("select user_store as store_no from account\n"
                                    "where comp=?\n"
                                    "group by user_store"));
    ADOQuery3.setParams({ComboBox1->currentText()});
    const QString keep = ComboBox3->currentText();
    // clear() on an editable box also empties its text, so the typed warehouse is put back.
    ComboBox3->clear();
    ComboBox3->setEditText(keep);
    if (qui::openOrReport(ADOQuery3)) {
        for (ADOQuery3.first(); !ADOQuery3.eof(); ADOQuery3.next())
            ComboBox3->addItem(ADOQuery3.fieldByName(QStringLiteral("store_no")).asString());
        // Set again because the first addItem into an empty box makes that item current and
        // replaces the edit text.
        ComboBox3->setEditText(keep);
    }
}

QStringList TTlogin::readUsers(bool filterStore)
{
    QStringList users;
    ADOQuery2.close();
    // true narrows the list to the current warehouse, false lists every account of the company;
    // both sort by user_name but return user_no.
    if (filterStore) {
        ADOQuery2.setSql(QStringLiteral("select * from account\n"
                                        "where comp=?\n"
                                        "and user_store=?\n"
                                        " order by user_name"));
        ADOQuery2.setParams({ComboBox1->currentText(), ComboBox3->currentText()});
    } else {
        ADOQuery2.setSql(QStringLiteral("select * from account\n"
                                        "where comp=?\n"
                                        "order by user_name"));
        ADOQuery2.setParams({ComboBox1->currentText()});
    }
    if (qui::openOrReport(ADOQuery2))
        for (ADOQuery2.first(); !ADOQuery2.eof(); ADOQuery2.next())
            users << ADOQuery2.fieldByName(QStringLiteral("user_no")).asString();
    return users;
}

void TTlogin::ComboBox1Change()
{
    fillStores();
    // The warehouse is reset to the new company's first one, or left blank when it has none,
    // before the users are read with it.
    ComboBox3->setEditText(ComboBox3->itemText(0));
    const QStringList users = readUsers(true);
    ComboBox2->clear();
    ComboBox2->addItems(users);
    // users.value(0) yields an empty string for an empty list, where users[0] would be out of
    // range.
    ComboBox2->setEditText(users.value(0));
}

void TTlogin::ComboBox3Change()
{
    // With no company chosen the warehouse does not narrow the list.
    const QStringList users = readUsers(!ComboBox1->currentText().isEmpty());
    ComboBox2->clear();
    ComboBox2->addItems(users);
    ComboBox2->setEditText(users.value(0));
}

void TTlogin::SpeedButton1Click()
{
    // Only the user box is checked for emptiness; the company and password are judged by the
    // lookups below.
    if (ComboBox2->currentText().isEmpty()) {
        qui::messageDlg(QStringLiteral("\n\r請輸入使用者名稱!"), qui::MsgType::Confirmation,
                        QMessageBox::Ok);
        ComboBox2->setFocus();
        return;
    }
    ADOQuery4.close();
    ADOQuery4.setSql(QStringLiteral("select * from company\nwhere comp_name=?"));
    ADOQuery4.setParams({ComboBox1->currentText()});
    // A failed open ends the attempt with no message of its own here.
    if (!qui::openOrReport(ADOQuery4))
        return;
    // The company text must match a comp_name exactly; the account lookup then uses the same text
    // as comp.
    if (ADOQuery4.isEmpty()) {
        qui::messageBox(QStringLiteral("公司選擇錯誤!"), QStringLiteral("資料錯誤"),
                        QMessageBox::Critical);
        ComboBox1->setFocus();
        return;
    }
    // Both a missing account and a wrong password show this same text, so which one failed is not
    // revealed.
    const QString wrong = QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!");
    ADOQuery1.close();
    ADOQuery1.setSql(QStringLiteral("select * from account\n"
                                    "where comp=?\n"
                                    "and user_no=?\n"
                                    "and user_store=?"));
    ADOQuery1.setParams({ComboBox1->currentText(), ComboBox2->currentText(),
                         ComboBox3->currentText()});
    if (!qui::openOrReport(ADOQuery1))
        return;
    if (ADOQuery1.isEmpty()) {
        qui::messageDlg(wrong, qui::MsgType::Warning, QMessageBox::Ok);
        Edit1->setFocus();
        return;
    }
    // Plain text, exactly: case and blanks count.
    if (Edit1->text() != ADOQuery1.fieldByName(QStringLiteral("user_pas")).asString()) {
        qui::messageDlg(wrong, qui::MsgType::Warning, QMessageBox::Ok);
        Edit1->setFocus();
        return;
    }
    // The three choices are saved only after a successful login, for FormCreate to read next time.
    qsys::writeSetting(QStringLiteral("user"), ComboBox2->currentText());
    qsys::writeSetting(QStringLiteral("comp"), ComboBox1->currentText());
    qsys::writeSetting(QStringLiteral("store"), ComboBox3->currentText());
    login_user_no = ComboBox2->currentText();
    // Set before accept() so it already holds when exec() returns.
    m_loggedIn = true;
    accept();
}

void TTlogin::SpeedButton2Click()
{
    m_quit = true;
    reject();
    // reject() ends the dialog's exec() with Rejected, and quit() then asks the application to
    // end.
    QCoreApplication::quit();
}

void TTlogin::SpeedButton3Click()
{
    // Each click opens another modeless list, owned by and destroyed with this dialog.
    auto *list = new Tonlineuser(this);
    list->show();
}

void TTlogin::keyPressEvent(QKeyEvent *event)
{
    // No Escape either: the dialog has no other way out than its buttons.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TTlogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in any filtered child moves the focus and is swallowed, so no box or button
            // ever receives it.
            qui::focusNextInside(this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
