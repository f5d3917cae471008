// The settings key, the fixed clock and the host identity override.

#include <QDir>

#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/sys/desktop.h"
#include "platform/sys/host.h"
#include "platform/sys/settings.h"
#include "support/testdb.h"

// Exercises process-wide qsys state: the settings file chosen by path, a fixed clock, a host
// identity override, and looking up and starting programs. Each test sets that state and puts it
// back before it ends, through useSettingsFile(QString()), clearFixedNow() or resetHostOverride(),
// so later tests see the real behaviour.
TEST(Settings, ValuesPersistInTheChosenFile)
{
    const QString file = QDir(qtest::tempDir()).filePath(QStringLiteral("quelt.ini"));
    qsys::useSettingsFile(file);
    EXPECT_EQ(qsys::readSetting(QStringLiteral("comp")), QString());
    EXPECT_FALSE(qsys::hasSetting(QStringLiteral("comp")));
    qsys::writeSetting(QStringLiteral("comp"), QStringLiteral("範例'公司"));
    EXPECT_EQ(qsys::readSetting(QStringLiteral("comp")), QStringLiteral("範例'公司"));
    // Another "instance" reading the same file sees the value.
    qsys::useSettingsFile(QString());
    qsys::useSettingsFile(file);
    EXPECT_EQ(qsys::readSetting(QStringLiteral("comp")), QStringLiteral("範例'公司"));
    qsys::removeSetting(QStringLiteral("comp"));
    EXPECT_FALSE(qsys::hasSetting(QStringLiteral("comp")));
    qsys::useSettingsFile(QString());
}

TEST(Clock, FixedMomentAndTexts)
{
    const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5));
    qsys::setFixedNow(moment);
    EXPECT_EQ(qsys::now(), moment);
    EXPECT_EQ(qsys::dateText(qsys::today()), QStringLiteral("2026/01/02"));
    EXPECT_EQ(qsys::timeText(qsys::now().time()), QStringLiteral("03:04:05"));
    qsys::clearFixedNow();
    // Once cleared, now() follows the real clock, which is no longer the fixed moment.
    EXPECT_NE(qsys::now(), moment);
}

TEST(Host, OverrideAndRealLookUp)
{
    qsys::setHostOverride(qsys::HostIdentity{QStringLiteral("PC1"), QStringLiteral("10.0.0.7")});
    ASSERT_TRUE(qsys::localHost().has_value());
    EXPECT_EQ(qsys::localHost()->ip, QStringLiteral("10.0.0.7"));
    // A nullopt override differs from no override: localHost() then reports no identity at all
    // until resetHostOverride().
    qsys::setHostOverride(std::nullopt);
    EXPECT_FALSE(qsys::localHost().has_value());
    qsys::resetHostOverride();
    // The real machine: when it has an address it is dotted IPv4.
    if (auto real = qsys::localHost()) {
        EXPECT_FALSE(real->computer.isEmpty());
        // Three dots means four parts; the address is printed if it fails.
        EXPECT_EQ(real->ip.count(QLatin1Char('.')), 3) << real->ip.toStdString();
    }
}

TEST(Desktop, MissingProgramIsNotStarted)
{
    EXPECT_TRUE(qsys::findProgram(QStringLiteral("no-such-tool.exe")).isEmpty());
    // An unknown name yields an empty path above, and false here rather than a started process.
    EXPECT_FALSE(qsys::startProgram(QStringLiteral("no-such-tool.exe")));
    EXPECT_FALSE(qsys::shellOpen(QStringLiteral("/no/such/file.htm")));
}
