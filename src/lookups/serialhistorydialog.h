#pragma once

// The history of one serial ("查詢序號", Name "sh_itemsn"): its last sale in
// the panel (date, party, number, product, serial; "無" and "查無銷售紀錄"
// when it was never sold) and every movement of it in the grid, oldest
// first, standing on the newest.
//
//   SerialHistoryDialog::showHistory(this, itemNo, serial);

#include <QLabel>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// The product and serial of the history (hand-over of the repair order).
extern QString sh_itemsn_item_no;
extern QString sh_itemsn_item_sn;

class SerialHistoryDialog : public SearchDialog {
public:
    /// Opened by Name: `sh_itemsn_item_no` and `sh_itemsn_item_sn`.
    explicit SerialHistoryDialog(QWidget *owner = nullptr);
    SerialHistoryDialog(QWidget *owner, const QString &itemNo, const QString &serial);

    /// Sets the hand-over variables and shows the history.
    static void showHistory(QWidget *owner, const QString &itemNo, const QString &serial);

    qdb::Dataset &movements() { return m_movements; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QLabel *saleDateValue() const { return m_saleDate; }
    QLabel *partyValue() const { return m_party; }
    QLabel *numberValue() const { return m_number; }
    QLabel *productValue() const { return m_product; }
    QLabel *serialValue() const { return m_serial; }
    QLabel *statusLabel() const { return m_status; }

private:
    void showLastSale(const QString &itemNo, const QString &serial);

    qdb::Dataset m_movements;
    QLabel *m_saleDate;
    QLabel *m_party;
    QLabel *m_number;
    QLabel *m_product;
    QLabel *m_serial;
    QLabel *m_status;
    StripedGrid *m_list;
};
