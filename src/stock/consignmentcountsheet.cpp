/*
 * Keeps one count sheet as two cached-update datasets, its header row in `stock_m2` and its lines
 * in `stock_item2`, both opened by company, kind word and number. Edits stay in memory until
 * `save`, `review` or `remove` writes inside a transaction. The stored sheet is first held as
 * shown, and a refusal because it changed meanwhile reopens it as stored. Lines are numbered from
 * `m_lineCounter`, which is the highest stored `stock_sn`. Whenever the lines open, a hook on
 * `item_q5` rewrites the line's `item_q6` from its book.
 */
#include "stock/consignmentcountsheet.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/sys/clock.h"

#include <QSet>

namespace quelt::stock {

namespace {

QString text(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

void setText(qdb::Dataset &ds, const char *name, const QVariant &value)
{
    ds.fieldByName(QLatin1String(name)).setValue(value);
}

// Enters edit mode only when the dataset is not already editing, so callers can set several fields
// without checking the row's state first.
void editRow(qdb::Dataset &ds)
{
    if (!ds.isEditing())
        ds.edit();
}

} // namespace

// Used by both `renumber` and `save`, so a proposed number and a claimed one come from the same
// series: `stock_m2`, the kind's word and the company.
NumberSource countSheetNumbers(const CountKind &kind, const QString &comp)
{
    NumberSource source;
    source.table = QStringLiteral("stock_m2");
    source.kind = kind.word;
    source.comp = comp;
    return source;
}

ConsignmentCountSheet::ConsignmentCountSheet(qdb::Connection &db, const CountKind &kind)
    : m_db(db), m_kind(kind), m_header(&db), m_lines(&db)
{
    m_header.setName(QStringLiteral("stockQuery"));
    m_lines.setName(QStringLiteral("itemQuery"));
    // With cached updates, appends, edits and removals stay in memory until `updateBatches` or
    // `updateBatch` writes them, and `cancelBatch` can drop them.
    m_header.setCachedUpdates(true);
    m_lines.setCachedUpdates(true);
    // A counted quantity keeps its line's difference from the book.
    m_lines.afterOpen = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("item_q5")).onChange = [](qdb::Field &counted) {
            qdb::Dataset &line = counted.dataset();
            const double book = line.fieldByName(QStringLiteral("item_q4")).asDouble();
            // The difference is book minus counted, rounded by `main_qty_fmt`: a book of 10 and a
            // count of 7 store 3, and a count of 12 stores -2.
            line.fieldByName(QStringLiteral("item_q6")).setValue(roundFmt(main_qty_fmt, book - counted.asDouble()));
        };
    };
}

bool ConsignmentCountSheet::isReviewed() const
{
    // Reviewed means `stock_lock` holds a name, which `review(true)` writes and `review(false)`
    // clears.
    return m_header.isActive() && !m_header.isEmpty() && !text(m_header, "stock_lock").isEmpty();
}

QString ConsignmentCountSheet::number() const
{
    return m_header.isActive() && !m_header.isEmpty() ? text(m_header, "stock_no") : QString();
}

CountScope ConsignmentCountSheet::scope() const
{
    // The last member is the sheet's own number only once it is stored; a new sheet passes an
    // empty one.
    return {main_comp,
            text(m_header, "stock_ip"),
            text(m_header, "stock_store"),
            text(m_header, "stock_date1"),
            text(m_header, "stock_date"),
            m_new ? QString() : number()};
}

// Every reload goes through here: open, browse, add, delete and reshowing after a refusal.
// `addNew` calls it with an empty number to get both datasets open before appending.
Result ConsignmentCountSheet::openSheet(const QString &number)
{
    m_header.close();
    m_header.setSql(QStringLiteral("select * from stock_m2 where comp = ? and stock_type = ? and stock_no = ?"));
    m_header.setParams({main_comp, m_kind.word, number});
    if (!m_header.open())
        return Result::refused(m_header.lastError());
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from stock_item2 where comp = ? and stock_type = ? and stock_no = ?"
                                  " order by stock_sn"));
    m_lines.setParams({main_comp, m_kind.word, number});
    if (!m_lines.open())
        return Result::refused(m_lines.lastError());
    m_new = false;
    m_lineCounter = 0;
    m_booksRead.clear(); // a stored sheet keeps the book it was saved with
    // Lines are read in `stock_sn` order, so the last row carries the highest serial. For serials
    // "001" to "007" the counter becomes 7 and the next appended line gets "008".
    if (!m_lines.isEmpty()) {
        m_lines.last();
        m_lineCounter = text(m_lines, "stock_sn").toInt();
        m_lines.first();
    }
    return {};
}

Result ConsignmentCountSheet::openNumber(const QString &number)
{
    return openSheet(number);
}

Expected<bool> ConsignmentCountSheet::browse(bool forward)
{
    bool ok = true;
    // The neighbour is chosen by string comparison of numbers. With nothing open, `number()` is
    // empty, so forward finds the lowest number of the kind.
    const std::vector<QVariantList> rows = m_db.rows(
        QStringLiteral("select stock_no from stock_m2 where comp = ? and stock_type = ? and stock_no ")
            + (forward ? QStringLiteral("> ? order by stock_no") : QStringLiteral("< ? order by stock_no desc"))
            + QStringLiteral(" limit 1"),
        {main_comp, m_kind.word, number()}, &ok);
    if (!ok)
        return Result::refused(m_db.lastError());
    if (rows.empty())
        return false;
    if (Result opened = openSheet(rows.front().value(0).toString()); !opened)
        return opened;
    return true;
}

Result ConsignmentCountSheet::openLatest(const QString &store)
{
    bool ok = true;
    const std::vector<QVariantList> rows =
        m_db.rows(QStringLiteral(
                      "select stock_no from stock_m2 where comp = ? and stock_type = ? order by stock_no desc limit 1"),
                  {main_comp, m_kind.word}, &ok);
    if (!ok)
        return Result::refused(m_db.lastError());
    // A kind with no stored sheet starts a new one dated today in the given warehouse.
    if (rows.empty())
        return addNew(qsys::dateText(qsys::today()), store);
    return openSheet(rows.front().value(0).toString());
}

Result ConsignmentCountSheet::addNew(const QString &date, const QString &store)
{
    if (Result opened = openSheet(QString()); !opened)
        return opened;
    m_header.append();
    setText(m_header, "comp", main_comp);
    setText(m_header, "stock_type", m_kind.word);
    setText(m_header, "stock_date", date);
    setText(m_header, "stock_store", store);
    // The sheet is marked new before it is numbered. If `renumber` fails, the sheet stays new with
    // no number.
    m_new = true;
    return renumber();
}

Result ConsignmentCountSheet::renumber()
{
    // The number is only proposed here, from a stem built from `main_no_prefix` and the count
    // date. `save` claims it under the numbering lock and may hand back another.
    const Expected<QString> next = nextNumber(m_db, countSheetNumbers(m_kind, main_comp),
                                              numberStem(main_no_prefix, text(m_header, "stock_date")));
    if (!next)
        return next.result();
    editRow(m_header);
    setText(m_header, "stock_no", *next);
    return {};
}

Result ConsignmentCountSheet::setParty(const QString &code, const QString &fullName)
{
    // The party can be chosen only on a sheet that is not yet stored.
    if (!m_new)
        return Result::refused(QStringLiteral("對象編號只能在新增時指定!"));
    const Expected<QString> previous = previousCountDate(m_db, m_kind, main_comp, code);
    if (!previous)
        return previous.result();
    editRow(m_header);
    setText(m_header, "stock_ip", code);
    setText(m_header, "stock_name", fullName);
    setText(m_header, "stock_date1", *previous);
    // The current date is applied again so `countDateFrom` can move it up to the party's previous
    // count; a new sheet is then renumbered by the date it ends up with.
    return setDate(text(m_header, "stock_date"));
}

Result ConsignmentCountSheet::setDate(const QString &date)
{
    const QString taken = countDateFrom(date, text(m_header, "stock_date1"));
    editRow(m_header);
    setText(m_header, "stock_date", taken);
    // A stored sheet keeps its number even when its date changes.
    return m_new ? renumber() : Result();
}

Result ConsignmentCountSheet::appendLine(const CountLine &line, std::optional<double> price)
{
    // The product is looked up first, so an unknown product is refused before any row is appended.
    const Expected<CountProduct> product =
        countProduct(m_db, m_kind, main_comp, text(m_header, "stock_ip"), line.itemNo);
    if (!product)
        return product.result();
    // A line still being edited is posted before the next one is appended.
    if (m_lines.isEditing())
        m_lines.post();
    m_lines.append();
    setText(m_lines, "comp", main_comp);
    setText(m_lines, "stock_type", m_kind.word);
    setText(m_lines, "stock_no", text(m_header, "stock_no"));
    setText(m_lines, "stock_date", text(m_header, "stock_date"));
    setText(m_lines, "stock_store", text(m_header, "stock_store"));
    // The serial is zero-padded to three digits: a counter at 7 becomes "008".
    setText(m_lines, "stock_sn", QStringLiteral("%1").arg(++m_lineCounter, 3, 10, QLatin1Char('0')));
    setText(m_lines, "item_no", line.itemNo);
    setText(m_lines, "item_name", product->name);
    setText(m_lines, "item_ps", product->unit);
    setText(m_lines, "item_p", roundFmt(main_price_fmt, price.value_or(product->price)));
    setText(m_lines, "item_sp", line.colour);
    setText(m_lines, "item_sp1", line.size);
    // The four book quantities are set only when the count brings a book, and before `item_q5`, so
    // the difference hook reads this line's `item_q4`.
    if (line.hasBook) {
        setText(m_lines, "item_q1", line.previous);
        setText(m_lines, "item_q2", line.placed);
        setText(m_lines, "item_q3", line.returned);
        setText(m_lines, "item_q4", line.balance);
    }
    setText(m_lines, "item_q5", line.counted);
    m_lines.post();
    return {};
}

Result ConsignmentCountSheet::loadAll()
{
    // A reviewed sheet cannot load lines.
    if (isReviewed())
        return Result::refused(QStringLiteral("已審核不可以再載入!"));
    // The last argument tells `loadAllCounts` whether the sheet already has lines.
    const Expected<std::vector<CountLine>> counts = loadAllCounts(m_db, m_kind, scope(), !m_lines.isEmpty());
    if (!counts)
        return counts.result();
    // A product gone from the product list leaves its line out; the others load.
    Result outcome;
    for (const CountLine &line : *counts) {
        // Only the first refusal is kept as the outcome; later lines are still appended.
        if (Result added = appendLine(line, std::nullopt); !added && outcome)
            outcome = added;
    }
    // Everything read is remembered, including lines that were refused. `save` keeps only the
    // products still on the sheet.
    m_booksRead = *counts;
    return outcome;
}

Result ConsignmentCountSheet::addPicked(const QString &itemNo, double cost)
{
    QStringList onSheet;
    // Rows are numbered from 1. The item numbers already on the sheet let `pickedProductCounts`
    // leave those products out.
    for (int row = 1; row <= m_lines.recordCount(); ++row)
        onSheet << m_lines.valueAt(row, QStringLiteral("item_no")).toString();
    const Expected<std::vector<CountLine>> counts = pickedProductCounts(m_db, m_kind, scope(), itemNo, onSheet);
    if (!counts)
        return counts.result();
    for (const CountLine &line : *counts) {
        // Stops at the first refusal, and lines added before it stay. Picked lines are not added
        // to `m_booksRead`, so `save` does not recheck them.
        if (Result added = appendLine(line, cost); !added)
            return added;
    }
    return {};
}

void ConsignmentCountSheet::setCounted(double quantity)
{
    editRow(m_lines);
    // Writing `item_q5` fires the difference hook, which updates `item_q6` on the same row.
    setText(m_lines, "item_q5", quantity);
    m_lines.post();
}

Expected<NumberClaim> ConsignmentCountSheet::save()
{
    if (isReviewed())
        return Result::refused(QStringLiteral("已審核不可以存檔!"));
    if (Result header = checkSheetHeader(scope()); !header)
        return header;
    if (m_lines.isEditing())
        m_lines.post();
    // Rows whose item number is blank are dropped, walking backwards so a removal does not shift
    // rows not yet visited.
    for (int row = m_lines.recordCount(); row >= 1; --row) {
        if (m_lines.valueAt(row, QStringLiteral("item_no")).toString().trimmed().isEmpty()) {
            m_lines.setRecNo(row);
            m_lines.remove();
        }
    }
    // The book loaded, of the products still on the sheet, is read again
    // inside the save: one another clerk moved meanwhile is not stored.
    QSet<QString> onSheet;
    for (int row = 1; row <= m_lines.recordCount(); ++row)
        onSheet.insert(m_lines.valueAt(row, QStringLiteral("item_no")).toString());
    std::vector<CountLine> read;
    for (const CountLine &line : m_booksRead)
        if (onSheet.contains(line.itemNo))
            read.push_back(line);
    // Runs inside the save's transaction with the number finally claimed, which for a new sheet
    // can differ from the one shown.
    auto write = [this, &read](const QString &number) -> Result {
        // A new sheet has no stored version to hold, so only a stored one is checked against what
        // was shown.
        if (!m_new)
            if (Result held = holdShown(QStringLiteral("已審核不可以存檔!")); !held)
                return held;
        if (Result book = recheckCounts(m_db, m_kind, scope(), read); !book)
            return book;
        editRow(m_header);
        setText(m_header, "stock_no", number);
        setText(m_header, "stock_save", main_user_name);
        setText(m_header, "stock_savetime", qsys::dateText(qsys::today()));
        m_header.post();
        // Every line is rewritten with the header's number, date and warehouse, so lines follow
        // the header's edits and any renumbering.
        for (int row = 1; row <= m_lines.recordCount(); ++row) {
            m_lines.setRecNo(row);
            m_lines.edit();
            setText(m_lines, "stock_no", number);
            setText(m_lines, "stock_date", text(m_header, "stock_date"));
            setText(m_lines, "stock_store", text(m_header, "stock_store"));
            m_lines.post();
        }
        QString error;
        if (!qdb::updateBatches(m_db, {&m_lines, &m_header}, &error))
            return Result::refused(error);
        return {};
    };
    // For a stored sheet, the claim carries its own number unchanged.
    const QString number = text(m_header, "stock_no");
    NumberClaim claim{number, numberStem(main_no_prefix, text(m_header, "stock_date"))};
    if (m_new) {
        Expected<NumberClaim> saved =
            saveNumbered(m_db, countSheetNumbers(m_kind, main_comp), claim.number, claim.stem, write);
        if (!saved)
            return saved;
        claim = *saved;
    } else {
        qdb::Transaction transaction(m_db);
        Result written = write(number);
        // A failed commit is also treated as a refusal, so the rollback below runs for it too.
        if (written && !transaction.commit())
            written = Result::refused(m_db.lastError());
        if (!written) {
            transaction.rollback();
            // A refusal caused by another clerk reloads the stored sheet. Any other refusal keeps
            // the cached edits so the save can be tried again.
            showStoredIfShownNoMore(written);
            return written;
        }
    }
    // The batches are accepted only after a successful write, and the remembered book is dropped
    // because it is now stored.
    m_header.acceptBatch();
    m_lines.acceptBatch();
    m_new = false;
    m_booksRead.clear();
    // Only what changed here was written, over rows another clerk may have
    // saved since the sheet was shown: what is stored now is shown.
    if (Result shown = openSheet(claim.number); !shown)
        return shown;
    return claim;
}

Result ConsignmentCountSheet::remove()
{
    if (m_new)
        return Result::refused(QStringLiteral("尚未存檔的盤點單不可以刪除!"));
    if (isReviewed())
        return Result::refused(QStringLiteral("已審核不可以刪除!"));
    const QString number = this->number();
    const QVariantList key{main_comp, m_kind.word, number};
    {
        qdb::Transaction transaction(m_db);
        // The stored sheet is held inside the transaction before anything is deleted. Lines are
        // deleted before the header.
        if (Result held = holdShown(QStringLiteral("已審核不可以刪除!")); !held) {
            transaction.rollback();
            showStoredIfShownNoMore(held);
            return held;
        }
        if (!m_db.exec(QStringLiteral("delete from stock_item2 where comp = ? and stock_type = ? and stock_no = ?"),
                       key)
            || !m_db.exec(QStringLiteral("delete from stock_m2 where comp = ? and stock_type = ? and stock_no = ?"),
                          key)
            || !transaction.commit())
            return Result::refused(m_db.lastError());
    }
    bool ok = true;
    // The sheet with the next lower number is opened. If there is none, `openLatest` is used,
    // which may start a new sheet. `m_header` still holds the deleted sheet's warehouse at this
    // point.
    const std::vector<QVariantList> before =
        m_db.rows(QStringLiteral("select stock_no from stock_m2 where comp = ? and stock_type = ? and stock_no < ?"
                                 " order by stock_no desc limit 1"),
                  key, &ok);
    if (!ok)
        return Result::refused(m_db.lastError());
    if (before.empty())
        return openLatest(text(m_header, "stock_store"));
    return openSheet(before.front().value(0).toString());
}

Result ConsignmentCountSheet::review(bool reviewed)
{
    if (m_new)
        return Result::refused(QStringLiteral("請先存檔!"));
    // The sheet reviewed is the one shown.
    qdb::Transaction transaction(m_db);
    if (Result held = holdShown(QString()); !held) {
        transaction.rollback();
        showStoredIfShownNoMore(held);
        return held;
    }
    editRow(m_header);
    setText(m_header, "stock_lock", reviewed ? main_user_name : QString());
    setText(m_header, "stock_locktime", reviewed ? qsys::dateText(qsys::today()) : QString());
    m_header.post();
    if (!m_header.updateBatch() || !transaction.commit()) {
        // The header's own error is preferred over the connection's. `cancelBatch` drops the
        // reviewer edit, so the header shows as stored again.
        const QString error = m_header.lastError().isEmpty() ? m_db.lastError() : m_header.lastError();
        transaction.rollback();
        m_header.cancelBatch();
        return Result::refused(error);
    }
    return {};
}

// Inside a write's transaction: the stored sheet held and decided on as the
// window showed it (another clerk's save, review or delete meanwhile).
Result ConsignmentCountSheet::holdShown(const QString &approvedRefusal) const
{
    // `holdAsShown` receives the sheet's key, a query reading `stock_lock`, the text to refuse
    // with when the sheet is reviewed, and each dataset's SQL and parameters.
    const QVariantList key{main_comp, m_kind.word, number()};
    return holdAsShown(m_db,
                       {{QStringLiteral("stock_m2"), main_comp, m_kind.word, number()},
                        QStringLiteral("select stock_lock from stock_m2 where comp = ? and stock_type = ? and "
                                       "stock_no = ?"),
                        key,
                        approvedRefusal},
                       {{&m_header, m_header.sql(), m_header.params()}, {&m_lines, m_lines.sql(), m_lines.params()}});
}

// After a refusal because the sheet is no longer as shown: its edits are
// dropped and it is shown as stored (gone: the one before it).
void ConsignmentCountSheet::showStoredIfShownNoMore(const Result &refusal)
{
    // Only refusals that `refusedAsShownNoMore` recognises are acted on; others leave the sheet
    // untouched.
    if (!refusedAsShownNoMore(refusal))
        return;
    const QString shown = number();
    // If the shown number can no longer be opened, or its header is gone, the latest sheet of the
    // kind is opened instead.
    if (!openSheet(shown) || m_header.isEmpty())
        static_cast<void>(openLatest(text(m_header, "stock_store")));
}

} // namespace quelt::stock
