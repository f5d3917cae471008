/*
 * Keeps the cheque register's rules: the two kinds, the status machine of operations and their
 * starting statuses, numbering, and the writes for single cheques and batches. A single cheque is
 * validated and checked for a duplicate number. It is then either updated in a transaction, after
 * its row is held and shown to have no history, or inserted under a newly claimed management
 * number; both paths rewrite its one registration line in che_det. postBatch validates a batch,
 * claims its number and runs writeBatch, which re-reads and holds the cheques before writing the
 * che_dep header, then a line and a status update per cheque, plus cash_op movements when the step
 * has a bank sign.
 */
#include "receivables/bankrules.h"
#include "common/likepattern.h"
#include "receivables/chequerules.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "common/capitalnumerals.h"
#include "common/currencyrows.h"
#include "common/dbread.h"
#include "platform/db/connection.h"

namespace quelt::cheque {

namespace {

// Dates are yyyy/MM/dd text. The ch_dat3 <= ? condition and postDatedCheques compare them as
// strings, which orders correctly only because the year comes first and every part is zero-padded.
const QString kDateFormat = QStringLiteral("yyyy/MM/dd");
const QString kNotProcessed = QStringLiteral("未處理");

Result failed(qdb::Connection &db)
{
    return Result::refused(db.lastError());
}

// Whitespace-only text counts as empty.
bool isEmpty(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Received cheques past "未處理" are taken from the bank they were
// deposited with; issued ones from the account they are drawn on.
QString bankColumn(const BatchHeader &header)
{
    if (header.kind == kPayable)
        return QStringLiteral("ch_nbid");
    // An empty name tells offeredChequesSql and heldCheques to add no bank condition, so a
    // received 未處理 batch is not narrowed by header.bank.
    return header.from == kNotProcessed ? QString() : QStringLiteral("ch_cbid");
}

} // namespace

// Any text other than kPayable, including an empty or unknown kind, gets the receivable table.
// Both tables are built once, on the first call.
const ChequeKind &chequeKind(const QString &kind)
{
    static const ChequeKind receivable{
        kReceivable,
        QStringLiteral("R"),
        QStringLiteral("C"),
        {QStringLiteral("自支票"), QStringLiteral("自本票"), QStringLiteral("客支票"), QStringLiteral("客本票")},
        {kNotProcessed, QStringLiteral("保證票"), QStringLiteral("庫存票")},
        QStringLiteral("收票日期"),
        QStringLiteral("開票人"),
        QStringLiteral("開票簡稱"),
        true};
    static const ChequeKind payable{kPayable,
                                    QStringLiteral("A"),
                                    QStringLiteral("S"),
                                    {QStringLiteral("自支票"), QStringLiteral("自本票")},
                                    {kNotProcessed, QStringLiteral("保證票")},
                                    QStringLiteral("付票日期"),
                                    QStringLiteral("收票人"),
                                    QStringLiteral("收票簡稱"),
                                    false};
    return kind == kPayable ? payable : receivable;
}

// Each step lists the kind, the operation, the statuses a cheque must be in to take it, and a bank
// sign. A non-zero sign makes writeBatch hold the bank account and write a cash_op movement of
// amount times sign. For example, a received 兌現 of 5,000 books +5,000 and an issued one books
// -5,000.
const std::vector<StatusStep> &statusMachine()
{
    // The literals are split on single spaces, so a doubled space would add an empty status.
    auto list = [](const char *words) { return QString::fromUtf8(words).split(QLatin1Char(' ')); };
    static const std::vector<StatusStep> steps{
        {kReceivable, QStringLiteral("未處理"), list("託收 貼借 退票 轉客票 換票 兌現調整 保證票 庫存票"), 0},
        {kReceivable, QStringLiteral("託收"), list("未處理 庫存票"), 0},
        {kReceivable, QStringLiteral("貼借"), list("託收 兌現調整"), 0},
        {kReceivable, QStringLiteral("退票"), list("未處理 託收 兌現調整 保證票 庫存票"), 0},
        {kReceivable, QStringLiteral("作廢"), list("未處理 託收 退票"), 0},
        {kReceivable, QStringLiteral("兌現"), list("託收 兌現調整"), +1},
        {kReceivable, QStringLiteral("兌現調整"), list("貼借 兌現"), -1},
        {kReceivable, QStringLiteral("貼借兌現"), list("貼借"), 0},
        {kReceivable, QStringLiteral("庫存票"), list("未處理"), 0},
        {kPayable, QStringLiteral("未處理"), list("作廢 換票 兌現調整 保證票 保證票取回 票被領取"), 0},
        {kPayable, QStringLiteral("作廢"), list("未處理 兌現調整 保證票 票被領取"), 0},
        {kPayable, QStringLiteral("兌現"), list("兌現調整 票被領取"), -1},
        {kPayable, QStringLiteral("兌現調整"), list("兌現"), +1},
        {kPayable, QStringLiteral("保證票取回"), list("保證票"), 0},
        {kPayable, QStringLiteral("票被領取"), list("未處理"), 0},
    };
    return steps;
}

// A linear search that returns the first match. The pointer stays valid because the vector is a
// function-local static.
const StatusStep *statusStep(const QString &kind, const QString &operation)
{
    for (const StatusStep &step : statusMachine())
        if (step.kind == kind && step.operation == operation)
            return &step;
    return nullptr;
}

// Operation names in table order, for example nine for kReceivable; an unknown kind gives an empty
// list.
QStringList operations(const QString &kind)
{
    QStringList result;
    for (const StatusStep &step : statusMachine())
        if (step.kind == kind)
            result << step.operation;
    return result;
}

// An unknown kind or operation gives an empty list, so every contains test on it fails and
// offeredChequesSql offers nothing.
QStringList startingStatuses(const QString &kind, const QString &operation)
{
    const StatusStep *step = statusStep(kind, operation);
    return step ? step->from : QStringList();
}

// Eleven fixed names, independent of statusMachine: adding an operation there does not add it
// here.
QStringList displayStatuses()
{
    return QString::fromUtf8("未處理 託收 貼借 退票 作廢 兌現 兌現調整 保證票取回 票被領取 貼借兌現 庫存票")
        .split(QLatin1Char(' '));
}

QString expectedDate(const QString &due)
{
    // The result is three days after the due date, crossing month ends through QDate; the 30th of
    // a 31-day month gives the 2nd of the next. Text that does not parse as yyyy/MM/dd after
    // trimming gives an empty string.
    const QDate date = QDate::fromString(due.trimmed(), kDateFormat);
    return date.isValid() ? date.addDays(3).toString(kDateFormat) : QString();
}

// Management numbers live in che.ch_no2 and batch numbers in che_dep.dep_no, each counted per
// company.
NumberSource managementNumbers(const QString &comp)
{
    return NumberSource::cashier(QStringLiteral("che"), QStringLiteral("ch_no2"), comp);
}

NumberSource batchNumbers(const QString &comp)
{
    return NumberSource::cashier(QStringLiteral("che_dep"), QStringLiteral("dep_no"), comp);
}

Expected<QString> nextManagementNumber(qdb::Connection &db, const QString &kind, const QString &date,
                                       const QString &comp)
{
    // numberStem builds the stem from the kind's letter and the date. saveCheque passes the
    // received date, so a cheque is numbered by its receipt day.
    return nextNumber(db, managementNumbers(comp), numberStem(chequeKind(kind).letter, date));
}

Expected<QString> nextBatchNumber(qdb::Connection &db, const QString &date, const QString &comp)
{
    return nextNumber(db, batchNumbers(comp), numberStem(QStringLiteral("D"), date));
}

// Fields are checked in a fixed order, and only the first gap is reported.
Result checkCheque(const Cheque &cheque)
{
    if (isEmpty(cheque.number))
        return Result::refused(QStringLiteral("請輸入票據號碼！"));
    if (isEmpty(cheque.party))
        return Result::refused(QStringLiteral("請輸入對象！"));
    if (isEmpty(cheque.draweeBank))
        return Result::refused(QStringLiteral("請輸入票面銀行！"));
    if (isEmpty(cheque.due))
        return Result::refused(QStringLiteral("請輸入到期日！"));
    if (cheque.amount.isNull() || cheque.amount.toString().trimmed().isEmpty() || !(cheque.amount.toDouble() > 0))
        return Result::refused(QStringLiteral("票據金額必需大於0！"));
    return {};
}

// Any stored row with the same company, kind and number refuses, unless it is the cheque being
// edited. With an empty management number, as for a new cheque, every match refuses. Example:
// editing cheque X, whose own row carries the number, passes; a second row carrying it refuses.
Result checkChequeNumber(qdb::Connection &db, const QString &comp, const QString &kind, const QString &number,
                         const QString &managementNumber)
{
    const auto found = db.rows(QStringLiteral("select ch_no2 from che where comp = ? and ch_type = ? and ch_no = ?"),
                               {comp, kind, number});
    for (const QVariantList &row : found)
        if (row.value(0).toString() != managementNumber || managementNumber.isEmpty())
            return Result::refused(QStringLiteral("票據號碼重複！請重新輸入！"));
    return {};
}

// Only the first matching row is used; no match gives a refusal.
Expected<ChequeParty> findParty(qdb::Connection &db, const QString &comp, const QString &partyType,
                                const QString &number)
{
    const auto found =
        db.rows(QStringLiteral("select cus_no, cus_name from custom where comp = ? and cus_type = ? and cus_no = ?"),
                {comp, partyType, number});
    if (found.empty())
        return Result::refused(QStringLiteral("無此對象！請重新輸入對象！"));
    return ChequeParty{found.front().value(0).toString(), found.front().value(1).toString()};
}

// Issued cheques are drawn on the company's own bank rows, with account and currency. Received
// cheques are looked up in not_bank with no company condition and come back with empty account and
// currency.
Expected<DraweeBank> findDraweeBank(qdb::Connection &db, const QString &comp, const QString &kind,
                                    const QString &number)
{
    const auto found =
        kind == kPayable
            ? db.rows(QStringLiteral(
                          "select bank_no, bank_name, bank_acc, bank_cur from bank where comp = ? and bank_no = ?"),
                      {comp, number})
            : db.rows(QStringLiteral("select not_no, not_name, '', '' from not_bank where not_no = ?"), {number});
    if (found.empty())
        return Result::refused(QStringLiteral("無此銀行！請重新輸入銀行！"));
    const QVariantList &row = found.front();
    return DraweeBank{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                      row.value(3).toString()};
}

namespace {

/// Holds the cheque till the transaction ends, so a batch posted by another
/// clerk meanwhile is seen by the checks that follow.
Result holdCheque(qdb::Connection &db, const QString &comp, const QString &managementNumber)
{
    const auto held = readHeldRows(db, QStringLiteral("select ch_no2 from che where comp = ? and ch_no2 = ?"),
                                   {comp, managementNumber}, QStringLiteral("票據讀取失敗"));
    return held.result();
}

} // namespace

// Counts every che_det line naming the cheque. writeCheque keeps exactly one registration line, so
// 0 or 1 passes, while 2 or more means something else has written lines for it. An invalid scalar
// is a database failure, not a zero count.
Result checkUntouched(qdb::Connection &db, const QString &comp, const QString &managementNumber)
{
    const QVariant lines = db.scalar(QStringLiteral("select count(*) from che_det where comp = ? and det_chno2 = ?"),
                                     {comp, managementNumber});
    if (!lines.isValid())
        return failed(db);
    if (lines.toInt() > 1)
        return Result::refused(QStringLiteral("票據已有異動歷史，不得更動！"));
    return {};
}

namespace {

// If holdAccounts refuses for a payable cheque, nothing is written.
Result writeCheque(qdb::Connection &db, const Cheque &c, bool fresh)
{
    // A payable cheque's drawee is one of the company's bank accounts.
    if (c.kind == kPayable)
        if (Result held = quelt::bank::holdAccounts(db, c.comp, {c.draweeBank}); !held)
            return held;
    // The first fifteen values line up with the first fifteen columns of both the insert and the
    // update. The insert appends user, entry time, company and management number; the update
    // appends its where values. A column added to one list needs its value and the other list
    // changed at the same position.
    const QVariantList values{
        c.kind, c.number,   c.form,       c.received,   c.party,         c.partyName, c.currency,  c.amount.toDouble(),
        c.due,  c.expected, c.draweeBank, c.draweeName, c.draweeAccount, c.status,    c.statusDate};
    // fresh picks insert for a new cheque and update for an existing one. The registration line is
    // then deleted and reinserted keyed by det_depno equal to the management number, with det_sn
    // 1. Re-saving therefore leaves one line carrying the new status and amount.
    const bool ok =
        fresh
            ? db.exec(QStringLiteral("insert into che (ch_type, ch_no, ch_qu, ch_dat1, ch_ip, ch_att, ch_cur, ch_amou, "
                                     "ch_dat2, ch_dat4, ch_nbid, ch_nbname, ch_nbacc, ch_stat, ch_dat3, ch_user, "
                                     "ch_usertime, comp, ch_no2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?)"),
                      QVariantList(values) << c.user << c.enteredOn << c.comp << c.managementNumber)
            : db.exec(QStringLiteral("update che set ch_type = ?, ch_no = ?, ch_qu = ?, ch_dat1 = ?, ch_ip = ?, "
                                     "ch_att = ?, ch_cur = ?, ch_amou = ?, ch_dat2 = ?, ch_dat4 = ?, ch_nbid = ?, "
                                     "ch_nbname = ?, ch_nbacc = ?, ch_stat = ?, ch_dat3 = ? "
                                     "where comp = ? and ch_no2 = ?"),
                      QVariantList(values) << c.comp << c.managementNumber);
    // The registration line follows the saved values.
    const bool lineOk =
        ok
        && db.exec(QStringLiteral("delete from che_det where comp = ? and det_depno = ? and det_pro = ?"),
                   {c.comp, c.managementNumber, kRegistration})
        && db.exec(QStringLiteral("insert into che_det (comp, det_chno, det_chno2, det_depno, det_sn, det_stat2, "
                                  "det_type, det_pro, det_dat, det_chamou) values (?, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
                   {c.comp, c.number, c.managementNumber, c.managementNumber, c.status, c.kind, kRegistration,
                    c.received, c.amount.toDouble()});
    return lineOk ? Result() : Result::refused(db.lastError());
}

} // namespace

Result saveCheque(qdb::Connection &db, Cheque &cheque, bool *renumbered)
{
    // Reset first, so it reads false on every refusal.
    if (renumbered)
        *renumbered = false;
    if (Result checked = checkCheque(cheque); !checked)
        return checked;
    if (Result free = checkChequeNumber(db, cheque.comp, cheque.kind, cheque.number, cheque.managementNumber); !free)
        return free;
    // A cheque with a management number is an existing row. It is held before its history is
    // counted, so the count cannot change between the check and the update.
    if (!cheque.managementNumber.isEmpty()) {
        qdb::Transaction transaction(db);
        if (Result held = holdCheque(db, cheque.comp, cheque.managementNumber); !held)
            return held;
        if (Result untouched = checkUntouched(db, cheque.comp, cheque.managementNumber); !untouched)
            return untouched;
        if (Result written = writeCheque(db, cheque, false); !written)
            return written;
        // A failed commit reports the connection's error. Every early return above leaves without
        // committing.
        return transaction.commit() ? Result() : failed(db);
    }
    // The stem uses the received date, the same date nextManagementNumber receives below.
    const QString stem = numberStem(chequeKind(cheque.kind).letter, cheque.received);
    const Expected<QString> next = nextManagementNumber(db, cheque.kind, cheque.received, cheque.comp);
    if (!next)
        return next.result();
    const Expected<NumberClaim> saved =
        saveNumbered(db, managementNumbers(cheque.comp), *next, stem, [&](const QString &claimed) {
            // Each claimed number is stored on the cheque before writing, because writeCheque
            // inserts ch_no2 from it. The final number is copied from saved afterwards.
            cheque.managementNumber = claimed;
            return writeCheque(db, cheque, true);
        });
    if (!saved) {
        // Cleared on failure, so the next save takes the new-cheque path again instead of updating
        // a row that was never written.
        cheque.managementNumber.clear();
        return saved.result();
    }
    cheque.managementNumber = saved->number;
    if (renumbered)
        *renumbered = saved->renumbered;
    return {};
}

// Uses the same hold and history check as an edit. The registration line is deleted first, then
// the cheque; if either fails, the function returns without committing.
Result deleteCheque(qdb::Connection &db, const QString &comp, const QString &managementNumber)
{
    qdb::Transaction transaction(db);
    if (Result held = holdCheque(db, comp, managementNumber); !held)
        return held;
    if (Result untouched = checkUntouched(db, comp, managementNumber); !untouched)
        return untouched;
    if (!db.exec(QStringLiteral("delete from che_det where comp = ? and det_depno = ? and det_pro = ?"),
                 {comp, managementNumber, kRegistration})
        || !db.exec(QStringLiteral("delete from che where comp = ? and ch_no2 = ?"), {comp, managementNumber}))
        return failed(db);
    return transaction.commit() ? Result() : failed(db);
}

// Company and currency are not among the five fields checked.
Result checkBatchHeader(const BatchHeader &header)
{
    for (const QString *value : {&header.date, &header.kind, &header.operation, &header.bank, &header.from})
        if (isEmpty(*value))
            return Result::refused(QStringLiteral("處理日期、銀行編號、票據類別、作業類別、原始狀態皆不得為空！"));
    return {};
}

void offeredChequesSql(const BatchHeader &header, const QString &keyword, QString &sql, QVariantList &params)
{
    // The ch_dat3 <= date condition leaves out cheques whose last status date is later than the
    // batch date. For example, a batch dated the 5th does not offer a cheque whose status changed
    // on the 6th.
    sql = QStringLiteral("select * from che where comp = ? and ch_type = ? and ch_dat3 <= ? and ch_stat = ? "
                         "and ch_cur = ?");
    params = {header.comp, header.kind, header.date, header.from, header.currency};
    if (!keyword.isEmpty()) {
        // The keyword is matched against either number, with '!' as the escape character the
        // generated pattern must use.
        sql += QStringLiteral(" and (ch_no like ? escape '!' or ch_no2 like ? escape '!')");
        const QString pattern = quelt::literalContainsPattern(keyword);
        params << pattern << pattern;
    }
    if (const QString column = bankColumn(header); !column.isEmpty()) {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
        params << header.bank;
    }
    // A starting status the operation does not accept offers nothing.
    if (!startingStatuses(header.kind, header.operation).contains(header.from))
        sql += QStringLiteral(" and 1 = 0");
    // Ordered by cheque number, then management number, so cheques sharing a number sit together.
    sql += QStringLiteral(" order by ch_no, ch_no2");
}

namespace {

// The cheques of a batch as stored now, held till the batch's transaction
// ends: those that no longer meet the batch's starting status, currency or
// bank (or are gone), each by its cheque number and the status it has now,
// and the stored amount of each.
struct HeldCheques {
    // One entry per line that no longer fits: the cheque number followed by its present status in
    // full-width brackets, or by 已刪除 when its row is gone.
    QStringList stale;
    // Recorded for every row read, whether or not it still fits.
    QHash<QString, double> amounts; // by management number
};

// Read 500 a statement and held, so that another clerk's batch on the same
// cheques, or an edit of one, waits and then finds them moved on or changed.
Expected<HeldCheques> heldCheques(qdb::Connection &db, const BatchHeader &header, const std::vector<BatchLine> &lines)
{
    const QString column = bankColumn(header);
    HeldCheques held;
    QHash<QString, QString> statusOf;
    QSet<QString> fitting;
    // Each statement binds at most 500 management numbers on top of the four or five header
    // values. For example, 1,200 lines take three reads: 500, 500 and 200.
    constexpr size_t kChunk = 500;
    for (size_t start = 0; start < lines.size(); start += kChunk) {
        const size_t end = std::min(lines.size(), start + kChunk);
        QStringList marks;
        // Parameters follow the statement text. The fit test's kind, status, currency and optional
        // bank come first because the case expression precedes the where clause, then the company,
        // then the chunk's numbers.
        QVariantList params{header.kind, header.from, header.currency};
        if (!column.isEmpty())
            params << header.bank;
        params << header.comp;
        for (size_t i = start; i < end; ++i) {
            marks << QStringLiteral("?");
            params << lines[i].managementNumber;
        }
        // Testing the fit inside the select lets one held read return every row, fitting or not,
        // so a cheque that moved on can be reported with its present status.
        const QString fits =
            QStringLiteral("ch_type = ? and ch_stat = ? and ch_cur = ?")
            + (column.isEmpty() ? QString() : QStringLiteral(" and ") + column + QStringLiteral(" = ?"));
        const auto rows =
            readHeldRows(db,
                         QStringLiteral("select ch_no2, ch_stat, case when ") + fits
                             + QStringLiteral(" then 1 else 0 end, ch_amou from che where comp = ? and ch_no2 in (")
                             + marks.join(QLatin1Char(',')) + QStringLiteral(") order by ch_no2"),
                         params, QStringLiteral("票據讀取失敗"));
        if (!rows)
            return rows.result();
        for (const QVariantList &row : *rows) {
            statusOf.insert(row.value(0).toString(), row.value(1).toString());
            if (row.value(2).toInt() == 1)
                fitting.insert(row.value(0).toString());
            held.amounts.insert(row.value(0).toString(), storedNumber(row.value(3)));
        }
    }
    // A line fits only if its row was read and matched; a row never read is reported as deleted.
    for (const BatchLine &line : lines) {
        if (fitting.contains(line.managementNumber))
            continue;
        const auto status = statusOf.constFind(line.managementNumber);
        held.stale << line.number
                          + (status == statusOf.cend() ? QStringLiteral("（已刪除）")
                                                       : QStringLiteral("（") + *status + QStringLiteral("）"));
    }
    return held;
}

bool sameAmount(double a, double b)
{
    // Amounts are equal within a relative 1e-9, floored at 1 so small amounts compare absolutely.
    // For example, 1,000 and 1,000.0000001 differ by 1e-7, which is under 1e-6, so they count as
    // the same.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

Result movedOn(const QStringList &cheques)
{
    return Result::refused(
        QStringLiteral("下列票據已不在原始狀態、幣別或銀行，請重新選取：%1").arg(cheques.join(QStringLiteral("、"))));
}

Result writeBatch(qdb::Connection &db, const BatchHeader &h, const std::vector<BatchLine> &lines,
                  const StatusStep &step)
{
    // The held read comes before any write, so the checks below and the writes see the same locked
    // rows.
    const Expected<HeldCheques> held = heldCheques(db, h, lines);
    if (!held)
        return held.result();
    // Stale cheques are refused first, so every line reaching the amount check has an entry in
    // held->amounts.
    if (!held->stale.isEmpty())
        return movedOn(held->stale);
    // The total, the lines and the bank movements are the amounts the
    // window showed: an amount changed since then refuses the batch.
    for (const BatchLine &line : lines)
        if (!sameAmount(held->amounts.value(line.managementNumber), line.amount))
            return Result::refused(kChangedMeanwhile);
    // The batch's bank account, named on its movements or as the collecting
    // bank of its cheques.
    if (step.bankSign != 0 || (h.kind == kReceivable && h.operation == QStringLiteral("託收")))
        if (Result account = quelt::bank::holdAccounts(db, h.comp, {h.bank}); !account)
            return account;
    // The total is summed from the shown amounts, which the check above matched to the stored
    // ones.
    double total = 0;
    for (const BatchLine &line : lines)
        total += line.amount;
    // The header keeps the starting status in dep_stat1 and the operation in dep_stat2; enteredOn
    // fills both dep_datn and dep_usertime.
    bool ok = db.exec(QStringLiteral("insert into che_dep (comp, dep_no, dep_dat, dep_type, dep_bank, dep_bname, "
                                     "dep_acc, dep_cur, dep_stat1, dep_stat2, dep_datn, dep_user, dep_usertime, "
                                     "dep_tol) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {h.comp, h.number, h.date, h.kind, h.bank, h.bankName, h.account, h.currency, h.from, h.operation,
                       h.enteredOn, h.user, h.enteredOn, total});
    CurrencyTerms currency;
    // The currency rate and pattern are read only when movements will be written.
    if (ok && step.bankSign != 0)
        currency = currencyTerms(db, h.comp, h.currency);
    // side prefixes the movement type and memo, for example 應付-兌現.
    const QString side = h.kind == kPayable ? QStringLiteral("應付") : QStringLiteral("應收");
    // Collecting stores the batch's bank, account and date on each cheque; cashing stamps ch_dat5
    // with the batch date.
    const bool collecting = h.kind == kReceivable && h.operation == QStringLiteral("託收");
    const bool cashing = h.operation == QStringLiteral("兌現");
    for (const BatchLine &line : lines) {
        if (!ok)
            break;
        // Each cheque gets one processing line under the batch number, with the operation as its
        // status.
        ok = db.exec(QStringLiteral("insert into che_det (comp, det_chno, det_chno2, det_depno, det_stat2, det_type, "
                                    "det_pro, det_dat, det_chamou) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {h.comp, line.number, line.managementNumber, h.number, h.operation, h.kind, kProcessing, h.date,
                      line.amount},
                     qdb::Prepare::Reuse);
        if (ok) {
            QString set = QStringLiteral("ch_stat = ?, ch_dat3 = ?");
            QVariantList values{h.operation, h.date};
            if (cashing) {
                set += QStringLiteral(", ch_dat5 = ?");
                values << h.date;
            }
            if (collecting) {
                set += QStringLiteral(", ch_cbid = ?, ch_cbname = ?, ch_cbdat = ?, ch_cbacc = ?");
                values << h.bank << h.bankName << h.date << h.account;
            }
            // Only a cheque still in the starting status moves on.
            ok = db.exec(QStringLiteral("update che set ") + set
                             + QStringLiteral(" where comp = ? and ch_no2 = ? and ch_stat = ?"),
                         values << h.comp << line.managementNumber << h.from, qdb::Prepare::Reuse);
            // An update that touched no row means the cheque is no longer in the starting status.
            // The refusal names only that cheque and returns before its movement is written.
            if (ok && db.affectedRows() != 1)
                return movedOn({line.number});
        }
        // cop_amou keeps the plain amount and cop_lamou the signed one, and every movement shares
        // the batch number as cop_no. For example, an issued 兌現 of 5,000 stores 5,000 and -5,000.
        if (ok && step.bankSign != 0)
            ok = db.exec(
                QStringLiteral("insert into cash_op (comp, cop_no, cop_dat, cop_user, cop_bid, cop_bacc, "
                               "cop_bname, cop_amou, cop_type, cop_memo, cop_lamou, cop_cur, cop_num, "
                               "cop_for, cop_dat2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {h.comp, h.number, h.date, h.user, h.bank, h.account, h.bankName, line.amount,
                 QString(side + QLatin1Char('-') + h.operation),
                 QString(side + QStringLiteral("票據處裡 票據號碼:") + line.number + QLatin1Char(' ') + h.operation),
                 step.bankSign * line.amount, h.currency, currency.rate, currency.pattern, h.enteredOn},
                qdb::Prepare::Reuse);
    }
    // After a failure the loop has stopped, and the failing statement's error is returned.
    return ok ? Result() : Result::refused(db.lastError());
}

} // namespace

Expected<int> chequesAwaitingTransfer(qdb::Connection &db, const QString &comp, const QString &kind)
{
    // Counts account rows that carry a cheque number but whose acct_m header has no finc_no.
    // Payable uses the 應付 side and every other kind uses 應收. An invalid scalar is a database
    // failure.
    const QVariant count = db.scalar(
        QStringLiteral("select count(*) from acct_check c join acct_m m on m.comp = c.comp and m.acct_no = c.acct_no "
                       "and m.acct_type = c.acct_type where c.comp = ? and c.acct_type = ? and c.acct_checkno <> '' "
                       "and (m.finc_no is null or m.finc_no = '')"),
        {comp, kind == kPayable ? QStringLiteral("應付") : QStringLiteral("應收")});
    if (!count.isValid())
        return failed(db);
    return count.toInt();
}

Expected<QStringList> postDatedCheques(qdb::Connection &db, const BatchHeader &header,
                                       const std::vector<BatchLine> &lines)
{
    QStringList early;
    // Only 兌現 and 貼借兌現 are checked; other operations return an empty list without reading.
    if (header.operation != QStringLiteral("兌現") && header.operation != QStringLiteral("貼借兌現"))
        return early;
    for (const BatchLine &line : lines) {
        bool ok = false;
        const auto rows = db.rows(QStringLiteral("select ch_dat2 from che where comp = ? and ch_no2 = ?"),
                                  {header.comp, line.managementNumber}, &ok);
        if (!ok)
            return failed(db);
        // A missing row gives an empty due date, which never compares greater than the batch date,
        // so that cheque is not listed.
        const QString due = rows.empty() ? QString() : rows.front().value(0).toString();
        // Compared as yyyy/MM/dd text: a due date in a later month sorts after the batch date and
        // is listed.
        if (due > header.date)
            early << QStringLiteral("%1 (到期日 %2)").arg(line.number, due);
    }
    return early;
}

// The checks run in order before numbering touches the database: lines and total, header fields,
// then the step and its starting status.
Result postBatch(qdb::Connection &db, BatchHeader &header, const std::vector<BatchLine> &lines, bool *renumbered)
{
    if (renumbered)
        *renumbered = false;
    double total = 0;
    for (const BatchLine &line : lines)
        total += line.amount;
    // A batch whose amounts sum to zero or less is refused as empty, for example a single line of
    // 0.
    if (lines.empty() || !(total > 0))
        return Result::refused(QStringLiteral("請選擇處裡票據！"));
    if (Result checked = checkBatchHeader(header); !checked)
        return checked;
    const StatusStep *step = statusStep(header.kind, header.operation);
    // The same rule that makes offeredChequesSql offer nothing refuses the batch here.
    if (!step || !step->from.contains(header.from))
        return Result::refused(QStringLiteral("作業類別不能處理此原始狀態的票據！"));
    const Expected<QString> next = nextBatchNumber(db, header.date, header.comp);
    if (!next)
        return next.result();
    const Expected<NumberClaim> saved =
        saveNumbered(db, batchNumbers(header.comp), *next, numberStem(QStringLiteral("D"), header.date),
                     [&](const QString &claimed) {
                         // Stored before writing, so the header, lines and movements carry the
                         // claimed number; the final number is copied from saved.
                         header.number = claimed;
                         return writeBatch(db, header, lines, *step);
                     });
    if (!saved)
        return saved.result();
    header.number = saved->number;
    if (renumbered)
        *renumbered = saved->renumbered;
    return {};
}

// One read per line, with results returned in line order. A cheque whose row is gone keeps the
// line's own amount.
Expected<std::vector<double>> storedAmounts(qdb::Connection &db, const QString &comp,
                                            const std::vector<BatchLine> &lines)
{
    std::vector<double> amounts;
    amounts.reserve(lines.size());
    for (const BatchLine &line : lines) {
        const auto rows = readRows(db, QStringLiteral("select ch_amou from che where comp = ? and ch_no2 = ?"),
                                   {comp, line.managementNumber}, QStringLiteral("票據讀取失敗"));
        if (!rows)
            return rows.result();
        amounts.push_back(rows->empty() ? line.amount : storedNumber(rows->front().value(0)));
    }
    return amounts;
}

Result setBatchReview(qdb::Connection &db, const QString &comp, const QString &number, const QString &user,
                      const QString &day)
{
    qdb::Transaction transaction(db);
    // An empty user clears both lock fields, since the time is then a null string; otherwise the
    // given day is stored.
    if (!db.exec(QStringLiteral("update che_dep set dep_lock = ?, dep_locktime = ? where comp = ? and dep_no = ?"),
                 {user, user.isEmpty() ? QString() : day, comp, number}))
        return failed(db);
    return transaction.commit() ? Result() : failed(db);
}

// Builds the words from the last digit leftwards by prepending. Within each group of four,
// positions take 拾, 佰 and 仟. Groups start at p 5 (萬) and p 9 (億) and get their mark only if one of
// their digits is non-zero. For example, 105 gives numerals[1] 佰 numerals[0] numerals[5] 元整, and 0
// gives 元整 alone.
QString amountInCapitals(qint64 amount)
{
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    const auto &numerals = capitalNumerals();
    const QString digits = QString::number(amount);
    const int length = int(digits.size());
    auto digitAt = [&](int p) { return p >= 1 && p <= length ? digits.at(length - p).digitValue() : 0; };
    QString text;
    for (int p = 1; p <= length; ++p) {
        const int digit = digitAt(p);
        const int right = digitAt(p - 1);
        const int unit = (p - 1) % 4;
        const bool groupStart = p > 1 && unit == 0;
        if (unit != 0 && digit != 0)
            text.prepend(units[unit]);
        // A zero opening a group is spoken when the digit to its right is non-zero. For example,
        // 101,000 gives 拾萬 numerals[0] numerals[1] 仟 元整.
        if (groupStart && digit == 0 && right != 0)
            text.prepend(numerals[0]);
        if (groupStart) {
            bool groupUsed = false;
            for (int q = p; q < p + 4; ++q)
                groupUsed = groupUsed || digitAt(q) != 0;
            if (groupUsed)
                text.prepend(p == 5 ? QStringLiteral("萬") : QStringLiteral("億"));
        }
        // A zero is silent at the end, after another zero, or at a group start. A leading 1 in the
        // tens place is silent too: 15 gives 拾 numerals[5] 元整, and 100,500 gives 拾萬 numerals[0]
        // numerals[5] 佰 元整.
        const bool silent = (p == 1 && digit == 0) || (digit == 0 && right == 0) || (digit == 0 && groupStart)
                            || (digit == 1 && p == length && unit == 1);
        if (!silent)
            text.prepend(numerals[digit]);
    }
    return text + QStringLiteral("元整");
}

Expected<QString> amountInCapitals(const QString &amount)
{
    static const QRegularExpression number(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d*))?$"));
    // Commas and outer spaces go first. The pattern takes an optional minus, digits and an
    // optional fraction, so ".5" and "1e3" are refused.
    const QString plain = QString(amount).remove(QLatin1Char(',')).trimmed();
    const QRegularExpressionMatch match = number.match(plain);
    if (!match.hasMatch())
        return Result::refused(QStringLiteral("「%1」不是正確的金額！").arg(amount));
    QString whole = match.captured(2);
    // Leading zeros are dropped but one digit stays, so "000" becomes "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    const bool fraction = match.captured(3).contains(nonZeroDigit);
    // A minus is refused only on a non-zero value: "-0" and "-0.00" pass as zero.
    if (!match.captured(1).isEmpty() && (whole != QStringLiteral("0") || fraction))
        return Result::refused(QStringLiteral("支票金額不得為負數！"));
    // A fraction of zeros only, as in "1,200.00", is allowed; "1,200.50" is refused.
    if (fraction)
        return Result::refused(QStringLiteral("支票金額必須為整數！"));
    // Twelve digits keep the value within qint64 and within the 億 group the integer overload
    // names, up to 999,999,999,999.
    if (whole.size() > 12)
        return Result::refused(QStringLiteral("支票金額不得超過十二位數！"));
    return amountInCapitals(whole.toLongLong());
}

ChequeDateParts splitChequeDate(const QString &date)
{
    bool ok = false;
    const int year = date.left(4).toInt(&ok);
    // The year is the first four characters minus 1911, so 2000 gives 89. Month and day are cut
    // from fixed positions of yyyy/MM/dd text, and a non-numeric year leaves the year empty while
    // month and day are still cut.
    return {ok ? QString::number(year - 1911) : QString(), date.mid(5, 2), date.mid(8, 2)};
}

} // namespace quelt::cheque
