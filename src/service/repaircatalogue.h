#pragma once

// The repair catalogue (`service_list`): per company, the services a repair
// order charges, each a category, an item and its standard amount. The
// catalogue window edits it as one list, the repair-item picker and the
// repair order read it.
//
//   quelt::repair::RepairCatalogue catalogue(db);
//   catalogue.open();
//   ... rows edited in catalogue.rows() ...
//   catalogue.save();   // rows without category or item go, the rest "01"..
//
// A save decides on the list as it was read: rows another clerk changed,
// added or removed since refuse it, and the list is read again.

#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QStringList>

#include <optional>

namespace quelt::repair {

/// The company's distinct categories, in the order read.
Expected<QStringList> catalogueCategories(qdb::Connection &db, const QString &comp);
/// The items of one category, in the order read.
Expected<QStringList> catalogueItems(qdb::Connection &db, const QString &comp, const QString &category);
/// The amount of the first row of that category and item; none when there
/// is no such row (or its amount is empty).
std::optional<double> catalogueAmount(qdb::Connection &db, const QString &comp, const QString &category,
                                      const QString &item);
/// The catalogue's row number of a position: "01".."09", then "10", "11"...
QString catalogueRowNumber(int position);

/// A picker's list of catalogue rows, ordered by category: those whose
/// category or item holds `keyword` (every row for none), or with
/// `category` set, the rows of that category alone.
Result openCatalogueList(qdb::Dataset &list, const QString &keyword, const QString &category = QString());

class RepairCatalogue {
public:
    explicit RepairCatalogue(qdb::Connection &db);

    qdb::Dataset &rows() { return m_rows; }

    /// Every row of the company, or those whose category or item holds
    /// `keyword` (without regard to case).
    Result open(const QString &keyword = QString());
    /// A new row of the company with the amount 0.
    void addRow();
    /// Drops the rows without category or item, numbers the rest in list
    /// order and writes every pending change (writePending()).
    Result save();
    /// Writes every pending change in one transaction, only while the rows
    /// are stored as they were read: else nothing is written, it is refused
    /// with "資料已被其他使用者修改，請重新查詢！" and the list is read again.
    Result writePending();

private:
    qdb::Connection &m_db;
    qdb::Dataset m_rows;
};

} // namespace quelt::repair
