#pragma once

// The processing order ("代工", Name "indus", caption "代工單"), the
// subcontract order ("託工", Name "indus_2", caption "託工單") and the
// production order ("製令", Name "indus_3", caption "製令單"): one editor
// taking the kind from `main_stock_type` when it is made (else its Name's),
// registered under the three Names. An order is an `indus_m` header with
// its `indus_item` lines; it moves neither stock nor money.
//
// It is the order editor (orders/orderwindow.h) on the rows of the kind
// table's manufacturing family, which say what it shows: the tables, the
// title, no volume columns, document discount, recipient or attachments,
// the invoice name fields on the remarks page and "列印" handing kind and
// number to "indusrep". What its lines do differently is here: picked
// products come in the list's order, each once per order; a typed
// discount prices the line through "%.1f" and the percent follows the
// price again, a line is refused while the current one has no product in
// an order of more than two lines ("產品編號不可以為空!"), and "刪除產品"
// keeps a line that has components ("產品料件不為空無法刪除!"). The
// components of the current line are always shown beside the lines; the
// save explodes the bill of materials of every line product that has none
// (documents/posting.h). A deposit row starts as the order's "訂金". The
// page "進度查詢" shows what is still to deliver, requisition and receive
// (manufacturingprogress.h) and the citing lines of a row.
//
// The production order is made for a production department ("生產部門",
// required) and a person responsible instead of a party: the party,
// contact, address, currency and tax-kind controls, the prices, amounts,
// totals, "交易查詢", the remarks page and "未交貨查詢" are off the screen,
// though the currency, rate, tax kind and totals are still kept; a
// component row stored without a component goes at once.

#include "manufacturing/manufacturingprogress.h"
#include "orders/orderwindow.h"

class ManufacturingOrderWindow : public OrderWindow {
public:
    /// `formName` is "indus", "indus_2" or "indus_3"; made through
    /// `DocumentEditorWindow::create<ManufacturingOrderWindow>(owner, formName)`.
    ManufacturingOrderWindow(QWidget *owner, const QString &formName);

    /// "選擇產品": the products chosen, in the list's order; one the order
    /// has already adds nothing, and one refused ends the picking.
    void pickProducts() override;
    /// "刪除產品": refused while the line has components, shown or stored.
    void removeLine() override;

    // --- the production order's header
    /// "生產部門" (`stock_part`) of the company's departments; nullptr for
    /// the other kinds.
    qui::DBLookupComboBox *departmentBox() const { return m_departmentBox; }
    /// "備註" (`stock_memo1`) on the production order's header.
    qui::DBEdit *memoEdit() const { return m_memoEdit; }

    // --- the page "進度查詢"
    QWidget *progressPage() const { return m_progressPage; }
    qui::DBGrid *progressGrid() const { return m_progressGrid->grid(); }
    QPushButton *progressButton(quelt::manufacturing::Progress query) const;
    QPushButton *progressDetailButton() const { return m_progressDetailButton; }
    /// The rows of the last query (in memory, never written).
    qdb::Dataset &progressRows() { return m_progress; }
    void queryProgress(quelt::manufacturing::Progress query);
    /// "明細查詢": the lines citing the order for the current row's product.
    void showProgressDetails();

protected:
    void buildEditor() override;
    void documentShown() override;
    bool typeLineValue(const char *column, const QString &text) override;

private:
    /// The production order's header, grid and panels (see the top).
    void arrangeProductionOrder();
    void buildProgressPage();
    void closeProgress();
    void depositDefaults(qdb::Dataset &deposit);

    /// The line guard before a line is added.
    bool mayAddLine(qdb::Dataset &lines);
    bool lineHasComponents();

    qdb::Dataset m_departments;
    qui::DBLookupComboBox *m_departmentBox = nullptr;
    qui::DBEdit *m_memoEdit = nullptr;
    qdb::Dataset m_progress;
    std::optional<quelt::manufacturing::Progress> m_lastProgress;
    QWidget *m_progressPage = nullptr;
    StripedGrid *m_progressGrid = nullptr;
    QPushButton *m_progressButtons[3] = {};
    QPushButton *m_progressDetailButton = nullptr;
};
