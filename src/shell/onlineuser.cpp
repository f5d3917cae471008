/*
 * Shows every row of the userlogin table, read once, in a five-column grid inside a top-level
 * window with one close button. The constructor builds the layout, binds the grid to onlineQuery
 * on DataModule1's CUSConnection1 and centres the window, then calls FormCreate, which sets the
 * query and opens it. Closing only hides the window, so its rows stay as first read.
 */
#include "shell/onlineuser.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

Tonlineuser::Tonlineuser(QWidget *owner)
    : QWidget(owner, Qt::Window), onlineQuery(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("onlineuser"));
    setWindowTitle(QStringLiteral("線上人數"));
    qui::setBackground(this, 0xF0CAA6);
    resize(630, 313);

    TfrmColorDBGrid1 = new TfrmColorDBGrid(this);
    Button1 = new QPushButton(QStringLiteral("關閉"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TfrmColorDBGrid1, 1);
    layout->addLayout(buttons);

    qui::DBGrid *grid = TfrmColorDBGrid1->DBGrid1;
    grid->setColumns({{QStringLiteral("user_date"), QStringLiteral("日期"), 92},
                      {QStringLiteral("user_time"), QStringLiteral("時間"), 105},
                      {QStringLiteral("user_computer"), QStringLiteral("電腦名稱"), 101},
                      {QStringLiteral("user_ip"), QStringLiteral("網路位置"), 119},
                      {QStringLiteral("user_account"), QStringLiteral("帳號"), 100}});
    grid->setDataset(&onlineQuery);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Centred on the main window once it shows; before that (from the login
    // dialog) on the opener.
    const QWidget *anchor = MainForm && MainForm->isVisible() ? MainForm
                                                              : (owner ? owner->window() : nullptr);
    // With no anchor, meaning no visible main window and no owner, the window keeps the position
    // the system gives it. The centre is taken after resize, so it is the 630 by 313 rect that
    // gets centred.
    if (anchor)
        move(anchor->geometry().center() - rect().center());
    FormCreate();
}

void Tonlineuser::FormCreate()
{
    // The grid is already bound to this dataset, so the rows appear as soon as it opens.
    onlineQuery.setSql(QStringLiteral("select * from userlogin"));
    qui::openOrReport(onlineQuery);
}

void Tonlineuser::Button1Click()
{
    // The window and its dataset stay alive. Nothing here deletes the window or runs the query
    // again.
    hide();
}
