#pragma once

// The shared frame of the two windows that turn a list into purchase
// orders ("訂單轉採購" and "建議轉採購"): the purchase date, 查詢, 刪除,
// 全部拋轉 and 調閱採購, and the grid of this user's `trantmp` rows. Edits of
// 轉單數量 and 單價, supplier choices and removals stay in the window until
// 全部拋轉 writes them; a new query discards them. Of the toolbar only the
// home and exit buttons act.

#include <QLabel>
#include <QPushButton>

#include "orders/purchaseconversion.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/mask.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

#include <vector>

class QHBoxLayout;

class PurchaseListWindow : public RecordWindow {
public:
    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *listGrid() const { return m_frame->grid(); }
    qui::MaskEdit *purchaseDateEdit() const { return m_purchaseDateEdit; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *convertButton() const { return m_convertButton; }
    QPushButton *openPurchaseButton() const { return m_openPurchaseButton; }

    /// 查詢: the window's own selection.
    virtual void query() = 0;
    /// 刪除: removes the current row from the list (pending), no question.
    void removeRow();
    /// 全部拋轉.
    void convertAll();
    /// 調閱採購: the document named by the current row's 單別 and 單號.
    void openPurchase();
    /// The ellipsis of 廠商編號: a quote of the row's product and unit.
    void chooseSupplier();
    /// A code typed into 廠商編號: that supplier's quote of the row's product
    /// and unit, as the ellipsis would take it; a supplier without one is
    /// refused ("編號錯誤!"); an emptied cell leaves the row without supplier.
    bool typeSupplier(const QString &code);

    void updateActions() override;

protected:
    /// The mask of the lists' date boxes.
    static QString dateMask() { return QStringLiteral("!9999/99/00;1;_"); }
    PurchaseListWindow(QWidget *owner, const QString &name, const QString &caption, bool stampOrders);

    /// The row of filters above the purchase date.
    QHBoxLayout *filterRow() const { return m_filterRow; }
    void setListColumns(const std::vector<qui::GridColumn> &columns);
    /// 廠商編號: typed or chosen with its ellipsis.
    static qui::GridColumn supplierColumn();

    /// One row to list: `trantmp` column -> value (owner columns are added).
    using ListRow = QVariantMap;
    /// Replaces this user's list with `rows`, each given the main-supplier
    /// proposal of its product and unit, in one transaction; then shows it.
    void replaceList(const std::vector<ListRow> &rows);

private:
    void openList();
    /// The current row takes a quote (or, with none, no supplier).
    void applyQuote(const std::optional<quelt::ProposedQuote> &quote);

    bool m_stampOrders;
    qdb::Dataset m_list;
    QLabel *m_title;
    QHBoxLayout *m_filterRow;
    qui::MaskEdit *m_purchaseDateEdit;
    QPushButton *m_queryButton;
    QPushButton *m_removeButton;
    QPushButton *m_convertButton;
    QPushButton *m_openPurchaseButton;
    StripedGrid *m_frame;
    bool m_queried = false;
    bool m_converted = false;
};
