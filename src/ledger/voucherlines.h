#pragma once

// What the windows over `fincm` and `fincd` share about lines held in a
// dataset: the values of a new line, the account put on a line (its name
// and `find_acct` with it), the highest line number, a line as the writer
// takes it, and a total as the footers show it.

#include "common/result.h"
#include "ledger/voucherwriter.h"
#include "platform/db/dataset.h"

namespace quelt {

/// The department names the line grids offer (the code list `part`, read
/// without a company condition); none when the read fails.
QStringList departmentNames(qdb::Connection &db);
/// A typed account code without the mask's "-" and "_".
QString typedAccountCode(const QString &text);
/// The highest `find_sn` of the lines (0 for none); the current row is the first afterwards.
int highestLineNumber(qdb::Dataset &lines);
/// The values of a new line of the voucher `number`: the company, the
/// header's currency, rate and pattern, zero amounts, an empty department
/// and the line number `sn`.
void startVoucherLine(qdb::Dataset &line, const qdb::Dataset &header, const QString &number, int sn);
/// Puts `code` with its name and parent on the current line (editing it when it was not).
void putAccountOnLine(qdb::Connection &db, qdb::Dataset &lines, const QString &code);
/// The current line as VoucherWriter takes it.
VoucherLine voucherLineOf(const qdb::Dataset &lines);
/// An amount typed on the current line: refused with "必須輸入明細科目！"
/// on a parent account with detail accounts, "請選擇幣別！" without a
/// pattern and when the text (thousands commas dropped) is no number; an
/// empty text is 0. The value is rounded by the pattern.
Expected<double> typedVoucherAmount(qdb::Connection &db, const qdb::Dataset &lines, const QString &pattern,
                                    const QString &text);
/// The values of the current row (a new record's as started).
QVariantList rowValues(const qdb::Dataset &ds);
/// True when the current row still holds `values`.
bool sameRowValues(const qdb::Dataset &ds, const QVariantList &values);
/// A total of the header as a footer shows it: the amount by `mask` and "  N 筆".
QString voucherTotalText(const qdb::Dataset &header, const QString &mask, const char *amount, const char *count);

} // namespace quelt
