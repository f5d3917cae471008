/*
 * Fluent builders that put test fixtures straight into the database with plain inserts. Each
 * builder collects column values in a Row, whose set replaces a column already present (compared
 * case-insensitively) and otherwise appends, so later calls win and the first-set order is kept. A
 * store call starts a row with comp, lays the builder's values over it and inserts, adding child
 * rows for currencies, colours and sizes. Document also derives line amounts, stock movement and
 * header totals through the program's own line rules and totals code, then writes the header,
 * lines and payments in one transaction.
 */
#include "support/builders.h"

#include <gtest/gtest.h>

#include "common/documenttotals.h"
#include "common/dockind.h"
#include "common/linerules.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"

namespace qtest {

namespace {

// The test logins' patterns (SessionTest::logIn).
const QString kAmountFormat = QStringLiteral("%.0f");
// The price pattern for the line rules and for a purchase's cost; amounts use kAmountFormat.
const QString kPriceFormat = QStringLiteral("%.2f");

QString twoDigits(int n)
{
    // Padded with zeros to two digits: 1 gives "01" and 12 gives "12"; 100 keeps three digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

/// Colours or sizes of a product, numbered "01", "02", ...
std::vector<Row> listRows(const QString &comp, const QString &item, const QStringList &entries)
{
    // One row per entry, with sn counting from "01" in list order; an empty list gives no rows, so
    // insertAll stores nothing.
    std::vector<Row> rows;
    for (int i = 0; i < entries.size(); ++i) {
        Row &row = rows.emplace_back();
        row.set(QStringLiteral("comp"), comp);
        row.set(QStringLiteral("item_no"), item);
        row.set(QStringLiteral("sn"), twoDigits(i + 1));
        row.set(QStringLiteral("item_type"), entries.at(i));
    }
    return rows;
}

bool insertAll(qdb::Connection &db, const QString &table, const std::vector<Row> &rows)
{
    // Stops at the first failed insert and returns false; rows inserted before it are not undone
    // here.
    for (const Row &row : rows)
        if (!row.insert(db, table))
            return false;
    return true;
}

bool committed(qdb::Transaction &transaction, qdb::Connection &db)
{
    // A failed commit is recorded as a non-fatal gtest failure with the connection's error and
    // returned as false.
    if (transaction.commit())
        return true;
    ADD_FAILURE() << "commit: " << db.lastError().toStdString();
    return false;
}

} // namespace

// ---------------------------------------------------------------- Row

void Row::set(const QString &column, const QVariant &value)
{
    // Names compare case-insensitively, so setting "comp_k" after "comp_K" replaces the value
    // instead of adding a second column.
    for (auto &[name, v] : m_values) {
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    // A new column keeps the position where it was first set, which becomes its position in the
    // insert.
    m_values.emplace_back(column, value);
}

QVariant Row::value(const QString &column) const
{
    for (const auto &[name, v] : m_values)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return v;
    // An unset column gives an invalid QVariant.
    return {};
}

void Row::setAll(const Row &other)
{
    // Each of other's columns overwrites or extends this row, which is how the store calls let the
    // builder's values override what they set first.
    for (const auto &[name, v] : other.m_values)
        set(name, v);
}

bool Row::insert(qdb::Connection &db, const QString &table) const
{
    // One insert with a "?" per column and the values bound in the same order; only the table and
    // column names are pasted into the SQL text.
    QStringList columns, marks;
    QVariantList values;
    for (const auto &[name, v] : m_values) {
        columns << name;
        marks << QStringLiteral("?");
        values << v;
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (db.exec(sql, values))
        return true;
    // The SQL and the connection's error are reported as a non-fatal gtest failure.
    ADD_FAILURE() << sql.toStdString() << ": " << db.lastError().toStdString();
    return false;
}

// ---------------------------------------------------------------- Company

Company::Company(const QString &name) : m_currencies{{QStringLiteral("NT$"), 1}, {QStringLiteral("US$"), 30}}
{
    set(QStringLiteral("comp_name"), name);
    set(QStringLiteral("comp_cur"), QStringLiteral("NT$"));
    set(QStringLiteral("comp_K"), 1);
}

Company &Company::title(const QString &title)
{
    return set(QStringLiteral("comp_title"), title);
}

Company &Company::phone(const QString &phone)
{
    return set(QStringLiteral("comp_tel"), phone);
}

Company &Company::address(const QString &address)
{
    return set(QStringLiteral("comp_add"), address);
}

Company &Company::currencies(std::vector<std::pair<QString, double>> currencies)
{
    // Replaces the whole list, including the NT$ and US$ rows the constructor set.
    m_currencies = std::move(currencies);
    return *this;
}

bool Company::store(qdb::Connection &db) const
{
    // Each currency row takes the company's comp_name as comp, so currencies need comp_name set.
    std::vector<Row> currencies;
    for (const auto &[code, rate] : m_currencies) {
        Row &currency = currencies.emplace_back();
        currency.set(QStringLiteral("comp"), m_row.value(QStringLiteral("comp_name")));
        currency.set(QStringLiteral("cuery_no"), code);
        currency.set(QStringLiteral("cuery_num"), rate);
    }
    // No transaction here: the company row is inserted first and the currencies only if that
    // succeeded.
    return m_row.insert(db, QStringLiteral("company")) && insertAll(db, QStringLiteral("cuery"), currencies);
}

// ---------------------------------------------------------------- Warehouse

Warehouse::Warehouse(const QString &number)
{
    set(QStringLiteral("store_no"), number);
}

Warehouse &Warehouse::keeper(const QString &keeper)
{
    return set(QStringLiteral("store_user"), keeper);
}

Warehouse &Warehouse::phone(const QString &phone)
{
    return set(QStringLiteral("store_tel"), phone);
}

Warehouse &Warehouse::address(const QString &address)
{
    return set(QStringLiteral("store_add"), address);
}

bool Warehouse::store(qdb::Connection &db, const QString &comp) const
{
    Row row;
    // comp is set first, so it leads the insert unless the builder's own values replace it.
    row.set(QStringLiteral("comp"), comp);
    row.setAll(m_row);
    return row.insert(db, QStringLiteral("store"));
}

// ---------------------------------------------------------------- Product

Product::Product(const QString &number) : m_number(number)
{
    set(QStringLiteral("item_no"), number);
    set(QStringLiteral("item_ps"), QStringLiteral("個"));
    set(QStringLiteral("item_open"), QStringLiteral("Y"));
}

Product &Product::name(const QString &name)
{
    return set(QStringLiteral("item_name"), name);
}

Product &Product::unit(const QString &unit)
{
    return set(QStringLiteral("item_ps"), unit);
}

Product &Product::category(const QString &category)
{
    return set(QStringLiteral("item_cat"), category);
}

Product &Product::listPrice(double price)
{
    return set(QStringLiteral("item_p0"), price);
}

Product &Product::levelPrice(int level, double price)
{
    // Level n writes column item_p<n>: level 2 sets item_p2.
    return set(QStringLiteral("item_p%1").arg(level), price);
}

Product &Product::levelPrices(const std::vector<double> &prices)
{
    // prices[0] goes to level 1: {90, 80} sets item_p1 = 90 and item_p2 = 80.
    for (size_t i = 0; i < prices.size(); ++i)
        levelPrice(int(i) + 1, prices[i]);
    return *this;
}

Product &Product::cost(double cost)
{
    return set(QStringLiteral("item_cost"), cost);
}

Product &Product::promotion(double price, bool on)
{
    set(QStringLiteral("item_pt"), price);
    // The promotion price and its "Y"/"N" flag are always set together.
    return set(QStringLiteral("item_pts"), on ? QStringLiteral("Y") : QStringLiteral("N"));
}

Product &Product::picture(const QString &file)
{
    return set(QStringLiteral("item_pic"), file);
}

Product &Product::open(bool open)
{
    return set(QStringLiteral("item_open"), open ? QStringLiteral("Y") : QStringLiteral("N"));
}

Product &Product::colours(const QStringList &colours)
{
    m_colours = colours;
    return *this;
}

Product &Product::sizes(const QStringList &sizes)
{
    m_sizes = sizes;
    return *this;
}

bool Product::store(qdb::Connection &db, const QString &comp) const
{
    Row row;
    row.set(QStringLiteral("comp"), comp);
    row.setAll(m_row);
    // The item row goes in first, then colours into item_type1 and sizes into item_type2; m_number
    // is kept apart from m_row because listRows needs it for the child rows.
    return row.insert(db, QStringLiteral("item"))
           && insertAll(db, QStringLiteral("item_type1"), listRows(comp, m_number, m_colours))
           && insertAll(db, QStringLiteral("item_type2"), listRows(comp, m_number, m_sizes));
}

// ---------------------------------------------------------------- Party

Party::Party(const QString &type, const QString &number)
{
    set(QStringLiteral("cus_type"), type);
    set(QStringLiteral("cus_no"), number);
}

Party &Party::name(const QString &name)
{
    return set(QStringLiteral("cus_name"), name);
}

Party &Party::fullName(const QString &name)
{
    return set(QStringLiteral("cus_fname"), name);
}

Party &Party::phone(const QString &phone)
{
    return set(QStringLiteral("cus_tel1"), phone);
}

Party &Party::address(const QString &address)
{
    return set(QStringLiteral("cus_add"), address);
}

Party &Party::contact(const QString &contact)
{
    return set(QStringLiteral("cus_att"), contact);
}

Party &Party::mail(const QString &mail)
{
    return set(QStringLiteral("cus_mail"), mail);
}

Party &Party::level(const QString &level)
{
    return set(QStringLiteral("cus_level"), level);
}

Party &Party::tax(const QString &kind, double rate)
{
    set(QStringLiteral("cus_text"), kind);
    return set(QStringLiteral("cus_rate"), rate);
}

bool Party::store(qdb::Connection &db, const QString &comp) const
{
    Row row;
    row.set(QStringLiteral("comp"), comp);
    row.setAll(m_row);
    return row.insert(db, QStringLiteral("custom"));
}

// ---------------------------------------------------------------- Line

Line::Line(const QString &item, double quantity, double price) : m_quantity(quantity), m_price(price)
{
    set(QStringLiteral("item_no"), item);
}

Line &Line::name(const QString &name)
{
    // Name, colour, size, batch and source pass through quelt::emptyText before being set; unit,
    // cost and warehouse are set as given.
    return set(QStringLiteral("item_name"), quelt::emptyText(name));
}

Line &Line::unit(const QString &unit)
{
    return set(QStringLiteral("item_ps"), unit);
}

Line &Line::colour(const QString &colour)
{
    return set(QStringLiteral("item_sp"), quelt::emptyText(colour));
}

Line &Line::size(const QString &size)
{
    return set(QStringLiteral("item_sp1"), quelt::emptyText(size));
}

Line &Line::batch(const QString &batch)
{
    return set(QStringLiteral("item_part"), quelt::emptyText(batch));
}

Line &Line::listPrice(double price)
{
    // List price, allowance, amount and movement stay outside the row because Document::rows feeds
    // them to the line rules and stores the computed columns.
    m_listPrice = price;
    return *this;
}

Line &Line::allowance(double perUnit)
{
    m_allowance = perUnit;
    return *this;
}

Line &Line::cost(double cost)
{
    return set(QStringLiteral("item_cost"), cost);
}

Line &Line::amount(double amount)
{
    m_amount = amount;
    return *this;
}

Line &Line::movement(double stockNum)
{
    m_movement = stockNum;
    return *this;
}

Line &Line::source(const QString &kind, const QString &number)
{
    set(QStringLiteral("srec_type"), quelt::emptyText(kind));
    return set(QStringLiteral("srec_no"), quelt::emptyText(number));
}

Line &Line::warehouse(const QString &store)
{
    return set(QStringLiteral("stock_store"), store);
}

// ---------------------------------------------------------------- Document

struct Document::Stored {
    Row header;
    std::vector<Row> lines, payments;
};

Document::Document(const QString &kind, const QString &number) : m_kind(kind), m_number(number)
{
    // Defaults every document gets; a kind known to findDocKind also gets its rec_type, account
    // side, account style and an acct_no, while an unknown kind keeps only these.
    date(QStringLiteral("2024/05/17"));
    party(QString());
    warehouse(QStringLiteral("總倉"));
    currency(QStringLiteral("NT$"), 1);
    tax(quelt::taxkind::none);
    if (const quelt::DocKind *k = quelt::findDocKind(kind)) {
        set(QStringLiteral("rec_type"), k->recType);
        set(QStringLiteral("acct_type"), k->side);
        set(QStringLiteral("acct_style"), k->acctStyle());
        set(QStringLiteral("acct_no"), QStringLiteral("未結"));
    }
}

Document &Document::date(const QString &date)
{
    set(QStringLiteral("stock_date"), date);
    // stock_acctmon is the first seven characters of the date, the year and month of a yyyy/mm/dd
    // date.
    return set(QStringLiteral("stock_acctmon"), date.left(7));
}

Document &Document::party(const QString &number, const QString &name)
{
    set(QStringLiteral("stock_ip"), quelt::emptyText(number));
    return set(QStringLiteral("stock_name"), quelt::emptyText(name));
}

Document &Document::warehouse(const QString &store)
{
    return set(QStringLiteral("stock_store"), store);
}

Document &Document::currency(const QString &code, double rate)
{
    set(QStringLiteral("stock_cash"), code);
    return set(QStringLiteral("stock_cash1"), rate);
}

Document &Document::tax(const QString &kind, double rate)
{
    set(QStringLiteral("stock_invtype"), kind);
    return set(QStringLiteral("stock_rate"), rate);
}

Document &Document::option(double amount)
{
    return set(QStringLiteral("stock_option"), amount);
}

Document &Document::totals(double net, double tax)
{
    // Given totals replace the computed net and tax in rows, and the total is recomputed from
    // them.
    m_totals = {net, tax};
    return *this;
}

Document &Document::line(const QString &item, double quantity, double price)
{
    return line(Line(item, quantity, price));
}

Document &Document::line(const Line &line)
{
    m_lines.push_back(line);
    return *this;
}

Document &Document::payment(double amount, const QString &method)
{
    m_payments.emplace_back(amount, method);
    return *this;
}

Document &Document::firstLine(int n)
{
    // The counter for the first line's stock_sn; later lines count up from it.
    m_firstLine = n;
    return *this;
}

Document::Stored Document::rows(const QString &comp) const
{
    // The rules come from the document's kind; an unknown kind gets default rules with only the
    // amount pattern set.
    const quelt::DocKind *kind = quelt::findDocKind(m_kind);
    quelt::LineRules rules;
    if (kind)
        rules = quelt::LineRules::forKind(*kind, kAmountFormat, kPriceFormat, kAmountFormat);
    else
        rules.amtFmt = kAmountFormat;
    // Only purchases and purchase returns get a per-line item_cost below.
    const bool purchase = m_kind == quelt::kind::purchase || m_kind == quelt::kind::purchaseReturn;
    auto header = [this](const char *name) { return m_row.value(QLatin1String(name)); };
    const double rate = header("stock_cash1").toDouble();

    Stored stored;
    std::vector<quelt::LineValues> values;
    int n = m_firstLine;
    for (const Line &l : m_lines) {
        quelt::LineValues v;
        v.item_no = l.m_row.value(QStringLiteral("item_no")).toString();
        v.item_q = l.m_quantity;
        v.item_p = l.m_price;
        v.listPrice = l.m_listPrice;
        v.item_ms = l.m_allowance;
        // The line rules fill the values read below (item_s, item_dis, stock_num, stock_acct); an
        // amount or movement given on the Line then replaces the computed one, and only when it
        // was set.
        quelt::amountRule(v, rules);
        if (l.m_amount)
            v.item_s = l.m_amount;
        if (l.m_movement)
            v.stock_num = *l.m_movement;
        // These values feed documentTotals, so an overridden amount also counts in the header.
        values.push_back(v);

        Row row;
        row.set(QStringLiteral("comp"), comp);
        row.set(QStringLiteral("stock_type"), m_kind);
        row.set(QStringLiteral("stock_no"), m_number);
        // lineNumber formats the running counter as the line's stock_sn, starting at m_firstLine.
        row.set(QStringLiteral("stock_sn"), quelt::lineNumber(n++));
        for (const char *name : {"rec_type", "stock_date", "stock_ip", "stock_store"})
            row.set(QLatin1String(name), header(name));
        row.set(QStringLiteral("item_cash"), header("stock_cash"));
        // The rate is stored as text with up to 15 significant digits.
        row.set(QStringLiteral("item_cash1"), QString::number(rate, 'g', 15));
        row.set(QStringLiteral("item_invtype"), header("stock_invtype"));
        row.set(QStringLiteral("item_no"), v.item_no);
        // Colour, size and batch start as empty text; values set on the Line replace them through
        // setAll below.
        for (const char *name : {"item_sp", "item_sp1", "item_part"})
            row.set(QLatin1String(name), QStringLiteral(""));
        row.set(QStringLiteral("item_q"), l.m_quantity);
        row.set(QStringLiteral("item_p"), l.m_price);
        row.set(QStringLiteral("item_s"), *v.item_s);
        if (l.m_listPrice != 0) {
            row.set(QStringLiteral("item_p0"), v.listPrice);
            row.set(QStringLiteral("item_dis"), v.item_dis);
        }
        if (l.m_allowance != 0)
            row.set(QStringLiteral("item_ms"), v.item_ms);
        // stock_num is written when the kind moves stock or a movement was given; stock_acct only
        // when the kind has a money sign.
        if (rules.qtySign != 0 || l.m_movement)
            row.set(QStringLiteral("stock_num"), v.stock_num);
        if (rules.moneySign != 0)
            row.set(QStringLiteral("stock_acct"), v.stock_acct);
        // A purchase keeps its price as the product's cost, in NT$.
        if (purchase)
            row.set(QStringLiteral("item_cost"), quelt::roundFmt(kPriceFormat, l.m_price * (rate > 0 ? rate : 1)));
        // The Line's own columns are laid over last, so anything set on the Line, such as its
        // warehouse, wins over the copies from the header.
        row.setAll(l.m_row);
        stored.lines.push_back(row);
    }

    double paid = 0;
    int sn = 0;
    for (const auto &[amount, method] : m_payments) {
        Row row;
        row.set(QStringLiteral("comp"), comp);
        row.set(QStringLiteral("stock_type"), m_kind);
        row.set(QStringLiteral("stock_no"), m_number);
        row.set(QStringLiteral("acct_type"), m_kind);
        // Payment rows are numbered "01", "02", ... in the order added, and paid sums their
        // amounts for stock_re1.
        row.set(QStringLiteral("sn"), twoDigits(++sn));
        row.set(QStringLiteral("acct_date"), header("stock_date"));
        row.set(QStringLiteral("acct_retype"), method);
        row.set(QStringLiteral("stock_re"), amount);
        row.set(QStringLiteral("stock_cash"), header("stock_cash"));
        row.set(QStringLiteral("stock_cash1"), rate);
        stored.payments.push_back(row);
        paid += amount;
    }

    quelt::TotalsInput in;
    in.taxKind = header("stock_invtype").toString();
    in.rateText = header("stock_rate").toString();
    in.defaultRate = QStringLiteral("0.05");
    // stock_option reaches the totals only when option() was called; otherwise in.option stays
    // unset.
    if (header("stock_option").isValid())
        in.option = header("stock_option").toDouble();
    in.amtFmt = kAmountFormat;
    quelt::DocumentTotals totals = quelt::documentTotals(values, in);
    if (m_totals) {
        totals.net = m_totals->first;
        totals.tax = m_totals->second;
        // totals(100, 5) with no additions stores net 100, tax 5 and total 105.
        totals.total = totals.additions + totals.net + totals.tax;
    }

    Row &h = stored.header;
    h.set(QStringLiteral("comp"), comp);
    h.set(QStringLiteral("stock_type"), m_kind);
    h.set(QStringLiteral("stock_no"), m_number);
    h.set(QStringLiteral("stock_ms"), totals.allowance);
    h.set(QStringLiteral("stock_sum"), totals.net);
    h.set(QStringLiteral("stock_text"), totals.tax);
    h.set(QStringLiteral("stock_option"), totals.additions);
    h.set(QStringLiteral("stock_total"), totals.total);
    // Only kinds with a side get account columns: stock_acct is the total times moneySign,
    // stock_re1 the payments, stock_re2 zero, and stock_ar the open amount from these in the
    // amount pattern.
    if (kind && !kind->side.isEmpty()) {
        const double acct = totals.total * kind->moneySign;
        h.set(QStringLiteral("stock_acct"), acct);
        h.set(QStringLiteral("stock_re1"), paid);
        h.set(QStringLiteral("stock_re2"), 0.0);
        h.set(QStringLiteral("stock_ar"), quelt::openAmount(acct, paid, 0, kAmountFormat));
    }
    // Header values set on the builder override the computed ones: an option() amount replaces
    // totals.additions in stock_option.
    h.setAll(m_row);
    return stored;
}

// The tables of the kind (a manufacturing order's are its own).
static const quelt::DocKind &tablesOf(const QString &kind)
{
    // Kinds findDocKind does not know use the headerTable and lineTable of a default-constructed
    // DocKind; the static lives for the whole run, so returning it by reference is valid.
    static const quelt::DocKind trade;
    const quelt::DocKind *known = quelt::findDocKind(kind);
    return known ? *known : trade;
}

bool Document::store(qdb::Connection &db, const QString &comp) const
{
    const Stored stored = rows(comp);
    qdb::Transaction transaction(db);
    // Header, lines and payments share one transaction; if any insert fails, the commit is skipped
    // and nothing is committed.
    const bool ok = stored.header.insert(db, tablesOf(m_kind).headerTable)
                    && insertAll(db, tablesOf(m_kind).lineTable, stored.lines)
                    && insertAll(db, QStringLiteral("acct_stock"), stored.payments);
    return ok && committed(transaction, db);
}

bool Document::storeLines(qdb::Connection &db, const QString &comp) const
{
    const Stored stored = rows(comp);
    qdb::Transaction transaction(db);
    // rows still computes the header and payments, but only the lines are inserted.
    return insertAll(db, tablesOf(m_kind).lineTable, stored.lines) && committed(transaction, db);
}

} // namespace qtest
