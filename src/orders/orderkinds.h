#pragma once

// The kinds of the order document editor as data: one row per kind says
// under which Name, caption and program code its window opens, which party
// it trades with and which tabs, columns, groups and buttons it shows. The
// editor copies its row when it is made and never looks again.

#include <QString>

#include <vector>

namespace quelt {

struct OrderKind {
    QString word;          ///< `stock_type`: "報價", "訂購", "採購", "詢價", "提案"
    QString formName;      ///< the window's Name: "order" .. "order_5"
    QString caption;       ///< window caption and title label: "報價單"
    QString programCode;   ///< "R01" .. "R04", "R08"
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

    // The header panel and totals. The proposal shows an activity address
    // and date and a one-line description in place of the project, the
    // contact address, the document discount and the additions.
    QString deliveryAddressLabel = QString::fromUtf8("送貨地址"); ///< label of `stock_add1`
    QString deliveryDateLabel = QString::fromUtf8("預計交貨");    ///< label of `stock_date1`
    bool descriptionLine = false; ///< "說明" on `stock_memo1` across the header panel
    bool projectName = true;      ///< "專案名稱" (`stock_project`)
    bool contactAddress = true;   ///< "連絡地址" (`stock_add`) with its own address wizard
    bool headerDiscount = true;   ///< "折扣" … "%" (`stock_dis`)
    bool additions = true;        ///< "加扣款" (`stock_option`); without it the total is sum + tax
    bool remarksTab = true;       ///< tab "備註"
    bool printMenu = true;        ///< "列印" opens the print menu

    /// Payments already taken, held in `acct_stock` rows of the document in
    /// place of deposits: no control edits them, the save renumbers them
    /// and any row refuses the delete.
    bool paymentRows = false;
    bool restampOnSave = false;      ///< "登錄人" and its date become the saving user and today on every save
    bool deleteWhileEditing = false; ///< "刪除" stays enabled while the header is being edited
    bool costWithoutHistory = false; ///< a new line without history is priced at the product's cost

    bool hasDeposits() const { return !depositTab.isEmpty(); }
    /// Deposit rows (`acct_over`) or payment rows (`acct_stock`).
    bool holdsMoneyRows() const { return hasDeposits() || paymentRows; }
};

/// Every kind, in menu order.
const std::vector<OrderKind> &orderKinds();
/// The kind of a `stock_type` word, or nullptr.
const OrderKind *findOrderKind(const QString &word);
/// The kind a window Name opens, or nullptr.
const OrderKind *findOrderKindByName(const QString &formName);

} // namespace quelt
