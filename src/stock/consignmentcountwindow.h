#pragma once

// The consignment count sheet ("寄賣盤點", Name "bstock_3"; "託售盤點",
// "bstock_3_1"): one party's consignment in one warehouse counted against
// the book. The rules live in ConsignmentCountSheet; the window shows the
// sheet, takes the party through the party picker and drives the toolbar.

#include "shell/recordwindow.h"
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

    /// The party's code and full name, as the picker gives them.
    void takeParty(const QString &code, const QString &fullName);

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void previousRecord() override;
    void nextRecord() override;
    void approve() override;
    void withdrawApproval() override;
    void updateActions() override;
    bool hasUnsavedChanges() const override;

private:
    void bindSheet();
    void loadAll();
    void pickProducts();
    void removeLine();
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
    qui::DBGrid *m_grid;
};
