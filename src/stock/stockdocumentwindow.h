#pragma once

// What the stock editors (adjustment and transfer, count) share on the
// document editor base: the warehouse box of the header, the button rule of
// the stock documents (no party, the review lock, batch and serial tools
// only on a document without unsaved changes), the typed number and date,
// the stamps "登錄人" and "覆核人", "庫存查詢" and "列印" through the
// document print dialog. Each editor places the controls and adds its lines.

#include "documents/documenteditorwindow.h"

#include "common/pricing.h"

#include <QString>

#include <optional>

namespace qui {
class DBGrid;
struct GridColumn;
} // namespace qui
class QGridLayout;
class QLabel;
class QPushButton;
class WarehouseBox;

class StockDocumentWindow : public DocumentEditorWindow {
public:
    /// The warehouse of the header (`stock_store`): the adjusted, the
    /// to-warehouse of a transfer or the counted one.
    WarehouseBox *warehouseBox() const { return m_warehouseBox; }
    QPushButton *stockLookupButton() const { return m_stockLookupButton; }

    void print() override;
    void updateActions() override;
    /// "庫存查詢": the stock lookup of the current line's product.
    void showStock();
    /// "瀏覽" of the number and "列印" hand over the kind and number shown.
    void handOverDocument();

protected:
    StockDocumentWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind);

    /// Makes the shared controls and the header grid's first rows (date,
    /// number and "瀏覽", the stamps "登錄人" and "覆核人", the warehouse);
    /// the editor's buildEditor() calls it first and goes on from row 1,
    /// column 2.
    QGridLayout *makeStockHeader(const QString &dateCaption, const QString &numberCaption,
                                 const QString &warehouseCaption);
    /// A label for a header grid.
    QLabel *label(const QString &caption) const;
    void documentShown() override;
    /// Enabled with the editor's own line buttons (`save` open).
    virtual void updateLineActions(bool saveOpen) = 0;
    /// The current line's text of `field`; empty without a line.
    QString lineText(const char *field) const;
    QString headerText(const char *field) const;
    /// A load of a whole warehouse goes into a document without lines only:
    /// with lines "已有產品不可以再載入!" and false.
    bool mayLoadAll();
    /// A line column the user cannot type into, and one with a picker button.
    static qui::GridColumn readOnlyColumn(qui::GridColumn column);
    static qui::GridColumn pickedColumn(qui::GridColumn column);
    /// The line shown goes (a new line merely dropped).
    void dropCurrentLine();
    /// The product typed on the current line: none, told, for a number of
    /// no product; else the line takes its name, unit and cost (`item_p`
    /// and `item_cost`) with colour and size cleared.
    std::optional<quelt::ProductRow> enterStockProduct(const QString &typed);
    /// The same on a row of `rows` (an assembly's component lines).
    std::optional<quelt::ProductRow> enterStockProduct(qdb::Dataset &rows, const QString &typed);

private:
    WarehouseBox *m_warehouseBox = nullptr;
    QPushButton *m_stockLookupButton = nullptr;
};
