/*
 * Works out unit costs for stock documents: the price as given, a moving average, or an assembled
 * product's cost from its components. readDocumentMovements sums what a saved document already
 * holds of each product. readCostInputs joins that with the product's current cost and its on-hand
 * balance. The average can then take the document's earlier quantity and value out before it adds
 * the new ones.
 */
#include "common/costrule.h"

#include "common/dbread.h"
#include "common/numfmt.h"
#include "common/pricing.h"
#include "common/stockbalance.h"

#include <cmath>

namespace quelt {

std::optional<double> movingAverageCost(double price, double stockNum, const CostInputs &in, const QString &priceFmt,
                                        AverageForm form)
{
    const bool assembly = form == AverageForm::Assembly;
    // For an assembly, each input is first passed through single().
    const auto held = [assembly](double value) { return assembly ? single(value) : value; };
    const double onHand = held(in.onHand > 0 ? in.onHand : 0);
    const double docQty = held(in.docQty);
    const double quantity = stockNum + (onHand - docQty);
    // A zero, negative or NaN quantity gives no cost.
    if (!(quantity > 0))
        return std::nullopt;
    // Example: 10 on hand at cost 5, a saved line of 4 worth 20, and 6 new at price 6. The
    // quantity is 6 + (10 − 4) = 12, the value is 36 + (50 − 20) = 66, and the average is 5.5.
    const double value = price * stockNum + (onHand * held(in.currentCost) - held(in.docValue));
    const double average = single(value / quantity);
    if (!std::isfinite(average))
        return std::nullopt;
    // An assembly is rounded to 6 decimals; every other form is rounded by priceFmt.
    return assembly ? roundDecimals(average, 6) : roundFmt(priceFmt, average);
}

std::optional<double> assembledUnitCost(const std::vector<ComponentCost> &components, double finishedQuantity)
{
    if (!(finishedQuantity > 0))
        return std::nullopt;
    // The running total is kept in a float, and only the final division is done in double.
    float total = 0;
    for (const ComponentCost &c : components)
        total += float(c.quantity * c.cost);
    return double(total) / finishedQuantity;
}

std::optional<double> purchaseCost(const QString &method, double price, double stockNum, const CostInputs &in,
                                   const QString &priceFmt)
{
    // Method "1" is the price rounded by priceFmt and "2" is the moving average in its default
    // form; any other method gives nothing.
    if (method == QLatin1String("1"))
        return roundFmt(priceFmt, price);
    if (method == QLatin1String("2"))
        return movingAverageCost(price, stockNum, in, priceFmt);
    return std::nullopt;
}

DocumentMovements readDocumentMovements(qdb::Connection &connection, const QString &comp, const QString &kind,
                                        const QString &stockNo, const QString &store)
{
    // Summed here: a grouping would tempt the engine into a product-ordered
    // index over the whole history.
    DocumentMovements out;
    QString sql = QStringLiteral("select item_no, stock_num, item_cost from stock_item "
                                 "where comp = ? and stock_type = ? and stock_no = ?");
    QVariantList values{comp, kind, stockNo};
    if (!store.isEmpty()) {
        sql += QStringLiteral(" and stock_store = ?");
        values << store;
    }
    const auto rows = connection.rows(sql, values);
    for (const QVariantList &row : rows) {
        // The first row of a product creates its entry, so later rows of the same product add to
        // it.
        DocumentMovement &moved = out[row.value(0).toString()];
        const double stockNum = storedNumber(row.value(1));
        moved.quantity += stockNum;
        moved.value += stockNum * storedNumber(row.value(2));
    }
    return out;
}

std::optional<CostInputs> readCostInputs(qdb::Connection &connection, const QString &comp, const QString &itemNo,
                                         const DocumentMovements &saved)
{
    const std::optional<double> cost = productCost(connection, comp, itemNo);
    // Without a product cost no inputs are returned at all.
    if (!cost)
        return std::nullopt;
    CostInputs in;
    in.currentCost = *cost;
    // A missing balance counts as zero, and a negative one is raised to zero below.
    in.onHand = stockbalance::onHand(connection, comp, itemNo).value_or(0);
    if (in.onHand < 0)
        in.onHand = 0;
    // A product the saved document does not hold yet gives a default movement, so its quantity and
    // value add nothing.
    const DocumentMovement moved = saved.value(itemNo);
    in.docQty = moved.quantity;
    in.docValue = moved.value;
    return in;
}

} // namespace quelt
