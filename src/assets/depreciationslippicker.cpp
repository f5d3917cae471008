/*
 * Shows the current company's depreciation slips in a read-only list picker and hands back the
 * number of the slip chosen. The rows come from quelt::assets::slipLookup, and search() runs once
 * in the constructor with an empty keyword, so the list is filled before the dialog is shown.
 * pick() runs the dialog modally and reads the chosen row's brlist_no through PickedSlip.
 */
#include "assets/depreciationslippicker.h"

#include "assets/assetrules.h"
#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(DepreciationSlipPicker, "shbrlist");

namespace {

// The row type chosenRow() builds from the current row; it carries only the slip number.
struct PickedSlip {
    QString number;
    static PickedSlip fromCurrentRow(const qdb::Dataset &slips)
    {
        return {slips.fieldByName(QStringLiteral("brlist_no")).asString()};
    }
};

} // namespace

DepreciationSlipPicker::DepreciationSlipPicker(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("for_brlist"), QStringLiteral("*"), QStringLiteral("brlist_data"), 0, false})
{
    setObjectName(QStringLiteral("shbrlist"));
    setWindowTitle(QStringLiteral("折舊提列單查詢"));
    fieldChooser()->hide();
    setColumns({{QStringLiteral("for_style"), QStringLiteral("攤提方式"), 70},
                {QStringLiteral("brlist_no"), QStringLiteral("折舊編號"), 90},
                {QStringLiteral("brlist_data"), QStringLiteral("折舊月份"), 70},
                {QStringLiteral("brlist_data1"), QStringLiteral("至折舊月份"), 80},
                {QStringLiteral("brlist_data2"), QStringLiteral("日期"), 80},
                {QStringLiteral("for_count"), QStringLiteral("提列筆數"), 70},
                {QStringLiteral("for_brsum"), QStringLiteral("本期提列總額"), 100},
                {QStringLiteral("for_count1"), QStringLiteral("本期共攤"), 70}});
    listGrid()->setReadOnly(true);
    listGrid()->onTitleClick = nullptr; // the list keeps its order
    search(QString());
}

std::optional<QString> DepreciationSlipPicker::pick(QWidget *owner)
{
    DepreciationSlipPicker dialog(owner);
    qui::execModal(dialog);
    // chosenRow() gives nothing when the dialog closed without a choice, and then no number is
    // returned.
    if (const auto slip = dialog.chosenRow<PickedSlip>())
        return slip->number;
    return std::nullopt;
}

void DepreciationSlipPicker::search(const QString &keyword)
{
    // The SQL and its parameters come apart from each other and are limited to main_comp, the
    // current company.
    const quelt::assets::Statement s = quelt::assets::slipLookup(main_comp, keyword);
    openList(s.sql, s.params);
}

void DepreciationSlipPicker::choose()
{
    // An inactive or empty list makes the choice do nothing, so finishWithChoice() only runs with
    // a current row.
    if (resultList().isActive() && !resultList().isEmpty())
        finishWithChoice();
}
