#pragma once

// The repair order ("維修單", Name "service", program code M02): who brought
// which product with what fault, the services charged from the repair
// catalogue, the spare parts taken from stock, the payments taken, what
// settlements paid, and the progress log, with totals, tax and the open
// amount. The rules live in quelt::repair::RepairOrder; the window shows
// the order, takes customers and products through the pickers, drives the
// toolbar and prints the saved order through rep/service1.frf.

#include "documents/settlementopener.h"
#include "platform/report/report.h"
#include "service/repairorder.h"
#include "shell/recordwindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class DateField;
class WarehouseBox;
namespace qui {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBMemo;
class MonthCalendar;
} // namespace qui

class RepairOrderWindow final : public RecordWindow {
public:
    explicit RepairOrderWindow(QWidget *owner = nullptr);

    quelt::repair::RepairOrder &order() { return m_order; }
    QLabel *titleLabel() const { return m_title; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    QPushButton *numberSearchButton() const { return m_numberSearchButton; }
    DateField *dateField() const { return m_dateField; }
    qui::DBEdit *customerEdit() const { return m_customerEdit; }
    QPushButton *customerButton() const { return m_customerButton; }
    QPushButton *walkInButton() const { return m_walkInButton; }
    QPushButton *mailButton() const { return m_mailButton; }
    QPushButton *addressButton() const { return m_addressButton; }
    qui::DBComboBox *taxKindBox() const { return m_taxKindBox; }
    qui::DBEdit *taxRateEdit() const { return m_taxRateEdit; }
    qui::DBComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBEdit *rateEdit() const { return m_rateEdit; }
    qui::DBEdit *productEdit() const { return m_productEdit; }
    QPushButton *productButton() const { return m_productButton; }
    QPushButton *serialHistoryButton() const { return m_serialHistoryButton; }
    QTabWidget *pages() const { return m_pages; }
    qui::DBGrid *chargeGrid() const { return m_chargeGrid; }
    qui::DBGrid *partGrid() const { return m_partGrid; }
    qui::DBGrid *paymentGrid() const { return m_paymentGrid; }
    qui::DBGrid *settledGrid() const { return m_settledGrid; }
    qui::DBGrid *logGrid() const { return m_logGrid; }
    QPushButton *addChargeButton() const { return m_addChargeButton; }
    QPushButton *removeChargeButton() const { return m_removeChargeButton; }
    QPushButton *addPartButton() const { return m_addPartButton; }
    QPushButton *removePartButton() const { return m_removePartButton; }
    QPushButton *colourSizeButton() const { return m_colourSizeButton; }
    QPushButton *stockLookupButton() const { return m_stockLookupButton; }
    QPushButton *serialEntryButton() const { return m_serialEntryButton; }
    QPushButton *addPaymentButton() const { return m_addPaymentButton; }
    QPushButton *removePaymentButton() const { return m_removePaymentButton; }
    QPushButton *settlementButton() const { return m_settlementButton; }
    QPushButton *addLogButton() const { return m_addLogButton; }
    QPushButton *removeLogButton() const { return m_removeLogButton; }
    qui::MonthCalendar *calendar() const { return m_calendar; }
    /// The report of the last print or design.
    qrep::Report &report() { return m_report; }
    /// The rows the last print read.
    quelt::repair::RepairOrderPrint &printed() { return m_printed; }
    quelt::SettlementOpener &settlements() { return m_settlements; }

    /// Shows the order of that number (the toolbar box, the typed number).
    void showNumber(const QString &number);

    void search(const QString &text) override;
    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    void print() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;
    bool confirmLeave() override;

private:
    void buildHeader(QWidget *area);
    QWidget *buildProductPage();
    QWidget *buildChargePage();
    QWidget *buildPartPage();
    QWidget *buildPaymentPage();
    QWidget *buildLogPage();
    QWidget *buildTotals();
    QPushButton *button(QWidget *parent, const QString &caption, const char *name);
    qui::DBEdit *edit(QWidget *parent, const char *field, const char *name);
    void bindOrder();
    void show(const quelt::Result &result);
    void showNotice(const quelt::Notice &notice);

    void searchOrders();
    void pickCustomer();
    void pickProduct();
    void composeAddress();
    void writeMail();
    void showSerialHistory();
    void pickCharges();
    void pickParts();
    void removePart();
    void toggleColourSize();
    void lookUpStock();
    void enterSerials();
    void openSettlement();
    // The item pick list of the current service line's category.
    void followChargeCategory();
    // The colour and size pick lists of the current part's product.
    void followPartProduct();
    // Enter in a line grid: the next column, and the totals where they follow.
    bool enterInGrid(qui::DBGrid *grid, QKeyEvent *event);
    // The calendar's day into the date of the current payment or log line.
    void showLineCalendar(qdb::Dataset *lines, QWidget *beside);
    bool loadReport();
    void design();

    quelt::repair::RepairOrder m_order;
    quelt::repair::RepairOrderPrint m_printed;
    quelt::repair::RepairPickLists m_lists;
    quelt::SettlementOpener m_settlements;
    qrep::Report m_report;
    qdb::Dataset *m_calendarLines = nullptr;

    QLabel *m_title;
    qui::DBEdit *m_numberEdit;
    QPushButton *m_numberSearchButton;
    DateField *m_dateField;
    qui::DBEdit *m_customerEdit;
    QPushButton *m_customerButton;
    QPushButton *m_walkInButton;
    QPushButton *m_mailButton;
    QPushButton *m_addressButton;
    qui::DBComboBox *m_taxKindBox;
    qui::DBEdit *m_taxRateEdit;
    qui::DBComboBox *m_currencyBox;
    qui::DBEdit *m_rateEdit;
    WarehouseBox *m_storeBox;
    qui::DBEdit *m_productEdit;
    QPushButton *m_productButton;
    QPushButton *m_serialHistoryButton;
    qui::DBComboBox *m_userBox;
    qui::DBMemo *m_faultMemo;
    QTabWidget *m_pages;
    qui::DBGrid *m_chargeGrid;
    qui::DBGrid *m_partGrid;
    qui::DBGrid *m_paymentGrid;
    qui::DBGrid *m_settledGrid;
    qui::DBGrid *m_logGrid;
    QPushButton *m_addChargeButton;
    QPushButton *m_removeChargeButton;
    QPushButton *m_addPartButton;
    QPushButton *m_removePartButton;
    QPushButton *m_colourSizeButton;
    QPushButton *m_stockLookupButton;
    QPushButton *m_serialEntryButton;
    QPushButton *m_addPaymentButton;
    QPushButton *m_removePaymentButton;
    QPushButton *m_settlementButton;
    QPushButton *m_addLogButton;
    QPushButton *m_removeLogButton;
    qui::MonthCalendar *m_calendar;
    std::vector<qui::DBEdit *> m_boundEdits;
};
