#pragma once

// The stock adjustment and transfer editor: "storemg1" ("庫存調整", signed
// quantities in one warehouse) and "storemg1_1" ("轉貨調撥", quantities
// moved from a from-warehouse into the to-warehouse of the header). Each
// Name shows the kind `main_stock_type` hands over among the two. A
// transfer's lines are the to-warehouse's rows; their mirrors and the
// serials entering the to-warehouse are the session's save.

#include "stock/stockdocumentwindow.h"

#include <vector>

namespace qui {
struct GridColumn;
}
class WarehouseBox;

class StockAdjustmentWindow : public StockDocumentWindow {
public:
    StockAdjustmentWindow(QWidget *owner, const QString &formName);

    bool isTransfer() const;
    /// The from-warehouse (`stock_store1`) of a transfer; nullptr on adjustments.
    WarehouseBox *fromWarehouseBox() const { return m_fromWarehouseBox; }
    QPushButton *batchButton() const { return m_batchButton; }
    QPushButton *serialButton() const { return m_serialButton; }
    /// "載入全部庫存" of a transfer; nullptr on adjustments.
    QPushButton *loadStockButton() const { return m_loadStockButton; }

    void pickProducts() override;
    void removeLine() override;
    /// "輸入批號": the batch lookup of the warehouse the goods leave.
    void chooseBatch();
    /// "輸入序號": the serial dialog of the current line.
    void enterSerials();
    /// "載入全部庫存": a line per product, bin (and colour and size) whose
    /// stock in the from-warehouse up to the date is above 0.
    void loadFromWarehouseStock();

protected:
    void buildEditor() override;
    void documentShown() override;
    bool enterProduct(const QString &typed) override;
    bool typeLineValue(const char *column, const QString &text) override;
    void updateLineActions(bool saveOpen) override;

private:
    std::vector<qui::GridColumn> lineColumns() const;
    QString leavingWarehouse() const;

    WarehouseBox *m_fromWarehouseBox = nullptr;
    QPushButton *m_batchButton = nullptr;
    QPushButton *m_serialButton = nullptr;
    QPushButton *m_loadStockButton = nullptr;
    bool m_offerColourSize = true; // off while the stock is loaded
};
