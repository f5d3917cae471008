#pragma once

// Printed pages checked for texts a reader cannot tell apart: two texts of
// one line that touch or overlap ("$6,500$100.00%"), and a text cut at the
// edge of its cell. Positions come from the report engine's own geometry
// (qrep::textExtent), as the page is painted.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/render.h"

namespace qtest {

/// The faults of `document`, one line each ("page 1: "6,500" touches
/// "100.00%""); empty when every text stands on its own.
inline QStringList pageCollisions(const qrep::Document &document)
{
    constexpr double kGap = 0.8; // millimetres between two texts of a line
    constexpr double kSlack = 0.05;
    QStringList faults;
    for (int p = 0; p < document.pageCount(); ++p) {
        struct Placed {
            QRectF cell, text;
            QString shown;
        };
        std::vector<Placed> texts;
        for (const qrep::RenderBand &band : document.pages.at(p).bands)
            for (const qrep::RenderItem &item : band.items) {
                const QString shown = item.text.trimmed();
                if (item.type != qrep::ObjectType::Text || shown.isEmpty())
                    continue;
                const QRectF extent = qrep::textExtent(item);
                texts.push_back({item.rect, extent, shown});
                if (extent.left() < item.rect.left() - kSlack || extent.right() > item.rect.right() + kSlack
                    || (item.wordWrap && extent.bottom() > item.rect.bottom() + kSlack))
                    faults << QStringLiteral("page %1: \"%2\" is cut by its cell").arg(p + 1).arg(shown);
            }
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                const Placed &one = texts[a];
                const Placed &other = texts[b];
                // One line: the cells share most of the lower one's height.
                const double shared =
                    std::min(one.cell.bottom(), other.cell.bottom()) - std::max(one.cell.top(), other.cell.top());
                if (shared < 0.5 * std::min(one.cell.height(), other.cell.height()))
                    continue;
                const QRectF left = one.text.left() <= other.text.left() ? one.text : other.text;
                const QRectF right = one.text.left() <= other.text.left() ? other.text : one.text;
                if (right.left() - left.right() < kGap)
                    faults << QStringLiteral("page %1, %2 mm down: \"%3\" (%4-%5 mm) touches \"%6\" (%7-%8 mm)")
                                  .arg(p + 1)
                                  .arg(one.cell.top(), 0, 'f', 1)
                                  .arg(one.shown)
                                  .arg(one.text.left(), 0, 'f', 1)
                                  .arg(one.text.right(), 0, 'f', 1)
                                  .arg(other.shown)
                                  .arg(other.text.left(), 0, 'f', 1)
                                  .arg(other.text.right(), 0, 'f', 1);
            }
    }
    return faults;
}

} // namespace qtest
