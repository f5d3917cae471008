#pragma once

// An account's delete as 會計科目 makes it once 是 is answered, without the
// window: its guard decided with the account's row held, then the row
// deleted, in one transaction (inside the caller's when one is open, so a
// test can hold it uncommitted while another clerk writes).

#include "common/result.h"
#include "ledger/chartrules.h"
#include "platform/db/connection.h"

namespace qtest {

inline quelt::Result deleteAccount(qdb::Connection &connection, const QString &comp, const QString &code)
{
    qdb::Transaction transaction(connection);
    if (quelt::Result unused = quelt::holdAccountDeletable(connection, comp, code); !unused)
        return unused;
    if (!connection.exec(QStringLiteral("delete from acct where comp = ? and acct_4 = ?"), {comp, code}))
        return quelt::Result::refused(connection.lastError());
    return transaction.commit() ? quelt::Result() : quelt::Result::refused(connection.lastError());
}

} // namespace qtest
