#include "service/marketinglists.h"

namespace quelt {

QStringList categoryNames(qdb::Connection &db, const QString &catType)
{
    QStringList names;
    for (const QVariantList &row :
         db.rows(QStringLiteral("select cat_name from catlog where cat_type = ? order by qrowid"), {catType})) {
        const QString name = row.value(0).toString();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

} // namespace quelt
