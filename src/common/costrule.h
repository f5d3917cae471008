#pragma once

// The purchase cost rule (company parameter C005), applied by the saves of
// purchase receipts and returns, and by assembly and production receipts:
// "1" takes the last purchase price, "2" a moving average over the stock on
// hand. The average is a unit price and is held as a 32-bit float as it
// always was; the stock and value sums it starts from are 64-bit.

#include "platform/db/connection.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quelt {

/// What the moving average starts from, read before the save writes.
struct CostInputs {
    double onHand = 0;      ///< stock of the product in all warehouses; 0 when not above 0
    double docQty = 0;      ///< what this document's saved lines of the product moved
    double docValue = 0;    ///< their sum of stock_num x item_cost (the company's currency)
    double currentCost = 0; ///< the product's item_cost
};

/// How the average holds its figures. A purchase sums in 64 bits, holds
/// the average in single precision and rounds it through the price
/// pattern; an assembly holds stock, document sums, previous cost and the
/// average in single precision and writes the average with six decimals.
enum class AverageForm { Purchase, Assembly };

/// The new product cost for a line of price `price` and movement
/// `stockNum`: (price x n + (g x c0 - vd)) / (n + (g - qd)) through the
/// price pattern (an assembly: six decimals). None when the divisor is not
/// above 0 (the cost stays).
std::optional<double> movingAverageCost(double price, double stockNum, const CostInputs &in, const QString &priceFmt,
                                        AverageForm form = AverageForm::Purchase);

/// What one component line brings to its finished product.
struct ComponentCost {
    double quantity = 0; ///< `item_q`
    double cost = 0;     ///< `item_cost`
};

/// An assembled product's unit cost: the components' quantity x cost added
/// up in single precision, divided by the finished quantity, unrounded;
/// none when the finished quantity is not above 0 (the line keeps its cost).
std::optional<double> assembledUnitCost(const std::vector<ComponentCost> &components, double finishedQuantity);

/// The cost rule by method: "1" the price through the pattern, "2" the
/// moving average; none for any other method or when no average exists.
std::optional<double> purchaseCost(const QString &method, double price, double stockNum, const CostInputs &in,
                                   const QString &priceFmt);

/// What a document's saved lines of a product moved: the sum of stock_num
/// and of stock_num x item_cost.
struct DocumentMovement {
    double quantity = 0;
    double value = 0;
};
using DocumentMovements = QHash<QString, DocumentMovement>;

/// The saved lines of the document (`kind`, `stockNo`) by product, in one
/// read by the document's key; with `store`, only its lines in that
/// warehouse (an assembly's entering side).
DocumentMovements readDocumentMovements(qdb::Connection &connection, const QString &comp, const QString &kind,
                                        const QString &stockNo, const QString &store = QString());

/// Reads the inputs of the average for a product: its cost, its stock from
/// the running balance, and what the document being saved moved of it
/// (`saved`); nullopt when the product is unknown.
std::optional<CostInputs> readCostInputs(qdb::Connection &connection, const QString &comp, const QString &itemNo,
                                         const DocumentMovements &saved);

} // namespace quelt
