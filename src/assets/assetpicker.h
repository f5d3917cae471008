#pragma once

// The asset lookup ("財產資料", Name "shfitem"): the company's assets, found
// by a keyword in number, name, category, custodian, department, state or
// place (taken literally); the list is read-only. "選取" or a double click
// hands back the current asset; "離開" nothing:
//
//   if (const auto asset = AssetPicker::pick(this)) slip.setAsString(asset->number);

#include <optional>

#include "assets/assetchangerules.h"
#include "master/listpicker.h"

/// An asset as the lookup hands it back: its register values and figures.
struct PickedAsset : quelt::assets::AssetPlace {
    QString acquired;       // for_gdata
    double cost = 0;        // for_get
    double revaluation = 0; // for_re
    double devaluation = 0; // for_im
    double quantity = 0;    // for_tal

    static PickedAsset fromCurrentRow(const qdb::Dataset &assets);
};

class AssetPicker final : public ListPicker {
public:
    explicit AssetPicker(QWidget *owner = nullptr);

    /// Shows a lookup modally; the asset chosen, or nothing.
    static std::optional<PickedAsset> pick(QWidget *owner);

    void search(const QString &keyword) override;
    void choose() override;

protected:
    void addConditions(QString &, QVariantList &) const override {}
};
