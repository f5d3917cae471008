#pragma once

// A product's number box with "瀏覽": a typed number is looked up among the
// company's products (an unknown number, another company's included, is
// refused with "產品編號錯誤!"), "瀏覽" opens ProductPicker. Either way
// onProductChosen receives the product as the picker hands it back.
//
//   m_productField = new ProductField(panel);
//   m_productField->onProductChosen = [this](const PickedProduct &p) { addLine(p.number); };

#include "master/codefield.h"
#include "master/pickedrows.h"

#include <functional>

class ProductField : public CodeField {
public:
    explicit ProductField(QWidget *parent = nullptr);

    /// The product last taken, typed or picked; nothing before.
    const std::optional<PickedProduct> &product() const { return m_product; }

    std::function<void(const PickedProduct &product)> onProductChosen;

protected:
    bool lookUp(const QString &code) override;
    std::optional<QString> pick() override;
    void tellChosen() override;

private:
    std::optional<PickedProduct> m_product;
};
