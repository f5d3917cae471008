#pragma once

// Builders of test data: a company, a warehouse, a product, a party and a
// stored document, each with defaults a test can change in one call:
//
//   qtest::Product(QStringLiteral("A001")).name(QStringLiteral("螺絲")).listPrice(100).cost(60).store(db, comp);
//   qtest::Document(QStringLiteral("進貨"), QStringLiteral("R1130501001"))
//       .date(QStringLiteral("2024/05/01")).party(QStringLiteral("S001"))
//       .line(QStringLiteral("A001"), 100, 10).store(db, comp);
//
// Every builder writes with bound values; a failed write fails the running
// test and store() returns false. set() gives any other column a value (or
// null, with QVariant()).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace qdb {
class Connection;
}

namespace qtest {

/// The column values of one row, in the order first set.
class Row {
public:
    /// Sets a column, replacing an earlier value of it.
    void set(const QString &column, const QVariant &value);
    QVariant value(const QString &column) const;
    /// Sets every column of `other`, in its order.
    void setAll(const Row &other);
    /// Inserts the row into `table`; a failure fails the running test.
    bool insert(qdb::Connection &db, const QString &table) const;

private:
    std::vector<std::pair<QString, QVariant>> m_values;
};

/// What every builder shares: its row and set().
template <class Builder>
class RowBuilder {
public:
    Builder &set(const QString &column, const QVariant &value)
    {
        m_row.set(column, value);
        return static_cast<Builder &>(*this);
    }

protected:
    Row m_row;
};

/// A `company` row (currency NT$, comp_K 1) and its currencies in `cuery`,
/// by default NT$ at 1 and US$ at 30.
class Company : public RowBuilder<Company> {
public:
    explicit Company(const QString &name);
    Company &title(const QString &title);
    Company &phone(const QString &phone);
    Company &address(const QString &address);
    /// The currencies stored, in place of NT$ 1 and US$ 30 ({} for none).
    Company &currencies(std::vector<std::pair<QString, double>> currencies);
    bool store(qdb::Connection &db) const;

private:
    std::vector<std::pair<QString, double>> m_currencies;
};

/// A `store` row.
class Warehouse : public RowBuilder<Warehouse> {
public:
    explicit Warehouse(const QString &number);
    Warehouse &keeper(const QString &keeper);
    Warehouse &phone(const QString &phone);
    Warehouse &address(const QString &address);
    bool store(qdb::Connection &db, const QString &comp) const;
};

/// An `item` row, unit "個" and open ("Y"), with its colours (`item_type1`)
/// and sizes (`item_type2`). Prices left unset stay null.
class Product : public RowBuilder<Product> {
public:
    explicit Product(const QString &number);
    Product &name(const QString &name);
    Product &unit(const QString &unit);
    Product &category(const QString &category);
    Product &listPrice(double price); ///< item_p0
    /// The price of level 1..4 (item_p1 .. item_p4).
    Product &levelPrice(int level, double price);
    /// Level prices from level 1 on.
    Product &levelPrices(const std::vector<double> &prices);
    Product &cost(double cost);
    /// The promotion price and whether it applies (item_pt, item_pts).
    Product &promotion(double price, bool on = true);
    Product &picture(const QString &file);
    Product &open(bool open);
    Product &colours(const QStringList &colours);
    Product &sizes(const QStringList &sizes);
    bool store(qdb::Connection &db, const QString &comp) const;

private:
    QString m_number;
    QStringList m_colours, m_sizes;
};

/// A `custom` row: a customer ("C") or a supplier ("S").
class Party : public RowBuilder<Party> {
public:
    Party(const QString &type, const QString &number);
    static Party customer(const QString &number) { return Party(QStringLiteral("C"), number); }
    static Party supplier(const QString &number) { return Party(QStringLiteral("S"), number); }
    Party &name(const QString &name);       ///< cus_name, the short name
    Party &fullName(const QString &name);   ///< cus_fname
    Party &phone(const QString &phone);     ///< cus_tel1
    Party &address(const QString &address); ///< cus_add
    Party &contact(const QString &contact); ///< cus_att
    Party &mail(const QString &mail);
    Party &level(const QString &level); ///< price level "1".."4", "" for list prices
    /// Tax kind ("外加", "內含", "免稅" or "") and rate (cus_text, cus_rate).
    Party &tax(const QString &kind, double rate = 0.05);
    bool store(qdb::Connection &db, const QString &comp) const;
};

/// One line of a Document: quantity, price, and what else the test names.
/// Its amount, discount, stock movement and signed money follow the
/// kind's rules, as the editors compute them. Colour, size and batch are
/// '' unless given, as the editors store them.
class Line : public RowBuilder<Line> {
public:
    Line(const QString &item, double quantity, double price);
    Line &name(const QString &name);
    Line &unit(const QString &unit);
    Line &colour(const QString &colour);
    Line &size(const QString &size);
    Line &batch(const QString &batch);
    Line &listPrice(double price);   ///< item_p0; sets the discount percent too
    Line &allowance(double perUnit); ///< item_ms
    Line &cost(double cost);
    /// The amount stored in place of quantity x price.
    Line &amount(double amount);
    /// The stock movement stored in place of quantity x the kind's sign
    /// (kinds that set it per line).
    Line &movement(double stockNum);
    /// The document line it was drawn from (srec_type, srec_no).
    Line &source(const QString &kind, const QString &number);
    Line &warehouse(const QString &store);

private:
    friend class Document;
    double m_quantity, m_price, m_listPrice = 0, m_allowance = 0;
    std::optional<double> m_amount, m_movement;
};

/// A stored document of a kind: a `stock_m` header, its `stock_item` lines
/// (the kind's own tables: `indus_m`, `indus_item` for manufacturing orders)
/// and payments taken on it (`acct_stock`), with what a save fills in: the
/// kind's record type, side and money sign, line numbers, the header's
/// values on every line, totals and tax, signed and open amounts (amounts
/// through "%.0f", the test logins' pattern). Defaults: dated 2024/05/17
/// (the test clock), warehouse "總倉", NT$ at 1, tax "免稅" at 5%.
class Document : public RowBuilder<Document> {
public:
    Document(const QString &kind, const QString &number);
    Document &date(const QString &date);
    Document &party(const QString &number, const QString &name = {});
    Document &warehouse(const QString &store);
    Document &currency(const QString &code, double rate);
    Document &tax(const QString &kind, double rate = 0.05);
    Document &option(double amount); ///< stock_option, added to the total
    /// Net and tax stored in place of those of the lines (a header the
    /// test chooses); the total and the signed and open amounts follow.
    Document &totals(double net, double tax);
    Document &line(const QString &item, double quantity, double price);
    Document &line(const Line &line);
    /// A payment taken on the document (acct_stock).
    Document &payment(double amount, const QString &method = QStringLiteral("現金"));
    /// Number the lines from this one on ("001" by default): for lines
    /// added to a document stored before, with storeLines().
    Document &firstLine(int n);
    /// Header, lines and payments, in one transaction.
    bool store(qdb::Connection &db, const QString &comp) const;
    /// The lines alone, for a header stored before.
    bool storeLines(qdb::Connection &db, const QString &comp) const;

private:
    struct Stored;
    Stored rows(const QString &comp) const;

    QString m_kind, m_number;
    std::vector<Line> m_lines;
    std::vector<std::pair<double, QString>> m_payments;
    std::optional<std::pair<double, double>> m_totals;
    int m_firstLine = 1;
};

} // namespace qtest
