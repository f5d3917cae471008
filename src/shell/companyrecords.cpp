/*
 * Writes and removes the rows a company needs apart from its masters and documents, always through
 * the connection it is handed. seedCompany opens one transaction and then does four things. It
 * adds the admin user, his rights and the head-office warehouse only when the company has none
 * yet. It always appends the parameters from parameterSeeds and the NT$ currency.
 * deleteCompanyShellRows clears the currency, parameter, rights and user rows in a transaction of
 * its own. checkCompanyDeletable reads the company list to decide whether a delete may go on. Each
 * failure returns a refused Result carrying the connection's last error, leaving before any commit
 * is reached.
 */
#include "shell/companyrecords.h"

#include <algorithm>

#include "common/dbread.h"
#include "common/numfmt.h"
#include "common/password.h"
#include "platform/db/connection.h"

namespace quelt {

const std::vector<ParameterSeed> &parameterSeeds()
{
    // A function-local static, built on the first call and then shared by reference. seedCompany
    // inserts these rows in this order with each field exactly as written here.
    static const std::vector<ParameterSeed> seeds = {
        {"C001", "數量小數", "0", "0", "%.0f", "Y"}, {"C002", "單價小數", "0", "0", "%.0f", "Y"},
        {"C003", "金額小數", "0", "0", "%.0f", "Y"}, {"C004", "稅金", "0.05", "0.05", "", "Y"},
        {"C005", "成本", "1", "1", "", "Y"},         {"C006", "單別代號", "R", "R", "", "Y"},
        {"P007", "倉儲", "Y", "Y", "", "Y"},         {"S001", "可否低於成本", "N", "", "", "N"},
        {"S002", "可否低於庫存", "N", "", "", "N"},  {"S003", "價格載入次序", "Y", "1", "", "N"},
        {"B001", "產品條碼", "0", "", "", "N"},      {"B002", "規格條碼", "0", "", "", "N"},
        {"U001", "產品資料傳輸", "Y", "", "", "Y"},  {"U002", "客戶廠商傳輸", "Y", "", "", "Y"},
        {"U003", "庫存單據傳輸", "Y", "", "", "Y"},  {"U004", "帳款單據傳輸", "Y", "", "", "Y"},
    };
    return seeds;
}

namespace {

// Runs a scalar query bound to the single parameter comp. An invalid QVariant means the query
// failed: the function returns false and leaves *n as it was, so callers test the return before
// reading n.
bool count(qdb::Connection &conn, const QString &sql, const QString &comp, int *n)
{
    const QVariant v = conn.scalar(sql, {comp});
    if (!v.isValid())
        return false;
    *n = v.toInt();
    return true;
}

// Wraps the connection's last error in a refused Result. It is called right after the failing
// statement, so the message belongs to that statement.
Result fail(qdb::Connection &conn)
{
    return Result::refused(conn.lastError());
}

} // namespace

Result seedCompany(qdb::Connection &conn, const QString &comp)
{
    // Every step below runs inside this transaction. Each early return leaves before the commit
    // further down, so a partly seeded company is never committed by this function.
    qdb::Transaction transaction(conn);
    int n = 0;

    if (!count(conn, QStringLiteral("select count(*) from account where comp = ?"), comp, &n))
        return fail(conn);
    // Only a company without users gets admin. Seeding a company that already has users leaves
    // them untouched, and n is reused by the later counts.
    if (n == 0) {
        const QString hash = hashPassword(QString());
        // An empty hash refuses the whole seed rather than writing an account row without a usable
        // password.
        if (hash.isEmpty())
            return Result::refused(QStringLiteral("無法產生密碼!"));
        if (!conn.exec(QStringLiteral("insert into account (comp, user_no, user_name, user_pas, user_store) "
                                      "values (?, 'admin', '管理者', ?, ?)"),
                       {comp, hash, kFirstWarehouse}))
            return fail(conn);
    }

    if (!count(conn, QStringLiteral("select count(*) from acctright where comp = ?"), comp, &n))
        return fail(conn);
    if (n == 0) {
        // One row per template; a code that two templates share keeps the
        // first, as the rights key holds each code once.
        bool ok = false;
        // Ordered by qrowid so that "first" among templates sharing a code is always the same row.
        const auto templates =
            conn.rows(QStringLiteral("select u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost, "
                                     "u_progname from sampleright order by qrowid"),
                      {}, &ok);
        if (!ok)
            return fail(conn);
        // Tracks codes already written. For example, templates with codes A, B, A give two
        // inserts: A from the first row, then B.
        QStringList seen;
        for (const QVariantList &t : templates) {
            const QString prog = t.value(0).toString();
            if (seen.contains(prog))
                continue;
            seen << prog;
            // Holds comp followed by the nine template columns as strings. That makes ten values,
            // one for each ? in the insert; 'admin' is written literally.
            QVariantList values{comp};
            for (const QVariant &v : t)
                values << v.toString();
            if (!conn.exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, "
                                          "u_save, u_ptint, u_lock, u_cost, u_progname) "
                                          "values (?, 'admin', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           values))
                return fail(conn);
        }
    }

    // Unlike users and rights, the parameters are inserted without first counting existing rows.
    for (const ParameterSeed &p : parameterSeeds()) {
        if (!conn.exec(QStringLiteral("insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) "
                                      "values (?, ?, ?, ?, ?, ?, ?)"),
                       {comp, QString::fromUtf8(p.key), QString::fromUtf8(p.name), QString::fromUtf8(p.value),
                        QString::fromUtf8(p.derived), QString::fromUtf8(p.pattern), QString::fromUtf8(p.listed)}))
            return fail(conn);
    }

    // The currency NT$ at rate 1 with no decimals; its display pattern and mask come from the same
    // rule used for whole numbers.
    const DecimalsRule whole = decimalsRule(0, false);
    if (!conn.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num, cuery_dec, cuery_for, cuery_for2) "
                                  "values (?, 'NT$', 1, 0, ?, ?)"),
                   {comp, whole.pattern, whole.mask}))
        return fail(conn);

    // The literal in the count is the same name kFirstWarehouse holds, so a company that already
    // has this warehouse does not get a second one.
    if (!count(conn, QStringLiteral("select count(*) from store where comp = ? and store_no = '總公司'"), comp, &n))
        return fail(conn);
    if (n == 0
        && !conn.exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {comp, kFirstWarehouse}))
        return fail(conn);

    if (!transaction.commit())
        return fail(conn);
    return Result();
}

// Deletes currencies, parameters, rights and users in that order. The first failing delete returns
// before the commit.
Result deleteCompanyShellRows(qdb::Connection &conn, const QString &comp)
{
    qdb::Transaction transaction(conn);
    for (const char *table : {"cuery", "sysset", "acctright", "account"}) {
        if (!conn.exec(QStringLiteral("delete from %1 where comp = ?").arg(QLatin1String(table)), {comp}))
            return fail(conn);
    }
    if (!transaction.commit())
        return fail(conn);
    return Result();
}

// held chooses readHeldRows over readRows. Example with A and B stored, deleting A: A is found and
// there are two rows, so it passes. With only A stored it is refused with "不可刪除!". With only B
// stored, A is not found and kGoneMeanwhile is returned, because the presence check runs before
// the size check.
Result checkCompanyDeletable(qdb::Connection &conn, const QString &comp, bool held)
{
    const QString sql = QStringLiteral("select comp_name from company");
    const QString failure = QStringLiteral("公司資料讀取失敗");
    // rows is an Expected. When reading fails, its result carries the failure text given here.
    const auto rows = held ? readHeldRows(conn, sql, {}, failure) : readRows(conn, sql, {}, failure);
    if (!rows)
        return rows.result();
    const bool stored =
        std::any_of(rows->begin(), rows->end(), [&comp](const QVariantList &row) { return row.value(0) == comp; });
    if (!stored)
        return Result::refused(kGoneMeanwhile);
    if (rows->size() <= 1)
        return Result::refused(QStringLiteral("不可刪除!"));
    return Result();
}

} // namespace quelt
