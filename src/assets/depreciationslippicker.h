#pragma once

// The slip lookup ("折舊提列單查詢", Name "shbrlist"): the company's
// depreciation slips, found by a keyword in their date, months or number or
// in their line count or total as the list shows them; read-only and
// unsorted. "選取" or a double click hands back the slip number; "離開"
// nothing.

#include <optional>

#include "master/listpicker.h"

class DepreciationSlipPicker final : public ListPicker {
public:
    explicit DepreciationSlipPicker(QWidget *owner = nullptr);

    /// Shows a lookup modally; the number of the slip chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner);

    void search(const QString &keyword) override;
    void choose() override;

protected:
    void addConditions(QString &, QVariantList &) const override {}
};
