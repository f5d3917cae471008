#include "shell/systools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/globals.h"
#include "common/loginowner.h"
#include "platform/db/connection.h"
#include "platform/sys/desktop.h"
#include "platform/ui/messages.h"
#include "shell/placeholder.h"

namespace quelt {

namespace {

SysToolHooks defaultHooks()
{
    SysToolHooks h;
    h.startProgram = [](const QString &path) { return qsys::startProgram(path, {}, QFileInfo(path).absolutePath()); };
    h.openDocument = [](const QString &path) { return qsys::shellOpen(path); };
    h.endProgram = [] { QCoreApplication::exit(0); };
    return h;
}

} // namespace

SysToolHooks &sysToolHooks()
{
    static SysToolHooks hooks = defaultHooks();
    return hooks;
}

void resetSysToolHooks()
{
    sysToolHooks() = defaultHooks();
}

QString toolFolder()
{
    return main_app_path.isEmpty() ? QCoreApplication::applicationDirPath() : main_app_path;
}

QString findToolProgram(const QString &exeName)
{
    // Only the program folder: a name such as "backup" on the search path
    // may be some other program altogether.
    const QDir dir(toolFolder());
    QStringList candidates;
    if (exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidates << exeName.left(exeName.size() - 4);
    candidates << exeName;
    for (const QString &name : candidates) {
        const QFileInfo fi(dir.filePath(name));
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

bool startToolProgram(const QString &exeName, const QString &title)
{
    const QString path = findToolProgram(exeName);
    if (path.isEmpty()) {
        qui::messageBox(
            QStringLiteral("「%1」的程式 %2 尚未安裝，請將程式放在系統資料夾後再執行。").arg(title, exeName),
            QStringLiteral("操作錯誤"), QMessageBox::Warning);
        return false;
    }
    if (!sysToolHooks().startProgram(path)) {
        qui::messageBox(QStringLiteral("無法啟動「%1」的程式 %2。").arg(title, exeName), QStringLiteral("操作錯誤"),
                        QMessageBox::Warning);
        return false;
    }
    return true;
}

void runBackup()
{
    // Only a backup that really started may take the system down with it.
    if (startToolProgram(QStringLiteral("backup.exe"), QStringLiteral("資料備份")))
        sysToolHooks().endProgram();
}

QStringList manualFiles()
{
    return {QStringLiteral("說明手冊.doc"), QStringLiteral("成衣業說明手冊.doc"), QStringLiteral("製造業說明手冊.doc"),
            QStringLiteral("財務說明手冊.doc")};
}

int openManuals()
{
    const QDir dir(toolFolder());
    int opened = 0;
    for (const QString &name : manualFiles()) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile() && sysToolHooks().openDocument(path))
            ++opened;
    }
    return opened;
}

void openSmsWizard(QWidget *owner, qdb::Connection &connection)
{
    // Only this login's recipients go: other users may have labels or
    // recipients of their own waiting in the same table. The owner is the
    // one every window stamps: company, user and this computer's login name.
    if (!connection.exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ?"),
                         quelt::loginOwnerValues())) {
        qui::messageBox(QStringLiteral("無法清除簡訊名單：%1").arg(connection.lastError()), QStringLiteral("資料錯誤"),
                        QMessageBox::Critical);
        return;
    }
    showModalWindow(createWindowOrPlaceholder(QStringLiteral("send_sms"), owner, true));
}

} // namespace quelt
