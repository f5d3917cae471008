#pragma once

// The price a new line takes when a product is entered, and the look-ups
// of line entry (product, the party's last price, bin and safety stock,
// stock on hand, the company's volume divisor). Prices of the product
// master are in local currency and are divided by the document's rate.
//
// Order of the sources (the sale and purchase editor):
//   1. with `main_price_order` "1", the party's last line of this kind and
//      product (not for the walk-in customer "000"): its price x its rate
//      / the document's rate;
//   2. otherwise ("1" without history, or "2"): sale kinds the list price,
//      replaced by the level price of the party's level "1".."4"; purchase
//      kinds the product's cost; any other setting proposes no price;
//   3. a promotion (`item_pts` "Y") replaces either on sale kinds.
// The order, consignment and return editors use the same sources with
// their own switches (PriceRule).

#include "common/dockind.h"
#include "common/linerules.h"
#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <optional>

namespace quelt {

/// The columns of `item` that line entry reads.
struct ProductRow {
    QString item_no, item_name, item_ps;
    double item_p0 = 0;
    double item_p1 = 0, item_p2 = 0, item_p3 = 0, item_p4 = 0;
    double item_cost = 0;
    double item_pt = 0;
    bool promotion = false; ///< `item_pts` is "Y"
    int colours = 0;        ///< rows of item_type1 (the colour and size dialog asks when > 0)
    int sizes = 0;          ///< rows of item_type2
};

/// The party's last line of the product in this kind.
struct HistoryPrice {
    double item_p = 0;
    double rate = 1; ///< its `item_cash1`
};

/// Which sources a family uses.
struct PriceRule {
    PriceBasis basis = PriceBasis::Sale;
    enum class History { BySetting, Always, Never };
    /// BySetting: only while the price order is "1" (sale and purchase editor).
    History history = History::BySetting;
    QString priceOrder = QStringLiteral("1"); ///< `main_price_order`
    bool skipWalkIn = true;                   ///< the walk-in customer "000" gets no history price
    bool promotion = true;                    ///< a promotion replaces the price
    bool roundPrices = true;                  ///< prices go through the price pattern
    bool costFromPrice = false;               ///< the line's cost is its price (purchase kinds)

    /// The rule of the editor of `kind` ("銷貨".."進貨退回" the sale and
    /// purchase editor; orders; consignment and its returns).
    static PriceRule forKind(const DocKind &kind, const QString &priceOrder);
    static PriceRule forKind(const DocKind &kind); ///< with `main_price_order`
};

enum class PriceSource { None, History, List, Level, Cost, Promotion };

struct PriceProposal {
    std::optional<double> item_p;    ///< none: no source applies (price left as it was)
    std::optional<double> listPrice; ///< `item_p0`; none: the rate is unusable
    PriceSource source = PriceSource::None;
};

/// The proposed price and list price for a product entered on a document of
/// rate `rate` for `party` of price level `level`. A rate that is not a
/// number or not above 0 proposes nothing (no price is divided by it).
PriceProposal proposePrice(const ProductRow &product, const std::optional<HistoryPrice> &history, const PriceRule &rule,
                           double rate, const QString &party, const QString &level, const QString &priceFmt);

/// Fills a line for an entered product: name, unit, list price, price,
/// discount ("%.0f" of price / list price), quantity 1 through the amount
/// rule, cost (the product's, or the price under costFromPrice), colour and
/// size emptied.
void applyProduct(LineValues &line, const LineRules &rules, const PriceRule &rule, const ProductRow &product,
                  const PriceProposal &proposal);

/// Splits a scanned code: the first `itemLength` characters are the product
/// (all of it when 0); with `specLength` b the next b characters are the
/// colour and the b after them the size (both empty when the product takes
/// the whole text). Lengths are the decimal texts of `main_item_barcode`
/// and `main_spec_barcode`.
struct BarcodeParts {
    QString item_no, item_sp, item_sp1;
    bool hasSpec = false;
};
BarcodeParts splitBarcode(const QString &text, const QString &itemLength, const QString &specLength);

/// "產品編號錯誤!" (caption "資料錯誤").
Notice unknownProductNotice();

// --- look-ups of line entry, all limited to the company

/// The product `item_no` of the company; found is false when there is no
/// such product; refused when the database cannot be read.
struct ProductLookup {
    bool found = false;
    ProductRow row;
};
Expected<ProductLookup> readProduct(qdb::Connection &connection, const QString &comp, const QString &itemNo);

/// The party's line of this kind and product with the greatest document
/// number; none when the party has no such line or its rate is unusable.
std::optional<HistoryPrice> readHistoryPrice(qdb::Connection &connection, const QString &comp, const QString &kind,
                                             const QString &party, const QString &itemNo);
/// The same over every document of the kind, whatever its party (the
/// production order, which has none).
std::optional<HistoryPrice> readKindHistoryPrice(qdb::Connection &connection, const QString &comp, const QString &kind,
                                                 const QString &itemNo);

/// Storage bin and safety stock (as text) of the product in a warehouse;
/// both empty without an `item_store` row.
struct BinInfo {
    QString area = QStringLiteral("");
    QString safety = QStringLiteral("");
};
BinInfo readBin(qdb::Connection &connection, const QString &comp, const QString &itemNo, const QString &store);

/// What a product typed on a line reads besides itself: the history of
/// `kind` (of `party` when given, as readHistoryPrice, else as
/// readKindHistoryPrice) and, when `store` is given, its bin there.
struct LineProductQuery {
    QString kind;
    std::optional<QString> party;
    std::optional<QString> store;
};
struct LineProduct {
    ProductLookup product;
    std::optional<HistoryPrice> history;
    BinInfo bin; ///< empty unless a store was asked for
};
/// readProduct(), the history price and the bin in one statement: one round
/// trip a typed product on a server.
Expected<LineProduct> readLineProduct(qdb::Connection &connection, const QString &comp, const QString &itemNo,
                                      const LineProductQuery &query);

/// Stock on hand from the running balance (common/stockbalance.h): the sum
/// of `stock_num` of the product in the warehouse
/// (all warehouses when `store` is null). When `excludeKind`/`excludeNo`
/// name a document its own saved lines are left out, so an edited line is
/// not counted twice.
double stockOnHand(qdb::Connection &connection, const QString &comp, const QString &itemNo, const QString &store,
                   const QString &excludeKind = QString(), const QString &excludeNo = QString());

/// The product's current cost (`item`.`item_cost`); none when not found.
std::optional<double> productCost(qdb::Connection &connection, const QString &comp, const QString &itemNo);

/// The company's volume divisor `comp_K` (0 when missing; the volume rule
/// takes 1 then).
double volumeDivisor(qdb::Connection &connection, const QString &comp);

} // namespace quelt
