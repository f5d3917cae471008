#pragma once

// The kinds of the order document editor as data: one row per kind says
// under which Name, caption and program code its window opens, which party
// it trades with and which tabs, columns, groups and buttons it shows. The
// editor copies its row when it is made and never looks again.

#include <QString>

#include <vector>

namespace quelt {

struct OrderKind {
    QString word;          ///< `stock_type`: "報價", "訂購", "採購", "詢價"
    QString formName;      ///< the window's Name: "order" .. "order_4"
    QString caption;       ///< window caption and title label: "報價單"
    QString programCode;   ///< "R01" .. "R04"
    QString partyType;     ///< `custom`.`cus_type` of the party: "C" or "S"

    bool undeliveredTab = false;        ///< tab "未交貨查詢"
    QString depositTab;                 ///< "預收款明細" / "預付款明細"; empty: no deposit tab
    QString depositDateTitle;           ///< deposit grid titles
    QString depositTypeTitle;
    QString depositAmountTitle;
    bool deliveryAddressColumn = false; ///< line column "送貨地址" (`item_add`)
    bool purchaseOrderColumn = false;   ///< line column "採購單" (`srec_no2`)
    bool recipientAndInvoice = false;   ///< group "收件人資料", "統一編號", "發票抬頭" and their "選取"
    bool webShopImport = false;         ///< button "Kalvori 匯入"

    bool hasDeposits() const { return !depositTab.isEmpty(); }
};

/// Every kind, in menu order.
const std::vector<OrderKind> &orderKinds();
/// The kind of a `stock_type` word, or nullptr.
const OrderKind *findOrderKind(const QString &word);
/// The kind a window Name opens, or nullptr.
const OrderKind *findOrderKindByName(const QString &formName);

} // namespace quelt
