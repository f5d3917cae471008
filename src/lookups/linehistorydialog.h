#pragma once

// The line history ("單據查詢", Name "showitem"): document lines of one
// product, read only, highest document number first. The kind it is opened
// with chooses the list:
//   "銷貨"                     every line of the product with one party
//                              (`refNo`), of any kind ("交易查詢")
//   "採購", "託工" (no follow-up kind)
//                              the purchase receipts made from that order
//                              line (colour and size too)
//   "訂購", "代工" (no follow-up kind)
//                              the sales made from that order line
//   "代工", "託工", "製令" with a follow-up kind ("領料", "入庫")
//                              that order's material issues or receipts
//   "寄賣", "託售"             every line that drew on that consignment
//   "異動"                     sales and sales returns of the product in a
//                              date range and warehouse (the sales reports)
//   anything else              an empty list
// Nothing is handed back.
//
//   LineHistoryRequest r{.kind = "銷貨", .itemNo = item, .refNo = party};
//   LineHistoryDialog::showHistory(this, r);

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// The kind of follow-up documents a manufacturing order lists ("領料" or
/// "入庫"); empty for its other lists (hand-over of the order editors).
extern QString showitem_stock_type;

struct LineHistoryRequest {
    QString kind;         // main_stock_type
    QString itemNo;       // main_item_no
    QString refNo;        // main_ref_no: the party for "銷貨", else the source document
    QString colour;       // main_item_sp (order lists)
    QString size;         // main_item_sp1 (order lists)
    QString followUpKind; // showitem_stock_type (manufacturing orders)
    // "異動": the report's dates ("yyyy/mm/dd") and warehouse; an empty
    // date leaves that end open, an empty warehouse means all.
    QString dateFrom, dateTo, store;

    /// The request the hand-over variables make (dates and warehouse empty).
    static LineHistoryRequest fromHandOver();
};

class LineHistoryDialog : public SearchDialog {
public:
    /// Opened by Name: the request of the hand-over variables.
    explicit LineHistoryDialog(QWidget *owner = nullptr);
    LineHistoryDialog(QWidget *owner, const LineHistoryRequest &request);

    /// Sets the hand-over variables and shows the list.
    static void showHistory(QWidget *owner, const LineHistoryRequest &request);

    qdb::Dataset &lines() { return m_lines; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    /// True when the column of this field is shown.
    bool columnShown(const QString &field) const;

private:
    void read(const LineHistoryRequest &request);

    qdb::Dataset m_lines;
    StripedGrid *m_list;
};
