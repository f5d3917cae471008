#pragma once

// The figures of the analysis charts ("canaly1" repair items, "canaly2"
// sales, "canaly3" customer data, "canaly4" customer contacts): one point
// per distinct value of the chosen grouping, counted or summed over the
// company's rows. Rows with no value are counted under an empty label.

#include <QList>
#include <QString>
#include <QStringList>

#include "common/result.h"
#include "platform/db/connection.h"

namespace quelt::charts {

/// A grouping choice: its caption on the radio button and the column whose
/// distinct values become the points.
struct Grouping {
    QString caption;
    QString column;
};

/// What tells the four chart windows apart.
struct ChartSource {
    QString name;          ///< registered window Name, "canaly1"
    QString caption;       ///< window caption
    QString title;         ///< title label
    QString choiceCaption; ///< the caption over the grouping choices
    QList<Grouping> groupings;
    bool hasPeriod = false;
    QString exportName; ///< the name the export offers
};

/// The chart windows' Names, "canaly1" to "canaly4".
QStringList chartNames();
/// The source of a chart window by its Name; nullptr for none.
const ChartSource *chartSource(const QString &name);

struct ChartPoint {
    QString label;
    double value = 0;
    bool operator==(const ChartPoint &other) const = default;
};

/// The points of `grouping` (an index into the source's groupings) in the
/// order of their labels. Dates are "yyyy/MM/dd", an empty one leaving that
/// end of the period open; they count only where the source has a period.
/// Repair items: every item of the company's repair orders, counted among
/// the orders of the period (0 when none). Sales: the signed amounts of
/// sales and sales returns of the period. Customer data and contacts: the
/// company's parties and talks.
Expected<QList<ChartPoint>> chartPoints(qdb::Connection &db, const QString &company, const ChartSource &source,
                                        int grouping, const QString &from, const QString &to);

} // namespace quelt::charts
