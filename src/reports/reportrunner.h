#pragma once

// What the runs of the reports share: this login's scratch rows of one
// report key in `report1` or `report2` (read and deleted by company, user,
// computer and key, so that another user's rows and the same user's rows
// on another computer stay), or in `ptemp` or `ptemp1`, which have no key
// (by company, user and computer), and opening a result's rows.

#include "common/documentfilter.h"
#include "common/result.h"
#include "reports/reportdefinition.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qdb {
class Connection;
class Dataset;
enum class FieldType;
} // namespace qdb
namespace qrep {
class KeyedRows;
} // namespace qrep

namespace quelt {

class ScratchRows {
public:
    /// `key`: the report key of `report1` and `report2`; empty for a table
    /// without one (`ptemp`, `ptemp1`).
    ScratchRows(qdb::Connection &db, const QString &table, const QString &key = QString());

    /// "<prefix>comp = ? and <prefix>account = ? and <prefix>login_host = ?
    /// and <prefix>type = ?" (without the key when there is none), bound
    /// with ownerValues().
    QString ownerCondition(const QString &prefix = QString()) const;
    QVariantList ownerValues() const;

    /// Deletes this login's rows of the key.
    bool clear();
    /// Appends one row per entry, `columns` holding its values, many rows a
    /// statement.
    bool append(const QStringList &columns, const std::vector<QStringList> &rows);
    /// Appends the rows of a select in one statement: `selectList` gives
    /// the values of `columns`, `fromWhere` the rest of the select with its
    /// `values`.
    bool appendSelected(const QStringList &columns, const QString &selectList, const QString &fromWhere,
                        const QVariantList &values);
    QString lastError() const;

private:
    QString insertHead(const QStringList &columns) const;

    qdb::Connection &m_db;
    QString m_table;
    QString m_key;
};

/// addRange() (common/documentfilter.h) whose bounds, on SQLite, are marked as mostly true: its
/// planner would take a date range for a narrow one and sort the range's
/// rows, where walking an index in the list's order reads a page at once.
void addLikelyRange(const qdb::Connection &db, QString &sql, QVariantList &values, const QString &column,
                    const QString &from, const QString &to);
/// Appends " and <column> = ?" with `value` bound; nothing when it is empty
/// (a filter left blank).
void addEqual(QString &sql, QVariantList &values, const QString &column, const QString &value);
/// The end of the texts that begin with `prefix` (not empty): the prefix
/// with its last character one code point higher, above every such text in
/// byte order.
QString prefixUpperBound(const QString &prefix);
/// Appends a condition that `column` begins with `prefix` (nothing when it
/// is empty), as a byte-order range that an index on the column serves.
void addStartsWith(QString &sql, QVariantList &values, const QString &column, const QString &prefix);

/// A number as plain text with up to 15 significant digits: -3, 2.5.
QString plainNumber(double value);
/// The select expression giving a number column's plain text, the same on
/// both engines: -3, 2.5.
QString plainNumberSql(const QString &column);

/// Opens `sql` with `values` on `db` as a dataset named `name` (the name a
/// layout reads it by).
Expected<std::unique_ptr<qdb::Dataset>> openRows(qdb::Connection &db, const QString &name, const QString &sql,
                                                 const QVariantList &values);
/// The current row's values of the fields `keptOn` names, separated by ";"
/// (PrintSource::keptOn); blank texts without a row.
QVariantList keptValues(const QString &keptOn, const qdb::Dataset *rows);
/// The sources of a run's print read once (PrintSource::readOnce), by
/// name, keyed by their `keys`; those of `rowPerKeyOf` give a row to each
/// key of the source they name, those of `detailOf` follow the rows of the
/// one they name.
Expected<std::map<QString, std::shared_ptr<qrep::KeyedRows>>>
readKeyedSources(qdb::Connection &db, const std::vector<ReportResult::PrintSource> &sources);
/// Opens `rows` anew with `sql` and `values`; with `pageKeys` (the unique
/// order of the rows, `sql` then without an order) only the first page is
/// read and the grid reads on as it scrolls (qdb::Dataset::setKeyPaging).
Result reopen(qdb::Dataset &rows, const QString &sql, const QVariantList &values, const QStringList &pageKeys = {});
/// Fills `rows` in memory with `columns` ("F.." numbers read from the text,
/// the rest texts) and one row per entry, as a grid shows and a layout
/// prints them: computed rows without a round trip through scratch rows.
void showRows(qdb::Dataset &rows, const QStringList &columns, const std::vector<QStringList> &values);
/// The same with the columns' types given and the rows' values as read
/// (each converted to its column's type): a select's rows shown as they
/// were read, with values the program computes.
void showRows(qdb::Dataset &rows, const std::vector<std::pair<QString, qdb::FieldType>> &columns,
              const std::vector<QVariantList> &values);
/// The same with each row made by `next` in place (one value a column,
/// each converted to its column's type) until it returns false: rows
/// taken straight from a statement, without a list of them in between.
void showRows(qdb::Dataset &rows, const std::vector<std::pair<QString, qdb::FieldType>> &columns,
              const std::function<bool(std::vector<QVariant> &row)> &next);

} // namespace quelt
