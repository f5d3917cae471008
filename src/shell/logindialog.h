#pragma once

// The login dialog: company, then a warehouse of that company, then a user
// of that warehouse, and the password. A successful login writes the three
// choices to the settings key ("user", "comp", "store") and sets
// login_user_no; the main window reads the login state back from there.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "platform/db/dataset.h"

class LoginDialog : public QDialog {
public:
    explicit LoginDialog(QWidget *owner = nullptr);

    QComboBox *companyBox() const { return m_companyBox; }
    QComboBox *warehouseBox() const { return m_warehouseBox; }
    QComboBox *userBox() const { return m_userBox; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *loginButton() const { return m_loginButton; }             // "登入"
    QPushButton *quitButton() const { return m_quitButton; }               // "離開"
    QPushButton *onlineUsersButton() const { return m_onlineUsersButton; } // hidden

    /// "登入": checks company, account and password and writes the login.
    void logIn();
    /// "離開": ends the program.
    void quit();
    /// "查詢線上人數": the list of logged-in computers.
    void showOnlineUsers();
    /// The user changed the company: its warehouses and users.
    void companyChanged();
    /// The user changed the warehouse: its users.
    void warehouseChanged();

    /// True after a successful login.
    bool loggedIn() const { return m_loggedIn; }
    /// True after "離開": the program is to end.
    bool quitRequested() const { return m_quit; }

    /// The picture shown when no login picture file is found.
    static QPixmap designPicture(const QSize &size);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadChoices();
    void showPicture();
    void fillStores();
    QStringList readUsers(bool filterStore);

    QLabel *m_picture;
    QComboBox *m_companyBox;
    QComboBox *m_warehouseBox;
    QComboBox *m_userBox;
    QLineEdit *m_passwordEdit;
    QPushButton *m_loginButton;
    QPushButton *m_quitButton;
    QPushButton *m_onlineUsersButton;

    qdb::Dataset m_companies;
    qdb::Dataset m_warehouses; // of the chosen company
    qdb::Dataset m_users;      // of the chosen company and warehouse
    qdb::Dataset m_account;    // checked at login
    qdb::Dataset m_company;    // checked at login
    bool m_loggedIn = false;
    bool m_quit = false;
};
