#pragma once

#include "platform/report/report.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace reptest {

inline std::shared_ptr<qrep::TableSource> table(const QStringList &fields, const QList<QVariantList> &rows)
{
    auto t = std::make_shared<qrep::TableSource>(fields);
    for (const QVariantList &r : rows)
        t->addRow(r);
    return t;
}

/// A layout from its XML text; fails the test when it does not read.
inline qrep::Layout layout(const char *xml)
{
    qrep::Layout l;
    QString error;
    EXPECT_TRUE(l.fromXml(QByteArray(xml), &error)) << error.toStdString();
    return l;
}

/// The texts of every band named `band` on a page, in order.
inline QStringList texts(const qrep::RenderPage &page, const QString &band = {})
{
    QStringList out;
    for (const auto &b : page.bands)
        if (band.isEmpty() || b.name == band)
            for (const auto &it : b.items)
                if (it.type == qrep::ObjectType::Text)
                    out.append(it.text);
    return out;
}

inline QStringList allTexts(const qrep::Document &doc, const QString &band)
{
    QStringList out;
    for (const auto &p : doc.pages)
        out += texts(p, band);
    return out;
}

} // namespace reptest
