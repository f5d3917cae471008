/*
 * Keeps the filtered, sorted list of visible rows (`view`) and a cursor `cur` into it, and moves
 * that cursor for the public navigation, search, bookmark, filter and sort calls. `rebuildView`
 * drives the flow: it keeps the undeleted rows that pass the parsed filter expression and the
 * filter callback, sorts them by the resolved sort keys, and then puts the cursor back on the row
 * it was on before. Any call that changes the view must also call `viewChanged`, because
 * `positionOf` caches a map from row id to position. Calls that move or rebuild go through
 * `checkBrowseMode` first and return early if it fails.
 */
#include "platform/db/dataset_p.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <utility>

#include "platform/db/log.h"
#include "platform/db/values.h"

namespace qdb {

// ---------------------------------------------------------------- Dataset::Private

void Dataset::Private::viewChanged()
{
    // The id-to-position map no longer matches `view`, and the `generation` count lets observers
    // tell that the view changed.
    posValid = false;
    scannedSinceChange = false;
    ++generation;
}

// Finds the position of a row id in `view`, or -1 if it is absent. The first lookup after a change
// scans the vector and builds nothing, so a one-off lookup stays cheap. The second lookup builds
// the hash map, and later lookups use that map until the next `viewChanged`.
int Dataset::Private::positionOf(qint64 id) const
{
    if (!posValid && !scannedSinceChange) {
        scannedSinceChange = true;
        const auto it = std::find_if(view.begin(), view.end(), [id](const Row *r) { return r->id == id; });
        return it == view.end() ? -1 : int(it - view.begin());
    }
    if (!posValid) {
        pos.clear();
        pos.reserve(view.size());
        for (int i = 0; i < int(view.size()); ++i)
            pos.emplace(view[i]->id, i);
        posValid = true;
    }
    const auto it = pos.find(id);
    return it == pos.end() ? -1 : it->second;
}

// Rows are always accepted while filtering is off. If the expression cannot be bound, it is
// skipped rather than rejecting every row.
bool Dataset::Private::accepts(Row *row)
{
    if (!filtered)
        return true;
    if (filterExpr) {
        if (!filterTried)
            bindFilter();
        if (filterBound) {
            const bool ok = filterExpr->evaluate([&](int index) { return valueIn(row, index); });
            if (!ok)
                return false;
        }
    }
    // The callback reads fields through the `Dataset`, so `override` points those reads at this
    // row's values and is restored afterwards, even when the call is nested.
    if (filterFn) {
        Values *saved = override;
        override = &row->values;
        const bool ok = filterFn(*q);
        override = saved;
        if (!ok)
            return false;
    }
    return true;
}

// Binding happens once per expression, because `filterTried` stops `accepts` from retrying after a
// failure.
bool Dataset::Private::bindFilter()
{
    filterBound = false;
    filterTried = true;
    if (!filterExpr)
        return false;
    QString error;
    filterBound = filterExpr->bind(
        [this](const QString &n, bool *numeric) {
            // A qualified name such as "orders.total" that does not resolve as a whole falls back
            // to the part after the last dot, "total".
            int i = indexOf(n);
            if (i < 0 && n.contains(QLatin1Char('.')))
                i = indexOf(n.mid(n.lastIndexOf(QLatin1Char('.')) + 1));
            if (i >= 0)
                *numeric = isNumericType(fields[i]->m_type);
            return i;
        },
        &error);
    if (!filterBound) {
        lastError = error;
        qCWarning(lcDb, "%s", qPrintable(error));
    }
    return filterBound;
}

// Lookup fields have no stored value, so they are computed against this row by pointing `override`
// at it. For other fields, an index past the row's stored values yields a null `QVariant`.
QVariant Dataset::Private::valueIn(Row *row, int index)
{
    const Field *f = fields[index].get();
    if (f->m_kind == FieldKind::Lookup) {
        Values *saved = override;
        override = &row->values;
        QVariant v = f->value();
        override = saved;
        return v;
    }
    return index < int(row->values.size()) ? row->values[index] : QVariant();
}

void Dataset::Private::sortView()
{
    if (sortKeys.empty())
        return;
    // `numeric[i]` and `looked[row][i]` are indexed in step with `keys`, and lookup values are
    // cached per row for the sort.
    const std::vector<std::pair<int, bool>> keys = sortKeys;
    std::vector<bool> numeric;
    // lookup columns are looked up once per row, not once per comparison
    std::unordered_map<const Row *, std::vector<QVariant>> looked;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Field &f = *fields[keys[i].first];
        numeric.push_back(isNumericType(f.m_type));
        if (f.m_kind != FieldKind::Lookup)
            continue;
        for (Row *row : view) {
            auto &values = looked[row];
            values.resize(keys.size());
            values[i] = valueIn(row, keys[i].first);
        }
    }
    // The stable sort leaves rows that compare equal on every key in their earlier order. For a
    // descending key with values 5 and 3, `c` is greater than 0, so the row holding 5 comes first.
    std::stable_sort(view.begin(), view.end(), [&](const Row *a, const Row *b) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const int idx = keys[i].first;
            static const QVariant none;
            const bool lookup = fields[idx]->m_kind == FieldKind::Lookup;
            const QVariant &va = lookup ? looked.at(a)[i] : idx < int(a->values.size()) ? a->values[idx] : none;
            const QVariant &vb = lookup ? looked.at(b)[i] : idx < int(b->values.size()) ? b->values[idx] : none;
            const int c = compareValues(va, vb, numeric[i]);
            if (c != 0)
                return keys[i].second ? c > 0 : c < 0;
        }
        return false;
    });
}

// Parses text like "[price] DESC, name" into the keys (index of price, true) and (index of name,
// false). Any word after the field other than "desc", in any case, means ascending. Unknown fields
// are logged and dropped, and the remaining keys are still used.
void Dataset::Private::resolveSort()
{
    sortKeys.clear();
    const QStringList parts = sortText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words[0].isEmpty())
            continue;
        QString fieldName = words[0];
        if (fieldName.startsWith(QLatin1Char('[')) && fieldName.endsWith(QLatin1Char(']')))
            fieldName = fieldName.mid(1, fieldName.size() - 2);
        const int idx = indexOf(fieldName);
        if (idx < 0) {
            qCCritical(lcDb, "%s cannot sort by unknown field %s", qPrintable(label()), qPrintable(fieldName));
            continue;
        }
        const bool desc = words.size() > 1 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        sortKeys.emplace_back(idx, desc);
    }
}

void Dataset::Private::rebuildView()
{
    rebuildView(currentRowId());
}

// Rebuilds `view` from `rows` and puts the cursor on the row with id `keep` if that row is still
// visible, otherwise on the first row. A negative `keep` always means the first row.
void Dataset::Private::rebuildView(qint64 keep)
{
    view.clear();
    view.reserve(rows.size());
    for (auto &row : rows) {
        if (!row->deleted && accepts(row.get()))
            view.push_back(row.get());
    }
    sortView();
    viewChanged();
    cur = view.empty() ? -1 : 0;
    if (keep >= 0) {
        const int at = positionOf(keep);
        if (at >= 0)
            cur = at;
    }
    // After a rebuild, `bof` is set when the cursor is on the first row or there is none, and
    // `eof` is set only when the view is empty.
    bof = cur <= 0;
    eof = view.empty();
}

// ---------------------------------------------------------------- navigation, filter and sort

int Dataset::recordCount() const
{
    return int(d->view.size());
}

bool Dataset::isEmpty() const
{
    return d->view.empty();
}

// Record numbers count from 1, and 0 means there is no current row.
int Dataset::recNo() const
{
    return d->cur < 0 ? 0 : d->cur + 1;
}

bool Dataset::setRecNo(int recNo)
{
    if (!d->active || recNo < 1 || recNo > int(d->view.size()))
        return false;
    if (!d->checkBrowseMode())
        return false;
    d->cur = recNo - 1;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

bool Dataset::bof() const
{
    return d->bof;
}

bool Dataset::eof() const
{
    return d->eof;
}

void Dataset::first()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    // `bof` is set even when rows exist, so a loop that moves backward will stop here.
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->scrolled();
}

void Dataset::last()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    fetchAll(); // the last row of the query, not of the pages read
    d->cur = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    d->scrolled();
}

void Dataset::next()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    // Reaching the end of the loaded rows asks for more before deciding on `eof`. When none
    // arrive, the cursor stays put and no scroll is signalled.
    if (d->cur + 1 >= int(d->view.size()))
        fetchMore();
    if (d->cur + 1 < int(d->view.size())) {
        ++d->cur;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->eof = true;
    }
}

void Dataset::prior()
{
    if (!d->active || !d->checkBrowseMode())
        return;
    if (d->cur > 0) {
        --d->cur;
        d->bof = d->eof = false;
        d->scrolled();
    } else {
        d->bof = true;
    }
}

// Returns how far the cursor actually moved. With 5 rows, `cur` at 2 and a distance of 10, the
// target clamps to 4, `moved` is 2 and `eof` becomes true.
int Dataset::moveBy(int distance)
{
    if (!d->active || d->view.empty() || distance == 0 || !d->checkBrowseMode())
        return 0;
    const int target = std::clamp(d->cur + distance, 0, int(d->view.size()) - 1);
    const int moved = target - d->cur;
    d->cur = target;
    d->bof = distance < 0 && moved != distance;
    d->eof = distance > 0 && moved != distance;
    if (moved != 0)
        d->scrolled();
    return moved;
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    if (!d->active || !d->checkBrowseMode())
        return false;
    // Field lists may be separated by ";" or ",", and each name needs exactly one value.
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    const QStringList names = fields.split(separators, Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != values.size())
        return false;
    struct Key {
        int index;
        bool numeric;
        QVariant value;
        QString text;
    };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const int idx = d->indexOf(names[i].trimmed());
        if (idx < 0) {
            qCCritical(lcDb, "%s has no field %s", qPrintable(d->label()), qPrintable(names[i]));
            return false;
        }
        const bool numeric = isNumericType(d->fields[idx]->m_type);
        QString text = values[i].toString();
        if (options.caseInsensitive)
            text = text.toCaseFolded();
        keys.push_back({idx, numeric, values[i], text});
    }
    // The text path is used only for non-numeric fields when the search is case-insensitive or by
    // prefix. Numeric fields and exact searches use `compareValues` instead.
    const bool textual = options.caseInsensitive || options.partialKey;
    for (int r = 0; r < int(d->view.size()); ++r) {
        const Row *row = d->view[r];
        bool match = true;
        for (const Key &k : keys) {
            const QVariant &v = row->values[k.index];
            // A null search value matches a null field or an empty string.
            if (k.value.isNull()) {
                match = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
            } else if (textual && !k.numeric) {
                QString t = v.toString();
                if (options.caseInsensitive)
                    t = t.toCaseFolded();
                match = options.partialKey ? t.startsWith(k.text) : t == k.text;
            } else {
                match = !v.isNull() && compareValues(v, k.value, k.numeric) == 0;
            }
            if (!match)
                break;
        }
        // The first match in view order becomes the current row. When nothing matches, the cursor
        // does not move.
        if (match) {
            d->cur = r;
            d->bof = d->eof = false;
            d->scrolled();
            return true;
        }
    }
    return false;
}

Bookmark Dataset::bookmark() const
{
    // A bookmark is the row id, so it stays valid across sorts and filters for as long as the row
    // is visible.
    if (d->cur < 0 || d->cur >= int(d->view.size()))
        return InvalidBookmark;
    return d->view[d->cur]->id;
}

bool Dataset::gotoBookmark(Bookmark bookmark)
{
    if (!d->active)
        return false;
    // The position is looked up before `checkBrowseMode`, so an unknown bookmark fails without
    // leaving edit mode.
    int at = d->positionOf(bookmark);
    if (at < 0 || !d->checkBrowseMode())
        return false;
    if (at >= int(d->view.size()) || d->view[at]->id != bookmark) {
        at = d->positionOf(bookmark); // a cancelled new row moved the rest
        if (at < 0)
            return false;
    }
    d->cur = at;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

bool Dataset::bookmarkValid(Bookmark bookmark) const
{
    if (!d->active || bookmark == InvalidBookmark)
        return false;
    // A bookmark counts as valid only while its row is in the current filtered view.
    return d->positionOf(bookmark) >= 0;
}

QVariant Dataset::valueAt(int recNo, const QString &fieldName) const
{
    if (recNo < 1 || recNo > int(d->view.size()))
        return {};
    const int idx = d->indexOf(fieldName);
    if (idx < 0) {
        qCCritical(lcDb, "%s has no field %s", qPrintable(d->label()), qPrintable(fieldName));
        return {};
    }
    Row *row = d->view[recNo - 1];
    // While that row is being edited, stored fields read from the edit buffer, so unsaved changes
    // show. Lookup fields are still computed from the row's stored values.
    if (row == d->editRow && d->editing() && d->fields[idx]->m_kind != FieldKind::Lookup)
        return d->buffer[idx];
    return d->valueIn(row, idx);
}

bool Dataset::setFilter(const QString &expression)
{
    // An empty expression only removes the expression filter; the callback filter is kept.
    if (expression.trimmed().isEmpty()) {
        d->filterExpr.reset();
        d->filterText.clear();
    } else {
        QString error;
        auto expr = FilterExpr::parse(expression, &error);
        // A parse error keeps the previous filter and records the message in `lastError`.
        if (!expr) {
            d->lastError = error;
            return false;
        }
        d->filterExpr = std::move(expr);
        d->filterText = expression;
        d->filterBound = false;
        d->filterTried = false;
        // Binding is checked at once only when active. Otherwise `filterTried` set to false makes
        // `accepts` bind it on first use. A failed bind leaves no expression filter, and the view
        // is not rebuilt.
        if (d->active && !d->bindFilter()) {
            d->filterExpr.reset();
            d->filterText.clear();
            return false;
        }
    }
    // A new expression changes the view only while filtering is on, but it is kept for later
    // `setFiltered(true)`.
    if (d->active && d->filtered) {
        if (!d->checkBrowseMode())
            return false;
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
    return true;
}

QString Dataset::filter() const
{
    return d->filterText;
}

void Dataset::setFilterFunction(std::function<bool(const Dataset &)> accept)
{
    // The callback is stored even when `checkBrowseMode` fails. In that case the view is not
    // rebuilt until a later rebuild.
    d->filterFn = std::move(accept);
    if (d->active && d->filtered && d->checkBrowseMode()) {
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
}

void Dataset::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    if (d->active && !d->checkBrowseMode())
        return;
    d->filtered = on;
    if (d->active) {
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
}

bool Dataset::filtered() const
{
    return d->filtered;
}

void Dataset::setSort(const QString &sort)
{
    // Sort text is resolved into field indexes here only when active, so it can be set before the
    // fields exist.
    if (d->active && !d->checkBrowseMode())
        return;
    d->sortText = sort;
    if (d->active) {
        d->resolveSort();
        d->rebuildView();
        d->notify(DatasetChange::RowsChanged);
        d->scrolled();
    }
}

QString Dataset::sort() const
{
    return d->sortText;
}

} // namespace qdb
