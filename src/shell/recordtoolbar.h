#pragma once

// The record toolbar every record window carries at its top: search box,
// search, new, delete, save, cancel, print, previous, next, approve,
// withdraw approval, reload, home page and exit. The window binds the
// buttons to its actions (recordwindow.h); the toolbar only draws them.

#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

class RecordToolbar : public QFrame {
public:
    explicit RecordToolbar(QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return m_searchEdit; }
    QToolButton *searchButton() const { return m_searchButton; }     // "搜尋"
    QToolButton *addButton() const { return m_addButton; }           // "新增" Alt+A
    QToolButton *deleteButton() const { return m_deleteButton; }     // "刪除" Alt+D
    QToolButton *saveButton() const { return m_saveButton; }         // "存檔" Alt+S
    QToolButton *cancelButton() const { return m_cancelButton; }     // "取消" Alt+C
    QToolButton *printButton() const { return m_printButton; }       // "列印" Alt+P
    QToolButton *previousButton() const { return m_previousButton; } // "前筆" Alt+V
    QToolButton *nextButton() const { return m_nextButton; }         // "後筆" Alt+N
    QToolButton *approveButton() const { return m_approveButton; }   // "審核"
    QToolButton *withdrawButton() const { return m_withdrawButton; } // "解瑣"
    QToolButton *reloadButton() const { return m_reloadButton; }     // "重讀"
    QToolButton *homeButton() const { return m_homeButton; }         // "回主頁"
    QToolButton *exitButton() const { return m_exitButton; }         // Alt+X, picture only

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_searchEdit;
    QToolButton *m_searchButton, *m_addButton, *m_deleteButton, *m_saveButton, *m_cancelButton, *m_printButton,
        *m_previousButton, *m_nextButton, *m_approveButton, *m_withdrawButton, *m_reloadButton, *m_homeButton,
        *m_exitButton;
};
