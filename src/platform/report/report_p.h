#pragma once

#include "platform/report/report.h"

#include <QHash>
#include <QVariantHash>

namespace qrep {

struct NamedSource {
    QString name;
    std::shared_ptr<DataSource> source;
};

struct Report::Private {
    Layout layout;
    QString layoutPath;
    QString exportName;
    QList<NamedSource> sources;
    std::function<QVariant(const QString &)> variableHandler;
    QVariantHash variables; // keys in lower case
    Document document;
    QString lastError;
};

/// Builds the pages of a report (engine.cpp).
bool runReport(Report::Private &d);

// barcode.cpp
std::shared_ptr<const BarcodeData> makeBarcode(const QString &symbology, const QString &data, bool showText);

} // namespace qrep
