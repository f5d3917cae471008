/*
 * Shows the asset lookup over fortune on ListPicker and hands the chosen row back as a
 * PickedAsset. The constructor builds a read-only grid of the register's first sixteen columns,
 * the depreciation figures and eight extra fields. It then lists the matches of the empty keyword,
 * and each later search reruns assetLookup for the company. pick shows the dialog modally and
 * returns what chosenRow yields afterwards.
 */
#include "assets/assetpicker.h"

#include "assets/assetrules.h"
#include "assets/assetwindowsupport.h"
#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetPicker, "shfitem");

// The first seven texts fill the AssetPlace base in its member order, so the inner braces must
// follow that order; the figures are read as doubles.
PickedAsset PickedAsset::fromCurrentRow(const qdb::Dataset &assets)
{
    auto text = [&](const char *f) { return assets.fieldByName(QString::fromLatin1(f)).asString(); };
    auto number = [&](const char *f) { return assets.fieldByName(QString::fromLatin1(f)).asDouble(); };
    return {{text("for_no"), text("for_name"), text("for_care"), text("for_dep"), text("for_state"), text("for_add"),
             text("for_sdata")},
            text("for_gdata"),
            number("for_get"),
            number("for_re"),
            number("for_im"),
            number("for_tal")};
}

AssetPicker::AssetPicker(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("fortune"), QStringLiteral("*"), QStringLiteral("for_no"), 0, false})
{
    setObjectName(QStringLiteral("shfitem"));
    setWindowTitle(QStringLiteral("財產資料"));
    fieldChooser()->hide();
    // The register's first sixteen columns, then the figures of the lookup.
    const std::vector<qui::GridColumn> &shared = quelt::assets::registerColumns();
    // Copies the first sixteen shared columns, so retitling one here leaves the shared list
    // untouched; the shared list needs at least sixteen entries.
    std::vector<qui::GridColumn> columns(shared.begin(), shared.begin() + 16);
    columns[2].title = QStringLiteral("財產大幣");
    columns.insert(columns.end(), {{QStringLiteral("for_im"), QStringLiteral("改良成本"), 80},
                                   {QStringLiteral("for_rdata"), QStringLiteral("重估日期"), 80},
                                   {QStringLiteral("for_re"), QStringLiteral("重估增值"), 80},
                                   {QStringLiteral("for_br"), QStringLiteral("本期折舊"), 80},
                                   {QStringLiteral("for_xr"), QStringLiteral("累計折舊"), 80},
                                   {QStringLiteral("for_ydata"), QStringLiteral("耐用年"), 60},
                                   {QStringLiteral("for_mdata"), QStringLiteral("耐用月"), 60},
                                   {QStringLiteral("for_odata"), QStringLiteral("已提年限"), 60},
                                   {QStringLiteral("for_nc"), QStringLiteral("未折減餘額"), 80},
                                   {QStringLiteral("for_time"), QStringLiteral("可攤提期數"), 70}});
    // Eight further fields are shown under their own field names, each 90 wide.
    for (const char *field :
         {"for_memo", "for_fname", "for_ftel", "for_fstyle", "for_fuser", "for_fdata", "for_ftype", "for_ftool"})
        columns.emplace_back(QString::fromLatin1(field), QString::fromLatin1(field), 90);
    setColumns(std::move(columns));
    // The lookup shows the register; it never writes it.
    listGrid()->setReadOnly(true);
    search(QString());
}

std::optional<PickedAsset> AssetPicker::pick(QWidget *owner)
{
    AssetPicker dialog(owner);
    qui::execModal(dialog);
    return dialog.chosenRow<PickedAsset>();
}

void AssetPicker::search(const QString &keyword)
{
    const quelt::assets::Statement s = quelt::assets::assetLookup(main_comp, keyword);
    openList(s.sql, s.params);
}

// Without an open, non-empty list, choosing does nothing.
void AssetPicker::choose()
{
    if (resultList().isActive() && !resultList().isEmpty())
        finishWithChoice();
}
