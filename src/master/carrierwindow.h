#pragma once

// Carriers ("貨運行資料", program code A05): the company's `driver` rows with
// each carrier's cost items (`driver_cost`). The carrier and its cost rows
// are saved together in one transaction; the cost rows are numbered "01",
// "02", ... at every save and always follow their carrier's number, which
// is tested for repeats whenever it is new or typed over a stored one.

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class CarrierWindow final : public RecordWindow {
public:
    explicit CarrierWindow(QWidget *owner = nullptr);

    /// The company's carriers, edited in memory until "存檔".
    qdb::Dataset &carriers() { return m_carriers; }
    /// The shown carrier's cost rows, saved with the carrier.
    qdb::Dataset &costs() { return m_costs; }
    QToolButton *addressButton() const { return m_addressButton; }
    QPushButton *deleteCostButton() const { return m_deleteCostButton; } // "刪除"

    /// Reads the cost rows of the carrier shown.
    void loadCosts();
    /// The address wizard fills in the carrier's address.
    void pickAddress();
    /// Deletes the current cost row (pending until "存檔").
    void deleteCost();

    void updateActions() override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;

private:
    /// After a save refused because the carrier is no longer as shown.
    void showStored(const QString &number);

    qdb::Dataset m_carriers;
    qdb::Dataset m_costs;
    qdb::Dataset m_numberCheck; // is a new number taken?

    QLabel *m_title;
    StripedGrid *m_list;
    QTabWidget *m_pages; // "基本資料"; "派車查詢" hidden
    qui::DBEdit *m_numberEdit;
    qui::DBEdit *m_companyEdit;
    qui::DBEdit *m_driverEdit;
    qui::DBEdit *m_phoneEdit;
    qui::DBEdit *m_addressEdit;
    QToolButton *m_addressButton;
    qui::DBMemo *m_memoEdit;
    StripedGrid *m_costList; // editable
    QPushButton *m_deleteCostButton;

    quelt::StoredKeys m_stored{m_carriers, QStringLiteral("drive_no")};
};
