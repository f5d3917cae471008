/*
 * Looks up and checks the company's bank accounts with queries on the connection passed in, each
 * one limited to the company `comp`. Looking up an account and checking a number read the `bank`
 * table, and the ledger-account check counts matches in the chart (`acct`). The delete and hold
 * guards hand their statements to the shared reference helpers instead of running them here.
 */
#include "receivables/bankrules.h"

#include "common/dbread.h"
#include "common/likepattern.h"
#include "common/references.h"
#include "platform/db/connection.h"

namespace quelt::bank {

std::optional<BankAccount> findAccount(qdb::Connection &db, const QString &comp, const QString &number)
{
    const auto found = db.rows(QStringLiteral("select bank_no, bank_acc, bank_name, bank_cur, finc_acc from bank "
                                              "where comp = ? and bank_no = ?"),
                               {comp, number});
    // No row means the company has no account with that number, so the caller gets nullopt rather
    // than a blank account.
    if (found.empty())
        return std::nullopt;
    const QVariantList &r = found.front();
    // Columns map by position onto BankAccount in the select's order: number, account, name,
    // currency, ledger account.
    return BankAccount{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                       r.value(4).toString()};
}

bool numberTaken(qdb::Connection &db, const QString &comp, const QString &number)
{
    return db.scalar(QStringLiteral("select count(*) from bank where comp = ? and bank_no = ?"), {comp, number}).toInt()
           > 0;
}

int accountsBeginningWith(qdb::Connection &db, const QString &comp, const QString &code)
{
    // The code is escaped for LIKE (the statement names '!' as the escape) and gets '%' appended.
    // So "1101" counts every acct_4 starting with 1101, and a '%' or '_' typed in the code matches
    // only itself.
    return db
        .scalar(QStringLiteral("select count(*) from acct where comp = ? and acct_4 like ? escape '!'"),
                {comp, QVariant(escapeLike(code) + QLatin1Char('%'))})
        .toInt();
}

Result checkLedgerAccount(qdb::Connection &db, const QString &comp, const QString &typed, QString *code)
{
    *code = QString(typed).remove(QLatin1Char('-')).trimmed();
    // Hyphens go before the length test, so "1101-001" becomes the seven-character "1101001".
    // *code holds this cleaned text even when the check refuses.
    if (code->size() != 4 && code->size() != 7)
        return Result::refused(QStringLiteral("會計科目長度需為四碼或七碼！請重新輸入！"));
    const int found = accountsBeginningWith(db, comp, *code);
    if (found == 0)
        return Result::refused(QStringLiteral("無此會計科目，請重新輸入！"));
    // Several matches mean the code has accounts beneath it. For example, "1101" prefixing
    // "1101001" and "1101002" counts at least 2 and is refused.
    if (found > 1)
        return Result::refused(QStringLiteral("請輸入明細科目！"));
    return {};
}

Result checkDeletable(qdb::Connection &db, const QString &comp, const QString &number)
{
    return decideUnreferenced(
        db, QStringLiteral("select bank_no from bank where comp = ? and bank_no = ?"), {comp, number},
        {{QStringLiteral("select count(*) from cash_op where comp = ? and cop_bid = ?"),
          {comp, number},
          QStringLiteral("銀行已有異動歷史，不得刪除！")},
         {QStringLiteral("select count(*) from che where comp = ? and (ch_nbid = ? or ch_cbid = ?)"),
          {comp, number, number},
          QStringLiteral("票據已帶銀行資料，不得刪除！")}});
}

Result holdAccounts(qdb::Connection &db, const QString &comp, const QStringList &numbers)
{
    const Expected<std::vector<QStringList>> missing =
        holdReferenced(db, comp, {{QStringLiteral("bank"), QStringLiteral("bank_no"), numbers}});
    // When the read succeeds, the list of numbers found gone goes to refuseGone to decide on. When
    // it fails, its own refusal is passed back.
    return missing ? refuseGone(*missing) : missing.result();
}

} // namespace quelt::bank
