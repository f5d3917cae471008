#pragma once

// Document numbers: prefix + Taiwanese year + month + day + a daily
// sequence per company and kind ("R950310001": prefix R, 2006/03/10, the
// first of the day). The same rule serves every family over its own table
// (stock_m, acct_m, service_m, ...) through NumberSource.
//
// The sequence is one more than the greatest sequence already stored under
// the stem, written with three digits; past 999 it widens to four digits
// and more ("R9503101000") instead of wrapping round to a number in use.
// A proposed number is always tested against the table, and the test at
// the save repeats until the number is free, so two users saving the same
// new number never overwrite each other.
//
// The test and the write are one step: saveNumbered() runs the save in one
// transaction that first takes the numbering lock of each stem involved
// (an advisory transaction lock on PostgreSQL; on SQLite the write lock
// that the transaction holds from its start), then gives every number that
// is taken the next free one, then writes. Every numbered document's save
// goes through it.

#include "common/notice.h"
#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <vector>

namespace quelt {

/// The Taiwanese calendar year of a Gregorian year, without leading zeros
/// ("95" for 2006, "100" for 2011, "115" for 2026); empty before 1912.
QString taiwanYear(int gregorianYear);

/// True for a real date written "yyyy/mm/dd" from the year 1912 on (the
/// first year the Taiwanese calendar counts).
bool isDocDate(const QString &date);

/// The one check of a typed date, with its one wording: done for a
/// document date (isDocDate, surrounding blanks ignored), refused with
/// "日期格式錯誤" otherwise - a blank text included.
Result checkDate(const QString &text);

/// prefix + Taiwanese year + two-digit month + two-digit day, e.g.
/// ("R", "2006/03/10") -> "R950310"; empty when `date` is no document date.
QString numberStem(const QString &prefix, const QString &date);

/// The sequence `number` carries under `stem`: the digits after the stem
/// when the number is the stem followed by digits only; otherwise, for a
/// number that merely contains the stem, its last three characters when
/// they are digits. -1 when the number carries none.
qint64 numberSequence(const QString &number, const QString &stem);

/// stem + sequence written with at least `width` digits.
QString composeNumber(const QString &stem, qint64 sequence, int width = 3);

/// Where the numbers of one family live. Identifiers come from code, never
/// from the user; values are bound.
struct NumberSource {
    QString table = QStringLiteral("stock_m");
    QString numberColumn = QStringLiteral("stock_no");
    QString kindColumn = QStringLiteral("stock_type"); ///< empty: the table has no kinds
    QString kind;
    QString compColumn = QStringLiteral("comp"); ///< empty: numbered over every company
    QString comp;
    /// Documents count every stored number containing the stem; vouchers
    /// ("F" + yymmdd) only the numbers starting with it.
    bool stemAnywhere = true;
    /// Digits of the sequence; with `fixedWidth` only numbers of exactly
    /// stem + that many digits count (bulletins: six).
    int sequenceWidth = 3;
    bool fixedWidth = false;
    /// The highest sequence a stem takes (0: no bound); past it no number
    /// is given and `fullMessage` says why.
    qint64 maxSequence = 0;
    QString fullMessage;
    /// The table's key refuses a second row of a number (with `comp`), so
    /// a stored number fails the write itself (see saveNumbered()).
    bool keyedNumber = false;

    /// The documents of one kind and company, in the kind's header table
    /// (`stock_m`, `indus_m` for the manufacturing orders).
    static NumberSource document(const QString &kind, const QString &comp);
    /// The bulletins of `board`: Taiwanese year + month + six digits.
    static NumberSource bulletin(const QString &comp);
    /// The vouchers of `fincm`: "F" + yymmdd + three digits, at most 999 a
    /// day; only numbers starting with the stem count.
    static NumberSource voucher(const QString &comp);
    /// The cashier numbers of `table`.`numberColumn` (cash_op.cop_no,
    /// cash.cash_no): letter + Taiwanese year + month + day + a two-digit
    /// sequence per company, letter and day, widening past 99.
    static NumberSource cashier(const QString &table, const QString &numberColumn, const QString &comp);
};

/// One number a save writes: the number the row holds and the stem it was
/// drawn under (the stem a taken number is renumbered within).
struct NumberClaim {
    QString number;
    QString stem;
    bool renumbered = false; ///< the number was taken and has been replaced
};

/// The next free number under `stem` in `source`; numbers in `reserved`
/// (given to rows not yet saved) count as taken. Refused with why no number
/// can be given (in the user's words).
Expected<QString> nextNumber(qdb::Connection &connection, const NumberSource &source, const QString &stem,
                             const QStringList &reserved = {});

/// The number of a new document of `kind` dated `date` ("yyyy/mm/dd").
/// A date that is no document date is refused with "日期格式錯誤".
Expected<QString> nextDocumentNumber(qdb::Connection &connection, const QString &kind, const QString &date,
                                     const QString &prefix, const QString &comp);
/// The same with the login state's prefix (`main_no_prefix`) and company.
Expected<QString> nextDocumentNumber(qdb::Connection &connection, const QString &kind, const QString &date);

/// Whether `number` is stored in `source`; refused when the table cannot be
/// read.
Expected<bool> numberTaken(qdb::Connection &connection, const NumberSource &source, const QString &number);

/// The clash test of the first save: while `number` is stored already, a
/// new one is drawn under `stem` and tested again. The claim's `renumbered`
/// tells the window to show clashNotice().
Expected<NumberClaim> ensureFreeNumber(qdb::Connection &connection, const NumberSource &source, const QString &number,
                                       const QString &stem);

/// Takes, for the rest of the connection's open transaction, the numbering
/// lock of every claim: its stem, and the number itself when it does not
/// start with the stem (a number typed by hand). Locks are taken in one
/// order so that two saves never wait on each other crosswise. Refused
/// outside a transaction or when the lock cannot be had.
Result lockNumbering(qdb::Connection &connection, const NumberSource &source, const std::vector<NumberClaim> &claims);

/// Inside the save's transaction: takes the numbering locks, then gives
/// every claim whose number is stored already (or repeats an earlier
/// claim's) the next free number under its stem. Without `readStored` only
/// repeats are renumbered: the caller leaves stored numbers to the key.
Result claimNumbers(qdb::Connection &connection, const NumberSource &source, std::vector<NumberClaim> &claims,
                    bool readStored = true);

/// Writes one numbered save: in one transaction, claimNumbers() and then
/// `write`, which puts the claims' numbers into the rows (they may have
/// changed) and writes them, refused when the write fails (with an empty
/// message: the connection's last error is told). When the write fails
/// because another writer that took no lock stored one of the numbers
/// meanwhile, the numbers are claimed again and the save is tried again (a
/// few times). Inside a caller's transaction there is a single attempt.
/// On the server a `keyedNumber` source's first attempt reads no stored
/// number under the lock: the key refuses one taken, and the next attempt
/// renumbers it (one round trip less a save).
/// Done with the claims as saved: each with the number written, and
/// `renumbered` where it was replaced (tell clashNotice() once).
Expected<std::vector<NumberClaim>>
saveNumbered(qdb::Connection &connection, const NumberSource &source, std::vector<NumberClaim> claims,
             const std::function<Result(const std::vector<NumberClaim> &claims)> &write);
/// The same for a single number proposed as `number` under `stem`; done
/// with the number saved.
Expected<NumberClaim> saveNumbered(qdb::Connection &connection, const NumberSource &source, const QString &number,
                                   const QString &stem, const std::function<Result(const QString &number)> &write);

/// "單號重複自動續編!" with the caption "警告" and the question icon (a
/// warning: the save goes on).
Notice clashNotice();

} // namespace quelt
