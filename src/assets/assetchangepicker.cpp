/*
 * Lets the user pick one change slip of the current company from a read-only grid. The constructor
 * sets the shared slip columns and runs a search with an empty keyword. Each later search reruns
 * the shared change lookup with the typed keyword. choose() ends the dialog only when the list is
 * open and has rows. pick() runs the dialog modally and reads the chosen row back as a slip number
 * and its asset number.
 */
#include "assets/assetchangepicker.h"

#include "assets/assetrules.h"
#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetChangePicker, "shchange");

// Reads whichever row of the dataset is current, so that row must be on the chosen slip.
PickedChange PickedChange::fromCurrentRow(const qdb::Dataset &slips)
{
    return {slips.fieldByName(QStringLiteral("change_no")).asString(),
            slips.fieldByName(QStringLiteral("for_no")).asString()};
}

// The change slip window's grid uses these columns too, so a column added here shows in both
// lists.
std::vector<qui::GridColumn> changeSlipColumns()
{
    return {{QStringLiteral("change_no"), QStringLiteral("異動編號"), 90},
            {QStringLiteral("change_data"), QStringLiteral("異動日期"), 80},
            {QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
            {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 120},
            {QStringLiteral("for_care"), QStringLiteral("保管人"), 70},
            {QStringLiteral("for_dep"), QStringLiteral("保管部門"), 70},
            {QStringLiteral("for_state"), QStringLiteral("目前狀況"), 70},
            {QStringLiteral("for_add"), QStringLiteral("存放地點"), 70}};
}

AssetChangePicker::AssetChangePicker(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("for_change"), QStringLiteral("*"), QStringLiteral("change_no"), 0, false})
{
    setObjectName(QStringLiteral("shchange"));
    setWindowTitle(QStringLiteral("異動單查詢"));
    fieldChooser()->hide();
    setColumns(changeSlipColumns());
    listGrid()->setReadOnly(true);
    // The search runs from the constructor, so the list is filled before the dialog is shown.
    search(QString());
}

std::optional<PickedChange> AssetChangePicker::pick(QWidget *owner)
{
    AssetChangePicker dialog(owner);
    qui::execModal(dialog);
    return dialog.chosenRow<PickedChange>();
}

void AssetChangePicker::search(const QString &keyword)
{
    const quelt::assets::Statement s = quelt::assets::changeLookup(main_comp, keyword);
    openList(s.sql, s.params);
}

void AssetChangePicker::choose()
{
    // With no open list, or one without rows, the click does nothing and the dialog stays open.
    if (resultList().isActive() && !resultList().isEmpty())
        finishWithChoice();
}
