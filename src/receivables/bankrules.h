#pragma once

// The rules of the company's bank accounts (`bank`) without a window: the
// number typed twice, the ledger account a bank posts to, the rounding
// pattern of its currency and the guards before a delete.

#include <QString>
#include <QVariant>

#include <optional>

#include "common/result.h"

namespace qdb {
class Connection;
}

/// A bank account of the company as pickers and look-ups hand it back.
struct BankAccount {
    QString number;        // bank_no
    QString account;       // bank_acc
    QString name;          // bank_name
    QString currency;      // bank_cur
    QString ledgerAccount; // finc_acc
};

namespace quelt::bank {

/// The account numbered `number` of `comp`, or none.
std::optional<BankAccount> findAccount(qdb::Connection &db, const QString &comp, const QString &number);

/// True when `comp` already has an account numbered `number`.
bool numberTaken(qdb::Connection &db, const QString &comp, const QString &number);

/// How many accounts of the chart of `comp` begin with `code`.
int accountsBeginningWith(qdb::Connection &db, const QString &comp, const QString &code);

/// A typed ledger account (its hyphen ignored): four or seven digits, an
/// account of the chart, and a detail account. The code to store, or the
/// refusal in the order the checks run.
Result checkLedgerAccount(qdb::Connection &db, const QString &comp, const QString &typed, QString *code);

/// An account with movements, at any date, or named as a cheque's drawee or
/// collecting bank of the company is not deleted. Decided inside the
/// delete's transaction with the account held (decideUnreferenced), so that
/// a movement or cheque saved meanwhile is seen.
Result checkDeletable(qdb::Connection &db, const QString &comp, const QString &number);

/// Inside a write that names bank accounts (a movement, a cheque): the
/// accounts `numbers` (empty ones skipped) held against their delete till
/// the transaction ends, in one statement; one deleted meanwhile refuses
/// the write (kGoneMeanwhile).
Result holdAccounts(qdb::Connection &db, const QString &comp, const QStringList &numbers);

} // namespace quelt::bank
