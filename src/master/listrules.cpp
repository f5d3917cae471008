/*
 * Helpers for the editable reference lists, built on qdb::Dataset: grid keys that add rows, walks
 * over every row that return to the user's row, row deletion written at once or inside a guarded
 * transaction, saving a list whose numbers must be claimed, and each row's stored key remembered
 * by bookmark. The private walkRows is shared by dropEmptyRows and StoredKeys. removeDecided and
 * saveNumberedList both run a caller's callback before their own write, so the caller's decision
 * can refuse before anything is written.
 */
#include "master/listrules.h"

#include <QKeyEvent>

#include "common/globals.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"

namespace quelt {

void addRowKeys(qui::DBGrid *grid)
{
    // The handler returns true once it has acted on the key, including when a failed post leaves
    // the edit open, and false for keys it leaves to the grid.
    grid->onKeyPress = [grid](QKeyEvent *event) {
        qdb::Dataset *ds = grid->dataset();
        if (!ds || !ds->isActive() || grid->isReadOnly())
            return false;
        // Ctrl or Alt combinations are never taken as row-adding keys.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (event->key() == Qt::Key_Insert) {
            // An open edit must post before a new row is inserted; if the post fails the key is
            // swallowed and the user stays on the unposted row.
            if (ds->isEditing() && !ds->post())
                return true;
            ds->insert();
            return true;
        }
        // Down appends only on the last row: on row 5 of 5 it goes on, while on row 3 of 5 it
        // returns false and the grid just moves down.
        if (event->key() != Qt::Key_Down || ds->recNo() < ds->recordCount())
            return false;
        if (ds->state() == qdb::DatasetState::Insert && !ds->modified())
            return true; // an untouched new row stays the last one
        // The changed row is posted first; a failed post keeps the user on it instead of
        // appending.
        if (ds->isEditing() && !ds->post())
            return true;
        ds->append();
        return true;
    };
}

namespace {

/// Runs `visit` on every row from the first, then goes back to the row the
/// user was on when it is still there. `visit` returns false when it has
/// placed the dataset itself (after deleting a row).
template <typename Visit>
void walkRows(qdb::Dataset &dataset, Visit visit)
{
    // The bookmark is taken before any move so the walk can come back to this row.
    const qdb::Bookmark here = dataset.bookmark();
    // Bound controls are not refreshed while the walk moves through the rows; enableControls at
    // the end turns refreshing back on.
    dataset.disableControls();
    dataset.first();
    while (!dataset.eof()) {
        // next() runs only when the visitor returns true; after a deletion the visitor has placed
        // the dataset itself, and advancing would skip a row.
        if (visit())
            dataset.next();
    }
    // The starting row may have been deleted during the walk, so the bookmark is checked first.
    if (dataset.bookmarkValid(here))
        dataset.gotoBookmark(here);
    dataset.enableControls();
}

} // namespace

int dropEmptyRows(qdb::Dataset &dataset, const QString &field)
{
    if (!dataset.isActive())
        return 0;
    // An open edit is posted first, so its field value is what gets tested.
    if (dataset.isEditing())
        dataset.post();
    int dropped = 0;
    // Each deletion restarts from the first row. For rows "A", "", "B", "" the row after "A" goes,
    // the walk restarts, the last row goes, and 2 is returned.
    walkRows(dataset, [&] {
        if (!dataset.fieldByName(field).asString().isEmpty())
            return true;
        dataset.remove();
        ++dropped;
        dataset.first(); // start again from the first row
        return false;
    });
    return dropped;
}

Result removeAtOnce(qdb::Dataset &dataset)
{
    // Cached updates are switched off only for this remove, so the deletion is written
    // immediately, and then the earlier mode is restored.
    const bool cached = dataset.cachedUpdates();
    dataset.setCachedUpdates(false);
    const bool ok = dataset.remove();
    dataset.setCachedUpdates(cached);
    return ok ? Result() : Result::refused(dataset.lastError());
}

Result removeDecided(qdb::Connection &connection, qdb::Dataset &dataset, const std::function<Result()> &decide)
{
    // With nothing else pending the deletion is held in memory and written
    // alone, so that a failed commit puts the row back; otherwise it is
    // written at once, leaving the list's other changes pending.
    const bool alone = !hasUnsaved(dataset);
    const bool cached = dataset.cachedUpdates();
    // Taken before the deletion so that the row can be found again after cancelBatch restores it.
    const qdb::Bookmark here = dataset.bookmark();
    // Set only on the cached path; only then is there a held deletion to cancel on failure.
    bool taken = false;
    qdb::Transaction transaction(connection);
    // decide runs inside the transaction before any deletion; a refusal skips both branches and
    // ends in rollback.
    Result removed = decide();
    if (removed && alone) {
        dataset.setCachedUpdates(true);
        taken = dataset.remove();
        // A failure either to remove the row or to write the held batch becomes a refusal carrying
        // the dataset's error.
        if (!taken || !dataset.writeBatch())
            removed = Result::refused(dataset.lastError());
        dataset.setCachedUpdates(cached);
    } else if (removed) {
        removed = removeAtOnce(dataset);
    }
    // A failed commit turns into a refusal, which sends a written deletion to the rollback below.
    if (removed && !transaction.commit())
        removed = Result::refused(connection.lastError());
    if (removed) {
        // The held deletion is accepted only after the commit has succeeded.
        if (alone)
            dataset.acceptBatch();
        return removed;
    }
    transaction.rollback();
    // cancelBatch puts the held row back into the list; the direct path never sets taken and does
    // not reach this.
    if (taken) {
        dataset.cancelBatch();
        if (dataset.bookmarkValid(here))
            dataset.gotoBookmark(here);
    }
    return removed;
}

QString rowNumberText(int position)
{
    // One-digit positions get a leading zero: 7 gives "07", 12 gives "12".
    return position < 10 ? QStringLiteral("0%1").arg(position) : QString::number(position);
}

bool hasUnsaved(const qdb::Dataset &dataset)
{
    // An inactive dataset never counts as unsaved.
    return dataset.isActive() && (dataset.isEditing() || dataset.hasPendingChanges());
}

bool dataError(const Result &result)
{
    // A box is shown only for a refusal; the ok() result lets callers write "if (!dataError(r))
    // return;".
    if (!result)
        dataError(result.message());
    return result.ok();
}

void dataError(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

// Holds a reference to the dataset, so the StoredKeys object must not outlive it.
StoredKeys::StoredKeys(qdb::Dataset &dataset, const QString &field) : m_dataset(dataset), m_field(field) {}

void StoredKeys::remember()
{
    if (m_dataset.isEditing()) // moving would post the edit; keep what is known
        return;
    // Cleared only after the editing check, so an open edit keeps the earlier map; an inactive
    // dataset leaves it empty.
    m_keys.clear();
    if (!m_dataset.isActive())
        return;
    // Keys are bookmarks, so each entry follows its row wherever it moves; a row inserted
    // afterwards has no entry.
    walkRows(m_dataset, [this] {
        m_keys.insert(m_dataset.bookmark(), m_dataset.fieldByName(m_field).asString());
        return true;
    });
}

QString StoredKeys::current() const
{
    // A missing bookmark gives an empty QString.
    return m_keys.value(m_dataset.bookmark());
}

std::vector<std::pair<QString, QString>> StoredKeys::rows() const
{
    std::vector<std::pair<QString, QString>> list;
    if (!m_dataset.isActive())
        return list;
    walkRows(m_dataset, [&] {
        // A stored row renamed from "A01" to "A02" gives ("A01", "A02"); an unwritten row gives
        // ("", its key).
        list.emplace_back(current(), m_dataset.fieldByName(m_field).asString());
        return true;
    });
    return list;
}

Result saveNumberedList(qdb::Connection &connection, const NumberSource &source, qdb::Dataset &list,
                        const QString &numberField, QSet<QString> &given, const std::function<Result()> &beforeWriting)
{
    // The open edit is posted first so that valueAt reads its number.
    if (list.isEditing() && !list.post())
        return Result::refused(list.lastError());
    const int width = source.sequenceWidth;
    std::vector<NumberClaim> claims;
    std::vector<int> rows;
    for (int i = 1; i <= list.recordCount(); ++i) {
        const QString number = list.valueAt(i, numberField).toString();
        // Only numbers the window handed out and longer than the sequence width are claimed. With
        // width 3, "W2024001" is claimed with stem "W2024".
        if (!given.contains(number) || number.size() <= width)
            continue;
        claims.push_back({number, number.left(number.size() - width)});
        // rows[k] goes with claims[k]; the callback relies on receiving the numbers in claim
        // order.
        rows.push_back(i);
    }
    const qdb::Bookmark here = list.bookmark();
    const auto saved = saveNumbered(connection, source, claims, [&](const std::vector<NumberClaim> &numbers) {
        // A refusal here returns before any row is changed.
        if (beforeWriting)
            if (Result decided = beforeWriting(); !decided)
                return decided;
        for (size_t k = 0; k < numbers.size(); ++k) {
            if (list.valueAt(rows[k], numberField).toString() == numbers[k].number)
                continue;
            list.setRecNo(rows[k]);
            // A row that cannot be put into edit mode keeps its old number.
            if (!list.isEditing() && !list.edit())
                continue;
            list.fieldByName(numberField).setAsString(numbers[k].number);
            list.post();
            // The replacement joins the handed-out set, so a later save claims it again.
            given.insert(numbers[k].number);
        }
        // The row is restored before updateBatch writes every pending change of the list.
        list.gotoBookmark(here);
        return list.updateBatch() ? Result() : Result::refused(list.lastError());
    });
    return saved.result();
}

} // namespace quelt
