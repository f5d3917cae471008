#pragma once

// The system tools and help items of the main menu: outside programs
// started from the program folder, the backup that ends the program, the
// manuals, and the SMS wizard's hand-over. None of them checks rights or
// counts child windows.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace qdb {
class Connection;
}

namespace quelt {

/// What the tools do to the outside world; tests replace them.
struct SysToolHooks {
    std::function<bool(const QString &path)> startProgram; // full path, detached
    std::function<bool(const QString &path)> openDocument; // desktop's default handler
    std::function<void()> endProgram;                      // the terminate request
};
SysToolHooks &sysToolHooks();
/// Puts the hooks back to the real ones.
void resetSysToolHooks();

/// The folder the tools and manuals are looked up in: `main_app_path`, or
/// the executable's folder before login.
QString toolFolder();

/// The program of an outside tool in the tool folder ("weblink.exe" is
/// found as "weblink" or "weblink.exe"), or empty when it is not installed.
QString findToolProgram(const QString &exeName);

/// Starts an outside program; when it is not installed, says so and
/// returns false.
bool startToolProgram(const QString &exeName, const QString &title);

/// "&資料備份": starts the backup program and ends the system at once; a
/// missing backup program is reported and the system goes on.
void runBackup();

/// The four manuals in the order they are opened.
QStringList manualFiles();
/// "&基本說明文件": opens every manual that exists, skipping missing ones.
int openManuals();

/// "簡&訊精靈": empties this login's rows of `ptemp` and opens the wizard.
void openSmsWizard(QWidget *owner, qdb::Connection &connection);

} // namespace quelt
