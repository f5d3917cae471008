// The program's start to its main window, then quit, for a whole-process
// timer beside bench_bare_dialog:
//   bench_startup <program folder> <database file> [login]
// The folder holds the home page's pictures (build/bin); the SQLite file is
// made with the schema when missing (let a first, uncounted run make it).
// As the program starts, but the login dialog is answered at once and the
// login state is set as a user's choice would leave it; the program ends
// once the main window has been painted. With "login" it ends instead once
// the login dialog, the first window a user sees, has been painted.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

#include "../support/firstpaint.h"
#include "common/globals.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool toLogin = argc == 4 && qstrcmp(argv[3], "login") == 0;
    if (argc != 3 && !toLogin) {
        std::fprintf(stderr, "usage: bench_startup <program folder> <database file> [login]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        qdb::Connection conn;
        QString error;
        if (!conn.openSqlite(file, true)
            || !qdb::createDatabase(conn, QStringLiteral(QUELT_SOURCE_DIR "/database"), &error)) {
            std::fprintf(stderr, "cannot make %s: %s\n", argv[2], qPrintable(error));
            return 1;
        }
    }
    QDir::setCurrent(folder);
    QCoreApplication::setOrganizationName(QStringLiteral("morvatek-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("quelt-bench"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::Taiwan));
    qui::setApplicationTitle(QStringLiteral("Quelt 企業經營管理系統"));
    qui::setupApplicationFont();
    qui::setupApplicationLanguage();

    Connections connections;
    if (!connections.connectMain(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file))
        return 1;
    qui::MessageScript script;
    script.onModal([toLogin](QDialog &dialog) {
        if (!toLogin)
            return int(QDialog::Accepted);
        const qbench::ExitAfterFirstPaint painted(&dialog);
        dialog.exec();
        return int(QDialog::Rejected);
    });
    MainWindow mainWindow;
    mainWindow.logIn();
    if (toLogin) {
        mainWindow.allowClose();
        return 0;
    }
    main_comp = QStringLiteral("公司");
    main_user_no = QStringLiteral("A");

    MainWindow::onReady = quelt::installMainMenu;
    mainWindow.show();
    MainWindow::onReady(mainWindow);
    const qbench::ExitAfterFirstPaint painted(&mainWindow);
    const int rc = app.exec();
    mainWindow.allowClose();
    return rc;
}
