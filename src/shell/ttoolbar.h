#pragma once

// The record toolbar every editing window carries at its top: search box,
// search, new, delete, save, cancel, print, previous, next, approve,
// withdraw approval, reload, home page and exit.

#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

class Tttoolbar : public QFrame {
public:
    explicit Tttoolbar(QWidget *parent = nullptr);

    QLineEdit *Edit1;             // search text
    QToolButton *SpeedButton10;   // "搜尋"
    QToolButton *sbinsert;        // "新增"   Alt+A
    QToolButton *sbdelete;        // "刪除"   Alt+D
    QToolButton *sbpost;          // "存檔"   Alt+S
    QToolButton *sbcancel;        // "取消"   Alt+C
    QToolButton *sbprint;         // "列印"   Alt+P
    QToolButton *sbprior;         // "前筆"   Alt+V
    QToolButton *sbnext;          // "後筆"   Alt+N
    QToolButton *sblock;          // "審核"
    QToolButton *sbunlock;        // "解瑣"
    QToolButton *SpeedButton2;    // "重讀"
    QToolButton *SpeedButton1;    // "回主頁"
    QToolButton *sbexit;          // leave the window (picture only)

    /// Brings the home page forward, maximized.
    void SpeedButton1Click();

protected:
    void paintEvent(QPaintEvent *event) override;
};
