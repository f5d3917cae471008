#pragma once

// Pieces the imports share when they turn outside orders (a spreadsheet, a
// web-shop export) into documents: the company's products looked up once
// per number, a currency's rate, and the unit price and discount of an
// imported line, which never divide by zero.

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace qdb {
class Connection;
}

namespace quelt {

/// What an imported line copies from the product master.
struct ImportedProduct {
    QString name;       // item_name
    QString unit;       // item_ps
    double listPrice = 0;  // item_p0
};

/// The products of one company, each read at most once per import.
class ImportProductCache {
public:
    ImportProductCache(qdb::Connection &conn, const QString &comp);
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

/// `cuery_num` of a currency of the company; an invalid value when the
/// company has no such currency.
QVariant importCurrencyRate(qdb::Connection &conn, const QString &comp, const QString &currency);

/// The unit price of an imported line, the subtotal over the quantity
/// rounded with `pattern`; 0 for a quantity of 0.
double importedUnitPrice(double subtotal, double quantity, const QString &pattern);

/// The discount percent of a unit price against the list price, rounded
/// with "%.0f"; 0 when the product has no list price.
qint64 importedDiscount(double unitPrice, double listPrice);

} // namespace quelt
