/*
 * Carries out the value slip rules against the database, for both kinds, which differ only in the
 * ValueKind data that makeKind() builds. A save first checks the entered slip and the asset
 * outside any transaction. saveNumbered() then claims the number, and its callback reads the
 * register row held, inserts the slip with the copied values and moves the register's
 * accumulation, for_nc and kind date. A delete reverses this only for the kind's latest slip of
 * the asset and recomputes the date from the slips left. The list, single slip, asset and lookup
 * readers filter every query by company and re_type.
 */
#include "assets/assetvaluerules.h"

#include "assets/assetchangerules.h"
#include "assets/assetrules.h"
#include "common/dbread.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace quelt::assets {

namespace {

// One message for every failed read in these rules.
const QString kReadFailure = QStringLiteral("異動資料讀取失敗!");

Result refusedWithError(qdb::Connection &connection)
{
    return Result::refused(connection.lastError());
}

// Register figures are stored after rounding through roundFmt() with "%.0f", so to whole units.
double whole(double value)
{
    return roundFmt(QStringLiteral("%.0f"), value);
}

// For up=false the result is: word 財產減值, Name forim, prefix M, accumulation for_im, amount
// for_im0, other pair for_re/for_re0, date column for_idata, and sign -1.
ValueKind makeKind(bool up)
{
    ValueKind k;
    k.word = up ? QStringLiteral("財產增值") : QStringLiteral("財產減值");
    k.windowName = up ? QStringLiteral("forre") : QStringLiteral("forim");
    k.title = k.word + QStringLiteral("異動單");
    k.prefix = up ? QStringLiteral("E") : QStringLiteral("M");
    k.accumulation = up ? QStringLiteral("for_re") : QStringLiteral("for_im");
    k.amount = k.accumulation + QLatin1Char('0');
    const QString other = up ? QStringLiteral("for_im") : QStringLiteral("for_re");
    k.otherPair[0] = other;
    k.otherPair[1] = other + QLatin1Char('0');
    k.dateColumn = up ? QStringLiteral("for_rdata") : QStringLiteral("for_idata");
    k.sign = up ? 1 : -1;
    const QString amountWord = up ? QStringLiteral("增值金額") : QStringLiteral("減值金額");
    k.emptyAmount = amountWord + QStringLiteral("不可以為空!");
    k.zeroAmount = amountWord + QStringLiteral("不可以為零!");
    return k;
}

// What the list's search and the lookup look for a text in.
QStringList searchedTextColumns()
{
    return {QStringLiteral("re_no"),     QStringLiteral("re_data"),  QStringLiteral("for_no"),
            QStringLiteral("for_name"),  QStringLiteral("for_care"), QStringLiteral("for_dep"),
            QStringLiteral("for_state"), QStringLiteral("for_add")};
}

} // namespace

const ValueKind &revaluation()
{
    // Built once on the first call and kept for the program's life, so the returned references and
    // the pointers valueKindOf() hands out stay valid.
    static const ValueKind kind = makeKind(true);
    return kind;
}

const ValueKind &devaluation()
{
    static const ValueKind kind = makeKind(false);
    return kind;
}

const ValueKind *valueKindOf(const QString &name)
{
    // Only the window Name is compared; the kind word is not.
    for (const ValueKind *kind : {&revaluation(), &devaluation()}) {
        if (kind->windowName == name)
            return kind;
    }
    return nullptr;
}

NumberSource valueNumbers(const QString &comp)
{
    // Numbers are counted over the whole for_re table by re_no, so both kinds share one count per
    // company.
    return assetSlipNumbers(QStringLiteral("for_re"), QStringLiteral("re_no"), comp);
}

Expected<QString> nextValueNumber(qdb::Connection &connection, const ValueKind &kind, const QString &comp,
                                  const QString &date)
{
    // The date is checked before the number stem is formed from its trimmed text.
    if (Result r = checkDate(date); !r)
        return r;
    return nextNumber(connection, valueNumbers(comp), numberStem(kind.prefix, date.trimmed()));
}

Expected<NumberClaim> saveNewValueSlip(qdb::Connection &connection, const ValueKind &kind, const ValueSlip &slip,
                                       const QString &user, const QString &today)
{
    if (Result r = checkDate(slip.date); !r)
        return r;
    if (slip.number.trimmed().isEmpty())
        return Result::refused(QStringLiteral("異動編號不可以為空!"));
    if (slip.asset.trimmed().isEmpty())
        return Result::refused(QStringLiteral("財產編號不可以為空!"));
    // An empty or non-numeric amount such as "abc" gets the empty message, "0" or "0.00" gets the
    // zero message, and a negative amount such as "-50" passes.
    bool isNumber = false;
    const double amount = slip.amount.trimmed().toDouble(&isNumber);
    if (!isNumber)
        return Result::refused(kind.emptyAmount);
    if (amount == 0)
        return Result::refused(kind.zeroAmount);
    const QString date = slip.date.trimmed();
    // The column order fixes the indices read below: 0–7 are for_no through for_get, 8 is the
    // kind's accumulation, and 9 is for_nc.
    const QString sql = QStringLiteral("select for_no, for_name, for_care, for_dep, for_state, for_add, for_gdata, "
                                       "for_get, %1, for_nc from fortune where comp = ? and for_no = ?")
                            .arg(kind.accumulation);
    // A missing asset is refused here, before any number is claimed; the row is read again, held,
    // inside the transaction.
    if (const auto known = readRows(connection, sql, {slip.comp, slip.asset.trimmed()}, kReadFailure); !known)
        return known.result();
    else if (known->empty())
        return Result::refused(QStringLiteral("財產不存在!"));
    // The callback gets the number saveNumbered() actually claimed, which can differ from the
    // entered one when that one was taken meanwhile.
    return saveNumbered(
        connection, valueNumbers(slip.comp), slip.number.trimmed(), numberStem(kind.prefix, date),
        [&](const QString &number) -> Result {
            // The register as it stands inside the transaction, held: a slip saved or deleted meanwhile is kept.
            const auto rows = readHeldRows(connection, sql, {slip.comp, slip.asset.trimmed()}, kReadFailure);
            if (!rows)
                return rows.result();
            if (rows->empty())
                return Result::refused(QStringLiteral("財產不存在!"));
            const QVariantList &a = rows->front();
            const double accumulated = storedNumber(a.value(8));
            const double remaining = storedNumber(a.value(9));
            // The slip stores the accumulation as it stood before it, its own amount, 0 in both
            // columns of the other kind, and the user and day as its save stamp.
            if (!connection.exec(QStringLiteral("insert into for_re (comp, re_type, re_data, re_no, for_no, for_name, "
                                                "for_care, for_dep, for_state, for_add, for_gdata, for_get, %1, %2, "
                                                "%3, %4, re_memo, for_save, for_savetime) "
                                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?)")
                                     .arg(kind.accumulation, kind.amount, kind.otherPair[0], kind.otherPair[1]),
                                 {slip.comp, kind.word, date, number, a.value(0), a.value(1), a.value(2), a.value(3),
                                  a.value(4), a.value(5), a.value(6), storedNumber(a.value(7)), accumulated, amount,
                                  slip.memo, user, today}))
                return refusedWithError(connection);
            // Revaluation, for_re 1000, for_nc 5000, amount 200: for_re becomes 1200, for_nc 5200,
            // and for_rdata the slip date. A devaluation with for_im 300 gives for_im 500 and
            // for_nc 4800.
            if (!connection.exec(
                    QStringLiteral("update fortune set %1 = ?, for_nc = ?, %2 = ? "
                                   "where comp = ? and for_no = ?")
                        .arg(kind.accumulation, kind.dateColumn),
                    {whole(accumulated + amount), whole(remaining + kind.sign * amount), date, slip.comp, a.value(0)}))
                return refusedWithError(connection);
            return {};
        });
}

Result saveValueMemo(qdb::Connection &connection, const QString &comp, const QString &number, const QString &memo,
                     const QString &user, const QString &today)
{
    // The slip held: a review meanwhile is seen.
    qdb::Transaction tx(connection);
    const auto rows =
        readHeldRows(connection, QStringLiteral("select for_lock from for_re where comp = ? and re_no = ?"),
                     {comp, number}, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(QStringLiteral("沒有異動資料!"));
    // Any non-empty for_lock marks the slip as reviewed.
    if (!rows->front().value(0).toString().isEmpty())
        return Result::refused(QStringLiteral("已審核不可以存檔!"));
    // Because of the short-circuit, commit() runs only after a successful update; either failure
    // reports the connection's last error.
    if (!connection.exec(QStringLiteral("update for_re set re_memo = ?, for_save = ?, for_savetime = ? "
                                        "where comp = ? and re_no = ?"),
                         {memo, user, today, comp, number})
        || !tx.commit())
        return refusedWithError(connection);
    return {};
}

Result deleteValueSlip(qdb::Connection &connection, const QString &comp, const QString &number)
{
    qdb::Transaction tx(connection);
    // The slip and then its asset's register held: a review or another slip meanwhile is seen.
    const auto rows = readHeldRows(
        connection,
        QStringLiteral(
            "select for_lock, re_type, re_data, for_no, for_re0, for_im0 from for_re where comp = ? and re_no = ?"),
        {comp, number}, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(QStringLiteral("沒有異動資料!"));
    const QVariantList &s = rows->front();
    if (!s.value(0).toString().isEmpty())
        return Result::refused(QStringLiteral("已審核不可以刪除!"));
    // The kind follows the stored re_type, and any word other than devaluation's is treated as
    // revaluation.
    const ValueKind &kind = s.value(1).toString() == devaluation().word ? devaluation() : revaluation();
    const QString date = s.value(2).toString();
    const QString asset = s.value(3).toString();
    // The amount column follows the sign: for_re0 for revaluation, for_im0 for devaluation.
    const double amount = storedNumber(kind.sign > 0 ? s.value(4) : s.value(5));
    // The register row may be missing; the slip is still deleted and the register is left alone,
    // as checked below.
    const auto reg = readHeldRows(
        connection,
        QStringLiteral("select %1, for_nc from fortune where comp = ? and for_no = ?").arg(kind.accumulation),
        {comp, asset}, kReadFailure);
    if (!reg)
        return reg.result();
    // Latest by date, then by number, among the slips of the kind for the asset.
    const auto later =
        readRows(connection,
                 QStringLiteral("select count(*) from for_re where comp = ? and for_no = ? and re_type = ? "
                                "and (re_data > ? or (re_data = ? and re_no > ?))"),
                 {comp, asset, kind.word, date, date, number}, kReadFailure);
    if (!later)
        return later.result();
    if (later->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("不是最後一筆不可刪除!"));
    // The delete comes first so that the following read sees only the slips left.
    if (!connection.exec(QStringLiteral("delete from for_re where comp = ? and re_no = ?"), {comp, number}))
        return refusedWithError(connection);
    const auto remaining = readRows(connection,
                                    QStringLiteral("select re_data from for_re where comp = ? and for_no = ? and "
                                                   "re_type = ? order by re_data desc, re_no desc"),
                                    {comp, asset, kind.word}, kReadFailure);
    if (!remaining)
        return remaining.result();
    // When no slip of the kind remains for the asset, the register's kind date is cleared.
    const QString lastDate = remaining->empty() ? QString() : remaining->front().value(0).toString();
    if (!reg->empty()) {
        const double accumulated = storedNumber(reg->front().value(0));
        const double left = storedNumber(reg->front().value(1));
        // This reverses the save: for_re 1200, for_nc 5200, amount 200 become 1000 and 5000 again.
        if (!connection.exec(
                QStringLiteral("update fortune set %1 = ?, for_nc = ?, %2 = ? where comp = ? and for_no = ?")
                    .arg(kind.accumulation, kind.dateColumn),
                {whole(accumulated - amount), whole(left - kind.sign * amount), lastDate, comp, asset}))
            return refusedWithError(connection);
    }
    if (!tx.commit())
        return refusedWithError(connection);
    return {};
}

Result writeValueApproval(qdb::Connection &connection, const QString &comp, const QString &number, const QString &by,
                          const QString &on, const qdb::Dataset &slips)
{
    return writeShownSlipApproval(connection, QStringLiteral("for_re"), QStringLiteral("re_no"), comp, number, by, on,
                                  slips);
}

Result openValueSlips(qdb::Dataset &slips, const ValueKind &kind, const QString &comp, const QString &text)
{
    // Filtering by re_type keeps each window to its own kind; a text is then matched through
    // anyColumnContains() over searchedTextColumns().
    Statement s{QStringLiteral("select * from for_re where comp = ? and re_type = ?"), {comp, kind.word}};
    if (!text.isEmpty())
        s = anyColumnContains(s.sql, s.params, searchedTextColumns(), text);
    slips.close();
    // The list puts the newest number first, unlike the lookup, which sorts by ascending number.
    slips.setSql(s.sql + QStringLiteral(" order by re_no desc"));
    slips.setParams(s.params);
    return slips.open() ? Result() : Result::refused(slips.lastError());
}

Result openValueSlip(qdb::Dataset &slip, const ValueKind &kind, const QString &comp, const QString &number)
{
    slip.close();
    slip.setSql(QStringLiteral("select * from for_re where comp = ? and re_type = ? and re_no = ?"));
    slip.setParams({comp, kind.word, number});
    return slip.open() ? Result() : Result::refused(slip.lastError());
}

Expected<ValueAsset> readValueAsset(qdb::Connection &connection, const ValueKind &kind, const QString &comp,
                                    const QString &number)
{
    // The number readAssetPlace() returns is used from here on, not the typed one.
    const auto place = readAssetPlace(connection, comp, number.trimmed());
    if (!place)
        return place.result();
    const auto rows =
        readRows(connection,
                 QStringLiteral("select for_gdata, for_get, %1 from fortune where comp = ? and for_no = ?")
                     .arg(kind.accumulation),
                 {comp, place->number}, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(QStringLiteral("財產不存在!"));
    ValueAsset asset;
    // Assigning through the AssetPlace base fills the inherited fields before the value fields are
    // set.
    static_cast<AssetPlace &>(asset) = *place;
    asset.acquired = rows->front().value(0).toString();
    asset.cost = storedNumber(rows->front().value(1));
    asset.accumulated = storedNumber(rows->front().value(2));
    return asset;
}

Statement valueLookup(const ValueKind &kind, const QString &comp, const QString &keyword)
{
    // Figures are matched as whole numbers, the way the lookup shows them.
    auto whole = [](const QString &column) {
        // Rounding and casting let a keyword like "1200" match a stored 1200.0 shown as a whole
        // number; this lambda hides the namespace's whole() here.
        return QStringLiteral("cast(cast(round(%1) as bigint) as text)").arg(column);
    };
    Statement s =
        anyColumnContains(QStringLiteral("select * from for_re where comp = ? and re_type = ?"), {comp, kind.word},
                          searchedTextColumns()
                              + QStringList{QStringLiteral("for_gdata"), whole(QStringLiteral("for_get")),
                                            whole(kind.accumulation), whole(kind.amount)},
                          keyword);
    s.sql += QStringLiteral(" order by re_no");
    return s;
}

} // namespace quelt::assets
