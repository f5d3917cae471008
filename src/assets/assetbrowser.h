#pragma once

// The asset browser ("選取產品", Name "shprod2_britem"): picks several assets
// of the company for labels. Opens on every asset; the keyword is looked for
// in number, name and category, the category box lists one asset category.
// Every click toggles a row, "全部選取" takes them all; "選取後離開" hands the
// selected rows back in the list's order (with none selected the browser
// stays open), "離開" hands back nothing:
//
//   for (const PickedAsset &asset : AssetBrowser::pickMany(this))
//       addLabel(asset.number, asset.quantity);

#include <QComboBox>
#include <QList>

#include "assets/assetpicker.h"
#include "master/listpicker.h"

class AssetBrowser final : public ListPicker {
public:
    explicit AssetBrowser(QWidget *owner = nullptr);

    /// Shows a browser modally; the chosen assets in the list's order, or none.
    static QList<PickedAsset> pickMany(QWidget *owner);
    /// The selected rows in the list's order (empty after "離開").
    QList<PickedAsset> choices();

    QComboBox *categoryBox() const { return m_categories; }

    void search(const QString &keyword) override;
    void choose() override;
    /// A change of the category box: that category's assets.
    void listCategory(const QString &category);

protected:
    void addConditions(QString &, QVariantList &) const override {}

private:
    QComboBox *m_categories = nullptr;
};
