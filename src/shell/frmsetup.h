#pragma once

// The database settings dialog: asks for the link, tests it, writes
// link.txt and ends the program so that the next start uses the new link.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "platform/db/connection.h"

class TfrmSetup : public QDialog {
public:
    /// `reportReadError` false: a caller that has reported an unreadable
    /// link.txt already does not get the same message twice.
    explicit TfrmSetup(QWidget *owner = nullptr, bool reportReadError = true);

    QComboBox *ComboBox1;    // database kind: "Access" or "SQL"
    QLineEdit *Edit1;        // server name or address
    QLineEdit *Edit2;        // database name
    QLineEdit *Edit3;        // login name
    QLineEdit *Edit4;        // password
    QLineEdit *Edit5;        // picture folder
    QLineEdit *Edit6;        // folder of the desktop database file
    QPushButton *btbtnCheck; // "確定"
    qdb::Connection cnnctnTest;

    void FormCreate(bool reportReadError = true);
    void btbtnCheckClick();

    /// True once new settings were written: the program is to end.
    bool saved() const { return m_saved; }

    /// Ends the program after a save; tests replace it.
    static std::function<void()> endProgram;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_saved = false;
};
