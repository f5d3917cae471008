/*
 * Routes every message box and modal dialog through one dispatcher that a stack of MessageScript
 * objects can answer in place of a user. The three message kinds build a MessageRecord and hand it
 * to dispatch. dispatch lets the innermost script answer and record it, falls back to default
 * answers on the offscreen platform, and otherwise shows a real box. execModal follows the same
 * order for dialogs.
 */
#include "platform/ui/messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include "platform/db/dataset.h"

namespace qui {
namespace {

// The scripts in construction order; the innermost live script is the back one.
std::vector<MessageScript *> &scripts()
{
    static std::vector<MessageScript *> s;
    return s;
}

// An empty title means the application's display name is used instead.
QString &title()
{
    static QString t;
    return t;
}

// On the offscreen platform nobody can answer a box: a box without a script
// takes its default answer instead of hanging the run.
bool unattended()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QMessageBox::StandardButton defaultAnswer(const MessageRecord &r)
{
    // Without an explicit default, the first offered button in the order Ok, Yes, No, Cancel is
    // taken. Yes|No with no default answers Yes, and a set with none of these answers Ok.
    if (r.defaultButton != QMessageBox::NoButton)
        return r.defaultButton;
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        if (r.buttons & b)
            return b;
    return QMessageBox::Ok;
}

// "\n\r..." shows an empty first line: the carriage return itself is not
// drawn by Qt's text layout, so it is dropped from what is shown.
QString shownText(QString text)
{
    // "\n\r" is replaced first so that "\n\rText" becomes "\nText" and keeps its empty first line;
    // the remaining "\r\n" pairs and lone '\r' characters are then reduced.
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace

namespace {

// The box a user sees, shown modally over the active window; `shown` runs
// once it is up (a test's hand on it).
QMessageBox::StandardButton showBox(const MessageRecord &record, const std::function<void(QMessageBox &)> &shown)
{
    // The active window as parent places the box modally over it; it is nullptr when no window is
    // active.
    QMessageBox box(record.icon, record.caption, shownText(record.text), record.buttons, QApplication::activeWindow());
    if (record.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(record.defaultButton);
    if (QAbstractButton *b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("是(&Y)"));
    if (QAbstractButton *b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("否(&N)"));
    if (QAbstractButton *b = box.button(QMessageBox::Ok))
        b->setText(QStringLiteral("確定"));
    if (QAbstractButton *b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("取消"));
    // The zero timer fires once exec has started its event loop, so the hand meets a box that is
    // up. Because the box is the timer's context, the call is dropped if the box is gone first.
    if (shown)
        QTimer::singleShot(0, &box, [&box, &shown] { shown(box); });
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    // A box closed without one of its standard buttons reads as Cancel.
    return clicked == QMessageBox::NoButton ? QMessageBox::Cancel : clicked;
}

} // namespace

QMessageBox::StandardButton dispatch(MessageRecord record)
{
    if (!scripts().empty()) {
        MessageScript *s = scripts().back();
        // A queued box hand comes before a queued answer, which comes before the answer for every
        // box. That last answer applies only when the box offers that button; otherwise the box
        // takes its default answer.
        if (!s->m_boxHands.empty()) {
            const auto hand = std::move(s->m_boxHands.front());
            s->m_boxHands.pop_front();
            record.answer = showBox(record, hand);
        } else if (!s->m_answers.empty()) {
            record.answer = s->m_answers.front();
            s->m_answers.pop_front();
        } else if (s->m_everyAnswer != QMessageBox::NoButton && (record.buttons & s->m_everyAnswer)) {
            record.answer = s->m_everyAnswer;
        } else {
            record.answer = defaultAnswer(record);
        }
        // Every box a script handles is recorded with the answer it got, whichever path gave it.
        s->m_messages.push_back(record);
        return record.answer;
    }
    // With no script, a box that nobody could answer, or that has no application, takes its
    // default answer without being shown.
    if (unattended() || !qApp)
        return defaultAnswer(record);

    return showBox(record, nullptr);
}

QString applicationTitle()
{
    if (!title().isEmpty())
        return title();
    return QGuiApplication::applicationDisplayName();
}

void setApplicationTitle(const QString &t)
{
    title() = t;
}

QString standardCaption(MsgType type)
{
    switch (type) {
    case MsgType::Warning:
        return QStringLiteral("警告");
    case MsgType::Error:
        return QStringLiteral("錯誤");
    case MsgType::Information:
        return QStringLiteral("訊息");
    case MsgType::Confirmation:
        return QStringLiteral("確認");
    }
    return {};
}

void showMessage(const QString &text)
{
    MessageRecord r;
    r.kind = MessageRecord::Kind::Plain;
    r.caption = applicationTitle();
    r.text = text;
    r.buttons = QMessageBox::Ok;
    dispatch(r);
}

QMessageBox::StandardButton messageDlg(const QString &text, MsgType type, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    MessageRecord r;
    r.kind = MessageRecord::Kind::Dialog;
    r.caption = standardCaption(type);
    r.text = text;
    switch (type) {
    case MsgType::Warning:
        r.icon = QMessageBox::Warning;
        break;
    case MsgType::Error:
        r.icon = QMessageBox::Critical;
        break;
    case MsgType::Information:
        r.icon = QMessageBox::Information;
        break;
    case MsgType::Confirmation:
        r.icon = QMessageBox::Question;
        break;
    }
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return dispatch(r);
}

QMessageBox::StandardButton messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    MessageRecord r;
    r.kind = MessageRecord::Kind::Box;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return dispatch(r);
}

void showDataError(const QString &error)
{
    messageBox(error, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

bool openOrReport(qdb::Dataset &dataset)
{
    if (dataset.open())
        return true;
    showDataError(dataset.lastError());
    return false;
}

bool confirm(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    // No is the default, so a box taking its default answer, unscripted and offscreen, reads as
    // false.
    return messageBox(text, caption.isEmpty() ? standardCaption(MsgType::Confirmation) : caption, icon,
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

int execModal(QDialog &dialog)
{
    if (!scripts().empty()) {
        MessageScript *s = scripts().back();
        // The dialog is counted even when no handler is queued and it answers Rejected unshown.
        ++s->m_modalCount;
        if (s->m_modalHandlers.empty())
            return QDialog::Rejected;
        auto handler = std::move(s->m_modalHandlers.front());
        s->m_modalHandlers.pop_front();
        return handler(dialog);
    }
    if (unattended())
        return QDialog::Rejected;
    return dialog.exec();
}

MessageScript::MessageScript()
{
    scripts().push_back(this);
}

MessageScript::~MessageScript()
{
    // The script is removed wherever it stands, so scripts destroyed out of order do not leave a
    // stale pointer behind.
    std::erase(scripts(), this);
}

void MessageScript::answer(QMessageBox::StandardButton button)
{
    m_answers.push_back(button);
}

void MessageScript::onBox(std::function<void(QMessageBox &)> hand)
{
    m_boxHands.push_back(std::move(hand));
}

void MessageScript::onModal(std::function<int(QDialog &)> handler)
{
    m_modalHandlers.push_back(std::move(handler));
}

QString MessageScript::lastText() const
{
    return m_messages.empty() ? QString() : m_messages.back().text;
}

QString MessageScript::lastCaption() const
{
    return m_messages.empty() ? QString() : m_messages.back().caption;
}

void MessageScript::clear()
{
    // The answer for every box is not reset here and stays as set.
    m_messages.clear();
    m_answers.clear();
    m_modalHandlers.clear();
    m_boxHands.clear();
    m_modalCount = 0;
}

} // namespace qui
