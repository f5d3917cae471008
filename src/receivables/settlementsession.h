#pragma once

// One side's settlements ("應收" or "應付") without a window: the list of
// the company's settlements in number order and the rows of the one shown
// (its documents, cheques, remittances, new and taken-up over-payments),
// a new settlement, its date, party and currency, the amounts, loading and
// allocating the open documents, the review lock, save and delete. Every
// refusal is a Result with the message the window shows.
//
// Save and delete each run in one transaction: the header and its five
// row lists written in order, then the paid and open amounts of every
// document the settlement pays (updateSettledDocuments); a new settlement
// takes its number through quelt::saveNumbered, a number stored meanwhile
// giving the next free one. A failure writes nothing and keeps every row.
// Inside the transaction the documents and advance money it pays are held
// and decided again: a document another clerk settled meanwhile refuses the
// save and opens the allocation again, the money typed kept, so the open
// documents can be loaded anew. The save, delete, approval and withdrawal
// of a stored settlement then hold it and decide on what the window showed
// (holdShown): another clerk's save, approval or delete meanwhile refuses,
// nothing is written, and the settlement is shown as stored.

#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "receivables/settlementrules.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quelt {

class SettlementSession {
public:
    /// `side` is "應收" (customers) or "應付" (suppliers).
    SettlementSession(qdb::Connection &connection, const QString &side);

    const QString &side() const { return m_side; }
    bool payable() const;
    /// The party kind of the side: "C" or "S".
    QString partyType() const;

    qdb::Dataset &header() { return m_header; }           ///< acctQuery: the side's settlements
    qdb::Dataset &documents() { return m_documents; }     ///< adetailQuery: acct_stock rows
    qdb::Dataset &cheques() { return m_cheques; }         ///< checkQuery1: acct_check
    qdb::Dataset &remittances() { return m_remittances; } ///< bankQuery1: acct_bank
    qdb::Dataset &overPaid() { return m_overPaid; }       ///< overQuery1: new over-payments
    qdb::Dataset &takenUp() { return m_takenUp; }         ///< overQuery2: advance money taken up

    /// Reads the side's settlements in number order and shows `number`,
    /// else the last. False (lastError) when the list cannot be read.
    bool openList(const QString &number = QString());
    /// Re-reads the list and shows `number`; false when it is not stored
    /// (the list then shows the last).
    bool showNumber(const QString &number);
    /// Previous or next settlement of the list.
    void browse(bool forward);
    /// Reads the rows of the settlement the list is on.
    void showCurrent();
    QString lastError() const { return m_error; }

    bool hasSettlement() const;
    bool isNew() const;
    bool isApproved() const;
    /// A dataset of the settlement edits or holds changes not written.
    bool hasPendingWork() const;
    QString number() const;

    /// A new settlement dated today in the company's first currency,
    /// numbered by its date.
    Result addNew();
    /// A new settlement's date, renumbered; "日期格式錯誤" for no date.
    Result setDate(const QString &date);
    /// Takes the company's party of the side with `code`: code, full and
    /// short name, contact, collector. Unknown: "編號錯誤!".
    Result setParty(const QString &code);
    /// The currency and its rate ("%0.2f").
    Result setCurrency(const QString &code);
    /// Recomputes `acct_money` from the six amounts.
    void recomputeAmount();

    /// "載入未結款": the party's open documents in the currency.
    Result load(const OpenDocumentRange &range);
    /// "刪除明細": the current document row leaves the list.
    void removeLine();
    /// "結帳": spreads `acct_money` over the list; rows it does not reach go.
    Result allocate();
    /// The tools of a new settlement (load, remove, allocate) still apply.
    bool allocationOpen() const { return isNew() && m_header.fieldByName(QStringLiteral("acct_re")).isNull(); }

    // Cheques and remittances. A new row takes the header's number, side,
    // party, currency and name; a cheque is dated today with the side in
    // `acct_checktype`, a remittance today as "存款" (receivable) or "提款"
    // (payable). Before a new row, a current row without number or amount
    // goes. Amounts typed are rounded through the amount pattern.

    /// "新增支票" (the grid's own append does the same).
    void addCheque();
    /// "新增匯款": a new remittance on the settlement's date.
    void addRemittance();
    /// "刪除支票", "刪除匯款": the current row goes and the totals follow.
    void removeCheque();
    void removeRemittance();
    /// Rows of amount 0 go; `acct_checknum` and `acct_bank` become the sums
    /// and the settlement amount follows.
    void totalChequesAndRemittances();
    /// "往來銀行": the current remittance (a new one in an empty list) takes
    /// the bank's number, ledger account and name.
    void takeBank(const QString &bankNumber, const QString &ledgerAccount, const QString &bankName);
    /// What "列印支票" hands over of the current cheque; none without cheques.
    struct ChequeToPrint {
        QString payee, amount, date;
    };
    std::optional<ChequeToPrint> currentCheque() const;

    // Advance money: new over-payments (`acct_over`, "溢收"/"溢付") and
    // advance money taken up ("取用溢收"/"取用溢付", signed `acct_tover1`
    // negative), each row dated today.

    /// "新增" of the new over-payments.
    void addOverPayment();
    /// "刪除" of either list: the current row goes and the totals follow.
    void removeOverPayment();
    void removeTakenUp();
    /// "取用溢收款金額": one taken-up row per reference picked, taking all
    /// that is left; then the totals.
    void takeUp(const std::vector<AdvanceMoney> &picked);
    /// Rows of amount 0 go; `acct_over` and `acct_tover` become the sums
    /// and the settlement amount follows.
    void totalAdvanceMoney();

    struct Saved {
        Result result;
        bool renumbered = false; ///< tell clashNotice()
    };
    Saved save();
    /// Deletes the settlement shown (after the window's questions) and
    /// shows its neighbour.
    Result remove();
    /// Drops every unsaved change and shows the settlement again.
    void cancel();
    /// "審核" and "解瑣", written at once.
    Result approve();
    Result withdrawApproval();

    /// Runs last inside the save's transaction (tests fail a save there).
    std::function<Result()> afterWrite;

private:
    void openRows(const QString &number);
    void installAmountRules();
    void installRowRules();
    void newRowDefaults(qdb::Dataset &ds);
    /// Before a new row: a current row with an empty `key` or a zero
    /// `amount` goes.
    void dropBlankCurrent(qdb::Dataset &ds, const char *key, const char *amount);
    void removeCurrent(qdb::Dataset &ds);
    /// Deletes the rows of `ds` whose `amount` is 0 and returns the sum.
    double totalOf(qdb::Dataset &ds, const char *amount);
    Result checkListLengths();
    Result writeSettlement(const QString &number);
    Result checkStillFits(const QString &number);
    enum class Change { Save, Delete, Approval };
    Result holdShown(const QString &number, Change change, bool *stampsMoved = nullptr) const;
    Result setLock(const QString &user, const QString &date);
    std::vector<qdb::Dataset *> rowLists();

    qdb::Connection &m_db;
    QString m_side;
    QString m_error;
    qdb::Dataset m_header, m_documents, m_cheques, m_remittances, m_overPaid, m_takenUp;
    bool m_computing = false;
    bool m_new = false; // the settlement shown is being entered
    bool m_documentsMovedOn = false;
};

} // namespace quelt
