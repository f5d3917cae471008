/*
 * Shared helpers: categoryNames reads the names of one catlog kind without repeats, and reopenList
 * closes a dataset, sets its query and opens it again.
 */
#include "service/marketinglists.h"

namespace quelt {

QStringList categoryNames(qdb::Connection &db, const QString &catType)
{
    QStringList names;
    for (const QVariantList &row :
         db.rows(QStringLiteral("select cat_name from catlog where cat_type = ? order by qrowid"), {catType})) {
        const QString name = row.value(0).toString();
        // Repeats across companies' rows keep their first position; for example, A, B, A gives A,
        // B.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

Result reopenList(qdb::Dataset &list, const QString &sql, const QVariantList &values)
{
    list.close();
    list.setSql(sql);
    list.setParams(values);
    return list.open() ? Result() : Result::refused(list.lastError());
}

} // namespace quelt
