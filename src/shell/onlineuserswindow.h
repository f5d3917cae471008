#pragma once

// The list of logged-in computers ("線上人數"): every row of userlogin, as
// read when the window opens.

#include <QPushButton>
#include <QWidget>

#include "platform/db/dataset.h"
#include "shell/stripedgrid.h"

class OnlineUsersWindow : public QWidget {
public:
    explicit OnlineUsersWindow(QWidget *owner = nullptr);

    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *closeButton() const { return m_closeButton; } // "關閉"

private:
    StripedGrid *m_list;
    QPushButton *m_closeButton;
    qdb::Dataset m_logins;
};
