#pragma once

// A window's delete while another clerk writes rows that refer to its
// record, at the two points where the delete must still see them: the other
// clerk's write committed while "確定要刪除嗎?" is up, or made and not yet
// committed as the delete decides after 是.

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/result.h"
#include "platform/ui/messages.h"
#include "support/twoclerks.h"

namespace qtest {

/// One case of a delete against another clerk's write: what the other
/// clerk writes, at which point, and the guard's words that refuse the
/// delete.
struct WriteDuringDelete {
    const char *name;
    std::function<quelt::Result(qdb::Connection &)> theirs;
    bool whileQuestionIsUp; // else while the delete decides
    const char *refusal;
};

/// Clicks `deleteButton` with the other clerk's `writes` (on a connection of
/// its own) at the point `whileQuestionIsUp` names; 是 is the answer either
/// way. The write must succeed.
inline void deleteWhileAnotherWrites(const TestDatabase &database, qui::MessageScript &script,
                                     QAbstractButton *deleteButton,
                                     const std::function<quelt::Result(qdb::Connection &)> &writes,
                                     bool whileQuestionIsUp)
{
    const auto write = [&](qdb::Connection &other) {
        const quelt::Result taken = writes(other);
        EXPECT_TRUE(taken) << taken.message().toStdString();
    };
    if (whileQuestionIsUp) {
        script.onBox([&](QMessageBox &question) {
            const std::unique_ptr<qdb::Connection> other = database.connectAgain();
            write(*other);
            question.button(QMessageBox::Yes)->click();
        });
        deleteButton->click();
    } else {
        script.answer(QMessageBox::Yes);
        whileAnotherHoldsWrites(database, write, [&] { deleteButton->click(); });
    }
}

} // namespace qtest
