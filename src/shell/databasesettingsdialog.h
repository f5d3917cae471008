#pragma once

// The database settings dialog: asks for the link, tests it, writes
// link.txt and ends the program so that the next start uses the new link.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "platform/db/connection.h"

class DatabaseSettingsDialog : public QDialog {
public:
    /// `reportReadError` false: a caller that has reported an unreadable
    /// link.txt already does not get the same message twice.
    explicit DatabaseSettingsDialog(QWidget *owner = nullptr, bool reportReadError = true);

    QComboBox *kindBox() const { return m_kindBox; }       // "Access" or "SQL"
    QLineEdit *serverEdit() const { return m_serverEdit; } // name or address
    QLineEdit *databaseEdit() const { return m_databaseEdit; }
    QLineEdit *userEdit() const { return m_userEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QLineEdit *pictureFolderEdit() const { return m_pictureFolderEdit; }
    QLineEdit *fileFolderEdit() const { return m_fileFolderEdit; } // desktop database file
    QPushButton *confirmButton() const { return m_confirmButton; } // "確定"

    /// "確定": tests the link, writes link.txt and ends the program.
    void confirm();

    /// True once new settings were written: the program is to end.
    bool saved() const { return m_saved; }

    /// Ends the program after a save; tests replace it.
    static std::function<void()> endProgram;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadLinkFile(bool reportReadError);

    QComboBox *m_kindBox;
    QLineEdit *m_serverEdit;
    QLineEdit *m_databaseEdit;
    QLineEdit *m_userEdit;
    QLineEdit *m_passwordEdit;
    QLineEdit *m_pictureFolderEdit;
    QLineEdit *m_fileFolderEdit;
    QPushButton *m_confirmButton;
    qdb::Connection m_test;
    bool m_saved = false;
};
