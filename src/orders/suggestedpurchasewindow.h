#pragma once

// "建議轉採購" (Name "order_po2"): the active products whose stock on hand,
// in one warehouse or in all, is at or below zero ("庫存不足") or the safety
// stock ("低於安全存量"), listed with the missing quantity as 轉單數量 and the
// main supplier's quote, and turned into purchase orders without source
// documents. Products without any stock movement are never listed.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "orders/purchaselistwindow.h"

class SuggestedPurchaseWindow : public PurchaseListWindow {
public:
    explicit SuggestedPurchaseWindow(QWidget *owner = nullptr);

    QLineEdit *fromProductEdit() const { return m_fromProductEdit; }
    QLineEdit *toProductEdit() const { return m_toProductEdit; }
    QPushButton *browseFromButton() const { return m_browseFromButton; }
    QPushButton *browseToButton() const { return m_browseToButton; }
    QComboBox *basisBox() const { return m_basisBox; }
    QCheckBox *colourSizeBox() const { return m_colourSizeBox; }
    QComboBox *warehouseBox() const { return m_warehouseBox; }

    void query() override;
    /// 瀏覽 beside the first field (both fields) or the second (that one).
    void browseProduct(bool bothFields);

private:
    void basisChanged();
    void showColumns();

    QLineEdit *m_fromProductEdit;
    QLineEdit *m_toProductEdit;
    QPushButton *m_browseFromButton;
    QPushButton *m_browseToButton;
    QComboBox *m_basisBox;
    QCheckBox *m_colourSizeBox;
    QComboBox *m_warehouseBox;
};
