/*
 * Builds the single-product picker on ListPicker and exposes its field list and grid columns for
 * other pickers to reuse. The constructor inserts a stopped-products box, sets the columns and
 * makes typing in the grid choose the current row. addConditions keeps lists to products on sale
 * unless the box is ticked. pick shows the picker modally and returns choice().
 */
#include "master/productpicker.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ProductPicker, "shprod");

// These fields are also the select list for ProductField::lookUp, so typed and picked products
// carry the same data.
QString ProductPicker::resultFields()
{
    return QStringLiteral("item_no, item_name, item_label, item_cat, item_cat1, item_p0, item_ps");
}

std::vector<qui::GridColumn> ProductPicker::gridColumns()
{
    return {{QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
            {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
            {QStringLiteral("item_label"), QStringLiteral("產品品牌"), 80},
            {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
            {QStringLiteral("item_cat1"), QStringLiteral("產品小類"), 80},
            {QStringLiteral("item_p0"), QStringLiteral("基本價"), 70},
            {QStringLiteral("item_ps"), QStringLiteral("單位"), 50}};
}

ProductPicker::ProductPicker(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("item"), resultFields(), QStringLiteral("item_no"), ChooserColumns, false})
{
    setObjectName(QStringLiteral("shprod"));
    setWindowTitle(QStringLiteral("產品搜尋"));
    m_showStopped = new QCheckBox(QStringLiteral("顯示停售商品"), client());
    m_showStopped->setObjectName(QStringLiteral("showStoppedBox"));
    if (auto *top = client()->findChild<QHBoxLayout *>(QStringLiteral("topRow")))
        top->insertWidget(1, m_showStopped);
    setColumns(gridColumns());
    // Printable keys without Ctrl or Alt choose; other keys return false and keep their normal
    // grid behavior.
    listGrid()->onKeyPress = [this](QKeyEvent *event) {
        if (event->text().isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        choose();
        return true;
    };
    openFirstRows();
}

void ProductPicker::prepareFields()
{
    // Prices as the company shows them everywhere else.
    resultList()
        .fieldByName(QStringLiteral("item_p0"))
        .setDisplayFormat(main_price_mask.isEmpty() ? QStringLiteral("0.0") : main_price_mask);
}

void ProductPicker::addConditions(QString &sql, QVariantList &) const
{
    // m_showStopped is null before the constructor body creates it; such calls keep only products
    // on sale.
    if (!m_showStopped || !m_showStopped->isChecked())
        sql += QStringLiteral(" and item_open = 'Y'");
}

void ProductPicker::choose()
{
    finishWithChoice();
}

std::optional<PickedProduct> ProductPicker::choice()
{
    return chosenRow<PickedProduct>();
}

std::optional<PickedProduct> ProductPicker::pick(QWidget *owner)
{
    ProductPicker picker(owner);
    qui::execModal(picker);
    return picker.choice();
}
