#pragma once

// The consignment count sheet ("寄賣盤點", Name "bstock_3"; "託售盤點",
// "bstock_3_1"): one party's consignment in one warehouse counted against
// the book. The rules live in ConsignmentCountSheet and the conversions in
// convertCount; the window shows the sheet, takes the party through the
// party picker, drives the toolbar and prints through rep/bstock3.frf.

#include "platform/report/report.h"
#include "shell/recordwindow.h"
#include "stock/consignmentcountconversion.h"
#include "stock/consignmentcountsheet.h"

class QLabel;
class QPushButton;
class DateField;
class WarehouseBox;
namespace qui {
class DBEdit;
class DBGrid;
} // namespace qui

class ConsignmentCountWindow final : public RecordWindow {
public:
    explicit ConsignmentCountWindow(QWidget *owner = nullptr);

    quelt::stock::ConsignmentCountSheet &sheet() { return m_sheet; }
    qui::DBGrid *lineGrid() const { return m_grid; }
    QPushButton *partyButton() const { return m_partyButton; }
    QPushButton *numberSearchButton() const { return m_numberSearchButton; }
    DateField *dateField() const { return m_dateField; }
    QPushButton *loadAllButton() const { return m_loadAllButton; }
    QPushButton *pickProductsButton() const { return m_pickProductsButton; }
    QPushButton *removeLineButton() const { return m_removeLineButton; }
    QPushButton *stockLookupButton() const { return m_stockLookupButton; }
    /// "盤點轉銷貨" ("盤點轉進貨" on a supplier's sheet); both conversions
    /// write documents and need the add right.
    QPushButton *convertDifferencesButton() const { return m_convertDifferencesButton; }
    /// "盤存轉歸還".
    QPushButton *convertReturnsButton() const { return m_convertReturnsButton; }
    QLabel *titleLabel() const { return m_title; }
    /// The report of the last print or design.
    qrep::Report &report() { return m_report; }

    /// The party's code and full name, as the picker gives them.
    void takeParty(const QString &code, const QString &fullName);

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void print() override;
    void withdrawApproval() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;

private:
    void bindSheet();
    void loadAll();
    void pickProducts();
    void removeLine();
    void lookUpStock();
    void convert(quelt::stock::CountConversionWay way);
    // The layout with the sheet and its lines as its sources.
    bool loadReport();
    void design();
    void show(const quelt::Result &result);

    quelt::stock::ConsignmentCountSheet m_sheet;
    QLabel *m_title;
    qui::DBEdit *m_numberEdit;
    DateField *m_dateField;
    qui::DBEdit *m_previousDateEdit;
    qui::DBEdit *m_partyEdit;
    qui::DBEdit *m_partyNameEdit;
    qui::DBEdit *m_memoEdit;
    WarehouseBox *m_warehouseBox;
    QPushButton *m_partyButton;
    QPushButton *m_numberSearchButton;
    QPushButton *m_loadAllButton;
    QPushButton *m_pickProductsButton;
    QPushButton *m_removeLineButton;
    QPushButton *m_stockLookupButton;
    QPushButton *m_convertDifferencesButton;
    QPushButton *m_convertReturnsButton;
    qui::DBGrid *m_grid;
    qrep::Report m_report;
};
