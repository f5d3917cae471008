/*
 * Builds the fixed table of order document kinds on the first call to orderKinds(), and looks
 * kinds up in it by `stock_type` word or by window Name. Each kind starts from OrderKind's
 * defaults and sets only what differs, so an unset field keeps its default. The lookups return
 * pointers into that static vector, which stays valid for the rest of the program.
 */
#include "orders/orderkinds.h"

namespace quelt {

namespace {

std::vector<OrderKind> makeKinds()
{
    // Quotation: a customer document with delivery addresses and recipient and invoice fields. Its
    // depositTab stays empty, so it has no deposit tab.
    OrderKind quotation;
    quotation.word = QStringLiteral("報價");
    quotation.formName = QStringLiteral("order");
    quotation.caption = QStringLiteral("報價單");
    quotation.programCode = QStringLiteral("R01");
    quotation.partyType = QStringLiteral("C");
    quotation.deliveryAddressColumn = true;
    quotation.recipientAndInvoice = true;

    // Customer order: the only kind with the purchase-order column and web shop import. Its
    // deposit tab makes hasDeposits() true.
    OrderKind customerOrder;
    customerOrder.word = QStringLiteral("訂購");
    customerOrder.formName = QStringLiteral("order_2");
    customerOrder.caption = QStringLiteral("訂購單");
    customerOrder.programCode = QStringLiteral("R02");
    customerOrder.partyType = QStringLiteral("C");
    customerOrder.undeliveredTab = true;
    customerOrder.depositTab = QStringLiteral("預收款明細");
    customerOrder.depositDateTitle = QStringLiteral("收款日期");
    customerOrder.depositTypeTitle = QStringLiteral("收款類別");
    customerOrder.depositAmountTitle = QStringLiteral("金額");
    customerOrder.deliveryAddressColumn = true;
    customerOrder.purchaseOrderColumn = true;
    customerOrder.recipientAndInvoice = true;
    customerOrder.webShopImport = true;

    // Purchase order: trades with suppliers and carries prepayments in its deposit tab.
    OrderKind purchaseOrder;
    purchaseOrder.word = QStringLiteral("採購");
    purchaseOrder.formName = QStringLiteral("order_3");
    purchaseOrder.caption = QStringLiteral("採購單");
    purchaseOrder.programCode = QStringLiteral("R03");
    purchaseOrder.partyType = QStringLiteral("S");
    purchaseOrder.undeliveredTab = true;
    purchaseOrder.depositTab = QStringLiteral("預付款明細");
    // The date column keeps the window's own title on both kinds.
    purchaseOrder.depositDateTitle = QStringLiteral("收款日期");
    purchaseOrder.depositTypeTitle = QStringLiteral("付款類別");
    purchaseOrder.depositAmountTitle = QStringLiteral("付款金額");

    // Inquiry keeps every default except its party: a supplier, with no deposits and no extra
    // columns or tabs.
    OrderKind inquiry;
    inquiry.word = QStringLiteral("詢價");
    inquiry.formName = QStringLiteral("order_4");
    inquiry.caption = QStringLiteral("詢價單");
    inquiry.programCode = QStringLiteral("R04");
    inquiry.partyType = QStringLiteral("S");

    // Proposal: it hides the project, contact address, discount, additions, remarks tab and print
    // menu. It holds payment rows in place of deposits, so holdsMoneyRows() is true while
    // hasDeposits() is false.
    OrderKind proposal;
    proposal.word = QStringLiteral("提案");
    proposal.formName = QStringLiteral("order_5");
    proposal.caption = QStringLiteral("提案單");
    proposal.programCode = QStringLiteral("R08");
    proposal.partyType = QStringLiteral("C");
    proposal.deliveryAddressColumn = true;
    proposal.recipientAndInvoice = true;   // on the remarks tab, which the proposal hides
    proposal.deliveryAddressLabel = QStringLiteral("活動地址");
    proposal.deliveryDateLabel = QStringLiteral("活動日期");
    proposal.descriptionLine = true;
    proposal.projectName = false;
    proposal.contactAddress = false;
    proposal.headerDiscount = false;
    proposal.additions = false;
    proposal.remarksTab = false;
    proposal.printMenu = false;
    proposal.paymentRows = true;
    proposal.restampOnSave = true;
    proposal.deleteWhileEditing = true;
    proposal.costWithoutHistory = true;

    // This order is the menu order that orderKinds() hands out.
    return {quotation, customerOrder, purchaseOrder, inquiry, proposal};
}

} // namespace

const std::vector<OrderKind> &orderKinds()
{
    // A function-local static, built once on first use; C++11 makes its initialisation
    // thread-safe.
    static const std::vector<OrderKind> kinds = makeKinds();
    return kinds;
}

const OrderKind *findOrderKind(const QString &word)
{
    // Linear search returning the first match. Every kind sets a word, so an empty word finds
    // nothing.
    for (const OrderKind &k : orderKinds())
        if (k.word == word)
            return &k;
    return nullptr;
}

const OrderKind *findOrderKindByName(const QString &formName)
{
    for (const OrderKind &k : orderKinds())
        if (k.formName == formName)
            return &k;
    return nullptr;
}

} // namespace quelt
