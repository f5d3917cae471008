/*
 * A base widget with a toolbar above a client area. Each toolbar button is routed to a virtual
 * handler, so a subclass changes what a button does by overriding it. The widget installs itself
 * as an application-wide event filter to catch Alt shortcuts and Enter for its focused control,
 * and it removes the filter in the destructor. Leaving checks m_leaveDatasets for edits or pending
 * changes and asks before closing. Closing goes through the containing MDI subwindow when there is
 * one.
 */
#include "shell/base.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"

Tbase::Tbase(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("base"));
    // Closing the window also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    qui::setBackground(this, 0xF0CAA6);
    resize(1024, 680);

    toolbar = new Tttoolbar(this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_client, 1);

    // Print, next and previous start disabled until a subclass turns them on.
    toolbar->sbprint->setEnabled(false);
    toolbar->sbnext->setEnabled(false);
    toolbar->sbprior->setEnabled(false);

    // Virtual handlers: a window's override is what the button runs.
    auto bind = [this](QToolButton *b, void (Tbase::*handler)()) {
        // Calling through a pointer to a virtual member resolves to the override. A subclass that
        // overrides toolbarsbpostClick therefore gets the post button without any connect of its
        // own.
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    bind(toolbar->SpeedButton10, &Tbase::toolbarSpeedButton10Click);
    bind(toolbar->sbinsert, &Tbase::toolbarsbinsertClick);
    bind(toolbar->sbdelete, &Tbase::toolbarsbdeleteClick);
    bind(toolbar->sbpost, &Tbase::toolbarsbpostClick);
    bind(toolbar->sbcancel, &Tbase::toolbarsbcancelClick);
    bind(toolbar->sbprint, &Tbase::toolbarsbprintClick);
    bind(toolbar->sbprior, &Tbase::toolbarsbpriorClick);
    bind(toolbar->sbnext, &Tbase::toolbarsbnextClick);
    bind(toolbar->sblock, &Tbase::toolbarsblockClick);
    bind(toolbar->sbunlock, &Tbase::toolbarsbunlockClick);
    bind(toolbar->SpeedButton2, &Tbase::toolbarSpeedButton2Click);
    bind(toolbar->SpeedButton1, &Tbase::toolbarSpeedButton1Click);
    bind(toolbar->sbexit, &Tbase::toolbarsbexitClick);

    // Keys are previewed by the window: the filter sees every key of its
    // controls first.
    qApp->installEventFilter(this);
}

Tbase::~Tbase()
{
    // qApp may already be gone at application shutdown, hence the check.
    if (qApp)
        qApp->removeEventFilter(this);
}

void Tbase::toolbarSpeedButton1Click()
{
    toolbar->SpeedButton1Click();
}

void Tbase::toolbarsbexitClick()
{
    // The window closes only when nothing is unsaved or the user confirms.
    if (confirmLeave())
        closeWindow();
}

void Tbase::closeWindow()
{
    // Inside an MDI area the frame is closed; otherwise the widget closes itself.
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->close();
    else
        close();
}

bool Tbase::hasUnsavedChanges() const
{
    // True as soon as any listed dataset is editing or has pending changes. An empty list means
    // leaving without a question.
    for (const qdb::Dataset *d : m_leaveDatasets)
        if (d->isEditing() || d->hasPendingChanges())
            return true;
    return false;
}

bool Tbase::confirmLeave()
{
    if (!hasUnsavedChanges())
        return true;
    // No is the default button, so pressing Enter keeps the window open.
    return qui::messageDlg(QStringLiteral("尚未存檔確定要離開嗎?"), qui::MsgType::Confirmation,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool Tbase::FormKeyDown(QKeyEvent *event)
{
    // Exactly Alt: no Shift, no Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Keypad is masked off, so Alt with a keypad key still counts. Alt+Shift+S leaves Alt|Shift,
    // which does not match, so the key is not handled.
    if (mods != Qt::AltModifier)
        return false;
    QToolButton *button = nullptr;
    bool always = false;
    switch (event->key()) {
    case Qt::Key_N: button = toolbar->sbnext; break;
    case Qt::Key_V: button = toolbar->sbprior; break;
    case Qt::Key_A: button = toolbar->sbinsert; break;
    case Qt::Key_D: button = toolbar->sbdelete; break;
    case Qt::Key_S: button = toolbar->sbpost; break;
    case Qt::Key_C: button = toolbar->sbcancel; break;
    case Qt::Key_P: button = toolbar->sbprint; break;
    case Qt::Key_X: button = toolbar->sbexit; always = true; break;
    default: return false;
    }
    // Alt+X runs the exit handler even when sbexit is disabled. Other keys click their button only
    // when it is enabled.
    if (always)
        toolbarsbexitClick();
    else if (button->isEnabled())
        button->click();
    // The key is consumed even when its button is disabled, so it never reaches the control.
    return true;
}

bool Tbase::FormKeyPress(QKeyEvent *event)
{
    // The result of enterMovesFocus decides whether the filter stops the key.
    return qui::enterMovesFocus(this, event);
}

bool Tbase::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter is application-wide, so keys for widgets outside this window, or for a hidden
    // window, pass untouched.
    if (!w || (w != this && !isAncestorOf(w)) || !isVisible())
        return false;
    // Only the widget the key is meant for, not every parent it passes.
    if (w != QApplication::focusWidget() && w != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        // Take our Alt keys before the menu bar's mnemonics do.
        const bool ours = (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier
            && QList<int>{Qt::Key_N, Qt::Key_V, Qt::Key_A, Qt::Key_D, Qt::Key_S, Qt::Key_C,
                          Qt::Key_P, Qt::Key_X}.contains(key->key());
        // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of a shortcut.
        // Returning false lets that KeyPress come back here for FormKeyDown().
        if (ours)
            event->accept();
        return false;
    }
    // Alt shortcuts are tried first, then Enter. True stops the key from reaching the widget.
    return FormKeyDown(key) || FormKeyPress(key);
}

void Tbase::closeEvent(QCloseEvent *event)
{
    // Closing the window itself closes its child-window frame, which frees
    // it; a frame that is closing already ignores the nested call.
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->close();
    // The event is left accepted, so the widget closes as well.
    QWidget::closeEvent(event);
}
