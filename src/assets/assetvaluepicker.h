#pragma once

// The value slip lookup ("異動單查詢", Name "shre"): the company's
// revaluation or devaluation slips (one kind), found by a keyword in their
// number, date, asset, copied values or figures, by number; a click on a
// title sorts. "選取" or a double click hands back the slip; "離開" nothing.
// Opened by its Name it takes the kind word the menu hands over
// (`main_stock_type`).

#include <optional>

#include "assets/assetvaluerules.h"
#include "master/listpicker.h"

/// A value slip chosen in the lookup.
struct PickedValueSlip {
    QString number; // re_no
    QString asset;  // for_no
    static PickedValueSlip fromCurrentRow(const qdb::Dataset &slips);
};

/// Grid columns of value slips for `fields` of `for_re`, with their captions.
std::vector<qui::GridColumn> valueSlipColumns(const QStringList &fields);

class AssetValuePicker final : public ListPicker {
public:
    explicit AssetValuePicker(const quelt::assets::ValueKind &kind, QWidget *owner = nullptr);

    /// Shows a lookup of `kind` modally; the slip chosen, or nothing.
    static std::optional<PickedValueSlip> pick(const quelt::assets::ValueKind &kind, QWidget *owner);

    void search(const QString &keyword) override;
    void choose() override;

protected:
    void addConditions(QString &, QVariantList &) const override {}

private:
    const quelt::assets::ValueKind *m_kind;
};
