#pragma once

// The list of logged-in computers ("線上人數"): every row of userlogin, as
// read when the window opens.

#include <QPushButton>
#include <QWidget>

#include "platform/db/dataset.h"
#include "shell/frmcolordbgrid.h"

class Tonlineuser : public QWidget {
public:
    explicit Tonlineuser(QWidget *owner = nullptr);

    TfrmColorDBGrid *TfrmColorDBGrid1;
    QPushButton *Button1;   // "關閉"
    qdb::Dataset onlineQuery;

    void FormCreate();
    void Button1Click();
};
