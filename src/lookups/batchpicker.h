#pragma once

// The batch lookup ("批號查詢", Name "checkstock2"): the stock of one product
// per batch number in one warehouse, summed over the stock-moving lines
// (batches at 0 or below are listed too). A double click or "選取" chooses
// the current batch; "離開" and the close box leave without a choice. A
// choice on an empty list hands back nothing, so the caller's line keeps
// its batch.
//
//   if (const auto batch = BatchPicker::pick(this, itemNo, store))
//       lines.fieldByName("item_part").setValue(*batch);

#include <optional>

#include "lookups/stockrowpicker.h"
#include "platform/db/dataset.h"

/// "Y" after a choice, "N" after leaving (the hand-over result).
extern QString checkstock2_ok;

class BatchPicker : public StockRowPicker {
public:
    /// Opened by Name: the product in `main_item_no`, the warehouse in
    /// `main_stock_store`.
    explicit BatchPicker(QWidget *owner = nullptr);
    BatchPicker(QWidget *owner, const QString &itemNo, const QString &store);

    /// Sets the hand-over values and shows the lookup;
    /// the batch chosen, or nothing.
    static std::optional<QString> pick(QWidget *owner, const QString &itemNo, const QString &store);
    std::optional<QString> choice() const;

    qdb::Dataset &batches() { return m_batches; }

private:
    qdb::Dataset m_batches;
};
