#pragma once

// The product browser ("產品瀏覽"): picks several products. Opens on the first
// 1000 products on sale; the chooser and keyword search, the category combo
// lists one main category (on sale or not). Every click toggles a row, "全選"
// takes them all; "選取" hands the selected rows back in the order they were
// clicked or, for a caller that asks, in the list's order (nothing when none is selected, and the picker stays open),
// "離開" deselects every row so that the caller takes nothing.

#include <QCheckBox>
#include <QComboBox>

#include "master/listpicker.h"
#include "master/pickedrows.h"

#include <QList>

class ProductBrowser : public ListPicker {
public:
    explicit ProductBrowser(QWidget *owner = nullptr);

    /// Shows a browser modally; the chosen products in click order (or in
    /// the list's order), or none.
    static QList<PickedProduct> pickMany(QWidget *owner, ChoiceOrder order = ChoiceOrder::Clicked);
    /// The selected rows in click order (empty after "離開").
    QList<PickedProduct> choices(ChoiceOrder order = ChoiceOrder::Clicked);

    QCheckBox *showStoppedBox() const { return m_showStopped; }
    QComboBox *categoryBox() const { return m_categories; }

    void choose() override;
    /// A change of the category combo: that category's products.
    void listCategory(const QString &category);

    static constexpr int ChooserColumns = 11;

protected:
    void addConditions(QString &sql, QVariantList &params) const override;
    void prepareFields() override;

private:
    QCheckBox *m_showStopped;
    QComboBox *m_categories;
};
