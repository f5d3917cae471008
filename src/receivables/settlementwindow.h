#pragma once

// The settlement editor: "acctlist2" ("應收結帳", F02, customers) and
// "acctlist2_1" ("應付結帳", F03, suppliers), one class whose side comes
// from its Name. The work is the SettlementSession's; the window shows the
// header, the totals and the tabs of documents paid, cheques and
// remittances and over-payments, and turns the toolbar, the pickers and
// the buttons into session calls. A number handed over in `main_stock_no`
// is shown and cleared; with no settlement of the side a new one starts.

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "master/datefield.h"
#include "master/daterangefield.h"
#include "master/partyfield.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "receivables/settlementsession.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class SettlementWindow final : public RecordWindow {
public:
    /// `side` "應收" or "應付".
    SettlementWindow(const QString &side, QWidget *owner = nullptr);

    quelt::SettlementSession &session() { return m_session; }
    qdb::Dataset &header() { return m_session.header(); }
    qdb::Dataset &documents() { return m_session.documents(); }

    DateField *dateField() const { return m_dateField; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    QPushButton *findButton() const { return m_findButton; } // "瀏覽" of the number
    PartyField *partyField() const { return m_partyField; }
    qui::DBComboBox *sideBox() const { return m_sideBox; }
    qui::DBLookupComboBox *currencyBox() const { return m_currencyBox; }
    qui::DBEdit *rateEdit() const { return m_rateEdit; }
    qui::DBEdit *cashEdit() const { return m_cashEdit; }
    qui::DBEdit *otherEdit() const { return m_otherEdit; }
    QLabel *openTotalLabel() const { return m_openTotalLabel; }
    qui::DBEdit *openTotalEdit() const { return m_openTotalEdit; }
    qui::DBEdit *moneyEdit() const { return m_moneyEdit; }
    qui::DBEdit *allocatedEdit() const { return m_allocatedEdit; }
    QPushButton *allocateButton() const { return m_allocateButton; }     // "結帳"
    QPushButton *loadButton() const { return m_loadButton; }             // "載入未結款"
    QPushButton *removeLineButton() const { return m_removeLineButton; } // "刪除明細"
    DateRangeField *loadDates() const { return m_loadDates; }
    qui::MaskEdit *fromMonthEdit() const { return m_fromMonth; }
    qui::MaskEdit *toMonthEdit() const { return m_toMonth; }
    qui::DBGrid *documentGrid() const { return m_documentGrid->grid(); }
    QTabWidget *pages() const { return m_pages; }
    QLabel *title() const { return m_title; }

    QPushButton *addChequeButton() const { return m_addChequeButton; }
    QPushButton *removeChequeButton() const { return m_removeChequeButton; }
    QPushButton *draweeBankButton() const { return m_draweeBankButton; } // "票面銀行", payable only
    QPushButton *printChequeButton() const { return m_printChequeButton; }
    QPushButton *addRemittanceButton() const { return m_addRemittanceButton; }
    QPushButton *removeRemittanceButton() const { return m_removeRemittanceButton; }
    QPushButton *bankButton() const { return m_bankButton; } // "往來銀行"
    QPushButton *addOverPaymentButton() const { return m_addOverPaymentButton; }
    QPushButton *removeOverPaymentButton() const { return m_removeOverPaymentButton; }
    QPushButton *takeUpButton() const { return m_takeUpButton; } // "取用溢收款金額"
    QPushButton *removeTakenUpButton() const { return m_removeTakenUpButton; }
    qui::DBGrid *chequeGrid() const { return m_chequeGrid->grid(); }
    qui::DBGrid *remittanceGrid() const { return m_remittanceGrid->grid(); }
    qui::DBGrid *overPaidGrid() const { return m_overPaidGrid->grid(); }
    qui::DBGrid *takenUpGrid() const { return m_takenUpGrid->grid(); }
    /// The calendar of the cheque and remittance date columns' ellipsis.
    qui::MonthCalendar *calendar() const { return m_calendar; }

    /// Re-reads the list and shows `number` (the last when it is not stored).
    bool showNumber(const QString &number);
    /// "瀏覽" of the number: the settlement picker.
    void findSettlement();
    void loadDocuments();      ///< "載入未結款"
    void removeLine();         ///< "刪除明細"
    void allocate();           ///< "結帳"
    void addCheque();          ///< "新增支票"
    void removeCheque();       ///< "刪除支票"
    void addRemittance();      ///< "新增匯款"
    void removeRemittance();   ///< "刪除匯款"
    void pickBank();           ///< "往來銀行": the bank picker into the current remittance
    void setDraweeBanks();     ///< "票面銀行": the drawee-bank dialog of the saved cheques
    void printCheque();        ///< "列印支票": the current cheque to the print dialog
    void addOverPayment();     ///< "新增" of the new over-payments
    void removeOverPayment();  ///< "刪除" of the new over-payments
    void takeUpAdvanceMoney(); ///< "取用溢收款金額": the advance-money picker
    void removeTakenUp();      ///< "刪除" of the taken-up rows
    /// The ellipsis of a date column: the calendar, whose day goes into
    /// `field` of the grid's current row.
    void showDateCalendar(qui::DBGrid *grid, const QString &field);

    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void reload() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;

private:
    void buildHeader(QWidget *area);
    void buildTotals(QWidget *area);
    void buildPages();
    qui::DBEdit *boundEdit(QWidget *parent, const char *name, const char *field, bool readOnly);
    void setAmountMasks();
    void addMoneyKeys(qui::DBGrid *grid, const QString &amountField);
    void tell(const quelt::Result &result);

    quelt::SettlementSession m_session;
    qdb::Dataset m_currencies;
    qdb::Dataset m_users;

    QLabel *m_title = nullptr;
    DateField *m_dateField = nullptr;
    qui::DBEdit *m_numberEdit = nullptr;
    QPushButton *m_findButton = nullptr;
    PartyField *m_partyField = nullptr;
    qui::DBComboBox *m_sideBox = nullptr;
    qui::DBLookupComboBox *m_currencyBox = nullptr;
    qui::DBEdit *m_rateEdit = nullptr;
    qui::DBEdit *m_cashEdit = nullptr;
    qui::DBEdit *m_otherEdit = nullptr;
    qui::DBLookupComboBox *m_collectorBox = nullptr;
    QLabel *m_openTotalLabel = nullptr;
    qui::DBEdit *m_openTotalEdit = nullptr;
    qui::DBEdit *m_moneyEdit = nullptr;
    qui::DBEdit *m_allocatedEdit = nullptr;
    QPushButton *m_allocateButton = nullptr;
    QTabWidget *m_pages = nullptr;
    DateRangeField *m_loadDates = nullptr;
    qui::MaskEdit *m_fromMonth = nullptr;
    qui::MaskEdit *m_toMonth = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_removeLineButton = nullptr;
    StripedGrid *m_documentGrid = nullptr;
    QPushButton *m_addChequeButton = nullptr, *m_removeChequeButton = nullptr, *m_draweeBankButton = nullptr,
                *m_printChequeButton = nullptr, *m_addRemittanceButton = nullptr, *m_removeRemittanceButton = nullptr,
                *m_bankButton = nullptr, *m_addOverPaymentButton = nullptr, *m_removeOverPaymentButton = nullptr,
                *m_takeUpButton = nullptr, *m_removeTakenUpButton = nullptr;
    qui::MonthCalendar *m_calendar = nullptr;
    qdb::Dataset *m_calendarRows = nullptr; // the list and date the calendar writes to
    QString m_calendarField;
    StripedGrid *m_chequeGrid = nullptr, *m_remittanceGrid = nullptr, *m_overPaidGrid = nullptr,
                *m_takenUpGrid = nullptr;
};
