#pragma once

// "發票管理" (Name "inv", program code D12): the register of uniform
// invoices issued ("銷") and received ("進") in one editable list. A new
// row proposes the number after the latest one of its direction and kind
// and takes 5 % tax on its amount; invoices recorded on sales or purchase
// receipts are loaded by date; the list filters by date, direction, kind
// and issuing company, shows its totals and exports to a spreadsheet.
// Changes wait in memory until "存檔" (rows without a number are dropped).

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/mask.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class InvoiceRegisterWindow : public RecordWindow {
public:
    explicit InvoiceRegisterWindow(QWidget *owner = nullptr);

    qdb::Dataset &invoices() { return m_invoices; }
    qui::DBGrid *grid() const { return m_list->grid(); }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    /// Hands the row's source document to the invoice dialog.
    void print() override;
    void updateActions() override;

    /// "查詢": reads the list anew with the filters (unsaved changes go).
    void query();
    /// The sums of amount, tax and total into the three total boxes.
    void computeTotals();
    /// "載入銷貨發票": appends the invoices of documents in the date range
    /// that the list does not hold yet.
    void loadFromDocuments();
    /// "匯出至Excel": the list to temp/發票明細.xlsx, then opened.
    void exportList();
    /// The party search of the 對象編號 column.
    void searchParty();
    /// Where the export is written.
    static QString exportPath();

    /// The number a new row counts on from, kept for the whole run.
    static QString &lastNumber();

    qui::MaskEdit *fromEdit() const { return m_fromEdit; }
    qui::MaskEdit *toEdit() const { return m_toEdit; }
    QComboBox *kindBox() const { return m_kindBox; }
    QComboBox *directionBox() const { return m_directionBox; }
    QComboBox *companyBox() const { return m_companyBox; }
    QLineEdit *amountTotalEdit() const { return m_amountTotal; }
    QLineEdit *taxTotalEdit() const { return m_taxTotal; }
    QLineEdit *grandTotalEdit() const { return m_grandTotal; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *loadButton() const { return m_loadButton; }

private:
    void build();
    void prepareFields();
    void newRowDefaults(qdb::Dataset &ds);
    void rememberLatestNumber();
    QStringList issuingCompanies(bool withEmpty);
    void refillCompanyPick();
    /// Checks a typed filter date; a wrong one is told and emptied.
    void checkDate(qui::MaskEdit *edit);
    void showCalendarFor(qui::MaskEdit *edit, QPushButton *button);

    qdb::Dataset m_invoices;
    StripedGrid *m_list = nullptr;
    qui::MaskEdit *m_fromEdit = nullptr;
    qui::MaskEdit *m_toEdit = nullptr;
    QPushButton *m_fromCalendarButton = nullptr;
    QPushButton *m_toCalendarButton = nullptr;
    qui::MonthCalendar *m_calendar = nullptr;
    qui::MaskEdit *m_calendarTarget = nullptr;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_directionBox = nullptr;
    QComboBox *m_companyBox = nullptr;
    QPushButton *m_queryButton = nullptr;
    QLineEdit *m_amountTotal = nullptr;
    QLineEdit *m_taxTotal = nullptr;
    QLineEdit *m_grandTotal = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_loadButton = nullptr;
    qint64 m_entryCounter = 0;
    bool m_loading = false;
};
