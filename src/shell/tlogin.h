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

class TTlogin : public QDialog {
public:
    explicit TTlogin(QWidget *owner = nullptr);

    QLabel *Image1;
    QComboBox *ComboBox1;       // company
    QComboBox *ComboBox3;       // warehouse
    QComboBox *ComboBox2;       // user number
    QLineEdit *Edit1;           // password
    QPushButton *SpeedButton1;  // "登入"
    QPushButton *SpeedButton2;  // "離開"
    QPushButton *SpeedButton3;  // "查詢線上人數" (hidden)

    qdb::Dataset ADOTable1;     // companies
    qdb::Dataset ADOQuery3;     // warehouses of the company
    qdb::Dataset ADOQuery2;     // users of company and warehouse
    qdb::Dataset ADOQuery1;     // the account checked at login
    qdb::Dataset ADOQuery4;     // the company checked at login

    void FormCreate();
    void ComboBox1Change();
    void ComboBox3Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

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
    void fillStores();
    QStringList readUsers(bool filterStore);
    bool m_loggedIn = false;
    bool m_quit = false;
};
