/*
 * Implements CodeField's hooks for product numbers. lookUp reads a typed number with the picker's
 * columns and pick delegates to ProductPicker; both store m_product, which tellChosen hands to
 * onProductChosen.
 */
#include "master/productfield.h"

#include "common/globals.h"
#include "common/pricing.h"
#include "master/productpicker.h"
#include "shell/connections.h"

ProductField::ProductField(QWidget *parent) : CodeField(parent) {}

bool ProductField::lookUp(const QString &code)
{
    // The picker's own columns, so a typed product reads as a picked one.
    qdb::Dataset row(&mainDb());
    // On failure readOne shows the unknown-product text and m_product keeps its earlier value.
    if (!readOne(
            row,
            QStringLiteral("select %1 from item where comp = ? and item_no = ?").arg(ProductPicker::resultFields()),
            {main_comp, code}, quelt::unknownProductNotice().text))
        return false;
    m_product = PickedProduct::fromCurrentRow(row);
    return true;
}

std::optional<QString> ProductField::pick()
{
    const std::optional<PickedProduct> picked = ProductPicker::pick(this);
    if (!picked)
        return std::nullopt;
    m_product = picked;
    return picked->number;
}

void ProductField::tellChosen()
{
    if (m_product && onProductChosen)
        onProductChosen(*m_product);
}
