#pragma once

// Pieces the imports share when they turn outside orders (a spreadsheet, a
// web-shop export) into documents: the company's products looked up once
// per number (or many numbers at once), a currency's rate, and the unit
// price and discount of an imported line, which never divide by zero.

#include "common/result.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt {

/// What an imported line copies from the product master.
struct ImportedProduct {
    QString name;       // item_name
    QString unit;       // item_ps
    QVariant listPrice; // item_p0 as stored (null when it has none)
};

/// The products of one company, each read at most once per import.
class ImportProductCache {
public:
    ImportProductCache(qdb::Connection &conn, const QString &comp);
    /// Reads the products of all these numbers at once (a few statements
    /// for many numbers); false when a read fails (`error()` tells).
    bool preload(const QSet<QString> &itemNos);
    /// The product of that number, or nothing when the company has none
    /// (or the read failed: `failed()` then tells).
    std::optional<ImportedProduct> find(const QString &itemNo);
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    qdb::Connection &m_conn;
    QString m_comp;
    QHash<QString, std::optional<ImportedProduct>> m_known;
    QString m_error;
};

/// Runs `select` for many keys, a chunk of them at a time: its "%1" stands
/// for the chunk's "?, ?, ..." and `fixed` for the values bound before them.
/// Every row read goes to `take`; false when a read fails.
bool readByKeys(qdb::Connection &conn, const QString &select, const QVariantList &fixed, const QSet<QString> &keys,
                const std::function<void(const QVariantList &)> &take);

/// `cuery_num` of a currency of the company; an invalid value when the
/// company has no such currency (or the read failed: `ok` then false).
QVariant importCurrencyRate(qdb::Connection &conn, const QString &comp, const QString &currency, bool *ok = nullptr);

/// Sets fields of the row being entered (a document session's header or
/// line) by name; a null value stores none.
void setFields(qdb::Dataset &row, std::initializer_list<std::pair<const char *, QVariant>> values);

/// Documents are written for the logged-in company (a document session's):
/// refused for another company's rows.
Result writesForLogin(const QString &comp);

/// The unit price of an imported line, the subtotal over the quantity
/// rounded with `pattern`; 0 for a quantity of 0.
double importedUnitPrice(double subtotal, double quantity, const QString &pattern);

/// The discount percent of a unit price against the list price, rounded
/// with "%.0f"; 0 when the product has no list price.
qint64 importedDiscount(double unitPrice, double listPrice);

} // namespace quelt
