/*
 * Builds, fills, saves and posts the opening voucher, the one stored under kOpeningVoucherNumber.
 * newOpeningVoucher gives a blank header, chartOpeningLines turns chart accounts of a code range
 * into empty lines, and saveOpening stores the voucher through VoucherSession. postOpening then
 * copies the stored lines into `finpos` as kind kOpeningKind and marks the header with
 * kOpeningLock, which blocks posting again until unlockOpening clears the mark. Posting reads what
 * is stored, not what is on screen, so it needs a save first.
 */
#include "ledger/openingentry.h"

#include "common/dbread.h"
#include "common/numfmt.h"
#include "ledger/monthlyposting.h"
#include "ledger/voucherentry.h"
#include "ledger/vouchersession.h"
#include "platform/db/connection.h"

namespace quelt {

Voucher newOpeningVoucher(const QString &comp, const QString &currency, const QString &user, const QString &today)
{
    Voucher v;
    v.comp = comp;
    v.number = kOpeningVoucherNumber;
    v.date = today;
    v.enteredOn = today;
    v.user = user;
    // An empty currency falls back to "NT$"; with rate 1 and pattern "%.0f", amounts are kept to
    // whole units.
    v.currency = currency.isEmpty() ? QStringLiteral("NT$") : currency;
    v.rate = 1;
    v.pattern = QStringLiteral("%.0f");
    return v;
}

Expected<std::vector<VoucherLine>> chartOpeningLines(qdb::Connection &db, const QString &comp)
{
    bool ok = false;
    // The bounds compare as text, so shorter codes such as 1101 also fall inside the range. Each
    // account becomes a line with only its code and name set.
    const std::vector<QVariantList> rows =
        db.rows(QStringLiteral("select acct_4, acct_CN from acct where comp = ? and acct_4 >= '1000000' "
                               "and acct_4 <= '3999999' order by acct_4"),
                {comp}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    std::vector<VoucherLine> lines;
    for (const QVariantList &row : rows) {
        VoucherLine line;
        line.account = row.value(0).toString();
        line.accountName = row.value(1).toString();
        lines.push_back(line);
    }
    return lines;
}

Result saveOpening(qdb::Connection &db, Voucher &voucher, const ShownVoucher &shown)
{
    // The number is forced back before preparing, so whatever the voucher carried, the save
    // replaces the opening voucher.
    voucher.number = kOpeningVoucherNumber;
    if (Result prepared = prepareEnteredVoucher(voucher); !prepared)
        return prepared;
    // Each line's account was loaded from the chart or checked as typed: one
    // deleted since refuses the save, as a typed voucher line does.
    for (VoucherLine &line : voucher.lines)
        line.accountFrom = VoucherLine::Account::Typed;
    return VoucherSession(db, voucher.comp).replaceVoucher(voucher, shown);
}

ShownVoucher shownOpening(bool stored)
{
    return {stored, false, kOpeningLocked};
}

Result postOpening(qdb::Connection &db, const QString &comp)
{
    // Nothing below is committed unless every step succeeds, since commit is the last step of the
    // chain.
    qdb::Transaction transaction(db);
    // Held: a save of the voucher meanwhile waits, so the lines posted are the ones stored.
    const auto held = readHeldRows(
        db, QStringLiteral("select finm_dat, finm_for, finm_temp from fincm where comp = ? and finm_no = ?"),
        {comp, kOpeningVoucherNumber}, QStringLiteral("傳票讀取失敗"));
    if (!held)
        return held.result();
    const std::vector<QVariantList> &header = *held;
    if (header.empty())
        return Result::refused(QStringLiteral("請先存檔再開帳！"));
    // A header already carrying the lock mark has been posted and is refused until unlockOpening
    // clears it.
    if (header.front().value(2).toString() == kOpeningLock)
        return Result::refused(kOpeningLocked);
    bool ok = false;
    // The posting month is the first seven characters of the stored voucher date, the month part.
    const QString month = header.front().value(0).toString().left(7);
    const std::vector<QVariantList> sums = db.rows(
        QStringLiteral("select sum(find_dec), sum(find_cre), count(*) from fincd where comp = ? and find_no = ?"),
        {comp, kOpeningVoucherNumber}, &ok);
    if (!ok)
        return Result::refused(db.lastError());
    // This voucher holds only the pattern and the two totals, and is used only for the balance
    // check.
    Voucher stored;
    stored.pattern = header.front().value(1).toString();
    // Both totals are rounded with the stored pattern before comparing, so sums differing only
    // past its precision still balance.
    stored.debitTotal = roundFmt(stored.pattern, sums.front().value(0).toDouble());
    stored.creditTotal = roundFmt(stored.pattern, sums.front().value(1).toDouble());
    // An empty voucher is refused before the balance check, because zero against zero would
    // otherwise pass.
    if (sums.front().value(2).toInt() == 0)
        return Result::refused(QStringLiteral("請輸入分錄明細！"));
    if (!stored.balances())
        return Result::refused(QStringLiteral("分錄明細借／貸不平衡！請重新確認！"));

    // Each line one row, counting one debit and one credit line whatever its amounts.
    if (!db.exec(QStringLiteral("delete from finpos where comp = ? and finp_temp = ?"), {comp, kOpeningKind})
        || !db.exec(
            QStringLiteral("insert into finpos (comp, finp_dat, finp_acc, finp_acct, finp_accN, finp_dec, "
                           "finp_cre, finp_dcou, finp_ccou, finp_temp) "
                           "select comp, ?, find_acc, substr(find_acc, 1, 4), find_name, coalesce(find_dec, 0), "
                           "coalesce(find_cre, 0), "
                           "1, 1, ? from fincd where comp = ? and find_no = ?"),
            {month, kOpeningKind, comp, kOpeningVoucherNumber})
        || !db.exec(QStringLiteral("update fincm set finm_temp = ? where comp = ? and finm_no = ?"),
                    {kOpeningLock, comp, kOpeningVoucherNumber})
        || !transaction.commit())
        return Result::refused(db.lastError());
    // Success leaves the lock mark set, so a second post is refused until unlockOpening.
    return {};
}

Result unlockOpening(qdb::Connection &db, const QString &comp)
{
    // The update matches only a header that carries the lock mark, so an unlocked header is left
    // unchanged; the count query over the same header is passed to setShownMark with it.
    return setShownMark(
        db, QStringLiteral("update fincm set finm_temp = '' where comp = ? and finm_no = ? and finm_temp = ?"),
        {comp, kOpeningVoucherNumber, kOpeningLock},
        QStringLiteral("select count(*) from fincm where comp = ? and finm_no = ?"), {comp, kOpeningVoucherNumber});
}

} // namespace quelt
