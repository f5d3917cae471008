/*
 * Reads and writes the per-company service_list. The free functions return the categories, the
 * items of one category, a single amount, and a picker's list. RepairCatalogue keeps a
 * cached-updates dataset: open() fills it, addRow() and the grid change it, and save() drops blank
 * rows and renumbers before writePending() writes. Writes go through writeDecided with
 * holdAsShown, so they happen only while the stored rows still match the query as it was read.
 * Otherwise every pending edit is dropped and the query runs again.
 */
#include "service/repaircatalogue.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "common/likepattern.h"
#include "service/repairreads.h"

namespace quelt::repair {

Expected<QStringList> catalogueCategories(qdb::Connection &db, const QString &comp)
{
    return readTexts(db, QStringLiteral("select distinct item_cat from service_list where comp = ? order by item_cat"),
                     {comp});
}

Expected<QStringList> catalogueItems(qdb::Connection &db, const QString &comp, const QString &category)
{
    return readTexts(db,
                     QStringLiteral("select item_name from service_list where comp = ? and item_cat = ?"
                                    " order by sn, qrowid"),
                     {comp, category});
}

std::optional<double> catalogueAmount(qdb::Connection &db, const QString &comp, const QString &category,
                                      const QString &item)
{
    const Expected<std::vector<QVariantList>> rows =
        readRows(db,
                 QStringLiteral("select item_p from service_list where comp = ? and item_cat = ? and item_name = ?"
                                " order by sn, qrowid limit 1"),
                 {comp, category, item}, QString());
    // A failed read, a missing row and a null amount all give nullopt, so a caller cannot tell an
    // error from an absent price.
    if (!rows || rows->empty() || rows->front().value(0).isNull())
        return std::nullopt;
    return storedNumber(rows->front().value(0));
}

QString catalogueRowNumber(int position)
{
    // The position is padded with zeros to width 2: 3 gives "03", 12 gives "12", and 120 gives
    // "120".
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

Result openCatalogueList(qdb::Dataset &list, const QString &keyword, const QString &category)
{
    // A non-empty category wins over the keyword, which is then ignored.
    if (!category.isEmpty())
        return reopenRows(
            list, QStringLiteral("select * from service_list where comp = ? and item_cat = ? order by sn, qrowid"),
            {main_comp, category});
    // The same pattern is bound to both LIKE conditions, each declared with '!' as the escape
    // character.
    const QString pattern = literalContainsPattern(keyword);
    return reopenRows(list,
                      QStringLiteral("select * from service_list where (item_cat like ? escape '!'"
                                     " or item_name like ? escape '!')"
                                     " and comp = ? order by item_cat, sn, qrowid"),
                      {pattern, pattern, main_comp});
}

RepairCatalogue::RepairCatalogue(qdb::Connection &db) : m_db(db), m_rows(&db)
{
    m_rows.setName(QStringLiteral("serlistQuery"));
    // With cached updates, edits and removals stay pending in the dataset until writePending
    // writes them together.
    m_rows.setCachedUpdates(true);
}

Result RepairCatalogue::open(const QString &keyword)
{
    // An empty keyword lists every row of main_comp, ordered only by sn and row id.
    if (keyword.isEmpty())
        return reopenRows(m_rows, QStringLiteral("select * from service_list where comp = ? order by sn, qrowid"),
                          {main_comp});
    const QString pattern = literalContainsPattern(keyword);
    return reopenRows(m_rows,
                      QStringLiteral("select * from service_list where comp = ?"
                                     " and (item_name like ? escape '!' or item_cat like ? escape '!')"
                                     " order by sn, qrowid"),
                      {main_comp, pattern, pattern});
}

void RepairCatalogue::addRow()
{
    m_rows.append();
    // New rows are stamped with main_comp so they belong to the company being edited and come back
    // on its next open; the amount starts at 0.
    m_rows.fieldByName(QStringLiteral("comp")).setValue(main_comp);
    m_rows.fieldByName(QStringLiteral("item_p")).setValue(0);
}

Result RepairCatalogue::save()
{
    // A row still being edited is posted first, so its values count in the blank check below. A
    // refused post stops the save before anything is removed.
    if (m_rows.isEditing() && !m_rows.post())
        return Result::refused(m_rows.lastError());
    // The loop walks backwards because remove() shifts the later rows up, so a forward walk would
    // skip the row after each removal. For example, with rows 2 and 3 blank, row 3 goes first and
    // then row 2.
    for (int row = m_rows.recordCount(); row >= 1; --row) {
        if (m_rows.valueAt(row, QStringLiteral("item_cat")).toString().trimmed().isEmpty()
            || m_rows.valueAt(row, QStringLiteral("item_name")).toString().trimmed().isEmpty()) {
            m_rows.setRecNo(row);
            m_rows.remove();
        }
    }
    // Only rows whose sn differs from their 1-based position are edited, so an unchanged order
    // adds no pending changes. For example, after row 2 of 3 is removed, the old row 3 now sits at
    // position 2 and gets "02".
    for (int row = 1; row <= m_rows.recordCount(); ++row) {
        const QString number = catalogueRowNumber(row);
        if (m_rows.valueAt(row, QStringLiteral("sn")).toString() == number)
            continue;
        m_rows.setRecNo(row);
        m_rows.edit();
        m_rows.fieldByName(QStringLiteral("sn")).setValue(number);
        m_rows.post();
    }
    return writePending();
}

Result RepairCatalogue::writePending()
{
    if (m_rows.isEditing() && !m_rows.post())
        return Result::refused(m_rows.lastError());
    // The list is written by key from the rows shown, renumbered: another
    // clerk's save meanwhile would be overwritten row by row, so the rows
    // are first decided on as they were read. The company's catalogue has
    // no stored row of its own to be gone: the record's statement answers
    // always, the lock and the list decide.
    Result written = writeDecided(m_db,
                                  [this] {
                                      // The comparison uses the dataset's own SQL and parameters,
                                      // which are the query as last opened, under a lock keyed by
                                      // table and company.
                                      return holdAsShown(m_db, listLock({QStringLiteral("service_list"), main_comp}),
                                                         {{&m_rows, m_rows.sql(), m_rows.params()}});
                                  },
                                  {&m_rows});
    // No longer as shown: the edits go and the list is read again.
    if (refusedAsShownNoMore(written)) {
        // cancelBatch discards every pending edit before the same query reopens. If that reread
        // also fails, both messages are joined into the refusal.
        m_rows.cancelBatch();
        if (Result reread = reopenRows(m_rows, m_rows.sql(), m_rows.params()); !reread)
            return Result::refused(written.message() + QStringLiteral("\n") + reread.message());
    }
    // The write's result is returned even after a successful reread, so the caller still sees the
    // refusal.
    return written;
}

} // namespace quelt::repair
