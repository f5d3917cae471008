/*
 * Builds the filters that the trade reports share: a choice of the sales or purchase kind, a party
 * range whose pickers pick customers or suppliers, currency and salesperson lists read from
 * tables, and a product picker. It also maps a kind to its side letter and to the party type the
 * pickers use.
 */
#include "reports/tradefilters.h"

#include "common/globals.h"
#include "master/partypicker.h"
#include "master/productpicker.h"

namespace quelt {

ReportFilter tradeKindFilter()
{
    ReportFilter kind(FilterRole::Choice, QStringLiteral("類別"), QStringLiteral("kind"));
    kind.choices = QStringList{kSalesKind, kPurchaseKind};
    return kind;
}

QList<ReportFilter> partyRangeFilters(const QString &partyType)
{
    // With an empty partyType, the picker reads the panel's "kind" text, which defaults to the
    // sales kind when missing, and maps it through partyTypeOf. Both range ends share this one
    // lambda. A cancelled pick gives nullopt.
    const CodePicker pickParty = [partyType](QWidget *owner, const ReportInput &panel) -> std::optional<QString> {
        // A report without the kind choice lists sales.
        const std::optional<PickedParty> party = PartyPicker::pick(
            owner,
            !partyType.isEmpty() ? partyType : partyTypeOf(panel.texts.value(QStringLiteral("kind"), kSalesKind)));
        return party ? std::optional<QString>(party->number) : std::nullopt;
    };
    return {
        ReportFilter(FilterRole::PickedFrom, QStringLiteral("對象編號"), QStringLiteral("cus1")).pickedWith(pickParty),
        ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("cus2")).pickedWith(pickParty)};
}

ReportFilter currencyFilter(bool firstChosen)
{
    ReportFilter currency = ReportFilter(FilterRole::Listed, QStringLiteral("幣別"), QStringLiteral("cash1"))
                                .listing(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"));
    // Marking it startSet is left to the caller through firstChosen.
    if (firstChosen)
        currency.startSet();
    return currency;
}

QList<ReportFilter> salespersonFilters()
{
    // Both ends list user names ordered by user number, so the range is picked by name.
    const QString users = QStringLiteral("select user_name from account where comp = ? order by user_no");
    return {ReportFilter(FilterRole::Listed, QStringLiteral("負責業務"), QStringLiteral("sale1")).listing(users),
            ReportFilter(FilterRole::Listed, QStringLiteral("到"), QStringLiteral("sale2")).listing(users)};
}

QString sideOf(const QString &kind)
{
    // The two trade kinds map to their first character; any other kind maps to an empty string.
    if (kind == kSalesKind || kind == kPurchaseKind)
        return kind.left(1);
    return {};
}

QString partyTypeOf(const QString &kind)
{
    // The sales kind and the listed kinds map to "C", and the purchase kind and its kinds to "S".
    // Any other kind falls back to main_cus_type.
    for (const char *customers : {"訂購", "代工", "製令", "進料"})
        if (kind == kSalesKind || kind == QString::fromUtf8(customers))
            return QStringLiteral("C");
    for (const char *suppliers : {"採購", "託工", "出料"})
        if (kind == kPurchaseKind || kind == QString::fromUtf8(suppliers))
            return QStringLiteral("S");
    return main_cus_type;
}

ReportFilter productFilter(const QString &variable)
{
    // Only a start filter is built, under the variable name given; the picker ignores the panel
    // and returns the picked product's number.
    return ReportFilter(FilterRole::PickedFrom, QStringLiteral("產品編號"), variable)
        .pickedWith([](QWidget *owner, const ReportInput &) -> std::optional<QString> {
            const std::optional<PickedProduct> product = ProductPicker::pick(owner);
            return product ? std::optional<QString>(product->number) : std::nullopt;
        });
}

} // namespace quelt
