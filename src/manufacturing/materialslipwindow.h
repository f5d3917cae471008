#pragma once

// The material slip editor, one class for the four slips of manufacturing:
// "manuf" (進料單, material received from a customer for processing
// orders), "manuf_1" (出料單, material issued to a subcontractor), "manuf_2"
// (領料單, materials drawn for production) and "manuf_3" (入庫單,
// finished goods taken into stock). Each Name shows its own kind. The slips
// are stock documents of the session (stock_num = item_q x the kind's
// sign, lines "01", "02", ...); a production receipt's lines taken from an
// order are costed from the order's components by the session's save.
// Lines come by hand, from the product browser, from the outstanding
// components of orders ("tranrec3") or, for a production receipt, from the
// open order lines ("tranrec2").

#include "manufacturing/manufacturingrules.h"
#include "stock/stockdocumentwindow.h"

#include <functional>
#include <vector>

namespace qui {
class DBEdit;
class DBLookupComboBox;
struct GridColumn;
} // namespace qui
class QPushButton;

class MaterialSlipWindow : public StockDocumentWindow {
public:
    MaterialSlipWindow(QWidget *owner, const QString &formName);

    /// Receipt and issue: a party; requisition and production receipt: a
    /// production department.
    bool hasParty() const { return !kind().partyType.isEmpty(); }
    bool isProductionReceipt() const { return kind().costsFromComponents; }

    /// The party's code (read-only) and its "瀏覽"; nullptr without a party.
    qui::DBEdit *partyCodeEdit() const { return m_partyCodeEdit; }
    QPushButton *partyBrowseButton() const { return m_partyBrowseButton; }
    /// "生產部門"; nullptr on receipts and issues.
    qui::DBLookupComboBox *departmentBox() const { return m_departmentBox; }
    /// "單據轉入", "拋轉領料" or "拋轉入庫".
    QPushButton *transferInButton() const { return m_transferInButton; }
    /// "輸入批號" of the issue and the requisition; nullptr otherwise.
    QPushButton *batchButton() const { return m_batchButton; }

    void pickProducts() override;
    void removeLine() override;
    /// Party "瀏覽": the customer or supplier search; only on a new slip.
    void browseParty();
    /// The transfer-in: outstanding order components (receipt, issue,
    /// requisition) or open order lines (production receipt) as lines.
    void transferIn();
    /// "輸入批號": the batch lookup of the line's product in its warehouse.
    void chooseBatch();

protected:
    void buildEditor() override;
    void documentShown() override;
    bool enterProduct(const QString &typed) override;
    bool typeLineValue(const char *column, const QString &text) override;
    void updateLineActions(bool saveOpen) override;

private:
    std::vector<qui::GridColumn> lineColumns() const;
    void addPartyFields(QGridLayout *grid);
    /// A line of `itemNo` appended (the product entered as typed) with
    /// `quantity` and the order it came from; false when the product is gone.
    bool addOrderLine(const QString &itemNo, double quantity, const std::function<void()> &fill);

    /// Keeps `part` as taken over (once, at what was outstanding first).
    void takeFromOrder(const quelt::manufacturing::TakenFromOrder &part);
    /// An empty "生產部門" takes the department of an order taken over.
    void takeOrderDepartment();
    /// What the slip's lines citing `part` add up to.
    double quantityOnSlip(const quelt::manufacturing::TakenFromOrder &part);

    /// Order components or lines taken over since the slip was shown: the
    /// save tests again that no other slip took them meanwhile.
    std::vector<quelt::manufacturing::TakenFromOrder> m_takenFromOrders;
    qui::DBEdit *m_partyCodeEdit = nullptr;
    QPushButton *m_partyBrowseButton = nullptr;
    QPushButton *m_addressButton = nullptr;
    qui::DBLookupComboBox *m_departmentBox = nullptr;
    qdb::Dataset m_departments;
    QPushButton *m_transferInButton = nullptr;
    QPushButton *m_batchButton = nullptr;
};
