#pragma once

// "訂單轉採購" (Name "order_po"): the open lines of customer orders ("訂購")
// in a date range, of one customer or all, listed with the main supplier's
// quote and turned into purchase orders; each converted order line is
// stamped with its purchase order's number (`srec_no2`) and not offered
// again. Open means not yet stamped: a line delivered by sales stays open.

#include <QComboBox>
#include <QLineEdit>

#include "orders/purchaselistwindow.h"
#include "platform/ui/calendar.h"

class OrderToPurchaseWindow : public PurchaseListWindow {
public:
    explicit OrderToPurchaseWindow(QWidget *owner = nullptr);

    qui::MaskEdit *fromDateEdit() const { return m_fromDateEdit; }
    qui::MaskEdit *toDateEdit() const { return m_toDateEdit; }
    QLineEdit *customerEdit() const { return m_customerEdit; }
    QPushButton *browseCustomerButton() const { return m_browseCustomerButton; }
    QPushButton *fromCalendarButton() const { return m_fromCalendarButton; }
    QPushButton *toCalendarButton() const { return m_toCalendarButton; }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    void query() override;
    /// 瀏覽: the customer dialog; the chosen customer's number.
    void browseCustomer();
    /// 日曆: the calendar for the from-date (which fills both dates) or the to-date.
    void showCalendar(bool fromDate);

private:
    qui::MaskEdit *m_fromDateEdit;
    qui::MaskEdit *m_toDateEdit;
    QComboBox *m_partyKindBox;
    QLineEdit *m_customerEdit;
    QPushButton *m_browseCustomerButton;
    QPushButton *m_fromCalendarButton;
    QPushButton *m_toCalendarButton;
    qui::MonthCalendar *m_calendar;
    bool m_calendarForFromDate = true;
};
