#pragma once

// The assembly and disassembly editor: "bstoremg1" ("產品組合", finished
// products made from components) and "bstoremg2" ("產品拆解", finished
// products taken apart). Finished lines (tab "成品明細") are the session's
// lines in the finished-goods warehouse (`stock_store`); the components of
// the current finished line (tab "零件明細") are the session's part lines
// in the component warehouse (`stock_store1`) whose `indus_no` is that
// product. Signs, numbering, the finished unit cost and the cost rule are
// the session's save.

#include "stock/stockdocumentwindow.h"

#include <optional>
#include <vector>

namespace qui {
class DBGrid;
struct GridColumn;
} // namespace qui
class StripedGrid;
class WarehouseBox;

class AssemblyWindow : public StockDocumentWindow {
public:
    AssemblyWindow(QWidget *owner, const QString &formName);

    /// The component warehouse (`stock_store1`).
    WarehouseBox *partsWarehouseBox() const { return m_partsWarehouseBox; }
    qdb::Dataset &partLines() { return session().partLines(); }
    qui::DBGrid *partGrid() const;
    QPushButton *pickPartsButton() const { return m_pickPartsButton; }
    QPushButton *loadBillButton() const { return m_loadBillButton; }
    QPushButton *removePartButton() const { return m_removePartButton; }
    /// The finished product whose components are shown; empty without one.
    QString shownFinishedProduct() const { return m_owner; }

    /// "選擇產品" of the finished tab.
    void pickProducts() override;
    /// "刪除產品" of the finished tab: asks "刪除會清除零件明細喔!確定要刪除嗎?",
    /// then the current finished line and its components go to 0.
    void removeLine() override;
    /// "選擇產品" of the component tab: products other than the finished
    /// product and its listed components; "成品不可以為空!" without one.
    void pickParts();
    /// "載入組合": the finished product's bill times its quantity.
    void loadBill();
    /// "刪除產品" of the component tab: the current component goes to 0.
    void removePart();
    /// "庫存查詢" of the component tab.
    void showPartStock();
    void save() override;

protected:
    void buildEditor() override;
    void documentShown() override;
    bool enterProduct(const QString &typed) override;
    bool typeLineValue(const char *column, const QString &text) override;
    void updateLineActions(bool saveOpen) override;

private:
    std::vector<qui::GridColumn> columns() const;
    QWidget *makePage(QWidget *grid, const std::vector<QPushButton *> &buttons);
    /// The current finished line changed: the component tab follows it
    /// (asking first when its components are unsaved).
    void followFinishedLine();
    void followTypedFinishedProduct();
    bool finishedLineNames(const QString &itemNo) const;
    void showPartsOf(const QString &itemNo);
    /// A finished product to add components to; "成品不可以為空!" without one.
    bool hasFinishedProduct();
    bool listsPart(const QString &itemNo) const;
    bool enterPart(const QString &typed);
    bool typeQuantity(qdb::Dataset &rows, const QString &text, int sign);
    bool appendPart(const QString &itemNo, const QString &name, std::optional<double> quantity);

    WarehouseBox *m_partsWarehouseBox = nullptr;
    StripedGrid *m_partPanel = nullptr;
    QPushButton *m_pickPartsButton = nullptr;
    QPushButton *m_loadBillButton = nullptr;
    QPushButton *m_removePartButton = nullptr;
    QPushButton *m_partColourSizeButton = nullptr;
    QPushButton *m_partStockButton = nullptr;
    QString m_owner; // the finished product shown
    qdb::Bookmark m_ownerLine = qdb::InvalidBookmark;
};
