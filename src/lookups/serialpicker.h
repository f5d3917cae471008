#pragma once

// The picker of serials in stock ("序號查詢", Name "checkstock3"): the
// serials of one product whose movements in one warehouse sum to more than
// 0. A double click or "選取" chooses the current row; "離開" and the close
// box leave without a choice.
//
//   const SerialChoice c = SerialPicker::pick(this, itemNo, store);
//   if (c.chosen && c.serial) ...

#include <optional>

#include "lookups/stockrowpicker.h"
#include "platform/db/dataset.h"

/// "Y" after a choice, "N" after leaving (the hand-over result).
extern QString checkstock3_ok;

/// What the picker hands back: whether the user chose, and the serial of
/// the current row when the list had one.
struct SerialChoice {
    bool chosen = false;
    std::optional<QString> serial;
};

class SerialPicker : public StockRowPicker {
public:
    /// Opened by Name: the product in `main_item_no`, the warehouse in
    /// `checkitemsn_stock_store`.
    explicit SerialPicker(QWidget *owner = nullptr);
    SerialPicker(QWidget *owner, const QString &itemNo, const QString &store);

    static SerialChoice pick(QWidget *owner, const QString &itemNo, const QString &store);
    SerialChoice choice() const;

    qdb::Dataset &serials() { return m_serials; }

private:
    qdb::Dataset m_serials;
};
