#include "ledger/monthlyposting.h"

#include <QRegularExpression>

#include <cmath>

#include "common/dbread.h"
#include "platform/db/connection.h"

namespace quelt {

bool isPostingMonth(const QString &month)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}/(0[1-9]|1[0-3])$"));
    return pattern.match(month).hasMatch();
}

QString postedNumberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString scratchText(const QVariant &value)
{
    const QString t = value.toString();
    return t.isNull() ? QStringLiteral("") : t;
}

Result lockPostingPeriod(qdb::Connection &db, const QString &comp, const QString &month)
{
    return lockForSave(db, {QStringLiteral("finpos"), comp, month});
}

Result postMonth(qdb::Connection &db, const QString &comp, const QString &month)
{
    if (!isPostingMonth(month))
        return Result::refused(QStringLiteral("請輸入過帳月份！"));
    // The lines of the month are those whose date begins with it: the dates
    // from "yyyy/mm" up to (not including) the next month's text.
    const QString next = month.left(5) + QStringLiteral("%1").arg(month.mid(5).toInt() + 1, 2, 10, QLatin1Char('0'));

    qdb::Transaction transaction(db);
    // Two postings of one month at once: the second waits for the first and
    // then replaces its rows, instead of adding its own beside them.
    if (Result locked = lockPostingPeriod(db, comp, month); !locked)
        return locked;
    // A side stored without a value (vouchers written before every writer
    // stored 0) counts as 0, so no sum of a group is left without a value.
    const bool done =
        db.exec(QStringLiteral("update fincd set find_dep = '' where comp = ? and find_dep is null"), {comp})
        && db.exec(QStringLiteral("delete from finpos where comp = ? and finp_dat = ? and finp_temp = ?"),
                   {comp, month, kPostedKind})
        && db.exec(QStringLiteral(
                       "insert into finpos (comp, finp_dat, finp_temp, finp_acc, finp_acct, finp_acct1, finp_accN, "
                       "finp_dec, finp_dcou, finp_cre, finp_ccou, finp_acct2, finp_side, finp_accCN, finp_dep) "
                       "select ?, ?, ?, d.find_acc, substr(d.find_acc, 1, 4), substr(d.find_acc, 1, 1), d.find_name, "
                       "sum(coalesce(d.find_tdec, 0)), sum(case when d.find_tdec > 0 then 1 else 0 end), "
                       "sum(coalesce(d.find_tcre, 0)), sum(case when d.find_tcre > 0 then 1 else 0 end), "
                       "t.acc_sys, a.acct_side, t.acc_CN, d.find_dep "
                       "from fincd d "
                       "left join acct a on (a.comp = d.comp and a.acct_4 = d.find_acc) "
                       "left join acc_type t on (t.comp = a.comp and t.acc_1 = a.acct_1 and t.acc_2 = a.acct_2) "
                       "where d.comp = ? and d.find_dat >= ? and d.find_dat < ? "
                       "group by d.find_acc, d.find_name, d.find_dep, t.acc_sys, a.acct_side, t.acc_CN"),
                   {comp, month, kPostedKind, comp, month, next})
        && transaction.commit();
    if (!done)
        return Result::refused(db.lastError());
    return {};
}

} // namespace quelt
