/*
 * Shows every row of the userlogin table, read once when the window is built, in a five-column
 * grid with a close button, as a top-level window. The constructor does the whole job in order: it
 * lays out the window, sets the columns, binds the grid to m_logins on the main connection and
 * centres the window. Only then does it set and open the query, so the grid is bound before any
 * rows arrive.
 */
#include "shell/onlineuserswindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"

OnlineUsersWindow::OnlineUsersWindow(QWidget *owner)
    : QWidget(owner, Qt::Window), m_logins(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("onlineuser"));
    setWindowTitle(QStringLiteral("線上人數"));
    qui::setBackground(this, 0xF0CAA6);
    resize(630, 313);

    m_list = new StripedGrid(this);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    qui::DBGrid *grid = m_list->grid();
    grid->setColumns({{QStringLiteral("user_date"), QStringLiteral("日期"), 92},
                      {QStringLiteral("user_time"), QStringLiteral("時間"), 105},
                      {QStringLiteral("user_computer"), QStringLiteral("電腦名稱"), 101},
                      {QStringLiteral("user_ip"), QStringLiteral("網路位置"), 119},
                      {QStringLiteral("user_account"), QStringLiteral("帳號"), 100}});
    grid->setDataset(&m_logins);

    // Close only hides the window. Its rows stay, and showing it again does not read userlogin
    // again.
    connect(m_closeButton, &QPushButton::clicked, this, [this] { hide(); });

    // Centred on the main window once it shows; before that (from the login
    // dialog) on the opener.
    const QWidget *anchor = MainWindow::instance() && MainWindow::instance()->isVisible()
                                ? MainWindow::instance()
                                : (owner ? owner->window() : nullptr);
    // The centre is taken after resize, so the 630 by 313 rect is what gets centred. With no
    // anchor, the system's placement stands.
    if (anchor)
        move(anchor->geometry().center() - rect().center());
    m_logins.setSql(QStringLiteral("select * from userlogin"));
    // The result is not checked, so the constructor completes whether or not the query opens.
    qui::openOrReport(m_logins);
}
