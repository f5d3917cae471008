// The program's entry: the data module and its connections first, then the
// main window with the login, then the menus and the home page, then the
// event loop.

#include <QApplication>
#include <QLocale>

#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("morvatek"));
    QCoreApplication::setApplicationName(QStringLiteral("quelt"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::Taiwan));
    qui::setApplicationTitle(QStringLiteral("Quelt 企業經營管理系統"));
    qui::setupApplicationFont();
    qui::setupApplicationLanguage();

    Connections connections;
    if (connections.start() != Connections::StartResult::Connected)
        return 0; // new settings were saved, or there is no database

    MainWindow mainWindow;
    mainWindow.logIn();
    if (mainWindow.quitRequested())
        return 0; // "離開" in the login

    if (!MainWindow::onReady)
        MainWindow::onReady = quelt::installMainMenu;
    mainWindow.show();
    MainWindow::onReady(mainWindow); // the menus, then the home page
    const int rc = app.exec();
    mainWindow.allowClose();
    return rc;
}
