#pragma once

// The change slip lookup ("異動單查詢", Name "shchange"): the company's asset
// change slips, found by a keyword in their number, date, asset, name or
// after-values, by number; a click on a title sorts. "選取" or a double
// click hands back the slip and its asset; "離開" nothing.

#include <optional>

#include "master/listpicker.h"

/// A change slip chosen in the lookup.
struct PickedChange {
    QString number; // change_no
    QString asset;  // for_no
    static PickedChange fromCurrentRow(const qdb::Dataset &slips);
};

/// The columns a list of change slips shows (the lookup and the slip window).
std::vector<qui::GridColumn> changeSlipColumns();

class AssetChangePicker final : public ListPicker {
public:
    explicit AssetChangePicker(QWidget *owner = nullptr);

    /// Shows a lookup modally; the slip chosen, or nothing.
    static std::optional<PickedChange> pick(QWidget *owner);

    void search(const QString &keyword) override;
    void choose() override;

protected:
    void addConditions(QString &, QVariantList &) const override {}
};
