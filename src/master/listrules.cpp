#include "master/listrules.h"

#include <QKeyEvent>

#include "platform/ui/dbgrid.h"

namespace quelt {

void addRowKeys(qui::DBGrid *grid)
{
    grid->onKeyPress = [grid](QKeyEvent *event) {
        qdb::Dataset *ds = grid->dataset();
        if (!ds || !ds->isActive() || grid->isReadOnly())
            return false;
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (event->key() == Qt::Key_Insert) {
            if (ds->isEditing() && !ds->post())
                return true;
            ds->insert();
            return true;
        }
        if (event->key() != Qt::Key_Down || ds->recNo() < ds->recordCount())
            return false;
        if (ds->state() == qdb::DatasetState::Insert && !ds->modified())
            return true;   // an untouched new row stays the last one
        if (ds->isEditing() && !ds->post())
            return true;
        ds->append();
        return true;
    };
}

int dropEmptyRows(qdb::Dataset &dataset, const QString &field)
{
    if (!dataset.isActive())
        return 0;
    if (dataset.isEditing())
        dataset.post();
    int dropped = 0;
    const qdb::Bookmark here = dataset.bookmark();
    dataset.disableControls();
    dataset.first();
    while (!dataset.eof()) {
        if (dataset.fieldByName(field).asString().isEmpty()) {
            dataset.remove();
            ++dropped;
            dataset.first();   // start again from the first row
        } else {
            dataset.next();
        }
    }
    // Back on the row the user was on, when it is still there.
    if (dataset.bookmarkValid(here))
        dataset.gotoBookmark(here);
    dataset.enableControls();
    return dropped;
}

bool removeAtOnce(qdb::Dataset &dataset, QString *error)
{
    const bool cached = dataset.cachedUpdates();
    dataset.setCachedUpdates(false);
    const bool ok = dataset.remove();
    dataset.setCachedUpdates(cached);
    if (!ok && error)
        *error = dataset.lastError();
    return ok;
}

QString rowNumberText(int position)
{
    return position < 10 ? QStringLiteral("0%1").arg(position) : QString::number(position);
}

QString containsPattern(const QString &text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

bool hasUnsaved(const qdb::Dataset &dataset)
{
    return dataset.isActive() && (dataset.isEditing() || dataset.hasPendingChanges());
}

} // namespace quelt
