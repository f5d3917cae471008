/*
 * Implements the invoice roll operations on the `inv_set` table: building a run's numbers, writing
 * them into a roll, clearing a period, finding and taking the lowest unused number, giving numbers
 * back, and formatting an invoice's amount digits and goods names. Generation and clearing each
 * open a transaction and take the period lock before they read, so two of them on the same
 * company, year and period run one after the other. Taking a number depends on an update whose
 * condition repeats the expected `inv_memo`, so an entry another writer changed is left alone and
 * the next candidate is tried. Taking and releasing open no transaction of their own.
 */
#include "invoices/invoicerolls.h"

#include <QRegularExpression>
#include <QSet>

#include "common/capitalnumerals.h"
#include "common/dbread.h"
#include "common/numfmt.h"
#include "platform/db/connection.h"

namespace quelt {
namespace {

const QString BadStart = QStringLiteral("請輸入起始號碼輸入錯誤!");
// Numbers wrap modulo this value: 99999999 plus 1 is 100000000, which leaves 0 and is written
// "00000000".
constexpr qint64 NumberRange = 100000000; // eight digits
// Caps the replacement loop, so a stream of entries taken by others between the read and the
// update cannot loop forever; after this many lost races the outcome is NoneFree.
constexpr int MaxReplacements = 1000;     // a run of numbers taken meanwhile

QString eightDigits(qint64 value)
{
    // Pads with zeros to eight digits, so 123 becomes "00000123".
    return QStringLiteral("%1").arg(value % NumberRange, 8, 10, QLatin1Char('0'));
}

// A generation and a clear of one period of a company's rolls (both kinds)
// hold this, so a second waits for the first and then sees what it wrote.
QStringList periodLock(const QString &comp, const QString &year, const QString &period)
{
    return {QStringLiteral("inv_set"), comp, year, period};
}

// The final `inv_memo = ?` makes the update apply only while the entry still holds the expected
// state; the affected row count then shows whether this caller got the entry.
const QString MarkSql =
    QStringLiteral("update inv_set set stock_type = ?, inv_date = ?, inv_memo = ? where qrowid = ? and inv_memo = ?");

} // namespace

std::optional<QStringList> invoiceRunNumbers(const QString &start, int count)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // "AB123" gives prefix "AB" and digits "123", so a count of 2 yields "AB00000123" and
    // "AB00000124". A start of two characters or fewer leaves empty digits, which the pattern
    // rejects.
    const QString prefix = start.left(2);
    const QString digitText = start.mid(2, 8);
    if (!digits.match(digitText).hasMatch())
        return std::nullopt;
    const qint64 base = digitText.toLongLong();
    QStringList numbers;
    // A count of zero or less skips the loop and returns an empty list, not nothing.
    for (qint64 i = 0; i < count; ++i)
        numbers << prefix + eightDigits(base + i);
    return numbers;
}

Result generateInvoiceRun(qdb::Connection &conn, const InvoiceRoll &roll, const QString &start, int count,
                          RollGeneration *done)
{
    const std::optional<QStringList> numbers = invoiceRunNumbers(start, count);
    if (!numbers)
        return Result::refused(BadStart);
    RollGeneration result;
    qdb::Transaction transaction(conn);
    // The lock is taken before the existing numbers are read, so numbers committed by a generation
    // that held the lock first land in `present`.
    if (Result locked = lockForSave(conn, periodLock(roll.comp, roll.year, roll.period)); !locked)
        return locked;
    bool ok = false;
    const std::vector<QVariantList> held = conn.rows(
        QStringLiteral("select inv_no from inv_set where inv_year = ? and inv_mon = ? and comp = ? and inv_type = ?"),
        {roll.year, roll.period, roll.comp, roll.kind}, &ok);
    // A failed read is reported with the same message as a bad start number.
    if (!ok)
        return Result::refused(BadStart);
    QSet<QString> present;
    for (const QVariantList &row : held)
        present.insert(row.value(0).toString());
    // A failed insert returns before the commit, so none of this run's rows are committed.
    for (const QString &number : *numbers) {
        if (present.contains(number)) {
            ++result.skipped;
            continue;
        }
        if (!conn.exec(QStringLiteral("insert into inv_set (comp, inv_year, inv_mon, inv_memo, inv_no, inv_type, "
                                      "stock_type, inv_date) values (?, ?, ?, ?, ?, ?, '', '')"),
                       {roll.comp, roll.year, roll.period, InvoiceUnused, number, roll.kind}, qdb::Prepare::Reuse))
            return Result::refused(BadStart);
        // Adding each written number guards against a duplicate when a run longer than the
        // eight-digit range wraps onto its own numbers.
        present.insert(number);
        ++result.written;
    }
    if (!transaction.commit())
        return Result::refused(BadStart);
    if (done)
        *done = result;
    return {};
}

Result clearInvoicePeriod(qdb::Connection &conn, const QString &comp, const QString &year, const QString &period)
{
    qdb::Transaction transaction(conn);
    if (Result locked = lockForSave(conn, periodLock(comp, year, period)); !locked)
        return locked;
    // The entries are held till the delete: a number taken for a document
    // meanwhile is seen here, or waits and then finds its entry gone.
    const auto entries = readHeldRows(
        conn, QStringLiteral("select inv_memo from inv_set where inv_year = ? and inv_mon = ? and comp = ?"),
        {year, period, comp}, QStringLiteral("資料讀取失敗"));
    if (!entries)
        return entries.result();
    // A null memo counts as free. Any other memo besides "未使用", whether voided or a document
    // number, refuses the whole clear.
    for (const QVariantList &entry : *entries)
        if (!entry.value(0).isNull() && entry.value(0).toString() != InvoiceUnused)
            return Result::refused(QStringLiteral("此月份發票已使用過，不得刪除!"));
    if (!conn.exec(QStringLiteral("delete from inv_set where inv_year = ? and inv_mon = ? and comp = ?"),
                   {year, period, comp})
        || !transaction.commit())
        return Result::refused(conn.lastError());
    return {};
}

namespace {

struct FreeEntry {
    QVariant rowId;
    QString number;
};

std::optional<FreeEntry> firstUnused(qdb::Connection &conn, const InvoiceRoll &roll, bool *ok = nullptr)
{
    // "top 1 … order by inv_no" picks the lowest number by the column's ordering. `ok` is written
    // only when the caller passes it, which is how an empty result is told apart from a failed
    // read.
    const std::vector<QVariantList> rows =
        conn.rows(QStringLiteral("select top 1 qrowid, inv_no from inv_set where inv_year = ? and inv_mon = ? "
                                 "and inv_memo = ? and comp = ? and inv_type = ? order by inv_no"),
                  {roll.year, roll.period, InvoiceUnused, roll.comp, roll.kind}, ok);
    if (rows.empty())
        return std::nullopt;
    return FreeEntry{rows.front().value(0), rows.front().value(1).toString()};
}

} // namespace

QString nextUnusedInvoice(qdb::Connection &conn, const InvoiceRoll &roll)
{
    const std::optional<FreeEntry> entry = firstUnused(conn, roll);
    // Empty both when the roll has no unused entry and when the read fails.
    return entry ? entry->number : QString();
}

TakenInvoice takeInvoiceNumber(qdb::Connection &conn, const InvoiceRoll &roll, const QString &number,
                               const QString &docKind, const QString &docNumber, const QString &invoiceDate,
                               bool mayReplace)
{
    TakenInvoice taken;
    // Returns false only when the statement fails. `marked` reports whether a row actually
    // changed, which is false when its memo no longer matched.
    auto mark = [&](const QVariant &rowId, const QString &expectedMemo, bool *marked) {
        if (!conn.exec(MarkSql, {docKind, invoiceDate, docNumber, rowId, expectedMemo}))
            return false;
        *marked = conn.affectedRows() > 0;
        return true;
    };
    auto failed = [&]() {
        taken.outcome = TakenInvoice::Failed;
        taken.error = conn.lastError();
        return taken;
    };

    bool ok = false;
    const std::vector<QVariantList> entries =
        conn.rows(QStringLiteral("select qrowid, inv_memo, stock_type from inv_set where comp = ? and inv_type = ? "
                                 "and inv_no = ? order by qrowid"),
                  {roll.comp, roll.kind, number}, &ok);
    if (!ok)
        return failed();
    if (entries.empty()) {
        taken.outcome = TakenInvoice::NotInRoll;
        taken.number = number;
        return taken;
    }
    // Saved again: the entry is already this document's.
    for (const QVariantList &e : entries) {
        // An entry whose memo is this document's number and whose kind is this document's kind is
        // marked again, which rewrites its date and kind.
        if (e.value(1).toString() == docNumber && e.value(2).toString() == docKind) {
            bool marked = false;
            if (!mark(e.value(0), docNumber, &marked))
                return failed();
            if (marked) {
                taken.outcome = TakenInvoice::Taken;
                taken.number = number;
                return taken;
            }
        }
    }
    // Next, any unused entry carrying this number is tried, in `qrowid` order.
    for (const QVariantList &e : entries) {
        if (e.value(1).toString() != InvoiceUnused)
            continue;
        bool marked = false;
        if (!mark(e.value(0), InvoiceUnused, &marked))
            return failed();
        if (marked) {
            taken.outcome = TakenInvoice::Taken;
            taken.number = number;
            return taken;
        }
    }
    // Held by another and not replaceable, so nothing has been written.
    if (!mayReplace) {
        taken.outcome = TakenInvoice::Kept;
        taken.number = number;
        return taken;
    }
    // Taken meanwhile (or voided): the next unused number of the period.
    for (int attempt = 0; attempt < MaxReplacements; ++attempt) {
        const std::optional<FreeEntry> free = firstUnused(conn, roll, &ok);
        // No entry came back: a failed read is reported as Failed, while an empty period is
        // NoneFree.
        if (!free) {
            if (!ok)
                return failed();
            taken.outcome = TakenInvoice::NoneFree;
            return taken;
        }
        bool marked = false;
        if (!mark(free->rowId, InvoiceUnused, &marked))
            return failed();
        // A lost race goes round the loop again and reads the next lowest unused entry.
        if (marked) {
            taken.outcome = TakenInvoice::Replaced;
            taken.number = free->number;
            return taken;
        }
    }
    taken.outcome = TakenInvoice::NoneFree;
    return taken;
}

bool releaseOtherInvoiceNumbers(qdb::Connection &conn, const QString &comp, const QString &docKind,
                                const QString &docNumber, const QString &keep)
{
    // Frees every entry recorded for this document (its kind in `stock_type`, its number in
    // `inv_memo`) except `keep`, whatever roll or period it belongs to.
    return conn.exec(QStringLiteral("update inv_set set stock_type = ' ', inv_date = ' ', inv_memo = ? "
                                    "where comp = ? and stock_type = ? and inv_memo = ? and inv_no <> ?"),
                     {InvoiceUnused, comp, docKind, docNumber, keep});
}

bool releaseInvoiceNumber(qdb::Connection &conn, const QString &comp, const QString &invoiceKind, const QString &number,
                          const QString &docNumber)
{
    // The memo condition leaves an entry now held by another document untouched.
    return conn.exec(QStringLiteral("update inv_set set stock_type = ' ', inv_date = ' ', inv_memo = ? "
                                    "where comp = ? and inv_type = ? and inv_no = ? and inv_memo = ?"),
                     {InvoiceUnused, comp, invoiceKind, number, docNumber});
}

std::array<QString, 8> invoiceAmountDigits(double total)
{
    const auto &numerals = capitalNumerals();
    // "%.0f" rounds to a whole number, so -1234.6 becomes "-1235", and removing the sign gives
    // "1235".
    QString digits = fmtText(QStringLiteral("%.0f"), total);
    digits.remove(QLatin1Char('-'));
    std::array<QString, 8> result;
    // Reads from the right, so "1235" fills positions 0 to 3 with the numerals for 5, 3, 2 and 1
    // and leaves 4 to 7 empty. Digits above the eighth are dropped.
    for (int position = 0; position < 8 && position < digits.size(); ++position) {
        const QChar c = digits.at(digits.size() - 1 - position);
        if (c.isDigit())
            result[position] = numerals[c.digitValue()];
    }
    return result;
}

QString invoiceGoodsNames(qdb::Connection &conn, const QString &comp, const QString &docKind, const QString &docNumber)
{
    const std::vector<QVariantList> rows =
        conn.rows(QStringLiteral("select item_name from stock_item where stock_type = ? and comp = ? "
                                 "and stock_no = ? order by item_no, stock_sn"),
                  {docKind, comp, docNumber});
    QStringList names;
    for (const QVariantList &row : rows) {
        // Names are trimmed; blank ones are skipped and repeats keep their first place in item and
        // line order.
        const QString name = row.value(0).toString().trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral("、"));
}

} // namespace quelt
