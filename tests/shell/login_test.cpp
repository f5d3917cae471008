// The login dialog: the cascade of company, warehouse and user lists, the
// checks of "登入" with their messages, and what a successful login leaves.

#include "common/globals.h"
#include "platform/sys/settings.h"
#include "shell/tlogin.h"
#include "shellfixture.h"

// Fixture that adds companies and accounts on top of the delivered company 範例公司 and its admin
// account, which every test below expects to find already present.
class LoginTest : public ShellTest {
protected:
    // Inserts only the company row, with no accounts, so the company's warehouse and user lists
    // stay empty until addUser gives it rows.
    void addCompany(const QString &comp)
    {
        exec(QStringLiteral("insert into company (comp_name) values (?)"), {comp});
    }
    // The store argument is the warehouse the account is listed under. Values are bound as
    // parameters, so quotes in any of them are stored as plain text.
    void addUser(const QString &comp, const QString &no, const QString &name,
                 const QString &store, const QString &pas = QString())
    {
        exec(QStringLiteral("insert into account (comp, user_no, user_name, user_store, user_pas) "
                            "values (?, ?, ?, ?, ?)"),
             {comp, no, name, store, pas});
    }
    // Collects every item text in index order, so a comparison checks both the contents and the
    // order. An empty box gives an empty list.
    QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

// With no saved settings, each list preselects its first entry. The tests call the change handlers
// directly afterwards, so they never depend on which signals the dialog connects.
TEST_P(LoginTest, FirstStartPreselectsFirstCompanyWarehouseAndUser)
{
    TTlogin login;
    EXPECT_EQ(login.objectName(), QStringLiteral("Tlogin"));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("使用者登入"));
    EXPECT_EQ(login.ComboBox1->currentText(), QStringLiteral("範例公司"));
    EXPECT_EQ(login.ComboBox3->currentText(), QStringLiteral("總公司"));
    EXPECT_EQ(login.ComboBox2->currentText(), QStringLiteral("admin"));
    // isVisibleTo is asked relative to the dialog, so the check holds even though the dialog is
    // never shown.
    EXPECT_FALSE(login.SpeedButton3->isVisibleTo(&login));
}

// The saved user, comp and store settings override the first-entry defaults. Once 分倉 is the
// warehouse, the user list holds only u2, because admin is listed under 總公司.
TEST_P(LoginTest, RegistryValuesComeFirst)
{
    addUser(QStringLiteral("範例公司"), QStringLiteral("u2"), QStringLiteral("二號"),
            QStringLiteral("分倉"));
    // Written before the dialog is built, because the preselection is made while it is
    // constructed.
    qsys::writeSetting(QStringLiteral("user"), QStringLiteral("u2"));
    qsys::writeSetting(QStringLiteral("comp"), QStringLiteral("範例公司"));
    qsys::writeSetting(QStringLiteral("store"), QStringLiteral("分倉"));
    TTlogin login;
    EXPECT_EQ(login.ComboBox3->currentText(), QStringLiteral("分倉"));
    EXPECT_EQ(login.ComboBox2->currentText(), QStringLiteral("u2"));
    EXPECT_EQ(items(login.ComboBox2), QStringList{QStringLiteral("u2")});
}

TEST_P(LoginTest, ChangingCompanyAndWarehouseRefreshesTheLists)
{
    const QString other = QStringLiteral("O'Brien 商行");   // a quote in the name is just text
    addCompany(other);
    addUser(other, QStringLiteral("zed"), QStringLiteral("Z"), QStringLiteral("北倉"));
    addUser(other, QStringLiteral("amy"), QStringLiteral("A"), QStringLiteral("北倉"));
    addUser(other, QStringLiteral("bob"), QStringLiteral("B"), QStringLiteral("南倉"));
    TTlogin login;
    // Both companies are listed, with the delivered one first, and the quote comes back unchanged.
    EXPECT_EQ(items(login.ComboBox1), (QStringList{QStringLiteral("範例公司"), other}));

    // The handler is called by hand right after setting the text, so the refresh happens at a
    // known point.
    login.ComboBox1->setEditText(other);
    login.ComboBox1Change();
    // Three accounts give two warehouses: zed and amy share 北倉, so that warehouse appears only
    // once.
    EXPECT_EQ(items(login.ComboBox3).size(), 2);
    // The first entry becomes current. Which of the two warehouses that is stays unasserted here.
    EXPECT_EQ(login.ComboBox3->currentText(), login.ComboBox3->itemText(0));
    login.ComboBox3->setEditText(QStringLiteral("北倉"));
    login.ComboBox3Change();
    // Users of the warehouse, by name.
    EXPECT_EQ(items(login.ComboBox2), (QStringList{QStringLiteral("amy"), QStringLiteral("zed")}));
    // amy comes before zed even though zed was inserted first, and the first user becomes the
    // current one.
    EXPECT_EQ(login.ComboBox2->currentText(), QStringLiteral("amy"));

    // An empty company reads the users without the warehouse filter.
    login.ComboBox1->setEditText(QString());
    // Only the warehouse handler runs after the company text is cleared, and it must still leave
    // the user list empty.
    login.ComboBox3Change();
    EXPECT_TRUE(items(login.ComboBox2).isEmpty());
    EXPECT_EQ(login.ComboBox2->currentText(), QString());

    // A company without accounts: nothing to choose.
    addCompany(QStringLiteral("空公司"));
    // 空公司 exists in the company table but has no accounts, so both dependent boxes end with empty
    // text.
    login.ComboBox1->setEditText(QStringLiteral("空公司"));
    login.ComboBox1Change();
    EXPECT_EQ(login.ComboBox3->currentText(), QString());
    EXPECT_EQ(login.ComboBox2->currentText(), QString());
}

TEST_P(LoginTest, RefusalsShowTheirOneMessage)
{
    // The password mixes case and contains a blank, so the case-variant and trailing-blank cases
    // below can be told apart from the right one.
    exec(QStringLiteral("update account set user_pas = ? where user_no = 'admin'"),
         {QStringLiteral("Pw 1")});
    // u2 belongs to 分倉. Entering it with 總公司 checks that the warehouse is part of the match, even
    // with u2's right password.
    addUser(QStringLiteral("範例公司"), QStringLiteral("u2"), QStringLiteral("二號"),
            QStringLiteral("分倉"), QStringLiteral("x"));
    // One text covers the wrong warehouse, the wrong password and the odd user name alike, so
    // those cases differ only in their input.
    const QString wrong = QStringLiteral("\n\r使用者名稱或密碼錯誤!請重新輸入!");
    // Each row holds the four field inputs and the one message expected. Only an empty user gets a
    // question with the Confirmation caption instead of a warning.
    struct Case {
        const char *name;
        QString comp, store, user, password;
        QString text, caption;
        QMessageBox::Icon icon;
    } cases[] = {
        {"no user", QStringLiteral("範例公司"), QStringLiteral("總公司"), QString(), QString(),
         QStringLiteral("\n\r請輸入使用者名稱!"), qui::standardCaption(qui::MsgType::Confirmation),
         QMessageBox::Question},
        {"unknown company", QStringLiteral("無此公司"), QStringLiteral("總公司"),
         QStringLiteral("admin"), QString(), QStringLiteral("公司選擇錯誤!"),
         QStringLiteral("資料錯誤"), QMessageBox::Critical},
        {"user under another warehouse", QStringLiteral("範例公司"), QStringLiteral("總公司"),
         QStringLiteral("u2"), QStringLiteral("x"), wrong,
         qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"wrong password", QStringLiteral("範例公司"), QStringLiteral("總公司"),
         QStringLiteral("admin"), QStringLiteral("nope"), wrong,
         qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"password in another case", QStringLiteral("範例公司"), QStringLiteral("總公司"),
         QStringLiteral("admin"), QStringLiteral("pw 1"), wrong,
         qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"password with an extra blank", QStringLiteral("範例公司"), QStringLiteral("總公司"),
         QStringLiteral("admin"), QStringLiteral("Pw 1 "), wrong,
         qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
        {"a quote in the user", QStringLiteral("範例公司"), QStringLiteral("總公司"),
         QStringLiteral("admin' or '1'='1"), QStringLiteral("Pw 1"), wrong,
         qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning},
    };
    // A fresh dialog for each case, so nothing from an earlier refusal carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTlogin login;
        login.ComboBox1->setEditText(c.comp);
        login.ComboBox3->setEditText(c.store);
        login.ComboBox2->setEditText(c.user);
        login.Edit1->setText(c.password);
        // Cleared after construction, so only messages from SpeedButton1Click are counted.
        script->clear();
        login.SpeedButton1Click();
        // ASSERT stops the case here, so back() below never reads an empty list.
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(script->lastText(), c.text);
        EXPECT_EQ(script->lastCaption(), c.caption);
        EXPECT_EQ(script->messages().back().icon, c.icon);
        EXPECT_FALSE(login.loggedIn());
        EXPECT_TRUE(login_user_no.isEmpty());
        // No setting is written on refusal, so a failed attempt leaves the next start's
        // preselection as it was.
        EXPECT_FALSE(qsys::hasSetting(QStringLiteral("user")));
    }
}

TEST_P(LoginTest, SuccessWritesTheChoices)
{
    exec(QStringLiteral("update account set user_pas = ? where user_no = 'admin'"),
         {QStringLiteral("Pw 1")});
    TTlogin login;
    // Only the password is typed. Company, warehouse and user are the first-start preselection.
    login.Edit1->setText(QStringLiteral("Pw 1"));
    login.SpeedButton1Click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_TRUE(login.loggedIn());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(login_user_no, QStringLiteral("admin"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("user")), QStringLiteral("admin"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("comp")), QStringLiteral("範例公司"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("store")), QStringLiteral("總公司"));
}

TEST_P(LoginTest, EnterMovesOnAndDoesNotLogIn)
{
    TTlogin login;
    // Shown and made active, because focus moves by key only in a visible, active window.
    login.show();
    QApplication::setActiveWindow(&login);
    login.Edit1->setFocus();
    // sendEvent delivers the key at once, so no event loop has to run before the checks.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(login.Edit1, &enter);
    EXPECT_FALSE(login.loggedIn());
    EXPECT_EQ(QApplication::focusWidget(), login.SpeedButton1);
}

// TEST_P tests run only once instantiated, and this macro instantiates LoginTest.
QUELT_INSTANTIATE_ENGINES(LoginTest);
