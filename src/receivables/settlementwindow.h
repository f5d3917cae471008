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
#include "platform/ui/dbcontrols.h"
#include "receivables/settlementsession.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class SettlementWindow : public RecordWindow {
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

    /// Re-reads the list and shows `number` (the last when it is not stored).
    bool showNumber(const QString &number);
    /// "瀏覽" of the number: the settlement picker.
    void findSettlement();
    void loadDocuments(); ///< "載入未結款"
    void removeLine();    ///< "刪除明細"
    void allocate();      ///< "結帳"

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
};
