#pragma once

// Rules shared by the reference-list windows (warehouses, code lists,
// carriers, bulletins): the editable grid's keys, dropping rows left
// without their key, deleting one row at once while the rest of the list
// stays pending, the stored key of a renamed row,
// the data-error box, and a "like" pattern for the search box.

#include <QHash>
#include <QSet>
#include <QString>

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/dataset.h"

#include <functional>
#include <utility>
#include <vector>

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
/// other pending changes of the list stay pending.
Result removeAtOnce(qdb::Dataset &dataset);

/// A delete whose guard is decided inside its own write: in one transaction
/// on `connection`, `decide` runs first (takes the lock the writers of the
/// guarded rows also take, then counts them); when it agrees, the current
/// row of `dataset` is deleted and the transaction commits. At any refusal
/// or failure it rolls back, nothing deleted, and the row stays in the
/// list; the other pending changes of the list stay pending.
Result removeDecided(qdb::Connection &connection, qdb::Dataset &dataset, const std::function<Result()> &decide);

/// Writes a list whose new rows carry numbers the window gave them
/// (`given`): in one transaction their numbers are claimed under the
/// numbering lock (the stem: the number without its last
/// `source.sequenceWidth` digits), a number taken meanwhile is replaced in
/// its row by the next free one (and added to `given`), then the list is
/// written. `beforeWriting`, when given, decides first in that transaction
/// (the rows changed set against their stored rows); its refusal writes
/// nothing. Refused with why the write failed.
Result saveNumberedList(qdb::Connection &connection, const NumberSource &source, qdb::Dataset &list,
                        const QString &numberField, QSet<QString> &given,
                        const std::function<Result()> &beforeWriting = {});

/// Row positions "01".."09", then "10", "11", ... as the detail lists
/// number their rows.
QString rowNumberText(int position);

/// True while the dataset is editing or holds changes not yet written.
bool hasUnsaved(const qdb::Dataset &dataset);

/// A refusal of the reference windows: caption "資料錯誤", error icon.
void dataError(const QString &text);
/// The same for a refused Result; nothing when it is done. Returns ok().
bool dataError(const Result &result);

/// The key each row of a list is stored under, so that a row renamed in
/// memory is still known by the name the database holds for it.
class StoredKeys {
public:
    StoredKeys(qdb::Dataset &dataset, const QString &field);

    /// Takes every row as it now stands as stored: after reading and after
    /// a save.
    void remember();
    /// The stored key of the current row; empty for a row not yet written.
    QString current() const;
    /// (stored key, key now) of every row of the list; the stored key is
    /// empty for rows not yet written.
    std::vector<std::pair<QString, QString>> rows() const;

private:
    qdb::Dataset &m_dataset;
    QString m_field;
    QHash<qdb::Bookmark, QString> m_keys;
};

} // namespace quelt
