#pragma once

// The document kinds as data. Every business document lives in stock_m /
// stock_item (the manufacturing orders in indus_m / indus_item) and is told
// apart by its kind word (`stock_type`); each row of
// this table gives a kind its program code, record kind, party kind,
// receivable/payable side and the signs that turn a line's quantity and
// amount into stock movement (`stock_num`) and signed money (`stock_acct`),
// and, for kinds with an editor, the editor's Name, caption and what it
// shows. A window opens by Name; a new kind is a new row here.
//
// A word may have several rows when several editors write it (the purchase
// receipt "進貨" in "stock_3" and in the new-goods receipt "stock_5");
// lookups by word give the first.

#include <QString>

#include <vector>

namespace quelt {

/// Where a new line takes its price when the party has no usable history:
/// sale prices (list, level, promotion) or the product's cost.
enum class PriceBasis { None, Sale, Cost };

/// The editor that shows a kind's documents.
enum class EditorFamily {
    None,        ///< no document editor of its own (yet)
    Trade,       ///< the sale and purchase editor: stock, cost, payments on the document
    Order,       ///< the order editor: no stock, deposits or payments held apart
    Stock,       ///< the stock editors: no party, no money, stock in one or two warehouses
    Consignment, ///< consignment out and in: priced lines, stock by the part not yet sold or bought
    /// Returns of consignment out and in: the consignment editor's lines,
    /// drawn from the party's consignment documents by their quantity still out.
    ConsignmentReturn,
    /// Processing, subcontract and production orders: the order editor's
    /// design on `indus_m` / `indus_item`.
    Manufacturing,
};

/// How the lines of a stock-family kind move stock.
enum class StockLines {
    None,
    Adjustment, ///< `stock_num` = `item_q` as typed, in the header's warehouse
    Transfer,   ///< +`item_q` in the to-warehouse, a hidden mirror row -`item_q` in the from-warehouse
    Count,      ///< `stock_num` = counted (`item_q2`) - book (`item_q`)
    /// Finished lines (`indus_no` "母件成品") in the header's `stock_store`
    /// move `item_q` x the kind's sign, component lines (`indus_no` = their
    /// finished product) in `stock_store1` move `item_q` x the opposite sign.
    Assembly,
    /// Material slips: `stock_num` = `item_q` x the kind's sign; lines keep
    /// the numbers they were given ("01", "02", ... after the highest) and
    /// load in numeric order.
    Material,
};

/// The money rows a document holds beside its lines.
enum class MoneyRows {
    None,
    Payments, ///< `acct_stock` rows of the document (amount `stock_re`)
    Deposits, ///< `acct_over` rows citing the document (amount `acct_over`)
};

struct DocKind {
    QString word;      ///< `stock_type`, e.g. "銷貨"
    QString progCode;  ///< program code of its editor, e.g. "D01"
    QString recType;   ///< "S" moves stock, "O" the order family
    QString partyType; ///< `custom`.`cus_type` of the party: "C", "S" or ""
    QString side;      ///< `acct_type`: "ar", "ap" or "" (no open amount)
    int qtySign = 0;   ///< `stock_num` per unit of `item_q`; 0: none or set per line
    int moneySign = 0; ///< `stock_acct` per unit of amount; 0: none
    QString caption;   ///< window heading, e.g. "銷貨單"; empty where the family names none
    QString headerTable = QStringLiteral("stock_m");  ///< where its headers live
    QString lineTable = QStringLiteral("stock_item"); ///< where its lines live

    // --- the editor (empty Name: none yet)
    QString formName; ///< registered Name of its editor: "stock", "order_2", ...
    EditorFamily editor = EditorFamily::None;
    /// A window of this Name opened with another kind of its family in
    /// `main_stock_type` shows that kind; false: always this row's.
    bool takesHandedOverKind = true;
    MoneyRows money = MoneyRows::None;
    /// The save sets the product cost by the company's cost rule.
    bool setsCost = false;
    /// A product number the company lacks makes a "新品" line, and the save
    /// adds the product.
    bool newProducts = false;
    /// Stock family: how its lines move stock.
    StockLines stockLines = StockLines::None;
    /// The header has a party, tax kind, currency and tax rate (the stock
    /// family has none of them, and no line components).
    bool tradeHeader = true;
    /// Its editor opens on the lowest number of the kind (else the latest).
    bool opensOnLowest = false;
    /// A line citing a manufacturing order costs what the order's components
    /// of its product cost per unit ordered, and the save sets the
    /// product cost from it by the company's cost rule (production receipts).
    bool costsFromComponents = false;

    // --- what the sale and purchase editor shows
    bool walkIn = true;             ///< "門市客": the walk-in customer "000"
    bool documentCopy = true;       ///< "單據拷貝", "EXCEL匯入" and "匯入貨運單"
    bool transferIn = false;        ///< "單據轉入"
    bool volumeColumns = true;      ///< line columns "長", "寬", "材積"
    bool lineExtras = true;         ///< "多行描述" and "產品圖片"
    bool contactPicker = true;      ///< "選取" beside the contact
    bool receiverGroup = false;     ///< group "收件人資料" with "地圖"
    bool invoiceFields = false;     ///< "統一編號" and "發票抬頭" on the remarks page
    bool invoiceTitlePicker = true; ///< their "選取"
    bool invoiceButton = false;     ///< "開立發票"
    bool batchPicker = false;       ///< "選取批號"
    bool paymentMethod = false;     ///< "收款方式" on the remarks page
    bool projectCode = false;       ///< "專案代號" in the header
    QString partyCaption;           ///< the party's label; empty: "客戶" or "廠商" by the party kind
    QString addressCaption = QStringLiteral("地址");
    QString salespersonCaption = QStringLiteral("業務");

    // --- what the order editor shows
    bool undeliveredTab = false; ///< tab "未交貨查詢"
    QString depositTab;          ///< "預收款明細" / "預付款明細"; empty: no deposit tab
    QString depositDateTitle;    ///< deposit grid titles
    QString depositTypeTitle;
    QString depositAmountTitle;
    bool deliveryAddressColumn = false; ///< line column "送貨地址" (`item_add`)
    bool purchaseOrderColumn = false;   ///< line column "採購單" (`srec_no2`)
    bool recipientAndInvoice = false;   ///< group "收件人資料", "統一編號", "發票抬頭" and their "選取"
    bool webShopImport = false;         ///< button "Kalvori 匯入"
    // The header panel and totals. The proposal shows an activity address
    // and date and a one-line description in place of the project, the
    // contact address, the document discount and the additions.
    QString deliveryAddressLabel = QStringLiteral("送貨地址"); ///< label of `stock_add1`
    QString deliveryDateLabel = QStringLiteral("預計交貨");    ///< label of `stock_date1`
    bool descriptionLine = false;                              ///< "說明" on `stock_memo1` across the header panel
    bool projectName = true;                                   ///< "專案名稱" (`stock_project`)
    bool contactAddress = true;      ///< "連絡地址" (`stock_add`) with its own address wizard
    bool headerDiscount = true;      ///< the document discount (`stock_dis`)
    bool additions = true;           ///< "加扣款" (`stock_option`); without it the total is sum + tax
    bool remarksTab = true;          ///< tab "備註"
    bool printMenu = true;           ///< "列印" opens the print menu
    QString printDialog;             ///< "列印" opens this print dialog by Name instead
    bool restampOnSave = false;      ///< "登錄人" and its date become the saving user and today on every save
    bool deleteWhileEditing = false; ///< "刪除" stays enabled while the header is being edited
    bool costWithoutHistory = false; ///< a new line without history is priced at the product's cost
    bool attachments = true;         ///< "相關文件"
    QString titleText;               ///< the title over the header; empty: the caption
    /// The price history of a new line is the party's documents of the kind;
    /// false: every document of the kind, whatever its party.
    bool partyHistory = true;
    /// Line amounts and totals held in single precision (a total loses
    /// units above 16,777,216), as the production order keeps them.
    bool singlePrecision = false;
    /// The production order: a production department ("生產部門",
    /// `stock_part`, required) in place of the party, prices and totals kept
    /// but not on screen.
    bool productionDepartment = false;
    /// The component grid shows the unit and the cost (the cost only with
    /// the cost right), and a loaded bill brings both.
    bool componentCosts = false;

    // --- consignment returns
    QString consignedKind; ///< the consignment kind ("寄賣", "託售") whose lines a return takes back

    bool movesStock() const { return recType == QLatin1String("S"); }
    /// The money sign as `acct_style` holds it: "1", "-1", or "0" for the
    /// kinds without one (the order family stores "0").
    QString acctStyle() const;
    /// Sale prices for customer kinds, cost for supplier kinds.
    PriceBasis priceBasis() const;
    /// The kinds of the sale and purchase editor.
    bool isTradeKind() const { return editor == EditorFamily::Trade; }
    bool isStockKind() const { return editor == EditorFamily::Stock; }
    bool isAssembly() const { return stockLines == StockLines::Assembly; }
    bool isMaterialSlip() const { return stockLines == StockLines::Material; }
    /// An assembly's sign of its finished lines (+1 assembly, -1
    /// disassembly); components move the opposite way.
    int finishedSign() const { return qtySign; }
    /// Assembly kinds: whether the lines that enter stock, and so carry
    /// their cost into the product, are the finished ones (else the components).
    bool finishedLinesEnter() const { return isAssembly() && qtySign > 0; }
    bool isConsignmentKind() const { return editor == EditorFamily::Consignment; }
    bool isConsignmentReturn() const { return editor == EditorFamily::ConsignmentReturn; }
    /// "銷貨" and "銷貨退回": the kinds priced from list, level and promotion
    /// prices by the sale and purchase editor.
    bool isSaleKind() const;
    /// Order kinds with deposits (`acct_over`).
    bool hasDeposits() const { return money == MoneyRows::Deposits; }
    /// Order kinds whose payments already taken sit in `acct_stock` (no
    /// control edits them, the save renumbers them, any row refuses the delete).
    bool paymentRows() const
    {
        return (editor == EditorFamily::Order || editor == EditorFamily::Manufacturing) && money == MoneyRows::Payments;
    }
    bool isManufacturingKind() const { return editor == EditorFamily::Manufacturing; }
    /// Deposit rows or payment rows.
    bool holdsMoneyRows() const { return money != MoneyRows::None; }
};

namespace kind {
inline const QString sale = QStringLiteral("銷貨");
inline const QString saleReturn = QStringLiteral("銷貨退回");
inline const QString purchase = QStringLiteral("進貨");
inline const QString purchaseReturn = QStringLiteral("進貨退回");
inline const QString quotation = QStringLiteral("報價");
inline const QString customerOrder = QStringLiteral("訂購");
inline const QString purchaseOrder = QStringLiteral("採購");
inline const QString inquiry = QStringLiteral("詢價");
inline const QString proposal = QStringLiteral("提案");
inline const QString consignOut = QStringLiteral("寄賣");
inline const QString consignOutReturn = QStringLiteral("歸還");
inline const QString consignIn = QStringLiteral("託售");
inline const QString consignInReturn = QStringLiteral("託售歸還");
inline const QString stockAdjustment = QStringLiteral("庫存調整");
inline const QString stockTransfer = QStringLiteral("轉貨調撥");
inline const QString stockCount = QStringLiteral("庫存盤點");
inline const QString assembly = QStringLiteral("組合");
inline const QString disassembly = QStringLiteral("拆解");
inline const QString processingOrder = QStringLiteral("代工");
inline const QString subcontractOrder = QStringLiteral("託工");
inline const QString productionOrder = QStringLiteral("製令");
inline const QString materialReceipt = QStringLiteral("進料");
inline const QString materialIssue = QStringLiteral("出料");
inline const QString requisition = QStringLiteral("領料");
inline const QString productionReceipt = QStringLiteral("入庫");
/// `indus_no` of an assembly's finished lines.
inline const QString finishedLine = QStringLiteral("母件成品");
} // namespace kind

/// Every kind, in the order of the vocabulary.
const std::vector<DocKind> &docKinds();
/// The kind of a `stock_type` word; nullptr for a word that is no kind.
const DocKind *findDocKind(const QString &word);
/// The kind an editor's program code opens ("D07", the new-goods receipt,
/// opens its "進貨"; "P03" the production order "製令", "P04" the material
/// receipt "進料"); nullptr when the code opens no document kind.
const DocKind *findDocKindByProgram(const QString &progCode);
/// The kind whose editor registers under `formName`; nullptr when none.
const DocKind *findDocKindByName(const QString &formName);
/// The kinds of one editor family, in table order.
std::vector<const DocKind *> editorKinds(EditorFamily family);
/// The kind a window of `formName` shows when opened with `handedOver`
/// in `main_stock_type`: that word's kind of the same family when the
/// Name's row takes handed-over kinds, else the Name's own. The Name must
/// be in the table.
const DocKind &kindForWindow(const QString &formName, const QString &handedOver);

} // namespace quelt
