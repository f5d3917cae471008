// The message service: the three kinds of box, scripted answers, defaults
// and modal dialogs answered by a handler instead of blocking.

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/ui/messages.h"

using qui::MessageRecord;

TEST(Messages, KindsAreRecordedVerbatim)
{
    // While the script lives, it records each message in place of showing it.
    qui::MessageScript script;
    qui::setApplicationTitle(QStringLiteral("Quelt"));
    qui::showMessage(QStringLiteral("資料庫連結錯誤請重新輸入"));
    qui::messageDlg(QStringLiteral("\n\r請輸入使用者名稱!"), qui::MsgType::Confirmation);
    qui::messageBox(QStringLiteral("沒有權限!"), QStringLiteral("操作錯誤"), QMessageBox::Critical);

    const auto &m = script.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].kind, MessageRecord::Kind::Plain);
    // showMessage takes the caption given to setApplicationTitle and offers only an Ok button.
    EXPECT_EQ(m[0].caption, QStringLiteral("Quelt"));
    EXPECT_EQ(m[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(m[1].kind, MessageRecord::Kind::Dialog);
    EXPECT_EQ(m[1].caption, qui::standardCaption(qui::MsgType::Confirmation));
    EXPECT_EQ(m[1].text, QStringLiteral("\n\r請輸入使用者名稱!")); // line feed, carriage return kept
    EXPECT_EQ(m[2].kind, MessageRecord::Kind::Box);
    EXPECT_EQ(m[2].caption, QStringLiteral("操作錯誤"));
    EXPECT_EQ(m[2].icon, QMessageBox::Critical);
}

TEST(Messages, AnswersComeFromTheQueueElseTheDefault)
{
    qui::MessageScript script;
    script.answer(QMessageBox::Yes);
    // The one queued Yes is used up by this first confirm.
    EXPECT_TRUE(qui::confirm(QStringLiteral("確定要刪除嗎?")));
    // Nothing queued: No is the default of a confirmation.
    EXPECT_FALSE(qui::confirm(QStringLiteral("確定要刪除嗎?")));
    EXPECT_EQ(script.messages().back().defaultButton, QMessageBox::No);
    // With nothing queued, a warning answers Ok.
    EXPECT_EQ(qui::messageDlg(QStringLiteral("x"), qui::MsgType::Warning), QMessageBox::Ok);
}

TEST(Messages, InnermostScriptAnswers)
{
    qui::MessageScript outer;
    {
        qui::MessageScript inner;
        qui::showMessage(QStringLiteral("inner"));
        EXPECT_EQ(inner.lastText(), QStringLiteral("inner"));
    }
    qui::showMessage(QStringLiteral("outer"));
    // The inner script took the first message, so the outer one holds only the message shown after
    // the inner script was destroyed.
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.lastText(), QStringLiteral("outer"));
}

TEST(Messages, ModalDialogRunsTheHandler)
{
    qui::MessageScript script;
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("確定"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The handler acts as the user: it clicks the dialog's only button, which accepts the dialog,
    // and returns the dialog's result as the answer of execModal.
    script.onModal([](QDialog &d) {
        d.findChild<QPushButton *>()->click();
        return d.result();
    });
    EXPECT_EQ(qui::execModal(dialog), QDialog::Accepted);
    // No handler queued: the dialog is not shown and answers Rejected.
    EXPECT_EQ(qui::execModal(dialog), QDialog::Rejected);
    // Both runs are counted, including the one that no handler answered.
    EXPECT_EQ(script.modalCount(), 2);
}
