#pragma once

// The custom-field search ("產品搜尋"): finds products by up to three custom
// fields (name and value each), combined with AND; a criterion whose value
// no product has adds no condition. The list stays closed until the first
// search; a double click or a key in the list chooses, "離開" empties it.

#include <QCheckBox>
#include <QComboBox>

#include "master/listpicker.h"
#include "master/pickedrows.h"

#include <array>
#include <optional>

class ProductFieldSearch : public ListPicker {
public:
    explicit ProductFieldSearch(QWidget *owner = nullptr);

    static std::optional<PickedProduct> pick(QWidget *owner);
    std::optional<PickedProduct> choice();

    QComboBox *nameBox(int criterion) const { return m_names.at(size_t(criterion)); }
    QComboBox *valueBox(int criterion) const { return m_values.at(size_t(criterion)); }
    QCheckBox *showStoppedBox() const { return m_showStopped; }

    void search(const QString &keyword) override;
    void choose() override;
    /// A change of a field-name combo refills its value combo.
    void fillValues(int criterion);

protected:
    void addConditions(QString &sql, QVariantList &params) const override;
    void prepareFields() override;

private:
    QCheckBox *m_showStopped;
    std::array<QComboBox *, 3> m_names{};
    std::array<QComboBox *, 3> m_values{};
};
