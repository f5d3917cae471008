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
    for (const char *table : {"item_bom", "item_spec", "item_type1", "item_type2", "item_store", "item"})
        if (!connection.exec(
                QStringLiteral("delete from %1 where comp = ? and item_no = ?").arg(QString::fromLatin1(table)),
                {comp, itemNo}))
            return quelt::Result::refused(connection.lastError());
    return transaction.commit() ? quelt::Result() : quelt::Result::refused(connection.lastError());
}

} // namespace qtest
