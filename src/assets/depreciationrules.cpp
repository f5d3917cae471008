/*
 * Handles a company's depreciation slips. It finds the months and period count of a new slip,
 * works out one line per asset in use, and then saves, corrects, reviews, posts to a voucher and
 * deletes slips. Every slip write runs in a transaction under the company's depreciation lock
 * (lockForSave on "for_brlist" and the company) and checks again what the window decided on. After
 * lines are written, corrected or deleted, the affected assets' figures are rebuilt from their
 * lines through rebuildHeldAssets. postVoucher needs the slip's for_lock set, which
 * writeSlipApproval writes, so a slip is reviewed before it is posted.
 */
#include "assets/depreciationrules.h"

#include <algorithm>
#include <functional>

#include <QSet>

#include "assets/assetrules.h"
#include "common/dbread.h"
#include "common/numfmt.h"
#include "ledger/vouchersession.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace quelt::assets {

namespace {

// The one message used for every failed read in these functions.
const QString kReadFailure = QStringLiteral("折舊資料讀取失敗!");

// Turns the connection's last error into a refusal. It is used after any failed exec or commit.
Result refusedWithError(qdb::Connection &connection)
{
    return Result::refused(connection.lastError());
}

// The figures of the assets on slip `number` rebuilt from their stored rows,
// held, and their lines; `beforeSums` runs between holding the assets and
// summing the lines (a delete takes the slip's lines out there).
Result rebuildSlipAssets(qdb::Connection &connection, const QString &comp, const QString &number,
                         const std::function<Result()> &beforeSums = {})
{
    // The extra condition narrows the rebuild to assets that have a line on slip `number`; its two
    // marks take `comp` and `number`.
    return rebuildHeldAssets(connection, comp,
                             QStringLiteral(" and for_no in (select for_no from for_brlist_item "
                                            "where comp = ? and brlist_no = ?)"),
                             {comp, number}, beforeSums);
}

// Tested again in the save's transaction, under the company's depreciation
// lock: another clerk may have saved a slip of these months since the run
// read the assets.
Result checkMonthsFree(qdb::Connection &connection, const Slip &slip)
{
    if (Result locked = lockForSave(connection, {QStringLiteral("for_brlist"), slip.comp}); !locked)
        return locked;
    // Two month ranges overlap when each starts no later than the other ends. A stored slip from
    // 2024/01 to 2024/03 blocks a new one from 2024/03 to 2024/05, since 2024/01 <= 2024/05 and
    // 2024/03 >= 2024/03. Months compare as text, which holds for the "yyyy/MM" form.
    const auto taken = readRows(connection,
                                QStringLiteral("select brlist_no, brlist_data, brlist_data1 from for_brlist "
                                               "where comp = ? and brlist_data <= ? and brlist_data1 >= ? "
                                               "order by brlist_data"),
                                {slip.comp, slip.lastMonth, slip.firstMonth}, kReadFailure);
    if (!taken)
        return taken.result();
    if (taken->empty())
        return {};
    // Only the earliest overlapping slip, by first month, is named in the refusal.
    const QVariantList &other = taken->front();
    return Result::refused(QStringLiteral("折舊單 %1 已攤提 %2 至 %3，不可重複攤提!")
                               .arg(other.value(0).toString(), other.value(1).toString(), other.value(2).toString()));
}

// Under the company's depreciation lock, which an asset's delete takes
// too: an asset of the run deleted since the run read it refuses the save.
Result checkAssetsKept(qdb::Connection &connection, const QString &comp, const std::vector<RunLine> &lines)
{
    // The set removes repeated assets so the count compares like with like. Lines for A, A and B
    // bind comp, A and B, build "?, ?", and need a count of 2; any other count refuses the save.
    QSet<QString> assets;
    QVariantList values{comp};
    for (const RunLine &line : lines)
        if (!assets.contains(line.asset)) {
            assets.insert(line.asset);
            values << line.asset;
        }
    QStringList marks(assets.size(), QStringLiteral("?"));
    const auto kept = readRows(connection,
                               QStringLiteral("select count(*) from fortune where comp = ? and for_no in (%1)")
                                   .arg(marks.join(QStringLiteral(", "))),
                               values, kReadFailure);
    if (!kept)
        return kept.result();
    if (kept->empty() || kept->front().value(0).toLongLong() != assets.size())
        return Result::refused(kGoneMeanwhile);
    return {};
}

} // namespace

// The order matters: stylePeriods maps each word by its index to 1, 3 and 12 months.
const QStringList &styleWords()
{
    static const QStringList words{QStringLiteral("月攤提"), QStringLiteral("季攤提"), QStringLiteral("年攤提")};
    return words;
}

int stylePeriods(const QString &style)
{
    static const int periods[] = {1, 3, 12};
    // For example, "季攤提" is index 1 and gives 3. A word outside the list gives 0, which runLines
    // and saveSlip refuse.
    const qsizetype i = styleWords().indexOf(style);
    return i < 0 ? 0 : periods[i];
}

QString addMonths(const QString &month, int months)
{
    bool yearOk = false, monthOk = false;
    const int year = month.left(4).toInt(&yearOk);
    const int m = month.mid(5, 2).toInt(&monthOk);
    // Only the "yyyy/MM" form with a month from 1 to 12 is accepted. Anything else, such as
    // "2024-03" or "2024/13", gives an empty string.
    if (month.size() != 7 || month.at(4) != QLatin1Char('/') || !yearOk || !monthOk || m < 1 || m > 12)
        return QString();
    // Counting months from year zero carries the offset across years. "2023/11" plus 3 is 2023*12
    // + 10 + 3 = 24289, which gives year 2024 with remainder 1, so the result is "2024/02".
    const int total = year * 12 + (m - 1) + months;
    return QStringLiteral("%1/%2")
        .arg(total / 12, 4, 10, QLatin1Char('0'))
        .arg(total % 12 + 1, 2, 10, QLatin1Char('0'));
}

QString slipStem(const QString &firstMonth)
{
    // Adding zero months serves only as a format check, so an invalid month gives an empty stem.
    if (addMonths(firstMonth, 0).isEmpty())
        return QString();
    return QStringLiteral("B") + taiwanYear(firstMonth.left(4).toInt()) + firstMonth.mid(5, 2);
}

// Slip numbers come from for_brlist.brlist_no for the company, with no kind column and a two-digit
// sequence after the stem.
NumberSource slipNumbers(const QString &comp)
{
    NumberSource s;
    s.table = QStringLiteral("for_brlist");
    s.numberColumn = QStringLiteral("brlist_no");
    s.kindColumn.clear();
    s.comp = comp;
    s.sequenceWidth = 2;
    return s;
}

Expected<QString> firstMonthOfNewSlip(qdb::Connection &connection, const QString &comp, const QString &today)
{
    // The newest slip by first month is read. The new slip starts the month after that slip's last
    // month, so a slip ending "2024/03" gives "2024/04". A company with no slip starts in today's
    // month, so "2024/05/10" gives "2024/05".
    const auto rows =
        readRows(connection,
                 QStringLiteral("select top 1 brlist_data1 from for_brlist where comp = ? order by brlist_data desc"),
                 {comp}, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty())
        return today.left(7);
    return addMonths(rows->front().value(0).toString(), 1);
}

Slip newSlip(const QString &comp, const QString &date, const QString &firstMonth, const QString &style)
{
    Slip slip;
    slip.comp = comp;
    slip.date = date;
    slip.firstMonth = firstMonth;
    slip.style = style;
    slip.periods = stylePeriods(style);
    // A slip of n periods ends n−1 months after its first month. A quarterly slip from "2024/01"
    // ends "2024/03". With an unknown style, periods is 0 and the last month equals the first.
    slip.lastMonth = addMonths(firstMonth, std::max(slip.periods - 1, 0));
    return slip;
}

// Only assets that are in use (kInUse), have periods left (time_odata > 0) and were acquired
// before day 31 of the first month get a line, in order of asset number.
Expected<std::vector<RunLine>> runLines(qdb::Connection &connection, const Slip &slip)
{
    if (slip.periods <= 0)
        return Result::refused(QStringLiteral("請先選擇攤提方式!"));
    // The acquisition date compared as text with day 31 of the first month.
    const auto rows = readRows(connection,
                               QStringLiteral("select for_no, for_br, for_nc, time_odata from fortune "
                                              "where comp = ? and time_odata > 0 and for_state = ? and for_gdata < ? "
                                              "order by for_no"),
                               {slip.comp, kInUse, QString(slip.firstMonth + QStringLiteral("/31"))}, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(QStringLiteral("沒有財產資料!"));
    std::vector<RunLine> lines;
    lines.reserve(rows->size());
    for (const QVariantList &r : *rows) {
        RunLine line;
        line.asset = r.value(0).toString();
        // The for_br amount is multiplied by the slip's periods. For example, 1000 over a 3-period
        // slip gives 3000, which is cut to 2500 when for_nc shows only 2500 left.
        const double perPeriod = storedNumber(r.value(1));
        const double undepreciated = storedNumber(r.value(2));
        // An asset with fewer periods left than the slip has records only those on its line, for
        // example min(3, 2) = 2.
        line.periods = std::min<double>(slip.periods, storedNumber(r.value(3)));
        // The slip's periods, not the lowered ones, capped by what is left.
        line.amount = std::min(roundFmt(QStringLiteral("%.0f"), perPeriod * slip.periods), undepreciated);
        lines.push_back(line);
    }
    return lines;
}

// An empty first month, a missing style or an empty run is refused before any number is drawn.
Expected<QString> saveSlip(qdb::Connection &connection, const Slip &slip, const std::vector<RunLine> &lines,
                           const QString &user, const QString &today)
{
    if (slip.firstMonth.trimmed().isEmpty())
        return Result::refused(QStringLiteral("折舊日期不可以為空!"));
    if (slip.periods <= 0)
        return Result::refused(QStringLiteral("請先選擇攤提方式!"));
    if (lines.empty())
        return Result::refused(QStringLiteral("尚未攤提!"));
    const NumberSource source = slipNumbers(slip.comp);
    const QString stem = slipStem(slip.firstMonth);
    // A slip that already carries a number keeps it. Otherwise nextNumber proposes the next one
    // after the stem.
    QString proposed = slip.number;
    if (proposed.isEmpty()) {
        const Expected<QString> next = nextNumber(connection, source, stem);
        if (!next)
            return next.result();
        proposed = *next;
    }
    // The total of the line amounts becomes the slip's for_brsum.
    double total = 0;
    for (const RunLine &line : lines)
        total += line.amount;
    // saveNumbered runs the lambda with the number it settles on. The month and asset checks come
    // first, so a clash writes nothing; then the lines, the slip row and the asset rebuild all use
    // that number.
    const Expected<NumberClaim> saved = saveNumbered(connection, source, proposed, stem, [&](const QString &number) {
        if (Result free = checkMonthsFree(connection, slip); !free)
            return free;
        if (Result kept = checkAssetsKept(connection, slip.comp, lines); !kept)
            return kept;
        // Each line keeps the asset's figures as they stood before the run.
        for (const RunLine &line : lines) {
            // Each line is copied from the asset's current `fortune` row by an insert-select, with
            // the slip's month, number, amount, style, last month and periods bound in. A missing
            // asset would insert nothing, and checkAssetsKept has already refused that case.
            if (!connection.exec(
                    QStringLiteral("insert into for_brlist_item (comp, brlist_data, brlist_no, for_no, for_name, "
                                   "for_ps, for_tal, for_gdata, for_get, for_save, for_xr, for_nc, for_br, for_odata, "
                                   "for_time, time_odata, for_style, brlist_data1, for_count1) "
                                   "select comp, ?, ?, for_no, for_name, for_ps, for_tal, for_gdata, for_get, "
                                   "for_save, for_xr, for_nc, ?, for_odata, for_time, time_odata, ?, ?, ? "
                                   "from fortune where comp = ? and for_no = ?"),
                    {slip.firstMonth, number, line.amount, slip.style, slip.lastMonth, line.periods, slip.comp,
                     line.asset}))
                return refusedWithError(connection);
        }
        // for_count is the number of lines and for_count1 the slip's periods. for_save and
        // for_savetime record the user and today.
        if (!connection.exec(QStringLiteral("insert into for_brlist (comp, brlist_data2, brlist_data, brlist_data1, "
                                            "brlist_no, for_count, for_brsum, for_style, for_count1, for_save, "
                                            "for_savetime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {slip.comp, slip.date, slip.firstMonth, slip.lastMonth, number, int(lines.size()), total,
                              slip.style, slip.periods, user, today}))
            return refusedWithError(connection);
        return rebuildSlipAssets(connection, slip.comp, number);
    });
    // An empty message means the failure came without text, so the connection's own error is
    // reported instead.
    if (!saved)
        return saved.message().isEmpty() ? refusedWithError(connection) : saved.result();
    // The claim's number is returned, not `proposed`.
    return saved->number;
}

Result writeBack(qdb::Connection &connection, const QString &comp, const QString &number)
{
    // Rebuilds the figures of one slip's assets in a transaction of its own, without touching the
    // slip.
    qdb::Transaction tx(connection);
    if (Result r = rebuildSlipAssets(connection, comp, number); !r)
        return r;
    return tx.commit() ? Result() : refusedWithError(connection);
}

namespace {

const QString kVoucherBars = QStringLiteral("請先刪除傳票!");

// Refused while the voucher posted for slip `number` still exists: the
// register keeps what the voucher booked. The slip's row is held.
Result checkNoVoucher(qdb::Connection &connection, const QString &comp, const QString &number)
{
    // The voucher number is read from the slip's held row. No slip row, or an empty finc_no, means
    // nothing bars the write.
    const auto slip =
        readHeldRows(connection, QStringLiteral("select finc_no from for_brlist where comp = ? and brlist_no = ?"),
                     {comp, number}, kReadFailure);
    if (!slip)
        return slip.result();
    const QString voucher = slip->empty() ? QString() : slip->front().value(0).toString();
    if (voucher.isEmpty())
        return {};
    const auto posted =
        readRows(connection, QStringLiteral("select count(*) from fincm where comp = ? and finm_no = ?"),
                 {comp, voucher}, kReadFailure);
    if (!posted)
        return posted.result();
    // A stamped voucher number bars the write only while fincm still holds that voucher. Once the
    // voucher is deleted, the stale finc_no no longer blocks, and forgetDeletedVoucher can clear
    // it.
    if (posted->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("已拋轉傳票") + voucher + QStringLiteral("，") + kVoucherBars);
    return {};
}

// Inside a write's transaction: the company's depreciation lock taken, the
// slip's voucher decided on first when `voucherBars` (a correction or a
// withdrawal), then the slip as the window showed it (its row among
// `slips`, when given, and its `lines`): reviewed meanwhile refused with
// `approvedRefusal` (when given), deleted or changed meanwhile in the
// system's words.
Result holdShownSlip(qdb::Connection &connection, const QString &comp, const QString &number, const qdb::Dataset *slips,
                     const qdb::Dataset &lines, const QString &approvedRefusal, bool voucherBars)
{
    // The lock is taken before the voucher check and the hold, so any other save that takes the
    // same lock cannot change the slip between them.
    const QStringList lockName{QStringLiteral("for_brlist"), comp};
    if (Result locked = lockForSave(connection, lockName); !locked)
        return locked;
    if (voucherBars)
        if (Result free = checkNoVoucher(connection, comp, number); !free)
            return free;
    const ShownRecord slip{lockName,
                           QStringLiteral("select for_lock from for_brlist where comp = ? and brlist_no = ?"),
                           {comp, number},
                           approvedRefusal,
                           true};
    // The lines' own query and parameters are passed on so holdAsShown can compare the stored
    // lines with those the window holds. The slip list's row is added only when a slips dataset is
    // given.
    std::vector<ShownList> shown{ShownList{&lines, lines.sql(), lines.params()}};
    if (slips)
        shown.push_back(storedRow(*slips, QStringLiteral("for_brlist"), {QStringLiteral("brlist_no")}, comp, {number}));
    return holdAsShown(connection, slip, shown);
}

} // namespace

bool refusedForVoucher(const Result &refusal)
{
    // Lets a caller recognise the refusal built by checkNoVoucher, whatever voucher number sits
    // between the prefix and kVoucherBars.
    return !refusal && refusal.message().startsWith(QStringLiteral("已拋轉傳票"))
           && refusal.message().endsWith(kVoucherBars);
}

Result saveCorrectedLines(qdb::Connection &connection, const QString &comp, const QString &number, qdb::Dataset &lines,
                          const qdb::Dataset *slips)
{
    // A line still being typed is posted into the cache before the transaction starts, so
    // updateBatch writes it too.
    if (lines.isEditing() && !lines.post())
        return Result::refused(lines.lastError());
    qdb::Transaction tx(connection);
    // The slip held under the company's depreciation lock and decided on as
    // the window showed it: turned into a voucher, reviewed, deleted or its
    // lines corrected by another clerk meanwhile, nothing is written.
    if (Result held = holdShownSlip(connection, comp, number, slips, lines, QStringLiteral("已審核不可以存檔!"), true);
        !held)
        return held;
    if (!lines.updateBatch())
        return Result::refused(lines.lastError());
    // The slip's assets are rebuilt from the corrected lines in the same transaction as the line
    // writes, so both commit together or neither does.
    if (Result r = rebuildSlipAssets(connection, comp, number); !r)
        return r;
    return tx.commit() ? Result() : refusedWithError(connection);
}

// Only the latest slip, by first month, may be deleted, and only when no posted voucher still
// exists for it.
Result checkSlipDeletable(qdb::Connection &connection, const QString &comp, const QString &number)
{
    const auto slip =
        readHeldRows(connection, QStringLiteral("select brlist_data from for_brlist where comp = ? and brlist_no = ?"),
                     {comp, number}, kReadFailure);
    if (!slip)
        return slip.result();
    if (slip->empty())
        return Result::refused(QStringLiteral("沒有折舊資料!"));
    const QString firstMonth = slip->front().value(0).toString();
    const auto later =
        readRows(connection, QStringLiteral("select count(*) from for_brlist where comp = ? and brlist_data > ?"),
                 {comp, firstMonth}, kReadFailure);
    if (!later)
        return later.result();
    // For example, with slips starting 2024/01 and 2024/04, deleting the 2024/01 slip finds one
    // later slip and is refused.
    if (later->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("不是最後一筆不可刪除!"));
    return checkNoVoucher(connection, comp, number);
}

Result deleteSlip(qdb::Connection &connection, const QString &comp, const QString &number)
{
    qdb::Transaction tx(connection);
    // Decided again under the company's depreciation lock: another clerk may
    // have saved a later slip or posted this one since the window checked.
    if (Result locked = lockForSave(connection, {QStringLiteral("for_brlist"), comp}); !locked)
        return locked;
    if (Result r = checkSlipDeletable(connection, comp, number); !r)
        return r;
    // The assets lose this slip's depreciation: its lines go before the sums.
    Result rebuilt = rebuildSlipAssets(connection, comp, number, [&]() -> Result {
        if (!connection.exec(QStringLiteral("delete from for_brlist_item where comp = ? and brlist_no = ?"),
                             {comp, number}))
            return refusedWithError(connection);
        return {};
    });
    if (!rebuilt)
        return rebuilt;
    // The slip row goes last, after its lines and the rebuild, and the commit happens only if that
    // delete succeeded.
    if (!connection.exec(QStringLiteral("delete from for_brlist where comp = ? and brlist_no = ?"), {comp, number})
        || !tx.commit())
        return refusedWithError(connection);
    return {};
}

// Builds a voucher from a reviewed slip. For each line it makes a debit to the asset's for_acct1
// account and a credit to its for_acct2 account, both of the line's for_br amount, at the
// company's NT$ rate.
Expected<QString> postVoucher(qdb::Connection &connection, const QString &comp, const QString &number,
                              const QString &user, const QString &today)
{
    const auto slip = readRows(
        connection,
        QStringLiteral("select brlist_data2, for_lock, finc_no from for_brlist where comp = ? and brlist_no = ?"),
        {comp, number}, kReadFailure);
    if (!slip)
        return slip.result();
    // writeSlipApproval stores the reviewer in for_lock, so an empty for_lock means the slip has
    // not been reviewed.
    if (slip->empty() || slip->front().value(1).toString().isEmpty())
        return Result::refused(QStringLiteral("尚未審核不可以拋轉!"));
    if (!slip->front().value(2).toString().isEmpty())
        return Result::refused(QStringLiteral("已拋轉傳票!"));
    const QString date = slip->front().value(0).toString();

    const auto currency =
        readRows(connection,
                 QStringLiteral("select cuery_no, cuery_num, cuery_for from cuery where comp = ? and cuery_no = 'NT$'"),
                 {comp}, kReadFailure);
    if (!currency)
        return currency.result();
    if (currency->empty())
        return Result::refused(QStringLiteral("沒有NT$幣別資料，無法拋轉傳票!"));

    // Left joins keep lines whose asset or accounts cannot be found, so those lines can be named
    // below instead of being dropped without notice.
    const auto lines =
        readRows(connection,
                 QStringLiteral("select i.for_no, i.for_name, i.for_br, a1.acct_4, a1.acct_CN, a2.acct_4, a2.acct_CN "
                                "from for_brlist_item i "
                                "left join fortune f on f.comp = i.comp and f.for_no = i.for_no "
                                "left join acct a1 on a1.comp = f.comp and a1.acct_4 = f.for_acct1 "
                                "left join acct a2 on a2.comp = f.comp and a2.acct_4 = f.for_acct2 "
                                "where i.comp = ? and i.brlist_no = ? order by i.for_no"),
                 {comp, number}, kReadFailure);
    if (!lines)
        return lines.result();
    // An account missing from `acct` leaves its acct_4 empty. Both accounts must be found, or
    // every asset lacking one is listed and nothing is posted.
    QStringList missing;
    for (const QVariantList &r : *lines) {
        if (r.value(3).toString().isEmpty() || r.value(5).toString().isEmpty())
            missing << r.value(0).toString();
    }
    if (!missing.isEmpty())
        return Result::refused(QStringLiteral("下列財產的折舊科目或累計折舊科目不在會計科目中，無法拋轉傳票: ")
                               + missing.join(QStringLiteral(", ")));

    Voucher voucher;
    voucher.comp = comp;
    voucher.date = date;
    voucher.enteredOn = date;
    voucher.currency = currency->front().value(0).toString();
    voucher.rate = storedNumber(currency->front().value(1));
    const QString pattern = currency->front().value(2).toString();
    // An empty currency pattern falls back to "%.0f".
    voucher.pattern = pattern.isEmpty() ? QStringLiteral("%.0f") : pattern;
    // Local amounts at the rate read to two decimals.
    const double rate = roundFmt(QStringLiteral("%.2f"), voucher.rate);
    voucher.summary = date + QStringLiteral("-固定資產攤提轉入-") + number;
    voucher.user = user;
    voucher.savedBy = user;
    voucher.savedOn = today;
    for (const QVariantList &r : *lines) {
        const double amount = storedNumber(r.value(2));
        const QString summary = r.value(1).toString() + QStringLiteral("折舊提列-") + number;
        VoucherLine expense;
        expense.account = r.value(3).toString();
        expense.accountName = r.value(4).toString();
        expense.summary = summary;
        expense.debit = amount;
        expense.localDebit = localAmount(amount, rate);
        VoucherLine accumulated;
        accumulated.account = r.value(5).toString();
        accumulated.accountName = r.value(6).toString();
        accumulated.summary = summary;
        accumulated.credit = amount;
        accumulated.localCredit = localAmount(amount, rate);
        voucher.lines.push_back(expense);
        voucher.lines.push_back(accumulated);
    }
    // The totals are computed before the balance test, so an unbalanced voucher is refused before
    // anything is written.
    voucher.computeTotals();
    if (!voucher.balances())
        return Result::refused(QStringLiteral("分錄明細借／貸不平衡！請重新確認！"));
    VoucherSession session(connection, comp);
    // The lambda receives the new voucher's number and stamps it on the slip.
    const Result written = session.addVoucher(voucher, nullptr, [&](const QString &voucherNumber) {
        // Claimed only while still reviewed and without voucher: another
        // clerk may have posted or withdrawn the slip since it was read above.
        if (!connection.exec(QStringLiteral("update for_brlist set finc_no = ? where comp = ? and brlist_no = ? "
                                            "and (finc_no is null or finc_no = '') and coalesce(for_lock, '') <> ''"),
                             {voucherNumber, comp, number}))
            return refusedWithError(connection);
        // One changed row means the slip was claimed. No changed row means a condition failed, so
        // the slip is read again to report which one.
        if (connection.affectedRows() > 0)
            return Result();
        const auto held =
            readRows(connection, QStringLiteral("select finc_no from for_brlist where comp = ? and brlist_no = ?"),
                     {comp, number}, kReadFailure);
        if (!held)
            return held.result();
        if (held->empty())
            return Result::refused(QStringLiteral("沒有折舊資料!"));
        const QString stamped = held->front().value(0).toString();
        // An empty finc_no here means the review was withdrawn. Otherwise another voucher has
        // already claimed the slip, and the message names it.
        return Result::refused(stamped.isEmpty() ? QStringLiteral("尚未審核不可以拋轉!")
                                                 : QStringLiteral("已拋轉傳票 %1!").arg(stamped));
    });
    if (!written)
        return written;
    return voucher.number;
}

// An empty `by` withdraws the review, and only then is the voucher checked, so a posted voucher
// blocks a withdrawal. No approvedRefusal is passed, so a slip reviewed meanwhile is not refused
// for that reason alone.
Result writeSlipApproval(qdb::Connection &connection, const QString &comp, const QString &number, const QString &by,
                         const QString &on, const qdb::Dataset &slips, const qdb::Dataset &lines)
{
    qdb::Transaction tx(connection);
    // Decided on the slip as the window showed it, as its correction is; a
    // withdrawal also on its voucher.
    if (Result held = holdShownSlip(connection, comp, number, &slips, lines, QString(), by.isEmpty()); !held)
        return held;
    if (!connection.exec(
            QStringLiteral("update for_brlist set for_lock = ?, for_locktime = ? where comp = ? and brlist_no = ?"),
            {by, on, comp, number})
        || !tx.commit())
        return refusedWithError(connection);
    return {};
}

// Clears a slip's finc_no when the voucher it names is gone from fincm, and returns true. It
// returns false when there is no slip, no voucher number, or the voucher still exists, and it
// opens no transaction of its own.
Expected<bool> forgetDeletedVoucher(qdb::Connection &connection, const QString &comp, const QString &number)
{
    const auto rows = readRows(connection,
                               QStringLiteral("select s.finc_no, (select count(*) from fincm v where v.comp = s.comp "
                                              "and v.finm_no = s.finc_no) from for_brlist s "
                                              "where s.comp = ? and s.brlist_no = ?"),
                               {comp, number}, kReadFailure);
    if (!rows)
        return rows.result();
    if (rows->empty() || rows->front().value(0).toString().isEmpty() || rows->front().value(1).toInt() > 0)
        return false;
    if (!connection.exec(QStringLiteral("update for_brlist set finc_no = '' where comp = ? and brlist_no = ?"),
                         {comp, number}))
        return refusedWithError(connection);
    return true;
}

Result openSlips(qdb::Dataset &slips, const QString &comp)
{
    slips.close();
    // Slips are listed by last month, then by number.
    slips.setSql(QStringLiteral("select * from for_brlist where comp = ? order by brlist_data1, brlist_no"));
    slips.setParams({comp});
    return slips.open() ? Result() : Result::refused(slips.lastError());
}

Result openSlipLines(qdb::Dataset &lines, const QString &comp, const QString &number)
{
    lines.close();
    // Cached updates keep corrections in memory until saveCorrectedLines writes them with
    // updateBatch.
    lines.setCachedUpdates(true);
    // Only lines whose time_odata is zero or more are listed.
    lines.setSql(QStringLiteral("select * from for_brlist_item where comp = ? and brlist_no = ? and time_odata >= 0 "
                                "order by for_no"));
    lines.setParams({comp, number});
    return lines.open() ? Result() : Result::refused(lines.lastError());
}

Result openCompanyRow(qdb::Dataset &company, const QString &comp)
{
    company.close();
    // The company row is matched on comp_name, using the same value the other functions take as
    // `comp`.
    company.setSql(QStringLiteral("select * from company where comp_name = ?"));
    company.setParams({comp});
    return company.open() ? Result() : Result::refused(company.lastError());
}

} // namespace quelt::assets
