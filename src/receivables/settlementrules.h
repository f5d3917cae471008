#pragma once

// Rules of a settlement without its window: the settlement amount, the open
// total of the loaded documents, the allocation of the money over them, the
// save checks, and the update of the paid and open amounts of every
// document a settlement pays (shared by save and delete).
//
// Widths: the settlement amount is computed in extended precision; the
// money left during the allocation and the totals are 32-bit floats, the
// money left re-rounded through the amount pattern after each document paid
// in full.

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace quelt {

/// `acct_money`: cash + remittances + cheques + other + taken-up advance
/// money - new over-payment, rounded through `amtFmt`.
double settlementAmount(double cash, double bank, double cheques, double other, double takenUp, double overPaid,
                        const QString &amtFmt);

/// `acct_ar`: the sum of the loaded documents' open amounts, rounded
/// through `amtFmt`.
double openTotal(const std::vector<double> &openAmounts, const QString &amtFmt);

/// One loaded document of the list, in list order.
struct SettlementLine {
    double open = 0;            ///< `stock_ar`: loaded open amount; after allocation what is left
    std::optional<double> paid; ///< `stock_re`: empty until the allocation reaches the row
};

/// What the allocation needs of the header.
struct AllocationInput {
    std::optional<double> money;     ///< `acct_money`; empty when no amount was ever entered
    std::optional<double> openTotal; ///< `acct_ar`; empty when nothing was loaded
    bool alreadyAllocated = false;   ///< `acct_re` shows a value
    QString amtFmt;
};

/// Spreads the money over `lines` in list order, each taking what it still
/// owes (a negative open amount, a return, is taken in full and leaves more
/// for the rows after it). Refused with "已沖過帳!", "請輸入收款金額!",
/// "請載入帳款以便結帳!" or "收款金額不得大於未結帳款!", the lines
/// unchanged. Rows the money did not reach keep an empty `paid`; the window
/// removes them. `allocated` receives `acct_re`.
Result allocateSettlement(std::vector<SettlementLine> &lines, const AllocationInput &input, double *allocated);

/// The checks of a save, in order: "客戶編號不可以為空!",
/// "沖帳明細不可以為空白!", "沒有沖帳金額!", "收款金額不等於結帳金額!".
Result checkSettlementSave(const QString &partyCode, int lineCount, std::optional<double> allocated, double money,
                           const QString &amtFmt);

/// A document a settlement pays: its kind word and number.
struct SettledDocument {
    QString kind;
    QString number;
};

/// Brings each document up to date from every payment row of it in
/// `acct_stock`: paid on the document itself (`stock_re1`, rows of its own
/// kind word; for a repair order "維修" also its `service_ar` payments),
/// paid by settlements (`stock_re2`), the total (`stock_re`) and the open
/// amount through openAmount(); a repair order also gets `ser_re` and
/// `ser_ar`. A document without a review lock gets `userName` and `today`.
/// Documents with no payment row or no header are passed over. Runs inside
/// the caller's transaction; refused with the failure when a statement fails.
Result updateSettledDocuments(qdb::Connection &connection, const QString &comp,
                              const std::vector<SettledDocument> &documents, const QString &userName,
                              const QString &today, const QString &amtFmt);

/// What a settlement pays one document, summed over its rows.
struct DocumentPayment {
    QString kind;
    QString number;
    double paid = 0;
};

/// Inside the save's transaction, on the documents held (other clerks wait):
/// refused, naming the first document and what is still open of it, when
/// settlement `number` of `side` would pay a document beyond its open
/// amount (a return: below it) as stored now; what this settlement paid
/// before counts as open. Documents without a header are passed over.
Result checkStillOpen(qdb::Connection &connection, const QString &comp, const QString &side, const QString &number,
                      const std::vector<DocumentPayment> &payments, const QString &amtFmt);

/// Inside the save's transaction, on the references held: refused, naming
/// the reference and what is left of it, when settlement `number` of `side`
/// takes up more advance money of `party` (kind "C" or "S") in `currency`
/// than is left without its own earlier take-ups. `takenUp` holds the
/// amounts per reference.
Result checkAdvanceMoneyLeft(qdb::Connection &connection, const QString &comp, const QString &side,
                             const QString &number, const QString &party, const QString &partyType,
                             const QString &currency, const std::vector<std::pair<QString, double>> &takenUp,
                             const QString &amtFmt);

/// An open document a settlement can pay, as loaded into its list.
struct OpenDocument {
    QString kind, number, date, party, currency;
    double rate = 0;
    double amount = 0; ///< `stock_acct`
    double open = 0;   ///< `stock_ar`
};

/// The bounds of a load; an empty bound sets no condition. Dates are
/// "yyyy/mm/dd", months "yyyy/mm".
struct OpenDocumentRange {
    QString fromDate, toDate, fromMonth, toMonth;
};

/// The company's documents of `party` in `currency` with an open amount on
/// the settlement's side ("應收": sides "ar..", "應付": "ap.."), ordered by
/// kind word descending (byte order), then date. Empty side or party are
/// refused with "請指定帳款類別!" and "請指定對象!".
Expected<std::vector<OpenDocument>> openDocuments(qdb::Connection &connection, const QString &comp, const QString &side,
                                                  const QString &party, const QString &currency,
                                                  const OpenDocumentRange &range);

/// Where settlement numbers live: `acct_m` of one side ("應收" or
/// "應付") and company; the two sides are numbered apart.
NumberSource settlementNumbers(const QString &side, const QString &comp);

/// The documents settlement `number` of `side` pays, in its list order
/// (kind word descending, then date).
Expected<std::vector<SettledDocument>> settledDocuments(qdb::Connection &connection, const QString &comp,
                                                        const QString &side, const QString &number);

/// Advance money of a party under one reference number (an order's deposit
/// or a settlement's over-payment): what came in and what is left.
struct AdvanceMoney {
    QString reference;   ///< `rec_no`
    double received = 0; ///< sum of `acct_over`
    double left = 0;     ///< sum of the signed `acct_tover1`
};

/// The statement behind advanceMoney(): `rec_no`, `acct_over` and the
/// money left as `acct_over1`, for the picker's list.
struct AdvanceMoneyQuery {
    QString sql;
    QVariantList values;
};
AdvanceMoneyQuery advanceMoneyQuery(const QString &comp, const QString &party, const QString &partyType,
                                    const QString &currency, const QString &fromDate, const QString &toDate);

/// The references of `party` (kind "C" or "S") in `currency` with money
/// left, counting only the rows dated within the bounds (an empty bound sets
/// no condition), in reference order.
Expected<std::vector<AdvanceMoney>> advanceMoney(qdb::Connection &connection, const QString &comp, const QString &party,
                                                 const QString &partyType, const QString &currency,
                                                 const QString &fromDate = {}, const QString &toDate = {});

/// Deletes a settlement in one transaction: its payments are set to 0, the
/// documents it paid are brought up to date (updateSettledDocuments), then
/// its document, cheque, remittance and over-payment rows and its header
/// go. The questions before it are the window's. A failure writes nothing.
/// Refused, naming the other settlement, while another settlement has taken
/// up so much of one of its new over-payments that the reference would be
/// left below zero. The documents it paid and its new over-payments are
/// held first, as a save holds them; `decide` (when given) then refuses or
/// lets the delete go on, before anything is written.
Result removeSettlement(qdb::Connection &connection, const QString &comp, const QString &side, const QString &number,
                        const QString &userName, const QString &today, const QString &amtFmt,
                        const std::function<Result()> &decide = {});

} // namespace quelt
