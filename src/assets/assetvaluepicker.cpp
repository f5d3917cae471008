/*
 * The value slip lookup dialog, used for both revaluation and devaluation slips. A registrar opens
 * it by the Name "shre" and chooses the kind from the global kind word, while pick() runs it
 * modally and returns the slip chosen. Construction sets sixteen grid columns through
 * valueSlipColumns() and runs an empty search, so the company's slips of the kind show at once.
 * Each later search replaces the list with the statement valueLookup() builds. choose() finishes
 * only on an open list with a row, and fromCurrentRow() reads that row's number and asset.
 */
#include "assets/assetvaluepicker.h"

#include <QHash>

#include <utility>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

namespace assets = quelt::assets;

namespace {

// Any kind word other than devaluation's, an empty one included, opens the revaluation lookup.
const quelt::WindowRegistrar valueSlipLookup("shre", [](QWidget *owner) -> QWidget * {
    return new AssetValuePicker(
        main_stock_type == assets::devaluation().word ? assets::devaluation() : assets::revaluation(), owner);
});

} // namespace

PickedValueSlip PickedValueSlip::fromCurrentRow(const qdb::Dataset &slips)
{
    return {slips.fieldByName(QStringLiteral("re_no")).asString(),
            slips.fieldByName(QStringLiteral("for_no")).asString()};
}

std::vector<qui::GridColumn> valueSlipColumns(const QStringList &fields)
{
    static const QHash<QString, std::pair<QString, int>> captions{
        {QStringLiteral("re_type"), {QStringLiteral("異動類別"), 70}},
        {QStringLiteral("re_data"), {QStringLiteral("異動日期"), 80}},
        {QStringLiteral("re_no"), {QStringLiteral("異動編號"), 90}},
        {QStringLiteral("for_no"), {QStringLiteral("財產編號"), 90}},
        {QStringLiteral("for_name"), {QStringLiteral("財產名稱"), 120}},
        {QStringLiteral("for_care"), {QStringLiteral("保管人"), 70}},
        {QStringLiteral("for_dep"), {QStringLiteral("保管部門"), 70}},
        {QStringLiteral("for_state"), {QStringLiteral("目前狀況"), 70}},
        {QStringLiteral("for_add"), {QStringLiteral("存放地點"), 70}},
        {QStringLiteral("for_gdata"), {QStringLiteral("取得日期"), 80}},
        {QStringLiteral("for_get"), {QStringLiteral("取得成本"), 80}},
        {QStringLiteral("for_re"), {QStringLiteral("增值累計"), 80}},
        {QStringLiteral("for_re0"), {QStringLiteral("增值金額"), 80}},
        {QStringLiteral("re_memo"), {QStringLiteral("備註"), 120}},
        {QStringLiteral("for_im"), {QStringLiteral("減值累計"), 80}},
        {QStringLiteral("for_im0"), {QStringLiteral("減值金額"), 80}}};
    std::vector<qui::GridColumn> columns;
    for (const QString &field : fields) {
        // A field missing from the table gets QHash::value's default pair, so an empty caption and
        // a width of 0.
        const auto caption = captions.value(field);
        columns.emplace_back(field, caption.first, caption.second);
    }
    return columns;
}

AssetValuePicker::AssetValuePicker(const assets::ValueKind &kind, QWidget *owner)
    : ListPicker(owner, {QStringLiteral("for_re"), QStringLiteral("*"), QStringLiteral("re_no"), 0, false}),
      m_kind(&kind)
{
    setObjectName(QStringLiteral("shre"));
    setWindowTitle(QStringLiteral("異動單查詢"));
    // The keyword is matched by valueLookup() over a fixed set of columns, so no field choice is
    // offered.
    fieldChooser()->hide();
    setColumns(valueSlipColumns(
        {QStringLiteral("re_type"), QStringLiteral("re_data"), QStringLiteral("re_no"), QStringLiteral("for_no"),
         QStringLiteral("for_name"), QStringLiteral("for_care"), QStringLiteral("for_dep"), QStringLiteral("for_state"),
         QStringLiteral("for_add"), QStringLiteral("for_gdata"), QStringLiteral("for_get"), QStringLiteral("for_re"),
         QStringLiteral("for_re0"), QStringLiteral("re_memo"), QStringLiteral("for_im"), QStringLiteral("for_im0")}));
    listGrid()->setReadOnly(true);
    // An empty keyword lists every slip of the kind as the dialog opens.
    search(QString());
}

std::optional<PickedValueSlip> AssetValuePicker::pick(const assets::ValueKind &kind, QWidget *owner)
{
    // The dialog lives on the stack; the chosen row is read after execModal() returns and before
    // the dialog is destroyed.
    AssetValuePicker dialog(kind, owner);
    qui::execModal(dialog);
    return dialog.chosenRow<PickedValueSlip>();
}

void AssetValuePicker::search(const QString &keyword)
{
    const assets::Statement s = assets::valueLookup(*m_kind, main_comp, keyword);
    openList(s.sql, s.params);
}

void AssetValuePicker::choose()
{
    // With no open list or no row, finishWithChoice() is not reached.
    if (resultList().isActive() && !resultList().isEmpty())
        finishWithChoice();
}
