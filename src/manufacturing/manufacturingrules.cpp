#include "manufacturing/manufacturingrules.h"

namespace quelt::manufacturing {

Expected<bool> storedComponents(qdb::Connection &connection, const QString &comp, const QString &kind,
                                const QString &number, const QString &itemNo)
{
    const QVariant count = connection.scalar(QStringLiteral("select count(*) from stock_itembom where comp = ? "
                                                            "and stock_type = ? and stock_no = ? and item_no = ?"),
                                             {comp, kind, number, itemNo});
    if (!count.isValid())
        return Result::refused(connection.lastError());
    return count.toInt() > 0;
}

} // namespace quelt::manufacturing
