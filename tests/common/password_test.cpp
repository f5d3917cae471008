// Passwords are stored as salted Argon2id hashes; plain values left by an
// earlier build are accepted once and rewritten as a hash.

#include <gtest/gtest.h>

#include "common/password.h"
#include "support/testdb.h"

using namespace quelt;

namespace {

const QString kComp = QStringLiteral("範例公司");

// Each test gets a fresh database for the engine, in which the test company's admin account
// already exists.
class PasswordTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    void SetUp() override
    {
        db = std::make_unique<qtest::TestDatabase>(GetParam());
        conn = &db->connection();
    }
    // Reads the raw stored value of user_pas, whether it is a hash or plain text.
    QString stored(const QString &user = QStringLiteral("admin"))
    {
        return conn
            ->scalar(QStringLiteral("select user_pas from account where comp = ? and user_no = ?"), {kComp, user})
            .toString();
    }
    // Writes straight into the row without hashing, leaving a plain value as an earlier build
    // would have. A QVariant lets a test store a null.
    void storePlain(const QVariant &value)
    {
        ASSERT_TRUE(conn->exec(QStringLiteral("update account set user_pas = ? where comp = ? and user_no = 'admin'"),
                               {value, kComp}));
    }
    // Passes the value now stored, so that checkAccountPassword can rewrite the row on a right
    // login.
    bool login(const QString &typed)
    {
        return checkAccountPassword(*conn, kComp, QStringLiteral("admin"), typed, stored());
    }

    std::unique_ptr<qtest::TestDatabase> db;
    qdb::Connection *conn = nullptr;
};
QUELT_INSTANTIATE_ENGINES(PasswordTest);

} // namespace

TEST(Password, HashesAreSaltedAndVerified)
{
    const QString a = hashPassword(QStringLiteral("密碼 1"));
    const QString b = hashPassword(QStringLiteral("密碼 1"));
    ASSERT_TRUE(a.startsWith(QStringLiteral("$argon2id$")));
    // The same password hashed twice gives two different strings.
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_FALSE(a.contains(QStringLiteral("密碼")));
    EXPECT_TRUE(isPasswordHash(a));
    EXPECT_FALSE(isPasswordHash(QStringLiteral("密碼 1")));
    struct Case {
        const char *typed;
        PasswordMatch match;
    } cases[] = {{"密碼 1", PasswordMatch::Right},
                 {"密碼 1 ", PasswordMatch::Wrong},
                 {"密碼", PasswordMatch::Wrong},
                 {"", PasswordMatch::Wrong}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(matchPassword(QString::fromUtf8(c.typed), a), c.match);
    }
    // the empty password has a hash too
    EXPECT_EQ(matchPassword(QString(), hashPassword(QString())), PasswordMatch::Right);
}

TEST(Password, PlainValuesMatchExactly)
{
    // A plain stored value matches only exactly, with case and blanks, and the answer RightRewrite
    // asks for it to be replaced by a hash.
    EXPECT_EQ(matchPassword(QStringLiteral("Pw 1"), QStringLiteral("Pw 1")), PasswordMatch::RightRewrite);
    EXPECT_EQ(matchPassword(QStringLiteral("pw 1"), QStringLiteral("Pw 1")), PasswordMatch::Wrong);
    EXPECT_EQ(matchPassword(QStringLiteral("Pw 1 "), QStringLiteral("Pw 1")), PasswordMatch::Wrong);
    EXPECT_EQ(matchPassword(QString(), QString()), PasswordMatch::RightRewrite);
    EXPECT_EQ(matchPassword(QStringLiteral("x"), QString()), PasswordMatch::Wrong);
    // a hash typed as the password is no way in
    const QString hash = hashPassword(QStringLiteral("a"));
    // A stored hash is never compared as plain text, so typing the hash itself fails.
    EXPECT_EQ(matchPassword(hash, hash), PasswordMatch::Wrong);
    // a hash made with weaker limits is right but is to be stored anew
    const QString weak = QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$UqUXtwZCp/2RBnOnDN60Kw$"
                                        "gF37UDThrSzjmMKWsgSS3Ig2PeByaTkNzpCEw03QG48");
    EXPECT_EQ(matchPassword(QStringLiteral("a"), weak), PasswordMatch::RightRewrite);
    EXPECT_EQ(matchPassword(QStringLiteral("b"), weak), PasswordMatch::Wrong);
}

TEST_P(PasswordTest, DeliveredAdminHasTheEmptyPasswordAsAHash)
{
    EXPECT_TRUE(isPasswordHash(stored()));
    // A single blank is not the empty password.
    EXPECT_TRUE(login(QString()));
    EXPECT_FALSE(login(QStringLiteral(" ")));
}

TEST_P(PasswordTest, SetStoresAHashAndTheLoginChecksIt)
{
    // Quotes, semicolons and commas must be stored and checked intact.
    const Result set = setAccountPassword(*conn, kComp, QStringLiteral("admin"), QStringLiteral("it's;a,b"));
    ASSERT_TRUE(set) << set.message().toStdString();
    const QString hash = stored();
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("it's")));
    EXPECT_TRUE(login(QStringLiteral("it's;a,b")));
    EXPECT_FALSE(login(QStringLiteral("it's")));
    EXPECT_FALSE(login(QString()));
    EXPECT_EQ(stored(), hash); // a right login leaves a good hash alone
    const Result refused = setAccountPassword(*conn, kComp, QStringLiteral("nobody"), QStringLiteral("x"));
    // An unknown user is refused with a message, and no row is created.
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), QStringLiteral("找不到使用者資料!"));
}

TEST_P(PasswordTest, PlainValueIsAcceptedOnceAndRewritten)
{
    struct Case {
        const char *name;
        QVariant plain;
        QString typed;
    } cases[] = {{"a password", QStringLiteral("Pw 1"), QStringLiteral("Pw 1")},
                 {"empty", QStringLiteral(""), QString()},
                 {"missing", QVariant(QMetaType(QMetaType::QString)), QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storePlain(c.plain);
        EXPECT_FALSE(login(c.typed + QStringLiteral("x")));
        // A wrong try must leave the plain value as it was.
        EXPECT_FALSE(isPasswordHash(stored())); // a wrong try changes nothing
        EXPECT_TRUE(login(c.typed));
        const QString hash = stored();
        EXPECT_TRUE(isPasswordHash(hash));
        EXPECT_EQ(matchPassword(c.typed, hash), PasswordMatch::Right);
        // from now on the plain value is no longer what is stored
        EXPECT_TRUE(login(c.typed));
        // After the rewrite the plain value plus a blank is still wrong, and the hash stays as
        // stored.
        EXPECT_FALSE(login(c.plain.toString() + QStringLiteral(" ")));
        EXPECT_EQ(stored(), hash);
    }
}
