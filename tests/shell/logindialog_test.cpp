// The login dialog: the cascade of company, warehouse and user lists, the
// checks of "登入" with their messages, and what a successful login leaves.

#include <QFile>

#include "common/globals.h"
#include "common/password.h"
#include "platform/sys/settings.h"
#include "shell/logindialog.h"
#include "shell/logindrawing.h"
#include "support/builders.h"
#include "shellfixture.h"

class LoginTest : public ShellTest {
protected:
    // The builder stores only the company row, with no accounts, so the company starts with empty
    // warehouse and user lists.
    void addCompany(const QString &comp) { qtest::Company(comp).store(db()); }
    // The store argument is the warehouse the user is listed under. Parameters are bound, so
    // quotes in names stay plain text.
    void addUser(const QString &comp, const QString &no, const QString &name, const QString &store,
                 const QString &pas = QString())
    {
        exec(QStringLiteral("insert into account (comp, user_no, user_name, user_store, user_pas) "
                            "values (?, ?, ?, ?, ?)"),
             {comp, no, name, store, pas});
    }
    // Item texts in index order. Comparing the lists checks order as well as contents, and an
    // empty box gives an empty list.
    QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_P(LoginTest, FirstStartPreselectsFirstCompanyWarehouseAndUser)
{
    LoginDialog login;
    EXPECT_EQ(login.objectName(), QStringLiteral("loginDialog"));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("使用者登入"));
    // Without saved settings, each box preselects the first entry of its list.
    EXPECT_EQ(login.companyBox()->currentText(), QStringLiteral("範例公司"));
    EXPECT_EQ(login.warehouseBox()->currentText(), QStringLiteral("總公司"));
    EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("admin"));
    // Checked relative to the dialog, so the answer doesn't depend on the dialog ever being shown.
    EXPECT_FALSE(login.onlineUsersButton()->isVisibleTo(&login));
}

// The warehouses come in name order on both engines, so a first start
// preselects the same one everywhere.
TEST_P(LoginTest, WarehousesAreListedByName)
{
    // u2 and u4 share 分倉, so it is listed once. With the delivered 總公司 that makes three
    // warehouses.
    addUser(QStringLiteral("範例公司"), QStringLiteral("u2"), QStringLiteral("二號"), QStringLiteral("分倉"));
    addUser(QStringLiteral("範例公司"), QStringLiteral("u3"), QStringLiteral("三號"), QStringLiteral("A倉"));
    addUser(QStringLiteral("範例公司"), QStringLiteral("u4"), QStringLiteral("四號"), QStringLiteral("分倉"));
    LoginDialog login;
    EXPECT_EQ(items(login.warehouseBox()),
              (QStringList{QStringLiteral("A倉"), QStringLiteral("分倉"), QStringLiteral("總公司")}));
    // A倉 sorts first because A comes before the CJK characters, and the first entry is the one
    // preselected.
    EXPECT_EQ(login.warehouseBox()->currentText(), QStringLiteral("A倉"));
}

TEST_P(LoginTest, RegistryValuesComeFirst)
{
    addUser(QStringLiteral("範例公司"), QStringLiteral("u2"), QStringLiteral("二號"), QStringLiteral("分倉"));
    // Settings are written before construction, because the dialog reads them while building its
    // lists.
    qsys::writeSetting(QStringLiteral("user"), QStringLiteral("u2"));
    qsys::writeSetting(QStringLiteral("comp"), QStringLiteral("範例公司"));
    qsys::writeSetting(QStringLiteral("store"), QStringLiteral("分倉"));
    LoginDialog login;
    EXPECT_EQ(login.warehouseBox()->currentText(), QStringLiteral("分倉"));
    EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("u2"));
    // Only u2 is listed, because admin belongs to 總公司, not to the saved warehouse.
    EXPECT_EQ(items(login.userBox()), QStringList{QStringLiteral("u2")});
}

TEST_P(LoginTest, ChangingCompanyAndWarehouseRefreshesTheLists)
{
    const QString other = QStringLiteral("O'Brien 商行"); // a quote in the name is just text
    addCompany(other);
    addUser(other, QStringLiteral("zed"), QStringLiteral("Z"), QStringLiteral("北倉"));
    addUser(other, QStringLiteral("amy"), QStringLiteral("A"), QStringLiteral("北倉"));
    addUser(other, QStringLiteral("bob"), QStringLiteral("B"), QStringLiteral("南倉"));
    LoginDialog login;
    EXPECT_EQ(items(login.companyBox()), (QStringList{QStringLiteral("範例公司"), other}));

    login.companyBox()->setEditText(other);
    // Called directly after setEditText, so the refresh happens exactly here.
    login.companyChanged();
    // Three accounts, two warehouses: zed and amy share 北倉.
    EXPECT_EQ(items(login.warehouseBox()).size(), 2);
    EXPECT_EQ(login.warehouseBox()->currentText(), login.warehouseBox()->itemText(0));
    login.warehouseBox()->setEditText(QStringLiteral("北倉"));
    login.warehouseChanged();
    // Users of the warehouse, by name.
    EXPECT_EQ(items(login.userBox()), (QStringList{QStringLiteral("amy"), QStringLiteral("zed")}));
    // amy precedes zed even though zed was inserted first, and the first user becomes current.
    EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("amy"));

    // An empty company reads the users without the warehouse filter.
    login.companyBox()->setEditText(QString());
    // Only the warehouse handler runs with the company cleared, and the user list must still come
    // out empty.
    login.warehouseChanged();
    EXPECT_TRUE(items(login.userBox()).isEmpty());
    EXPECT_EQ(login.userBox()->currentText(), QString());

    // A company without accounts: nothing to choose.
    addCompany(QStringLiteral("空公司"));
    // 空公司 has a company row but no accounts, so both dependent boxes end empty.
    login.companyBox()->setEditText(QStringLiteral("空公司"));
    login.companyChanged();
    EXPECT_EQ(login.warehouseBox()->currentText(), QString());
    EXPECT_EQ(login.userBox()->currentText(), QString());
}

TEST_P(LoginTest, RefusalsShowTheirOneMessage)
{
    // Mixed case and an inner blank, so the case-variant and trailing-blank cases differ from the
    // right password by one detail each.
    exec(QStringLiteral("update account set user_pas = ? where user_no = 'admin'"), {QStringLiteral("Pw 1")});
    // u2 lives under 分倉 and has password x. Entering it under 總公司 shows that the warehouse takes
    // part in the match.
    addUser(QStringLiteral("範例公司"), QStringLiteral("u2"), QStringLiteral("二號"), QStringLiteral("分倉"),
            QStringLiteral("x"));
    // The shared text for every credential failure in the table.
    const QString wrong = QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!");
    struct Case {
        const char *name;
        QString comp, store, user, password;
        QString text, caption;
        QMessageBox::Icon icon;
    } cases[] = {
        {"no user", QStringLiteral("範例公司"), QStringLiteral("總公司"), QString(), QString(),
         QStringLiteral("\n\r請輸入使用者名稱!"), qui::standardCaption(qui::MsgType::Confirmation),
         QMessageBox::Question},
        {"unknown company", QStringLiteral("無此公司"), QStringLiteral("總公司"), QStringLiteral("admin"), QString(),
         QStringLiteral("公司選擇錯誤!"), QStringLiteral("資料錯誤"), QMessageBox::Critical},
        {"user under another warehouse", QStringLiteral("範例公司"), QStringLiteral("總公司"), QStringLiteral("u2"),
         QStringLiteral("x"), wrong, qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"wrong password", QStringLiteral("範例公司"), QStringLiteral("總公司"), QStringLiteral("admin"),
         QStringLiteral("nope"), wrong, qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"password in another case", QStringLiteral("範例公司"), QStringLiteral("總公司"), QStringLiteral("admin"),
         QStringLiteral("pw 1"), wrong, qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"password with an extra blank", QStringLiteral("範例公司"), QStringLiteral("總公司"), QStringLiteral("admin"),
         QStringLiteral("Pw 1 "), wrong, qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"a quote in the user", QStringLiteral("範例公司"), QStringLiteral("總公司"),
         QStringLiteral("admin' or '1'='1"), QStringLiteral("Pw 1"), wrong, qui::standardCaption(qui::MsgType::Warning),
         QMessageBox::Warning},
    };
    // A new dialog per case, so no state from a previous refusal leaks in.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoginDialog login;
        login.companyBox()->setEditText(c.comp);
        login.warehouseBox()->setEditText(c.store);
        login.userBox()->setEditText(c.user);
        login.passwordEdit()->setText(c.password);
        // Cleared after construction, so messages raised while building the lists are not counted.
        script->clear();
        login.logIn();
        // ASSERT ends the case early, so back() never runs on an empty list.
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastText(), c.text);
        EXPECT_EQ(script->lastCaption(), c.caption);
        EXPECT_EQ(script->messages().back().icon, c.icon);
        EXPECT_FALSE(login.loggedIn());
        EXPECT_TRUE(login_user_no.isEmpty());
        // A refusal writes no setting, so the next start preselects as before.
        EXPECT_FALSE(qsys::hasSetting(QStringLiteral("user")));
    }
}

TEST_P(LoginTest, SuccessWritesTheChoices)
{
    exec(QStringLiteral("update account set user_pas = ? where user_no = 'admin'"), {QStringLiteral("Pw 1")});
    LoginDialog login;
    // Company, warehouse and user come from the first-start preselection, and only the password is
    // typed.
    login.passwordEdit()->setText(QStringLiteral("Pw 1"));
    login.logIn();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_TRUE(login.loggedIn());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(login_user_no, QStringLiteral("admin"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("user")), QStringLiteral("admin"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("comp")), QStringLiteral("範例公司"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("store")), QStringLiteral("總公司"));
}

// The delivered admin logs in with the empty password held as a hash; a
// plain value left by an earlier build is accepted once and rewritten as a
// hash; a user name that tries to widen the query is still refused.
TEST_P(LoginTest, PasswordsAreHashesAndPlainOnesAreRewritten)
{
    // Reads the column directly, so the test sees what logIn stored rather than what the dialog
    // shows.
    auto storedPassword = [this] {
        return scalar(QStringLiteral("select user_pas from account where user_no = 'admin'")).toString();
    };
    // The delivered admin already holds a hash, not the plain empty password.
    EXPECT_TRUE(quelt::isPasswordHash(storedPassword()));
    {
        LoginDialog login;
        // The quote stays part of the name, so no account matches and exactly one refusal appears.
        login.userBox()->setEditText(QStringLiteral("admin' or '1'='1"));
        login.logIn();
        EXPECT_FALSE(login.loggedIn());
        EXPECT_EQ(script->messages().size(), 1u);
    }
    {
        script->clear();
        LoginDialog login;
        // Nothing typed with admin preselected: the empty password matches the stored hash and no
        // message appears.
        login.logIn();
        EXPECT_TRUE(login.loggedIn());
        EXPECT_TRUE(script->messages().empty());
    }
    // A plain value written directly, as an earlier build would have left it.
    exec(QStringLiteral("update account set user_pas = ? where user_no = 'admin'"), {QStringLiteral("Pw 1")});
    {
        LoginDialog login;
        login.passwordEdit()->setText(QStringLiteral("Pw 1"));
        // Accepted once, and this login replaces the plain value with a hash.
        login.logIn();
        EXPECT_TRUE(login.loggedIn());
    }
    const QString hash = storedPassword();
    EXPECT_TRUE(quelt::isPasswordHash(hash));
    // The stored hash must not carry the password text inside it.
    EXPECT_FALSE(hash.contains(QStringLiteral("Pw 1")));
    {
        script->clear();
        LoginDialog login;
        // Typing the column's own content is refused, so knowing the stored value is not enough to
        // log in.
        login.passwordEdit()->setText(hash); // the stored value is no password
        login.logIn();
        EXPECT_FALSE(login.loggedIn());
    }
}

TEST_P(LoginTest, EnterInThePasswordBoxLogsIn)
{
    LoginDialog login;
    login.show();
    QApplication::setActiveWindow(&login);
    // The login button is the dialog's default, which is why Return in the password box triggers
    // it.
    EXPECT_TRUE(login.loginButton()->isDefault());
    // Elsewhere Enter moves on.
    login.userBox()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the combo's line edit, because that widget holds the keyboard focus in an editable
    // combo box.
    QApplication::sendEvent(login.userBox()->lineEdit(), &enter);
    EXPECT_EQ(QApplication::focusWidget(), login.passwordEdit());
    EXPECT_FALSE(login.loggedIn());
    QApplication::sendEvent(login.passwordEdit(), &enter);
    // On failure, the streamed text shows which message appeared instead.
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    EXPECT_TRUE(login.loggedIn());
}

TEST_P(LoginTest, TheFocusedButtonIsMarked)
{
    LoginDialog login;
    login.show();
    QApplication::setActiveWindow(&login);
    login.passwordEdit()->setFocus();
    // grab() renders the button into a pixmap, so the two states can be compared pixel by pixel
    // without reading the screen.
    const QImage unfocused = login.loginButton()->grab().toImage();
    login.loginButton()->setFocus();
    ASSERT_TRUE(login.loginButton()->hasFocus());
    EXPECT_NE(login.loginButton()->grab().toImage(), unfocused);
}

// The design picture's title is the build's drawing kept in the program:
// the same pixels as drawing it here, where the start would resolve two more fonts.
TEST_P(LoginTest, TheDesignPictureTitleIsTheBuildsDrawing)
{
    // The freshly drawn title and the stored one must be equal to the pixel.
    const QImage drawn = quelt::drawLoginTitle();
    EXPECT_EQ(quelt::builtInLoginTitle(), drawn);

    LoginDialog login;
    // The label is found by its object name. Its pixmap must equal the design picture made at the
    // dialog's size.
    const QImage shown = login.findChild<QLabel *>(QStringLiteral("picture"))->pixmap().toImage();
    EXPECT_EQ(shown, LoginDialog::designPicture(login.size()).toImage());
    // White text over the dark end of the gradient.
    int white = 0;
    // Scans exactly the title's rectangle from kLoginTitleTopLeft, counting pixels lighter than
    // 240 on the 0–255 scale.
    for (int y = quelt::kLoginTitleTopLeft.y(); y < quelt::kLoginTitleTopLeft.y() + drawn.height(); ++y)
        for (int x = quelt::kLoginTitleTopLeft.x(); x < quelt::kLoginTitleTopLeft.x() + drawn.width(); ++x)
            white += QColor(shown.pixel(x, y)).lightness() > 240 ? 1 : 0;
    // More than 200 near-white pixels means the title really is drawn there, over the gradient.
    EXPECT_GT(white, 200);
}

// The last picture file that can be read wins over the design picture.
TEST_P(LoginTest, ALoginPictureFileReplacesTheDesignPicture)
{
    // A solid 520x330 JPEG. JPEG is lossy, so the later colour checks use thresholds rather than
    // exact values.
    auto write = [](const char *folder, const QColor &colour) {
        QDir().mkpath(QLatin1String(folder));
        QImage img(520, 330, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(QLatin1String(folder) + QStringLiteral("/login.jpg"), "JPG"));
    };
    write("apic", Qt::green);
    write("fpic", Qt::red);
    QDir().mkpath(QStringLiteral("mpic"));
    // Bytes that are not a JPEG, so this file cannot be read as a picture.
    QFile unreadable(QStringLiteral("mpic/login.jpg"));
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("not a picture");
    unreadable.close();

    // Red at the centre means fpic's picture is shown: apic's readable green one loses to it, and
    // mpic's unreadable file is passed over.
    LoginDialog login;
    const QImage shown = login.findChild<QLabel *>(QStringLiteral("picture"))->pixmap().toImage();
    // (260, 165) is the middle of the 520x330 picture written above.
    const QColor centre = shown.pixelColor(260, 165);
    EXPECT_GT(centre.red(), 240);
    EXPECT_LT(centre.green(), 20);
}

QUELT_INSTANTIATE_ENGINES(LoginTest);
