// User accounts and rights: the list and the masked password, rights loaded
// from the templates, toggled, batch-set and copied, the opening protocol
// honouring them, the delete refusals, the empty user number, the window's
// own rights check, and a password set here logging in as a hash.

#include <QPointer>

#include "common/password.h"
#include "settingsfixture.h"
#include "shell/logindialog.h"
#include "shell/mainwindow.h"
#include "shell/useraccountswindow.h"
#include "support/builders.h"

namespace {

int columnOf(qui::DBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            return i;
    return -1;
}

} // namespace

class UserAccountsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        main_u_prog = QStringLiteral("A02");
    }
    void addUser(const QString &no, const QString &name)
    {
        // Each account added here belongs to kComp, has store '總公司', and starts with no password
        // and no acctright rows. Later tests rely on that empty start, for example a rights list
        // of 0 rows.
        exec(QStringLiteral("insert into account (comp, user_no, user_name, user_store) values (?, ?, ?, '總公司')"),
             {kComp, no, name});
    }
    int rightsOf(const QString &no)
    {
        // Counts every stored right of the user, including the codes "000" and "001" that the
        // window's rights list leaves out.
        return count(QStringLiteral("select count(*) from acctright where comp = ? and user_no = ?"), {kComp, no});
    }
    /// Codes and flags of a user's rights, one text per row.
    QStringList rightsText(const QString &no)
    {
        // Joins each row's code, name and seven flags into one text and orders the rows by u_prog,
        // so two users' rights compare equal whatever order the rows were written in.
        return column(QStringLiteral("select u_prog || u_progname || u_view || u_add || u_delete || u_save || "
                                     "u_ptint || u_lock || u_cost from acctright where comp = ? and user_no = ? "
                                     "order by u_prog"),
                      {kComp, no});
    }
    int listedTemplates()
    {
        // The number of template rows a load is expected to give a user: sampleright without the
        // 'home' items and without the codes "000" and "001".
        return count(QStringLiteral("select count(*) from sampleright where mainitem <> 'home' "
                                    "and u_prog <> '000' and u_prog <> '001'"));
    }
    void select(UserAccountsWindow &w, const QString &no)
    {
        // Moves the account cursor to the row with this user_no and prints the number if no such
        // row exists.
        ASSERT_TRUE(w.accounts().locate(QStringLiteral("user_no"), {no})) << no.toStdString();
    }
};

TEST_P(UserAccountsTest, OpensOnTheLastAccountAndNeverShowsAPassword)
{
    addUser(QStringLiteral("zz"), QStringLiteral("甲"));
    // A plain text is written straight into user_pas, so the test can check that no editor ever
    // shows a stored password.
    exec(QStringLiteral("update account set user_pas = 'plain-secret' where user_no = 'zz'"));
    UserAccountsWindow w;
    EXPECT_FALSE(w.refused());
    EXPECT_EQ(w.objectName(), QStringLiteral("Taccount"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("使用者權限設定"));
    // In name order "管理者" comes after "甲": the window stands on admin.
    EXPECT_EQ(w.accounts().recNo(), w.accounts().recordCount());
    // Two entries: the fixture's only kComp account, admin, plus "zz".
    EXPECT_EQ(w.copySourceBox()->count(), 2);
    EXPECT_EQ(w.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.passwordEdit()->text().isEmpty());
    select(w, QStringLiteral("zz"));
    EXPECT_TRUE(w.passwordEdit()->text().isEmpty());
    // Every line edit in the window is checked, not only the password box.
    for (QLineEdit *e : w.findChildren<QLineEdit *>())
        EXPECT_NE(e->text(), QStringLiteral("plain-secret")) << e->objectName().toStdString();
    EXPECT_EQ(columnOf(w.accountGrid(), "user_pas"), -1);
    // While browsing, the user number cannot be typed into; only "新增" makes it editable.
    EXPECT_TRUE(w.userNoEdit()->isReadOnly());
    // The rights list hides the codes "000" and "001".
    select(w, QStringLiteral("admin"));
    // The count is one less than admin's stored rows, so exactly one of admin's rows carries a
    // hidden code.
    EXPECT_EQ(w.rightsList().recordCount(), rightsOf(QStringLiteral("admin")) - 1);
}

TEST_P(UserAccountsTest, RightsLoadedTwiceAddNothingTheSecondTime)
{
    addUser(QStringLiteral("u2"), QStringLiteral("二號"));
    UserAccountsWindow w;
    select(w, QStringLiteral("u2"));
    // A new user has no rights until they are loaded.
    EXPECT_EQ(w.rightsList().recordCount(), 0);
    w.loadRightsButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(rightsOf(QStringLiteral("u2")), listedTemplates());
    EXPECT_EQ(w.rightsList().recordCount(), listedTemplates());
    // The second load must leave every row's code, name and flags as they were: no duplicate rows,
    // and no flag reset.
    const QStringList first = rightsText(QStringLiteral("u2"));
    w.loadRightsButton()->click();
    EXPECT_EQ(rightsText(QStringLiteral("u2")), first);

    // A right deleted comes back with the next load.
    ASSERT_TRUE(w.rightsList().locate(QStringLiteral("u_prog"), {QStringLiteral("A03")}));
    // The deletion is held until saved, which is why the save button turns on and the row count
    // drops only after the click.
    w.deleteRightButton()->click();
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(rightsOf(QStringLiteral("u2")), listedTemplates() - 1);
    // Reloading puts back only the missing A03, with its template flags, and leaves the other rows
    // alone.
    w.loadRightsButton()->click();
    EXPECT_EQ(rightsText(QStringLiteral("u2")), first);
}

TEST_P(UserAccountsTest, DoubleClickTogglesAndTheOpeningProtocolHonoursIt)
{
    addUser(QStringLiteral("u2"), QStringLiteral("二號"));
    UserAccountsWindow w;
    select(w, QStringLiteral("u2"));
    w.loadRightsButton()->click();
    qui::DBGrid *grid = w.rightsGrid();
    // Each case turns one template flag of a freshly loaded row from "Y" to "N".
    struct Case {
        const char *prog;
        const char *field;
    } cases[] = {{"A03", "u_view"}, {"A04", "u_add"}, {"A04", "u_delete"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.prog) + c.field);
        ASSERT_TRUE(w.rightsList().locate(QStringLiteral("u_prog"), {QString::fromLatin1(c.prog)}));
        // toggleRight takes a grid column index, so the field name is first mapped to its column.
        w.toggleRight(columnOf(grid, c.field));
        EXPECT_EQ(w.rightsList().fieldByName(QLatin1String(c.field)).asString(), QStringLiteral("N"));
    }
    // Twice turns it back; the program name changes nothing.
    ASSERT_TRUE(w.rightsList().locate(QStringLiteral("u_prog"), {QStringLiteral("A05")}));
    // Toggling u_cost twice restores "Y". Toggling the name column changes no flag.
    w.toggleRight(columnOf(grid, "u_cost"));
    w.toggleRight(columnOf(grid, "u_cost"));
    w.toggleRight(columnOf(grid, "u_progname"));
    EXPECT_EQ(w.rightsList().fieldByName(QStringLiteral("u_cost")).asString(), QStringLiteral("Y"));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();

    // checkRights reads the saved acctright row for main_user_no and main_u_prog, and sets the
    // main_u_* flags from it.
    MainWindow m;
    main_user_no = QStringLiteral("u2");
    main_u_prog = QStringLiteral("A03");
    // A03 had u_view turned off, so opening is refused with a message.
    EXPECT_FALSE(m.checkRights());
    EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
    main_u_prog = QStringLiteral("A04");
    script->clear();
    // A04 opens because its view flag stays "Y". Its add and delete flags are now off, and save is
    // still "Y".
    EXPECT_TRUE(m.checkRights());
    EXPECT_FALSE(main_u_add);
    EXPECT_FALSE(main_u_delete);
    EXPECT_TRUE(main_u_save);
    main_u_prog = QStringLiteral("A05");
    EXPECT_TRUE(m.checkRights());
    EXPECT_TRUE(main_u_cost);
    // A user without any rights row opens nothing.
    addUser(QStringLiteral("u3"), QStringLiteral("三號"));
    main_user_no = QStringLiteral("u3");
    script->clear();
    EXPECT_FALSE(m.checkRights());
    EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
}

// Batch setting works on the rights just loaded for u2.
TEST_P(UserAccountsTest, BatchSettingSetsEveryListedRightOnSave)
{
    addUser(QStringLiteral("u2"), QStringLiteral("二號"));
    UserAccountsWindow w;
    select(w, QStringLiteral("u2"));
    w.loadRightsButton()->click();
    w.batchButton()->click();
    EXPECT_TRUE(w.batchPanel()->isVisibleTo(&w));
    EXPECT_FALSE(w.batchButton()->isEnabled());
    // All seven boxes start at "Y".
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w.batchBox(i)->currentText(), QStringLiteral("Y"));
    // The boxes follow the flag order view, add, delete, save, print, lock, cost. So this row
    // means u_view Y, u_add N, u_delete N, u_save Y, u_ptint N, u_lock Y, u_cost N, as the query
    // after saving checks.
    const char *values[] = {"Y", "N", "N", "Y", "N", "Y", "N"};
    for (int i = 0; i < 7; ++i)
        w.batchBox(i)->setCurrentText(QString::fromLatin1(values[i]));
    // Applying hides the panel and turns the batch button back on, but only changes the cached
    // rows.
    w.findChild<QPushButton *>(QStringLiteral("applyBatchButton"))->click();
    EXPECT_FALSE(w.batchPanel()->isVisibleTo(&w));
    EXPECT_TRUE(w.batchButton()->isEnabled());
    // Nothing is written before "存檔".
    EXPECT_EQ(count(QStringLiteral("select count(*) from acctright where user_no = 'u2' and u_add = 'N'")), 0);
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    // Every listed row of u2 must carry exactly the seven chosen flags after the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from acctright where comp = ? and user_no = 'u2' "
                                   "and u_view = 'Y' and u_add = 'N' and u_delete = 'N' and u_save = 'Y' "
                                   "and u_ptint = 'N' and u_lock = 'Y' and u_cost = 'N'"),
                    {kComp}),
              listedTemplates());
}

TEST_P(UserAccountsTest, CopyingReplacesEveryRightOfTheTarget)
{
    addUser(QStringLiteral("u2"), QStringLiteral("二號"));
    addUser(QStringLiteral("u3"), QStringLiteral("三號"));
    // The target holds a hidden code and a code the source lacks.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view) values (?, 'u3', '001', 'Y')"), {kComp});
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view) values (?, 'u3', 'ZZ9', 'Y')"), {kComp});
    // The source u2 has one listed code, A03, and one hidden code, "000".
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add) "
                        "values (?, 'u2', 'A03', '倉庫設定', 'Y', 'N')"),
         {kComp});
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view) "
                        "values (?, 'u2', '000', '精靈', 'Y')"),
         {kComp});
    UserAccountsWindow w;
    select(w, QStringLiteral("u3"));
    w.copyButton()->click();
    EXPECT_TRUE(w.copyPanel()->isVisibleTo(&w));

    struct Case {
        QString source;
        const char *message;
    } refusals[] = {{QStringLiteral("u3"), "不可以選取同一人!"}, {QString(), "請選取來源帳號!"}};
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.message);
        script->clear();
        w.copySourceBox()->setCurrentText(c.source);
        w.findChild<QToolButton *>(QStringLiteral("copyRunButton"))->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(rightsOf(QStringLiteral("u3")), 2);
    }

    script->clear();
    w.copySourceBox()->setCurrentText(QStringLiteral("u2"));
    w.findChild<QToolButton *>(QStringLiteral("copyRunButton"))->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // After the copy, u3's rows equal u2's row for row. The hidden "001" and the extra ZZ9 are
    // gone, and the hidden "000" was copied along.
    EXPECT_EQ(rightsText(QStringLiteral("u3")), rightsText(QStringLiteral("u2")));
    EXPECT_EQ(rightsOf(QStringLiteral("u3")), 2);
    // The panel stays open after a copy and closes only with the leave button.
    EXPECT_TRUE(w.copyPanel()->isVisibleTo(&w));
    EXPECT_EQ(w.rightsList().recordCount(), 1); // "000" is not listed
    w.findChild<QToolButton *>(QStringLiteral("copyLeaveButton"))->click();
    EXPECT_FALSE(w.copyPanel()->isVisibleTo(&w));
}

TEST_P(UserAccountsTest, AdminAndTheLastUserAreNeverDeleted)
{
    UserAccountsWindow w;
    select(w, QStringLiteral("admin"));
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    // Calling deleteRecord directly, past the disabled button, still refuses admin.
    w.deleteRecord();
    EXPECT_EQ(lastText(), QStringLiteral("不可刪除!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));

    // With only one other account left of a company, that one stays too.
    qtest::Company(QStringLiteral("丙公司")).store(db());
    exec(QStringLiteral("insert into account (comp, user_no, user_name) values ('丙公司', 'solo', '獨')"));
    main_comp = QStringLiteral("丙公司");
    login_user_no = QStringLiteral("admin");
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_delete) "
                        "values ('丙公司', 'admin', 'A02', 'Y', 'Y')"));
    UserAccountsWindow solo;
    // The button is enabled because solo is not admin. The refusal comes only when the delete is
    // tried.
    EXPECT_TRUE(solo.toolbar()->deleteButton()->isEnabled());
    script->clear();
    solo.toolbar()->deleteButton()->click();
    // Exactly one message: the refusal comes before any delete confirmation is asked.
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("不可刪除!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where comp = '丙公司'")), 1);
}

TEST_P(UserAccountsTest, DeletingAUserTakesAllHisRights)
{
    addUser(QStringLiteral("u2"), QStringLiteral("二號"));
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view) values (?, 'u2', '000', 'Y')"), {kComp});
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view) values (?, 'u2', 'A03', 'Y')"), {kComp});
    UserAccountsWindow w;
    select(w, QStringLiteral("u2"));
    // Answering No to the confirmation must leave the account and both of its rights rows.
    script->answer(QMessageBox::No);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("確定要刪除嗎?"));
    EXPECT_EQ(lastCaption(), QStringLiteral("刪除確認"));
    EXPECT_EQ(rightsOf(QStringLiteral("u2")), 2);
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    // Yes removes the account together with every rights row, the hidden "000" included.
    EXPECT_EQ(rightsOf(QStringLiteral("u2")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where comp = ? and user_no = 'u2'"), {kComp}), 0);
    // Only the fixture's admin is left in kComp, and the window's list shrinks to match.
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where comp = ?"), {kComp}), 1);
    EXPECT_EQ(w.accounts().recordCount(), 1);
}

TEST_P(UserAccountsTest, AnEmptyUserNumberIsRefused)
{
    UserAccountsWindow w;
    // "新增" makes the user number editable and fills comp and user_store from the current company
    // and the store '總公司'.
    w.toolbar()->addButton()->click();
    EXPECT_FALSE(w.userNoEdit()->isReadOnly());
    EXPECT_EQ(w.accounts().fieldByName(QStringLiteral("comp")).asString(), kComp);
    EXPECT_EQ(w.accounts().fieldByName(QStringLiteral("user_store")).asString(), QStringLiteral("總公司"));
    w.accounts().fieldByName(QStringLiteral("user_name")).setText(QStringLiteral("無號"));
    w.toolbar()->saveButton()->click();
    // Saving with no user number gives one refusal and writes nothing; kComp still holds only
    // admin.
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("帳號不可以為空!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where comp = ?"), {kComp}), 1);

    // Typed, the same new account saves.
    typeInto(w.userNoEdit(), QStringLiteral("u9"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where comp = ? and user_no = 'u9'"), {kComp}), 1);
    EXPECT_TRUE(w.userNoEdit()->isReadOnly());
}

TEST_P(UserAccountsTest, APasswordSetHereLogsInAndIsStoredOnlyAsAHash)
{
    // The secret mixes letter case, a space and non-ASCII text, so any change to it would show in
    // the login below.
    const QString secret = QStringLiteral("S3cret 密碼");
    {
        UserAccountsWindow w;
        w.toolbar()->addButton()->click();
        typeInto(w.userNoEdit(), QStringLiteral("u2"));
        w.accounts().fieldByName(QStringLiteral("user_name")).setText(QStringLiteral("二號"));
        typeInto(w.passwordEdit(), secret);
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // The password box is emptied after saving, so the secret is not left on screen.
        EXPECT_TRUE(w.passwordEdit()->text().isEmpty());
    }
    const QString stored =
        scalar(QStringLiteral("select user_pas from account where comp = ? and user_no = 'u2'"), {kComp}).toString();
    // The column must hold a hash that does not contain the typed text.
    EXPECT_TRUE(quelt::isPasswordHash(stored));
    EXPECT_FALSE(stored.contains(secret));

    // Fills the login dialog for u2 in kComp at '總公司'. It clears the message script first so each
    // try starts clean, and returns whether the login succeeded.
    auto logIn = [this](const QString &password) {
        LoginDialog login;
        login.companyBox()->setEditText(kComp);
        login.warehouseBox()->setEditText(QStringLiteral("總公司"));
        login.userBox()->setEditText(QStringLiteral("u2"));
        login.passwordEdit()->setText(password);
        script->clear();
        login.logIn();
        return login.loggedIn();
    };
    // Only the first letter's case differs from the secret, and the login is refused.
    EXPECT_FALSE(logIn(QStringLiteral("s3cret 密碼")));
    EXPECT_TRUE(logIn(secret));

    // Saved again with the box left empty, the password stays.
    {
        UserAccountsWindow w;
        select(w, QStringLiteral("u2"));
        // Only another field is changed, while the password box stays empty, so the save must keep
        // the stored hash as it was.
        w.accounts().edit();
        w.accounts().fieldByName(QStringLiteral("user_tel")).setText(QStringLiteral("0912"));
        w.toolbar()->saveButton()->click();
    }
    EXPECT_EQ(
        scalar(QStringLiteral("select user_pas from account where comp = ? and user_no = 'u2'"), {kComp}).toString(),
        stored);
    EXPECT_TRUE(logIn(secret));
}

TEST_P(UserAccountsTest, TheWindowChecksTheRightsOfTheLoggedInUser)
{
    addUser(QStringLiteral("u2"), QStringLiteral("二號"));
    // The logged-in user u2 has no rights row for the window's code, so the window refuses itself
    // while it is built.
    login_user_no = QStringLiteral("u2");
    QPointer<UserAccountsWindow> w = new UserAccountsWindow;
    EXPECT_TRUE(w->refused());
    ASSERT_EQ(script->messages().size(), 1u);
    // The refusal shown here has a "\n\r" prefix and is a dialog.
    EXPECT_EQ(lastText(), QStringLiteral("\n\r沒有權限!"));
    EXPECT_EQ(script->messages().back().kind, qui::MessageRecord::Kind::Dialog);
    EXPECT_FALSE(w->toolbar()->addButton()->isEnabled());
    // The refused window removes itself through deferred deletion. Posted events and then
    // DeferredDelete events are processed so the QPointer can be seen to turn null.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// Instantiates every TEST_P above with the values this macro supplies.
QUELT_INSTANTIATE_ENGINES(UserAccountsTest);
