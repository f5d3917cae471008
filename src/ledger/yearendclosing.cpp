/*
 * Builds, saves and deletes a year's closing voucher. buildClosingLines posts December again, sums
 * each income and expense account per department over the year's periods, and turns the sums into
 * reversing lines and three result lines per department. The window shows these lines and later
 * hands the voucher to saveClosing. saveClosing and deleteClosing each lock the closing period,
 * write or remove the voucher through VoucherSession and post the closing period again, all in one
 * transaction that commits only after every step has succeeded.
 */
#include "ledger/yearendclosing.h"

#include "ledger/monthlyposting.h"
#include "ledger/voucherentry.h"
#include "ledger/vouchersession.h"
#include "platform/db/connection.h"

#include <map>

namespace quelt {

namespace {

// The closing books in whole local units: every amount is rounded by this pattern, and the
// voucher's own pattern is the same.
const QString kWholeNumber = QStringLiteral("%.0f");

VoucherLine closingLine(const QString &account, const QString &name, const QString &department, double debit,
                        double credit)
{
    // Each amount goes into the voucher's amount and the local amount alike, since the closing
    // voucher is at rate 1.
    VoucherLine line;
    line.account = account;
    line.accountName = name;
    line.department = department;
    line.debit = line.localDebit = debit;
    line.credit = line.localCredit = credit;
    return line;
}

} // namespace

QString closingPeriod(int year)
{
    // The year is padded to four digits: 2009 gives "2009/13", 99 gives "0099/13".
    return QStringLiteral("%1/13").arg(year, 4, 10, QLatin1Char('0'));
}

Voucher newClosingVoucher(const QString &comp, int year, const QString &user)
{
    Voucher v;
    v.comp = comp;
    v.number = closingVoucherNumber(year);
    // For 2009 the header is dated "2009/12/31" and the lines "2009/13/01", so the lines post to
    // the closing period and not to December.
    v.date = QStringLiteral("%1/12/31").arg(year, 4, 10, QLatin1Char('0'));
    v.linesDate = closingPeriod(year) + QStringLiteral("/01");
    v.enteredOn = v.date;
    v.user = user;
    v.currency = QStringLiteral("NT$");
    v.rate = 1;
    v.pattern = kWholeNumber;
    return v;
}

Expected<std::vector<VoucherLine>> buildClosingLines(qdb::Connection &db, const QString &comp, int year)
{
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // December is posted first so that the posted sums read below include its vouchers; if posting
    // is refused, nothing is read.
    if (const Result posted = postMonth(db, comp, y + QStringLiteral("/12")); !posted)
        return posted;
    bool ok = false;
    // Text comparison keeps "yyyy/01" to "yyyy/12" and leaves out "yyyy/13", so an earlier
    // closing's lines are not summed again; null departments group with empty ones.
    const std::vector<QVariantList> sums =
        db.rows(QStringLiteral("select coalesce(finp_dep, ''), finp_acc, finp_accN, sum(coalesce(finp_dec, 0) - "
                               "coalesce(finp_cre, 0)) from finpos "
                               "where comp = ? and finp_acc >= '4000000' and finp_dat >= ? and finp_dat <= ? "
                               "group by coalesce(finp_dep, ''), finp_acc, finp_accN order by 1, 2, 3"),
                {comp, QString(y + QStringLiteral("/01")), QString(y + QStringLiteral("/12"))}, &ok);
    if (!ok)
        return Result::refused(db.lastError());

    std::vector<VoucherLine> lines;
    std::map<QString, double> results; // per department: debits less credits of the year
    for (const QVariantList &row : sums) {
        const QString department = row.value(0).toString();
        // Each sum is rounded before it is added to the department's result, so the result lines
        // equal the rounded reversals and balance them.
        const double total = voucherAmount(kWholeNumber, row.value(3).toDouble());
        results[department] += total;
        // A debit balance (total > 0) is reversed by a credit and a credit balance by a debit: a
        // revenue sum of -1000 gives a debit line of 1000.
        lines.push_back(total > 0
                            ? closingLine(row.value(1).toString(), row.value(2).toString(), department, 0, total)
                            : closingLine(row.value(1).toString(), row.value(2).toString(), department, -total, 0));
    }
    const QString current = QStringLiteral("本期損益");
    const QString accumulated = QStringLiteral("累計盈虧");
    for (const auto &[department, p] : results) {
        // A loss (p > 0) leaves 3229 debited and 3229 credited and debits
        // 3211; a profit the other way round.
        lines.push_back(p >= 0 ? closingLine(kCurrentResultAccount, current, department, p, 0)
                               : closingLine(kCurrentResultAccount, current, department, 0, -p));
        lines.push_back(p > 0 ? closingLine(kCurrentResultAccount, current, department, 0, p)
                              : closingLine(kCurrentResultAccount, current, department, -p, 0));
        lines.push_back(p >= 0 ? closingLine(kAccumulatedResultAccount, accumulated, department, p, 0)
                               : closingLine(kAccumulatedResultAccount, accumulated, department, 0, -p));
    }
    return lines;
}

Result saveClosing(qdb::Connection &db, Voucher &voucher, const ShownVoucher &shown)
{
    if (Result prepared = prepareEnteredVoucher(voucher); !prepared)
        return prepared;
    // The year comes from the header date, and linesDate is set from it whatever the caller left
    // there.
    const int year = voucher.date.left(4).toInt();
    voucher.linesDate = closingPeriod(year) + QStringLiteral("/01");
    // The result accounts are the closing's own, whether the chart lists
    // them or not; every other line is on an account of the chart.
    for (VoucherLine &line : voucher.lines)
        if (line.account == kCurrentResultAccount || line.account == kAccumulatedResultAccount)
            line.accountFrom = VoucherLine::Account::AsSettingsName;
    // Every early return below leaves the transaction uncommitted, so the lock, the voucher and
    // the posting stand or fall together.
    qdb::Transaction transaction(db);
    // A second clerk's closing of the year waits and then replaces this one.
    if (Result locked = lockPostingPeriod(db, voucher.comp, closingPeriod(year)); !locked)
        return locked;
    if (Result written = VoucherSession(db, voucher.comp).replaceVoucher(voucher, shown); !written)
        return written;
    if (Result posted = postMonth(db, voucher.comp, closingPeriod(year)); !posted)
        return posted;
    if (!transaction.commit())
        return Result::refused(db.lastError());
    return {};
}

Result deleteClosing(qdb::Connection &db, const QString &comp, int year, const ShownVoucher &shown)
{
    qdb::Transaction transaction(db);
    if (Result locked = lockPostingPeriod(db, comp, closingPeriod(year)); !locked)
        return locked;
    if (Result removed = VoucherSession(db, comp).deleteVoucher(closingVoucherNumber(year), shown); !removed)
        return removed;
    if (Result posted = postMonth(db, comp, closingPeriod(year)); !posted)
        return posted;
    if (!transaction.commit())
        return Result::refused(db.lastError());
    return {};
}

} // namespace quelt
