/*
 * Holds the database rules for asset change slips: numbering, reading an asset's register values,
 * saving a new slip together with the register update, saving a memo, deleting the latest slip
 * with the register put back, stamping a review, and opening slip lists. Each write that touches
 * both the slip and the register first holds the asset's register row inside the transaction, so
 * that saves and deletes of one asset wait for each other. Reads that a decision rests on, such as
 * the review stamp and the before-values, go through held rows. Plain lookups use readRows.
 */
#include "assets/assetchangerules.h"

#include "assets/assetrules.h"
#include "common/dbread.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace quelt::assets {

namespace {

// This is the shared refusal text for every failed read in this file.
const QString kReadFailure = QStringLiteral("異動資料讀取失敗!");

Result refusedWithError(qdb::Connection &connection)
{
    return Result::refused(connection.lastError());
}

// Closing first lets a dataset that is already open on an earlier query be reused. Success is an
// empty Result; a failure carries the dataset's own error.
Result openWith(qdb::Dataset &ds, const QString &sql, const QVariantList &params)
{
    ds.close();
    ds.setSql(sql);
    ds.setParams(params);
    return ds.open() ? Result() : Result::refused(ds.lastError());
}

// Slip `number`: reviewer, asset, date, then the before-values; refused when there is no such slip.
// Held till the transaction ends, so that a review meanwhile is seen.
Expected<QVariantList> readChange(qdb::Connection &connection, const QString &comp, const QString &number)
{
    // Callers read this column order by index: 0 is the review stamp, 1 the asset, 2 the change
    // date, and 3 to 7 the before-values and the old state date.
    const auto rows = readHeldRows(
        connection,
        QStringLiteral("select for_lock, for_no, change_data, for_care0, for_dep0, for_state0, for_add0, for_sdata "
                       "from for_change where comp = ? and change_no = ?"),
        {comp, number}, kReadFailure);
    if (!rows)
        return rows.result();
    // A failed read returns its own refusal; an empty row set is a slip that isn't there.
    if (rows->empty())
        return Result::refused(QStringLiteral("沒有異動資料!"));
    return rows->front();
}

// A blank or whitespace-only after-value keeps the before-value, and any other text is kept
// untrimmed. For example, after " " with before "A" gives "A", and after "B" gives "B".
QString orBefore(const QString &after, const QString &before)
{
    return after.trimmed().isEmpty() ? before : after;
}

} // namespace

QString changeStem(const QString &date)
{
    return numberStem(QStringLiteral("G"), date);
}

NumberSource assetSlipNumbers(const QString &table, const QString &column, const QString &comp)
{
    // Setting kindColumn empty means numbers are not split by kind. With stemAnywhere false, only
    // numbers that begin with the stem count. A sequence width of 2 makes the first number the
    // stem plus "01".
    NumberSource s;
    s.table = table;
    s.numberColumn = column;
    s.kindColumn.clear();
    s.comp = comp;
    s.stemAnywhere = false;
    s.sequenceWidth = 2;
    return s;
}

NumberSource changeNumbers(const QString &comp)
{
    return assetSlipNumbers(QStringLiteral("for_change"), QStringLiteral("change_no"), comp);
}

Expected<QString> nextChangeNumber(qdb::Connection &connection, const QString &comp, const QString &date)
{
    // The date is checked as given and trimmed only for building the stem.
    if (Result r = checkDate(date); !r)
        return r;
    return nextNumber(connection, changeNumbers(comp), changeStem(date.trimmed()));
}

Result holdAsset(qdb::Connection &connection, const QString &comp, const QString &number)
{
    // Only the lock matters here: the selected value is dropped, and an asset without a row gives
    // no refusal. Callers that need the row read it through readAssetPlace.
    return readHeldRows(connection, QStringLiteral("select for_no from fortune where comp = ? and for_no = ?"),
                        {comp, number}, kReadFailure)
        .result();
}

Expected<AssetPlace> readAssetPlace(qdb::Connection &connection, const QString &comp, const QString &number)
{
    const auto rows =
        readRows(connection,
                 QStringLiteral("select for_no, for_name, for_care, for_dep, for_state, for_add, for_sdata "
                                "from fortune where comp = ? and for_no = ?"),
                 {comp, number}, kReadFailure);
    if (!rows)
        return rows.result();
    // The read failed or found no row, so the asset counts as missing.
    if (rows->empty())
        return Result::refused(QStringLiteral("財產不存在!"));
    const QVariantList &r = rows->front();
    // The positions follow the select's column order, from for_no through for_sdata.
    return AssetPlace{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                      r.value(4).toString(), r.value(5).toString(), r.value(6).toString()};
}

Expected<NumberClaim> saveNewChange(qdb::Connection &connection, const ChangeSlip &slip, const QString &user,
                                    const QString &today)
{
    // The checks run in the order of the documented refusals, so a bad date is reported before a
    // blank number.
    if (Result r = checkDate(slip.date); !r)
        return r;
    if (slip.number.trimmed().isEmpty())
        return Result::refused(QStringLiteral("異動編號不可以為空!"));
    if (slip.asset.trimmed().isEmpty())
        return Result::refused(QStringLiteral("財產編號不得為空!"));
    // This check happens before any number is claimed, so a missing asset is refused without
    // taking a number. The row is read again inside the transaction because it may have changed
    // meanwhile.
    if (const auto known = readAssetPlace(connection, slip.comp, slip.asset); !known)
        return known.result();
    const QString date = slip.date.trimmed();
    // saveNumbered hands the lambda the number it actually claimed. That can differ from
    // slip.number when that number was taken meanwhile, which is why the insert uses `number`.
    return saveNumbered(
        connection, changeNumbers(slip.comp), slip.number.trimmed(), changeStem(date),
        [&](const QString &number) -> Result {
            // The register as it stands inside the transaction, held, gives the before-values.
            if (Result held = holdAsset(connection, slip.comp, slip.asset); !held)
                return held;
            // This read happens after the hold, so no other save or delete of this asset can
            // change these values before the insert.
            const auto before = readAssetPlace(connection, slip.comp, slip.asset);
            if (!before)
                return before.result();
            // For example, if the entered custodian is blank and the register holds "A", the slip
            // and the register both get "A". The department, state and place follow the same rule.
            const QString custodian = orBefore(slip.custodian, before->custodian);
            const QString department = orBefore(slip.department, before->department);
            const QString state = orBefore(slip.state, before->state);
            const QString place = orBefore(slip.place, before->place);
            // The slip stores each before-value column (for_care0 and the others) beside its
            // after-value, together with the register's old state date. deleteChange later writes
            // those back.
            if (!connection.exec(
                    QStringLiteral("insert into for_change (comp, change_no, change_data, for_no, for_name, for_care0, "
                                   "for_care, for_dep0, for_dep, for_state0, for_state, for_add0, for_add, for_sdata, "
                                   "for_save, for_savetime, for_memo) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {slip.comp, number, date, before->number, before->name, before->custodian, custodian,
                     before->department, department, before->state, state, before->place, place, before->stateDate,
                     user, today, slip.memo}))
                return refusedWithError(connection);
            // The register takes the change date as its new state date. The update is keyed on the
            // register's own asset number as just read.
            if (!connection.exec(QStringLiteral("update fortune set for_care = ?, for_dep = ?, for_state = ?, "
                                                "for_add = ?, for_sdata = ? where comp = ? and for_no = ?"),
                                 {custodian, department, state, place, date, slip.comp, before->number}))
                return refusedWithError(connection);
            return {};
        });
}

Result saveChangeMemo(qdb::Connection &connection, const QString &comp, const QString &number, const QString &memo,
                      const QString &user, const QString &today)
{
    // The slip is read held inside the transaction, so a review stamped meanwhile is seen before
    // the memo is written.
    qdb::Transaction tx(connection);
    const auto slip = readChange(connection, comp, number);
    if (!slip)
        return slip.result();
    // A non-empty for_lock marks the slip as reviewed.
    if (!slip->value(0).toString().isEmpty())
        return Result::refused(QStringLiteral("已審核不可以存檔!"));
    // The update and the commit share one failure path, so a failed commit is refused with the
    // connection's error as well.
    if (!connection.exec(QStringLiteral("update for_change set for_memo = ?, for_save = ?, for_savetime = ? "
                                        "where comp = ? and change_no = ?"),
                         {memo, user, today, comp, number})
        || !tx.commit())
        return refusedWithError(connection);
    return {};
}

Result deleteChange(qdb::Connection &connection, const QString &comp, const QString &number)
{
    qdb::Transaction tx(connection);
    const auto slip = readChange(connection, comp, number);
    if (!slip)
        return slip.result();
    if (!slip->value(0).toString().isEmpty())
        return Result::refused(QStringLiteral("已審核不可以刪除!"));
    const QString asset = slip->value(1).toString();
    const QString date = slip->value(2).toString();
    // The asset row is held before later slips are counted, so a new slip for this asset being
    // saved at the same moment must wait. The count therefore still holds when the register is
    // restored.
    if (Result held = holdAsset(connection, comp, asset); !held)
        return held;
    // Latest by date, then by number: of two slips on one date only the later goes.
    const auto later = readRows(connection,
                                QStringLiteral("select count(*) from for_change where comp = ? and for_no = ? and "
                                               "(change_data > ? or (change_data = ? and change_no > ?))"),
                                {comp, asset, date, date, number}, kReadFailure);
    if (!later)
        return later.result();
    // count(*) returns one row even when nothing matches, so front() exists. For example, for two
    // slips of one asset on the same date numbered ...01 and ...02, deleting ...01 finds ...02 and
    // is refused, while deleting ...02 finds none.
    if (later->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("不是最後一筆不可刪除!"));
    // The register gets the slip's before-values and old state date back (columns 3 to 7) before
    // the slip row is removed.
    if (!connection.exec(QStringLiteral("update fortune set for_care = ?, for_dep = ?, for_state = ?, for_add = ?, "
                                        "for_sdata = ? where comp = ? and for_no = ?"),
                         {slip->value(3), slip->value(4), slip->value(5), slip->value(6), slip->value(7), comp, asset})
        || !connection.exec(QStringLiteral("delete from for_change where comp = ? and change_no = ?"), {comp, number})
        || !tx.commit())
        return refusedWithError(connection);
    return {};
}

Result writeShownSlipApproval(qdb::Connection &connection, const QString &table, const QString &numberColumn,
                              const QString &comp, const QString &number, const QString &by, const QString &on,
                              const qdb::Dataset &slips)
{
    const QStringList key{numberColumn};
    // The lambda is the decision that writeDecided runs. A refusal from the hold returns before
    // the stamp is written.
    return writeDecided(connection, [&]() -> Result {
        // The slip's row held (as its memo save and delete hold it) and set
        // against the row the window shows.
        const ShownRecord slip = storedRecord({table, comp, number}, table, key, comp, {number});
        if (Result held = holdAsShown(connection, slip, {storedRow(slips, table, key, comp, {number})}); !held)
            return held;
        // Table and column are placed into the SQL text, while the values are bound. Empty `by`
        // and `on` clear the stamp.
        if (!connection.exec(QStringLiteral("update %1 set for_lock = ?, for_locktime = ? where comp = ? and %2 = ?")
                                 .arg(table, numberColumn),
                             {by, on, comp, number}))
            return refusedWithError(connection);
        return {};
    });
}

Result writeChangeApproval(qdb::Connection &connection, const QString &comp, const QString &number, const QString &by,
                           const QString &on, const qdb::Dataset &slips)
{
    return writeShownSlipApproval(connection, QStringLiteral("for_change"), QStringLiteral("change_no"), comp, number,
                                  by, on, slips);
}

Result openChangeSlips(qdb::Dataset &slips, const QString &comp, const QString &text)
{
    // Only an exactly empty text lists every slip with the newest number first. Any other text,
    // even a single space, goes through the same lookup the picker uses.
    if (text.isEmpty())
        return openWith(slips, QStringLiteral("select * from for_change where comp = ? order by change_no desc"),
                        {comp});
    const Statement s = changeLookup(comp, text);
    return openWith(slips, s.sql, s.params);
}

Result openChangeSlip(qdb::Dataset &slip, const QString &comp, const QString &number)
{
    // Opens just one slip row, for printing.
    return openWith(slip, QStringLiteral("select * from for_change where comp = ? and change_no = ?"), {comp, number});
}

} // namespace quelt::assets
