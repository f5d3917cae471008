#include "shell/recordwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/mainwindow.h"

RecordWindow::RecordWindow(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("recordWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    qui::setBackground(this, 0xF0CAA6);
    resize(1024, 680);

    m_toolbar = new RecordToolbar(this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_client, 1);

    toolbar()->printButton()->setEnabled(false);
    toolbar()->nextButton()->setEnabled(false);
    toolbar()->previousButton()->setEnabled(false);

    // Virtual handlers: a window's override is what the button runs.
    auto bind = [this](QToolButton *b, void (RecordWindow::*handler)()) {
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    connect(toolbar()->searchButton(), &QToolButton::clicked, this,
            [this] { search(toolbar()->searchEdit()->text()); });
    bind(toolbar()->addButton(), &RecordWindow::addRecord);
    bind(toolbar()->deleteButton(), &RecordWindow::deleteRecord);
    bind(toolbar()->saveButton(), &RecordWindow::save);
    bind(toolbar()->cancelButton(), &RecordWindow::cancelEdits);
    bind(toolbar()->printButton(), &RecordWindow::print);
    bind(toolbar()->previousButton(), &RecordWindow::previousRecord);
    bind(toolbar()->nextButton(), &RecordWindow::nextRecord);
    bind(toolbar()->approveButton(), &RecordWindow::approve);
    bind(toolbar()->withdrawButton(), &RecordWindow::withdrawApproval);
    bind(toolbar()->reloadButton(), &RecordWindow::reload);
    bind(toolbar()->homeButton(), &RecordWindow::goHome);
    bind(toolbar()->exitButton(), &RecordWindow::leave);

    // Keys are previewed by the window: the filter sees every key of its
    // controls first.
    qApp->installEventFilter(this);
}

RecordWindow::~RecordWindow()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void RecordWindow::goHome()
{
    if (MainWindow *main = MainWindow::instance())
        main->showHomePage();
}

void RecordWindow::leave()
{
    if (confirmLeave())
        closeWindow();
}

void RecordWindow::closeWindow()
{
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->close();
    else
        close();
}

bool RecordWindow::hasUnsavedChanges() const
{
    for (const qdb::Dataset *d : m_leaveDatasets)
        if (d->isEditing() || d->hasPendingChanges())
            return true;
    return false;
}

bool RecordWindow::confirmLeave()
{
    if (!hasUnsavedChanges())
        return true;
    return qui::messageDlg(QStringLiteral("尚未存檔確定要離開嗎?"), qui::MsgType::Confirmation,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool RecordWindow::handleShortcut(QKeyEvent *event)
{
    // Exactly Alt: no Shift, no Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier)
        return false;
    QToolButton *button = nullptr;
    bool always = false;
    switch (event->key()) {
    case Qt::Key_N: button = toolbar()->nextButton(); break;
    case Qt::Key_V: button = toolbar()->previousButton(); break;
    case Qt::Key_A: button = toolbar()->addButton(); break;
    case Qt::Key_D: button = toolbar()->deleteButton(); break;
    case Qt::Key_S: button = toolbar()->saveButton(); break;
    case Qt::Key_C: button = toolbar()->cancelButton(); break;
    case Qt::Key_P: button = toolbar()->printButton(); break;
    case Qt::Key_X: button = toolbar()->exitButton(); always = true; break;
    default: return false;
    }
    if (always)
        leave();
    else if (button->isEnabled())
        button->click();
    return true;
}

bool RecordWindow::handleEnter(QKeyEvent *event)
{
    return qui::enterMovesFocus(this, event);
}

bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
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
        if (ours)
            event->accept();
        return false;
    }
    return handleShortcut(key) || handleEnter(key);
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window itself closes its child-window frame, which frees
    // it; a frame that is closing already ignores the nested call.
    if (QMdiSubWindow *sub = qui::subWindowOf(this))
        sub->close();
    QWidget::closeEvent(event);
}
