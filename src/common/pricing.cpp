/*
 * Proposes the price of a new document line and fills the line, and runs the database look-ups of
 * line entry. PriceRule::forKind sets the switches for a document kind. proposePrice turns a
 * ProductRow, an optional HistoryPrice and that rule into a PriceProposal, which applyProduct then
 * writes into LineValues. The helpers lastLineCondition and binCondition build the same conditions
 * for the single look-ups (readHistoryPrice, readBin) and for readLineProduct's one combined
 * statement. In that statement the values after the first kProductColumnCount columns follow the
 * order of its subqueries. Stock on hand, cost and the volume divisor are separate queries.
 */
#include "common/pricing.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "common/stockbalance.h"

#include <algorithm>
#include <cmath>

namespace quelt {

namespace {

// proposePrice compares against this by exact text, so a padded code such as " 000" is not treated
// as walk-in.
const QString kWalkIn = QStringLiteral("000");

} // namespace

PriceRule PriceRule::forKind(const DocKind &kind, const QString &priceOrder)
{
    PriceRule r;
    r.basis = kind.priceBasis();
    // An empty setting counts as "1", so history comes first by default.
    r.priceOrder = priceOrder.isEmpty() ? QStringLiteral("1") : priceOrder;
    if (kind.isTradeKind()) {
        r.history = History::BySetting;
        r.skipWalkIn = true;
        // Sale kinds take promotions and keep the product's cost. The other trade kinds take no
        // promotion and use the line's price as its cost.
        r.promotion = kind.isSaleKind();
        r.roundPrices = true;
        r.costFromPrice = !kind.isSaleKind();
    } else if (kind.recType == QLatin1String("O")) {
        // Orders: history first whatever the setting, every party alike,
        // prices unrounded, promotions on customer orders only.
        r.history = History::Always;
        r.skipWalkIn = false;
        // Among orders, only the customer order takes a promotion.
        r.promotion = kind.word == kind::customerOrder;
        r.roundPrices = false;
        r.costFromPrice = false;
    } else {
        // Consignment and its returns: history first, a promotion always wins.
        r.history = History::Always;
        r.skipWalkIn = false;
        r.promotion = true;
        r.roundPrices = false;
        r.costFromPrice = false;
    }
    return r;
}

PriceRule PriceRule::forKind(const DocKind &kind)
{
    // main_price_order is read at each call, so a rule keeps the setting that held when it was
    // built.
    return forKind(kind, main_price_order);
}

PriceProposal proposePrice(const ProductRow &product, const std::optional<HistoryPrice> &history, const PriceRule &rule,
                           double rate, const QString &party, const QString &level, const QString &priceFmt)
{
    PriceProposal out;
    // The proposal stays empty here: no price, no list price and source None. Nothing is ever
    // divided by a zero or non-finite rate.
    if (!std::isfinite(rate) || rate <= 0)
        return out;
    // Unrounded rules give roundFmt an empty pattern.
    const QString fmt = rule.roundPrices ? priceFmt : QString();
    // Master prices are in local currency and are divided by the document's rate. For example, 300
    // at rate 30 proposes 10.
    auto local = [&](double price) { return roundFmt(fmt, price / rate); };

    out.listPrice = local(product.item_p0);

    bool historyAllowed = false;
    bool masterAllowed = true;
    // BySetting with "1" allows history and master prices, and "2" allows master prices only. Any
    // other setting allows neither, so only a promotion can set a price. Always allows both, and
    // Never allows master prices only.
    switch (rule.history) {
    case PriceRule::History::BySetting:
        historyAllowed = rule.priceOrder == QLatin1String("1");
        masterAllowed = historyAllowed || rule.priceOrder == QLatin1String("2");
        break;
    case PriceRule::History::Always:
        historyAllowed = true;
        break;
    case PriceRule::History::Never:
        break;
    }
    if (historyAllowed && rule.skipWalkIn && party == kWalkIn)
        historyAllowed = false;

    if (historyAllowed && history) {
        // The history price times its own rate gives local currency, which is then divided by the
        // document's rate. For example, 10 at rate 30 on a document of rate 1 proposes 300.
        out.item_p = roundFmt(fmt, history->item_p * history->rate / rate);
        out.source = PriceSource::History;
    } else if (masterAllowed) {
        if (rule.basis == PriceBasis::Sale) {
            out.item_p = local(product.item_p0);
            out.source = PriceSource::List;
            const double levels[] = {product.item_p1, product.item_p2, product.item_p3, product.item_p4};
            bool ok = false;
            // Only the trimmed texts "1" to "4" pick item_p1 to item_p4. For example, " 2" picks
            // item_p2, while "", "0", "5" or letters keep the list price.
            const int n = level.trimmed().toInt(&ok);
            if (ok && n >= 1 && n <= 4) {
                out.item_p = local(levels[n - 1]);
                out.source = PriceSource::Level;
            }
        } else if (rule.basis == PriceBasis::Cost) {
            out.item_p = local(product.item_cost);
            out.source = PriceSource::Cost;
        }
    }
    // Runs last, so a promotion overrides every source, even when the setting allowed no master
    // price.
    if (rule.promotion && product.promotion) {
        out.item_p = local(product.item_pt);
        out.source = PriceSource::Promotion;
    }
    return out;
}

void applyProduct(LineValues &line, const LineRules &rules, const PriceRule &rule, const ProductRow &product,
                  const PriceProposal &proposal)
{
    line.item_no = emptyText(product.item_no);
    line.item_name = emptyText(product.item_name);
    line.item_ps = emptyText(product.item_ps);
    // An unset field of the proposal leaves the line's current value.
    if (proposal.listPrice)
        line.listPrice = *proposal.listPrice;
    if (proposal.item_p)
        line.item_p = *proposal.item_p;
    // Whole percent of the list price: price 80 on list 100 gives 80. Skipped at list 0, so
    // nothing is divided by zero.
    if (line.listPrice != 0)
        line.item_dis = roundFmt(QStringLiteral("%.0f"), line.item_p.value_or(0) / line.listPrice * 100);
    // Called after price and discount are set, so it sees the new price.
    typeQuantity(line, rules, QStringLiteral("1"));
    // Under costFromPrice this is the line's price after the proposal, which is the earlier price
    // when nothing was proposed.
    line.item_cost = rule.costFromPrice ? line.item_p.value_or(0) : product.item_cost;
    line.item_sp = QStringLiteral("");
    line.item_sp1 = QStringLiteral("");
}

BarcodeParts splitBarcode(const QString &text, const QString &itemLength, const QString &specLength)
{
    // A length text that is not a number, or is negative, counts as 0.
    const int a = std::max(0, itemLength.trimmed().toInt());
    const int b = std::max(0, specLength.trimmed().toInt());
    BarcodeParts parts;
    // For example, "A12345RDXL" with lengths 6 and 2 gives product "A12345", colour "RD" and size
    // "XL".
    parts.item_no = a != 0 ? text.left(a) : text;
    parts.item_sp = QStringLiteral("");
    parts.item_sp1 = QStringLiteral("");
    // Without a product length the whole text is the product: no colour or
    // size can follow it, and both are emptied.
    if (b != 0) {
        // Set whenever a spec length is given, even when the product takes the whole text and both
        // parts stay empty.
        parts.hasSpec = true;
        if (a != 0) {
            parts.item_sp = emptyText(text.mid(a, b));
            parts.item_sp1 = emptyText(text.mid(a + b, b));
        }
    }
    return parts;
}

Notice unknownProductNotice()
{
    return Notice::refusal(QStringLiteral("產品編號錯誤!"));
}

namespace {

// The product's columns as ProductRow reads them, then its colour and size
// counts, which ride on the product's own statement.
const QString kProductColumns =
    QStringLiteral("i.item_no, i.item_name, i.item_ps, i.item_p0, i.item_p1, i.item_p2, i.item_p3, i.item_p4, "
                   "i.item_cost, i.item_pt, i.item_pts, "
                   "(select count(*) from item_type1 c where c.comp = i.comp and c.item_no = i.item_no), "
                   "(select count(*) from item_type2 s where s.comp = i.comp and s.item_no = i.item_no)");
// readLineProduct reads its extra values from this index on, so it must change with the column
// list above.
constexpr int kProductColumnCount = 13;

// Reads columns by position in the order of kProductColumns.
ProductRow productFrom(const QVariantList &r)
{
    ProductRow p;
    p.item_no = emptyText(r.value(0).toString());
    p.item_name = emptyText(r.value(1).toString());
    p.item_ps = emptyText(r.value(2).toString());
    p.item_p0 = storedNumber(r.value(3));
    p.item_p1 = storedNumber(r.value(4));
    p.item_p2 = storedNumber(r.value(5));
    p.item_p3 = storedNumber(r.value(6));
    p.item_p4 = storedNumber(r.value(7));
    p.item_cost = storedNumber(r.value(8));
    p.item_pt = storedNumber(r.value(9));
    // Only an exact "Y" marks a promotion.
    p.promotion = r.value(10).toString() == QLatin1String("Y");
    p.colours = r.value(11).toInt();
    p.sizes = r.value(12).toInt();
    return p;
}

// The lines of the kind's own table; its name comes from the kind table.
QString lineTableOf(const QString &kind)
{
    // A kind missing from the kind table reads stock_item.
    const DocKind *known = findDocKind(kind);
    return known ? known->lineTable : QStringLiteral("stock_item");
}

// The latest line's price and rate. A line without a usable rate cannot be
// converted; the master prices apply instead of a price off by the whole
// rate.
std::optional<HistoryPrice> historyFrom(const QVariant &price, const QVariant &rate)
{
    bool ok = false;
    // A rate that does not parse or is not above 0 gives no history, even when a price is stored.
    const double r = typedNumber(rate.toString(), &ok);
    if (!ok || r <= 0)
        return std::nullopt;
    return HistoryPrice{storedNumber(price), r};
}

BinInfo binFrom(const QVariant &area, const QVariant &safety)
{
    BinInfo out;
    out.area = emptyText(area.toString());
    // A null safety stock gives empty text. Otherwise up to 15 significant digits are kept, so
    // 12.5 gives "12.5".
    out.safety = safety.isNull() ? QStringLiteral("") : QString::number(storedNumber(safety), 'g', 15);
    return out;
}

// The product is a bound value, or the product row's column in a subquery.
const QString kBoundProduct = QStringLiteral("?");

// The last line of the kind and product, of the party when one is given.
QString lastLineCondition(const std::optional<QString> &party, const QString &product = kBoundProduct)
{
    // Placeholders run comp, kind, party when given, then the product when it is bound. Ordering
    // by stock_no descending, then stock_sn, picks the first line of the highest-numbered
    // document.
    return QStringLiteral("comp = ? and stock_type = ? ") + (party ? QStringLiteral("and stock_ip = ? ") : QString())
           + QStringLiteral("and item_no = ") + product + QStringLiteral(" order by stock_no desc, stock_sn limit 1");
}

std::optional<HistoryPrice> lastLinePrice(qdb::Connection &connection, const QString &comp, const QString &kind,
                                          const std::optional<QString> &party, const QString &itemNo)
{
    // Values in the order of the placeholders of lastLineCondition.
    QVariantList params{comp, kind};
    if (party)
        params << *party;
    params << itemNo;
    const auto rows = connection.rows(QStringLiteral("select item_p, item_cash1 from ") + lineTableOf(kind)
                                          + QStringLiteral(" where ") + lastLineCondition(party),
                                      params);
    if (rows.empty())
        return std::nullopt;
    return historyFrom(rows.front().value(0), rows.front().value(1));
}

QString binCondition(const QString &product = kBoundProduct)
{
    return QStringLiteral("comp = ? and item_no = ") + product
           + QStringLiteral(" and store_no = ? order by sn, qrowid");
}

} // namespace

Expected<ProductLookup> readProduct(qdb::Connection &connection, const QString &comp, const QString &itemNo)
{
    const auto rows = readRows(connection,
                               QStringLiteral("select ") + kProductColumns
                                   + QStringLiteral(" from item i where i.comp = ? and i.item_no = ?"),
                               {comp, itemNo}, QStringLiteral("資料讀取失敗!"));
    if (!rows)
        return rows.result();
    ProductLookup out;
    // An unknown product is not an error: found stays false.
    if (rows->empty())
        return out;
    out.found = true;
    out.row = productFrom(rows->front());
    return out;
}

Expected<LineProduct> readLineProduct(qdb::Connection &connection, const QString &comp, const QString &itemNo,
                                      const LineProductQuery &query)
{
    // The latest line and the first bin row by the conditions that
    // readHistoryPrice and readBin use, each value a subquery on its index.
    const QString product = QStringLiteral("i.item_no");
    // The trailing ')' closes the scalar subquery. The same text serves both the price and the
    // rate subqueries.
    const QString line = QStringLiteral(" from ") + lineTableOf(query.kind) + QStringLiteral(" where ")
                         + lastLineCondition(query.party, product) + u')';
    QString sql = QStringLiteral("select ") + kProductColumns + QStringLiteral(", (select item_p") + line
                  + QStringLiteral(", (select item_cash1") + line;
    QVariantList lineValues{comp, query.kind};
    if (query.party)
        lineValues << *query.party;
    // Two copies because the line subquery appears twice, once for item_p and once for item_cash1.
    QVariantList values = lineValues + lineValues;
    if (query.store) {
        const QString bin =
            QStringLiteral(" from item_store where ") + binCondition(product) + QStringLiteral(" limit 1)");
        sql += QStringLiteral(", (select area") + bin + QStringLiteral(", (select item_stock") + bin;
        // Comp and store for each of the two bin subqueries, placed after the line values in the
        // order the subqueries appear. The outer comp and product come last.
        values << comp << *query.store << comp << *query.store;
    }
    values << comp << itemNo;
    const auto rows = readRows(connection, sql + QStringLiteral(" from item i where i.comp = ? and i.item_no = ?"),
                               values, QStringLiteral("資料讀取失敗!"));
    if (!rows)
        return rows.result();
    LineProduct out;
    // As in readProduct, no row means not found rather than refused.
    if (rows->empty())
        return out;
    const QVariantList &r = rows->front();
    out.product.found = true;
    out.product.row = productFrom(r);
    // Columns 13 and 14 are the price and rate of the last line, and 15 and 16 are the bin's area
    // and stock.
    out.history = historyFrom(r.value(kProductColumnCount), r.value(kProductColumnCount + 1));
    if (query.store)
        out.bin = binFrom(r.value(kProductColumnCount + 2), r.value(kProductColumnCount + 3));
    return out;
}

std::optional<HistoryPrice> readHistoryPrice(qdb::Connection &connection, const QString &comp, const QString &kind,
                                             const QString &party, const QString &itemNo)
{
    return lastLinePrice(connection, comp, kind, party, itemNo);
}

std::optional<HistoryPrice> readKindHistoryPrice(qdb::Connection &connection, const QString &comp, const QString &kind,
                                                 const QString &itemNo)
{
    // Without a party the condition has no stock_ip filter, so any document of the kind counts.
    return lastLinePrice(connection, comp, kind, std::nullopt, itemNo);
}

BinInfo readBin(qdb::Connection &connection, const QString &comp, const QString &itemNo, const QString &store)
{
    const auto rows = connection.rows(QStringLiteral("select area, item_stock from item_store where ") + binCondition(),
                                      {comp, itemNo, store});
    if (rows.empty())
        return {};
    return binFrom(rows.front().value(0), rows.front().value(1));
}

double stockOnHand(qdb::Connection &connection, const QString &comp, const QString &itemNo, const QString &store,
                   const QString &excludeKind, const QString &excludeNo)
{
    // A product without a running balance counts as 0 on hand.
    const double onHand = stockbalance::onHand(connection, comp, itemNo, store).value_or(0);
    if (excludeNo.isEmpty())
        return onHand;
    // The document's lines by its key (no index of a product's history fits).
    QString sql = QStringLiteral("select sum(case when item_no = ?");
    QVariantList values{itemNo};
    // Only a null store means all warehouses. An empty but non-null store is still used as a
    // filter.
    if (!store.isNull()) {
        sql += QStringLiteral(" and stock_store = ?");
        values << store;
    }
    sql += QStringLiteral(" then stock_num end) from stock_item where comp = ? and stock_type = ? and stock_no = ?");
    values << comp << excludeKind << excludeNo;
    return onHand - storedNumber(connection.scalar(sql, values));
}

std::optional<double> productCost(qdb::Connection &connection, const QString &comp, const QString &itemNo)
{
    const auto rows =
        connection.rows(QStringLiteral("select item_cost from item where comp = ? and item_no = ?"), {comp, itemNo});
    if (rows.empty())
        return std::nullopt;
    return storedNumber(rows.front().value(0));
}

double volumeDivisor(qdb::Connection &connection, const QString &comp)
{
    // The company is looked up by comp_name.
    return storedNumber(connection.scalar(QStringLiteral("select comp_K from company where comp_name = ?"), {comp}));
}

} // namespace quelt
