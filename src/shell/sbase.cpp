/*
 * Builds the shared search-dialog frame: a 700 by 452 window with the leave and search buttons and
 * the keyword box in a 42-pixel top band, a hidden DBGridtmp, and a client widget below for
 * derived dialogs to fill. The buttons call the virtual BitBtn1Click and BitBtn2Click. An
 * application-wide filter hands key presses inside the dialog to FormKeyPress, and keyPressEvent
 * drops Enter.
 */
#include "shell/sbase.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/style.h"

Tsbase::Tsbase(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("sbase"));
    qui::setBackground(this, 0xF0CAA6);
    setFont(qui::mingFont(16));
    resize(700, 452);

    BitBtn1 = new QPushButton(QStringLiteral("離開"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(616, 8, 60, 26);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(24, 8, 137, 26);
    BitBtn2 = new QPushButton(QStringLiteral("搜尋"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(160, 8, 60, 26);
    DBGridtmp = new qui::DBGrid(this);
    DBGridtmp->setObjectName(QStringLiteral("DBGridtmp"));
    DBGridtmp->setGeometry(232, 8, 320, 33);
    DBGridtmp->hide();
    // A focused push button in a QDialog otherwise becomes the default, and Enter would press it.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(0, 42, width(), height() - 42);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    qApp->installEventFilter(this);
}

void Tsbase::BitBtn1Click()
{
    close();
}

bool Tsbase::FormKeyPress(QKeyEvent *event)
{
    return qui::enterMovesFocus(this, event);
}

bool Tsbase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // A key a child ignores is passed up to its parents, and the application filter sees each
    // pass; only the focus widget's copy counts, so a key is handled once.
    if (!w || w != QApplication::focusWidget() || (w != this && !isAncestorOf(w)))
        return false;
    return FormKeyPress(static_cast<QKeyEvent *>(event));
}

void Tsbase::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_client->setGeometry(0, 42, width(), height() - 42);
}

void Tsbase::keyPressEvent(QKeyEvent *event)
{
    // Enter is the window's (next control), not the default button's.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
