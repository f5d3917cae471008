/*
 * Builds the entry tests' company on top of the transfer fixture, then stores entry headers, entry
 * lines and adjusting-schedule rows directly into finsam_m, finsam_d and finsam_p. It reads lines
 * and schedules back as pipe-joined text for comparison. SetUp must run first: it sets the US$
 * rate and format and adds the 2141 and 6101 accounts whose names storeEntry looks up.
 */
#include "entryfixture.h"

void EntryTest::SetUp()
{
    // Stops SetUp here if the base setup failed, so nothing is stored into a database that isn't
    // ready.
    ASSERT_NO_FATAL_FAILURE(TransferTest::SetUp());
    exec(QStringLiteral("update cuery set cuery_num = 32.456, cuery_for2 = '#,##0.00' "
                        "where comp = ? and cuery_no = 'US$'"),
         {kComp});
    storeSmallChart();
    storeClass(QStringLiteral("2"), QStringLiteral("負債"));
    storeClass(QStringLiteral("21"), QStringLiteral("流動負債"));
    storeAccount(QStringLiteral("2141"), QStringLiteral("應付票據"));
    // storeAccount is given only a code and a name, so 2141 is turned to the credit side by a
    // separate update afterwards.
    exec(QStringLiteral("update acct set acct_side = '貸' where comp = ? and acct_4 = '2141'"), {kComp});
    storeClass(QStringLiteral("6"), QStringLiteral("營業費用"));
    storeClass(QStringLiteral("61"), QStringLiteral("推銷費用"));
    storeAccount(QStringLiteral("6101"), QStringLiteral("租金支出"));
}

void EntryTest::storeEntry(const QString &kind, const QString &number, const QString &memo,
                           std::initializer_list<EntryLineRow> lines, const QString &currency)
{
    exec(QStringLiteral("insert into finsam_m (comp, sam_no, sam_memo, sam_type, sam_cur, sam_from, sam_num, sam_mon) "
                        "values (?, ?, ?, ?, ?, '2024/05/01', 0, 1)"),
         {kComp, number, memo, kind, currency});
    // Lines are numbered 1, 2, … in the order given, and entryLines sorts by sam_sn, so lines come
    // back as written.
    int sn = 0;
    for (const EntryLineRow &line : lines) {
        const QString account = QString::fromUtf8(line.account);
        // sam_acct takes the first four characters of the account (1103001 gives 1103), and
        // sam_name comes from acct by the full code, so a code missing from the chart leaves the
        // name null.
        exec(
            QStringLiteral("insert into finsam_d (comp, sam_no, sam_type, sam_sn, sam_acc, sam_acct, sam_name, sam_cd, "
                           "sam_num, sam_dep) values (?, ?, ?, ?, ?, ?, "
                           "(select acct_CN from acct where comp = ? and acct_4 = ?), ?, ?, '管理部')"),
            {kComp, number, kind, ++sn, account, account.left(4), kComp, account, QString::fromUtf8(line.side),
             line.percent});
    }
}

void EntryTest::storeScheduleRow(const QString &number, const QString &date, double amount, const QString &currency,
                                 const QString &voucher, const QString &memo)
{
    // An empty voucher is replaced by a non-null empty string, so finc_no is bound as '' for an
    // unbooked row.
    exec(QStringLiteral("insert into finsam_p (comp, sam_type, sam_no, sam_date, sam_num, sam_memo, finc_no, sam_cur) "
                        "values (?, '調整', ?, ?, ?, ?, ?, ?)"),
         {kComp, number, date, amount, memo, voucher.isEmpty() ? QStringLiteral("") : voucher, currency});
}

QStringList EntryTest::entryLines(const QString &kind, const QString &number)
{
    return rowsText(QStringLiteral("select sam_acc, sam_cd, sam_num from finsam_d where comp = ? and sam_type = ? "
                                   "and sam_no = ? order by sam_sn"),
                    {kComp, kind, number});
}

QStringList EntryTest::scheduleRows(const QString &number)
{
    // Dates in yyyy/MM/dd text sort chronologically, so ordering by sam_date gives the schedule in
    // time order.
    return rowsText(QStringLiteral("select sam_date, sam_num, sam_cur, finc_no from finsam_p where comp = ? "
                                   "and sam_type = '調整' and sam_no = ? order by sam_date"),
                    {kComp, number});
}

void EntryTest::grantAll(const QString &code)
{
    // Every right is 'Y' except u_cost, which stays 'N'.
    exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                        "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N')"),
         {kComp, code});
}
