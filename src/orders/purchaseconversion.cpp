/*
 * Turns one owner's `trantmp` list into purchase orders and supplies the main-supplier and
 * per-supplier quote lookups used while the list is filled. `convertPurchaseList` checks the
 * login's write rights, deletes the zero-quantity rows, checks the date, then walks the rows in
 * groups of supplier and currency. Each group with a rate becomes one purchase order in a
 * `DocumentSession`: the header comes from the supplier's `custom` row, the lines from the list
 * rows, and the totals from `purchaseTotals`. The session's `beforePosting` hook stamps the list
 * rows and can claim the customer-order lines. When another conversion claimed a line first, the
 * save is refused, those rows are dropped and the same group is tried again with the rest.
 */
#include "orders/purchaseconversion.h"

#include "common/dockind.h"
#include "common/globals.h"
#include "common/loginowner.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documentsession.h"
#include "imports/importrules.h"

#include <algorithm>

namespace quelt {

namespace {

const QString kPurchase = QStringLiteral("採購");
const QString kCustomerOrder = QStringLiteral("訂購");

// The owner condition goes in at %1, so the owner's three values must be bound before any later
// `?` of the statement, as `rowValues` does further down.
QString ownerSql(const QString &sql)
{
    return sql.arg(purchaseListCondition());
}

/// The amount pattern's text read back: the totals are stored as formatted.
double amount(double value)
{
    return roundFmt(main_amt_fmt, value);
}

// The fields are QVariants so that the tax can stay invalid when the tax kind is none of the three
// known ones.
struct ListTotals {
    QVariant sum, tax, total;
};

/// The fixed 5 % of the supplier's tax kind, whatever the company's rate.
ListTotals purchaseTotals(double lines, const QString &taxKind)
{
    ListTotals t;
    double sum = amount(lines);
    QVariant tax;
    if (taxKind == QStringLiteral("外加")) {
        tax = amount(lines * 0.05);
    } else if (taxKind == QStringLiteral("內含")) {
        tax = amount(lines - lines / 1.05);
        sum = amount(lines / 1.05);
    } else if (taxKind == QStringLiteral("免稅")) {
        tax = 0.0;
    }
    t.sum = sum;
    t.tax = tax;
    t.total = amount(sum + (tax.isValid() ? tax.toDouble() : 0.0));
    return t;
}

/// Names for a message: all of a short list, the first few of a long one with the count.
QString namedList(const QStringList &names)
{
    // With 23 names, the first 20 are joined and followed by "等 23 項". With 20 or fewer, all are
    // joined.
    constexpr int kShown = 20;
    if (names.size() <= kShown)
        return names.join(QStringLiteral("、"));
    return QStringLiteral("%1 等 %2 項").arg(names.mid(0, kShown).join(QStringLiteral("、"))).arg(names.size());
}

// Reads the first four columns: supplier number, name, currency, price. Both quote queries select
// them in this order, and the date that `proposeMainQuote` adds as a fifth column is ignored here.
ProposedQuote quoteOf(const QVariantList &row)
{
    return ProposedQuote{row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toDouble()};
}

/// Stamps the customer-order lines of `rows` with a purchase order's number,
/// each only while it has none; `taken` receives (ascending) the rows whose
/// line another conversion stamped first. Claimed in order-line order, so
/// two conversions wait for each other's lines in the same order.
Result claimOrderLines(qdb::Connection &connection, const QString &comp, const QString &number,
                       const std::vector<QVariantList> &rows, std::vector<size_t> *taken)
{
    // Only rows that carry a customer-order number in column 1 are claimed. A row with an empty
    // number has no order line to stamp.
    std::vector<size_t> order;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].at(1).toString().isEmpty())
            order.push_back(i);
    // Sorted by order number, then line number, both compared as text, so every conversion takes
    // its row locks in the same sequence.
    std::sort(order.begin(), order.end(), [&rows](size_t a, size_t b) {
        return std::pair(rows[a].at(1).toString(), rows[a].at(3).toString())
               < std::pair(rows[b].at(1).toString(), rows[b].at(3).toString());
    });
    for (size_t i : order) {
        // The empty-`srec_no2` condition turns the update into a claim. No affected row means the
        // line was already stamped, or no longer exists.
        if (!connection.exec(QStringLiteral("update stock_item set srec_no2 = ? where comp = ? and stock_type = ? and "
                                            "stock_no = ? and stock_sn = ? and (srec_no2 is null or srec_no2 = '')"),
                             {number, comp, kCustomerOrder, rows[i].at(1), rows[i].at(3)}, qdb::Prepare::Reuse))
            return Result::refused(connection.lastError());
        if (connection.affectedRows() == 0)
            taken->push_back(i);
    }
    // Ascending order lets the caller erase from the back without shifting the indices still to be
    // erased.
    std::sort(taken->begin(), taken->end());
    return Result();
}

} // namespace

PurchaseListOwner PurchaseListOwner::current()
{
    // `loginOwnerValues` gives company, user number and computer name, in that order.
    const QVariantList owner = loginOwnerValues();
    return {owner.at(0).toString(), owner.at(1).toString(), owner.at(2).toString()};
}

QString noQuoteMessage(const QStringList &products)
{
    return QStringLiteral("廠商無此單位報價!\n%1").arg(namedList(products));
}

QString conversionSummary(const ConversionOutcome &outcome)
{
    QStringList lines;
    // With no purchase order written, the first line says so. Otherwise it gives the count and the
    // numbers, and each kind of leftover adds one line.
    if (outcome.numbers.isEmpty())
        lines << QStringLiteral("沒有寫入任何採購單!");
    else
        lines << QStringLiteral("拋轉完畢!")
              << QStringLiteral("寫入 %1 張採購單：%2").arg(outcome.numbers.size()).arg(namedList(outcome.numbers));
    if (!outcome.groupsWithoutRate.isEmpty())
        lines << QStringLiteral("幣別無匯率，未拋轉: %1").arg(namedList(outcome.groupsWithoutRate));
    if (outcome.rowsWithoutSupplier > 0)
        lines << QStringLiteral("未指定廠商，未拋轉 %1 筆").arg(outcome.rowsWithoutSupplier);
    if (!outcome.convertedMeanwhile.isEmpty())
        lines << QStringLiteral("已由其他使用者拋轉，未再拋轉: %1").arg(namedList(outcome.convertedMeanwhile));
    return lines.join(QLatin1Char('\n'));
}

Expected<std::optional<ProposedQuote>> proposeMainQuote(qdb::Connection &connection, const QString &comp,
                                                        const QString &itemNo, const QString &unit)
{
    bool ok = true;
    const auto quotes = connection.rows(
        QStringLiteral("select cus_no, cus_name, item_cash, item_p, cus_date from item_sup where comp = ? and "
                       "item_no = ? and item_ps = ? and cus_main = 'Y' order by qrowid"),
        {comp, itemNo, unit}, &ok);
    if (!ok)
        return Result::refused(connection.lastError());
    // An undated quote wins; otherwise the earliest date (the first listed on a tie).
    const QVariantList *best = nullptr;
    // Dates are compared as text. Of quotes dated B, A and undated, the undated one wins at the
    // break. Without it, A wins, and a tie keeps the earlier row because the comparison is strict.
    for (const QVariantList &q : quotes) {
        const QString date = q.at(4).toString();
        if (date.isEmpty()) {
            best = &q;
            break;
        }
        if (!best || date < best->at(4).toString())
            best = &q;
    }
    if (!best)
        return std::optional<ProposedQuote>();
    return std::optional(quoteOf(*best));
}

Expected<std::optional<ProposedQuote>> findSupplierQuote(qdb::Connection &connection, const QString &comp,
                                                         const QString &itemNo, const QString &unit,
                                                         const QString &supplier)
{
    bool ok = true;
    const auto quotes = connection.rows(
        QStringLiteral("select cus_no, cus_name, item_cash, item_p from item_sup where comp = ? and item_no = ? and "
                       "item_ps = ? and cus_no = ? order by cus_date, sn, qrowid"),
        {comp, itemNo, unit, supplier}, &ok);
    if (!ok)
        return Result::refused(connection.lastError());
    if (quotes.empty())
        return std::optional<ProposedQuote>();
    // The first row of the `cus_date, sn, qrowid` order is the quote; the rest are ignored.
    return std::optional(quoteOf(quotes.front()));
}

ConversionOutcome convertPurchaseList(qdb::Connection &connection, const PurchaseListOwner &owner,
                                      const QString &purchaseDate, bool stampOrders)
{
    ConversionOutcome out;
    // Returns a copy of `out` marked failed, so numbers already written stay in the outcome.
    auto fail = [&](const QString &error) {
        out.ok = false;
        out.error = error;
        return out;
    };
    // The write rights are checked before the delete below, so an owner that is not the logged-in
    // company changes nothing.
    if (const Result writes = writesForLogin(owner.comp); !writes)
        return fail(writes.message());
    // This runs before the date check, so a refused date still leaves the zero-quantity rows
    // deleted.
    if (!connection.exec(ownerSql(QStringLiteral("delete from trantmp where %1 and item_q2 = 0")), owner.values()))
        return fail(connection.lastError());
    if (!isDocDate(purchaseDate))
        return fail(QStringLiteral("指定採購日「%1」不是正確的日期!").arg(purchaseDate));

    bool ok = true;
    // These rows are only counted for the summary; no group below includes them.
    out.rowsWithoutSupplier =
        connection
            .scalar(ownerSql(QStringLiteral(
                        "select count(*) from trantmp where %1 and (item_sup is null or item_sup = '') and "
                        "item_q2 > 0")),
                    owner.values())
            .toInt();
    // A null currency is folded to the empty string, so null and empty form one group. The
    // ordering fixes the order in which purchase orders are written.
    const auto groups =
        connection.rows(ownerSql(QStringLiteral(
                            "select item_sup, coalesce(item_cash, '') from trantmp where %1 and item_sup <> '' "
                            "group by item_sup, coalesce(item_cash, '') order by item_sup, coalesce(item_cash, '')")),
                        owner.values(), &ok);
    if (!ok)
        return fail(connection.lastError());

    // Purchase orders as typed ones, numbered by the purchase date, with the
    // list's own totals (tax at the fixed 5 %).
    DocumentSession session(connection, *findDocKind(kPurchase));
    session.writerOptions.totalsAsGiven = true;
    session.writerOptions.readBack = false;
    session.writerOptions.partyAndStoreAsGiven = true;
    // Each `addNew` header takes the purchase date, and as account month the first seven
    // characters of the date text.
    session.newHeaderDefaults = [&purchaseDate](qdb::Dataset &header) {
        setFields(header, {{"stock_date", purchaseDate}, {"stock_acctmon", purchaseDate.left(7)}});
    };
    for (const QVariantList &group : groups) {
        const QString supplier = group.at(0).toString();
        const QString currency = group.at(1).toString();
        const auto rates = connection.rows(
            QStringLiteral("select cuery_num from cuery where comp = ? and cuery_no = ?"), {owner.comp, currency}, &ok);
        if (!ok)
            return fail(connection.lastError());
        // A missing `cuery` row counts as rate 0. Such a group is skipped, which also keeps the
        // division of the list price below from using 0.
        const double rate = rates.empty() ? 0.0 : rates.front().at(0).toDouble();
        if (rate == 0) {
            out.groupsWithoutRate << QStringLiteral("%1 %2").arg(
                supplier, currency.isEmpty() ? QStringLiteral("(無幣別)") : currency);
            continue;
        }
        QVariantList rowValues = owner.values();
        rowValues << supplier << currency;
        auto rows = connection.rows(
            ownerSql(QStringLiteral("select qrowid, stock_no, stock_type, stock_sn, item_no, item_name, item_ps, "
                                    "item_sp, item_sp1, item_p, item_q2, item_p0 from trantmp where %1 and "
                                    "item_sup = ? and coalesce(item_cash, '') = ? and item_q2 > 0 order by qrowid")),
            rowValues, &ok);
        if (!ok)
            return fail(connection.lastError());
        const auto parties = connection.rows(
            QStringLiteral("select cus_fname, cus_tel1, cus_tel2, cus_fax, cus_moible, cus_sale, cus_add, cus_att, "
                           "cus_name, cus_inv, cus_title, cus_rate, cus_text from custom where comp = ? and "
                           "cus_type = 'S' and cus_no = ?"),
            {owner.comp, supplier}, &ok);
        if (!ok)
            return fail(connection.lastError());
        // An unknown supplier gives 13 null values: empty party fields, and an empty tax kind, so
        // no tax.
        QVariantList party = parties.empty() ? QVariantList(13) : parties.front();
        const QString taxKind = party.at(12).toString();

        // Each pass tries one save. Success ends the loop. A refusal caused by lines taken
        // meanwhile removes those rows and retries. If every row is removed, the group writes
        // nothing.
        while (!rows.empty()) { // a purchase order is written only with lines
            if (const Result added = session.addNew(); !added)
                return fail(added.message());
            qdb::Dataset &header = session.header();
            setFields(header, {{"stock_save", main_user_name},
                               {"stock_savetime", purchaseDate},
                               {"stock_cash", currency},
                               {"stock_cash1", rate},
                               {"stock_ip", supplier},
                               {"stock_name", party.at(0)},
                               {"stock_tel1", party.at(1)},
                               {"stock_tel2", party.at(2)},
                               {"stock_fax", party.at(3)},
                               {"stock_mobile", party.at(4)},
                               {"stock_sale", party.at(5)},
                               {"stock_add", party.at(6)},
                               {"stock_att", party.at(7)},
                               {"stock_sname", party.at(8)},
                               {"stock_invname", party.at(9)},
                               {"stock_title", party.at(10)},
                               {"stock_rate", party.at(11)},
                               {"stock_invtype", taxKind}});
            double total = 0; // in double precision: a 32-bit sum loses cents on large orders
            // A row taken from a customer order's line names its product as
            // that order does; a suggested row names one of the products.
            session.writerOptions.productsAsDocumentsName.clear();
            for (const QVariantList &r : rows)
                if (!r.at(1).toString().isEmpty())
                    session.writerOptions.productsAsDocumentsName.insert(r.at(4).toString());
            for (const QVariantList &r : rows) {
                const double price = r.at(9).toDouble();
                const double quantity = r.at(10).toDouble();
                // The list price is turned into the document's currency. Example: `item_p0` 300 at
                // rate 30 gives 10. A price of 9 then gives discount 9 / 10 × 100 = 90.
                const double listPrice = roundFmt(main_price_fmt, r.at(11).toDouble() / rate);
                const double lineAmount = amount(price * quantity);
                // With a list price of 0, no discount can be derived and the field stays null.
                const QVariant discount =
                    listPrice != 0 ? QVariant(qint64(roundHalfEven(price / listPrice * 100))) : QVariant();
                // The total adds the rounded line amounts, so it matches the lines as stored.
                total += lineAmount;
                const bool added = session.appendLine({{"item_no", r.at(4)},
                                                       {"item_name", r.at(5)},
                                                       {"item_ps", r.at(6)},
                                                       {"item_sp", r.at(7)},
                                                       {"item_sp1", r.at(8)},
                                                       {"item_p", price},
                                                       {"item_q", quantity},
                                                       {"item_p0", listPrice},
                                                       {"item_s", lineAmount},
                                                       {"item_dis", discount},
                                                       {"srec_type", r.at(2)},
                                                       {"srec_no", r.at(1)}});
                if (!added)
                    return fail(session.lines().lastError());
            }
            const ListTotals totals = purchaseTotals(total, taxKind);
            setFields(header, {{"stock_sum", totals.sum}, {"stock_text", totals.tax}, {"stock_total", totals.total}});

            // The list rows and, with `stampOrders`, exactly the converted
            // lines of the customer orders take the number saved, in its
            // transaction; an order line stamped meanwhile stops the save.
            std::vector<size_t> taken;
            // Runs with the number the save takes, and captures `rows` and `taken` by reference,
            // so a refusal here reaches the loop below.
            session.beforePosting = [&](const QString &no) {
                // the list rows a few hundred a statement
                constexpr size_t kRowsPerStatement = 500;
                // 1200 rows go as 500, 500 and 200. The first `?` of the list plus `end - at - 1`
                // repeats of ", ?" give one placeholder per row. The values start with type and
                // number, which fill the two `set` placeholders.
                for (size_t at = 0; at < rows.size(); at += kRowsPerStatement) {
                    const size_t end = std::min(rows.size(), at + kRowsPerStatement);
                    QVariantList values{kPurchase, no};
                    for (size_t i = at; i < end; ++i)
                        values << rows[i].at(0);
                    const QString sql =
                        QStringLiteral("update trantmp set srec_type = ?, srec_no = ? where qrowid in (?")
                        + QStringLiteral(", ?").repeated(qsizetype(end - at - 1)) + QLatin1Char(')');
                    if (!connection.exec(sql, values))
                        return Result::refused(connection.lastError());
                }
                // Cleared on every run, since the hook runs again on each retry of the group.
                taken.clear();
                if (stampOrders)
                    if (Result claimed = claimOrderLines(connection, owner.comp, no, rows, &taken); !claimed)
                        return claimed;
                // Refusing here makes the save fail, so neither the list stamps nor the claimed
                // lines of this attempt remain.
                if (!taken.empty())
                    return Result::refused(QStringLiteral("已由其他使用者拋轉"));
                return Result();
            };
            const DocumentSession::Saved saved = session.save();
            if (saved.result) {
                out.numbers << saved.number;
                break;
            }
            // A failure with no lines taken stops the whole conversion. Orders saved for earlier
            // groups stay listed in the outcome.
            if (taken.empty())
                return fail(saved.result.message());
            // Rolled back: the purchase order again without the lines taken meanwhile.
            for (auto i = taken.rbegin(); i != taken.rend(); ++i) {
                const QVariantList &r = rows.at(*i);
                // Read after the refused save. A null stamp is shown as "已刪除".
                const QVariant stamp = connection.scalar(
                    QStringLiteral("select srec_no2 from stock_item where comp = ? and stock_type = ? and "
                                   "stock_no = ? and stock_sn = ?"),
                    {owner.comp, kCustomerOrder, r.at(1), r.at(3)});
                out.convertedMeanwhile.prepend(QStringLiteral("%1-%2 %3 → %4")
                                                   .arg(r.at(1).toString(), r.at(3).toString(), r.at(4).toString(),
                                                        stamp.isNull() ? QStringLiteral("已刪除") : stamp.toString()));
                rows.erase(rows.begin() + std::ptrdiff_t(*i));
            }
        }
    }
    // Reached once every group is written, skipped, or left without lines.
    return out;
}

} // namespace quelt
