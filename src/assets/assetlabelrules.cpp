/*
 * Builds the label browser's SQL: a keyword search over number, name and category, and a listing
 * of one category, both limited to one company and ordered by asset number.
 */
#include "assets/assetlabelrules.h"

namespace quelt::assets {

Statement labelAssetSearch(const QString &comp, const QString &keyword)
{
    Statement s =
        anyColumnContains(QStringLiteral("select * from fortune where comp = ?"), {comp},
                          {QStringLiteral("for_no"), QStringLiteral("for_name"), QStringLiteral("for_cat")}, keyword);
    s.sql += QStringLiteral(" order by for_no");
    return s;
}

Statement assetsOfCategory(const QString &comp, const QString &category)
{
    return {QStringLiteral("select * from fortune where comp = ? and for_cat = ? order by for_no"), {comp, category}};
}

} // namespace quelt::assets
