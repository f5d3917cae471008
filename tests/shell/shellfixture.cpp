/*
 * Builds and takes down the test environment that each shell test runs in. SetUp clears the
 * globals, moves the current folder and settings file into a scratch folder, and fixes the clock
 * and host. It then opens a fresh database for the engine parameter and connects the data module
 * to it. TearDown releases these in reverse order and puts back the clock, host, settings file and
 * folder.
 */
#include "shellfixture.h"

#include <QDateTime>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "platform/sys/settings.h"
#include "shell/mainwindow.h"
#include "shell/logindialog.h"
#include "support/dialogscript.h"

void ShellTest::SetUp()
{
    quelt::resetGlobals();
    m_scratch = qtest::tempDir();
    m_oldDir = QDir::currentPath();
    // Relative paths used by tests, such as link.txt, now land in the scratch folder.
    QDir::setCurrent(m_scratch);
    qsys::useSettingsFile(QDir(m_scratch).filePath(QStringLiteral("settings.ini")));
    qsys::setFixedNow(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    qsys::setHostOverride(qsys::HostIdentity{QStringLiteral("PC-1"), QStringLiteral("10.1.2.3")});
    m_db = std::make_unique<qtest::TestDatabase>(GetParam());
    m_dm = std::make_unique<Connections>();
    // A fatal failure in SetUp skips the test body.
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString())) << m_dm->main.lastError().toStdString();
    script = std::make_unique<qui::MessageScript>();
}

void ShellTest::TearDown()
{
    script.reset();
    m_dm.reset();
    m_db.reset();
    qsys::resetHostOverride();
    qsys::clearFixedNow();
    qsys::useSettingsFile(QString());
    QDir::setCurrent(m_oldDir);
}

void ShellTest::exec(const QString &sql, const QVariantList &values)
{
    ASSERT_TRUE(db().exec(sql, values)) << sql.toStdString() << ": " << db().lastError().toStdString();
}

QVariant ShellTest::scalar(const QString &sql, const QVariantList &values)
{
    return db().scalar(sql, values);
}

std::unique_ptr<MainWindow> ShellTest::loggedInMain(const QString &password)
{
    auto form = std::make_unique<MainWindow>();
    // The handler fills the password and logs in when the login dialog is shown; its return value
    // stands as the dialog's result.
    qtest::onDialog<LoginDialog>(*script, [password](LoginDialog &login) {
        login.passwordEdit()->setText(password);
        login.logIn();
        return login.result();
    });
    form->logIn();
    return form;
}
