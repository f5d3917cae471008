/*
 * Sorts a grid's dataset by a clicked column and marks that column's title with a direction arrow,
 * stripping the arrow from every other title.
 */
#include "master/titlesort.h"

#include "platform/ui/dbgrid.h"

namespace quelt {

namespace {

const QString Down = QStringLiteral(" ▼");
const QString Up = QStringLiteral(" ▲");

QString captionOf(QString title)
{
    // Both marks have the same length, so chopping Down's size removes either one.
    if (title.endsWith(Down) || title.endsWith(Up))
        title.chop(Down.size());
    return title;
}

} // namespace

void sortByTitle(qui::DBGrid &grid, int column)
{
    qdb::Dataset *ds = grid.dataset();
    if (!ds || !ds->isActive() || ds->isEditing() || column < 0 || column >= grid.gridColumnCount())
        return;
    // Only a title ending in Down flips to ascending. A bare title or one ending in Up sorts
    // descending; "名稱 ▼" goes to ascending, "名稱" to descending.
    const bool descending = !grid.gridColumn(column).title.endsWith(Down);
    for (int i = 0; i < grid.gridColumnCount(); ++i) {
        if (i != column)
            grid.setColumnTitle(i, captionOf(grid.gridColumn(i).title));
    }
    const QString caption = captionOf(grid.gridColumn(column).title);
    ds->setSort(grid.gridColumn(column).fieldName + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    grid.setColumnTitle(column, caption + (descending ? Down : Up));
    grid.setSelectedColumn(column);
}

} // namespace quelt
