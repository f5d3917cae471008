/*
 * Keeps the ten capital numerals in one function-local static array, built on first call and
 * indexed by digit.
 */
#include "common/capitalnumerals.h"

namespace quelt {

const std::array<QString, 10> &capitalNumerals()
{
    static const std::array<QString, 10> numerals{
        QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("貳"), QStringLiteral("參"), QStringLiteral("肆"),
        QStringLiteral("伍"), QStringLiteral("陸"), QStringLiteral("柒"), QStringLiteral("捌"), QStringLiteral("玖")};
    return numerals;
}

} // namespace quelt
