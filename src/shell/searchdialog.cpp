/*
 * Builds the same top band and client area as Tsbase, behind accessors: leave and search buttons
 * and a keyword box over a client widget that derived dialogs fill. The search button and Enter in
 * the keyword box both call the virtual search with the box's current text, and leave closes. An
 * application-wide filter passes each key press for the focused widget inside the dialog to
 * handleEnter, and keyPressEvent drops Enter so QDialog never presses a default button.
 */
#include "shell/searchdialog.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/style.h"

SearchDialog::SearchDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("searchDialog"));
    qui::setBackground(this, 0xF0CAA6);
    setFont(qui::mingFont(16));
    resize(700, 452);

    m_leaveButton = new QPushButton(QStringLiteral("離開"), this);
    m_leaveButton->setObjectName(QStringLiteral("leaveButton"));
    m_leaveButton->setGeometry(616, 8, 60, 26);
    m_keywordEdit = new QLineEdit(this);
    m_keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    m_keywordEdit->setGeometry(24, 8, 137, 26);
    m_searchButton = new QPushButton(QStringLiteral("搜尋"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setGeometry(160, 8, 60, 26);
    for (QPushButton *b : {m_leaveButton, m_searchButton})
        b->setAutoDefault(false);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(0, 42, width(), height() - 42);

    connect(m_leaveButton, &QPushButton::clicked, this, [this] { leave(); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(m_keywordEdit->text()); });
    qApp->installEventFilter(this);
}

void SearchDialog::leave()
{
    close();
}

bool SearchDialog::handleEnter(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only the keyword box runs the search; other keys and other widgets fall through to
    // qui::enterMovesFocus, whose result decides whether the event is consumed.
    if (enter && QApplication::focusWidget() == m_keywordEdit) {
        search(m_keywordEdit->text());
        return true;
    }
    return qui::enterMovesFocus(this, event);
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w != QApplication::focusWidget() || (w != this && !isAncestorOf(w)))
        return false;
    return handleEnter(static_cast<QKeyEvent *>(event));
}

void SearchDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_client->setGeometry(0, 42, width(), height() - 42);
}

void SearchDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter is the window's (search or next control), not the default button's.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void SearchDialog::showKeyword(const QString &keyword)
{
    // Setting only a differing text leaves the cursor, selection and undo history of an unchanged
    // box alone.
    if (m_keywordEdit->text() != keyword)
        m_keywordEdit->setText(keyword);
}
