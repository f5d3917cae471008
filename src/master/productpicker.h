#pragma once

// The product search ("產品搜尋"): picks one product. Opens on the first
// 1000 products on sale in number order; the chooser and keyword narrow the
// list, "顯示停售商品" also finds products no longer on sale. "選取", a double
// click or any character key in the list (Enter included) choose the current
// row; "離開" empties the list so that the caller takes nothing.

#include <QCheckBox>

#include "master/listpicker.h"
#include "master/pickedrows.h"

#include <optional>

class ProductPicker : public ListPicker {
public:
    explicit ProductPicker(QWidget *owner = nullptr);

    /// Shows a picker modally; the chosen product, or nothing after "離開".
    static std::optional<PickedProduct> pick(QWidget *owner);
    /// The current row of the result list when it has one.
    std::optional<PickedProduct> choice();

    QCheckBox *showStoppedBox() const { return m_showStopped; }

    void choose() override;

    static constexpr int ChooserColumns = 7;
    /// The result list's columns, shared with the custom-field search.
    static QString resultFields();
    /// The grid's columns of the single-product pickers.
    static std::vector<qui::GridColumn> gridColumns();

protected:
    void addConditions(QString &sql, QVariantList &params) const override;
    void prepareFields() override;

private:
    QCheckBox *m_showStopped;
};
