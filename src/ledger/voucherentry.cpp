/*
 * Account and voucher rules behind voucher entry: a count of accounts beginning with a code
 * decides whether a typed code names one detail account, readers give an account's name and a
 * standard entry's lines, and prepareEnteredVoucher turns entered lines into a balanced voucher
 * before writing. standardEntryVoucherLine spreads an amount over a standard entry line by its
 * percent.
 */
#include "ledger/voucherentry.h"

#include "common/dbread.h"
#include "common/likepattern.h"
#include "common/numfmt.h"

#include <algorithm>

namespace quelt {

namespace {

int accountsBeginningWith(qdb::Connection &connection, const QString &comp, const QString &code)
{
    // escapeLike with escape '!' makes wildcard characters in the code match literally; the
    // appended '%' counts every code starting with it.
    const auto rows =
        readRows(connection, QStringLiteral("select count(*) from acct where comp = ? and acct_4 like ? escape '!'"),
                 {comp, QVariant(escapeLike(code) + QLatin1Char('%'))}, QStringLiteral("會計科目讀取失敗!"));
    // A failed or empty read counts as 0.
    return rows && !rows->empty() ? rows->front().value(0).toInt() : 0;
}

} // namespace

Result checkLineAccount(qdb::Connection &connection, const QString &comp, const QString &code)
{
    // "1101" and seven-character codes pass; "11011" is refused before any read.
    if (code.size() != 4 && code.size() != 7)
        return Result::refused(QStringLiteral("會計科目長度需為四碼或七碼！請重新輸入！"));
    const int found = accountsBeginningWith(connection, comp, code);
    // The code itself need not exist: if only one longer account begins with it, found is 1 and it
    // is accepted.
    if (found == 0)
        return Result::refused(QStringLiteral("無此會計科目，請重新輸入！"));
    // A code that begins two or more accounts, e.g. itself and one detail, is a parent, and a
    // detail account is asked for.
    if (found > 1)
        return Result::refused(QStringLiteral("請輸入明細科目！"));
    return Result();
}

bool hasDetailAccounts(qdb::Connection &connection, const QString &comp, const QString &account)
{
    // An empty account never counts as having details.
    return !account.isEmpty() && accountsBeginningWith(connection, comp, account) > 1;
}

QString accountName(qdb::Connection &connection, const QString &comp, const QString &account)
{
    const auto rows = readRows(connection, QStringLiteral("select acct_CN from acct where comp = ? and acct_4 = ?"),
                               {comp, account}, QStringLiteral("會計科目讀取失敗!"));
    // Empty when the account is not found or the read fails.
    return rows && !rows->empty() ? rows->front().value(0).toString() : QString();
}

Result prepareEnteredVoucher(Voucher &voucher)
{
    // Lines without account, or both of whose amounts round to zero, are dropped first, so they
    // neither count toward balance nor get written.
    std::erase_if(voucher.lines, [](const VoucherLine &line) {
        return line.account.isEmpty() || (roundHalfEven(line.debit) == 0 && roundHalfEven(line.credit) == 0);
    });
    if (voucher.lines.empty())
        return Result::refused(QStringLiteral("請輸入分錄明細！"));
    for (VoucherLine &line : voucher.lines) {
        // Amounts are normalised by the voucher's pattern before the local amounts are derived
        // from them at the rate, and totals follow, so the balance check sees the converted
        // values.
        line.debit = voucherAmount(voucher.pattern, line.debit);
        line.credit = voucherAmount(voucher.pattern, line.credit);
        line.localDebit = localAmount(line.debit, voucher.rate);
        line.localCredit = localAmount(line.credit, voucher.rate);
    }
    voucher.computeTotals();
    if (!voucher.balances())
        return Result::refused(QStringLiteral("分錄明細借／貸不平衡！請重新確認！"));
    return Result();
}

Expected<std::vector<StandardEntryLine>> readStandardEntry(qdb::Connection &connection, const QString &comp,
                                                           const QString &kind, const QString &number)
{
    const auto rows = readRows(connection,
                               QStringLiteral("select sam_acc, sam_cd, sam_num, sam_dep from finsam_d "
                                              "where comp = ? and sam_type = ? and sam_no = ? order by sam_sn"),
                               {comp, kind, number}, QStringLiteral("常用分錄讀取失敗!"));
    if (!rows)
        return rows.result();
    std::vector<StandardEntryLine> lines;
    for (const QVariantList &row : *rows)
        lines.push_back(
            {row.value(0).toString(), row.value(1).toString(), row.value(2).toDouble(), row.value(3).toString()});
    return lines;
}

VoucherLine standardEntryVoucherLine(const StandardEntryLine &line, double amount)
{
    VoucherLine v;
    v.account = line.account;
    v.department = line.department;
    // E.g. amount 1000 at percent 40 gives 400; side "貸" puts it on the credit, any other side on
    // the debit.
    const double share = amount * line.percent / 100;
    if (line.side == QStringLiteral("貸"))
        v.credit = share;
    else
        v.debit = share;
    return v;
}

} // namespace quelt
