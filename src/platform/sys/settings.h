#pragma once

// The program's per-user settings ("\Software\morvatek\quelt"): string
// values such as "user", "comp", "store", "close" and "inv_prtno".

#include <QString>

namespace qsys {

/// A value of the program's key; empty when it is missing.
QString readSetting(const QString &name);
/// Writes a value at once (other instances of the program see it).
void writeSetting(const QString &name, const QString &value);
bool hasSetting(const QString &name);
void removeSetting(const QString &name);

/// Keeps the key in an INI file instead of the user's configuration (tests,
/// portable installs). An empty path returns to the user's configuration.
void useSettingsFile(const QString &path);

} // namespace qsys
