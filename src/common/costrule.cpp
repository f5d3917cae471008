#include "common/costrule.h"

#include "common/numfmt.h"

#include <cmath>

namespace quelt {

namespace {

double number(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

} // namespace

std::optional<double> movingAverageCost(double price, double stockNum, const CostInputs &in,
                                        const QString &priceFmt)
{
    const double onHand = in.onHand > 0 ? in.onHand : 0;
    const double quantity = stockNum + (onHand - in.docQty);
    if (!(quantity > 0))
        return std::nullopt;
    const double value = price * stockNum + (onHand * in.currentCost - in.docValue);
    const double average = single(value / quantity);
    if (!std::isfinite(average))
        return std::nullopt;
    return roundFmt(priceFmt, average);
}

std::optional<double> purchaseCost(const QString &method, double price, double stockNum,
                                   const CostInputs &in, const QString &priceFmt)
{
    if (method == QLatin1String("1"))
        return roundFmt(priceFmt, price);
    if (method == QLatin1String("2"))
        return movingAverageCost(price, stockNum, in, priceFmt);
    return std::nullopt;
}

std::optional<CostInputs> readCostInputs(qdb::Connection &connection, const QString &comp,
                                         const QString &itemNo, const QString &kind,
                                         const QString &stockNo)
{
    const auto cost = connection.rows(
        QStringLiteral("select item_cost from item where comp = ? and item_no = ?"), {comp, itemNo});
    if (cost.empty())
        return std::nullopt;
    CostInputs in;
    in.currentCost = number(cost.front().value(0));
    in.onHand = number(connection.scalar(
        QStringLiteral("select sum(stock_num) from stock_item where comp = ? and item_no = ?"),
        {comp, itemNo}));
    if (in.onHand < 0)
        in.onHand = 0;
    const auto doc = connection.rows(
        QStringLiteral("select sum(stock_num), sum(stock_num * item_p) from stock_item "
                       "where comp = ? and item_no = ? and stock_type = ? and stock_no = ?"),
        {comp, itemNo, kind, stockNo});
    if (!doc.empty()) {
        in.docQty = number(doc.front().value(0));
        in.docValue = number(doc.front().value(1));
    }
    return in;
}

} // namespace quelt
