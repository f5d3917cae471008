#include "platform/sys/settings.h"

#include <QSettings>

#include <memory>

namespace qsys {
namespace {

QString &settingsFile()
{
    static QString path;
    return path;
}

// A fresh QSettings per call: QSettings caches and syncs by itself, and a
// short-lived object makes every write reach the store before we return.
std::unique_ptr<QSettings> openKey()
{
    std::unique_ptr<QSettings> s;
    if (!settingsFile().isEmpty())
        s = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    else
        s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("morvatek"),
                                        QStringLiteral("quelt"));
    return s;
}

} // namespace

QString readSetting(const QString &name)
{
    return openKey()->value(name).toString();
}

void writeSetting(const QString &name, const QString &value)
{
    auto s = openKey();
    s->setValue(name, value);
    s->sync();
}

bool hasSetting(const QString &name)
{
    return openKey()->contains(name);
}

void removeSetting(const QString &name)
{
    auto s = openKey();
    s->remove(name);
    s->sync();
}

void useSettingsFile(const QString &path)
{
    settingsFile() = path;
}

} // namespace qsys
