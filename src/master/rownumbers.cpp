/*
 * Writes a running row number, as text or as an integer, into one field of every row in the
 * dataset's current order. Only rows whose value differs are edited. Afterwards the current row
 * and the afterPost hook are put back.
 */
#include "master/rownumbers.h"

#include "master/listrules.h"
#include "platform/db/dataset.h"

#include <utility>

namespace quelt {

namespace {

template <typename Value>
void numberRows(qdb::Dataset &dataset, const QString &field, Value value)
{
    if (!dataset.isActive())
        return;
    // If a row being typed cannot be posted, the whole numbering is skipped and no row changes.
    if (dataset.isEditing() && !dataset.post())
        return;
    const qdb::Bookmark here = dataset.bookmark();
    // Numbering is no leaving of a row: the list's row rules stay quiet.
    auto afterPost = std::exchange(dataset.afterPost, nullptr);
    dataset.disableControls();
    int position = 0;
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        const QVariant wanted = value(++position);
        qdb::Field &f = dataset.fieldByName(field);
        // Rows already numbered right are not edited. A null field is always rewritten, even when
        // it compares equal.
        if (f.value() == wanted && !f.isNull())
            continue;
        dataset.edit();
        f.setValue(wanted);
        dataset.post();
    }
    if (dataset.bookmarkValid(here))
        dataset.gotoBookmark(here);
    dataset.enableControls();
    dataset.afterPost = std::move(afterPost);
}

} // namespace

void numberRowsAsText(qdb::Dataset &dataset, const QString &field)
{
    numberRows(dataset, field, [](int position) { return QVariant(rowNumberText(position)); });
}

void numberRowsAsInteger(qdb::Dataset &dataset, const QString &field)
{
    numberRows(dataset, field, [](int position) { return QVariant(position); });
}

} // namespace quelt
