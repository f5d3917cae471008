#pragma once

// The serial numbers of one document line ("產品序號", Name "checkitemsn").
// The rows of a line are those of its document and product (two lines of
// one product share them). Serials are typed into the grid or, for the
// kinds that take serials out of stock and for stock adjustments, picked
// from the serials in stock ("搜尋" or the cell's button). A serial typed
// for a sale, a purchase return or a repair must be in stock in the line's
// warehouse. "存檔" drops blank rows, numbers the rest "01".., refuses more
// serials than the line quantity ("數量錯誤!") and writes all changes in one
// transaction; "離開" asks while changes are not written.
//
//   SerialEntryDialog::editSerials(this, {.stockNo = number, .stockType = kind,
//                                         .itemNo = item, .quantity = "3",
//                                         .stockDate = date, .store = store});

#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// Hand-over of the line quantity (text), the document date and the
/// warehouse; the document, kind and product come in main_stock_no,
/// main_stock_type and main_item_no.
extern QString checkitemsn_item_q;
extern QString checkitemsn_stock_date;
extern QString checkitemsn_stock_store;

struct SerialEntryRequest {
    QString stockNo;     // main_stock_no
    QString stockType;   // main_stock_type: the line's kind ("轉貨調撥" for a transfer)
    QString itemNo;      // main_item_no
    QString quantity;    // checkitemsn_item_q: the line quantity as text
    QString stockDate;   // checkitemsn_stock_date
    QString store;       // checkitemsn_stock_store

    /// The request the hand-over variables make.
    static SerialEntryRequest fromHandOver();
};

class SerialEntryDialog : public SearchDialog {
public:
    /// Opened by Name: the request of the hand-over variables.
    explicit SerialEntryDialog(QWidget *owner = nullptr);
    SerialEntryDialog(QWidget *owner, const SerialEntryRequest &request);

    /// Sets the hand-over variables as the callers do and shows the dialog.
    static void editSerials(QWidget *owner, const SerialEntryRequest &request);

    /// The kind the rows are kept under ("轉貨出倉" for a transfer).
    QString kind() const { return m_kind; }
    qdb::Dataset &serials() { return m_serials; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    /// "搜尋": shown for the kinds that offer the picker.
    QPushButton *pickButton() const { return searchButton(); }

    /// "新增": a new row with the line's defaults.
    void addSerial();
    /// "刪除": removes the current row (written at "存檔").
    void removeSerial();
    /// "存檔"; false when refused or the write failed (nothing written).
    bool saveSerials();
    /// "搜尋" and the cell button: a serial in stock into the current row.
    void pickSerial();
    void search(const QString &keyword) override;
    /// "離開": asks while changes are not written; they are discarded.
    void leave() override;

protected:
    void reject() override;

private:
    bool typeSerial(qdb::Field &field, const QString &text);
    void takeInDate(const QString &serial);
    void dropCurrentRow();
    std::optional<double> lineQuantity();

    SerialEntryRequest m_request;
    QString m_kind;
    qdb::Dataset m_serials;
    StripedGrid *m_list;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QPushButton *m_saveButton;
};
