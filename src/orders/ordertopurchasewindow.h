#pragma once

// "訂單轉採購" (Name "order_po"): the open lines of customer orders ("訂購")
// in a date range, of one customer or all, listed with the main supplier's
// quote and turned into purchase orders; each converted order line is
// stamped with its purchase order's number (`srec_no2`) and not offered
// again.

#include <QComboBox>
#include <QLineEdit>

#include "orders/purchaselistwindow.h"

class OrderToPurchaseWindow : public PurchaseListWindow {
public:
    explicit OrderToPurchaseWindow(QWidget *owner = nullptr);

    qui::MaskEdit *fromDateEdit() const { return m_fromDateEdit; }
    qui::MaskEdit *toDateEdit() const { return m_toDateEdit; }
    QLineEdit *customerEdit() const { return m_customerEdit; }
    QPushButton *browseCustomerButton() const { return m_browseCustomerButton; }

    void query() override;
    /// 瀏覽: the customer dialog; the chosen customer's number.
    void browseCustomer();

private:
    qui::MaskEdit *m_fromDateEdit;
    qui::MaskEdit *m_toDateEdit;
    QComboBox *m_partyKindBox;
    QLineEdit *m_customerEdit;
    QPushButton *m_browseCustomerButton;
};
