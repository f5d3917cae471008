#pragma once

// "發票管理" (Name "inv", program code D12): the register of uniform
// invoices issued ("銷") and received ("進") in one editable list on the
// report frame. A new row proposes the number after the latest one of its
// direction and kind and takes 5 % tax on its amount; invoices recorded on
// sales or purchase receipts are loaded by date; the list filters by date,
// direction, kind and issuing company, shows its totals and exports to a
// spreadsheet. Changes wait in memory until "存檔" (rows without a number
// are dropped).

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/mask.h"
#include "reports/reportwindow.h"

namespace quelt {

/// The register as a report: filters "date1", "date2" (register dates
/// "yyy/mm/dd", blank: open), "kind", "direction" and "company" (each
/// matched anywhere in its column); rows by date and number; totals
/// "amount", "tax" and "total"; the buyer's number and title hidden for
/// received invoices.
ReportDefinition invoiceRegisterDefinition();
/// The sums of amount, tax and total of the rows, as whole numbers.
QHash<QString, double> invoiceTotals(const qdb::Dataset &rows);

} // namespace quelt

class InvoiceRegisterWindow final : public ReportWindow {
public:
    explicit InvoiceRegisterWindow(QWidget *owner = nullptr);

    qdb::Dataset &invoices() { return rowsDataset(); }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    /// Hands the row's source document to the invoice dialog.
    void print() override;
    void updateActions() override;
    quelt::ReportInput input() const override;

    /// "查詢": reads the list anew with the filters (unsaved changes go).
    bool query() override;
    /// The sums of amount, tax and total into the three total boxes.
    void computeTotals();
    /// "載入銷貨發票": appends the invoices of documents in the date range
    /// that the list does not hold yet.
    void loadFromDocuments();
    /// The party search of the 對象編號 column.
    void searchParty();
    /// Where the export is written.
    static QString exportPath();

    /// The number a new row counts on from, kept for the whole run.
    static QString &lastNumber();

    qui::MaskEdit *fromEdit() const;
    qui::MaskEdit *toEdit() const;
    QComboBox *kindBox() const;
    QComboBox *directionBox() const;
    QComboBox *companyBox() const { return m_companyBox; }
    QLineEdit *amountTotalEdit() const { return m_amountTotal; }
    QLineEdit *taxTotalEdit() const { return m_taxTotal; }
    QLineEdit *grandTotalEdit() const { return m_grandTotal; }
    QPushButton *exportButton() const { return workbookButton(); }
    QPushButton *loadButton() const { return m_loadButton; }

protected:
    QString calendarText(const QString &date) const override;
    QString calendarDate(const QString &shown) const override;

private:
    void build();
    void prepareFields();
    void showTotals(const QHash<QString, double> &totals);
    void newRowDefaults(qdb::Dataset &ds);
    void rememberLatestNumber();
    QStringList issuingCompanies(bool withEmpty);
    void refillCompanyPick();
    /// Checks a typed filter date; a wrong one is told and emptied.
    void checkDate(qui::MaskEdit *edit);

    QComboBox *m_companyBox = nullptr;
    QLineEdit *m_amountTotal = nullptr;
    QLineEdit *m_taxTotal = nullptr;
    QLineEdit *m_grandTotal = nullptr;
    QPushButton *m_loadButton = nullptr;
    qint64 m_entryCounter = 0;
    bool m_loading = false;
};
