#pragma once

// Rules shared by the reference-list windows (warehouses, code lists,
// carriers, bulletins): the editable grid's keys, dropping rows left
// without their key, deleting one row at once while the rest of the list
// stays pending, and a "like" pattern for the search box.

#include <QString>

#include "platform/db/dataset.h"

namespace qui {
class DBGrid;
}

namespace quelt {

/// Down on the last row appends a new row (posting a changed one first),
/// Insert inserts one before the current row: how rows are added in the
/// windows' editable grids.
void addRowKeys(qui::DBGrid *grid);

/// Walks the list from its first row and deletes every row whose `field`
/// is empty (pending until the next save). Returns how many went.
int dropEmptyRows(qdb::Dataset &dataset, const QString &field);

/// Deletes the current row and writes that deletion alone, at once; the
/// other pending changes of the list stay pending. False with `error`.
bool removeAtOnce(qdb::Dataset &dataset, QString *error = nullptr);

/// Row positions "01".."09", then "10", "11", ... as the detail lists
/// number their rows.
QString rowNumberText(int position);

/// The bound value of a "like '%text%'" search.
QString containsPattern(const QString &text);

/// True while the dataset is editing or holds changes not yet written.
bool hasUnsaved(const qdb::Dataset &dataset);

} // namespace quelt
