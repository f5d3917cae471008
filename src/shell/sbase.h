#pragma once

// The base of the modal search and pick dialogs: keyword box, "搜尋",
// "離開" and a hidden helper grid along the top; the dialog's own controls go
// in `client()`. Enter moves to the next control except inside grids. A
// closed dialog is only hidden: the caller reads its results afterwards and
// it goes with its owner.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/dbgrid.h"

class Tsbase : public QDialog {
public:
    explicit Tsbase(QWidget *owner = nullptr);

    QPushButton *BitBtn1;    // "離開"
    QLineEdit *Edit1;        // keyword
    QPushButton *BitBtn2;    // "搜尋"
    qui::DBGrid *DBGridtmp;  // hidden

    QWidget *client() const { return m_client; }

    /// "離開": closes the dialog. Derived dialogs call it before their
    /// own clean-up.
    virtual void BitBtn1Click();
    /// "搜尋": each dialog supplies it.
    virtual void BitBtn2Click() {}

    bool FormKeyPress(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_client;
};
