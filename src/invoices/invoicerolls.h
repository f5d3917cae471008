#pragma once

// The rules of the invoice number rolls (`inv_set`) without a window: the
// numbers of a run, generation, clearing a period, the next unused number
// and taking or giving back a number. The rolls dialog and the invoice
// dialog both work through them.
//
// A roll entry's `inv_memo` is its state: "未使用" (unused), "作廢"
// (voided) or the number of the document whose invoice used it.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "common/result.h"

namespace qdb {
class Connection;
}

namespace quelt {

inline const QString InvoiceUnused = QStringLiteral("未使用");
inline const QString InvoiceVoided = QStringLiteral("作廢");
inline const QString InvoiceTwoPart = QStringLiteral("二聯式");
inline const QString InvoiceThreePart = QStringLiteral("三聯式");

/// One roll: company, kind, Taiwanese year ("97") and period ("03").
struct InvoiceRoll {
    QString comp, kind, year, period;
};

/// The numbers of a run: the start number's first two characters, then
/// eight digits counting on from its characters 3 to 10 (characters after
/// the tenth are ignored) and wrapping past 99999999 to 00000000. Nothing
/// when those characters are not all digits; an empty list for a count of
/// zero or less.
std::optional<QStringList> invoiceRunNumbers(const QString &start, int count);

/// What a generation wrote.
struct RollGeneration {
    int written = 0;
    int skipped = 0; // numbers the roll held already (they count all the same)
};

/// Writes the numbers of a run into a roll as "未使用", skipping those it
/// holds, in one transaction: a refused row leaves the roll as it was. The
/// period is held first, so a generation or clear of it by another clerk
/// waits, and its numbers count as held. Refused with "請輸入起始號碼輸入錯誤!"
/// for a start whose digits are no number or when the database refuses a row.
Result generateInvoiceRun(qdb::Connection &conn, const InvoiceRoll &roll, const QString &start, int count,
                          RollGeneration *done = nullptr);

/// Removes both kinds of a period of one company, unless any number of
/// either kind is used or voided ("此月份發票已使用過，不得刪除!"): decided
/// on the entries held in its transaction, so a number taken for a document
/// meanwhile refuses the clear, or waits and then finds its entry gone.
Result clearInvoicePeriod(qdb::Connection &conn, const QString &comp, const QString &year, const QString &period);

/// The lowest unused number of a roll, or empty.
QString nextUnusedInvoice(qdb::Connection &conn, const InvoiceRoll &roll);

/// What taking a number for a document came to.
struct TakenInvoice {
    enum Outcome {
        Taken,     // the number is the document's now
        Replaced,  // it was taken meanwhile; `number` is the next free one
        NotInRoll, // a number typed by hand that no roll of the kind holds
        NoneFree,  // it was taken and the period has no unused number left
        Kept,      // another holds it and no replacement was allowed: rolls untouched
        Failed     // the database refused; `error` says why
    };
    Outcome outcome = Failed;
    QString number;
    QString error;
};

/// Marks `number` of the roll's company and kind as used by a document
/// (kind word, invoice date, document number), by one conditional update of
/// an entry that is unused or already this document's. When another took
/// it meanwhile, the next unused number of the roll (year and period) is
/// taken instead when `mayReplace` (a new invoice); an invoice already
/// issued keeps its number. Runs inside the caller's transaction.
TakenInvoice takeInvoiceNumber(qdb::Connection &conn, const InvoiceRoll &roll, const QString &number,
                               const QString &docKind, const QString &docNumber, const QString &invoiceDate,
                               bool mayReplace = true);

/// Gives back the entries this document holds under other numbers than
/// `keep` (a number replaced before the save). False when refused.
bool releaseOtherInvoiceNumbers(qdb::Connection &conn, const QString &comp, const QString &docKind,
                                const QString &docNumber, const QString &keep);

/// Gives back the entry of the invoice's own company, kind and number when
/// this document holds it: "未使用", a single space in kind and date.
bool releaseInvoiceNumber(qdb::Connection &conn, const QString &comp, const QString &invoiceKind, const QString &number,
                          const QString &docNumber);

/// The goods an invoice names for a document: every product of its lines
/// once, in the order of the product numbers, joined by "、".
QString invoiceGoodsNames(qdb::Connection &conn, const QString &comp, const QString &docKind, const QString &docNumber);

/// The capital numerals ("零" .. "玖") of the eight lowest digits of a
/// total rounded to a whole number, the units first; positions above its
/// highest digit are empty. A negative total is taken by its size.
std::array<QString, 8> invoiceAmountDigits(double total);

} // namespace quelt
