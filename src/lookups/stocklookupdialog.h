#pragma once

// The stock lookup ("庫存查詢", Name "checkstock"): the stock on hand of one
// product per warehouse, colour and size, summed over the stock-moving
// lines of every kind (order-family lines never count); "規格總計" sums per
// warehouse instead. Nothing is handed back; the close box is the way out.
//
//   StockLookupDialog::showStock(this, itemNo);

#include <QDialog>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/stripedgrid.h"

class StockLookupDialog : public QDialog {
public:
    /// Opened by Name: the product in `main_item_no`.
    explicit StockLookupDialog(QWidget *owner = nullptr);
    StockLookupDialog(QWidget *owner, const QString &itemNo);

    /// Sets `main_item_no` and shows the lookup modally.
    static void showStock(QWidget *owner, const QString &itemNo);

    qdb::Dataset &stock() { return m_stock; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *warehouseTotalsButton() const { return m_totalsButton; }

    /// "規格總計": one row per warehouse.
    void showWarehouseTotals();

private:
    void read(const QString &sql);

    QString m_itemNo;
    qdb::Dataset m_stock;
    StripedGrid *m_list;
    QPushButton *m_totalsButton;
};
