/*
 * Implements the chart rules shared by the account and class windows. It validates codes through a
 * list of count queries that are tried in order. It checks and holds accounts against deletion
 * while references exist. It builds the class/account tree and turns a node's text back into its
 * code. It copies another company's classes and accounts without overwriting existing keys. Every
 * read goes through readRows with a common failure message.
 */
#include "ledger/chartrules.h"

#include "common/dbread.h"
#include "common/references.h"

#include <functional>

namespace quelt {

namespace {

const QString kReadFailure = QStringLiteral("會計科目讀取失敗!");

bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // An empty text is not counted as all digits.
    return !text.isEmpty();
}

// A rule over the count a statement gives: refused with `message` when
// `refuses` holds for the count.
struct CountRule {
    QString sql;
    QVariantList values;
    std::function<bool(qint64)> refuses;
    QString message;
};

bool found(qint64 n)
{
    return n > 0;
}
bool missing(qint64 n)
{
    return n == 0;
}

// The rules in their order: the first that refuses, or a read failure.
Result applyRules(qdb::Connection &connection, const std::vector<CountRule> &rules)
{
    for (const CountRule &rule : rules) {
        const auto rows = readRows(connection, rule.sql, rule.values, kReadFailure);
        if (!rows)
            return rows.result();
        // A statement that returns no row counts as 0. The rules stop at the first refusal, so its
        // message is the only one reported.
        if (rule.refuses(rows->empty() ? 0 : rows->front().value(0).toLongLong()))
            return Result::refused(rule.message);
    }
    return Result();
}

const QString kCountAccount = QStringLiteral("select count(*) from acct where comp = ? and acct_4 = ?");
const QString kCountClass = QStringLiteral("select count(*) from acc_type where comp = ? and acc_2 = ?");

// What refers to an account and refuses its delete: detail accounts under
// it (its own row left out) and voucher lines on it.
std::vector<Referrers> accountReferrers(const QString &comp, const QString &code)
{
    // For a four-digit code, the account's own row also has `acct_3` equal to the code, hence the
    // `acct_4 <> ?`.
    return {{QStringLiteral("select count(*) from acct where comp = ? and acct_3 = ? and acct_4 <> ?"),
             {comp, code, code},
             QStringLiteral("有子科目不可以刪除！請重新輸入！")},
            {QStringLiteral("select count(*) from fincd where comp = ? and find_acc = ?"),
             {comp, code},
             QStringLiteral("科目已記帳不可以刪除！請重新輸入！")}};
}

// The company's classes in code order: code and Chinese name.
Expected<std::vector<QVariantList>> readClasses(qdb::Connection &connection, const QString &comp)
{
    return readRows(connection, QStringLiteral("select acc_2, acc_CN from acc_type where comp = ? order by acc_2"),
                    {comp}, kReadFailure);
}

Result copyMissing(qdb::Connection &connection, const QString &table, const QString &key, const QString &columns,
                   const QString &source, const QString &comp)
{
    qdb::Transaction transaction(connection);
    // Only keys the target lacks are inserted, with the company column replaced by the target's
    // company. Existing rows are left unchanged.
    const QString sql = QStringLiteral("insert into %1 (comp, %2) select ?, %2 from %1 where comp = ? "
                                       "and %3 not in (select %3 from %1 where comp = ?)")
                            .arg(table, columns, key);
    if (!connection.exec(sql, {comp, source, comp}) || !transaction.commit())
        return Result::refused(connection.lastError());
    return Result();
}

} // namespace

Result checkAccountCode(qdb::Connection &connection, const QString &comp, const QString &code)
{
    // The length and digit check runs before any query.
    if ((code.size() != 4 && code.size() != 7) || !allDigits(code))
        return Result::refused(QStringLiteral("會計科目長度需為四碼或七碼！請重新輸入！"));
    // For "1101001" the checks run in this order: no existing "1101001", then class "11" must
    // exist, then parent "1101" must exist.
    std::vector<CountRule> rules{
        {kCountAccount, {comp, code}, found, QStringLiteral("會計科目重複！請重新輸入！")},
        {kCountClass, {comp, code.left(2)}, missing, QStringLiteral("無此科目類別！請回科目類別建立！")}};
    if (code.size() == 7)
        rules.push_back(
            {kCountAccount, {comp, code.left(4)}, missing, QStringLiteral("無此父科目！請先建立四碼父科目！")});
    return applyRules(connection, rules);
}

Result checkClassCode(qdb::Connection &connection, const QString &comp, const QString &code)
{
    return applyRules(connection, {{kCountClass, {comp, code}, found, QStringLiteral("科目類別重複！請重新輸入！")}});
}

Result checkAccountDeletable(qdb::Connection &connection, const QString &comp, const QString &code)
{
    return refuseReferenced(connection, accountReferrers(comp, code));
}

Result holdAccountDeletable(qdb::Connection &connection, const QString &comp, const QString &code)
{
    // The account's own row is selected as the row to lock, and the two referrer counts decide.
    return decideUnreferenced(connection, QStringLiteral("select acct_4 from acct where comp = ? and acct_4 = ?"),
                              {comp, code}, accountReferrers(comp, code));
}

Result holdParentAccounts(qdb::Connection &connection, const QString &comp, const QStringList &codes)
{
    Referenced parents{QStringLiteral("acct"), QStringLiteral("acct_4"), {}};
    // Only seven-digit codes name a parent; four-digit ones add no key.
    for (const QString &code : codes)
        if (code.size() == 7)
            parents.keys << code.left(4);
    const Expected<std::vector<QStringList>> gone = holdReferenced(connection, comp, {parents});
    if (!gone)
        return gone.result();
    // The first list holds the parent keys that holdReferenced reports as gone. Any such key
    // refuses the write.
    if (!gone->front().isEmpty())
        return Result::refused(QStringLiteral("無此父科目！請先建立四碼父科目！"));
    return Result();
}

Result readAccountTree(qdb::Connection &connection, const QString &comp, ChartNode &tree)
{
    // The tree is reset before the reads, so a failed read returns an emptied tree.
    tree = ChartNode{kChartRoot, QString(), {}};
    const auto classes = readClasses(connection, comp);
    if (!classes)
        return classes.result();
    const auto accounts =
        readRows(connection, QStringLiteral("select acct_4, acct_CN from acct where comp = ? order by acct_4"), {comp},
                 kReadFailure);
    if (!accounts)
        return accounts.result();

    for (const QVariantList &row : *classes) {
        const QString code = row.value(0).toString();
        const QString text = code + QLatin1Char(' ') + row.value(1).toString();
        // One-digit classes are top nodes. Two-digit classes go under the top node added last, or
        // under the root if there is none, so the order by code matters. Codes of any other length
        // are skipped.
        if (code.size() == 1) {
            tree.children.push_back({text, code, {}});
            continue;
        }
        if (code.size() != 2)
            continue;
        ChartNode &holder = tree.children.empty() ? tree : tree.children.back();
        holder.children.push_back({text, code, {}});
        ChartNode &subClass = holder.children.back();
        // All accounts are scanned once for each two-digit class, and the first two digits pick
        // the class.
        for (const QVariantList &account : *accounts) {
            const QString number = account.value(0).toString();
            if (number.left(2) != code)
                continue;
            const QString name = account.value(1).toString();
            if (number.size() == 4) {
                subClass.children.push_back({number + QLatin1Char(' ') + name, number, {}});
            } else if (number.size() == 7) {
                // Codes come in order: the parent is the node added last.
                const bool underParent = !subClass.children.empty() && subClass.children.back().code == number.left(4);
                // A seven-digit account whose parent is not the last four-digit node hangs
                // directly under the class.
                ChartNode &above = underParent ? subClass.children.back() : subClass;
                // The node text shows the hyphenated form, for example "1101-001 name", while the
                // node code stays "1101001".
                above.children.push_back(
                    {number.left(4) + QLatin1Char('-') + number.mid(4) + QLatin1Char(' ') + name, number, {}});
            }
        }
    }
    return Result();
}

Result readClassTree(qdb::Connection &connection, const QString &comp, ChartNode &tree)
{
    tree = ChartNode{kChartRoot, QString(), {}};
    const auto classes = readClasses(connection, comp);
    if (!classes)
        return classes.result();
    for (const QVariantList &row : *classes) {
        const QString code = row.value(0).toString();
        if (code.size() == 1)
            tree.children.push_back({code + QStringLiteral(". ") + row.value(1).toString(), code, {}});
    }
    // A sub-class is any longer code whose first digit matches a top class.
    for (ChartNode &classNode : tree.children)
        for (const QVariantList &row : *classes) {
            const QString code = row.value(0).toString();
            if (code.size() > 1 && code.left(1) == classNode.code)
                classNode.children.push_back({code + QStringLiteral(". ") + row.value(1).toString(), code, {}});
        }
    return Result();
}

QString codeOfNodeText(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return QString();
    const QString code = text.left(blank);
    const qsizetype hyphen = code.indexOf(QLatin1Char('-'));
    // The text "1101-001 現金" gives "1101001", and "1101 現金" gives "1101". Text without a blank
    // gives an empty code.
    return hyphen < 0 ? code : code.left(4) + code.mid(hyphen + 1);
}

QStringList otherCompanies(qdb::Connection &connection, const QString &comp)
{
    QStringList names;
    // A failed read yields an empty list; no error is reported.
    const auto rows =
        readRows(connection, QStringLiteral("select comp_name from company where comp_name <> ? order by comp_name"),
                 {comp}, kReadFailure);
    if (rows)
        for (const QVariantList &row : *rows)
            names << row.value(0).toString();
    return names;
}

Result copyClasses(qdb::Connection &connection, const QString &source, const QString &comp)
{
    return copyMissing(connection, QStringLiteral("acc_type"), QStringLiteral("acc_2"),
                       QStringLiteral("acc_1, acc_2, acc_sys, acc_CN, acc_EN, acc_p, acc_temp"), source, comp);
}

Result copyAccounts(qdb::Connection &connection, const QString &source, const QString &comp)
{
    // The parents the source's detail accounts name are held first, so that
    // a delete of one of ours waits for the copy and then counts the detail
    // accounts it added; a parent already gone is copied again with them.
    qdb::Transaction transaction(connection);
    // A row whose `acct_4` differs from `acct_3` is a detail account, and its `acct_3` is the
    // parent.
    const auto parents =
        readRows(connection, QStringLiteral("select distinct acct_3 from acct where comp = ? and acct_4 <> acct_3"),
                 {source}, kReadFailure);
    if (!parents)
        return parents.result();
    Referenced held{QStringLiteral("acct"), QStringLiteral("acct_4"), {}};
    for (const QVariantList &row : *parents)
        held.keys << row.value(0).toString();
    // The source's parents are held in the target company before the insert.
    if (const auto gone = holdReferenced(connection, comp, {held}); !gone)
        return gone.result();
    Result copied =
        copyMissing(connection, QStringLiteral("acct"), QStringLiteral("acct_4"),
                    QStringLiteral("acct_1, acct_2, acct_3, acct_4, acct_CN, acct_EN, acct_exty, acct_side, "
                                   "acct_stop, acct_adate, acc_temp, acct_memo, acct_rep"),
                    source, comp);
    if (!copied)
        return copied;
    if (!transaction.commit())
        return Result::refused(connection.lastError());
    return Result();
}

Expected<std::optional<ChartAccount>> readChartAccount(qdb::Connection &connection, const QString &comp,
                                                       const QString &code)
{
    // Only the first matching row is used; no row gives an empty optional rather than a failure.
    const auto rows =
        readRows(connection, QStringLiteral("select acct_CN, acct_side from acct where comp = ? and acct_4 = ?"),
                 {comp, code}, QStringLiteral("會計科目讀取失敗!"));
    if (!rows)
        return rows.result();
    if (rows->empty())
        return std::optional<ChartAccount>();
    return std::optional<ChartAccount>(
        ChartAccount{rows->front().value(0).toString(), rows->front().value(1).toString()});
}

} // namespace quelt
