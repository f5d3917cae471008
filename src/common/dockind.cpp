#include "common/dockind.h"

namespace quelt {

namespace {

DocKind make(const char *word, const char *code, const char *rec, const char *party, const char *side, int qty,
             int money, const char *caption)
{
    DocKind k;
    k.word = QString::fromUtf8(word);
    k.progCode = QString::fromUtf8(code);
    k.recType = QString::fromUtf8(rec);
    k.partyType = QString::fromUtf8(party);
    k.side = QString::fromUtf8(side);
    k.qtySign = qty;
    k.moneySign = money;
    k.caption = QString::fromUtf8(caption);
    return k;
}

// A repair order's receivable and parts carry its number: its editor opens them.
DocKind repairOrder(DocKind k)
{
    k.formName = QStringLiteral("service");
    return k;
}

DocKind trade(DocKind k, const char *formName)
{
    k.formName = QString::fromUtf8(formName);
    k.editor = EditorFamily::Trade;
    k.money = MoneyRows::Payments;
    k.setsCost = k.partyType == QLatin1String("S");
    return k;
}

// The stock family: a kind of the adjustment and transfer editor takes the
// other's word handed over; the count always shows its own.
DocKind stock(DocKind k, const char *formName, StockLines lines)
{
    k.formName = QString::fromUtf8(formName);
    k.editor = EditorFamily::Stock;
    k.stockLines = lines;
    k.tradeHeader = false;
    k.walkIn = false;
    k.documentCopy = false;
    k.takesHandedOverKind = lines != StockLines::Count;
    return k;
}

// Assembly and disassembly: stock kinds whose entering lines set the
// product cost. Each Name shows its own kind (the menu hands each its own),
// so the adjustment's Name never takes one handed over.
DocKind assembly(DocKind k, const char *formName)
{
    k = stock(k, formName, StockLines::Assembly);
    k.takesHandedOverKind = false;
    k.setsCost = true;
    return k;
}

// Consignment out and in: one editor for both, each Name taking the other's
// word handed over; no open amount, no payments, lines copied from other
// documents but no walk-in customer.
DocKind consignment(DocKind k, const char *formName)
{
    k.formName = QString::fromUtf8(formName);
    k.editor = EditorFamily::Consignment;
    k.walkIn = false;
    k.volumeColumns = false;
    k.contactPicker = false;
    k.paymentMethod = true;
    k.partyCaption = QStringLiteral("對象編號");
    k.addressCaption = QStringLiteral("連絡地址");
    k.salespersonCaption = QStringLiteral("負責業務");
    return k;
}

// Returns of consignment: the consignment editor's design without the
// copy, the merge and the sold quantities; lines come in by the transfer-in
// from the party's consignment documents of `consigned`.
DocKind consignmentReturn(DocKind k, const char *formName, const QString &consigned)
{
    k = consignment(k, formName);
    k.editor = EditorFamily::ConsignmentReturn;
    k.documentCopy = false;
    k.transferIn = true;
    k.consignedKind = consigned;
    return k;
}

// Material slips of manufacturing: stock kinds whose lines move item_q x
// the kind's sign; the window opens on the lowest number.
DocKind materialSlip(DocKind k, const char *formName, const char *caption, const char *title)
{
    k = stock(k, formName, StockLines::Material);
    k.caption = QString::fromUtf8(caption);
    k.titleText = QString::fromUtf8(title);
    k.takesHandedOverKind = false;
    k.opensOnLowest = true;
    k.restampOnSave = true;
    return k;
}

DocKind order(DocKind k, const char *formName)
{
    k.formName = QString::fromUtf8(formName);
    k.editor = EditorFamily::Order;
    return k;
}

// Processing and subcontract orders: the order editor's header, lines and
// pricing in their own tables, without volume, document discount, recipient
// or print menu; the payments taken before the order sit in `acct_stock`
// apart from every page, and the one who saves last is on record.
DocKind manufacturing(DocKind k, const char *formName, const char *title)
{
    k = order(k, formName);
    k.editor = EditorFamily::Manufacturing;
    k.headerTable = QStringLiteral("indus_m");
    k.lineTable = QStringLiteral("indus_item");
    k.titleText = QString::fromUtf8(title);
    k.money = MoneyRows::Payments;
    k.volumeColumns = false;
    k.contactPicker = false;
    k.headerDiscount = false;
    k.invoiceFields = true;
    k.invoiceTitlePicker = false;
    k.projectCode = true;
    k.printMenu = false;
    k.printDialog = QStringLiteral("indusrep");
    k.attachments = false;
    k.restampOnSave = true;
    k.componentCosts = true;
    return k;
}

std::vector<DocKind> makeKinds()
{
    DocKind sale = trade(make("銷貨", "D01", "S", "C", "ar", -1, +1, "銷貨單"), "stock");
    sale.transferIn = true;
    sale.receiverGroup = true;
    sale.invoiceFields = true;
    sale.invoiceButton = true;
    sale.batchPicker = true;

    DocKind saleReturn = trade(make("銷貨退回", "D02", "S", "C", "ar", +1, -1, "銷退單"), "stock_2");
    saleReturn.receiverGroup = true;
    saleReturn.invoiceFields = true;

    DocKind purchase = trade(make("進貨", "D03", "S", "S", "ap", +1, +1, "進貨單"), "stock_3");
    purchase.transferIn = true;

    DocKind purchaseReturn = trade(make("進貨退回", "D04", "S", "S", "ap", -1, -1, "進退單"), "stock_4");
    purchaseReturn.receiverGroup = true;
    purchaseReturn.batchPicker = true;

    // Receipts of goods the company may not have yet: new products are
    // added by the save.
    // Captioned as its heading, apart from the purchase receipt.
    DocKind newGoodsReceipt = trade(make("進貨", "D07", "S", "S", "ap", +1, +1, "新品進貨"), "stock_5");
    newGoodsReceipt.takesHandedOverKind = false;
    newGoodsReceipt.newProducts = true;
    newGoodsReceipt.walkIn = false;
    newGoodsReceipt.headerDiscount = false;
    newGoodsReceipt.documentCopy = false;
    newGoodsReceipt.volumeColumns = false;
    newGoodsReceipt.lineExtras = false;
    newGoodsReceipt.contactPicker = false;
    newGoodsReceipt.invoiceFields = true;
    newGoodsReceipt.invoiceTitlePicker = false;
    newGoodsReceipt.invoiceButton = true;
    newGoodsReceipt.paymentMethod = true;
    newGoodsReceipt.projectCode = true;
    newGoodsReceipt.partyCaption = QStringLiteral("對象編號");
    newGoodsReceipt.addressCaption = QStringLiteral("連絡地址");
    newGoodsReceipt.salespersonCaption = QStringLiteral("負責業務");

    DocKind quotation = order(make("報價", "R01", "O", "C", "", 0, 0, "報價單"), "order");
    quotation.deliveryAddressColumn = true;
    quotation.recipientAndInvoice = true;

    DocKind customerOrder = order(make("訂購", "R02", "O", "C", "", 0, 0, "訂購單"), "order_2");
    customerOrder.undeliveredTab = true;
    customerOrder.money = MoneyRows::Deposits;
    customerOrder.depositTab = QStringLiteral("預收款明細");
    customerOrder.depositDateTitle = QStringLiteral("收款日期");
    customerOrder.depositTypeTitle = QStringLiteral("收款類別");
    customerOrder.depositAmountTitle = QStringLiteral("金額");
    customerOrder.deliveryAddressColumn = true;
    customerOrder.purchaseOrderColumn = true;
    customerOrder.recipientAndInvoice = true;
    customerOrder.webShopImport = true;

    DocKind purchaseOrder = order(make("採購", "R03", "O", "S", "", 0, 0, "採購單"), "order_3");
    purchaseOrder.undeliveredTab = true;
    purchaseOrder.money = MoneyRows::Deposits;
    purchaseOrder.depositTab = QStringLiteral("預付款明細");
    // The date column keeps the window's own title on both kinds.
    purchaseOrder.depositDateTitle = QStringLiteral("收款日期");
    purchaseOrder.depositTypeTitle = QStringLiteral("付款類別");
    purchaseOrder.depositAmountTitle = QStringLiteral("付款金額");

    DocKind inquiry = order(make("詢價", "R04", "O", "S", "", 0, 0, "詢價單"), "order_4");

    DocKind proposal = order(make("提案", "R08", "O", "C", "", 0, 0, "提案單"), "order_5");
    proposal.deliveryAddressColumn = true;
    proposal.recipientAndInvoice = true; // on the remarks tab, which the proposal hides
    proposal.deliveryAddressLabel = QStringLiteral("活動地址");
    proposal.deliveryDateLabel = QStringLiteral("活動日期");
    proposal.descriptionLine = true;
    proposal.projectName = false;
    proposal.contactAddress = false;
    proposal.headerDiscount = false;
    proposal.additions = false;
    proposal.remarksTab = false;
    proposal.printMenu = false;
    proposal.money = MoneyRows::Payments;
    proposal.restampOnSave = true;
    proposal.deleteWhileEditing = true;
    proposal.costWithoutHistory = true;

    DocKind processing = manufacturing(make("代工", "P01", "O", "C", "", 0, 0, "代工單"), "indus", "客戶代工單");
    processing.depositTab = QStringLiteral("預收款明細");
    processing.depositDateTitle = QStringLiteral("日期");
    processing.depositTypeTitle = QStringLiteral("收款類別");
    processing.depositAmountTitle = QStringLiteral("收款金額");
    DocKind subcontract = manufacturing(make("託工", "P02", "O", "S", "", 0, 0, "託工單"), "indus_2", "廠商託工單");
    subcontract.depositTab = QStringLiteral("預付款明細");
    subcontract.depositDateTitle = QStringLiteral("日期");
    subcontract.depositTypeTitle = QStringLiteral("付款類別");
    subcontract.depositAmountTitle = QStringLiteral("付款金額");
    // The production order: a department in place of the party, priced from
    // any earlier production order else at cost, the money off the screen.
    // It opens and prints under "P03"; "P04" is the material receipt's.
    DocKind production = manufacturing(make("製令", "P03", "O", "C", "", 0, 0, "製令單"), "indus_3", "生產製令單");
    production.productionDepartment = true;
    production.partyHistory = false;
    production.costWithoutHistory = true;
    production.singlePrecision = true;
    production.remarksTab = false;
    production.deliveryDateLabel = QStringLiteral("預計完工");

    DocKind productionReceipt =
        materialSlip(make("入庫", "P06", "S", "", "", +1, 0, ""), "manuf_3", "入庫單", "生產入庫單");
    productionReceipt.costsFromComponents = true;

    // Signs the families fix per line (stock adjustment as typed, transfer
    // mirrored, count = counted - book) are 0 here; an assembly's is that of
    // its finished lines.
    return {
        sale,
        saleReturn,
        purchase,
        purchaseReturn,
        newGoodsReceipt,
        quotation,
        customerOrder,
        purchaseOrder,
        inquiry,
        proposal,
        consignment(make("寄賣", "D05", "S", "C", "", -1, +1, "寄賣單"), "bstock"),
        consignmentReturn(make("歸還", "D06", "S", "C", "", +1, -1, "歸還單"), "bstock_2", kind::consignOut),
        consignment(make("託售", "D09", "S", "S", "", +1, -1, "託售單"), "bstock_1"),
        consignmentReturn(make("託售歸還", "D10", "S", "S", "", -1, +1, "託售歸還單"), "bstock_2_1", kind::consignIn),
        stock(make("庫存調整", "S01", "S", "", "", 0, 0, "庫存調整"), "storemg1", StockLines::Adjustment),
        stock(make("轉貨調撥", "S02", "S", "", "", 0, 0, "轉貨調撥"), "storemg1_1", StockLines::Transfer),
        stock(make("庫存盤點", "S03", "S", "", "", 0, 0, "庫存盤點"), "storemg2", StockLines::Count),
        assembly(make("組合", "S04", "S", "", "", +1, 0, "產品組合"), "bstoremg1"),
        assembly(make("拆解", "S05", "S", "", "", -1, 0, "產品拆解"), "bstoremg2"),
        repairOrder(make("維修", "M02", "S", "C", "ar", -1, 0, "維修單")),
        processing,
        subcontract,
        production,
        materialSlip(make("進料", "P04", "S", "C", "", +1, 0, ""), "manuf", "進料單", "代工進料單"),
        materialSlip(make("出料", "P041", "S", "S", "", -1, 0, ""), "manuf_1", "出料單", "託工出料單"),
        materialSlip(make("領料", "P05", "S", "", "", -1, 0, ""), "manuf_2", "領料單", "生產領料單"),
        productionReceipt,
    };
}

} // namespace

QString DocKind::acctStyle() const
{
    return QString::number(moneySign);
}

PriceBasis DocKind::priceBasis() const
{
    if (partyType == QLatin1String("C"))
        return PriceBasis::Sale;
    if (partyType == QLatin1String("S"))
        return PriceBasis::Cost;
    return PriceBasis::None;
}

bool DocKind::isSaleKind() const
{
    return word == kind::sale || word == kind::saleReturn;
}

const std::vector<DocKind> &docKinds()
{
    static const std::vector<DocKind> kinds = makeKinds();
    return kinds;
}

const DocKind *findDocKind(const QString &word)
{
    for (const DocKind &k : docKinds())
        if (k.word == word)
            return &k;
    return nullptr;
}

const DocKind *findDocKindByProgram(const QString &progCode)
{
    for (const DocKind &k : docKinds())
        if (k.progCode == progCode)
            return &k;
    return nullptr;
}

const DocKind *findDocKindByName(const QString &formName)
{
    if (formName.isEmpty())
        return nullptr;
    for (const DocKind &k : docKinds())
        if (k.formName == formName)
            return &k;
    return nullptr;
}

std::vector<const DocKind *> editorKinds(EditorFamily family)
{
    std::vector<const DocKind *> out;
    for (const DocKind &k : docKinds())
        if (k.editor == family && family != EditorFamily::None)
            out.push_back(&k);
    return out;
}

const DocKind &kindForWindow(const QString &formName, const QString &handedOver)
{
    const DocKind *own = findDocKindByName(formName);
    Q_ASSERT(own);
    if (own->takesHandedOverKind) {
        for (const DocKind &k : docKinds())
            if (k.word == handedOver && k.editor == own->editor && k.takesHandedOverKind)
                return k;
    }
    return *own;
}

} // namespace quelt
