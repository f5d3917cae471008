#pragma once

// A product's delete as 產品資料 makes it once 是 is answered, without the
// window: its guard decided with the product's row held, then its rows
// deleted, in one transaction (inside the caller's when one is open, so a
// test can hold it uncommitted while another clerk writes).

#include "common/references.h"
#include "common/result.h"
#include "platform/db/connection.h"

namespace qtest {

inline quelt::Result deleteProduct(qdb::Connection &connection, const QString &comp, const QString &itemNo)
{
    qdb::Transaction transaction(connection);
    if (quelt::Result unused = quelt::decideProductUnreferenced(connection, comp, itemNo); !unused)
        return unused;
    if (quelt::Result deleted = quelt::deleteProductRows(connection, comp, itemNo); !deleted)
        return deleted;
    return transaction.commit() ? quelt::Result() : quelt::Result::refused(connection.lastError());
}

} // namespace qtest
