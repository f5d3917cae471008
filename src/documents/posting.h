#pragma once

// What saving a document does beyond writing its own rows: the product cost
// by the company's cost rule, the upkeep of the lines it cites (the sale a
// purchase covers takes its cost; a consignment line keeps what is still
// out or in), the removal of lines of quantity 0 and, for a deleted
// document, of all its rows. Each step runs on a connection inside the
// caller's transaction with plain values, so a document session, a voucher
// made from documents or a closing use the same rules with no window.

#include "common/dockind.h"
#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <optional>
#include <vector>

namespace quelt::posting {

/// What posting needs of one line of the document being saved.
struct PostingLine {
    QString itemNo;
    QString colour;                  ///< `item_sp`
    QString size;                    ///< `item_sp1`
    double cost = 0;                 ///< `item_cost`, in the company's currency
    double stockNum = 0;             ///< `stock_num`: 0 for a line set to quantity 0
    QString sourceKind;              ///< `srec_type`
    QString sourceNo;                ///< `srec_no`
    QString name;                    ///< `item_name`
    QString unit;                    ///< `item_ps`
    std::optional<double> listPrice; ///< `item_p0` in the document's currency
    double quantity = 0;             ///< `item_q`
};

/// The document whose rows are posted.
struct Posted {
    qdb::Connection &db;
    QString comp;
    const DocKind &kind;
    QString number;
};

/// The purchase cost rule (`method` "1" last purchase price, "2" moving
/// average through `priceFmt`), line by line, before the lines are written:
/// the stock sums read the database as it was before this save, and a later
/// line of a product starts from the cost an earlier one wrote. A removed
/// line (stock 0) leaves the cost to a line of the product that remains;
/// under "1" a deleted document's or removed line's price is no cost, the
/// latest remaining purchase sets it. Nothing for kinds that set no cost.
Result updateProductCosts(const Posted &doc, const std::vector<PostingLine> &lines, bool deleting,
                          const QString &method, const QString &priceFmt);

/// An assembly's or disassembly's cost rule over the lines that enter
/// stock (in `store`), in their order and before the lines are written:
/// "1" the line's cost; "2" the moving average held in single precision
/// over the company's stock and this document's saved lines in `store`,
/// written with six decimals. Each line reads its product again, so a
/// product entering twice starts from the cost its first line wrote. A
/// product no longer in the company is skipped; so is an average with no
/// stock to divide by (the cost stays).
Result updateAssemblyCosts(const Posted &doc, const std::vector<PostingLine> &entering, const QString &store,
                           const QString &method);

/// A production receipt's unit cost of `itemNo` taken over from the order
/// (`sourceKind`, `sourceNo`, `indus_m`): the order's components of that
/// product (Σ `item_q` x `item_cost` of `stock_itembom`) divided by the
/// order's quantity of it, so partial receipts cost what one whole receipt
/// would. None when the order holds no components of the product or no
/// quantity above 0 of it (the line keeps its cost).
Expected<std::optional<double>> componentUnitCost(qdb::Connection &db, const QString &comp, const QString &sourceKind,
                                                  const QString &sourceNo, const QString &itemNo);

/// A production receipt's cost rule (`method` "1" the line's unit cost,
/// "2" the moving average, any other nothing), line by line before the
/// lines are written, a later line of a product starting from the cost an
/// earlier one wrote. Lines of quantity 0 are skipped, so is a product the
/// company no longer has (no product row is made) and an average with no
/// stock to divide by (the cost stays).
Result updateProductionCosts(const Posted &doc, const std::vector<PostingLine> &lines, const QString &method,
                             const QString &priceFmt);

/// On the server, locks the running stock balance of every product the
/// document moves or moved, in the order of product and warehouse, before
/// anything is written: two saves touching the same products in another
/// line order then wait for each other instead of deadlocking in the
/// balance triggers. Nothing on SQLite, whose writer holds the whole file.
Result lockStockBalances(const Posted &doc, const std::vector<PostingLine> &lines);
/// The same with `rider`, another read of the transaction whose rows lead
/// with an index of 0 or more, run in its statement on the server:
/// `*riderRows` then holds the rider's rows, else it stays nullopt.
Result lockStockBalances(const Posted &doc, const std::vector<PostingLine> &lines, const QString &rider,
                         const QVariantList &riderValues, std::optional<std::vector<QVariantList>> *riderRows);

/// A receipt of a kind that brings new products: every product of a line
/// (quantity not 0) that the company lacks is added, named "新品" and
/// counted in "件" when the line says nothing, at the line's list price
/// (1 when none) converted by `rate` into the company's currency through
/// `priceFmt` as every price and its cost. One that another clerk's save
/// added meanwhile is left as that save stored it (on the server once it
/// commits), so both saves go through.
Result addNewProducts(const Posted &doc, const std::vector<PostingLine> &lines, double rate, const QString &priceFmt);

/// The lines this document cites, once its lines are in the database.
Result keepCitedLines(const Posted &doc, const std::vector<PostingLine> &lines);

/// The share of `cited` each line takes: in line order, each up to its own
/// quantity, the rest on the last line. Lines of 5 and 3 with 6 cited take
/// 5 and 1; with 10 cited, 5 and 5.
std::vector<double> spreadCited(const std::vector<double> &quantities, double cited);

/// The sold-quantity rule of a consignment document (`doc`, kind "寄賣" or
/// "託售"): the sales ("寄賣") or purchases ("託售") citing it move S of a
/// product, colour and size; its lines of that key share S x sign by
/// spreadCited() as `item_q2`, and each moves `stock_num` = (`item_q` -
/// `item_q2`) x sign. Only lines whose values change are written. Used by
/// the consignment editor's recount, by the sale and purchase save's upkeep
/// and by the consignment statistics.
Result applySoldQuantities(const Posted &doc);

/// The consignment documents a recount covers, by the header's copies on
/// their lines: line dates, party range and warehouse (an empty value sets
/// no bound).
struct ConsignmentScope {
    QString dateFrom, dateTo, partyFrom, partyTo, warehouse;
};
/// The same rule over every document of consignment kind `kind` of `comp`
/// with a line inside `scope`, as one read of their lines and one of what
/// cites them. The citing sales or purchases count whatever their date:
/// the scope chooses the consignment documents only. Runs inside the
/// caller's transaction.
Result applySoldQuantities(qdb::Connection &db, const QString &comp, const DocKind &kind,
                           const ConsignmentScope &scope);

/// A product, colour and size of a consignment document with what is still
/// out (or in): its consigned quantity less the quantities of every line
/// citing the document with that key (sales, purchases and returns alike).
struct NotReturned {
    QString itemNo, colour, size;
    double quantity = 0;
};
/// The not-returned view of a consignment document, one row per key in
/// line order; reads only. Refused when it cannot be read.
Expected<std::vector<NotReturned>> notReturned(const Posted &doc);

/// Removes the document's lines of quantity 0.
Result removeZeroLines(const Posted &doc);

/// One row of a product's bill of materials (`item_bom`, one level deep).
struct BillRow {
    QString component; ///< `item_ano`
    QString name;
    QString unit;
    double quantity = 0; ///< per unit of the product
    double cost = 0;
};
/// The bill of `itemNo` in the company, by component number; refused when
/// it cannot be read.
Expected<std::vector<BillRow>> readBill(qdb::Connection &db, const QString &comp, const QString &itemNo);

/// A manufacturing order's components (`stock_itembom`) once its lines are
/// written: every line product that has none under the order gets its bill
/// of materials times the quantity of its first line, the product itself
/// and a component listed twice left out, numbered "01".. with the cost
/// through `priceFmt`. A product whose list is stored keeps it, so two
/// lines of one product share one list and a later quantity change
/// explodes nothing again.
Result explodeMissingComponents(const Posted &doc, const std::vector<PostingLine> &lines, const QString &priceFmt);

/// Removes a document's lines, components, line descriptions, payments
/// taken on it and header.
Result removeDocumentRows(const Posted &doc);

/// A transfer's mirror rows, once its shown lines (in `toStore`) are
/// written: the old rows of `fromStore` go and every shown line gets its
/// mirror there under the same `stock_sn`, with `stock_area` = the line's
/// `stock_area1`, `item_q` and `stock_num` negated.
Result writeTransferMirrors(const Posted &doc, const QString &fromStore, const QString &toStore);

/// A transfer's serials entering the to-warehouse: its "轉貨入倉" rows are
/// made again from its "轉貨出倉" rows of `fromStore`, in `toStore` with
/// `stock_num` 1.
Result twinTransferSerials(const Posted &doc, const QString &fromStore, const QString &toStore);

/// The serial rows a stock document's lines hold: "轉貨出倉" and "轉貨入倉"
/// for a transfer, the kind's own word for the other stock kinds.
Result removeStockSerials(const Posted &doc);

/// What the save makes of one money row (a payment taken on a document, a
/// deposit or payment of an order).
struct MoneyRowNumber {
    bool kept = false;
    QString sn; ///< "01", "02", ... (the last two digits of the counter)
};

/// The save's walk over a document's money amounts in row order:
/// a row that is empty or rounds to 0 (halves to even) is dropped and the
/// walk starts again at the first row while the counter goes on; every
/// other row takes the counter as two digits. Rows 500, 0, 300 end as "02"
/// and "03".
std::vector<MoneyRowNumber> numberMoneyRows(const std::vector<std::optional<double>> &amounts);

} // namespace quelt::posting
