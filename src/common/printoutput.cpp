#include "common/printoutput.h"

#include <QDir>

#include "common/globals.h"

namespace quelt {

QString outputFilePath(const QString &fileName)
{
    const QString folder = QDir(main_app_path).filePath(QStringLiteral("temp"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

QVariant numberMaskValue(const QString &name)
{
    if (name == QLatin1String("sfor1"))
        return main_amt_mask;
    if (name == QLatin1String("qfor1"))
        return main_qty_mask;
    if (name == QLatin1String("pfor1"))
        return main_price_mask;
    return {};
}

} // namespace quelt
