#pragma once

// The serial numbers of one document line ("產品序號", Name "checkitemsn").
// The rows of a line are those of its document and product (two lines of
// one product share them). Serials are typed into the grid or, for the
// kinds that take serials out of stock and for stock adjustments, picked
// from the serials in stock ("搜尋" or the cell's button). A serial typed
// for a sale, a purchase return or a repair must be in stock in the line's
// warehouse. "存檔" drops blank rows, numbers the rest "01".., refuses more
// serials than the line quantity ("數量錯誤!") and writes all changes in one
// transaction, only while the line's serials are stored as the dialog read
// them; "離開" asks while changes are not written.
//
//   SerialEntryDialog::editSerials(this, {number, kind, item, "3", date, store});

#include "master/rowlistdialog.h"

#include <optional>

/// Hand-over of the line quantity (text), the document date and the
/// warehouse; the document, kind and product come in main_stock_no,
/// main_stock_type and main_item_no.
extern QString checkitemsn_item_q;
extern QString checkitemsn_stock_date;
extern QString checkitemsn_stock_store;

struct SerialEntryRequest {
    QString stockNo;   // main_stock_no
    QString stockType; // main_stock_type: the line's kind ("轉貨調撥" for a transfer)
    QString itemNo;    // main_item_no
    QString quantity;  // checkitemsn_item_q: the line quantity as text
    QString stockDate; // checkitemsn_stock_date
    QString store;     // checkitemsn_stock_store

    /// The request the hand-over variables make.
    static SerialEntryRequest fromHandOver();
};

class SerialEntryDialog : public RowListDialog {
public:
    /// Opened by Name: the request of the hand-over variables.
    explicit SerialEntryDialog(QWidget *owner = nullptr);
    SerialEntryDialog(QWidget *owner, const SerialEntryRequest &request);

    /// Sets the hand-over variables and shows the dialog.
    static void editSerials(QWidget *owner, const SerialEntryRequest &request);

    /// The kind the rows are kept under ("轉貨出倉" for a transfer).
    QString kind() const { return m_kind; }
    qdb::Dataset &serials() { return rows(); }
    /// "搜尋": shown for the kinds that offer the picker.
    QPushButton *pickButton() const { return searchButton(); }

    /// "搜尋" and the cell button: a serial in stock into the current row.
    void pickSerial();
    void search(const QString &keyword) override;
    /// "離開" and the close box: asks while changes are not written; they
    /// are discarded.
    void leave() override;

protected:
    void prepareRows() override;
    bool mayWrite() override;
    QStringList heldKey() const override;

private:
    bool typeSerial(qdb::Field &field, const QString &text);
    void takeInDate(const QString &serial);
    std::optional<double> lineQuantity();

    SerialEntryRequest m_request;
    QString m_kind;
};
