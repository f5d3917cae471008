#pragma once

// The posting unit of the cashier's money, without widgets: bank operations
// (`cash_op`) with their petty-cash mirror rows (`cash`), and the petty-cash
// receipts and payments. Every save and delete runs in one transaction;
// numbers are claimed through quelt::saveNumbered under the numbering lock.
//
// Bank kinds: deposits ("存款作業", S numbers) take cash out of the petty
// cash into the bank, withdrawals ("提款作業", W) the other way; each has one
// approved mirror row in `cash` under its number, in whole local NT$. A
// transfer ("銀行轉出", T) is two `cash_op` rows under one number, the paying
// row negative and the receiving row positive, and no mirror row. Rows of
// other writers (cheque processing, the voucher transfer) are only listed.
//
// Petty cash: receipts ("零用金收入") and payments ("零用金支出") with P
// numbers, whole NT$; mirror rows and settlement rows ("貨款") are kept
// from editing, mirror rows from deleting too.

#include <QString>
#include <QVariant>

#include <vector>

#include "common/dbread.h"
#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/connection.h"

namespace quelt::cashbook {

inline const QString kDeposit = QStringLiteral("存款作業");
inline const QString kWithdrawal = QStringLiteral("提款作業");
inline const QString kTransfer = QStringLiteral("銀行轉出");
inline const QString kReceipt = QStringLiteral("零用金收入");
inline const QString kPayment = QStringLiteral("零用金支出");
/// "此為系統自動產生單據，不可修改！": a row another window wrote.
Result writtenElsewhere();

NumberSource bankNumbers(const QString &comp);
NumberSource pettyNumbers(const QString &comp);
/// "S", "W" or "T" for the kinds entered in the bank window; empty otherwise.
QString bankPrefix(const QString &kind);
/// True for the kinds the bank window enters itself.
bool enteredByBankWindow(const QString &kind);
/// The next free number of `kind` on `date` ("yyyy/mm/dd").
Expected<QString> nextBankNumber(qdb::Connection &connection, const QString &kind, const QString &date,
                                 const QString &comp);
Expected<QString> nextPettyNumber(qdb::Connection &connection, const QString &date, const QString &comp);

/// One side of a bank operation: a `cash_op` row.
struct BankSide {
    qint64 row = 0; ///< qrowid; 0 while not stored
    QString bank, bankName, account, currency, pattern, memo;
    double rate = 0;
    QVariant amount;           ///< empty until typed
    double storedMovement = 0; ///< cop_lamou as stored (0 when new)
};

struct BankOperation {
    QString comp, kind, number, date, enteredOn, user;
    BankSide first;  ///< the row shown
    BankSide second; ///< the other row of a transfer
    /// A stored operation's rows as the window read them: the save writes
    /// every column and the mirror from the window's copy, so it goes
    /// through only while they are stored as read.
    std::vector<ShownList> shown;
};

/// The save's checks in their order, with their messages.
Result checkBankOperation(const BankOperation &op);
/// Writes the operation (and its mirror row, or both rows of a transfer)
/// in one transaction. A new one (first.row == 0) claims its number of the
/// kind and date; `op.number` receives the number saved, `*renumbered`
/// whether it had been taken meanwhile. A stored one is first held as shown
/// (holdAsShown, lock (`cash_op`, company, number)): refused, nothing
/// written, when a row is gone ("資料已被其他使用者刪除，請重新查詢！"),
/// approved ("已審核不可以存檔!") or no longer as `op.shown` read it
/// ("資料已被其他使用者修改，請重新查詢！").
Result saveBankOperation(qdb::Connection &connection, BankOperation &op, const QString &userName, const QString &today,
                         bool *renumbered = nullptr);
/// Deletes an operation: a transfer's rows together, a deposit's or
/// withdrawal's row with its mirror row.
Result deleteBankOperation(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                           qint64 row);

/// A petty-cash row of this window's kinds.
struct PettyEntry {
    QString comp, date, kind, item, memo, user;
    QString number;       ///< fixed when the row starts or its date changes
    QString storedNumber; ///< the number stored; empty while new
    QVariant money;
    /// A stored row as the window read it: the save writes every column
    /// from the window's copy, so it goes through only while it is stored
    /// as read.
    std::vector<ShownList> shown;
};

Result checkPettyEntry(const PettyEntry &entry);
/// Writes the row in one transaction; a new number (a new row, or a date
/// changed) is claimed, renumbered when taken meanwhile. A stored row is
/// first held as shown (holdAsShown, lock (`cash`, company, number stored)):
/// refused, nothing written, when it is gone
/// ("資料已被其他使用者刪除，請重新查詢！"), approved ("已審核不可以存檔!")
/// or no longer as `entry.shown` read it ("資料已被其他使用者修改，請重新查詢！").
Result savePettyEntry(qdb::Connection &connection, PettyEntry &entry, const QString &userName, const QString &today,
                      bool *renumbered = nullptr);
Result deletePettyEntry(qdb::Connection &connection, const QString &comp, const QString &number);
/// Refusals for rows other windows wrote.
Result pettyEditRefusal(const QString &kind);
Result pettyDeleteRefusal(const QString &kind);

/// Stamps (or, with an empty user, clears) the review lock of a row in one
/// transaction: a bank operation's row `shown.first.row` (a transfer's
/// current row), a petty-cash row `shown.storedNumber`. The row (a
/// transfer's both) is first held as shown, as the save holds it: refused,
/// nothing written, when it is gone ("資料已被其他使用者刪除，請重新查詢！")
/// or no longer as `shown.shown` read it, approver included
/// ("資料已被其他使用者修改，請重新查詢！").
Result setBankApproval(qdb::Connection &connection, const BankOperation &shown, const QString &user,
                       const QString &day);
Result setPettyApproval(qdb::Connection &connection, const PettyEntry &shown, const QString &user, const QString &day);

} // namespace quelt::cashbook
