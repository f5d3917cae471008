#pragma once

// Message boxes and modal dialogs, all through one service that tests can
// script. The three kinds of message of the system:
//   showMessage(text)                         plain box, application title, OK
//   messageDlg(text, MsgType, buttons)        standard dialog of a type
//   messageBox(text, caption, icon, buttons)  explicit caption and icon
// Texts are passed verbatim; a leading line feed and carriage return show as
// an empty first line.

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace qdb {
class Dataset;
}

namespace qui {

enum class MsgType { Warning, Error, Information, Confirmation };

/// What a box was asked to show; tests read these back.
struct MessageRecord {
    enum class Kind { Plain, Dialog, Box };
    Kind kind = Kind::Plain;
    QString caption;
    QString text; // verbatim
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
};

/// The title of plain boxes and of the main window.
QString applicationTitle();
void setApplicationTitle(const QString &title);

/// The standard caption of a dialog type ("警告", "錯誤", "訊息", "確認").
QString standardCaption(MsgType type);

void showMessage(const QString &text);
QMessageBox::StandardButton messageDlg(const QString &text, MsgType type,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton messageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
/// A database error as the data layer reports it: the error text in a box
/// captioned "資料錯誤" with the error icon.
void showDataError(const QString &error);
/// Opens a dataset; when it fails, shows its error as above and answers false.
bool openOrReport(qdb::Dataset &dataset);
/// Yes/No question with No the default; true for Yes.
bool confirm(const QString &text, const QString &caption = QString(), QMessageBox::Icon icon = QMessageBox::Question);

/// Shows a dialog modally (QDialog::exec) unless a script answers it.
int execModal(QDialog &dialog);

/// Scripts the service while it lives (tests). Every box is recorded; a box
/// takes the next queued answer, or its default button (OK when it has none).
/// A modal dialog runs the next queued handler instead of blocking; with no
/// handler queued it is not shown and answers Rejected. Scripts nest: the
/// innermost one answers.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript &) = delete;
    MessageScript &operator=(const MessageScript &) = delete;

    /// Queues the answer to the next box.
    void answer(QMessageBox::StandardButton button);
    /// Answers every box that offers `button` with it when nothing is
    /// queued (Yes to every question: the boldest user).
    void answerEveryBoxWith(QMessageBox::StandardButton button) { m_everyAnswer = button; }
    /// Shows the next box for real, modal over the active window as a user
    /// sees it, and runs `hand` on it once it is up: the hand answers it as
    /// a user does (a click on one of its buttons). The box is recorded
    /// with the answer given.
    void onBox(std::function<void(QMessageBox &)> hand);
    /// Queues a handler for the next modal dialog; its result is exec's.
    void onModal(std::function<int(QDialog &)> handler);

    const std::vector<MessageRecord> &messages() const { return m_messages; }
    /// The text of the last box, or empty.
    QString lastText() const;
    QString lastCaption() const;
    int modalCount() const { return m_modalCount; }
    void clear();

private:
    friend QMessageBox::StandardButton dispatch(MessageRecord record);
    friend int execModal(QDialog &dialog);
    std::vector<MessageRecord> m_messages;
    std::deque<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_everyAnswer = QMessageBox::NoButton;
    std::deque<std::function<int(QDialog &)>> m_modalHandlers;
    std::deque<std::function<void(QMessageBox &)>> m_boxHands;
    int m_modalCount = 0;
};

} // namespace qui
